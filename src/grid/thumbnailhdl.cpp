#include "grid/thumbnailhdl.h"
#include "validation/ui/coderequests.h"

#include "grid/gridfonts.h"
#include "grid/gridlayout.h"
#include "base/filenames.h"
#include "imaging/thumbcreatoriterator.h"
#include "imaging/thumbnailcreator.h"
#include "imaging/ui/loadchoices.h"
#include "grid/gridhost.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/natsorter.h"
#include "base/numbers.h"
#include "imaging/jobview.h"
#include "base/seams.h"
#include "sorting/sortedrecord.h"
#include "sorting/thumbnailmover.h"
#include "sorting/thumbnailmoverwords.h"
#include "sorting/ui/moveqwin.h"
#include "grid/thumbfacts.h"
#include "validation/qrcodehdl.h"

#include <QFile>

#include <QHash>
#include <QSet>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

ThumbnailHdl::ThumbnailHdl()
    : mCreator(std::make_shared<Joined<ThumbnailCreator>>()),
      mQrCodeHdl(std::make_shared<QrCodeHdl>()),
      mMover(std::make_unique<Joined<ThumbnailMover>>()) {
  mMover->SetOnMovedBack([this](const MoveBackResult& result) { MovedBack(result); });
  mMover->SetOnSorted([this] { RefreshMoveBack(); });
  mMover->SetQrTooQuestion(&MoveQWin::Ask);
  // A sort that begins takes the grid's commands; a move back that could not
  // begin, stopped or ended leaves the way back as the journal says.
  mMover->SetOnWayBack([this](ThumbnailMover::WayBack w) {
    if (w == ThumbnailMover::WayBack::SortBegun)
      FactsChanged();
    else
      RefreshMoveBack();
  });
  mCreator->SetBeforeLoad([this](const QByteArray& folder) { return LoadDespitePendingSort(folder); });
  mCreator->SetFolderChooser(&ChooseLoadFolder);
  SetCreator(mCreator);
  // Whatever selects or deselects a record, the commands that need a selection follow.
  QObject::connect(&mModel, &GridModel::selectionChanged, &mModel, [this] { FactsChanged(); });
}

ThumbnailHdl::~ThumbnailHdl() = default;

CommandFacts ThumbnailHdl::FactsNow() const {
  CommandFacts s;
  s.records = !mModel.Thumbs().empty();
  s.selection = mModel.Thumb(mModel.SelectedIndex()) != nullptr;
  s.undo = !mModel.RemovedThumbs().empty();
  s.loaded = mModel.Loaded();
  s.gridShowsFolder = mModel.GridShowsFolder();
  s.gridAway = GridAway();
  s.loading = mCreator && mCreator->LoadUnderWay();
  s.sorting = mMover && mMover->IsRunning() && !mMover->MovingBack();
  s.movingBack = mMover && mMover->MovingBack();
  s.sortHeld = mModel.SortHeld();
  s.moveBackOffered = mModel.MoveBackOffered();
  s.imagesOut = mImagesOut;
  return s;
}

void ThumbnailHdl::FactsChanged() {
  if (mOnFactsChanged) mOnFactsChanged();
}

void ThumbnailHdl::SetCreator(std::shared_ptr<ThumbnailCreator> creator) {
  mCreator = std::move(creator);
  // The loader's start and end change what the commands may do.
  if (mCreator) mCreator->SetOnLoadChanged([this] { FactsChanged(); });
  // The load's failures are shown by the application's job windows.
  if (mCreator) mCreator->SetTeller(&JobViews::Tell);
}

bool ThumbnailHdl::GridAway() const { return !mModel.GridShowsFolder() && mModel.MoveBackOffered(); }

QByteArray ThumbnailHdl::InputFolder() const { return mCreator ? mCreator->InputFolder() : QByteArray(); }

ZoomWindow* ThumbnailHdl::GetZoomWindow() const {
  // The application's enlarged view is the one; the controller's own binding serves without an application.
  if (GridHost* host = Grid::Host(); host && host->EnlargedView()) return host->EnlargedView();
  return mZoomWindow;
}

// ---------------------------------------------------------------- selection

void ThumbnailHdl::SelectNextPrevious(bool previous) {
  // The keys find no image on a grid that is away: its images are in the hot folder.
  if (GridAway()) return;
  if (mModel.SelectNextPrevious(previous)) ShowZoom();
}

QString ThumbnailHdl::GetSelectedQR() const {
  auto t = mModel.Thumb(mModel.SelectedIndex());
  return t ? t->mQrCode : QString();
}

void ThumbnailHdl::SetSelectedQR(const QString& code) {
  const int32_t row = mModel.SelectedIndex();
  auto t = mModel.Thumb(row);
  if (!t || GridAway()) return;
  mModel.SetCode(row, code);
  // With server records at hand the card shows at once whether its new code is known.
  if (mQrCodeHdl->Qualifyable()) mModel.SetFacts(row, QualifiedFacts(*mQrCodeHdl, *t));
  ShowZoom();
}

