#include "sorting/thumbnailmover.h"

#include "base/caughtcause.h"
#include "imaging/jobview.h"
#include "base/prefkeys.h"

#include "base/filenames.h"
#include "base/fileio.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/numbers.h"
#include "base/sametext.h"
#include "base/seams.h"
#include "base/utilfuncs.h"
#include "sorting/journalrestore.h"
#include "sorting/movejournal.h"
#include "sorting/moversteps.h"
#include "sorting/sortedrecord.h"
#include "sorting/thumbnailmoverwords.h"
#include "server/passwordgen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <unistd.h>

namespace W = ThumbnailMoverWords;
using MoverSteps::Walk;

namespace {

// Items of a move-back job, at most (besides the tidy-up).
constexpr int kBackItems = 50;
// Files of a gallery whose records go to the disk in one flush before they
// move: on a journaling file system a flush costs as much as dozens of
// renames, and a kill leaves at most this many records of files that never
// moved (which a move back finds in the input folder and counts as back).
constexpr size_t kRunFiles = 64;
// Tries and pause when a folder cannot be made at once (network volumes).
constexpr int kFolderTries = 4;
constexpr int kFolderRetryMs = 50;


// The detail of a message about one file: " (what, errno, path)".
QString Detail(const QString& what, int code, const QByteArray& path) {
  return QStringLiteral(" (") + what + QStringLiteral(", ") +
         (code != 0 ? QString::number(code) + QStringLiteral(", ") : QString()) + FileNames::Display(path) + QStringLiteral(")");
}


// Logs an exception caught at a step of the sort or move back, with its cause.
void LogCaught(const QString& step, const QByteArray& path) {
  Log(step + QStringLiteral(" (") + FileNames::Display(path) + QStringLiteral("): ") + CaughtCause());
}

}  // namespace


void ThumbnailMoveIterator::Start(ThumbnailMover* mover, int count) {
  mMover = mover;
  DrivenBy(mover);
  StartProcessing(count, true, mover && mover->Progress() ? mover->Progress()->ProgressSink() : nullptr);
}

bool ThumbnailMoveIterator::Process(int index) {
  if (!mMover) return false;
  return mMover->ProcessItem(index);
}

void ThumbnailMoveIterator::EndProcessing(bool error, bool cancelled) {
  if (!mMover) return;
  if (error)
    mMover->MoveError();
  else if (cancelled)
    mMover->MoveCancel();
  else
    mMover->MoveSuccsess();
}

// ---------------------------------------------------------------- mover state

ThumbnailMover::ThumbnailMover() : mOps(&SystemFileOps()), mJournalFile(MoveJournal::DefaultFile()) {}

ThumbnailMover::~ThumbnailMover() {
  StopJobs();  // already done by Joined<>; the job's worker has returned
  if (mDlg) mDlg->Detach();
}

void ThumbnailMover::StopJobs() {
  // The worker finishes the file under way (file and journal entry stay one
  // unit) and stops before anything here goes away.
  if (mIterator) mIterator->StopJobs();
}

void ThumbnailMover::Init(RecordSource records, const QByteArray& inputFolder) {
  mRecords = std::move(records);
  mInputFolderItem = inputFolder;
}

bool ThumbnailMover::IsRunning() const { return mIterator && mIterator->IsStarted(); }

bool ThumbnailMover::CancelRequested() const { return mIterator && mIterator->CancelRequested(); }

void ThumbnailMover::StartBareJob(int count) {
  if (!mIterator) mIterator = std::make_unique<Joined<ThumbnailMoveIterator>>();
  mIterator->Start(this, count);
}

QString ThumbnailMover::ErrMsg() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mErrMsg;
}

void ThumbnailMover::SetErrMsg(const QString& msg) {
  std::lock_guard<std::mutex> lock(mMutex);
  mErrMsg = msg;
}

std::vector<JournalEntry> ThumbnailMover::Journal() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mJournal.Entries();
}

int ThumbnailMover::JournalSize() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return int(mJournal.Entries().size());
}

int ThumbnailMover::PendingEntries() const {
  std::lock_guard<std::mutex> lock(mMutex);
  int n = 0;
  for (const JournalEntry& e : mJournal.Entries()) n += e.restored ? 0 : 1;
  return n;
}

int ThumbnailMover::ImagesOut() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mJournal.ImagesOut();
}

QString ThumbnailMover::ImagesOutText() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return ImagesText(mJournal.ImagesOut(), mJournal.FilesOut());
}

bool ThumbnailMover::Pending() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mJournal.GetState() != MoveJournal::State::Complete && mJournal.ImagesOut() > 0;
}

MoveJournal::State ThumbnailMover::JournalState() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mJournal.GetState();
}

QByteArray ThumbnailMover::JournalInput() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mJournal.Input();
}

QByteArray ThumbnailMover::JournalHot() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mJournal.Hot();
}

QString ThumbnailMover::JournalStartedText() const {
  qint64 secs = 0;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    secs = mJournal.Started();
  }
  return QDateTime::fromSecsSinceEpoch(secs).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}


// ---------------------------------------------------------------- what sorts took away

void ThumbnailMover::RecordSortedOut() {
  QByteArray input;
  QSet<QByteArray> out;
  qint64 started = 0;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    input = mJournal.Input();
    started = mJournal.Started();
    for (const JournalEntry& e : mJournal.Entries())
      if (!e.restored) out.insert(e.inputName);
  }
  SortedRecord(SortedRecord::FileBeside(mJournalFile)).Add(input, out, started);
}

