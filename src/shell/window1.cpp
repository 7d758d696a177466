/*
 * Sets up the main window and turns menu, toolbar and key input into calls on the thumbnail
 * controller or into dialogs. Triggered actions go to ActionHdl of the window the application
 * holds, while the two window items raise their windows directly. Plain left and right arrows are
 * caught by an application-wide event filter before the focused widget gets them. Minimising is
 * passed on to the enlarged view, with mIsMinimized and that view's own flag recording who took
 * whom along. The controller is fetched through the pane for each action and can be null, so it is
 * tested before a call on it.
 */
#include "shell/window1.h"
#include "controls/centering.h"

#include "cards/pdfa4hdl.h"
#include "cards/pdfbchdl.h"
#include "cards/pdfwords.h"
#include "cards/ui/cardchoices.h"
#include "cards/ui/qrpdfwin.h"
#include "cards/ui/qrpdfwin_wo.h"
#include "customers/ui/cngwin.h"
#include "grid/thumbnailhdl.h"
#include "grid/thumbscanvas.h"
#include "grid/thumbspane.h"
#include "grid/zoomwindow.h"
#include "prefswindow/prefswin.h"
#include "shell/aboutwin.h"
#include "shell/app.h"
#include "shell/commandactions.h"
#include "base/globals.h"
#include "shell/mainmenubar.h"
#include "base/seams.h"
#include "base/utilfuncs.h"
#include "shell/w1toolbar.h"
#include "update/ui/updctlwin.h"
#include "validation/ui/editinsertwindow.h"
#include "grid/thumbfacts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

#include <functional>
#include <memory>

Window1::Window1() {
  Layout();
  CreateControls();
  AddMenuHandlers();
  // The pane's scroll bar would take the left and right arrows for itself;
  // the window sees them first.
  qApp->installEventFilter(this);
  // This is the main window of the run: dialogs centre themselves over it and
  // the application reaches it there.
  SetCenteringAnchor(this);
  Event_Open();
}

Window1::~Window1() {
  // Another window may have become the anchor since, and its registration must stay.
  if (CenteringAnchor() == this) SetCenteringAnchor(nullptr);
}

void Window1::Layout() {
  setMenuBar(MainMenuBar::instance());
  setObjectName(QStringLiteral("Window1"));
  resize(600, 400);
  setMinimumSize(600, 400);
  setMaximumSize(32000, 32000);
  setWindowTitle(QStringLiteral("Fennick"));
  // Changing the flags of a visible window hides it, so this belongs before the first show.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

void Window1::CreateControls() {
  mThumbsPane = new Thumbspane(this);
  mThumbsPane->setObjectName(QStringLiteral("theThumbsPane"));
  mThumbsPane->setFocusPolicy(Qt::NoFocus);
  mThumbsPane->setToolTip(QString());
  setCentralWidget(mThumbsPane);

  // A press on a tool item triggers its command's action, which reaches the
  // dispatcher once, whether from the toolbar, the menu or a shortcut.
  mToolBar = new CustomToolBar(this);
  addToolBar(Qt::TopToolBarArea, mToolBar);
}

namespace {
// The dispatcher of the main window the application holds (this window when
// the application has none, as in a window made on its own).
Window1* MainWindow(Window1* self) {
  Window1* main = TheApp::MainWindow();
  return main ? main : self;
}
}  // namespace

void Window1::AddMenuHandlers() {
  // Every command's action passes its command to the dispatcher; the two
  // window items show their windows themselves.
  CommandActions* actions = CommandActions::instance();
  // Each call adds a further connection per action, so a second call on the same window would run
  // a command twice per trigger. The constructor makes the one call needed.
  for (Command c : kCommands) {
    QAction* item = actions->Action(c);
    if (c == Command::FennickWin)
      connect(item, &QAction::triggered, this, [this] { _fennickWinMItem_Action(); });
    else if (c == Command::ZoomWin)
      connect(item, &QAction::triggered, this, [this] { _zoomWinMItem_Action(); });
    else
      connect(item, &QAction::triggered, this, [this, c] { MainWindow(this)->ActionHdl(c); });
  }
}

bool Window1::_fennickWinMItem_Action() {
  Window1* w = MainWindow(this);
  // Showing comes first because activateWindow has an effect only on a visible window.
  w->show();
  w->raise();
  w->activateWindow();
  return true;
}

bool Window1::_zoomWinMItem_Action() {
  if (ThumbnailHdl* hdl = Controller()) hdl->ShowZoom();
  // Fetched after ShowZoom has run, and brought forward even when there is no controller.
  if (ZoomWindow* zw = TheApp::EnlargedView()) {
    zw->show();
    zw->raise();
    zw->activateWindow();
  }
  return true;
}

ThumbnailHdl* Window1::Controller() const { return mThumbsPane ? mThumbsPane->Controller() : nullptr; }

bool Window1::Event_KeyDown(int key) {
  // An arrow counts as handled even without a controller, so the filter withholds it from the
  // focused widget either way.
  if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
  if (ThumbnailHdl* hdl = Controller()) {
    hdl->SelectNextPrevious(key == Qt::Key_Left);
    if (!hdl->Scroll2Selected()) mThumbsPane->MyInvalidate(false);
  }
  return true;
}

bool Window1::eventFilter(QObject* watched, QEvent* e) {
  // An application filter also sees the key press on its way through the native window object. The
  // widget test lets through the delivery to a widget alone, and makes the cast below valid.
  if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    auto* ke = static_cast<QKeyEvent*>(e);
    // The keypad flag is masked out: Left from the keypad gives NoModifier and moves the
    // selection, while Shift+Left keeps ShiftModifier and passes on. Dialogs and popup menus are
    // windows of their own, so they keep their arrows.
    const Qt::KeyboardModifiers mods =
        ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // The menu bar, once opened from the keyboard, walks its menus with them.
    if (w->window() == this && !qobject_cast<QMenuBar*>(w) && mods == Qt::NoModifier &&
        Event_KeyDown(ke->key()))
      return true;
  }
  return QMainWindow::eventFilter(watched, e);
}

