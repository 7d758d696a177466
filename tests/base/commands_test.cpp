#include "base/commands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The commands by the letters the table below uses for them.
const std::map<char, Command> kLetters = {
    {'O', Command::Open},   {'C', Command::Create}, {'P', Command::Print},   {'E', Command::Edit},
    {'I', Command::Insert}, {'R', Command::Remove},  {'U', Command::UndoRemove}, {'V', Command::Validate},
    {'S', Command::Sort},   {'M', Command::MoveBack}, {'F', Command::Prefs},   {'A', Command::About},
    {'D', Command::Update}, {'W', Command::FennickWin}, {'Z', Command::ZoomWin},
};

// The letters of the commands a decision leaves on, in the order of kLetters'
// keys; a 'b' at the end when the move-back button shows.
std::string On(const CommandDecision& d) {
  std::string s;
  for (const auto& [letter, c] : kLetters)
    if (d[c]) s += letter;
  if (d.moveBackShown) s += 'b';
  return s;
}

// The facts of a loaded grid, a server configured, a record selected and one removed.
CommandFacts LoadedGrid() {
  CommandFacts f;
  f.server = f.records = f.selection = f.undo = f.loaded = true;
  return f;
}

// The decision on the commands named, in that order.
std::vector<bool> Decided(const CommandFacts& f, std::initializer_list<Command> commands) {
  const CommandDecision d = DecideCommands(f);
  std::vector<bool> out;
  for (Command c : commands) out.push_back(d[c]);
  return out;
}

