#include "base/appservices.h"

#include <QCoreApplication>

namespace {
AppServices* gServices = nullptr;
}  // namespace

void SetAppServices(AppServices* services) { gServices = services; }

namespace TheApp {
bool Running() { return gServices != nullptr; }

bool ServerConfigured() { return gServices && gServices->ServerConfigured(); }

void SetServerConfigured(bool on) {
  if (gServices) gServices->SetServerConfigured(on);
}

void GridChanged(const GridState& state, std::initializer_list<Command> commands) {
  if (gServices) gServices->GridChanged(state, commands);
}

void MoverChanged(const MoverState& state) {
  if (gServices) gServices->MoverChanged(state);
}

void LoadingChanged(bool loading) {
  if (gServices) gServices->LoadingChanged(loading);
}

bool CommandEnabled(Command command) { return gServices && gServices->CommandEnabled(command); }

void Dispatch(Command command) {
  if (gServices) gServices->Dispatch(command);
}

void WritePreferences() {
  if (gServices) gServices->WritePreferences();
}

bool Quitting() { return gServices && gServices->IsQuitting(); }

void Quit() {
  if (gServices)
    gServices->Quit();
  else
    QCoreApplication::quit();
}

std::shared_ptr<GvAsyncComm> ServerClient() { return gServices ? gServices->ServerClient() : nullptr; }
PasswordGen* CodeGenerator() { return gServices ? gServices->CodeGenerator() : nullptr; }
bool JobRunning() { return gServices && gServices->JobRunning(); }
}  // namespace TheApp