QSet<QByteArray> ThumbnailMover::SortedOutOf(const QByteArray& folder) const {
  QSet<QByteArray> out = SortedRecord(SortedRecord::FileBeside(mJournalFile)).OutOf(folder);
  QByteArray input;
  QSet<QByteArray> journal;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    input = mJournal.Input();
    for (const JournalEntry& e : mJournal.Entries())
      if (!e.restored) journal.insert(e.inputName);
  }
  if (!SortedRecord::SameFolder(input, folder)) return out;
  for (const QByteArray& n : std::as_const(journal))
    if (!SortedRecord::InFolder(folder, n)) out.insert(n);
  return out;
}

// ---------------------------------------------------------------- journal

void ThumbnailMover::TellLoad(const MoveJournal::LoadResult& r) {
  if (const QString msg = JournalLoadMessage(r, mJournalFile); !msg.isEmpty()) Side().Tell(msg);
}

bool ThumbnailMover::TakeJournal() {
  int why = 0;
  const JournalLock::Result got = mLock.Acquire(mJournalFile, &why);
  if (got == JournalLock::Busy) {
    Side().Tell(W::ERR_JOURNAL_BUSY() + DEOL() + QStringLiteral(" (") +
                FileNames::Display(QFile::encodeName(mJournalFile)) + QStringLiteral(")"));
    return false;
  }
  if (got == JournalLock::Unavailable) {
    // A lock nobody can take holds nobody off: were this process to go on, a
    // second one would too, and each could take the other's journal away.
    Side().Tell(JournalLockMessage(mJournalFile, why));
    return false;
  }
  if (mJournalTaken) return true;
  mJournalTaken = true;
  MoveJournal::TakeUpOrRemoveReplacement(mJournalFile);
  MoveJournal::LoadResult r;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    r = mJournal.Load(mJournalFile);
  }
  mRefused = r.outcome == MoveJournal::LoadResult::Refused;
  ExamineLoaded();
  // A damaged journal that could not be moved aside is read again at every
  // start: once nothing of it is out there is nothing to say of it.
  if (r.outcome == MoveJournal::LoadResult::Damaged && r.keptAs.isEmpty() && ImagesOut() == 0)
    Log(JournalLoadMessage(r, mJournalFile));
  else
    TellLoad(r);
  TellSecretTrouble();
  TakeOverEarlierForm();
  return true;
}

void ThumbnailMover::TellSecretTrouble() {
  const std::optional<PasswordGen::RunSecret> s = PasswordGen::UntoldTrouble();
  if (!s) return;
  const QString file = FileNames::Display(QFile::encodeName(s->file));
  Side().Tell(s->state == PasswordGen::RunSecret::Withheld ? W::ERR_SECRET_NOT_READ().arg(file, s->reason)
                                                           : W::ERR_SECRET_NOT_STORED().arg(file, s->reason));
}

void ThumbnailMover::StoreWithheldSecret() {
  if (PasswordGen::ThisRunsSecret().state != PasswordGen::RunSecret::Withheld) return;
  (void)PasswordGen::StoreRunSecret();
  TellSecretTrouble();
}

void ThumbnailMover::TakeOverEarlierForm() {
  UnsignedJournalFacts facts;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mJournal.IsUnsigned() || mJournal.ImagesOut() == 0) return;
    facts.input = mJournal.Input();
    facts.hot = mJournal.Hot();
    facts.entries = mJournal.Entries();
    facts.foreign = mJournal.IsForeign();
  }
  // No signature of ours says whose it is: the photographer, who knows the
  // folders, decides. Cancel keeps it aside, untouched, and moves nothing.
  const bool take = Side().TakeOverJournal(facts);
  // Once it is signed anew or set aside, nothing signed with a secret that
  // could not be read waits any more: this run's secret is stored.
  if (SettleUnsigned(take)) StoreWithheldSecret();
}

bool ThumbnailMover::SettleUnsigned(bool take) {
  std::lock_guard<std::mutex> lock(mMutex);
  if (take) {
    // From now on it is one of ours; where it cannot be written anew the
    // question comes again at the next start.
    if (mJournal.Rewrite(*mOps) == 0) return true;
    Log(QStringLiteral("The move-back journal could not be written anew."));
    return false;
  }
  const QByteArray path = QFile::encodeName(mJournal.File());
  for (int n = 1; n < 100 && !path.isEmpty(); ++n) {
    const QByteArray aside = path + ".earlier" + (n == 1 ? QByteArray() : "-" + QByteArray::number(n));
    const int e = RenameNoReplace(path, aside);
    if (e != EEXIST) break;
  }
  mJournal = MoveJournal();
  return !QFileInfo::exists(mJournalFile) && !QFileInfo(mJournalFile).isSymLink();
}

void ThumbnailMover::ReleaseJournal() {
  if (IsRunning()) return;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mJournal = MoveJournal();
  }
  mJournalTaken = false;
  mOffered = false;
  mLock.Release();
}

void ThumbnailMover::LetGoUnlessOffered() {
  if (!mOffered && !IsRunning()) ReleaseJournal();
}

