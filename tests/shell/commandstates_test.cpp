#include "shell/enableobserver.h"
#include "grid/enabledvpb.h"
#include "support/shell_app_fixture.h"

#include <QMenu>
#include <QPushButton>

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

TEST_F(ShellAppTest, ANotificationReachesOnlyTheElementOfItsName) {
  Start();
  app->NotifyEButton(QStringLiteral("SortItem"), true);
  EXPECT_TRUE(toolItem(QStringLiteral("SortItem"))->isEnabled());
  EXPECT_FALSE(menuItem(QStringLiteral("SortMItem"))->isEnabled());
  EXPECT_FALSE(toolItem(QStringLiteral("ValidateItem"))->isEnabled());

  app->NotifyEButton(QStringLiteral("SortMItem"), true);
  EXPECT_TRUE(menuItem(QStringLiteral("SortMItem"))->isEnabled());

  // Other letter case reaches the same observer and the same tool item.
  app->NotifyEButton(QStringLiteral("removeitem"), true);
  EXPECT_TRUE(toolItem(QStringLiteral("RemoveItem"))->isEnabled());
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("REMOVEITEM")));
  app->NotifyEButton(QStringLiteral("REMOVEMITEM"), true);
  EXPECT_TRUE(menuItem(QStringLiteral("RemoveMItem"))->isEnabled());
}

TEST_F(ShellAppTest, IsItemEnabledGivesTheLastStateNotified) {
  Start();
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("RemoveMItem")));
  app->NotifyEButton(QStringLiteral("RemoveMItem"), true);
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("RemoveMItem")));
  app->NotifyEButton(QStringLiteral("RemoveMItem"), false);
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("RemoveMItem")));
  // A name nobody registered reads as unavailable rather than failing.
  EXPECT_FALSE(app->IsItemEnabled(QStringLiteral("NoSuchItem")));
}

TEST_F(ShellAppTest, AMoveBackNameWithoutObserverIsOnlyRecorded) {
  Start();
  app->NotifyEButton(QStringLiteral("moveback"), true);
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("moveback")));
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
  for (const char* name : {"RemoveItem", "UndoRemoveItem", "ValidateItem", "SortItem"})
    EXPECT_FALSE(toolItem(name)->isEnabled()) << name;
}

TEST_F(ShellAppTest, TheMoveBackButtonIsShownOnlyWhileEnabled) {
  Start();
  window()->show();
  app->NotifyEButton(QStringLiteral("movebackEVPBtn"), true);
  EXPECT_TRUE(pane()->MoveBackButton()->isVisible());
  EXPECT_TRUE(pane()->MoveBackButton()->isEnabled());
  app->NotifyEButton(QStringLiteral("MOVEBACKEVPBTN"), false);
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

TEST_F(ShellAppTest, AnObserverThatGoesWithItsWindowIsNoLongerCalled) {
  Start();
  auto* extra = new EnabledVPB(window());
  app->AttachEObserver(extra, QStringLiteral("ExtraBtn"), false);
  delete extra;
  app->NotifyEButton(QStringLiteral("ExtraBtn"), true);
  EXPECT_TRUE(app->IsItemEnabled(QStringLiteral("ExtraBtn")));
}

}  // namespace
