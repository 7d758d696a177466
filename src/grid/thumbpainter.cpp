/*
 * Draws the grid's records as cells and works out the coloured band above each group.
 * DrawThumbnails walks the records in order: NextBand carries the band's text and colour from one
 * record to the next, and DrawThumb paints a cell in layers. Two things are shared on the way: the
 * style, which the outermost BeginPaint reads and which holds until its EndPaint, and the position
 * of the last cell drawn, from which DrawBGRest fills the rest of a row. Headlines takes the same
 * walk through NextBand without painting, so its texts match the bands.
 */
#include "grid/thumbpainter.h"
#include "grid/thumbfacts.h"
#include "base/prefkeys.h"

#include "grid/gridfonts.h"
#include "grid/gridlayout.h"
#include "grid/gridmodel.h"
#include "grid/thumbnailhdl.h"
#include "base/generalwords.h"
#include "validation/qrcodehdl.h"
#include "base/globals.h"
#include "base/numbers.h"
#include "base/utilfuncs.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>

#include <cmath>

namespace {

double PrefNumber(const char* key) { return Val(SysPref(QString::fromLatin1(key))); }
}  // namespace

// Reads the letter limit anew at each call; DrawThumbFName passes the style's limit to the other
// overload instead, so one paint keeps to one value.
QString ThumbPainter::CaptionText(const QString& caption) {
  return CaptionText(caption, Whole(PrefNumber(PrefKey::kFnameMaxLetters)));
}

QString ThumbPainter::CaptionText(const QString& caption, int32_t maxLetters) {
  return OnlyNnoExt(caption, maxLetters, false);
}

int32_t ThumbPainter::ThumbWidth() const { return GridLayout::CellWidth(); }

int32_t ThumbPainter::ThumbHeight() const { return GridLayout::CellHeight(); }

ThumbPainter::Style ThumbPainter::ReadStyle() {
  Style s;
  s.thumbSize = PrefNumber(PrefKey::kThumbSize);
  s.padding = PrefNumber(PrefKey::kThumbImagePadding);
  s.colSpace = PrefNumber(PrefKey::kColSpace);
  s.rowSpace = PrefNumber(PrefKey::kRowSpace);
  s.headlineHeight = PrefNumber(PrefKey::kHeadlineHeight);
  s.maxLetters = Whole(PrefNumber(PrefKey::kFnameMaxLetters));
  s.headlineFont = GridSystemFont(Whole(PrefNumber(PrefKey::kSfontSize)));
  s.nameFont = GridSystemFont(Whole(PrefNumber(PrefKey::kSmallSfontSize)));
  // Measured here once, so that placing a name needs no font metrics per cell.
  s.nameAscent = QFontMetrics(s.nameFont).ascent();
  return s;
}

// The reference is to mStyle itself: outside a paint, the next call overwrites what an earlier
// caller still holds.
const ThumbPainter::Style& ThumbPainter::CurrentStyle() const {
  if (mPaintDepth == 0) mStyle = ReadStyle();
  return mStyle;
}

// Only the step from depth 0 to 1 reads the preferences. In a canvas paint the depth goes 1
// (paintEvent), 2 (DrawThumbnails), 3 (DrawThumb), and all three work with the style read at the
// first.
void ThumbPainter::BeginPaint() {
  if (mPaintDepth++ == 0) mStyle = ReadStyle();
}

// The test keeps a surplus call from taking the depth below 0, where neither BeginPaint nor
// CurrentStyle would read the style again.
void ThumbPainter::EndPaint() {
  if (mPaintDepth > 0) --mPaintDepth;
}

