// The check-for-updates dialog.

#include "../update_fixture.h"

#include "update/ui/updctlwin.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace UpdTest;

namespace {

using UpdCtlWinTest = AppUpdaterTest;

// Opens the update dialog against an emptied settings store and a running version set to 1.5, then
// checks its widgets and what its clicks leave behind. StoredValue reads the settings file itself,
// so stored state is judged apart from the check box. The first two tests build the dialog
// directly. The last one starts from the main window's Update command and presses the button
// inside dialogHandler, which must be set before the command runs.
TEST_F(UpdCtlWinTest, ShowsTheVersionAndTheSwitchWithoutWritingIt) {
  UpdCtlWin dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Check for updates\u2026"));
  EXPECT_EQ(dlg.size(), QSize(413, 176));
  EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(dlg.currVsLbl()->text(), QStringLiteral("Current Version: 1.5"));
  EXPECT_EQ(dlg.Label1()->text(), QStringLiteral("Check for updates manually:"));
  EXPECT_EQ(dlg.PushButton1()->text(), QStringLiteral("check now"));
  EXPECT_FALSE(dlg.PushButton1()->isDefault());
  EXPECT_EQ(dlg.autoCB()->text(), QStringLiteral("Automatically check for updates at start time"));
  EXPECT_EQ(dlg.cancelBtn()->text(), QStringLiteral("cancel"));
  // Nothing stored means on; opening ticks the box and stores nothing.
  EXPECT_TRUE(dlg.autoCB()->isChecked());
  // Starts as true so that the false expected below can only have come from StoredValue.
  bool present = true;
  StoredValue(QStringLiteral("automaticallyChecksForUpdates"), &present);
  EXPECT_FALSE(present);
}

TEST_F(UpdCtlWinTest, UntickingStaysStoredAfterCancel) {
  UpdCtlWin dlg;
  dlg.autoCB()->click();
  dlg.cancelBtn()->click();
  EXPECT_EQ(StoredValue(QStringLiteral("automaticallyChecksForUpdates")), QStringLiteral("false"));
  // A second dialog has only the stored value to take its tick from.
  UpdCtlWin again;
  EXPECT_FALSE(again.autoCB()->isChecked());
  QTest::keyClick(&again, Qt::Key_Escape);
  EXPECT_EQ(again.result(), QDialog::Rejected);
}

TEST_F(UpdCtlWinTest, CheckNowReadsTheFeedAndCloses) {
  Start();
  FakeUpdateReply feed;
  // 1.4 is below the running 1.5, so the check ends in a message and not in an offer.
  feed.body = FeedXml({{{.version = "1.4"}}});
  server.serve(QStringLiteral("/up/fennick/appcast.xml"), feed);
  app->Updater()->SetFeedUrl(server.url(QStringLiteral("/up/fennick/appcast.xml")));
  testUi().dialogHandler = [](QDialog* d) {
    auto* dlg = qobject_cast<UpdCtlWin*>(d);
    // ASSERT_NE would not compile in a lambda that returns a value, hence the plain expectation
    // and the null tests after it.
    EXPECT_NE(dlg, nullptr);
    if (dlg) dlg->PushButton1()->click();
    return dlg ? dlg->result() : int(QDialog::Rejected);
  };
  window()->ActionHdl(Command::Update);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app->Updater()->IsChecking(); }, kPatienceMs));
  EXPECT_EQ(server.requests, QStringList{QStringLiteral("/up/fennick/appcast.xml")});
  ASSERT_EQ(testUi().texts().size(), 1);
  EXPECT_TRUE(testUi().texts().first().startsWith(QStringLiteral("You have the newest version of")));
}

}  // namespace
