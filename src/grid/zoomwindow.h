#pragma once
// The enlarged view: a second window that shows the selected image large, in
// one of three view modes ("one2one", "complete", "filling"). Images are read
// in the background (ZoomLoader, grid/zoomloader.h); a request during a load
// supersedes it.
// In "complete" and "filling" the decoder scales in the DCT domain to the
// nearest size above the one shown, and the neighbours of the selection are
// read ahead for the mode and canvas size shown, so that stepping through
// the grid shows the next image at once.

#include "base/localize.h"
#include "grid/gridmodel.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QLabel;
class QScrollBar;
class ImageProcessing;
class QTimer;
class ThumbnailHdl;
class ZoomCanvas;
class ZoomLoader;
class ZoomReadAhead;
class ZoomSpinner;
namespace Magick {
class Image;
}

namespace ZoomWords {
FENNICK_TEXT("ZoomWords", NO_IMAGE_SELECTED, "no image selected")
FENNICK_TEXT("ZoomWords", ENLARGED_VIEW, "Enlarged View")
FENNICK_TEXT("ZoomWords", FILL, "filling")
FENNICK_TEXT("ZoomWords", COMPLETE, "complete")
FENNICK_TEXT("ZoomWords", VIEW, "View:")
// %1 x %2: the image's pixels; %3: the most megapixels 1:1 shows.
FENNICK_TEXT("ZoomWords", ERR_TOO_LARGE_FOR_ONE2ONE,
             "This image is too large to be shown at 1:1 (%1 \u00d7 %2 pixels; at most %3 megapixels). "
             "Choose \u201ccomplete\u201d or \u201cfilling\u201d to see it whole.")
// Why an image (%1, its path) can't be loaded: it is gone, or it can't be read.
FENNICK_TEXT("ZoomWords", WHY_IMAGE_GONE, "%1 is no longer in its folder")
FENNICK_TEXT("ZoomWords", WHY_IMAGE_DAMAGED, "%1 is damaged or cut short")
}  // namespace ZoomWords

class ZoomWindow : public QWidget {
  Q_OBJECT
public:
  explicit ZoomWindow(ThumbnailHdl* hdl, QWidget* parent = nullptr);
  ~ZoomWindow() override;

  // Request to show the named file of the folder (the most recent request wins).
  void Load(const QByteArray& folder, const QByteArray& fname);
  // Drop the shown image (the selection was cleared).
  void Unload();

  // End handlers of a load job, on the event loop.
  void ImageLoaded();
  void LoadError();
  void LoadCancelled();

  void SetZoomBtn(const QString& mode);
  void UnsetZoomButtons();
  void AdjustScrollBars(bool centre);
  bool HandleMouseWheel(int32_t dx, int32_t dy, bool drag);
  // Chooses a view mode as its button would (0 "one2one", 1 "complete", 2 "filling").
  void zoomTypeBtn_Action(int index);

  // Display-picture sizes for an image of w x h in a canvas of cw x ch; an
  // empty size when the canvas has no size yet.
  static QSize CompleteSize(int32_t w, int32_t h, int32_t cw, int32_t ch);
  static QSize FillSize(int32_t w, int32_t h, int32_t cw, int32_t ch);

  // A load job for the shown file is under way.
  bool Loading() const { return mLoading; }
  // The file asked for last (empty after Unload), and the picture shown (null = none).
  const QByteArray& ShownFile() const { return mFname; }
  const QImage& DisplayPic() const { return mDispPic; }
  bool One2One() const { return mOne2One; }
  // "one2one", "complete" or "filling".
  const QString& Viewing() const { return mViewing; }
  // Minimised together with the main window (restored with it).
  bool MinimizedWithMain() const { return mIsMinimized; }
  void SetMinimizedWithMain(bool on) { mIsMinimized = on; }
  // True while a full-resolution image is held.
  bool HasImage() const { return mImg != nullptr; }
  // The size of the image held as decoded (upright): the whole image, or in
  // the fit modes the DCT scale just above the size shown.
  QSize DecodedSize() const;

  QPushButton* ZoomTypeButton(int index) const { return zoomTypeBtn[index]; }
  QScrollBar* VScrollBar() const { return vScrollBar; }
  QScrollBar* HScrollBar() const { return hScrollBar; }

  // The most pixels shown at 1:1 unless the window is given another limit.
  static constexpr int64_t kDefaultMaxOne2OnePixels = 50LL * 1000 * 1000;

