#pragma once
// The program's main window: the thumbnail pane, the toolbar and the menu bar.
// Every command's action (toolbar, menu item, shortcut, context menu) arrives
// at its dispatcher ActionHdl. Left and right arrow keys move the selection;
// closing the window ends the program.

#include "base/commands.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

class CustomToolBar;
class PrefsWin;
class QAction;
class ThumbnailHdl;
class Thumbspane;

class Window1 : public QMainWindow {
  Q_OBJECT
public:
  Window1();
  ~Window1() override;

  Thumbspane* theThumbsPane() const { return mThumbsPane; }
  CustomToolBar* MyToolBar() const { return mToolBar; }

  void AddMenuHandlers();

  // Qt key code of a pressed key; true when the window handled it.
  bool Event_KeyDown(int key);
  // The window is about to close; never refuses.
  bool Event_CancelClose(bool appQuitting);
  void Event_Open();
  void Event_Minimize();
  void Event_Restore();

  // The two window items show their windows themselves.
  bool _fennickWinMItem_Action();
  bool _zoomWinMItem_Action();

  // The command dispatcher: every command's action reaches it, from the
  // menus, the toolbar, the shortcuts and the context menus.
  void ActionHdl(Command command);
  // The card-printing flow: the card dialog, then the card writer.
  void StartPdfGen();

  // The open preferences window; null while none is open.
  QPointer<PrefsWin> PrefsWindow() const { return mPrefsWin; }
  // Closes the preferences window, when one is open, so that it stores its fields.
  void ClosePrefsWindow();
  // The window's own record of being minimised: it can run ahead of the
  // system's state while the two windows take each other along.
  bool Minimized() const { return mIsMinimized; }
  // Minimises or restores along with the enlarged view; nothing when the
  // window already takes itself for so, which ends the echo between the two.
  void FollowMinimized(bool minimized);

protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void Layout();
  void CreateControls();
  ThumbnailHdl* Controller() const;
  void SelectionIntoSight();
  void EditFlow();
  void InsertFlow();
  void PrefsFlow();

  Thumbspane* mThumbsPane = nullptr;
  CustomToolBar* mToolBar = nullptr;
  QPointer<PrefsWin> mPrefsWin;
  bool mIsMinimized = false;
};
