#include "update/downloadfolder.h"
#include "shell/iohelper.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DownloadFolder {
namespace {
QString gBase;

QString SysError(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

void SetErr(QString* err, const QString& text) {
  if (err) *err = text;
}
}  // namespace

void SetBaseForTesting(const QString& base) { gBase = base; }

QString Path(QString* err) {
  const QString base = gBase.isEmpty() ? QDir::tempPath() : gBase;
  const QString path =
      QDir(base).filePath(QStringLiteral("fennick-update-%1").arg(qulonglong(::getuid())));
  const QByteArray native = QFile::encodeName(path);
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
    SetErr(err, path + QStringLiteral(": ") + SysError(errno));
    return {};
  }
  // An existing entry must be our own real folder; a link or another user's
  // folder could hand the installer to someone else.
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0) {
    SetErr(err, path + QStringLiteral(": ") + SysError(errno));
    return {};
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    SetErr(err, path + QStringLiteral(": not a private folder of this user"));
    return {};
  }
  if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
    SetErr(err, path + QStringLiteral(": ") + SysError(errno));
    return {};
  }
  return path;
}

QString CandidateName(int n) {
  return n == 0 ? QStringLiteral("install.exe") : QStringLiteral("install%1.exe").arg(n);
}

QString WriteInstaller(const QByteArray& data, QString* err) {
  const QString folder = Path(err);
  if (folder.isEmpty()) return {};
  for (int n = 0; n <= kMaxNumber; ++n) {
    const QString path = QDir(folder).filePath(CandidateName(n));
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SetErr(err, path + QStringLiteral(": ") + SysError(errno));
      return {};
    }
    int failure = ioHelper::WriteAll(fd, data.constData(), size_t(data.size()));
    if (!failure && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && !failure) failure = errno;
    if (failure) {
      ::unlink(native.constData());
      SetErr(err, path + QStringLiteral(": ") + SysError(failure));
      return {};
    }
    return path;
  }
  SetErr(err, folder + QStringLiteral(": no free name for the installer"));
  return {};
}

}  // namespace DownloadFolder
