#include "base/commands.h"

namespace {
bool Rule(Command c, const CommandFacts& f) {
  // A sort's or a move back's progress window holds the program while files move.
  const bool moving = f.sorting || f.movingBack;
  // A grid that is away is not what the photographer sees: a command on it
  // would work on images that are in the hot folder now. A grid being
  // filled, or whose files a job moves, is not to be worked on either.
  const bool usable = !f.gridAway && !moving && !f.loading;
  switch (c) {
    case Command::Open: return !f.loading && !moving;
    case Command::Print: return !moving;
    case Command::Create: return f.server && !moving;
    case Command::Remove:
    case Command::Edit: return usable && f.selection;
    case Command::UndoRemove: return usable && f.undo && f.gridShowsFolder;
    case Command::Validate: return usable && f.server && f.records && f.gridShowsFolder;
    case Command::Sort: return usable && f.records && f.gridShowsFolder && !f.sortHeld;
    case Command::Insert: return usable && f.loaded;
    // Moving back reaches every sort with images out, also one whose button
    // went with its grid; a sort that runs is on its way out.
    case Command::MoveBack: return f.moveBackOffered || f.imagesOut || f.sorting;
    case Command::Prefs:
    case Command::About:
    case Command::Update:
    case Command::FennickWin:
    case Command::ZoomWin: return true;
  }
  return false;
}
}  // namespace

CommandDecision DecideCommands(const CommandFacts& f) {
  CommandDecision d;
  for (Command c : kCommands) d.enabled[size_t(c)] = Rule(c, f);
  d.moveBackShown = f.moveBackOffered || f.sorting;
  return d;
}