void ThumbnailHdl::MoveSelected(int32_t target, bool behind) {
  if (behind)
    mModel.InsertBehind(target);
  else
    mModel.InsertBefore(target);
}

bool ThumbnailHdl::Scroll2Selected() { return mScrollToSelected ? mScrollToSelected() : false; }

void ThumbnailHdl::ShowZoom() {
  auto t = mModel.Thumb(mModel.SelectedIndex());
  if (!t) return;
  // The application makes (and keeps) its enlarged view where there is none.
  if (!GetZoomWindow())
    if (GridHost* host = Grid::Host()) host->EnlargedViewWanted(this);
  // Without an input folder there is nothing to read: the view comes up
  // empty. So it does for a file that can't be decoded: read again, it would
  // only fail again, with a box at every selection.
  mModel.RequestZoom(t->mUnreadable ? QByteArray() : InputFolder(), t->mFname);
}

// ---------------------------------------------------------------- remove and undo

void ThumbnailHdl::RemoveSelected() {
  if (GridAway() || !mModel.RemoveSelected()) return;
  FactsChanged();
  ShowZoom();
}

void ThumbnailHdl::UndoRemove() {
  if (GridAway() || !mModel.UndoRemove()) return;
  FactsChanged();
  ShowZoom();
}

// ---------------------------------------------------------------- loading

void ThumbnailHdl::Clear() {
  mModel.Clear();
  FactsChanged();
  // A sort that is not moved back whole stays reachable; the last one that
  // ended normally is given up as before.
  RefreshMoveBack(/*onlyPending=*/true);
}

void ThumbnailHdl::LoadThumbs() {
  Clear();
  // The cell height needs the font measured here, before the loading job asks from its worker.
  (void)GridSmallFontHeight();
  if (mCreator) mCreator->CreateAll(this);
}

void ThumbnailHdl::ThumbsLoaded() {
  mModel.ShowLoadedFolder();
  const int away = MarkCardsAway();
  FactsChanged();
  mModel.RequestZoomShown();
  // The grid comes to the front with the keyboard focus, even where the
  // enlarged view overlaps it, so the arrow keys and shortcuts reach it.
  if (GridHost* host = Grid::Host()) host->RaiseMain();
  if (away > 0)
    JobViews::Tell(Counted(away, ThumbnailMoverWords::LOADED_AWAY_ONE(), ThumbnailMoverWords::LOADED_AWAY_MANY())
                       .arg(FileNames::Display(mMover->JournalHot())),
                   JobViews::Box::Note);
}

int ThumbnailHdl::MarkCardsAway() {
  const auto& thumbs = mModel.Thumbs();
  std::vector<GridModel::Marks> marks(thumbs.size());
  mAwayCards.clear();
  mCardsAwayMovable = false;
  QHash<QByteArray, size_t> present;  // name -> row
  for (size_t i = 0; i < thumbs.size(); ++i) present.insert(thumbs[i]->mFname, i);
  // Images of a sort that did not end (or did not come back whole): which of
  // them was a card the journal does not say, so each one out may be the
  // card of the images after it.
  QSet<QByteArray> pending;
  if (mMover->Pending() && SortedRecord::SameFolder(InputFolder(), mMover->JournalInput()))
    for (const JournalEntry& e : mMover->Journal())
      if (!e.restored && !present.contains(e.inputName)) pending.insert(e.inputName);
  // Images any earlier sort of this folder took away: the cards on either
  // side of one were not photographed one right after the other.
  QSet<QByteArray> sorted = InputFolder().isEmpty() ? QSet<QByteArray>() : mMover->SortedOutOf(InputFolder());
  for (auto it = sorted.begin(); it != sorted.end();) it = present.contains(*it) ? sorted.erase(it) : ++it;
  sorted.unite(pending);
  if (sorted.isEmpty()) {
    mModel.SetMarks(marks);
    return 0;
  }
  QList<QByteArray> names = present.keys() + QList<QByteArray>(sorted.begin(), sorted.end());
  natsorter().sort(names);
  bool afterOut = false, afterPending = false;
  QByteArray lastPending;
  for (const QByteArray& n : std::as_const(names)) {
    if (sorted.contains(n)) {
      afterOut = true;
      afterPending = afterPending || pending.contains(n);
      if (pending.contains(n)) lastPending = n;
      continue;
    }
    GridModel::Marks& m = marks[present.value(n)];
    m.cardAway = afterPending;
    m.afterSorted = afterOut;
    if (afterPending) mAwayCards.insert(lastPending);
    afterOut = afterPending = false;
  }
  mModel.SetMarks(marks);
  RefreshCardsAway();
  const std::vector<StayReason> stays = StayingRecords(SortRecordsFrom(&thumbs)());
  return int(std::count(stays.begin(), stays.end(), StayReason::CardAway));
}

