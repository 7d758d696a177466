// The update engine against a feed server on 127.0.0.1: when it checks, how
// it follows redirects, what it shows and what it offers.

#include "update_fixture.h"
#include "support/quiet_wait.h"

#include "update/updatehttpsocket.h"

#include <QLabel>

using namespace UpdTest;

namespace {

// The server looks paths up by their exact text, so serving, requesting and counting all use this
// one constant.
const QString kFeedPath = QStringLiteral("/up/fennick/appcast.xml");

// What one start leaves for the next lies in the stored values, not in the engine object, so a
// test plays several starts by building several engines.
class EngineTest : public UpdaterTest {
protected:
  // One start of the program: a new engine given the feed address.
  std::unique_ptr<UpdaterEngine> StartEngine() {
    // Init decides at once whether to check, from the stored SecondLaunchFlag and
    // automaticallyChecksForUpdates. A test that needs a check at start has to store them before
    // this call.
    auto engine = std::make_unique<UpdaterEngine>();
    engine->Init(server.url(kFeedPath), QStringLiteral("Fennick"));
    return engine;
  }
  void ServeFeed(const QByteArray& xml) {
    FakeUpdateReply r;
    r.body = xml;
    r.headers = {{"Content-Type", "application/rss+xml"}};
    server.serve(kFeedPath, r);
  }
  // Waits until the engine's check has ended.
  void WaitForCheck(UpdaterEngine& engine) {
    // An engine that never began a check passes here at once, so callers can use this for starts
    // with and without a check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.IsChecking(); }, kPatienceMs));
    // One more pass handles what was queued as the check ended, before the caller looks at windows
    // and boxes.
    QCoreApplication::processEvents();
  }
};

TEST_F(EngineTest, TheFirstStartMakesNoRequestAndTheSecondReadsTheFeed) {
  ServeFeed(FeedXml({{{.version = "1.4"}}}));
  auto first = StartEngine();
  EXPECT_FALSE(first->IsChecking());
  // IsChecking alone would miss a request sent a little later, so the test also watches for a
  // while before it counts none.
  ExpectNothingMoreWithin(100);
  EXPECT_EQ(server.requests.size(), 0);
  EXPECT_EQ(StoredValue(QStringLiteral("SecondLaunchFlag")), QStringLiteral("true"));

  auto second = StartEngine();
  EXPECT_TRUE(second->IsChecking());
  WaitForCheck(*second);
  EXPECT_EQ(server.countOf(kFeedPath), 1);
  // Nothing newer, found by the check at start: nothing is shown.
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_EQ(UpdateWindow::Current(), nullptr);
}

// FALSE in capitals switches the check off, so case is ignored; "no", "0" and an empty text leave
// it on.
TEST_F(EngineTest, OnlyAStoredFalseSwitchesTheAutomaticCheckOff) {
  const QPair<QString, bool> cases[] = {
      {QStringLiteral("FALSE"), false}, {QStringLiteral("no"), true}, {QStringLiteral("0"), true},
      {QString(), true}, {QStringLiteral("true"), true}};
  ServeFeed(FeedXml({{{.version = "1.4"}}}));
  for (const auto& [stored, checks] : cases) {
    // The list of requests grows from start to start; cleared here, the count below belongs to
    // this row.
    server.requests.clear();
    // Without the flag no row would check at start, and the rows that expect one request would
    // fail. Its capitals show that this value is read ignoring case too.
    UpdaterEngine::SavePrefValue(QStringLiteral("SecondLaunchFlag"), QStringLiteral("TRUE"));
    UpdaterEngine::SavePrefValue(QStringLiteral("automaticallyChecksForUpdates"), stored);
    auto engine = StartEngine();
    WaitForCheck(*engine);
    EXPECT_EQ(server.countOf(kFeedPath), checks ? 1 : 0) << stored.toStdString();
  }
}

TEST_F(EngineTest, OffersTheFirstNewerVersionInTheUpdateWindow) {
  // The running version is 1.5: 1.4 is older, 1.6 is the first newer one and is taken, although
  // 1.7 further down is higher.
  ServeFeed(FeedXml({{{.version = "1.4"},
                      {.version = "1.6", .shortVersion = "1.6 beta", .url = "https://example.com/1.6.exe", .length = "77",
                       .md5 = "aa", .notes = "<releaseNotesLink>file:///etc/hostname</releaseNotesLink>"},
                      {.version = "1.7"}}}));
  UpdaterEngine::SetSecondLaunchFlag(true);
  auto engine = StartEngine();
  WaitForCheck(*engine);
  UpdateWindow* w = UpdateWindow::Current();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  // What is remembered is the text shown to the user, "1.6 beta", not the "1.6" used for
  // comparing.
  EXPECT_EQ(UpdaterEngine::LastUpdateVersion(), QStringLiteral("1.6 beta"));
  EXPECT_EQ(w->Download()->DownloadURL(), QStringLiteral("https://example.com/1.6.exe"));
  EXPECT_EQ(w->Download()->DownloadLength(), 77);
  EXPECT_EQ(w->Download()->DownloadCheckSum(), QStringLiteral("aa"));
  EXPECT_EQ(w->Info1()->text(), QStringLiteral("A new version of Fennick is available!"));
  EXPECT_EQ(w->Info2()->text(),
            QStringLiteral("Fennick 1.6 beta is now available\u2014you have 1.5. Would you like to download it now?"));
  // A release-notes address that is not a web page shows nothing.
  EXPECT_EQ(w->NotesAddress(), QStringLiteral("file:///etc/hostname"));
  // That no page appears can only be told after giving the window time to load one.
  ExpectNothingMoreWithin(50);
  EXPECT_TRUE(w->web()->toPlainText().isEmpty());
}

TEST_F(EngineTest, ALaterOfferDoesNotInterruptADownloadUnderWay) {
  ServeFeed(FeedXml({{{.version = "1.6"}}}));
  // Differs from the offered 1.6, so that overwriting it during the download would show below.
  UpdaterEngine::SetLastUpdateVersion(QStringLiteral("1.5.9"));
  UpdaterEngine::SetSecondLaunchFlag(true);
  int fronted = 0;
  int offered = 0;
  // Stands in for the real update window and claims a download is running. The engine should then
  // bring it to the front instead of handing it the new offer.
  UpdaterEngine::OfferWindow busy;
  busy.downloading = [] { return true; };
  busy.bringToFront = [&] { ++fronted; };
  busy.offer = [&](const UpdateFeed::Offer&, const QString&) { ++offered; };
  UpdaterEngine::SetOfferWindow(busy);
  auto engine = StartEngine();
  WaitForCheck(*engine);
  // The registration is static and its callbacks refer to this test's counters, so the real window
  // is put back before the test ends.
  UpdateWindow::RegisterWithEngine();
  EXPECT_EQ(fronted, 1);
  EXPECT_EQ(offered, 0);
  // The version of the download under way stays the one remembered.
  EXPECT_EQ(UpdaterEngine::LastUpdateVersion(), QStringLiteral("1.5.9"));
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST_F(EngineTest, FollowsFourRedirectsAndRefusesTheFifth) {
  ServeFeed(FeedXml({{{.version = "1.6"}}}));
  // r1 -> r2 -> r3 -> r4 -> feed: four redirects, relative ones included.
  server.redirect(QStringLiteral("/r1"), server.url(QStringLiteral("/r2")));
  server.redirect(QStringLiteral("/r2"), QStringLiteral("/r3"));
  // Without a slash the target is resolved against the address that sent it: r4 seen from /r3
  // gives /r4.
  server.redirect(QStringLiteral("/r3"), QStringLiteral("r4"));
  server.redirect(QStringLiteral("/r4"), kFeedPath);
  UpdaterEngine::SetSecondLaunchFlag(true);
  auto engine = std::make_unique<UpdaterEngine>();
  engine->Init(server.url(QStringLiteral("/r1")), QStringLiteral("Fennick"));
  WaitForCheck(*engine);
  EXPECT_EQ(server.requests, QStringList({"/r1", "/r2", "/r3", "/r4", kFeedPath}));
  EXPECT_NE(UpdateWindow::Current(), nullptr);
  // The window is removed so that the check for none at the end speaks of the second run alone.
  delete UpdateWindow::Current();

  server.requests.clear();
  // One more step in front of the same chain makes r4's answer the fifth redirect. r4 itself is
  // still requested, but the feed it points to is not.
  server.redirect(QStringLiteral("/r0"), QStringLiteral("/r1"));
  auto again = std::make_unique<UpdaterEngine>();
  again->Init(server.url(QStringLiteral("/r0")), QStringLiteral("Fennick"));
  WaitForCheck(*again);
  EXPECT_EQ(server.requests, QStringList({"/r0", "/r1", "/r2", "/r3", "/r4"}));
  ASSERT_EQ(testUi().texts().size(), 1);
  EXPECT_EQ(testUi().texts().first(), UpdaterEngine::kFailedToFindUpdate() + QStringLiteral("\n\nToo many redirects."));
  EXPECT_EQ(testUi().boxes.front().type, Seams::kOkOnly);
  EXPECT_EQ(UpdateWindow::Current(), nullptr);
}

// The first two bodies leave elements unclosed, so they cannot be parsed and the failure is shown
// even by a check at start. The third is well formed and simply holds no item, which a check at
// start passes over in silence. The HTTP status does not decide it.
TEST_F(EngineTest, ABodyThatIsNoFeedShowsTheFailureTextAlone) {
  struct Case {
    int status;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int boxes;
  };
  const Case cases[] = {
      {200, {}, "<html><body><p>Maintenance</body>", 1},
      // A redirect without a Location: its own body is read as the feed.
      {302, {}, "<html><body>moved", 1},
      // An error status with a well-formed body is walked like a feed: nothing to offer.
      {404, {}, "<html><body>not here</body></html>", 0},
  };
  UpdaterEngine::SetSecondLaunchFlag(true);
  for (const Case& c : cases) {
    // Boxes pile up across rows, and the count below is meant for one row.
    testUi().clear();
    FakeUpdateReply r;
    r.status = c.status;
    r.headers = c.headers;
    r.body = c.body;
    server.serve(kFeedPath, r);
    auto engine = StartEngine();
    WaitForCheck(*engine);
    ASSERT_EQ(int(testUi().boxes.size()), c.boxes) << c.body.toStdString();
    if (c.boxes) EXPECT_EQ(testUi().texts().first(), UpdaterEngine::kFailedToFindUpdate());
  }
}

TEST_F(EngineTest, AFeedLargerThanOneMebibyteIsCutOff) {
  // The feed in front is valid and would be offered, and spaces after the root element are allowed
  // in XML. Size is therefore the one reason to refuse it: the total is over the limit by the
  // length of the feed.
  ServeFeed(FeedXml({{{.version = "1.6"}}}) + QByteArray(UpdateHTTPSocket::kFeedLimit, ' '));
  UpdaterEngine::SetSecondLaunchFlag(true);
  auto engine = StartEngine();
  WaitForCheck(*engine);
  // The part received before the cut must not lead to an offer.
  EXPECT_EQ(UpdateWindow::Current(), nullptr);
  ASSERT_EQ(testUi().texts().size(), 1);
  EXPECT_TRUE(testUi().texts().first().endsWith(UpdaterEngine::kFeedTooLarge()));
}

TEST_F(EngineTest, AFeedNestedWithoutEndIsRefusedAsNoFeed) {
  // 280,000 elements that are never closed: 840 KB, under the size limit.
  QByteArray open = "<?xml version=\"1.0\"?><rss><channel><item>";
  for (int i = 0; i < 280000; ++i) open += "<a>";
  ServeFeed(open);
  UpdaterEngine::SetSecondLaunchFlag(true);
  auto engine = StartEngine();
  WaitForCheck(*engine);
  // The failure text stands alone, without the sentence about size, which shows that the nesting
  // and not the length was refused.
  EXPECT_EQ(testUi().texts(), QStringList{UpdaterEngine::kFailedToFindUpdate()});
  EXPECT_EQ(UpdateWindow::Current(), nullptr);
}

TEST_F(EngineTest, AFeedServerThatStopsAnsweringEndsTheCheckReportedOnlyOnRequest) {
  // Short, so that the test does not sit through the normal limit. It has to stay well below
  // kPatienceMs, or WaitForCheck would give up before the engine does.
  UpdateGetSocket::SetIdleLimitForTesting(300);
  FakeUpdateReply silent;
  silent.silent = true;
  server.serve(kFeedPath, silent);
  // The check at start ends by itself and says nothing.
  UpdaterEngine::SetSecondLaunchFlag(true);
  auto engine = StartEngine();
  ASSERT_TRUE(engine->IsChecking());
  WaitForCheck(*engine);
  // Silence from the server is kept quiet at start, unlike a feed that cannot be read, which is
  // shown even then.
  EXPECT_TRUE(testUi().boxes.empty());

  // "check now" says why it found nothing.
  engine->CheckForUpdates();
  WaitForCheck(*engine);
  EXPECT_EQ(testUi().texts(),
            QStringList{UpdaterEngine::kFailedToFindUpdate() + QStringLiteral("\n\n") + UpdaterEngine::kNoAnswer()});
  EXPECT_FALSE(engine->IsChecking());
}

TEST_F(EngineTest, AFeedThatArrivesSlowlyButSteadilyIsRead) {
  // Every pause is far below the limit (with room for a slow sanitizer
  // build); the whole transfer is longer than it.
  UpdateGetSocket::SetIdleLimitForTesting(2500);
  FakeUpdateReply slow;
  slow.body = FeedXml({{{.version = "1.6"}}});
  // Rounding up gives at most 70 slices. A body of 1400 bytes, for example, goes out in slices of
  // 21 bytes, 67 in all, with 66 pauses of 50 ms between them: 3.3 s against a limit of 2.5 s. A
  // limit on the whole transfer would end it, a limit on each pause does not.
  slow.sliceBytes = int(slow.body.size() / 70) + 1;
  slow.sliceDelayMs = 50;
  server.serve(kFeedPath, slow);
  UpdaterEngine::SetSecondLaunchFlag(true);
  auto engine = StartEngine();
  WaitForCheck(*engine);
  EXPECT_NE(UpdateWindow::Current(), nullptr);
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST_F(EngineTest, ACheckOnRequestReportsWhatItFound) {
  ServeFeed(FeedXml({{{.version = "1.5"}, {.version = "1.4"}}}));
  auto engine = StartEngine();  // first start: no check of its own
  engine->CheckForUpdates();
  WaitForCheck(*engine);
  // Exactly one request, the one asked for: the first start sent none.
  EXPECT_EQ(server.countOf(kFeedPath), 1);
  ASSERT_EQ(testUi().texts().size(), 1);
  // The feed's 1.5 equals the running version and counts as current, not as newer.
  EXPECT_EQ(testUi().texts().first(), QStringLiteral("You have the newest version of Fennick (1.5)."));

  // A server that is not there.
  testUi().clear();
  auto gone = std::make_unique<UpdaterEngine>();
  // The engine above has stored SecondLaunchFlag, so Init already begins a check of its own here.
  // Asking again while it runs must still lead to a single message.
  gone->Init(QStringLiteral("http://127.0.0.1:1/up/fennick/appcast.xml"), QStringLiteral("Fennick"));
  gone->CheckForUpdates();
  WaitForCheck(*gone);
  ASSERT_EQ(testUi().texts().size(), 1);
  // The rest of the message depends on how the connection fails, so just its beginning is
  // compared.
  EXPECT_TRUE(testUi().texts().first().startsWith(UpdaterEngine::kFailedToFindUpdate()));
}

TEST_F(EngineTest, WhatACheckFindsGoesToTheRegisteredWindowAsText) {
  // The engine shows nothing itself: the window it was given tells the user.
  ServeFeed(FeedXml({{{.version = "1.4"}}}));
  QStringList told;
  UpdaterEngine::OfferWindow recording;
  // Only tell is filled in, which is enough because the feed holds nothing newer than 1.5 and no
  // offer comes up.
  recording.tell = [&](const QString& text) { told << text; };
  UpdaterEngine::SetOfferWindow(recording);
  // A destructor puts the real window back even if an assertion leaves the test early. It is
  // declared after told and before the engine, so the engine goes first and the recording callback
  // is replaced while told still exists.
  struct Restore {
    ~Restore() { UpdateWindow::RegisterWithEngine(); }
  } restore;
  auto engine = StartEngine();
  engine->CheckForUpdates();
  WaitForCheck(*engine);
  // Called directly, after the check has ended, to get a second text without serving an oversized
  // feed.
  engine->FeedFailed(UpdaterEngine::kFeedTooLarge());
  EXPECT_EQ(told, QStringList({QStringLiteral("You have the newest version of Fennick (1.5)."),
                               UpdaterEngine::kFailedToFindUpdate() + QStringLiteral("\n\n") +
                                   UpdaterEngine::kFeedTooLarge()}));
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST_F(EngineTest, AFeedOnAPlainHttpServerElsewhereIsNeverRequested) {
  auto engine = std::make_unique<UpdaterEngine>();
  engine->Init(QStringLiteral("http://192.0.2.1/up/fennick/appcast.xml"), QStringLiteral("Fennick"));
  engine->CheckForUpdates();
  WaitForCheck(*engine);
  ASSERT_EQ(testUi().texts().size(), 1);
  // The reason has to be the address itself. Had the engine tried to connect, the message would
  // end with a network error or a missing answer instead.
  EXPECT_TRUE(testUi().texts().first().endsWith(UpdaterEngine::kInsecureAddress()));
}

TEST_F(EngineTest, TheStoredValuesAreTextsAndAnEmptyOneStaysPresent) {
  // A null text is stored on purpose: it has to read back as a present, empty value, not as one
  // that was never set.
  UpdaterEngine::SetLastUpdateVersion(QString());
  bool present = false;
  EXPECT_EQ(StoredValue(QStringLiteral("LastUpdateVersion"), &present), QString());
  EXPECT_TRUE(present);
  UpdaterEngine::SetAutomaticallyCheckForUpdates(false);
  EXPECT_EQ(StoredValue(QStringLiteral("automaticallyChecksForUpdates")), QStringLiteral("false"));
  EXPECT_FALSE(UpdaterEngine::automaticallyCheckForUpdates());
  // Nothing has stored this flag in the test, and an absent value reads as false.
  EXPECT_FALSE(UpdaterEngine::SecondLaunchFlag());
}

}  // namespace
