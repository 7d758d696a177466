#include "base/iohelper.h"

#include "base/fileio.h"
#include "base/globals.h"  // DEOL

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString detail(int err) {
  return QStringLiteral("(%1, %2)").arg(err).arg(err ? QString::fromLocal8Bit(std::strerror(err))
                                                     : QString());
}

QString targetPath(const QString& folder, const QString& name) {
  const QString p = name.isEmpty() ? folder : QDir(folder).filePath(name);
  return QFileInfo(p).absoluteFilePath();
}

// The path a chain of symbolic links ends at, whether or not that exists;
// path itself when it is no link; empty for a chain that never ends.
QString linkTarget(const QString& path) {
  QString current = path;
  for (int hops = 0; hops < 40; ++hops) {
    const QFileInfo fi(current);
    if (!fi.isSymLink()) return current;
    const QString next = fi.symLinkTarget();  // absolute, even when dangling
    if (next.isEmpty()) return current;
    current = next;
  }
  return {};
}

}  // namespace

int ioHelper::openOnce(QByteArray& path, bool createTemp) {
  if (createTemp) return ::mkostemp(path.data(), O_CLOEXEC);
  return OpenForReading(path);
}

void ioHelper::pauseBeforeRetry() { QThread::msleep(kOpenRetryMs); }

int ioHelper::openWithRetries(QByteArray& path, bool createTemp, int& err) {
  const QByteArray pattern = path;
  int fd = -1;
  RetryWhilePassing(
      [&](int& e) {
        path = pattern;
        fd = openOnce(path, createTemp);
        if (fd < 0) e = errno;
        return fd >= 0;
      },
      [this] { pauseBeforeRetry(); }, err);
  return fd;
}

IoResult<QByteArray> ioHelper::ReadFileBytes(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return ReadError(QStringLiteral("folderitem is nil for reading"), name);
  const QString target = targetPath(folder, name);
  if (!QFileInfo::exists(target)) return QByteArray();

  QByteArray path = QFile::encodeName(target);
  int err = 0;
  const int fd = openWithRetries(path, false, err);
  if (fd < 0) return ReadError(detail(err), target);
  WholeFile f = ReadRegularFile(fd, kMaxFileBytes);
  ::close(fd);
  switch (f.outcome) {
    case WholeFile::Read:
      if (f.size == 0) break;
      return QByteArray(reinterpret_cast<const char*>(f.bytes.get()), qsizetype(f.size));
    case WholeFile::Failed: err = f.err; break;
    case WholeFile::NotRegular: return ReadError(QStringLiteral("(not a regular file)"), target);
    case WholeFile::TooLarge:
      return ReadError(QStringLiteral("(larger than %1 MiB)").arg(kMaxFileBytes >> 20), target);
    case WholeFile::NoMemory: err = ENOMEM; break;
  }
  return ReadError(detail(err), target);
}

IoResult<QString> ioHelper::ReadTextFile(const QString& folder, const QString& name) {
  const IoResult<QByteArray> data = ReadFileBytes(folder, name);
  if (!data) return Failing(data.error());
  QString text = QString::fromUtf8(*data);
  // A byte-order mark from some editor is not part of the text.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

uid_t ioHelper::currentUser() const { return ::geteuid(); }

QString ioHelper::WriteRefusal(const QString& named, const QString& target) const {
  struct stat st {};
  // Missing is fine (it is created); any other failure to look shows when
  // the file is made.
  if (::lstat(QFile::encodeName(target).constData(), &st) != 0) return QString();
  QString why;
  if (!S_ISREG(st.st_mode))
    why = QStringLiteral("not a regular file");
  else if (st.st_uid != currentUser())
    why = QStringLiteral("a file of another user");
  else
    return QString();
  const QString which = named == target ? named : named + QStringLiteral(", a link to ") + target;
  return QStringLiteral("(") + which + QStringLiteral(" is ") + why + QStringLiteral(")");
}

IoResult<void> ioHelper::WriteTextFile(const QString& folder, const QString& name, const QString& text) {
  if (folder.isEmpty()) return WriteError(QStringLiteral("folderitem is nil for writing"), name);
  // A file kept as a link elsewhere (settings under version control, a synced
  // folder not mounted yet) stays a link: the new text replaces or creates
  // the file it points to.
  const QString named = targetPath(folder, name);
  const QString target = linkTarget(named);
  if (target.isEmpty()) return WriteError(detail(ELOOP), named);
  // The rename below would put a regular file in place of whatever the link
  // leads to: a device, a FIFO, a folder's entry or another user's file must
  // stay as it is.
  QString refusal = WriteRefusal(named, target);
  if (!refusal.isEmpty()) return WriteError(refusal, named);
  const QFileInfo fi(target);
  QByteArray tmp = QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                                     QStringLiteral(".XXXXXX"));
  int err = 0;
  const int fd = openWithRetries(tmp, true, err);
  if (fd < 0) return WriteError(detail(err), target);
  const QByteArray bytes = text.toUtf8();
  err = ::WriteAll(fd, bytes.constData(), size_t(bytes.size()));
  bool ok = err == 0;
  if (ok && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    err = errno;
    ok = false;
  }
  if (ok && ::fsync(fd) != 0) {
    err = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  // Looked at again at the last moment: the writing took a while.
  if (ok) refusal = WriteRefusal(named, target);
  if (ok && refusal.isEmpty() && ::rename(tmp.constData(), QFile::encodeName(target).constData()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok || !refusal.isEmpty()) {
    ::unlink(tmp.constData());
    return WriteError(refusal.isEmpty() ? detail(err) : refusal, refusal.isEmpty() ? target : named);
  }
  // Make the rename itself durable; a failure here loses nothing already written.
  (void)SyncFolder(QFile::encodeName(fi.absolutePath()));
  return {};
}

ErrorOf<IoError> ioHelper::Error(const QString& text, const QString& d, const QString& path) {
  mAdditionalErrorInfo = d;
  QString m = text + DEOL() + d;
  const qsizetype at = m.indexOf(QStringLiteral("%s"));
  if (at >= 0) m.replace(at, 2, path);
  return Failing(IoError{d, ERROR() + QLatin1Char('\n') + m});
}

ErrorOf<IoError> ioHelper::ReadError(const QString& d, const QString& path) { return Error(ERR_READ(), d, path); }

ErrorOf<IoError> ioHelper::WriteError(const QString& d, const QString& path) { return Error(ERR_WRITE(), d, path); }
