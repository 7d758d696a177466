#include "shell/app.h"

#include "grid/thumbnailhdl.h"
#include "grid/thumbspane.h"
#include "grid/zoomwindow.h"
#include "prefswindow/prefswin.h"
#include "server/gvasynccomm.h"
#include "shell/enableobserver.h"
#include "shell/globals.h"
#include "shell/mainmenubar.h"
#include "shell/numbers.h"
#include "shell/sysprefshdl.h"
#include "shell/utilfuncs.h"
#include "shell/window1.h"
#include "update/updatebuildsettings.h"
#include "update/updaterengine.h"
#include "validation/passwordgen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
App* gApp = nullptr;

quintptr HandleOf(const QWidget* w) { return quintptr(w); }

// The decimal text of a bound: whole numbers without a fraction.
QString BoundText(double v) {
  if (v == std::trunc(v)) return QString::number(qint64(v));
  return QString::number(v, 'f', 6);
}


// The four bound keys of a window: prefix "w1" (main window) or "zw" (enlarged view).
QString BoundKey(const char* prefix, char which) {
  return QString::fromLatin1(prefix) + QLatin1Char('_') + QLatin1Char(which);
}

void StoreBounds(const char* prefix, double x, double y, double w, double h) {
  SetSysPref(BoundKey(prefix, 'x'), BoundText(x));
  SetSysPref(BoundKey(prefix, 'y'), BoundText(y));
  SetSysPref(BoundKey(prefix, 'w'), BoundText(w));
  SetSysPref(BoundKey(prefix, 'h'), BoundText(h));
}

// Stored bounds read back as whole numbers.
QRect StoredBounds(const char* prefix) {
  return QRect(Whole(Val(SysPref(BoundKey(prefix, 'x')))), Whole(Val(SysPref(BoundKey(prefix, 'y')))),
               Whole(Val(SysPref(BoundKey(prefix, 'w')))), Whole(Val(SysPref(BoundKey(prefix, 'h')))));
}

// Only an x and a y that are both "-1" ask for the default bounds.
bool PositionUnset(const char* prefix) {
  return SysPref(BoundKey(prefix, 'x')) == QLatin1String("-1") &&
         SysPref(BoundKey(prefix, 'y')) == QLatin1String("-1");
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
  App* app = App::instance();
  if (!app || !app->mWindow1) return;
  Window1* w = app->mWindow1;
  w->show();
  w->raise();
  w->activateWindow();
  if (Thumbspane* pane = w->theThumbsPane(); pane && pane->vScrollBar) pane->vScrollBar->setFocus();
}

// ------------------------------------------------------------------ App

App::App() {
  gApp = this;
  ZoomWindow::SetAppQuitting(false);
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
  delete mWindow1.data();
  delete mZoomWindow.data();
  mEObservers.clear();
  mThumbnailHdl.reset();
  if (gApp == this) gApp = nullptr;
}

App* App::instance() { return gApp; }

void App::SetLogging(bool on) {
  mLogging = on;
  SetLoggingEnabled(on);
}

void App::Log(const QString& msg) { ::Log(msg); }

