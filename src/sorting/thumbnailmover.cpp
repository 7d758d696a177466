#include "sorting/thumbnailmover.h"

#include "base/filenames.h"
#include "imaging/progresswin.h"
#include "base/appservices.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/numbers.h"
#include "base/sametext.h"
#include "base/seams.h"
#include "base/utilfuncs.h"
#include "sorting/movejournal.h"
#include "sorting/moveqwin.h"
#include "sorting/thumbnailmoverwords.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <unistd.h>

namespace W = ThumbnailMoverWords;

namespace {

const QString kUnknown = QStringLiteral("unknown");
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

QString Folded(const QString& s) { return s.toCaseFolded(); }

// The detail of a message about one file: " (what, errno, path)".
QString Detail(const QString& what, int code, const QByteArray& path) {
  return QStringLiteral(" (") + what + QStringLiteral(", ") +
         (code != 0 ? QString::number(code) + QStringLiteral(", ") : QString()) + FileNames::Display(path) + QStringLiteral(")");
}

// One safe component of a path: separators, NUL and control characters
// become "_"; an empty result, "." and ".." and names over 255 bytes give "".
QString SafeFolderName(const QString& s) {
  QString out = s;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u == u'/' || u == u'\\' || u < 0x20 || (u >= 0x7F && u < 0xA0)) c = QLatin1Char('_');
  }
  if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String("..")) return {};
  if (QFile::encodeName(out).size() > 255) return {};
  return out;
}

// A customer or gallery number as the server gives it: a decimal integer,
// written anew from its value; empty when the text is not one.
QString DecimalNumber(const QString& s) {
  const auto v = WholeTextInteger(s);
  return v ? QString::number(*v) : QString();
}

// Opens the first count folders of parts below from, one after another and
// never through a link; at then points to the last folder opened (held in
// holder), or to from for none. 0, or the error that stopped the walk.
int Walk(FileOps& ops, const Dir& from, const QList<QByteArray>& parts, qsizetype count, Dir& holder,
         const Dir*& at) {
  at = &from;
  for (qsizetype k = 0; k < count && k < parts.size(); ++k) {
    Dir next;
    if (const int e = ops.OpenChild(*at, parts.at(k), next)) return e;
    holder = std::move(next);
    at = &holder;
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- gallery table

void GalTable::Set(const QString& key, GalFoldNam value) {
  const QString k = Folded(key);
  auto it = mIndex.constFind(k);
  if (it != mIndex.constEnd()) {
    mEntries[size_t(*it)] = {key, std::move(value)};
    return;
  }
  mIndex.insert(k, int(mEntries.size()));
  mEntries.emplace_back(key, std::move(value));
}

int GalTable::IndexOf(const QString& key) const { return mIndex.value(Folded(key), -1); }

GalFoldNam* GalTable::Find(const QString& key) {
  const int i = IndexOf(key);
  return i < 0 ? nullptr : &At(i);
}

const GalFoldNam* GalTable::Find(const QString& key) const {
  const int i = IndexOf(key);
  return i < 0 ? nullptr : &At(i);
}

// ---------------------------------------------------------------- job

void ThumbnailMoveIterator::Start(ThumbnailMover* mover, int count) {
  mMover = mover;
  DrivenBy(mover);
  StartProcessing(count, true, mover && mover->mDlg ? mover->mDlg->loadPBar() : nullptr);
}

bool ThumbnailMoveIterator::Process(int index) {
  if (!mMover) return false;
  return mMover->mMoveBack ? mMover->MoveBackItem(index) : mMover->MoveCopy(index);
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
  if (mDlg) mDlg->mMover = nullptr;
}

void ThumbnailMover::StopJobs() {
  // The worker finishes the file under way (file and journal entry stay one
  // unit) and stops before anything here goes away.
  if (mIterator) mIterator->StopJobs();
}

void ThumbnailMover::Init(std::vector<std::shared_ptr<Thumbnail>>* thumbs, const QByteArray& inputFolder) {
  mThumbs = thumbs;
  mInputFolderItem = inputFolder;
}

QByteArray ThumbnailMover::RecordFileBytes(const Thumbnail& t) const { return t.mFname; }

bool ThumbnailMover::IsRunning() const { return mIterator && mIterator->IsStarted(); }

bool ThumbnailMover::CancelRequested() const { return mIterator && mIterator->CancelRequested(); }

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

int ThumbnailMover::ImagesOutLocked() const {
  QSet<QByteArray> images;
  for (const JournalEntry& e : mJournal.Entries())
    if (!e.restored) images.insert(e.inputName);
  return int(images.size());
}

int ThumbnailMover::ImagesOut() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return ImagesOutLocked();
}

bool ThumbnailMover::Pending() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mJournal.GetState() != MoveJournal::State::Complete && ImagesOutLocked() > 0;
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

void ThumbnailMover::TellLoad(const MoveJournal::LoadResult& r) {
  const QString file = FileNames::Display(QFile::encodeName(mJournalFile));
  switch (r.outcome) {
    case MoveJournal::LoadResult::None:
    case MoveJournal::LoadResult::Read:
      return;
    case MoveJournal::LoadResult::Refused:
      ErrMsgBox(W::ERR_JOURNAL_REFUSED().arg(MoveJournal::kMaxBytes >> 20) + DEOL() + QStringLiteral(" (") + file +
                (r.err != 0 ? QStringLiteral(", ") + qt_error_string(r.err) : QString()) + QStringLiteral(")"));
      return;
    case MoveJournal::LoadResult::Damaged:
      if (r.keptAs.isEmpty())
        ErrMsgBox(W::ERR_JOURNAL_DAMAGED_IN_PLACE().arg(file, QString::number(r.readable)));
      else
        ErrMsgBox(W::ERR_JOURNAL_DAMAGED().arg(FileNames::Display(QFile::encodeName(r.keptAs)),
                                               QString::number(r.readable)));
      return;
  }
}

bool ThumbnailMover::TakeJournal() {
  if (mLock.Acquire(mJournalFile) == JournalLock::Busy) {
    ErrMsgBox(W::ERR_JOURNAL_BUSY() + DEOL() + QStringLiteral(" (") +
              FileNames::Display(QFile::encodeName(mJournalFile)) + QStringLiteral(")"));
    return false;
  }
  // Unavailable (a read-only configuration folder): nobody can write a
  // journal there, and reading one is safe.
  if (mJournalTaken) return true;
  mJournalTaken = true;
  MoveJournal::LoadResult r;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    r = mJournal.Load(mJournalFile);
  }
  TellLoad(r);
  mRefused = r.outcome == MoveJournal::LoadResult::Refused;
  ExamineLoaded();
  return true;
}

