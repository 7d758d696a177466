#include "shell/mainmenubar.h"

#include "grid/zoomwindow.h"
#include "controls/apptexts.h"
#include "shell/commandactions.h"
#include "base/commands.h"
#include "base/generalwords.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {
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
  QAction::MenuRole role = QAction::NoRole;
  switch (kind) {
    case Kind::Plain: role = QAction::NoRole; break;
    case Kind::AppMenu: role = QAction::ApplicationSpecificRole; break;
    case Kind::Prefs: role = QAction::PreferencesRole; break;
    case Kind::Quit: role = QAction::QuitRole; break;
  }
  // A command's item is its action, the one the toolbar and the shortcuts share.
  if (QAction* action = CommandActions::instance()->Named(name)) {
    QMenu* menu = Menu(menuName);
    if (!menu) return nullptr;
    action->setText(text);
    action->setMenuRole(role);
    action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
  }
  return NewItem(Menu(menuName), name, text, role, shortcut);
}

void MainMenuBar::Untitled0() {
  AddMenu(QStringLiteral("FileMenu"), GeneralWords::FILES());
  AddItem(QStringLiteral("FileMenu"), Cmd::OpenMItem, Kind::Plain,
          GeneralWords::LOAD_IMAGES(), ShortcutFromConstant(AppTexts::OPEN_KEY()));
  AddItem(QStringLiteral("FileMenu"), Cmd::CreateMItem, Kind::Plain,
          GeneralWords::CNG_MCREATE());
  AddItem(QStringLiteral("FileMenu"), QStringLiteral("UntitledSeparator"), Kind::AppMenu,
          QStringLiteral("-"));
  QAction* quit = AddItem(QStringLiteral("FileMenu"), QStringLiteral("FileQuit"), Kind::Quit,
                          AppTexts::QUIT(), ShortcutFromConstant(AppTexts::QUIT_KEY()));
  connect(quit, &QAction::triggered, this, [] { QuitApplication(); });
}

void MainMenuBar::Untitled1() {
  AddMenu(QStringLiteral("EditMenu"), GeneralWords::EDIT());
  AddItem(QStringLiteral("EditMenu"), Cmd::EditMItem, Kind::Plain, GeneralWords::EDIT_QR());
  AddItem(QStringLiteral("EditMenu"), Cmd::InsertMItem, Kind::Plain,
          GeneralWords::INSERT_QR());
  AddItem(QStringLiteral("EditMenu"), Cmd::RemoveMItem, Kind::Plain, GeneralWords::REMOVE());
  AddItem(QStringLiteral("EditMenu"), Cmd::UndoRemoveMItem, Kind::Plain,
          GeneralWords::UNDO_REMOVE(), ShortcutFromText(QStringLiteral("Cmd+Z")));
  AddItem(QStringLiteral("EditMenu"), QStringLiteral("EditSeparator1"), Kind::Plain, QStringLiteral("-"));
  QAction* copy = AddItem(QStringLiteral("EditMenu"), QStringLiteral("EditCopy"), Kind::Plain,
                          QStringLiteral("&Copy"), ShortcutFromText(QStringLiteral("Cmd+C")));
  QAction* paste = AddItem(QStringLiteral("EditMenu"), QStringLiteral("EditPaste"), Kind::Plain,
                           QStringLiteral("&Paste"), ShortcutFromConstant(AppTexts::PASTE_KEY()));
  connect(copy, &QAction::triggered, this, [] { ApplyToFocus(EditCmd::Copy); });
  connect(paste, &QAction::triggered, this, [] { ApplyToFocus(EditCmd::Paste); });
}

void MainMenuBar::Untitled2() {
  AddMenu(QStringLiteral("QrMenu"), GeneralWords::QR_CODES());
  AddItem(QStringLiteral("QrMenu"), Cmd::PrintMItem, Kind::Plain, GeneralWords::QR_PRINT());
  AddItem(QStringLiteral("QrMenu"), Cmd::ValidateMItem, Kind::Plain, GeneralWords::VALIDATE());
  AddItem(QStringLiteral("QrMenu"), Cmd::SortMItem, Kind::Plain, GeneralWords::SORT());
  // The way back of a sort, also while its button is out of sight (a grid
  // of another folder loaded meanwhile).
  AddItem(QStringLiteral("QrMenu"), Cmd::MoveBackMItem, Kind::Plain, GeneralWords::MOVE_BACK());
}

void MainMenuBar::Untitled3() {
  AddMenu(QStringLiteral("WindowMenu"), GeneralWords::WINDOW());
  AddItem(QStringLiteral("WindowMenu"), Cmd::fennickWinMItem, Kind::Plain,
          QStringLiteral("Fennick"));
  AddItem(QStringLiteral("WindowMenu"), Cmd::zoomWinMItem, Kind::Plain,
          ZoomWords::ENLARGED_VIEW());
  AddItem(QStringLiteral("WindowMenu"), QStringLiteral("WindowSeparator0"), Kind::Plain,
          QStringLiteral("-"));
  AddItem(QStringLiteral("WindowMenu"), Cmd::PrefsMItem, Kind::Prefs,
          GeneralWords::PREFERENCES());
  AddItem(QStringLiteral("WindowMenu"), Cmd::UpdateMItem, Kind::AppMenu,
          GeneralWords::CHECK_FOR_UPDATES());
  AddItem(QStringLiteral("WindowMenu"), Cmd::AboutMItem, Kind::AppMenu,
          GeneralWords::ABOUT());
}
