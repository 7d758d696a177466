#pragma once
// The one place that decides whether each command is available. Its owners
// say what changed, never which entry to switch: the grid its state (the
// grid's rule decides its commands), the mover what its job means now, the
// loader whether it runs, the preferences whether a server is configured.
// Each says only on the commands it decides; a command follows the last say on
// it. The commands that start work of their own (opening a folder, printing
// cards, creating on the server) follow what runs: none while a sort or a
// move back moves files, and no second load while one runs. The decision goes to the command's action (menu, toolbar, shortcut) and,
// for moving back, to the button under the grid, which shows only while the
// grid offers it.

#include "base/commands.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <initializer_list>
#include <optional>

class CommandActions;
class EnableObserver;

class CommandStates : public QObject {
  Q_OBJECT
public:
  explicit CommandStates(CommandActions* actions);

  // The states a run starts with: opening, printing, the windows and the
  // dialogs available, creating only with a server address stored, the
  // grid's commands and moving back not.
  void Start(bool serverAddress);
  // The move-back button under the grid; it is told only of later changes, so
  // it stays as it was laid out until then.
  void FollowMoveBackButton(EnableObserver* button);

  // The grid's say on the commands named. When s finds the grid gone away or
  // back, or a job begun or ended, every command of the grid is decided anew
  // from s, named or not.
  void GridChanged(const GridState& s, std::initializer_list<Command> commands);
  void MoverChanged(const MoverState& m);
  void LoadingChanged(bool loading);
  // grid: the main grid's state now, when there is one.
  void ServerChanged(bool configured, const std::optional<GridState>& grid);

  // The decided state of a command; false before any.
  bool Enabled(Command c) const { return mEnabled[size_t(c)].value_or(false); }
  // The state of the entry of that item name (compared without regard to
  // case): the move-back button's is whether it shows; false for a name that
  // is no entry or before any decision.
  bool ItemEnabled(const QString& itemName) const;
  // Puts every decided state on its action again.
  void Refresh() const;

signals:
  // Each entry a decision reached, in order (a command's toolbar item before
  // its menu item; the move-back button before its menu item).
  void Applied(const QString& itemName, bool on);

private:
  void Decide(Command c, bool on);
  // Opening, printing and creating, from what runs now and the server setting.
  void DecideWork();
  void DecideMoveBack(bool shown, bool enabled);

  CommandActions* mActions;
  std::array<std::optional<bool>, kCommandCount> mEnabled{};
  std::optional<bool> mMoveBackShown;
  GridState mGrid;        // the grid's facts as it told them last
  bool mServer = false;   // a server address is configured
  bool mLoading = false;  // a folder is being loaded
  bool mMoving = false;   // a sort or a move back moves files
  QPointer<QObject> mButtonObject;
  EnableObserver* mButton = nullptr;
};
