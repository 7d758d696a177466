/*
 * Builds menu bars whose menus and items carry object names, and finds them again by those names.
 * A derived bar adds its menus through AddMenu and fills them with NewItem, which appends in call
 * order. The static functions need no bar: they turn shortcut texts into key sequences, apply
 * editing commands to the focused text control and quit the program.
 */
#include "controls/commandmenubar.h"

#include "base/appservices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

CommandMenuBar::CommandMenuBar(const QString& objectName) {
  setObjectName(objectName);
  // No menu bar may take the program's Quit or Preferences away on platforms
  // without an application menu: every bar belongs to its window.
  setNativeMenuBar(false);
}

QMenu* CommandMenuBar::Menu(const QString& name) const {
  for (QAction* a : actions())
    if (a->menu() && a->menu()->objectName() == name) return a->menu();
  return nullptr;
}

QAction* CommandMenuBar::Item(const QString& name) const {
  for (QAction* m : actions()) {
    if (!m->menu()) continue;
    // Only the items directly in each menu are searched, so one inside a submenu is not found; of
    // equal names the first in bar order wins.
    for (QAction* a : m->menu()->actions())
      if (a->objectName() == name) return a;
  }
  return nullptr;
}

QMenu* CommandMenuBar::AddMenu(const QString& name, const QString& title) {
  auto* menu = new QMenu(title, this);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  addMenu(menu);
  return menu;
}

QAction* CommandMenuBar::NewItem(QMenu* menu, const QString& name, const QString& text, QAction::MenuRole role,
                                 const QKeySequence& shortcut) {
  if (!menu) return nullptr;
  auto* item = new QAction(menu);
  item->setObjectName(name);
  if (text == QLatin1String("-"))
    item->setSeparator(true);
  else
    item->setText(text);
  item->setMenuRole(role);
  if (!shortcut.isEmpty()) item->setShortcut(shortcut);
  menu->addAction(item);
  return item;
}

QKeySequence CommandMenuBar::ShortcutFromText(const QString& text) {
  // The key is named at the end, after the last "+" or "-" of the text.
  if (text.isEmpty()) return {};
  int cut = std::max(text.lastIndexOf(QLatin1Char('+')), text.lastIndexOf(QLatin1Char('-')));
  // "Cmd+Z" has its last separator at 3, so the key is "Z" and the result Ctrl+Z, which Qt reads
  // as the Command key on macOS. Without a separator cut is -1 and the whole text is the key.
  QString key = text.mid(cut + 1).trimmed();
  if (key.isEmpty()) return {};
  return QKeySequence(QStringLiteral("Ctrl+") + key);
}

QKeySequence CommandMenuBar::ShortcutFromConstant(const QString& constantText) {
  if (constantText.isEmpty()) return {};
  return ShortcutFromText(QStringLiteral("Cmd-") + constantText);
}

void CommandMenuBar::ApplyToFocus(EditCmd cmd) {
  // With no focus w is null, the casts give null and the command does nothing.
  QWidget* w = QApplication::focusWidget();
  if (auto* le = qobject_cast<QLineEdit*>(w)) {
    // A masked field gives nothing away: the platform refuses cut and copy there.
    switch (cmd) {
      case EditCmd::Undo: le->undo(); break;
      case EditCmd::Cut: le->cut(); break;
      case EditCmd::Copy: le->copy(); break;
      case EditCmd::Paste: le->paste(); break;
      case EditCmd::Clear:
        // Without a selection del() would delete the character after the cursor.
        if (le->hasSelectedText()) le->del();
        break;
      case EditCmd::SelectAll: le->selectAll(); break;
    }
    return;
  }
  // Generic because the two text areas offer the same calls without a common base class that
  // declares them.
  auto apply = [cmd](auto* te) {
    switch (cmd) {
      case EditCmd::Undo: te->undo(); break;
      case EditCmd::Cut: te->cut(); break;
      case EditCmd::Copy: te->copy(); break;
      case EditCmd::Paste: te->paste(); break;
      case EditCmd::Clear: {
        // textCursor() returns a copy, so it is set back after the removal.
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

void CommandMenuBar::QuitApplication() {
  TheApp::Quit();
}