bool ThumbnailMover::LoadJournal() {
  mHeldElsewhere = false;
  if (IsRunning()) return false;
  const QString torn = mJournalFile + QStringLiteral(".new");
  if (!mJournalTaken && !QFileInfo::exists(mJournalFile) && !QFileInfo(mJournalFile).isSymLink() &&
      !QFileInfo(torn).isFile())
    return false;
  if (mLock.Acquire(mJournalFile) == JournalLock::Busy) {
    // Another running Fennick holds it: it is that one's to move back.
    Log(QStringLiteral("The move-back journal is held by another running Fennick."));
    mHeldElsewhere = true;
    return false;
  }
  if (!TakeJournal()) return false;
  if (ImagesOut() > 0) {
    mOffered = true;
    return true;
  }
  // Nothing of a sort to bring back (a kill before its first file moved, or
  // a move back that ended where its journal could not be removed).
  QByteArray hot;
  bool earlierForm = false;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    hot = mJournal.Hot();
    earlierForm = mJournal.IsUnsigned();
  }
  if (!hot.isEmpty() && !earlierForm && mOps->OpenRoot(hot, mHotDir) == 0) {
    QByteArray input;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      input = mJournal.Input();
    }
    if (mOps->OpenRoot(input, mInputDir) != 0) mInputDir.Close();
    TidyMadeFolders();
  }
  {
    // Where it cannot be removed (a read-only configuration folder) that was
    // said when its move back ended; it is looked at again at the next start.
    std::lock_guard<std::mutex> lock(mMutex);
    (void)mJournal.Discard();
  }
  ReleaseJournal();
  return false;
}

void ThumbnailMover::ExamineLoaded(bool foldersConfirmed) {
  mUnexamined = false;
  QByteArray input, hot;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    input = mJournal.Input();
    hot = mJournal.Hot();
    if (mJournal.IsEmpty() && mJournal.Plan().empty()) return;
  }
  // Where a folder cannot be opened, or is not the one the sort used (a share
  // not mounted), nothing is known: everything counts as out.
  // It is looked at once they are (or the photographer says they are).
  mUnexamined = true;
  if (mOps->OpenRoot(input, mInputDir) != 0 || mOps->OpenRoot(hot, mHotDir) != 0) return;
  if (!foldersConfirmed && FolderNotThere().verdict != SortsFolders::Same) return;
  mUnexamined = false;
  std::vector<JournalEntry> entries = Journal();
  std::vector<PlanItem> plan;
  std::vector<bool> mayBeUnrecorded;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    plan = mJournal.Plan();
    mayBeUnrecorded = mJournal.MayBeUnrecorded();
    mJournalFiles.clear();
    for (const JournalEntry& e : entries) mJournalFiles.insert(e.destination);
  }
  const LoadedExamination found = Restorer().Examine(entries, plan, mayBeUnrecorded);
  std::lock_guard<std::mutex> lock(mMutex);
  std::vector<JournalEntry>& now = mJournal.Entries();
  for (size_t i = 0; i < now.size() && i < found.settled.size(); ++i)
    if (found.settled[i]) now[i].restored = true;
  mJournal.AddUnrecorded(found.unrecorded);
}

// ---------------------------------------------------------------- sort command

bool ThumbnailMover::SelHotfolder() {
  SetErrMsg(QString());
  mHotfolder.clear();

  // The last hot folder, where it still is, opens ready to be taken again: a
  // name offered in it would make a new folder inside the hot folder.
  const QString last = LastHotfolder();
  const bool lastThere = !last.isEmpty() && QFileInfo(MyGetFolderItem(last, QStringLiteral("PathTypeNative"))).isDir();
  const QString folder = Side().ChooseHotfolder(StartFolderFrom(last), lastThere ? QString() : QStringLiteral("Hotfolder"));
  if (folder.isEmpty()) return false;
  // The folder's own bytes, as the loader takes its folder: the name shown
  // may stand for a name that is not UTF-8.
  bool ambiguous = false;
  const QByteArray chosen = FileNames::FromChosenPath(folder, &ambiguous);
  if (ambiguous) {
    SetErrMsg(GeneralWords::ERR_DIR_NAME_AMBIGUOUS() + DEOL() + QStringLiteral(" (") + folder + QStringLiteral(")"));
    return false;
  }
  const QByteArray raw = FileNames::Absolute(chosen);
  const QString where = DEOL() + QStringLiteral(" (") + FileNames::Display(raw) + QStringLiteral(")");
  if (mOps->Access(raw, R_OK | X_OK) != 0) {
    SetErrMsg(GeneralWords::ERR_DIR_NOT_READABLE() + where);
    return false;
  }
  if (mOps->Access(raw, W_OK | X_OK) != 0) {
    SetErrMsg(GeneralWords::ERR_DIR_BE_WRITABLE() + where);
    return false;
  }
  mHotfolder = raw;
  SetMruPath(PrefKey::kMruHotPath, FileNames::Display(raw));
  return true;
}

SortOutcome ThumbnailMover::DoSort() {
  const SortOutcome outcome = SortUpToJob();
  if (IsRunning()) return outcome;
  // Whatever stopped the sort before its job, a look at the questions or the
  // folder chooser holds nothing: another running Fennick may need the
  // journal meanwhile. It goes before the message, which may stay open long.
  LetGoUnlessOffered();
  if (!outcome.error.isEmpty()) Side().Sorted(outcome);
  return outcome;
}

SortOutcome ThumbnailMover::SortUpToJob() {
  SortOutcome stopped;
  stopped.input = mInputFolderItem;
  const auto stop = [&stopped](const QString& why) {
    stopped.error = why;
    return stopped;
  };
  const std::vector<SortRecord> records = mRecords ? mRecords() : std::vector<SortRecord>();
  if (records.empty()) return stopped;
  if (mInputFolderItem.isEmpty()) return stop(QStringLiteral("FATAL ERROR: input folder item is NIL!"));
  if (IsRunning()) {
    Side().Busy();
    return stopped;
  }
  const std::vector<StayReason> stays = StayingRecords(records);
  if (!MaySort(int(std::count(stays.begin(), stays.end(), StayReason::CardAway)))) return stopped;
  const std::optional<bool> qrToo = mAskQrToo ? mAskQrToo() : std::optional<bool>(false);
  if (!qrToo) return stopped;  // the question was left: nothing is sorted
  mPlan = MakeSortPlan(records, *qrToo);
  if (!SelHotfolder()) return stop(ErrMsg());
  stopped.hot = mHotfolder;
  // A name that cannot be a folder stops the sort before anything moves; the
  // message says where each folder would have gone.
  if (!mPlan.badFolderNames.isEmpty()) {
    mPlan.badFolderNames.removeDuplicates();
    QStringList paths;
    for (const QString& n : std::as_const(mPlan.badFolderNames)) paths << FileNames::Display(mHotfolder) + '/' + n;
    return stop(W::ERR_BAD_FOLDER_NAME() + DEOL() + QStringLiteral(" (") + paths.join(QStringLiteral(", ")) +
                QStringLiteral(")"));
  }
  StartMove(false);
  if (!IsRunning()) return stopped;  // what stopped it was told
  return Outcome(SortOutcome::Started);
}