// continuing, headline and colour are both input and output: the caller keeps them between calls
// and must pass the records in grid order, starting with continuing false.
void ThumbPainter::NextBand(const ThumbnailHdl& hdl, QrCodeHdl& codes, const ConstThumbnailPtr& t, bool& continuing,
                            QString& headline, QColor& colour) {
  // A card that was not photographed right after the card before it heads a
  // band of its own, as it sorts.
  BuildHeadline(codes, t, continuing && !t->StartsOwnGroup(), headline, colour);
  // Set after the band is built, because it speaks for the next record: a run can go on only
  // behind a record that has a code.
  continuing = !t->mQrCode.isEmpty();
  // A record with a code of its own, or an unread card, keeps the band built above even when it is
  // marked.
  if (t->mCardAway && t->mQrCode.isEmpty() && !t->IsUnreadCard()) {
    // Moving back is offered only while it can bring their card.
    headline = hdl.CardsAwayMovable() ? GeneralWords::CARD_IN_HOT_FOLDER() : GeneralWords::CARD_IN_HOT_FOLDER_LEFT();
    colour = QrCodeHdl::RedBand();
  }
}

// Gives one entry per record, so the indices match the model's. Outside the structured view
// NextBand is not called and the entries stay empty: three records give three empty texts.
QStringList ThumbPainter::Headlines(const ThumbnailHdl& hdl) {
  QStringList out;
  bool continuing = false;
  QString headline;
  QColor colour(0, 0, 0);
  for (const auto& t : hdl.Records().Thumbs()) {
    if (hdl.Records().StructuredView()) NextBand(hdl, *hdl.QrHandler(), t, continuing, headline, colour);
    out << headline;
  }
  return out;
}

QString ThumbPainter::ShownHeadline(const QString& headline, const QFont& font, int32_t width) {
  // Cut where the band ends, with an ellipsis, so a long code or name never
  // runs off the edge as if it were whole.
  return QFontMetrics(font).elidedText(headline, Qt::ElideRight, std::max(0, width));
}

void ThumbPainter::DrawThumbnails(QPainter& g, const ThumbnailHdl& hdl, const GridLayout& layout) {
  const GridModel& model = hdl.Records();
  const auto& thumbs = model.Thumbs();
  // Cell(0) and thumbs.back() below need at least one record.
  if (thumbs.empty()) return;
  const std::shared_ptr<QrCodeHdl>& qrCodeHdl = hdl.QrHandler();
  bool continuing = false;
  QString headline;
  QColor colour(0, 0, 0);
  BeginPaint();
  // Starts the last position in the first row; one left by an earlier paint would make the first
  // cell look like a change of row and fill the rest of the wrong one.
  StartCellsAt(layout.Cell(0).x(), layout.Cell(0).y());
  for (size_t i = 0; i < thumbs.size(); ++i) {
    const auto& t = thumbs[i];
    if (model.StructuredView()) NextBand(hdl, *qrCodeHdl, t, continuing, headline, colour);
    DrawThumb(g, PlacedThumb{*t, layout.Cell(static_cast<int32_t>(i))}, false, headline, colour);
  }
  // DrawThumb fills the rest of a row when the next row begins. No row follows the last one, so it
  // is filled here.
  const QPoint off = mOffsets ? mOffsets() : QPoint();
  const int32_t last = static_cast<int32_t>(thumbs.size()) - 1;
  DrawBGRest(g, PlacedThumb{*thumbs.back(), layout.Cell(last)}, off.x(), off.y());
  EndPaint();
}

