/*
 * Forwards each call to one registered provider through a pointer tested on every call, so calls
 * made before registration or after unregistering take the fallback instead.
 */
#include "base/appservices.h"

#include <QCoreApplication>

namespace {
// Not owned here: pass null to SetAppServices before the provider is destroyed, or the next call
// reaches a dead object.
AppServices* gServices = nullptr;
}  // namespace

void SetAppServices(AppServices* services) { gServices = services; }

namespace TheApp {
bool Running() { return gServices != nullptr; }

bool ServerConfigured() { return gServices && gServices->ServerConfigured(); }

void SetServerConfigured(bool on) {
  if (gServices) gServices->SetServerConfigured(on);
}

QAction* CommandAction(Command command) { return gServices ? gServices->CommandAction(command) : nullptr; }

void WritePreferences() {
  if (gServices) gServices->WritePreferences();
}

bool Quitting() { return gServices && gServices->IsQuitting(); }

void Quit() {
  // The fallback returns to its caller; the event loop ends once control is back in it.
  if (gServices)
    gServices->Quit();
  else
    QCoreApplication::quit();
}

std::shared_ptr<GvAsyncComm> ServerClient() { return gServices ? gServices->ServerClient() : nullptr; }
PasswordGen* CodeGenerator() { return gServices ? gServices->CodeGenerator() : nullptr; }
bool JobRunning() { return gServices && gServices->JobRunning(); }
}  // namespace TheApp
