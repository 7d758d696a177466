/*
 * Keeps a text file that lists, per input folder, the names that sorts took out of it. Nothing is
 * held in memory between calls: a query reads the whole file, and a change reads it, alters one
 * folder's names and writes it all again. Folders are matched by path first and then by what the
 * path leads to. Whether a name is really out is asked of the disk.
 */
#include "sorting/sortedrecord.h"

#include "base/filenames.h"
#include "base/globals.h"
#include "base/iohelper.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <sys/stat.h>

namespace {

// The first line; each folder is a line "F <path in hex> <seconds>", each of
// its names a line "N <name in hex>" under it (hex keeps names that are no
// UTF-8, and those holding line ends, as the file system has them).
const QString kHead = QStringLiteral("fennick sorted-out 1");

}  // namespace

// An empty path matches nothing, not even another empty one. stat follows links, so a link to a
// folder counts as that folder; a path that cannot be reached still matches its own exact bytes.
bool SortedRecord::SameFolder(const QByteArray& a, const QByteArray& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  if (a == b) return true;
  struct stat sa {}, sb {};
  return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool SortedRecord::InFolder(const QByteArray& folder, const QByteArray& name) {
  struct stat st {};
  return ::lstat(FileNames::Join(folder, name).constData(), &st) == 0;
}

QString SortedRecord::FileBeside(const QString& journalFile) {
  return QFileInfo(journalFile).dir().filePath(QStringLiteral("Tessmark fennick.sorted"));
}

// Two passes, so that an exact path wins over an earlier entry reaching the same folder another
// way, and the usual case needs no stat.
int SortedRecord::Find(const std::vector<Folder>& folders, const QByteArray& folder) {
  for (size_t i = 0; i < folders.size(); ++i)
    if (folders[i].path == folder) return int(i);
  for (size_t i = 0; i < folders.size(); ++i)
    if (SameFolder(folders[i].path, folder)) return int(i);
  return -1;
}

std::vector<SortedRecord::Folder> SortedRecord::Read() const {
  std::vector<Folder> folders;
  if (mFile.isEmpty()) return folders;
  const QFileInfo info(mFile);
  const IoResult<QString> text = ioHelper().ReadTextFile(info.path(), info.fileName());
  if (!text) {
    Log(QStringLiteral("The record of sorted images could not be read: ") + text.error().detail);
    return folders;
  }
  const QStringList lines = text->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // With any other first line the whole text reads as an empty record.
  if (lines.isEmpty() || lines.front() != kHead) return folders;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList parts = lines[i].split(QLatin1Char(' '));
    // "F 2f61 5" opens the folder "/a" with time 5, and "N 62" after it adds the name "b". A line
    // of neither shape is passed over.
    if (parts.size() == 3 && parts[0] == QLatin1String("F")) {
      Folder f;
      f.path = QByteArray::fromHex(parts[1].toLatin1());
      // A time that is no number gives 0, which ranks the folder as the oldest.
      f.when = parts[2].toLongLong();
      if (!f.path.isEmpty()) folders.push_back(std::move(f));
    } else if (parts.size() == 2 && parts[0] == QLatin1String("N") && !folders.empty()) {
      const QByteArray name = QByteArray::fromHex(parts[1].toLatin1());
      if (!name.isEmpty()) folders.back().names.insert(name);
    }
  }
  return folders;
}

void SortedRecord::Write(std::vector<Folder> folders) const {
  if (mFile.isEmpty()) return;
  // Emptied folders go before the cap is applied, so they take no place from one that still has
  // names.
  folders.erase(std::remove_if(folders.begin(), folders.end(), [](const Folder& f) { return f.names.isEmpty(); }),
                folders.end());
  // The folders sorted last are kept.
  std::stable_sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) { return a.when > b.when; });
  if (folders.size() > size_t(kMaxFolders)) folders.resize(size_t(kMaxFolders));
  const QFileInfo info(mFile);
  // No file is made just to say nothing, but an existing one is rewritten with its head alone, or
  // the old names would stay.
  if (folders.empty() && !info.exists()) return;
  QString text = kHead + QLatin1Char('\n');
  for (const Folder& f : folders) {
    text += QStringLiteral("F ") + QString::fromLatin1(f.path.toHex()) + QLatin1Char(' ') + QString::number(f.when) +
            QLatin1Char('\n');
    // A set has no fixed order; sorted names give the same text for the same record.
    QList<QByteArray> names(f.names.begin(), f.names.end());
    std::sort(names.begin(), names.end());
    for (const QByteArray& n : std::as_const(names))
      text += QStringLiteral("N ") + QString::fromLatin1(n.toHex()) + QLatin1Char('\n');
  }
  const IoResult<void> written = ioHelper().WriteTextFile(info.path(), info.fileName(), text);
  if (!written) Log(QStringLiteral("The record of sorted images could not be written: ") + written.error().detail);
}

QSet<QByteArray> SortedRecord::OutOf(const QByteArray& folder) const {
  const std::vector<Folder> folders = Read();
  const int i = Find(folders, folder);
  QSet<QByteArray> out;
  if (i < 0) return out;
  for (const QByteArray& n : folders[size_t(i)].names)
    if (!InFolder(folder, n)) out.insert(n);
  return out;
}

void SortedRecord::Add(const QByteArray& folder, const QSet<QByteArray>& names, qint64 when) {
  if (folder.isEmpty() || names.isEmpty()) return;
  std::vector<Folder> folders = Read();
  int i = Find(folders, folder);
  if (i < 0) {
    folders.push_back(Folder{folder, when, {}});
    i = int(folders.size()) - 1;
  }
  Folder& f = folders[size_t(i)];
  // An earlier time never lowers the rank: 200 stays when 150 is passed.
  f.when = std::max(f.when, when);
  f.names.unite(names);
  // Old and new names are both checked here, so the sort's files must have left the folder before
  // this call, or their names are dropped.
  for (auto it = f.names.begin(); it != f.names.end();) it = InFolder(folder, *it) ? f.names.erase(it) : ++it;
  Write(std::move(folders));
}

// Takes the names off without looking at the disk; a folder that loses its last name is dropped by
// Write.
void SortedRecord::Forget(const QByteArray& folder, const QSet<QByteArray>& back) {
  if (folder.isEmpty() || back.isEmpty()) return;
  std::vector<Folder> folders = Read();
  const int i = Find(folders, folder);
  if (i < 0) return;
  folders[size_t(i)].names.subtract(back);
  Write(std::move(folders));
}
