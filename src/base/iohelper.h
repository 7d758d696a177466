#pragma once
// Reader and writer of whole UTF-8 text files.
//
// A missing file reads as empty text; opening is retried for a short while
// (kOpenRetries more attempts, kOpenRetryMs apart) while the system reports a
// passing condition (IsPassingError in base/fileio.h). Every failure comes
// back as an IoError: its detail, either "folderitem is nil for reading"/
// "... for writing" or "(<errno>, <system message>)", and the message the
// caller shows in the error box when it shows one (nothing here shows it).
// The detail is also left in AdditionalErrorInfo.
//
// Only regular files are read (checked on the opened descriptor, opened
// without blocking): a FIFO or a link to a device would hang the program or
// fill its memory. Files above kMaxFileBytes are refused with a clear detail.
//
// Writing never leaves a half-written file: the text goes into a temporary
// file in the same folder, is flushed to disk and then renamed over the
// target. A failed write, flush or rename reports failure and leaves the old
// file exactly as it was. The written file is readable and writable by its
// owner only (0600): the files written here hold account keys and customer
// numbers. A target that is a symbolic link stays one: the file it points to
// is replaced (or created, when the link dangles; when even the target's
// folder is missing the write fails and names the target). Only a regular
// file of this user, or none, is ever replaced: anything else at the end of
// the links (a device, a FIFO, a folder, another user's file) is left as it
// is and the write fails with a detail that names it.
//
// Folders and files are paths; an empty folder path stands for "no folder".
// An empty file name makes the folder path itself the target.

#include "base/localize.h"
#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Why a file could not be read or written.
struct IoError {
  QString detail;
  // "Error:", a line end, the read or write text naming the file, an empty
  // line and the detail: what the error box shows.
  QString message;
};
template <typename T>
using IoResult = Result<T, IoError>;

class ioHelper {
public:
  static FENNICK_TEXT("ioHelper", ERR_READ, "The file %s could not be read!")
  static FENNICK_TEXT("ioHelper", ERROR, "Error:")
  static FENNICK_TEXT("ioHelper", ERR_WRITE, "The file %s could not be written to disk!")

  // The largest file read: no text file of the program comes near it.
  static constexpr qint64 kMaxFileBytes = 16LL * 1024 * 1024;

  ioHelper() = default;

  virtual ~ioHelper() = default;

  // The file's content, or empty text when the file does not exist. A
  // failure, including an existing file of zero bytes, is an error.
  virtual IoResult<QString> ReadTextFile(const QString& folder, const QString& name);
  // As ReadTextFile, but the file's bytes as they are (for a reader that
  // honours an encoding the file declares).
  virtual IoResult<QByteArray> ReadFileBytes(const QString& folder, const QString& name);
  // Creates or replaces the file with exactly text (atomically, owner-only).
  virtual IoResult<void> WriteTextFile(const QString& folder, const QString& name, const QString& text);

  // The detail of this object's last failure; a later success leaves it unchanged.
  const QString& AdditionalErrorInfo() const { return mAdditionalErrorInfo; }

protected:
  // One attempt to open or create: a descriptor, or -1 with errno set.
  // A second argument of "create" makes a new temporary file from the
  // mkstemp template path (which it rewrites).
  virtual int openOnce(QByteArray& path, bool createTemp);
  // The pause between two attempts.
  virtual void pauseBeforeRetry();
  // The user whose files may be replaced.
  virtual uid_t currentUser() const;

private:
  int openWithRetries(QByteArray& path, bool createTemp, int& err);
  // Why the file at target (reached from named) must not be replaced, as a
  // detail; empty when it may be.
  QString WriteRefusal(const QString& named, const QString& target) const;
  // The failure of a read or a write of path, with its detail.
  ErrorOf<IoError> ReadError(const QString& detail, const QString& path);
  ErrorOf<IoError> WriteError(const QString& detail, const QString& path);
  ErrorOf<IoError> Error(const QString& text, const QString& detail, const QString& path);

  QString mAdditionalErrorInfo;
};
