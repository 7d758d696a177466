#pragma once
// The sorter: moves the loaded images into the customer and gallery folders
// of a hot folder, and back again from its journal.
//
// The promise above everything here: no image is ever deleted, overwritten,
// truncated or left where no one can find it.
//  - Nothing is ever moved or copied onto a taken name; a clash stops with a
//    message naming the file, and both files stay.
//  - Every file put into the hot folder is recorded in the journal file, on
//    the disk, before its file operation (a run of files at a time, in one
//    flush); a cancel takes effect between files only. After a kill the
//    journal names every file the sort touched, and the next start offers
//    the move back.
//  - The hot folder is walked by folder descriptors: a folder swapped for a
//    link is refused, never followed.
//  - Copies appear in the hot folder only whole (see FileOps).
//  - A move back removes a file from the hot folder only when the input
//    folder holds the same bytes again in another file: never the last one of
//    an image.

#include "imaging/jobview.h"
#include "imaging/timerthreaditerator.h"
#include "sorting/fileops.h"
#include "sorting/journalrestore.h"
#include "sorting/movejournal.h"
#include "sorting/sortplan.h"
#include "sorting/sortside.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class ThumbnailMover;

// One target gallery folder.
class ThumbnailMoveIterator : public TimerThreadIterator {
public:
  // Starts count items with the progress window's bar of the mover.
  void Start(ThumbnailMover* mover, int count);
  bool Process(int index) override;
  void EndProcessing(bool error, bool cancelled) override;

private:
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

  // What the grid holds at the time of a sort, in its order.
  using RecordSource = std::function<std::vector<SortRecord>()>;
  // Where a sort takes its records from, and the input folder (the file
  // system's bytes, as the records' names).
  virtual void Init(RecordSource records, const QByteArray& inputFolder);
  // The item of a sort job: makes the folders of gallery i and puts its files in.
  virtual bool MoveCopy(int index);
  // The whole sort command up to the start of the job: Started when its job
  // runs (what it comes to goes to the side at its end), else why not (told
  // to the side as well).
  virtual SortOutcome DoSort();
  // Moves journal entry i back; i one past the last entry tidies up.
  virtual bool MoveBack(int index);
  // The item of a move-back job: a run of journal entries, or the tidy-up.
  bool MoveBackItem(int index);
  // Opens the progress window and starts a sort (false) or move back (true).
  virtual void StartMove(bool moveBack);
  // The three ends of a job (event loop).
  virtual void MoveError();
  virtual void MoveSuccsess();
  virtual void MoveCancel();
  // Cancels the running job, if any; harmless after the job has ended.
  virtual void CancelCreation();

  // The question before a sort: do the card images go into the hot folder
  // too? No answer (the question left) cancels the sort. Unset, they do not.
  void SetQrTooQuestion(std::function<std::optional<bool>()> ask) { mAskQrToo = std::move(ask); }
  // The plan of the last sort.
  const SortPlan& Plan() const { return mPlan; }
  // Has the side choose the hot folder; false with mErrMsg (empty when cancelled).
  bool SelHotfolder();
  // Opens the folder name inside parent, making it when it is not there;
  // false when that is impossible or the item there is a link or no folder.
  // relPath is where the folder lies below the hot folder.
  bool CreateFolder(const Dir& parent, const QString& name, Dir& folder, QList<QByteArray>& relPath);

  // At start: takes up the journal an earlier run left in the configuration
  // folder (a damaged or refused one is said so). True when it holds images
  // still to be moved back; false also when another running Fennick holds it.
  bool LoadJournal();
  // The last LoadJournal found the journal held by another running Fennick.
  bool JournalHeldElsewhere() const { return mHeldElsewhere; }
  // Makes this process the journal's holder and reads the journal file when
  // nothing of it is held yet. False, with the message shown, when another
  // running Fennick holds it.
  bool TakeJournal();
  // Forgets the journal in this process and lets another one take it, as at
  // the end of the program (the file stays).
  void ReleaseJournal();
  // The journal file (tests put theirs elsewhere); the record of what sorts
  // took out of their folders lies beside it.
  void SetJournalFile(const QString& file) { mJournalFile = file; }
  const QString& JournalFile() const { return mJournalFile; }

  // The names of images that sorts took out of folder and no move back has
  // brought home (of the journal's sort too), as far as they are not in it now.
  QSet<QByteArray> SortedOutOf(const QByteArray& folder) const;

  // A job runs.
  bool IsRunning() const;