bool ThumbnailHdl::FolderHasUnknownImages(const QByteArray& folder) const {
  const QSet<QByteArray> known = mModel.KnownNames();
  const auto unknown = FileNames::RegularFiles(folder, [&known](const QByteArray& name) {
    return !known.contains(name) && !ThumbnailCreator::FileTypeOf(FileNames::Display(name)).isEmpty();
  });
  return unknown && !unknown->isEmpty();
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

bool ThumbnailHdl::QualifyThumbnails() {
  const QString csv = mModel.ValidationCodesCsv();
  if (csv.isEmpty()) {
    mQrCodeHdl->Init(true);
    return true;
  }
  // A request given up changes nothing: the records of the last validation stay.
  if (FetchCodeRecords(*mQrCodeHdl, csv.split(QLatin1Char('|'))) == WaitOutcome::GivenUp) return false;
  // Otherwise, whatever the outcome: after a failure no records are held and every code becomes unknown.
  mModel.SetAllFacts(QualifiedFacts(*mQrCodeHdl, mModel.Thumbs()));
  return true;
}

ValidationReport ThumbnailHdl::BuildValidationReport() const {
  return mQrCodeHdl->BuildValidationReport(FactsOf(mModel.Thumbs()));
}

// ---------------------------------------------------------------- inserting, sorting

void ThumbnailHdl::InsertQRThumbnail(const QString& code) {
  // A card written beside a grid that is away would join no shoot the photographer sees.
  if (mModel.Thumbs().empty() || !mCreator || GridAway()) return;
  const int32_t p = mModel.SelectedIndex();
  // The card goes before the selected image (the first with none); its file
  // is named to stand there in the folder too.
  const auto target = mModel.Thumb(p < 0 ? 0 : p);
  if (const Result<void> inserted = mCreator->AppendNewQRImage(code, target ? target->mFname : QByteArray());
      !inserted) {
    ErrMsgBox(inserted.error());
    return;
  }
  const int32_t card = static_cast<int32_t>(mModel.Thumbs().size()) - 1;
  if (mQrCodeHdl->Qualifyable()) mModel.SetFacts(card, QualifiedFacts(*mQrCodeHdl, *mModel.Thumb(card)));
  // Its name puts it right before that image in the folder, so it takes that
  // image's place after a gap an earlier sort left.
  if (target && target->mAfterSorted) mModel.HandOverAfterSorted(card, p < 0 ? 0 : p);
  mModel.DeselectAll();
  mModel.SetSelected(static_cast<int32_t>(mModel.Thumbs().size()) - 1);
  mModel.InsertBefore(p < 0 ? 0 : p);
  ShowZoom();
}

bool ThumbnailHdl::JobRunning() const {
  const bool loading = mCreator && mCreator->Loading();
  return loading || (mMover && mMover->IsRunning());
}

bool ThumbnailHdl::SortDespiteUnreadCards() const {
  const std::vector<SortRecord> records = SortRecordsFrom(&mModel.Thumbs())();
  const std::vector<StayReason> stays = StayingRecords(records);
  int cards = 0, unreadable = 0, images = 0;
  for (size_t k = 0; k < records.size(); ++k) {
    if (stays[k] != StayReason::CardUnread && stays[k] != StayReason::Unreadable) continue;
    ++images;
    if (records[k].unreadable)
      ++unreadable;
    else if (records[k].cardUnread)
      ++cards;
  }
  if (cards == 0 && unreadable == 0) return true;
  QString question;
  if (cards > 0)
    question += Counted(cards, GeneralWords::ASK_UNREAD_CARD(), GeneralWords::ASK_UNREAD_CARDS()) + QLatin1Char(' ');
  if (unreadable > 0)
    question += Counted(unreadable, GeneralWords::ASK_UNREADABLE_ONE(), GeneralWords::ASK_UNREADABLE_MANY()) +
                QLatin1Char(' ');
  question += (unreadable > 0 ? Counted(images, GeneralWords::UNREADABLE_STAYS_ONE(), GeneralWords::UNREADABLE_STAY_MANY())
                              : Counted(images, GeneralWords::UNREAD_STAYS_ONE(),
                                      cards == 1 ? GeneralWords::UNREAD_STAY_MANY_ONE_CARD()
                                                 : GeneralWords::UNREAD_STAY_MANY())) +
              QLatin1Char(' ') + GeneralWords::UNREAD_TYPE_CODE();
  return Seams::ui().askChoice(question, QString(), GeneralWords::SORT_THE_REST(), ThumbnailMoverWords::CANCEL(),
                               /*cancelIsDefault=*/true);
}

void ThumbnailHdl::DoSort() {
  if (mModel.Thumbs().empty()) return;
  // Files are moved only while nothing else works on them.
  if (JobRunning()) return;
  if (!SortDespiteUnreadCards()) return;
  mModel.DeselectAll();
  mMover->Init(SortRecordsFrom(&mModel.Thumbs()), InputFolder());
  mMover->DoSort();
  // Once a sort has begun, the grid is the shoot it takes away, and nothing
  // works on it while its files move.
  if (mMover->IsRunning()) {
    mModel.GridTakenAway();
    FactsChanged();
  }
}

void ThumbnailHdl::MoveBack() {
  // Also with an empty grid when an earlier run left a journal: it says what goes where.
  if (JobRunning() || (mModel.Thumbs().empty() && mMover->PendingEntries() == 0)) return;
  mMover->Init(SortRecordsFrom(&mModel.Thumbs()), InputFolder());
  mMover->StartMove(true);
  // Nothing works on the grid while its files move; a move back that could
  // not begin leaves everything as it was.
  FactsChanged();
  // Nothing left to move back: the grid returns at once.
  if (!mMover->IsRunning() && mMover->PendingEntries() == 0) MovedBack(MoveBackResult());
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

void ThumbnailHdl::RefreshCardsAway() {
  // Only the sort that took them moves them back: once its way back is given
  // up (a later sort took the journal) there is nothing to move back for them.
  mCardsAwayMovable = false;
  if (mAwayCards.isEmpty() || !mMover->Pending() || !SortedRecord::SameFolder(InputFolder(), mMover->JournalInput()))
    return;
  for (const JournalEntry& e : mMover->Journal())
    if (!e.restored && mAwayCards.contains(e.inputName)) {
      mCardsAwayMovable = true;
      return;
    }
}

void ThumbnailHdl::RefreshMoveBack(bool onlyPending) {
  RefreshCardsAway();
  const int out = mMover->ImagesOut();
  const bool on = out > 0 && (!onlyPending || mMover->Pending());
  mModel.SetMoveBackOffered(on, out);
  // The menu item reaches every sort with images out, also one that ended
  // normally and whose button went with the grid.
  mImagesOut = out > 0;
  FactsChanged();
}

bool ThumbnailHdl::LoadDespitePendingSort(const QByteArray& folder) {
  if (mReloading || !mMover->Pending()) return true;
  if (!SortedRecord::SameFolder(folder, mMover->JournalInput())) return true;
  const QString question = ThumbnailMoverWords::ASK_FOLDER_INCOMPLETE()
                               .arg(mMover->ImagesOut())
                               .arg(FileNames::Display(mMover->JournalHot()), mMover->JournalStartedText());
  if (!Seams::ui().askChoice(question, QString(), ThumbnailMoverWords::MOVE_BACK_FIRST(),
                             ThumbnailMoverWords::LOAD_ANYWAY(), /*cancelIsDefault=*/false))
    return true;
  MoveBack();
  return false;
}

void ThumbnailHdl::MovedBack(const MoveBackResult& result) {
  // The grid shows what is in the input folder again: an image that stayed in
  // the hot folder cannot be sorted from here.
  const QByteArray folder = InputFolder();
  // A grid of the folder as it was loaded (an incomplete one, loaded anyway)
  // knows nothing of the images that came back into it: sorted so, a photo
  // would join the card before its own. It is made anew from the folder.
  if (mModel.GridShowsFolder() && !folder.isEmpty() && FolderHasUnknownImages(folder)) {
    ReloadFolder(folder);
    return;
  }
  // The move back says which images came home and which stayed out.
  if (!folder.isEmpty() && mModel.ApplyMoveBack(result.back, result.out)) mModel.DeselectAll();
  mModel.SetGridShowsFolder(true);
  // Images still in the hot folder would leave gaps in their groups (a card
  // among them files its photos under the card before): no sort of this
  // grid until they are back, or the photographer leaves them there.
  mModel.SetSortHeld(mMover->Pending());
  RefreshMoveBack();
  FactsChanged();
}

// ---------------------------------------------------------------- what a folder load fills

QSize ThumbnailHdl::LoadCellSize() const { return QSize(GridLayout::CellWidth(), GridLayout::CellHeight()); }

void ThumbnailHdl::AppendLoaded(const QByteArray& fileName, const QImage& pic, const QString& code, QSize cell,
                                LoadMark mark) {
  auto t = std::make_shared<Thumbnail>(cell.width(), cell.height());
  t->Caption = FileNames::Display(fileName);
  t->mFname = fileName;
  t->mPic = pic;
  t->mQrCode = code;
  t->mCardUnread = code.isEmpty() && mark != LoadMark::None;
  t->mUnreadable = mark == LoadMark::Unreadable;
  mModel.AddThumb(std::move(t));
}
