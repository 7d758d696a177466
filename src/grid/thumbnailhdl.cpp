#include "grid/thumbnailhdl.h"
#include "validation/ui/waitrpcwin.h"

#include "grid/gridfonts.h"
#include "grid/thumbpainter.h"
#include "grid/thumbscanvas.h"
#include "grid/thumbspane.h"
#include "grid/zoomwindow.h"
#include "base/filenames.h"
#include "imaging/thumbcreatoriterator.h"
#include "imaging/thumbnailcreator.h"
#include "grid/gridhost.h"
#include "base/appservices.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/natsorter.h"
#include "base/numbers.h"
#include "imaging/jobview.h"
#include "base/seams.h"
#include "sorting/thumbnailmover.h"
#include "sorting/thumbnailmoverwords.h"
#include "sorting/ui/moveqwin.h"
#include "grid/thumbfacts.h"
#include "validation/qrcodehdl.h"

#include <QFile>
#include <QPainter>

#include <QHash>
#include <QSet>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>

ThumbnailHdl::ThumbnailHdl()
    : mCreator(std::make_shared<Joined<ThumbnailCreator>>()),
      mPainter(std::make_unique<ThumbPainter>()),
      mQrCodeHdl(std::make_shared<QrCodeHdl>()),
      mMover(std::make_unique<Joined<ThumbnailMover>>()) {
  mMover->SetOnMovedBack([this] { MovedBack(); });
  mMover->SetOnSorted([this] { RefreshMoveBack(); });
  mMover->SetQrTooQuestion(&MoveQWin::Ask);
  mCreator->SetBeforeLoad([this](const QByteArray& folder) { return LoadDespitePendingSort(folder); });
}

ThumbnailHdl::~ThumbnailHdl() = default;

GridState ThumbnailHdl::GridStateNow() const {
  GridState s;
  s.serverConfigured = TheApp::ServerConfigured();
  s.records = !mThumbs.empty();
  s.selection = Thumb(mSelectedThumb) != nullptr;
  s.undo = !mRemovedThumbs.empty();
  s.loaded = mLoaded;
  s.gridShowsFolder = mGridShowsFolder;
  s.sortHeld = mSortHeld;
  s.moveBackOffered = mMoveBackOffered;
  s.imagesOut = mImagesOut;
  return s;
}

void ThumbnailHdl::Publish(std::initializer_list<Command> commands) { TheApp::GridChanged(GridStateNow(), commands); }

QByteArray ThumbnailHdl::InputFolder() const { return mCreator ? mCreator->InputFolder() : QByteArray(); }

void ThumbnailHdl::AddThumb(std::shared_ptr<Thumbnail> t) { mThumbs.push_back(std::move(t)); }

void ThumbnailHdl::SetThumbspane(Thumbspane* pane) {
  myThumbspane = pane;
  mPainter->SetThumbspane(pane);
}

void ThumbnailHdl::SetZoomWindow(ZoomWindow* w) { mZoomWindow = w; }

ZoomWindow* ThumbnailHdl::GetZoomWindow() const {
  // The application's enlarged view is the one; the model's own binding serves without an application.
  if (GridHost* host = Grid::Host(); host && host->EnlargedView()) return host->EnlargedView();
  return mZoomWindow.data();
}

void ThumbnailHdl::RepaintCanvas() {
  if (myThumbspane && myThumbspane->Canvas()) myThumbspane->Canvas()->MyInvalidate(false);
}

std::shared_ptr<Thumbnail> ThumbnailHdl::Thumb(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(mThumbs.size())) return nullptr;
  return mThumbs[static_cast<size_t>(index)];
}

bool ThumbnailHdl::ThumbsAvailable() const { return !mThumbs.empty() || !mRemovedThumbs.empty(); }

// ---------------------------------------------------------------- selection

void ThumbnailHdl::SetSelected(int32_t index) {
  auto t = Thumb(index);
  if (!t) return;
  t->Selected = true;
  mSelectedThumb = index;
  mLastSelected = index;
  Publish({Command::Remove, Command::Edit});
}

void ThumbnailHdl::DeselectAll() {
  for (auto& t : mThumbs) t->Selected = false;
  mSelectedThumb = -1;
  mLastSelected = -1;
  Publish({Command::Remove, Command::Edit});
  if (ZoomWindow* zw = GetZoomWindow()) zw->Unload();
}

