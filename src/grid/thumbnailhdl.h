#pragma once
// The controller of the thumbnail grid: the work done on the grid's records
// (loading a folder, validating its codes, sorting, moving back) and the
// commands that change them, with the questions they ask through the seams.
// It owns the records (GridModel) and the collaborators that do the heavy
// work (loading pipeline, sorter, validation handler); the windows that show
// the grid follow the model's signals and call here for commands.

#include "grid/gridmodel.h"
#include "grid/thumbnail.h"
#include "validation/codefacts.h"
#include "imaging/loadtarget.h"
#include "base/commands.h"

#include <QRect>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QrCodeHdl;
class ThumbnailCreator;
class ThumbnailMover;
struct MoveBackResult;
class ZoomWindow;

class ThumbnailHdl : public LoadTarget {
public:
  ThumbnailHdl();
  virtual ~ThumbnailHdl();
  ThumbnailHdl(const ThumbnailHdl&) = delete;
  ThumbnailHdl& operator=(const ThumbnailHdl&) = delete;

  // The grid's records.
  GridModel& Records() { return mModel; }
  const GridModel& Records() const { return mModel; }

  // --- commands on the records
  virtual void RemoveSelected();
  virtual void UndoRemove();
  // Empties the model as a whole: records, selection, last selection and undo
  // stack; the commands that need records go off and the grid repaints.
  virtual void Clear();
  virtual void LoadThumbs();
  // The selected record's image in the enlarged view.
  virtual void ShowZoom();
  virtual void ThumbsLoaded();
  virtual void SelectNextPrevious(bool previous);
  // Brings the selected cell into sight; true when the grid scrolled.
  virtual bool Scroll2Selected();
  // What brings the selected cell into sight (the pane showing the grid).
  void SetScrollToSelected(std::function<bool()> scroll) { mScrollToSelected = std::move(scroll); }
  virtual QString GetSelectedQR() const;
  virtual void SetSelectedQR(const QString& code);
  virtual void InsertQRThumbnail(const QString& code);
  // A drop: the selected record moves in front of (or behind) the record at target.
  void MoveSelected(int32_t target, bool behind);

  // --- what a folder load fills
  QSize LoadCellSize() const override;
  void AppendLoaded(const QByteArray& fileName, const QImage& pic, const QString& code, QSize cell,
                    LoadMark mark) override;
  void ForgetLoaded() override { Clear(); }
  void LoadEnded() override { ThumbsLoaded(); }

  // --- validation
  // Validates the grid's codes with the server. False when the photographer
  // cancelled the wait: then nothing has changed, records and bands included.
  virtual bool QualifyThumbnails();
  virtual ValidationReport BuildValidationReport() const;
  // Shared: the server client holds it during a request.
  const std::shared_ptr<QrCodeHdl>& QrHandler() const { return mQrCodeHdl; }

  // --- sorting and the way back
  virtual void DoSort();
  virtual void MoveBack();
  // At start: a journal that an earlier run left with images in the hot
  // folder shows the move-back button. True when it does.
  bool OfferMoveBack();
  // The end of a move back: the grid returns with the images that are back,
  // as the move back says them.
  void MovedBack(const MoveBackResult& result);
  // The move-back button and menu item follow the journal: on, with how
  // many images are out, while any are; after a load only for a sort that
  // was not moved back whole.
  void RefreshMoveBack(bool onlyPending = false);
  // The images that follow, in the folder, one still in the hot folder can
  // have it back by a move back from here: the sort that took it still holds
  // its way back.
  bool CardsAwayMovable() const { return mCardsAwayMovable; }
  // A load, sort or move back is under way.
  bool JobRunning() const;
  ThumbnailMover* Mover() const { return mMover.get(); }
  const std::shared_ptr<ThumbnailCreator>& Creator() const { return mCreator; }
  void SetCreator(std::shared_ptr<ThumbnailCreator> creator);

  // --- command states
  // What the commands depend on in the grid and its jobs (loading, sorting,
  // moving back), now; the server setting is not the grid's and stays unset.
  CommandFacts FactsNow() const;
  // Called whenever one of those facts may have changed (the owner decides
  // the commands anew from FactsNow).
  void SetOnFactsChanged(std::function<void()> f) { mOnFactsChanged = std::move(f); }
  // A sort took the grid: the move-back button stands in its place, and
  // nothing works on the grid until it is back.
  bool GridAway() const;

  // The enlarged view bound to this controller (set by ZoomWindow's constructor).
  void SetZoomWindow(ZoomWindow* w) { mZoomWindow = w; }
  ZoomWindow* GetZoomWindow() const;

protected:
  // The folder of the current load as the file system's bytes; empty when none.
  virtual QByteArray InputFolder() const;

private:
  GridModel mModel;
  std::shared_ptr<ThumbnailCreator> mCreator;
  std::shared_ptr<QrCodeHdl> mQrCodeHdl;
  std::unique_ptr<ThumbnailMover> mMover;
  std::function<bool()> mScrollToSelected;
  std::function<void()> mOnFactsChanged;
  void FactsChanged();
  ZoomWindow* mZoomWindow = nullptr;  // unbound by the view as it goes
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
  bool mImagesOut = false;  // as the mover said at the last look
  // The images out that records of the grid follow (marked mCardAway), and
  // whether the journal still brings one of them back.
  QSet<QByteArray> mAwayCards;
  bool mCardsAwayMovable = false;
  void RefreshCardsAway();
};
