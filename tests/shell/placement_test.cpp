/*
 * Checks where the main window and the enlarged view are placed on a screen of a given size, and
 * that a user's placement survives a restart. The bounds are preferences under the prefixes w1 and
 * zw; PositionWindows() keeps them if both sets fit and otherwise replaces both with defaults. The
 * screen area has to be set before the placing, since it decides what fits. One suite compares the
 * stored numbers without making windows, the other tests look at real windows, some of them over
 * two runs.
 */
#include "grid/zoomwindow.h"
#include "support/shell_app_fixture.h"

namespace {

struct Bounds {
  double x, y, w, h;
};

struct PlacementCase {
  const char* label;
  QRect area;                                  // the main screen's available area
  QList<QPair<QString, QString>> stored;       // bounds stored before
  Bounds w1, zw;                               // bounds stored after (as numbers)
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.label; }

// The preferences of a fresh run, without windows: the arithmetic alone.
class Placement : public ShellAppTest, public ::testing::WithParamInterface<PlacementCase> {};

Bounds StoredBounds(const char* prefix) {
  auto num = [prefix](const char* which) {
    return SysPref(QString::fromLatin1(prefix) + QLatin1Char('_') + QLatin1String(which)).toDouble();
  };
  return {num("x"), num("y"), num("w"), num("h")};
}

void ExpectBounds(const Bounds& got, const Bounds& want, const char* what) {
  // The tolerance is needed for bounds in thirds, such as 2 * 800 / 3.0 = 533.33, which are stored
  // as text and read back.
  EXPECT_NEAR(got.x, want.x, 0.01) << what;
  EXPECT_NEAR(got.y, want.y, 0.01) << what;
  EXPECT_NEAR(got.w, want.w, 0.01) << what;
  EXPECT_NEAR(got.h, want.h, 0.01) << what;
}

TEST_P(Placement, StoredBoundsAreKeptOrReplacedByTheDefaults) {
  const PlacementCase c = GetParam();
  app = std::make_unique<App>();
  SysPrefsHdl(QStringLiteral("Tessmark fennick.xml")).InitSysPrefs();
  for (const auto& [k, v] : c.stored) SetSysPref(k, v);
  // Comes after the stored bounds are written and before PositionWindows(), which weighs the one
  // against the other.
  app->SetMainScreenAreaForTesting(c.area);
  app->PositionWindows();
  ExpectBounds(StoredBounds("w1"), c.w1, c.label);
  ExpectBounds(StoredBounds("zw"), c.zw, c.label);
}

// All edges lie inside an area 1920 wide and 1056 high: the right ones at 900 and 1850, the lower
// ones at 800 and 730. The cases that must fail change just one of these values.
const QList<QPair<QString, QString>> kFitting = {
    {"w1_x", "100"}, {"w1_y", "200"}, {"w1_w", "800"}, {"w1_h", "600"},
    {"zw_x", "950"}, {"zw_y", "30"},  {"zw_w", "900"}, {"zw_h", "700"}};

// Replaces the value of a key that is present; an unknown key leaves the list as it was. The list
// is taken by value, so kFitting itself stays unchanged.
QList<QPair<QString, QString>> With(QList<QPair<QString, QString>> base, const QString& key,
                                    const QString& value) {
  for (auto& kv : base)
    if (kv.first == key) kv.second = value;
  return base;
}

// The enlarged view starts 20 to the right of the main window: 20 + 700 + 20 = 740. The medium
// screen follows the same sum, 20 + 640 + 20 = 680, and the view's 280 then end exactly at 960. On
// the small screen the gaps are dropped and the two widths share the 800 as two thirds and one
// third.
const Bounds kBigW1{20, 98, 700, 704}, kBigZw{740, 42, 700, 466};

// One bad value throws away the bounds of both windows. A w1_x of 1500 puts the right edge at
// 2300, beyond 1920; a w1_h of 900 puts the lower edge at 1100, beyond 1056; a zw_w of 1000 puts
// the view's right edge at 1950.
INSTANTIATE_TEST_SUITE_P(
    Screens, Placement,
    ::testing::Values(
        PlacementCase{"first start, wide screen", QRect(0, 22, 1920, 1056), {}, kBigW1, kBigZw},
        PlacementCase{"first start, medium screen",
                      QRect(0, 22, 960, 690),
                      {},
                      {20, 98, 640, 460},
                      {680, 42, 280, 186}},
        // Freshly computed defaults that fail the test would restart placement for ever.
        PlacementCase{"first start, small screen below a menu bar",
                      QRect(0, 22, 800, 578),
                      {},
                      {0, 98, 2 * 800 / 3.0, 502},
                      {2 * 800 / 3.0, 42, 800 / 3.0, 177}},
        PlacementCase{"stored bounds that fit", QRect(0, 22, 1920, 1056), kFitting,
                      {100, 200, 800, 600}, {950, 30, 900, 700}},
        PlacementCase{"main window beyond the right edge", QRect(0, 22, 1920, 1056),
                      With(kFitting, "w1_x", "1500"), kBigW1, kBigZw},
        PlacementCase{"main window beyond the bottom", QRect(0, 22, 1920, 1056),
                      With(kFitting, "w1_h", "900"), kBigW1, kBigZw},
        PlacementCase{"main window above 76", QRect(0, 22, 1920, 1056), With(kFitting, "w1_y", "70"),
                      kBigW1, kBigZw},
        PlacementCase{"main window top not a number", QRect(0, 22, 1920, 1056),
                      With(kFitting, "w1_y", "top"), kBigW1, kBigZw},
        PlacementCase{"enlarged view above 20", QRect(0, 22, 1920, 1056), With(kFitting, "zw_y", "10"),
                      kBigW1, kBigZw},
        PlacementCase{"enlarged view beyond the right edge", QRect(0, 22, 1920, 1056),
                      With(kFitting, "zw_w", "1000"), kBigW1, kBigZw}));

TEST_F(ShellAppTest, PlacementMovesAndSizesBothWindows) {
  Start();
  // The same numbers as kBigW1 and kBigZw, read here from the windows themselves and not from the
  // preferences.
  EXPECT_EQ(window()->pos(), QPoint(20, 98));
  EXPECT_EQ(window()->size(), QSize(700, 704));
  EXPECT_EQ(app->EnlargedView()->pos(), QPoint(740, 42));
  EXPECT_EQ(app->EnlargedView()->size(), QSize(700, 466));
}

TEST_F(ShellAppTest, TheBoundsStoredAtQuitPlaceTheWindowsOfTheNextRun) {
  Start();
  // Place and size differ from the defaults checked above, so finding them again in the second run
  // shows that they were stored and accepted.
  window()->move(150, 160);
  window()->resize(820, 610);
  app->Quit();
  app->Event_Close();
  // Takes the first application down, so the next Start() has only the stored preferences to go
  // by.
  EndRun();

  Start();
  EXPECT_EQ(window()->pos(), QPoint(150, 160));
  EXPECT_EQ(window()->size(), QSize(820, 610));
}

}  // namespace

