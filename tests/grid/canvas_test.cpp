#include "grid/enabledvpb.h"
#include "support/grid_fixtures.h"

#include "grid/thumbscanvas.h"
#include "base/appservices.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The middle of the cell of the record at row, as the rig's layout places it.
QPoint Centre(const GridRig& rig, int row) {
  const QRect c = rig.pane->Layout().Cell(row);
  return QPoint(c.x() + c.width() / 2, c.y() + c.height() / 2);
}

QString Order(const ThumbnailHdl& h) {
  QString s;
  for (const auto& t : h.Records().Thumbs()) s += t->mFname.mid(4, 1);
  return s;
}

TEST(GridCanvas, DragWithTheMouseReordersRecords) {
  GridRig rig(670, 400);
  rig.Add({"", "", "", ""});
  rig.pane->show();
  auto& h = *rig.hdl;
  rig.pane->PlaceCells();
  ThumbsCanvas* c = rig.pane->Canvas();

  // Drag the first image onto the left half of the fourth: it lands before it.
  const QPoint from = Centre(rig, 0);
  const QPoint to = Centre(rig, 3) - QPoint(20, 0);
  QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, from);
  EXPECT_EQ(h.Records().SelectedIndex(), 0);
  QTest::mouseMove(c, from + QPoint(5, 0));
  ASSERT_TRUE(c->DraggingThumb());
  QTest::mouseMove(c, to);
  EXPECT_EQ(c->NearestThumbIndex(), 3);
  EXPECT_FALSE(c->IsBackSpacer());
  QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_EQ(Order(h), "1203");
  EXPECT_EQ(h.Records().SelectedIndex(), 2);
  EXPECT_FALSE(c->DraggingThumb());
  EXPECT_EQ(c->NearestThumbIndex(), -1);

  // Right of the last cell's centre appends.
  const QPoint from2 = Centre(rig, 0);
  const QPoint end = Centre(rig, 3) + QPoint(20, 0);
  QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, from2);
  QTest::mouseMove(c, from2 + QPoint(3, 3));
  QTest::mouseMove(c, end);
  QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, end);
  EXPECT_EQ(Order(h), "2031");
  EXPECT_EQ(h.Records().SelectedIndex(), 3);

  // A press and release without movement moves nothing; a click on blank space deselects.
  QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, Centre(rig, 1));
  EXPECT_EQ(Order(h), "2031");
  EXPECT_EQ(h.Records().SelectedIndex(), 1);
  QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(660, 390));
  EXPECT_EQ(h.Records().SelectedIndex(), -1);
}

TEST(GridCanvas, DragNearTheEdgesScrollsEverySecondEvent) {
  struct Case {
    int y;         // pointer position on the 400 px canvas
    int start;     // scroll value before
    std::vector<int> values;  // after each of four drag events
  };
  const Case cases[] = {
      {395, 0, {0, 10, 10, 20}},        // 5 px above the bottom edge
      {405, 0, {0, 40, 40, 80}},        // 5 px below it
      {5, 100, {100, 90, 90, 80}},      // near the top
      {-5, 100, {100, 60, 60, 20}},     // above the canvas
      {200, 100, {100, 100, 100, 100}}, // middle: no scrolling
  };
  for (const auto& c : cases) {
    GridRig rig(670, 400);
    rig.Add(QStringList(30, QString()));
    auto& h = *rig.hdl;
    rig.pane->PlaceCells();
    rig.pane->AdjustScrollBars();
    rig.pane->VScrollBar()->setValue(c.start);
    ThumbsCanvas* cv = rig.pane->Canvas();
    ASSERT_TRUE(cv->Event_MouseDown(70, 70, false));
    ASSERT_GE(h.Records().SelectedIndex(), 0);
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) {
      cv->Event_MouseDrag(300 + i, c.y);
      got.push_back(rig.pane->VScrollBar()->value());
    }
    EXPECT_EQ(got, c.values) << c.y;
    cv->Event_MouseUp(300, c.y);
  }
}

