#include "support/app_standin.h"

#include "shell/commandstates.h"

AppStandIn::AppStandIn() : mApp(std::make_unique<App>()) {
  // The states a run starts with; from here on, every entry a decision changes, in order.
  mApp->FactsChanged();
  QObject::connect(&mApp->States(), &CommandStates::Applied, &mApp->States(), [this](const QString& name, bool on) {
    notes << name + (on ? QStringLiteral(" on") : QStringLiteral(" off"));
  });
}

AppStandIn::~AppStandIn() = default;
