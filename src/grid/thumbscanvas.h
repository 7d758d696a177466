#pragma once
// The drawing surface of the thumbnail grid: paints the grid through the model
// and the painter (or a placeholder), selects on click, moves the selected
// record by drag and drop with auto-scroll, and offers a context menu.

#include "grid/thumbnail.h"
#include "grid/thumbpainter.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>

class QPainter;
class GridLayout;
class ThumbnailHdl;
class Thumbspane;

class ThumbsCanvas : public QWidget {
  Q_OBJECT
public:
  explicit ThumbsCanvas(QWidget* parent = nullptr);

  void Init(Thumbspane* pane);
  // Draws every cell of the grid as the canvas shows it (its scroll offsets).
  void DrawThumbnails(QPainter& g);
  // Draws the cells of this canvas.
  ThumbPainter* Painter() { return &mPainter; }
  // Repaint of the whole canvas.
  void MyInvalidate(bool eraseBackground);
  void MyInvalidateRect(int32_t x, int32_t y, int32_t width, int32_t height, bool eraseBackground);
  // New scroll offsets (0 or negative); moves what is already drawn by the change.
  void ScrollPane(int32_t x, int32_t y);

  // The scroll offsets (0 or negative): content point + offset = canvas point.
  int32_t ScrollX() const { return mScrollX; }
  int32_t ScrollY() const { return mScrollY; }
  // The part of the grid in sight, in content coordinates.
  QRect VisibleContent() const { return QRect(-mScrollX, -mScrollY, width(), height()); }
  // A drag under way: its record (null while none), the drop target's index
  // (-1 for none) and whether the drop goes behind it.
  const ConstThumbnailPtr& DraggingThumb() const { return mDraggingThumb; }
  // Where the drag image is drawn (canvas coordinates); empty while no drag runs.
  QRect DragCell() const { return mDraggingThumb ? mDragCell : QRect(); }
  int32_t NearestThumbIndex() const { return mNearestThumbIndex; }
  bool IsBackSpacer() const { return mIsBackSpacer; }

  // The context menu's entries: the commands' own actions, shared with the
  // menus and the toolbar (none without an application).
  static QList<QAction*> ContextMenuActions();

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

public:
  // The platform-independent handlers, canvas coordinates.
  bool Event_MouseDown(int32_t x, int32_t y, bool contextual);
  void Event_MouseDrag(int32_t x, int32_t y);
  void Event_MouseUp(int32_t x, int32_t y);
  // While the pointer rests in an auto-scroll zone during a drag, the drag
  // goes on at the last position (the timer's tick); the drop target follows
  // the content that moved under the pointer.
  void AutoScrollStep();
  bool AutoScrolling() const { return mAutoScroll.isActive(); }

private:
  ThumbnailHdl* mThumbsHdl = nullptr;
  ThumbPainter mPainter;
  int32_t mLastMoveX = 0;
  int32_t mLastMoveY = 0;
  ConstThumbnailPtr mDraggingThumb;  // a copy of the dragged record; null while no drag runs
  QRect mDragCell;                   // canvas coordinates
  int32_t mScrollX = 0;
  int32_t mScrollY = 0;
  int32_t mNearestThumbIndex = -1;
  bool mScrollNoMove = false;
  Thumbspane* myThumbspane = nullptr;
  bool mIsBackSpacer = false;
  bool MoveBackShown() const;
  // The pane's layout: where the cells lie.
  const GridLayout& Layout() const;
  QRect SpacerOnCanvas() const;
  // Finds the drop target under the pointer anew, repainting the old and new markers.
  void UpdateDropTarget(int32_t x, int32_t y);
  QTimer mAutoScroll;
  bool mPressed = false;
};
