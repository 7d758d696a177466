#include "shell/commandstates.h"

#include "base/enableobserver.h"
#include "shell/commandactions.h"

#include <QAction>

CommandStates::CommandStates(CommandActions* actions) : mActions(actions) {}

void CommandStates::Start(bool serverAddress) {
  mServer = serverAddress;
  mLoading = mMoving = false;
  mGrid = GridState();
  for (Command c : kCommands) {
    switch (c) {
      case Command::Open:
      case Command::Print:
      case Command::Prefs:
      case Command::About:
      case Command::Update:
      case Command::FennickWin:
      case Command::ZoomWin: Decide(c, true); break;
      case Command::Create: Decide(c, serverAddress); break;
      case Command::MoveBack:
        // The button keeps the look it was laid out with.
        mEnabled[size_t(c)] = false;
        if (QAction* a = mActions->Action(c)) a->setEnabled(false);
        emit Applied(QString(Cmd::MoveBackMItem), false);
        break;
      default: Decide(c, false); break;
    }
  }
}

void CommandStates::FollowMoveBackButton(EnableObserver* button) {
  mButton = button;
  mButtonObject = dynamic_cast<QObject*>(button);
  if (mButton) mButton->setItemName(Cmd::movebackEVPBtn);
}

void CommandStates::GridChanged(const GridState& s, std::initializer_list<Command> commands) {
  const bool turned = s.gridAway != mGrid.gridAway || s.jobRunning != mGrid.jobRunning;
  mGrid = s;
  if (s.jobRunning != mMoving) {
    mMoving = s.jobRunning;
    DecideWork();
  }
  if (turned)
    for (Command c : kGridCommands) Decide(c, GridCommandEnabled(c, s));
  for (Command c : commands) {
    if (c == Command::MoveBack)
      DecideMoveBack(GridMoveBackShown(s), GridCommandEnabled(c, s));
    else
      Decide(c, GridCommandEnabled(c, s));
  }
}

void CommandStates::MoverChanged(const MoverState& m) {
  for (Command c : kMoverCommands)
    if (const std::optional<bool> on = MoverCommandEnabled(c, m)) Decide(c, *on);
}

void CommandStates::LoadingChanged(bool loading) {
  mLoading = loading;
  Decide(Command::Open, !mLoading && !mMoving);
}

void CommandStates::DecideWork() {
  // A sort's or a move back's progress window holds the program while files
  // move; the toolbar says so too.
  Decide(Command::Open, !mLoading && !mMoving);
  Decide(Command::Print, !mMoving);
  Decide(Command::Create, mServer && !mMoving);
}

void CommandStates::ServerChanged(bool configured, const std::optional<GridState>& grid) {
  mServer = configured;
  Decide(Command::Create, mServer && !mMoving);
  if (configured) {
    // Validating needs records as well; a grid without any keeps it off.
    if (grid && grid->records) {
      GridState s = *grid;
      s.serverConfigured = true;
      Decide(Command::Validate, GridCommandEnabled(Command::Validate, s));
    }
  } else {
    Decide(Command::Validate, false);
  }
}

bool CommandStates::ItemEnabled(const QString& itemName) const {
  const std::optional<Command> c = CommandNamed(itemName);
  if (!c) return false;
  if (*c == Command::MoveBack && SameItemName(itemName, Cmd::movebackEVPBtn)) return mMoveBackShown.value_or(false);
  return Enabled(*c);
}

void CommandStates::Refresh() const {
  for (Command c : kCommands)
    if (mEnabled[size_t(c)])
      if (QAction* a = mActions->Action(c)) a->setEnabled(*mEnabled[size_t(c)]);
}

void CommandStates::Decide(Command c, bool on) {
  if (c == Command::MoveBack) return DecideMoveBack(on, on);
  mEnabled[size_t(c)] = on;
  if (QAction* a = mActions->Action(c)) a->setEnabled(on);
  for (const QString& name : CommandItemNames(c)) emit Applied(name, on);
}

void CommandStates::DecideMoveBack(bool shown, bool enabled) {
  mMoveBackShown = shown;
  mEnabled[size_t(Command::MoveBack)] = enabled;
  if (QAction* a = mActions->Action(Command::MoveBack)) a->setEnabled(enabled);
  // A button that went with its window is told nothing.
  if (mButton && mButtonObject) mButton->notify(Cmd::movebackEVPBtn, shown);
  emit Applied(QString(Cmd::movebackEVPBtn), shown);
  emit Applied(QString(Cmd::MoveBackMItem), enabled);
}
