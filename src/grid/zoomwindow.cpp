/*
 * Shows one image in three view modes and keeps the buttons, scroll bars, spinner and canvas in
 * step with it. The grid's model signals, the mode buttons and resizes either ask Load for a new
 * image or have MakeDisplayPic remake mDispPic from the held mImg. RepaintCanvas then sets which
 * controls are visible and schedules the canvas, whose paint event calls back into PaintCanvas.
 * Wheel turns and drags both end in HandleMouseWheel, which moves the scroll bars; at 1:1 their
 * values are the picture's offset. mLoading, mDispPic and mViewing together decide what is
 * visible.
 */
#include "grid/zoomwindow.h"

#include "grid/gridfonts.h"
#include "grid/thumbnailhdl.h"
#include "grid/thumbscanvas.h"
#include "grid/thumbspane.h"
#include "grid/zoomloader.h"
#include "imaging/imageprocessing.h"
#include "imaging/timerthreaditerator.h"
#include "grid/gridhost.h"
#include "base/globals.h"
#include "base/numbers.h"
#include "base/utilfuncs.h"
#include "base/appservices.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include <Magick++.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

using ZoomPics::ImageSize;
using ZoomPics::MakePic;
using ZoomPics::TooLargeForOne2One;
using ZoomPics::TooLargeText;

namespace {
// LayoutControls starts the canvas at this height and paintEvent fills the strip above it, so both
// must use the same value.
constexpr int kStripHeight = 34;
constexpr int kBarWidth = 15;


// The index is the button's place in zoomTypeBtn; anything but 0 and 1 gives "filling".
QString ModeOfButton(int index) {
  switch (index) {
    case 0: return QStringLiteral("one2one");
    case 1: return QStringLiteral("complete");
    default: return QStringLiteral("filling");
  }
}

}  // namespace

// ---------------------------------------------------------------- canvas and spinner

class ZoomCanvas : public QWidget {
public:
  // Without focus the canvas leaves the arrow keys to the window. With tracking off, moves arrive
  // only while a button is held.
  explicit ZoomCanvas(ZoomWindow* w) : QWidget(w), mWin(w) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    mWin->PaintCanvas(g, width(), height());
  }
  void enterEvent(QEnterEvent*) override {
    // The open hand offers dragging, which only 1:1 has. During a drag the closed hand set by the
    // press must stay.
    if (mWin->mOne2One && !mWin->mDragging) setCursor(Qt::OpenHandCursor);
  }
  void leaveEvent(QEvent*) override {
    if (mWin->mOne2One && !mWin->mDragging) unsetCursor();
  }
  void mousePressEvent(QMouseEvent* e) override {
    // An ignored press goes on to the parent, the window.
    if (e->button() != Qt::LeftButton || !mWin->mOne2One) {
      e->ignore();
      return;
    }
    // The first move is measured from here; without it the picture would jump by the distance from
    // where the last drag ended.
    mWin->mLastMoveX = int32_t(e->position().x());
    mWin->mLastMoveY = int32_t(e->position().y());
    setCursor(Qt::ClosedHandCursor);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!mWin->mOne2One || !(e->buttons() & Qt::LeftButton)) return;
    const int32_t x = int32_t(e->position().x()), y = int32_t(e->position().y());
    // Old minus new: a pointer moved 10 px to the left gives dx = 10, the bar's value grows by 10
    // and the picture is drawn 10 px further left, under the pointer.
    const int32_t dx = mWin->mLastMoveX - x, dy = mWin->mLastMoveY - y;
    if (dx != 0 || dy != 0) {
      mWin->HandleMouseWheel(dx, dy, true);
      mWin->mLastMoveX = x;
      mWin->mLastMoveY = y;
      // Set on real movement only, so a plain click never counts as a drag.
      mWin->mDragging = true;
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !mWin->mOne2One) return;
    mWin->mDragging = false;
    setCursor(Qt::OpenHandCursor);
  }

private:
  ZoomWindow* mWin;
};

