#include "server/galleryclient.h"

#include "server/gvasynccomm.h"
#include "server/gvcommresponsebase.h"
#include "server/gvcommwords.h"

#include "base/appservices.h"
#include "base/globals.h"

// One request: the connect, when asked for, then the command. Every outcome
// of the session client reaches the request through this object, which the
// client only borrows (by its life token): once the request is given up or
// its client is gone, a late outcome is dropped there.
class GalleryClient::Call : public GvCommResponseBase, public std::enable_shared_from_this<GalleryClient::Call> {
public:
  Call(std::shared_ptr<GvAsyncComm> comm, QString command, DictPtr data, Done<DictPtr> done)
      : mComm(std::move(comm)), mCommand(std::move(command)), mData(std::move(data)), mDone(std::move(done)) {}

  void Start(bool connectFirst) {
    if (connectFirst) {
      mPhase = QStringLiteral("connect");
      mComm->SetGvResponseObject(static_cast<GvCommResponseBase*>(this));
      mComm->Connect();
      return;
    }
    SendCommand();
  }

  void ResponseHandler(int32_t /*code*/, const DictPtr& reply) override {
    // The caller's callback may drop its client, and with it this object.
    const std::shared_ptr<Call> keep = shared_from_this();
    if (!Pending()) return;
    if (mPhase == QLatin1String("connect") && !mCommand.isEmpty()) {
      SendCommand();
      return;
    }
    Finish(ServerResult<DictPtr>(reply ? reply : Dict::create()));
  }

  void ErrorHandler(int32_t code, const QString& msg, const QString& detail) override {
    const std::shared_ptr<Call> keep = shared_from_this();
    if (Pending()) Finish(ServerResult<DictPtr>(Failing(ServerError{code, msg, detail})));
  }

  // The caller still waits for the outcome.
  bool Pending() const { return bool(mDone); }
  // Given up: no outcome reaches the caller any more.
  void Drop() {
    mDone = nullptr;
    mPhase.clear();
  }
  const QString& Phase() const { return mPhase; }

private:
  void SendCommand() {
    mPhase = QStringLiteral("comm");
    mComm->SetGvResponseObject(static_cast<GvCommResponseBase*>(this));
    mComm->Comm(mCommand, mData);
  }
  void Finish(const ServerResult<DictPtr>& outcome) {
    // Before the callback: it may start the next request of the client.
    Done<DictPtr> done = std::move(mDone);
    Drop();
    if (done) done(outcome);
  }

  std::shared_ptr<GvAsyncComm> mComm;
  QString mCommand;
  DictPtr mData;
  Done<DictPtr> mDone;
  QString mPhase;
};

GalleryClient::GalleryClient(std::shared_ptr<GvAsyncComm> comm) : mComm(std::move(comm)) {
  if (!mComm) mComm = TheApp::ServerClient();
  if (mComm && gPrefsDict) mComm->SetParams(gPrefsDict);
}

GalleryClient::~GalleryClient() {
  // The session client outlives this one: nothing of a running request may reach it any more.
  Cancel();
}

void GalleryClient::Run(const QString& command, const DictPtr& data, bool connectFirst, Done<DictPtr> done) {
  if (!mComm) {
    if (done)
      done(ServerResult<DictPtr>(Failing(
          ServerError{GvAsyncComm::kNotConfigured, GvCommWords::ERR_NO_GV_CONN(), QStringLiteral("No gallery-server client.")})));
    return;
  }
  if (Running()) {
    // One request a client: the running one goes on and keeps its caller.
    if (done)
      done(ServerResult<DictPtr>(Failing(ServerError{
          GvAsyncComm::kBusy, GvAsyncComm::CallTypeText(connectFirst ? QStringLiteral("connect") : command),
          GvAsyncComm::BusyDetail()})));
    return;
  }
  // The previous call has ended; its object stays alive while its own
  // callback still runs on it (this call may come from there).
  if (mCall) mComm->ReleaseResponseObject(mCall.get());
  mCall = std::make_shared<Call>(mComm, command, data, std::move(done));
  // The outcome may come at once (a fresh session, a refusal) and its
  // callback may start the next call: nothing of this one is touched after.
  const std::shared_ptr<Call> call = mCall;
  call->Start(connectFirst);
}

