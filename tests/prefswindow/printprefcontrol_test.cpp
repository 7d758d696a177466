/*
 * Exercises the print preferences panel through its public controls and handlers: scrolling, the
 * logo chooser and the event name field. The tests open the window through the fixture, act on the
 * panel and compare positions with LayoutPlaces(), which holds where each control stands
 * unscrolled. Logo tests queue the file dialog's answer in testUi().openAnswers before the click
 * and read afterwards from openRequests what the dialog was asked for. The moment of storing
 * differs: a logo reaches the preferences when the window closes, an event name as soon as its
 * field loses the focus.
 */
#include "prefs_fixture.h"

#include "controls/mycanvas.h"
#include "base/utilfuncs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWheelEvent>

namespace {

// Where a control stands in the panel now.
QPoint InPanel(const PrintPrefControl* panel, const QWidget* w) { return w->mapTo(panel, QPoint(0, 0)); }

// Every control of the canvas stands shift pixels above its layout place.
void ExpectShiftedBy(const PrintPrefControl* panel, int shift) {
  // An empty or shortened map would let the loop pass without checking much, so the count is
  // pinned first. A failing ASSERT leaves this helper, not the calling test.
  ASSERT_EQ(panel->LayoutPlaces().size(), 18u);
  // With shift 200 a control laid out at y 497 is expected at 297; x stays as it was.
  for (const auto& [w, place] : panel->LayoutPlaces())
    EXPECT_EQ(InPanel(panel, w), place.topLeft() - QPoint(0, shift)) << w->objectName().toStdString();
}

// A plain mouse wheel turned by notches (positive: towards the user).
void Wheel(QWidget* target, int notches) {
  // Qt counts 120 units per notch and takes positive y as turned away from the user, hence the
  // minus sign: one notch gives -120, which scrolls down. The pixel delta stays null.
  QWheelEvent e(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120 * notches),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  // sendEvent delivers before it returns, so the bar can be read right after this call.
  QCoreApplication::sendEvent(target, &e);
}

TEST_F(PrefsTest, TheOpenedPanelShowsTheTopOfItsContentWithTheBarAtZeroOfThreeHundredFifty) {
  OpenPrefs();
  PrintPrefControl* p = panel();
  EXPECT_EQ(p->size(), QSize(536, 320));
  EXPECT_EQ(p->ppCanvas()->size(), QSize(516, 670));
  EXPECT_EQ(p->ppScrollBar()->minimum(), 0);
  // The range is what does not fit: 670 of canvas less 320 of panel gives 350.
  EXPECT_EQ(p->ppScrollBar()->maximum(), 350);
  EXPECT_EQ(p->ppScrollBar()->value(), 0);
  EXPECT_EQ(p->ppScrollBar()->singleStep(), 1);
  EXPECT_EQ(p->ppScrollBar()->pageStep(), 20);
  // Without tracking a drag reports its value on release; setValue from code still reports at
  // once, which the scrolling tests rely on.
  EXPECT_FALSE(p->ppScrollBar()->hasTracking());
  EXPECT_EQ(p->ppScrollBar()->focusPolicy(), Qt::StrongFocus);
  // 521 + 15 reaches the panel's right edge at 536 and leaves 5 pixels beside the canvas, which is
  // 516 wide.
  EXPECT_EQ(p->ppScrollBar()->geometry(), QRect(521, 0, 15, 320));
  EXPECT_EQ(p->ScrollY(), 0);
  ExpectShiftedBy(p, 0);
  // The name row, the whole business-card box and the top of the A4 box are in view.
  EXPECT_LE(InPanel(p, p->GroupBox2()).y() + p->GroupBox2()->height(), 320);
  EXPECT_LT(InPanel(p, p->GroupBox1()).y(), 320);
  EXPECT_GT(InPanel(p, p->GroupBox1()).y() + p->GroupBox1()->height(), 320);
  // Controls inside the boxes stand where the panel's coordinates say.
  EXPECT_EQ(InPanel(p, p->welcomeTA()), QPoint(20, 497));
  EXPECT_EQ(p->welcomeTA()->size(), QSize(478, 145));
  EXPECT_TRUE(p->welcomeTA()->tabChangesFocus());
  EXPECT_FALSE(p->logoTxt()->isEnabled());
}

TEST_F(PrefsTest, TheWheelMovesTheContentAndStopsAtBothEnds) {
  struct Row {
    int start;
    int delta;  // pixels, positive downwards
    int expected;
  };
  // The expected value is start plus delta held within 0 to 350: 100 - 30 gives 70, 300 + 1000
  // gives 350, 20 - 200 gives 0.
  const Row rows[] = {{0, -10, 0}, {0, 40, 40}, {300, 1000, 350}, {350, 5, 350}, {100, -30, 70}, {20, -200, 0}};
  OpenPrefs();
  PrintPrefControl* p = panel();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.start);
    p->ppScrollBar()->setValue(r.start);
    for (const bool overBar : {false, true}) {
      // Both handlers begin at the same place; otherwise the second would add to the first, and 0
      // + 40 would end at 80.
      p->ppScrollBar()->setValue(r.start);
      const bool handled = overBar ? p->ppScrollBar_MouseWheel(3, 3, 7, r.delta)
                                   : p->ppCanvas_MouseWheel(3, 3, 7, r.delta);
      // The result is false even when the content has moved, as in the row from 0 to 40.
      EXPECT_FALSE(handled);
      EXPECT_EQ(p->ppScrollBar()->value(), r.expected);
      EXPECT_EQ(p->ScrollY(), r.expected);
      ExpectShiftedBy(p, r.expected);
    }
  }
  // A real wheel: towards the user scrolls down, and the bar is not moved twice.
  p->ppScrollBar()->setValue(0);
  Wheel(p->ppCanvas(), 1);
  const int oneNotch = p->ppScrollBar()->value();
  EXPECT_GT(oneNotch, 0);
  Wheel(p->ppScrollBar(), 1);
  // A notch over the bar has to add as much as one over the canvas; the scroll bar's own wheel
  // handling on top would add more.
  EXPECT_EQ(p->ppScrollBar()->value(), 2 * oneNotch);
  Wheel(p->ppCanvas(), 100);
  EXPECT_EQ(p->ppScrollBar()->value(), 350);
  // At the end the bottom of the A4 box stands 10 pixels above the panel's lower edge.
  EXPECT_EQ(InPanel(p, p->GroupBox1()).y() + p->GroupBox1()->height(), 310);
  Wheel(p->ppCanvas(), -100);
  EXPECT_EQ(p->ppScrollBar()->value(), 0);
  ExpectShiftedBy(p, 0);
}