  // Thread-safe views of the shared state.
  QString ErrMsg() const;
  void SetErrMsg(const QString& msg);
  std::vector<JournalEntry> Journal() const;
  int JournalSize() const;
  // Journal entries not yet settled (moved back, or known to need nothing).
  int PendingEntries() const;
  // The images of those entries (an image copied into three galleries is one).
  int ImagesOut() const;
  // The same in words, with the files of their copies: "27 images (40 files
  // with their copies)".
  QString ImagesOutText() const;
  // A sort that did not reach its end, or a move back that did not bring
  // everything back, with images still out: it stays reachable until they
  // are back or the photographer decides to leave them.
  bool Pending() const;
  MoveJournal::State JournalState() const;
  // The input folder of the journal (the folder a move back returns to), and its hot folder.
  QByteArray JournalInput() const;
  QByteArray JournalHot() const;
  // When the journal's sort started, as the photographer reads it.
  QString JournalStartedText() const;
  // Before a new sort: false, with the message shown, when another running
  // Fennick holds the journal or when images of a pending sort are out and
  // the photographer does not choose to leave them in the hot folder; the
  // question names the images of the sort (away) that stay because their
  // card may be among those out.
  bool MaySort(int away = 0);

  // The file operations (tests put failures in); not owned.
  void SetFileOps(FileOps* ops) { mOps = ops ? ops : &SystemFileOps(); }
  // Where the questions go and what happened is told; not owned. Unset (or
  // nullptr): the side installed at start.
  void SetSide(SortSide* side) { mSide = side; }
  SortSide& Side() const { return mSide ? *mSide : SortSides::Installed(); }

  // Called on the event loop when a move back has ended with its summary,
  // with what it came to for each image.
  void SetOnMovedBack(std::function<void(const MoveBackResult&)> f) { mOnMovedBack = std::move(f); }
  // What the last move back came to for each image (empty before the first).
  const MoveBackResult& LastMoveBack() const { return mLastMoveBack; }
  // Called on the event loop when a sort has ended, however it ended.
  void SetOnSorted(std::function<void()> f) { mOnSorted = std::move(f); }
  // What a job did to the way back, told to the owner as it happens: a sort
  // began (its images go out), or a move back could not begin, stopped or
  // ended with images still out (kept) or none (gone).
  enum class WayBack { SortBegun, Kept, Gone };
  void SetOnWayBack(std::function<void(WayBack)> f) { mOnWayBack = std::move(f); }
  // A job runs and it is a move back.
  bool MovingBack() const { return IsRunning() && mMoveBack; }