// A ring of twelve spokes whose shading turns. The timer runs only between the show and hide
// events, so a hidden spinner causes no repaints.
class ZoomSpinner : public QWidget {
public:
  explicit ZoomSpinner(QWidget* parent) : QWidget(parent) {
    mTimer.setInterval(80);
    QObject::connect(&mTimer, &QTimer::timeout, this, [this] {
      // The step equals the angle between two spokes, so the shading moves on by exactly one
      // spoke; twelve steps of 80 ms make a turn in 0.96 s.
      mAngle = (mAngle + 30) % 360;
      update();
    });
    // The spinner lies over the canvas, and mouse events must reach what is beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void showEvent(QShowEvent*) override { mTimer.start(); }
  void hideEvent(QHideEvent*) override { mTimer.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    g.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
      QColor c(0x60, 0x60, 0x60);
      // The alpha climbs around the ring: with mAngle 0, spoke 0 has 40 and spoke 11 has 40 + 330
      // * 215 / 360 = 237.
      c.setAlpha(40 + ((i * 30 + mAngle) % 360) * 215 / 360);
      // Each spoke turns from the unrotated state; without save and restore the angles would add
      // up.
      g.save();
      g.rotate(i * 30);
      g.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
      g.drawLine(QPointF(0, -7), QPointF(0, -14));
      g.restore();
    }
  }

private:
  QTimer mTimer;
  int mAngle = 0;
};

// ---------------------------------------------------------------- the window


QSize ZoomWindow::DecodedSize() const { return ImageSize(mImg); }

// Builds the controls, sets the starting state and then connects to the grid's records. A null hdl
// leaves mModel null, and no signal of the grid drives the window.
ZoomWindow::ZoomWindow(ThumbnailHdl* hdl, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinMaxButtonsHint) {
  setWindowTitle(ZoomWords::ENLARGED_VIEW());
  setMinimumSize(600, 400);
  setMaximumSize(32000, 32000);
  resize(600, 400);

  Label1 = new QLabel(ZoomWords::VIEW(), this);
  Label1->setGeometry(20, 6, 80, 22);
  Label1->setTextFormat(Qt::PlainText);
  const QString captions[3] = {QStringLiteral("1:1"), ZoomWords::COMPLETE(), ZoomWords::FILL()};
  const int lefts[3] = {123, 235, 347};
  for (int i = 0; i < 3; ++i) {
    zoomTypeBtn[i] = new QPushButton(captions[i], this);
    zoomTypeBtn[i]->setGeometry(lefts[i], 6, 100, 22);
    zoomTypeBtn[i]->setCheckable(true);
    zoomTypeBtn[i]->setFocusPolicy(Qt::NoFocus);
    // The chosen mode must be plain to see: a pressed toggle looks pressed.
    zoomTypeBtn[i]->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #9a9a9a; border-radius: 3px; background: #f6f6f6; }"
        "QPushButton:checked { background: #a9bde0; border-color: #56739f; }"));
    connect(zoomTypeBtn[i], &QPushButton::clicked, this, [this, i] { zoomTypeBtn_Action(i); });
  }
  // Siblings stack in the order they are created, so the spinner and the bars made after the
  // canvas lie above it.
  zoomCvas = new ZoomCanvas(this);
  theWheel = new ZoomSpinner(this);
  theWheel->setVisible(false);
  vScrollBar = new QScrollBar(Qt::Vertical, this);
  hScrollBar = new QScrollBar(Qt::Horizontal, this);
  for (QScrollBar* b : {vScrollBar, hScrollBar}) {
    b->setRange(0, 0);
    b->setSingleStep(1);
    b->setPageStep(20);
    // A dragged handle reports its value only when it is released, and the picture moves then.
    b->setTracking(false);
    b->setVisible(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->installEventFilter(this);
    connect(b, &QScrollBar::valueChanged, this, [this] { RepaintCanvas(); });
  }
  // LayoutControls uses the canvas, the bars and the spinner without null checks, so it may run
  // only once they all exist.
  LayoutControls();

  // Opening.
  mIsMinimized = false;
  mIProc = std::make_unique<ImageProcessing>();
  mZL = std::make_unique<Joined<ZoomLoader>>();
  mRA = std::make_unique<Joined<ZoomReadAhead>>();
  mLoading = false;
  mImg.reset();
  mDispPic = QImage();
  SetZoomBtn(QStringLiteral("filling"));
  mDragging = false;
  mOne2One = false;

  mThumbsHdl = hdl;
  if (!hdl) return;
  mModel = &hdl->Records();
  hdl->SetZoomWindow(this);
  // The view follows the grid: nothing selected, nothing shown.
  connect(mModel, &GridModel::selectionChanged, this, [this] {
    // mModel is a QPointer and turns null by itself when the records are destroyed.
    if (mModel && mModel->SelectedIndex() < 0) Unload();
  });
  connect(mModel, &GridModel::changed, this, [this](const GridChange& change) {
    if (change.kind == GridChange::Kind::Cleared) Unload();
  });
  connect(mModel, &GridModel::zoomShown, this, [this] { show(); });
  connect(mModel, &GridModel::zoomWanted, this, [this](const QByteArray& folder, const QByteArray& fileName) {
    if (!isVisible()) show();
    // An empty folder asks only for the window, not for another image.
    if (!folder.isEmpty()) Load(folder, fileName);
  });
}

