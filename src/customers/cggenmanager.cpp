#include "customers/cggenmanager.h"

#include "customers/cggenstrings.h"
#include "customers/cgcreatecontainer.h"
#include "customers/cgnumnamewin.h"
#include "customers/cngwin.h"
#include "customers/excel_xml.h"
#include "customers/pdfoutcontainer.h"
#include "server/gvasynccomm.h"
#include "server/gvcommwords.h"
#include "base/appservices.h"
#include "base/custnolists.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "shell/mrucombo.h"
#include "base/numbers.h"
#include "base/sametext.h"
#include "base/seams.h"
#include "base/utilfuncs.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTabWidget>

#include <limits>

namespace {

const QString kCreateConnect = QStringLiteral("create_connect");
const QString kCreateCustGals = QStringLiteral("create_custgals");
const QString kUNConnect = QStringLiteral("update_name_event_connect");
const QString kUNEvent = QStringLiteral("update_name_event");
const QString kCGDataConnect = QStringLiteral("cust_gal_data_connect");
const QString kCGData = QStringLiteral("cust_gal_data");

QString Key(const char* k) { return QString::fromLatin1(k); }

// The members of d that a customer or gallery entry must have.
bool HasAll(const DictPtr& d, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (!d->hasKey(Key(k))) return false;
  return true;
}

bool IsCustomerEntry(const DictPtr& c) { return c && HasAll(c, {"id", "no", "password", "lastname", "eventname"}); }

}  // namespace

// ---- adapter ---------------------------------------------------------------

GvCommResponse::GvCommResponse(std::shared_ptr<CGGenManager> mgr, const QString& responseType)
    : mCGGenMgr(std::move(mgr)), mResponseType(responseType) {}

void GvCommResponse::ResponseHandler(int32_t /*code*/, const DictPtr& reply) {
  CGGenManager* m = mCGGenMgr.get();
  // The window has gone: the answer has nobody left to act for.
  if (!m || m->IsWindowClosed()) return;
  m->ClearError();
  const DictPtr r = reply ? reply : Dict::create();
  const QString& t = mResponseType;
  if (SameText(t, kCreateConnect)) {
    m->CreateConnectResponse(true);
  } else if (SameText(t, kCreateCustGals)) {
    m->CreateCommResponse(true, r);
  } else if (SameText(t, kUNConnect)) {
    m->UNConnectResponse(true);
  } else if (SameText(t, kUNEvent)) {
    m->UNCommResponse(true);
  } else if (SameText(t, kCGDataConnect)) {
    m->CGDataConnectResponse(true);
  } else if (SameText(t, kCGData)) {
    m->CGDataCommResponse(true, r);
  } else {
    MyMsgBox(QStringLiteral("FATAL: Unknown type of GvCommResponse (ResponseHandler)!"), Seams::kOkOnly);
  }
}

void GvCommResponse::ErrorHandler(int32_t code, const QString& msg, const QString& detail) {
  CGGenManager* m = mCGGenMgr.get();
  if (!m || m->IsWindowClosed()) return;
  m->SetError(code, msg, detail);
  const QString& t = mResponseType;
  if (SameText(t, kCreateConnect)) {
    m->CreateConnectResponse(false);
  } else if (SameText(t, kCreateCustGals)) {
    m->CreateCommResponse(false, Dict::create());
  } else if (SameText(t, kUNConnect)) {
    m->UNConnectResponse(false);
  } else if (SameText(t, kUNEvent)) {
    m->UNCommResponse(false);
  } else if (SameText(t, kCGDataConnect)) {
    m->CGDataConnectResponse(false);
  } else if (SameText(t, kCGData)) {
    m->CGDataCommResponse(false, Dict::create());
  } else {
    MyMsgBox(QStringLiteral("FATAL: Unknown type of GvCommResponse (ErrorHandler)!"), Seams::kOkOnly);
  }
}

// ---- set-up and the window -------------------------------------------------

CGGenManager::~CGGenManager() = default;