void ThumbnailMover::ReleaseJournal() {
  if (IsRunning()) return;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mJournal = MoveJournal();
  }
  mJournalTaken = false;
  mLock.Release();
}

bool ThumbnailMover::LoadJournal() {
  if (IsRunning()) return false;
  if (!mJournalTaken && !QFileInfo::exists(mJournalFile) && !QFileInfo(mJournalFile).isSymLink()) return false;
  if (mLock.Acquire(mJournalFile) == JournalLock::Busy) {
    // Another running Fennick holds it: it is that one's to move back.
    Log(QStringLiteral("The move-back journal is held by another running Fennick."));
    return false;
  }
  if (!TakeJournal()) return false;
  if (ImagesOut() > 0) return true;
  // Nothing of a sort to bring back (a kill before its first file moved, or
  // a move back that ended where its journal could not be removed).
  QByteArray hot;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    hot = mJournal.Hot();
  }
  if (!hot.isEmpty() && mOps->OpenRoot(hot, mHotDir) == 0) RemoveMadeFolders();
  {
    // Where it cannot be removed (a read-only configuration folder) that was
    // said when its move back ended; it is looked at again at the next start.
    std::lock_guard<std::mutex> lock(mMutex);
    (void)mJournal.Discard();
  }
  ReleaseJournal();
  return false;
}

bool ThumbnailMover::Settled(const JournalEntry& e) {
  Dir walk;
  const Dir* at = nullptr;
  const int w = Walk(*mOps, mHotDir, e.hotPath, e.hotPath.size() - 1, walk, at);
  if (w != 0 && w != ENOENT) return false;
  if (w == 0) {
    for (const QByteArray& name : {e.hotPath.last(), "ok_" + e.hotPath.last(), "mp_" + e.hotPath.last()}) {
      FileOps::Info i;
      if (IsSinglePathComponent(name) && mOps->Stat(*at, name, i) != ENOENT) return false;
    }
  }
  FileOps::Info in;
  return mOps->Stat(mInputDir, e.inputName, in, true) == 0 && in.isFile && in.size == e.size;
}

bool ThumbnailMover::PlannedFileThere(const PlanItem& p) {
  Dir walk;
  const Dir* at = nullptr;
  if (Walk(*mOps, mHotDir, p.hotPath, p.hotPath.size() - 1, walk, at) != 0) return false;
  JournalEntry e;
  e.hotPath = p.hotPath;
  e.size = p.size;
  e.mtimeNs = p.mtimeNs;
  FileOps::Info info;
  int err = ENOENT;
  bool foreign = false;
  (void)AdjustHotfolderSrc(*at, e, info, err, foreign);
  return err == 0;
}

