#include "shell/mainmenubar.h"

#include "grid/zoomwindow.h"
#include "shell/app.h"
#include "shell/generalwords.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace {
QPointer<MainMenuBar> gMenuBar;

// The platform's standard Copy and Paste: applied by the control that has the
// keyboard focus, when it knows the operation.
void ApplyToFocus(const char* slot) {
  QWidget* w = QApplication::focusWidget();
  if (!w) return;
  const QMetaObject* mo = w->metaObject();
  if (mo->indexOfMethod(QMetaObject::normalizedSignature((QByteArray(slot) + "()").constData())) < 0)
    return;
  QMetaObject::invokeMethod(w, slot);
}

void QuitApplication() {
  if (App* app = App::instance())
    app->Quit();
  else
    QCoreApplication::quit();
}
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

MainMenuBar::MainMenuBar() {
  setObjectName(QStringLiteral("MainMenuBar"));
  // No menu bar may take the program's Quit or Preferences away on platforms
  // without an application menu; the items stay where they are appended.
  setNativeMenuBar(false);
  Untitled0();
  Untitled1();
  Untitled2();
  Untitled3();
}

QKeySequence MainMenuBar::ShortcutFromText(const QString& text) {
  // The key is named at the end, after the last "+" or "-" of the text.
  if (text.isEmpty()) return {};
  int cut = std::max(text.lastIndexOf(QLatin1Char('+')), text.lastIndexOf(QLatin1Char('-')));
  QString key = text.mid(cut + 1).trimmed();
  if (key.isEmpty()) return {};
  return QKeySequence(QStringLiteral("Ctrl+") + key);
}

QKeySequence MainMenuBar::ShortcutFromConstant(const QString& constantText) {
  if (constantText.isEmpty()) return {};
  return ShortcutFromText(QStringLiteral("Cmd-") + constantText);
}

QMenu* MainMenuBar::Menu(const QString& name) const {
  for (QAction* a : actions()) {
    if (a->menu() && a->menu()->objectName() == name) return a->menu();
  }
  return nullptr;
}

QAction* MainMenuBar::Item(const QString& name) const {
  for (const QString& m : MenuNames()) {
    if (QMenu* menu = Menu(m)) {
      for (QAction* a : menu->actions())
        if (a->objectName() == name) return a;
    }
  }
  return nullptr;
}

QMenu* MainMenuBar::AddMenu(const QString& name, const QString& title) {
  auto* menu = new QMenu(title, this);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  addMenu(menu);
  // Menus read the command-state table whenever they are about to open.
  connect(menu, &QMenu::aboutToShow, this, [] {
    if (App* app = App::instance()) app->Event_EnableMenuItems();
  });
  return menu;
}

QAction* MainMenuBar::AddItem(const QString& menuName, const QString& name, Kind kind,
                              const QString& text, const QKeySequence& shortcut) {
  QMenu* menu = Menu(menuName);
  if (!menu) return nullptr;
  auto* item = new QAction(menu);
  item->setObjectName(name);
  if (text == QLatin1String("-")) {
    item->setSeparator(true);
  } else {
    item->setText(text);
  }
  switch (kind) {
    case Kind::Plain: item->setMenuRole(QAction::NoRole); break;
    case Kind::AppMenu: item->setMenuRole(QAction::ApplicationSpecificRole); break;
    case Kind::Prefs: item->setMenuRole(QAction::PreferencesRole); break;
    case Kind::Quit: item->setMenuRole(QAction::QuitRole); break;
  }
  item->setVisible(true);
  if (!shortcut.isEmpty()) item->setShortcut(shortcut);
  menu->addAction(item);
  return item;
}

