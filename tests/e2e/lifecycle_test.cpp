/*
 * Checks what is left when a load, the folder chooser, the enlarged view or the program itself is
 * stopped or closed, and how the grid behaves as it scrolls and changes width. Tests first bring
 * the program into a state worth losing, with records removed, selected or enlarged, then
 * interrupt it and look at grid, commands, preferences and files. The two quitting tests start the
 * event loop themselves and act from a timer inside it; afterwards they destroy the program and
 * look for fatal messages.
 */
#include "e2e_fixture.h"

#include "imaging/ui/progresswin.h"
#include "base/utilfuncs.h"

#include <QPushButton>
#include <QTimer>

namespace E2e {
namespace {

// Builds IMG_1.jpg up to IMG_count.jpg and gives the code to the first only. Numbered(3,
// "ALPHA0142") is a card and two photos in one group; without a code the folder has no card.
std::vector<Shot> Numbered(int count, const QString& cardCode = QString()) {
  std::vector<Shot> shots;
  for (int i = 1; i <= count; ++i)
    shots.push_back({QStringLiteral("IMG_%1.jpg").arg(i), i == 1 ? cardCode : QString()});
  return shots;
}

// How the photographer stops a load: the Cancel button, Escape, or closing the window.
enum class StopBy { CancelButton, Escape, Closing };
// The test framework finds this by its name and prints the parameter with it, so a failure shows
// 0, 1 or 2 in the order of the enum.
void PrintTo(StopBy s, std::ostream* os) { *os << int(s); }

// Adds the way of stopping as a parameter to the common fixture, so one test body covers each way.
class CancelALoad : public AppTest, public ::testing::WithParamInterface<StopBy> {};

TEST_P(CancelALoad, LeavesAnEmptyGridAndTheNextLoadWorks) {
  const QString first = MakeShoot(QStringLiteral("first"), Numbered(3, QStringLiteral("ALPHA0142")));
  const QString second = MakeShoot(QStringLiteral("second"), Numbered(4));
  Start();
  Open(first);
  // Leaves one record to undo, one selected and one enlarged. Without these the checks for an
  // empty state after the cancel would prove little. IMG_3 is at index 1 once IMG_2 is removed.
  ClickOn(1);
  window()->ActionHdl(Command::Remove);
  ClickOn(1);
  WaitForZoom(QStringLiteral("IMG_3.jpg"));

  // The photographer chose the wrong folder and presses Cancel at once.
  testUi().folderAnswers.push_back(second);
  // Returns while the load is still running, which is what makes it possible to reach the progress
  // window below.
  window()->ActionHdl(Command::Open);
  ThumbnailCreator* creator = model()->Creator().get();
  ASSERT_NE(creator->View(), nullptr);
  EXPECT_FALSE(Shown(QStringLiteral("OpenItem")));
  ProgressWin* dlg = ProgressWin::Of(creator->View());
  switch (GetParam()) {
    case StopBy::CancelButton: QTest::mouseClick(dlg->cancelBtn(), Qt::LeftButton); break;
    case StopBy::Escape: QTest::keyClick(dlg, Qt::Key_Escape); break;
    case StopBy::Closing: dlg->close(); break;
  }
  // The request to stop does not have to end the load at once, so the state is read only after the
  // load has come to its end.
  WaitForLoadEnd();

  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(model()->Records().Thumbs().empty());
  // Records removed from the first folder must go too, or an undo would bring them into a grid
  // they don't belong to.
  EXPECT_TRUE(model()->Records().RemovedThumbs().empty());
  EXPECT_EQ(model()->Records().SelectedIndex(), -1);
  EXPECT_EQ(model()->Records().LastSelected(), -1);
  EXPECT_TRUE(creator->InputFolder().isEmpty());
  EXPECT_FALSE(ProgressWin::Of(creator->View())->isVisible());
  EXPECT_FALSE(app->EnlargedView()->HasImage());
  EXPECT_TRUE(Shown(QStringLiteral("OpenItem")));
  EXPECT_TRUE(Shown(QStringLiteral("OpenMItem")));
  for (const char* name : {"SortItem", "InsertMItem", "UndoRemoveItem", "RemoveItem"})
    EXPECT_FALSE(Shown(QString::fromLatin1(name))) << name;
  // Nothing was written or moved.
  EXPECT_EQ(Listing(first), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"}));

  Open(second);
  EXPECT_EQ(Names(), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "IMG_4.jpg"}));
  // The folder is kept as bytes in the file system's encoding, so the expected path is encoded the
  // same way.
  EXPECT_EQ(model()->Creator()->InputFolder(), QFile::encodeName(second));
}

// Runs the test once for each of the three ways.
INSTANTIATE_TEST_SUITE_P(Ways, CancelALoad,
                         ::testing::Values(StopBy::CancelButton, StopBy::Escape, StopBy::Closing));

TEST_F(AppTest, QuittingWhileALoadRunsEndsCleanlyAndKeepsThePreferences) {
  const QString folder = MakeShoot(QStringLiteral("shoot"), Numbered(8, QStringLiteral("ALPHA0142")));
  Start();
  testUi().folderAnswers.push_back(folder);
  // The timer fires once exec is running. A quit sent before that would find no event loop to end,
  // and exec would then not return.
  QTimer::singleShot(0, [this] {
    window()->ActionHdl(Command::Open);
    menuItem(QStringLiteral("FileQuit"))->trigger();
  });
  QCoreApplication::exec();
  EXPECT_TRUE(app->IsQuitting());
  // The program is destroyed before the checks, so that anything its teardown reports or writes is
  // included in them.
  app.reset();
  QCoreApplication::processEvents();
  // Objects given to deleteLater are not certain to go through processEvents outside the loop, so
  // their deletion is delivered here, within this test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_TRUE(testFatal().messages.isEmpty()) << testFatal().messages.join(QLatin1Char('|')).toStdString();
  const QByteArray written = ReadFile(PrefsFilePath());
  EXPECT_TRUE(written.contains("<pass_offset>")) << written.toStdString();
  EXPECT_EQ(Listing(folder).size(), 8);
}

TEST_F(AppTest, ArrowKeysKeepTheSelectionInSightAndTheGridFollowsTheWindowWidth) {
  const QString folder = MakeShoot(QStringLiteral("many"), Numbered(30, QStringLiteral("ALPHA0142")), {480, 360});
  Start();
  window()->resize(640, 420);
  Open(folder);
  ASSERT_EQ(Names().size(), 30);
  ThumbsCanvas* canvas = pane()->Canvas();

  // True if the right edge of each cell lies within the canvas, so no picture is cut off or needs
  // scrolling sideways.
  auto allFit = [&] {
    for (const auto& t : model()->Records().Thumbs())
      if (Cell(t).x() + t->Width > canvas->width()) return false;
    return true;
  };
  EXPECT_TRUE(allFit());
  const int rowsNarrow = pane()->Layout().RowsMaxHeight();
  // If all rows fitted, nothing would scroll and the walk below would prove nothing.
  ASSERT_GT(rowsNarrow, canvas->height()) << "the test needs more rows than fit";

  ClickOn(0);
  for (int i = 1; i < 30; ++i) {
    QTest::keyClick(window(), Qt::Key_Right);
    ASSERT_EQ(model()->Records().SelectedIndex(), i);
    // Checked after each key press, because a selection that slips out of sight for a few steps
    // could be back in view by the end.
    EXPECT_TRUE(pane()->IntersectsCanvas(pane()->Layout().SelectedCell(model()->Records())))
        << i;
  }
  // The way right ended at index 29, so the first press to the left arrives at 28.
  for (int i = 28; i >= 0; --i) {
    QTest::keyClick(window(), Qt::Key_Left);
    ASSERT_EQ(model()->Records().SelectedIndex(), i);
    EXPECT_TRUE(pane()->IntersectsCanvas(pane()->Layout().SelectedCell(model()->Records())))
        << i;
  }
  // A click after scrolling still hits the record under the pointer.
  for (int i = 0; i < 20; ++i) QTest::keyClick(window(), Qt::Key_Right);
  // The twenty presses end at index 20, so clicks on 19 and 18 must each change the selection and
  // can't pass by leaving it alone.
  ClickOn(19);
  EXPECT_EQ(model()->Records().SelectedIndex(), 19);
  ClickOn(18);
  EXPECT_EQ(model()->Records().SelectedIndex(), 18);

  window()->resize(1400, 420);
  QCoreApplication::processEvents();
  EXPECT_TRUE(allFit());
  // A wider window takes more cells in a row, so the rows together get lower.
  EXPECT_LT(pane()->Layout().RowsMaxHeight(), rowsNarrow);
  window()->resize(640, 420);
  QCoreApplication::processEvents();
  EXPECT_TRUE(allFit());
  // Back at the first width the height must be the same again: the layout may depend on the width,
  // but not on the widths before it.
  EXPECT_EQ(pane()->Layout().RowsMaxHeight(), rowsNarrow);
  // Index 18 is IMG_19 because the pictures stand in the order of their numbers; a plain text sort
  // would put IMG_19 at index 10.
  WaitForZoom(QStringLiteral("IMG_19.jpg"));
}

TEST_F(AppTest, ClosingTheFolderChooserWithoutAChoiceLeavesAConsistentEmptyGrid) {
  const QString folder = MakeShoot(QStringLiteral("shoot"), Numbered(3, QStringLiteral("ALPHA0142")));
  Start();
  Open(folder);
  // Gives the grid a removed record, a selection and an enlarged picture, so that the checks below
  // can see each of them cleared.
  ClickOn(2);
  window()->ActionHdl(Command::Remove);
  ClickOn(0);
  WaitForZoom(QStringLiteral("IMG_1.jpg"));

  Open(QString());  // the chooser is closed without a folder
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(model()->Records().Thumbs().empty());
  EXPECT_TRUE(model()->Records().RemovedThumbs().empty());
  EXPECT_EQ(model()->Records().LastSelected(), -1);
  EXPECT_FALSE(app->EnlargedView()->HasImage());
  EXPECT_TRUE(Shown(QStringLiteral("OpenItem")));
  for (const char* name : {"SortItem", "InsertMItem", "UndoRemoveItem", "RemoveItem", "EditMItem"})
    EXPECT_FALSE(Shown(QString::fromLatin1(name))) << name;
  // The remembered folder is still the last one loaded.
  EXPECT_EQ(MyGetFolderItem(SysPref(QStringLiteral("mruInPath")), QStringLiteral("PathTypeNative")), folder);
}

TEST_F(AppTest, TheEnlargedViewClosedByTheUserComesBackFromTheWindowMenuWithTheSelection) {
  const QString folder = MakeShoot(QStringLiteral("shoot"), Numbered(3, QStringLiteral("ALPHA0142")));
  Start();
  Open(folder);
  ClickOn(1);
  WaitForZoom(QStringLiteral("IMG_2.jpg"));
  ZoomWindow* zw = app->EnlargedView();
  zw->close();
  EXPECT_FALSE(zw->isVisible());
  ASSERT_EQ(app->EnlargedView(), zw);  // closing only hides it

  // The selection moves on while the enlarged view is hidden, so on its return it must show IMG_3
  // and not the picture it was closed with.
  QTest::keyClick(window(), Qt::Key_Right);
  menuItem(QStringLiteral("zoomWinMItem"))->trigger();
  EXPECT_TRUE(zw->isVisible());
  WaitForZoom(QStringLiteral("IMG_3.jpg"));

  // The arrow keys work from the enlarged view as well, and the grid follows.
  QTest::keyClick(zw, Qt::Key_Left);
  EXPECT_EQ(SelectedName(), QStringLiteral("IMG_2.jpg"));
  // Both flags are checked, since a key press in the other window has to move the mark in the grid
  // and not just add one.
  EXPECT_TRUE(model()->Records().Thumbs()[1]->Selected);
  EXPECT_FALSE(model()->Records().Thumbs()[2]->Selected);
  WaitForZoom(QStringLiteral("IMG_2.jpg"));
}

TEST_F(AppTest, QuittingWhileTheEnlargedViewReadsEndsCleanly) {
  const QString folder = MakeShoot(QStringLiteral("shoot"), Numbered(3, QStringLiteral("ALPHA0142")));
  Start();
  Open(folder);
  // Selects IMG_3 and at once moves on to IMG_2, so the quit follows two quick changes of picture
  // with no wait for either to be shown.
  QTimer::singleShot(0, [this] {
    ClickOn(2);  // the enlarged view starts reading
    QTest::keyClick(window(), Qt::Key_Left);
    menuItem(QStringLiteral("FileQuit"))->trigger();
  });
  QCoreApplication::exec();
  app.reset();
  QCoreApplication::processEvents();
  // Delivers the remaining deleteLater calls, so that a fault in them still shows up in the fatal
  // messages read next.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(testFatal().messages.isEmpty()) << testFatal().messages.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(ReadFile(PrefsFilePath()).contains("<pass_offset>"));
}

}  // namespace
}  // namespace E2e
