// Test entry point: a headless QApplication, a temporary configuration folder
// (the real home is never touched) and recording seams reset before each test.

#include "support/recording_seams.h"
#include "support/test_child.h"

#include "base/globals.h"
#include "shell/qtseams.h"
#include "update/updaterengine.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
RecordingUi gUi;
RecordingFatal gFatal;
RecordingLog gLog;
RecordingLauncher gLauncher;

void ResetSeams() {
  gUi.clear();
  gFatal.messages.clear();
  gFatal.plain.clear();
  gLog.lines.clear();
  gLauncher.opened.clear();
  gLauncher.code = 0;
  Seams::setUi(&gUi);
  Seams::setFatal(&gFatal);
  Seams::setSysLog(&gLog);
  Seams::setLauncher(&gLauncher);
  Seams::setClock(nullptr);
  Seams::setRandom(nullptr);
  SetLoggingEnabled(false);
  // Every test starts without preferences: one that needs them makes them.
  {
    QWriteLocker lock(&PrefsLock());
    gPrefsDict.reset();
  }
  // The updater never looks for a new version on its own in a test (that
  // would reach the real update server); its own tests switch it on.
  QSettings updater(UpdaterEngine::PrefStoreFile(), QSettings::IniFormat);
  updater.clear();
  updater.setValue(QStringLiteral("automaticallyChecksForUpdates"), QStringLiteral("false"));
  updater.sync();
}

class SeamReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ResetSeams(); }
};
}  // namespace

RecordingUi& testUi() { return gUi; }
RecordingFatal& testFatal() { return gFatal; }
RecordingLog& testLog() { return gLog; }
RecordingLauncher& testLauncher() { return gLauncher; }

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A child run of this program: its job in place of the tests, in the
  // configuration folder its parent gave it.
  if (const QByteArray child = qgetenv("FENNICK_TEST_CHILD"); !child.isEmpty()) {
    QApplication app(argc, argv);
    Seams::InstallQtUi();
    ResetSeams();
    return RunTestChild(child.constData());
  }
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
  QApplication app(argc, argv);
  Seams::InstallQtUi();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new SeamReset);
  return RUN_ALL_TESTS();
}