TEST(GridCanvas, MoveBackButtonHidesASortedShootButStandsAsideFromAGridInUse) {
  for (const bool sortedAway : {true, false}) {
    SCOPED_TRACE(sortedAway ? "the shoot a sort took away" : "a grid of the input folder");
    GridRig rig(670, 400);
    rig.Add({"", ""});
    rig.pane->show();
    auto& h = *rig.hdl;
    rig.pane->PlaceCells();
    if (sortedAway) h.Records().GridTakenAway();
    rig.pane->MoveBackButton()->setVisible(true);
    QTest::mouseClick(rig.pane->Canvas(), Qt::LeftButton, Qt::NoModifier, Centre(rig, 0));
    EXPECT_EQ(h.Records().SelectedIndex(), sortedAway ? -1 : 0);
    (void)rig.pane->Canvas()->grab();
    const QRect b = rig.pane->MoveBackButton()->geometry();
    if (sortedAway) {
      // Each paint centres the button: it is all there is to do.
      EXPECT_EQ(b.left(), (670 - b.width()) / 2);
      EXPECT_EQ(b.top(), (400 - b.height()) / 2);
    } else {
      // In the lower right corner, clear of the cells.
      EXPECT_EQ(b.right(), rig.pane->Canvas()->width() - 13);
      EXPECT_EQ(b.bottom(), 400 - 13);
      for (size_t i = 0; i < h.Records().Thumbs().size(); ++i)
        EXPECT_FALSE(b.intersects(rig.pane->Layout().Cell(static_cast<int32_t>(i))));
    }
  }
}

// The context menu's entries are the commands' own actions: choosing one runs
// its command as its menu item does, and it shows the same state.
TEST(GridCanvas, ContextMenuEntriesAreTheCommandsOwnActions) {
  GridRig rig;
  struct Case {
    const char* text;
    Command command;
  };
  const Case cases[] = {{"Edit QR code", Command::Edit}, {"insert qr IMAGE", Command::Insert}, {"Remove", Command::Remove}};
  const QList<QAction*> entries = ThumbsCanvas::ContextMenuActions();
  ASSERT_EQ(entries.size(), int(std::size(cases)));
  for (int i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i], TheApp::CommandAction(cases[i].command)) << cases[i].text;
    EXPECT_EQ(entries[i]->text().compare(QLatin1String(cases[i].text), Qt::CaseInsensitive), 0) << cases[i].text;
  }
}

TEST(GridPane, ScrollRangeWheelAndScrollingToTheSelection) {
  GridRig rig(670, 400);
  rig.Add(QStringList(20, QString()));  // four rows of five
  auto& h = *rig.hdl;
  Thumbspane& p = *rig.pane;
  rig.pane->PlaceCells();
  p.AdjustScrollBars();
  const int H = h.Records().Thumbs()[0]->Height;
  const int content = 3 * (H + 6) + H;
  EXPECT_EQ(p.VScrollBar()->maximum(), content - 400);

  // One wheel step moves 10 px; positive steps go towards the end; the range holds.
  p.HandleWheel(1);
  EXPECT_EQ(p.VScrollBar()->value(), 10);
  EXPECT_EQ(p.Canvas()->ScrollY(), -10);
  p.HandleWheel(-5);
  EXPECT_EQ(p.VScrollBar()->value(), 0);
  p.HandleWheel(1000);
  EXPECT_EQ(p.VScrollBar()->value(), p.VScrollBar()->maximum());

  // A cell above the view comes to the top edge, one below to the bottom edge.
  h.Records().SetSelected(0);
  EXPECT_TRUE(h.Scroll2Selected());
  EXPECT_EQ(p.VScrollBar()->value(), 0);
  h.Records().DeselectAll();
  h.Records().SetSelected(19);
  EXPECT_TRUE(h.Scroll2Selected());
  EXPECT_EQ(p.VScrollBar()->value(), GridCell(*rig.pane, h.Records().Thumbs()[19]).y() + H - 400);
  EXPECT_FALSE(h.Scroll2Selected()) << "already visible";

  // A grid lower than the canvas has no range.
  GridRig small(670, 400);
  small.Add({""});
  small.pane->PlaceCells();
  small.pane->AdjustScrollBars();
  EXPECT_EQ(small.pane->VScrollBar()->maximum(), 0);
  small.pane->HandleWheel(3);
  EXPECT_EQ(small.pane->VScrollBar()->value(), 0);
}

