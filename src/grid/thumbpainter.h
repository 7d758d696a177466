#pragma once
// Draws the cells of the thumbnail grid and states the size of a cell. A paint
// reads the preferences once, so a changed preference shows at the next paint.

#include "grid/thumbnail.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class GridLayout;
class QPainter;
class ThumbnailHdl;
class QrCodeHdl;

// A record and where its cell lies (content coordinates; the drag image's in
// canvas coordinates).
struct PlacedThumb {
  const Thumbnail& rec;
  QRect cell;
};

class ThumbPainter {
public:
  virtual ~ThumbPainter() = default;

  // Cell height: width + image padding + the small font's measured line height.
  virtual int32_t ThumbHeight() const;
  // Cell width: the preference "thumb_size". Safe on a worker thread.
  virtual int32_t ThumbWidth() const;

  virtual void DrawThumbFName(QPainter& g, const PlacedThumb& t, int32_t xOff, int32_t yOff);
  virtual void DrawThumbImage(QPainter& g, const PlacedThumb& t, int32_t xOff, int32_t yOff);
  // The red mark over the picture (drawn at picture) of an unread card.
  static void DrawUnreadMark(QPainter& g, const QRect& picture);
  virtual void DrawThumbBG(QPainter& g, const PlacedThumb& t, int32_t xOff, int32_t yOff);
  virtual void DrawThumbBorder(QPainter& g, const PlacedThumb& t, int32_t xOff, int32_t yOff,
                               const QColor& colour);
  virtual void DrawThumbHeadline(QPainter& g, const PlacedThumb& t, int32_t xOff, int32_t yOff,
                                 const QString& headline, const QColor& colour);
  // The whole cell; unscrolled = t's cell is in canvas coordinates (the drag image).
  virtual void DrawThumb(QPainter& g, const PlacedThumb& t, bool unscrolled, const QString& headline,
                         const QColor& colour);
  // Fills the rest of the last drawn row white.
  virtual void DrawBGRest(QPainter& g, const PlacedThumb& t, int32_t xOff, int32_t yOff);
  virtual void DrawLeftBottomSpacerBG(QPainter& g, const PlacedThumb& t, int32_t xOff, int32_t yOff);
  // Draws every cell of hdl's records where layout puts it, with its group
  // headline; cells out of sight are skipped.
  void DrawThumbnails(QPainter& g, const ThumbnailHdl& hdl, const GridLayout& layout);
  // The band text over each record of hdl, in order, as a drawing pass finds
  // it (repeated along a group; empty before the first card).
  static QStringList Headlines(const ThumbnailHdl& hdl);
  // A headline as it is drawn into a band with room for width pixels of
  // text: whole, or cut with an ellipsis.
  static QString ShownHeadline(const QString& headline, const QFont& font, int32_t width);
  // Where the cells are drawn: the scroll offsets (content point + offset =
  // canvas point) and whether a rectangle (content coordinates) shows. Unset,
  // cells are drawn unscrolled, all of them.
  void SetViewport(std::function<QPoint()> offsets, std::function<bool(const QRect&)> shows) {
    mOffsets = std::move(offsets);
    mShows = std::move(shows);
  }

  // The text drawn under a cell: the caption without extension, shortened in
  // the middle to the preference "fname_max_letters".
  static QString CaptionText(const QString& caption);
  static QString CaptionText(const QString& caption, int32_t maxLetters);

  // The preferences and fonts cells are drawn with.
  struct Style {
    double thumbSize = 0, padding = 0, colSpace = 0, rowSpace = 0, headlineHeight = 0;
    int32_t maxLetters = 0;
    QFont headlineFont, nameFont;
    int32_t nameAscent = 0;
  };
  static Style ReadStyle();
  // Within a paint (from BeginPaint to EndPaint, which nest) the style read at
  // its start; outside one, read anew.
  const Style& CurrentStyle() const;
  void BeginPaint();
  void EndPaint();

  // The cell drawn last, from where the next cell of its row fills the gap;
  // a drawing of all cells starts at the first one.
  QPoint LastCell() const { return QPoint(mLastX, mLastY); }
  void StartCellsAt(int32_t x, int32_t y) {
    mLastX = x;
    mLastY = y;
  }

  // Colours of the cell.
  static QColor BackgroundColour() { return QColor(0xFF, 0xFF, 0xFF); }
  static QColor BorderColour() { return QColor(0xE0, 0xE0, 0xF0); }
  static QColor SelectionColour() { return QColor(0x66, 0x99, 0xFF); }
  static QColor FileNameColour() { return QColor(0x66, 0x66, 0x66); }
  static QColor HeadlineTextColour() { return QColor(0x44, 0x44, 0x44); }
  // The mark of a card whose code could not be read.
  static QColor UnreadMarkColour() { return QColor(0xD0, 0x10, 0x10); }

private:
  // The band of record t after those before it (continuing: a card run goes on).
  static void NextBand(const ThumbnailHdl& hdl, QrCodeHdl& codes, const ConstThumbnailPtr& t, bool& continuing,
                       QString& headline, QColor& colour);
  std::function<QPoint()> mOffsets;
  std::function<bool(const QRect&)> mShows;
  int32_t mLastY = 0;
  int32_t mLastX = 0;
  mutable Style mStyle;
  int mPaintDepth = 0;
};
