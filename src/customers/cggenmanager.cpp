#include "customers/cggenmanager.h"

#include "customers/cggenstrings.h"
#include "server/gvasynccomm.h"
#include "server/gvcommwords.h"
#include "base/appservices.h"
#include "base/custnolists.h"
#include "base/globals.h"
#include "server/custgalreply.h"
#include "server/galleryclient.h"
#include "base/sametext.h"
#include "base/utilfuncs.h"

namespace {

QString Key(const char* k) { return QString::fromLatin1(k); }

// The members of d that a customer or gallery entry must have.
bool HasAll(const DictPtr& d, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (!d->hasKey(Key(k))) return false;
  return true;
}

bool IsCustomerEntry(const DictPtr& c) { return c && HasAll(c, {"id", "no", "password", "lastname", "eventname"}); }

}  // namespace

// ---- set-up ----------------------------------------------------------------

CGGenManager::CGGenManager() = default;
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
  mClient = std::make_unique<GalleryClient>(std::move(client));
  // Without a session client every exchange is refused.
  if (!mClient->Comm()) mClient.reset();
}

void CGGenManager::WindowClosed() {
  if (mClosed) return;
  mClosed = true;
  // The request under way is this window's: nothing may come of it now.
  if (mClient) mClient->Cancel();
  mBusy = false;
}

void CGGenManager::SetError(int32_t code, const QString& msg, const QString& detail) {
  mErrCode = code;
  mErrText = msg;
  mErrDetail = detail;
  mErrMsg = ServerError{code, msg, detail}.Text();
}

void CGGenManager::ClearError() {
  mErrMsg.clear();
  mErrCode = 0;
  mErrText.clear();
  mErrDetail.clear();
}

// ---- exchanges -------------------------------------------------------------

template <typename T>
std::function<void(const ServerResult<T>&)> CGGenManager::Answer(std::function<void(CGGenManager&, bool, const T&)> step) {
  return [weak = weak_from_this(), step = std::move(step)](const ServerResult<T>& r) {
    const std::shared_ptr<CGGenManager> m = weak.lock();
    // The window has gone: the answer has nobody left to act for.
    if (!m || m->IsWindowClosed()) return;
    if (r) {
      m->ClearError();
      step(*m, true, r.value());
    } else {
      const ServerError& e = r.error();
      m->SetError(e.code, e.message, e.detail);
      step(*m, false, T());
    }
  };
}

bool CGGenManager::BeginExchange(Exchange exchange) {
  if (mBusy || mClosed || !mClient) {
    ExchangeRefused();
    if (!mClosed) ExchangeFinished(exchange, false);
    return false;
  }
  mBusy = true;
  if (!mClosed) ExchangeRunning(true);
  return true;
}

void CGGenManager::Connect(Exchange exchange) {
  mClient->Connect(Answer<ServerDone>([exchange](CGGenManager& m, bool ok, const ServerDone&) {
    switch (exchange) {
      case Exchange::Create:
        m.CreateConnectResponse(ok);
        break;
      case Exchange::Names:
        m.UNConnectResponse(ok);
        break;
      case Exchange::Data:
        m.CGDataConnectResponse(ok);
        break;
    }
  }));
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

void CGGenManager::CreateCommRequest() {
  mClient->CreateCustGals(mRequestData, Answer<DictPtr>([](CGGenManager& m, bool ok, const DictPtr& reply) {
                            m.CreateCommResponse(ok, reply ? reply : Dict::create());
                          }));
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
  return CnGFromReply(DecodeCustGalReply(reply), withGalleries);
}

bool CGGenManager::CnGFromReply(const CustGalReply& decoded, bool withGalleries) {
  mCustRecs.clear();
  mGalRecs.clear();
  // One bad customer spoils the whole reply; a bad gallery is passed over.
  for (const CustEntry& c : decoded.customers) {
    if (c.notACustomer || !c.absent.isEmpty()) return false;
    CustRec::AppendIfNotExists(mCustRecs, c.rec);
    if (!withGalleries) continue;
    if (!c.hasGalleries) return false;
    for (const GalEntry& g : c.galleries)
      if (g.absent.isEmpty()) GalRec::AppendIfNotExists(mGalRecs, g.rec);
  }
  return true;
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
  mClient->UpdateNameEvent(names, Answer<ServerDone>([](CGGenManager& m, bool ok, const ServerDone&) {
                             m.UNCommResponse(ok);
                           }));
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
  mClient->CustGalData(QStringLiteral("cust_csv"), mCustNosCSV,
                       Answer<CustGalReply>([](CGGenManager& m, bool ok, const CustGalReply& reply) {
                         m.CGDataCommResult(ok, reply);
                       }));
}

void CGGenManager::CGDataCommResponse(bool ok, const DictPtr& reply) {
  CGDataCommResult(ok, DecodeCustGalReply(reply));
}

void CGGenManager::CGDataCommResult(bool ok, const CustGalReply& reply) {
  if (!ok) {
    Fail(Exchange::Data, mErrMsg);
    return;
  }
  if (!CnGFromReply(reply, true)) {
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