void GalleryClient::Cancel() {
  if (!mCall) return;
  if (mComm->IsRequestRunningFor(mCall.get())) mComm->AbortRequest();
  mCall->Drop();
  mComm->ReleaseResponseObject(mCall.get());
}

bool GalleryClient::Running() const { return mCall && mCall->Pending(); }

QString GalleryClient::Phase() const { return Running() ? mCall->Phase() : QString(); }

// ---- the typed requests ------------------------------------------------------

namespace {
template <typename T, typename Decode>
GalleryClient::Done<DictPtr> Decoded(GalleryClient::Done<T> done, Decode decode) {
  return [done = std::move(done), decode](const ServerResult<DictPtr>& r) {
    if (!done) return;
    if (!r) {
      done(ServerResult<T>(Failing(r.error())));
      return;
    }
    done(ServerResult<T>(decode(r.value())));
  };
}

ServerDone NoValue(const DictPtr&) { return {}; }

QString YesNo(bool on) { return on ? QStringLiteral("yes") : QStringLiteral("no"); }
}  // namespace

void GalleryClient::CodesData(const QStringList& codes, Done<CustGalReply> done) {
  DictPtr data = Dict::create();
  data->set(QStringLiteral("gal_csv"), codes.join(QLatin1Char('|')));
  Run(QStringLiteral("cust_gal_data"), data, true, Decoded(std::move(done), DecodeCustGalReply));
}

void GalleryClient::CustomersData(const QString& custNos, Done<CustGalReply> done) {
  DictPtr data = Dict::create();
  data->set(QStringLiteral("cust_csv"), custNos);
  Run(QStringLiteral("cust_gal_data"), data, true, Decoded(std::move(done), DecodeCustGalReply));
}

void GalleryClient::CreateGal(const NewGallery& gallery, Done<CustGalReply> done) {
  DictPtr data = Dict::create();
  data->set(QStringLiteral("cust_no"), gallery.custNo);
  data->set(QStringLiteral("gal_appid"), gallery.application);
  data->set(QStringLiteral("gal_pass"), YesNo(gallery.withPassword));
  Run(QStringLiteral("create_gal"), data, true, Decoded(std::move(done), DecodeCustGalReply));
}

void GalleryClient::CheckConnectivity(Done<ServerDone> done) {
  // The test must reach the server: a session opened earlier says nothing about it now.
  if (mComm) mComm->DropSession(QStringLiteral("connection test"));
  Connect(std::move(done));
}

void GalleryClient::Connect(Done<ServerDone> done) { Run(QString(), nullptr, true, Decoded(std::move(done), NoValue)); }

void GalleryClient::CreateCustomer(const NewCustomer& customer, Done<CustGalReply> done) {
  DictPtr data = Dict::create();
  // One customer a request: a reply names what was made before the next one is asked for.
  data->set(QStringLiteral("cust_num"), QStringLiteral("1"));
  data->set(QStringLiteral("cust_prefix"), customer.namePrefix);
  data->set(QStringLiteral("gal_num"), customer.galleries);
  data->set(QStringLiteral("gal_appid"), customer.application);
  data->set(QStringLiteral("gal_pass"), YesNo(customer.withPasswords));
  data->set(QStringLiteral("group_gal"), YesNo(customer.groupGallery));
  Run(QStringLiteral("create_custgals"), data, false, Decoded(std::move(done), DecodeCustGalReply));
}

void GalleryClient::UpdateNames(const std::vector<CustomerName>& names, Done<ServerDone> done) {
  DictPtr data = Dict::create();
  for (size_t i = 0; i < names.size(); ++i) {
    DictPtr one = Dict::create();
    one->set(QStringLiteral("id"), QString::number(names[i].id));
    one->set(QStringLiteral("lastname"), names[i].lastname);
    one->set(QStringLiteral("eventname"), names[i].eventname);
    data->set(QStringLiteral("c") + QString::number(i), one);
  }
  Run(QStringLiteral("update_name_event"), data, false, Decoded(std::move(done), NoValue));
}