void ThumbPainter::DrawThumb(QPainter& g, const PlacedThumb& t, bool unscrolled,
                             const QString& headline, const QColor& colour) {
  BeginPaint();
  int32_t xOff = 0, yOff = 0;
  if (!unscrolled) {
    if (mOffsets) {
      const QPoint off = mOffsets();
      xOff = off.x();
      yOff = off.y();
    }
    QRect test(t.cell.x(), t.cell.y(), t.cell.width(), t.cell.height());
    // The band lies above the cell, so it counts for visibility too: a cell at y 200 and 170 high
    // with a band of 30 is tested from y 170 with height 200. Otherwise a band would be missing
    // while its cell is still below the edge.
    if (!headline.isEmpty()) {
      const int32_t hh = Whole(mStyle.headlineHeight);
      test = QRect(t.cell.x(), t.cell.y() - hh, t.cell.width(), t.cell.height() + hh);
    }
    if (mShows && !mShows(test)) {
      // This way out must also close the paint; a depth left raised would keep the old style for
      // later paints.
      EndPaint();
      return;
    }
  }
  DrawThumbHeadline(g, t, xOff, yOff, headline, colour);
  DrawThumbBG(g, t, xOff, yOff);
  if (!unscrolled) DrawLeftBottomSpacerBG(g, t, xOff, yOff);
  DrawThumbImage(g, t, xOff, yOff);
  DrawThumbFName(g, t, xOff, yOff);
  if (t.cell.y() != mLastY) DrawBGRest(g, t, xOff, yOff);
  // Comes after the row check above, since DrawBGRest needs the end of the previous row. The drag
  // image is left out, so it does not shift the position the grid's cells go by.
  if (!unscrolled) {
    mLastX = t.cell.x();
    mLastY = t.cell.y();
  }
  // Drawn last, because DrawThumbBG has already put the normal border on the same pixels.
  if (t.rec.Selected) DrawThumbBorder(g, t, xOff, yOff, SelectionColour());
  EndPaint();
}

// The band runs from 0 across the whole device whatever xOff is; only yOff moves it.
void ThumbPainter::DrawThumbHeadline(QPainter& g, const PlacedThumb& t, int32_t /*xOff*/,
                                     int32_t yOff, const QString& headline, const QColor& colour) {
  if (headline.isEmpty()) return;
  const Style& s = CurrentStyle();
  const int32_t hh = Whole(s.headlineHeight);
  const int32_t gw = g.device() ? g.device()->width() : 0;
  g.fillRect(QRect(0, yOff + t.cell.y() - hh, gw, hh), colour);
  g.save();
  g.setPen(HeadlineTextColour());
  g.setFont(s.headlineFont);
  // Plain text: codes and names come from outside and are never interpreted.
  const int32_t left = Whole(s.colSpace);
  // The baseline lies 10 pixels above the cell: for a cell at y 200 and a band of 30, the band
  // covers 170 to 199 and the text stands on 190. The left margin is kept free on the right as
  // well.
  g.drawText(QPoint(left, yOff + t.cell.y() - 10), ShownHeadline(headline, s.headlineFont, gw - 2 * left));
  g.restore();
}

void ThumbPainter::DrawThumbBG(QPainter& g, const PlacedThumb& t, int32_t xOff, int32_t yOff) {
  g.fillRect(QRect(xOff + t.cell.x(), yOff + t.cell.y(), t.cell.width(), t.cell.height()), BackgroundColour());
  DrawThumbBorder(g, t, xOff, yOff, BorderColour());
}

void ThumbPainter::DrawThumbBorder(QPainter& g, const PlacedThumb& t, int32_t xOff, int32_t yOff,
                                   const QColor& colour) {
  auto outline = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    g.fillRect(QRect(x, y, w, 1), colour);
    g.fillRect(QRect(x, y + h - 1, w, 1), colour);
    g.fillRect(QRect(x, y, 1, h), colour);
    g.fillRect(QRect(x + w - 1, y, 1, h), colour);
  };
  outline(xOff + t.cell.x(), yOff + t.cell.y(), t.cell.width(), t.cell.height());
  // The colour decides the thickness: the selection colour gets a second ring one pixel further
  // in, so its frame is two pixels wide.
  if (colour == SelectionColour())
    outline(xOff + t.cell.x() + 1, yOff + t.cell.y() + 1, t.cell.width() - 2, t.cell.height() - 2);
}

void ThumbPainter::DrawLeftBottomSpacerBG(QPainter& g, const PlacedThumb& t, int32_t xOff,
                                          int32_t yOff) {
  const Style& s = CurrentStyle();
  const int32_t c = Whole(s.colSpace);
  const int32_t r = Whole(s.rowSpace);
  // The left strip reaches down by the row space as well, to cover the corner that the strip below
  // the cell leaves open. With a cell 170 high and a row space of 20 it is 190 high.
  g.fillRect(QRect(xOff + t.cell.x() - c, yOff + t.cell.y(), c, t.cell.height() + r), BackgroundColour());
  g.fillRect(QRect(xOff + t.cell.x(), yOff + t.cell.y() + t.cell.height(), t.cell.width(), r), BackgroundColour());
}

