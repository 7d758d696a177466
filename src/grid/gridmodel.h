#pragma once
// The records of the thumbnail grid and nothing else: the ordered records of
// the last loaded folder, the single selection, the undo stack of removed
// records, the records a move back left in the hot folder, and where each
// cell lies. It opens no window and asks nothing; whoever shows the grid
// follows its signals, and the grid's controller does the work on it.

#include "grid/thumbnail.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GridModel : public QObject {
  Q_OBJECT
public:
  explicit GridModel(QObject* parent = nullptr);
  ~GridModel() override;

  // The size of a cell and the room between cells, as the preferences say now.
  struct Layout {
    int32_t cellWidth = 0, cellHeight = 0;
    double colSpace = 0, rowSpace = 0, headlineHeight = 0;
  };
  static Layout ReadLayout();
  // Cell width: the preference "thumb_size". Safe on a worker thread.
  static int32_t CellWidth();
  // Cell height: width + image padding + the small font's measured line height.
  static int32_t CellHeight();

  // --- the records
  // The records in display order.
  const std::vector<std::shared_ptr<Thumbnail>>& Thumbs() const { return mThumbs; }
  // The record at index, or null outside the list.
  std::shared_ptr<Thumbnail> Thumb(int32_t index) const;
  // Puts a record at the end, as a load would (fixtures and benchmarks fill a grid so).
  void AddThumb(std::shared_ptr<Thumbnail> t);
  // Records in the grid or on the undo stack.
  bool ThumbsAvailable() const;
  // The codes of the grid as sent for validation: each distinct non-empty code
  // once (ignoring case), in order of first appearance, joined by "|".
  QString ValidationCodesCsv() const;
  // The file names the model has a record of: in the grid, on the undo stack or away.
  QSet<QByteArray> KnownNames() const;

  // --- selection
  // The selected record's index; -1 for none.
  int32_t SelectedIndex() const { return mSelectedThumb; }
  int32_t LastSelected() const { return mLastSelected; }
  void SetSelected(int32_t index);
  void DeselectAll();
  // One step to the next or previous record (the first with none selected).
  // False for an empty grid.
  bool SelectNextPrevious(bool previous);
  std::shared_ptr<Thumbnail> CloneSelected() const;
  // The selected cell (left, top, width, height); empty when nothing is selected.
  QRect GetSelThumbRect() const;

  // --- remove and undo
  // Takes the selected record onto the undo stack and selects its neighbour.
  // False with nothing selected.
  bool RemoveSelected();
  // Puts the most recently removed record back where it stood, selected.
  // False with an empty undo stack.
  bool UndoRemove();
  // The undo stack (last = most recent) and the index each record had.
  const std::vector<std::shared_ptr<Thumbnail>>& RemovedThumbs() const { return mRemovedThumbs; }
  const std::vector<int32_t>& RemovedIndices() const { return mRemovedIndices; }
  // Empties the model as a whole: records, selection, last selection, undo
  // stack, the records away and the load's marks.
  void Clear();

  // --- layout (grid content coordinates)
  // Grouped layout (cards start bands with headlines).
  bool StructuredView() const { return mStructuredView; }
  void SetStructuredView(bool on) { mStructuredView = on; }
  // Where the width of the grid's canvas is read from; 0 while there is none.
  void SetCanvasWidthSource(std::function<int32_t()> width) { mCanvasWidth = std::move(width); }
  // Sets Left and Top of every record for the current canvas width.
  void PlaceThumbnails();
  // Bottom of the lowest cell; 0 for an empty list.
  int32_t RowsMaxHeight() const;
  // Index of the first record whose cell (borders included) holds the point; -1 for none.
  int32_t SelectThumb(int32_t x, int32_t y) const;
  // Where a dragged record goes: in front of (or behind) the record at index; -1 = nowhere.
  struct DropTarget {
    int32_t index = -1;
    bool behind = false;
  };
  // The drop target for a dragged record at content point (x, y) among the
  // cells wholly inside visible (content coordinates).
  DropTarget FindNearestThumb(const QRect& visible, int32_t x, int32_t y) const;
  // Drop marker rectangle (the column gap left of the cell, or right when behind).
  QRect FrontSpacer(int32_t index, bool behind) const;
  // Moves the selected record directly in front of / behind the record at index a.
  void InsertBefore(int32_t a);
  void InsertBehind(int32_t a);

  // --- what the grid shows
  // A load has ended since the grid was last emptied.
  bool Loaded() const { return mLoaded; }
  void SetLoaded(bool on) { mLoaded = on; }
  // The records are the images of the input folder as it is (loaded, or
  // returned by a move back), not a shoot that a sort took away.
  bool GridShowsFolder() const { return mGridShowsFolder; }
  void SetGridShowsFolder(bool on) { mGridShowsFolder = on; }
  // A sort has begun: the records are a shoot it takes away.
  void GridTakenAway() { mGridShowsFolder = false; }
  // This grid is a sort's shoot that is not wholly back: Sort stays off.
  bool SortHeld() const { return mSortHeld; }
  void SetSortHeld(bool on) { mSortHeld = on; }
  // The move-back button shows, with how many images are out (0 while it does not).
  bool MoveBackOffered() const { return mMoveBackOffered; }
  void SetMoveBackOffered(bool on, int images);

  // What a move back came to: the images in the input folder again and those
  // still out. Records of images still out leave the grid (each remembering
  // the record it followed); records away whose images came back take their
  // places again. True when the grid changed.
  bool ApplyMoveBack(const QSet<QByteArray>& back, const QSet<QByteArray>& out);

  // --- requests to whoever shows the grid
  void RequestRepaint() { emit repaintWanted(); }
  void RequestRenewal(bool eraseBackground) { emit renewed(eraseBackground); }
  void RequestZoom(const QByteArray& folder, const QByteArray& fileName) { emit zoomWanted(folder, fileName); }
  void RequestZoomShown() { emit zoomShown(); }

signals:
  // The selection changed (a record selected, or none).
  void selectionChanged();
  // The cells want painting again.
  void repaintWanted();
  // The records changed as a whole: the scroll range and every cell anew.
  void renewed(bool eraseBackground);
  // The move-back button's count (0: the button's plain caption).
  void moveBackCountChanged(int images);
  // The selected record's image in the enlarged view; an empty folder: nothing to read.
  void zoomWanted(const QByteArray& folder, const QByteArray& fileName);
  // The enlarged view comes up (after a load).
  void zoomShown();
  // The model was emptied as a whole.
  void cleared();

private:
  std::vector<std::shared_ptr<Thumbnail>> mThumbs;  // display order
  int32_t mSelectedThumb = -1;
  int32_t mLastSelected = -1;
  std::vector<std::shared_ptr<Thumbnail>> mRemovedThumbs;  // undo stack, last = most recent
  std::vector<int32_t> mRemovedIndices;                     // parallel to mRemovedThumbs
  bool mStructuredView = false;
  std::function<int32_t()> mCanvasWidth;
  bool mLoaded = false;
  bool mGridShowsFolder = true;
  bool mSortHeld = false;
  bool mMoveBackOffered = false;
  // Records whose images a move back left in the hot folder, each with the
  // record it followed, to take its place again once its image is back.
  struct Away {
    std::shared_ptr<Thumbnail> record, after;
  };
  std::vector<Away> mAwayThumbs;
  std::shared_ptr<Thumbnail> AwayPredecessor(const std::shared_ptr<Thumbnail>& t) const;
  // Moves the selected record to stand at index pos of the list as it is now.
  void MoveSelectedTo(int32_t pos);
};
