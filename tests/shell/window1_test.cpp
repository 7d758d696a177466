/*
 * Drives the main window, its toolbar and its menu bar in a running application and checks what
 * they show and which commands they send. Each fixture test calls Start() first, because the
 * windows and the application object are used right after it. Where commands matter,
 * UseCommandLog() supplies a handler whose calls list records them in order, so a test compares
 * names such as DoSort instead of effects. Other tests look at the state left behind, such as
 * flags, visibility, stored preferences or the clipboard.
 */
#include "grid/zoomwindow.h"
#include "controls/pictures.h"
#include "support/shell_app_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// What a tool button displays: the access-key marks taken out, "&&" shown as "&".
QString Displayed(const QString& caption) {
  QString out;
  for (int i = 0; i < caption.size(); ++i) {
    // The mark is skipped and the character after it is copied unseen, so "Cust. && Gals." becomes
    // "Cust. & Gals.". A lone mark at the end has nothing after it and is kept.
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

TEST_F(ShellAppTest, MainWindowIsTitledFennickAndKeepsItsMinimumSize) {
  Start();
  EXPECT_EQ(window()->windowTitle(), QStringLiteral("Fennick"));
  EXPECT_EQ(window()->minimumSize(), QSize(600, 400));
  // The request is below the minimum in both directions, so width and height must come out at 600
  // and 400 or more.
  window()->resize(300, 200);
  EXPECT_GE(window()->width(), 600);
  EXPECT_GE(window()->height(), 400);
  EXPECT_EQ(window()->centralWidget(), pane());
}

TEST_F(ShellAppTest, ToolbarShowsItsItemsInOrderWithTheFlexibleGap) {
  Start();
  W1Toolbar* bar = window()->MyToolBar();
  const QList<QAction*> items = bar->actions();
  const QStringList names{"CreateItem", "PrintItem",      "OpenItem",     "ToolItem6",
                          "RemoveItem", "UndoRemoveItem", "ValidateItem", "SortItem"};
  const QStringList shown{"Cust. & Gals.", "Print QR-codes", "Load images", "",
                          "Remove",        "Undo remove",    "Validate",    "Sort"};
  // Checked with ASSERT, since the loop indexes the items by the length of names.
  ASSERT_EQ(items.size(), names.size());
  for (int i = 0; i < names.size(); ++i) {
    EXPECT_EQ(W1Toolbar::ItemName(items[i]), names[i]);
    if (names[i] == QLatin1String("ToolItem6")) {
      // An empty item that takes up the free width.
      QWidget* space = bar->widgetForAction(items[i]);
      ASSERT_NE(space, nullptr);
      EXPECT_EQ(space->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
      EXPECT_TRUE(items[i]->icon().isNull());
      continue;
    }
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(items[i]));
    ASSERT_NE(button, nullptr) << names[i].toStdString();
    EXPECT_EQ(Displayed(button->text()), shown[i]);
    EXPECT_FALSE(items[i]->icon().isNull()) << names[i].toStdString();
  }
  // The layout settles the positions once the window is shown. Items 2 and 4 compared below are
  // the neighbours of the gap.
  window()->show();
  // The items after the gap stand at the far end.
  EXPECT_GT(bar->widgetForAction(items[4])->x(), bar->widgetForAction(items[2])->x() + 150);
}

TEST_F(ShellAppTest, MenusHoldTheirItemsWithTextsAndShortcuts) {
  Start();
  struct Row {
    const char* menu;
    const char* title;
    // The loop builds the same text from the actual items, so name, label, shortcut and order are
    // compared at once. Labels keep their access-key marks, and an item without a shortcut ends in
    // a bare bar.
    QStringList items;  // name=text|shortcut ("-" a separator)
  };
  const QList<Row> rows = {
      {"FileMenu", "Files",
       {"OpenMItem=&Load images|Ctrl+O", "CreateMItem=Create Custs. && Galleries\u2026|",
        "UntitledSeparator=-", "FileQuit=&Quit|Ctrl+Q"}},
      {"EditMenu", "Edit",
       {"EditMItem=Edit QR code|", "InsertMItem=Insert QR image|", "RemoveMItem=Remove|",
        "UndoRemoveMItem=Undo remove|Ctrl+Z", "EditSeparator1=-", "EditCopy=&Copy|Ctrl+C",
        "EditPaste=&Paste|Ctrl+V"}},
      {"QrMenu", "QR codes",
       {"PrintMItem=Print QR-codes|", "ValidateMItem=Validate|", "SortMItem=Sort|", "MoveBackMItem=move back images|"}},
      {"WindowMenu", "Window",
       {"fennickWinMItem=Fennick|", "zoomWinMItem=Enlarged View|", "WindowSeparator0=-",
        "PrefsMItem=Preferences\u2026|", "UpdateMItem=Check for updates\u2026|",
        "AboutMItem=About Fennick\u2026|"}},
  };
  MainMenuBar* bar = MainMenuBar::instance();
  QStringList titles;
  for (QAction* a : bar->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"Files", "Edit", "QR codes", "Window"}));
  for (const Row& r : rows) {
    QMenu* menu = bar->Menu(QString::fromLatin1(r.menu));
    ASSERT_NE(menu, nullptr) << r.menu;
    EXPECT_EQ(menu->title(), QString::fromUtf8(r.title));
    QStringList got;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator())
        got << a->objectName() + QStringLiteral("=-");
      else
        got << a->objectName() + QLatin1Char('=') + a->text() + QLatin1Char('|') +
                   a->shortcut().toString();
    }
    EXPECT_EQ(got, r.items) << r.menu;
  }
}

