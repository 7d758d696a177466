/*
 * Shows the grid and turns mouse input into selecting, dragging and scrolling. Content coordinates
 * plus the scroll offsets give canvas coordinates, so painting adds mScrollX and mScrollY and hit
 * tests subtract them. A left press selects a record and sets mPressed; moves then build the drag
 * image and look for a drop target, and the release hands the target to the controller. While
 * MoveBackShown holds, the button replaces the grid and the mouse handlers do nothing to the
 * records. Init must bind a pane before there is a grid to show.
 */
#include "grid/thumbscanvas.h"
#include "grid/enabledvpb.h"

#include "grid/gridfonts.h"
#include "grid/gridlayout.h"
#include "grid/thumbnailhdl.h"
#include "grid/thumbpainter.h"
#include "grid/thumbspane.h"
#include "imaging/thumbnailcreatorwords.h"
#include "base/appservices.h"
#include "base/utilfuncs.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>


ThumbsCanvas::ThumbsCanvas(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setAutoFillBackground(false);
  // The timer is only set up here; Event_MouseDrag starts it when a drag comes near the upper or
  // lower edge.
  mAutoScroll.setInterval(40);
  connect(&mAutoScroll, &QTimer::timeout, this, &ThumbsCanvas::AutoScrollStep);
}

// The painter's second function holds the bare pane pointer, so a pane that goes before the canvas
// has to be unbound with a null Init. That also clears the controller, and a paint then shows just
// the note.
void ThumbsCanvas::Init(Thumbspane* pane) {
  myThumbspane = pane;
  mThumbsHdl = pane ? pane->Controller() : nullptr;
  if (!pane) {
    mPainter.SetViewport(nullptr, nullptr);
    return;
  }
  mPainter.SetViewport([this] { return QPoint(mScrollX, mScrollY); },
                       [pane](const QRect& r) { return pane->IntersectsCanvas(r); });
}

// Needs a bound pane. Callers test the pane or mThumbsHdl first; Init clears both together.
const GridLayout& ThumbsCanvas::Layout() const { return myThumbspane->Layout(); }

void ThumbsCanvas::DrawThumbnails(QPainter& g) {
  if (mThumbsHdl && myThumbspane) mPainter.DrawThumbnails(g, *mThumbsHdl, Layout());
}

void ThumbsCanvas::MyInvalidate(bool /*eraseBackground*/) { update(); }

void ThumbsCanvas::MyInvalidateRect(int32_t x, int32_t y, int32_t width, int32_t height,
                                    bool /*eraseBackground*/) {
  update(QRect(x, y, width, height));
}

// The offsets are stored before scroll(), because the paint of the uncovered strip reads them.
// Going from y -100 to -140 shifts the pixels up by 40 and leaves the lowest 40 rows to be
// painted.
void ThumbsCanvas::ScrollPane(int32_t x, int32_t y) {
  const int32_t dx = x - mScrollX, dy = y - mScrollY;
  mScrollX = x;
  mScrollY = y;
  if (dx != 0 || dy != 0) scroll(dx, dy);
}

// True when the button stands in place of the grid, not merely when it is visible; painting and
// the mouse handlers both go by this.
bool ThumbsCanvas::MoveBackShown() const {
  if (!myThumbspane || !myThumbspane->MoveBackButton() || !myThumbspane->MoveBackButton()->isVisible()) return false;
  // A grid of what is in the input folder (loaded, or returned by a move
  // back) stays in use beside the button; the grid of a sorted shoot does not.
  return !mThumbsHdl || !mThumbsHdl->Records().GridShowsFolder() || !mThumbsHdl->Records().ThumbsAvailable();
}

// An empty rectangle when there is no drop target. A spacer at content y 500 lies at 200 on the
// canvas when mScrollY is -300.
QRect ThumbsCanvas::SpacerOnCanvas() const {
  if (!mThumbsHdl || mNearestThumbIndex < 0) return QRect();
  return Layout().FrontSpacer(mNearestThumbIndex, mIsBackSpacer).translated(mScrollX, mScrollY);
}

// Commands without an action are left out, so the list can be empty; contextMenuEvent then opens
// no menu.
QList<QAction*> ThumbsCanvas::ContextMenuActions() {
  QList<QAction*> actions;
  for (Command c : {Command::Edit, Command::Insert, Command::Remove})
    if (QAction* a = TheApp::CommandAction(c)) actions << a;
  return actions;
}

