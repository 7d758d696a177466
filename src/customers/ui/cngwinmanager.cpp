/*
 * Stands between the widgets and the CGGenManager engine: it copies the form both ways, puts
 * questions and errors to the user and passes requests on. A names or data request first remembers
 * the dialog or panel that made it and then starts the engine; the outcome arrives in
 * ExchangeFinished and goes to that widget. WindowClosed closes the engine and clears these
 * pointers, so later calls find no window to act on. Constructor has to run before the other
 * methods can reach the window.
 */
#include "customers/ui/cngwinmanager.h"

#include "customers/cggenstrings.h"
#include "customers/excel_xml.h"
#include "customers/ui/cgcreatecontainer.h"
#include "customers/ui/cgnumnamewin.h"
#include "customers/ui/cngwin.h"
#include "customers/ui/pdfoutcontainer.h"
#include "base/custnolists.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/numbers.h"
#include "base/sametext.h"
#include "base/seams.h"
#include "base/utilfuncs.h"
#include "controls/mrucombo.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTabWidget>

CnGWinManager::CnGWinManager() : mEngine(std::make_shared<CGGenManager>()) {}

CnGWinManager::~CnGWinManager() { mEngine->Close(); }

void CnGWinManager::Constructor(CnGWin* win, std::shared_ptr<GvAsyncComm> client) {
  mCnGWin = win;
  win->cgCreate()->SetManager(this);
  win->cgPdfOut()->SetManager(this);
  // The window is the parent and deletes the dialog with itself.
  mNNDlg = new cgNumNameWin(win);
  mNNDlg->hide();
  mNNDlg->SetManager(this);
  mEngine->Start(std::move(client), this);
  // Init comes last, when the page has its manager and the engine has been started.
  win->cgCreate()->Init();
}

void CnGWinManager::WindowClosed() {
  // Called from both CnGWin::done and its destructor; the second call ends here.
  if (mEngine->IsWindowClosed()) return;
  mEngine->Close();
  mCnGWin = nullptr;
  mUNWin = nullptr;
  mPdfPanel = nullptr;
}

QWidget* CnGWinManager::Dialogs() const { return mCnGWin; }

cgNumNameWin* CnGWinManager::NamesDialog() const { return mNNDlg; }

void CnGWinManager::SetInputFields() {
  if (!mCnGWin) return;
  CGCreateContainer* p = mCnGWin->cgCreate();
  const CreationForm& form = mEngine->Form();
  p->cgNumCustsTxt()->setText(form.count);
  p->cgNamePrefixTxt()->setText(form.customer.namePrefix);
  p->cgNumGalsTxt()->setText(form.customer.galleries);
  p->cgApplicationTxt()->setText(form.customer.application);
  p->cgGenPasswords()->setChecked(form.customer.withPasswords);
  p->cgCreateGroupGal()->setChecked(form.customer.groupGallery);
}

void CnGWinManager::GetInputFields() {
  if (!mCnGWin) return;
  CGCreateContainer* p = mCnGWin->cgCreate();
  // Text that reads as a negative number becomes "0"; other text is kept as typed.
  const auto count = [](const QString& text) {
    return ReadFormCount(text).negative ? QStringLiteral("0") : text;
  };
  CreationForm& form = mEngine->Form();
  form.count = count(p->cgNumCustsTxt()->text());
  const QString prefix = p->cgNamePrefixTxt()->text();
  // An empty prefix is replaced by "_", so the form does not hold an empty one.
  form.customer.namePrefix = prefix.isEmpty() ? QStringLiteral("_") : prefix;
  form.customer.galleries = count(p->cgNumGalsTxt()->text());
  form.customer.application = p->cgApplicationTxt()->text();
  form.customer.withPasswords = p->cgGenPasswords()->isChecked();
  form.customer.groupGallery = p->cgCreateGroupGal()->isChecked();
  // Writes the corrected values back, so that the user sees the "0" or "_" that will be used.
  SetInputFields();
}

void CnGWinManager::EnableControls(bool enabled) {
  if (mCnGWin) mCnGWin->cgCreate()->setEnabled(enabled);
}

void CnGWinManager::CnGWinClose() {
  if (mCnGWin) mCnGWin->close();
}

void CnGWinManager::CnGWinPanel(int32_t index) {
  if (mCnGWin) mCnGWin->cgPanel()->setCurrentIndex(index);
}

