#include "grid/gridmodel.h"

#include "grid/gridfonts.h"
#include "base/globals.h"
#include "base/numbers.h"
#include "base/prefkeys.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
double PrefNumber(const char* key) { return Val(SysPref(QString::fromLatin1(key))); }
}  // namespace

GridModel::GridModel(QObject* parent) : QObject(parent) {}

GridModel::~GridModel() = default;

int32_t GridModel::CellWidth() { return Whole(PrefNumber(PrefKey::kThumbSize)); }

int32_t GridModel::CellHeight() {
  return Whole(PrefNumber(PrefKey::kThumbSize) + PrefNumber(PrefKey::kThumbImagePadding)) + GridSmallFontHeight();
}

GridModel::Layout GridModel::ReadLayout() {
  Layout l;
  l.cellWidth = CellWidth();
  l.cellHeight = CellHeight();
  l.colSpace = PrefNumber(PrefKey::kColSpace);
  l.rowSpace = PrefNumber(PrefKey::kRowSpace);
  l.headlineHeight = PrefNumber(PrefKey::kHeadlineHeight);
  return l;
}

// ---------------------------------------------------------------- records

std::shared_ptr<Thumbnail> GridModel::Thumb(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(mThumbs.size())) return nullptr;
  return mThumbs[static_cast<size_t>(index)];
}

void GridModel::AddThumb(std::shared_ptr<Thumbnail> t) { mThumbs.push_back(std::move(t)); }

bool GridModel::ThumbsAvailable() const { return !mThumbs.empty() || !mRemovedThumbs.empty(); }

QString GridModel::ValidationCodesCsv() const {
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
  t->Selected = true;
  mSelectedThumb = index;
  mLastSelected = index;
  emit selectionChanged();
}

void GridModel::DeselectAll() {
  for (auto& t : mThumbs) t->Selected = false;
  mSelectedThumb = -1;
  mLastSelected = -1;
  emit selectionChanged();
}

bool GridModel::SelectNextPrevious(bool previous) {
  if (mThumbs.empty()) return false;
  const int32_t last = static_cast<int32_t>(mThumbs.size()) - 1;
  int32_t i = mSelectedThumb < 0 ? 0 : (previous ? mSelectedThumb - 1 : mSelectedThumb + 1);
  if (i < 0) i = 0;
  if (i > last) i = last;
  DeselectAll();
  SetSelected(i);
  return true;
}

std::shared_ptr<Thumbnail> GridModel::CloneSelected() const {
  auto t = Thumb(mSelectedThumb);
  return t ? t->Clone() : nullptr;
}

QRect GridModel::GetSelThumbRect() const {
  auto t = Thumb(mSelectedThumb);
  if (!t) return QRect(0, 0, 0, 0);
  return QRect(t->Left, t->Top, t->Width, t->Height);
}

// ---------------------------------------------------------------- remove and undo

bool GridModel::RemoveSelected() {
  if (mSelectedThumb < 0) return false;
  auto t = Thumb(mSelectedThumb);
  if (!t) return false;
  const int32_t index = mSelectedThumb;
  mRemovedThumbs.push_back(t);
  mRemovedIndices.push_back(index);
  mThumbs.erase(mThumbs.begin() + index);
  DeselectAll();
  if (!mThumbs.empty()) {
    const int32_t last = static_cast<int32_t>(mThumbs.size()) - 1;
    SetSelected(index > last ? last : index);
    PlaceThumbnails();
  }
  return true;
}

bool GridModel::UndoRemove() {
  if (mRemovedThumbs.empty()) return false;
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
  emit cleared();
}

// ---------------------------------------------------------------- what the grid shows

void GridModel::SetMoveBackOffered(bool on, int images) {
  mMoveBackOffered = on;
  emit moveBackCountChanged(on ? images : 0);
}

std::shared_ptr<Thumbnail> GridModel::AwayPredecessor(const std::shared_ptr<Thumbnail>& t) const {
  for (const Away& a : mAwayThumbs)
    if (a.record == t) return a.after;
  return nullptr;
}

bool GridModel::ApplyMoveBack(const QSet<QByteArray>& back, const QSet<QByteArray>& out) {
  bool changed = false;
  // Images that a later try brought back take their places again: right
  // after the record they followed (or after the one that one followed).
  for (auto it = mAwayThumbs.begin(); it != mAwayThumbs.end();) {
    if (!back.contains(it->record->mFname)) {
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
    if (!out.contains((*it)->mFname)) {
      previous = *it;
      ++it;
      continue;
    }
    mAwayThumbs.push_back({*it, previous});
    previous = *it;
    it = mThumbs.erase(it);
    changed = true;
  }
  return changed;
}

// ---------------------------------------------------------------- layout

void GridModel::PlaceThumbnails() {
  const int32_t cw = mCanvasWidth ? mCanvasWidth() : 0;
  const Layout l = ReadLayout();
  const double cs = l.colSpace;
  const double rs = l.rowSpace;
  const double hh = l.headlineHeight;
  const int32_t W = l.cellWidth;
  const int32_t H = l.cellHeight;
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

int32_t GridModel::RowsMaxHeight() const {
  if (mThumbs.empty()) return 0;
  int32_t maxTop = std::numeric_limits<int32_t>::min();
  for (const auto& t : mThumbs) maxTop = std::max(maxTop, t->Top);
  return maxTop + mThumbs.front()->Height;
}

int32_t GridModel::SelectThumb(int32_t x, int32_t y) const {
  for (size_t i = 0; i < mThumbs.size(); ++i) {
    const auto& t = mThumbs[i];
    if (t->Left <= x && x <= t->Left + t->Width && t->Top <= y && y <= t->Top + t->Height)
      return static_cast<int32_t>(i);
  }
  return -1;
}

GridModel::DropTarget GridModel::FindNearestThumb(const QRect& visible, int32_t x, int32_t y) const {
  int32_t index = -1;
  bool behind = false;
  const int32_t vl = visible.x();
  const int32_t vt = visible.y();
  const int32_t vw = visible.width();
  const int32_t vh = visible.height();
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
  return {index, behind};
}

QRect GridModel::FrontSpacer(int32_t index, bool behind) const {
  auto t = Thumb(index);
  if (!t) return QRect();
  const int32_t cs = Whole(PrefNumber(PrefKey::kColSpace));
  if (behind) return QRect(t->Left + t->Width, t->Top, cs, t->Height);
  return QRect(t->Left - cs, t->Top, cs, t->Height);
}

void GridModel::MoveSelectedTo(int32_t pos) {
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

void GridModel::InsertBefore(int32_t a) {
  if (mSelectedThumb < 0 || a == mSelectedThumb || !Thumb(a)) return;
  MoveSelectedTo(a);
}

void GridModel::InsertBehind(int32_t a) {
  if (mSelectedThumb < 0 || a == mSelectedThumb || !Thumb(a)) return;
  MoveSelectedTo(a + 1);
}