bool ThumbnailMover::MaySort(int away) {
  if (!TakeJournal() || mRefused) return false;
  if (!Pending()) return MayGiveUpSorted(away);
  // The way back of the earlier sort is given up only by this answer.
  PendingSortFacts facts;
  facts.imagesOut = ImagesOut();
  facts.hot = JournalHot();
  facts.input = JournalInput();
  facts.started = JournalStartedText();
  facts.away = away;
  return Side().LeavePendingAndSort(facts);
}

// ---------------------------------------------------------------- job frame

void ThumbnailMover::StartMove(bool moveBack) {
  if (IsRunning()) {
    Side().Busy();
    return;
  }
  const auto folderError = [this](const QString& head, int err, const QByteArray& path) {
    Side().Tell(head + DEOL() + QStringLiteral(" (") + QString::number(err) + QStringLiteral(", ") +
                FileNames::Display(path) + QStringLiteral(")"));
  };
  int count = 0;
  if (moveBack) {
    if (!TakeJournal()) return;
    QByteArray input, hot;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (mJournal.IsEmpty()) {
        if (mJournal.Discard() == 0) mJournal = MoveJournal();
      } else {
        input = mJournal.Input();
        hot = mJournal.Hot();
        count = int(mJournal.Entries().size());
      }
    }
    if (count == 0) {
      Side().Tell(W::ERR_NOTHING_TO_MOVE_BACK());
      return;
    }
    // Neither folder there (a card reader or a share not mounted): the journal
    // waits for the next try.
    if (const int e = mOps->OpenRoot(input, mInputDir)) return folderError(W::ERR_FOLDER_NOT_OPEN(), e, input);
    if (const int e = mOps->OpenRoot(hot, mHotDir)) return folderError(W::ERR_FOLDER_NOT_OPEN(), e, hot);
    // A share or card that is not mounted leaves its mount point there: an
    // empty folder, not the one the sort used. Nothing moves; the journal
    // waits for the next try.
    // Another folder of the same name stands there (a copy, a folder made
    // anew): refused the same way, in words that say so.
    const SortsFolders folders = FolderNotThere();
    if (folders.verdict == SortsFolders::NotMounted || folders.verdict == SortsFolders::Replaced) {
      Side().Tell((folders.verdict == SortsFolders::NotMounted ? W::ERR_FOLDER_NOT_MOUNTED()
                                                               : W::ERR_FOLDER_REPLACED()) +
                  DEOL() + QStringLiteral(" (") + FileNames::Display(folders.folder) + QStringLiteral(")"));
      if (mOnWayBack) mOnWayBack(WayBack::Kept);
      return;
    }
    // Numbered anew with nothing of the sort's in it to know it by (a card
    // whose file system makes its numbers up at each mount): the
    // photographer, who knows the folder, decides; Cancel moves nothing.
    if (folders.verdict == SortsFolders::Doubtful && !Side().MoveBackHere(folders.folder)) {
      if (mOnWayBack) mOnWayBack(WayBack::Kept);
      return;
    }
    // A journal read while its folders were not known as the sort's is looked at now.
    if (mUnexamined) {
      ExamineLoaded(/*foldersConfirmed=*/true);
      count = JournalSize();
    }
    std::lock_guard<std::mutex> lock(mMutex);
    // The folders are the sort's: under the numbers they have now, so that
    // the next start knows them without asking again.
    if (mJournal.Renumber(*mOps, IdOf(*mOps, mInputDir), IdOf(*mOps, mHotDir)) != 0)
      Log(QStringLiteral("The move-back journal could not be written with the folders' new numbers."));
    // From here an interruption leaves a half-moved-back sort, which stays
    // reachable. Where the journal cannot be written the move back goes on:
    // it only ever brings images home.
    (void)mJournal.MarkMoveBack(*mOps);
    mJournalFiles.clear();
    for (const JournalEntry& e : mJournal.Entries()) mJournalFiles.insert(e.destination);
    mOutcomes.assign(size_t(count), BackOutcome());
    // A few dozen entries to an item: the bar still moves, and a long
    // journal does not wait for the job's hand-over once per file.
    mBackChunk = std::max(1, (count + kBackItems - 1) / kBackItems);
    count = (count + mBackChunk - 1) / mBackChunk + 1;  // the last item takes away the folders the sort made
  } else {
    if (const int e = mOps->OpenRoot(mHotfolder, mHotDir)) return folderError(W::ERR_CANT_CREATE_FOLDER(), e, mHotfolder);
    if (const int e = mOps->OpenRoot(mInputFolderItem, mInputDir))
      return folderError(W::ERR_CANT_MOVE_IMAGE(), e, mInputFolderItem);
    if (const int e = mOps->Stat(mInputDir, QByteArray(), mInputInfo))
      return folderError(W::ERR_CANT_MOVE_IMAGE(), e, mInputFolderItem);
    // One process at a time sorts and keeps a journal.
    if (!TakeJournal()) return;
    // The journal of the last sort goes below: what of it is still out of
    // its folder stays known.
    RecordSortedOut();
    mPlaced.clear();
    mGalleryDirs.clear();
    mGalleryDirs.resize(size_t(mPlan.galleries.Count()));
    PlanOrder();
    count = int(mOrder.size());
    // The journal of the last sort goes only once this one's is on the disk.
    int e = 0;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      e = mJournal.Begin(*mOps, mJournalFile, mInputFolderItem, mHotfolder,
                         Seams::clock().now().toSecsSinceEpoch(), PlanItems(), IdOf(*mOps, mInputDir), IdOf(*mOps, mHotDir));
    }
    if (e == EPERM) {
      // Something that is no journal of ours lies at its name: left as it is.
      MoveJournal::LoadResult refused;
      refused.outcome = MoveJournal::LoadResult::Refused;
      return TellLoad(refused);
    }
    if (e != 0) return folderError(W::ERR_CANT_MOVE_IMAGE(), e, QFile::encodeName(mJournalFile));
    // This sort's journal is the one now, signed with this run's secret.
    StoreWithheldSecret();
  }
  mMoveBack = moveBack;

  if (mDlg) mDlg->Detach();
  mDlg = JobViews::Open(QStringLiteral("Moving Images ..."), moveBack ? W::TXT_MOVE_BACK() : W::TXT_SORTING_IMAGES(),
                        [this] { CancelCreation(); });

  mIterator = std::make_unique<Joined<ThumbnailMoveIterator>>();
  // Its images, and the way back, are this process's from here.
  mOffered = true;
  if (!moveBack && mOnWayBack) mOnWayBack(WayBack::SortBegun);
  mIterator->Start(this, count);
}

