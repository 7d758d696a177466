/*
 * Edits the ordered records, their selection and their marks, and emits `changed` once the edit is
 * complete, so a listener can read the new state straight away. Selection has its own signal,
 * which in a removal, an undo or a move comes before `changed`. Removed records and their old
 * indices lie on two parallel stacks that are pushed and popped together. Records taken out by a
 * move back are kept apart and remember the record they followed instead of an index.
 */
#include "grid/gridmodel.h"

#include "grid/thumbfacts.h"

#include <QStringList>

#include <algorithm>

GridModel::GridModel(QObject* parent) : QObject(parent) {}

GridModel::~GridModel() = default;

// ---------------------------------------------------------------- records

ConstThumbnailPtr GridModel::Thumb(int32_t index) const {
  // This also covers -1, so callers can pass the index of an empty selection and get null.
  if (index < 0 || index >= static_cast<int32_t>(mThumbs.size())) return nullptr;
  return mThumbs[static_cast<size_t>(index)];
}

void GridModel::AddThumb(ThumbnailPtr t) {
  // The record must not be null: the walks over the list dereference each one without asking.
  mThumbs.push_back(std::move(t));
  Emit(GridChange::Kind::Appended, {static_cast<int32_t>(mThumbs.size()) - 1});
}

bool GridModel::ThumbsAvailable() const { return !mThumbs.empty() || !mRemovedThumbs.empty(); }

QString GridModel::ValidationCodesCsv() const {
  QStringList codes;
  for (const auto& t : mThumbs) {
    const QString& c = t->mQrCode;
    if (c.isEmpty()) continue;
    // A "|" inside a code would split it into further look-ups on the server.
    if (c.contains(QLatin1Char('|'))) continue;
    // The first spelling is the one sent: codes A1, a1, B2 give "A1|B2".
    if (!codes.contains(c, Qt::CaseInsensitive)) codes << c;
  }
  return codes.join(QLatin1Char('|'));
}

QSet<QByteArray> GridModel::KnownNames() const {
  QSet<QByteArray> known;
  for (const auto* list : {&mThumbs, &mRemovedThumbs})
    for (const auto& t : *list) known.insert(t->mFname);
  for (const Away& a : mAwayThumbs) known.insert(a.record->mFname);
  return known;
}

// ---------------------------------------------------------------- selection

void GridModel::SetSelected(int32_t index) {
  auto t = Thumb(index);
  if (!t) return;
  // The record selected before keeps its flag here, which is why stepping, removing and undoing
  // run DeselectAll first.
  Writable(t).Selected = true;
  mSelectedThumb = index;
  mLastSelected = index;
  emit selectionChanged();
}

void GridModel::DeselectAll() {
  for (const auto& t : mThumbs) Writable(t).Selected = false;
  mSelectedThumb = -1;
  mLastSelected = -1;
  emit selectionChanged();
}

bool GridModel::SelectNextPrevious(bool previous) {
  if (mThumbs.empty()) return false;
  const int32_t last = static_cast<int32_t>(mThumbs.size()) - 1;
  // With nothing selected, both directions lead to the first record. At the ends the selection
  // stays: in a list of five, next from 4 gives 5 and is cut back to 4.
  int32_t i = mSelectedThumb < 0 ? 0 : (previous ? mSelectedThumb - 1 : mSelectedThumb + 1);
  if (i < 0) i = 0;
  if (i > last) i = last;
  DeselectAll();
  SetSelected(i);
  return true;
}

ThumbnailPtr GridModel::CloneSelected() const {
  auto t = Thumb(mSelectedThumb);
  return t ? t->Clone() : nullptr;
}

// ---------------------------------------------------------------- remove and undo

