#pragma once
// What the subsystems need of the application, without its windows: whether
// a gallery server is configured, the commands' shared actions, the one
// server client and card-code generator, writing the preferences, and the
// program's end. The application registers itself as the provider at its
// start; without one (a test that makes none, an engine on its own) every
// service does nothing and answers false or null.

#include "base/commands.h"

#include <QString>

#include <memory>

class GvAsyncComm;
class QAction;
class PasswordGen;

class AppServices {
public:
  virtual ~AppServices() = default;
  virtual bool ServerConfigured() const = 0;
  // The server setting changed: configured or not.
  virtual void SetServerConfigured(bool on) = 0;
  // The action of a command, shared by every entry that offers it (menus,
  // toolbar, shortcuts, context menus); null without an application.
  virtual QAction* CommandAction(Command command) const = 0;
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
QAction* CommandAction(Command command);
void WritePreferences();
bool Quitting();
// Ends the run through the application, or ends the event loop when there is none.
void Quit();
std::shared_ptr<GvAsyncComm> ServerClient();
PasswordGen* CodeGenerator();
bool JobRunning();
}  // namespace TheApp
