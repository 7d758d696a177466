#include "grid/enabledvpb.h"
#include "grid/thumbnail.h"
#include "support/shell_app_fixture.h"

#include <QMenu>
#include <QPushButton>

#include <functional>

namespace {

struct InitialCase {
  const char* galvoraUrl;
  bool createOn;
};
void PrintTo(const InitialCase& c, std::ostream* os) { *os << '"' << c.galvoraUrl << '"'; }

class InitialStates : public ShellAppTest, public ::testing::WithParamInterface<InitialCase> {};

TEST_P(InitialStates, ToolbarAndMenusStartAsTheTableSays) {
  const InitialCase c = GetParam();
  Start(PrefsXml({{QStringLiteral("galvora_url"), QString::fromUtf8(c.galvoraUrl)}}));
  EXPECT_EQ(app->ServerConfigured(), c.createOn);

  const QList<QPair<const char*, bool>> toolbar = {
      {"CreateItem", c.createOn}, {"PrintItem", true},     {"OpenItem", true},      {"RemoveItem", false},
      {"UndoRemoveItem", false},  {"ValidateItem", false}, {"SortItem", false}};
  for (const auto& [name, on] : toolbar) {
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
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("movebackEVPBtn")));
}

INSTANTIATE_TEST_SUITE_P(ServerAddress, InitialStates,
                         ::testing::Values(InitialCase{"", false},
                                           InitialCase{"gallery.example.org", true}));

TEST_F(ShellAppTest, CreateStartsEnabledWhenTheServerAddressIsOnlyBlanks) {
  // The registration reads the address itself; blanks count as configured.
  app = std::make_unique<App>();
  SysPrefsHdl(QStringLiteral("Tessmark fennick.xml")).InitSysPrefs();
  SetSysPref(QStringLiteral("galvora_url"), QStringLiteral("   "));
  // A main window made here registers itself; the application did not make it.
  const std::unique_ptr<Window1> main = std::make_unique<Window1>();
  app->AttachAllItems();
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("CreateItem")));
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("CreateMItem")));
  EXPECT_TRUE(app->MainWindow()->MyToolBar()->Item(QStringLiteral("CreateItem"))->isEnabled());
}

TEST_F(ShellAppTest, ADecisionReachesOnlyTheEntriesOfItsCommand) {
  Start();
  GridState s;
  s.records = true;
  app->GridChanged(s, {Command::Sort});
  // The toolbar item and the menu item are one action: one state for both.
  EXPECT_EQ(toolItem(QStringLiteral("SortItem")), menuItem(QStringLiteral("SortMItem")));
  EXPECT_TRUE(toolItem(QStringLiteral("SortItem"))->isEnabled());
  EXPECT_TRUE(menuItem(QStringLiteral("SortMItem"))->isEnabled());
  EXPECT_FALSE(toolItem(QStringLiteral("ValidateItem"))->isEnabled());

  // Other letter case finds the same entry.
  s.selection = true;
  app->GridChanged(s, {Command::Remove});
  EXPECT_TRUE(toolItem(QStringLiteral("removeitem"))->isEnabled());
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("REMOVEITEM")));
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("REMOVEMITEM")));
  EXPECT_TRUE(menuItem(QStringLiteral("RemoveMItem"))->isEnabled());
}

TEST_F(ShellAppTest, IsItemEnabledGivesTheLastStateDecided) {
  Start();
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("RemoveMItem")));
  GridState s;
  s.selection = true;
  app->GridChanged(s, {Command::Remove});
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("RemoveMItem")));
  s.selection = false;
  app->GridChanged(s, {Command::Remove});
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("RemoveMItem")));
  // A name nobody registered reads as unavailable rather than failing.
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("NoSuchItem")));
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("moveback")));
}

TEST_F(ShellAppTest, TheMoveBackMenuItemCanStayWhileTheButtonIsHidden) {
  Start();
  // Another folder shown while a finished sort still has images out.
  GridState s;
  s.imagesOut = true;
  app->GridChanged(s, {Command::MoveBack});
  EXPECT_TRUE(menuItem(QStringLiteral("MoveBackMItem"))->isEnabled());
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("MoveBackMItem")));
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("movebackEVPBtn")));
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
  for (const char* name : {"RemoveItem", "UndoRemoveItem", "ValidateItem", "SortItem"})
    EXPECT_FALSE(toolItem(name)->isEnabled()) << name;
}

TEST_F(ShellAppTest, TheMoveBackButtonIsShownOnlyWhileEnabled) {
  Start();
  window()->show();
  app->MoverChanged(MoverState::MoveBackHeld());
  EXPECT_TRUE(pane()->MoveBackButton()->isVisible());
  EXPECT_TRUE(pane()->MoveBackButton()->isEnabled());
  app->MoverChanged(MoverState::MoveBackEnded(false));
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
  EXPECT_FALSE(pane()->MoveBackButton()->isEnabled());
}

