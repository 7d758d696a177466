#include "shell/app.h"
#include "base/prefkeys.h"
#include "controls/centering.h"

#include "grid/thumbnailhdl.h"
#include "grid/thumbspane.h"
#include "grid/zoomwindow.h"
#include "prefswindow/prefswin.h"
#include "server/gvasynccomm.h"
#include "base/enableobserver.h"
#include "grid/enabledvpb.h"
#include "base/globals.h"
#include "shell/commandactions.h"
#include "shell/commandstates.h"
#include "base/numbers.h"
#include "base/sysprefshdl.h"
#include "base/utilfuncs.h"
#include "shell/window1.h"
#include "update/updatebuildsettings.h"
#include "update/updaterengine.h"
#include "server/passwordgen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
App* gApp = nullptr;

// The decimal text of a bound: whole numbers without a fraction.
QString BoundText(double v) {
  if (v == std::trunc(v)) return QString::number(qint64(v));
  return QString::number(v, 'f', 6);
}


void StoreBounds(const PrefKey::BoundKeys& keys, double x, double y, double w, double h) {
  SetSysPref(keys.x, BoundText(x));
  SetSysPref(keys.y, BoundText(y));
  SetSysPref(keys.w, BoundText(w));
  SetSysPref(keys.h, BoundText(h));
}

// Stored bounds read back as whole numbers.
QRect StoredBounds(const PrefKey::BoundKeys& keys) {
  return QRect(Whole(Val(SysPref(keys.x))), Whole(Val(SysPref(keys.y))), Whole(Val(SysPref(keys.w))),
               Whole(Val(SysPref(keys.h))));
}

// Only an x and a y that are both "-1" ask for the default bounds.
bool PositionUnset(const PrefKey::BoundKeys& keys) {
  return SysPref(keys.x) == QLatin1String("-1") && SysPref(keys.y) == QLatin1String("-1");
}

// Applies bounds to a window. A window is never made smaller than its minimum
// size; when the larger size would reach past the available width or height,
// the window moves back inside (not above minTop), so that the bounds it
// stores when the program quits pass the fit test of the next start instead
// of resetting the user's placement every time.
void ApplyBounds(QWidget* w, const QRect& b, const QRect& area, int minTop) {
  if (!w) return;
  const int width = std::max(b.width(), w->minimumWidth());
  const int height = std::max(b.height(), w->minimumHeight());
  int x = b.x(), y = b.y();
  if (width > b.width() && x + width > area.width()) x = std::max(area.left(), area.width() - width);
  if (height > b.height() && y + height > area.height()) y = std::max(minTop, area.height() - height);
  w->move(x, y);
  w->resize(width, height);
}
}  // namespace

// ------------------------------------------------------------------ BringToFront

BringToFront::BringToFront() {
  setSingleShot(true);
  connect(this, &QTimer::timeout, this, &BringToFront::Event_Action);
}

void BringToFront::Event_Action() {
  Window1* w = TheApp::MainWindow();
  if (!w) return;
  w->show();
  w->raise();
  w->activateWindow();
  if (Thumbspane* pane = w->theThumbsPane(); pane && pane->VScrollBar()) pane->VScrollBar()->setFocus();
}

// ------------------------------------------------------------------ App

App::App() : mStates(std::make_unique<CommandStates>(CommandActions::instance())) {
  gApp = this;
  // Menus about to open find the decided states on their actions.
  connect(CommandActions::instance(), &CommandActions::RefreshWanted, mStates.get(), &CommandStates::Refresh);
  SetAppServices(this);
  Grid::SetHost(this);
  // The program ends when the main window closes, never because the last
  // window happened to close.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // However the event loop ends, the windows store their bounds first and the
  // preferences are written once.
  if (QCoreApplication* core = QCoreApplication::instance()) {
    connect(core, &QCoreApplication::aboutToQuit, this, [this] {
      PrepareQuit();
      Event_Close();
    });
  }
}

App::~App() {
  // The windows go before the model they show.
  if (mWindowsMade) delete MainWindow();
  delete mZoomWindow.data();
  FollowGrid(nullptr);
  mThumbnailHdl.reset();
  if (gApp == this) {
    gApp = nullptr;
    SetAppServices(nullptr);
    Grid::SetHost(nullptr);
  }
}

App* App::instance() { return gApp; }

Window1* App::MainWindow() const { return qobject_cast<Window1*>(CenteringAnchor()); }
ZoomWindow* App::EnlargedView() const { return mZoomWindow.data(); }
void App::SetEnlargedView(ZoomWindow* view) { mZoomWindow = view; }
void App::EnlargedViewWanted(ThumbnailHdl* model) {
  if (!mZoomWindow) mZoomWindow = new ZoomWindow(model);
}

ThumbnailHdl* App::MainController() const {
  Window1* main = MainWindow();
  if (!main || !main->theThumbsPane()) return nullptr;
  return main->theThumbsPane()->Controller();
}

