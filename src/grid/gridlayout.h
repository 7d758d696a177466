#pragma once
// Where the cells of the grid lie, and which cell a point of the grid finds:
// the arithmetic of the view that shows a grid model, kept apart from the
// records. The view owns one, places it anew whenever the model says its
// records changed or the canvas changed width, and asks it for hit-testing,
// drop targets and the selected cell. Content coordinates throughout.

#include <QRect>

#include <cstdint>
#include <vector>

class GridModel;

class GridLayout {
public:
  // The size of a cell and the room between cells, as the preferences say now.
  struct Metrics {
    int32_t cellWidth = 0, cellHeight = 0;
    double colSpace = 0, rowSpace = 0, headlineHeight = 0;
  };
  static Metrics ReadMetrics();
  // Cell width: the preference "thumb_size". Safe on a worker thread.
  static int32_t CellWidth();
  // Cell height: width + image padding + the small font's measured line height.
  static int32_t CellHeight();

  // Places every record of model for a canvas width pixels wide: rows of
  // cells, and (grouped) a band over each group behind its card.
  void Place(const GridModel& model, int32_t width);
  // A record arrived at the end while a load runs: its cell stands at the
  // origin until the load's end places the grid whole.
  void AppendUnplaced(const GridModel& model);

  // The cell of the record at row (left, top, width, height); empty outside the list.
  QRect Cell(int32_t row) const;
  // The selected record's cell; empty when nothing is selected.
  QRect SelectedCell(const GridModel& model) const;
  // Bottom of the lowest cell; 0 for an empty list.
  int32_t RowsMaxHeight() const;
  // Index of the first record whose cell (borders included) holds the point; -1 for none.
  int32_t HitTest(int32_t x, int32_t y) const;
  // Where a dragged record goes: in front of (or behind) the record at index; -1 = nowhere.
  struct DropTarget {
    int32_t index = -1;
    bool behind = false;
  };
  // The drop target for a dragged record at point (x, y) among the cells
  // wholly inside visible: the nearest cell's middle; behind it only at the
  // end of the list or of a group.
  DropTarget FindDropTarget(const GridModel& model, const QRect& visible, int32_t x, int32_t y) const;
  // Drop marker rectangle (the column gap left of the cell, or right when behind).
  QRect FrontSpacer(int32_t index, bool behind) const;

private:
  std::vector<QRect> mCells;  // one per record, in the model's order
};
