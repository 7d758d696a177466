#pragma once
// The menu bar of the preferences window: File (Close Window, Quit) and Edit
// (the standard editing commands for the focused text field or text area).
// One instance serves every preferences window of the run: a window installs
// it while it lives and hands it back when it goes.

#include "controls/commandmenubar.h"

#include <QString>

class QAction;
class QMenu;
class QWidget;

class PrefsMenuBar : public CommandMenuBar {
  Q_OBJECT
public:
  // The one instance, created (with both menus) on the first call.
  static PrefsMenuBar* instance();

  // Builders of the File and the Edit menu, in the order the constructor calls them.
  virtual void Untitled0();
  virtual void Untitled1();

  // Puts the bar at the top of window; Release takes it back (without
  // destroying it) when window still holds it.
  void InstallIn(QWidget* window);
  void Release(QWidget* window);

private:
  PrefsMenuBar();
  QAction* AddItem(QMenu* menu, const QString& name, const QString& text,
                   const QString& shortcutConstant = QString());
};
