#pragma once
// The panel that fills the main window: the grid canvas, its vertical scroll
// bar and the move-back button. Owns the grid's layout (where each cell lies,
// placed anew whenever the model's records change), its scroll arithmetic and
// the coordinate services the painter uses.

#include "grid/gridlayout.h"

#include <QList>
#include <QMetaObject>
#include <QRect>
#include <QWidget>

#include <cstdint>

class EnabledVPB;
struct GridChange;
class QScrollBar;
class ThumbnailHdl;
class ThumbsCanvas;

class Thumbspane : public QWidget {
  Q_OBJECT
public:
  explicit Thumbspane(QWidget* parent = nullptr);

  // Binds the pane to hdl: it follows hdl's records and calls hdl for commands.
  void SetThumbnailHdl(ThumbnailHdl* hdl);
  void Load();
  void Validate();
  void AdjustScrollBars();
  bool Scroll2Selected();
  // Scrolls the selected cell into sight unless some of it shows; true when the grid scrolled.
  bool ScrollToSelectedIfHidden();
  int32_t GetCanvasWidth() const;
  void GetScrollOffsets(int32_t& x, int32_t& y) const;
  // Whether r (content coordinates) overlaps the visible part of the grid.
  bool IntersectsCanvas(const QRect& r) const;
  bool NearTop(int32_t y, bool& fast) const;
  bool NearBottom(int32_t y, bool& fast) const;
  void ChangeVScrollBar(int32_t delta);
  void MyInvalidate(bool eraseBackground);
  // One wheel step (deltaY) moves the grid by 10 px; positive = towards the end.
  bool HandleWheel(int32_t deltaY);
  // A wheel event's angle (Qt: +120 per notch away from the user); fine-grained
  // devices add up until a whole step is reached.
  void WheelAngle(int angleDeltaY);

  // The move-back button says how many images are out (none: its plain caption).
  void SetMoveBackCount(int images);

  ThumbnailHdl* Controller() const { return mThumbsHdl; }
  // Where the cells lie as the grid is shown now.
  const GridLayout& Layout() const { return mLayout; }
  // Places the cells anew for the canvas as wide as it is.
  void PlaceCells();
  QScrollBar* VScrollBar() const { return vScrollBar; }
  ThumbsCanvas* Canvas() const { return thePane; }
  EnabledVPB* MoveBackButton() const { return moveBackBtn; }

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  ThumbnailHdl* mThumbsHdl = nullptr;
  GridLayout mLayout;
  QList<QMetaObject::Connection> mModelLinks;
  QScrollBar* vScrollBar = nullptr;
  ThumbsCanvas* thePane = nullptr;
  EnabledVPB* moveBackBtn = nullptr;
  void vScrollBar_ValueChanged(int value);
  // Lays out and draws the grid anew after a change of its records.
  void ModelChanged(const GridChange& change);
  void moveBackBtn_Action();
  int mWheelRest = 0;
};