void ThumbnailMover::PlanOrder() {
  mOrder.clear();
  int home = -1;
  for (int i = 0; i < mPlan.galleries.Count() && home < 0; ++i) {
    const GalFoldNam& g = mPlan.galleries.At(i);
    if (g.fileNames.isEmpty()) continue;
    QList<QByteArray> parts;
    if (!g.parentFolderName.isEmpty()) parts << FileNames::FromText(g.parentFolderName);
    parts << FileNames::FromText(g.galleryFolderName);
    Dir walk;
    const Dir* at = nullptr;
    FileOps::Info info;
    if (Walk(*mOps, mHotDir, parts, parts.size(), walk, at) == 0 && mOps->Stat(*at, QByteArray(), info) == 0 &&
        info.SameFile(mInputInfo))
      home = i;
  }
  if (home >= 0) mOrder.push_back(home);
  for (int i = 0; i < mPlan.galleries.Count(); ++i)
    if (i != home) mOrder.push_back(i);
  mHome = home;
}

std::vector<PlanItem> ThumbnailMover::PlanItems() {
  std::vector<PlanItem> plan;
  for (int gi : mOrder) {
    // The images of the gallery that is the input folder itself stay where they are.
    if (gi == mHome) continue;
    const GalFoldNam& g = mPlan.galleries.At(gi);
    QList<QByteArray> rel;
    if (!g.parentFolderName.isEmpty()) rel << FileNames::FromText(g.parentFolderName);
    rel << FileNames::FromText(g.galleryFolderName);
    // What lies at a planned place before the sort is never this sort's.
    Dir walk;
    const Dir* at = nullptr;
    int w = EIO;  // not known: taken as held
    try {
      w = Walk(*mOps, mHotDir, rel, rel.size(), walk, at);
    } catch (...) {
      LogCaught(QStringLiteral("Sort plan: the gallery folder could not be looked at; its places count as held"),
                mHotDir.Path());
    }
    for (const QByteArray& raw : g.fileBytes) {
      FileOps::Info i;
      // A copy has its source's size and time; a link sends the image it leads to.
      if (!IsSinglePathComponent(raw) || mOps->Stat(mInputDir, raw, i, true) != 0 || !i.isFile) continue;
      PlanItem p;
      p.hotPath = rel + QList<QByteArray>{raw};
      p.size = i.size;
      p.mtimeNs = i.mtimeNs;
      try {
        p.held = w != ENOENT && (w != 0 || PlaceHeld(*mOps, *at, raw));
      } catch (...) {
        LogCaught(QStringLiteral("Sort plan: a place could not be looked at; it counts as held"), at ? at->Child(raw) : raw);
        p.held = true;
      }
      plan.push_back(std::move(p));
    }
  }
  return plan;
}

void ThumbnailMover::CancelCreation() {
  if (mIterator) mIterator->Cancel();
}

void ThumbnailMover::CloseDialog() {
  if (mDlg) mDlg->Close();
}

void ThumbnailMover::MoveError() {
  CloseDialog();
  if (mMoveBack) {
    // A move back takes every entry; it stops only on what no entry caused.
    EndMoveBack();
    return;
  }
  // Kept before any box, which may stay open until the program is ended.
  RecordSortedOut();
  if (ErrMsg().isEmpty()) SetErrMsg(QStringLiteral("Unknown Error."));
  EndSort(SortOutcome::Failed);
}

void ThumbnailMover::MoveSuccsess() {
  CloseDialog();
  if (mMoveBack) {
    EndMoveBack();
    return;
  }
  {
    // Only a sort that reached its end is no longer one cut short. Where the
    // record cannot be written, it is offered as one at the next start: a
    // question too many, never a way back too few.
    std::lock_guard<std::mutex> lock(mMutex);
    (void)mJournal.MarkEnded(*mOps);
  }
  RecordSortedOut();
  EndSort(SortOutcome::Done);
}

