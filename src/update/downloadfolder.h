#pragma once
// Where a downloaded installer is written: a folder of this user's own in the
// system's temporary folder (mode 0700, not a link, owned by us), so that no
// other user can put a file in its place or read it before it is started.
// A download under way is written to "download.part" (or "download1.part",
// ...); only once it has passed its checks does it get the installer's name:
// "install.exe", "install1.exe", "install2.exe", ..., the first free one.

#include "base/result.h"

#include <QString>

class QFile;

namespace DownloadFolder {

// The highest number tried after "install.exe": 1,000 names in all.
inline constexpr int kMaxNumber = 999;

// The private folder, created when missing; an error when it cannot be made safe.
Result<QString> Path();
// Puts another folder in the place of the system's temporary folder (tests);
// empty goes back to the system's.
void SetBaseForTesting(const QString& base);

// The n-th candidate name: "install.exe" for 0, else "install<n>.exe".
QString CandidateName(int n);
// The n-th name of a download under way: "download.part", "download<n>.part".
QString PartialName(int n);

// Opens file on a new, empty file of the private folder under the first free
// partial name, created exclusively with mode 0600, for reading and writing.
// Returns its path; an error when no such file can be made.
Result<QString> CreatePartial(QFile& file);

// Moves the file at partialPath to the first free candidate name in the same
// folder, never replacing a file. Returns the new path; an error when that
// fails, and the file then keeps its name.
Result<QString> GiveFinalName(const QString& partialPath);

}  // namespace DownloadFolder