void App::Event_Open() {
  // 1. Qt draws with its own raster engine; there is no optional layer to switch on.
  // 2.
  // The feed address is a build setting; the check it may start runs beside
  // the event loop and never holds up the start.
  mUpdater = std::make_unique<UpdaterEngine>();
  mUpdater->Init(UpdateBuildSettings::FeedUrl(), QString());
  // 3.
  mSysPrefsFName = QStringLiteral("Tessmark fennick.xml");
  // 4. A failure of the preferences folder or file ends the program in here.
  mSysPrefsHdl = std::make_unique<SysPrefsHdl>(mSysPrefsFName);
  mSysPrefsHdl->ReadPrefs();
  mPrefsReady = true;
  // 5.
  SetLogging(gPrefsDict->str(QStringLiteral("logging")).compare(QLatin1String("yes"),
                                                                 Qt::CaseInsensitive) == 0);
  // 6.
  mItemStates.clear();
  // 7.
  mGvAsyncComm = std::make_shared<GvAsyncComm>();
  // 8. Blanks count as a configured server.
  mWithGalvora = !gPrefsDict->str(QStringLiteral("galvora_url")).isEmpty();
  // 9.
  mPasswordGen = std::make_shared<PasswordGen>(ValInt64(gPrefsDict->str(QStringLiteral("pass_offset"))));
  // 10.
  mThumbnailHdl = std::make_shared<ThumbnailHdl>();
  // 11.
  mZoomWindow = new ZoomWindow(mThumbnailHdl.get());
  if (mZoomWindowHandle == 0) mZoomWindowHandle = HandleOf(mZoomWindow);
  // 12.
  mWindow1 = new Window1();
  // 13.
  mThumbnailHdl->SetThumbspane(mWindow1->theThumbsPane());
  mWindow1->theThumbsPane()->SetThumbnailHdl(mThumbnailHdl.get());
  // 14.
  PositionWindows();
  // The enlarged view is on screen from the start, showing that no image is
  // selected; the main window opens over it.
  mZoomWindow->show();
  mWindow1->show();
  // 15.
  AttachAllItems();
  // A sort an earlier run could not move back (a kill, a power cut, a quit)
  // is offered for moving back.
  mThumbnailHdl->OfferMoveBack();
  // 16.
  mBring2Front = std::make_unique<BringToFront>();
  mBring2Front->stop();
  mBring2Front->setInterval(500);
  mBring2Front->start();
}

void App::Event_Close() {
  if (mClosed) return;
  mClosed = true;
  // A run whose preferences could not be read never replaces the file.
  if (!mPrefsReady || !mSysPrefsHdl || !gPrefsDict) return;
  if (mPasswordGen)
    SetSysPref(QStringLiteral("pass_offset"), QString::number(mPasswordGen->GetLastOffset()));
  mSysPrefsHdl->WritePrefs();
}

void App::PrepareQuit() {
  if (mQuitting) return;
  mQuitting = true;
  ZoomWindow::SetAppQuitting(true);
  // An open preferences window stores its fields as it closes.
  if (mWindow1 && mWindow1->mPrefsWin) mWindow1->mPrefsWin->close();
  if (mWindow1) mWindow1->close();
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

void App::AttachEObserver(EnableObserver* observer, const QString& name, bool enabled) {
  if (!observer) return;
  observer->setItemName(name);
  mEObservers.push_back(observer);
  mItemStates.insert(name.toLower(), enabled);
  // An observer that is a control may go with its window before the run ends.
  if (auto* obj = dynamic_cast<QObject*>(observer)) {
    connect(obj, &QObject::destroyed, this, [this, observer] { DetachObserver(observer); });
  }
}

void App::DetachObserver(EnableObserver* observer) {
  std::erase(mEObservers, observer);
}

void App::NotifyEButton(const QString& itemName, bool state) {
  mItemStates.insert(itemName.toLower(), state);
  const std::vector<EnableObserver*> observers = mEObservers;
  for (EnableObserver* o : observers) o->notify(itemName, state);
}

bool App::IsItemEnabled(const QString& itemName) const {
  return mItemStates.value(itemName.toLower(), false);
}

void App::AttachAllItems() {
  enum Kind { TB, MI };
  const bool create = !SysPref(QStringLiteral("galvora_url")).isEmpty();
  struct Row {
    const char* name;
    Kind kind;
    bool on;
  };
  const Row rows[] = {
      {"RemoveItem", TB, false},     {"UndoRemoveItem", TB, false}, {"RemoveMItem", MI, false},
      {"UndoRemoveMItem", MI, false}, {"OpenItem", TB, true},        {"OpenMItem", MI, true},
      {"ValidateItem", TB, false},   {"ValidateMItem", MI, false},  {"SortItem", TB, false},
      {"SortMItem", MI, false},      {"PrintItem", TB, true},       {"PrintMItem", MI, true},
      {"CreateItem", TB, create},    {"CreateMItem", MI, create},   {"EditMItem", MI, false},
      {"InsertMItem", MI, false},    {"AboutMItem", MI, true},      {"UpdateMItem", MI, true},
      {"fennickWinMItem", MI, true}, {"zoomWinMItem", MI, true},
  };
  for (const Row& r : rows) {
    std::unique_ptr<EnableObserver> o;
    if (r.kind == TB)
      o = std::make_unique<EnabledTBItem>();
    else
      o = std::make_unique<EnabledMItem>();
    AttachEObserver(o.get(), QString::fromLatin1(r.name), r.on);
    mOwnedObservers.push_back(std::move(o));
  }
  const std::vector<EnableObserver*> observers = mEObservers;
  for (EnableObserver* o : observers) {
    const QString name = o->getItemName();
    o->notify(name, mItemStates.value(name.toLower(), false));
  }
  // The move-back button is not notified: it stays invisible as laid out.
  if (mWindow1 && mWindow1->theThumbsPane()) {
    if (auto* btn = dynamic_cast<EnableObserver*>(mWindow1->theThumbsPane()->moveBackBtn))
      AttachEObserver(btn, QStringLiteral("movebackEVPBtn"), false);
  }
}

void App::Event_EnableMenuItems() {
  MainMenuBar* bar = MainMenuBar::existing();
  if (!bar) return;
  for (const QString& menuName : MainMenuBar::MenuNames()) {
    QMenu* menu = bar->Menu(menuName);
    if (!menu) continue;
    for (QAction* item : menu->actions()) {
      auto it = mItemStates.constFind(item->objectName().toLower());
      if (it != mItemStates.constEnd()) item->setEnabled(it.value());
    }
  }
}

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
  for (const char* key : {"w1_x", "w1_y", "zw_x", "zw_y"})
    SetSysPref(QString::fromLatin1(key), QStringLiteral("-1"));
}

