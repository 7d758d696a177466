#include "sorting/fileops.h"
#include "imaging/filenames.h"
#include "shell/iohelper.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  // Closes now and tells the close's own error (a late write error surfaces here).
  int Close() {
    int e = 0;
    if (fd >= 0 && ::close(fd) != 0) e = errno;
    fd = -1;
    return e;
  }
};

// Copies every byte of src to dst (both at offset 0), then the mode and the
// times, then syncs dst.
int CopyContent(int src, int dst, const struct stat& st) {
  bool kernelCopy = true;
  for (;;) {
    if (kernelCopy) {
      const ssize_t n = ::copy_file_range(src, nullptr, dst, nullptr, size_t(1) << 30, 0);
      if (n > 0) continue;
      if (n == 0) break;
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM) {
        kernelCopy = false;  // nothing was copied by the failed call; go on by hand
        continue;
      }
      return errno;
    }
    std::vector<char> buf(size_t(1) << 20);
    for (;;) {
      const ssize_t n = ::read(src, buf.data(), buf.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) break;
      if (int e = ioHelper::WriteAll(dst, buf.data(), size_t(n))) return e;
    }
    break;
  }
  // The file must be as long as the source was: a source that shrank under us
  // would otherwise give a short copy that looks whole.
  struct stat out {};
  if (::fstat(dst, &out) != 0) return errno;
  if (out.st_size != st.st_size) return EIO;
  if (::fchmod(dst, st.st_mode & 0777) != 0) return errno;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::futimens(dst, times) != 0) return errno;
  if (::fsync(dst) != 0) return errno;
  return 0;
}

QByteArray TempNameIn(const QByteArray& dir) {
  const quint64 r = QRandomGenerator::system()->generate64();
  return FileNames::Join(dir, ".fennick-" + QByteArray::number(r, 16) + ".part");
}

}  // namespace

QByteArray BaseName(const QByteArray& path) {
  QByteArray p = path;
  while (p.size() > 1 && p.endsWith('/')) p.chop(1);
  const qsizetype i = p.lastIndexOf('/');
  return i < 0 ? p : p.mid(i + 1);
}

QByteArray DirName(const QByteArray& path) {
  QByteArray p = path;
  while (p.size() > 1 && p.endsWith('/')) p.chop(1);
  const qsizetype i = p.lastIndexOf('/');
  if (i < 0) return QByteArrayLiteral(".");
  if (i == 0) return QByteArrayLiteral("/");
  return p.left(i);
}

bool IsSinglePathComponent(const QByteArray& name) {
  if (name.isEmpty() || name == "." || name == ".." || name.size() > 255) return false;
  return !name.contains('/') && !name.contains('\0');
}

int PosixFileOps::Lstat(const QByteArray& path, Info& info) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) return errno;
  info.isDir = S_ISDIR(st.st_mode);
  info.isLink = S_ISLNK(st.st_mode);
  info.isFile = S_ISREG(st.st_mode);
  info.dev = uint64_t(st.st_dev);
  info.ino = uint64_t(st.st_ino);
  info.size = int64_t(st.st_size);
  return 0;
}

int PosixFileOps::Access(const QByteArray& path, int mode) {
  return ::access(path.constData(), mode) == 0 ? 0 : errno;
}

int PosixFileOps::MakeDir(const QByteArray& path) {
  return ::mkdir(path.constData(), 0777) == 0 ? 0 : errno;
}

int PosixFileOps::RenameNoReplace(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  const int e = errno;
  if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) return e;
  // A file system without the no-replace rename: a hard link fails on a taken
  // name just the same, and the old name goes only once the new one exists.
  if (::link(from.constData(), to.constData()) != 0) return errno;
  if (::unlink(from.constData()) != 0) return errno;
  return 0;
}

