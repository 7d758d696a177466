#include "customers/cggenmanager.h"

#include "customers/cggenstrings.h"
#include "server/gvasynccomm.h"
#include "server/gvcommwords.h"
#include "base/appservices.h"
#include "base/custnolists.h"
#include "base/globals.h"
#include "base/sametext.h"
#include "base/utilfuncs.h"

namespace {

using Exchange = CGGenManager::Exchange;

// The request types of an exchange: its connect and its requests.
struct ExchangeTypes {
  Exchange exchange;
  QString connect;
  QString comm;
};

const ExchangeTypes kExchanges[] = {
    {Exchange::Create, QStringLiteral("create_connect"), QStringLiteral("create_custgals")},
    {Exchange::Names, QStringLiteral("update_name_event_connect"), QStringLiteral("update_name_event")},
    {Exchange::Data, QStringLiteral("cust_gal_data_connect"), QStringLiteral("cust_gal_data")},
};

const ExchangeTypes& TypesOf(Exchange exchange) {
  for (const ExchangeTypes& t : kExchanges)
    if (t.exchange == exchange) return t;
  return kExchanges[0];
}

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
  Deliver(true, reply ? reply : Dict::create(), QStringLiteral("ResponseHandler"));
}

void GvCommResponse::ErrorHandler(int32_t code, const QString& msg, const QString& detail) {
  CGGenManager* m = mCGGenMgr.get();
  if (!m || m->IsWindowClosed()) return;
  m->SetError(code, msg, detail);
  Deliver(false, Dict::create(), QStringLiteral("ErrorHandler"));
}

void GvCommResponse::Deliver(bool ok, const DictPtr& reply, const QString& handler) {
  for (const ExchangeTypes& t : kExchanges) {
    for (const bool connect : {true, false}) {
      if (!SameText(mResponseType, connect ? t.connect : t.comm)) continue;
      mCGGenMgr->Answer(t.exchange, connect, ok, reply);
      return;
    }
  }
  mCGGenMgr->ShowFatal(QStringLiteral("FATAL: Unknown type of GvCommResponse (") + handler + QStringLiteral(")!"));
}

void CGGenManager::Answer(Exchange exchange, bool connect, bool ok, const DictPtr& reply) {
  switch (exchange) {
    case Exchange::Create:
      if (connect)
        CreateConnectResponse(ok);
      else
        CreateCommResponse(ok, reply);
      break;
    case Exchange::Names:
      if (connect)
        UNConnectResponse(ok);
      else
        UNCommResponse(ok);
      break;
    case Exchange::Data:
      if (connect)
        CGDataConnectResponse(ok);
      else
        CGDataCommResponse(ok, reply);
      break;
  }
}

// ---- set-up ----------------------------------------------------------------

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

