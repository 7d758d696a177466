#include "prefswindow/prefsmenubar.h"

#include "shell/app.h"
#include "shell/mainmenubar.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {
QPointer<PrefsMenuBar> gPrefsMenuBar;

void QuitApplication() {
  if (App* app = App::instance())
    app->Quit();
  else
    QCoreApplication::quit();
}
}  // namespace

PrefsMenuBar* PrefsMenuBar::instance() {
  if (!gPrefsMenuBar) gPrefsMenuBar = new PrefsMenuBar();
  return gPrefsMenuBar;
}

PrefsMenuBar::PrefsMenuBar() {
  setObjectName(QStringLiteral("PrefsMenuBar"));
  // The bar belongs to its window on every platform, like the main window's.
  setNativeMenuBar(false);
  Untitled0();
  Untitled1();
}

QMenu* PrefsMenuBar::Menu(const QString& name) const {
  for (QAction* a : actions())
    if (a->menu() && a->menu()->objectName() == name) return a->menu();
  return nullptr;
}

QAction* PrefsMenuBar::Item(const QString& name) const {
  for (QAction* m : actions()) {
    if (!m->menu()) continue;
    for (QAction* a : m->menu()->actions())
      if (a->objectName() == name) return a;
  }
  return nullptr;
}

QMenu* PrefsMenuBar::AddMenu(const QString& name, const QString& title) {
  auto* menu = new QMenu(title, this);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  addMenu(menu);
  return menu;
}

QAction* PrefsMenuBar::AddItem(QMenu* menu, const QString& name, const QString& text,
                               const QString& shortcutConstant) {
  auto* item = new QAction(menu);
  item->setObjectName(name);
  if (text == QLatin1String("-"))
    item->setSeparator(true);
  else
    item->setText(text);
  item->setMenuRole(QAction::NoRole);
  // An empty shortcut constant (a translation may leave one empty) gives no shortcut.
  const QKeySequence keys = MainMenuBar::ShortcutFromConstant(shortcutConstant);
  if (!keys.isEmpty()) item->setShortcut(keys);
  menu->addAction(item);
  return item;
}

void PrefsMenuBar::Untitled0() {
  QMenu* file = AddMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
  // CloseWin is bound by the window that shows the bar.
  AddItem(file, QStringLiteral("CloseWin"), App::CLOSE_WINDOW(), App::CLOSE_WINDOW_KEY());
  QAction* quit = AddItem(file, QStringLiteral("FileQuit"), App::QUIT(), App::QUIT_KEY());
  quit->setMenuRole(QAction::QuitRole);
  connect(quit, &QAction::triggered, this, [] { QuitApplication(); });
}

void PrefsMenuBar::Untitled1() {
  QMenu* edit = AddMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
  const auto bind = [this](QAction* a, EditCmd cmd) {
    connect(a, &QAction::triggered, this, [cmd] { ApplyToFocus(cmd); });
  };
  bind(AddItem(edit, QStringLiteral("EditUndo"), App::UNDO(), App::UNDO_KEY()), EditCmd::Undo);
  AddItem(edit, QStringLiteral("EditSeparator1"), QStringLiteral("-"));
  bind(AddItem(edit, QStringLiteral("EditCut"), App::CUT(), App::CUT_KEY()), EditCmd::Cut);
  bind(AddItem(edit, QStringLiteral("EditCopy"), App::COPY(), App::COPY_KEY()), EditCmd::Copy);
  bind(AddItem(edit, QStringLiteral("EditPaste"), App::PASTE(), App::PASTE_KEY()), EditCmd::Paste);
  bind(AddItem(edit, QStringLiteral("EditClear"), App::CLEAR()), EditCmd::Clear);
  AddItem(edit, QStringLiteral("EditSeparator2"), QStringLiteral("-"));
  bind(AddItem(edit, QStringLiteral("EditSelectAll"), App::SELECTALL(), App::SELECTALL_KEY()),
       EditCmd::SelectAll);
}

void PrefsMenuBar::InstallIn(QWidget* window) {
  if (!window) return;
  if (parentWidget() != window) setParent(window);
  move(0, 0);
  resize(window->width(), sizeHint().height());
  show();
}

void PrefsMenuBar::Release(QWidget* window) {
  if (!window || parentWidget() != window) return;
  hide();
  setParent(nullptr);
}

void PrefsMenuBar::ApplyToFocus(EditCmd cmd) {
  QWidget* w = QApplication::focusWidget();
  if (auto* le = qobject_cast<QLineEdit*>(w)) {
    // A masked field gives nothing away: the platform refuses cut and copy there.
    switch (cmd) {
      case EditCmd::Undo: le->undo(); break;
      case EditCmd::Cut: le->cut(); break;
      case EditCmd::Copy: le->copy(); break;
      case EditCmd::Paste: le->paste(); break;
      case EditCmd::Clear:
        if (le->hasSelectedText()) le->del();
        break;
      case EditCmd::SelectAll: le->selectAll(); break;
    }
    return;
  }
  auto apply = [cmd](auto* te) {
    switch (cmd) {
      case EditCmd::Undo: te->undo(); break;
      case EditCmd::Cut: te->cut(); break;
      case EditCmd::Copy: te->copy(); break;
      case EditCmd::Paste: te->paste(); break;
      case EditCmd::Clear: {
        QTextCursor c = te->textCursor();
        c.removeSelectedText();
        te->setTextCursor(c);
        break;
      }
      case EditCmd::SelectAll: te->selectAll(); break;
    }
  };
  if (auto* te = qobject_cast<QTextEdit*>(w))
    apply(te);
  else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
    apply(pe);
}
