/*
 * Turns record changes, wheel turns, resizes and commands into cell placement, a scroll bar value
 * and repaints. The scroll bar's value is the master scroll state: scrolling here means changing
 * that value, and its valueChanged handler hands the negated number to the canvas as offset. After
 * a resize or a change other than an append, cells are placed first, then the bar's range is
 * fitted to the layout, then the grid is repainted. Until SetThumbnailHdl has bound a handler, the
 * methods that need records do nothing.
 */
#include "grid/thumbspane.h"
#include "controls/centering.h"

#include "grid/thumbnailhdl.h"
#include "grid/thumbscanvas.h"
#include "grid/gridhost.h"
#include "base/appservices.h"
#include "grid/enabledvpb.h"
#include "base/generalwords.h"
#include "base/seams.h"
#include "base/utilfuncs.h"
#include "validation/ui/validateresultwindow.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
constexpr int kBarWidth = 15;

// Routes the scroll bar's wheel through the pane's own step.
class WheelFilter : public QObject {
public:
  explicit WheelFilter(Thumbspane* pane) : QObject(pane), mPane(pane) {}
  // Returning true keeps the wheel event from the scroll bar, which would otherwise add its own
  // scrolling to the pane's step.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Wheel) {
      auto* w = static_cast<QWheelEvent*>(e);
      mPane->WheelAngle(w->angleDelta().y());
      w->accept();
      return true;
    }
    return QObject::eventFilter(o, e);
  }

private:
  Thumbspane* mPane;
};
}  // namespace

Thumbspane::Thumbspane(QWidget* parent) : QWidget(parent) {
  resize(400, 300);
  thePane = new ThumbsCanvas(this);
  thePane->setGeometry(0, 0, 400 - kBarWidth, 300);
  vScrollBar = new QScrollBar(Qt::Vertical, this);
  vScrollBar->setGeometry(400 - kBarWidth, 0, kBarWidth, 300);
  vScrollBar->setRange(0, 100);
  vScrollBar->setValue(0);
  vScrollBar->setSingleStep(1);
  vScrollBar->setPageStep(20);
  // Without tracking, dragging the slider emits valueChanged only on release, so the grid moves
  // once then.
  vScrollBar->setTracking(false);
  vScrollBar->setFocusPolicy(Qt::StrongFocus);
  vScrollBar->installEventFilter(new WheelFilter(this));
  connect(vScrollBar, &QScrollBar::valueChanged, this, &Thumbspane::vScrollBar_ValueChanged);

  // A child of the canvas, so its geometry is in canvas coordinates.
  moveBackBtn = new EnabledVPB(thePane);
  QFont btnFont = moveBackBtn->font();
  btnFont.setPixelSize(13);
  moveBackBtn->setFont(btnFont);
  moveBackBtn->setText(GeneralWords::MOVE_BACK());
  moveBackBtn->setGeometry(103, 140, 180, 20);
  moveBackBtn->setVisible(false);
  connect(moveBackBtn, &QPushButton::clicked, this, &Thumbspane::moveBackBtn_Action);
}

void Thumbspane::SetThumbnailHdl(ThumbnailHdl* hdl) {
  // The old links go first: otherwise a former model would go on driving this pane, and binding
  // the same one again would handle each signal twice.
  for (const QMetaObject::Connection& c : mModelLinks) disconnect(c);
  mModelLinks.clear();
  mThumbsHdl = hdl;
  thePane->Init(this);
  if (!hdl) return;
  GridModel& model = hdl->Records();
  PlaceCells();
  // The QPointer makes a call that comes after the pane's destruction return false instead of
  // reaching a deleted object.
  hdl->SetScrollToSelected([pane = QPointer<Thumbspane>(this)] { return pane && pane->ScrollToSelectedIfHidden(); });
  // The grid is drawn from what the model says changed, not on anyone's request.
  mModelLinks << connect(&model, &GridModel::changed, this, &Thumbspane::ModelChanged);
  mModelLinks << connect(&model, &GridModel::selectionChanged, this, [this] { thePane->MyInvalidate(false); });
  mModelLinks << connect(&model, &GridModel::moveBackCountChanged, this, &Thumbspane::SetMoveBackCount);
}

void Thumbspane::ModelChanged(const GridChange& change) {
  // A load's records are laid out and shown at once when it ends: placing the
  // grid anew for every record that arrives would cost the load dearly.
  if (!mThumbsHdl) return;
  // The scroll range and the picture stay as they are until a change of another kind arrives.
  if (change.kind == GridChange::Kind::Appended) {
    mLayout.AppendUnplaced(mThumbsHdl->Records());
    return;
  }
  PlaceCells();
  AdjustScrollBars();
  MyInvalidate(false);
}

void Thumbspane::PlaceCells() {
  if (mThumbsHdl) mLayout.Place(mThumbsHdl->Records(), thePane->width());
}

bool Thumbspane::ScrollToSelectedIfHidden() {
  if (!mThumbsHdl) return false;
  const GridModel& model = mThumbsHdl->Records();
  if (model.Thumbs().empty() || model.SelectedIndex() < 0) return false;
  // A cell showing only in part stays put here, whereas Scroll2Selected would bring its cut-off
  // edge into sight.
  if (IntersectsCanvas(mLayout.SelectedCell(model))) return false;
  return Scroll2Selected();
}

void Thumbspane::Load() {
  if (mThumbsHdl) mThumbsHdl->LoadThumbs();
}

void Thumbspane::Validate() {
  if (!mThumbsHdl) return;
  // Given up with Cancel: as if nothing had been asked, and no report.
  if (!mThumbsHdl->QualifyThumbnails()) return;
  thePane->MyInvalidate(false);
  // The report follows every validation, whatever its outcome.
  ValidateResultWindow report(mThumbsHdl->BuildValidationReport(), CenteringAnchor());
  Seams::ui().execDialog(&report);
}

