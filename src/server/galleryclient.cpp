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
    if (Pending()) Finish(ServerResult<DictPtr>(ServerError{code, msg, detail}));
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
      done(ServerResult<DictPtr>(
          ServerError{GvAsyncComm::kNotConfigured, GvCommWords::ERR_NO_GV_CONN(), QStringLiteral("No gallery-server client.")}));
    return;
  }
  if (Running()) {
    // One request a client: the running one goes on and keeps its caller.
    if (done)
      done(ServerResult<DictPtr>(ServerError{GvAsyncComm::kBusy,
                                             GvAsyncComm::CallTypeText(connectFirst ? QStringLiteral("connect") : command),
                                             GvAsyncComm::BusyDetail()}));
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
      done(ServerResult<T>(r.error()));
      return;
    }
    done(ServerResult<T>(decode(r.value())));
  };
}

ServerDone NoValue(const DictPtr&) { return {}; }
}  // namespace

void GalleryClient::CustGalData(const QString& field, const QString& csv, Done<CustGalReply> done) {
  DictPtr data = Dict::create();
  data->set(field, csv);
  Run(QStringLiteral("cust_gal_data"), data, true, Decoded(std::move(done), DecodeCustGalReply));
}

void GalleryClient::CreateGal(const QString& custNo, const QString& appId, bool withPassword,
                              Done<CustGalReply> done) {
  DictPtr data = Dict::create();
  data->set(QStringLiteral("cust_no"), custNo);
  data->set(QStringLiteral("gal_appid"), appId);
  data->set(QStringLiteral("gal_pass"), withPassword ? QStringLiteral("yes") : QStringLiteral("no"));
  Run(QStringLiteral("create_gal"), data, true, Decoded(std::move(done), DecodeCustGalReply));
}

void GalleryClient::CheckConnectivity(Done<ServerDone> done) {
  // The test must reach the server: a session opened earlier says nothing about it now.
  if (mComm) mComm->DropSession(QStringLiteral("connection test"));
  Connect(std::move(done));
}

void GalleryClient::Connect(Done<ServerDone> done) { Run(QString(), nullptr, true, Decoded(std::move(done), NoValue)); }

void GalleryClient::CreateCustGals(const DictPtr& form, Done<DictPtr> done) {
  Run(QStringLiteral("create_custgals"), form, false, std::move(done));
}

void GalleryClient::UpdateNameEvent(const DictPtr& names, Done<ServerDone> done) {
  Run(QStringLiteral("update_name_event"), names, false, Decoded(std::move(done), NoValue));
}
