/*
 * Runs a window's exchanges with the gallery server, one at a time: creating customers, renaming
 * them and fetching them by number. Each goes through BeginExchange, which refuses it or connects
 * and then calls the step given; the step sends its request with a callback made by Answer, and
 * Fail or Succeed ends the exchange and tells the listener. Until Start has given it a session
 * client, exchanges are refused, and after Close answers are dropped. The records in mCustRecs and
 * mGalRecs are shared state, from which the number list, the renaming and the spreadsheet rows are
 * made.
 */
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

#include <algorithm>

// ---- set-up ----------------------------------------------------------------

CGGenManager::CGGenManager() = default;
CGGenManager::~CGGenManager() = default;

void CGGenManager::Start(std::shared_ptr<GvAsyncComm> client, CGGenListener* listener) {
  mListener = listener;
  mForm = CreationForm();
  mBadNosCSV.clear();
  mClient = std::make_unique<GalleryClient>(std::move(client));
  // Without a session client every exchange is refused.
  if (!mClient->Comm()) mClient.reset();
}

void CGGenManager::Close() {
  if (mClosed) return;
  mClosed = true;
  // The request under way is this window's: nothing may come of it now.
  if (mClient) mClient->Cancel();
  mBusy = false;
}

void CGGenManager::SetError(const ServerError& error) {
  mErrCode = error.code;
  mErrText = error.message;
  mErrDetail = error.detail;
  mErrMsg = error.Text();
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
  // The callback holds the manager weakly, so a pending request does not keep it alive. This needs
  // the manager to be owned by a shared_ptr; otherwise the weak pointer is empty and every answer
  // is dropped.
  return [weak = weak_from_this(), step = std::move(step)](const ServerResult<T>& r) {
    const std::shared_ptr<CGGenManager> m = weak.lock();
    // The window has gone: the answer has nobody left to act for.
    if (!m || m->IsWindowClosed()) return;
    if (r) {
      m->ClearError();
      step(*m, true, r.value());
    } else {
      m->SetError(r.error());
      // A failed step gets a default-made T, so it has to test ok before it reads the value.
      step(*m, false, T());
    }
  };
}

// A refusal reports ExchangeFinished with false but leaves mBusy alone, since an exchange already
// running still owns it.
void CGGenManager::BeginExchange(CGGenExchange exchange, void (CGGenManager::*next)()) {
  if (mBusy || mClosed || !mClient) {
    if (CGGenListener* l = Listener()) {
      l->ExchangeRefused();
      // The listener may have closed the window meanwhile.
      if (CGGenListener* still = Listener()) still->ExchangeFinished(exchange, false);
    }
    return;
  }
  // Set before the listener is told, so that an exchange started from ExchangeRunning is refused.
  mBusy = true;
  if (CGGenListener* l = Listener()) l->ExchangeRunning(true);
  mClient->Connect(Answer<ServerDone>([exchange, next](CGGenManager& m, bool ok, const ServerDone&) {
    if (!ok) {
      m.Fail(exchange, m.mErrMsg);
      return;
    }
    (m.*next)();
  }));
}

void CGGenManager::Fail(CGGenExchange exchange, const QString& msg) {
  if (CGGenListener* l = Listener()) l->ShowError(msg);
  // mBusy is cleared before ExchangeFinished, so the listener can start the next exchange from
  // there. Listener() is asked again for each call because the one before may have closed the
  // window.
  EndExchange();
  if (CGGenListener* l = Listener()) l->ExchangeFinished(exchange, false);
}

void CGGenManager::Succeed(CGGenExchange exchange) {
  EndExchange();
  if (CGGenListener* l = Listener()) l->ExchangeFinished(exchange, true);
}

void CGGenManager::EndExchange() {
  mBusy = false;
  if (CGGenListener* l = Listener()) l->ExchangeRunning(false);
}

// ---- creation --------------------------------------------------------------