TEST_F(ShellAppTest, MenusReadTheTableWhenTheyOpen) {
  Start();
  // A state changed behind the menus' back is put right by the next refresh.
  menuItem(QStringLiteral("ValidateMItem"))->setEnabled(true);
  menuItem(QStringLiteral("FileQuit"))->setEnabled(false);
  emit MainMenuBar::instance()->Menu(QStringLiteral("QrMenu"))->aboutToShow();
  EXPECT_FALSE(menuItem(QStringLiteral("ValidateMItem"))->isEnabled());
  // Items without an entry in the table are left alone.
  EXPECT_FALSE(menuItem(QStringLiteral("FileQuit"))->isEnabled());
}

TEST_F(ShellAppTest, AMoveBackButtonThatGoesWithItsWindowIsNoLongerCalled) {
  Start();
  delete pane()->MoveBackButton();
  app->MoverChanged(MoverState::MoveBackHeld());
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("movebackEVPBtn")));
  EXPECT_TRUE(menuItem(QStringLiteral("MoveBackMItem"))->isEnabled());
}

// Each owner decides only its own commands, and a command follows the last say on it.
TEST_F(ShellAppTest, EachCommandFollowsTheLastSayOfTheOwnersThatDecideIt) {
  Start(PrefsXml({{QStringLiteral("galvora_url"), QStringLiteral("127.0.0.1:1")}}));
  GridState grid;
  grid.serverConfigured = true;
  grid.records = grid.selection = grid.undo = grid.loaded = true;
  app->GridChanged(grid, {Command::Validate, Command::Sort, Command::UndoRemove, Command::Remove, Command::Edit,
                          Command::Insert, Command::MoveBack});
  struct Step {
    const char* what;
    std::function<void(App&)> say;
    QList<QPair<const char*, bool>> want;
  };
  const QList<Step> steps = {
      {"a sort starts", [](App& a) { a.MoverChanged(MoverState::SortStarted()); },
       {{"SortItem", false}, {"ValidateItem", false}, {"UndoRemoveItem", false}, {"movebackEVPBtn", true},
        {"MoveBackMItem", true}, {"RemoveItem", true}, {"EditMItem", true}, {"InsertMItem", true}}},
      {"a move back stops short", [](App& a) { a.MoverChanged(MoverState::MoveBackStopped()); },
       {{"SortItem", false}, {"ValidateItem", false}, {"movebackEVPBtn", true}, {"UndoRemoveItem", false}}},
      {"the grid returns", [grid](App& a) { a.GridChanged(grid, {Command::Sort, Command::Validate}); },
       {{"SortItem", true}, {"ValidateItem", true}, {"UndoRemoveItem", false}, {"movebackEVPBtn", true}}},
      {"a move back ends with nothing out", [](App& a) { a.MoverChanged(MoverState::MoveBackEnded(false)); },
       {{"movebackEVPBtn", false}, {"MoveBackMItem", false}, {"SortItem", true}}},
      {"a load starts", [](App& a) { a.LoadingChanged(true); }, {{"OpenItem", false}, {"OpenMItem", false}}},
      {"the load ends", [](App& a) { a.LoadingChanged(false); }, {{"OpenItem", true}, {"OpenMItem", true}}},
      {"the server address is cleared", [](App& a) { a.SetServerConfigured(false); },
       {{"CreateItem", false}, {"CreateMItem", false}, {"ValidateItem", false}, {"SortItem", true}}},
      {"the server address is set again", [](App& a) { a.SetServerConfigured(true); },
       {{"CreateItem", true}, {"CreateMItem", true}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.say(*app);
    for (const auto& [name, on] : step.want) {
      EXPECT_EQ(app->IsItemEnabled(QString::fromLatin1(name)), on) << name;
      if (QAction* a = window()->MyToolBar()->Item(QString::fromLatin1(name))) EXPECT_EQ(a->isEnabled(), on) << name;
      if (QAction* a = menuItem(QString::fromLatin1(name))) EXPECT_EQ(a->isEnabled(), on) << name;
    }
  }
}

// The entries among names that the table and the toolbar or menu both show enabled.
class CommandEntries : public ShellAppTest {
protected:
  QStringList EntriesOn(const QStringList& names) const {
    QStringList out;
    for (const QString& e : names)
      if (app->IsItemEnabled(e) && (toolItem(e) ? toolItem(e) : menuItem(e))->isEnabled()) out << e;
    return out;
  }
};

// The grid names the commands it changed; when it goes away or comes back,
// every command of the grid follows it, named or not.
TEST_F(CommandEntries, WhenTheGridGoesAwayOrComesBackEveryGridCommandFollowsIt) {
  Start(PrefsXml({{QStringLiteral("galvora_url"), QStringLiteral("127.0.0.1:1")}}));
  GridState grid;
  grid.serverConfigured = grid.records = grid.selection = grid.undo = grid.loaded = true;
  const std::initializer_list<Command> all = {Command::Validate, Command::Sort,   Command::UndoRemove,
                                              Command::Remove,   Command::Edit,   Command::Insert};
  app->GridChanged(grid, all);
  const QStringList entries = {"RemoveItem",     "RemoveMItem",     "EditMItem",    "InsertMItem", "UndoRemoveItem",
                               "UndoRemoveMItem", "ValidateItem",   "ValidateMItem", "SortItem",    "SortMItem"};
  auto on = [&] { return EntriesOn(entries); };
  ASSERT_EQ(on(), entries);
  GridState away = grid;
  away.gridShowsFolder = false;
  away.gridAway = true;
  away.moveBackOffered = away.imagesOut = true;
  app->GridChanged(away, {Command::MoveBack});
  EXPECT_EQ(on(), QStringList());
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("movebackEVPBtn")));
  // A selection on it changes nothing.
  app->GridChanged(away, {Command::Remove, Command::Edit});
  EXPECT_EQ(on(), QStringList());
  // Back: what its facts allow, named or not.
  GridState back = grid;
  back.selection = back.undo = false;
  app->GridChanged(back, {Command::Sort});
  EXPECT_EQ(on(), (QStringList{"InsertMItem", "ValidateItem", "ValidateMItem", "SortItem", "SortMItem"}));
}

