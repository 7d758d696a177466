#include "base/commands.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// What each thing the mover says decides, command by command (none: the
// command stays as the last other say left it).
TEST(CommandRules, TheMoverDecidesOnlyWhatItsJobChanges) {
  using O = std::optional<bool>;
  struct Row {
    const char* what;
    MoverState state;
    O sort, validate, moveBack, undoRemove;
  };
  const Row rows[] = {
      {"sort started", MoverState::SortStarted(), false, false, true, false},
      {"move back stopped short", MoverState::MoveBackStopped(), false, false, true, std::nullopt},
      {"move back held", MoverState::MoveBackHeld(), std::nullopt, std::nullopt, true, std::nullopt},
      {"move back ended, images out", MoverState::MoveBackEnded(true), std::nullopt, std::nullopt, true, std::nullopt},
      {"move back ended, all home", MoverState::MoveBackEnded(false), std::nullopt, std::nullopt, false, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(MoverCommandEnabled(Command::Sort, r.state), r.sort);
    EXPECT_EQ(MoverCommandEnabled(Command::Validate, r.state), r.validate);
    EXPECT_EQ(MoverCommandEnabled(Command::MoveBack, r.state), r.moveBack);
    EXPECT_EQ(MoverCommandEnabled(Command::UndoRemove, r.state), r.undoRemove);
    // Nothing else is the mover's to decide.
    for (Command c : kCommands) {
      bool listed = false;
      for (Command m : kMoverCommands) listed = listed || m == c;
      if (!listed) EXPECT_EQ(MoverCommandEnabled(c, r.state), std::nullopt) << int(c);
    }
  }
}

// Moving back stays in the menu wherever images are out; its button only
// where the grid offers it.
TEST(CommandRules, MovingBackIsAvailableWhileImagesAreOutButShownOnlyWhereOffered) {
  struct Row {
    bool offered, out, enabled, shown;
  };
  for (const Row& r : {Row{false, false, false, false}, Row{false, true, true, false}, Row{true, true, true, true}}) {
    GridState s;
    s.moveBackOffered = r.offered;
    s.imagesOut = r.out;
    EXPECT_EQ(GridCommandEnabled(Command::MoveBack, s), r.enabled) << r.offered << r.out;
    EXPECT_EQ(GridMoveBackShown(s), r.shown) << r.offered << r.out;
  }
}

// Facts of the grid -> every command that works on it. A grid a sort took
// away, and a grid whose files a job moves, offer none of them.
TEST(CommandRules, TheGridsCommandsFollowItsFactsAndNoneWhileItIsAwayOrItsFilesMove) {
  GridState loaded;
  loaded.serverConfigured = loaded.records = loaded.selection = loaded.undo = loaded.loaded = true;
  struct Row {
    const char* what;
    GridState s;
    bool remove, edit, insert, undo, validate, sort;
  };
  GridState away = loaded;
  away.gridShowsFolder = false;
  away.gridAway = true;
  away.moveBackOffered = true;
  GridState moving = loaded;
  moving.jobRunning = true;
  GridState taken = loaded;  // a sort took it, and nothing of it is out: it still shows
  taken.gridShowsFolder = false;
  GridState held = loaded;  // moved back in part
  held.sortHeld = true;
  GridState noServer = loaded;
  noServer.serverConfigured = false;
  GridState unselected = loaded;
  unselected.selection = unselected.undo = false;
  const Row rows[] = {
      {"loaded", loaded, true, true, true, true, true, true},
      {"away after a sort", away, false, false, false, false, false, false},
      {"a job moves its files", moving, false, false, false, false, false, false},
      {"taken by a sort that moved nothing", taken, true, true, true, false, false, false},
      {"moved back in part", held, true, true, true, true, true, false},
      {"no server", noServer, true, true, true, true, false, true},
      {"nothing selected, nothing removed", unselected, false, false, true, false, true, true},
      {"empty", GridState(), false, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(GridCommandEnabled(Command::Remove, r.s), r.remove);
    EXPECT_EQ(GridCommandEnabled(Command::Edit, r.s), r.edit);
    EXPECT_EQ(GridCommandEnabled(Command::Insert, r.s), r.insert);
    EXPECT_EQ(GridCommandEnabled(Command::UndoRemove, r.s), r.undo);
    EXPECT_EQ(GridCommandEnabled(Command::Validate, r.s), r.validate);
    EXPECT_EQ(GridCommandEnabled(Command::Sort, r.s), r.sort);
  }
}

TEST(CommandRules, EveryCommandIsFoundByEachOfItsNamesInAnyCase) {
  for (Command c : kCommands) {
    const QStringList names = CommandItemNames(c);
    ASSERT_FALSE(names.isEmpty()) << int(c);
    for (const QString& n : names) {
      EXPECT_EQ(CommandNamed(n), c) << n.toStdString();
      EXPECT_EQ(CommandNamed(n.toUpper()), c) << n.toStdString();
    }
  }
  EXPECT_EQ(CommandNamed(QStringLiteral("ToolItem6")), std::nullopt);
  EXPECT_EQ(CommandNamed(QString()), std::nullopt);
}

}  // namespace
