#include "sorting/thumbnailmover.h"

#include "imaging/filenames.h"
#include "imaging/progresswin.h"
#include "shell/app.h"
#include "shell/generalwords.h"
#include "shell/globals.h"
#include "shell/seams.h"
#include "shell/utilfuncs.h"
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
// A move back that leaves more images behind lists this many and counts the rest.
constexpr int kMaxListedFailures = 30;
// Tries and pause when a folder cannot be made at once (network volumes).
constexpr int kFolderTries = 4;
constexpr int kFolderRetryMs = 50;

QString Folded(const QString& s) { return s.toCaseFolded(); }

bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A path as the user reads it.
QString Shown(const QByteArray& path) { return QFile::decodeName(path); }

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
  const QString t = s.trimmed();
  if (t.isEmpty()) return {};
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0 && t.size() > 1) continue;
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
  }
  bool ok = false;
  const qlonglong v = t.toLongLong(&ok);
  return ok ? QString::number(v) : QString();
}

QString Quoted(const QString& s) { return QStringLiteral("\u201C") + s + QStringLiteral("\u201D"); }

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
  return mMover->mMoveBack ? mMover->MoveBack(index) : mMover->MoveCopy(index);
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

ThumbnailMover::ThumbnailMover() : mOps(&SystemFileOps()) {}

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

void ThumbnailMover::NotifyEButton(const QString& name, bool on) {
  if (App* app = App::instance()) app->NotifyEButton(name, on);
}

QByteArray ThumbnailMover::RecordFileBytes(const Thumbnail& t) const { return t.mFname; }

QByteArray ThumbnailMover::InputBytes() const { return mInputFolderItem; }
QByteArray ThumbnailMover::HotBytes() const { return QFile::encodeName(mHotfolder); }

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
  return mJournal;
}

int ThumbnailMover::JournalSize() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return int(mJournal.size());
}

int ThumbnailMover::PendingEntries() const {
  std::lock_guard<std::mutex> lock(mMutex);
  int n = 0;
  for (const JournalEntry& e : mJournal) n += e.restored ? 0 : 1;
  return n;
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
      mBadFolderNames << Quoted(t->mCustNo);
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
            mBadFolderNames << Quoted(t->mGalNo);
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
        mBadFolderNames << Quoted(raw);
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
  const QString stored = SysPref(QStringLiteral("mruOutPath"));
  const bool lastHotfolder =
      !stored.isEmpty() && QFileInfo(MyGetFolderItem(stored, QStringLiteral("PathTypeNative"))).isDir();
  const QString folder = Seams::ui().chooseFolderWith(
      QApplication::activeWindow(), GeneralWords::TITLE_SELECT_DIR(), W::TXT_SELECT_OUT_DIR(),
      MruStartFolder(QStringLiteral("mruOutPath")), lastHotfolder ? QString() : QStringLiteral("Hotfolder"),
      GeneralWords::SELECT_BTN());
  if (folder.isEmpty()) return false;
  const QByteArray raw = QFile::encodeName(folder);
  if (mOps->Access(raw, R_OK | X_OK) != 0) {
    SetErrMsg(GeneralWords::ERR_DIR_NOT_READABLE());
    return false;
  }
  if (mOps->Access(raw, W_OK | X_OK) != 0) {
    SetErrMsg(GeneralWords::ERR_DIR_BE_WRITABLE());
    return false;
  }
  mHotfolder = QDir(folder).absolutePath();
  SetMruPath(QStringLiteral("mruOutPath"), mHotfolder);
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
  if (!mBadFolderNames.isEmpty()) {
    mBadFolderNames.removeDuplicates();
    ErrMsgBox(W::ERR_BAD_FOLDER_NAME() + DEOL() + QStringLiteral(" (") + mBadFolderNames.join(QStringLiteral(", ")) +
              QStringLiteral(")"));
    return;
  }
  MoveQWin question;
  Seams::ui().execDialog(&question);
  FileNames2Galleries(question.mQrToo);
  if (SelHotfolder())
    StartMove(false);
  else if (const QString msg = ErrMsg(); !msg.isEmpty())
    ErrMsgBox(msg);
}

// ---------------------------------------------------------------- job frame

