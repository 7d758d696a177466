#include "sorting/fileops.h"
#include "base/filenames.h"
#include "base/fileio.h"
#include "sorting/journalkey.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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
      size_t n = 0;
      if (int e = ReadFull(src, buf.data(), buf.size(), n)) return e;
      if (n == 0) break;
      if (int e = WriteAll(dst, buf.data(), n)) return e;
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

// Marked as this installation's, so that a move back never takes the
// half-written copy of another station that sorts into the same folders.
QByteArray TempName() {
  const quint64 r = QRandomGenerator::system()->generate64();
  return ".fennick-" + JournalKey::CopyTag() + '-' + QByteArray::number(r, 16) + ".part";
}

}  // namespace

bool IsCopyTempName(const QByteArray& name) {
  const QByteArray head = ".fennick-" + JournalKey::CopyTag() + '-';
  if (!name.startsWith(head) || !name.endsWith(".part")) return false;
  const QByteArray hex = name.mid(head.size(), name.size() - head.size() - 5);
  if (hex.isEmpty() || hex.size() > 16) return false;
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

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


// ---------------------------------------------------------------- Dir

Dir::~Dir() { Close(); }

Dir& Dir::operator=(Dir&& o) noexcept {
  if (this != &o) {
    Close();
    mFd = o.mFd;
    mPath = std::move(o.mPath);
    o.mFd = -1;
  }
  return *this;
}

QByteArray Dir::Child(const QByteArray& name) const { return FileNames::Join(mPath, name); }

void Dir::Close() {
  if (mFd >= 0) ::close(mFd);
  mFd = -1;
}

// ---------------------------------------------------------------- POSIX

int PosixFileOps::OpenRoot(const QByteArray& path, Dir& out) {
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  out = Dir(fd, path);
  return 0;
}

int PosixFileOps::OpenChild(const Dir& parent, const QByteArray& name, Dir& out) {
  if (!IsSinglePathComponent(name)) return EINVAL;
  const int fd = ::openat(parent.Fd(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    // A link, whatever it leads to, is told as one.
    struct stat st {};
    if (e == ENOTDIR && ::fstatat(parent.Fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      return ELOOP;
    return e;
  }
  out = Dir(fd, parent.Child(name));
  return 0;
}

int PosixFileOps::Stat(const Dir& dir, const QByteArray& name, Info& info, bool follow) {
  struct stat st {};
  int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  if (name.isEmpty()) flags |= AT_EMPTY_PATH;
  if (::fstatat(dir.Fd(), name.constData(), &st, flags) != 0) return errno;
  info.isDir = S_ISDIR(st.st_mode);
  info.isLink = S_ISLNK(st.st_mode);
  info.isFile = S_ISREG(st.st_mode);
  info.dev = uint64_t(st.st_dev);
  info.ino = uint64_t(st.st_ino);
  info.size = int64_t(st.st_size);
  info.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return 0;
}

int PosixFileOps::Access(const QByteArray& path, int mode) {
  return ::access(path.constData(), mode) == 0 ? 0 : errno;
}

int PosixFileOps::MakeDir(const Dir& parent, const QByteArray& name) {
  if (!IsSinglePathComponent(name)) return EINVAL;
  return ::mkdirat(parent.Fd(), name.constData(), 0777) == 0 ? 0 : errno;
}

int PosixFileOps::RemoveDir(const Dir& parent, const QByteArray& name) {
  if (!IsSinglePathComponent(name)) return EINVAL;
  return ::unlinkat(parent.Fd(), name.constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int PosixFileOps::RenameNoReplaceCall(int fromFd, const char* name, int toFd, const char* toName) {
  return ::renameat2(fromFd, name, toFd, toName, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int PosixFileOps::UnlinkCall(int dirFd, const char* name) { return ::unlinkat(dirFd, name, 0) == 0 ? 0 : errno; }

int PosixFileOps::Rename(const Dir& from, const QByteArray& name, const Dir& to, const QByteArray& toName) {
  if (!IsSinglePathComponent(name) || !IsSinglePathComponent(toName)) return EINVAL;
  const int e = RenameNoReplaceCall(from.Fd(), name.constData(), to.Fd(), toName.constData());
  if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) return e;
  // A file system without the no-replace rename: a hard link fails on a taken
  // name just the same, and the old name goes only once the new one exists.
  if (::linkat(from.Fd(), name.constData(), to.Fd(), toName.constData(), 0) != 0) return errno;
  // The file has its new name now: a failure here leaves it with both.
  if (const int u = UnlinkCall(from.Fd(), name.constData())) return -u;
  return 0;
}

int PosixFileOps::Copy(const Dir& from, const QByteArray& name, const Dir& to, const QByteArray& toName,
                       bool followLink) {
  if (!IsSinglePathComponent(name) || !IsSinglePathComponent(toName)) return EINVAL;
  Fd src(::openat(from.Fd(), name.constData(), O_RDONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
  if (src.fd < 0) return errno;
  struct stat st {};
  if (::fstat(src.fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;

  // First choice: a file without a name until it is complete; linking it in
  // fails on a taken name, so nothing is ever replaced.
  {
    Fd dst(::openat(to.Fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (dst.fd >= 0) {
      if (int e = CopyContent(src.fd, dst.fd, st)) return e;
      const QByteArray proc = "/proc/self/fd/" + QByteArray::number(dst.fd);
      if (::linkat(AT_FDCWD, proc.constData(), to.Fd(), toName.constData(), AT_SYMLINK_FOLLOW) == 0)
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
  int e = EEXIST;
  bool created = false;
  for (int attempt = 0; attempt < 20 && !created && e == EEXIST; ++attempt) {
    tmp = TempName();
    e = CreateNewFile(to.Fd(), tmp, 0600, [&](int fd) {
      created = true;
      return CopyContent(src.fd, fd, st);
    });
  }
  if (e != 0) return e;
  e = Rename(to, tmp, to, toName);
  // Our own temporary file, never an image; linked in place (e < 0) the copy is whole under its name.
  if (e != 0) ::unlinkat(to.Fd(), tmp.constData(), 0);
  return e < 0 ? 0 : e;
}

int PosixFileOps::Remove(const Dir& dir, const QByteArray& name) {
  if (!IsSinglePathComponent(name)) return EINVAL;
  return ::unlinkat(dir.Fd(), name.constData(), 0) == 0 ? 0 : errno;
}

int PosixFileOps::SameContent(const Dir& a, const QByteArray& aName, const Dir& b, const QByteArray& bName,
                              bool& same) {
  Fd fa(::openat(a.Fd(), aName.constData(), O_RDONLY | O_CLOEXEC));
  if (fa.fd < 0) return errno;
  Fd fb(::openat(b.Fd(), bName.constData(), O_RDONLY | O_CLOEXEC));
  if (fb.fd < 0) return errno;
  struct stat sa {}, sb {};
  if (::fstat(fa.fd, &sa) != 0 || ::fstat(fb.fd, &sb) != 0) return errno;
  if (sa.st_size != sb.st_size) {
    same = false;
    return 0;
  }
  std::vector<char> ba(size_t(1) << 18), bb(size_t(1) << 18);
  for (;;) {
    size_t na = 0, nb = 0;
    if (int e = ReadFull(fa.fd, ba.data(), ba.size(), na)) return e;
    if (int e = ReadFull(fb.fd, bb.data(), bb.size(), nb)) return e;
    if (na != nb || std::memcmp(ba.data(), bb.data(), na) != 0) {
      same = false;
      return 0;
    }
    if (na == 0) break;
  }
  same = true;
  return 0;
}

int PosixFileOps::AppendSynced(int fd, const QByteArray& record) {
  if (int e = WriteAll(fd, record.constData(), size_t(record.size()))) return e;
  return ::fdatasync(fd) == 0 ? 0 : errno;
}

QList<QByteArray> PosixFileOps::List(const Dir& dir) {
  QList<QByteArray> names;
  // A descriptor of its own: the listing moves its position.
  const int fd = ::openat(dir.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return names;
  }
  while (const dirent* e = ::readdir(d)) {
    const QByteArray name(e->d_name);
    if (name != "." && name != "..") names << name;
  }
  ::closedir(d);
  return names;
}

FileOps& SystemFileOps() {
  static PosixFileOps ops;
  return ops;
}

MoveResult MoveNoReplace(FileOps& ops, const Dir& from, const QByteArray& name, const Dir& to,
                         const QByteArray& toName) {
  MoveResult r;
  r.err = ops.Rename(from, name, to, toName);
  if (r.err < 0) {
    r.err = -r.err;
    r.copiedOnly = true;
    return r;
  }
  if (r.err != EXDEV) return r;
  r.err = ops.Copy(from, name, to, toName, false);
  if (r.err != 0) return r;
  // The whole copy is synced under its new name before the source goes.
  r.err = ops.Remove(from, name);
  r.copiedOnly = r.err != 0;
  return r;
}
