/*
 * Holds the two tab pages and joins them to one CnGWinManager, which is created last because it
 * reaches back for the pages. Switching tabs calls Init on the page shown, and the manager reports
 * back through FinishCreate and SetExchangeRunning. Both done and the destructor detach the
 * manager from the window.
 */
#include "customers/ui/cngwin.h"
#include "controls/centering.h"

#include "customers/ui/cngwinmanager.h"
#include "customers/cggenstrings.h"
#include "customers/ui/cgcreatecontainer.h"
#include "customers/ui/pdfoutcontainer.h"
#include "base/utilfuncs.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>


CnGWin::CnGWin(QWidget* parent, std::shared_ptr<GvAsyncComm> client) : QDialog(parent) {
  setWindowTitle(QString());
  setFixedSize(600, 312);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  mCgPanel = new QTabWidget(this);
  mCgPanel->setObjectName(QStringLiteral("cgPanel"));
  mCgPanel->setGeometry(20, 0, 560, 292);
  mCgCreate = new CGCreateContainer();
  mCgPdfOut = new PdfOutContainer();
  mCgPanel->addTab(mCgCreate, CGGenStrings::CREATECUSTGAL());
  mCgPanel->addTab(mCgPdfOut, CGGenStrings::OUTPASSLIST());
  mCgPanel->setCurrentIndex(0);
  // Connected after the tabs are added, since adding the first one already emits currentChanged
  // and would call Init on a page that has no manager yet.
  connect(mCgPanel, &QTabWidget::currentChanged, this, &CnGWin::cgPanel_Change);

  mCGGenManager = std::make_shared<CnGWinManager>();
  mCGGenManager->Constructor(this, std::move(client));
}

CnGWin::~CnGWin() {
  // Covers a window deleted without passing through done; after done the call returns at once.
  if (mCGGenManager) mCGGenManager->WindowClosed();
}

void CnGWin::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!mCentred) {
    mCentred = true;
    CenterAboveWindow1(this);
  }
}

void CnGWin::cgPanel_Change(int index) {
  // The indexes follow the order of the addTab calls.
  if (index == 0) mCgCreate->Init();
  if (index == 1) mCgPdfOut->Init();
}

void CnGWin::FinishCreate(bool ok) { mCgCreate->FinishCreate(ok); }

void CnGWin::SetExchangeRunning(bool running) {
  mCgPanel->tabBar()->setEnabled(!running);
  mCgPdfOut->EnableGUI(!running);
}

bool CnGWin::CancelUsable() const {
  QWidget* page = mCgPanel->currentWidget();
  // The whole page is checked as well, because EnableControls disables the page and not the button
  // alone.
  if (page == mCgCreate) return mCgCreate->isEnabled() && mCgCreate->cancelBtn()->isEnabled();
  if (page == mCgPdfOut) return mCgPdfOut->cancelBtn()->isEnabled();
  return true;
}

void CnGWin::reject() {
  if (CancelUsable()) QDialog::reject();
}

void CnGWin::done(int r) {
  // From here on no answer of the server may act on this window.
  if (mCGGenManager) mCGGenManager->WindowClosed();
  QDialog::done(r);
}
