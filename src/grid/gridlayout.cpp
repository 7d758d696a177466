/*
 * Computes one rectangle per record and answers position questions from the stored rectangles.
 * Place walks the records once in display order, filling rows from left to right; the lookups then
 * read mCells by index. Their answers are therefore only as fresh as the last Place, and a changed
 * preference shows in the cells only after another one.
 */
#include "grid/gridlayout.h"

#include "grid/gridfonts.h"
#include "grid/gridmodel.h"
#include "base/globals.h"
#include "base/numbers.h"
#include "base/prefkeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
double PrefNumber(const char* key) { return Val(SysPref(QString::fromLatin1(key))); }
}  // namespace

int32_t GridLayout::CellWidth() { return Whole(PrefNumber(PrefKey::kThumbSize)); }

int32_t GridLayout::CellHeight() {
  // The font height must have been measured on the UI thread before a worker calls this; until
  // then the number added is the negative mark for "not measured".
  return Whole(PrefNumber(PrefKey::kThumbSize) + PrefNumber(PrefKey::kThumbImagePadding)) + GridSmallFontHeight();
}

GridLayout::Metrics GridLayout::ReadMetrics() {
  Metrics l;
  l.cellWidth = CellWidth();
  l.cellHeight = CellHeight();
  l.colSpace = PrefNumber(PrefKey::kColSpace);
  l.rowSpace = PrefNumber(PrefKey::kRowSpace);
  l.headlineHeight = PrefNumber(PrefKey::kHeadlineHeight);
  return l;
}

void GridLayout::Place(const GridModel& model, int32_t width) {
  const auto& thumbs = model.Thumbs();
  mCells.assign(thumbs.size(), QRect());
  const Metrics l = ReadMetrics();
  const double cs = l.colSpace;
  const double rs = l.rowSpace;
  const double hh = l.headlineHeight;
  const int32_t W = l.cellWidth;
  const int32_t H = l.cellHeight;
  // c is the column, r the row over all groups, g the number of bands so far, and p tells whether
  // the record before had a code.
  int32_t c = 0, r = 0, g = 0;
  bool p = false;
  bool first = true;
  for (size_t i = 0; i < thumbs.size(); ++i) {
    const Thumbnail& t = *thumbs[i];
    int32_t x = Whole((c + 1) * cs) + c * W;
    const bool hasCode = !t.mQrCode.isEmpty();
    if (model.StructuredView()) {
      // An unread card, and an image whose card may be in the hot folder,
      // always start a group of their own: their images must not look as if
      // they belonged to the card before them.
      if ((hasCode && !p) || t.StartsOwnGroup()) {
        x = Whole(cs);
        // Of several coded records in a row only the first opens a group. The very first record
        // counts its band too but stays in row 0.
        ++g;
        c = 0;
        if (!first) ++r;
      }
      p = hasCode;
    }
    // With a gap of 10 and cells 100 wide, the third cell starts at 230: a width of 330 still
    // holds it, 329 wraps it.
    if (width < x + W) {
      x = Whole(cs);
      c = 0;
      ++r;
    }
    // With bands of 20, row gaps of 5 and cells 120 high, row 1 in the second group lies at 40 + 5
    // + 120 = 165. Bands and gaps are summed before conversion, so fractions do not add up row by
    // row.
    const int32_t y = Whole(g * hh + r * rs) + r * H;
    mCells[i] = QRect(x, y, t.Width, t.Height);
    ++c;
    first = false;
  }
}

void GridLayout::AppendUnplaced(const GridModel& model) {
  const auto& thumbs = model.Thumbs();
  while (mCells.size() < thumbs.size()) {
    const Thumbnail& t = *thumbs[mCells.size()];
    mCells.push_back(QRect(0, 0, t.Width, t.Height));
  }
}

QRect GridLayout::Cell(int32_t row) const {
  if (row < 0 || row >= static_cast<int32_t>(mCells.size())) return QRect();
  return mCells[static_cast<size_t>(row)];
}

QRect GridLayout::SelectedCell(const GridModel& model) const {
  if (model.SelectedIndex() < 0) return QRect(0, 0, 0, 0);
  const QRect r = Cell(model.SelectedIndex());
  return r.isNull() ? QRect(0, 0, 0, 0) : r;
}

int32_t GridLayout::RowsMaxHeight() const {
  if (mCells.empty()) return 0;
  int32_t maxTop = std::numeric_limits<int32_t>::min();
  for (const QRect& c : mCells) maxTop = std::max(maxTop, c.y());
  // The first cell's height stands in for the lowest one's, which relies on cells of equal height.
  return maxTop + mCells.front().height();
}

int32_t GridLayout::HitTest(int32_t x, int32_t y) const {
  for (size_t i = 0; i < mCells.size(); ++i) {
    const QRect& c = mCells[i];
    // Both edges count: a cell at 10, 100 wide, takes 10 to 110. Where cells touch, the earlier
    // one wins.
    if (c.x() <= x && x <= c.x() + c.width() && c.y() <= y && y <= c.y() + c.height())
      return static_cast<int32_t>(i);
  }
  return -1;
}

GridLayout::DropTarget GridLayout::FindDropTarget(const GridModel& model, const QRect& visible, int32_t x,
                                                  int32_t y) const {
  int32_t index = -1;
  bool behind = false;
  const int32_t vl = visible.x();
  const int32_t vt = visible.y();
  const int32_t vw = visible.width();
  const int32_t vh = visible.height();
  double best = 0;
  for (size_t i = 0; i < mCells.size(); ++i) {
    const QRect& t = mCells[i];
    if (t.x() < vl || t.y() < vt || t.x() + t.width() > vl + vw || t.y() + t.height() > vt + vh) continue;
    const double dx = x - (t.x() + t.width() / 2);
    const double dy = y - (t.y() + t.height() / 2);
    const double d = std::sqrt(dx * dx + dy * dy);
    // The strict comparison gives a tie to the earlier record.
    if (index < 0 || d < best) {
      index = static_cast<int32_t>(i);
      best = d;
    }
  }
  if (index > 0) {
    const QRect& t = mCells[static_cast<size_t>(index)];
    auto next = model.Thumb(index + 1);
    // Elsewhere, behind this record is the same place as in front of the next, so only the end of
    // the list or a following card needs the distinction.
    if ((!next || next->IsCard()) && t.x() + t.width() / 2.0 < x) behind = true;
  }
  return {index, behind};
}

QRect GridLayout::FrontSpacer(int32_t index, bool behind) const {
  const QRect t = Cell(index);
  if (t.isNull()) return QRect();
  const int32_t cs = Whole(PrefNumber(PrefKey::kColSpace));
  if (behind) return QRect(t.x() + t.width(), t.y(), cs, t.height());
  return QRect(t.x() - cs, t.y(), cs, t.height());
}
