#pragma once
// The command vocabulary. Every toolbar item, menu item and the move-back
// button carries one of these item names: the name it is found by, the name
// its state is asked for and the name the dispatcher is called with. A
// command's entries share one action, named by its menu item. The
// names are stored as they are and compared without regard to case where a
// name arrives from outside (a toolbar press, a typed name); our own code
// spells them only through these constants, so a misspelt name does not compile.

#include <QLatin1StringView>
#include <QStringList>

#include <iterator>
#include <optional>

namespace Cmd {
// Toolbar items.
inline constexpr QLatin1StringView CreateItem{"CreateItem"};
inline constexpr QLatin1StringView PrintItem{"PrintItem"};
inline constexpr QLatin1StringView OpenItem{"OpenItem"};
inline constexpr QLatin1StringView RemoveItem{"RemoveItem"};
inline constexpr QLatin1StringView UndoRemoveItem{"UndoRemoveItem"};
inline constexpr QLatin1StringView ValidateItem{"ValidateItem"};
inline constexpr QLatin1StringView SortItem{"SortItem"};
// The toolbar's flexible space: an item, but no command.
inline constexpr QLatin1StringView ToolItem6{"ToolItem6"};

// Menu items that carry a command.
inline constexpr QLatin1StringView OpenMItem{"OpenMItem"};
inline constexpr QLatin1StringView CreateMItem{"CreateMItem"};
inline constexpr QLatin1StringView EditMItem{"EditMItem"};
inline constexpr QLatin1StringView InsertMItem{"InsertMItem"};
inline constexpr QLatin1StringView RemoveMItem{"RemoveMItem"};
inline constexpr QLatin1StringView UndoRemoveMItem{"UndoRemoveMItem"};
inline constexpr QLatin1StringView PrintMItem{"PrintMItem"};
inline constexpr QLatin1StringView ValidateMItem{"ValidateMItem"};
inline constexpr QLatin1StringView SortMItem{"SortMItem"};
inline constexpr QLatin1StringView fennickWinMItem{"fennickWinMItem"};
inline constexpr QLatin1StringView zoomWinMItem{"zoomWinMItem"};
inline constexpr QLatin1StringView PrefsMItem{"PrefsMItem"};
inline constexpr QLatin1StringView UpdateMItem{"UpdateMItem"};
inline constexpr QLatin1StringView AboutMItem{"AboutMItem"};
inline constexpr QLatin1StringView MoveBackMItem{"MoveBackMItem"};

// The move-back button under the thumbnail grid.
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

// The item names of the entries that offer a command, its toolbar item first
// and then its menu item (or the move-back button, then its menu item). A
// change of availability is told to all of them together.
QStringList CommandItemNames(Command c);

// The command an item name stands for, compared without regard to case;
// none for a name that is no command (the flexible space, the empty name).
std::optional<Command> CommandNamed(const QString& name);

// What the grid's commands depend on, as the grid's controller sees it now.
struct GridState {
  bool serverConfigured = false;
  bool records = false;          // the grid holds records
  bool selection = false;        // one of them is selected
  bool undo = false;             // removed records can come back
  bool loaded = false;           // a load has ended since the grid was last emptied
  bool gridShowsFolder = true;   // not a shoot that a sort took away
  bool gridAway = false;         // a sort took the grid: the move-back button stands in its place
  bool sortHeld = false;         // images of this shoot are still in the hot folder
  bool moveBackOffered = false;  // the move-back button is offered
  bool imagesOut = false;        // images of a sort are in the hot folder, offered on the grid or not
  bool jobRunning = false;       // a sort or a move back is moving files
};

// The commands that work on the grid's records. When the grid goes away or
// comes back, or a job that moves files begins or ends, all of them are
// decided anew from that one GridState, whichever the grid named.
inline constexpr Command kGridCommands[] = {Command::Remove,     Command::Edit,     Command::Insert,
                                            Command::UndoRemove, Command::Validate, Command::Sort};

// Whether a command of the grid is available in state s; the one rule for all
// of them (commands that do not depend on the grid are always available here).
// While a sort has taken the grid away (the move-back button stands in its
// place) or a job moves its files, none of the grid's commands is.
// Moving back is available wherever images are out; its button under the grid
// shows only while the grid offers it (GridMoveBackShown).
bool GridCommandEnabled(Command c, const GridState& s);
bool GridMoveBackShown(const GridState& s);

// What the mover's job means for the commands, as the mover last said it.
struct MoverState {
  bool sortBegun = false;  // a sort has begun: what was removed from its grid stays away
  bool gridAway = false;   // the grid's images are (partly) in the hot folder: no shoot to sort or validate
  bool wayBack = false;    // images are out and can be moved back

  // A sort has started.
  static MoverState SortStarted() { return {true, true, true}; }
  // A move back stopped before its end (cancelled) with images still out.
  static MoverState MoveBackStopped() { return {false, true, true}; }
  // A move back could not begin (a folder not there): the way back stays.
  static MoverState MoveBackHeld() { return {false, false, true}; }
  // A move back has ended; images may still be out.
  static MoverState MoveBackEnded(bool imagesOut) { return {false, false, imagesOut}; }
};

// The mover's say on a command in state m: none where its job does not decide
// it. The commands it may decide, in the order they are told.
std::optional<bool> MoverCommandEnabled(Command c, const MoverState& m);
inline constexpr Command kMoverCommands[] = {Command::Sort, Command::Validate, Command::MoveBack,
                                             Command::UndoRemove};

// Item names compare without regard to case.
inline bool SameItemName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}
