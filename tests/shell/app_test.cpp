/*
 * Runs the whole application through the ShellAppTest fixture: start-up from a preferences file,
 * the links between its parts, bringing windows to the front, and shutting down. Shutdown has two
 * stages. Quitting stores the bounds of both windows in the preferences and closes them;
 * Event_Close then writes the code counter and the preferences to disk, once. Several tests put a
 * marker in the file to see which stage writes.
 */
#include "grid/zoomwindow.h"
#include "support/shell_app_fixture.h"
#include "update/updaterengine.h"
#include "server/passwordgen.h"

#include <QScrollBar>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {

struct PrefCase {
  QString value;
  bool expected;
};

TEST_F(ShellAppTest, LoggingIsOnOnlyForYesInAnyCase) {
  const QList<PrefCase> cases = {{"yes", true}, {"YES", true}, {"yEs", true}, {"no", false},
                                 {"true", false}, {"1", false}, {"on", false}, {"", false}};
  for (const PrefCase& c : cases) {
    Start(PrefsXml({{QStringLiteral("logging"), c.value}}));
    EXPECT_EQ(LoggingEnabled(), c.expected) << c.value.toStdString();
    // Ends this application inside the loop so that the next case starts from its own file. The
    // framework calls TearDown once more after the test, so it has to bear being repeated.
    TearDown();
  }
}

TEST_F(ShellAppTest, TheCodeCounterStartsFromTheStoredNumber) {
  // The number at the start of the text counts, so "42abc" gives 42, and text without one gives 0.
  // The last case does not fit in 32 bits.
  const QList<QPair<QString, int64_t>> cases = {
      {"", 0}, {"none", 0}, {"1700000123", 1700000123}, {"42abc", 42}, {"9000000000000", 9000000000000}};
  for (const auto& [stored, counter] : cases) {
    Start(PrefsXml({{QStringLiteral("pass_offset"), stored}}));
    ASSERT_NE(app->CodeGenerator(), nullptr);
    EXPECT_EQ(app->CodeGenerator()->GetLastOffset(), counter) << stored.toStdString();
    TearDown();
  }
}

TEST_F(ShellAppTest, StartUpCreatesAndLinksEverythingOfTheRun) {
  Launch();
  ASSERT_NE(app->PrefsStore(), nullptr);
  ASSERT_NE(app->ServerClient(), nullptr);
  ASSERT_NE(app->Model(), nullptr);
  ASSERT_NE(app->EnlargedView(), nullptr);
  ASSERT_NE(app->MainWindow(), nullptr);
  EXPECT_EQ(app->PrefsStore()->FileName(), QStringLiteral("Tessmark fennick.xml"));
  EXPECT_EQ(pane()->Controller(), app->Model());
  EXPECT_EQ(pane()->Controller(), app->Model());
  EXPECT_FALSE(app->ServerConfigured());
  ASSERT_NE(app->FrontTimer(), nullptr);
  EXPECT_TRUE(app->FrontTimer()->isSingleShot());
  EXPECT_EQ(app->FrontTimer()->interval(), 500);
  // A single-shot timer turns inactive once it has fired, so this also shows that it is still
  // pending.
  EXPECT_TRUE(app->FrontTimer()->isActive());
}

TEST_F(ShellAppTest, BothWindowsAreOnScreenFromTheStart) {
  Start();
  EXPECT_TRUE(window()->isVisible());
  EXPECT_TRUE(app->EnlargedView()->isVisible());
}

TEST_F(ShellAppTest, AFinishedLoadBringsTheMainWindowBackToTheFront) {
  Start();
  // Stopped so that the timer cannot bring the main window forward itself; only ThumbsLoaded may
  // do it here.
  app->FrontTimer()->stop();
  app->EnlargedView()->raise();
  app->EnlargedView()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app->EnlargedView()));
  app->Model()->ThumbsLoaded();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window()));
  EXPECT_TRUE(app->EnlargedView()->isVisible());
}

