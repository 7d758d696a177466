#pragma once
// The single application object: creates at start-up everything that lives for
// the whole run, decides the commands' availability, places the windows from
// their stored bounds and writes the preferences when it closes.

#include "base/appservices.h"
#include "base/commands.h"
#include "grid/gridhost.h"
#include "controls/apptexts.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CommandStates;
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

class App : public QObject, public AppTexts, public AppServices, public GridHost {
  Q_OBJECT
public:
  App();
  ~App() override;

  // The single instance; null before it is created (and in tests that make none).
  static App* instance();

  // Start-up: creates and links everything that lives for the whole run.
  virtual void Event_Open();
  // Puts the decided states on the command actions again.
  virtual void Event_EnableMenuItems();
  // Shutdown: stores the code counter and writes the preferences file (once).
  virtual void Event_Close();

  // Window placement from the stored bounds.
  virtual void PositionWindows();
  virtual void PosW1();
  virtual void PosZW();
  virtual void KeepWindowsPosition(QWidget* w);

  // The commands' availability: decided anew, every command, from one
  // snapshot of facts (the followed grid's and its jobs', and the server
  // setting) whenever the grid says one of them changed or the setting does.
  // The grid followed is the main one; tests of a lone grid give theirs.
  void FollowGrid(ThumbnailHdl* grid);
  CommandFacts FactsNow() const;
  // Decides every command from FactsNow.
  void FactsChanged();
  QAction* CommandAction(Command command) const override;
  bool JobRunning() const override;
  // The first states of the run (the server setting as the preferences hold
  // it), and the move-back button under the main grid.
  virtual void AttachAllItems();
  // The state of an entry's item name (compared without regard to case); false when unknown.
  virtual bool IsItemEnabled(const QString& itemName) const;
  CommandStates& States() const { return *mStates; }

  // Ends the run: stores the main window's bounds, then the enlarged view's,
  // then quits the event loop. Safe to call more than once.
  void Quit() override;
  // The first half of Quit, also run when the event loop is ended elsewhere:
  // closes the windows, storing their bounds.
  void PrepareQuit();
  bool IsQuitting() const override { return mQuitting; }

  // A gallery server is configured: its address was not empty at start, or
  // the preferences window has set it since.
  bool ServerConfigured() const override { return mWithGalvora; }
  // The preferences set or clear it; the commands are decided anew.
  void SetServerConfigured(bool on) override;

  // Writes the preference dictionary to the preferences file; nothing before
  // the preferences were read without failure.
  void WritePreferences() override;

  // What the application holds for the whole run (null before Event_Open).
  // The main window is the one registered as the centring anchor.
  Window1* MainWindow() const;
  ZoomWindow* EnlargedView() const override;
  // The model keeps its enlarged view with the application, which deletes it.
  void SetEnlargedView(ZoomWindow* view) override;
  void EnlargedViewWanted(ThumbnailHdl* model) override;
  ThumbnailHdl* MainController() const override;
  bool DispatchToMain(Command command) override;
  void RaiseMain() override;
  void MinimizeMainWith(bool minimized) override;
  ThumbnailHdl* Model() const { return mThumbnailHdl.get(); }
  std::shared_ptr<GvAsyncComm> ServerClient() const override { return mGvAsyncComm; }
  // Another session client (tests: one that speaks to a fake server).
  void SetServerClient(std::shared_ptr<GvAsyncComm> client) { mGvAsyncComm = std::move(client); }
  PasswordGen* CodeGenerator() const override { return mPasswordGen.get(); }
  UpdaterEngine* Updater() const { return mUpdater.get(); }
  SysPrefsHdl* PrefsStore() const { return mSysPrefsHdl.get(); }
  // The start-up timer that brings the main window to the front.
  BringToFront* FrontTimer() const { return mBring2Front.get(); }

  // The main screen's available area; tests may put another in its place.
  QRect MainScreenArea() const;
  void SetMainScreenAreaForTesting(std::optional<QRect> area) { mScreenAreaOverride = area; }

private:
  // Places one window; false when its stored bounds do not fit and were not
  // applied. With force the bounds are applied whatever the test says.
  bool PlaceW1(bool force);
  bool PlaceZW(bool force);
  void ResetStoredPositions();
  // After a reset the defaults are applied untested, so placement always ends.
  void RestartPlacement();

  std::unique_ptr<BringToFront> mBring2Front;
  std::unique_ptr<CommandStates> mStates;
  ThumbnailHdl* mFollowed = nullptr;  // the grid whose facts the commands follow
  std::unique_ptr<SysPrefsHdl> mSysPrefsHdl;
  bool mWithGalvora = false;
  std::shared_ptr<PasswordGen> mPasswordGen;
  QPointer<ZoomWindow> mZoomWindow;
  std::shared_ptr<ThumbnailHdl> mThumbnailHdl;
  std::shared_ptr<GvAsyncComm> mGvAsyncComm;
  std::unique_ptr<UpdaterEngine> mUpdater;

  std::optional<QRect> mScreenAreaOverride;
  bool mPrefsReady = false;   // the preferences were read without failure
  bool mClosed = false;       // Event_Close has run
  bool mQuitting = false;
  bool mWindowsMade = false;  // Event_Open made the main window, which goes with the application
  bool mPlacementResetDone = false;
};

// What the application holds for the windows above it (the services the
// subsystems share are in base/appservices.h). Each is null without an
// application (a test that makes none).
namespace TheApp {
Window1* MainWindow();
ZoomWindow* EnlargedView();
ThumbnailHdl* Model();
UpdaterEngine* Updater();
}  // namespace TheApp
