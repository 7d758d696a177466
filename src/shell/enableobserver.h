#pragma once
// The toolbar and menu items that follow a command's availability (the
// move-back button of the thumbnail pane is the grid's).

#include "base/commands.h"
#include "base/enableobserver.h"

#include <QString>

// Follows one item of the main window's toolbar; looks the item up by name
// each time, so it holds no reference to it.
class EnabledTBItem : public EnableObserver {
public:
  QString getItemName() const override { return itemName; }
  void notify(const QString& name, bool enabled) override;
  void setItemName(const QString& name) override { itemName = name; }

private:
  QString itemName;
};

// Follows one menu item: asks for a refresh of the menu states, which reads
// the table that has already been updated.
class EnabledMItem : public EnableObserver {
public:
  QString getItemName() const override { return itemName; }
  void notify(const QString& name, bool enabled) override;
  void setItemName(const QString& name) override { itemName = name; }

private:
  QString itemName;
};


