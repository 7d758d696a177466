#pragma once
// What the grid and its windows need of the application's windows, which
// they know only by this face: the application registers itself at start.
// Without one (tests, benchmarks) the grid serves alone; a host that
// overrides nothing has no windows.

#include "base/commands.h"

class ThumbnailHdl;
class ZoomWindow;

class GridHost {
public:
  virtual ~GridHost() = default;
  // The application's enlarged view (it keeps and deletes it); null for none yet.
  virtual ZoomWindow* EnlargedView() const;
  virtual void SetEnlargedView(ZoomWindow* view);
  // The grid wants its enlarged view and has none: the application makes one
  // for model (and keeps it).
  virtual void EnlargedViewWanted(ThumbnailHdl* model);
  // The controller of the main window's grid; null before the main window has one.
  virtual ThumbnailHdl* MainController() const;
  // Runs a command as the main window's menu would; false without a main window.
  virtual bool DispatchToMain(Command command);
  // Brings the main window to the front with the keyboard focus.
  virtual void RaiseMain();
  // The main window follows the enlarged view into and out of the Dock.
  virtual void MinimizeMainWith(bool minimized);
};

namespace Grid {
void SetHost(GridHost* host);
GridHost* Host();  // null without an application
}  // namespace Grid