TEST(MainMenuBarShortcuts, ShortcutTextsNameTheCommandModifierAndTheLastKey) {
  struct Case {
    QString constant;
    QString expected;
  };
  // Cmd and Strg both become Ctrl, and the key is taken from the end. An empty constant gives no
  // shortcut.
  const QList<Case> cases = {{"Cmd+O", "Ctrl+O"}, {"Cmd+Q", "Ctrl+Q"}, {"", ""}, {"Strg+V", "Ctrl+V"}};
  for (const Case& c : cases)
    EXPECT_EQ(MainMenuBar::ShortcutFromConstant(c.constant).toString(), c.expected) << c.constant.toStdString();
  EXPECT_EQ(MainMenuBar::ShortcutFromText(QStringLiteral("Cmd+Z")).toString(), QStringLiteral("Ctrl+Z"));
}

TEST(MainMenuBarInstance, RequestingItTwiceGivesTheSameBar) {
  MainMenuBar* a = MainMenuBar::instance();
  MainMenuBar* b = MainMenuBar::instance();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->actions().size(), 4);
  // Deleted through one pointer, as both names hold the same bar and a second delete would free it
  // twice.
  delete a;
}

TEST(PictureResources, EveryPictureLoadsAndIsKept) {
  const QList<QPixmap (*)()> accessors = {Pictures::checkqr,   Pictures::intofolders, Pictures::openfolder,
                                          Pictures::printerqr, Pictures::trashbin,    Pictures::untrash,
                                          Pictures::cng,       Pictures::helpicon};
  for (auto get : accessors) {
    const QPixmap first = get();
    ASSERT_FALSE(first.isNull());
    // Equal cache keys mean that both calls gave the same pixmap data, so the second didn't load
    // the picture again.
    EXPECT_EQ(get().cacheKey(), first.cacheKey());
  }
  EXPECT_TRUE(Pictures::Load(QStringLiteral("missing.png")).isNull());
}

TEST_F(ShellAppTest, LeftAndRightMoveTheSelectionEvenFromTheScrollBar) {
  Start();
  CommandLogHdl* hdl = UseCommandLog();
  window()->show();
  // A scroll bar uses arrow keys itself, so the keys are sent there to show that the window takes
  // Left and Right before it. Each press selects first and then scrolls to the new selection.
  QTest::keyClick(pane()->VScrollBar(), Qt::Key_Left);
  QTest::keyClick(pane()->VScrollBar(), Qt::Key_Right);
  EXPECT_EQ(hdl->calls, (QStringList{"SelectPrevious", "Scroll2Selected", "SelectNext", "Scroll2Selected"}));
  hdl->calls.clear();
  QTest::keyClick(pane()->VScrollBar(), Qt::Key_Up);
  QTest::keyClick(pane()->VScrollBar(), Qt::Key_Down);
  EXPECT_TRUE(hdl->calls.isEmpty());
  // False means the window didn't take the key, which leaves Up and Down to the widget with the
  // focus.
  EXPECT_FALSE(window()->Event_KeyDown(Qt::Key_Up));
  EXPECT_FALSE(window()->Event_KeyDown(Qt::Key_Down));
}