void ThumbsCanvas::paintEvent(QPaintEvent* /*e*/) {
  QPainter g(this);
  g.fillRect(rect(), Qt::white);
  if (MoveBackShown()) {
    // The button in the middle is all there is to do.
    QPushButton* b = myThumbspane->MoveBackButton();  // an EnabledVPB
    b->move((width() - b->width()) / 2, (height() - b->height()) / 2);
    return;
  }
  if (!mThumbsHdl || !mThumbsHdl->Records().ThumbsAvailable())
    DrawCentredNote(g, width(), height(), ThumbnailCreatorWords::TXT_NO_IMAGES_LOADED());
  if (!mThumbsHdl) return;
  if (myThumbspane && myThumbspane->MoveBackButton() && myThumbspane->MoveBackButton()->isVisible()) {
    // Beside a grid in use: in the lower right corner, over no cell's middle.
    QPushButton* b = myThumbspane->MoveBackButton();
    // 12 pixels from the edges: a canvas 800 wide puts a button 200 wide at x 588. In a canvas too
    // small for it the button stays at 0 instead of leaving on the left or top.
    b->move(std::max(0, width() - b->width() - 12), std::max(0, height() - b->height() - 12));
  }
  // One reading of the cell style serves the grid and the drag image.
  ThumbPainter& painter = mPainter;
  painter.BeginPaint();
  DrawThumbnails(g);
  // The marker goes over the finished grid and the drag image over both. The drag cell is already
  // in canvas coordinates, hence the unscrolled drawing.
  if (mNearestThumbIndex >= 0) g.fillRect(SpacerOnCanvas(), QColor(0x80, 0x80, 0x80));
  if (mDraggingThumb)
    painter.DrawThumb(g, PlacedThumb{*mDraggingThumb, mDragCell}, true, QString(), QColor(0xFF, 0xFF, 0xFF));
  painter.EndPaint();
}

// Returns whether a drag may follow, which mousePressEvent keeps in mPressed. A press beside the
// cells also returns true, but with nothing selected the moves after it have no effect.
bool ThumbsCanvas::Event_MouseDown(int32_t x, int32_t y, bool contextual) {
  if (MoveBackShown() || !mThumbsHdl || !myThumbspane) return false;
  GridModel& model = mThumbsHdl->Records();
  const int32_t i = Layout().HitTest(x - mScrollX, y - mScrollY);
  mDraggingThumb.reset();
  mAutoScroll.stop();
  mLastMoveX = x;
  mLastMoveY = y;
  mScrollNoMove = false;
  MyInvalidate(false);
  bool changed = false;
  if (i < 0) {
    model.DeselectAll();
  } else if (i == model.LastSelected()) {
    model.SetSelected(i);
  } else {
    model.DeselectAll();
    model.SetSelected(i);
    changed = true;
  }
  // A contextual click has no release step here, so the enlarged view is refreshed at once, and
  // only for a newly chosen record. A left press leaves that to Event_MouseUp.
  if (contextual) {
    if (changed) mThumbsHdl->ShowZoom();
    return false;
  }
  return true;
}

void ThumbsCanvas::Event_MouseDrag(int32_t x, int32_t y) {
  if (!mThumbsHdl || mThumbsHdl->Records().SelectedIndex() == -1 || MoveBackShown() || !myThumbspane) return;
  bool fastB = false, fastT = false;
  const bool nearBottom = myThumbspane->NearBottom(y, fastB);
  const bool nearTop = myThumbspane->NearTop(y, fastT);
  // Near an edge every second call scrolls: one call sets mScrollNoMove, the next clears it,
  // scrolls and returns. With the timer's 40 ms that makes one scroll step every 80 ms while the
  // mouse rests.
  if (mScrollNoMove) {
    mScrollNoMove = false;
    if (nearBottom) {
      myThumbspane->ChangeVScrollBar(fastB ? 40 : 10);
      mLastMoveX = x;
      mLastMoveY = y;
      return;
    }
    if (nearTop) {
      myThumbspane->ChangeVScrollBar(fastT ? -40 : -10);
      mLastMoveX = x;
      mLastMoveY = y;
      return;
    }
  }
  if (nearBottom || nearTop) mScrollNoMove = true;
  if (x != mLastMoveX || y != mLastMoveY) {
    // Puts the drag cell's middle under the mouse: at (200, 150) a cell of 100 by 120 starts at
    // (150, 90).
    auto centre = [&](const Thumbnail& t) {
      mDragCell = QRect(static_cast<int32_t>(std::trunc(x - t.Width / 2.0)),
                        static_cast<int32_t>(std::trunc(y - t.Height / 2.0)), t.Width, t.Height);
    };
    if (!mDraggingThumb) {
      mDraggingThumb = mThumbsHdl->Records().CloneSelected();
      // Places the new drag cell first, since the repaint below would otherwise ask for the area
      // of an earlier drag.
      if (mDraggingThumb) centre(*mDraggingThumb);
    }
    if (mDraggingThumb) {
      // Both the old and the new place need a repaint, or the image would leave a trail.
      MyInvalidateRect(mDragCell.x(), mDragCell.y(), mDragCell.width(), mDragCell.height(), false);
      centre(*mDraggingThumb);
      MyInvalidateRect(mDragCell.x(), mDragCell.y(), mDragCell.width(), mDragCell.height(), false);
    }
    UpdateDropTarget(x, y);
  }
  mLastMoveX = x;
  mLastMoveY = y;
  // A resting mouse sends no move events, so the timer keeps the scrolling going until the drag
  // leaves the edge.
  if (mDraggingThumb && (nearBottom || nearTop)) {
    if (!mAutoScroll.isActive()) mAutoScroll.start();
  } else {
    mAutoScroll.stop();
  }
}