TEST_F(ShellAppTest, BringingToFrontGivesThePaneScrollBarTheFocus) {
  Start();
  window()->hide();
  app->FrontTimer()->stop();
  // Calls the timer's action directly, which spares the wait of half a second.
  app->FrontTimer()->Event_Action();
  EXPECT_TRUE(window()->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
  EXPECT_TRUE(pane()->VScrollBar()->hasFocus());
}

TEST_F(ShellAppTest, ShutdownWritesTheCounterAndThePreferencesOnce) {
  Start(PrefsXml({{QStringLiteral("pass_offset"), QStringLiteral("77")}}));
  app->Event_Close();
  const QByteArray written = ReadFile(PrefsFilePath());
  // No code was generated in this run, so the counter goes back to the file as it was read.
  EXPECT_TRUE(written.contains("<pass_offset>77</pass_offset>")) << written.toStdString();
  EXPECT_TRUE(written.contains("<w1_x>")) << written.toStdString();

  // A second close (the event loop ending after an explicit close) writes nothing more.
  WriteFile(PrefsFilePath(), "marker");
  app->Event_Close();
  EXPECT_EQ(ReadFile(PrefsFilePath()), QByteArray("marker"));
}

TEST_F(ShellAppTest, AStartEndedByAPreferencesFailureWritesNothing) {
  // One file is not well-formed XML, the other is well-formed but empty. Both must end the start
  // and stay on disk unchanged.
  const QList<QByteArray> broken = {"<root><unclosed>", "<root></root>"};
  for (const QByteArray& file : broken) {
    WriteFile(PrefsFilePath(), file);
    app = std::make_unique<App>();
    // Under test a fatal stop is thrown as an exception, so the half-started application is still
    // there and its shutdown can be run.
    EXPECT_THROW(app->Event_Open(), Seams::FatalStopped) << file.toStdString();
    app->PrepareQuit();
    app->Event_Close();
    EXPECT_EQ(ReadFile(PrefsFilePath()), file);
    TearDown();
  }
}

TEST_F(ShellAppTest, QuittingStoresTheMainWindowThenTheEnlargedView) {
  Start();
  window()->move(60, 150);
  window()->resize(700, 500);
  app->EnlargedView()->show();
  app->EnlargedView()->move(800, 40);
  app->EnlargedView()->resize(640, 430);
  app->Quit();
  EXPECT_TRUE(app->IsQuitting());
  EXPECT_EQ(SysPref(QStringLiteral("w1_w")), QStringLiteral("700"));
  EXPECT_EQ(SysPref(QStringLiteral("w1_h")), QStringLiteral("500"));
  // Compared with the window's real position, since a window manager may put it elsewhere than
  // asked.
  EXPECT_EQ(SysPref(QStringLiteral("zw_x")), QString::number(app->EnlargedView()->x()));
  EXPECT_EQ(SysPref(QStringLiteral("zw_w")), QStringLiteral("640"));
  EXPECT_EQ(SysPref(QStringLiteral("zw_h")), QStringLiteral("430"));
  EXPECT_FALSE(window()->isVisible());
  EXPECT_FALSE(app->EnlargedView()->isVisible());
  // A second request changes nothing.
  app->Quit();
  EXPECT_EQ(SysPref(QStringLiteral("w1_w")), QStringLiteral("700"));
}

TEST_F(ShellAppTest, TheQuitMenuItemQuitsTheApplication) {
  Start();
  menuItem(QStringLiteral("FileQuit"))->trigger();
  EXPECT_TRUE(app->IsQuitting());
  EXPECT_FALSE(window()->isVisible());
}

}  // namespace

namespace {
TEST_F(ShellAppTest, QuittingClosesAnOpenPreferencesWindowSoItKeepsItsFields) {
  Start();
  window()->ActionHdl(Command::Prefs);
  ASSERT_FALSE(window()->PrefsWindow().isNull());
  app->Quit();
  // The window is deleted through a posted event. No event loop runs here, so it is delivered by
  // hand; until then the pointer would not be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window()->PrefsWindow().isNull());
}

TEST_F(ShellAppTest, AnOpenPreferencesWindowLeavesTheQuittingWriteToTheProgram) {
  Start();
  window()->ActionHdl(Command::Prefs);
  ASSERT_FALSE(window()->PrefsWindow().isNull());
  WriteFile(PrefsFilePath(), "marker");
  app->PrepareQuit();
  // PrepareQuit has closed the preferences window by now, and that must not write the file. Only
  // Event_Close below does.
  EXPECT_EQ(ReadFile(PrefsFilePath()), QByteArray("marker"));
  app->Event_Close();
  EXPECT_TRUE(ReadFile(PrefsFilePath()).contains("<w1_x>"));
}
}  // namespace