DictPtr CGGenManager::DefaultRequestData() {
  DictPtr d = Dict::create();
  d->set(Key("cust_num"), QStringLiteral("1"));
  d->set(Key("cust_prefix"), QStringLiteral("Klasse"));
  d->set(Key("gal_num"), QStringLiteral("1"));
  d->set(Key("gal_appid"), QString());
  d->set(Key("gal_pass"), QStringLiteral("yes"));
  d->set(Key("group_gal"), QStringLiteral("no"));
  return d;
}

void CGGenManager::Constructor(CnGWin* win, std::shared_ptr<GvAsyncComm> client) {
  mCnGWin = win;
  win->cgCreate()->SetManager(this);
  win->cgPdfOut()->SetManager(this);
  mNNDlg = new cgNumNameWin(win);
  mNNDlg->hide();
  mNNDlg->SetManager(this);
  mRequestData = DefaultRequestData();
  win->cgCreate()->Init();
  mBadNosCSV.clear();
  mGvAsyncComm = client;
  if (!mGvAsyncComm) mGvAsyncComm = TheApp::ServerClient();
  if (mGvAsyncComm) mGvAsyncComm->SetParams(gPrefsDict);
}

void CGGenManager::WindowClosed() {
  if (mClosed) return;
  mClosed = true;
  // The request under way is this window's: nothing may come of it now.
  if (mBusy && mGvAsyncComm) mGvAsyncComm->AbortRequest();
  if (mGvAsyncComm) mGvAsyncComm->ReleaseResponseObject(mLastResponse.lock().get());
  mBusy = false;
  mCnGWin = nullptr;
  mUNWin = nullptr;
  mPdfPanel = nullptr;
}

QWidget* CGGenManager::Dialogs() const { return mCnGWin; }

void CGGenManager::SetInputFields() {
  if (!mCnGWin || !mRequestData) return;
  CGCreateContainer* p = mCnGWin->cgCreate();
  p->cgNumCustsTxt->setText(mRequestData->str(Key("cust_num")));
  p->cgNamePrefixTxt->setText(mRequestData->str(Key("cust_prefix")));
  p->cgNumGalsTxt->setText(mRequestData->str(Key("gal_num")));
  p->cgApplicationTxt->setText(mRequestData->str(Key("gal_appid")));
  p->cgGenPasswords->setChecked(SameText(mRequestData->str(Key("gal_pass")), QStringLiteral("yes")));
  p->cgCreateGroupGal->setChecked(SameText(mRequestData->str(Key("group_gal")), QStringLiteral("yes")));
}

void CGGenManager::GetInputFields() {
  if (!mCnGWin || !mRequestData) return;
  CGCreateContainer* p = mCnGWin->cgCreate();
  const auto count = [](const QString& text) {
    return ReadFormCount(text).negative ? QStringLiteral("0") : text;
  };
  mRequestData->set(Key("cust_num"), count(p->cgNumCustsTxt->text()));
  const QString prefix = p->cgNamePrefixTxt->text();
  mRequestData->set(Key("cust_prefix"), prefix.isEmpty() ? QStringLiteral("_") : prefix);
  mRequestData->set(Key("gal_num"), count(p->cgNumGalsTxt->text()));
  mRequestData->set(Key("gal_appid"), p->cgApplicationTxt->text());
  mRequestData->set(Key("gal_pass"), p->cgGenPasswords->isChecked() ? QStringLiteral("yes") : QStringLiteral("no"));
  mRequestData->set(Key("group_gal"), p->cgCreateGroupGal->isChecked() ? QStringLiteral("yes") : QStringLiteral("no"));
  SetInputFields();
}

void CGGenManager::EnableControls(bool enabled) {
  if (mCnGWin) mCnGWin->cgCreate()->setEnabled(enabled);
}

void CGGenManager::CnGWinClose() {
  if (mCnGWin) mCnGWin->close();
}

