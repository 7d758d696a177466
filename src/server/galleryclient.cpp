#include "server/galleryclient.h"

#include "server/gvasynccomm.h"
#include "server/gvcommresponsebase.h"
#include "server/gvcommwords.h"

#include "base/appservices.h"
#include "base/globals.h"

// One request: the connect, when asked for, then the command. Every outcome
// of the session client reaches the request through this object, which the
// client only borrows: once the request is given up it is gone, and a late
// outcome is dropped there.
class GalleryClient::Call : public GvCommResponseBase {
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
    if (mPhase == QLatin1String("connect") && !mCommand.isEmpty()) {
      SendCommand();
      return;
    }
    Finish(ServerResult<DictPtr>(reply ? reply : Dict::create()));
  }

  void ErrorHandler(int32_t code, const QString& msg, const QString& detail) override {
    Finish(ServerResult<DictPtr>(ServerError{code, msg, detail}));
  }

  const QString& Phase() const { return mPhase; }

private:
  void SendCommand() {
    mPhase = QStringLiteral("comm");
    mComm->SetGvResponseObject(static_cast<GvCommResponseBase*>(this));
    mComm->Comm(mCommand, mData);
  }
  void Finish(const ServerResult<DictPtr>& outcome) {
    mPhase.clear();
    // The callback may start the next request, which replaces this object.
    Done<DictPtr> done = std::move(mDone);
    mDone = nullptr;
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
  if (Running()) mComm->AbortRequest();
  if (mComm && mCall) mComm->ReleaseResponseObject(mCall.get());
}

void GalleryClient::Run(const QString& command, const DictPtr& data, bool connectFirst, Done<DictPtr> done) {
  if (!mComm) {
    if (done)
      done(ServerResult<DictPtr>(
          ServerError{GvAsyncComm::kNotConfigured, GvCommWords::ERR_NO_GV_CONN(), QStringLiteral("No gallery-server client.")}));
    return;
  }
  // The previous request has ended (or was given up): its object may go, unless
  // this call comes from its own callback, which still runs on it.
  std::unique_ptr<Call> previous = std::move(mCall);
  mCall = std::make_unique<Call>(mComm, command, data, std::move(done));
  Call* call = mCall.get();
  call->Start(connectFirst);
  if (previous) mComm->ReleaseResponseObject(previous.get());
  // Kept until the next request: this call may come from its own callback,
  // which still runs on it.
  mRetired = std::move(previous);
}

void GalleryClient::Cancel() {
  if (Running()) mComm->AbortRequest();
  if (mCall) {
    mComm->ReleaseResponseObject(mCall.get());
    mRetired = std::move(mCall);
  }
}

bool GalleryClient::Running() const { return mComm && mCall && mComm->IsRequestRunningFor(mCall.get()); }

QString GalleryClient::Phase() const { return mCall ? mCall->Phase() : QString(); }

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
