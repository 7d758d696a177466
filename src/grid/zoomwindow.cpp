#include "grid/zoomwindow.h"

#include "grid/gridfonts.h"
#include "grid/thumbnailhdl.h"
#include "grid/thumbscanvas.h"
#include "grid/thumbspane.h"
#include "imaging/imageprocessing.h"
#include "imaging/timerthreaditerator.h"
#include "shell/app.h"
#include "shell/generalwords.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/utilfuncs.h"
#include "shell/window1.h"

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

namespace {
std::atomic<bool> gAppQuitting{false};
constexpr int kStripHeight = 34;
constexpr int kBarWidth = 15;


QSize ImageSize(const std::shared_ptr<Magick::Image>& img) {
  if (!img) return QSize();
  return QSize(static_cast<int>(img->columns()), static_cast<int>(img->rows()));
}

QString TooLargeText(QSize size) {
  return ZoomWords::ERR_TOO_LARGE_FOR_ONE2ONE()
      .arg(size.width())
      .arg(size.height())
      .arg(ZoomWindow::sMaxOne2OnePixels / 1000000);
}

bool TooLargeForOne2One(QSize size) {
  return int64_t(size.width()) * int64_t(size.height()) > ZoomWindow::sMaxOne2OnePixels;
}

// The size mode shows an image of size upright in a canvas of cw x ch.
QSize ShownSize(const QString& mode, QSize upright, int32_t cw, int32_t ch) {
  return mode == QLatin1String("complete") ? ZoomWindow::CompleteSize(upright.width(), upright.height(), cw, ch)
                                           : ZoomWindow::FillSize(upright.width(), upright.height(), cw, ch);
}

QString ModeOfButton(int index) {
  switch (index) {
    case 0: return QStringLiteral("one2one");
    case 1: return QStringLiteral("complete");
    default: return QStringLiteral("filling");
  }
}

// Makes the display picture of mode from img with service; a canvas without a
// size gives no picture yet (and no failure): it is made once the canvas has one.
bool MakePic(ImageProcessing& service, const std::shared_ptr<Magick::Image>& img, int32_t imgW,
             int32_t imgH, const QString& mode, int32_t cw, int32_t ch, QImage& out) {
  out = QImage();
  service.mErrorMsg.clear();
  if (mode == QLatin1String("one2one")) {
    out = service.GMimg2Pic(img);
    return !out.isNull();
  }
  const QSize size = mode == QLatin1String("complete") ? ZoomWindow::CompleteSize(imgW, imgH, cw, ch)
                                                       : ZoomWindow::FillSize(imgW, imgH, cw, ch);
  if (size.isEmpty()) return true;
  out = service.Scale2Pic(img, size.width(), size.height());
  return !out.isNull();
}
}  // namespace

// ---------------------------------------------------------------- the loader

// One load on a worker: the test's function when one is set; a load that
// throws is a failed one.
ZoomWindow::LoadResult RunLoad(const ZoomWindow::LoadFunction& fn, const ZoomWindow::LoadRequest& req) {
  try {
    return fn ? fn(req) : ZoomWindow::LoadImageFile(req);
  } catch (...) {
    return {};
  }
}

// Runs one load as a background job of one item. The worker sees only the
// request copied at the start and leaves its result here for the event loop.
class ZoomLoader : public TimerThreadIterator {
public:
  void Start(ZoomWindow* win, const ZoomWindow::LoadRequest& req, ZoomWindow::LoadFunction fn) {
    mZWin = win;
    mRequest = req;
    mRequest.cancelled = [this] { return CancelRequested(); };
    mFn = std::move(fn);
    mResult = {};
    StartProcessing(1, true, nullptr);
  }

  bool Process(int /*index*/) override {
    ZoomWindow::LoadResult r = RunLoad(mFn, mRequest);
    const bool ok = r.ok;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mResult = std::move(r);
    }
    return ok;
  }

  void EndProcessing(bool error, bool cancelled) override {
    ZoomWindow::LoadResult r;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      r = std::move(mResult);
      mResult = {};
    }
    if (mZWin) mZWin->JobEnded(error, cancelled, mRequest, std::move(r));
  }

  ZoomWindow* mZWin = nullptr;

private:
  ZoomWindow::LoadRequest mRequest;
  ZoomWindow::LoadFunction mFn;
  std::mutex mMutex;
  ZoomWindow::LoadResult mResult;
};