bool App::DispatchToMain(Command command) {
  Window1* main = MainWindow();
  if (!main) return false;
  main->ActionHdl(command);
  return true;
}

void App::RaiseMain() {
  if (Window1* main = MainWindow()) {
    main->show();
    main->raise();
    main->activateWindow();
  }
}

void App::MinimizeMainWith(bool minimized) {
  // Each side sets the other's flag itself, so the other's handler finds
  // nothing to do.
  if (Window1* main = MainWindow()) main->FollowMinimized(minimized);
}

void App::Event_Open() {
  // Qt draws with its own raster engine: there is no optional drawing layer to switch on.
  // The updater first. The feed address is a build setting; the check it may
  // start runs beside the event loop and never holds up the start.
  mUpdater = std::make_unique<UpdaterEngine>();
  mUpdater->Init(UpdateBuildSettings::FeedUrl(), QString());
  // The preferences: defaults, then the file. A failure of the preferences
  // folder or file ends the program in here.
  mSysPrefsHdl = std::make_unique<SysPrefsHdl>();
  mSysPrefsHdl->ReadPrefs();
  mPrefsReady = true;
  // Logging only when the preference says "yes", in any letter case.
  SetLoggingEnabled(gPrefsDict->str(PrefKey::kLogging).compare(QLatin1String("yes"),
                                                                        Qt::CaseInsensitive) == 0);
  // The one gallery-server client every requester shares.
  mGvAsyncComm = std::make_shared<GvAsyncComm>();
  // A server is configured when its address is not empty; blanks count.
  mWithGalvora = !gPrefsDict->str(PrefKey::kGalvoraUrl).isEmpty();
  // The card-code generator goes on from its stored counter.
  mPasswordGen = std::make_shared<PasswordGen>(ValInt64(gPrefsDict->str(PrefKey::kPassOffset)));
  // The model, the enlarged view and the main window (which registers itself
  // as the main window), the model linked both ways with the main window's pane.
  mThumbnailHdl = std::make_shared<ThumbnailHdl>();
  FollowGrid(mThumbnailHdl.get());
  mZoomWindow = new ZoomWindow(mThumbnailHdl.get());
  Window1* main = new Window1();
  mWindowsMade = true;
  main->theThumbsPane()->SetThumbnailHdl(mThumbnailHdl.get());
  // The windows at their stored bounds.
  PositionWindows();
  // The enlarged view is on screen from the start, showing that no image is
  // selected; the main window opens over it.
  mZoomWindow->show();
  main->show();
  // The initial command states.
  AttachAllItems();
  // A sort an earlier run could not move back (a kill, a power cut, a quit)
  // is offered for moving back.
  mThumbnailHdl->OfferMoveBack();
  // Half a second on, the main window comes to the front with the focus.
  mBring2Front = std::make_unique<BringToFront>();
  mBring2Front->setInterval(500);
  mBring2Front->start();
}

void App::Event_Close() {
  if (mClosed) return;
  mClosed = true;
  // A run whose preferences could not be read never replaces the file.
  if (!mPrefsReady || !mSysPrefsHdl || !gPrefsDict) return;
  if (mPasswordGen)
    SetSysPref(PrefKey::kPassOffset, QString::number(mPasswordGen->GetLastOffset()));
  mSysPrefsHdl->WritePrefs();
}

void App::WritePreferences() {
  if (mPrefsReady && mSysPrefsHdl) mSysPrefsHdl->WritePrefs();
}

void App::PrepareQuit() {
  if (mQuitting) return;
  mQuitting = true;
  Window1* main = MainWindow();
  // An open preferences window stores its fields as it closes.
  if (main) main->ClosePrefsWindow();
  if (main) main->close();
  if (mZoomWindow) {
    KeepWindowsPosition(mZoomWindow);
    mZoomWindow->close();
  }
}

void App::Quit() {
  PrepareQuit();
  QCoreApplication::quit();
}

// ------------------------------------------------------------------ command states

void App::FollowGrid(ThumbnailHdl* grid) {
  if (mFollowed && mFollowed != grid) mFollowed->SetOnFactsChanged(nullptr);
  mFollowed = grid;
  if (grid) grid->SetOnFactsChanged([this] { FactsChanged(); });
}

CommandFacts App::FactsNow() const {
  CommandFacts f = mFollowed ? mFollowed->FactsNow() : CommandFacts();
  f.server = mWithGalvora;
  return f;
}

void App::FactsChanged() { mStates->Apply(FactsNow()); }

void App::SetServerConfigured(bool on) {
  mWithGalvora = on;
  FactsChanged();
}

bool App::IsItemEnabled(const QString& itemName) const { return mStates->ItemEnabled(itemName); }

