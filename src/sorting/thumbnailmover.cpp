#include "sorting/thumbnailmover.h"

#include "imaging/filenames.h"
#include "imaging/progresswin.h"
#include "shell/app.h"
#include "shell/generalwords.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/sametext.h"
#include "shell/seams.h"
#include "shell/utilfuncs.h"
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

QByteArray ThumbnailMover::JournalInput() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mJournal.Input();
}

bool ThumbnailMover::LoadJournal() {
  if (IsRunning()) return false;
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mJournal.Load(mJournalFile)) return false;
  if (!mJournal.IsEmpty()) return true;
  // Nothing of a sort to bring back: only folders it was about to make.
  mJournal.Discard();
  return false;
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
    QByteArray input, hot;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (mJournal.IsEmpty()) {
        mJournal.Discard();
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
    // The journal of the last sort goes only once this one's is on the disk.
    int e = 0;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      e = mJournal.Begin(*mOps, mJournalFile, mInputFolderItem, mHotfolder);
    }
    if (e != 0) return folderError(W::ERR_CANT_MOVE_IMAGE(), e, QFile::encodeName(mJournalFile));
    mPlaced.clear();
    mGalleryDirs.clear();
    mGalleryDirs.resize(size_t(mGalFolderNames.Count()));
    PlanOrder();
    count = int(mOrder.size());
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
}

void ThumbnailMover::CancelCreation() {
  if (mIterator) mIterator->Cancel();
}

void ThumbnailMover::CloseDialog() {
  if (mDlg) mDlg->close();
}

void ThumbnailMover::MoveError() {
  CloseDialog();
  if (ErrMsg().isEmpty()) SetErrMsg(QStringLiteral("Unknown Error."));
  ErrMsgBox(ErrMsg());
}

void ThumbnailMover::MoveSuccsess() {
  CloseDialog();
  if (mMoveBack) ShowMoveBackSummary();
}

void ThumbnailMover::MoveCancel() {
  CloseDialog();
  if (!mMoveBack) return;
  if (PendingEntries() == 0) {
    ShowMoveBackSummary();
    return;
  }
  // The move back did not finish: the images still in the hot folder keep
  // their way back, and the grid stays in its sorted state.
  for (Command c : {Command::Sort, Command::Validate}) TheApp::NotifyCommand(c, false);
  TheApp::NotifyCommand(Command::MoveBack, true);
}

void ThumbnailMover::ShowMoveBackSummary() {
  QString msg;
  bool partial = false;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    const std::vector<JournalEntry>& entries = mJournal.Entries();
    QSet<QByteArray> back;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].restored || (i < mOutcomes.size() && mOutcomes[i].imageBack)) back.insert(entries[i].inputName);
    QStringList stayed;
    for (size_t i = 0; i < entries.size() && i < mOutcomes.size(); ++i) {
      const Outcome& o = mOutcomes[i];
      if (o.stayed.isEmpty()) continue;
      // An image that came back from a copy is not missing.
      if (o.missing && back.contains(entries[i].inputName)) continue;
      stayed << o.stayed;
    }
    msg = W::TXT_IMAGES_BACK().arg(back.size());
    if (stayed.isEmpty())
      msg += DEOL() + QStringLiteral(" (") + FileNames::Display(mJournal.Input()) + QStringLiteral(")");
    else
      msg += QLatin1Char('\n') + W::ERR_NOT_ALL_MOVED_BACK() + DEOL() + stayed.join(QLatin1Char('\n'));
    partial = !stayed.isEmpty();
    if (partial) mErrMsg = msg;
    // Reported once: what stayed is the photographer's to handle now, and
    // sorting and validating work again.
    mJournal.Discard();
    mOutcomes.clear();
  }
  if (partial)
    ErrMsgBox(msg);
  else
    MyMsgBox(msg, Seams::kOkOnly | Seams::kNoteIcon);
  TheApp::NotifyCommand(Command::MoveBack, false);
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
    // Across file systems the source could not be removed: the input folder
    // still holds the image, so the hot folder's one is a copy.
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mJournal.Entries()[index].kind = JournalEntry::Copied;
    }
    return fail(QStringLiteral("moving failed"), r.err);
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
    outcome.stayed = Detail(QStringLiteral("exception"), 0, entry.destination);
  }
  // Whatever happened to one image, the others still go back.
  std::lock_guard<std::mutex> lock(mMutex);
  mJournal.Entries()[size_t(index)] = entry;
  if (size_t(index) < mOutcomes.size()) mOutcomes[size_t(index)] = outcome;
  return true;
}

