#include "sorting/movejournal.h"

#include "imaging/filenames.h"
#include "shell/fileio.h"
#include "shell/sysprefshdl.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kHeader = "Fennick move journal 1";

// One field of a record: every byte but letters, digits, "-._~" and "/" as %XX,
// so that blanks, line ends and bytes that are not UTF-8 survive as they are.
QByteArray Enc(const QByteArray& bytes) { return bytes.toPercentEncoding("/"); }
QByteArray Dec(const QByteArray& field) { return QByteArray::fromPercentEncoding(field); }

QByteArray EncPath(const QList<QByteArray>& parts) {
  QByteArray out;
  for (const QByteArray& p : parts) {
    if (!out.isEmpty()) out += '/';
    out += p.toPercentEncoding();
  }
  return out;
}

// A path below the hot folder: each part one plain component.
bool DecPath(const QByteArray& field, QList<QByteArray>& parts) {
  parts.clear();
  for (const QByteArray& p : field.split('/')) {
    const QByteArray part = Dec(p);
    if (!IsSinglePathComponent(part)) return false;
    parts << part;
  }
  return !parts.isEmpty();
}

int SyncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int e = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return e;
}

}  // namespace

MoveJournal::~MoveJournal() { Close(); }

QString MoveJournal::DefaultFile() {
  return QDir(SysPrefsHdl::PreferencesFolder()).filePath(QStringLiteral("Tessmark fennick.moveback"));
}

void MoveJournal::Close() {
  if (mFd >= 0) ::close(mFd);
  mFd = -1;
}

void MoveJournal::Derive(JournalEntry& e) const {
  e.original = FileNames::Join(mInput, e.inputName);
  QByteArray dst = mHot;
  for (const QByteArray& p : e.hotPath) dst = FileNames::Join(dst, p);
  e.destination = dst;
  e.name = FileNames::Display(e.inputName);
}

int MoveJournal::Begin(FileOps& ops, const QString& file, const QByteArray& input, const QByteArray& hot) {
  const QByteArray path = QFile::encodeName(file);
  const QByteArray folder = DirName(path);
  QDir().mkpath(QFile::decodeName(folder));
  // The new journal takes the old one's place only once its head is on the disk.
  const QByteArray fresh = path + ".new";
  ::unlink(fresh.constData());
  const QByteArray head = kHeader + "\ninput " + Enc(input) + "\nhot " + Enc(hot) + '\n';
  int fd = -1;
  const int e = CreateNewFile(
      AT_FDCWD, fresh, 0600,
      [&](int newFd) {
        if (const int w = ops.AppendSynced(newFd, head); w != 0) return w;
        if (::rename(fresh.constData(), path.constData()) != 0) return errno;
        fd = newFd;
        return 0;
      },
      NewFileFd::FillKeepsFd);
  if (e != 0) return e;
  // Past the rename the new journal is the one; the folder's sync only makes
  // its name last through a power cut.
  (void)SyncFolder(folder);
  Close();
  mFd = fd;
  mFile = file;
  mInput = input;
  mHot = hot;
  mEntries.clear();
  mFolders.clear();
  return 0;
}

int MoveJournal::Write(FileOps& ops, const QByteArray& record) {
  if (mFd < 0) return EBADF;
  return ops.AppendSynced(mFd, record);
}

int MoveJournal::Add(FileOps& ops, std::vector<JournalEntry> run) {
  QByteArray records;
  for (JournalEntry& e : run) {
    Derive(e);
    records += QByteArray(e.kind == JournalEntry::Copied ? "copied " : "moved ") +
               QByteArray::number(qint64(e.size)) + ' ' + QByteArray::number(qint64(e.mtimeNs)) + ' ' +
               Enc(e.inputName) + ' ' + EncPath(e.hotPath) + '\n';
  }
  if (records.isEmpty()) return 0;
  if (const int err = Write(ops, records)) return err;
  for (JournalEntry& e : run) mEntries.push_back(std::move(e));
  return 0;
}

void MoveJournal::DropLast(FileOps& ops, int count) {
  count = std::min(count, int(mEntries.size()));
  if (count <= 0) return;
  mEntries.resize(mEntries.size() - size_t(count));
  // Not written, the entries would only be looked at again by a move back,
  // which finds nothing of theirs there. A plain "drop" (the only form older
  // journals have) is the last entry.
  (void)Write(ops, count == 1 ? QByteArray("drop\n") : "drop " + QByteArray::number(count) + '\n');
}

int MoveJournal::AddFolder(FileOps& ops, const QList<QByteArray>& relPath) {
  if (const int err = Write(ops, "folder " + EncPath(relPath) + '\n')) return err;
  mFolders.push_back(relPath);
  return 0;
}

bool MoveJournal::Load(const QString& file) {
  Close();
  mFile = file;
  mInput.clear();
  mHot.clear();
  mEntries.clear();
  mFolders.clear();
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QList<QByteArray> lines = in.readAll().split('\n');
  // The last piece follows the last line end: empty, or a record whose write
  // was cut off, and whose file operation therefore never started.
  if (lines.size() < 4 || lines.first() != kHeader) return false;
  for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
    const QList<QByteArray> f = lines.at(i).split(' ');  // the fields of one record
    const QByteArray& kind = f.first();
    if (kind == "input" && f.size() == 2) {
      mInput = Dec(f[1]);
    } else if (kind == "hot" && f.size() == 2) {
      mHot = Dec(f[1]);
    } else if (kind == "folder" && f.size() == 2) {
      QList<QByteArray> rel;
      if (DecPath(f[1], rel)) mFolders.push_back(rel);
    } else if ((kind == "moved" || kind == "copied") && f.size() == 5) {
      JournalEntry e;
      e.kind = kind == "copied" ? JournalEntry::Copied : JournalEntry::Moved;
      bool okSize = false, okTime = false;
      e.size = f[1].toLongLong(&okSize);
      e.mtimeNs = f[2].toLongLong(&okTime);
      e.inputName = Dec(f[3]);
      if (!okSize || !okTime || !IsSinglePathComponent(e.inputName) || !DecPath(f[4], e.hotPath) ||
          e.hotPath.size() < 2)
        continue;
      Derive(e);
      mEntries.push_back(std::move(e));
    } else if (kind == "drop" && f.size() <= 2) {
      // A count that cannot be read, or more than there are entries (never
      // written so), drops nothing: an entry kept for a file that never moved
      // is harmless, one dropped for a file that did move would strand it.
      bool ok = true;
      const qint64 count = f.size() == 2 ? f[1].toLongLong(&ok) : 1;
      if (ok && count > 0 && count <= qint64(mEntries.size())) mEntries.resize(mEntries.size() - size_t(count));
    }
  }
  if (!mInput.startsWith('/') || !mHot.startsWith('/')) {
    mEntries.clear();
    mFolders.clear();
    return false;
  }
  return true;
}

void MoveJournal::Discard() {
  Close();
  if (!mFile.isEmpty()) QFile::remove(mFile);
  mEntries.clear();
  mFolders.clear();
}