void CGGenManager::Create() {
  // A creation refused leaves what the last one told as it was.
  if (!mBusy && !mClosed && mClient) mPartlyCreated = 0;
  BeginExchange(CGGenExchange::Create, &CGGenManager::CreateFirst);
}

void CGGenManager::CreateFirst() {
  mCreated.clear();
  mCGCreateCounter = 1;
  // A count of 0 or less sends no creation request and goes straight to CreateEnd with an empty
  // list.
  if (mCGCreateCounter <= mCGCreateCustNum)
    CreateNext();
  else
    CreateEnd();
}

void CGGenManager::CreateNext() {
  // One request makes one customer; the next is sent only when this answer has been read.
  mClient->CreateCustomer(mForm.customer, Answer<CustGalReply>([](CGGenManager& m, bool ok, const CustGalReply& reply) {
                            m.CreateAnswered(ok, reply);
                          }));
}

void CGGenManager::CreateAnswered(bool ok, const CustGalReply& reply) {
  if (!ok) {
    CreateFailed();
    return;
  }
  // Each reply is checked as it comes, so that a faulty one stops the
  // creation with the customers before it known and listed.
  const auto first = std::find_if(reply.customers.begin(), reply.customers.end(),
                                  [](const CustEntry& c) { return c.key == QLatin1String("c0"); });
  if (first == reply.customers.end() || first->notACustomer || !first->absent.isEmpty()) {
    Log(QStringLiteral("create_custgals: reply ") + QString::number(mCGCreateCounter) +
        QStringLiteral(" holds no readable customer"));
    // Answer cleared the error because the exchange itself worked, so the text has to be set here
    // for CreateFailed.
    mErrMsg = CGGenStrings::ERR_IN_REPLY_AFTER_CREATION();
    mErrText = mErrMsg;
    CreateFailed();
    return;
  }
  CustEntry made = *first;
  // The customer is looked up as c0 in every reply; renumbering makes the third one c2, so that
  // the keys differ in the joined list.
  made.key = QStringLiteral("c") + QString::number(mCGCreateCounter - 1);
  mCreated.push_back(std::move(made));
  ++mCGCreateCounter;
  if (mCGCreateCounter <= mCGCreateCustNum)
    CreateNext();
  else
    CreateEnd();
}

// Ends a creation that stopped early. If the third of five fails, mCGCreateCounter is 3 and
// mCreated holds two. With none made it is a plain failure; otherwise the ones made are still
// listed through ListCreated.
void CGGenManager::CreateFailed() {
  mForm.count = QString::number(mCGCreateCustNum);
  if (CGGenListener* l = Listener()) l->ShowForm();
  const auto created = int32_t(mCreated.size());
  // The server answered, but nobody can tell what: the customer asked for may
  // exist now, and a second try could create it twice.
  const bool unreadable = mErrCode == GvAsyncComm::kInvalidReply || mErrCode == GvAsyncComm::kEmptyReply;
  const QString code = QStringLiteral("(") + QString::number(mErrCode) + QStringLiteral(") ") + mErrDetail;
  if (created == 0) {
    Fail(CGGenExchange::Create,
         unreadable ? CGGenStrings::ERR_REPLY_UNREADABLE().arg(mCGCreateCounter).arg(mCGCreateCustNum) + DEOL() + code
                    : mErrMsg);
    return;
  }
  // Some customers exist on the server now: the user must learn which, and
  // be able to name them and print their passwords.
  QString reason = mErrMsg;
  // This server text is replaced by the bare code and detail, because here some customers do
  // exist.
  if (mErrText == GvCommWords::ERR_NO_CUSTGALS_CREATED()) reason = code;
  if (unreadable)
    reason = CGGenStrings::REPLY_UNREADABLE().arg(mCGCreateCounter).arg(mCGCreateCustNum) + DEOL() + reason;
  if (CGGenListener* l = Listener())
    l->ShowError(CGGenStrings::ERR_PARTLY_CREATED().arg(created).arg(mCGCreateCustNum) + DEOL() + reason);
  // Once listed, a partial creation ends in Succeed like a full one; mPartlyCreated, above 0 here,
  // tells the two apart.
  ListCreated(created);
}

