#pragma once
// An application object without windows for the tests of parts whose facts
// the commands' availability follows or that ask it whether a gallery server
// is configured: it starts with the states of a run without a grid, records
// every command entry whose state a decision changes, in order, and its
// server flag is set by the test. While it lives (and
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
