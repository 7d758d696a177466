#pragma once
// Where a downloaded installer is written: a folder of this user's own in the
// system's temporary folder (mode 0700, not a link, owned by us), so that no
// other user can put a file in its place or read it before it is started.
// The installer's name follows "install.exe", "install1.exe", "install2.exe",
// ... inside it, the first name that can be created exclusively.

#include <QByteArray>
#include <QString>

namespace DownloadFolder {

// The highest number tried after "install.exe": 1,000 names in all.
inline constexpr int kMaxNumber = 999;

// The private folder, created when missing; empty with err set when it cannot
// be made safe.
QString Path(QString* err = nullptr);
// Puts another folder in the place of the system's temporary folder (tests);
// empty goes back to the system's.
void SetBaseForTesting(const QString& base);

// The n-th candidate name: "install.exe" for 0, else "install<n>.exe".
QString CandidateName(int n);

// Writes data whole into a new file of the private folder under the first free
// candidate name, created exclusively with mode 0600. Returns its path; on any
// failure (no free name, a short write, flush or close failing) nothing is left
// behind, the result is empty and err says why.
QString WriteInstaller(const QByteArray& data, QString* err);

}  // namespace DownloadFolder