void ThumbnailMover::StartMove(bool moveBack) {
  if (IsRunning()) {
    Seams::ui().beep();
    return;
  }
  if (moveBack) {
    if (mInputFolderItem.isEmpty()) {
      ErrMsgBox(QStringLiteral("FATAL ERROR: input folder item is NIL!"));
      return;
    }
    if (JournalSize() == 0) {
      ErrMsgBox(W::ERR_NOTHING_TO_MOVE_BACK());
      return;
    }
  } else {
    // Every folder made must lie inside the hot folder as the disk resolves it.
    if (mHotfolder.isEmpty() || mOps->Canonical(HotBytes(), mHotCanonical) != 0) {
      ErrMsgBox(W::ERR_CANT_CREATE_FOLDER() + DEOL() + QStringLiteral(" (") + mHotfolder + QStringLiteral(")"));
      return;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mJournal.clear();
  }
  mPlaced.clear();
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mMoveBackFailures.clear();
  }
  mMoveBack = moveBack;

  if (mDlg) mDlg->mMover = nullptr;
  mDlg = std::make_unique<ProgressWin>();
  mDlg->setWindowTitle(QStringLiteral("Moving Images ..."));
  mDlg->introLbl()->setText(moveBack ? W::TXT_MOVE_BACK() : W::TXT_SORTING_IMAGES());
  mDlg->mMover = this;

  mIterator = std::make_unique<Joined<ThumbnailMoveIterator>>();
  if (moveBack) {
    mIterator->Start(this, JournalSize());
    return;
  }
  for (const char* name : {"SortItem", "SortMItem", "ValidateItem", "ValidateMItem"})
    NotifyEButton(QString::fromLatin1(name), false);
  NotifyEButton(QStringLiteral("movebackEVPBtn"), true);
  NotifyEButton(QStringLiteral("UndoRemoveItem"), false);
  NotifyEButton(QStringLiteral("UndoRemoveMItem"), false);
  mIterator->Start(this, mGalFolderNames.Count());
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
  if (!mMoveBack) return;
  QStringList failures;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    failures = mMoveBackFailures;
  }
  if (failures.isEmpty()) return;
  QString msg;
  if (failures.size() == 1) {
    msg = W::ERR_CANT_MOVE_IMAGE() + DEOL() + failures.first();
  } else {
    const int listed = std::min<int>(int(failures.size()), kMaxListedFailures);
    QStringList lines = failures.mid(0, listed);
    if (failures.size() > listed) lines << QStringLiteral(" (+%1)").arg(failures.size() - listed);
    msg = W::ERR_NOT_ALL_MOVED_BACK() + DEOL() + lines.join(QLatin1Char('\n'));
  }
  SetErrMsg(msg);
  // What stayed behind can be moved back once the cause is mended.
  MoveCancel();
  ErrMsgBox(msg);
}

void ThumbnailMover::MoveCancel() {
  CloseDialog();
  if (!mMoveBack || PendingEntries() == 0) return;
  // The move back did not finish: the images still in the hot folder keep
  // their way back, and the grid stays in its sorted state.
  for (const char* name : {"SortItem", "SortMItem", "ValidateItem", "ValidateMItem"})
    NotifyEButton(QString::fromLatin1(name), false);
  NotifyEButton(QStringLiteral("movebackEVPBtn"), true);
}

// ---------------------------------------------------------------- sort item

bool ThumbnailMover::CreateFolder(const QByteArray& parent, const QString& name, QByteArray& folder) {
  if (parent.isEmpty()) return false;
  const QByteArray component = QFile::encodeName(name);
  if (!IsSinglePathComponent(component)) return false;
  const QByteArray path = FileNames::Join(parent, component);
  for (int attempt = 0; attempt < kFolderTries; ++attempt) {
    if (attempt > 0) QThread::msleep(kFolderRetryMs);
    FileOps::Info info;
    const int e = mOps->Lstat(path, info);
    if (e == 0) {
      // A file or a symbolic link of that name is never taken for the folder:
      // a link could lead anywhere outside the hot folder.
      if (!info.isDir) return false;
      folder = path;
      return true;
    }
    if (e != ENOENT) continue;
    const int m = mOps->MakeDir(path);
    if (m == 0) {
      folder = path;
      return true;
    }
    // EEXIST: made meanwhile by someone else; the next look decides.
  }
  return false;
}