SortOutcome ThumbnailMover::Outcome(SortOutcome::End end) const {
  SortOutcome o;
  o.end = end;
  o.input = mInputFolderItem;
  o.hot = mHotfolder;
  o.stayUnread = mPlan.stayUnread;
  o.stayAway = mPlan.stayAway;
  o.stayUnreadable = mPlan.stayUnreadable;
  o.unreadCards = mPlan.unreadCards;
  std::lock_guard<std::mutex> lock(mMutex);
  if (end == SortOutcome::Failed) o.error = mErrMsg;
  for (const JournalEntry& e : mJournal.Entries()) (e.kind == JournalEntry::Moved ? o.moved : o.copied) += 1;
  return o;
}

void ThumbnailMover::EndSort(SortOutcome::End end) {
  Side().Sorted(Outcome(end));
  if (mOnSorted) mOnSorted();
}

void ThumbnailMover::MoveCancel() {
  CloseDialog();
  if (!mMoveBack) {
    RecordSortedOut();
    EndSort(SortOutcome::Cancelled);
    return;
  }
  if (PendingEntries() == 0) {
    EndMoveBack();
    return;
  }
  // The move back did not finish: the images still in the hot folder keep
  // their way back, and a cancel shows nothing but a journal that cannot go.
  QByteArray input;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mLastMoveBack = MoveBackResultOf(mJournal.Entries(), mOutcomes);
    input = mJournal.Input();
  }
  SortedRecord(SortedRecord::FileBeside(mJournalFile)).Forget(input, mLastMoveBack.back);
  MoveBackReport stopped;
  stopped.stopped = true;
  stopped.notRemoved = KeepWhatIsOut();
  Side().MovedBack(stopped);
  if (mOnWayBack) mOnWayBack(WayBack::Kept);
  if (mOnMovedBack) mOnMovedBack(mLastMoveBack);
}

// ---------------------------------------------------------------- sort item

bool ThumbnailMover::CreateFolder(const Dir& parent, const QString& name, Dir& folder, QList<QByteArray>& relPath) {
  if (!parent.IsOpen()) return false;
  const QByteArray component = FileNames::FromText(name);
  if (!IsSinglePathComponent(component)) return false;
  const QList<QByteArray> here = relPath + QList<QByteArray>{component};
  bool recorded = false;
  for (int attempt = 0; attempt < kFolderTries; ++attempt) {
    if (attempt > 0) QThread::msleep(kFolderRetryMs);
    int e = mOps->OpenChild(parent, component, folder);
    // A file or a symbolic link of that name is never taken for the folder:
    // a link could lead anywhere outside the hot folder.
    if (e == ELOOP || e == ENOTDIR) return false;
    if (e == ENOENT) {
      if (!recorded) {
        // Recorded before it is made, so that a move back takes it away again.
        std::lock_guard<std::mutex> lock(mMutex);
        if (mJournal.AddFolder(*mOps, here) != 0) return false;
        recorded = true;
      }
      const int m = mOps->MakeDir(parent, component);
      // EEXIST: made meanwhile by someone else; opening it decides.
      if (m == 0 || m == EEXIST) e = mOps->OpenChild(parent, component, folder);
      if (e == ELOOP || e == ENOTDIR) return false;
    }
    if (e == 0) {
      relPath = here;
      return true;
    }
  }
  return false;
}

bool ThumbnailMover::MoveCopy(int index) {
  if (index < 0 || size_t(index) >= mOrder.size()) return true;
  const int gi = mOrder[size_t(index)];
  const GalFoldNam& g = mPlan.galleries.At(gi);
  if (g.fileNames.isEmpty()) return true;
  const auto folderError = [this](const QString& detail) {
    SetErrMsg(W::ERR_CANT_CREATE_FOLDER() + DEOL() + detail);
    return false;
  };
  const auto where = [this](const QStringList& names) {
    QString p = FileNames::Display(mHotfolder);
    for (const QString& n : names) p += '/' + n;
    return QStringLiteral(" (") + p + QStringLiteral(")");
  };

  QList<QByteArray> rel;
  Dir gallery;
  QStringList names;
  if (!g.parentFolderName.isEmpty()) names << g.parentFolderName;
  names << g.galleryFolderName;
  try {
    Dir parent;
    const Dir* at = &mHotDir;
    if (!g.parentFolderName.isEmpty()) {
      if (!CreateFolder(mHotDir, g.parentFolderName, parent, rel)) return folderError(where(names.mid(0, 1)));
      at = &parent;
    }
    if (!CreateFolder(*at, g.galleryFolderName, gallery, rel)) return folderError(where(names));
  } catch (...) {
    LogCaught(QStringLiteral("Sort: a gallery folder could not be made"), mHotDir.Path());
    return folderError(QStringLiteral(" (exception, ") + where(names).mid(2));
  }
  mGalleryDirs[size_t(gi)] = std::make_unique<Dir>(std::move(gallery));
  const Dir& dir = *mGalleryDirs[size_t(gi)];

  // A run of files at a time: their checks, then their records in one write
  // and one flush, then their moves one by one.
  std::vector<Placement> run;
  for (size_t j = 0; j < g.fileBytes.size();) {
    // Between two files is the only place a cancel takes effect (checked here
    // too, so that a cancelled sort writes no records only to drop them).
    if (CancelRequested()) return false;
    run.clear();
    QString stop;  // the check that stopped this run: told once the files before it are in place
    for (; j < g.fileBytes.size() && run.size() < kRunFiles && stop.isEmpty(); ++j) {
      const QByteArray& raw = g.fileBytes[j];
      try {
        stop = CheckFile(raw, gi, dir, rel, run);
      } catch (...) {
        LogCaught(QStringLiteral("Sort: a file could not be checked"), dir.Child(raw));
        stop = Detail(QStringLiteral("exception"), 0, dir.Child(raw));
      }
    }
    if (!PlaceRun(run, gi, dir)) return false;
    if (!stop.isEmpty()) {
      FailMove(stop);
      return false;
    }
  }
  return true;
}

