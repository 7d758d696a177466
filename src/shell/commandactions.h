#pragma once
// One Qt action per command, shared by the menu bar, the toolbar, the
// shortcuts and the context menus, so a command shows one enabled state
// wherever it is offered. Every command's names, texts, shortcut, icon and
// place are one entry of the table in commandactions.cpp: the action takes
// them from there when it is made, and the menu bar and the toolbar place
// the actions as the table says. Each action carries its menu item's name as
// its object name. Whether an action is enabled is decided in one place
// only (CommandStates, by DecideCommands).

#include "base/commands.h"

#include <QAction>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The menus of the menu bar that hold commands, in menu-bar order.
enum class CommandMenu { File, Edit, Qr, Window };

// Where a command's entry stands in the menus and on the toolbar.
struct CommandPlace {
  Command command;
  CommandMenu menu;
  bool separatorBefore;  // a separator line goes before it in its menu
  int toolbarPlace;      // 0: not on the toolbar; from 1 at its leading end; from kFarEnd at its far end
};
inline constexpr int kFarEnd = 100;

// The command entries in menu order, each menu's items in the order they are shown.
std::vector<CommandPlace> CommandPlaces();

// The item names of the entries that offer a command, its toolbar item first
// and then its menu item (or the move-back button, then its menu item). A
// change of availability is told to all of them together.
QStringList CommandItemNames(Command c);

// The command an item name stands for, compared without regard to case;
// none for a name that is no command (the flexible space, the empty name).
std::optional<Command> CommandNamed(const QString& name);

class CommandActions : public QObject {
  Q_OBJECT
public:
  // The one instance, made on the first call; it goes with the Qt application.
  static CommandActions* instance();

  QAction* Action(Command c) const { return mActions[size_t(c)]; }
  // The action with its menu text, role and shortcut, as the menu bar takes it in.
  QAction* ForMenu(Command c);
  // The action with its caption, tip and icon, as the toolbar takes it in;
  // null for a command without a toolbar item.
  QAction* ForToolbar(Command c);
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