ZoomWindow::~ZoomWindow() {
  // The controller outlives none of its records: while they are there, it is.
  if (mModel && mThumbsHdl && mThumbsHdl->GetZoomWindow() == this) mThumbsHdl->SetZoomWindow(nullptr);
  // This body runs before any member is destroyed, so both loaders are stopped while the rest of
  // the window still exists.
  if (mZL) {
    mZL->Detach();
    mZL->StopJobs();
  }
  if (mRA) {
    mRA->Detach();
    mRA->StopJobs();
  }
}

// The bars lie over the canvas's right and bottom edges and leave the corner between them free. At
// 600 x 400 the canvas is 600 x 366, the vertical bar 351 high at x = 585, the horizontal one 585
// wide at y = 385, and the spinner sits at (283, 200).
void ZoomWindow::LayoutControls() {
  const int w = width(), h = height();
  zoomCvas->setGeometry(0, kStripHeight, w, std::max(0, h - kStripHeight));
  vScrollBar->setGeometry(w - kBarWidth, kStripHeight, kBarWidth, std::max(0, h - kStripHeight - kBarWidth));
  hScrollBar->setGeometry(0, h - kBarWidth, std::max(0, w - kBarWidth), kBarWidth);
  theWheel->setGeometry((w - 34) / 2, kStripHeight + (h - kStripHeight - 34) / 2, 34, 34);
}

QSize ZoomWindow::CanvasSize() const { return zoomCvas->size(); }

void ZoomWindow::SetLoadFunction(LoadFunction fn) { mLoadFn = std::move(fn); }

// ---------------------------------------------------------------- pictures and modes

// Scaled sides in whole numbers (int64: no rounding of a quotient can leave a
// picture a pixel short of the canvas and show a white line at its edge).
namespace {
// The quotient is cut down to a whole number. from must not be zero; both callers turn away sides
// below 1 first.
int32_t Scaled(int64_t side, int64_t to, int64_t from) { return int32_t(side * to / from); }
}  // namespace

// The largest size that fits wholly inside the canvas. The shapes are compared by
// cross-multiplying, which needs no division: for 4000 x 3000 in 600 x 366, 1464000 < 1800000, so
// the height becomes 366 and the width 488.
QSize ZoomWindow::CompleteSize(int32_t w, int32_t h, int32_t cw, int32_t ch) {
  if (w < 1 || h < 1 || cw < 1 || ch < 1) return QSize();
  // Proportionally taller than the canvas: as high as the canvas; else as wide.
  if (int64_t(w) * ch < int64_t(h) * cw) return QSize(Scaled(w, ch, h), ch);
  return QSize(cw, Scaled(h, cw, w));
}

// The smallest size that leaves no part of the canvas bare; one side may stick out. For 4000 x
// 3000 in 600 x 366, fh is 450 and the result 600 x 450; for 4000 x 1000, fh is only 150, so the
// height sets the scale and the result is 1464 x 366.
QSize ZoomWindow::FillSize(int32_t w, int32_t h, int32_t cw, int32_t ch) {
  if (w < 1 || h < 1 || cw < 1 || ch < 1) return QSize();
  const int32_t fh = Scaled(h, cw, w);  // the height at the canvas's width
  if (ch < fh) return QSize(cw, fh);
  return QSize(Scaled(w, ch, h), ch);
}