void CGGenManager::CnGWinPanel(int32_t index) {
  if (mCnGWin) mCnGWin->cgPanel()->setCurrentIndex(index);
}

void CGGenManager::SetCustNosStr(const QString& csv) {
  if (!mCnGWin || !mCnGWin->cgPdfOut()->custNosCombo) return;
  mCnGWin->cgPdfOut()->custNosCombo->AddEntry(CondenseCsv(csv));
}

void CGGenManager::SetError(int32_t code, const QString& msg, const QString& detail) {
  mErrCode = code;
  mErrText = msg;
  mErrDetail = detail;
  mErrMsg = msg + DEOL() + QStringLiteral("(") + QString::number(code) + QStringLiteral(") ") + detail;
}

void CGGenManager::ClearError() {
  mErrMsg.clear();
  mErrCode = 0;
  mErrText.clear();
  mErrDetail.clear();
}

// ---- exchanges -------------------------------------------------------------

void CGGenManager::Respond(const QString& responseType) {
  auto response = std::make_shared<GvCommResponse>(shared_from_this(), responseType);
  mLastResponse = response;
  mGvAsyncComm->SetGvResponseObject(GvCommResponsePtr(std::move(response)));
}

bool CGGenManager::BeginExchange() {
  if (mBusy || mClosed || !mGvAsyncComm) {
    Seams::ui().beep();
    return false;
  }
  mBusy = true;
  if (mCnGWin) mCnGWin->SetExchangeRunning(true);
  return true;
}

void CGGenManager::EndExchange() {
  mBusy = false;
  if (mCnGWin) mCnGWin->SetExchangeRunning(false);
}

// ---- creation --------------------------------------------------------------

bool CGGenManager::SetCustNumToBeCreated() {
  mCGCreateCustNum = ReadFormCount(mRequestData->str(Key("cust_num"))).value;
  if (mCGCreateCustNum < 1) {
    ErrMsgBox(CGGenStrings::ERR_MUST_CREATE_CUSTOMER());
    return false;
  }
  if (mCGCreateCustNum > kConfirmAbove) {
    const int answer = MyMsgBox(CGGenStrings::ASK_CREATE_MANY().arg(mCGCreateCustNum),
                                Seams::kYesNo | Seams::kQuestionIcon | Seams::kDefaultSecond);
    if (answer != Seams::kBtnYes) return false;
  }
  return true;
}

void CGGenManager::FinishCreate(bool ok) {
  if (mCnGWin && !mClosed) mCnGWin->FinishCreate(ok);
}

void CGGenManager::CreateConnectRequest() {
  if (!BeginExchange()) {
    FinishCreate(false);
    return;
  }
  mPartlyCreated = 0;
  Respond(kCreateConnect);
  mGvAsyncComm->Connect();
}

void CGGenManager::CreateConnectResponse(bool ok) {
  if (!ok) {
    ErrMsgBox(mErrMsg);
    EndExchange();
    FinishCreate(false);
    return;
  }
  mCreateCommResponses = Dict::create();
  mRequestData->set(Key("cust_num"), QStringLiteral("1"));
  mCGCreateCounter = 1;
  if (mCGCreateCounter <= mCGCreateCustNum)
    CreateCommRequest();
  else
    CreateEnd();
}

void CGGenManager::CreateCommRequest() {
  Respond(kCreateCustGals);
  mGvAsyncComm->Comm(kCreateCustGals, mRequestData);
}

void CGGenManager::CreateCommResponse(bool ok, const DictPtr& reply) {
  if (!ok) {
    CreateFailed();
    return;
  }
  // Each reply is checked as it comes, so that a faulty one stops the
  // creation with the customers before it known and listed.
  const DictPtr customer = reply ? reply->value(Key("c0")).toDict() : nullptr;
  if (!IsCustomerEntry(customer)) {
    Log(QStringLiteral("create_custgals: reply ") + QString::number(mCGCreateCounter) +
        QStringLiteral(" holds no readable customer"));
    mErrMsg = CGGenStrings::ERR_IN_REPLY_AFTER_CREATION();
    mErrText = mErrMsg;
    CreateFailed();
    return;
  }
  mCreateCommResponses->set(QStringLiteral("c") + QString::number(mCGCreateCounter - 1), customer);
  ++mCGCreateCounter;
  if (mCGCreateCounter <= mCGCreateCustNum)
    CreateCommRequest();
  else
    CreateEnd();
}

