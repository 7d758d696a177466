#pragma once
// The program's one menu bar: Files, Edit, QR codes and Window. Every item
// carries its item name as its object name; the command items reach the main
// window's dispatcher, Copy and Paste act on the focused text control and Quit
// ends the application.

#include <QKeySequence>
#include <QMenuBar>
#include <QString>

class QAction;
class QMenu;

class MainMenuBar : public QMenuBar {
  Q_OBJECT
public:
  // The one instance, created (and its four menus built) on the first call.
  static MainMenuBar* instance();
  // Whether the instance exists right now, without creating it.
  static MainMenuBar* existing();

  // Builders of the four menus, in the order the constructor calls them.
  void Untitled0();
  void Untitled1();
  void Untitled2();
  void Untitled3();

  // The menu or item of that object name; null when there is none.
  QMenu* Menu(const QString& name) const;
  QAction* Item(const QString& name) const;

  // The four command menus, in menu-bar order.
  static const QStringList& MenuNames();

  // The item kinds: where the platform shows the item.
  enum class Kind { Plain, AppMenu, Prefs, Quit };

  // "Cmd-" followed by a shortcut constant's text: the command modifier with
  // the key named at the end. An empty constant text gives no shortcut.
  static QKeySequence ShortcutFromConstant(const QString& constantText);
  // A fixed shortcut text such as "Cmd+Z".
  static QKeySequence ShortcutFromText(const QString& text);

private:
  MainMenuBar();
  QMenu* AddMenu(const QString& name, const QString& title);
  QAction* AddItem(const QString& menuName, const QString& name, Kind kind, const QString& text,
                   const QKeySequence& shortcut = QKeySequence());
};