void ThumbnailMover::ExamineLoaded() {
  QByteArray input, hot;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    input = mJournal.Input();
    hot = mJournal.Hot();
    if (mJournal.IsEmpty() && mJournal.Plan().empty()) return;
  }
  // Where a folder cannot be opened nothing is known: everything counts as out.
  if (mOps->OpenRoot(input, mInputDir) != 0 || mOps->OpenRoot(hot, mHotDir) != 0) return;
  std::vector<JournalEntry> entries = Journal();
  std::vector<PlanItem> plan;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    plan = mJournal.Plan();
    mJournalFiles.clear();
    for (const JournalEntry& e : entries) mJournalFiles.insert(e.destination);
  }
  // A planned file that lies at its place without a record: the journal lost
  // it (records are written before their files move). It is the sort's all the same.
  std::vector<size_t> unrecorded;
  for (size_t i = 0; i < plan.size(); ++i)
    if (!mJournalFiles.contains(plan[i].destination) && PlannedFileThere(plan[i])) unrecorded.push_back(i);
  std::vector<bool> settled(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) settled[i] = !entries[i].restored && Settled(entries[i]);
  std::lock_guard<std::mutex> lock(mMutex);
  std::vector<JournalEntry>& now = mJournal.Entries();
  for (size_t i = 0; i < now.size() && i < settled.size(); ++i)
    if (settled[i]) now[i].restored = true;
  mJournal.AddUnrecorded(unrecorded);
}

// ---------------------------------------------------------------- naming

void ThumbnailMover::CustomerFolderNames() {
  mCustFolderNames.clear();
  mBadFolderNames.clear();
  if (!mThumbs) return;
  for (const auto& t : *mThumbs) {
    if (t->mQrCode.isEmpty() || t->mQrKnown != CodeKnown) continue;
    const QString no = DecimalNumber(t->mCustNo);
    const QString name = no.isEmpty() ? QString() : SafeFolderName(PurifyName(t->mCustLastName) + '-' + no);
    if (name.isEmpty()) {
      mBadFolderNames << PurifyName(t->mCustLastName) + '-' + t->mCustNo;
      continue;
    }
    mCustFolderNames.insert(no, name);
  }
}

void ThumbnailMover::GalleryFolderNames() {
  mGalFolderNames = GalTable();
  if (mThumbs) {
    for (const auto& t : *mThumbs) {
      if (t->mQrCode.isEmpty()) continue;
      GalFoldNam g;
      QString raw;
      if (t->mQrKnown == CodeKnown) {
        const QString custNo = DecimalNumber(t->mCustNo);
        if (custNo.isEmpty()) continue;  // refused with the customer folder
        if (!t->mGalNo.isEmpty()) {
          const QString galNo = DecimalNumber(t->mGalNo);
          if (galNo.isEmpty()) {
            const QString parent = mCustFolderNames.value(custNo);
            mBadFolderNames << (parent.isEmpty() ? QString() : parent + '/') + QStringLiteral("g") + t->mGalNo + '-' +
                                   (t->mGalPassword.isEmpty() ? QStringLiteral("group-") : QString()) + t->mQrCode;
            continue;
          }
          raw = QStringLiteral("g") + galNo + '-';
        }
        if (t->mGalPassword.isEmpty()) raw += QStringLiteral("group-");
        raw += t->mQrCode;
        g.parentFolderName = mCustFolderNames.value(custNo);
      } else {
        raw = t->mQrCode;
      }
      g.galleryFolderName = SafeFolderName(raw);
      if (g.galleryFolderName.isEmpty()) {
        mBadFolderNames << (g.parentFolderName.isEmpty() ? QString() : g.parentFolderName + '/') + raw;
        continue;
      }
      mGalFolderNames.Set(t->mQrCode, std::move(g));
    }
  }
  GalFoldNam unknown;
  unknown.galleryFolderName = kUnknown;
  mGalFolderNames.Set(kUnknown, std::move(unknown));
}

