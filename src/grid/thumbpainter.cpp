#include "grid/thumbpainter.h"
#include "grid/thumbfacts.h"
#include "base/prefkeys.h"

#include "grid/gridfonts.h"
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

QString ThumbPainter::CaptionText(const QString& caption) {
  return CaptionText(caption, Whole(PrefNumber(PrefKey::kFnameMaxLetters)));
}

QString ThumbPainter::CaptionText(const QString& caption, int32_t maxLetters) {
  return OnlyNnoExt(caption, maxLetters, false);
}

int32_t ThumbPainter::ThumbWidth() const { return GridModel::CellWidth(); }

int32_t ThumbPainter::ThumbHeight() const { return GridModel::CellHeight(); }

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
  s.nameAscent = QFontMetrics(s.nameFont).ascent();
  return s;
}

const ThumbPainter::Style& ThumbPainter::CurrentStyle() const {
  if (mPaintDepth == 0) mStyle = ReadStyle();
  return mStyle;
}

void ThumbPainter::BeginPaint() {
  if (mPaintDepth++ == 0) mStyle = ReadStyle();
}

void ThumbPainter::EndPaint() {
  if (mPaintDepth > 0) --mPaintDepth;
}

void ThumbPainter::NextBand(const ThumbnailHdl& hdl, QrCodeHdl& codes, const ThumbnailPtr& t, bool& continuing,
                            QString& headline, QColor& colour) {
  // A card that was not photographed right after the card before it heads a
  // band of its own, as it sorts.
  BuildHeadline(codes, t, continuing && !t->StartsOwnGroup(), headline, colour);
  continuing = !t->mQrCode.isEmpty();
  if (t->mCardAway && t->mQrCode.isEmpty() && !t->IsUnreadCard()) {
    // Moving back is offered only while it can bring their card.
    headline = hdl.CardsAwayMovable() ? GeneralWords::CARD_IN_HOT_FOLDER() : GeneralWords::CARD_IN_HOT_FOLDER_LEFT();
    colour = QrCodeHdl::RedBand();
  }
}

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

void ThumbPainter::DrawThumbnails(QPainter& g, const ThumbnailHdl& hdl) {
  const GridModel& model = hdl.Records();
  const auto& thumbs = model.Thumbs();
  if (thumbs.empty()) return;
  const std::shared_ptr<QrCodeHdl>& qrCodeHdl = hdl.QrHandler();
  bool continuing = false;
  QString headline;
  QColor colour(0, 0, 0);
  BeginPaint();
  StartCellsAt(thumbs.front()->Left, thumbs.front()->Top);
  for (const auto& t : thumbs) {
    if (model.StructuredView()) NextBand(hdl, *qrCodeHdl, t, continuing, headline, colour);
    DrawThumb(g, *t, false, headline, colour);
  }
  const QPoint off = mOffsets ? mOffsets() : QPoint();
  DrawBGRest(g, *thumbs.back(), off.x(), off.y());
  EndPaint();
}

void ThumbPainter::DrawThumb(QPainter& g, const Thumbnail& t, bool unscrolled,
                             const QString& headline, const QColor& colour) {
  BeginPaint();
  int32_t xOff = 0, yOff = 0;
  if (!unscrolled) {
    if (mOffsets) {
      const QPoint off = mOffsets();
      xOff = off.x();
      yOff = off.y();
    }
    QRect test(t.Left, t.Top, t.Width, t.Height);
    if (!headline.isEmpty()) {
      const int32_t hh = Whole(mStyle.headlineHeight);
      test = QRect(t.Left, t.Top - hh, t.Width, t.Height + hh);
    }
    if (mShows && !mShows(test)) {
      EndPaint();
      return;
    }
  }
  DrawThumbHeadline(g, t, xOff, yOff, headline, colour);
  DrawThumbBG(g, t, xOff, yOff);
  if (!unscrolled) DrawLeftBottomSpacerBG(g, t, xOff, yOff);
  DrawThumbImage(g, t, xOff, yOff);
  DrawThumbFName(g, t, xOff, yOff);
  if (t.Top != mLastY) DrawBGRest(g, t, xOff, yOff);
  if (!unscrolled) {
    mLastX = t.Left;
    mLastY = t.Top;
  }
  if (t.Selected) DrawThumbBorder(g, t, xOff, yOff, SelectionColour());
  EndPaint();
}

