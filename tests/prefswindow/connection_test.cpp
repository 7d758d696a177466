#include "prefs_fixture.h"

#include "server/gvcommwords.h"
#include "base/utilfuncs.h"
#include "support/fakegalleryserver.h"
#include "support/wait_cancel.h"
#include "validation/ui/waitrpcwin.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>

#include <optional>

namespace {

// The connection test against the fake gallery server, started with the
// window's button as a photographer starts it; the please-wait window runs
// its request and closes itself.
class ConnectionTest : public PrefsTest {
protected:
  void SetUp() override {
    PrefsTest::SetUp();
    ASSERT_TRUE(server.start());
    server.license = QStringLiteral("LIC-7F3A");
    server.keltcode = Dm5(QStringLiteral("secret"));
  }

  void OpenOnServerTab() {
    OpenPrefs();
    prefs->PrefPanel()->setCurrentIndex(1);
  }

  void Fill(const QString& address, const QString& license, const QString& kelt) {
    Type(prefs->linkTxt(), address);
    Type(prefs->licenseTxt(), license);
    Type(prefs->keltcodeTxt(), kelt);
  }

  // Presses the button; returns the boxes shown by the test.
  std::vector<ShownBox> PressTest() {
    const size_t before = testUi().boxes.size();
    prefs->testConnBtn()->click();
    return {testUi().boxes.begin() + long(before), testUi().boxes.end()};
  }

  static bool IsSuccess(const std::vector<ShownBox>& boxes) {
    return boxes.size() == 1 && !boxes[0].error && boxes[0].text == GvCommWords::GV_CONN_SUCCESS() &&
           boxes[0].title.isEmpty();
  }

  FakeGalleryServer server;
};

TEST_F(ConnectionTest, SucceedsWithTheWindowsValuesAndAWrongKeltCodeThenFailsByARealConnect) {
  OpenOnServerTab();
  const QString padded = QStringLiteral("  http://") + server.address() + QStringLiteral("  ");
  Fill(padded, QStringLiteral("LIC-7F3A"), QStringLiteral("  secret "));
  const bool serverBefore = app->ServerConfigured();

  const auto ok = PressTest();
  EXPECT_TRUE(IsSuccess(ok)) << testUi().texts().join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(server.countOf(QStringLiteral("connect")), 1);
  EXPECT_TRUE(server.lastRequest(QStringLiteral("connect")).authenticated);
  // The test stored what it used, trimmed where the address is concerned.
  EXPECT_EQ(SysPref(QStringLiteral("galvora_url")), QStringLiteral("http://") + server.address());
  EXPECT_EQ(SysPref(QStringLiteral("license")), QStringLiteral("LIC-7F3A"));
  EXPECT_EQ(SysPref(QStringLiteral("keltcode")), Dm5(QStringLiteral("secret")));
  EXPECT_EQ(prefs->keltcodeTxt()->text(), Dm5(QStringLiteral("secret")));
  EXPECT_EQ(prefs->linkTxt()->text(), padded);
  // It neither switches the server commands nor writes the file.
  EXPECT_EQ(app->ServerConfigured(), serverBefore);
  EXPECT_FALSE(QFile::exists(PrefsFilePath()));

  // A wrong kelt code: the next test connects again, with the new code, and fails.
  Type(prefs->keltcodeTxt(), QStringLiteral("wrong"));
  const auto failed = PressTest();
  EXPECT_EQ(server.countOf(QStringLiteral("connect")), 2);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(failed[0].error);
  EXPECT_TRUE(failed[0].text.contains(QStringLiteral("\n\n(")));
  EXPECT_EQ(SysPref(QStringLiteral("keltcode")), Dm5(QStringLiteral("wrong")));
  // The window stays open with its fields, in front again; corrected, the test succeeds again.
  ASSERT_TRUE(prefs);
  EXPECT_TRUE(QTest::qWaitForWindowActive(prefs));
  Type(prefs->keltcodeTxt(), QStringLiteral("secret"));
  EXPECT_TRUE(IsSuccess(PressTest()));
  EXPECT_EQ(server.countOf(QStringLiteral("connect")), 3);
}

// The main window must not come up over the preferences while the photographer
// waits, and nothing of the please-wait window stays behind the result box.
TEST_F(ConnectionTest, ThePleaseWaitWindowAndTheResultBoxBelongToThePreferencesWindow) {
  OpenOnServerTab();
  Fill(server.address(), QStringLiteral("LIC-7F3A"), QStringLiteral("secret"));
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "failure" : "success");
    if (fail) server.injectFault(FakeFault::closeConnection());
    QPointer<QWidget> waitParent;
    bool waitShownWithBox = true;
    QPointer<QWidget> boxOver;
    WaitRPCWin* wait = nullptr;
    CancelWaitWhen watch([&] {
      // Looked at while the wait is up: which window it belongs to.
      if (!wait && (wait = OpenWaitWin())) waitParent = wait->parentWidget();
      return false;
    });
    testUi().onBox = [&] {
      waitShownWithBox = OpenWaitWin() != nullptr;
      boxOver = QApplication::activeWindow();
    };
    const auto boxes = PressTest();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].error, fail);
    // The please-wait window was a window of the preferences, and it was
    // gone when the box came, over the preferences.
    EXPECT_EQ(waitParent.data(), prefs.data());
    EXPECT_FALSE(waitShownWithBox);
    EXPECT_EQ(boxOver.data(), prefs.data());
    EXPECT_EQ(OpenWaitWin(), nullptr);
  }
}

