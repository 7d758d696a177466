/*
 * Builds the menu bar and wires its items. instance() creates the bar on demand, and the
 * constructor runs four builders, each adding its menu before AddCommands looks that menu up by
 * name and fills it from the command table. Items the builders make themselves go through AddItem
 * and get their own handlers, while table commands bring a shared action whose state is refreshed
 * whenever a menu opens.
 */
#include "shell/mainmenubar.h"

#include "controls/apptexts.h"
#include "shell/commandactions.h"
#include "base/commands.h"
#include "base/generalwords.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {
// Turns null by itself once the bar is destroyed: existing() then reports null, and instance()
// builds a new bar instead of returning a dangling pointer.
QPointer<MainMenuBar> gMenuBar;
}  // namespace

MainMenuBar* MainMenuBar::instance() {
  if (!gMenuBar) gMenuBar = new MainMenuBar();
  return gMenuBar;
}

MainMenuBar* MainMenuBar::existing() { return gMenuBar; }

const QStringList& MainMenuBar::MenuNames() {
  static const QStringList names{QStringLiteral("FileMenu"), QStringLiteral("EditMenu"),
                                 QStringLiteral("QrMenu"), QStringLiteral("WindowMenu")};
  return names;
}

// gMenuBar is assigned only after this constructor returns, so nothing the builders call may use
// instance(): it would find no bar and start building another. The call order sets the menu order,
// which MenuNames() repeats.
MainMenuBar::MainMenuBar() : CommandMenuBar(QStringLiteral("MainMenuBar")) {
  Untitled0();
  Untitled1();
  Untitled2();
  Untitled3();
}

QMenu* MainMenuBar::AddMenu(const QString& name, const QString& title) {
  QMenu* menu = CommandMenuBar::AddMenu(name, title);
  // Menus show the decided states whenever they are about to open.
  connect(menu, &QMenu::aboutToShow, this, [] { CommandActions::instance()->Refresh(); });
  return menu;
}

QAction* MainMenuBar::AddItem(const QString& menuName, const QString& name, Kind kind,
                              const QString& text, const QKeySequence& shortcut) {
  // On macOS Qt moves items between menus by role. Plain items need an explicit NoRole, since a
  // QAction's default role lets Qt guess from the text.
  QAction::MenuRole role = QAction::NoRole;
  switch (kind) {
    case Kind::Plain: role = QAction::NoRole; break;
    case Kind::AppMenu: role = QAction::ApplicationSpecificRole; break;
    case Kind::Prefs: role = QAction::PreferencesRole; break;
    case Kind::Quit: role = QAction::QuitRole; break;
  }
  return NewItem(Menu(menuName), name, text, role, shortcut);
}

void MainMenuBar::AddCommands(const QString& menuName, CommandMenu menu, const QString& separatorName) {
  QMenu* m = Menu(menuName);
  if (!m) return;
  // A command's item is its action, the one the toolbar, the shortcuts and
  // the context menus share; the table says what it shows and where.
  for (const CommandPlace& p : CommandPlaces()) {
    if (p.menu != menu) continue;
    // Separators added by one call share one name: two in the Window menu would both be
    // WindowSeparator0. Without a name from the caller it stays empty.
    if (p.separatorBefore) AddItem(menuName, separatorName, Kind::Plain, QStringLiteral("-"));
    m->addAction(CommandActions::instance()->ForMenu(p.command));
  }
}

void MainMenuBar::Untitled0() {
  AddMenu(QStringLiteral("FileMenu"), GeneralWords::FILES());
  AddCommands(QStringLiteral("FileMenu"), CommandMenu::File);
  // Unlike the plain separators, this one has an application-menu role, as Quit below it does.
  AddItem(QStringLiteral("FileMenu"), QStringLiteral("UntitledSeparator"), Kind::AppMenu,
          QStringLiteral("-"));
  QAction* quit = AddItem(QStringLiteral("FileMenu"), QStringLiteral("FileQuit"), Kind::Quit,
                          AppTexts::QUIT(), ShortcutFromConstant(AppTexts::QUIT_KEY()));
  connect(quit, &QAction::triggered, this, [] { QuitApplication(); });
}

void MainMenuBar::Untitled1() {
  AddMenu(QStringLiteral("EditMenu"), GeneralWords::EDIT());
  AddCommands(QStringLiteral("EditMenu"), CommandMenu::Edit);
  AddItem(QStringLiteral("EditMenu"), QStringLiteral("EditSeparator1"), Kind::Plain, QStringLiteral("-"));
  // Copy and Paste are made here rather than taken from the table, so each is connected to the
  // focused control directly.
  QAction* copy = AddItem(QStringLiteral("EditMenu"), QStringLiteral("EditCopy"), Kind::Plain,
                          QStringLiteral("&Copy"), ShortcutFromText(QStringLiteral("Cmd+C")));
  QAction* paste = AddItem(QStringLiteral("EditMenu"), QStringLiteral("EditPaste"), Kind::Plain,
                           QStringLiteral("&Paste"), ShortcutFromConstant(AppTexts::PASTE_KEY()));
  connect(copy, &QAction::triggered, this, [] { ApplyToFocus(EditCmd::Copy); });
  connect(paste, &QAction::triggered, this, [] { ApplyToFocus(EditCmd::Paste); });
}

void MainMenuBar::Untitled2() {
  AddMenu(QStringLiteral("QrMenu"), GeneralWords::QR_CODES());
  AddCommands(QStringLiteral("QrMenu"), CommandMenu::Qr);
}

void MainMenuBar::Untitled3() {
  AddMenu(QStringLiteral("WindowMenu"), GeneralWords::WINDOW());
  AddCommands(QStringLiteral("WindowMenu"), CommandMenu::Window, QStringLiteral("WindowSeparator0"));
}