void ThumbnailHdl::SelectNextPrevious(bool previous) {
  if (mThumbs.empty()) return;
  const int32_t last = static_cast<int32_t>(mThumbs.size()) - 1;
  int32_t i = mSelectedThumb < 0 ? 0 : (previous ? mSelectedThumb - 1 : mSelectedThumb + 1);
  if (i < 0) i = 0;
  if (i > last) i = last;
  DeselectAll();
  SetSelected(i);
  ShowZoom();
}

std::shared_ptr<Thumbnail> ThumbnailHdl::CloneSelected() const {
  auto t = Thumb(mSelectedThumb);
  return t ? t->Clone() : nullptr;
}

QString ThumbnailHdl::GetSelectedQR() const {
  auto t = Thumb(mSelectedThumb);
  return t ? t->mQrCode : QString();
}

void ThumbnailHdl::SetSelectedQR(const QString& code) {
  auto t = Thumb(mSelectedThumb);
  if (!t) return;
  // A different code must not keep the previous code's customer and gallery:
  // the sorter would file the images under the old customer with the new code.
  if (t->mQrCode.compare(code, Qt::CaseInsensitive) != 0) t->ClearQrCodeData();
  t->mQrCode = code;
  // A typed code makes an unread card a card like any other.
  if (!code.isEmpty()) t->mCardUnread = false;
  // With server records at hand the card shows at once whether its new code is known.
  if (mQrCodeHdl->Qualifyable()) QualifyThumbnail(*mQrCodeHdl, *t);
  PlaceThumbnails();
  ShowZoom();
}

QRect ThumbnailHdl::GetSelThumbRect() const {
  auto t = Thumb(mSelectedThumb);
  if (!t) return QRect(0, 0, 0, 0);
  return QRect(t->Left, t->Top, t->Width, t->Height);
}

bool ThumbnailHdl::Scroll2Selected() {
  if (mThumbs.empty() || mSelectedThumb < 0 || !myThumbspane) return false;
  if (myThumbspane->IntersectsCanvas(GetSelThumbRect())) return false;
  return myThumbspane->Scroll2Selected();
}

void ThumbnailHdl::ShowZoom() {
  auto t = Thumb(mSelectedThumb);
  if (!t) return;
  ZoomWindow* zw = GetZoomWindow();
  if (!zw) {
    if (GridHost* host = Grid::Host()) {
      // The application keeps (and deletes) its enlarged view.
      zw = new ZoomWindow(this);
      host->SetEnlargedView(zw);
    } else {
      mOwnZoomWindow = std::make_unique<ZoomWindow>(this);
      zw = mOwnZoomWindow.get();
    }
  }
  if (!zw->isVisible()) zw->show();
  // Without an input folder there is nothing to read.
  const QByteArray folder = InputFolder();
  if (folder.isEmpty()) return;
  zw->Load(folder, t->mFname);
}

// ---------------------------------------------------------------- remove and undo

void ThumbnailHdl::RemoveSelected() {
  if (mSelectedThumb < 0) return;
  auto t = Thumb(mSelectedThumb);
  if (!t) return;
  const int32_t index = mSelectedThumb;
  mRemovedThumbs.push_back(t);
  mRemovedIndices.push_back(index);
  mThumbs.erase(mThumbs.begin() + index);
  DeselectAll();
  if (mThumbs.empty()) {
    Publish({Command::Validate, Command::Sort, Command::Edit});
  } else {
    const int32_t last = static_cast<int32_t>(mThumbs.size()) - 1;
    SetSelected(index > last ? last : index);
    PlaceThumbnails();
  }
  Publish({Command::UndoRemove});
  ShowZoom();
}

void ThumbnailHdl::UndoRemove() {
  if (mRemovedThumbs.empty()) return;
  int32_t index = mRemovedIndices.back();
  auto t = mRemovedThumbs.back();
  mRemovedIndices.pop_back();
  mRemovedThumbs.pop_back();
  const int32_t size = static_cast<int32_t>(mThumbs.size());
  if (index > size) index = size;
  if (index < 0) index = 0;
  t->Selected = false;
  mThumbs.insert(mThumbs.begin() + index, t);
  DeselectAll();
  SetSelected(index);
  Publish({Command::UndoRemove});
  if (mThumbs.empty()) {
    Publish({Command::Validate, Command::Sort});
  } else {
    if (TheApp::ServerConfigured()) Publish({Command::Validate});
    Publish({Command::Sort});
  }
  PlaceThumbnails();
  ShowZoom();
}