bool App::PlaceW1(bool force) {
  const QRect a = MainScreenArea();
  const double AL = a.left(), AT = a.top(), AW = a.width(), AH = a.height();
  if (PositionUnset("w1")) {
    if (AW > 800) {
      double w = Whole(2 * AW / 3);
      if (w > 700) w = 700;
      StoreBounds("w1", AL + 20, AT + 76, w, Whole(2 * AH / 3));
    } else {
      StoreBounds("w1", AL, AT + 76, 2 * AW / 3, AH - 76);
    }
  }
  const QRect b = StoredBounds("w1");
  if (!force && (AW < b.x() + b.width() || AH < b.y() + b.height() || b.y() < 76)) return false;
  ApplyBounds(mWindow1, b, a, 76);
  return true;
}

bool App::PlaceZW(bool force) {
  const QRect a = MainScreenArea();
  const double AL = a.left(), AT = a.top(), AW = a.width(), AH = a.height();
  if (PositionUnset("zw")) {
    const double W1 = Val(SysPref(QStringLiteral("w1_w")));
    const double H1 = Val(SysPref(QStringLiteral("w1_h")));
    if (AW > 800) {
      // The view stands right of the main window.
      const double x = AL + 40 + W1;
      double w = Whole(AW - x);
      if (W1 < w) w = Whole(W1);
      double h = Whole(H1);
      if (2 * w / 3 < h) h = Whole(2 * w / 3);
      StoreBounds("zw", x, AT + 20, w, h);
    } else {
      const double w = AW / 3;
      double h = AH - 20;
      if (2.0 * Whole(w) / 3 < h) h = Whole(2.0 * Whole(w) / 3);
      StoreBounds("zw", AL + W1, AT + 20, w, h);
    }
  }
  const QRect b = StoredBounds("zw");
  if (!force && (AW < b.x() + b.width() || AH < b.y() + b.height() || b.y() < 20)) return false;
  ApplyBounds(mZoomWindow, b, a, 20);
  return true;
}

void App::KeepWindowsPosition(QWidget* w) {
  if (!gPrefsDict || !w) return;
  if (w == mWindow1.data() || HandleOf(w) == mWindow1Handle)
    StoreBounds("w1", w->x(), w->y(), w->width(), w->height());
  else if (w == static_cast<QWidget*>(mZoomWindow.data()) || HandleOf(w) == mZoomWindowHandle)
    StoreBounds("zw", w->x(), w->y(), w->width(), w->height());
}