  // The input folder Init was given, and the hot folder SelHotfolder chose
  // (empty until one was chosen).
  const QByteArray& InputFolderItem() const { return mInputFolderItem; }
  const QByteArray& Hotfolder() const { return mHotfolder; }
  // The progress window of the last job; null before the first.
  JobView* Progress() const { return mDlg.get(); }
  // The item of a job, whichever job runs.
  bool ProcessItem(int index) { return mMoveBack ? MoveBackItem(index) : MoveCopy(index); }

protected:
  // Cooperative cancel point between two files.
  bool CancelRequested() const;
  // Runs count items as a job with no window, no journal and no folders
  // (tests drive the job frame through it).
  void StartBareJob(int count);
  // The job StartMove or StartBareJob started last; only while there is one.
  const ThumbnailMoveIterator& Job() const { return *mIterator; }

private:
  // One file of a gallery, checked and ready to be recorded and put in place.
  struct Placement {
    QByteArray raw;              // its name, in the input folder and in the gallery folder
    const Dir* from = nullptr;   // the folder it is taken from
    bool copy = false;           // a later target of its name: a copy of the first
    bool viaLink = false;        // a link in the input folder: its image's bytes are copied
    JournalEntry entry;
  };
  // The checks for putting raw into the gallery folder dir. Empty when it may
  // go (its placement appended to run; none when it lies there already), else
  // why not, as a message detail.
  QString CheckFile(const QByteArray& raw, int gallery, const Dir& dir, const QList<QByteArray>& relDir,
                    std::vector<Placement>& run);
  // Records a run of files in one flush, then puts them in place one by one;
  // false with mErrMsg (or cancelled). Entries whose files did not go are dropped.
  bool PlaceRun(const std::vector<Placement>& run, int gallery, const Dir& dir);
  // Puts one recorded file (journal entry index) in place; false with mErrMsg.
  // tookPlace tells whether the file now lies in the gallery folder.
  bool PlaceFile(const Placement& p, int gallery, const Dir& dir, size_t index, bool& tookPlace);
  // A journal read from the disk: marks the entries that need no move back (a
  // kill before their files moved) and takes planned files found at their
  // places without a record as entries. Only once its folders are known as
  // the sort's (or foldersConfirmed: the photographer said so); until then
  // mUnexamined stays set.
  void ExamineLoaded(bool foldersConfirmed = false);
  // What this sort means to put into the hot folder (after PlanOrder).
  std::vector<PlanItem> PlanItems();
  // Removes the folders the sort made that are empty now, and the temporary
  // files of copies cut short in the folders of the journal.
  void TidyMadeFolders();
  // The file work of a move back over this job's open folders.
  EntryRestorer Restorer() { return EntryRestorer(*mOps, mInputDir, mHotDir, mJournalFiles); }
  // Says what a journal read at start gave, when it was not read whole.
  void TellLoad(const MoveJournal::LoadResult& r);
  // Says once in words that the installation secret could not be read or stored.
  void TellSecretTrouble();
  // Stores this run's secret where it was kept from its file while a journal
  // signed with the old one waited.
  void StoreWithheldSecret();
  // Takes an unsigned journal over (signed anew) or sets it aside; true once
  // it no longer waits as it was.
  bool SettleUnsigned(bool take);
  // A journal of an earlier form, which no signature shows to be this
  // installation's, with images out: the photographer takes it over (it is
  // written anew, signed) or it is set aside untouched.
  void TakeOverEarlierForm();
  // Whether the journal's input and hot folders (as opened for this job) are
  // the folders the sort used: not when a share is not mounted, or another
  // folder stands in the place of one.
  SortsFolders FolderNotThere();
  // Settles the journal after a move back: gone when nothing is out, else
  // written anew with what is out. The message when it cannot be removed.
  QString KeepWhatIsOut();
  // The order the gallery folders are filled in: the one that is the input
  // folder itself first, so its images stay where they are.
  void PlanOrder();
  void FailMove(const QString& detail);
  // Settles what a move back came to and has it told.
  void EndMoveBack();
  // Has the side tell what a move back came to, and lets the command follow
  // the images still out.
  void ShowMoveBackSummary(const MoveBackReport& report);
  // The summary of a move back that left files changed in the hot folder
  // (the journal entries changed): the side offers to leave them there,
  // giving up their way back. True when that was the answer (the entries
  // are settled then).
  bool OfferToLeaveChanged(const BackSummary& summary, const std::vector<size_t>& changed);
  // Before a sort replaces the journal of an earlier sort that ended
  // normally: false when images of it still lie at their places in the hot
  // folder and the photographer does not choose to give up their way back.
  bool MayGiveUpSorted(int away);
  void CloseDialog();
  // A sort that did not start lets the journal go, unless this process
  // offers a sort of it to move back.
  void LetGoUnlessOffered();
  // The sort command up to the start of its job: Started, or what stopped it
  // before (its error empty when there is nothing to say).
  SortOutcome SortUpToJob();
  // What the sort of the plan came to, so far: its folders, the files that
  // went and the images that stayed.
  SortOutcome Outcome(SortOutcome::End end) const;
  // Tells the side how the sort ended and lets the owner follow.
  void EndSort(SortOutcome::End end);
  // Keeps in the record of sorted images what of the journal's sort is out
  // of its input folder (at its end, and before a new sort replaces it).
  void RecordSortedOut();

  std::function<void(const MoveBackResult&)> mOnMovedBack;
  MoveBackResult mLastMoveBack;
  std::function<void()> mOnSorted;
  std::function<void(WayBack)> mOnWayBack;
  QByteArray mInputFolderItem;
  QByteArray mHotfolder;
  bool mMoveBack = false;
  std::unique_ptr<ThumbnailMoveIterator> mIterator;
  std::unique_ptr<JobView> mDlg;
  RecordSource mRecords;
  std::function<std::optional<bool>()> mAskQrToo;
  SortPlan mPlan;
  FileOps* mOps = nullptr;
  SortSide* mSide = nullptr;
  QString mJournalFile;
  JournalLock mLock;
  // The journal file has been read (or a sort begun) by this process.
  bool mJournalTaken = false;
  // This process offers the journal's sort to move back (at start, or by a
  // sort or move back of its own): it keeps holding the journal.
  bool mOffered = false;
  bool mHeldElsewhere = false;
  // What lies at the journal's name is no journal of ours: no sort replaces it.
  bool mRefused = false;
  mutable std::mutex mMutex;  // guards mErrMsg, mJournal and mOutcomes
  QString mErrMsg;
  MoveJournal mJournal;
  std::vector<BackOutcome> mOutcomes;  // per journal entry, of the running move back
  // This job's open folders.
  Dir mInputDir, mHotDir;
  FileOps::Info mInputInfo;
  std::vector<std::unique_ptr<Dir>> mGalleryDirs;  // per gallery, once made
  std::vector<int> mOrder;                         // job item -> gallery
  int mHome = -1;                                  // the gallery that is the input folder, if any
  int mBackChunk = 1;                              // journal entries per move-back item
  // This sort: file name -> the gallery its first target lies in (copies come from there).
  QHash<QByteArray, int> mPlaced;
  // A move back: every hot-folder file of the journal (a marked name that is
  // one of them belongs to another entry).
  QSet<QByteArray> mJournalFiles;
  // The journal read from the disk has not been looked at (its folders were
  // not known as the sort's then).
  bool mUnexamined = false;
};
