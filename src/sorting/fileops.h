#pragma once
// The few file operations the sorter needs, on raw byte names (as the file
// system gives them, never re-encoded). None of them ever replaces or
// truncates an existing file: a move or copy onto a taken name fails with
// EEXIST. Each returns 0 or the errno of the failing system call.
//
// Every operation works on a name inside an open folder (a Dir): the hot
// folder is walked one component at a time from its descriptor, and a
// component is never a symbolic link. A folder swapped for a link after it
// was looked at is refused (ELOOP, ENOTDIR), never followed.
//
// The sorter reaches the disk only through this interface, so tests can put
// failures in at any step (running as root, permission tricks prove nothing).

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <utility>

// An open folder: its descriptor and the path it was reached by (for
// messages). Closes the descriptor when it goes.
class Dir {
public:
  Dir() = default;
  Dir(int fd, QByteArray path) : mFd(fd), mPath(std::move(path)) {}
  ~Dir();
  Dir(Dir&& o) noexcept : mFd(o.mFd), mPath(std::move(o.mPath)) { o.mFd = -1; }
  Dir& operator=(Dir&& o) noexcept;
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;

  bool IsOpen() const { return mFd >= 0; }
  int Fd() const { return mFd; }
  const QByteArray& Path() const { return mPath; }
  // The path of name inside this folder.
  QByteArray Child(const QByteArray& name) const;
  void Close();

private:
  int mFd = -1;
  QByteArray mPath;
};

class FileOps {
public:
  struct Info {
    bool isDir = false;
    bool isLink = false;
    bool isFile = false;  // a regular file
    uint64_t dev = 0;
    uint64_t ino = 0;
    int64_t size = 0;
    int64_t mtimeNs = 0;
    // Both name the very same file.
    bool SameFile(const Info& o) const { return dev == o.dev && ino == o.ino; }
  };

  virtual ~FileOps() = default;

  // Opens a folder the user chose (or one the journal names) by its path.
  virtual int OpenRoot(const QByteArray& path, Dir& out) = 0;
  // Opens the folder name inside parent; ELOOP or ENOTDIR when it is a link or no folder.
  virtual int OpenChild(const Dir& parent, const QByteArray& name, Dir& out) = 0;
  // The item name inside dir; a link is seen as a link unless follow. An empty
  // name describes dir itself. ENOENT when absent.
  virtual int Stat(const Dir& dir, const QByteArray& name, Info& info, bool follow = false) = 0;
  // access(2) with R_OK, W_OK, X_OK on a path.
  virtual int Access(const QByteArray& path, int mode) = 0;
  virtual int MakeDir(const Dir& parent, const QByteArray& name) = 0;
  // Removes an empty folder; ENOTEMPTY otherwise.
  virtual int RemoveDir(const Dir& parent, const QByteArray& name) = 0;
  // Renames within one file system; EEXIST when the new name is taken, EXDEV
  // across file systems. Where the file system can only link the new name
  // and then remove the old one, and the removal fails, the file has both
  // names: -err (the removal's error, negated).
  virtual int Rename(const Dir& from, const QByteArray& name, const Dir& to, const QByteArray& toName) = 0;
  // Writes a complete, synced copy of a file (its bytes, mode and times) under
  // toName. The name appears only once the copy is whole, so a watched folder
  // never sees half a file. EEXIST when toName is taken. A link is copied as
  // the file it leads to only when followLink; otherwise it is refused (ELOOP).
  virtual int Copy(const Dir& from, const QByteArray& name, const Dir& to, const QByteArray& toName,
                   bool followLink) = 0;
  // Removes a file (never a folder).
  virtual int Remove(const Dir& dir, const QByteArray& name) = 0;
  // Compares the bytes of two files (links followed); same is set only on success.
  virtual int SameContent(const Dir& a, const QByteArray& aName, const Dir& b, const QByteArray& bName,
                          bool& same) = 0;
  // Appends a whole record to an open file and flushes it to the disk.
  virtual int AppendSynced(int fd, const QByteArray& record) = 0;
  // The names in a folder ("." and ".." left out); empty when it cannot be read.
  virtual QList<QByteArray> List(const Dir& dir) = 0;
};

// The real operations: POSIX *at calls with Linux's renameat2 and O_TMPFILE
// where the file system offers them, and safe fallbacks where it does not.
class PosixFileOps : public FileOps {
public:
  int OpenRoot(const QByteArray& path, Dir& out) override;
  int OpenChild(const Dir& parent, const QByteArray& name, Dir& out) override;
  int Stat(const Dir& dir, const QByteArray& name, Info& info, bool follow = false) override;
  int Access(const QByteArray& path, int mode) override;
  int MakeDir(const Dir& parent, const QByteArray& name) override;
  int RemoveDir(const Dir& parent, const QByteArray& name) override;
  int Rename(const Dir& from, const QByteArray& name, const Dir& to, const QByteArray& toName) override;
  int Copy(const Dir& from, const QByteArray& name, const Dir& to, const QByteArray& toName,
           bool followLink) override;
  int Remove(const Dir& dir, const QByteArray& name) override;
  int SameContent(const Dir& a, const QByteArray& aName, const Dir& b, const QByteArray& bName,
                  bool& same) override;
  int AppendSynced(int fd, const QByteArray& record) override;
  QList<QByteArray> List(const Dir& dir) override;

protected:
  // The two system calls of a rename, apart so that tests can take the way
  // of a file system without the no-replace rename. 0 or an errno.
  virtual int RenameNoReplaceCall(int fromFd, const char* name, int toFd, const char* toName);
  virtual int UnlinkCall(int dirFd, const char* name);
};

// The process's real file operations.
FileOps& SystemFileOps();

// The outcome of MoveNoReplace.
struct MoveResult {
  int err = 0;
  // The file is in place but its old name could not be removed (a copy
  // across file systems, or a link where there is no no-replace rename): it
  // now exists twice and nothing is lost; err tells why.
  bool copiedOnly = false;
};

// Moves a file without ever replacing one: a rename on one file system;
// across file systems a whole copy under the new name, then the source removed.
MoveResult MoveNoReplace(FileOps& ops, const Dir& from, const QByteArray& name, const Dir& to,
                         const QByteArray& toName);

// The hidden name a copy is written under until it is whole, where the file
// system has no unnamed temporary files: ".fennick-<tag>-<hex>.part", the tag
// this installation's (see JournalKey). Nothing else has such a name, so one
// left by a copy cut short can be removed; another station's stays.
bool IsCopyTempName(const QByteArray& name);

// The last component of a path.
QByteArray BaseName(const QByteArray& path);
// The folder part of a path ("/" for a top-level item).
QByteArray DirName(const QByteArray& path);
// A name that can stand as one component of a path: not empty, not "." or
// "..", no "/" or NUL, at most 255 bytes.
bool IsSinglePathComponent(const QByteArray& name);
