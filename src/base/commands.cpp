#include "base/commands.h"

#include <array>

namespace {
struct Entries {
  Command command;
  QLatin1StringView toolbar;  // empty when the command has no toolbar item
  QLatin1StringView other;    // its menu item, or the move-back button
  QLatin1StringView more{};   // a further menu item
};

constexpr std::array<Entries, 15> kEntries{{
    {Command::Remove, Cmd::RemoveItem, Cmd::RemoveMItem},
    {Command::UndoRemove, Cmd::UndoRemoveItem, Cmd::UndoRemoveMItem},
    {Command::Open, Cmd::OpenItem, Cmd::OpenMItem},
    {Command::Validate, Cmd::ValidateItem, Cmd::ValidateMItem},
    {Command::Sort, Cmd::SortItem, Cmd::SortMItem},
    {Command::Print, Cmd::PrintItem, Cmd::PrintMItem},
    {Command::Create, Cmd::CreateItem, Cmd::CreateMItem},
    {Command::Edit, {}, Cmd::EditMItem},
    {Command::Insert, {}, Cmd::InsertMItem},
    {Command::MoveBack, {}, Cmd::movebackEVPBtn, Cmd::MoveBackMItem},
    {Command::Prefs, {}, Cmd::PrefsMItem},
    {Command::About, {}, Cmd::AboutMItem},
    {Command::Update, {}, Cmd::UpdateMItem},
    {Command::FennickWin, {}, Cmd::fennickWinMItem},
    {Command::ZoomWin, {}, Cmd::zoomWinMItem},
}};
}  // namespace

QStringList CommandItemNames(Command c) {
  for (const Entries& e : kEntries) {
    if (e.command != c) continue;
    QStringList names;
    if (!e.toolbar.isEmpty()) names << QString(e.toolbar);
    names << QString(e.other);
    if (!e.more.isEmpty()) names << QString(e.more);
    return names;
  }
  return {};
}

std::optional<Command> CommandNamed(const QString& name) {
  for (const Entries& e : kEntries) {
    if ((!e.toolbar.isEmpty() && SameItemName(name, e.toolbar)) || SameItemName(name, e.other) ||
        (!e.more.isEmpty() && SameItemName(name, e.more)))
      return e.command;
  }
  return std::nullopt;
}

bool GridCommandEnabled(Command c, const GridState& s) {
  // A grid that is away is not what the photographer sees: a command on it
  // would work on images that are in the hot folder now.
  const bool usable = !s.gridAway && !s.jobRunning;
  switch (c) {
    case Command::Remove:
    case Command::Edit: return usable && s.selection;
    case Command::UndoRemove: return usable && s.undo && s.gridShowsFolder;
    case Command::Validate: return usable && s.serverConfigured && s.records && s.gridShowsFolder;
    case Command::Sort: return usable && s.records && s.gridShowsFolder && !s.sortHeld;
    case Command::Insert: return usable && s.loaded;
    case Command::MoveBack: return s.moveBackOffered || s.imagesOut;
    default: return true;
  }
}

bool GridMoveBackShown(const GridState& s) { return s.moveBackOffered; }

std::optional<bool> MoverCommandEnabled(Command c, const MoverState& m) {
  switch (c) {
    case Command::Sort:
    case Command::Validate:
      if (m.gridAway) return false;
      return std::nullopt;
    case Command::UndoRemove:
      if (m.sortBegun) return false;
      return std::nullopt;
    case Command::MoveBack: return m.wayBack;
    default: return std::nullopt;
  }
}
