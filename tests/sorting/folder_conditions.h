#pragma once
// Folders in the states a photographer's day brings: made immutable, on a
// file system mounted read-only, on a disk that is full. Real conditions,
// also for root (which permission bits do not stop). Each says why when the
// machine cannot make it, so that a test can skip instead of proving nothing.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace SortTests {

// Sets or clears the immutable flag of a file or folder (chattr +i / -i).
// Empty on success, else why not.
inline QString SetImmutable(const QString& path, bool on) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
  int flags = 0;
  QString why;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    why = QStringLiteral("no file flags here: ") + QString::fromLocal8Bit(std::strerror(errno));
  } else {
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
      why = QStringLiteral("cannot set the immutable flag: ") + QString::fromLocal8Bit(std::strerror(errno));
  }
  ::close(fd);
  return why;
}

// A tmpfs of a given size mounted on a folder for the life of the object.
class SmallDisk {
public:
  SmallDisk() = default;
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() { Unmount(); }

  // Empty on success, else why not.
  QString Mount(const QString& folder, qint64 bytes) {
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
      return QStringLiteral("a tmpfs cannot be mounted here (not root, or not allowed): ") +
             QString::fromLocal8Bit(std::strerror(errno));
    mFolder = folder;
    return {};
  }
  // Makes the mounted file system read-only (or writable again).
  QString SetReadOnly(bool on) {
    const unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
    if (::mount(nullptr, QFile::encodeName(mFolder).constData(), nullptr, flags, nullptr) != 0)
      return QString::fromLocal8Bit(std::strerror(errno));
    return {};
  }
  // Fills the disk up to its last byte with a file of its own (at name).
  bool Fill(const QString& name) {
    QFile f(QDir(mFolder).filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size()) {
    }
    // The last partial block.
    while (f.write("x", 1) == 1) {
    }
    f.close();
    return true;
  }
  void Unmount() {
    if (mFolder.isEmpty()) return;
    ::umount2(QFile::encodeName(mFolder).constData(), MNT_DETACH);
    mFolder.clear();
  }

private:
  QString mFolder;
};

}  // namespace SortTests
