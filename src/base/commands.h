#pragma once
// The command vocabulary. Every toolbar item, menu item and the move-back
// button carries one of these item names: as its object name, as the key of
// the command-state table and as the name the dispatcher is called with. The
// names are stored as they are and compared without regard to case where a
// name arrives from outside (a toolbar press, a typed name); our own code
// spells them only through these constants, so a misspelt name does not compile.

#include <QLatin1StringView>
#include <QStringList>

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

// The item names of the entries that offer a command, its toolbar item first
// and then its menu item (or the move-back button, then its menu item). A
// change of availability is told to all of them together.
QStringList CommandItemNames(Command c);

// The command an item name stands for, compared without regard to case;
// none for a name that is no command (the flexible space, the empty name).
std::optional<Command> CommandNamed(const QString& name);

// What the grid's commands depend on, as the model sees it now.
struct GridState {
  bool serverConfigured = false;
  bool records = false;          // the grid holds records
  bool selection = false;        // one of them is selected
  bool undo = false;             // removed records can come back
  bool loaded = false;           // a load has ended since the grid was last emptied
  bool gridShowsFolder = true;   // not a shoot that a sort took away
  bool sortHeld = false;         // images of this shoot are still in the hot folder
  bool moveBackOffered = false;  // the move-back button is offered
};

// Whether a command of the grid is available in state s; the one rule for all
// of them (commands that do not depend on the grid are always available here).
bool GridCommandEnabled(Command c, const GridState& s);

// Item names compare without regard to case.
inline bool SameItemName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}