void CGGenManager::Start(std::shared_ptr<GvAsyncComm> client) {
  mRequestData = DefaultRequestData();
  mBadNosCSV.clear();
  mGvAsyncComm = std::move(client);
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

bool CGGenManager::BeginExchange(Exchange exchange) {
  if (mBusy || mClosed || !mGvAsyncComm) {
    ExchangeRefused();
    if (!mClosed) ExchangeFinished(exchange, false);
    return false;
  }
  mBusy = true;
  if (!mClosed) ExchangeRunning(true);
  return true;
}

void CGGenManager::Connect(Exchange exchange) {
  Respond(TypesOf(exchange).connect);
  mGvAsyncComm->Connect();
}

void CGGenManager::Send(Exchange exchange, const DictPtr& data) {
  const QString& type = TypesOf(exchange).comm;
  Respond(type);
  mGvAsyncComm->Comm(type, data);
}

bool CGGenManager::Connected(Exchange exchange, bool ok) {
  if (!ok) Fail(exchange, mErrMsg);
  return ok;
}

void CGGenManager::Fail(Exchange exchange, const QString& msg) {
  ShowError(msg);
  EndExchange();
  if (!mClosed) ExchangeFinished(exchange, false);
}

void CGGenManager::Succeed(Exchange exchange) {
  EndExchange();
  if (!mClosed) ExchangeFinished(exchange, true);
}

void CGGenManager::EndExchange() {
  mBusy = false;
  if (!mClosed) ExchangeRunning(false);
}

// ---- creation --------------------------------------------------------------

void CGGenManager::CreateConnectRequest() {
  if (!BeginExchange(Exchange::Create)) return;
  mPartlyCreated = 0;
  Connect(Exchange::Create);
}

void CGGenManager::CreateConnectResponse(bool ok) {
  if (!Connected(Exchange::Create, ok)) return;
  mCreateCommResponses = Dict::create();
  mRequestData->set(Key("cust_num"), QStringLiteral("1"));
  mCGCreateCounter = 1;
  if (mCGCreateCounter <= mCGCreateCustNum)
    CreateCommRequest();
  else
    CreateEnd();
}

void CGGenManager::CreateCommRequest() { Send(Exchange::Create, mRequestData); }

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
  if (!mClosed) ShowRequestData();
  const int32_t created = mCreateCommResponses ? mCreateCommResponses->count() : 0;
  // The server answered, but nobody can tell what: the customer asked for may
  // exist now, and a second try could create it twice.
  const bool unreadable = mErrCode == GvAsyncComm::kInvalidReply || mErrCode == GvAsyncComm::kEmptyReply;
  const QString code = QStringLiteral("(") + QString::number(mErrCode) + QStringLiteral(") ") + mErrDetail;
  if (created == 0) {
    Fail(Exchange::Create,
         unreadable ? CGGenStrings::ERR_REPLY_UNREADABLE().arg(mCGCreateCounter).arg(mCGCreateCustNum) + DEOL() + code
                    : mErrMsg);
    return;
  }
  // Some customers exist on the server now: the user must learn which, and
  // be able to name them and print their passwords.
  QString reason = mErrMsg;
  if (mErrText == GvCommWords::ERR_NO_CUSTGALS_CREATED()) reason = code;
  if (unreadable)
    reason = CGGenStrings::REPLY_UNREADABLE().arg(mCGCreateCounter).arg(mCGCreateCustNum) + DEOL() + reason;
  ShowError(CGGenStrings::ERR_PARTLY_CREATED().arg(created).arg(mCGCreateCustNum) + DEOL() + reason);
  ListCreated(created);
}

void CGGenManager::CreateEnd() {
  mRequestData->set(Key("cust_num"), QString::number(mCGCreateCustNum));
  // The form shows the number that was used.
  if (!mClosed) ShowRequestData();
  ListCreated(0);
}

void CGGenManager::ListCreated(int32_t partlyCreated) {
  if (!CnGFromResponse(mCreateCommResponses ? mCreateCommResponses : Dict::create(), false)) {
    Fail(Exchange::Create, CGGenStrings::ERR_IN_REPLY_AFTER_CREATION());
    return;
  }
  mPartlyCreated = partlyCreated;
  FillCustNosCSV();
  if (!mClosed) ShowCreated();
  Succeed(Exchange::Create);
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

void CGGenManager::SetRecords(std::vector<CustRecPtr> custRecs, std::vector<GalRecPtr> galRecs) {
  mCustRecs = std::move(custRecs);
  mGalRecs = std::move(galRecs);
}

void CGGenManager::FillCustNosCSV() {
  QStringList nos;
  for (const CustRecPtr& c : mCustRecs) nos << QString::number(c->no);
  mCustNosCSV = CondenseCsv(nos.join(QLatin1Char(',')));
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

void CGGenManager::UNConnectRequest() {
  if (BeginExchange(Exchange::Names)) Connect(Exchange::Names);
}

void CGGenManager::UNConnectResponse(bool ok) {
  if (Connected(Exchange::Names, ok)) UNCommRequest();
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
  Send(Exchange::Names, names);
}

void CGGenManager::UNCommResponse(bool ok) {
  if (ok)
    Succeed(Exchange::Names);
  else
    Fail(Exchange::Names, mErrMsg);
}

// ---- fetching by number ----------------------------------------------------

void CGGenManager::CGDataConnectRequest() {
  if (BeginExchange(Exchange::Data)) Connect(Exchange::Data);
}

void CGGenManager::CGDataConnectResponse(bool ok) {
  if (Connected(Exchange::Data, ok)) CGDataCommRequest();
}

void CGGenManager::CGDataCommRequest() {
  DictPtr data = Dict::create();
  data->set(Key("cust_csv"), mCustNosCSV);
  Send(Exchange::Data, data);
}

void CGGenManager::CGDataCommResponse(bool ok, const DictPtr& reply) {
  if (!ok) {
    Fail(Exchange::Data, mErrMsg);
    return;
  }
  if (!CnGFromResponse(reply, true)) {
    Fail(Exchange::Data, CGGenStrings::ERR_IN_CUST_GAL_DATA());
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
  Succeed(Exchange::Data);
}

// ---- spreadsheet -----------------------------------------------------------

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