// ---------------------------------------------------------------- loading

void ThumbnailHdl::Clear() {
  mThumbs.clear();
  mRemovedIndices.clear();
  mRemovedThumbs.clear();
  mSelectedThumb = -1;
  mLastSelected = -1;
  mLoaded = false;
  mSortHeld = false;
  Publish({Command::Validate, Command::Sort, Command::Insert, Command::Edit, Command::UndoRemove, Command::Remove});
  // A sort that is not moved back whole stays reachable; the last one that
  // ended normally is given up as before.
  mAwayThumbs.clear();
  RefreshMoveBack(/*onlyPending=*/true);
  if (ZoomWindow* zw = GetZoomWindow()) zw->Unload();
  if (myThumbspane) {
    myThumbspane->AdjustScrollBars();
    myThumbspane->MyInvalidate(true);
  }
}

void ThumbnailHdl::LoadThumbs() {
  Clear();
  // The cell height needs the font measured here, before the loading job asks from its worker.
  (void)GridSmallFontHeight();
  if (mCreator) mCreator->CreateAll(this);
}

void ThumbnailHdl::ThumbsLoaded() {
  mStructuredView = true;
  mGridShowsFolder = true;
  mLoaded = true;
  const int away = MarkCardsAway();
  PlaceThumbnails();
  if (TheApp::ServerConfigured()) Publish({Command::Validate});
  Publish({Command::Sort, Command::Insert});
  if (myThumbspane) myThumbspane->AdjustScrollBars();
  RepaintCanvas();
  if (ZoomWindow* zw = GetZoomWindow()) zw->show();
  // The grid comes to the front with the keyboard focus, even where the
  // enlarged view overlaps it, so the arrow keys and shortcuts reach it.
  if (GridHost* host = Grid::Host()) host->RaiseMain();
  if (away > 0)
    JobViews::Tell(Counted(away, ThumbnailMoverWords::LOADED_AWAY_ONE(), ThumbnailMoverWords::LOADED_AWAY_MANY())
                       .arg(FileNames::Display(mMover->JournalHot())),
                   JobViews::Box::Note);
}

namespace {
// Two paths name the same folder.
bool SameFolder(const QByteArray& a, const QByteArray& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  struct stat sa {}, sb {};
  return a == b || (::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
                    sa.st_ino == sb.st_ino);
}
}  // namespace

int ThumbnailHdl::MarkCardsAway() {
  for (auto& t : mThumbs) t->mCardAway = false;
  if (!mMover->Pending() || !SameFolder(InputFolder(), mMover->JournalInput())) return 0;
  // Which image of those out was a card the journal does not say: each one
  // out may be the card of the images after it.
  QHash<QByteArray, std::shared_ptr<Thumbnail>> present;
  for (const auto& t : mThumbs) present.insert(t->mFname, t);
  QSet<QByteArray> out;
  for (const JournalEntry& e : mMover->Journal())
    if (!e.restored && !present.contains(e.inputName)) out.insert(e.inputName);
  if (out.isEmpty()) return 0;
  QList<QByteArray> names = present.keys() + QList<QByteArray>(out.begin(), out.end());
  natsorter().sort(names);
  bool afterOut = false;
  for (const QByteArray& n : std::as_const(names)) {
    if (out.contains(n)) {
      afterOut = true;
      continue;
    }
    if (afterOut) present.value(n)->mCardAway = true;
    afterOut = false;
  }
  const std::vector<StayReason> stays = StayingRecords(SortRecordsFrom(&mThumbs)());
  return int(std::count(stays.begin(), stays.end(), StayReason::CardAway));
}