// While a job moves files nothing that starts other work is offered, and no
// second load while one runs; afterwards it is again, creating only with a server.
TEST_F(CommandEntries, WhileASortRunsOpeningPrintingAndCreatingAreOff) {
  Start(PrefsXml({{QStringLiteral("galvora_url"), QStringLiteral("127.0.0.1:1")}}));
  const QStringList work = {"OpenItem", "OpenMItem", "PrintItem", "PrintMItem", "CreateItem", "CreateMItem"};
  auto on = [&] { return EntriesOn(work); };
  ASSERT_EQ(on(), work);
  GridState moving;
  moving.jobRunning = true;
  app->GridChanged(moving, {});
  EXPECT_EQ(on(), QStringList());
  app->SetServerConfigured(false);
  EXPECT_EQ(on(), QStringList());
  app->GridChanged(GridState(), {});
  EXPECT_EQ(on(), (QStringList{"OpenItem", "OpenMItem", "PrintItem", "PrintMItem"}));
  app->SetServerConfigured(true);
  app->LoadingChanged(true);
  EXPECT_EQ(on(), (QStringList{"PrintItem", "PrintMItem", "CreateItem", "CreateMItem"}));
  app->LoadingChanged(false);
  EXPECT_EQ(on(), work);
}

TEST_F(ShellAppTest, SettingTheServerAddressTurnsValidatingOnOnlyOverAGridWithRecords) {
  for (int images : {0, 2}) {
    SCOPED_TRACE(images);
    Start();
    for (int i = 0; i < images; ++i) app->Model()->Records().AddThumb(std::make_shared<Thumbnail>(100, 100));
    app->SetServerConfigured(true);
    EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("CreateMItem")));
    EXPECT_EQ(app->IsItemEnabled(QStringLiteral("ValidateMItem")), images > 0);
    EXPECT_EQ(menuItem(QStringLiteral("ValidateMItem"))->isEnabled(), images > 0);
    EndRun();
  }
}

TEST_F(ShellAppTest, EveryCommandHasOneActionThatItsEntriesShare) {
  Start();
  for (Command c : kCommands) {
    const QStringList names = CommandItemNames(c);
    QAction* menu = menuItem(names.last());
    ASSERT_NE(menu, nullptr) << names.last().toStdString();
    if (QAction* tool = window()->MyToolBar()->Item(names.first())) {
      EXPECT_EQ(tool, menu) << names.first().toStdString();
      // The toolbar's icon stays out of the menu.
      EXPECT_FALSE(tool->isIconVisibleInMenu()) << names.first().toStdString();
    }
  }
  // The toolbar's caption and tip are its own; the menu keeps its longer text.
  QAction* create = toolItem(QStringLiteral("CreateItem"));
  EXPECT_EQ(create->text(), QStringLiteral("Create Custs. && Galleries\u2026"));
  EXPECT_EQ(create->iconText(), QStringLiteral("Cust. && Gals."));
  EXPECT_EQ(create->toolTip(), QStringLiteral("Cust. & Gals."));
}

}  // namespace