// The old picture goes first, so a failure never leaves one of another mode or size behind. With
// no image held it returns false without a message, so callers that report errors test mImg
// beforehand.
bool ZoomWindow::MakeDisplayPic(const QString& mode) {
  mDispPic = QImage();
  if (!mImg) return false;
  const QSize size = ImageSize(mImg);
  Result<QImage> pic = MakePic(*mIProc, mImg, size.width(), size.height(), mode, zoomCvas->width(),
                               zoomCvas->height());
  if (!pic) {
    mErrorMsg = pic.error();
    mImg.reset();
    return false;
  }
  mDispPic = std::move(pic).value();
  return true;
}

// This empties mViewing too: whoever still needs the current mode must copy it first.
void ZoomWindow::UnsetZoomButtons() {
  for (QPushButton* b : zoomTypeBtn) b->setChecked(false);
  mViewing.clear();
}

// The buttons form no group, so this keeps exactly one of them checked. It also checks a button
// again that a second click has just released. mode must not refer to mViewing itself, which is
// emptied before the comparison.
void ZoomWindow::SetZoomBtn(const QString& mode) {
  UnsetZoomButtons();
  // An unknown mode shows 1:1.
  int index = 0;
  for (int i : {1, 2})
    if (mode.compare(ModeOfButton(i), Qt::CaseInsensitive) == 0) index = i;
  zoomTypeBtn[index]->setChecked(true);
  // Stores the spelling of ModeOfButton, not the caller's, so the exact comparisons elsewhere
  // hold.
  mViewing = ModeOfButton(index);
}

// Ends in one of three ways: 1:1 is refused and nothing changes, a fuller image is loaded, or the
// picture is remade from mImg.
void ZoomWindow::zoomTypeBtn_Action(int index) {
  const QString mode = ModeOfButton(index);
  // Tested before mOne2One changes, so a refusal leaves dragging and the cursor as the old mode
  // had them.
  if (mode == QLatin1String("one2one") && mImg && TooLargeForOne2One(mFullSize, mMaxOne2OnePixels)) {
    const QString current = mViewing;  // SetZoomBtn clears mViewing first
    SetZoomBtn(current);               // the view stays as it is
    ErrMsgBox(TooLargeText(mFullSize, mMaxOne2OnePixels));
    return;
  }
  mOne2One = mode == QLatin1String("one2one");
  // The mode is set before Load, so mViewing already names the new one when the request is made.
  if (mode != mViewing && NeedsFullerImage(mode)) {
    SetZoomBtn(mode);
    Load(mFolder, mFname);  // the shown picture came from a reduced decode
    return;
  }
  bool failed = false;
  // Choosing the current mode again keeps the picture and its scroll position.
  if (mode != mViewing && mImg) {
    failed = !MakeDisplayPic(mode);
    if (!failed) AdjustScrollBars(true);
  }
  // Comes after the comparisons above, which need the old mViewing. AdjustScrollBars has repainted
  // under the old mode by now, so the repaint at the end is what brings the bars in line with the
  // new one.
  SetZoomBtn(mode);
  if (failed) LoadError();
  RepaintCanvas();
}

// Fits both bars' ranges to the picture and the canvas. Their signals are blocked meanwhile, so no
// repaint starts with one bar set and the other not; one follows at the end.
void ZoomWindow::AdjustScrollBars(bool centre) {
  if (mDispPic.isNull()) {
    for (QScrollBar* b : {hScrollBar, vScrollBar}) {
      const QSignalBlocker block(b);
      b->setMaximum(0);
      b->setValue(0);
    }
    return;
  }
  auto adjust = [centre](QScrollBar* b, int picSide, int canvasSide) {
    // Read before setMaximum, which pulls the value down to the new range.
    const int old = b->value();
    // The range is the part that doesn't fit: a 4000 px wide picture in a 600 px canvas gives
    // 3400, and centred the bar stands at 1700.
    int max = picSide - canvasSide;
    if (max < 0) max = 0;
    const QSignalBlocker block(b);
    b->setMaximum(max);
    // Without centre the position is kept while it is still in range. If the range shrinks from
    // 3400 to 2500 with the bar at 3000, the view goes back to the middle, 1250.
    if (centre || max < old) b->setValue(max / 2);
  };
  adjust(hScrollBar, mDispPic.width(), zoomCvas->width());
  adjust(vScrollBar, mDispPic.height(), zoomCvas->height());
  RepaintCanvas();
}

