#pragma once
// The sorter: moves the loaded images into the customer and gallery folders
// of a hot folder, and back again from its journal.
//
// The promise above everything here: no image is ever deleted, overwritten,
// truncated or left where no one can find it.
//  - Nothing is ever moved or copied onto a taken name; a clash stops with a
//    message naming the file, and both files stay.
//  - Every file put into the hot folder is recorded in the journal together
//    with its file operation, as one unit; a cancel takes effect between
//    files only, so disk and journal always agree.
//  - Copies appear in the hot folder only whole (see FileOps).
//  - A move back moves moved files back and never deletes them; it removes a
//    copy only when the input folder holds the same bytes again.

#include "grid/thumbnail.h"
#include "imaging/timerthreaditerator.h"
#include "sorting/fileops.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class ProgressWin;
class ThumbnailMover;

// One target gallery folder.
struct GalFoldNam {
  QString parentFolderName;   // customer folder in the hot folder; empty = none
  QString galleryFolderName;
  QStringList fileNames;       // as the user sees them, in list order, each once
  std::vector<QByteArray> fileBytes;  // the same names as the file system has them
};

// The gallery folders by code, keys compared without regard to case, in the
// order of their first appearance.
class GalTable {
public:
  // Stores value under key, replacing an entry of that key in place.
  void Set(const QString& key, GalFoldNam value);
  // Position of key; -1 when absent.
  int IndexOf(const QString& key) const;
  GalFoldNam* Find(const QString& key);
  const GalFoldNam* Find(const QString& key) const;
  int Count() const { return int(mEntries.size()); }
  const QString& KeyAt(int i) const { return mEntries[size_t(i)].first; }
  GalFoldNam& At(int i) { return mEntries[size_t(i)].second; }
  const GalFoldNam& At(int i) const { return mEntries[size_t(i)].second; }

private:
  std::vector<std::pair<QString, GalFoldNam>> mEntries;
  QHash<QString, int> mIndex;  // case-folded key -> position
};

// One file the sort put into the hot folder.
struct JournalEntry {
  enum Kind { Moved, Copied };
  Kind kind = Moved;
  QString name;             // for messages
  QByteArray original;      // where it came from in the input folder
  QByteArray destination;   // where it lies in the hot folder
  bool restored = false;    // moved back (or the surplus copy removed)
};

// The mover's background job: one item per gallery folder (sort) or per
// journal entry (move back), on one worker, so that files move one at a time
// in journal order. Made as Joined<>.
class ThumbnailMoveIterator : public TimerThreadIterator {
public:
  // Starts count items with the progress window's bar of the mover.
  void Start(ThumbnailMover* mover, int count);
  bool Process(int index) override;
  void EndProcessing(bool error, bool cancelled) override;

  ThumbnailMover* mMover = nullptr;
};

// Its job's worker calls into it: made as Joined<ThumbnailMover> (or of a
// class derived from it).
class ThumbnailMover : public JobHost {
public:
  ThumbnailMover();
  ~ThumbnailMover() override;

  // Stops the running job and waits for its worker.
  void StopJobs() override;

  // Keeps the model's list itself (not a copy) and the input folder.
  // The folder is the file system's bytes, as the records' mFname.
  virtual void Init(std::vector<std::shared_ptr<Thumbnail>>* thumbs, const QByteArray& inputFolder);
  // The item of a sort job: makes the folders of gallery i and puts its files in.
  virtual bool MoveCopy(int index);
  // The whole sort command up to the start of the job.
  virtual void DoSort();
  // The item of a move-back job: journal entry i.
  virtual bool MoveBack(int index);
  // Opens the progress window and starts a sort (false) or move back (true).
  virtual void StartMove(bool moveBack);
  // The three ends of a job (event loop).
  virtual void MoveError();
  virtual void MoveSuccsess();
  virtual void MoveCancel();
  // Cancels the running job, if any; harmless after the job has ended.
  virtual void CancelCreation();

  // Customer folder name by customer number, from the known codes.
  void CustomerFolderNames();
  // The gallery folders by code, plus "unknown".
  void GalleryFolderNames();
  // Fills the file lists of the gallery folders by the run-of-cards rule.
  void FileNames2Galleries(bool qrToo);
  // Asks for the hot folder; false with mErrMsg (empty when cancelled).
  bool SelHotfolder();
  // Finds or makes the real folder name inside parent; false when that is
  // impossible or the item there is not a folder of its own.
  bool CreateFolder(const QByteArray& parent, const QString& name, QByteArray& folder);

  // A job runs.
  bool IsRunning() const;

  // Thread-safe views of the shared state.
  QString ErrMsg() const;
  void SetErrMsg(const QString& msg);
  std::vector<JournalEntry> Journal() const;
  int JournalSize() const;
  // Journal entries not yet moved back.
  int PendingEntries() const;

  // The file operations (tests put failures in); not owned.
  void SetFileOps(FileOps* ops) { mOps = ops ? ops : &SystemFileOps(); }

  std::vector<std::shared_ptr<Thumbnail>>* mThumbs = nullptr;
  QHash<QString, QString> mCustFolderNames;  // case-folded customer number -> name
  GalTable mGalFolderNames;
  // Folder names refused by the naming steps (shown instead of sorting).
  QStringList mBadFolderNames;
  QByteArray mInputFolderItem;
  QString mHotfolder;
  bool mMoveBack = false;
  std::unique_ptr<ThumbnailMoveIterator> mIterator;
  std::unique_ptr<ProgressWin> mDlg;

protected:
  // Tells the application object a command's availability.
  virtual void NotifyEButton(const QString& name, bool on);
  // The raw name of a record's file, as the file system has it.
  virtual QByteArray RecordFileBytes(const Thumbnail& t) const;
  // Cooperative cancel point between two files.
  bool CancelRequested() const;

private:
  // Puts one file into the gallery folder dir; false with mErrMsg.
  bool PlaceFile(const QString& name, const QByteArray& raw, const QByteArray& dir);
  // Moves journal entry e back; empty on success, else the detail line.
  QString RestoreEntry(JournalEntry& e);
  void FailMove(const QString& detail);
  void CloseDialog();
  QByteArray InputBytes() const;
  QByteArray HotBytes() const;

  FileOps* mOps = nullptr;
  mutable std::mutex mMutex;  // guards mErrMsg, mJournal and mMoveBackFailures
  QString mErrMsg;
  std::vector<JournalEntry> mJournal;
  QStringList mMoveBackFailures;  // detail lines of the running move back
  // This sort: file name -> where its first target lies (copies come from there).
  QHash<QByteArray, QByteArray> mPlaced;
  QByteArray mHotCanonical;
};
