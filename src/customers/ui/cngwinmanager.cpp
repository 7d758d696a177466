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
#include "shell/controls/mrucombo.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTabWidget>

namespace {

QString Key(const char* k) { return QString::fromLatin1(k); }

}  // namespace

CnGWinManager::CnGWinManager() : mEngine(std::make_shared<CGGenManager>()) {}

CnGWinManager::~CnGWinManager() { mEngine->Close(); }

void CnGWinManager::Constructor(CnGWin* win, std::shared_ptr<GvAsyncComm> client) {
  mCnGWin = win;
  win->cgCreate()->SetManager(this);
  win->cgPdfOut()->SetManager(this);
  mNNDlg = new cgNumNameWin(win);
  mNNDlg->hide();
  mNNDlg->SetManager(this);
  mEngine->Start(std::move(client), this);
  win->cgCreate()->Init();
}

void CnGWinManager::WindowClosed() {
  if (mEngine->IsWindowClosed()) return;
  mEngine->Close();
  mCnGWin = nullptr;
  mUNWin = nullptr;
  mPdfPanel = nullptr;
}

QWidget* CnGWinManager::Dialogs() const { return mCnGWin; }

cgNumNameWin* CnGWinManager::NamesDialog() const { return mNNDlg; }

void CnGWinManager::SetInputFields() {
  if (!mCnGWin || !mEngine->RequestData()) return;
  CGCreateContainer* p = mCnGWin->cgCreate();
  p->cgNumCustsTxt()->setText(mEngine->RequestData()->str(Key("cust_num")));
  p->cgNamePrefixTxt()->setText(mEngine->RequestData()->str(Key("cust_prefix")));
  p->cgNumGalsTxt()->setText(mEngine->RequestData()->str(Key("gal_num")));
  p->cgApplicationTxt()->setText(mEngine->RequestData()->str(Key("gal_appid")));
  p->cgGenPasswords()->setChecked(SameText(mEngine->RequestData()->str(Key("gal_pass")), QStringLiteral("yes")));
  p->cgCreateGroupGal()->setChecked(SameText(mEngine->RequestData()->str(Key("group_gal")), QStringLiteral("yes")));
}

void CnGWinManager::GetInputFields() {
  if (!mCnGWin || !mEngine->RequestData()) return;
  CGCreateContainer* p = mCnGWin->cgCreate();
  const auto count = [](const QString& text) {
    return ReadFormCount(text).negative ? QStringLiteral("0") : text;
  };
  mEngine->RequestData()->set(Key("cust_num"), count(p->cgNumCustsTxt()->text()));
  const QString prefix = p->cgNamePrefixTxt()->text();
  mEngine->RequestData()->set(Key("cust_prefix"), prefix.isEmpty() ? QStringLiteral("_") : prefix);
  mEngine->RequestData()->set(Key("gal_num"), count(p->cgNumGalsTxt()->text()));
  mEngine->RequestData()->set(Key("gal_appid"), p->cgApplicationTxt()->text());
  mEngine->RequestData()->set(Key("gal_pass"), p->cgGenPasswords()->isChecked() ? QStringLiteral("yes") : QStringLiteral("no"));
  mEngine->RequestData()->set(Key("group_gal"), p->cgCreateGroupGal()->isChecked() ? QStringLiteral("yes") : QStringLiteral("no"));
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
  mEngine->SetCGCreateCustNum(ReadFormCount(mEngine->RequestData()->str(Key("cust_num"))).value);
  if (mEngine->CGCreateCustNum() < 1) {
    ErrMsgBox(CGGenStrings::ERR_MUST_CREATE_CUSTOMER());
    return false;
  }
  if (mEngine->CGCreateCustNum() > CGGenManager::kConfirmAbove) {
    const int answer = MyMsgBox(CGGenStrings::ASK_CREATE_MANY().arg(mEngine->CGCreateCustNum()),
                                Seams::kYesNo | Seams::kQuestionIcon | Seams::kDefaultSecond);
    if (answer != Seams::kBtnYes) return false;
  }
  return true;
}

void CnGWinManager::UNConnectRequest(cgNumNameWin* dlg) {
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
  if (path.isEmpty()) return;
  Excel_xml xls(QStringLiteral("CnG"));
  for (const QStringList& row : mEngine->ExcelRows()) xls.addRow(row);
  if (!xls.generateXML(path)) {
    ErrMsgBox(CGGenStrings::ERR_EXCEL_SAVE() + DEOL() + QStringLiteral("(") +
              QString::number(xls.ErrorCode()) + QStringLiteral(")") + xls.ErrorMsg());
    return;
  }
  Seams::launcher().openFile(path);
}
