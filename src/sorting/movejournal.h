#pragma once
// The move-back journal: what a sort put into the hot folder, kept in a file
// of the configuration folder (beside the preferences, never in the hot
// folder, whose program picks up every file there), so that a sort
// interrupted by a kill, a power cut or a quit can still be moved back on the
// next start, from this file alone.
//
// Each record is written and flushed to the disk before its file operation,
// so after any interruption every file the sort may have touched is named
// here. The records of a run of files go in one write and one flush (one
// flush costs as much as dozens of renames); a kill after that flush leaves
// records of files that never moved, which a move back finds still in the
// input folder and counts as back. Names and paths are kept as the file
// system's bytes.

#include "sorting/fileops.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// One file the sort put into the hot folder.
struct JournalEntry {
  enum Kind { Moved, Copied };
  Kind kind = Moved;
  QString name;              // the image's name as shown
  QByteArray inputName;      // its name in the input folder
  QList<QByteArray> hotPath; // the folders below the hot folder, then the file's name
  QByteArray original;       // where it came from in the input folder
  QByteArray destination;    // where it lies in the hot folder
  int64_t size = 0;          // the file as it was put there: a file found under
  int64_t mtimeNs = 0;       // a marked name must still be this one
  bool restored = false;     // back in the input folder (or a surplus copy removed)
};

class MoveJournal {
public:
  ~MoveJournal();

  // The journal file beside the preferences.
  static QString DefaultFile();

  // Starts a new journal for a sort from input into hot, replacing any
  // earlier one (on disk only once the new one is there). 0 or an errno.
  int Begin(FileOps& ops, const QString& file, const QByteArray& input, const QByteArray& hot);
  // Records a run of entries (each complete but for original, destination and
  // name, which are derived here) in one write and one flush, before their
  // file operations. 0 or an errno; nothing is kept on failure.
  int Add(FileOps& ops, std::vector<JournalEntry> run);
  // The file operations of the last count entries did not take place: one
  // record for all of them.
  void DropLast(FileOps& ops, int count = 1);
  // Records a folder the sort is about to make below the hot folder.
  int AddFolder(FileOps& ops, const QList<QByteArray>& relPath);
  // Reads a journal file; false when there is none or it is not one.
  bool Load(const QString& file);
  // Forgets everything and removes the file.
  void Discard();

  bool IsEmpty() const { return mEntries.empty(); }
  const QString& File() const { return mFile; }
  const QByteArray& Input() const { return mInput; }
  const QByteArray& Hot() const { return mHot; }
  std::vector<JournalEntry>& Entries() { return mEntries; }
  const std::vector<JournalEntry>& Entries() const { return mEntries; }
  // Folders the sort made, in the order it made them.
  const std::vector<QList<QByteArray>>& Folders() const { return mFolders; }

private:
  int Write(FileOps& ops, const QByteArray& record);
  void Close();
  // Fills original, destination and name from the entry's own names.
  void Derive(JournalEntry& e) const;

  QString mFile;
  int mFd = -1;
  QByteArray mInput, mHot;
  std::vector<JournalEntry> mEntries;
  std::vector<QList<QByteArray>> mFolders;
};
