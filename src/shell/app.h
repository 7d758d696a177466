#pragma once
// The single application object: creates at start-up everything that lives for
// the whole run, keeps the command-state table with its observers, places the
// windows from their stored bounds and writes the preferences when it closes.

#include "shell/apptexts.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class EnableObserver;
class GvAsyncComm;
class PasswordGen;
class SysPrefsHdl;
class ThumbnailHdl;
class UpdaterEngine;
class Window1;
class ZoomWindow;
class QWidget;

// Brings the main window to the front once, half a second after start-up.
class BringToFront : public QTimer {
  Q_OBJECT
public:
  BringToFront();
  void Event_Action();
};

class App : public QObject, public AppTexts {
  Q_OBJECT
public:
  App();
  ~App() override;

  // The single instance; null before it is created (and in tests that make none).
  static App* instance();

  // Start-up: creates and links everything that lives for the whole run.
  virtual void Event_Open();
  // Refreshes the enabled state of the menu items from the command-state table.
  virtual void Event_EnableMenuItems();
  // Shutdown: stores the code counter and writes the preferences file (once).
  virtual void Event_Close();

  // Window placement from the stored bounds.
  virtual void PositionWindows();
  virtual void PosW1();
  virtual void PosZW();
  virtual void KeepWindowsPosition(QWidget* w);

  // Command-state table and its observers.
  virtual void AttachEObserver(EnableObserver* observer, const QString& name, bool enabled);
  // Records a command's availability and tells every observer.
  virtual void NotifyEButton(const QString& itemName, bool state);
  virtual void AttachAllItems();
  // The recorded state of a command name (compared without regard to case); false when unknown.
  virtual bool IsItemEnabled(const QString& itemName) const;

  virtual void Log(const QString& msg);
  // Switches the writing of log lines (mLogging and the flag Log reads).
  void SetLogging(bool on);

  // Ends the run: stores the main window's bounds, then the enlarged view's,
  // then quits the event loop. Safe to call more than once.
  void Quit();
  // The first half of Quit, also run when the event loop is ended elsewhere:
  // closes the windows, storing their bounds.
  void PrepareQuit();
  bool IsQuitting() const { return mQuitting; }

  // The main screen's available area; tests may put another in its place.
  QRect MainScreenArea() const;
  void SetMainScreenAreaForTesting(std::optional<QRect> area) { mScreenAreaOverride = area; }

  std::unique_ptr<BringToFront> mBring2Front;
  std::vector<EnableObserver*> mEObservers;
  std::unique_ptr<SysPrefsHdl> mSysPrefsHdl;
  quintptr mWindow1Handle = 0;
  quintptr mZoomWindowHandle = 0;
  // A gallery server is configured.
  bool mWithGalvora = false;
  std::shared_ptr<PasswordGen> mPasswordGen;
  bool mLogging = false;
  QString mSysPrefsFName;
  QPointer<Window1> mWindow1;
  QPointer<ZoomWindow> mZoomWindow;
  std::shared_ptr<ThumbnailHdl> mThumbnailHdl;
  std::shared_ptr<GvAsyncComm> mGvAsyncComm;
  std::unique_ptr<UpdaterEngine> mUpdater;


private:
  // Places one window; false when its stored bounds do not fit and were not
  // applied. With force the bounds are applied whatever the test says.
  bool PlaceW1(bool force);
  bool PlaceZW(bool force);
  void ResetStoredPositions();
  // After a reset the defaults are applied untested, so placement always ends.
  void RestartPlacement();
  void DetachObserver(EnableObserver* observer);

  QHash<QString, bool> mItemStates;  // keys lower case: names compare without regard to case
  std::vector<std::unique_ptr<EnableObserver>> mOwnedObservers;
  std::optional<QRect> mScreenAreaOverride;
  bool mPrefsReady = false;   // the preferences were read without failure
  bool mClosed = false;       // Event_Close has run
  bool mQuitting = false;
  bool mPlacementResetDone = false;
};