namespace {

struct ScreenCase {
  const char* label;
  QRect area;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.label; }

class PlacementAcrossRuns : public ShellAppTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
  // The area has to be set before Event_Open(), as the windows have their places once that call
  // returns.
  void StartOn(const QRect& area) {
    app = std::make_unique<App>();
    app->SetMainScreenAreaForTesting(area);
    app->Event_Open();
  }
  void QuitRun() {
    app->Quit();
    app->Event_Close();
    EndRun();
  }
};

// Where the enlarged view's default bounds are smaller than its minimum size,
// the larger window must still lie on the screen, or the bounds it stores at
// quitting would throw away the user's placement at every start.
TEST_P(PlacementAcrossRuns, BothWindowsLieOnTheScreenAndKeepTheirPlaceNextTime) {
  const ScreenCase c = GetParam();
  StartOn(c.area);
  for (QWidget* w : {static_cast<QWidget*>(window()), static_cast<QWidget*>(app->EnlargedView())}) {
    EXPECT_GE(w->x(), c.area.left()) << w->metaObject()->className();
    EXPECT_LE(w->x() + w->width(), c.area.width()) << w->metaObject()->className();
    // The limit is the height of the area, not its lower edge. An area that starts at 22 and is
    // 746 high reaches down to 768, but the window must end by 746. The check of the width works
    // in the same way.
    EXPECT_LE(w->y() + w->height(), c.area.height()) << w->metaObject()->className();
  }
  // A small shift, as the moved window must still fit: otherwise the second start would fall back
  // to the defaults and the comparison below would fail.
  const QPoint moved = window()->pos() + QPoint(10, 10);
  window()->move(moved);
  // Taken before QuitRun(), since the view does not outlive the run. It was not moved, so its
  // default place has to survive the restart too.
  const QRect zoomBounds = app->EnlargedView()->geometry();
  QuitRun();

  StartOn(c.area);
  EXPECT_EQ(window()->pos(), moved);
  EXPECT_EQ(app->EnlargedView()->geometry(), zoomBounds);
}

// The areas differ in where they start, at 0 or at 22, as well as in size, so the vertical offset
// is covered along with narrow and wide screens.
INSTANTIATE_TEST_SUITE_P(Screens, PlacementAcrossRuns,
                         ::testing::Values(ScreenCase{"1920 x 1056 below a menu bar", QRect(0, 22, 1920, 1056)},
                                           ScreenCase{"1280 x 1024", QRect(0, 0, 1280, 1024)},
                                           ScreenCase{"1024 x 746 below a menu bar", QRect(0, 22, 1024, 746)}));

}  // namespace