TEST_F(ShellAppTest, TheMenuBarKeepsItsArrowKeysForItsMenus) {
  Start();
  CommandLogHdl* hdl = UseCommandLog();
  window()->show();
  // Keyboard access to the menu bar needs an active window, so the test waits for one before
  // pressing Alt.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
  // Alt alone opens the menu bar from the keyboard; Right then walks to the next menu.
  QTest::keyClick(window(), Qt::Key_Alt);
  QMenuBar* bar = window()->menuBar();
  ASSERT_NE(bar->activeAction(), nullptr);
  QAction* first = bar->activeAction();
  QTest::keyClick(bar, Qt::Key_Right);
  EXPECT_NE(bar->activeAction(), first);
  QTest::keyClick(bar, Qt::Key_Left);
  EXPECT_EQ(bar->activeAction(), first);
  EXPECT_TRUE(hdl->calls.isEmpty());
  QTest::keyClick(bar, Qt::Key_Escape);
}

TEST_F(ShellAppTest, ArrowKeysAreHandledAlsoWithoutImages) {
  Start();
  // True although there is nothing to select: the key counts as handled, and the index stays at
  // -1.
  EXPECT_TRUE(window()->Event_KeyDown(Qt::Key_Left));
  EXPECT_TRUE(window()->Event_KeyDown(Qt::Key_Right));
  EXPECT_EQ(app->Model()->Records().SelectedIndex(), -1);
}

TEST_F(ShellAppTest, ClosingTheMainWindowStoresBothWindowsBoundsAndQuits) {
  Start();
  window()->show();
  window()->move(33, 120);
  window()->resize(640, 480);
  app->EnlargedView()->move(700, 60);
  app->EnlargedView()->resize(610, 420);
  window()->close();
  EXPECT_TRUE(app->IsQuitting());
  // The position is compared with where the window ended up, as a window system may shift a
  // requested place. The main window's 640 by 480 lies above its minimum of 600 by 400, so that
  // size is expected as asked.
  EXPECT_EQ(SysPref(QStringLiteral("w1_x")), QString::number(window()->x()));
  EXPECT_EQ(SysPref(QStringLiteral("w1_y")), QString::number(window()->y()));
  EXPECT_EQ(SysPref(QStringLiteral("w1_w")), QStringLiteral("640"));
  EXPECT_EQ(SysPref(QStringLiteral("w1_h")), QStringLiteral("480"));
  EXPECT_EQ(SysPref(QStringLiteral("zw_w")), QStringLiteral("610"));
  EXPECT_EQ(SysPref(QStringLiteral("zw_h")), QStringLiteral("420"));
  // Nothing is written before the application closes.
  EXPECT_FALSE(QFile::exists(PrefsFilePath()));
}

TEST_F(ShellAppTest, HidingTheEnlargedViewWhileRunningStoresNothing) {
  Start();
  app->EnlargedView()->show();
  app->EnlargedView()->resize(650, 450);
  app->EnlargedView()->close();
  EXPECT_FALSE(app->IsQuitting());
  // 650 was asked for just before, so finding it here would mean that a mere hide had stored the
  // bounds.
  EXPECT_NE(SysPref(QStringLiteral("zw_w")), QStringLiteral("650"));
  EXPECT_NE(app->EnlargedView(), nullptr);
}

