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
//
// The file is read as if anyone could have written it: only a regular file
// of the user's, that no one else may read or write, within a size cap is
// read; every line carries a signature keyed by this installation's secret;
// the two folders (and which folders they were: device and inode) stand in
// the head, and entries name files only relative to them. A line that does
// not check out is passed over and the rest is read; a journal with such a
// line is kept aside, never deleted. A last line without its line end is a
// write that a kill or a power cut tore: its file operations never started,
// and it is dropped without a word.
//
// Journals of the earlier forms (no signature, or a CRC) are still read, so
// that an update in the middle of a shoot strands nothing; they are marked as
// unsigned, and the mover lets the photographer decide before it uses one.
//
// One process at a time holds the journal: a lock file beside it is locked
// while a process sorts or keeps a sort to move back, and the system
// releases it when the process ends, however it ends.

#include "sorting/fileops.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// One file the sort put into the hot folder.
struct JournalEntry {
  enum Kind { Moved, Copied };
  Kind kind = Moved;
  QByteArray inputName;      // its name in the input folder
  QList<QByteArray> hotPath; // the folders below the hot folder, then the file's name
  QByteArray original;       // where it came from in the input folder
  QByteArray destination;    // where it lies in the hot folder
  int64_t size = 0;          // the file as it was put there: a file at its
  int64_t mtimeNs = 0;       // place is taken for it only while it is still this one
  bool restored = false;     // settled: back in the input folder, or nothing left to bring back
  // derived: its place (under its own name or one the hot folder's program
  // gives) held a file before the sort, so only its own name is its file
  bool placeHeld = false;
};

// A file the sort means to put into the hot folder, written with the head
// before anything moves: where it will lie and the size and time it has.
// Should records be lost (a journal cut short by damage), a file found at a
// planned place with these is still known as the sort's.
struct PlanItem {
  QList<QByteArray> hotPath;
  int64_t size = 0;
  int64_t mtimeNs = 0;
  // Something lay at its place when the sort was planned: whatever lies there
  // later is never taken for this sort's.
  bool held = false;
  QByteArray destination;  // derived: where it lies
};

// The place an entry's file was put at, as a planned one, to look for it there.
inline PlanItem PlaceOf(const JournalEntry& e) {
  PlanItem p;
  p.hotPath = e.hotPath;
  p.size = e.size;
  p.mtimeNs = e.mtimeNs;
  p.held = e.placeHeld;
  return p;
}

// Which folder a path was when the sort began: a share that is not mounted
// leaves another folder (its mount point) at the same path.
struct FolderId {
  uint64_t dev = 0;
  uint64_t ino = 0;
  bool known = false;
  bool operator==(const FolderId&) const = default;
};

// The lock that makes one process at a time the journal's holder. Not a
// lock of threads: the mover's own mutex guards the journal within a process.
class JournalLock {
public:
  enum Result { Held, Busy, Unavailable };
  JournalLock() = default;
  ~JournalLock();
  JournalLock(const JournalLock&) = delete;
  JournalLock& operator=(const JournalLock&) = delete;

  // Takes the lock beside journalFile without waiting. Held when this process
  // holds it (also when it did already), Busy when another process does,
  // Unavailable when it cannot be taken: the lock file is no plain file of
  // the user's (a pipe, a link, a folder), it can be neither made nor
  // opened, or the system refuses the lock. err tells the system's error (0
  // when the kind of file refused it).
  Result Acquire(const QString& journalFile, int* err = nullptr);
  void Release();
  bool IsHeld() const { return mFd >= 0; }
  // The lock file of a journal file.
  static QString LockFile(const QString& journalFile);

private:
  int mFd = -1;
  QString mFile;
};

class MoveJournal {
public:
  // How the sort of a journal ended.
  enum class State {
    Complete,    // it reached its end and no move back was started
    CutShort,    // it stopped before its end: a kill, a cancel, an error
    PartlyBack,  // a move back was started and did not bring everything back
  };

  // What reading a journal file gave.
  struct LoadResult {
    enum Outcome {
      None,      // there is no journal file
      Read,      // read whole; every line checked out
      Damaged,   // read, but not every line checked out (see keptAs, readable)
      Refused,   // not read: no regular file of the user's only, too large, unreadable
    };
    Outcome outcome = None;
    int err = 0;             // Refused: the system's error, 0 when the file's kind or size refused it
    QString keptAs;          // Damaged: where the damaged file now lies (empty: it could not be moved)
    int readable = 0;        // Damaged: the entries that checked out
  };