bool GridModel::RemoveSelected() {
  if (mSelectedThumb < 0) return false;
  auto t = Thumb(mSelectedThumb);
  if (!t) return false;
  // Kept in a local because DeselectAll resets mSelectedThumb before the neighbour is chosen.
  const int32_t index = mSelectedThumb;
  mRemovedThumbs.push_back(t);
  mRemovedIndices.push_back(index);
  mThumbs.erase(mThumbs.begin() + index);
  DeselectAll();
  if (!mThumbs.empty()) {
    const int32_t last = static_cast<int32_t>(mThumbs.size()) - 1;
    // The record that moved up into the gap is selected, or the new last one: removing index 2 of
    // three selects 1.
    SetSelected(index > last ? last : index);
  }
  Emit(GridChange::Kind::Removed, {index});
  return true;
}

bool GridModel::UndoRemove() {
  if (mRemovedThumbs.empty()) return false;
  int32_t index = mRemovedIndices.back();
  auto t = mRemovedThumbs.back();
  mRemovedIndices.pop_back();
  mRemovedThumbs.pop_back();
  const int32_t size = static_cast<int32_t>(mThumbs.size());
  // The list may have become shorter since the removal, so the old index can lie past its end.
  if (index > size) index = size;
  if (index < 0) index = 0;
  // The record left with its flag still set, since DeselectAll reaches only records in the list.
  Writable(t).Selected = false;
  mThumbs.insert(mThumbs.begin() + index, t);
  DeselectAll();
  SetSelected(index);
  Emit(GridChange::Kind::Inserted, {index});
  return true;
}

void GridModel::Clear() {
  mThumbs.clear();
  mRemovedIndices.clear();
  mRemovedThumbs.clear();
  mSelectedThumb = -1;
  mLastSelected = -1;
  mLoaded = false;
  mSortHeld = false;
  mAwayThumbs.clear();
  // No selectionChanged is sent here; listeners learn of the lost selection from this signal.
  // Grouping, the folder flag and the move-back offer keep their values.
  Emit(GridChange::Kind::Cleared);
}

// ---------------------------------------------------------------- what is known of the records

void GridModel::SetCode(int32_t row, const QString& code) {
  auto t = Thumb(row);
  if (!t) return;
  Thumbnail& w = Writable(t);
  // A different code must not keep the previous code's customer and gallery:
  // the sorter would file the images under the old customer with the new code.
  if (w.mQrCode.compare(code, Qt::CaseInsensitive) != 0) w.ClearQrCodeData();
  // A code that differs only in case keeps the facts found for it but takes the new spelling.
  w.mQrCode = code;
  // A typed code makes an unread card a card like any other.
  if (!code.isEmpty()) w.mCardUnread = false;
  Emit(GridChange::Kind::Code, {row});
}

void GridModel::SetFacts(int32_t row, const CodeFacts& facts) {
  auto t = Thumb(row);
  if (!t) return;
  WriteFacts(Writable(t), facts);
  Emit(GridChange::Kind::Facts, {row});
}

void GridModel::SetAllFacts(const std::vector<CodeFacts>& facts) {
  QList<int32_t> rows;
  // The shorter list sets the limit: records without an entry stay as they are. One signal names
  // all rows written.
  for (size_t i = 0; i < mThumbs.size() && i < facts.size(); ++i) {
    WriteFacts(Writable(mThumbs[i]), facts[i]);
    rows << static_cast<int32_t>(i);
  }
  Emit(GridChange::Kind::Facts, std::move(rows));
}

void GridModel::SetMarks(const std::vector<Marks>& marks) {
  QList<int32_t> rows;
  for (size_t i = 0; i < mThumbs.size() && i < marks.size(); ++i) {
    Thumbnail& w = Writable(mThumbs[i]);
    w.mCardAway = marks[i].cardAway;
    w.mAfterSorted = marks[i].afterSorted;
    rows << static_cast<int32_t>(i);
  }
  Emit(GridChange::Kind::Marks, std::move(rows));
}

void GridModel::HandOverAfterSorted(int32_t to, int32_t from) {
  auto card = Thumb(to), target = Thumb(from);
  // For one and the same record, the second write below would clear the mark the first had just
  // kept.
  if (!card || !target || card == target) return;
  Writable(card).mAfterSorted = target->mAfterSorted;
  Writable(target).mAfterSorted = false;
  Emit(GridChange::Kind::Marks, {to, from});
}