void ThumbPainter::DrawThumbImage(QPainter& g, const PlacedThumb& t, int32_t xOff, int32_t yOff) {
  if (t.rec.mPic.isNull()) return;
  const int32_t p = Whole(CurrentStyle().padding);
  // The picture is centred in a square taken from the cell's width, in height too, which leaves
  // the room below for the name. Width 160 and padding 5 give a side of 150; a picture of 150 by
  // 100 then starts 5 from the left and 30 from the top.
  const double side = t.cell.width() - 2.0 * p;
  const int32_t x = Whole(xOff + t.cell.x() + p + (side - t.rec.mPic.width()) / 2.0);
  const int32_t y = Whole(yOff + t.cell.y() + p + (side - t.rec.mPic.height()) / 2.0);
  g.drawImage(QPoint(x, y), t.rec.mPic);
  if (t.rec.IsUnreadCard()) DrawUnreadMark(g, QRect(x, y, t.rec.mPic.width(), t.rec.mPic.height()));
}

void ThumbPainter::DrawUnreadMark(QPainter& g, const QRect& picture) {
  // A red frame round the picture and a red disc with "!" in its corner:
  // clear at thumbnail size, and unlike anything a photograph shows there.
  const QColor red = UnreadMarkColour();
  g.save();
  g.setRenderHint(QPainter::Antialiasing, true);
  g.setPen(QPen(red, 3));
  g.setBrush(Qt::NoBrush);
  // Moved in by half the pen's width, so the 3 pixel line stays inside the picture.
  g.drawRect(QRectF(picture).adjusted(1.5, 1.5, -1.5, -1.5));
  // A seventh of the shorter side, but at least 8: a side of 140 gives 20, and one of 42 gives 8
  // instead of 6.
  const double r = std::max(8.0, std::min(picture.width(), picture.height()) / 7.0);
  const QPointF centre(picture.right() - r - 2, picture.top() + r + 2);
  g.setPen(QPen(Qt::white, 2));
  g.setBrush(red);
  g.drawEllipse(centre, r, r);
  QFont f = g.font();
  f.setBold(true);
  f.setPixelSize(int(r * 1.5));
  g.setFont(f);
  g.setPen(Qt::white);
  g.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QStringLiteral("!"));
  g.restore();
}

void ThumbPainter::DrawThumbFName(QPainter& g, const PlacedThumb& t, int32_t xOff, int32_t yOff) {
  const Style& s = CurrentStyle();
  g.save();
  g.setPen(FileNameColour());
  g.setFont(s.nameFont);
  const int32_t x = Whole(t.cell.x() + s.padding + xOff);
  // drawText takes the baseline, so the ascent is added to put the top of the letters at the lower
  // end of the thumb size: 150 and an ascent of 11 give 161 below the cell's top.
  const int32_t y = yOff + t.cell.y() + Whole(s.thumbSize) + s.nameAscent;
  g.drawText(QPoint(x, y), CaptionText(t.rec.Caption, s.maxLetters));
  g.restore();
}

// The place comes from mLastX and mLastY; t gives only the cell's width and height, so it may
// already be the first cell of the next row.
void ThumbPainter::DrawBGRest(QPainter& g, const PlacedThumb& t, int32_t xOff, int32_t yOff) {
  const int32_t x0 = xOff + mLastX + t.cell.width();
  const int32_t gw = g.device() ? g.device()->width() : 0;
  if (gw - x0 > 0)
    g.fillRect(QRect(x0, yOff + mLastY, gw - x0, t.cell.height() + Whole(CurrentStyle().rowSpace)),
               BackgroundColour());
}
