#pragma once
// An application object without windows for the tests of parts that tell the
// application what a command's availability follows from or ask it whether a
// gallery server is configured: it records every command entry its decisions
// reach, in order, and its server flag is set by the test. While it lives (and
// no later one was made) it is App::instance().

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

  // Every item name a decision reached, in order: "Name on" / "Name off".
  QStringList notes;

private:
  std::unique_ptr<App> mApp;
};
