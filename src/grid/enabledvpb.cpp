#include "grid/enabledvpb.h"

#include "base/commands.h"
#include "grid/thumbscanvas.h"

void EnabledVPB::notify(const QString& name, bool enabled) {
  if (!SameItemName(name, itemName)) return;
  setEnabled(enabled);
  setVisible(enabled);
  // The canvas it stands on draws the grid beside it, or not.
  if (auto* canvas = qobject_cast<ThumbsCanvas*>(parentWidget())) canvas->MyInvalidate(true);
}
