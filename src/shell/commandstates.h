#pragma once
// Puts the decision on every command's action. The application hands it one
// snapshot of facts whenever any of them changes (the grid, its jobs, the
// loader, the server setting); every command is decided anew from it by
// DecideCommands, the one rule, and its state goes to the command's action
// (menu, toolbar, shortcut, context menus) and, for moving back, to the
// button under the grid, which shows only while the grid offers it.

#include "base/commands.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class CommandActions;
class EnableObserver;

class CommandStates : public QObject {
  Q_OBJECT
public:
  explicit CommandStates(CommandActions* actions);

  // Decides every command from facts and puts each state on its action.
  void Apply(const CommandFacts& facts);
  // The move-back button under the grid; it is told only of later changes, so
  // it stays as it was laid out until then.
  void FollowMoveBackButton(EnableObserver* button);

  // The decided state of a command; false before any.
  bool Enabled(Command c) const { return mDecided && (*mDecided)[c]; }
  // The state of the entry of that item name (compared without regard to
  // case): the move-back button's is whether it shows; false for a name that
  // is no entry or before any decision.
  bool ItemEnabled(const QString& itemName) const;
  // Puts every decided state on its action again.
  void Refresh() const;

signals:
  // Each entry whose state a decision changed, in the order of the commands
  // (a command's toolbar item before its menu item; the move-back button
  // before its menu item).
  void Applied(const QString& itemName, bool on);

private:
  CommandActions* mActions;
  std::optional<CommandDecision> mDecided;
  QPointer<QObject> mButtonObject;
  EnableObserver* mButton = nullptr;
};