TEST(GridPane, AutoScrollZones) {
  GridRig rig(670, 400);
  bool fast = true;
  EXPECT_TRUE(rig.pane->NearTop(19, fast));
  EXPECT_FALSE(fast);
  EXPECT_TRUE(rig.pane->NearTop(-1, fast));
  EXPECT_TRUE(fast);
  EXPECT_FALSE(rig.pane->NearTop(20, fast));
  EXPECT_TRUE(rig.pane->NearBottom(395, fast));
  EXPECT_FALSE(fast);
  EXPECT_TRUE(rig.pane->NearBottom(405, fast));
  EXPECT_TRUE(fast);
  EXPECT_FALSE(rig.pane->NearBottom(380, fast));
}

TEST(GridPane, WheelEventsOverCanvasAndScrollBar) {
  GridRig rig(670, 400);
  rig.Add(QStringList(20, QString()));
  rig.pane->PlaceCells();
  rig.pane->AdjustScrollBars();
  rig.pane->show();
  // A notch towards the user (negative angle) scrolls the grid towards its end.
  for (QWidget* target : {static_cast<QWidget*>(rig.pane->Canvas()), static_cast<QWidget*>(rig.pane->VScrollBar())}) {
    const int before = rig.pane->VScrollBar()->value();
    QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
    EXPECT_EQ(rig.pane->VScrollBar()->value(), before + 10);
  }
  // Fine-grained wheels add up to whole steps.
  const int before = rig.pane->VScrollBar()->value();
  rig.pane->WheelAngle(-60);
  EXPECT_EQ(rig.pane->VScrollBar()->value(), before);
  rig.pane->WheelAngle(-60);
  EXPECT_EQ(rig.pane->VScrollBar()->value(), before + 10);
}

}  // namespace

namespace {

TEST(GridCanvas, ARestingPointerInAZoneKeepsScrollingAndFollowsTheContent) {
  GridRig rig(670, 400);
  rig.Add(QStringList(30, QString()));  // six rows of five
  auto& h = *rig.hdl;
  rig.pane->show();
  rig.pane->PlaceCells();
  rig.pane->AdjustScrollBars();
  ThumbsCanvas* c = rig.pane->Canvas();
  QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, QPoint(70, 70));
  QTest::mouseMove(c, QPoint(75, 200));
  ASSERT_TRUE(c->DraggingThumb());
  EXPECT_FALSE(c->AutoScrolling());
  QTest::mouseMove(c, QPoint(75, 395));  // 5 px above the bottom edge
  EXPECT_TRUE(c->AutoScrolling());

  // The pointer rests: every second step scrolls by 10 px, and the drop target
  // is always a cell wholly in view under the resting pointer.
  std::vector<int> values;
  for (int i = 0; i < 4; ++i) {
    c->AutoScrollStep();
    values.push_back(rig.pane->VScrollBar()->value());
    ASSERT_GE(c->NearestThumbIndex(), 0);
    const QRect t = rig.pane->Layout().Cell(c->NearestThumbIndex());
    EXPECT_GE(t.y() + c->ScrollY(), 0);
    EXPECT_LE(t.y() + t.height() + c->ScrollY(), 400);
  }
  EXPECT_EQ(values, (std::vector<int>{10, 10, 20, 20}));

  // Leaving the zone or letting go stops it.
  QTest::mouseMove(c, QPoint(75, 200));
  EXPECT_FALSE(c->AutoScrolling());
  QTest::mouseMove(c, QPoint(75, 5));
  EXPECT_TRUE(c->AutoScrolling());
  QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, QPoint(75, 5));
  EXPECT_FALSE(c->AutoScrolling());
  EXPECT_EQ(h.Records().Thumbs().size(), 30u);
}

}  // namespace
