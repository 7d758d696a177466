#include "prefswindow/prefswin.h"
#include "validation/ui/waitrpcwin.h"
#include "base/prefkeys.h"
#include "controls/centering.h"

#include "grid/thumbnailhdl.h"
#include "grid/thumbspane.h"
#include "prefswindow/prefsmenubar.h"
#include "prefswindow/prefwords.h"
#include "prefswindow/printprefcontrol.h"
#include "server/galleryclient.h"
#include "server/gvasynccomm.h"
#include "server/gvcommwords.h"
#include "grid/gridhost.h"
#include "base/appservices.h"
#include "base/globals.h"
#include "base/utilfuncs.h"

#include <QAction>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

namespace {
QFont BodyFont() {
  QFont f;
  f.setPixelSize(13);
  return f;
}

// The controller of the main window's grid; null before the program has one.
ThumbnailHdl* MainController() {
  GridHost* host = Grid::Host();
  return host ? host->MainController() : nullptr;
}

QString Pref(const char* key) { return SysPref(QString::fromLatin1(key)); }
void SetPref(const char* key, const QString& value) { SetSysPref(QString::fromLatin1(key), value); }
}  // namespace

PrefsWin::PrefsWin(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("PrefsWin"));
  setWindowTitle(PrefWords::PREF_TITLE());
  Build();
  AddMenuHandlers();
  mPPControl->Event_Open();
  Event_Open();
}

PrefsWin::~PrefsWin() {
  // The menu bar serves the next preferences window too.
  if (PrefsMenuBar* bar = MenuBar()) bar->Release(this);
}

void PrefsWin::Build() {
  PrefsMenuBar* bar = PrefsMenuBar::instance();
  bar->InstallIn(this);
  const int barHeight = bar->height();
  setFixedSize(kWidth, kHeight + barHeight);
  bar->resize(kWidth, barHeight);

  mBody = new QWidget(this);
  mBody->setGeometry(0, barHeight, kWidth, kHeight);
  mBody->setFont(BodyFont());

  mPrefPanel = new QTabWidget(mBody);
  mPrefPanel->setObjectName(QStringLiteral("PrefPanel"));
  mPrefPanel->setGeometry(20, 11, 560, 379);
  auto* printPage = new QWidget();
  auto* galvoraPage = new QWidget();
  mPrefPanel->addTab(printPage, PrefWords::QR_CODE_PRINTING());
  mPrefPanel->addTab(galvoraPage, QStringLiteral("Galvora"));

  const auto label = [galvoraPage](const QString& text, const QRect& r) {
    auto* l = new QLabel(galvoraPage);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setGeometry(r);
    return l;
  };
  const auto field = [galvoraPage](const QRect& r) {
    auto* f = new QLineEdit(galvoraPage);
    f->setGeometry(r);
    return f;
  };
  constexpr int kLeft = 12, kLabelWidth = 250, kRight = 272, kFieldWidth = 250;
  constexpr int kRowHeight = 22, kFirstRow = 110, kRowStep = 36;
  const auto row = [](int i) { return kFirstRow + i * kRowStep; };

  mLabel1 = label(PrefWords::GALVORA_INTRO(), QRect(kLeft, 12, 520, 80));
  mLabel1->setWordWrap(true);
  mLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  mLinkLbl = label(PrefWords::LABEL_GALVORA_URL(), QRect(kLeft, row(0), kLabelWidth, kRowHeight));
  mLinkTxt = field(QRect(kRight, row(0), kFieldWidth, kRowHeight));
  mLicenseLbl = label(PrefWords::LABEL_LICENSE(), QRect(kLeft, row(1), kLabelWidth, kRowHeight));
  mLicenseTxt = field(QRect(kRight, row(1), kFieldWidth, kRowHeight));
  mKeltcodeLbl = label(PrefWords::LABEL_KELT_CODE(), QRect(kLeft, row(2), kLabelWidth, kRowHeight));
  mKeltcodeTxt = field(QRect(kRight, row(2), kFieldWidth, kRowHeight));
  // The field only ever holds the stored digest or a code being typed.
  mKeltcodeTxt->setEchoMode(QLineEdit::Password);
  mTestConnBtn = new QPushButton(QStringLiteral("test ..."), galvoraPage);
  mTestConnBtn->setGeometry(kRight, row(3) + 1, 80, 20);
  mTestConnLbl = label(PrefWords::LABEL_TEST_CONN(), QRect(kLeft, row(3), kLabelWidth, kRowHeight));

  mPPControl = new PrintPrefControl(printPage);
  mPPControl->move(9, 8);

  const std::pair<QWidget*, const char*> names[] = {
      {mLabel1, "Label1"},         {mLinkLbl, "linkLbl"},         {mLinkTxt, "linkTxt"},
      {mLicenseLbl, "licenseLbl"}, {mLicenseTxt, "licenseTxt"},   {mKeltcodeLbl, "keltcodeLbl"},
      {mKeltcodeTxt, "keltcodeTxt"}, {mTestConnBtn, "testConnBtn"}, {mTestConnLbl, "testConnLbl"}};
  for (const auto& [w, name] : names) w->setObjectName(QString::fromLatin1(name));

  QWidget::setTabOrder(mLinkTxt, mLicenseTxt);
  QWidget::setTabOrder(mLicenseTxt, mKeltcodeTxt);
  QWidget::setTabOrder(mKeltcodeTxt, mTestConnBtn);

  mPrefPanel->setCurrentIndex(0);
  connect(mPrefPanel, &QTabWidget::currentChanged, this, [this] { PrefPanel_Change(); });
  connect(mTestConnBtn, &QPushButton::clicked, this, [this] { testConnBtn_Action(); });
  mLinkTxt->installEventFilter(this);
  mKeltcodeTxt->installEventFilter(this);
}