void CnGWinManager::SetCustNosStr(const QString& csv) {
  if (!mCnGWin || !mCnGWin->cgPdfOut()->custNosCombo()) return;
  mCnGWin->cgPdfOut()->custNosCombo()->AddEntry(CondenseCsv(csv));
}

bool CnGWinManager::SetCustNumToBeCreated() {
  // Works on the stored form, not on the field, so GetInputFields has to run first for new input
  // to count. A negative entry has become "0" there, fails the check below and ends in the error
  // box.
  mEngine->SetCGCreateCustNum(ReadFormCount(mEngine->Form().count).value);
  if (mEngine->CGCreateCustNum() < 1) {
    ErrMsgBox(CGGenStrings::ERR_MUST_CREATE_CUSTOMER());
    return false;
  }
  // A count equal to kConfirmAbove still passes without a question.
  if (mEngine->CGCreateCustNum() > CGGenManager::kConfirmAbove) {
    const int answer = MyMsgBox(CGGenStrings::ASK_CREATE_MANY().arg(mEngine->CGCreateCustNum()),
                                Seams::kYesNo | Seams::kQuestionIcon | Seams::kDefaultSecond);
    // Anything but Yes stops the creation.
    if (answer != Seams::kBtnYes) return false;
  }
  return true;
}

void CnGWinManager::UNConnectRequest(cgNumNameWin* dlg) {
  // Remembered before sending, because ExchangeFinished needs it to deliver the outcome.
  mUNWin = dlg;
  mEngine->SendNames();
}

void CnGWinManager::CGDataConnectRequest(PdfOutContainer* panel) {
  mPdfPanel = panel;
  mEngine->FetchData();
}

void CnGWinManager::ExchangeRunning(bool running) {
  if (mCnGWin) mCnGWin->SetExchangeRunning(running);
}

// A missing receiver is skipped: the pointer is null before the first request of its kind and
// after WindowClosed.
void CnGWinManager::ExchangeFinished(CGGenExchange exchange, bool ok) {
  switch (exchange) {
    case CGGenExchange::Create:
      if (mCnGWin) mCnGWin->FinishCreate(ok);
      break;
    case CGGenExchange::Names:
      if (mUNWin) mUNWin->FinishNClose(ok);
      break;
    case CGGenExchange::Data:
      if (mPdfPanel) mPdfPanel->FinishGen(ok);
      break;
  }
}

void CnGWinManager::ShowError(const QString& msg) { ErrMsgBox(msg); }

void CnGWinManager::ExchangeRefused() { Seams::ui().beep(); }


void CnGWinManager::ShowCreated() {
  FillCGNameList();
  SetCustNosStr(mEngine->CustNosCSV());
}

void CnGWinManager::FillCGNameList() {
  if (!mNNDlg) return;
  CustNameLister* list = mNNDlg->cgNameListBox();
  // Empties the list first, so the customers of an earlier creation do not stay in it. Three
  // headings and three shares leave the fourth column without a title or width.
  list->SetUpColumns({CGGenStrings::CUSTOMER(), CGGenStrings::PASSWORD(), CGGenStrings::GROUPNAME()},
                     QStringLiteral("15%,35%,50%"));
  for (const CustRecPtr& c : mEngine->CustRecs())
    list->AddCustomerRow(QString::number(c->no), c->password, c->eventname);
}

QString CnGWinManager::GetExcelSaveFI() {
  QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // Many homes have no Desktop folder: the dialog would then start nowhere useful.
  if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
  return Seams::ui().chooseSaveFile(Dialogs(), CGGenStrings::HEAD_EXCEL_SAVE(), CGGenStrings::EXCEL_SAVE_DLG_TXT(),
                                    OutsideHotfolder(start), QStringLiteral("CnG-Overview.xls"),
                                    QStringLiteral("XML Spreadsheet 2003 (*.xls)"), GeneralWords::SAVE());
}

void CnGWinManager::CreateExcel() {
  const QString path = GetExcelSaveFI();
  // No path means no file was chosen, so it ends without a message.
  if (path.isEmpty()) return;
  Excel_xml xls(QStringLiteral("CnG"));
  for (const QStringList& row : mEngine->ExcelRows()) xls.addRow(row);
  if (!xls.generateXML(path)) {
    ErrMsgBox(CGGenStrings::ERR_EXCEL_SAVE() + DEOL() + QStringLiteral("(") +
              QString::number(xls.ErrorCode()) + QStringLiteral(")") + xls.ErrorMsg());
    // Leaves before the launcher, so a file that could not be written is not opened.
    return;
  }
  Seams::launcher().openFile(path);
}