TEST_F(ConnectionTest, EveryTestConnectsEvenWhileASessionWithTheSameValuesIsFresh) {
  OpenOnServerTab();
  Fill(server.address(), QStringLiteral("LIC-7F3A"), QStringLiteral("secret"));
  EXPECT_TRUE(IsSuccess(PressTest()));
  EXPECT_TRUE(IsSuccess(PressTest()));
  EXPECT_EQ(server.countOf(QStringLiteral("connect")), 2);
  // With the server gone the test says so instead of trusting the old session.
  server.injectFault(FakeFault::closeConnection());
  const auto failed = PressTest();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(failed[0].error);
}

// With the server down the test says that it does not answer, not that the
// settings are wrong; an answer that is no session still points to the settings.
TEST_F(ConnectionTest, AServerThatDoesNotAnswerIsToldAsSuch) {
  OpenOnServerTab();
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const QString down = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
  closed.close();
  struct Row {
    const char* name;
    bool serverDown;
    std::optional<FakeFault> fault;
    bool noAnswer;
  };
  const Row rows[] = {
      {"nothing listens", true, std::nullopt, true},
      {"the connection closes unanswered", false, FakeFault::closeConnection(), true},
      {"a page that is no reply", false, FakeFault::httpStatus(404, "Not Found"), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.fault) server.injectFault(*r.fault);
    Fill(r.serverDown ? down : server.address(), QStringLiteral("LIC-7F3A"), QStringLiteral("secret"));
    const auto boxes = PressTest();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].error);
    EXPECT_EQ(boxes[0].text.startsWith(GvCommWords::ERR_GV_NO_ANSWER()), r.noAnswer) << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].text.contains(QStringLiteral("check Your settings")), !r.noAnswer) << boxes[0].text.toStdString();
  }
}

TEST_F(ConnectionTest, AnEmptyAccountKeyOrKeltCodeFailsAtOnceAndThePleaseWaitWindowEnds) {
  struct Row {
    const char* license;
    const char* kelt;
  };
  for (const Row& r : {Row{"", "secret"}, Row{"LIC-7F3A", ""}, Row{"", ""}}) {
    SCOPED_TRACE(std::string(r.license) + "/" + r.kelt);
    Restart();
    OpenOnServerTab();
    Fill(server.address(), QString::fromUtf8(r.license), QString::fromUtf8(r.kelt));
    const auto boxes = PressTest();  // returns: the please-wait window closed
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].error);
    EXPECT_EQ(server.requests.size(), 0);
    EXPECT_TRUE(prefs);
  }
}

TEST_F(ConnectionTest, TheAccountKeyAndKeltCodeNeverReachTheLog) {
  server.keltcode = Dm5(QStringLiteral("Sch00lFoto"));
  OpenOnServerTab();
  SetLoggingEnabled(true);
  Fill(server.address(), QStringLiteral("LIC-7F3A"), QStringLiteral("Sch00lFoto"));
  EXPECT_TRUE(IsSuccess(PressTest()));
  Type(prefs->keltcodeTxt(), QStringLiteral("Wr0ngFoto"));
  PressTest();
  ClosePrefs();
  ASSERT_FALSE(testLog().lines.isEmpty());
  for (const QString& line : testLog().lines) {
    for (const QString& secret : {QStringLiteral("LIC-7F3A"), QStringLiteral("Sch00lFoto"), QStringLiteral("Wr0ngFoto"),
                                  Dm5(QStringLiteral("Sch00lFoto")), Dm5(QStringLiteral("Wr0ngFoto"))})
      EXPECT_FALSE(line.contains(secret, Qt::CaseInsensitive)) << line.toStdString();
  }
}

}  // namespace