  // Journals longer than this are no journal of a real sort (one of 10,000
  // images in three galleries each is some 4 MB) and are not read.
  static constexpr qint64 kMaxBytes = qint64(32) << 20;

  MoveJournal() = default;
  ~MoveJournal();
  MoveJournal(MoveJournal&& o) noexcept { *this = std::move(o); }
  MoveJournal& operator=(MoveJournal&& o) noexcept;
  MoveJournal(const MoveJournal&) = delete;
  MoveJournal& operator=(const MoveJournal&) = delete;

  // The journal file beside the preferences.
  static QString DefaultFile();
  // Removes the new journal that a write cut short left beside file (only a
  // plain file of the user's; the caller holds the lock).
  static void RemoveTornReplacement(const QString& file);
  // The same at a start, but a new journal that is whole beside no journal
  // at all (a stop between putting a damaged journal aside and its
  // replacement in its place) takes the journal's name instead.
  static void TakeUpOrRemoveReplacement(const QString& file);
  // Called at each step of keeping a damaged journal aside, where a kill
  // would leave the disk as it is then.
  static void SetStepWatchForTesting(std::function<void()> watch);

  // One line of the journal as written: the fields, then their signature.
  static QByteArray Line(const QByteArray& fields);
  // The longest line a journal of a real sort can hold (two paths the file
  // system allows, each byte written as %XX, and the numbers): a longer one
  // is damage, read no further.
  static constexpr qsizetype kMaxLine = 3 * (4096 + 4096) + 256;

  // Starts a new journal for a sort from input into hot with its plan,
  // replacing any earlier one (on disk only once the new one is there, head
  // and plan in one piece). 0 or an errno; EPERM when a file that is no
  // journal of ours lies at its name.
  int Begin(FileOps& ops, const QString& file, const QByteArray& input, const QByteArray& hot, qint64 startedSecs,
            std::vector<PlanItem> plan = {}, FolderId inputId = {}, FolderId hotId = {});
  // Records a run of entries (each complete but for original and destination,
  // which are derived here) in one write and one flush, before their file
  // operations. 0 or an errno; nothing is kept on failure.
  int Add(FileOps& ops, std::vector<JournalEntry> run);
  // The file operations of the last count entries did not take place: one
  // record for all of them.
  void DropLast(FileOps& ops, int count = 1);
  // Records a folder the sort is about to make below the hot folder.
  int AddFolder(FileOps& ops, const QList<QByteArray>& relPath);
  // The sort reached its end. 0 or an errno.
  int MarkEnded(FileOps& ops);
  // A move back starts: from now on an interruption leaves a half-moved-back
  // sort, which stays to be moved back like one cut short. 0 or an errno.
  int MarkMoveBack(FileOps& ops);
  // Reads a journal file. A damaged one is moved aside and its entries that
  // check out are written to a new journal file in its place.
  LoadResult Load(const QString& file);
  // Reads the bytes of a journal file (no file is touched): false when some
  // line did not check out. What did check out is held all the same.
  bool ReadBytes(const QByteArray& bytes);
  // The journal as it stands, as a file would hold it.
  QByteArray Bytes() const;
  // Writes the journal anew with only the entries that are not settled (and
  // every folder the sort made), replacing the file in one step. 0 or an errno
  // (the old file then stays as it was).
  int Rewrite(FileOps& ops);
  // The folders are the sort's, now known under these numbers (a share
  // mounted again, a disk on another port): they stand in the journal from
  // now on. 0 or an errno (the file then keeps the old ones).
  int Renumber(FileOps& ops, const FolderId& inputId, const FolderId& hotId);
  // Drops the settled entries from memory too (once a move back has told
  // them), with their planned files.
  void ForgetSettled();
  // Takes the planned files that lie at their places in the hot folder
  // without an entry (found) as entries: moved for the first file of a
  // name, copied for later ones.
  void AddUnrecorded(const std::vector<size_t>& planIndices);
  // The planned files that may be the sort's without a record: only where no
  // record could be read (after the last one of the plan that was read, or
  // anywhere in a journal that lost lines), and never at a place that held a
  // file before the sort.
  std::vector<bool> MayBeUnrecorded() const;
  // Forgets everything and removes the file; 0 or the errno of the removal
  // (ENOENT counts as removed).
  int Discard();

