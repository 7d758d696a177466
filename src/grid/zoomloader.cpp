#include "grid/zoomloader.h"

#include "grid/thumbnail.h"
#include "grid/gridmodel.h"
#include "base/caughtcause.h"
#include "imaging/imageprocessing.h"
#include "imaging/imgprocwords.h"
#include "base/filenames.h"
#include "base/globals.h"

#include <QPainter>

#include <sys/stat.h>

#include <Magick++.h>

namespace ZoomPics {

QSize ImageSize(const std::shared_ptr<Magick::Image>& img) {
  if (!img) return QSize();
  return QSize(static_cast<int>(img->columns()), static_cast<int>(img->rows()));
}

QString TooLargeText(QSize size, int64_t maxPixels) {
  return ZoomWords::ERR_TOO_LARGE_FOR_ONE2ONE().arg(size.width()).arg(size.height()).arg(maxPixels / 1000000);
}

QString CantLoadText(const QByteArray& folder, const QByteArray& fileName, const QString& serviceText) {
  // The service's text names the step that failed: the photographer reads
  // which file, and why, in words.
  if (!serviceText.startsWith(ImgProcWords::ERR_FILE_CANT_READ())) return serviceText;
  const QByteArray path = FileNames::Join(folder, fileName);
  struct stat st {};
  const bool there = ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
  return ImgProcWords::ERR_FILE_CANT_READ() + DEOL() + QStringLiteral("(") +
         (there ? ZoomWords::WHY_IMAGE_DAMAGED() : ZoomWords::WHY_IMAGE_GONE()).arg(FileNames::Display(path)) +
         QStringLiteral(")");
}

bool TooLargeForOne2One(QSize size, int64_t maxPixels) {
  return int64_t(size.width()) * int64_t(size.height()) > maxPixels;
}

QSize ShownSize(const QString& mode, QSize upright, int32_t cw, int32_t ch) {
  return mode == QLatin1String("complete") ? ZoomWindow::CompleteSize(upright.width(), upright.height(), cw, ch)
                                           : ZoomWindow::FillSize(upright.width(), upright.height(), cw, ch);
}

Result<QImage> MakePic(ImageProcessing& service, const std::shared_ptr<Magick::Image>& img, int32_t imgW,
                       int32_t imgH, const QString& mode, int32_t cw, int32_t ch) {
  service.SetErrorMsg(QString());
  QImage out;
  if (mode == QLatin1String("one2one")) {
    out = service.GMimg2Pic(img);
  } else {
    const QSize size = mode == QLatin1String("complete") ? ZoomWindow::CompleteSize(imgW, imgH, cw, ch)
                                                         : ZoomWindow::FillSize(imgW, imgH, cw, ch);
    if (size.isEmpty()) return QImage();
    out = service.Scale2Pic(img, size.width(), size.height());
  }
  if (out.isNull()) return Failing(service.ErrorMsg());
  return out;
}

ZoomWindow::LoadResult RunLoad(const ZoomWindow::LoadFunction& fn, const ZoomWindow::LoadRequest& req) {
  try {
    return fn ? fn(req) : ZoomWindow::LoadImageFile(req);
  } catch (...) {
    // An empty result shows as a picture that could not be loaded.
    Log(QStringLiteral("Enlarged view: loading ") + FileNames::Display(req.fname) + QStringLiteral(" failed: ") +
        CaughtCause());
    return {};
  }
}

}  // namespace ZoomPics

using ZoomPics::ImageSize;
using ZoomPics::MakePic;
using ZoomPics::ShownSize;
using ZoomPics::TooLargeForOne2One;
using ZoomPics::TooLargeText;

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
           c.req.cw == CanvasSize().width() && c.req.ch == CanvasSize().height();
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
  if (!mReadAhead || !mModel || mViewing == QLatin1String("one2one") || mFolder.isEmpty()) return;
  const int32_t cw = CanvasSize().width(), ch = CanvasSize().height();
  if (cw < 1 || ch < 1) return;
  // The next two and the previous one: arrows step one at a time, mostly forwards.
  std::vector<QByteArray> names;
  const int32_t sel = mModel->SelectedIndex();
  for (int32_t i : {sel + 1, sel - 1, sel + 2})
    if (auto t = mModel->Thumb(i); t && sel >= 0 && t->mFname != mFname) names.push_back(t->mFname);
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
    req.maxOne2OnePixels = mMaxOne2OnePixels;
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
  req.cw = CanvasSize().width();
  req.ch = CanvasSize().height();
  req.generation = mGeneration;
  req.maxOne2OnePixels = mMaxOne2OnePixels;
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
      tooLarge = TooLargeForOne2One(r.fullSize, req.maxOne2OnePixels);
      return tooLarge ? QSize(1, 1) : QSize();  // refused below: decoded as small as may be
    }
    const QSize shown = ShownSize(req.mode, r.fullSize, req.cw, req.ch);
    return turned ? shown.transposed() : shown;  // empty without a canvas: the whole image
  };
  std::shared_ptr<Magick::Image> img = service.LoadGMImgAtLeast(req.folder, req.fname, smallest);
  if (!img) {
    r.error = ZoomPics::CantLoadText(req.folder, req.fname, service.ErrorMsg());
    return r;
  }
  if (tooLarge) {
    r.error = TooLargeText(r.fullSize, req.maxOne2OnePixels);
    return r;
  }
  auto superseded = [&req] { return req.cancelled && req.cancelled(); };
  if (superseded()) return r;
  const QString orientation = service.GetImageOrientation(img);
  if (!orientation.isEmpty()) {
    service.Erect(orientation, img);
    if (!img) {
      r.error = service.ErrorMsg();
      return r;
    }
  }
  if (superseded()) return r;
  const QSize size = ImageSize(img);
  Result<QImage> pic = MakePic(service, img, size.width(), size.height(), req.mode, req.cw, req.ch);
  if (!pic) {
    r.error = pic.error();
    return r;
  }
  r.img = img;
  r.pic = std::move(pic).value();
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
  if (req.mode != mViewing || req.cw != CanvasSize().width() || req.ch != CanvasSize().height()) {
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
  const QSize shown = ShownSize(mode, mFullSize, CanvasSize().width(), CanvasSize().height());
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
