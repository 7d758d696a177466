#pragma once
// The software updater: keeps the update-feed address and the automatic-check
// setting, and checks the feed for a newer version.

#include <QString>

class UpdaterEngine {
public:
  UpdaterEngine() = default;
  virtual ~UpdaterEngine() = default;

  // Starts the updater with the feed address; an empty appname takes the
  // program's own file name. Reports nothing to its caller.
  virtual void Init(const QString& url, const QString& appname);
  // Looks for an update now.
  virtual void CheckNow();

  bool AutomaticChecks() const { return mAutomaticChecks; }
  void SetAutomaticChecks(bool on) { mAutomaticChecks = on; }

  QString mFeedUrl;
  QString mAppName;
  QString mHost;

private:
  bool mAutomaticChecks = true;
};
