#pragma once
// The program's one menu bar: Files, Edit, QR codes and Window. Every item
// carries its item name as its object name; the command items reach the main
// window's dispatcher, Copy and Paste act on the focused text control and Quit
// ends the application.

#include "controls/commandmenubar.h"
#include "shell/commandactions.h"

#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;

class MainMenuBar : public CommandMenuBar {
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

  // The four command menus, in menu-bar order.
  static const QStringList& MenuNames();

  // The item kinds: where the platform shows the item.
  enum class Kind { Plain, AppMenu, Prefs, Quit };

private:
  MainMenuBar();
  QMenu* AddMenu(const QString& name, const QString& title);
  QAction* AddItem(const QString& menuName, const QString& name, Kind kind, const QString& text,
                   const QKeySequence& shortcut = QKeySequence());
  // The commands the table puts into menu, in its order; a separator the
  // table asks for is named separatorName.
  void AddCommands(const QString& menuName, CommandMenu menu, const QString& separatorName = QString());
};