void ThumbsCanvas::UpdateDropTarget(int32_t x, int32_t y) {
  // The old marker's area is worked out from the current index and side, so it must be asked for
  // before they change.
  if (mNearestThumbIndex >= 0) update(SpacerOnCanvas());
  mNearestThumbIndex = -1;
  // Only cells wholly in sight take a drop.
  const GridLayout::DropTarget drop =
      Layout().FindDropTarget(mThumbsHdl->Records(), VisibleContent(), x - mScrollX, y - mScrollY);
  mNearestThumbIndex = drop.index;
  mIsBackSpacer = drop.behind;
  if (mNearestThumbIndex >= 0) update(SpacerOnCanvas());
}

void ThumbsCanvas::AutoScrollStep() {
  if (!mDraggingThumb || !mThumbsHdl || !mPressed) {
    mAutoScroll.stop();
    return;
  }
  const int32_t before = mScrollY;
  // Repeats the last position as if the mouse had moved there. Since it is unchanged,
  // Event_MouseDrag does not look for a drop target, but a scroll has put other cells under the
  // mouse, so that is done below.
  Event_MouseDrag(mLastMoveX, mLastMoveY);
  if (mScrollY != before && mDraggingThumb) UpdateDropTarget(mLastMoveX, mLastMoveY);
}

void ThumbsCanvas::Event_MouseUp(int32_t /*x*/, int32_t /*y*/) {
  if (MoveBackShown() || !mThumbsHdl) return;
  // Taken before the drag state is cleared. Without a drag image, or with no target under the
  // mouse, the release moves nothing.
  const bool drop = mDraggingThumb && mNearestThumbIndex >= 0;
  const int32_t target = mNearestThumbIndex;
  mDraggingThumb.reset();
  mNearestThumbIndex = -1;
  mAutoScroll.stop();
  // The grid follows the move from the model; the drag image and the marker go here.
  if (drop) mThumbsHdl->MoveSelected(target, mIsBackSpacer);
  MyInvalidate(false);
  mThumbsHdl->ShowZoom();
}

void ThumbsCanvas::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::RightButton) {
    // The selection follows the contextual click; the menu comes from contextMenuEvent.
    Event_MouseDown(p.x(), p.y(), true);
    mPressed = false;
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  mPressed = Event_MouseDown(p.x(), p.y(), false);
}

void ThumbsCanvas::mouseMoveEvent(QMouseEvent* e) {
  if (!mPressed || !(e->buttons() & Qt::LeftButton)) return;
  const QPoint p = e->position().toPoint();
  Event_MouseDrag(p.x(), p.y());
}

void ThumbsCanvas::mouseReleaseEvent(QMouseEvent* e) {
  if (!mPressed || e->button() != Qt::LeftButton) return;
  mPressed = false;
  const QPoint p = e->position().toPoint();
  Event_MouseUp(p.x(), p.y());
}

void ThumbsCanvas::contextMenuEvent(QContextMenuEvent* e) {
  // A menu asked for by other means than the mouse had no right press before it, so the selection
  // is made here.
  if (e->reason() != QContextMenuEvent::Mouse) {
    const QPoint p = e->pos();
    Event_MouseDown(p.x(), p.y(), true);
  }
  // A chosen entry runs its command as the menus and the toolbar do.
  const QList<QAction*> actions = ContextMenuActions();
  if (actions.isEmpty()) return;
  // The menu only borrows the actions; they outlive it when it goes at the end of this call.
  QMenu menu(this);
  menu.addActions(actions);
  menu.exec(e->globalPos());
}

void ThumbsCanvas::wheelEvent(QWheelEvent* e) {
  if (myThumbspane) myThumbspane->WheelAngle(e->angleDelta().y());
  // Accepted even without a pane, so the event does not go on to the parent widget.
  e->accept();
}