void CGGenManager::CreateFailed() {
  mRequestData->set(Key("cust_num"), QString::number(mCGCreateCustNum));
  SetInputFields();
  const int32_t created = mCreateCommResponses ? mCreateCommResponses->count() : 0;
  // The server answered, but nobody can tell what: the customer asked for may
  // exist now, and a second try could create it twice.
  const bool unreadable = mErrCode == GvAsyncComm::kInvalidReply || mErrCode == GvAsyncComm::kEmptyReply;
  const QString code = QStringLiteral("(") + QString::number(mErrCode) + QStringLiteral(") ") + mErrDetail;
  if (created == 0) {
    ErrMsgBox(unreadable ? CGGenStrings::ERR_REPLY_UNREADABLE().arg(mCGCreateCounter).arg(mCGCreateCustNum) +
                               DEOL() + code
                         : mErrMsg);
    EndExchange();
    FinishCreate(false);
    return;
  }
  // Some customers exist on the server now: the user must learn which, and
  // be able to name them and print their passwords.
  QString reason = mErrMsg;
  if (mErrText == GvCommWords::ERR_NO_CUSTGALS_CREATED()) reason = code;
  if (unreadable)
    reason = CGGenStrings::REPLY_UNREADABLE().arg(mCGCreateCounter).arg(mCGCreateCustNum) + DEOL() + reason;
  ErrMsgBox(CGGenStrings::ERR_PARTLY_CREATED().arg(created).arg(mCGCreateCustNum) + DEOL() + reason);
  ListCreated(created);
}

void CGGenManager::CreateEnd() {
  mRequestData->set(Key("cust_num"), QString::number(mCGCreateCustNum));
  // The form shows the number that was used.
  SetInputFields();
  ListCreated(0);
}

void CGGenManager::ListCreated(int32_t partlyCreated) {
  if (!CnGFromResponse(mCreateCommResponses ? mCreateCommResponses : Dict::create(), false)) {
    ErrMsgBox(CGGenStrings::ERR_IN_REPLY_AFTER_CREATION());
    EndExchange();
    FinishCreate(false);
    return;
  }
  mPartlyCreated = partlyCreated;
  FillCGNameList();
  FillCustNosCSV();
  EndExchange();
  FinishCreate(true);
}

// ---- reading replies -------------------------------------------------------

bool CGGenManager::CnGFromResponse(const DictPtr& reply, bool withGalleries) {
  mCustRecs.clear();
  mGalRecs.clear();
  if (!reply) return true;
  for (const QString& key : reply->keys()) {
    const DictValue v = reply->value(key);
    if (v.isString()) continue;
    const DictPtr c = v.toDict();
    if (!IsCustomerEntry(c)) return false;
    auto rec = std::make_shared<CustRec>();
    rec->id = ReplyNumber(c->str(Key("id")));
    rec->no = ReplyNumber(c->str(Key("no")));
    rec->password = c->str(Key("password"));
    rec->lastname = c->str(Key("lastname"));
    rec->eventname = c->str(Key("eventname"));
    CustRec::AppendIfNotExists(mCustRecs, rec);
    if (withGalleries) {
      if (!c->hasKey(Key("galleries"))) return false;
      const DictValue gals = c->value(Key("galleries"));
      if (gals.isDict()) AppendGalleries(gals.toDict());
    }
  }
  return true;
}

