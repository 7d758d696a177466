#include "shell/enableobserver.h"

#include "shell/app.h"
#include "shell/w1toolbar.h"
#include "shell/window1.h"

void EnabledTBItem::notify(const QString& name, bool enabled) {
  if (!SameItemName(name, itemName)) return;
  Window1* main = TheApp::MainWindow();
  if (!main) return;
  if (CustomToolBar* bar = main->MyToolBar()) bar->EnableItem(name, enabled);
}

void EnabledMItem::notify(const QString& name, bool enabled) {
  Q_UNUSED(enabled);
  if (!SameItemName(name, itemName)) return;
  // The table already holds the new state; the refresh reads it from there.
  if (App* app = App::instance()) app->Event_EnableMenuItems();
}
