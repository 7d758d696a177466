/*
 * Feeds snapshots of facts to the application's command table and checks that the toolbar, the
 * menus, the move back button and IsItemEnabled agree on what is enabled. A typical test calls
 * Start(), fills a CommandFacts, passes it to app->States().Apply() and then reads the outcome by
 * entry name. Apply judges by the facts it is given and not by those of the call before, so a fact
 * that is to stay true must be carried along in the next snapshot. The last test needs no
 * application and checks the lookup of names alone.
 */
#include "grid/enabledvpb.h"
#include "grid/thumbnail.h"
#include "shell/commandactions.h"
#include "shell/commandstates.h"
#include "support/shell_app_fixture.h"

#include <QMenu>
#include <QPushButton>

#include <functional>

namespace {

struct InitialCase {
  // Written to the preferences as galvora_url before the application starts.
  const char* galvoraUrl;
  // Serves twice: as the expected ServerConfigured() and as the expected state of CreateItem and
  // CreateMItem.
  bool createOn;
};
// googletest finds this function by the type of its argument and prints the address when a case
// fails, instead of the raw bytes of the struct.
void PrintTo(const InitialCase& c, std::ostream* os) { *os << '"' << c.galvoraUrl << '"'; }

class InitialStates : public ShellAppTest, public ::testing::WithParamInterface<InitialCase> {};

TEST_P(InitialStates, ToolbarAndMenusStartAsTheTableSays) {
  const InitialCase c = GetParam();
  // The address has to be in the preferences before the start, because no Apply follows: the
  // states checked below are the ones the start itself leaves.
  Start(PrefsXml({{QStringLiteral("galvora_url"), QString::fromUtf8(c.galvoraUrl)}}));
  EXPECT_EQ(app->ServerConfigured(), c.createOn);

  // No grid is loaded yet, so the entries that work on records or on a selection are off, while
  // opening and printing are offered from the start.
  const QList<QPair<const char*, bool>> toolbar = {
      {"CreateItem", c.createOn}, {"PrintItem", true},     {"OpenItem", true},      {"RemoveItem", false},
      {"UndoRemoveItem", false},  {"ValidateItem", false}, {"SortItem", false}};
  for (const auto& [name, on] : toolbar) {
    // ASSERT ends the test at a missing item, since the next line would call through a null
    // pointer. The streamed name tells which row failed.
    ASSERT_NE(toolItem(name), nullptr) << name;
    EXPECT_EQ(toolItem(name)->isEnabled(), on) << name;
  }
  const QList<QPair<const char*, bool>> menus = {
      {"OpenMItem", true},       {"CreateMItem", c.createOn}, {"PrintMItem", true},
      {"AboutMItem", true},      {"UpdateMItem", true},       {"fennickWinMItem", true},
      {"zoomWinMItem", true},    {"EditMItem", false},        {"InsertMItem", false},
      {"RemoveMItem", false},    {"UndoRemoveMItem", false},  {"ValidateMItem", false},
      {"SortMItem", false},      {"PrefsMItem", true},        {"FileQuit", true},
      {"EditCopy", true},        {"EditPaste", true}};
  for (const auto& [name, on] : menus) {
    ASSERT_NE(menuItem(name), nullptr) << name;
    EXPECT_EQ(menuItem(name)->isEnabled(), on) << name;
  }
  ASSERT_NE(pane()->MoveBackButton(), nullptr);
  // isVisible() is also false while a parent is hidden, so the table is asked for the button's
  // state as well.
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("movebackEVPBtn")));
}

INSTANTIATE_TEST_SUITE_P(ServerAddress, InitialStates,
                         ::testing::Values(InitialCase{"", false},
                                           InitialCase{"gallery.example.org", true}));

TEST_F(ShellAppTest, CreateStartsEnabledWhenTheServerAddressIsOnlyBlanks) {
  // The registration reads the address itself; blanks count as configured.
  app = std::make_unique<App>();
  // The order counts: the preferences are set up first, then the blanks are written over them, and
  // only after that is the window made and its items attached.
  SysPrefsHdl(QStringLiteral("Tessmark fennick.xml")).InitSysPrefs();
  SetSysPref(QStringLiteral("galvora_url"), QStringLiteral("   "));
  // A main window made here registers itself; the application did not make it.
  const std::unique_ptr<Window1> main = std::make_unique<Window1>();
  // No Apply follows, so the states checked next are those that AttachAllItems gives.
  app->AttachAllItems();
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("CreateItem")));
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("CreateMItem")));
  // The action keeps a state of its own beside the table, so it is checked too. It is reached
  // through MainWindow(), which needs the window to be known to the application.
  EXPECT_TRUE(app->MainWindow()->MyToolBar()->Item(QStringLiteral("CreateItem"))->isEnabled());
}

