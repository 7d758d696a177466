#pragma once
// The commands and the one rule that decides which of them are available.
// A command is offered by one action (menu item, toolbar item, shortcut,
// context menus); its names, texts, shortcut and icon are one entry of the
// shell's table (shell/commandactions.cpp). Whether it is available follows
// from one snapshot of facts alone (CommandFacts), by DecideCommands: every
// command is decided anew from it whenever one of the facts changes, so no
// state depends on who spoke last.

#include <QString>

#include <array>
#include <iterator>

namespace Cmd {
// The move-back button under the thumbnail grid, which follows the move-back
// command's action.
inline constexpr QLatin1StringView movebackEVPBtn{"movebackEVPBtn"};
}  // namespace Cmd

// A command, whichever entry offers it.
enum class Command {
  Remove,
  UndoRemove,
  Open,
  Validate,
  Sort,
  Print,
  Create,
  Edit,
  Insert,
  MoveBack,
  Prefs,
  About,
  Update,
  FennickWin,
  ZoomWin,
};

// Every command, in the order of the enumeration.
inline constexpr Command kCommands[] = {
    Command::Remove, Command::UndoRemove, Command::Open,   Command::Validate, Command::Sort,
    Command::Print,  Command::Create,     Command::Edit,   Command::Insert,   Command::MoveBack,
    Command::Prefs,  Command::About,      Command::Update, Command::FennickWin, Command::ZoomWin,
};
inline constexpr int kCommandCount = int(std::size(kCommands));
static_assert(int(kCommands[kCommandCount - 1]) == kCommandCount - 1, "kCommands lists every command once, in order");

// Everything a command's availability depends on, as it is now. The grid's
// controller fills what the grid and its jobs hold; the application adds the
// server setting.
struct CommandFacts {
  bool server = false;           // a gallery server address is configured
  bool records = false;          // the grid holds records
  bool selection = false;        // one of them is selected
  bool undo = false;             // removed records can come back
  bool loaded = false;           // a load has ended since the grid was last emptied
  bool gridShowsFolder = true;   // not a shoot that a sort took away
  bool gridAway = false;         // a sort took the grid: the move-back button stands in its place
  bool sortHeld = false;         // images of this shoot are still in the hot folder
  bool moveBackOffered = false;  // the grid offers the move-back button
  bool imagesOut = false;        // images of a sort are in the hot folder, offered on the grid or not
  bool loading = false;          // a folder is being chosen or loaded
  bool sorting = false;          // a sort moves files
  bool movingBack = false;       // a move back moves files
};

// What the facts allow: each command's state, and whether the move-back
// button under the grid shows.
struct CommandDecision {
  std::array<bool, kCommandCount> enabled{};
  bool moveBackShown = false;

  bool operator[](Command c) const { return enabled[size_t(c)]; }
  bool operator==(const CommandDecision&) const = default;
};

// The one rule for every command.
CommandDecision DecideCommands(const CommandFacts& f);

// Item names compare without regard to case.
inline bool SameItemName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}
