#pragma once
// What the subsystems need of the application, without its windows: whether
// a gallery server is configured, the availability of commands, the one
// server client and card-code generator, writing the preferences, and the
// program's end. The application registers itself as the provider at its
// start; without one (a test that makes none, an engine on its own) every
// service does nothing and answers false or null.

#include "base/commands.h"

#include <QString>

#include <initializer_list>
#include <memory>

class GvAsyncComm;
class PasswordGen;

class AppServices {
public:
  virtual ~AppServices() = default;
  virtual bool ServerConfigured() const = 0;
  // The server setting changed: configured or not.
  virtual void SetServerConfigured(bool on) = 0;
  // What the commands' availability follows from, said by its owners: the
  // grid's state (for the commands named, whose state may have changed), the
  // mover's job and the loader's. The application decides the commands.
  virtual void GridChanged(const GridState& state, std::initializer_list<Command> commands) = 0;
  virtual void MoverChanged(const MoverState& state) = 0;
  virtual void LoadingChanged(bool loading) = 0;
  // Whether a command is available now.
  virtual bool CommandEnabled(Command command) const = 0;
  // Hands a command to the main window's dispatcher.
  virtual void Dispatch(Command command) = 0;
  virtual void WritePreferences() = 0;
  virtual bool IsQuitting() const = 0;
  virtual void Quit() = 0;
  virtual std::shared_ptr<GvAsyncComm> ServerClient() const = 0;
  virtual PasswordGen* CodeGenerator() const = 0;
  // A load, sort or move back is under way.
  virtual bool JobRunning() const = 0;
};

// The provider; null to unregister.
void SetAppServices(AppServices* services);

// The services as the subsystems call them.
namespace TheApp {
// An application provides the services (none in tests of a lone part).
bool Running();
bool ServerConfigured();
void SetServerConfigured(bool on);
void GridChanged(const GridState& state, std::initializer_list<Command> commands);
void MoverChanged(const MoverState& state);
void LoadingChanged(bool loading);
bool CommandEnabled(Command command);
void Dispatch(Command command);
void WritePreferences();
bool Quitting();
// Ends the run through the application, or ends the event loop when there is none.
void Quit();
std::shared_ptr<GvAsyncComm> ServerClient();
PasswordGen* CodeGenerator();
bool JobRunning();
}  // namespace TheApp