void ThumbnailMover::FileNames2Galleries(bool qrToo) {
  if (!mThumbs) return;
  // Names already listed, per entry (names compare exactly: Linux keeps
  // "IMG_1.JPG" and "img_1.jpg" apart).
  std::vector<QSet<QByteArray>> listed(size_t(mGalFolderNames.Count()));
  auto add = [&](int i, const Thumbnail& t, const QByteArray& raw) {
    if (listed[size_t(i)].contains(raw)) return;
    listed[size_t(i)].insert(raw);
    GalFoldNam& g = mGalFolderNames.At(i);
    g.fileNames << FileNames::Display(raw);
    g.fileBytes.push_back(raw);
  };
  const int unknown = mGalFolderNames.IndexOf(kUnknown);

  QStringList current{kUnknown};
  bool previousWasCard = false;
  for (const auto& t : *mThumbs) {
    const bool card = !t->mQrCode.isEmpty();
    if (card) {
      if (previousWasCard)
        current << t->mQrCode;
      else
        current = QStringList{t->mQrCode};
    }
    const QByteArray raw = RecordFileBytes(*t);
    for (const QString& code : current) {
      if (const int i = mGalFolderNames.IndexOf(code); i >= 0) {
        if (!card || (qrToo && SameText(t->mQrCode, code))) add(i, *t, raw);
      } else if (unknown >= 0) {
        add(unknown, *t, raw);
      }
    }
    previousWasCard = card;
  }
}

// ---------------------------------------------------------------- sort command

bool ThumbnailMover::SelHotfolder() {
  SetErrMsg(QString());
  mHotfolder.clear();

  // The last hot folder, where it still is, opens ready to be taken again: a
  // name offered in it would make a new folder inside the hot folder.
  const QString last = LastHotfolder();
  const bool lastThere = !last.isEmpty() && QFileInfo(MyGetFolderItem(last, QStringLiteral("PathTypeNative"))).isDir();
  const QString folder = Seams::ui().chooseFolderWith(
      QApplication::activeWindow(), GeneralWords::TITLE_SELECT_DIR(), W::TXT_SELECT_OUT_DIR(), StartFolderFrom(last),
      lastThere ? QString() : QStringLiteral("Hotfolder"), GeneralWords::SELECT_BTN());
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
  SetMruPath(QStringLiteral("mruHotPath"), FileNames::Display(raw));
  return true;
}

void ThumbnailMover::DoSort() {
  if (!mThumbs || mThumbs->empty()) return;
  if (mInputFolderItem.isEmpty()) {
    ErrMsgBox(QStringLiteral("FATAL ERROR: input folder item is NIL!"));
    return;
  }
  if (IsRunning()) {
    Seams::ui().beep();
    return;
  }
  if (!MaySort()) return;
  CustomerFolderNames();
  GalleryFolderNames();
  MoveQWin question;
  Seams::ui().execDialog(&question);
  FileNames2Galleries(question.mQrToo);
  if (!SelHotfolder()) {
    if (const QString msg = ErrMsg(); !msg.isEmpty()) ErrMsgBox(msg);
    return;
  }
  // A name that cannot be a folder stops the sort before anything moves; the
  // message says where each folder would have gone.
  if (!mBadFolderNames.isEmpty()) {
    mBadFolderNames.removeDuplicates();
    QStringList paths;
    for (const QString& n : std::as_const(mBadFolderNames)) paths << FileNames::Display(mHotfolder) + '/' + n;
    ErrMsgBox(W::ERR_BAD_FOLDER_NAME() + DEOL() + QStringLiteral(" (") + paths.join(QStringLiteral(", ")) +
              QStringLiteral(")"));
    return;
  }
  StartMove(false);
}

bool ThumbnailMover::MaySort() {
  if (!TakeJournal() || mRefused) return false;
  if (!Pending()) return true;
  // The way back of the earlier sort is given up only by this answer.
  const QString question = W::ASK_LEAVE_IN_HOT()
                               .arg(ImagesOut())
                               .arg(FileNames::Display(JournalHot()), JournalStartedText(),
                                    FileNames::Display(JournalInput()));
  return Seams::ui().askChoice(question, QString(), W::LEAVE_AND_SORT(), W::CANCEL(), /*cancelIsDefault=*/true);
}

// ---------------------------------------------------------------- job frame

