/*
 * Tests the About box: its texts and size, its logging switch and the command that opens it. The
 * switch changes the running state and the preference in memory together, while the file on disk
 * stays as it was.
 */
#include "shell/aboutwin.h"
#include "base/generalwords.h"
#include "support/shell_app_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

TEST_F(ShellAppTest, AboutBoxShowsNameVersionAndTheLoggingState) {
  Start(PrefsXml({{QStringLiteral("logging"), QStringLiteral("yes")}}));
  AboutWin box(window());
  EXPECT_EQ(box.windowTitle(), GeneralWords::ABOUT());
  EXPECT_EQ(box.size(), QSize(254, 183));
  EXPECT_EQ(box.Label2()->text(), QStringLiteral("Fennick"));
  EXPECT_EQ(box.versionLbl()->text(), QStringLiteral("Version " FENNICK_VERSION));
  EXPECT_EQ(box.loggingCB()->text(), QStringLiteral("logging"));
  EXPECT_TRUE(box.loggingCB()->isChecked());
  EXPECT_TRUE(box.PushButton1()->isDefault());
}

TEST_F(ShellAppTest, TheLoggingSwitchActsAtOnceWithoutWritingTheFile) {
  const QByteArray file = PrefsXml({{QStringLiteral("logging"), QStringLiteral("yes")}});
  Start(file);
  ASSERT_TRUE(LoggingEnabled());
  AboutWin box(window());
  box.show();

  // The log starts out enabled, so the first click turns it off and the second turns it on again.
  QTest::mouseClick(box.loggingCB(), Qt::LeftButton);
  EXPECT_FALSE(LoggingEnabled());
  EXPECT_EQ(gPrefsDict->str(QStringLiteral("logging")), QStringLiteral("no"));
  Log(QStringLiteral("after off"));
  EXPECT_TRUE(testLog().lines.isEmpty());

  QTest::mouseClick(box.loggingCB(), Qt::LeftButton);
  EXPECT_TRUE(LoggingEnabled());
  EXPECT_EQ(gPrefsDict->str(QStringLiteral("logging")), QStringLiteral("yes"));
  Log(QStringLiteral("  after on \n"));
  // Log trims blanks and line ends. The list holds this line alone, so the one logged while off
  // was not kept back for later.
  EXPECT_EQ(testLog().lines, QStringList{"after on"});

  // Byte for byte the file from the start: the switch leaves writing to a later step.
  EXPECT_EQ(ReadFile(PrefsFilePath()), file);
}

TEST_F(ShellAppTest, TheAboutCommandShowsANewBoxOverTheMainWindow) {
  Start();
  int shown = 0;
  // Stands in for the modal run of a dialog, so the box has to be checked and closed in here.
  testUi().dialogHandler = [&](QDialog* d) {
    auto* box = qobject_cast<AboutWin*>(d);
    EXPECT_NE(box, nullptr);
    if (box) {
      EXPECT_EQ(box->parentWidget(), window());
      EXPECT_FALSE(box->loggingCB()->isChecked());
      box->PushButton1()->click();
    }
    ++shown;
    return int(QDialog::Accepted);
  };
  window()->ActionHdl(Command::About);
  window()->ActionHdl(Command::About);
  EXPECT_EQ(shown, 2);
}

}  // namespace
