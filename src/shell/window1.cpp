#include "shell/window1.h"

#include "cards/pdfa4hdl.h"
#include "cards/pdfbchdl.h"
#include "cards/pdfwords.h"
#include "cards/qrpdfwin.h"
#include "cards/qrpdfwin_wo.h"
#include "customers/cngwin.h"
#include "grid/thumbnailhdl.h"
#include "grid/thumbscanvas.h"
#include "grid/thumbspane.h"
#include "grid/zoomwindow.h"
#include "prefswindow/prefswin.h"
#include "shell/aboutwin.h"
#include "shell/app.h"
#include "shell/enableobserver.h"
#include "shell/globals.h"
#include "shell/mainmenubar.h"
#include "shell/seams.h"
#include "shell/utilfuncs.h"
#include "shell/w1toolbar.h"
#include "update/updctlwin.h"
#include "validation/editinsertwindow.h"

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
  // Dialogs centre themselves over this window.
  SetCenteringAnchor(this);
  Event_Open();
}

Window1::~Window1() {
  if (CenteringAnchor() == this) SetCenteringAnchor(nullptr);
  if (App* app = App::instance()) {
    if (app->mWindow1Handle == quintptr(static_cast<QWidget*>(this))) app->mWindow1Handle = 0;
  }
}

void Window1::Layout() {
  setMenuBar(MainMenuBar::instance());
  setObjectName(QStringLiteral("Window1"));
  resize(600, 400);
  setMinimumSize(600, 400);
  setMaximumSize(32000, 32000);
  setWindowTitle(QStringLiteral("Fennick"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

void Window1::CreateControls() {
  mThumbsPane = new Thumbspane(this);
  mThumbsPane->setObjectName(QStringLiteral("theThumbsPane"));
  mThumbsPane->setFocusPolicy(Qt::NoFocus);
  mThumbsPane->setToolTip(QString());
  setCentralWidget(mThumbsPane);

  mToolBar = new CustomToolBar(this);
  addToolBar(Qt::TopToolBarArea, mToolBar);
  connect(mToolBar, &QToolBar::actionTriggered, this,
          [this](QAction* item) { MyToolBar_Action(mToolBar, item); });
}

void Window1::MyToolBar_Action(CustomToolBar* bar, QAction* item) {
  Q_UNUSED(bar);
  if (item) ActionHdl(item->objectName());
}

QAction* Window1::MenuItem(const char* name) const {
  auto* bar = qobject_cast<MainMenuBar*>(menuBar());
  return bar ? bar->Item(QString::fromLatin1(name)) : nullptr;
}

QMenu* Window1::MenuNamed(const char* name) const {
  auto* bar = qobject_cast<MainMenuBar*>(menuBar());
  return bar ? bar->Menu(QString::fromLatin1(name)) : nullptr;
}

QMenu* Window1::WindowMenu() const { return MenuNamed("WindowMenu"); }
QAction* Window1::AboutMItem() const { return MenuItem("AboutMItem"); }
QAction* Window1::UpdateMItem() const { return MenuItem("UpdateMItem"); }
QAction* Window1::PrefsMItem() const { return MenuItem("PrefsMItem"); }
QAction* Window1::WindowSeparator0() const { return MenuItem("WindowSeparator0"); }
QAction* Window1::zoomWinMItem() const { return MenuItem("zoomWinMItem"); }
QAction* Window1::fennickWinMItem() const { return MenuItem("fennickWinMItem"); }
QMenu* Window1::QrMenu() const { return MenuNamed("QrMenu"); }
QAction* Window1::SortMItem() const { return MenuItem("SortMItem"); }
QAction* Window1::ValidateMItem() const { return MenuItem("ValidateMItem"); }
QAction* Window1::PrintMItem() const { return MenuItem("PrintMItem"); }
QMenu* Window1::EditMenu() const { return MenuNamed("EditMenu"); }
QAction* Window1::EditPaste() const { return MenuItem("EditPaste"); }
QAction* Window1::EditCopy() const { return MenuItem("EditCopy"); }
QAction* Window1::EditSeparator1() const { return MenuItem("EditSeparator1"); }
QAction* Window1::UndoRemoveMItem() const { return MenuItem("UndoRemoveMItem"); }
QAction* Window1::RemoveMItem() const { return MenuItem("RemoveMItem"); }
QAction* Window1::InsertMItem() const { return MenuItem("InsertMItem"); }
QAction* Window1::EditMItem() const { return MenuItem("EditMItem"); }
QMenu* Window1::FileMenu() const { return MenuNamed("FileMenu"); }
QAction* Window1::FileQuit() const { return MenuItem("FileQuit"); }
QAction* Window1::UntitledSeparator() const { return MenuItem("UntitledSeparator"); }
QAction* Window1::CreateMItem() const { return MenuItem("CreateMItem"); }
QAction* Window1::OpenMItem() const { return MenuItem("OpenMItem"); }

void Window1::AddMenuHandlers() {
  const std::pair<const char*, bool (Window1::*)()> handlers[] = {
      {"OpenMItem", &Window1::_OpenMItem_Action},
      {"RemoveMItem", &Window1::_RemoveMItem_Action},
      {"UndoRemoveMItem", &Window1::_UndoRemoveMItem_Action},
      {"ValidateMItem", &Window1::_ValidateMItem_Action},
      {"EditMItem", &Window1::_EditMItem_Action},
      {"InsertMItem", &Window1::_InsertMItem_Action},
      {"PrintMItem", &Window1::_PrintMItem_Action},
      {"SortMItem", &Window1::_SortMItem_Action},
      {"PrefsMItem", &Window1::_PrefsMItem_Action},
      {"AboutMItem", &Window1::_AboutMItem_Action},
      {"UpdateMItem", &Window1::_UpdateMItem_Action},
      {"CreateMItem", &Window1::_CreateMItem_Action},
      {"fennickWinMItem", &Window1::_fennickWinMItem_Action},
      {"zoomWinMItem", &Window1::_zoomWinMItem_Action},
  };
  for (const auto& [name, handler] : handlers) {
    if (QAction* item = MenuItem(name)) {
      connect(item, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    }
  }
}

namespace {
// The dispatcher of the main window the application holds (this window when
// the application has none, as in a window made on its own).
Window1* MainWindow(Window1* self) {
  App* app = App::instance();
  return (app && app->mWindow1) ? app->mWindow1.data() : self;
}
}  // namespace

bool Window1::_OpenMItem_Action() { MainWindow(this)->ActionHdl(QStringLiteral("OpenMItem")); return true; }
bool Window1::_RemoveMItem_Action() { MainWindow(this)->ActionHdl(QStringLiteral("RemoveMItem")); return true; }
bool Window1::_UndoRemoveMItem_Action() { MainWindow(this)->ActionHdl(QStringLiteral("UndoRemoveMItem")); return true; }
bool Window1::_ValidateMItem_Action() { MainWindow(this)->ActionHdl(QStringLiteral("ValidateMItem")); return true; }
bool Window1::_EditMItem_Action() { MainWindow(this)->ActionHdl(QStringLiteral("EditMItem")); return true; }
bool Window1::_InsertMItem_Action() { MainWindow(this)->ActionHdl(QStringLiteral("InsertMItem")); return true; }
bool Window1::_PrintMItem_Action() { MainWindow(this)->ActionHdl(QStringLiteral("PrintMItem")); return true; }
bool Window1::_SortMItem_Action() { MainWindow(this)->ActionHdl(QStringLiteral("SortMItem")); return true; }
bool Window1::_PrefsMItem_Action() { MainWindow(this)->ActionHdl(QStringLiteral("PrefsMItem")); return true; }
bool Window1::_AboutMItem_Action() { MainWindow(this)->ActionHdl(QStringLiteral("AboutMItem")); return true; }
bool Window1::_UpdateMItem_Action() { MainWindow(this)->ActionHdl(QStringLiteral("UpdateMItem")); return true; }
bool Window1::_CreateMItem_Action() { MainWindow(this)->ActionHdl(QStringLiteral("CreateMItem")); return true; }

bool Window1::_fennickWinMItem_Action() {
  Window1* w = MainWindow(this);
  w->show();
  w->raise();
  w->activateWindow();
  return true;
}

bool Window1::_zoomWinMItem_Action() {
  if (ThumbnailHdl* hdl = Model()) hdl->ShowZoom();
  App* app = App::instance();
  if (app && app->mZoomWindow) {
    app->mZoomWindow->show();
    app->mZoomWindow->raise();
    app->mZoomWindow->activateWindow();
  }
  return true;
}

ThumbnailHdl* Window1::Model() const { return mThumbsPane ? mThumbsPane->mThumbsHdl : nullptr; }

bool Window1::Event_KeyDown(int key) {
  if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
  if (ThumbnailHdl* hdl = Model()) {
    hdl->SelectNextPrevious(key == Qt::Key_Left);
    if (!hdl->Scroll2Selected()) mThumbsPane->MyInvalidate(false);
  }
  return true;
}

bool Window1::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    auto* ke = static_cast<QKeyEvent*>(e);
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
  app->KeepWindowsPosition(this);
  if (!appQuitting) app->Quit();
  return false;
}

void Window1::closeEvent(QCloseEvent* e) {
  App* app = App::instance();
  if (Event_CancelClose(app && app->IsQuitting()))
    e->ignore();
  else
    e->accept();
}

void Window1::Event_Open() {
  mIsMinimized = false;
  if (App* app = App::instance()) app->mWindow1Handle = quintptr(static_cast<QWidget*>(this));
  mPrefsWin = nullptr;
}

void Window1::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  if (isMinimized() && !mIsMinimized)
    Event_Minimize();
  else if (!isMinimized() && mIsMinimized)
    Event_Restore();
}

void Window1::Event_Minimize() {
  mIsMinimized = true;
  App* app = App::instance();
  ZoomWindow* zw = app ? app->mZoomWindow.data() : nullptr;
  // An enlarged view the photographer has closed stays closed: minimising a
  // hidden window would show it again when both are restored.
  if (zw && zw->isVisible() && !zw->mIsMinimized) {
    zw->showMinimized();
    zw->mIsMinimized = true;
  }
}

void Window1::Event_Restore() {
  mIsMinimized = false;
  App* app = App::instance();
  ZoomWindow* zw = app ? app->mZoomWindow.data() : nullptr;
  if (zw && zw->mIsMinimized) {
    zw->showNormal();
    zw->mIsMinimized = false;
  }
}

// ---------------------------------------------------------------- dispatcher

void Window1::ActionHdl(const QString& name) {
  auto is = [&name](const char* a, const char* b = nullptr) {
    return SameItemName(name, QString::fromLatin1(a)) || (b && SameItemName(name, QString::fromLatin1(b)));
  };
  ThumbnailHdl* hdl = Model();

  if (is("RemoveItem", "RemoveMItem")) {
    if (hdl) {
      hdl->RemoveSelected();
      GridRefresh();
    }
  }
  if (is("UndoRemoveItem", "UndoRemoveMItem")) {
    if (hdl) {
      hdl->UndoRemove();
      GridRefresh();
    }
  }
  if (is("OpenMItem", "OpenItem")) {
    if (mThumbsPane) mThumbsPane->Load();
  }
  if (is("ValidateMItem", "ValidateItem")) {
    if (mThumbsPane) mThumbsPane->Validate();
  }
  if (is("SortMItem", "SortItem")) {
    if (hdl) hdl->DoSort();
  }
  if (is("PrintMItem", "PrintItem")) StartPdfGen();
  if (is("CreateMItem", "CreateItem")) {
    CnGWin dlg(MainWindow(this));
    Seams::ui().execDialog(&dlg);
  }
  if (is("EditMItem")) EditFlow();
  if (is("InsertMItem")) InsertFlow();
  if (is("movebackEVPBtn")) {
    if (hdl) hdl->MoveBack();
  }
  if (is("prefsMItem")) PrefsFlow();
  if (is("AboutMItem")) {
    AboutWin dlg(MainWindow(this));
    Seams::ui().execDialog(&dlg);
  }
  if (is("UpdateMItem")) {
    UpdCtlWin dlg(MainWindow(this));
    Seams::ui().execDialog(&dlg);
  }
}

void Window1::GridRefresh() {
  ThumbnailHdl* hdl = Model();
  if (!mThumbsPane || !hdl) return;
  mThumbsPane->AdjustScrollBars();
  if (!hdl->Scroll2Selected() && mThumbsPane->thePane) mThumbsPane->thePane->MyInvalidate(false);
}

void Window1::EditFlow() {
  ThumbnailHdl* hdl = Model();
  EditInsertWindow dlg(hdl, MainWindow(this));
  Seams::ui().execDialog(&dlg);
  if (dlg.mCanceled || !hdl) return;
  hdl->SetSelectedQR(dlg.mCode);
  GridRefresh();
}

void Window1::InsertFlow() {
  ThumbnailHdl* hdl = Model();
  EditInsertWindow dlg(hdl, MainWindow(this));
  dlg.UseAsInsertDlg();
  Seams::ui().execDialog(&dlg);
  if (dlg.mCanceled || dlg.mCode.isEmpty() || !hdl) return;
  hdl->InsertQRThumbnail(dlg.mCode);
  GridRefresh();
}

void Window1::PrefsFlow() {
  if (!mPrefsWin) mPrefsWin = new PrefsWin();
  mPrefsWin->show();
  mPrefsWin->raise();
  mPrefsWin->activateWindow();
}

void Window1::StartPdfGen() {
  const auto writerFor = [](bool businessCards) -> std::unique_ptr<PdfHdlBase> {
    if (businessCards) return std::make_unique<PdfBcHdl>();
    return std::make_unique<PdfA4Hdl>();
  };
  App* app = App::instance();
  if (app && app->mWithGalvora) {
    // Modal without a parent window.
    QrPdfWin dlg;
    Seams::ui().execDialog(&dlg);
    if (dlg.mCancelled || dlg.mGenFailed) return;
    if (!dlg.mBadNosCSV.isEmpty()) {
      ErrMsgBox(PdfWords::ERR_BAD_CUSTNOS() + DEOL() + dlg.mBadNosCSV);
      if (dlg.mGalRecs.empty()) return;
    }
    if (dlg.mGalRecs.empty()) {
      ErrMsgBox(PdfWords::ERR_NO_GALS());
      return;
    }
    std::unique_ptr<PdfHdlBase> writer = writerFor(dlg.mGenBCards);
    writer->mCustRecs = dlg.mCustRecs;
    writer->mGalRecs = dlg.mGalRecs;
    writer->CreateAll(0, dlg.mWithFrames, dlg.mPrintOnlyCodes);
    return;
  }

  QrPdfWin_WO dlg(MainWindow(this));
  Seams::ui().execDialog(&dlg);
  if (dlg.mCount == 0) return;
  writerFor(dlg.mGenBCards)->CreateAll(dlg.mCount, dlg.mWithFrames, dlg.mPrintOnlyCodes);
}