  bool IsEmpty() const { return mEntries.empty(); }
  // The images of the entries not yet settled (an image copied into three
  // galleries is one).
  int ImagesOut() const;
  // The files of those entries (copies counted).
  int FilesOut() const;
  bool IsOpen() const { return mFd >= 0; }
  const QString& File() const { return mFile; }
  const QByteArray& Input() const { return mInput; }
  const QByteArray& Hot() const { return mHot; }
  State GetState() const;
  // It was read from a file that did not check out: files of the sort that
  // it no longer names may lie in the hot folder.
  bool WasDamaged() const { return mDamaged; }
  // When the sort started, in seconds since the epoch (0 when not known).
  qint64 Started() const { return mStarted; }
  // Which folders the two were when the sort began (not known for journals
  // of the earlier forms).
  const FolderId& InputId() const { return mInputId; }
  const FolderId& HotId() const { return mHotId; }
  // Read from a journal of an earlier form, which carries no signature, or
  // from one signed with another key: not known to be this installation's.
  bool IsUnsigned() const { return mForm < 3 || mForeign; }
  // Every line well formed and signed, none with this installation's key
  // (its secret was changed, or the journal comes from another computer).
  bool IsForeign() const { return mForeign; }
  std::vector<JournalEntry>& Entries() { return mEntries; }
  const std::vector<JournalEntry>& Entries() const { return mEntries; }
  // Folders the sort made, in the order it made them.
  const std::vector<QList<QByteArray>>& Folders() const { return mFolders; }
  // The files the sort meant to put into the hot folder.
  const std::vector<PlanItem>& Plan() const { return mPlan; }

private:
  int Write(FileOps& ops, const QByteArray& record);
  void Close();
  void Reset();
  // Fills original and destination from the entry's own names.
  void Derive(JournalEntry& e) const;
  void DerivePlanned(PlanItem& p) const;
  // Gathers the planned places that were held before the sort and marks the
  // entries at them.
  void MarkHeldPlaces();
  // Parses the bytes of a journal of the second or current form (the first
  // line on); false when some line did not check out.
  bool Parse(const QByteArray& bytes);
  // The same for the first form (after its head line).
  bool ParseFirstForm(const QByteArray& bytes);
  // A line's check holds: its signature with this installation's key (or,
  // for a journal read as another key's, one of a signature's form).
  bool CheckHolds(QByteArrayView fields, QByteArrayView check);
  // A copy of the damaged bytes of the journal file path, durable beside it
  // under a name of its own (one holding the same bytes already is taken);
  // empty when none could be made.
  static QString KeepCopyAside(const QByteArray& path, QByteArrayView bytes);
  // A record of a file ("moved", "copied") or of a folder the sort made, and
  // taking one: false when it does not read as one whose names stay inside
  // their folders.
  static bool IsFileOrFolder(const QList<QByteArray>& fields);
  bool TakeFileOrFolder(const QList<QByteArray>& fields);
  // names joined below folder.
  static QByteArray JoinedBelow(const QByteArray& folder, const QList<QByteArray>& names);
  // Keeps a damaged journal that names files aside and puts what of it
  // checked out in its place; bytes are the file's.
  LoadResult SetAside(LoadResult r, const QByteArray& path, QByteArrayView bytes);
  static void WatchStep();
  // The whole journal as it stands, as the bytes of a new file.
  QByteArray Serialised() const;
  // Writes bytes as the journal file in one step (a new file renamed over the
  // old); keepOpen leaves the new file open for further records.
  int Replace(FileOps& ops, const QByteArray& bytes, bool keepOpen);

  QString mFile;
  int mFd = -1;
  QByteArray mInput, mHot;
  qint64 mStarted = 0;
  bool mEnded = false, mMoveBackStarted = false, mDamaged = false;
  FolderId mInputId, mHotId;
  // 1: no checksums, no end (its state is taken as complete); 2: CRC-32 per
  // line; 3: signed lines. Whatever is written is of the last form.
  int mForm = 3;
  bool mForeign = false;  // read as another key's journal
  int mLinesChecked = 0;  // lines whose signature held while reading
  std::vector<JournalEntry> mEntries;
  std::vector<QList<QByteArray>> mFolders;
  std::vector<PlanItem> mPlan;
  QSet<QByteArray> mHeldPlaces;  // destinations of the planned places held before the sort
};