bool ThumbnailMover::MoveCopy(int index) {
  if (index < 0 || index >= mGalFolderNames.Count()) return true;
  const GalFoldNam& g = mGalFolderNames.At(index);
  if (g.fileNames.isEmpty()) return true;
  const auto folderError = [this](const QString& detail) {
    SetErrMsg(W::ERR_CANT_CREATE_FOLDER() + DEOL() + detail);
    return false;
  };

  QByteArray target = HotBytes();
  try {
    if (!g.parentFolderName.isEmpty() && !CreateFolder(target, g.parentFolderName, target))
      return folderError(QStringLiteral(" (") + g.parentFolderName + QStringLiteral(")"));
    if (!CreateFolder(target, g.galleryFolderName, target))
      return folderError(QStringLiteral(" (") + g.galleryFolderName + QStringLiteral(")"));
    QByteArray canonical;
    if (mOps->Canonical(target, canonical) != 0 || !canonical.startsWith(FileNames::Join(mHotCanonical, QByteArray())))
      return folderError(QStringLiteral(" (") + g.galleryFolderName + QStringLiteral(")"));
  } catch (...) {
    return folderError(QStringLiteral(" (exception)"));
  }

  for (qsizetype j = 0; j < g.fileNames.size(); ++j) {
    // Between two files is the only place a cancel takes effect.
    if (CancelRequested()) return false;
    try {
      if (!PlaceFile(g.fileNames.at(j), g.fileBytes[size_t(j)], target)) return false;
    } catch (...) {
      FailMove(QStringLiteral(" (exception)"));
      return false;
    }
  }
  return true;
}

void ThumbnailMover::FailMove(const QString& detail) { SetErrMsg(W::ERR_CANT_MOVE_IMAGE() + DEOL() + detail); }

bool ThumbnailMover::PlaceFile(const QString& name, const QByteArray& raw, const QByteArray& dir) {
  const auto fail = [&](const QString& what, int code = 0) {
    QString detail = QStringLiteral(" (") + what + QStringLiteral(", ");
    if (code != 0) detail += QString::number(code) + QStringLiteral(", ");
    FailMove(detail + name + QStringLiteral(")"));
    return false;
  };
  if (!IsSinglePathComponent(raw)) return fail(QStringLiteral("src=NIL"));
  const QByteArray input = FileNames::Join(InputBytes(), raw);
  const QByteArray dst = FileNames::Join(dir, raw);

  // The first target of a name takes the file itself; later targets get copies of it.
  QByteArray src;
  FileOps::Info srcInfo;
  const auto placed = mPlaced.constFind(raw);
  const bool copy = placed != mPlaced.constEnd();
  if (copy) {
    src = *placed;
    if (mOps->Lstat(src, srcInfo) != 0) return fail(QStringLiteral("src=missing2"));
  } else {
    src = input;
    const int e = mOps->Lstat(src, srcInfo);
    if (e == ENOENT) return fail(QStringLiteral("src=missing"));
    if (e != 0) return fail(QStringLiteral("moving failed"), e);
    if (!srcInfo.isFile && !srcInfo.isLink) return fail(QStringLiteral("src=NIL"));
  }

  FileOps::Info dstInfo;
  const int d = mOps->Lstat(dst, dstInfo);
  if (d == 0) {
    // The image lies there already (the input folder is a folder of this hot
    // folder): nothing to do, and nothing in the journal that a move back
    // could take away.
    if (dstInfo.SameFile(srcInfo)) {
      if (!copy) mPlaced.insert(raw, dst);
      return true;
    }
    // Never replaced: the file there stays as it is.
    return fail(QStringLiteral("dst=exists"));
  }
  if (d != ENOENT) return fail(QStringLiteral("dst=NIL"), d);

  JournalEntry entry;
  entry.name = name;
  entry.original = input;
  entry.destination = dst;
  if (copy) {
    const int e = mOps->CopyNoReplace(src, dst);
    if (e == EEXIST) return fail(QStringLiteral("dst=exists"));
    if (e != 0) return fail(QStringLiteral("copying failed"), e);
    entry.kind = JournalEntry::Copied;
  } else {
    const MoveResult r = MoveNoReplace(*mOps, src, dst);
    if (r.err == EEXIST && !r.copiedOnly) return fail(QStringLiteral("dst=exists"));
    if (r.err != 0 && !r.copiedOnly) return fail(QStringLiteral("moving failed"), r.err);
    // Copied only (across file systems, the source could not be removed):
    // the input folder still holds the image, so the hot folder's one is a copy.
    entry.kind = r.copiedOnly ? JournalEntry::Copied : JournalEntry::Moved;
    mPlaced.insert(raw, dst);
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mJournal.push_back(entry);
    }
    if (r.copiedOnly) return fail(QStringLiteral("moving failed"), r.err);
    return true;
  }
  std::lock_guard<std::mutex> lock(mMutex);
  mJournal.push_back(entry);
  return true;
}