void Thumbspane::AdjustScrollBars() {
  if (!mThumbsHdl) return;
  int32_t h = mLayout.RowsMaxHeight();
  const int32_t ch = thePane->height();
  // Keeps the maximum at 0 or more: 1000 px of rows in a 300 px canvas give 700, 200 px give 0. If
  // the maximum drops below the current value, Qt lowers the value too, which scrolls the grid.
  if (h < ch) h = ch;
  if (vScrollBar->maximum() != h - ch) vScrollBar->setMaximum(h - ch);
}

bool Thumbspane::Scroll2Selected() {
  if (!mThumbsHdl) return false;
  const QRect r = mLayout.SelectedCell(mThumbsHdl->Records());
  if (r.width() == 0) return false;
  const int before = vScrollBar->value();
  const int32_t canvasTop = thePane->y();
  const int32_t canvasH = thePane->height();
  const int32_t top = r.y() + thePane->ScrollY();
  int v;
  // Moves by the least that shows the hidden edge. With canvas top 0, height 300 and value 100, a
  // cell at y 40 has top -60 and gives 40; one at y 350, 120 high, has bottom 370 and gives 170.
  if (top < canvasTop) {
    v = before + top - canvasTop;
  } else {
    const int32_t bottom = r.y() + r.height() + thePane->ScrollY();
    if (canvasTop + canvasH < bottom)
      v = before + bottom - canvasTop - canvasH;
    else
      return false;
  }
  if (v > vScrollBar->maximum()) v = vScrollBar->maximum();
  if (v < vScrollBar->minimum()) v = vScrollBar->minimum();
  vScrollBar->setValue(v);
  // False also covers a target clamped back to the old value: no valueChanged fired, so no repaint
  // came from here.
  return v != before;
}

int32_t Thumbspane::GetCanvasWidth() const { return thePane->width(); }

void Thumbspane::GetScrollOffsets(int32_t& x, int32_t& y) const {
  x = thePane->ScrollX();
  y = thePane->ScrollY();
}

bool Thumbspane::IntersectsCanvas(const QRect& r) const {
  const int32_t vl = -thePane->ScrollX(), vt = -thePane->ScrollY();
  const int32_t vw = thePane->width(), vh = thePane->height();
  // Open intervals: rectangles that only touch do not overlap.
  return r.x() < vl + vw && vl < r.x() + r.width() && r.y() < vt + vh && vt < r.y() + r.height() &&
         r.width() > 0 && r.height() > 0 && vw > 0 && vh > 0;
}

bool Thumbspane::NearTop(int32_t y, bool& fast) const {
  fast = y < 0;
  return y < 20;
}

// With a height of 300, y 280 is outside the zone, 285 is in it, and 310, below the canvas, is
// also fast.
bool Thumbspane::NearBottom(int32_t y, bool& fast) const {
  const int32_t d = thePane->height() - y;
  fast = d < 0;
  return d < 20;
}

void Thumbspane::ChangeVScrollBar(int32_t delta) {
  int v = vScrollBar->value() + delta;
  if (v < vScrollBar->minimum()) v = vScrollBar->minimum();
  if (v > vScrollBar->maximum()) v = vScrollBar->maximum();
  vScrollBar->setValue(v);
}

void Thumbspane::WheelAngle(int angleDeltaY) {
  // A notch towards the user (negative angle) is one step towards the grid's end.
  mWheelRest -= angleDeltaY;
  // Division truncates towards zero, so the remainder keeps its sign in both directions. Three
  // angles of -50 add up to 150: one step, with 30 kept.
  const int steps = mWheelRest / 120;
  mWheelRest -= steps * 120;
  if (steps != 0) HandleWheel(steps);
}

bool Thumbspane::HandleWheel(int32_t deltaY) {
  ChangeVScrollBar(10 * deltaY);
  return true;
}

void Thumbspane::MyInvalidate(bool /*eraseBackground*/) {
  update();
  thePane->update();
}

void Thumbspane::vScrollBar_ValueChanged(int value) {
  thePane->ScrollPane(0, -value);
  thePane->MyInvalidate(false);
}

void Thumbspane::moveBackBtn_Action() {
  GridHost* host = Grid::Host();
  // The direct call below is the fallback for no host or a declined command, so one click does not
  // run both.
  if (host && host->DispatchToMain(Command::MoveBack)) return;
  if (mThumbsHdl) mThumbsHdl->MoveBack();
}

void Thumbspane::SetMoveBackCount(int images) {
  const QString caption = images > 0 ? GeneralWords::MOVE_BACK() + QStringLiteral(" (%1)").arg(images)
                                     : GeneralWords::MOVE_BACK();
  moveBackBtn->setText(caption);
  // Wide enough for its caption, never narrower than laid out.
  const int width = std::max(180, moveBackBtn->fontMetrics().horizontalAdvance(caption) + 24);
  moveBackBtn->setGeometry(103, 140, width, 20);
}

void Thumbspane::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The canvas is sized before PlaceCells and AdjustScrollBars, which read its width and height.
  thePane->setGeometry(0, 0, std::max(0, width() - kBarWidth), height());
  vScrollBar->setGeometry(width() - kBarWidth, 0, kBarWidth, height());
  if (!mThumbsHdl) return;
  PlaceCells();
  AdjustScrollBars();
  // A true result counts as scrolled, and scrolling already repaints through
  // vScrollBar_ValueChanged.
  if (!mThumbsHdl->Scroll2Selected()) thePane->MyInvalidate(false);
}