void App::AttachAllItems() {
  mWithGalvora = !SysPref(PrefKey::kGalvoraUrl).isEmpty();
  FactsChanged();
  // The move-back button is told only of later changes: it stays invisible as laid out.
  if (Window1* main = MainWindow(); main && main->theThumbsPane()) {
    if (auto* btn = dynamic_cast<EnableObserver*>(main->theThumbsPane()->MoveBackButton()))
      mStates->FollowMoveBackButton(btn);
  }
}

void App::Event_EnableMenuItems() { mStates->Refresh(); }

// ------------------------------------------------------------------ window placement

QRect App::MainScreenArea() const {
  if (mScreenAreaOverride) return *mScreenAreaOverride;
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

void App::PositionWindows() {
  mPlacementResetDone = false;
  PosW1();
  // A reset inside PosW1 has placed both windows already.
  if (!mPlacementResetDone) PosZW();
}

void App::PosW1() {
  if (!PlaceW1(mPlacementResetDone)) RestartPlacement();
}

void App::PosZW() {
  if (!PlaceZW(mPlacementResetDone)) RestartPlacement();
}

void App::RestartPlacement() {
  ResetStoredPositions();
  mPlacementResetDone = true;
  PlaceW1(true);
  PlaceZW(true);
}

void App::ResetStoredPositions() {
  for (const char* key : {PrefKey::kW1X, PrefKey::kW1Y, PrefKey::kZwX, PrefKey::kZwY})
    SetSysPref(QString::fromLatin1(key), QStringLiteral("-1"));
}

bool App::PlaceW1(bool force) {
  const QRect a = MainScreenArea();
  const double AL = a.left(), AT = a.top(), AW = a.width(), AH = a.height();
  if (PositionUnset(PrefKey::kMainWindowBounds)) {
    if (AW > 800) {
      double w = Whole(2 * AW / 3);
      if (w > 700) w = 700;
      StoreBounds(PrefKey::kMainWindowBounds, AL + 20, AT + 76, w, Whole(2 * AH / 3));
    } else {
      StoreBounds(PrefKey::kMainWindowBounds, AL, AT + 76, 2 * AW / 3, AH - 76);
    }
  }
  const QRect b = StoredBounds(PrefKey::kMainWindowBounds);
  if (!force && (AW < b.x() + b.width() || AH < b.y() + b.height() || b.y() < 76)) return false;
  ApplyBounds(MainWindow(), b, a, 76);
  return true;
}

bool App::PlaceZW(bool force) {
  const QRect a = MainScreenArea();
  const double AL = a.left(), AT = a.top(), AW = a.width(), AH = a.height();
  if (PositionUnset(PrefKey::kEnlargedViewBounds)) {
    const double W1 = Val(SysPref(PrefKey::kW1W));
    const double H1 = Val(SysPref(PrefKey::kW1H));
    if (AW > 800) {
      // The view stands right of the main window.
      const double x = AL + 40 + W1;
      double w = Whole(AW - x);
      if (W1 < w) w = Whole(W1);
      double h = Whole(H1);
      if (2 * w / 3 < h) h = Whole(2 * w / 3);
      StoreBounds(PrefKey::kEnlargedViewBounds, x, AT + 20, w, h);
    } else {
      const double w = AW / 3;
      double h = AH - 20;
      if (2.0 * Whole(w) / 3 < h) h = Whole(2.0 * Whole(w) / 3);
      StoreBounds(PrefKey::kEnlargedViewBounds, AL + W1, AT + 20, w, h);
    }
  }
  const QRect b = StoredBounds(PrefKey::kEnlargedViewBounds);
  if (!force && (AW < b.x() + b.width() || AH < b.y() + b.height() || b.y() < 20)) return false;
  ApplyBounds(mZoomWindow, b, a, 20);
  return true;
}

void App::KeepWindowsPosition(QWidget* w) {
  if (!gPrefsDict || !w) return;
  if (w == static_cast<QWidget*>(MainWindow()))
    StoreBounds(PrefKey::kMainWindowBounds, w->x(), w->y(), w->width(), w->height());
  else if (w == static_cast<QWidget*>(mZoomWindow.data()))
    StoreBounds(PrefKey::kEnlargedViewBounds, w->x(), w->y(), w->width(), w->height());
}

// ------------------------------------------------------------------ services

QAction* App::CommandAction(Command command) const { return CommandActions::instance()->Action(command); }

bool App::JobRunning() const { return mThumbnailHdl && mThumbnailHdl->JobRunning(); }

namespace TheApp {
Window1* MainWindow() { return gApp ? gApp->MainWindow() : nullptr; }
ZoomWindow* EnlargedView() { return gApp ? gApp->EnlargedView() : nullptr; }
ThumbnailHdl* Model() { return gApp ? gApp->Model() : nullptr; }
UpdaterEngine* Updater() { return gApp ? gApp->Updater() : nullptr; }
}  // namespace TheApp
