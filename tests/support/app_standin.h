#pragma once
// An application object without windows for the tests of parts that tell the
// application a command's availability or ask it whether a gallery server is
// configured: it records every notification, in order, through an observer of
// its own, and its server flag is set by the test. While it lives (and no
// later one was made) it is App::instance().

#include "shell/app.h"

#include <QStringList>

#include <memory>

class AppStandIn {
public:
  AppStandIn();
  ~AppStandIn();
  AppStandIn(const AppStandIn&) = delete;
  AppStandIn& operator=(const AppStandIn&) = delete;

  App& app() { return *mApp; }
  void SetServerConfigured(bool on) { mApp->SetServerConfigured(on); }

  // Every item name notified, in order: "Name on" / "Name off".
  QStringList notes;

private:
  class Recorder;
  std::unique_ptr<Recorder> mRecorder;
  std::unique_ptr<App> mApp;
};