QByteArray ThumbnailMover::AdjustHotfolderSrc(const Dir& dir, const JournalEntry& e, FileOps::Info& info, int& err) {
  const QByteArray& file = e.hotPath.last();
  err = mOps->Stat(dir, file, info);
  if (err != ENOENT) return file;
  // The program that works on the hot folder may have marked the file. A
  // marked name is taken only when it is no file of another entry and still
  // this entry's own: "ok_" its bytes as they were (size and time), "mp_" at
  // least its size.
  for (const char* prefix : {"ok_", "mp_"}) {
    const QByteArray candidate = prefix + file;
    if (!IsSinglePathComponent(candidate) || mJournalFiles.contains(dir.Child(candidate))) continue;
    FileOps::Info c;
    if (mOps->Stat(dir, candidate, c) != 0 || !c.isFile || c.size != e.size) continue;
    if (candidate.startsWith("ok_") && c.mtimeNs != e.mtimeNs) continue;
    info = c;
    err = 0;
    return candidate;
  }
  return file;
}

ThumbnailMover::Outcome ThumbnailMover::RestoreEntry(JournalEntry& e) {
  Outcome out;
  const auto stay = [&out](const QString& why, int code, const QByteArray& path) {
    out.stayed = Detail(why, code, path);
    return out;
  };
  const auto back = [&out, &e] {
    e.restored = true;
    out.imageBack = true;
    return out;
  };

  // Its folder, walked from the hot folder; a folder swapped for a link stops the walk.
  Dir walk;
  const Dir* at = nullptr;
  const int w = Walk(*mOps, mHotDir, e.hotPath, e.hotPath.size() - 1, walk, at);
  if (w != 0 && w != ENOENT) return stay(QStringLiteral("moving failed"), w, e.destination);
  FileOps::Info hot;
  int s = ENOENT;
  QByteArray from = e.hotPath.last();
  if (w == 0) from = AdjustHotfolderSrc(*at, e, hot, s);
  const QByteArray path = w == 0 ? at->Child(from) : e.destination;

  FileOps::Info orig, origTarget;
  const int t = mOps->Stat(mInputDir, e.inputName, orig);
  if (t == 0) {
    origTarget = orig;
    if (orig.isLink && mOps->Stat(mInputDir, e.inputName, origTarget, true) != 0) origTarget = FileOps::Info();
  }
  if (s == ENOENT) {
    // Nothing of it in the hot folder: taken by its program, or never put
    // there (the sort stopped before). Back when its own file is in the input folder.
    if (t == 0 && origTarget.isFile && origTarget.size == e.size) return back();
    out.missing = true;
    return stay(QStringLiteral("missing"), 0, e.destination);
  }
  if (s != 0) return stay(QStringLiteral("moving failed"), s, path);
  if (!hot.isFile) return stay(QStringLiteral("moving failed"), hot.isDir ? EISDIR : ELOOP, path);

  if (t == ENOENT) {
    // Not back yet: this file goes back under its own name in one step (a copy
    // stands in for an original that the hot folder's program has taken).
    const MoveResult r = MoveNoReplace(*mOps, *at, from, mInputDir, e.inputName);
    if (r.err == 0) return back();
    if (r.copiedOnly) {
      out.imageBack = true;
      return stay(QStringLiteral("removing failed"), r.err, path);
    }
    if (r.err == EEXIST) return stay(QStringLiteral("exists"), 0, path);
    return stay(QStringLiteral("moving failed"), r.err, path);
  }
  if (t != 0) return stay(QStringLiteral("moving failed"), t, path);
  // The image's own file (the input folder lies in the hot folder, or a link
  // leads here): it is back, and it is never removed.
  if (orig.SameFile(hot) || origTarget.SameFile(hot)) return back();
  // Another file holding the same bytes is back: this one is surplus.
  bool same = false;
  if (const int c = mOps->SameContent(mInputDir, e.inputName, *at, from, same))
    return stay(QStringLiteral("moving failed"), c, path);
  if (!same) return stay(QStringLiteral("exists"), 0, path);
  if (const int r = mOps->Remove(*at, from)) {
    out.imageBack = true;
    return stay(QStringLiteral("removing failed"), r, path);
  }
  return back();
}

void ThumbnailMover::RemoveMadeFolders() {
  std::vector<QList<QByteArray>> folders;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    folders = mJournal.Folders();
  }
  // Innermost first; a folder that holds anything stays.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    Dir walk;
    const Dir* at = nullptr;
    if (Walk(*mOps, mHotDir, *it, it->size() - 1, walk, at) == 0) (void)mOps->RemoveDir(*at, it->last());
  }
}