// The facts of a loaded grid, a server configured, a record selected and one removed.
CommandFacts LoadedGrid() {
  // Facts not named here keep the defaults of CommandFacts. Callers copy the value and alter
  // single facts, so a test differs from the full grid only where it says so.
  CommandFacts f;
  f.server = f.records = f.selection = f.undo = f.loaded = true;
  return f;
}

TEST_F(ShellAppTest, ADecisionReachesOnlyTheEntriesOfItsCommand) {
  Start();
  CommandFacts s;
  s.records = true;
  app->States().Apply(s);
  // The toolbar item and the menu item are one action: one state for both.
  EXPECT_EQ(toolItem(QStringLiteral("SortItem")), menuItem(QStringLiteral("SortMItem")));
  EXPECT_TRUE(toolItem(QStringLiteral("SortItem"))->isEnabled());
  EXPECT_TRUE(menuItem(QStringLiteral("SortMItem"))->isEnabled());
  // Validating needs a server besides the records. These facts name none, so it stays off while
  // sorting goes on.
  EXPECT_FALSE(toolItem(QStringLiteral("ValidateItem"))->isEnabled());

  // Other letter case finds the same entry.
  s.selection = true;
  // The records are still set in s, so this snapshot is the earlier one plus a selection.
  app->States().Apply(s);
  EXPECT_TRUE(toolItem(QStringLiteral("removeitem"))->isEnabled());
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("REMOVEITEM")));
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("REMOVEMITEM")));
  EXPECT_TRUE(menuItem(QStringLiteral("RemoveMItem"))->isEnabled());
}

TEST_F(ShellAppTest, IsItemEnabledGivesTheLastStateDecided) {
  Start();
  // Off after the start, which makes the change to on below the work of the first Apply.
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("RemoveMItem")));
  CommandFacts s;
  s.selection = true;
  app->States().Apply(s);
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("RemoveMItem")));
  s.selection = false;
  // One fact is turned back in the same struct. The entry has to follow the latest call, even
  // where an earlier one had switched it on.
  app->States().Apply(s);
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("RemoveMItem")));
  // A name nobody registered reads as unavailable rather than failing.
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("NoSuchItem")));
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("moveback")));
}

TEST_F(ShellAppTest, TheMoveBackMenuItemCanStayWhileTheButtonIsHidden) {
  Start();
  // Another folder shown while a finished sort still has images out.
  CommandFacts s;
  // imagesOut is set without moveBackOffered. That is enough for the menu item but not for the
  // button, so the two entries of one command can differ.
  s.imagesOut = true;
  app->States().Apply(s);
  EXPECT_TRUE(menuItem(QStringLiteral("MoveBackMItem"))->isEnabled());
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("MoveBackMItem")));
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("movebackEVPBtn")));
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
  for (const char* name : {"RemoveItem", "UndoRemoveItem", "ValidateItem", "SortItem"})
    EXPECT_FALSE(toolItem(name)->isEnabled()) << name;
}

TEST_F(ShellAppTest, TheMoveBackButtonIsShownOnlyWhileEnabled) {
  Start();
  // A child counts as visible only when its window is shown, so without this call the button could
  // not pass the first check whatever Apply decided.
  window()->show();
  CommandFacts out;
  out.moveBackOffered = out.imagesOut = true;
  app->States().Apply(out);
  EXPECT_TRUE(pane()->MoveBackButton()->isVisible());
  EXPECT_TRUE(pane()->MoveBackButton()->isEnabled());
  // Default facts offer no move back. The button must then be hidden and disabled, not just one of
  // the two.
  app->States().Apply(CommandFacts());
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
  EXPECT_FALSE(pane()->MoveBackButton()->isEnabled());
}

