#pragma once
// The low-level file steps that several readers and writers share: opening
// again after a passing error, reading a regular file whole or a buffer full,
// writing all of a buffer, creating a new file or giving a file a new name
// without ever replacing anything, and making a folder's entries last.
// Any thread; nothing here shows a message.

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/types.h>

// Opening or creating a file is tried this many more times, kOpenRetryMs
// apart, while the system reports a passing condition.
constexpr int kOpenRetries = 5;
constexpr int kOpenRetryMs = 50;

// Whether an attempt that failed with err may succeed a moment later: an
// interrupted call, a busy file or device, too many open files, a short
// memory, or a failure the system gave no reason for (0).
bool IsPassingError(int err);

// Calls attempt until it returns true, fails with an error that is not
// passing, or has been retried kOpenRetries times; pause runs before each
// retry. attempt sets err when it fails. True when an attempt succeeded;
// otherwise err holds the last attempt's error.
bool RetryWhilePassing(const std::function<bool(int& err)>& attempt, const std::function<void()>& pause,
                       int& err);

// Opens path for reading without waiting for a FIFO's writer and without
// making a terminal the controlling one. A descriptor, or -1 with errno.
int OpenForReading(const QByteArray& path);

// Reads from fd into buf until it holds want bytes or the file ends, going on
// after interrupted and short reads; got counts the bytes buf holds, and
// reading goes on from there. 0, or the errno of the read that failed.
int ReadFull(int fd, void* buf, size_t want, size_t& got);

// A file read whole (see ReadRegularFile).
struct WholeFile {
  enum Outcome { Read, Failed, NotRegular, TooLarge, NoMemory };
  Outcome outcome = Failed;
  int err = 0;  // the system's error for Failed
  // Allocated with new[]: a decoder may take the bytes over without a copy.
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
};

// Reads the file open on fd whole, when it is a regular file of at most
// maxBytes (a FIFO or a device would hang the program or fill its memory).
// A file that grows while it is read is read on, and refused once it passes
// maxBytes. fd stays open.
WholeFile ReadRegularFile(int fd, qint64 maxBytes);

// Writes all n bytes of data to fd, going on after interrupted or partial
// writes; 0, or the errno of the write that failed (EIO when the system wrote
// nothing).
int WriteAll(int fd, const char* data, size_t n);

// Creates name as a new file with mode in the folder open on dirFd (AT_FDCWD:
// name is a path), never replacing an entry that exists (EEXIST) and never
// through a link, and lets fill(fd) write it. The file is then closed, a
// failing close counting as a failure, unless keep is FillKeepsFd: then a
// fill that returns 0 has taken the descriptor over. Whatever fails, the new
// file is removed again, so that no half-written file stays behind.
// 0, or the errno of the step that failed.
enum class NewFileFd { Close, FillKeepsFd };
int CreateNewFile(int dirFd, const QByteArray& name, mode_t mode, const std::function<int(int fd)>& fill,
                  NewFileFd keep = NewFileFd::Close);

// Gives the file from the name to, never replacing an entry that exists
// (EEXIST). Where the file system has no such rename, the file is linked
// under to (which fails on a taken name just the same) and from is removed;
// should that removal fail, the file keeps both names and nothing is lost.
// 0, or the errno of the step that failed.
int RenameNoReplace(const QByteArray& from, const QByteArray& to);

// Flushes the entries of folder to the disk, so that a name just made or
// changed there outlasts a power cut. 0, or the errno of the step that failed.
int SyncFolder(const QByteArray& folder);