// ---------------------------------------------------------------- move-back item

bool ThumbnailMover::MoveBack(int index) {
  JournalEntry entry;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (index < 0 || size_t(index) >= mJournal.size() || mJournal[size_t(index)].restored) return true;
    entry = mJournal[size_t(index)];
  }
  QString failure;
  try {
    failure = RestoreEntry(entry);
  } catch (...) {
    failure = QStringLiteral(" (exception, ") + Shown(entry.destination) + QStringLiteral(")");
  }
  // Whatever happened to one image, the others still go back.
  std::lock_guard<std::mutex> lock(mMutex);
  mJournal[size_t(index)] = entry;
  if (!failure.isEmpty()) mMoveBackFailures << failure;
  return true;
}

QByteArray ThumbnailMover::AdjustHotfolderSrc(const QByteArray& file, FileOps::Info& info, int& err) {
  err = mOps->Lstat(file, info);
  if (err != ENOENT) return file;
  // The program that works on the hot folder may have marked the file; it
  // keeps that name until the one rename that takes it back.
  const QByteArray dir = DirName(file), base = BaseName(file);
  for (const char* prefix : {"ok_", "mp_"}) {
    const QByteArray candidate = FileNames::Join(dir, prefix + base);
    if (mOps->Lstat(candidate, info) == 0) {
      err = 0;
      return candidate;
    }
  }
  return file;
}

QString ThumbnailMover::RestoreEntry(JournalEntry& e) {
  const auto failed = [](int code, const QByteArray& path) {
    return QStringLiteral(" (moving failed, ") + QString::number(code) + QStringLiteral(", ") + Shown(path) +
           QStringLiteral(")");
  };
  FileOps::Info fromInfo;
  int s = 0;
  const QByteArray from = AdjustHotfolderSrc(e.destination, fromInfo, s);
  if (s == ENOENT) return QStringLiteral(" (missing, ") + Shown(e.destination) + QStringLiteral(")");
  if (s != 0) return failed(s, from);
  if (!fromInfo.isFile && !fromInfo.isLink) return failed(EISDIR, from);

  FileOps::Info toInfo;
  const int t = mOps->Lstat(e.original, toInfo);
  if (t == 0) {
    // A copy whose original is back, byte for byte: it is surplus.
    if (e.kind == JournalEntry::Copied) {
      bool same = false;
      if (const int c = mOps->SameContent(e.original, from, same)) return failed(c, from);
      if (same) {
        if (const int r = mOps->RemoveFile(from)) return failed(r, from);
        e.restored = true;
        return {};
      }
    }
    // A different file has that name now: both stay.
    return QStringLiteral(" (exists, ") + Shown(e.original) + QStringLiteral(")");
  }
  if (t != ENOENT) return failed(t, e.original);

  // Not back yet: this file goes back under its own name in one step (a copy
  // stands in for an original that the hot folder's program has taken).
  const MoveResult r = MoveNoReplace(*mOps, from, e.original);
  if (r.err == 0) {
    e.restored = true;
    return {};
  }
  // Back in the input folder, but the hot folder's file stayed: a surplus copy now.
  if (r.copiedOnly) e.kind = JournalEntry::Copied;
  if (r.err == EEXIST) return QStringLiteral(" (exists, ") + Shown(e.original) + QStringLiteral(")");
  return failed(r.err, from);
}