void CGGenManager::CreateEnd() {
  mForm.count = QString::number(mCGCreateCustNum);
  // The form shows the number that was used.
  if (CGGenListener* l = Listener()) l->ShowForm();
  ListCreated(0);
}

void CGGenManager::ListCreated(int32_t partlyCreated) {
  CustGalReply created;
  created.customers = mCreated;
  // Uses the same reader as a fetched reply. It also empties mGalRecs, and with false it asks for
  // no galleries.
  if (!CnGFromReply(created, false)) {
    Fail(CGGenExchange::Create, CGGenStrings::ERR_IN_REPLY_AFTER_CREATION());
    return;
  }
  // Set before ShowCreated, as is the number list, so that both are up to date when the listener
  // is called.
  mPartlyCreated = partlyCreated;
  FillCustNosCSV();
  if (CGGenListener* l = Listener()) l->ShowCreated();
  Succeed(CGGenExchange::Create);
}

// ---- reading replies -------------------------------------------------------

bool CGGenManager::CnGFromReply(const CustGalReply& decoded, bool withGalleries) {
  // Emptied before any check: after a false return the old records are gone and the lists hold
  // only what came before the bad customer.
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
  // Replaces the records only; mCustNosCSV keeps its numbers until FillCustNosCSV runs.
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
  // Catches a name that was "-" already and has now been cleared.
  if (SameText(name, rec.eventname)) return;
  rec.lastname = name;
  rec.eventname = name;
  mNamesChanged = true;
}

// SendNames does not ask this itself, so a caller that wants to spare a needless exchange asks
// first.
bool CGGenManager::UNNothingToDo() const { return mCustRecs.empty() || !mNamesChanged; }

void CGGenManager::SendNames() { BeginExchange(CGGenExchange::Names, &CGGenManager::SendNamesNow); }

void CGGenManager::SendNamesNow() {
  std::vector<CustomerName> names;
  for (const CustRecPtr& c : mCustRecs) names.push_back({c->id, c->lastname, c->eventname});
  mClient->UpdateNames(names, Answer<ServerDone>([](CGGenManager& m, bool ok, const ServerDone&) {
                         if (ok)
                           m.Succeed(CGGenExchange::Names);
                         else
                           m.Fail(CGGenExchange::Names, m.mErrMsg);
                       }));
}

// ---- fetching by number ----------------------------------------------------

void CGGenManager::FetchData() { BeginExchange(CGGenExchange::Data, &CGGenManager::FetchDataNow); }

void CGGenManager::FetchDataNow() {
  mClient->CustomersData(mCustNosCSV, Answer<CustGalReply>([](CGGenManager& m, bool ok, const CustGalReply& reply) {
                           m.DataAnswered(ok, reply);
                         }));
}

// When the exchange or the reading fails, mCustNosCSV keeps the numbers asked for; only a good
// reply splits them into found and not found.
void CGGenManager::DataAnswered(bool ok, const CustGalReply& reply) {
  if (!ok) {
    Fail(CGGenExchange::Data, mErrMsg);
    return;
  }
  if (!CnGFromReply(reply, true)) {
    Fail(CGGenExchange::Data, CGGenStrings::ERR_IN_CUST_GAL_DATA());
    return;
  }
  // Taken before the clearing below, as mCustNosCSV is both the request and the result. Asked for
  // 12,13,15 with 12 and 15 in the reply, the loop leaves "12,15," there and "13," in mBadNosCSV;
  // the last commas are then cut.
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
  Succeed(CGGenExchange::Data);
}

// ---- spreadsheet -----------------------------------------------------------

std::vector<QStringList> CGGenManager::ExcelRows() const {
  // Gives a heading row, then one row for each gallery of a listed customer, grouped by customer.
  // A customer with two galleries fills seven cells in the first row and three in the second; one
  // without galleries gets no row.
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