// ------------------------------------------------------------------ menu bar

PrefsMenuBar* PrefsWin::MenuBar() const {
  PrefsMenuBar* bar = PrefsMenuBar::instance();
  return bar->parentWidget() == this ? bar : nullptr;
}

QAction* PrefsWin::MenuItem(const char* name) const {
  PrefsMenuBar* bar = MenuBar();
  return bar ? bar->Item(QString::fromLatin1(name)) : nullptr;
}

QMenu* PrefsWin::FileMenu() const {
  PrefsMenuBar* bar = MenuBar();
  return bar ? bar->Menu(QStringLiteral("FileMenu")) : nullptr;
}
QMenu* PrefsWin::EditMenu() const {
  PrefsMenuBar* bar = MenuBar();
  return bar ? bar->Menu(QStringLiteral("EditMenu")) : nullptr;
}
QAction* PrefsWin::CloseWin() const { return MenuItem("CloseWin"); }
QAction* PrefsWin::FileQuit() const { return MenuItem("FileQuit"); }
QAction* PrefsWin::EditUndo() const { return MenuItem("EditUndo"); }
QAction* PrefsWin::EditSeparator1() const { return MenuItem("EditSeparator1"); }
QAction* PrefsWin::EditCut() const { return MenuItem("EditCut"); }
QAction* PrefsWin::EditCopy() const { return MenuItem("EditCopy"); }
QAction* PrefsWin::EditPaste() const { return MenuItem("EditPaste"); }
QAction* PrefsWin::EditClear() const { return MenuItem("EditClear"); }
QAction* PrefsWin::EditSeparator2() const { return MenuItem("EditSeparator2"); }
QAction* PrefsWin::EditSelectAll() const { return MenuItem("EditSelectAll"); }

void PrefsWin::AddMenuHandlers() {
  // The bar outlives this window: the binding goes with the window.
  if (QAction* item = CloseWin())
    connect(item, &QAction::triggered, this, [this] { _CloseWin_Action(); });
}

bool PrefsWin::_CloseWin_Action() {
  close();
  return true;
}

// ------------------------------------------------------------------ events

