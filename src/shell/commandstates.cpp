/*
 * Compares each new decision with the last one, so that Applied goes out just for entries whose
 * state differs. The first decision has nothing to compare with and announces every entry. The
 * move-back button follows moveBackShown, while its menu item follows the command's enabled state.
 */
#include "shell/commandstates.h"

#include "base/enableobserver.h"
#include "shell/commandactions.h"

#include <QAction>

CommandStates::CommandStates(CommandActions* actions) : mActions(actions) {}

void CommandStates::FollowMoveBackButton(EnableObserver* button) {
  mButton = button;
  // Guards the raw mButton, as it clears when the button is deleted; a button that is no QObject
  // is never notified.
  mButtonObject = dynamic_cast<QObject*>(button);
  if (mButton) mButton->setItemName(Cmd::movebackEVPBtn);
}

void CommandStates::Apply(const CommandFacts& facts) {
  const CommandDecision d = DecideCommands(facts);
  const std::optional<CommandDecision> was = mDecided;
  // Stored before the signals go out, so a slot that asks ItemEnabled gets the new state.
  mDecided = d;
  for (Command c : kCommands) {
    const bool on = d[c];
    if (QAction* a = mActions->Action(c)) a->setEnabled(on);
    const bool changed = !was || (*was)[c] != on;
    for (const QString& name : CommandItemNames(c)) {
      if (SameItemName(name, Cmd::movebackEVPBtn)) {
        if (was && was->moveBackShown == d.moveBackShown) continue;
        // A button that went with its window is told nothing.
        if (was && mButton && mButtonObject) mButton->notify(Cmd::movebackEVPBtn, d.moveBackShown);
        emit Applied(name, d.moveBackShown);
      } else if (changed) {
        emit Applied(name, on);
      }
    }
  }
}

bool CommandStates::ItemEnabled(const QString& itemName) const {
  const std::optional<Command> c = CommandNamed(itemName);
  if (!c) return false;
  if (*c == Command::MoveBack && SameItemName(itemName, Cmd::movebackEVPBtn))
    return mDecided && mDecided->moveBackShown;
  return Enabled(*c);
}

void CommandStates::Refresh() const {
  if (!mDecided) return;
  for (Command c : kCommands)
    if (QAction* a = mActions->Action(c)) a->setEnabled((*mDecided)[c]);
}
