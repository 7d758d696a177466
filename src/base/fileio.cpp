/*
 * Wraps POSIX file calls so that errors reach the caller as errno values, mostly as the return
 * value with 0 for success. The functions keep no state between calls. Reading whole builds on the
 * buffer-filling loop, whose byte count tells the end of the file from a full buffer.
 */
#include "base/fileio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

bool IsPassingError(int err) {
  return err == 0 || err == EINTR || err == EAGAIN || err == EBUSY || err == ETXTBSY || err == EMFILE ||
         err == ENFILE || err == ENOMEM;
}

bool RetryWhilePassing(const std::function<bool(int& err)>& attempt, const std::function<void()>& pause,
                       int& err) {
  // With kOpenRetries at 5, attempt runs at most six times with five pauses. Clearing err each
  // round keeps an earlier error from deciding a later one.
  for (int tried = 0;; ++tried) {
    err = 0;
    if (attempt(err)) return true;
    if (!IsPassingError(err) || tried >= kOpenRetries) return false;
    pause();
  }
}

int OpenForReading(const QByteArray& path) {
  return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// A return of 0 covers both a full buffer and the end of the file; the caller tells them apart by
// comparing got with want.
int ReadFull(int fd, void* buf, size_t want, size_t& got) {
  while (got < want) {
    const ssize_t n = ::read(fd, static_cast<char*>(buf) + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    got += size_t(n);
  }
  return 0;
}

WholeFile ReadRegularFile(int fd, qint64 maxBytes) {
  WholeFile f;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    f.err = errno;
    return f;
  }
  if (!S_ISREG(st.st_mode)) {
    f.outcome = WholeFile::NotRegular;
    return f;
  }
  if (st.st_size > maxBytes) {
    f.outcome = WholeFile::TooLarge;
    return f;
  }
  // The size the system gives first; one byte more tells whether it grew.
  size_t capacity = size_t(st.st_size) + 1;
  // A steady 100-byte file gets capacity 101, and reading only 100 ends the loop. If all 101
  // arrive and maxBytes is 150, the next capacity is 151, enough to notice one byte too many.
  for (;;) {
    std::unique_ptr<unsigned char[]> bigger(new (std::nothrow) unsigned char[capacity]);
    if (!bigger) {
      f.outcome = WholeFile::NoMemory;
      return f;
    }
    if (f.size > 0) std::memcpy(bigger.get(), f.bytes.get(), f.size);
    f.bytes = std::move(bigger);
    // f.size goes in as the count already held, so reading continues behind the bytes just copied.
    if (const int e = ReadFull(fd, f.bytes.get(), capacity, f.size)) {
      f.err = e;
      f.bytes.reset();
      f.size = 0;
      return f;
    }
    if (f.size > size_t(maxBytes)) {
      f.outcome = WholeFile::TooLarge;
      f.bytes.reset();
      f.size = 0;
      return f;
    }
    if (f.size < capacity) break;  // the end of the file
    capacity = std::min<size_t>(capacity * 2, size_t(maxBytes) + 1);
    if (capacity <= f.size) capacity = f.size + 1;
  }
  f.outcome = WholeFile::Read;
  return f;
}

int WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    // A write of 0 bytes must end the loop, since n would otherwise never shrink.
    if (w <= 0) return w < 0 ? errno : EIO;
    data += w;
    n -= size_t(w);
  }
  return 0;
}

int CreateNewFile(int dirFd, const QByteArray& name, mode_t mode, const std::function<int(int fd)>& fill,
                  NewFileFd keep) {
  const int fd = ::openat(dirFd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  // Returning here, before any unlink, leaves an existing entry of that name untouched.
  if (fd < 0) return errno;
  int e = fill(fd);
  if (e == 0 && keep == NewFileFd::FillKeepsFd) return 0;
  // Also runs when a FillKeepsFd fill fails, so such a fill must leave the descriptor open. An
  // error from fill takes precedence over one from close.
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e != 0) ::unlinkat(dirFd, name.constData(), 0);  // our own new file, never anything else
  return e;
}

int RenameNoReplace(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  const int e = errno;
  // Only these errors lead to the link fallback; others, such as EEXIST, are final.
  if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) return e;
  if (::link(from.constData(), to.constData()) != 0) return errno;
  ::unlink(from.constData());
  return 0;
}

int SyncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The errno is taken before close, which could overwrite it.
  const int e = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return e;
}