// Shifts must not add up: after 200 and then 50 the controls stand 50 above their layout places,
// not 250.
TEST_F(PrefsTest, MovingTheBarToTwoHundredAndBackToFiftyLeavesEveryControlFiftyAbove) {
  OpenPrefs();
  panel()->ppScrollBar()->setValue(200);
  ExpectShiftedBy(panel(), 200);
  panel()->ppScrollBar()->setValue(50);
  EXPECT_EQ(panel()->ScrollY(), 50);
  ExpectShiftedBy(panel(), 50);
  // The canvas itself stays.
  EXPECT_EQ(panel()->ppCanvas()->pos(), QPoint(0, 0));
  EXPECT_EQ(panel()->ppScrollBar()->pos(), QPoint(521, 0));
}

TEST_F(PrefsTest, EveryNewWindowStartsScrolledToTheTop) {
  OpenPrefs();
  panel()->ppScrollBar()->setValue(300);
  ClosePrefs();
  Reopen();
  EXPECT_EQ(panel()->ppScrollBar()->value(), 0);
  ExpectShiftedBy(panel(), 0);
}

// Adds a folder for logo files, which QTemporaryDir deletes when the test object goes.
class LogoTest : public PrefsTest {
protected:
  void SetUp() override {
    PrefsTest::SetUp();
    ASSERT_TRUE(dir.isValid());
  }
  // A file of that name in the test folder; one that cannot be read (it went
  // away after it was chosen) unless readable.
  QString MakeFile(const QString& name, bool readable = true) {
    const QString path = QDir(dir.path()).filePath(name);
    // A name may be asked for again, as previous.png is for each row, so an old file goes first;
    // an unreadable one is then really missing.
    QFile::remove(path);
    if (!readable) return path;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(LogoTest, AReadableJpgPngOrJpegIsTheLogoAndAnythingElseOrCancelClearsIt) {
  struct Row {
    const char* name;
    bool readable;
    bool accepted;
  };
  // The end of the name decides, in either case: xjpg passes without a dot, while logo.jpg.txt
  // fails although it contains one of the accepted endings.
  const Row rows[] = {
      {"LOGO.PNG", true, true},   {"photo.JPEG", true, true}, {"xjpg", true, true},
      {"logo.jpg", true, true},   {"logo.gif", true, false},  {"logo.jpg.txt", true, false},
      {"dark.png", false, false}, {"", true, false},  // "": the dialog was cancelled
  };
  OpenPrefs();
  PrintPrefControl* p = panel();
  const QString previous = QDir(dir.path()).filePath(QStringLiteral("previous.png"));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row begins with a logo in place, so that a refused choice is seen to clear it.
    p->SetLogoPath(MakeFile(QStringLiteral("previous.png")));
    p->logoTxt()->setText(QStringLiteral("previous"));
    const QString chosen = *r.name ? MakeFile(QString::fromLatin1(r.name), r.readable) : QString();
    // The click runs the dialog before it returns, so the answer has to be waiting by then.
    testUi().openAnswers.push_back(chosen);
    p->logoBtn()->click();
    if (r.accepted) {
      EXPECT_EQ(p->LogoPath(), QDir::toNativeSeparators(chosen));
      EXPECT_EQ(p->logoTxt()->text(), OnlyNnoExt(p->LogoPath(), 40, true));
      EXPECT_EQ(p->logoTxt()->cursorPosition(), 0) << "the path is shown from its start";
    } else {
      EXPECT_EQ(p->LogoPath(), QString());
      EXPECT_EQ(p->logoTxt()->text(), QString());
    }
    // The dialog started beside the previous logo, suggesting it, with the window's texts.
    ASSERT_FALSE(testUi().openRequests.empty());
    const auto& req = testUi().openRequests.back();
    EXPECT_EQ(req.startDir, QFileInfo(previous).absolutePath());
    EXPECT_EQ(req.suggestedName, QStringLiteral("previous.png"));
    EXPECT_EQ(req.title, QStringLiteral("Logo Link Path"));
    EXPECT_EQ(req.prompt, QStringLiteral("Select your logo, having max. 5x5cm, 300dpi, RGB"));
    EXPECT_EQ(req.acceptLabel, QStringLiteral("link to"));
  }
  // The logo reaches the preferences only when the window closes.
  EXPECT_EQ(SysPref(QStringLiteral("print_logo")), QString());
  // The last row left the logo cleared, so closing needs a new one to show that it is stored.
  p->SetLogoPath(MakeFile(QStringLiteral("final.png")));
  ClosePrefs();
  EXPECT_EQ(SysPref(QStringLiteral("print_logo")), QDir(dir.path()).filePath(QStringLiteral("final.png")));
}

TEST_F(LogoTest, WithoutAUsableStoredLogoTheDialogStartsOnTheDesktopWithoutASuggestion) {
  for (const char* stored : {"", "/no/such/folder/logo.png"}) {
    SCOPED_TRACE(stored);
    Restart();
    OpenPrefs(PrefsXml({{"print_logo", stored}}));
    testUi().openAnswers.push_back(QString());
    panel()->logoBtn()->click();
    ASSERT_FALSE(testUi().openRequests.empty());
    const auto& req = testUi().openRequests.back();
    EXPECT_EQ(req.suggestedName, QString());
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Where the desktop folder does not exist, the home folder is expected instead.
    EXPECT_EQ(req.startDir, QDir(desktop).exists() ? desktop : QDir::homePath());
  }
}

TEST_F(LogoTest, ALongPathShowsShortenedWithItsExtensionAShortOneWhole) {
  OpenPrefs();
  const QString shortDir = QDir(dir.path()).filePath(QStringLiteral("s"));
  QDir().mkpath(shortDir);
  // The name alone has 49 characters, so the path is above the limit of 40 whatever the temporary
  // folder is called.
  const QString longName = QStringLiteral("a-very-long-name-of-the-studio-logo-file-2026.png");
  testUi().openAnswers.push_back(MakeFile(longName));
  panel()->logoBtn()->click();
  const QString shown = panel()->logoTxt()->text();
  // 18 characters from each end and three dots make 39, the longest even split within 40.
  EXPECT_EQ(shown.size(), 3 + 2 * 18);
  EXPECT_TRUE(shown.contains(QStringLiteral("...")));
  EXPECT_TRUE(shown.endsWith(QStringLiteral("-2026.png")));
  EXPECT_TRUE(shown.startsWith(panel()->LogoPath().left(18)));

  EXPECT_EQ(PrintPrefControl::ShownLogoPath(QStringLiteral("/srv/logo.png")), QStringLiteral("/srv/logo.png"));
  // 1 + 35 + 4 characters make exactly 40, which still counts as short.
  const QString forty = QStringLiteral("/") + QString(35, QLatin1Char('a')) + QStringLiteral(".png");
  ASSERT_EQ(forty.size(), 40);
  EXPECT_EQ(PrintPrefControl::ShownLogoPath(forty), forty);
}

TEST_F(PrefsTest, WithoutAServerTheNameIsStoredAsSoonAsItsFieldLosesTheFocus) {
  OpenPrefs(PrefsXml({{"print_event", "Old"}}));
  PrintPrefControl* p = panel();
  EXPECT_TRUE(p->eventTxt()->isEnabled());
  EXPECT_EQ(p->eventTxt()->palette().color(QPalette::Active, QPalette::Text), QColor(0, 0, 0));
  EXPECT_EQ(p->eventTxt()->text(), QStringLiteral("Old"));
  Type(p->eventTxt(), QStringLiteral("Klasse 4b"));
  FocusTo(p->headingTxt());
  EXPECT_EQ(SysPref(QStringLiteral("print_event")), QStringLiteral("Klasse 4b"));
  // The new name is in the preferences held in memory, while the file on disk does not have it
  // yet.
  EXPECT_FALSE(ReadFile(PrefsFilePath()).contains("Klasse 4b"));
}

TEST_F(PrefsTest, WithAServerTheNameFieldSaysSoAndThePanelNeverStoresIt) {
  OpenPrefs(PrefsXml({{"galvora_url", "127.0.0.1:1"}, {"print_event", "Old"}}));
  PrintPrefControl* p = panel();
  EXPECT_FALSE(p->eventTxt()->isEnabled());
  EXPECT_EQ(p->eventTxt()->text(), QStringLiteral("set by Galvora"));
  // Leaving the field must not store the notice it shows as if it were a name.
  p->eventTxt_LostFocus();
  // Even an enabled field with typed text stores nothing here: the configured server decides, not
  // the state of the field.
  p->EnableEventCust(true);
  p->eventTxt()->setText(QStringLiteral("Typed"));
  p->eventTxt_LostFocus();
  EXPECT_EQ(SysPref(QStringLiteral("print_event")), QStringLiteral("Old"));
}

}  // namespace
