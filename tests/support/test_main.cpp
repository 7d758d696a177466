// Test entry point: a headless QApplication, a temporary configuration folder
// (the real home is never touched) and recording seams reset before each test.

#include "support/recording_seams.h"

#include "shell/globals.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
RecordingUi gUi;
RecordingFatal gFatal;
RecordingLog gLog;

class SeamReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    gUi.clear();
    gFatal.messages.clear();
    gFatal.plain.clear();
    gLog.lines.clear();
    Seams::setUi(&gUi);
    Seams::setFatal(&gFatal);
    Seams::setSysLog(&gLog);
    Seams::setClock(nullptr);
    Seams::setRandom(nullptr);
    SetLoggingEnabled(false);
  }
};
}  // namespace

RecordingUi& testUi() { return gUi; }
RecordingFatal& testFatal() { return gFatal; }
RecordingLog& testLog() { return gLog; }

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new SeamReset);
  return RUN_ALL_TESTS();
}