void ThumbnailMover::StartMove(bool moveBack) {
  if (IsRunning()) {
    Seams::ui().beep();
    return;
  }
  const auto folderError = [](const QString& head, int err, const QByteArray& path) {
    ErrMsgBox(head + DEOL() + QStringLiteral(" (") + QString::number(err) + QStringLiteral(", ") + FileNames::Display(path) +
              QStringLiteral(")"));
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
      ErrMsgBox(W::ERR_NOTHING_TO_MOVE_BACK());
      return;
    }
    // Neither folder there (a card reader or a share not mounted): the journal
    // waits for the next try.
    if (const int e = mOps->OpenRoot(input, mInputDir)) return folderError(W::ERR_FOLDER_NOT_OPEN(), e, input);
    if (const int e = mOps->OpenRoot(hot, mHotDir)) return folderError(W::ERR_FOLDER_NOT_OPEN(), e, hot);
    std::lock_guard<std::mutex> lock(mMutex);
    // From here an interruption leaves a half-moved-back sort, which stays
    // reachable. Where the journal cannot be written the move back goes on:
    // it only ever brings images home.
    (void)mJournal.MarkMoveBack(*mOps);
    mJournalFiles.clear();
    for (const JournalEntry& e : mJournal.Entries()) mJournalFiles.insert(e.destination);
    mOutcomes.assign(size_t(count), Outcome());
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
    mPlaced.clear();
    mGalleryDirs.clear();
    mGalleryDirs.resize(size_t(mGalFolderNames.Count()));
    PlanOrder();
    count = int(mOrder.size());
    // The journal of the last sort goes only once this one's is on the disk.
    int e = 0;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      e = mJournal.Begin(*mOps, mJournalFile, mInputFolderItem, mHotfolder,
                         Seams::clock().now().toSecsSinceEpoch(), Plan());
    }
    if (e == EPERM) {
      // Something that is no journal of ours lies at its name: left as it is.
      MoveJournal::LoadResult refused;
      refused.outcome = MoveJournal::LoadResult::Refused;
      return TellLoad(refused);
    }
    if (e != 0) return folderError(W::ERR_CANT_MOVE_IMAGE(), e, QFile::encodeName(mJournalFile));
  }
  mMoveBack = moveBack;

  if (mDlg) mDlg->mMover = nullptr;
  mDlg = std::make_unique<ProgressWin>();
  mDlg->setWindowTitle(QStringLiteral("Moving Images ..."));
  mDlg->introLbl()->setText(moveBack ? W::TXT_MOVE_BACK() : W::TXT_SORTING_IMAGES());
  mDlg->mMover = this;

  mIterator = std::make_unique<Joined<ThumbnailMoveIterator>>();
  if (!moveBack) {
    for (Command c : {Command::Sort, Command::Validate}) TheApp::NotifyCommand(c, false);
    TheApp::NotifyCommand(Command::MoveBack, true);
    TheApp::NotifyCommand(Command::UndoRemove, false);
  }
  mIterator->Start(this, count);
}

