#pragma once
// The menu bar of the preferences window: File (Close Window, Quit) and Edit
// (the standard editing commands for the focused text field or text area).
// One instance serves every preferences window of the run: a window installs
// it while it lives and hands it back when it goes.

#include <QMenuBar>
#include <QString>

class QAction;
class QMenu;
class QWidget;

class PrefsMenuBar : public QMenuBar {
  Q_OBJECT
public:
  // The one instance, created (with both menus) on the first call.
  static PrefsMenuBar* instance();

  // Builders of the File and the Edit menu, in the order the constructor calls them.
  virtual void Untitled0();
  virtual void Untitled1();

  // The menu or item of that name; null when there is none.
  QMenu* Menu(const QString& name) const;
  QAction* Item(const QString& name) const;

  // Puts the bar at the top of window; Release takes it back (without
  // destroying it) when window still holds it.
  void InstallIn(QWidget* window);
  void Release(QWidget* window);

  // The editing commands, applied to the text control that has the keyboard
  // focus; anything else ignores them.
  enum class EditCmd { Undo, Cut, Copy, Paste, Clear, SelectAll };
  static void ApplyToFocus(EditCmd cmd);

private:
  PrefsMenuBar();
  QMenu* AddMenu(const QString& name, const QString& title);
  QAction* AddItem(QMenu* menu, const QString& name, const QString& text,
                   const QString& shortcutConstant = QString());
};
