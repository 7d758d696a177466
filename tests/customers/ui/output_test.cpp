/*
 * Drives the output tab of the customers window through its real widgets and checks what a typed
 * list of customer numbers leads to. The fixture fills a fake server, Generate types the list and
 * presses a button, and WaitIdle lets the exchange finish before anything is checked. The results
 * are then read from the recorded request, the error label and layout, the message boxes, the
 * saved file, the launcher and the remembered lists. Answers for the save dialog have to be queued
 * before the button is pressed.
 */
#include "cards/pdfwords.h"
#include "customers/cggenstrings.h"
#include "controls/spinwheel.h"
#include "server/gvcommwords.h"

#include "customers_fixture.h"
#include "support/label_fit.h"
#include "support/locale_scope.h"

#include <QJsonObject>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>

namespace {

// The numbers leave a gap at 5, which the tests use as an unknown customer. Customer 4 has markup
// characters in its name, to show how the spreadsheet escapes them.
class OutputTest : public CustomersTest {
protected:
  void SetUp() override {
    CustomersTest::SetUp();
    // Several tests expect that no file exists, which would hold for the wrong reason without a
    // usable folder.
    ASSERT_TRUE(tmp.isValid());
    // Customers 3, 4 and 6 with galleries.
    server.customers = {
        {301, 3, "PW3", "Klasse 3", "Klasse 3"},
        {302, 4, "PW4", "A & <B>", "A & <B>"},
        {303, 6, "PW6", "Klasse 6", "Klasse 6"},
    };
    // The third value is the customer's id: 301 owns two galleries, so rows per gallery and rows
    // per customer give different counts.
    server.galleries = {
        {401, 1, 301, "", "Schulfoto"},
        {402, 2, 301, "G2", "Schulfoto"},
        {403, 1, 302, "G3", ""},
        {404, 1, 303, "G4", ""},
    };
  }

  // Types value into the combo and presses the PDF or the spreadsheet button.
  void Generate(const QString& value, bool pdf) {
    // Without a current index the text counts as typed and not as chosen from the list, which
    // decides whether it is remembered.
    out()->custNosCombo()->theCombo()->setCurrentIndex(-1);
    out()->custNosCombo()->theCombo()->setEditText(value);
    out()->custNosCombo()->theCombo_TextChanged();
    QTest::mouseClick(pdf ? out()->pdfGenBtn() : out()->excelGenBtn(), Qt::LeftButton);
  }

  QString SavePath() const { return tmp.filePath("list.xls"); }

