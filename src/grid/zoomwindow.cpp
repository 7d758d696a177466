#include "grid/zoomwindow.h"

#include "grid/thumbnailhdl.h"

#include <QCloseEvent>
#include <QPainter>

#include <Magick++.h>

#include <atomic>
#include <cmath>

namespace {
std::atomic<bool> gAppQuitting{false};
}

class ZoomLoader {};
class ZoomCanvas : public QWidget {};
class ZoomSpinner : public QWidget {};

void ZoomWindow::SetAppQuitting(bool quitting) { gAppQuitting = quitting; }

ZoomWindow::ZoomWindow(ThumbnailHdl* hdl, QWidget* parent) : QWidget(parent, Qt::Window) {
  mThumbsHdl = hdl;
  setWindowTitle(ZoomWords::ENLARGED_VIEW());
  resize(600, 400);
  setMinimumSize(600, 400);
  if (hdl) hdl->SetZoomWindow(this);
}

ZoomWindow::~ZoomWindow() = default;

void ZoomWindow::Load(const QString& folder, const QString& fname) {
  mFolder = folder;
  mFname = fname;
}

void ZoomWindow::Unload() {
  mImg.reset();
  mDispPic = QImage();
  update();
}

void ZoomWindow::ImageLoaded() {}
void ZoomWindow::LoadError() {}
void ZoomWindow::LoadCancelled() {}
void ZoomWindow::SetZoomBtn(const QString& mode) { mViewing = mode; }
void ZoomWindow::UnsetZoomButtons() { mViewing.clear(); }
void ZoomWindow::AdjustScrollBars(bool) {}
bool ZoomWindow::HandleMouseWheel(int32_t, int32_t, int32_t, int32_t, bool) { return false; }
void ZoomWindow::zoomTypeBtn_Action(int) {}

QSize ZoomWindow::CompleteSize(int32_t w, int32_t h, int32_t cw, int32_t ch) {
  if (w < 1 || h < 1 || cw < 1 || ch < 1) return QSize();
  double f = double(w) / cw;
  if (f < double(h) / ch) f = double(h) / ch;
  return QSize(int32_t(std::trunc(w / f)), int32_t(std::trunc(h / f)));
}

QSize ZoomWindow::FillSize(int32_t w, int32_t h, int32_t cw, int32_t ch) {
  if (w < 1 || h < 1 || cw < 1 || ch < 1) return QSize();
  const int32_t fh = int32_t(std::trunc(h / (double(w) / cw)));
  if (ch < fh) return QSize(cw, fh);
  return QSize(int32_t(std::trunc(w / (double(h) / ch))), ch);
}

ZoomWindow::LoadResult ZoomWindow::LoadImageFile(const QString&, const QString&, const QString&,
                                                 int32_t, int32_t) {
  return {};
}

void ZoomWindow::TakeLoadResult(uint64_t, LoadResult) {}

void ZoomWindow::paintEvent(QPaintEvent*) {}
void ZoomWindow::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }
void ZoomWindow::wheelEvent(QWheelEvent* e) { QWidget::wheelEvent(e); }
void ZoomWindow::keyPressEvent(QKeyEvent* e) { QWidget::keyPressEvent(e); }
void ZoomWindow::closeEvent(QCloseEvent* e) {
  if (gAppQuitting) {
    e->accept();
    return;
  }
  hide();
  e->ignore();
}
void ZoomWindow::changeEvent(QEvent* e) { QWidget::changeEvent(e); }
void ZoomWindow::contextMenuEvent(QContextMenuEvent* e) { QWidget::contextMenuEvent(e); }
void ZoomWindow::PaintCanvas(QPainter&, int32_t, int32_t) {}
bool ZoomWindow::MakeDisplayPic(const QString&) { return false; }
void ZoomWindow::RepaintCanvas() { update(); }
void ZoomWindow::StartJob() {}
void ZoomWindow::LayoutControls() {}
