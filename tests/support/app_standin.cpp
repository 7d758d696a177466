#include "support/app_standin.h"

#include "shell/commandstates.h"

AppStandIn::AppStandIn() : mApp(std::make_unique<App>()) {
  // Every entry a decision reaches, in order.
  QObject::connect(&mApp->States(), &CommandStates::Applied, &mApp->States(), [this](const QString& name, bool on) {
    notes << name + (on ? QStringLiteral(" on") : QStringLiteral(" off"));
  });
}

AppStandIn::~AppStandIn() = default;