void CGGenManager::AppendGalleries(const DictPtr& galleries) {
  for (const QString& key : galleries->keys()) {
    const DictPtr g = galleries->value(key).toDict();
    if (!g || !HasAll(g, {"id", "no", "cust_id", "password"})) continue;
    auto rec = std::make_shared<GalRec>();
    rec->id = ReplyNumber(g->str(Key("id")));
    rec->no = ReplyNumber(g->str(Key("no")));
    rec->cust_id = ReplyNumber(g->str(Key("cust_id")));
    rec->password = g->str(Key("password"));
    rec->application = g->str(Key("application"));
    GalRec::AppendIfNotExists(mGalRecs, rec);
  }
}

void CGGenManager::FillCGNameList() {
  if (!mNNDlg) return;
  CustNameLister* list = mNNDlg->cgNameListBox;
  list->SetUpColumns({CGGenStrings::CUSTOMER(), CGGenStrings::PASSWORD(), CGGenStrings::GROUPNAME()},
                     QStringLiteral("15%,35%,50%"));
  for (const CustRecPtr& c : mCustRecs)
    list->AddCustomerRow(QString::number(c->no), c->password, c->eventname);
}

void CGGenManager::FillCustNosCSV() {
  QStringList nos;
  for (const CustRecPtr& c : mCustRecs) nos << QString::number(c->no);
  mCustNosCSV = CondenseCsv(nos.join(QLatin1Char(',')));
  SetCustNosStr(mCustNosCSV);
}

// ---- renaming --------------------------------------------------------------

void CGGenManager::UpdateCustRects(int32_t row, const QString& text) {
  if (row < 0 || size_t(row) >= mCustRecs.size() || !mCustRecs[size_t(row)]) return;
  CustRec& rec = *mCustRecs[size_t(row)];
  // Compared as typed first: a name the server gave empty and left empty is
  // no change, though an empty name is sent as "-".
  if (SameText(text, rec.eventname)) return;
  const QString name = text.isEmpty() ? QStringLiteral("-") : text;
  if (SameText(name, rec.eventname)) return;
  rec.lastname = name;
  rec.eventname = name;
  mNamesChanged = true;
}

bool CGGenManager::UNNothingToDo() { return mCustRecs.empty() || !mNamesChanged; }

void CGGenManager::FinishNClose(bool ok) {
  if (mUNWin && !mClosed) mUNWin->FinishNClose(ok);
}

void CGGenManager::UNConnectRequest(cgNumNameWin* dlg) {
  mUNWin = dlg;
  if (!BeginExchange()) {
    FinishNClose(false);
    return;
  }
  Respond(kUNConnect);
  mGvAsyncComm->Connect();
}

void CGGenManager::UNConnectResponse(bool ok) {
  if (ok) {
    UNCommRequest();
    return;
  }
  ErrMsgBox(mErrMsg);
  EndExchange();
  FinishNClose(false);
}

void CGGenManager::UNCommRequest() {
  DictPtr names = Dict::create();
  for (size_t i = 0; i < mCustRecs.size(); ++i) {
    DictPtr one = Dict::create();
    one->set(Key("id"), QString::number(mCustRecs[i]->id));
    one->set(Key("lastname"), mCustRecs[i]->lastname);
    one->set(Key("eventname"), mCustRecs[i]->eventname);
    names->set(QStringLiteral("c") + QString::number(i), one);
  }
  Respond(kUNEvent);
  mGvAsyncComm->Comm(kUNEvent, names);
}

void CGGenManager::UNCommResponse(bool ok) {
  if (!ok) ErrMsgBox(mErrMsg);
  EndExchange();
  FinishNClose(ok);
}

// ---- fetching by number ----------------------------------------------------

void CGGenManager::FinishGen(bool ok) {
  if (mPdfPanel && !mClosed) mPdfPanel->FinishGen(ok);
}

void CGGenManager::CGDataConnectRequest(PdfOutContainer* panel) {
  mPdfPanel = panel;
  if (!BeginExchange()) {
    FinishGen(false);
    return;
  }
  Respond(kCGDataConnect);
  mGvAsyncComm->Connect();
}