// Reads the neighbours of the selection ahead, one item each, two at a time.
// The worker sees only the requests copied at the start; each finished
// picture goes to the window's cache on the event loop. A neighbour that
// fails is simply not cached: stepping to it loads it as usual.
class ZoomReadAhead : public TimerThreadIterator {
public:
  void Start(ZoomWindow* win, std::vector<ZoomWindow::LoadRequest> reqs, ZoomWindow::LoadFunction fn) {
    mZWin = win;
    mRequests = std::move(reqs);
    for (auto& r : mRequests) r.cancelled = [this] { return CancelRequested(); };
    mFn = std::move(fn);
    mResults.assign(mRequests.size(), {});
    SetWorkerCount(2);
    StartProcessing(int(mRequests.size()), false, nullptr);
  }

  bool Process(int index) override {
    ZoomWindow::LoadResult r = RunLoad(mFn, mRequests[size_t(index)]);
    const bool ok = r.ok && !CancelRequested();
    std::lock_guard<std::mutex> lock(mMutex);
    mResults[size_t(index)] = std::move(r);
    return ok;
  }

  // True when a request of this read-ahead is for a name wanted says yes to.
  template <class Pred>
  bool Reads(Pred wanted) const {
    return std::any_of(mRequests.begin(), mRequests.end(), [&](const auto& r) { return wanted(r.fname); });
  }

  void EndProcessing(bool, bool) override {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mResults.clear();
    }
    if (mZWin) mZWin->ReadAheadEnded();
  }

  ZoomWindow* mZWin = nullptr;

protected:
  void ItemDone(int index) override {
    ZoomWindow::LoadResult r;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      r = std::move(mResults[size_t(index)]);
    }
    if (mZWin) mZWin->ReadAheadDone(mRequests[size_t(index)], std::move(r));
  }

private:
  std::vector<ZoomWindow::LoadRequest> mRequests;
  ZoomWindow::LoadFunction mFn;
  std::mutex mMutex;
  std::vector<ZoomWindow::LoadResult> mResults;
};

// ---------------------------------------------------------------- canvas and spinner