namespace {
TEST_F(ShellAppTest, QuitFromTheMenuEndsTheEventLoopAndWritesThePreferences) {
  Start();
  window()->move(44, 140);
  window()->resize(720, 520);
  // Fires once exec is running. Triggered before exec, the quit would have no loop to end and the
  // test would hang.
  QTimer::singleShot(0, [this] { menuItem(QStringLiteral("FileQuit"))->trigger(); });
  QCoreApplication::exec();
  const QByteArray written = ReadFile(PrefsFilePath());
  EXPECT_TRUE(written.contains("<w1_w>720</w1_w>")) << written.toStdString();
  EXPECT_TRUE(written.contains("<w1_h>520</w1_h>")) << written.toStdString();
  EXPECT_TRUE(written.contains("<pass_offset>0</pass_offset>")) << written.toStdString();
}
}  // namespace

namespace {
TEST_F(ShellAppTest, AServerAddressOfBlanksInTheFileCountsAsConfigured) {
  // The address is not trimmed before the check: three blanks are not empty, so the server counts
  // as configured.
  Start(PrefsXml({{QStringLiteral("galvora_url"), QStringLiteral("   ")}}));
  EXPECT_TRUE(app->ServerConfigured());
  EXPECT_TRUE(toolItem(QStringLiteral("CreateItem"))->isEnabled());
}
}  // namespace

namespace {
TEST_F(ShellAppTest, TheUpdaterStartsWithTheFeedOverHttps) {
  Start();
  ASSERT_NE(app->Updater(), nullptr);
  const QUrl feed(app->Updater()->FeedUrl());
  EXPECT_EQ(feed.scheme(), QStringLiteral("https"));
  EXPECT_EQ(feed.path(), QStringLiteral("/up/fennick/appcast.xml"));
  EXPECT_FALSE(app->Updater()->DomainName().isEmpty());
}
}  // namespace

namespace {
// Records the shutdown steps in the order they happen.
class ShutdownOrderApp : public App {
public:
  QStringList steps;
  // Notes the step and then runs the real method, so the shutdown goes on as usual while it is
  // recorded.
  void KeepWindowsPosition(QWidget* w) override {
    if (w == static_cast<QWidget*>(MainWindow()))
      steps << QStringLiteral("main window bounds");
    else if (w == static_cast<QWidget*>(EnlargedView()))
      steps << QStringLiteral("enlarged view bounds");
    else
      steps << QStringLiteral("other bounds");
    App::KeepWindowsPosition(w);
  }
  // Recorded before the base class can ignore a repeated close, so a second call would show as a
  // second "close".
  void Event_Close() override {
    steps << QStringLiteral("close");
    App::Event_Close();
  }
};

// One way to end the program, with a label for the test output.
struct QuitWay {
  const char* label;
  std::function<void(Window1*)> quit;
};
// The framework finds this overload by its argument type and prints the label instead of the raw
// bytes of the struct.
void PrintTo(const QuitWay& q, std::ostream* os) { *os << q.label; }

class ShutdownOrder : public ShellAppTest, public ::testing::WithParamInterface<QuitWay> {};

TEST_P(ShutdownOrder, MainWindowThenEnlargedViewThenOneClose) {
  // app takes ownership; the bare pointer is kept only to read the steps, and stays valid as long
  // as app is not reset.
  auto* recorder = new ShutdownOrderApp;
  app.reset(recorder);
  app->SetMainScreenAreaForTesting(QRect(0, 22, 1920, 1056));
  app->Event_Open();
  app->EnlargedView()->show();
  const auto quit = GetParam().quit;
  Window1* w = window();
  // The window pointer and the function are captured by value, as the call happens later, inside
  // the event loop.
  QTimer::singleShot(0, [w, quit] { quit(w); });
  QCoreApplication::exec();
  // The whole list is compared, so a repeated, additional or misplaced step fails as well as a
  // lacking one.
  EXPECT_EQ(recorder->steps,
            (QStringList{"main window bounds", "enlarged view bounds", "close"}));
  EXPECT_TRUE(ReadFile(PrefsFilePath()).contains("<pass_offset>0</pass_offset>"));
}

// Closing the main window and the Quit command start at different places but must lead to the same
// steps. The second ignores the window and goes through the main menu.
INSTANTIATE_TEST_SUITE_P(
    Ways, ShutdownOrder,
    ::testing::Values(QuitWay{"close box", [](Window1* w) { w->close(); }},
                      QuitWay{"Quit command", [](Window1*) {
                                MainMenuBar::instance()->Item(QStringLiteral("FileQuit"))->trigger();
                              }}));
}  // namespace