bool Window1::Event_CancelClose(bool appQuitting) {
  App* app = App::instance();
  if (!app) return false;
  // Positions are stored before Quit is asked for. A close that is itself part of quitting must
  // not ask for it again.
  app->KeepWindowsPosition(this);
  if (!appQuitting) app->Quit();
  return false;
}

void Window1::closeEvent(QCloseEvent* e) {
  if (Event_CancelClose(TheApp::Quitting()))
    e->ignore();
  else
    e->accept();
}

void Window1::Event_Open() {
  mIsMinimized = false;
  // Clearing the pointer only forgets the preferences window; it does not delete it.
  mPrefsWin = nullptr;
}

void Window1::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  // Maximising also raises this event, so only a difference from mIsMinimized counts. Going from
  // normal to maximised with the flag false matches neither branch.
  if (isMinimized() && !mIsMinimized)
    Event_Minimize();
  else if (!isMinimized() && mIsMinimized)
    Event_Restore();
}

void Window1::FollowMinimized(bool minimized) {
  if (mIsMinimized == minimized) return;
  // Set before the state changes: when showMinimized leads to changeEvent, the flag is already
  // true, so Event_Minimize is not run and the enlarged view is not addressed again.
  mIsMinimized = minimized;
  if (minimized)
    showMinimized();
  else
    showNormal();
}

void Window1::ClosePrefsWindow() {
  if (mPrefsWin) mPrefsWin->close();
}

void Window1::Event_Minimize() {
  // Set first, so that a FollowMinimized(true) coming back from the enlarged view returns at once.
  mIsMinimized = true;
  ZoomWindow* zw = TheApp::EnlargedView();
  // An enlarged view the photographer has closed stays closed: minimising a
  // hidden window would show it again when both are restored.
  if (zw && zw->isVisible() && !zw->MinimizedWithMain()) {
    zw->showMinimized();
    zw->SetMinimizedWithMain(true);
  }
}

void Window1::Event_Restore() {
  mIsMinimized = false;
  ZoomWindow* zw = TheApp::EnlargedView();
  if (zw && zw->MinimizedWithMain()) {
    zw->showNormal();
    // Left set, the flag would make the next Event_Minimize pass the view over.
    zw->SetMinimizedWithMain(false);
  }
}

// ---------------------------------------------------------------- dispatcher

void Window1::ActionHdl(Command command) {
  ThumbnailHdl* hdl = Controller();
  // There is no default label, so a compiler's switch warnings can point out a Command added
  // without a case.
  switch (command) {
    case Command::Remove:
      if (hdl) {
        hdl->RemoveSelected();
        // Scrolling follows the change, because the selection held afterwards is the one to show.
        SelectionIntoSight();
      }
      break;
    case Command::UndoRemove:
      if (hdl) {
        hdl->UndoRemove();
        SelectionIntoSight();
      }
      break;
    case Command::Open:
      if (mThumbsPane) mThumbsPane->Load();
      break;
    case Command::Validate:
      if (mThumbsPane) mThumbsPane->Validate();
      break;
    case Command::Sort:
      if (hdl) hdl->DoSort();
      break;
    case Command::Print:
      StartPdfGen();
      break;
    case Command::Create: {
      CnGWin dlg(MainWindow(this));
      Seams::ui().execDialog(&dlg);
      break;
    }
    case Command::Edit:
      EditFlow();
      break;
    case Command::Insert:
      InsertFlow();
      break;
    case Command::MoveBack:
      if (hdl) hdl->MoveBack();
      break;
    case Command::Prefs:
      PrefsFlow();
      break;
    case Command::About: {
      AboutWin dlg(MainWindow(this));
      Seams::ui().execDialog(&dlg);
      break;
    }
    case Command::Update: {
      UpdCtlWin dlg(TheApp::Updater(), MainWindow(this));
      Seams::ui().execDialog(&dlg);
      break;
    }
    // The window items act in their own menu handlers, not here.
    case Command::FennickWin:
    case Command::ZoomWin:
      break;
  }
}

