#pragma once
// The model and controller behind the thumbnail grid: the ordered records of
// the last loaded folder, the single selection, the undo stack of removed
// records, plain or grouped layout, and the collaborators that do the heavy
// work (loading pipeline, cell painter, sorter, validation handler).

#include "grid/thumbnail.h"
#include "validation/codefacts.h"
#include "imaging/loadtarget.h"
#include "base/commands.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class QPainter;
class QrCodeHdl;
class ThumbnailCreator;
class ThumbnailMover;
class ThumbPainter;
class ThumbsCanvas;
class Thumbspane;
class ZoomWindow;

class ThumbnailHdl : public LoadTarget {
public:
  ThumbnailHdl();
  virtual ~ThumbnailHdl();
  ThumbnailHdl(const ThumbnailHdl&) = delete;
  ThumbnailHdl& operator=(const ThumbnailHdl&) = delete;

  // --- layout, drawing and hit testing (grid content coordinates)
  // Draws every cell with its group headline; the painter skips invisible cells.
  virtual void DrawThumbnails(QPainter& g);
  // Index of the first record whose cell (borders included) holds the point; -1 for none.
  virtual int32_t SelectThumb(int32_t x, int32_t y) const;
  // Sets Left and Top of every record for the current canvas width.
  virtual void PlaceThumbnails();
  // Bottom of the lowest cell; 0 for an empty list.
  virtual int32_t RowsMaxHeight() const;
  // Drop position for a dragged record at content point (x, y): index -1 = none.
  virtual void FindNearestThumb(const ThumbsCanvas* canvas, int32_t x, int32_t y, int32_t& index,
                                bool& behind) const;
  // Drop marker rectangle (the column gap left of the cell, or right when behind).
  virtual QRect FrontSpacer(int32_t index, bool behind) const;
  // Moves the selected record directly in front of the record at index a.
  virtual void InsertBefore(int32_t a);

  // --- the model
  virtual std::shared_ptr<Thumbnail> CloneSelected() const;
  virtual void RemoveSelected();
  virtual void UndoRemove();
  virtual void DeselectAll();
  // Empties the model as a whole: records, selection, last selection and undo
  // stack; the commands that need records go off and the grid repaints.
  virtual void Clear();
  virtual void LoadThumbs();
  virtual void ShowZoom();
  // The selected cell (left, top, width, height); empty when nothing is selected.
  virtual QRect GetSelThumbRect() const;
  virtual void ThumbsLoaded();

  // --- what a folder load fills
  QSize LoadCellSize() const override;
  void AppendLoaded(const QByteArray& fileName, const QImage& pic, const QString& code, QSize cell,
                    bool cardUnread) override;
  void ForgetLoaded() override { Clear(); }
  void LoadEnded() override { ThumbsLoaded(); }
  // Validates the grid's codes with the server. False when the photographer
  // cancelled the wait: then nothing has changed, records and bands included.
  virtual bool QualifyThumbnails();
  virtual void SelectNextPrevious(bool previous);
  virtual void SetSelected(int32_t index);
  virtual bool Scroll2Selected();
  virtual QString GetSelectedQR() const;
  virtual void SetSelectedQR(const QString& code);
  virtual ValidationReport BuildValidationReport() const;
  virtual void InsertQRThumbnail(const QString& code);
  virtual void DoSort();
  virtual void MoveBack();
  // At start: a journal that an earlier run left with images in the hot
  // folder shows the move-back button. True when it does.
  bool OfferMoveBack();
  // The end of a move back: the grid returns with the images that are back.
  void MovedBack();
  // The move-back button and menu item follow the journal: on, with how
  // many images are out, while any are; after a load only for a sort that
  // was not moved back whole.
  void RefreshMoveBack(bool onlyPending = false);
  // A load, sort or move back is under way.
  bool JobRunning() const;
  virtual bool ThumbsAvailable() const;
  // The records are the images of the input folder as it is (loaded, or
  // returned by a move back), not a shoot that a sort took away.
  bool GridShowsFolder() const { return mGridShowsFolder; }
  // A sort has begun: the records are a shoot it takes away.
  void GridTakenAway() { mGridShowsFolder = false; }
  // Moves the selected record directly behind the record at index a.
  virtual void InsertBehind(int32_t a);
  virtual void SetThumbspane(Thumbspane* pane);

  // The record at index, or null outside the list.
  std::shared_ptr<Thumbnail> Thumb(int32_t index) const;

  // The codes of the grid as sent for validation: each distinct non-empty code
  // once (ignoring case), in order of first appearance, joined by "|".
  QString ValidationCodesCsv() const;