void ThumbnailMover::FailMove(const QString& detail) { SetErrMsg(W::ERR_CANT_MOVE_IMAGE() + DEOL() + detail); }

QString ThumbnailMover::CheckFile(const QByteArray& raw, int gallery, const Dir& dir, const QList<QByteArray>& relDir,
                                  std::vector<Placement>& run) {
  const QByteArray dst = dir.Child(raw);
  const auto fail = [&dst](const QString& what, int code = 0) { return Detail(what, code, dst); };
  if (!IsSinglePathComponent(raw)) return fail(QStringLiteral("src=NIL"));

  // The first target of a name takes the file itself; later targets get copies of it.
  Placement p;
  p.raw = raw;
  FileOps::Info src;
  const auto placed = mPlaced.constFind(raw);
  p.copy = placed != mPlaced.constEnd();
  p.from = &mInputDir;
  if (p.copy) {
    p.from = mGalleryDirs[size_t(*placed)].get();
    if (!p.from || mOps->Stat(*p.from, raw, src) != 0 || !src.isFile) return fail(QStringLiteral("src=missing2"));
  } else {
    const int e = mOps->Stat(mInputDir, raw, src);
    if (e == ENOENT) return fail(QStringLiteral("src=missing"));
    if (e != 0) return fail(QStringLiteral("moving failed"), e);
    if (src.isLink) {
      // The grid shows the image a link leads to: the hot folder gets that
      // image's bytes, and the link stays where it is.
      p.viaLink = true;
      const int t = mOps->Stat(mInputDir, raw, src, true);
      if (t == ENOENT) return fail(QStringLiteral("src=missing"));
      if (t != 0) return fail(QStringLiteral("copying failed"), t);
    }
    if (!src.isFile) return fail(QStringLiteral("src=NIL"));
  }

  FileOps::Info there;
  const int d = mOps->Stat(dir, raw, there);
  if (d == 0) {
    // The image lies there already (the input folder is a folder of this hot
    // folder): nothing to do, and nothing in the journal that a move back
    // could take away.
    if (there.SameFile(src)) {
      if (!p.copy) mPlaced.insert(raw, gallery);
      return {};
    }
    // Never replaced: the file there stays as it is.
    return fail(QStringLiteral("dst=exists"));
  }
  if (d != ENOENT) return fail(QStringLiteral("dst=NIL"), d);
  // A copy never goes to the image's own place in the input folder: the
  // journal would take it for a surplus copy of itself.
  FileOps::Info dirInfo;
  if (p.copy && mOps->Stat(dir, QByteArray(), dirInfo) == 0 && dirInfo.SameFile(mInputInfo))
    return fail(QStringLiteral("dst=source"));

  p.entry.kind = p.copy || p.viaLink ? JournalEntry::Copied : JournalEntry::Moved;
  p.entry.inputName = raw;
  p.entry.hotPath = relDir + QList<QByteArray>{raw};
  p.entry.size = src.size;
  p.entry.mtimeNs = src.mtimeNs;
  run.push_back(std::move(p));
  return {};
}

bool ThumbnailMover::PlaceRun(const std::vector<Placement>& run, int gallery, const Dir& dir) {
  if (run.empty()) return true;
  std::vector<JournalEntry> entries;
  entries.reserve(run.size());
  for (const Placement& p : run) entries.push_back(p.entry);
  size_t first = 0;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    first = mJournal.Entries().size();
    if (const int j = mJournal.Add(*mOps, std::move(entries))) {
      mErrMsg = W::ERR_CANT_MOVE_IMAGE() + DEOL() + QStringLiteral(" (journal, ") + QString::number(j) +
                QStringLiteral(", ") + mJournalFile + QStringLiteral(", ") + FileNames::Display(dir.Child(run.front().raw)) +
                QStringLiteral(")");
      return false;
    }
  }
  // The files from k on did not go: their entries are the journal's last.
  const auto dropFrom = [&](size_t k) {
    if (k >= run.size()) return;
    std::lock_guard<std::mutex> lock(mMutex);
    mJournal.DropLast(*mOps, int(run.size() - k));
  };
  for (size_t k = 0; k < run.size(); ++k) {
    if (CancelRequested()) {
      dropFrom(k);
      return false;
    }
    bool tookPlace = false;
    try {
      if (PlaceFile(run[k], gallery, dir, first + k, tookPlace)) continue;
    } catch (...) {
      LogCaught(QStringLiteral("Sort: a file could not be put in place"), dir.Child(run[k].raw));
      // Whether this file went is unknown: its entry stays, and a move back looks.
      FailMove(Detail(QStringLiteral("exception"), 0, dir.Child(run[k].raw)));
      tookPlace = true;
    }
    dropFrom(tookPlace ? k + 1 : k);
    return false;
  }
  return true;
}