TEST_F(ShellAppTest, MenusReadTheTableWhenTheyOpen) {
  Start();
  // A state changed behind the menus' back is put right by the next refresh.
  menuItem(QStringLiteral("ValidateMItem"))->setEnabled(true);
  menuItem(QStringLiteral("FileQuit"))->setEnabled(false);
  // The signal is emitted by hand, so the refresh runs without a popup on the screen. No Apply
  // comes in between: the refresh writes the states already decided.
  emit MainMenuBar::instance()->Menu(QStringLiteral("QrMenu"))->aboutToShow();
  EXPECT_FALSE(menuItem(QStringLiteral("ValidateMItem"))->isEnabled());
  // Items without an entry in the table are left alone.
  EXPECT_FALSE(menuItem(QStringLiteral("FileQuit"))->isEnabled());
}

TEST_F(ShellAppTest, AMoveBackButtonThatGoesWithItsWindowIsNoLongerCalled) {
  Start();
  // Qt takes a deleted child off its parent's list, so the pane will not delete it a second time.
  // The Apply below then meets an entry whose widget is gone and must not reach for it.
  delete pane()->MoveBackButton();
  CommandFacts out;
  out.moveBackOffered = out.imagesOut = true;
  app->States().Apply(out);
  // The decision is still kept in the table, although there is no button left to show it.
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("movebackEVPBtn")));
  EXPECT_TRUE(menuItem(QStringLiteral("MoveBackMItem"))->isEnabled());
}

