/*
 * Builds the File and Edit menus once and lends the same bar to one preferences window after
 * another. InstallIn makes the bar a child of the window, so Release has to detach it before that
 * window is destroyed, or Qt deletes the bar along with it.
 */
#include "prefswindow/prefsmenubar.h"

#include "controls/apptexts.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {
// Turns null if the bar is destroyed, so instance() builds a new one instead of returning a
// dangling pointer.
QPointer<PrefsMenuBar> gPrefsMenuBar;
}  // namespace

PrefsMenuBar* PrefsMenuBar::instance() {
  if (!gPrefsMenuBar) gPrefsMenuBar = new PrefsMenuBar();
  return gPrefsMenuBar;
}

PrefsMenuBar::PrefsMenuBar() : CommandMenuBar(QStringLiteral("PrefsMenuBar")) {
  Untitled0();
  Untitled1();
}

QAction* PrefsMenuBar::AddItem(QMenu* menu, const QString& name, const QString& text,
                               const QString& shortcutConstant) {
  // An empty shortcut constant (a translation may leave one empty) gives no shortcut.
  return NewItem(menu, name, text, QAction::NoRole, ShortcutFromConstant(shortcutConstant));
}

void PrefsMenuBar::Untitled0() {
  QMenu* file = AddMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
  // CloseWin is bound by the window that shows the bar.
  AddItem(file, QStringLiteral("CloseWin"), AppTexts::CLOSE_WINDOW(), AppTexts::CLOSE_WINDOW_KEY());
  QAction* quit = AddItem(file, QStringLiteral("FileQuit"), AppTexts::QUIT(), AppTexts::QUIT_KEY());
  // Replaces the NoRole given by AddItem; on macOS this role places Quit in the application menu.
  quit->setMenuRole(QAction::QuitRole);
  connect(quit, &QAction::triggered, this, [] { QuitApplication(); });
}

void PrefsMenuBar::Untitled1() {
  QMenu* edit = AddMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
  const auto bind = [this](QAction* a, EditCmd cmd) {
    // cmd is captured by value because the handler runs after bind has returned.
    connect(a, &QAction::triggered, this, [cmd] { ApplyToFocus(cmd); });
  };
  bind(AddItem(edit, QStringLiteral("EditUndo"), AppTexts::UNDO(), AppTexts::UNDO_KEY()), EditCmd::Undo);
  AddItem(edit, QStringLiteral("EditSeparator1"), QStringLiteral("-"));
  bind(AddItem(edit, QStringLiteral("EditCut"), AppTexts::CUT(), AppTexts::CUT_KEY()), EditCmd::Cut);
  bind(AddItem(edit, QStringLiteral("EditCopy"), AppTexts::COPY(), AppTexts::COPY_KEY()), EditCmd::Copy);
  bind(AddItem(edit, QStringLiteral("EditPaste"), AppTexts::PASTE(), AppTexts::PASTE_KEY()), EditCmd::Paste);
  bind(AddItem(edit, QStringLiteral("EditClear"), AppTexts::CLEAR()), EditCmd::Clear);
  AddItem(edit, QStringLiteral("EditSeparator2"), QStringLiteral("-"));
  bind(AddItem(edit, QStringLiteral("EditSelectAll"), AppTexts::SELECTALL(), AppTexts::SELECTALL_KEY()),
       EditCmd::SelectAll);
}

void PrefsMenuBar::InstallIn(QWidget* window) {
  if (!window) return;
  // setParent hides a widget, so it is skipped when the bar is already here, and show() follows
  // below.
  if (parentWidget() != window) setParent(window);
  move(0, 0);
  resize(window->width(), sizeHint().height());
  show();
}

void PrefsMenuBar::Release(QWidget* window) {
  // If window B installed the bar before window A goes, A's late Release must not take it from B.
  if (!window || parentWidget() != window) return;
  hide();
  setParent(nullptr);
}