  QTemporaryDir tmp;
};

TEST_F(OutputTest, EveryLabelOfTheWindowShowsItsWholeText) {
  RememberWithALongTime(QStringLiteral("1-3,7,10-12"));
  for (const QLocale& loc : LocaleScope::Several()) {
    SCOPED_TRACE(loc.name().toStdString());
    // The window is built, checked and destroyed within this scope, so its whole life falls under
    // one locale.
    const LocaleScope scope(loc);
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    for (const int tab : {0, 1}) {
      win->cgPanel()->setCurrentIndex(tab);
      EXPECT_TRUE(CutOffLabels(win.get()).isEmpty())
          << tab << ": " << CutOffLabels(win.get()).join(QStringLiteral("; ")).toStdString();
    }
    // An empty label is never cut off, so the check above would prove nothing for it.
    EXPECT_FALSE(out()->custNosCombo()->theLabel()->text().isEmpty());
    // The error layout, with a list of missing numbers.
    out()->errorListLbl()->setText(CGGenStrings::ERR_PDF_OUT_NO_SUCH_NOS() + QStringLiteral(" 5,8,13,21,34"));
    out()->ReposControls(QStringLiteral("down"), true);
    EXPECT_TRUE(CutOffLabels(win.get()).isEmpty()) << CutOffLabels(win.get()).join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(CutOffLabels(names()).isEmpty()) << CutOffLabels(names()).join(QStringLiteral("; ")).toStdString();
    win.reset();
  }
}

TEST_F(OutputTest, UnknownNumbersAreListedAndNothingIsWritten) {
  Open();
  win->cgPanel()->setCurrentIndex(1);
  // An answer is ready although no file is expected, so its absence cannot come from a cancelled
  // save dialog.
  testUi().saveAnswers = {SavePath()};
  Generate("3,4,5,6", false);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(server.lastRequest("cust_gal_data").json.value("cust_csv").toString(), "3,4,5,6");
  EXPECT_FALSE(out()->errorListLbl()->isHidden());
  EXPECT_EQ(out()->errorListLbl()->text(), CGGenStrings::ERR_PDF_OUT_NO_SUCH_NOS() + " 5");
  // The unknown 5 is taken out of the input, so the next press can go ahead with the numbers that
  // were found.
  EXPECT_EQ(out()->custNosCombo()->GetText(), "3,4,6");
  // The error layout: heading and combo lower, the buttons still clear of the combo.
  EXPECT_EQ(out()->custNosHeadingLbl()->y(), 192);
  EXPECT_EQ(out()->custNosCombo()->y(), 212);
  // The inner combo's geometry is relative to its wrapper; adding the wrapper's position makes it
  // comparable with the buttons' geometry.
  const QRect combo = out()->custNosCombo()->theCombo()->geometry().translated(out()->custNosCombo()->pos());
  for (QWidget* b : {static_cast<QWidget*>(out()->pdfGenBtn()), static_cast<QWidget*>(out()->excelGenBtn()),
                     static_cast<QWidget*>(out()->cancelBtn())}) {
    EXPECT_FALSE(b->geometry().intersects(combo));
    EXPECT_TRUE(b->isEnabled());
  }
  EXPECT_FALSE(QFile::exists(SavePath()));
  EXPECT_TRUE(testLauncher().opened.isEmpty());
  // A typed list with missing numbers is not remembered.
  EXPECT_TRUE(MruLines().isEmpty());

  // The next request goes back to the normal layout.
  Generate("3,4,6", false);
  // No new save answer is queued: the one set at the start still serves this run.
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(out()->errorListLbl()->isHidden());
  // 30 pixels above the 212 of the error layout.
  EXPECT_EQ(out()->custNosCombo()->y(), 182);
  EXPECT_EQ(out()->pdfGenBtn()->y(), 229);
  EXPECT_TRUE(QFile::exists(SavePath()));
}

TEST_F(OutputTest, AllNumbersFoundWritesTheSpreadsheetAndRemembersTheTypedList) {
  Open();
  win->cgPanel()->setCurrentIndex(1);
  testUi().saveAnswers = {SavePath()};
  // The range 3-4 is expanded, the line break separates numbers and the outer blanks are dropped,
  // which gives 3,4,6.
  Generate(" 3-4\n6 ", false);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(server.lastRequest("cust_gal_data").json.value("cust_csv").toString(), "3,4,6");
  EXPECT_TRUE(testUi().boxes.empty()) << testUi().texts().join("|").toStdString();
  ASSERT_TRUE(QFile::exists(SavePath()));
  ASSERT_EQ(testLauncher().opened.size(), 1);
  EXPECT_EQ(testLauncher().opened[0], SavePath());
  EXPECT_EQ(NewestMruValue(), "3,4,6");
  // The remembered entry is now the selected one, which the second run below builds on.
  EXPECT_EQ(out()->custNosCombo()->theCombo()->currentIndex(), 0);
  QFile f(SavePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray xls = f.readAll();
  // The name "A & <B>" has its ampersand and its opening bracket escaped, while the closing
  // bracket stays as it is.
  EXPECT_TRUE(xls.contains("<Cell><Data ss:Type=\"String\">A &amp; &lt;B></Data></Cell>"));
  EXPECT_EQ(xls.count("<Row>"), 5);  // the heading and four galleries

  // Chosen from the list, the value is not remembered again.
  const int lines = int(MruLines().size());
  testUi().saveAnswers = {SavePath()};
  win->cgPanel()->setCurrentIndex(0);
  win->cgPanel()->setCurrentIndex(1);
  // Pressed directly, because Generate would clear the index and turn the chosen value into a
  // typed one.
  QTest::mouseClick(out()->excelGenBtn(), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(MruLines().size(), lines);
  EXPECT_EQ(testLauncher().opened.size(), 2);
}

TEST_F(OutputTest, NoCustomersFoundEndsThePdfWithAMessageAndTheSpreadsheetWithItsHeading) {
  Open();
  win->cgPanel()->setCurrentIndex(1);
  Generate("abc", true);
  ASSERT_TRUE(WaitIdle());
  // "abc" holds no number, yet the request is still sent, with an empty list.
  EXPECT_EQ(server.lastRequest("cust_gal_data").json.value("cust_csv").toString(), "");
  EXPECT_EQ(testUi().texts(), QStringList{PdfWords::ERR_NO_GALS()});

  // Drops the message of the PDF run, so the check for no boxes speaks of the spreadsheet alone.
  testUi().clear();
  testUi().saveAnswers = {SavePath()};
  Generate("", false);
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(testUi().boxes.empty());
  QFile f(SavePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().count("<Row>"), 1);
}

TEST_F(OutputTest, AnExchangeKeepsTheTabsAndTheOutputInputsLockedAndRefusesASecond) {
  // The delayed reply keeps the exchange running after Generate returns, so the locked state can
  // be observed.
  server.injectFault(FakeFault::delay(300), "cust_gal_data");
  Open();
  win->cgPanel()->setCurrentIndex(1);
  testUi().saveAnswers = {SavePath()};
  Generate("3", false);
  EXPECT_TRUE(engine().IsBusy());
  EXPECT_FALSE(win->cgPanel()->tabBar()->isEnabled());
  EXPECT_FALSE(out()->pdfGenBtn()->isEnabled());
  EXPECT_FALSE(out()->excelGenBtn()->isEnabled());
  EXPECT_FALSE(out()->custNosCombo()->isEnabled());
  EXPECT_TRUE(out()->cancelBtn()->isEnabled());
  EXPECT_FALSE(out()->pdfSpinWheel()->isHidden());
  // Neither a second fetch nor a creation can start meanwhile.
  out()->excelGenBtn_Action();
  // Calling the handlers directly bypasses the disabled buttons, so the refusal has to come from
  // the code behind them.
  create()->cgCreateBtn_Action();
  mgr()->CGDataConnectRequest(out());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(server.countOf("cust_gal_data"), 1);
  EXPECT_EQ(server.countOf("create_custgals"), 0);
  EXPECT_TRUE(win->cgPanel()->tabBar()->isEnabled());
  EXPECT_TRUE(out()->pdfGenBtn()->isEnabled());
  EXPECT_TRUE(out()->pdfSpinWheel()->isHidden());
  EXPECT_TRUE(QFile::exists(SavePath()));
}

TEST_F(OutputTest, ClosingTheWindowDuringAnExchangeDropsTheLateReply) {
  server.injectFault(FakeFault::delay(300), "cust_gal_data");
  Open();
  win->cgPanel()->setCurrentIndex(1);
  testUi().saveAnswers = {SavePath()};
  Generate("3", false);
  // The request must have reached the server before the window closes, or there would be no late
  // reply to drop.
  ASSERT_TRUE(QTest::qWaitFor([this] { return server.countOf("cust_gal_data") == 1; }, 10000));
  // A weak pointer, so the test does not keep the manager alive itself; it is taken while the
  // window still exists.
  std::weak_ptr<CGGenManager> manager = win->Manager()->EnginePtr();
  QTest::mouseClick(out()->cancelBtn(), Qt::LeftButton);
  EXPECT_TRUE(win->isHidden());
  win.reset();
  // The reply comes and goes: what it would have led to is delivered by the
  // events it leaves behind.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !client->IsRequestRunning(); }, 10000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_FALSE(QFile::exists(SavePath()));
  EXPECT_TRUE(testLauncher().opened.isEmpty());
  // The client is free for the next requester.
  client->SetGvResponseObject(nullptr);
  // Either the manager is gone, or whatever still holds it finds it marked as closed.
  EXPECT_TRUE(manager.expired() || manager.lock()->IsWindowClosed());
}

TEST_F(OutputTest, FailedFetchesReportAndLeaveTheListsAlone) {
  struct Case {
    const char* name;
    FakeFault fault;
    const char* command;
    QString expected;
  };
  // One case is an error reported by the server, the other a reply that is valid JSON but has a
  // customer without galleries; each has its own message.
  const Case cases[] = {
      {"server error", FakeFault::serverError(20, QStringLiteral("nope")), "cust_gal_data",
       GvCommWords::ERR_FROM_GV() + "\n\n(20) nope"},
      {"customer without galleries member",
       FakeFault::plainReply("{\"c1\":{\"id\":1,\"no\":3,\"password\":\"p\",\"lastname\":\"l\",\"eventname\":\"e\"}}"),
       "cust_gal_data", CGGenStrings::ERR_IN_CUST_GAL_DATA()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The comparison below is with the complete list of messages, so those of the previous case
    // must go first.
    testUi().clear();
    server.injectFault(c.fault, c.command);
    Open();
    win->cgPanel()->setCurrentIndex(1);
    testUi().saveAnswers = {SavePath()};
    Generate("3", false);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(testUi().texts(), QStringList{c.expected});
    EXPECT_FALSE(QFile::exists(SavePath()));
    // The error label is for missing numbers only; these failures are reported in a box.
    EXPECT_TRUE(out()->errorListLbl()->isHidden());
    EXPECT_TRUE(out()->excelGenBtn()->isEnabled());
  }
}

}  // namespace