  // What the grid's commands depend on, now; which are available follows
  // from it by GridCommandEnabled alone.
  GridState GridStateNow() const;
  // Tells the application the state of commands, as GridCommandEnabled
  // finds it for the model's state now.
  void Publish(std::initializer_list<Command> commands);

  // The enlarged view bound to this model (set by ZoomWindow's constructor).
  void SetZoomWindow(ZoomWindow* w);
  ZoomWindow* GetZoomWindow() const;

  // --- the model's state, read-only outside
  // The records in display order.
  const std::vector<std::shared_ptr<Thumbnail>>& Thumbs() const { return mThumbs; }
  // Puts a record at the end, as a load would (fixtures and benchmarks fill a grid so).
  void AddThumb(std::shared_ptr<Thumbnail> t);
  // The selected record's index; -1 for none.
  int32_t SelectedIndex() const { return mSelectedThumb; }
  int32_t LastSelected() const { return mLastSelected; }
  // The undo stack (last = most recent) and the index each record had.
  const std::vector<std::shared_ptr<Thumbnail>>& RemovedThumbs() const { return mRemovedThumbs; }
  const std::vector<int32_t>& RemovedIndices() const { return mRemovedIndices; }
  // Grouped layout (cards start bands with headlines).
  bool StructuredView() const { return mStructuredView; }
  void SetStructuredView(bool on) { mStructuredView = on; }
  const std::shared_ptr<ThumbnailCreator>& Creator() const { return mCreator; }
  void SetCreator(std::shared_ptr<ThumbnailCreator> creator) { mCreator = std::move(creator); }
  Thumbspane* Pane() const { return myThumbspane; }
  ThumbPainter* Painter() const { return mPainter.get(); }
  // Shared: the server client holds it during a request.
  const std::shared_ptr<QrCodeHdl>& QrHandler() const { return mQrCodeHdl; }
  ThumbnailMover* Mover() const { return mMover.get(); }

protected:
  // The folder of the current load as the file system's bytes; empty when none.
  virtual QByteArray InputFolder() const;

private:
  std::vector<std::shared_ptr<Thumbnail>> mThumbs;  // display order
  int32_t mSelectedThumb = -1;
  std::vector<std::shared_ptr<Thumbnail>> mRemovedThumbs;  // undo stack, last = most recent
  std::vector<int32_t> mRemovedIndices;                     // parallel to mRemovedThumbs
  bool mStructuredView = false;
  std::shared_ptr<ThumbnailCreator> mCreator;
  Thumbspane* myThumbspane = nullptr;
  std::unique_ptr<ThumbPainter> mPainter;
  std::shared_ptr<QrCodeHdl> mQrCodeHdl;
  std::unique_ptr<ThumbnailMover> mMover;
  int32_t mLastSelected = -1;
  // With unread cards in the list, asks once whether to sort all the same.
  bool SortDespiteUnreadCards() const;
  // Before folder is loaded: the input folder of a pending sort is
  // incomplete, and its move back is offered first. False when it was taken.
  bool LoadDespitePendingSort(const QByteArray& folder);
  // Marks the records that follow, in the folder, an image a pending sort
  // left in the hot folder; the number of images that therefore stay on a sort.
  int MarkCardsAway();
  // The folder holds images that the model has no record of (in the grid,
  // the undo stack or away).
  bool FolderHasUnknownImages(const QByteArray& folder) const;
  // Makes the grid anew from folder, with no question on the way.
  void ReloadFolder(const QByteArray& folder);
  bool mReloading = false;
  // This grid is a sort's shoot that is not wholly back: Sort stays off.
  bool mSortHeld = false;
  bool mGridShowsFolder = true;
  // Records whose images a move back left in the hot folder, each with the
  // record it followed, to take its place again once its image is back.
  struct Away {
    std::shared_ptr<Thumbnail> record, after;
  };
  std::vector<Away> mAwayThumbs;
  std::shared_ptr<Thumbnail> AwayPredecessor(const std::shared_ptr<Thumbnail>& t) const;
  void RepaintCanvas();
  // A load has ended since the grid was last emptied (Insert).
  bool mLoaded = false;
  bool mMoveBackOffered = false;
  bool mImagesOut = false;  // as the mover said at the last look
  // Moves the selected record to stand at index pos of the list as it is now.
  void MoveSelectedTo(int32_t pos);
  QPointer<ZoomWindow> mZoomWindow;
  std::unique_ptr<ZoomWindow> mOwnZoomWindow;  // only when the model had to create one itself
};
