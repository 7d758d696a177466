#pragma once
// One Qt action per command, shared by the menu bar, the toolbar and the
// shortcuts, so a command shows one enabled state wherever it is offered.
// Each action carries its menu item's name as its object name and its toolbar
// item's name (where it has one) beside it; the menu bar and the toolbar give
// them their texts and icons when they take them in. Whether an action is
// enabled is decided in one place only (CommandStates).

#include "base/commands.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>

class QAction;

class CommandActions : public QObject {
  Q_OBJECT
public:
  // The one instance, made on the first call; it goes with the Qt application.
  static CommandActions* instance();

  QAction* Action(Command c) const { return mActions[size_t(c)]; }
  // The action that an entry's item name stands for (toolbar item, menu item
  // or the move-back button), compared without regard to case; null for none.
  QAction* Named(const QString& itemName) const;
  // The command of an action; none for an action that is no command's.
  std::optional<Command> CommandOf(const QAction* a) const;
  // The toolbar item's name of an action that has one, else its object name.
  static QString ToolbarName(const QAction* a);

  // Menus about to open ask for the decided states to be put on the actions
  // again, whatever has touched them meanwhile.
  void Refresh() { emit RefreshWanted(); }

signals:
  void RefreshWanted();

private:
  CommandActions();
  std::array<QAction*, kCommandCount> mActions{};
};