class ZoomCanvas : public QWidget {
public:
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
    if (mWin->mOne2One && !mWin->mDragging) setCursor(Qt::OpenHandCursor);
  }
  void leaveEvent(QEvent*) override {
    if (mWin->mOne2One && !mWin->mDragging) unsetCursor();
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !mWin->mOne2One) {
      e->ignore();
      return;
    }
    mWin->mLastMoveX = int32_t(e->position().x());
    mWin->mLastMoveY = int32_t(e->position().y());
    setCursor(Qt::ClosedHandCursor);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!mWin->mOne2One || !(e->buttons() & Qt::LeftButton)) return;
    const int32_t x = int32_t(e->position().x()), y = int32_t(e->position().y());
    const int32_t dx = mWin->mLastMoveX - x, dy = mWin->mLastMoveY - y;
    if (dx != 0 || dy != 0) {
      mWin->HandleMouseWheel(x, y, dx, dy, true);
      mWin->mLastMoveX = x;
      mWin->mLastMoveY = y;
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

class ZoomSpinner : public QWidget {
public:
  explicit ZoomSpinner(QWidget* parent) : QWidget(parent) {
    mTimer.setInterval(80);
    QObject::connect(&mTimer, &QTimer::timeout, this, [this] {
      mAngle = (mAngle + 30) % 360;
      update();
    });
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
      c.setAlpha(40 + ((i * 30 + mAngle) % 360) * 215 / 360);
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

void ZoomWindow::SetAppQuitting(bool quitting) { gAppQuitting = quitting; }

int64_t ZoomWindow::sMaxOne2OnePixels = 50LL * 1000 * 1000;

QSize ZoomWindow::DecodedSize() const { return ImageSize(mImg); }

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
  zoomCvas = new ZoomCanvas(this);
  theWheel = new ZoomSpinner(this);
  theWheel->setVisible(false);
  vScrollBar = new QScrollBar(Qt::Vertical, this);
  hScrollBar = new QScrollBar(Qt::Horizontal, this);
  for (QScrollBar* b : {vScrollBar, hScrollBar}) {
    b->setRange(0, 0);
    b->setSingleStep(1);
    b->setPageStep(20);
    b->setTracking(false);
    b->setVisible(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->installEventFilter(this);
    connect(b, &QScrollBar::valueChanged, this, [this] { RepaintCanvas(); });
  }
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
  if (hdl) hdl->SetZoomWindow(this);
}

ZoomWindow::~ZoomWindow() {
  if (mZL) {
    mZL->mZWin = nullptr;
    mZL->StopJobs();
  }
  if (mRA) {
    mRA->mZWin = nullptr;
    mRA->StopJobs();
  }
}

void ZoomWindow::LayoutControls() {
  const int w = width(), h = height();
  zoomCvas->setGeometry(0, kStripHeight, w, std::max(0, h - kStripHeight));
  vScrollBar->setGeometry(w - kBarWidth, kStripHeight, kBarWidth, std::max(0, h - kStripHeight - kBarWidth));
  hScrollBar->setGeometry(0, h - kBarWidth, std::max(0, w - kBarWidth), kBarWidth);
  theWheel->setGeometry((w - 34) / 2, kStripHeight + (h - kStripHeight - 34) / 2, 34, 34);
}

void ZoomWindow::SetLoadFunction(LoadFunction fn) { mLoadFn = std::move(fn); }

// ---------------------------------------------------------------- loading

void ZoomWindow::Load(const QByteArray& folder, const QByteArray& fname) {
  mFolder = folder;
  mFname = fname;
  ++mGeneration;
  if (ShowReadAhead()) return;
  if (mLoading || mZL->IsStarted()) {
    // The running job ends as cancelled; its end starts this request.
    mPending = true;
    mZL->Cancel();
    if (!mLoading) {  // a picture read ahead is shown while that job ends
      mLoading = true;
      mImg.reset();
      mDispPic = QImage();
      RepaintCanvas();
    }
    return;
  }
  StartJob();
}

bool ZoomWindow::ShowReadAhead() {
  auto it = std::find_if(mCache.begin(), mCache.end(), [this](const Cached& c) {
    return c.req.folder == mFolder && c.req.fname == mFname && c.req.mode == mViewing &&
           c.req.cw == zoomCvas->width() && c.req.ch == zoomCvas->height();
  });
  if (it == mCache.end()) return false;
  LoadResult result = std::move(it->result);
  mCache.erase(it);
  // A load under way is for an older request: it ends unseen.
  mPending = false;
  if (mZL->IsStarted()) mZL->Cancel();
  ShowResult(std::move(result));
  return true;
}

void ZoomWindow::TakeResult(LoadResult& result) {
  mImg = std::move(result.img);
  mFullSize = result.fullSize;
  mDispPic = std::move(result.pic);
}

void ZoomWindow::ShowResult(LoadResult result) {
  mLoading = false;
  TakeResult(result);
  AdjustScrollBars(true);
  RepaintCanvas();
  StartReadAhead();
}

void ZoomWindow::StartReadAhead() {
  if (!mReadAhead) mCache.clear();  // switched off: nothing is held either
  if (!mReadAhead || !mThumbsHdl || mViewing == QLatin1String("one2one") || mFolder.isEmpty()) return;
  const int32_t cw = zoomCvas->width(), ch = zoomCvas->height();
  if (cw < 1 || ch < 1) return;
  // The next two and the previous one: arrows step one at a time, mostly forwards.
  std::vector<QByteArray> names;
  const int32_t sel = mThumbsHdl->mSelectedThumb;
  for (int32_t i : {sel + 1, sel - 1, sel + 2})
    if (auto t = mThumbsHdl->Thumb(i); t && sel >= 0 && t->mFname != mFname) names.push_back(t->mFname);
  // Only what may be asked for next stays; a picture for another mode or canvas is of no use.
  mCache.erase(std::remove_if(mCache.begin(), mCache.end(),
                              [&](const Cached& c) {
                                return c.req.folder != mFolder || c.req.mode != mViewing || c.req.cw != cw ||
                                       c.req.ch != ch ||
                                       std::find(names.begin(), names.end(), c.req.fname) == names.end();
                              }),
               mCache.end());
  std::vector<LoadRequest> reqs;
  for (const QByteArray& n : names) {
    const bool held = std::any_of(mCache.begin(), mCache.end(), [&](const Cached& c) { return c.req.fname == n; });
    if (held) continue;
    LoadRequest req;
    req.folder = mFolder;
    req.fname = n;
    req.mode = mViewing;
    req.cw = cw;
    req.ch = ch;
    reqs.push_back(req);
  }
  if (mRA->IsStarted()) {
    // The neighbours changed: the running read-ahead's end starts this one. It
    // is stopped only when it reads nothing wanted now: after a step forwards
    // it is mostly reading the new next image, and stopping it would throw
    // that work away just before it is asked for.
    mRAPending = true;
    if (!mRA->Reads([&](const QByteArray& fname) {
          return std::find(names.begin(), names.end(), fname) != names.end();
        }))
      mRA->Cancel();
    return;
  }
  mRAPending = false;
  if (!reqs.empty()) mRA->Start(this, std::move(reqs), mLoadFn);
}

void ZoomWindow::ReadAheadDone(const LoadRequest& req, LoadResult result) {
  if (!result.ok || !result.img) return;
  mCache.push_back(Cached{req, std::move(result)});
  // Stepped to it while it was being read ahead: shown now, the load started
  // for it ends unseen.
  if (mLoading) ShowReadAhead();
}

void ZoomWindow::ReadAheadEnded() {
  if (mRAPending) StartReadAhead();
}

void ZoomWindow::StartJob() {
  mPending = false;
  mLoading = true;
  mImg.reset();
  mDispPic = QImage();
  RepaintCanvas();
  LoadRequest req;
  req.folder = mFolder;
  req.fname = mFname;
  req.mode = mViewing;
  req.cw = zoomCvas->width();
  req.ch = zoomCvas->height();
  req.generation = mGeneration;
  mZL->Start(this, req, mLoadFn);
}

ZoomWindow::LoadResult ZoomWindow::LoadImageFile(const LoadRequest& req) {
  LoadResult r;
  ImageProcessing service;
  const bool one2one = req.mode == QLatin1String("one2one");
  bool tooLarge = false;
  // The smallest picture the mode shows, as stored: the decoder goes no lower.
  auto smallest = [&](const std::shared_ptr<Magick::Image>& header) {
    const QSize stored(int(header->columns()), int(header->rows()));
    const bool turned = ImageProcessing::TurnsQuarter(service.GetImageOrientation(header));
    r.fullSize = turned ? stored.transposed() : stored;
    if (one2one) {
      tooLarge = TooLargeForOne2One(r.fullSize);
      return tooLarge ? QSize(1, 1) : QSize();  // refused below: decoded as small as may be
    }
    const QSize shown = ShownSize(req.mode, r.fullSize, req.cw, req.ch);
    return turned ? shown.transposed() : shown;  // empty without a canvas: the whole image
  };
  std::shared_ptr<Magick::Image> img = service.LoadGMImgAtLeast(req.folder, req.fname, smallest);
  if (!img) {
    r.error = service.mErrorMsg;
    return r;
  }
  if (tooLarge) {
    r.error = TooLargeText(r.fullSize);
    return r;
  }
  auto superseded = [&req] { return req.cancelled && req.cancelled(); };
  if (superseded()) return r;
  const QString orientation = service.GetImageOrientation(img);
  if (!orientation.isEmpty()) {
    service.Erect(orientation, img);
    if (!img) {
      r.error = service.mErrorMsg;
      return r;
    }
  }
  if (superseded()) return r;
  const QSize size = ImageSize(img);
  QImage pic;
  if (!MakePic(service, img, size.width(), size.height(), req.mode, req.cw, req.ch, pic)) {
    r.error = service.mErrorMsg;
    return r;
  }
  r.img = img;
  r.pic = pic;
  r.ok = true;
  return r;
}

void ZoomWindow::JobEnded(bool error, bool cancelled, const LoadRequest& req, LoadResult result) {
  // A result for an older request than the newest one is dropped like a cancelled job.
  const bool stale = req.generation != mGeneration;
  // A picture read ahead is shown already: this job ended unseen.
  if ((stale || cancelled) && !mLoading && !mPending) return;
  if (error && !stale) {
    mErrorMsg = result.error;
    LoadError();
    return;
  }
  if (cancelled || stale || error) {
    LoadCancelled();
    return;
  }
  TakeResult(result);
  // Made again here when the mode or the canvas changed while the image loaded.
  if (req.mode != mViewing || req.cw != zoomCvas->width() || req.ch != zoomCvas->height()) {
    mDispPic = QImage();
    if (NeedsFullerImage(mViewing)) {  // read again for what is shown now
      mLoading = false;
      Load(mFolder, mFname);
      return;
    }
  }
  ImageLoaded();
  StartReadAhead();
}

bool ZoomWindow::NeedsFullerImage(const QString& mode) const {
  if (!mImg) return false;
  const QSize have = ImageSize(mImg);
  if (have.width() >= mFullSize.width() && have.height() >= mFullSize.height()) return false;  // whole
  if (mode == QLatin1String("one2one")) return true;
  const QSize shown = ShownSize(mode, mFullSize, zoomCvas->width(), zoomCvas->height());
  return shown.width() > have.width() || shown.height() > have.height();
}

void ZoomWindow::ImageLoaded() {
  mLoading = false;
  if (mImg && mDispPic.isNull()) {
    // Made on the event loop when the worker had no canvas size, or for a
    // mode chosen while the image was loading.
    if (!MakeDisplayPic(mViewing)) {
      LoadError();
      return;
    }
  }
  AdjustScrollBars(true);
  RepaintCanvas();
}

void ZoomWindow::LoadError() {
  mLoading = false;
  mImg.reset();
  mDispPic = QImage();
  // Repainted first, so no spinner stays behind the error box.
  AdjustScrollBars(true);
  RepaintCanvas();
  const QString msg = mErrorMsg;
  mErrorMsg.clear();
  ErrMsgBox(msg);
}

void ZoomWindow::LoadCancelled() {
  mLoading = false;
  mImg.reset();
  mDispPic = QImage();
  if (mPending) {
    StartJob();
    return;
  }
  AdjustScrollBars(true);
  RepaintCanvas();
}

void ZoomWindow::Unload() {
  ++mGeneration;
  mPending = false;
  // A load under way is stopped: nothing may appear while nothing is selected.
  // The read-ahead goes on: it only fills the cache, and a step with the arrow
  // keys passes through here between two selections, so stopping it would
  // throw away the read of the very image asked for next. The next
  // selection's neighbours decide whether it is still of use.
  if (mLoading) mZL->Cancel();
  mRAPending = false;
  mImg.reset();
  mDispPic = QImage();
  AdjustScrollBars(true);
  RepaintCanvas();
}

// ---------------------------------------------------------------- pictures and modes

// Scaled sides in whole numbers (int64: no rounding of a quotient can leave a
// picture a pixel short of the canvas and show a white line at its edge).
namespace {
int32_t Scaled(int64_t side, int64_t to, int64_t from) { return int32_t(side * to / from); }
}  // namespace

QSize ZoomWindow::CompleteSize(int32_t w, int32_t h, int32_t cw, int32_t ch) {
  if (w < 1 || h < 1 || cw < 1 || ch < 1) return QSize();
  // Proportionally taller than the canvas: as high as the canvas; else as wide.
  if (int64_t(w) * ch < int64_t(h) * cw) return QSize(Scaled(w, ch, h), ch);
  return QSize(cw, Scaled(h, cw, w));
}

QSize ZoomWindow::FillSize(int32_t w, int32_t h, int32_t cw, int32_t ch) {
  if (w < 1 || h < 1 || cw < 1 || ch < 1) return QSize();
  const int32_t fh = Scaled(h, cw, w);  // the height at the canvas's width
  if (ch < fh) return QSize(cw, fh);
  return QSize(Scaled(w, ch, h), ch);
}

bool ZoomWindow::MakeDisplayPic(const QString& mode) {
  mDispPic = QImage();
  if (!mImg) return false;
  const QSize size = ImageSize(mImg);
  QImage pic;
  const bool ok = MakePic(*mIProc, mImg, size.width(), size.height(), mode, zoomCvas->width(),
                          zoomCvas->height(), pic);
  if (!ok) {
    mErrorMsg = mIProc->mErrorMsg;
    mImg.reset();
    return false;
  }
  mDispPic = pic;
  return true;
}

void ZoomWindow::UnsetZoomButtons() {
  for (QPushButton* b : zoomTypeBtn) b->setChecked(false);
  mViewing.clear();
}

void ZoomWindow::SetZoomBtn(const QString& mode) {
  UnsetZoomButtons();
  // An unknown mode shows 1:1.
  int index = 0;
  for (int i : {1, 2})
    if (mode.compare(ModeOfButton(i), Qt::CaseInsensitive) == 0) index = i;
  zoomTypeBtn[index]->setChecked(true);
  mViewing = ModeOfButton(index);
}

void ZoomWindow::zoomTypeBtn_Action(int index) {
  const QString mode = ModeOfButton(index);
  if (mode == QLatin1String("one2one") && mImg && TooLargeForOne2One(mFullSize)) {
    const QString current = mViewing;  // SetZoomBtn clears mViewing first
    SetZoomBtn(current);               // the view stays as it is
    ErrMsgBox(TooLargeText(mFullSize));
    return;
  }
  mOne2One = mode == QLatin1String("one2one");
  if (mode != mViewing && NeedsFullerImage(mode)) {
    SetZoomBtn(mode);
    Load(mFolder, mFname);  // the shown picture came from a reduced decode
    return;
  }
  bool failed = false;
  if (mode != mViewing && mImg) {
    failed = !MakeDisplayPic(mode);
    if (!failed) AdjustScrollBars(true);
  }
  SetZoomBtn(mode);
  if (failed) LoadError();
  RepaintCanvas();
}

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
    const int old = b->value();
    int max = picSide - canvasSide;
    if (max < 0) max = 0;
    const QSignalBlocker block(b);
    b->setMaximum(max);
    if (centre || max < old) b->setValue(max / 2);
  };
  adjust(hScrollBar, mDispPic.width(), zoomCvas->width());
  adjust(vScrollBar, mDispPic.height(), zoomCvas->height());
  RepaintCanvas();
}

bool ZoomWindow::HandleMouseWheel(int32_t, int32_t, int32_t dx, int32_t dy, bool drag) {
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
  move(vScrollBar, dy);
  return true;
}

// ---------------------------------------------------------------- painting

void ZoomWindow::RepaintCanvas() {
  UpdateChrome();
  if (zoomCvas) zoomCvas->update();
}

// The scroll bars and the wheel follow the display state.
void ZoomWindow::UpdateChrome() {
  if (!zoomCvas) return;
  const bool pic = !mDispPic.isNull();
  if (mLoading && pic) return;  // between the item's end and the job's end nothing changes
  const bool bars = !mLoading && pic && mViewing == QLatin1String("one2one");
  vScrollBar->setVisible(bars);
  hScrollBar->setVisible(bars);
  theWheel->setVisible(mLoading && !pic);
}

void ZoomWindow::PaintCanvas(QPainter& g, int32_t w, int32_t h) {
  SetSystemFontHeights(g);
  const bool pic = !mDispPic.isNull();
  if (mLoading && pic) return;
  g.fillRect(QRect(0, 0, w, h), Qt::white);
  if (!mLoading && !pic) {
    DrawCentredNote(g, w, h, ZoomWords::NO_IMAGE_SELECTED());
  } else if (!mLoading && pic) {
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
  LayoutControls();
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
  const int dy = !px.isNull() ? -px.y() : -e->angleDelta().y() / 2;
  const int dx = !px.isNull() ? -px.x() : -e->angleDelta().x() / 2;
  return HandleMouseWheel(0, 0, dx, dy, false);
}

void ZoomWindow::wheelEvent(QWheelEvent* e) {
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
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

void ZoomWindow::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) && mThumbsHdl) {
    mThumbsHdl->SelectNextPrevious(e->key() == Qt::Key_Left);
    if (!mThumbsHdl->Scroll2Selected() && mThumbsHdl->myThumbspane)
      mThumbsHdl->myThumbspane->MyInvalidate(false);
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void ZoomWindow::closeEvent(QCloseEvent* e) {
  if (gAppQuitting) {
    // No request waiting behind the cancelled load may start on a closing window.
    ++mGeneration;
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
  App* app = App::instance();
  Window1* w1 = app ? app->mWindow1.data() : nullptr;
  if (isMinimized() && !mIsMinimized) {
    mIsMinimized = true;
    if (w1 && !w1->mIsMinimized) {
      w1->mIsMinimized = true;
      w1->showMinimized();
    }
  } else if (!isMinimized() && mIsMinimized) {
    mIsMinimized = false;
    if (w1 && w1->mIsMinimized) {
      w1->mIsMinimized = false;
      w1->showNormal();
    }
  }
}

void ZoomWindow::Dispatch(const QString& itemName) {
  App* app = App::instance();
  if (app && app->mWindow1) app->mWindow1->ActionHdl(itemName);
}

void ZoomWindow::contextMenuEvent(QContextMenuEvent* e) {
  App* app = App::instance();
  QMenu menu(this);
  QAction* edit = menu.addAction(GeneralWords::EDIT_QR());
  edit->setEnabled(app && app->IsItemEnabled(QStringLiteral("EditMItem")));
  QAction* insert = menu.addAction(GeneralWords::INSERT_QR());
  insert->setEnabled(app && app->IsItemEnabled(QStringLiteral("InsertMItem")));
  // The entry's own text, whatever the platform's menu did to the shown one (accelerators).
  for (QAction* a : {edit, insert}) a->setData(a->text());
  QAction* chosen = menu.exec(e->globalPos());
  if (!chosen) return;
  const QString name = ThumbsCanvas::ContextItemName(chosen->data().toString());
  if (!name.isEmpty()) Dispatch(name);
}
