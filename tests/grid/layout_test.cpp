#include "support/grid_fixtures.h"
#include "grid/thumbscanvas.h"

#include "grid/gridlayout.h"
#include "grid/gridmodel.h"
#include "grid/thumbpainter.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> Lefts(const GridRig& rig) {
  std::vector<int> v;
  for (const auto& t : rig.hdl->Records().Thumbs()) v.push_back(GridCell(*rig.pane, t).x());
  return v;
}
std::vector<int> Tops(const GridRig& rig) {
  std::vector<int> v;
  for (const auto& t : rig.hdl->Records().Thumbs()) v.push_back(GridCell(*rig.pane, t).y());
  return v;
}

TEST(GridLayout, DefaultPreferencesFitFiveCellsIn670Pixels) {
  struct Case {
    int canvas;
    std::vector<int> lefts;
    std::vector<int> rows;  // Top divided by (H + rs)
  };
  const Case cases[] = {
      {670, {6, 140, 274, 408, 542, 6}, {0, 0, 0, 0, 0, 1}},
      {669, {6, 140, 274, 408, 6, 140}, {0, 0, 0, 0, 1, 1}},
      {134, {6, 6, 6, 6, 6, 6}, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    GridRig rig(c.canvas, 400);
    rig.Add({"", "", "", "", "", ""});
    rig.pane->PlaceCells();
    EXPECT_EQ(Lefts(rig), c.lefts) << c.canvas;
    const int rowStep = GridLayout::CellHeight() + 6;
    std::vector<int> rows;
    for (int top : Tops(rig)) rows.push_back(top / rowStep);
    EXPECT_EQ(rows, c.rows) << c.canvas;
  }
}

TEST(GridLayout, GroupsStartRowsUnderHeadlineBands) {
  // photo, photo, card, photo, card, card, photo; room for ten cells.
  GridRig rig(1400, 400);
  rig.Add({"", "", "A", "", "B", "C", ""});
  auto& h = *rig.hdl;
  const int W = 128, cs = 6, rs = 6, hh = 32;
  const int H = GridLayout::CellHeight();

  h.Records().SetStructuredView(true);
  rig.pane->PlaceCells();
  EXPECT_EQ(Lefts(rig), (std::vector<int>{cs, 2 * cs + W, cs, 2 * cs + W, cs, 2 * cs + W, 3 * cs + 2 * W}));
  const int row1 = hh + rs + H, row2 = 2 * hh + 2 * rs + 2 * H;
  EXPECT_EQ(Tops(rig), (std::vector<int>{0, 0, row1, row1, row2, row2, row2}));
  EXPECT_EQ(rig.pane->Layout().RowsMaxHeight(), row2 + H);

  // Plain layout: no bands, no group breaks.
  h.Records().SetStructuredView(false);
  rig.pane->PlaceCells();
  std::vector<int> plainLefts;
  for (int i = 0; i < 7; ++i) plainLefts.push_back((i + 1) * cs + i * W);
  EXPECT_EQ(Lefts(rig), plainLefts);
  EXPECT_EQ(Tops(rig), std::vector<int>(7, 0));
}

TEST(GridLayout, AnUnreadCardAlwaysStartsAGroupOfItsOwn) {
  // card A, photo, unread card, photo, card B right after an unread card, a
  // second unread card right after card B; room for ten cells.
  GridRig rig(1400, 400);
  rig.Add({"A", "", "", "", "B", "", ""}, {2, 5});
  auto& h = *rig.hdl;
  const int W = 128, cs = 6, rs = 6, hh = 32;
  const int H = GridLayout::CellHeight();
  h.Records().SetStructuredView(true);
  rig.pane->PlaceCells();
  auto row = [&](int r) { return r * (hh + rs + H) + hh; };
  EXPECT_EQ(Tops(rig), (std::vector<int>{row(0), row(0), row(1), row(1), row(2), row(3), row(3)}));
  EXPECT_EQ(Lefts(rig), (std::vector<int>{cs, 2 * cs + W, cs, 2 * cs + W, cs, cs, 2 * cs + W}));
  // Its code typed in, the second unread card joins card B's run again.
  h.Records().SetSelected(5);
  h.SetSelectedQR(QStringLiteral("C"));
  EXPECT_FALSE(h.Records().Thumbs()[5]->mCardUnread);
  EXPECT_EQ(GridCell(*rig.pane, h.Records().Thumbs()[5]).y(), GridCell(*rig.pane, h.Records().Thumbs()[4]).y());
  // An empty code (the edit dialog closed without one) leaves the mark.
  h.Records().SetSelected(2);
  h.SetSelectedQR(QString());
  EXPECT_TRUE(h.Records().Thumbs()[2]->IsUnreadCard());
}

TEST(GridLayout, WrappingAndNarrowCanvases) {
  const int W = 128, cs = 6, rs = 6, hh = 32;
  {
    // A run of cards longer than a row wraps without a band of its own.
    GridRig rig(3 * (W + cs), 400);
    rig.Add({"A", "B", "C", "D", ""});
    auto& h = *rig.hdl;
    h.Records().SetStructuredView(true);
    rig.pane->PlaceCells();
    const int H = GridLayout::CellHeight();
    EXPECT_EQ(Lefts(rig), (std::vector<int>{6, 140, 274, 6, 140}));
    EXPECT_EQ(Tops(rig), (std::vector<int>{hh, hh, hh, hh + rs + H, hh + rs + H}));
  }
  {
    // Narrower than one cell: one record a row, the first row left empty, and a
    // group start after the first record gets one more empty row.
    GridRig rig(cs + W - 1, 400);
    rig.Add({"", "A"});
    auto& h = *rig.hdl;
    h.Records().SetStructuredView(true);
    rig.pane->PlaceCells();
    const int H = GridLayout::CellHeight();
    EXPECT_EQ(Lefts(rig), (std::vector<int>{6, 6}));
    EXPECT_EQ(Tops(rig), (std::vector<int>{rs + H, hh + 3 * rs + 3 * H}));
  }
  {
    GridRig rig;
    EXPECT_EQ(rig.pane->Layout().RowsMaxHeight(), 0);
    rig.Add({"A"});
    rig.hdl->Records().SetStructuredView(true);
    rig.pane->PlaceCells();
    EXPECT_EQ(rig.pane->Layout().RowsMaxHeight(), hh + GridLayout::CellHeight());
  }
}

TEST(GridLayout, HitTestingIncludesBordersNotGaps) {
  GridRig rig;
  rig.Add({"", ""});
  auto& h = *rig.hdl;
  rig.pane->PlaceCells();
  const int H = GridLayout::CellHeight();
  struct Case {
    int x, y, want;
  };
  const Case cases[] = {
      {6, 0, 0},  {134, H, 0}, {135, 10, -1}, {139, 10, -1}, {140, 10, 1},
      {5, 10, -1}, {10, H + 1, -1}, {268, 5, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(rig.pane->Layout().HitTest(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(GridLayout, DropPositionsAndMarkers) {
  // Two groups on two rows: [A, p1, p2] [B, p3]; the canvas shows everything.
  GridRig rig(670, 600);
  rig.Add({"A", "", "", "B", ""});
  auto& h = *rig.hdl;
  h.Records().SetStructuredView(true);
  rig.pane->PlaceCells();
  const auto cell = [&](int i) { return rig.pane->Layout().Cell(i); };
  const auto centre = [&](int i) {
    return QPoint(cell(i).x() + cell(i).width() / 2, cell(i).y() + cell(i).height() / 2);
  };
  struct Case {
    int near;
    int dx;
    int wantIndex;
    bool wantBehind;
  };
  const Case cases[] = {
      {0, 20, 0, false},   // right of the first cell: still before it
      {1, 20, 1, false},   // middle of a group: before
      {2, 20, 2, true},    // last of its group, right of centre: behind
      {2, -20, 2, false},  // left of centre: before
      {4, 20, 4, true},    // last record: behind appends
  };
  for (const auto& c : cases) {
    const QPoint p = centre(c.near) + QPoint(c.dx, 0);
    const auto [index, behind] =
        rig.pane->Layout().FindDropTarget(h.Records(), rig.pane->Canvas()->VisibleContent(), p.x(), p.y());
    EXPECT_EQ(index, c.wantIndex) << c.near << " " << c.dx;
    EXPECT_EQ(behind, c.wantBehind) << c.near << " " << c.dx;
  }
  EXPECT_EQ(rig.pane->Layout().FrontSpacer(1, false), QRect(cell(1).x() - 6, cell(1).y(), 6, cell(1).height()));
  EXPECT_EQ(rig.pane->Layout().FrontSpacer(2, true), QRect(cell(2).x() + 128, cell(2).y(), 6, cell(2).height()));

  // Cells cut by the canvas edge are never targets; none wholly visible: no drop.
  rig.SetCanvasSize(670, 100);
  const auto [index, behind] =
      rig.pane->Layout().FindDropTarget(h.Records(), rig.pane->Canvas()->VisibleContent(), centre(0).x(),
                                        centre(0).y());
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(behind);
}

// The layout on its own, over a bare model: points map to the records whose
// cells (borders included) hold them, gaps and bands to none.
TEST(GridLayout, PointsFindTheirRecordsWithoutAnyView) {
  GridSetDefaultPrefs();
  GridModel model;
  for (const QString& code : {QString(), QString(), QStringLiteral("A"), QString()})
    model.AddThumb(GridMakeThumb(code, QStringLiteral("x.jpg")));
  model.SetStructuredView(true);
  GridLayout layout;
  layout.Place(model, 670);  // [p0, p1] then, under A's band, [A, p3]
  const int W = 128, cs = 6, rs = 6, hh = 32;
  const int H = GridLayout::CellHeight();
  const int row1 = hh + rs + H;
  struct Case {
    const char* where;
    int x, y, want;
  };
  const Case cases[] = {
      {"first cell's corner", cs, 0, 0},
      {"second cell's middle", 2 * cs + W + W / 2, H / 2, 1},
      {"gap between them", cs + W + 3, 10, -1},
      {"right of the first row", 3 * cs + 2 * W + 5, 10, -1},
      {"in the card's band", cs + 5, row1 - 5, -1},
      {"the card", cs + 5, row1 + 5, 2},
      {"the photo behind the card", 2 * cs + W + 5, row1 + H, 3},
      {"below everything", cs + 5, row1 + H + 1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(layout.HitTest(c.x, c.y), c.want) << c.where;
  EXPECT_EQ(layout.RowsMaxHeight(), row1 + H);
  EXPECT_EQ(layout.Cell(4), QRect());

  // A record arriving while a load runs waits at the origin until the grid is placed whole.
  model.AddThumb(GridMakeThumb(QString(), QStringLiteral("y.jpg")));
  layout.AppendUnplaced(model);
  EXPECT_EQ(layout.Cell(4), QRect(0, 0, W, H));
  layout.Place(model, 670);
  EXPECT_EQ(layout.Cell(4), QRect(3 * cs + 2 * W, row1, W, H));
}

// The pane lays the grid out anew from the model's changes, with no one asking.
TEST(GridLayout, ThePaneFollowsTheModelsChangesUnasked) {
  GridRig rig(670, 400);
  rig.Add({"", "", "", "", "", ""});
  auto& h = *rig.hdl;
  h.Records().SetStructuredView(false);  // a change: the grid is placed
  const QRect sixth = rig.pane->Layout().Cell(5);
  ASSERT_EQ(sixth.y(), GridLayout::CellHeight() + 6) << "the sixth cell starts the second row";
  h.Records().SetSelected(0);
  h.RemoveSelected();
  EXPECT_EQ(rig.pane->Layout().Cell(4).topLeft(), QPoint(542, 0)) << "the last one moved up into the first row";
  EXPECT_EQ(rig.pane->Layout().RowsMaxHeight(), GridLayout::CellHeight());
  h.UndoRemove();
  EXPECT_EQ(rig.pane->Layout().Cell(5), sixth);
  h.Records().SetSelected(5);
  h.MoveSelected(0, false);  // a drop in front of the first cell
  EXPECT_EQ(rig.pane->Layout().HitTest(10, 10), 0);
  EXPECT_EQ(h.Records().SelectedIndex(), 0);
  EXPECT_EQ(h.Records().Thumb(0)->mFname, "IMG_5.jpg");
}

}  // namespace
