#pragma once
// The few file operations the sorter needs, on raw byte paths (as the file
// system gives them, never re-encoded). None of them ever replaces or
// truncates an existing file: a move or copy onto a taken name fails with
// EEXIST. Each returns 0 or the errno of the failing system call.
//
// The sorter reaches the disk only through this interface, so tests can put
// failures in at any step (running as root, permission tricks prove nothing).

#include <QByteArray>

#include <cstdint>

class FileOps {
public:
  struct Info {
    bool isDir = false;
    bool isLink = false;
    bool isFile = false;  // a regular file
    uint64_t dev = 0;
    uint64_t ino = 0;
    int64_t size = 0;
    // Both name the very same file.
    bool SameFile(const Info& o) const { return dev == o.dev && ino == o.ino; }
  };

  virtual ~FileOps() = default;

  // lstat(2): the item itself, a symbolic link is not followed. ENOENT when absent.
  virtual int Lstat(const QByteArray& path, Info& info) = 0;
  // access(2) with R_OK, W_OK, X_OK.
  virtual int Access(const QByteArray& path, int mode) = 0;
  virtual int MakeDir(const QByteArray& path) = 0;
  // Renames within one file system; EEXIST when to is taken, EXDEV across file systems.
  virtual int RenameNoReplace(const QByteArray& from, const QByteArray& to) = 0;
  // Writes a complete, synced copy of from (its bytes, mode and times) under
  // the name to. The name appears only once the copy is whole, so a watched
  // folder never sees half a file. EEXIST when to is taken.
  virtual int CopyNoReplace(const QByteArray& from, const QByteArray& to) = 0;
  // Removes a file (never a folder).
  virtual int RemoveFile(const QByteArray& path) = 0;
  // Compares the bytes of two files; same is set only on success.
  virtual int SameContent(const QByteArray& a, const QByteArray& b, bool& same) = 0;
  // realpath(3).
  virtual int Canonical(const QByteArray& path, QByteArray& out) = 0;
};

// The real operations: POSIX calls with Linux's renameat2 and O_TMPFILE
// where the file system offers them, and safe fallbacks where it does not.
class PosixFileOps : public FileOps {
public:
  int Lstat(const QByteArray& path, Info& info) override;
  int Access(const QByteArray& path, int mode) override;
  int MakeDir(const QByteArray& path) override;
  int RenameNoReplace(const QByteArray& from, const QByteArray& to) override;
  int CopyNoReplace(const QByteArray& from, const QByteArray& to) override;
  int RemoveFile(const QByteArray& path) override;
  int SameContent(const QByteArray& a, const QByteArray& b, bool& same) override;
  int Canonical(const QByteArray& path, QByteArray& out) override;
};

// The process's real file operations.
FileOps& SystemFileOps();

// The outcome of MoveNoReplace.
struct MoveResult {
  int err = 0;
  // Across file systems the copy is in place but the source could not be
  // removed: the file now exists twice and nothing is lost.
  bool copiedOnly = false;
};

// Moves from to to without ever replacing: a rename on one file system;
// across file systems a whole copy under the new name, then the source removed.
MoveResult MoveNoReplace(FileOps& ops, const QByteArray& from, const QByteArray& to);

// The last component of a path.
QByteArray BaseName(const QByteArray& path);
// The folder part of a path ("/" for a top-level item).
QByteArray DirName(const QByteArray& path);
// A name that can stand as one component of a path: not empty, not "." or
// "..", no "/" or NUL, at most 255 bytes.
bool IsSinglePathComponent(const QByteArray& name);
