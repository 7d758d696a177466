#include "support/app_standin.h"

#include "shell/enableobserver.h"

// Follows no item of its own: it sees every notification and keeps it.
class AppStandIn::Recorder : public EnableObserver {
public:
  explicit Recorder(QStringList& notes) : mNotes(notes) {}
  void notify(const QString& name, bool enabled) override {
    mNotes << name + (enabled ? QStringLiteral(" on") : QStringLiteral(" off"));
  }
  QString getItemName() const override { return {}; }
  void setItemName(const QString&) override {}

private:
  QStringList& mNotes;
};

AppStandIn::AppStandIn() : mRecorder(std::make_unique<Recorder>(notes)), mApp(std::make_unique<App>()) {
  mApp->AttachEObserver(mRecorder.get(), QString(), false);
}

// The application goes before the observer it calls (members in reverse order).
AppStandIn::~AppStandIn() = default;