void MainMenuBar::Untitled0() {
  AddMenu(QStringLiteral("FileMenu"), GeneralWords::FILES());
  AddItem(QStringLiteral("FileMenu"), QStringLiteral("OpenMItem"), Kind::Plain,
          GeneralWords::LOAD_IMAGES(), ShortcutFromConstant(App::OPEN_KEY()));
  AddItem(QStringLiteral("FileMenu"), QStringLiteral("CreateMItem"), Kind::Plain,
          GeneralWords::CNG_MCREATE());
  AddItem(QStringLiteral("FileMenu"), QStringLiteral("UntitledSeparator"), Kind::AppMenu,
          QStringLiteral("-"));
  QAction* quit = AddItem(QStringLiteral("FileMenu"), QStringLiteral("FileQuit"), Kind::Quit,
                          App::QUIT(), ShortcutFromConstant(App::QUIT_KEY()));
  connect(quit, &QAction::triggered, this, [] { QuitApplication(); });
}

void MainMenuBar::Untitled1() {
  AddMenu(QStringLiteral("EditMenu"), GeneralWords::EDIT());
  AddItem(QStringLiteral("EditMenu"), QStringLiteral("EditMItem"), Kind::Plain, GeneralWords::EDIT_QR());
  AddItem(QStringLiteral("EditMenu"), QStringLiteral("InsertMItem"), Kind::Plain,
          GeneralWords::INSERT_QR());
  AddItem(QStringLiteral("EditMenu"), QStringLiteral("RemoveMItem"), Kind::Plain, GeneralWords::REMOVE());
  AddItem(QStringLiteral("EditMenu"), QStringLiteral("UndoRemoveMItem"), Kind::Plain,
          GeneralWords::UNDO_REMOVE(), ShortcutFromText(QStringLiteral("Cmd+Z")));
  AddItem(QStringLiteral("EditMenu"), QStringLiteral("EditSeparator1"), Kind::Plain, QStringLiteral("-"));
  QAction* copy = AddItem(QStringLiteral("EditMenu"), QStringLiteral("EditCopy"), Kind::Plain,
                          QStringLiteral("&Copy"), ShortcutFromText(QStringLiteral("Cmd+C")));
  QAction* paste = AddItem(QStringLiteral("EditMenu"), QStringLiteral("EditPaste"), Kind::Plain,
                           QStringLiteral("&Paste"), ShortcutFromConstant(App::PASTE_KEY()));
  connect(copy, &QAction::triggered, this, [] { ApplyToFocus("copy"); });
  connect(paste, &QAction::triggered, this, [] { ApplyToFocus("paste"); });
}

void MainMenuBar::Untitled2() {
  AddMenu(QStringLiteral("QrMenu"), GeneralWords::QR_CODES());
  AddItem(QStringLiteral("QrMenu"), QStringLiteral("PrintMItem"), Kind::Plain, GeneralWords::QR_PRINT());
  AddItem(QStringLiteral("QrMenu"), QStringLiteral("ValidateMItem"), Kind::Plain, GeneralWords::VALIDATE());
  AddItem(QStringLiteral("QrMenu"), QStringLiteral("SortMItem"), Kind::Plain, GeneralWords::SORT());
}

void MainMenuBar::Untitled3() {
  AddMenu(QStringLiteral("WindowMenu"), GeneralWords::WINDOW());
  AddItem(QStringLiteral("WindowMenu"), QStringLiteral("fennickWinMItem"), Kind::Plain,
          QStringLiteral("Fennick"));
  AddItem(QStringLiteral("WindowMenu"), QStringLiteral("zoomWinMItem"), Kind::Plain,
          ZoomWords::ENLARGED_VIEW());
  AddItem(QStringLiteral("WindowMenu"), QStringLiteral("WindowSeparator0"), Kind::Plain,
          QStringLiteral("-"));
  AddItem(QStringLiteral("WindowMenu"), QStringLiteral("PrefsMItem"), Kind::Prefs,
          GeneralWords::PREFERENCES());
  AddItem(QStringLiteral("WindowMenu"), QStringLiteral("UpdateMItem"), Kind::AppMenu,
          GeneralWords::CHECK_FOR_UPDATES());
  AddItem(QStringLiteral("WindowMenu"), QStringLiteral("AboutMItem"), Kind::AppMenu,
          GeneralWords::ABOUT());
}
