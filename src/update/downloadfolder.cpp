#include "update/downloadfolder.h"

#include "base/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DownloadFolder {
namespace {
QString gBase;

QString SysError(int e) { return QString::fromLocal8Bit(std::strerror(e)); }
}  // namespace

void SetBaseForTesting(const QString& base) { gBase = base; }

Result<QString> Path() {
  const QString base = gBase.isEmpty() ? QDir::tempPath() : gBase;
  const QString path =
      QDir(base).filePath(QStringLiteral("fennick-update-%1").arg(qulonglong(::getuid())));
  const QByteArray native = QFile::encodeName(path);
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
    return Failing(path + QStringLiteral(": ") + SysError(errno));
  // An existing entry must be our own real folder; a link or another user's
  // folder could hand the installer to someone else.
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0) return Failing(path + QStringLiteral(": ") + SysError(errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return Failing(path + QStringLiteral(": not a private folder of this user"));
  if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
    return Failing(path + QStringLiteral(": ") + SysError(errno));
  return path;
}

namespace {
QString NumberedName(const char* stem, int n, const char* extension) {
  const QString number = n == 0 ? QString() : QString::number(n);
  return QLatin1String(stem) + number + QLatin1String(extension);
}

// Tries names 0 to kMaxNumber in folder with take, which gives 0 when it took
// the name, EEXIST when the name is in use, or another errno. Returns the
// path taken; an error when none could be.
template <typename Take>
Result<QString> FirstFree(const QString& folder, QString (*name)(int), Take take) {
  for (int n = 0; n <= kMaxNumber; ++n) {
    const QString path = QDir(folder).filePath(name(n));
    const int e = take(path);
    if (e == 0) return path;
    if (e == EEXIST) continue;
    return Failing(path + QStringLiteral(": ") + SysError(e));
  }
  return Failing(folder + QStringLiteral(": no free name for the installer"));
}
}  // namespace

QString CandidateName(int n) { return NumberedName("install", n, ".exe"); }

QString PartialName(int n) { return NumberedName("download", n, ".part"); }

Result<QString> CreatePartial(QFile& file) {
  const Result<QString> folder = Path();
  if (!folder) return folder;
  return FirstFree(*folder, PartialName, [&](const QString& path) {
    return CreateNewFile(AT_FDCWD, QFile::encodeName(path), 0600, [&](int fd) {
      return file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle) ? 0 : EIO;
    }, NewFileFd::FillKeepsFd);
  });
}

Result<QString> GiveFinalName(const QString& partialPath) {
  const QByteArray from = QFile::encodeName(partialPath);
  const QString folder = QFileInfo(partialPath).absolutePath();
  return FirstFree(folder, CandidateName,
                   [&](const QString& p) { return RenameNoReplace(from, QFile::encodeName(p)); });
}

}  // namespace DownloadFolder
