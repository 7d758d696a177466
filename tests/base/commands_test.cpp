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