// Facts -> the state of every command. Prefs, About, Update and the two
// window items (ADDFWZ) are always on; the rest follow the facts.
TEST(CommandDecider, EveryCommandFollowsTheFactsAsTheTableSays) {
  const CommandFacts nothing;                // a start with nothing loaded, no server
  const CommandFacts loaded = LoadedGrid();
  auto with = [](CommandFacts f, auto change) {
    change(f);
    return f;
  };
  struct Row {
    const char* what;
    CommandFacts facts;
    const char* on;
  };
  const Row rows[] = {
      {"start, nothing loaded", nothing, "ADFOPWZ"},
      {"start with a server", with(nothing, [](CommandFacts& f) { f.server = true; }), "ACDFOPWZ"},
      {"loaded grid with server", loaded, "ACDEFIOPRSUVWZ"},
      {"no server configured", with(loaded, [](CommandFacts& f) { f.server = false; }), "ADEFIOPRSUWZ"},
      {"nothing selected, nothing removed",
       with(loaded, [](CommandFacts& f) { f.selection = f.undo = false; }), "ACDFIOPSVWZ"},
      {"records but no load ended (the grid filled by hand)",
       with(loaded, [](CommandFacts& f) { f.loaded = false; }), "ACDEFOPRSUVWZ"},
      {"during loading", with(nothing, [](CommandFacts& f) { f.server = f.loading = f.records = true; }),
       "ACDFPWZ"},
      {"during a sort", with(loaded, [](CommandFacts& f) { f.sorting = true; f.gridShowsFolder = false; }),
       "ADFMWZb"},
      {"after a sort: the grid away, its images out",
       with(loaded,
            [](CommandFacts& f) {
              f.gridShowsFolder = false;
              f.gridAway = f.moveBackOffered = f.imagesOut = true;
              f.selection = false;
            }),
       "ACDFMOPWZb"},
      {"after a sort that moved nothing: the grid stays, taken",
       with(loaded, [](CommandFacts& f) { f.gridShowsFolder = false; }), "ACDEFIOPRWZ"},
      {"move back held: the grid of another folder, the sort's images out",
       with(loaded, [](CommandFacts& f) { f.imagesOut = true; }), "ACDEFIMOPRSUVWZ"},
      {"move back running",
       with(loaded,
            [](CommandFacts& f) {
              f.movingBack = f.moveBackOffered = f.imagesOut = f.gridAway = true;
              f.gridShowsFolder = false;
            }),
       "ADFMWZb"},
      {"moved back in part: the sort held until the rest is back",
       with(loaded, [](CommandFacts& f) { f.sortHeld = f.moveBackOffered = f.imagesOut = true; }),
       "ACDEFIMOPRUVWZb"},
      {"everything moved back", loaded, "ACDEFIOPRSUVWZ"},
      {"a load while images are out elsewhere",
       with(nothing, [](CommandFacts& f) { f.loading = f.imagesOut = true; }), "ADFMPWZ"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(On(DecideCommands(r.facts)), r.on);
  }
}

// Each letter of the table names one command, and every command has one.
TEST(CommandDecider, TheTableNamesEveryCommand) {
  EXPECT_EQ(kLetters.size(), size_t(kCommandCount));
  for (Command c : kCommands) {
    bool named = false;
    for (const auto& [letter, k] : kLetters) named = named || k == c;
    EXPECT_TRUE(named) << int(c);
  }
}

// The grid's commands, one fact at a time on a loaded grid: a grid a sort
// took away, a grid being filled and a grid whose files a job moves offer
// none of them.
TEST(CommandDecider, TheGridsCommandsFollowItsFactsAndNoneWhileItIsAwayFilledOrItsFilesMove) {
  const CommandFacts loaded = LoadedGrid();
  struct Row {
    const char* what;
    CommandFacts f;
    bool remove, edit, insert, undo, validate, sort;
  };
  CommandFacts away = loaded;
  away.gridShowsFolder = false;
  away.gridAway = true;
  away.moveBackOffered = true;
  CommandFacts sorting = loaded;
  sorting.sorting = true;
  CommandFacts movingBack = loaded;
  movingBack.movingBack = true;
  CommandFacts loading = loaded;
  loading.loading = true;
  CommandFacts taken = loaded;  // a sort took it, and nothing of it is out: it still shows
  taken.gridShowsFolder = false;
  CommandFacts held = loaded;  // moved back in part
  held.sortHeld = true;
  CommandFacts noServer = loaded;
  noServer.server = false;
  CommandFacts unselected = loaded;
  unselected.selection = unselected.undo = false;
  const Row rows[] = {
      {"loaded", loaded, true, true, true, true, true, true},
      {"away after a sort", away, false, false, false, false, false, false},
      {"a sort moves its files", sorting, false, false, false, false, false, false},
      {"a move back moves its files", movingBack, false, false, false, false, false, false},
      {"a load fills it", loading, false, false, false, false, false, false},
      {"taken by a sort that moved nothing", taken, true, true, true, false, false, false},
      {"moved back in part", held, true, true, true, true, true, false},
      {"no server", noServer, true, true, true, true, false, true},
      {"nothing selected, nothing removed", unselected, false, false, true, false, true, true},
      {"empty", CommandFacts(), false, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(Decided(r.f, {Command::Remove, Command::Edit, Command::Insert, Command::UndoRemove,
                            Command::Validate, Command::Sort}),
              (std::vector<bool>{r.remove, r.edit, r.insert, r.undo, r.validate, r.sort}));
  }
}

// Moving back stays in the menu wherever images are out; its button only
// where the grid offers it. A sort on its way out offers both.
TEST(CommandDecider, MovingBackIsAvailableWhileImagesAreOutButShownOnlyWhereOffered) {
  struct Row {
    bool offered, out, sorting, enabled, shown;
  };
  for (const Row& r : {Row{false, false, false, false, false}, Row{false, true, false, true, false},
                       Row{true, true, false, true, true}, Row{false, false, true, true, true}}) {
    CommandFacts f;
    f.moveBackOffered = r.offered;
    f.imagesOut = r.out;
    f.sorting = r.sorting;
    const CommandDecision d = DecideCommands(f);
    EXPECT_EQ(d[Command::MoveBack], r.enabled) << r.offered << r.out << r.sorting;
    EXPECT_EQ(d.moveBackShown, r.shown) << r.offered << r.out << r.sorting;
  }
}

// What the mover's job means for the commands, now read from the facts its
// owner holds: a sort that starts takes sorting, validating and undoing
// away and offers the way back; a move back held or ended with images out
// keeps it; one that brought everything home gives it up.
TEST(CommandDecider, TheMoversJobDecidesThroughTheFactsItLeaves) {
  const CommandFacts loaded = LoadedGrid();
  struct Row {
    const char* what;
    CommandFacts f;
    bool sort, validate, moveBack, undoRemove;
  };
  CommandFacts started = loaded;
  started.sorting = true;
  CommandFacts stopped = loaded;  // the grid returns, held, with images out
  stopped.sortHeld = stopped.moveBackOffered = stopped.imagesOut = true;
  CommandFacts heldElsewhere = loaded;  // another folder's grid, the sort's images out
  heldElsewhere.imagesOut = true;
  CommandFacts home = loaded;
  const Row rows[] = {
      {"sort started", started, false, false, true, false},
      {"move back stopped short", stopped, false, true, true, true},
      {"move back held", heldElsewhere, true, true, true, true},
      {"move back ended, all home", home, true, true, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(Decided(r.f, {Command::Sort, Command::Validate, Command::MoveBack, Command::UndoRemove}),
              (std::vector<bool>{r.sort, r.validate, r.moveBack, r.undoRemove}));
  }
}

}  // namespace