// Each step of a run is one snapshot of facts, and every command follows it,
// whatever the step before said.
TEST_F(ShellAppTest, EachStepOfARunDecidesEveryCommandFromItsFacts) {
  Start(PrefsXml({{QStringLiteral("galvora_url"), QStringLiteral("127.0.0.1:1")}}));
  const CommandFacts grid = LoadedGrid();
  // Brings the table to the loaded grid first, so that the first step is a real change: SortItem
  // goes from on to off.
  app->States().Apply(grid);
  struct Step {
    const char* what;
    CommandFacts facts;
    // Entries left out of this list are not checked at that step.
    QList<QPair<const char*, bool>> want;
  };
  // Each variant below is a fresh copy of grid with only the named facts changed, so no step
  // inherits anything from the one before it.
  CommandFacts sorting = grid;
  sorting.sorting = true;
  CommandFacts stopped = grid;  // the grid returns, held until the rest is back
  // sortHeld is what keeps SortItem off here: moveBackOffered and imagesOut alone leave sorting
  // on, as ADecisionTellsTheEntriesItChangedAndNoOthers shows. Validating and undoing are not held
  // back.
  stopped.sortHeld = stopped.moveBackOffered = stopped.imagesOut = true;
  CommandFacts loading = grid;
  loading.loading = true;
  CommandFacts noServer = grid;
  noServer.server = false;
  // The plain grid comes back between the variants, so a state left over from an earlier step
  // would show up. SortItem, for one, is off in the first two steps, on with the whole grid, off
  // during the load, then on again and still on without a server.
  const QList<Step> steps = {
      {"a sort starts", sorting,
       {{"SortItem", false}, {"ValidateItem", false}, {"UndoRemoveItem", false}, {"movebackEVPBtn", true},
        {"MoveBackMItem", true}, {"RemoveItem", false}, {"EditMItem", false}, {"InsertMItem", false},
        {"OpenItem", false}, {"PrintItem", false}, {"CreateItem", false}}},
      {"a move back stops short", stopped,
       {{"SortItem", false}, {"ValidateItem", true}, {"movebackEVPBtn", true}, {"UndoRemoveItem", true}}},
      {"the grid returns whole", grid,
       {{"SortItem", true}, {"ValidateItem", true}, {"UndoRemoveItem", true}, {"movebackEVPBtn", false},
        {"MoveBackMItem", false}}},
      {"a load starts", loading, {{"OpenItem", false}, {"OpenMItem", false}, {"SortItem", false}}},
      {"the load ends", grid, {{"OpenItem", true}, {"OpenMItem", true}, {"SortItem", true}}},
      {"the server address is cleared", noServer,
       {{"CreateItem", false}, {"CreateMItem", false}, {"ValidateItem", false}, {"SortItem", true}}},
      {"the server address is set again", grid, {{"CreateItem", true}, {"CreateMItem", true}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    app->States().Apply(step.facts);
    for (const auto& [name, on] : step.want) {
      EXPECT_EQ(app->IsItemEnabled(QString::fromLatin1(name)), on) << name;
      // Not every name has both a toolbar item and a menu item, so each action is checked only
      // where one is found. The table is asked in every case.
      if (QAction* a = window()->MyToolBar()->Item(QString::fromLatin1(name))) EXPECT_EQ(a->isEnabled(), on) << name;
      if (QAction* a = menuItem(QString::fromLatin1(name))) EXPECT_EQ(a->isEnabled(), on) << name;
    }
  }
}

// Only the entries whose state a decision changed are told, in the order of
// the commands; the same facts again tell nothing.
TEST_F(ShellAppTest, ADecisionTellsTheEntriesItChangedAndNoOthers) {
  Start();
  QStringList told;
  // Sender and receiver live in the same thread, so the lambda runs directly inside Apply and told
  // is complete when Apply returns. The context object ends the connection when States() goes.
  QObject::connect(&app->States(), &CommandStates::Applied, &app->States(),
                   [&](const QString& name, bool on) { told << name + (on ? " on" : " off"); });
  CommandFacts s;
  s.records = true;
  app->States().Apply(s);
  // One new fact switches both entries of the sort command, and the toolbar's name is told before
  // the menu's.
  EXPECT_EQ(told, (QStringList{"SortItem on", "SortMItem on"}));
  told.clear();
  app->States().Apply(s);
  EXPECT_TRUE(told.isEmpty());
  // The records stay set, so the sort entries keep their state and are not told again. Only the
  // two move back entries switch.
  s.moveBackOffered = s.imagesOut = true;
  app->States().Apply(s);
  EXPECT_EQ(told, (QStringList{"movebackEVPBtn on", "MoveBackMItem on"}));
}

// The entries among names that the table and the toolbar or menu both show enabled.
class CommandEntries : public ShellAppTest {
protected:
  // An entry passes only if the table has it on and its action is enabled as well. The toolbar
  // item is taken first, the menu item only where there is none. A name that is on in the table
  // must have an action in one of the two, since the one found is used unchecked. The order of
  // names is kept, so callers can compare whole lists.
  QStringList EntriesOn(const QStringList& names) const {
    QStringList out;
    for (const QString& e : names)
      if (app->IsItemEnabled(e) && (toolItem(e) ? toolItem(e) : menuItem(e))->isEnabled()) out << e;
    return out;
  }
};

// When the grid goes away or comes back, every command of the grid follows it.
TEST_F(CommandEntries, WhenTheGridGoesAwayOrComesBackEveryGridCommandFollowsIt) {
  Start(PrefsXml({{QStringLiteral("galvora_url"), QStringLiteral("127.0.0.1:1")}}));
  const CommandFacts grid = LoadedGrid();
  app->States().Apply(grid);
  const QStringList entries = {"RemoveItem",     "RemoveMItem",     "EditMItem",    "InsertMItem", "UndoRemoveItem",
                               "UndoRemoveMItem", "ValidateItem",   "ValidateMItem", "SortItem",    "SortMItem"};
  auto on = [&] { return EntriesOn(entries); };
  // All entries must be on to begin with, or the empty lists below would prove nothing.
  ASSERT_EQ(on(), entries);
  CommandFacts away = grid;
  away.gridShowsFolder = false;
  away.gridAway = true;
  away.moveBackOffered = away.imagesOut = true;
  away.selection = false;
  // Records, undo and server are still true in this snapshot, so the empty list shows that a grid
  // that is away overrules them.
  app->States().Apply(away);
  EXPECT_EQ(on(), QStringList());
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("movebackEVPBtn")));
  // A selection on it changes nothing.
  away.selection = true;
  app->States().Apply(away);
  EXPECT_EQ(on(), QStringList());
  // Back: what its facts allow.
  CommandFacts back = grid;
  // Without a selection and without anything to undo, the entries for removing, editing and
  // undoing stay off. Inserting, validating and sorting need neither, which leaves five of the
  // ten.
  back.selection = back.undo = false;
  app->States().Apply(back);
  EXPECT_EQ(on(), (QStringList{"InsertMItem", "ValidateItem", "ValidateMItem", "SortItem", "SortMItem"}));
}