bool ThumbnailHdl::FolderHasUnknownImages(const QByteArray& folder) const {
  QSet<QByteArray> known;
  for (const auto* list : {&mThumbs, &mRemovedThumbs})
    for (const auto& t : *list) known.insert(t->mFname);
  for (const Away& a : mAwayThumbs) known.insert(a.record->mFname);
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), &::closedir);
  if (!dir) return false;
  while (const dirent* e = ::readdir(dir.get())) {
    const QByteArray name(e->d_name);
    if (name.startsWith('.') || known.contains(name)) continue;
    if (ThumbnailCreator::FileTypeOf(FileNames::Display(name)).isEmpty()) continue;
    struct stat st {};
    if (::stat(FileNames::Join(folder, name).constData(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}

void ThumbnailHdl::ReloadFolder(const QByteArray& folder) {
  Clear();
  (void)GridSmallFontHeight();
  if (!mCreator) return;
  // Just moved back: the question before loading a folder of a pending sort
  // would only ask again what the photographer has answered.
  mReloading = true;
  mCreator->LoadFolder(this, folder);
  mReloading = false;
}

// ---------------------------------------------------------------- validation

QString ThumbnailHdl::ValidationCodesCsv() const {
  QStringList codes;
  for (const auto& t : mThumbs) {
    const QString& c = t->mQrCode;
    if (c.isEmpty()) continue;
    // A "|" inside a code would split it into further look-ups on the server.
    if (c.contains(QLatin1Char('|'))) continue;
    if (!codes.contains(c, Qt::CaseInsensitive)) codes << c;
  }
  return codes.join(QLatin1Char('|'));
}

bool ThumbnailHdl::QualifyThumbnails() {
  // A cancelled request changes nothing: the records of the last validation come back.
  auto custRecs = mQrCodeHdl->CustRecs();
  auto galRecs = mQrCodeHdl->GalRecs();
  mQrCodeHdl->Init(true);
  const QString csv = ValidationCodesCsv();
  if (csv.isEmpty()) return true;
  DictPtr request = Dict::create();
  request->set(QStringLiteral("gal_csv"), csv);
  mQrCodeHdl->SetRequest(request);
  RunUnderWaitWin(*mQrCodeHdl, QStringLiteral("cust_gal_data"));
  if (mQrCodeHdl->Cancelled()) {
    mQrCodeHdl->SetRecords(std::move(custRecs), std::move(galRecs));
    return false;
  }
  // Otherwise, whatever the outcome: after a failure no records are held and every code becomes unknown.
  for (auto& t : mThumbs) QualifyThumbnail(*mQrCodeHdl, *t);
  return true;
}

ValidationReport ThumbnailHdl::BuildValidationReport() const {
  return mQrCodeHdl->BuildValidationReport(FactsOf(mThumbs));
}

// ---------------------------------------------------------------- inserting, sorting

void ThumbnailHdl::InsertQRThumbnail(const QString& code) {
  if (mThumbs.empty() || !mCreator) return;
  const int32_t p = mSelectedThumb;
  // The card goes before the selected image (the first with none); its file
  // is named to stand there in the folder too.
  const auto target = Thumb(p < 0 ? 0 : p);
  if (!mCreator->AppendNewQRImage(code, target ? target->mFname : QByteArray())) {
    ErrMsgBox(mCreator->ErrorMsg());
    return;
  }
  if (mQrCodeHdl->Qualifyable()) QualifyThumbnail(*mQrCodeHdl, *mThumbs.back());
  DeselectAll();
  SetSelected(static_cast<int32_t>(mThumbs.size()) - 1);
  InsertBefore(p < 0 ? 0 : p);
  ShowZoom();
}

bool ThumbnailHdl::JobRunning() const {
  const bool loading = mCreator && mCreator->Loading();
  return loading || (mMover && mMover->IsRunning());
}

bool ThumbnailHdl::SortDespiteUnreadCards() const {
  const std::vector<SortRecord> records = SortRecordsFrom(&mThumbs)();
  const std::vector<StayReason> stays = StayingRecords(records);
  int cards = 0, images = 0;
  for (size_t k = 0; k < records.size(); ++k) {
    if (stays[k] != StayReason::CardUnread) continue;
    ++images;
    if (records[k].cardUnread) ++cards;
  }
  if (cards == 0) return true;
  const QString question = Counted(cards, GeneralWords::ASK_UNREAD_CARD(), GeneralWords::ASK_UNREAD_CARDS()) +
                           QLatin1Char(' ') +
                           Counted(images, GeneralWords::UNREAD_STAYS_ONE(), GeneralWords::UNREAD_STAY_MANY()) +
                           QLatin1Char(' ') + GeneralWords::UNREAD_TYPE_CODE();
  return Seams::ui().askChoice(question, QString(), GeneralWords::SORT_THE_REST(), GeneralWords::CANCEL_SORT(),
                               /*cancelIsDefault=*/true);
}

void ThumbnailHdl::DoSort() {
  if (mThumbs.empty()) return;
  // Files are moved only while nothing else works on them.
  if (JobRunning()) return;
  if (!SortDespiteUnreadCards()) return;
  DeselectAll();
  RepaintCanvas();
  mMover->Init(SortRecordsFrom(&mThumbs), InputFolder());
  mMover->DoSort();
  // Once a sort has begun, the grid is the shoot it takes away.
  if (mMover->IsRunning()) GridTakenAway();
}

void ThumbnailHdl::MoveBack() {
  // Also with an empty grid when an earlier run left a journal: it says what goes where.
  if (JobRunning() || (mThumbs.empty() && mMover->PendingEntries() == 0)) return;
  mMover->Init(SortRecordsFrom(&mThumbs), InputFolder());
  mMover->StartMove(true);
  // Nothing left to move back: the grid returns at once.
  if (!mMover->IsRunning() && mMover->PendingEntries() == 0) MovedBack();
}

bool ThumbnailHdl::OfferMoveBack() {
  if (!mMover->LoadJournal()) {
    // Said once, here: the way back is not hidden without a word.
    if (mMover->JournalHeldElsewhere())
      JobViews::Tell(ThumbnailMoverWords::NOTE_JOURNAL_HELD().arg(
                         FileNames::Display(QFile::encodeName(mMover->JournalFile()))),
                     JobViews::Box::Note);
    return false;
  }
  RefreshMoveBack();
  if (!mMover->Pending()) return true;
  // A sort that did not reach its end (or a move back that did not) is said
  // at once, with what it concerns.
  const QString question =
      (mMover->JournalState() == MoveJournal::State::CutShort ? ThumbnailMoverWords::ASK_CUT_SHORT()
                                                               : ThumbnailMoverWords::ASK_PARTLY_BACK())
          .arg(mMover->JournalStartedText())
          .arg(mMover->ImagesOutText())
          .arg(FileNames::Display(mMover->JournalInput()), FileNames::Display(mMover->JournalHot()));
  if (Seams::ui().askChoice(question, QString(), ThumbnailMoverWords::MOVE_BACK_NOW(), ThumbnailMoverWords::LATER(),
                            /*cancelIsDefault=*/false))
    MoveBack();
  return true;
}

std::shared_ptr<Thumbnail> ThumbnailHdl::AwayPredecessor(const std::shared_ptr<Thumbnail>& t) const {
  for (const Away& a : mAwayThumbs)
    if (a.record == t) return a.after;
  return nullptr;
}

void ThumbnailHdl::RefreshMoveBack(bool onlyPending) {
  const int out = mMover->ImagesOut();
  const bool on = out > 0 && (!onlyPending || mMover->Pending());
  if (myThumbspane) myThumbspane->SetMoveBackCount(on ? out : 0);
  mMoveBackOffered = on;
  // The menu item reaches every sort with images out, also one that ended
  // normally and whose button went with the grid.
  mImagesOut = out > 0;
  Publish({Command::MoveBack});
}

bool ThumbnailHdl::LoadDespitePendingSort(const QByteArray& folder) {
  if (mReloading || !mMover->Pending()) return true;
  if (!SameFolder(folder, mMover->JournalInput())) return true;
  const QString question = ThumbnailMoverWords::ASK_FOLDER_INCOMPLETE()
                               .arg(mMover->ImagesOut())
                               .arg(FileNames::Display(mMover->JournalHot()), mMover->JournalStartedText());
  if (!Seams::ui().askChoice(question, QString(), ThumbnailMoverWords::MOVE_BACK_FIRST(),
                             ThumbnailMoverWords::LOAD_ANYWAY(), /*cancelIsDefault=*/false))
    return true;
  MoveBack();
  return false;
}

void ThumbnailHdl::MovedBack() {
  // The grid shows what is in the input folder again: an image that stayed in
  // the hot folder cannot be sorted from here.
  const QByteArray folder = InputFolder();
  // A grid of the folder as it was loaded (an incomplete one, loaded anyway)
  // knows nothing of the images that came back into it: sorted so, a photo
  // would join the card before its own. It is made anew from the folder.
  if (mGridShowsFolder && !folder.isEmpty() && FolderHasUnknownImages(folder)) {
    ReloadFolder(folder);
    return;
  }
  if (!folder.isEmpty()) {
    const auto there = [&](const std::shared_ptr<Thumbnail>& t) {
      struct stat st {};
      return ::stat(FileNames::Join(folder, t->mFname).constData(), &st) == 0;
    };
    bool changed = false;
    // Images that a later try brought back take their places again: right
    // after the record they followed (or after the one that one followed).
    for (auto it = mAwayThumbs.begin(); it != mAwayThumbs.end();) {
      if (!there(it->record)) {
        ++it;
        continue;
      }
      auto at = mThumbs.begin();
      for (std::shared_ptr<Thumbnail> prev = it->after; prev; prev = AwayPredecessor(prev)) {
        if (auto found = std::find(mThumbs.begin(), mThumbs.end(), prev); found != mThumbs.end()) {
          at = found + 1;
          break;
        }
      }
      mThumbs.insert(at, it->record);
      it = mAwayThumbs.erase(it);
      changed = true;
    }
    std::shared_ptr<Thumbnail> previous;
    for (auto it = mThumbs.begin(); it != mThumbs.end();) {
      if (there(*it)) {
        previous = *it;
        ++it;
        continue;
      }
      mAwayThumbs.push_back({*it, previous});
      previous = *it;
      it = mThumbs.erase(it);
      changed = true;
    }
    if (changed) DeselectAll();
  }
  mGridShowsFolder = true;
  const bool any = !mThumbs.empty();
  // Images still in the hot folder would leave gaps in their groups (a card
  // among them files its photos under the card before): no sort of this
  // grid until they are back, or the photographer leaves them there.
  mSortHeld = mMover->Pending();
  Publish({Command::Sort});
  if (TheApp::ServerConfigured()) Publish({Command::Validate});
  RefreshMoveBack();
  Publish({Command::UndoRemove});
  PlaceThumbnails();
  if (myThumbspane) {
    myThumbspane->AdjustScrollBars();
    myThumbspane->MyInvalidate(false);
  }
}

// ---------------------------------------------------------------- layout

void ThumbnailHdl::PlaceThumbnails() {
  const int32_t cw = myThumbspane ? myThumbspane->GetCanvasWidth() : 0;
  const ThumbPainter::Style& style = mPainter->CurrentStyle();
  const double cs = style.colSpace;
  const double rs = style.rowSpace;
  const double hh = style.headlineHeight;
  const int32_t W = mPainter->ThumbWidth();
  const int32_t H = mPainter->ThumbHeight();
  int32_t c = 0, r = 0, g = 0;
  bool p = false;
  bool first = true;
  for (auto& t : mThumbs) {
    int32_t x = Whole((c + 1) * cs) + c * W;
    const bool hasCode = !t->mQrCode.isEmpty();
    if (mStructuredView) {
      // An unread card, and an image whose card may be in the hot folder,
      // always start a group of their own: their images must not look as if
      // they belonged to the card before them.
      if ((hasCode && !p) || t->StartsOwnGroup()) {
        x = Whole(cs);
        ++g;
        c = 0;
        if (!first) ++r;
      }
      p = hasCode;
    }
    if (cw < x + W) {
      x = Whole(cs);
      c = 0;
      ++r;
    }
    const int32_t y = Whole(g * hh + r * rs) + r * H;
    t->Left = x;
    t->Top = y;
    ++c;
    first = false;
  }
}

int32_t ThumbnailHdl::RowsMaxHeight() const {
  if (mThumbs.empty()) return 0;
  int32_t maxTop = std::numeric_limits<int32_t>::min();
  for (const auto& t : mThumbs) maxTop = std::max(maxTop, t->Top);
  return maxTop + mThumbs.front()->Height;
}

int32_t ThumbnailHdl::SelectThumb(int32_t x, int32_t y) const {
  for (size_t i = 0; i < mThumbs.size(); ++i) {
    const auto& t = mThumbs[i];
    if (t->Left <= x && x <= t->Left + t->Width && t->Top <= y && y <= t->Top + t->Height)
      return static_cast<int32_t>(i);
  }
  return -1;
}

void ThumbnailHdl::FindNearestThumb(const ThumbsCanvas* canvas, int32_t x, int32_t y,
                                    int32_t& index, bool& behind) const {
  index = -1;
  behind = false;
  if (!canvas) return;
  const int32_t vl = -canvas->ScrollX();
  const int32_t vt = -canvas->ScrollY();
  const int32_t vw = canvas->width();
  const int32_t vh = canvas->height();
  double best = 0;
  for (size_t i = 0; i < mThumbs.size(); ++i) {
    const auto& t = mThumbs[i];
    if (t->Left < vl || t->Top < vt || t->Left + t->Width > vl + vw || t->Top + t->Height > vt + vh)
      continue;
    const double dx = x - (t->Left + t->Width / 2);
    const double dy = y - (t->Top + t->Height / 2);
    const double d = std::sqrt(dx * dx + dy * dy);
    if (index < 0 || d < best) {
      index = static_cast<int32_t>(i);
      best = d;
    }
  }
  if (index > 0) {
    const auto& t = mThumbs[static_cast<size_t>(index)];
    auto next = Thumb(index + 1);
    if ((!next || next->IsCard()) && t->Left + t->Width / 2.0 < x) behind = true;
  }
}

QRect ThumbnailHdl::FrontSpacer(int32_t index, bool behind) const {
  auto t = Thumb(index);
  if (!t) return QRect();
  const int32_t cs = Whole(mPainter->CurrentStyle().colSpace);
  if (behind) return QRect(t->Left + t->Width, t->Top, cs, t->Height);
  return QRect(t->Left - cs, t->Top, cs, t->Height);
}

void ThumbnailHdl::MoveSelectedTo(int32_t pos) {
  const int32_t s = mSelectedThumb;
  auto copy = CloneSelected();
  if (!copy) return;
  copy->Selected = true;
  mThumbs.insert(mThumbs.begin() + pos, copy);
  if (pos <= s) {
    mThumbs.erase(mThumbs.begin() + s + 1);
    SetSelected(pos);
  } else {
    mThumbs.erase(mThumbs.begin() + s);
    SetSelected(pos - 1);
  }
  PlaceThumbnails();
}

void ThumbnailHdl::InsertBefore(int32_t a) {
  if (mSelectedThumb < 0 || a == mSelectedThumb || !Thumb(a)) return;
  MoveSelectedTo(a);
}

void ThumbnailHdl::InsertBehind(int32_t a) {
  if (mSelectedThumb < 0 || a == mSelectedThumb || !Thumb(a)) return;
  MoveSelectedTo(a + 1);
}

void ThumbnailHdl::DrawThumbnails(QPainter& g) {
  if (mThumbs.empty()) return;
  bool continuing = false;
  QString headline;
  QColor colour(0, 0, 0);
  mPainter->BeginPaint();
  mPainter->StartCellsAt(mThumbs.front()->Left, mThumbs.front()->Top);
  for (const auto& t : mThumbs) {
    if (mStructuredView) {
      BuildHeadline(*mQrCodeHdl, t, continuing, headline, colour);
      continuing = !t->mQrCode.isEmpty();
      if (t->mCardAway && t->mQrCode.isEmpty() && !t->IsUnreadCard()) {
        headline = GeneralWords::CARD_IN_HOT_FOLDER();
        colour = QrCodeHdl::RedBand();
      }
    }
    mPainter->DrawThumb(g, *t, false, headline, colour);
  }
  int32_t xOff = 0, yOff = 0;
  if (myThumbspane) myThumbspane->GetScrollOffsets(xOff, yOff);
  mPainter->DrawBGRest(g, *mThumbs.back(), xOff, yOff);
  mPainter->EndPaint();
}

QSize ThumbnailHdl::LoadCellSize() const {
  return mPainter ? QSize(mPainter->ThumbWidth(), mPainter->ThumbHeight()) : QSize();
}

void ThumbnailHdl::AppendLoaded(const QByteArray& fileName, const QImage& pic, const QString& code, QSize cell,
                                bool cardUnread) {
  auto t = std::make_shared<Thumbnail>(cell.width(), cell.height());
  t->Caption = FileNames::Display(fileName);
  t->mFname = fileName;
  t->mPic = pic;
  t->mQrCode = code;
  t->mCardUnread = cardUnread;
  mThumbs.push_back(std::move(t));
}
