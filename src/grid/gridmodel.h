#pragma once
// The records of the thumbnail grid and nothing else: the ordered records of
// the last loaded folder, the single selection, the undo stack of removed
// records and the records a move back left in the hot folder (where each
// cell lies is the view's GridLayout). It opens no window and asks nothing.
// It is the one writer of its records: everyone else reads them const, and
// every change is one of its methods, which says what it changed by one
// `changed` signal. Whoever shows the grid follows that signal; the grid's
// controller does the work on it.

#include "grid/thumbnail.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct CodeFacts;

// What one change of the grid's records touched.
struct GridChange {
  enum class Kind {
    Appended,  // a load's record arrived at the end; the grid is shown whole at the load's end
    Inserted,  // a removed record came back (rows: where it stands now)
    Removed,   // a record left for the undo stack (rows: where it stood)
    Moved,     // a record moved (rows: where it stood, where it stands now)
    Code,      // a typed code (rows: its record)
    Facts,     // what validation found of codes (rows: the records)
    Marks,     // the marks of records that follow images taken away (rows: the records)
    Shown,     // how the grid is shown: grouped, of the folder or taken away (no rows)
    MovedBack, // a move back took records out or put them back (no rows)
    Cleared,   // the model was emptied as a whole (no rows)
  };
  Kind kind = Kind::Cleared;
  QList<int32_t> rows;
};

class GridModel : public QObject {
  Q_OBJECT
public:
  explicit GridModel(QObject* parent = nullptr);
  ~GridModel() override;

  // --- the records
  // The records in display order.
  const std::vector<ConstThumbnailPtr>& Thumbs() const { return mThumbs; }
  // The record at index, or null outside the list.
  ConstThumbnailPtr Thumb(int32_t index) const;
  // Puts a record at the end, as a load does; the model writes it from then on.
  void AddThumb(ThumbnailPtr t);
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
  ThumbnailPtr CloneSelected() const;

  // --- remove and undo
  // Takes the selected record onto the undo stack and selects its neighbour.
  // False with nothing selected.
  bool RemoveSelected();
  // Puts the most recently removed record back where it stood, selected.
  // False with an empty undo stack.
  bool UndoRemove();
  // The undo stack (last = most recent) and the index each record had.
  const std::vector<ConstThumbnailPtr>& RemovedThumbs() const { return mRemovedThumbs; }
  const std::vector<int32_t>& RemovedIndices() const { return mRemovedIndices; }
  // Empties the model as a whole: records, selection, last selection, undo
  // stack, the records away and the load's marks.
  void Clear();

  // --- what is known of the records
  // A typed code for the record at row: a different code drops what
  // validation found of the old one, and a code makes an unread card a card.
  void SetCode(int32_t row, const QString& code);
  // What validation found of the code of the record at row (code, state,
  // customer, gallery).
  void SetFacts(int32_t row, const CodeFacts& facts);
  // The same for every record, in order (one entry per record).
  void SetAllFacts(const std::vector<CodeFacts>& facts);
  // The marks of records that follow, in the folder, an image a sort took
  // away (cardAway: one still in the hot folder; afterSorted: any), one
  // entry per record.
  struct Marks {
    bool cardAway = false, afterSorted = false;
  };
  void SetMarks(const std::vector<Marks>& marks);
  // A card written in front of the record at to takes over from it the mark
  // of following an image an earlier sort took (from: the card's row).
  void HandOverAfterSorted(int32_t to, int32_t from);

  // --- order
  // Grouped: cards start groups, each under a band with its headline.
  bool StructuredView() const { return mStructuredView; }
  void SetStructuredView(bool on);
  // Moves the selected record directly in front of / behind the record at index a.
  // Nothing with no selection, a out of the list, or a being the selected one.
  void InsertBefore(int32_t a);
  void InsertBehind(int32_t a);

  // --- what the grid shows
  // A load has ended since the grid was last emptied.
  bool Loaded() const { return mLoaded; }
  // The records are the images of the input folder as it is (loaded, or
  // returned by a move back), not a shoot that a sort took away.
  bool GridShowsFolder() const { return mGridShowsFolder; }
  void SetGridShowsFolder(bool on);
  // A sort has begun: the records are a shoot it takes away.
  void GridTakenAway() { SetGridShowsFolder(false); }
  // A load has ended: the grid is the folder's, grouped behind its cards.
  void ShowLoadedFolder();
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

  // --- requests to whoever shows the enlarged view
  void RequestZoom(const QByteArray& folder, const QByteArray& fileName) { emit zoomWanted(folder, fileName); }
  void RequestZoomShown() { emit zoomShown(); }

signals:
  // The selection changed (a record selected, or none).
  void selectionChanged();
  // The records changed: one signal for each change, saying what it touched.
  void changed(const GridChange& change);
  // The move-back button's count (0: the button's plain caption).
  void moveBackCountChanged(int images);
  // The selected record's image in the enlarged view; an empty folder: nothing to read.
  void zoomWanted(const QByteArray& folder, const QByteArray& fileName);
  // The enlarged view comes up (after a load).
  void zoomShown();

private:
  // The records are made writable by whoever builds them and handed over:
  // from then on they are const to everyone but this model (Writable).
  std::vector<ConstThumbnailPtr> mThumbs;  // display order
  int32_t mSelectedThumb = -1;
  int32_t mLastSelected = -1;
  std::vector<ConstThumbnailPtr> mRemovedThumbs;  // undo stack, last = most recent
  std::vector<int32_t> mRemovedIndices;                     // parallel to mRemovedThumbs
  bool mStructuredView = false;
  bool mLoaded = false;
  bool mGridShowsFolder = true;
  bool mSortHeld = false;
  bool mMoveBackOffered = false;
  // Records whose images a move back left in the hot folder, each with the
  // record it followed, to take its place again once its image is back.
  struct Away {
    ConstThumbnailPtr record, after;
  };
  std::vector<Away> mAwayThumbs;
  ConstThumbnailPtr AwayPredecessor(const ConstThumbnailPtr& t) const;
  // The record at row to write (every record was built writable, see AddThumb).
  static Thumbnail& Writable(const ConstThumbnailPtr& t) { return const_cast<Thumbnail&>(*t); }
  void Emit(GridChange::Kind kind, QList<int32_t> rows = {}) { emit changed(GridChange{kind, std::move(rows)}); }
  // Moves the selected record to stand at index pos of the list as it is now.
  void MoveSelectedTo(int32_t pos);
};