// ---------------------------------------------------------------- what the grid shows

void GridModel::SetStructuredView(bool on) {
  mStructuredView = on;
  Emit(GridChange::Kind::Shown);
}

void GridModel::SetGridShowsFolder(bool on) {
  mGridShowsFolder = on;
  Emit(GridChange::Kind::Shown);
}

void GridModel::ShowLoadedFolder() {
  // The three flags are set directly so that listeners get one signal and never see a half-changed
  // state.
  mStructuredView = true;
  mGridShowsFolder = true;
  mLoaded = true;
  Emit(GridChange::Kind::Shown);
}

void GridModel::SetMoveBackOffered(bool on, int images) {
  mMoveBackOffered = on;
  emit moveBackCountChanged(on ? images : 0);
}

// Null means either that t is not away or that it had no predecessor; both end the search in
// ApplyMoveBack.
ConstThumbnailPtr GridModel::AwayPredecessor(const ConstThumbnailPtr& t) const {
  for (const Away& a : mAwayThumbs)
    if (a.record == t) return a.after;
  return nullptr;
}

// Returns are handled before departures. Take A B C D with B and C out: B remembers A, and C
// remembers B. If only C comes back, the search goes from the absent B to A and gives A C D; when
// B follows later, it lands behind A again and the order is A B C D.
bool GridModel::ApplyMoveBack(const QSet<QByteArray>& back, const QSet<QByteArray>& out) {
  bool changed = false;
  // Images that a later try brought back take their places again: right
  // after the record they followed (or after the one that one followed).
  for (auto it = mAwayThumbs.begin(); it != mAwayThumbs.end();) {
    if (!back.contains(it->record->mFname)) {
      ++it;
      continue;
    }
    // The front is the fallback, for a record that stood first or whose predecessors are all gone
    // from the list.
    auto at = mThumbs.begin();
    for (ConstThumbnailPtr prev = it->after; prev; prev = AwayPredecessor(prev)) {
      if (auto found = std::find(mThumbs.begin(), mThumbs.end(), prev); found != mThumbs.end()) {
        at = found + 1;
        break;
      }
    }
    mThumbs.insert(at, it->record);
    it = mAwayThumbs.erase(it);
    changed = true;
  }
  ConstThumbnailPtr previous;
  for (auto it = mThumbs.begin(); it != mThumbs.end();) {
    if (!out.contains((*it)->mFname)) {
      previous = *it;
      ++it;
      continue;
    }
    mAwayThumbs.push_back({*it, previous});
    // The record just taken out becomes the predecessor of the next one, which is what links
    // neighbours that leave together into a chain.
    previous = *it;
    it = mThumbs.erase(it);
    changed = true;
  }
  if (changed) Emit(GridChange::Kind::MovedBack);
  return changed;
}

// ---------------------------------------------------------------- order

void GridModel::MoveSelectedTo(int32_t pos) {
  // Inserts a selected copy first and then erases the original, whose index has grown by one if
  // the copy went in before it. Moving B of A B C D E to pos 4 gives A B C D B E, then A C D B E,
  // so B now stands at 3. Pointers to the old record no longer name the one in the list.
  const int32_t s = mSelectedThumb;
  auto copy = CloneSelected();
  if (!copy) return;
  copy->Selected = true;
  mThumbs.insert(mThumbs.begin() + pos, copy);
  const int32_t now = pos <= s ? pos : pos - 1;
  mThumbs.erase(mThumbs.begin() + (pos <= s ? s + 1 : s));
  SetSelected(now);
  Emit(GridChange::Kind::Moved, {s, now});
}

void GridModel::InsertBefore(int32_t a) {
  if (mSelectedThumb < 0 || a == mSelectedThumb || !Thumb(a)) return;
  MoveSelectedTo(a);
}

void GridModel::InsertBehind(int32_t a) {
  if (mSelectedThumb < 0 || a == mSelectedThumb || !Thumb(a)) return;
  // For the last record this is the list's size, which is a valid place to insert at the end.
  MoveSelectedTo(a + 1);
}