bool PrefsWin::eventFilter(QObject* watched, QEvent* e) {
  if (watched == mKeltcodeTxt) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
        if (keltcodeTxt_MouseDown(p.x(), p.y())) return true;
        break;
      }
      case QEvent::MouseButtonRelease: {
        const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
        keltcodeTxt_MouseUp(p.x(), p.y());
        return true;
      }
      case QEvent::FocusOut: {
        // Another window coming to the front, or a menu opening (to paste the
        // code, say), leaves the focus in the field: the code is not read yet.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
          keltcodeTxt_LostFocus();
        break;
      }
      default: break;
    }
  } else if (watched == mLinkTxt && e->type() == QEvent::FocusOut) {
    linkTxt_LostFocus();
  }
  return QWidget::eventFilter(watched, e);
}

void PrefsWin::closeEvent(QCloseEvent* e) {
  if (!mClosed) {
    mClosed = true;
    Event_Close();
  }
  e->accept();
}

void PrefsWin::Event_Open() {
  CenterAboveWindow1(this);
  mLinkTxt->setText(Pref(PrefKey::kGalvoraUrl));
  mKeltcodeTxt->setText(Pref(PrefKey::kKeltcode));
  mLicenseTxt->setText(Pref(PrefKey::kLicense));

  mPPControl->LoadCardTexts();
}

void PrefsWin::PrefPanel_Change() {
  if (mPrefPanel->currentIndex() != 0) return;
  mPPControl->EnableEventCust(!TheApp::ServerConfigured());
}

void PrefsWin::linkTxt_LostFocus() {
  const QString url = mLinkTxt->text().trimmed();
  SetPref(PrefKey::kGalvoraUrl, url);
  // The commands that need a server follow the setting there.
  TheApp::SetServerConfigured(!url.isEmpty());
}

void PrefsWin::keltcodeTxt_LostFocus() { ReadKeltcodeTxt(); }

void PrefsWin::ReadKeltcodeTxt() {
  const QString typed = mKeltcodeTxt->text().trimmed();
  const QString stored = Pref(PrefKey::kKeltcode);
  // The stored digest shown in the field, in either case, is no new code.
  if (typed.compare(stored, Qt::CaseInsensitive) != 0) SetPref(PrefKey::kKeltcode, typed.isEmpty() ? QString() : Dm5(typed));
  mKeltcodeTxt->setText(Pref(PrefKey::kKeltcode));
}

bool PrefsWin::keltcodeTxt_MouseDown(int, int) { return true; }

void PrefsWin::keltcodeTxt_MouseUp(int, int) {
  mKeltcodeTxt->setFocus(Qt::MouseFocusReason);
  if (!mKeltcodeTxt->text().trimmed().isEmpty()) mKeltcodeTxt->selectAll();
}

void PrefsWin::testConnBtn_Action() {
  ReadKeltcodeTxt();
  SetPref(PrefKey::kGalvoraUrl, mLinkTxt->text().trimmed());
  SetPref(PrefKey::kLicense, mLicenseTxt->text());
  CheckConnectivity();
}

void PrefsWin::CheckConnectivity() {
  // The test must reach the server: the client drops a session opened
  // earlier, even with these very values, as it says nothing about the server now.
  // The please-wait window and the result box belong to this window: the
  // main window must not come up over it while the photographer waits.
  (void)CallUnderWaitWin<ServerDone>(
      [](GalleryClient& client, GalleryClient::Done<ServerDone> done) { client.CheckConnectivity(std::move(done)); },
      [](const ServerDone&) { return GvCommWords::GV_CONN_SUCCESS(); }, this);
  // In front again, so that the fields can be corrected and tested again.
  raise();
  activateWindow();
}

void PrefsWin::Event_Close() {
  // The address step has not run yet for an address still being typed: the
  // server flag and the commands follow the address that is stored.
  if (focusWidget() == mLinkTxt) linkTxt_LostFocus();
  ReadKeltcodeTxt();
  SetPref(PrefKey::kGalvoraUrl, mLinkTxt->text().trimmed());
  SetPref(PrefKey::kKeltcode, mKeltcodeTxt->text());
  SetPref(PrefKey::kLicense, mLicenseTxt->text());

  mPPControl->StoreCardTexts();

  // While the program quits, its own closing write stores the preferences once.
  if (!TheApp::Quitting()) TheApp::WritePreferences();
  emit Closed();
}