void CGGenManager::CGDataConnectResponse(bool ok) {
  if (ok) {
    CGDataCommRequest();
    return;
  }
  ErrMsgBox(mErrMsg);
  EndExchange();
  FinishGen(false);
}

void CGGenManager::CGDataCommRequest() {
  DictPtr data = Dict::create();
  data->set(Key("cust_csv"), mCustNosCSV);
  Respond(kCGData);
  mGvAsyncComm->Comm(kCGData, data);
}

void CGGenManager::CGDataCommResponse(bool ok, const DictPtr& reply) {
  if (!ok) {
    ErrMsgBox(mErrMsg);
    EndExchange();
    FinishGen(false);
    return;
  }
  if (!CnGFromResponse(reply, true)) {
    ErrMsgBox(CGGenStrings::ERR_IN_CUST_GAL_DATA());
    EndExchange();
    FinishGen(false);
    return;
  }
  const QStringList requested = mCustNosCSV.split(QLatin1Char(','));
  mCustNosCSV.clear();
  mBadNosCSV.clear();
  QStringList found;
  for (const CustRecPtr& c : mCustRecs) found << QString::number(c->no);
  for (const QString& item : requested) {
    const QString no = item.trimmed();
    if (no.isEmpty()) continue;
    (found.contains(no) ? mCustNosCSV : mBadNosCSV) += no + QLatin1Char(',');
  }
  if (!mCustNosCSV.isEmpty()) {
    mCustNosCSV.chop(1);
    mCustNosCSV = CondenseCsv(mCustNosCSV);
  }
  if (!mBadNosCSV.isEmpty()) {
    mBadNosCSV.chop(1);
    mBadNosCSV = PruneCsv(mBadNosCSV);
  }
  EndExchange();
  FinishGen(true);
}

// ---- spreadsheet -----------------------------------------------------------

QString CGGenManager::GetExcelSaveFI() {
  QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // Many homes have no Desktop folder: the dialog would then start nowhere useful.
  if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
  return Seams::ui().chooseSaveFile(Dialogs(), CGGenStrings::HEAD_EXCEL_SAVE(), CGGenStrings::EXCEL_SAVE_DLG_TXT(),
                                    OutsideHotfolder(start), QStringLiteral("CnG-Overview.xls"),
                                    QStringLiteral("XML Spreadsheet 2003 (*.xls)"), GeneralWords::SAVE());
}

std::vector<QStringList> CGGenManager::ExcelRows() const {
  std::vector<QStringList> rows;
  rows.push_back({CGGenStrings::EXHEAD_GALLERY(), CGGenStrings::EXHEAD_PASSWORD(),
                  CGGenStrings::EXHEAD_CUSTNO(), CGGenStrings::EXHEAD_LASTNAME(),
                  CGGenStrings::EXHEAD_PASSWORD(), CGGenStrings::EXHEAD_EVENTNAME(),
                  CGGenStrings::EXHEAD_APPLICATION()});
  for (const CustRecPtr& c : mCustRecs) {
    bool first = true;
    for (const GalRecPtr& g : mGalRecs) {
      if (g->cust_id != c->id) continue;
      QStringList row{QStringLiteral("g") + QString::number(g->no), g->password, QString::number(c->no)};
      // The customer's own columns, the application of its first gallery included, go in its first row only.
      if (first) row << c->lastname << c->password << c->eventname << g->application;
      first = false;
      rows.push_back(row);
    }
  }
  return rows;
}

void CGGenManager::CreateExcel() {
  const QString path = GetExcelSaveFI();
  if (path.isEmpty()) return;
  Excel_xml xls(QStringLiteral("CnG"));
  for (const QStringList& row : ExcelRows()) xls.addRow(row);
  if (!xls.generateXML(path)) {
    ErrMsgBox(CGGenStrings::ERR_EXCEL_SAVE() + DEOL() + QStringLiteral("(") +
              QString::number(xls.errorCode) + QStringLiteral(")") + xls.errorMsg);
    return;
  }
  Seams::launcher().openFile(path);
}