void ThumbPainter::DrawThumbHeadline(QPainter& g, const Thumbnail& t, int32_t /*xOff*/,
                                     int32_t yOff, const QString& headline, const QColor& colour) {
  if (headline.isEmpty()) return;
  const Style& s = CurrentStyle();
  const int32_t hh = Whole(s.headlineHeight);
  const int32_t gw = g.device() ? g.device()->width() : 0;
  g.fillRect(QRect(0, yOff + t.Top - hh, gw, hh), colour);
  g.save();
  g.setPen(HeadlineTextColour());
  g.setFont(s.headlineFont);
  // Plain text: codes and names come from outside and are never interpreted.
  const int32_t left = Whole(s.colSpace);
  g.drawText(QPoint(left, yOff + t.Top - 10), ShownHeadline(headline, s.headlineFont, gw - 2 * left));
  g.restore();
}

void ThumbPainter::DrawThumbBG(QPainter& g, const Thumbnail& t, int32_t xOff, int32_t yOff) {
  g.fillRect(QRect(xOff + t.Left, yOff + t.Top, t.Width, t.Height), BackgroundColour());
  DrawThumbBorder(g, t, xOff, yOff, BorderColour());
}

void ThumbPainter::DrawThumbBorder(QPainter& g, const Thumbnail& t, int32_t xOff, int32_t yOff,
                                   const QColor& colour) {
  auto outline = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    g.fillRect(QRect(x, y, w, 1), colour);
    g.fillRect(QRect(x, y + h - 1, w, 1), colour);
    g.fillRect(QRect(x, y, 1, h), colour);
    g.fillRect(QRect(x + w - 1, y, 1, h), colour);
  };
  outline(xOff + t.Left, yOff + t.Top, t.Width, t.Height);
  if (colour == SelectionColour())
    outline(xOff + t.Left + 1, yOff + t.Top + 1, t.Width - 2, t.Height - 2);
}

void ThumbPainter::DrawLeftBottomSpacerBG(QPainter& g, const Thumbnail& t, int32_t xOff,
                                          int32_t yOff) {
  const Style& s = CurrentStyle();
  const int32_t c = Whole(s.colSpace);
  const int32_t r = Whole(s.rowSpace);
  g.fillRect(QRect(xOff + t.Left - c, yOff + t.Top, c, t.Height + r), BackgroundColour());
  g.fillRect(QRect(xOff + t.Left, yOff + t.Top + t.Height, t.Width, r), BackgroundColour());
}

void ThumbPainter::DrawThumbImage(QPainter& g, const Thumbnail& t, int32_t xOff, int32_t yOff) {
  if (t.mPic.isNull()) return;
  const int32_t p = Whole(CurrentStyle().padding);
  const double side = t.Width - 2.0 * p;
  const int32_t x = Whole(xOff + t.Left + p + (side - t.mPic.width()) / 2.0);
  const int32_t y = Whole(yOff + t.Top + p + (side - t.mPic.height()) / 2.0);
  g.drawImage(QPoint(x, y), t.mPic);
  if (t.IsUnreadCard()) DrawUnreadMark(g, QRect(x, y, t.mPic.width(), t.mPic.height()));
}

void ThumbPainter::DrawUnreadMark(QPainter& g, const QRect& picture) {
  // A red frame round the picture and a red disc with "!" in its corner:
  // clear at thumbnail size, and unlike anything a photograph shows there.
  const QColor red = UnreadMarkColour();
  g.save();
  g.setRenderHint(QPainter::Antialiasing, true);
  g.setPen(QPen(red, 3));
  g.setBrush(Qt::NoBrush);
  g.drawRect(QRectF(picture).adjusted(1.5, 1.5, -1.5, -1.5));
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

void ThumbPainter::DrawThumbFName(QPainter& g, const Thumbnail& t, int32_t xOff, int32_t yOff) {
  const Style& s = CurrentStyle();
  g.save();
  g.setPen(FileNameColour());
  g.setFont(s.nameFont);
  const int32_t x = Whole(t.Left + s.padding + xOff);
  const int32_t y = yOff + t.Top + Whole(s.thumbSize) + s.nameAscent;
  g.drawText(QPoint(x, y), CaptionText(t.Caption, s.maxLetters));
  g.restore();
}

void ThumbPainter::DrawBGRest(QPainter& g, const Thumbnail& t, int32_t xOff, int32_t yOff) {
  const int32_t x0 = xOff + mLastX + t.Width;
  const int32_t gw = g.device() ? g.device()->width() : 0;
  if (gw - x0 > 0)
    g.fillRect(QRect(x0, yOff + mLastY, gw - x0, t.Height + Whole(CurrentStyle().rowSpace)),
               BackgroundColour());
}
