#include "shell/iohelper.h"

#include "shell/globals.h"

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

constexpr int kRetries = 5;
constexpr int kRetryMs = 50;

bool passingCondition(int e) {
  return e == EINTR || e == EAGAIN || e == EBUSY || e == ETXTBSY || e == EMFILE || e == ENFILE ||
         e == ENOMEM;
}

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

ioHelper::ioHelper(bool showErrors) : mShowErrors(showErrors) {}

int ioHelper::openOnce(QByteArray& path, bool createTemp) {
  if (createTemp) return ::mkostemp(path.data(), O_CLOEXEC);
  // Non-blocking: opening a FIFO must not wait for a writer.
  return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

void ioHelper::pauseBeforeRetry() { QThread::msleep(kRetryMs); }

int ioHelper::openWithRetries(QByteArray& path, bool createTemp, int& err) {
  const QByteArray pattern = path;
  for (int attempt = 0;; ++attempt) {
    path = pattern;
    const int fd = openOnce(path, createTemp);
    if (fd >= 0) return fd;
    err = errno;
    if (!passingCondition(err) || attempt >= kRetries) return -1;
    pauseBeforeRetry();
  }
}

bool ioHelper::ReadFileBytes(const QString& folder, const QString& name, QByteArray& bytes) {
  bytes.clear();
  if (folder.isEmpty()) {
    ShowReadError(QStringLiteral("folderitem is nil for reading"), name);
    return false;
  }
  const QString target = targetPath(folder, name);
  if (!QFileInfo::exists(target)) return true;

  QByteArray path = QFile::encodeName(target);
  int err = 0;
  const int fd = openWithRetries(path, false, err);
  if (fd < 0) {
    ShowReadError(detail(err), target);
    return false;
  }
  struct stat st {};
  QString refusal;
  if (::fstat(fd, &st) != 0)
    refusal = detail(errno);
  else if (!S_ISREG(st.st_mode))
    refusal = QStringLiteral("(not a regular file)");
  else if (st.st_size > kMaxFileBytes)
    refusal = QStringLiteral("(larger than %1 MiB)").arg(kMaxFileBytes >> 20);
  if (!refusal.isEmpty()) {
    ::close(fd);
    ShowReadError(refusal, target);
    return false;
  }
  // The descriptor is non-blocking, which a regular file never is in effect.
  // A file that grows while it is read is cut off one byte past the limit.
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    bytes.append(buf, n);
    if (bytes.size() > kMaxFileBytes) {
      ::close(fd);
      bytes.clear();
      ShowReadError(QStringLiteral("(larger than %1 MiB)").arg(kMaxFileBytes >> 20), target);
      return false;
    }
  }
  ::close(fd);
  if (err == 0 && !bytes.isEmpty()) return true;
  bytes.clear();
  ShowReadError(detail(err), target);
  return false;
}

bool ioHelper::ReadTextFile(const QString& folder, const QString& name, QString& text) {
  text.clear();
  QByteArray data;
  if (!ReadFileBytes(folder, name, data)) return false;
  text = QString::fromUtf8(data);
  // A byte-order mark from some editor is not part of the text.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return true;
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

bool ioHelper::WriteTextFile(const QString& folder, const QString& name, const QString& text) {
  if (folder.isEmpty()) {
    ShowWriteError(QStringLiteral("folderitem is nil for writing"), name);
    return false;
  }
  // A file kept as a link elsewhere (settings under version control, a synced
  // folder not mounted yet) stays a link: the new text replaces or creates
  // the file it points to.
  const QString named = targetPath(folder, name);
  const QString target = linkTarget(named);
  if (target.isEmpty()) {
    ShowWriteError(detail(ELOOP), named);
    return false;
  }
  // The rename below would put a regular file in place of whatever the link
  // leads to: a device, a FIFO, a folder's entry or another user's file must
  // stay as it is.
  QString refusal = WriteRefusal(named, target);
  if (!refusal.isEmpty()) {
    ShowWriteError(refusal, named);
    return false;
  }
  const QFileInfo fi(target);
  QByteArray tmp = QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                                     QStringLiteral(".XXXXXX"));
  int err = 0;
  const int fd = openWithRetries(tmp, true, err);
  if (fd < 0) {
    ShowWriteError(detail(err), target);
    return false;
  }
  const QByteArray bytes = text.toUtf8();
  err = WriteAll(fd, bytes.constData(), size_t(bytes.size()));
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
    ShowWriteError(refusal.isEmpty() ? detail(err) : refusal, refusal.isEmpty() ? target : named);
    return false;
  }
  // Make the rename itself durable; a failure here loses nothing already written.
  const int dfd = ::open(QFile::encodeName(fi.absolutePath()).constData(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void ioHelper::ShowError(const QString& message, const QString& path) {
  if (!mShowErrors) return;
  QString m = message;
  const qsizetype at = m.indexOf(QStringLiteral("%s"));
  if (at >= 0) m.replace(at, 2, path);
  ErrMsgBox(ERROR() + QLatin1Char('\n') + m);
}

void ioHelper::ShowReadError(const QString& d, const QString& path) {
  mAdditionalErrorInfo = d;
  ShowError(ERR_READ() + DEOL() + d, path);
}

void ioHelper::ShowWriteError(const QString& d, const QString& path) {
  mAdditionalErrorInfo = d;
  ShowError(ERR_WRITE() + DEOL() + d, path);
}

int ioHelper::WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    data += w;
    n -= size_t(w);
  }
  return 0;
}