// Moves the picture by dx and dy and tells whether the input was used. UpdateChrome shows the bars
// at 1:1 only, so their visibility serves as the test for whether there is anything to scroll. A
// drag moves both axes and always counts as used; the wheel moves one, the horizontal with Ctrl
// held.
bool ZoomWindow::HandleMouseWheel(int32_t dx, int32_t dy, bool drag) {
  auto move = [](QScrollBar* b, int delta) {
    int v = b->value() + delta;
    if (v > b->maximum()) v = b->maximum();
    if (v < b->minimum()) v = b->minimum();
    b->setValue(v);
  };
  if (drag) {
    if (hScrollBar->isVisible() && dx != 0) move(hScrollBar, dx);
    if (vScrollBar->isVisible() && dy != 0) move(vScrollBar, dy);
    if (dx != 0 || dy != 0) RepaintCanvas();
    return true;
  }
  if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
    if (!hScrollBar->isVisible()) return false;
    move(hScrollBar, dx);
    RepaintCanvas();
    return true;
  }
  if (!vScrollBar->isVisible()) return false;
  // A changed value repaints through valueChanged; a bar already at its end needs no repaint.
  move(vScrollBar, dy);
  return true;
}

// ---------------------------------------------------------------- painting

void ZoomWindow::RepaintCanvas() {
  // The controls change at once, while update() only schedules a paint, so several calls in a row
  // end in one.
  UpdateChrome();
  if (zoomCvas) zoomCvas->update();
}

// The scroll bars and the wheel follow the display state.
void ZoomWindow::UpdateChrome() {
  if (!zoomCvas) return;
  const bool pic = !mDispPic.isNull();
  if (mLoading && pic) return;  // between the item's end and the job's end nothing changes
  // Bars appear at 1:1 even where the picture fits; their range is then 0.
  const bool bars = !mLoading && pic && mViewing == QLatin1String("one2one");
  vScrollBar->setVisible(bars);
  hScrollBar->setVisible(bars);
  // The spinner stands only where no picture is held to look at.
  theWheel->setVisible(mLoading && !pic);
}

void ZoomWindow::PaintCanvas(QPainter& g, int32_t w, int32_t h) {
  SetSystemFontHeights(g);
  const bool pic = !mDispPic.isNull();
  if (mLoading && pic) return;
  // While loading without a picture, this white ground is all that is drawn, and the spinner turns
  // above it.
  g.fillRect(QRect(0, 0, w, h), Qt::white);
  if (!mLoading && !pic) {
    DrawCentredNote(g, w, h, ZoomWords::NO_IMAGE_SELECTED());
  } else if (!mLoading && pic) {
    // At 1:1 a bar value of 1700 puts the picture's column 1700 at the canvas's left edge. The
    // other modes centre it: a picture 450 high in a canvas of 366 starts at y = -42, which cuts
    // 42 px off at the top and at the bottom.
    if (mViewing == QLatin1String("one2one"))
      g.drawImage(QPoint(-hScrollBar->value(), -vScrollBar->value()), mDispPic);
    else
      g.drawImage(QPoint(Whole((w - mDispPic.width()) / 2.0), Whole((h - mDispPic.height()) / 2.0)),
                  mDispPic);
  }
  mCvasW = w;
  mCvasH = h;
}

void ZoomWindow::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.fillRect(QRect(0, 0, width(), kStripHeight), QColor(0xD5, 0xD5, 0xD5));
  g.setPen(QColor(0x33, 0x33, 0x33));
  g.drawLine(0, kStripHeight - 1, width(), kStripHeight - 1);
}

void ZoomWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Must come first: the steps below measure the canvas, which gets its new size here.
  LayoutControls();
  // A 1:1 picture doesn't depend on the canvas's size; only the bars' ranges do.
  if (mViewing == QLatin1String("one2one")) {
    AdjustScrollBars(false);
  } else {
    if (!mImg || mLoading) return;
    if (NeedsFullerImage(mViewing)) {  // larger than the reduced decode allows
      Load(mFolder, mFname);
      return;
    }
    // Made for the canvas's size after the resize.
    if (!MakeDisplayPic(mViewing)) {
      LoadError();
      return;
    }
  }
  RepaintCanvas();
}

// ---------------------------------------------------------------- events

bool ZoomWindow::Wheel(QWheelEvent* e) {
  // Pixel amounts where the device gives them (touchpads), else 60 px a notch.
  // Qt's angle is +120 per notch away from the user; the picture then moves down.
  const QPoint px = e->pixelDelta();
  // A notch towards the user has angle -120, so dy is 60 and the vertical bar's value grows by 60.
  const int dy = !px.isNull() ? -px.y() : -e->angleDelta().y() / 2;
  const int dx = !px.isNull() ? -px.x() : -e->angleDelta().x() / 2;
  return HandleMouseWheel(dx, dy, false);
}

void ZoomWindow::wheelEvent(QWheelEvent* e) {
  // Turns over the canvas arrive here too, since ZoomCanvas handles no wheel events and Qt hands
  // them to its parent.
  if (Wheel(e))
    e->accept();
  else
    e->ignore();
}

bool ZoomWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Wheel && (watched == vScrollBar || watched == hScrollBar)) {
    auto* w = static_cast<QWheelEvent*>(e);
    // Handled or not, the bar itself never scrolls by its own steps.
    w->setAccepted(Wheel(w));
    // Returning true keeps the event from the bar's own handler.
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

void ZoomWindow::keyPressEvent(QKeyEvent* e) {
  // The arrow keys step through the grid, not across the picture; without a grid they go to the
  // base class like other keys.
  if ((e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) && mThumbsHdl) {
    mThumbsHdl->SelectNextPrevious(e->key() == Qt::Key_Left);
    // The grid redraws its selection itself; it only needs bringing into sight.
    mThumbsHdl->Scroll2Selected();
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

// While the program runs, closing only hides the window, so its state is kept and the grid can
// show it again. It really closes only when the program quits.
void ZoomWindow::closeEvent(QCloseEvent* e) {
  if (TheApp::Quitting()) {
    // No request waiting behind the cancelled load may start on a closing window.
    ++mGeneration;
    // Both flags are cleared before the jobs are cancelled, so a job that ends finds nothing
    // waiting.
    mPending = false;
    mRAPending = false;
    if (mZL) mZL->Cancel();
    if (mRA) mRA->Cancel();
    e->accept();
    return;
  }
  hide();
  e->ignore();
}

void ZoomWindow::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  // Minimised and restored together with the main window; each side sets the
  // other's flag itself, so the other's handler finds nothing to do.
  GridHost* host = Grid::Host();
  // The window state also changes on maximising, so the flag is compared to catch just the step
  // into or out of minimised. It is set before the host is called, so a change event raised by
  // that call doesn't start a second round.
  if (isMinimized() && !mIsMinimized) {
    mIsMinimized = true;
    if (host) host->MinimizeMainWith(true);
  } else if (!isMinimized() && mIsMinimized) {
    mIsMinimized = false;
    if (host) host->MinimizeMainWith(false);
  }
}

void ZoomWindow::contextMenuEvent(QContextMenuEvent* e) {
  // The commands' own actions, shared with the menus and the toolbar.
  QList<QAction*> actions;
  // A command without an action is left out, and with none at all no empty menu opens.
  for (Command c : {Command::Edit, Command::Insert})
    if (QAction* a = TheApp::CommandAction(c)) actions << a;
  if (actions.isEmpty()) return;
  QMenu menu(this);
  // The menu doesn't take ownership of the actions, so they outlive it. exec returns only once the
  // menu has closed, which lets it be a local.
  menu.addActions(actions);
  menu.exec(e->globalPos());
}
