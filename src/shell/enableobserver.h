#pragma once
// Everything that follows a command's availability: toolbar items, menu items
// and the move-back button of the thumbnail pane. The application object keeps
// the state table and tells every observer; each acts only on its own name.

#include "base/commands.h"

#include <QPushButton>
#include <QString>

class EnableObserver {
public:
  virtual ~EnableObserver() = default;
  virtual void notify(const QString& name, bool enabled) = 0;
  virtual QString getItemName() const = 0;
  virtual void setItemName(const QString& name) = 0;
};

// Follows one item of the main window's toolbar; looks the item up by name
// each time, so it holds no reference to it.
class EnabledTBItem : public EnableObserver {
public:
  QString getItemName() const override { return itemName; }
  void notify(const QString& name, bool enabled) override;
  void setItemName(const QString& name) override { itemName = name; }
  QString itemName;
};

// Follows one menu item: asks for a refresh of the menu states, which reads
// the table that has already been updated.
class EnabledMItem : public EnableObserver {
public:
  QString getItemName() const override { return itemName; }
  void notify(const QString& name, bool enabled) override;
  void setItemName(const QString& name) override { itemName = name; }
  QString itemName;
};

// A push button that is visible only while its command is available, so a
// disabled one is never seen.
class EnabledVPB : public QPushButton, public EnableObserver {
  Q_OBJECT
public:
  explicit EnabledVPB(QWidget* parent = nullptr) : QPushButton(parent) {}
  void notify(const QString& name, bool enabled) override;
  QString getItemName() const override { return itemName; }
  void setItemName(const QString& name) override { itemName = name; }
  QString itemName;
};