bool ThumbnailMover::PlaceFile(const Placement& p, int gallery, const Dir& dir, size_t index, bool& tookPlace) {
  tookPlace = false;
  const auto fail = [&](const QString& what, int code = 0) {
    FailMove(Detail(what, code, dir.Child(p.raw)));
    return false;
  };
  if (p.copy || p.viaLink) {
    const int e = mOps->Copy(*p.from, p.raw, dir, p.raw, p.viaLink);
    if (e == EEXIST) return fail(QStringLiteral("dst=exists"));
    if (e != 0) return fail(QStringLiteral("copying failed"), e);
    tookPlace = true;
    if (!p.copy) mPlaced.insert(p.raw, gallery);
    return true;
  }
  const MoveResult r = MoveNoReplace(*mOps, mInputDir, p.raw, dir, p.raw);
  if (r.err != 0 && !r.copiedOnly)
    return fail(r.err == EEXIST ? QStringLiteral("dst=exists") : QStringLiteral("moving failed"),
                r.err == EEXIST ? 0 : r.err);
  tookPlace = true;
  mPlaced.insert(p.raw, gallery);
  if (r.copiedOnly) {
    // The source could not be removed (across file systems after the copy, or
    // after the link where there is no no-replace rename): the input folder
    // still holds the image, so the hot folder's one is a copy, and the
    // message says so.
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mJournal.Entries()[index].kind = JournalEntry::Copied;
    }
    return fail(QStringLiteral("copied only"), r.err);
  }
  return true;
}

// ---------------------------------------------------------------- move back

bool ThumbnailMover::MoveBackItem(int index) {
  const int entries = JournalSize();
  const int first = index * mBackChunk;
  if (first >= entries) return MoveBack(entries);  // the tidy-up after the last entry
  for (int i = first; i < std::min(entries, first + mBackChunk); ++i) {
    // Between two files is the only place a cancel takes effect.
    if (CancelRequested()) return false;
    if (!MoveBack(i)) return false;
  }
  return true;
}

bool ThumbnailMover::MoveBack(int index) {
  JournalEntry entry;
  bool tidyUp = false;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    const std::vector<JournalEntry>& entries = mJournal.Entries();
    if (index < 0 || size_t(index) > entries.size()) return true;
    tidyUp = size_t(index) == entries.size();
    if (!tidyUp && entries[size_t(index)].restored) return true;
    if (!tidyUp) entry = entries[size_t(index)];
  }
  if (tidyUp) {
    // The item after the last entry: the folders the sort made go when empty.
    try {
      TidyMadeFolders();
    } catch (...) {
      // The images are back; an empty folder left behind is only untidy.
      LogCaught(QStringLiteral("Move back: the folders the sort made could not be tidied away"), mHotDir.Path());
    }
    return true;
  }
  BackOutcome outcome;
  try {
    outcome = Restorer().Restore(entry);
  } catch (...) {
    LogCaught(QStringLiteral("Move back: a file could not be moved back"), entry.destination);
    // What became of it is not known: it stays in the journal for the next try.
    outcome = BackOutcome();
    outcome.kind = BackOutcome::Stays;
    outcome.left = entry.destination;
    outcome.line = FileNames::Display(entry.destination) + QStringLiteral(": ") +
                   W::STAYS_FAILED().arg(QStringLiteral("exception"));
  }
  // Whatever happened to one image, the others still go back.
  std::lock_guard<std::mutex> lock(mMutex);
  mJournal.Entries()[size_t(index)] = entry;
  if (size_t(index) < mOutcomes.size()) mOutcomes[size_t(index)] = outcome;
  return true;
}

void ThumbnailMover::TidyMadeFolders() {
  std::vector<QList<QByteArray>> folders;
  QSet<QList<QByteArray>> galleries;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    folders = mJournal.Folders();
    for (const JournalEntry& e : mJournal.Entries()) galleries.insert(e.hotPath.mid(0, e.hotPath.size() - 1));
  }
  Restorer().RemoveMadeFolders(folders, std::move(galleries));
}

QString ThumbnailMover::KeepWhatIsOut() {
  QString notRemoved;
  bool released = false;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mJournal.ImagesOut() == 0) {
      const QString file = mJournal.File();
      if (const int e = mJournal.Discard(); e != 0) {
        notRemoved = W::ERR_JOURNAL_NOT_REMOVED() + DEOL() + QStringLiteral(" (") +
                     FileNames::Display(QFile::encodeName(file)) + QStringLiteral(", ") + qt_error_string(e) +
                     QStringLiteral(")");
      }
      mJournal = MoveJournal();
      released = true;
    } else {
      if (mJournal.Rewrite(*mOps) != 0) {
        // The file keeps what it said (more than is out): a later move back
        // finds the settled images back and has nothing to do for them.
        Log(QStringLiteral("The move-back journal could not be written anew."));
      }
      mJournal.ForgetSettled();
    }
  }
  if (released) ReleaseJournal();
  return notRemoved;
}

void ThumbnailMover::EndMoveBack() {
  BackSummary summary;
  QByteArray input;
  std::vector<size_t> changed;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mOutcomes.resize(mJournal.Entries().size());
    summary = Restorer().Summarise(mJournal, mOutcomes);
    mLastMoveBack = MoveBackResultOf(mJournal.Entries(), mOutcomes);
    changed = ChangedInHot(mJournal.Entries(), mOutcomes);
    mOutcomes.clear();
    input = mJournal.Input();
  }
  // What is home again no longer leaves a gap between the cards of its folder.
  SortedRecord(SortedRecord::FileBeside(mJournalFile)).Forget(input, mLastMoveBack.back);
  // The summary itself asks whether files changed in the hot folder are left
  // there: the answer decides what the journal keeps.
  MoveBackReport report;
  report.asked = !changed.empty();
  if (report.asked && OfferToLeaveChanged(summary, changed)) summary.out = ImagesOut();
  report.summary = std::move(summary);
  report.notRemoved = KeepWhatIsOut();
  ShowMoveBackSummary(report);
}

SortsFolders ThumbnailMover::FolderNotThere() {
  std::lock_guard<std::mutex> lock(mMutex);
  return CheckSortsFolders(*mOps, mInputDir, mHotDir, mJournal);
}
