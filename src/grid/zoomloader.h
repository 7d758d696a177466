#pragma once
// The enlarged view's loading: the background job that reads the image asked
// for, the read-ahead of its neighbours, and the picture steps both share with
// the window. ZoomWindow's loading and read-ahead members are defined in
// zoomloader.cpp beside the jobs they drive.

#include "base/result.h"
#include "grid/zoomwindow.h"
#include "imaging/timerthreaditerator.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ImageProcessing;
namespace Magick {
class Image;
}

namespace ZoomPics {
// The size of an image as held (none for no image).
QSize ImageSize(const std::shared_ptr<Magick::Image>& img);
// The message, and the test, of an image too large for "one2one" with at
// most maxPixels shown at 1:1.
QString TooLargeText(QSize size, int64_t maxPixels);
// The error box's text for an image of folder the service could not load
// (serviceText, its own message): which file, and whether it is gone or
// damaged; any other failure's text as the service gave it.
QString CantLoadText(const QByteArray& folder, const QByteArray& fileName, const QString& serviceText);
bool TooLargeForOne2One(QSize size, int64_t maxPixels);
// The size mode shows an image of size upright in a canvas of cw x ch.
QSize ShownSize(const QString& mode, QSize upright, int32_t cw, int32_t ch);
// Makes the display picture of mode from img with service, or says why it
// could not (the service's message); a canvas without a size gives a null
// picture yet (and no failure): it is made once the canvas has one.
Result<QImage> MakePic(ImageProcessing& service, const std::shared_ptr<Magick::Image>& img, int32_t imgW,
                       int32_t imgH, const QString& mode, int32_t cw, int32_t ch);
// One load on a worker: the test's function when one is set; a load that
// throws is a failed one.
ZoomWindow::LoadResult RunLoad(const ZoomWindow::LoadFunction& fn, const ZoomWindow::LoadRequest& req);
}  // namespace ZoomPics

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
    ZoomWindow::LoadResult r = ZoomPics::RunLoad(mFn, mRequest);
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

  // The window is going: a job that ends later tells nobody.
  void Detach() { mZWin = nullptr; }

private:
  ZoomWindow* mZWin = nullptr;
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
    ZoomWindow::LoadResult r = ZoomPics::RunLoad(mFn, mRequests[size_t(index)]);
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

  // The window is going: what ends later tells nobody.
  void Detach() { mZWin = nullptr; }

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
  ZoomWindow* mZWin = nullptr;
  std::vector<ZoomWindow::LoadRequest> mRequests;
  ZoomWindow::LoadFunction mFn;
  std::mutex mMutex;
  std::vector<ZoomWindow::LoadResult> mResults;
};