int PosixFileOps::CopyNoReplace(const QByteArray& from, const QByteArray& to) {
  Fd src(::open(from.constData(), O_RDONLY | O_CLOEXEC));
  if (src.fd < 0) return errno;
  struct stat st {};
  if (::fstat(src.fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  const QByteArray dir = DirName(to);

  // First choice: a file without a name until it is complete; linking it in
  // fails on a taken name, so nothing is ever replaced.
  {
    Fd dst(::open(dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (dst.fd >= 0) {
      if (int e = CopyContent(src.fd, dst.fd, st)) return e;
      const QByteArray proc = "/proc/self/fd/" + QByteArray::number(dst.fd);
      if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0)
        return dst.Close();
      const int e = errno;
      if (e != ENOENT && e != EPERM && e != EOPNOTSUPP) return e;
      // No /proc here: fall through to a named temporary file.
      if (::lseek(src.fd, 0, SEEK_SET) < 0) return errno;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return errno;
    }
  }

  // Fallback: a hidden temporary name beside the target, renamed into place.
  QByteArray tmp;
  Fd dst;
  for (int attempt = 0; attempt < 20 && dst.fd < 0; ++attempt) {
    tmp = TempNameIn(dir);
    dst.fd = ::open(tmp.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (dst.fd < 0 && errno != EEXIST) return errno;
  }
  if (dst.fd < 0) return EEXIST;
  int e = CopyContent(src.fd, dst.fd, st);
  if (const int c = dst.Close(); e == 0) e = c;
  if (e == 0) e = RenameNoReplace(tmp, to);
  if (e != 0) ::unlink(tmp.constData());  // our own temporary file, never an image
  return e;
}

int PosixFileOps::RemoveFile(const QByteArray& path) {
  return ::unlink(path.constData()) == 0 ? 0 : errno;
}

int PosixFileOps::SameContent(const QByteArray& a, const QByteArray& b, bool& same) {
  Fd fa(::open(a.constData(), O_RDONLY | O_CLOEXEC));
  if (fa.fd < 0) return errno;
  Fd fb(::open(b.constData(), O_RDONLY | O_CLOEXEC));
  if (fb.fd < 0) return errno;
  struct stat sa {}, sb {};
  if (::fstat(fa.fd, &sa) != 0 || ::fstat(fb.fd, &sb) != 0) return errno;
  if (sa.st_size != sb.st_size) {
    same = false;
    return 0;
  }
  std::vector<char> ba(size_t(1) << 18), bb(size_t(1) << 18);
  auto readFull = [](int fd, char* p, size_t n, size_t& got) {
    got = 0;
    while (got < n) {
      const ssize_t r = ::read(fd, p + got, n - got);
      if (r < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (r == 0) break;
      got += size_t(r);
    }
    return 0;
  };
  for (;;) {
    size_t na = 0, nb = 0;
    if (int e = readFull(fa.fd, ba.data(), ba.size(), na)) return e;
    if (int e = readFull(fb.fd, bb.data(), bb.size(), nb)) return e;
    if (na != nb || std::memcmp(ba.data(), bb.data(), na) != 0) {
      same = false;
      return 0;
    }
    if (na == 0) break;
  }
  same = true;
  return 0;
}

int PosixFileOps::Canonical(const QByteArray& path, QByteArray& out) {
  char* r = ::realpath(path.constData(), nullptr);
  if (!r) return errno;
  out = QByteArray(r);
  std::free(r);
  return 0;
}

FileOps& SystemFileOps() {
  static PosixFileOps ops;
  return ops;
}

MoveResult MoveNoReplace(FileOps& ops, const QByteArray& from, const QByteArray& to) {
  MoveResult r;
  r.err = ops.RenameNoReplace(from, to);
  if (r.err != EXDEV) return r;
  r.err = ops.CopyNoReplace(from, to);
  if (r.err != 0) return r;
  // The whole copy is synced under its new name before the source goes.
  r.err = ops.RemoveFile(from);
  r.copiedOnly = r.err != 0;
  return r;
}