  // What one load needs, copied when the job starts, so the worker never reads the window.
  struct LoadRequest {
    QByteArray folder;
    QByteArray fname;
    QString mode;
    int32_t cw = 0;
    int32_t ch = 0;
    uint64_t generation = 0;
    // The most pixels the window shows at 1:1 (MaxOne2OnePixels when asked).
    int64_t maxOne2OnePixels = kDefaultMaxOne2OnePixels;
    // True once the load was superseded: the work stops at its next step.
    std::function<bool()> cancelled;
  };
  // The worker's result, handed to the event loop.
  struct LoadResult {
    std::shared_ptr<Magick::Image> img;  // upright; reduced in the fit modes
    QImage pic;  // null when the canvas had no size yet
    QString error;
    bool ok = false;
    QSize fullSize;  // the whole image's size, upright
  };
  // At 1:1 an image holds its picture twice (decoded and shown); beyond this
  // many pixels it could take gigabytes, so 1:1 refuses it with a message.
  int64_t MaxOne2OnePixels() const { return mMaxOne2OnePixels; }
  void SetMaxOne2OnePixels(int64_t pixels) { mMaxOne2OnePixels = pixels; }
  // Reads the neighbours of the selection ahead (on by default).
  bool ReadAhead() const { return mReadAhead; }
  void SetReadAhead(bool on) { mReadAhead = on; }
  using LoadFunction = std::function<LoadResult(const LoadRequest&)>;
  // The work of one load, on a worker thread: reads only its request.
  static LoadResult LoadImageFile(const LoadRequest& req);
  // Replaces the worker's load (tests); an empty function restores LoadImageFile.
  void SetLoadFunction(LoadFunction fn);
  bool HasPendingRequest() const { return mPending; }
  // The job's end, on the event loop.
  void JobEnded(bool error, bool cancelled, const LoadRequest& req, LoadResult result);
  // A neighbour read ahead, and the end of a read-ahead job (event loop).
  void ReadAheadDone(const LoadRequest& req, LoadResult result);
  void ReadAheadEnded();
  // Read-ahead pictures held (for tests and the benchmark).
  int CachedCount() const { return int(mCache.size()); }

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  // The wheel over either scroll bar moves the picture as over the canvas.
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

private:
  friend class ZoomCanvas;
  friend class ZoomLoader;
  void PaintCanvas(QPainter& g, int32_t w, int32_t h);
  // The canvas's size: what a picture is made for.
  QSize CanvasSize() const;
  // Makes mDispPic for mode from mImg on the event loop; false (image dropped) on failure.
  bool MakeDisplayPic(const QString& mode);
  void RepaintCanvas();
  void StartJob();
  void LayoutControls();
  void UpdateChrome();
  // One wheel event through HandleMouseWheel; true when it was handled.
  bool Wheel(QWheelEvent* e);

  // The display picture of mode must come from a fuller image than mImg.
  bool NeedsFullerImage(const QString& mode) const;
  // Shows a picture read ahead for the newest request; false when none fits.
  bool ShowReadAhead();
  void StartReadAhead();
  // Holds a finished load's image, its whole size and its picture.
  void TakeResult(LoadResult& result);
  void ShowResult(LoadResult result);

  bool mLoading = false;
  QByteArray mFolder;  // the file system's bytes (base/filenames.h)
  QByteArray mFname;
  QImage mDispPic;  // null = none
  bool mOne2One = false;
  int32_t mCvasW = 0;
  int32_t mCvasH = 0;
  ThumbnailHdl* mThumbsHdl = nullptr;
  QPointer<GridModel> mModel;  // the records of mThumbsHdl
  QString mViewing = QStringLiteral("filling");
  bool mIsMinimized = false;
  int32_t mLastMoveX = 0;
  int32_t mLastMoveY = 0;
  bool mDragging = false;
  // The image service's last error text, shown by LoadError.
  QString mErrorMsg;

  QLabel* Label1 = nullptr;
  QPushButton* zoomTypeBtn[3] = {nullptr, nullptr, nullptr};
  ZoomCanvas* zoomCvas = nullptr;
  ZoomSpinner* theWheel = nullptr;
  QScrollBar* vScrollBar = nullptr;
  QScrollBar* hScrollBar = nullptr;
  bool mReadAhead = true;
  int64_t mMaxOne2OnePixels = kDefaultMaxOne2OnePixels;
  std::shared_ptr<Magick::Image> mImg;
  QSize mFullSize;           // the shown image's whole size, upright
  std::unique_ptr<ImageProcessing> mIProc;
  std::unique_ptr<ZoomLoader> mZL;
  std::unique_ptr<ZoomReadAhead> mRA;
  bool mRAPending = false;  // a read-ahead waits for the running one to end
  struct Cached {
    LoadRequest req;
    LoadResult result;
  };
  std::vector<Cached> mCache;
  LoadFunction mLoadFn;
  uint64_t mGeneration = 0;
  bool mPending = false;  // a request waits for the running job to end
};