void ThumbnailMover::PlanOrder() {
  mOrder.clear();
  int home = -1;
  for (int i = 0; i < mGalFolderNames.Count() && home < 0; ++i) {
    const GalFoldNam& g = mGalFolderNames.At(i);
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
  for (int i = 0; i < mGalFolderNames.Count(); ++i)
    if (i != home) mOrder.push_back(i);
  mHome = home;
}

std::vector<PlanItem> ThumbnailMover::Plan() {
  std::vector<PlanItem> plan;
  for (int gi : mOrder) {
    // The images of the gallery that is the input folder itself stay where they are.
    if (gi == mHome) continue;
    const GalFoldNam& g = mGalFolderNames.At(gi);
    QList<QByteArray> rel;
    if (!g.parentFolderName.isEmpty()) rel << FileNames::FromText(g.parentFolderName);
    rel << FileNames::FromText(g.galleryFolderName);
    for (const QByteArray& raw : g.fileBytes) {
      FileOps::Info i;
      // A copy has its source's size and time; a link sends the image it leads to.
      if (!IsSinglePathComponent(raw) || mOps->Stat(mInputDir, raw, i, true) != 0 || !i.isFile) continue;
      PlanItem p;
      p.hotPath = rel + QList<QByteArray>{raw};
      p.size = i.size;
      p.mtimeNs = i.mtimeNs;
      plan.push_back(std::move(p));
    }
  }
  return plan;
}

void ThumbnailMover::CancelCreation() {
  if (mIterator) mIterator->Cancel();
}

void ThumbnailMover::CloseDialog() {
  if (mDlg) mDlg->close();
}

void ThumbnailMover::MoveError() {
  CloseDialog();
  if (mMoveBack) {
    // A move back takes every entry; it stops only on what no entry caused.
    ShowMoveBackSummary();
    return;
  }
  if (ErrMsg().isEmpty()) SetErrMsg(QStringLiteral("Unknown Error."));
  ErrMsgBox(ErrMsg());
  if (mOnSorted) mOnSorted();
}

void ThumbnailMover::MoveSuccsess() {
  CloseDialog();
  if (mMoveBack) {
    ShowMoveBackSummary();
    return;
  }
  {
    // Only a sort that reached its end is no longer one cut short. Where the
    // record cannot be written, it is offered as one at the next start: a
    // question too many, never a way back too few.
    std::lock_guard<std::mutex> lock(mMutex);
    (void)mJournal.MarkEnded(*mOps);
  }
  if (mOnSorted) mOnSorted();
}

void ThumbnailMover::MoveCancel() {
  CloseDialog();
  if (!mMoveBack) {
    if (mOnSorted) mOnSorted();
    return;
  }
  if (PendingEntries() == 0) {
    ShowMoveBackSummary();
    return;
  }
  // The move back did not finish: the images still in the hot folder keep
  // their way back, and a cancel shows nothing but a journal that cannot go.
  if (const QString notRemoved = KeepWhatIsOut(); !notRemoved.isEmpty()) ErrMsgBox(notRemoved);
  for (Command c : {Command::Sort, Command::Validate}) TheApp::NotifyCommand(c, false);
  TheApp::NotifyCommand(Command::MoveBack, true);
  if (mOnMovedBack) mOnMovedBack();
}

QString ThumbnailMover::KeepWhatIsOut() {
  QString notRemoved;
  bool released = false;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (ImagesOutLocked() == 0) {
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

void ThumbnailMover::ShowMoveBackSummary() {
  QStringList lines;
  int back = 0, out = 0;
  QByteArray hot, input;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<JournalEntry>& entries = mJournal.Entries();
    mOutcomes.resize(entries.size());
    QSet<QByteArray> backImages;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].restored || mOutcomes[i].imageBack) backImages.insert(entries[i].inputName);
    QSet<QByteArray> named;  // files of the journal that stay in the hot folder
    for (size_t i = 0; i < entries.size(); ++i) {
      JournalEntry& e = entries[i];
      Outcome& o = mOutcomes[i];
      const bool imageBack = backImages.contains(e.inputName);
      if (o.kind == Outcome::Taken && imageBack) {
        // It came back from another of its files: nothing is missing.
        e.restored = true;
        continue;
      }
      if (o.kind == Outcome::Changed && imageBack) {
        // Its image came back from another of its files; this one was changed there.
        e.restored = true;
        o.line = FileNames::Display(e.original) + QStringLiteral(": ") +
                 W::BACK_CHANGED_COPY().arg(FileNames::Display(o.left));
      }
      if (o.kind == Outcome::Stays && imageBack) {
        // Another file of it came back: this one is a copy now, and the image is safe.
        e.restored = true;
        o.line = FileNames::Display(e.original) + QStringLiteral(": ") +
                 W::BACK_COPY_STAYED().arg(FileNames::Display(o.left));
      }
      if (o.kind == Outcome::Taken) e.restored = true;  // said once, then it leaves the journal
      if (!o.left.isEmpty()) named.insert(o.left);
      if (!o.line.isEmpty()) lines << o.line;
    }
    back = int(backImages.size());
    out = ImagesOutLocked();
    hot = mJournal.Hot();
    input = mJournal.Input();
    mOutcomes.clear();
    // Files in folders the sort made that the journal does not name (a journal
    // that lost records): a summary never says all is back while they are there.
    lines << UnnamedLeft(named);
    if (mJournal.WasDamaged())
      lines << FileNames::Display(mJournal.Hot()) + QStringLiteral(": ") + W::LEFT_DAMAGED();
  }
  const QString notRemoved = KeepWhatIsOut();

  QString msg = W::TXT_IMAGES_BACK().arg(back);
  if (lines.isEmpty()) {
    msg += DEOL() + QStringLiteral(" (") + FileNames::Display(input) + QStringLiteral(")");
  } else {
    msg += QLatin1Char('\n') + W::ERR_NOT_ALL_MOVED_BACK() + DEOL() + lines.join(QLatin1Char('\n'));
    if (out > 0) msg += DEOL() + W::TXT_RETRY_LATER().arg(out).arg(FileNames::Display(hot));
  }
  if (lines.isEmpty()) {
    MyMsgBox(msg, Seams::kOkOnly | Seams::kNoteIcon);
  } else {
    SetErrMsg(msg);
    ErrMsgBox(msg);
  }
  if (!notRemoved.isEmpty()) ErrMsgBox(notRemoved);
  // Images still out keep their way back: the button stays, with how many.
  TheApp::NotifyCommand(Command::MoveBack, out > 0);
  if (mOnMovedBack) mOnMovedBack();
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
  const GalFoldNam& g = mGalFolderNames.At(gi);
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

// ---------------------------------------------------------------- move-back item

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
      RemoveMadeFolders();
    } catch (...) {
    }
    return true;
  }
  Outcome outcome;
  try {
    outcome = RestoreEntry(entry);
  } catch (...) {
    // What became of it is not known: it stays in the journal for the next try.
    outcome = Outcome();
    outcome.kind = Outcome::Stays;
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

namespace {

// A file at an entry's place is the one the sort put there: its size, and its
// modification time as the sort recorded it (a copy carries its source's).
// File systems that keep coarser times (FAT keeps two seconds, others one
// second or 100 ns) hold it rounded.
bool SameTime(int64_t there, int64_t recorded) {
  if (there == recorded) return true;
  const int64_t diff = there > recorded ? there - recorded : recorded - there;
  return there % 100 == 0 && diff < 2000000000;
}

// The reason of an errno in the summary's words.
QString Reason(int err) { return qt_error_string(err); }


}  // namespace

QByteArray ThumbnailMover::AdjustHotfolderSrc(const Dir& dir, const JournalEntry& e, FileOps::Info& info, int& err,
                                              bool& foreign) {
  const QByteArray& file = e.hotPath.last();
  foreign = false;
  FileOps::Info own;
  err = mOps->Stat(dir, file, own);
  if (err == 0) {
    if (own.isFile && own.size == e.size && SameTime(own.mtimeNs, e.mtimeNs)) {
      info = own;
      return file;
    }
    // Taken by its name alone, a file that came there since could be moved or removed.
    if (own.isFile) foreign = true;
    else return file;  // a folder or a link at its place: told as it is
  } else if (err != ENOENT) {
    return file;
  }
  // The program that works on the hot folder may have marked the file. A
  // marked name is taken only when it is no file of another entry and still
  // this entry's own: "ok_" its bytes as they were (size and time), "mp_" at
  // least its size.
  for (const char* prefix : {"ok_", "mp_"}) {
    const QByteArray candidate = prefix + file;
    if (!IsSinglePathComponent(candidate) || mJournalFiles.contains(dir.Child(candidate))) continue;
    FileOps::Info c;
    if (mOps->Stat(dir, candidate, c) != 0 || !c.isFile || c.size != e.size) continue;
    if (candidate.startsWith("ok_") && !SameTime(c.mtimeNs, e.mtimeNs)) continue;
    info = c;
    err = 0;
    foreign = false;
    return candidate;
  }
  err = ENOENT;
  return file;
}

ThumbnailMover::Outcome ThumbnailMover::RestoreEntry(JournalEntry& e) {
  Outcome out;
  const auto line = [&e](const QByteArray& path, const QString& words) {
    return FileNames::Display(path) + QStringLiteral(": ") + words;
  };
  const auto stay = [&](const QByteArray& path, const QString& words) {
    out.kind = Outcome::Stays;
    out.left = path;
    out.line = line(path, words);
    return out;
  };
  const auto back = [&out, &e] {
    e.restored = true;
    out.kind = Outcome::Back;
    out.imageBack = true;
    return out;
  };
  // The image is back; a file of it stays in the hot folder, said with words.
  const auto backLeaving = [&](const QByteArray& path, const QString& words) {
    back();
    out.left = path;
    out.line = line(e.original, words);
    return out;
  };
  const QByteArray inputFolder = mInputDir.Path();
  const auto cannotMoveBack = [&](const QByteArray& path, int err) {
    if (err == EACCES || err == EPERM || err == EROFS)
      return stay(path, W::STAYS_INPUT_NOT_WRITABLE().arg(FileNames::Display(inputFolder), Reason(err)));
    if (err == ENOSPC || err == EDQUOT) return stay(path, W::STAYS_INPUT_FULL().arg(FileNames::Display(inputFolder)));
    if (err == EEXIST) return stay(path, W::STAYS_NAME_TAKEN().arg(FileNames::Display(e.original)));
    return stay(path, W::STAYS_FAILED().arg(Reason(err)));
  };

  // Its folder, walked from the hot folder; a folder swapped for a link stops the walk.
  Dir walk;
  const Dir* at = nullptr;
  const int w = Walk(*mOps, mHotDir, e.hotPath, e.hotPath.size() - 1, walk, at);
  if (w != 0 && w != ENOENT) return stay(e.destination, W::STAYS_FOLDER().arg(Reason(w)));
  FileOps::Info hot;
  int s = ENOENT;
  bool foreign = false;
  QByteArray from = e.hotPath.last();
  if (w == 0) from = AdjustHotfolderSrc(*at, e, hot, s, foreign);
  const QByteArray path = w == 0 ? at->Child(from) : e.destination;

  FileOps::Info orig, origTarget;
  const int t = mOps->Stat(mInputDir, e.inputName, orig);
  if (t == 0) {
    origTarget = orig;
    if (orig.isLink && mOps->Stat(mInputDir, e.inputName, origTarget, true) != 0) origTarget = FileOps::Info();
  }
  const bool inputHasImage = t == 0 && origTarget.isFile && origTarget.size == e.size;
  if (s == ENOENT) {
    if (foreign) {
      // A changed file at its place: never taken for the image.
      if (inputHasImage) return backLeaving(path, W::BACK_CHANGED_COPY().arg(FileNames::Display(path)));
      out.kind = Outcome::Changed;
      out.left = path;
      out.line = line(path, W::STAYS_CHANGED());
      return out;
    }
    // Nothing of it in the hot folder: never put there (the sort stopped
    // before), or taken by the hot folder's program.
    if (inputHasImage) return back();
    out.kind = Outcome::Taken;
    out.line = line(e.destination, W::GONE_TAKEN());
    return out;
  }
  if (s != 0) return stay(path, W::STAYS_FAILED().arg(Reason(s)));
  if (!hot.isFile) return stay(path, W::STAYS_FAILED().arg(Reason(hot.isDir ? EISDIR : ELOOP)));

  if (t == ENOENT) {
    // Not back yet: this file goes back under its own name in one step (a copy
    // stands in for an original that the hot folder's program has taken).
    const MoveResult r = MoveNoReplace(*mOps, *at, from, mInputDir, e.inputName);
    if (r.err == 0) return back();
    if (r.copiedOnly)
      return backLeaving(path, W::BACK_COPY_NOT_REMOVED().arg(FileNames::Display(path), Reason(r.err)));
    return cannotMoveBack(path, r.err);
  }
  if (t != 0) return stay(path, W::STAYS_FAILED().arg(Reason(t)));
  // The image's own file (the input folder lies in the hot folder, or a link
  // leads here): it is back, and it is never removed.
  if (orig.SameFile(hot) || origTarget.SameFile(hot)) {
    // A second name of the same file in another folder (a move on a file
    // system without the no-replace rename that could not remove its old
    // name): the image keeps its name in the input folder.
    FileOps::Info dirHere, dirInput;
    if (!orig.isLink && mOps->Stat(*at, QByteArray(), dirHere) == 0 &&
        mOps->Stat(mInputDir, QByteArray(), dirInput) == 0 && !dirHere.SameFile(dirInput)) {
      if (const int r = mOps->Remove(*at, from))
        return backLeaving(path, W::BACK_COPY_NOT_REMOVED().arg(FileNames::Display(path), Reason(r)));
    }
    return back();
  }
  // Another file holding the same bytes is back: this one is surplus.
  bool same = false;
  if (const int c = mOps->SameContent(mInputDir, e.inputName, *at, from, same))
    return stay(path, W::STAYS_FAILED().arg(Reason(c)));
  if (!same) {
    // The input folder holds its image (another file of it came back first)
    // and this one differs from it, or a different file took the name there.
    if (inputHasImage && SameTime(origTarget.mtimeNs, e.mtimeNs))
      return backLeaving(path, W::BACK_CHANGED_COPY().arg(FileNames::Display(path)));
    return stay(path, W::STAYS_NAME_TAKEN().arg(FileNames::Display(e.original)));
  }
  if (const int r = mOps->Remove(*at, from))
    return backLeaving(path, W::BACK_COPY_NOT_REMOVED().arg(FileNames::Display(path), Reason(r)));
  return back();
}

void ThumbnailMover::RemoveMadeFolders() {
  std::vector<QList<QByteArray>> folders;
  QSet<QList<QByteArray>> galleries;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    folders = mJournal.Folders();
    for (const JournalEntry& e : mJournal.Entries()) galleries.insert(e.hotPath.mid(0, e.hotPath.size() - 1));
  }
  for (const QList<QByteArray>& f : folders) galleries.insert(f);
  // A copy cut short where the file system has no unnamed temporary files
  // leaves its hidden temporary file: ours by its name alone.
  for (const QList<QByteArray>& g : std::as_const(galleries)) {
    Dir walk;
    const Dir* at = nullptr;
    if (Walk(*mOps, mHotDir, g, g.size(), walk, at) != 0) continue;
    for (const QByteArray& name : mOps->List(*at))
      if (IsCopyTempName(name)) (void)mOps->Remove(*at, name);
  }
  // Innermost first; a folder that holds anything stays.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    Dir walk;
    const Dir* at = nullptr;
    if (Walk(*mOps, mHotDir, *it, it->size() - 1, walk, at) == 0) (void)mOps->RemoveDir(*at, it->last());
  }
}

QStringList ThumbnailMover::UnnamedLeft(const QSet<QByteArray>& named) {
  QStringList lines;
  QSet<QByteArray> journaled;
  for (const JournalEntry& e : mJournal.Entries()) journaled.insert(e.destination);
  for (const PlanItem& p : mJournal.Plan()) {
    if (journaled.contains(p.destination) || named.contains(p.destination) || !PlannedFileThere(p)) continue;
    lines << FileNames::Display(p.destination) + QStringLiteral(": ") + W::LEFT_UNNAMED();
  }
  return lines;
}