// While a job moves files nothing that starts other work is offered, and no
// second load while one runs; afterwards it is again, creating only with a server.
TEST_F(CommandEntries, WhileASortRunsOpeningPrintingAndCreatingAreOff) {
  // The address has to be stored before the start, as the create entries must be on before any
  // Apply has run.
  Start(PrefsXml({{QStringLiteral("galvora_url"), QStringLiteral("127.0.0.1:1")}}));
  const QStringList work = {"OpenItem", "OpenMItem", "PrintItem", "PrintMItem", "CreateItem", "CreateMItem"};
  auto on = [&] { return EntriesOn(work); };
  ASSERT_EQ(on(), work);
  CommandFacts f;
  f.server = true;
  // Takes the two kinds of job in turn through pointers to their flags. The server fact is true at
  // the start of both rounds, because the round sets it again at its end.
  for (bool* job : {&f.sorting, &f.movingBack}) {
    *job = true;
    app->States().Apply(f);
    EXPECT_EQ(on(), QStringList());
    f.server = false;
    app->States().Apply(f);
    EXPECT_EQ(on(), QStringList());
    *job = false;
    // The job is over but the server is gone: only the two create entries stay off, so four of the
    // six remain.
    app->States().Apply(f);
    EXPECT_EQ(on(), (QStringList{"OpenItem", "OpenMItem", "PrintItem", "PrintMItem"}));
    f.server = true;
  }
  f.loading = true;
  // A load holds back the open entries alone; printing and creating go on beside it.
  app->States().Apply(f);
  EXPECT_EQ(on(), (QStringList{"PrintItem", "PrintMItem", "CreateItem", "CreateMItem"}));
  f.loading = false;
  app->States().Apply(f);
  EXPECT_EQ(on(), work);
}

TEST_F(ShellAppTest, SettingTheServerAddressTurnsValidatingOnOnlyOverAGridWithRecords) {
  // With 0 records a configured server is not enough for validating; with 2 it is.
  for (int images : {0, 2}) {
    SCOPED_TRACE(images);
    Start();
    for (int i = 0; i < images; ++i) app->Model()->Records().AddThumb(std::make_shared<Thumbnail>(100, 100));
    // No Apply is called here: setting the address must itself bring the new states, so the
    // records have to be in the model before it.
    app->SetServerConfigured(true);
    EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("CreateMItem")));
    EXPECT_EQ(app->IsItemEnabled(QStringLiteral("ValidateMItem")), images > 0);
    EXPECT_EQ(menuItem(QStringLiteral("ValidateMItem"))->isEnabled(), images > 0);
    // Ends the run inside the loop, so the second round starts with a new application and an empty
    // model.
    EndRun();
  }
}

TEST_F(ShellAppTest, EveryCommandHasOneActionThatItsEntriesShare) {
  Start();
  for (Command c : kCommands) {
    const QStringList names = CommandItemNames(c);
    // The last name is taken for the menu item and the first for the toolbar item; a command with
    // a single name has the same one in both places. The list must not be empty, which the
    // CommandTable test checks.
    QAction* menu = menuItem(names.last());
    ASSERT_NE(menu, nullptr) << names.last().toStdString();
    // Some commands have no toolbar item. Where there is one, the same pointer means one action,
    // so enabling it once serves both places.
    if (QAction* tool = window()->MyToolBar()->Item(names.first())) {
      EXPECT_EQ(tool, menu) << names.first().toStdString();
      // The toolbar's icon stays out of the menu.
      EXPECT_FALSE(tool->isIconVisibleInMenu()) << names.first().toStdString();
    }
  }
  // The toolbar's caption and tip are its own; the menu keeps its longer text.
  QAction* create = toolItem(QStringLiteral("CreateItem"));
  // In the text and the icon text a doubled ampersand is shown as one, since a single one would
  // mark a shortcut key. The tool tip is plain text and holds just one.
  EXPECT_EQ(create->text(), QStringLiteral("Create Custs. && Galleries\u2026"));
  EXPECT_EQ(create->iconText(), QStringLiteral("Cust. && Gals."));
  EXPECT_EQ(create->toolTip(), QStringLiteral("Cust. & Gals."));
}

TEST(CommandTable, EveryCommandIsFoundByEachOfItsNamesInAnyCase) {
  for (Command c : kCommands) {
    const QStringList names = CommandItemNames(c);
    ASSERT_FALSE(names.isEmpty()) << int(c);
    for (const QString& n : names) {
      // CommandNamed gives an optional. An empty one is unequal to every command, so a name that
      // is not found fails here as well.
      EXPECT_EQ(CommandNamed(n), c) << n.toStdString();
      EXPECT_EQ(CommandNamed(n.toUpper()), c) << n.toStdString();
    }
  }
  // A name without a command gives an empty optional, which callers have to test before they use
  // it.
  EXPECT_EQ(CommandNamed(QStringLiteral("ToolItem6")), std::nullopt);
  EXPECT_EQ(CommandNamed(QString()), std::nullopt);
}

}  // namespace