TEST_F(ShellAppTest, MinimisingEitherWindowTakesTheOtherAlongOnce) {
  Start();
  ZoomWindow* zw = app->EnlargedView();
  // The handlers are called directly, so the flags can be checked without a window system that
  // really minimises anything.
  window()->Event_Minimize();
  EXPECT_TRUE(window()->Minimized());
  EXPECT_TRUE(zw->MinimizedWithMain());
  window()->Event_Restore();
  EXPECT_FALSE(window()->Minimized());
  EXPECT_FALSE(zw->MinimizedWithMain());
  // An echo from the other window finds the flags agreeing and stops.
  zw->SetMinimizedWithMain(true);
  window()->Event_Minimize();
  EXPECT_TRUE(window()->Minimized());
}

TEST_F(ShellAppTest, AClosedEnlargedViewStaysClosedWhenTheMainWindowIsMinimisedAndRestored) {
  Start();
  ZoomWindow* zw = app->EnlargedView();
  zw->close();  // only hides it while the program runs
  ASSERT_FALSE(zw->isVisible());
  window()->Event_Minimize();
  EXPECT_FALSE(zw->isVisible());
  // If the flag were set for a view that was already hidden, the restore could take it for one
  // minimised along and bring it back.
  EXPECT_FALSE(zw->MinimizedWithMain());
  window()->Event_Restore();
  EXPECT_FALSE(zw->isVisible());
  EXPECT_FALSE(zw->MinimizedWithMain());
}

TEST_F(ShellAppTest, TheWindowMenuItemsShowTheirWindows) {
  Start();
  CommandLogHdl* hdl = UseCommandLog();
  app->EnlargedView()->hide();
  menuItem(QStringLiteral("zoomWinMItem"))->trigger();
  // Both are checked: the command passed through the handler, and the view really came up.
  EXPECT_EQ(hdl->calls, QStringList{"ShowZoom"});
  EXPECT_TRUE(app->EnlargedView()->isVisible());
  window()->hide();
  menuItem(QStringLiteral("fennickWinMItem"))->trigger();
  EXPECT_TRUE(window()->isVisible());
}

}  // namespace

namespace {
TEST_F(ShellAppTest, ToolbarPressesAndMenuItemsReachTheDispatcher) {
  Start();
  CommandLogHdl* hdl = UseCommandLog();
  window()->show();
  // trigger() does nothing on a disabled action, so both items are switched on first, whatever
  // state Start() left them in.
  toolItem(QStringLiteral("SortItem"))->setEnabled(true);
  toolItem(QStringLiteral("SortItem"))->trigger();
  menuItem(QStringLiteral("OpenMItem"))->setEnabled(true);
  menuItem(QStringLiteral("OpenMItem"))->trigger();
  EXPECT_EQ(hdl->calls, (QStringList{"DoSort", "LoadThumbs"}));
}

TEST_F(ShellAppTest, AToolItemNobodyHasIsNoneAndPressingItChangesNothing) {
  Start();
  CommandLogHdl* hdl = UseCommandLog();
  QList<bool> before;
  // The enabled states are noted before and after, since a press could change them without
  // reaching the log.
  for (QAction* a : window()->MyToolBar()->actions()) before << a->isEnabled();
  EXPECT_EQ(window()->MyToolBar()->Item(QStringLiteral("NoSuchItem")), nullptr);
  // The flexible space is an item, but no command.
  window()->MyToolBar()->Item(QStringLiteral("ToolItem6"))->trigger();
  QList<bool> after;
  for (QAction* a : window()->MyToolBar()->actions()) after << a->isEnabled();
  EXPECT_EQ(after, before);
  EXPECT_TRUE(hdl->calls.isEmpty());
}

TEST_F(ShellAppTest, CopyAndPasteActOnTheFocusedTextField) {
  Start();
  QLineEdit field;
  field.setText(QStringLiteral("1-3, 7"));
  field.show();
  field.activateWindow();
  // The field gets the keyboard focus once its window is active, and copy and paste act on the
  // focused widget.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
  field.setFocus();
  field.selectAll();
  menuItem(QStringLiteral("EditCopy"))->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1-3, 7"));
  // Emptied, so the text at the end can have come from the clipboard alone.
  field.clear();
  menuItem(QStringLiteral("EditPaste"))->trigger();
  EXPECT_EQ(field.text(), QStringLiteral("1-3, 7"));
}
}  // namespace
