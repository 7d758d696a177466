#pragma once
// What the program's menu bars share: menus and items found by their object
// names, the shortcut constants read as "Cmd-" shortcuts, the standard editing
// commands applied to the focused text control, and Quit.

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QString>

class QMenu;

class CommandMenuBar : public QMenuBar {
  Q_OBJECT
public:
  // The menu or item of that object name; null when there is none.
  QMenu* Menu(const QString& name) const;
  QAction* Item(const QString& name) const;

  // "Cmd-" followed by a shortcut constant's text: the command modifier with
  // the key named at the end. An empty constant text gives no shortcut.
  static QKeySequence ShortcutFromConstant(const QString& constantText);
  // A fixed shortcut text such as "Cmd+Z".
  static QKeySequence ShortcutFromText(const QString& text);

  // The editing commands, applied to the text field or area that has the
  // keyboard focus; any other control ignores them.
  enum class EditCmd { Undo, Cut, Copy, Paste, Clear, SelectAll };
  static void ApplyToFocus(EditCmd cmd);

  // Ends the application as its Quit command does.
  static void QuitApplication();

protected:
  explicit CommandMenuBar(const QString& objectName);
  QMenu* AddMenu(const QString& name, const QString& title);
  // A new item (a separator when text is "-") appended to menu.
  static QAction* NewItem(QMenu* menu, const QString& name, const QString& text, QAction::MenuRole role,
                          const QKeySequence& shortcut = QKeySequence());
};