void Window1::SelectionIntoSight() {
  // The grid redraws itself from its model's changes; a command only brings its selection into sight.
  if (ThumbnailHdl* hdl = Controller()) hdl->Scroll2Selected();
}

void Window1::EditFlow() {
  ThumbnailHdl* hdl = Controller();
  EditInsertWindow dlg(EditSubjectOf(hdl), MainWindow(this));
  Seams::ui().execDialog(&dlg);
  if (dlg.Canceled() || !hdl) return;
  // An empty code is passed on here, whereas InsertFlow stops at one. The controller was fetched
  // before the dialog ran and must still exist now.
  hdl->SetSelectedQR(dlg.Code());
  SelectionIntoSight();
}

void Window1::InsertFlow() {
  ThumbnailHdl* hdl = Controller();
  EditInsertWindow dlg(EditSubjectOf(hdl), MainWindow(this));
  // The dialog has to be switched to inserting before it runs.
  dlg.UseAsInsertDlg();
  Seams::ui().execDialog(&dlg);
  if (dlg.Canceled() || dlg.Code().isEmpty() || !hdl) return;
  hdl->InsertQRThumbnail(dlg.Code());
  SelectionIntoSight();
}

void Window1::PrefsFlow() {
  if (!mPrefsWin) {
    mPrefsWin = new PrefsWin();
    connect(mPrefsWin, &PrefsWin::Closed, this, [this, w = mPrefsWin.data()] {
      // w is only compared, never followed. A late Closed from an earlier window thus leaves the
      // pointer to a newer one alone.
      if (mPrefsWin == w) mPrefsWin = nullptr;
    });
  }
  mPrefsWin->show();
  mPrefsWin->raise();
  mPrefsWin->activateWindow();
}

void Window1::StartPdfGen() {
  // Picks the writer by card type and gives it its file chooser and error sink before handing it
  // over, so both are in place when CreateAll runs.
  const auto writerFor = [](bool businessCards) -> std::unique_ptr<PdfHdlBase> {
    std::unique_ptr<PdfHdlBase> writer;
    if (businessCards) writer = std::make_unique<PdfBcHdl>();
    else writer = std::make_unique<PdfA4Hdl>();
    writer->SetFileChooser(PdfSaveChooser(TheApp::MainWindow()));
    writer->SetErrorSink([](const QString& text) { ErrMsgBox(text); });
    return writer;
  };
  if (TheApp::ServerConfigured()) {
    // Modal without a parent window.
    QrPdfWin dlg;
    Seams::ui().execDialog(&dlg);
    if (dlg.Cancelled() || dlg.GenFailed()) return;
    // Bad numbers alone do not end the run: if GalRecs still holds records, the message appears
    // and their cards are written. If it is empty, the run ends here, without a second message
    // about missing galleries.
    if (!dlg.BadNosCSV().isEmpty()) {
      ErrMsgBox(PdfWords::ERR_BAD_CUSTNOS() + DEOL() + dlg.BadNosCSV());
      if (dlg.GalRecs().empty()) return;
    }
    if (dlg.GalRecs().empty()) {
      ErrMsgBox(PdfWords::ERR_NO_GALS());
      return;
    }
    std::unique_ptr<PdfHdlBase> writer = writerFor(dlg.GenBCards());
    writer->SetRecords(dlg.CustRecs(), dlg.GalRecs());
    // The count is 0 here because the records set above say what to print; the other path passes a
    // count and no records.
    writer->CreateAll(0, dlg.WithFrames(), dlg.PrintOnlyCodes());
    return;
  }

  QrPdfWin_WO dlg(MainWindow(this));
  Seams::ui().execDialog(&dlg);
  if (dlg.Count() == 0) return;
  // The temporary writer lives until the end of this statement, so it outlasts CreateAll.
  writerFor(dlg.GenBCards())->CreateAll(dlg.Count(), dlg.WithFrames(), dlg.PrintOnlyCodes());
}
