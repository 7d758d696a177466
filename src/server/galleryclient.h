#pragma once
// The typed requests to the gallery server. Each call connects first where
// the session needs it, sends its command and hands its outcome, the decoded
// reply or the error, to the callback given; nothing of it is kept here.
//
// Adding a request: a typed call below, its decoder, and the fake server's
// answer. One request runs at a time on the shared session client; the
// callback of a request given up with Cancel is never called.

#include "base/dict.h"
#include "server/custgalreply.h"
#include "server/serverresult.h"

#include <QString>

#include <functional>
#include <memory>

class GvAsyncComm;

// A gallery to be made for a customer.
struct NewGallery {
  QString custNo;       // the customer's number, as typed
  QString application;  // what the gallery is for; may be empty
  bool withPassword = true;  // its own code, else the customer's group gallery
};

class GalleryClient {
public:
  template <typename T>
  using Done = std::function<void(const ServerResult<T>&)>;

  // comm null: the application's session client, with the current preferences.
  explicit GalleryClient(std::shared_ptr<GvAsyncComm> comm = nullptr);
  ~GalleryClient();
  GalleryClient(const GalleryClient&) = delete;
  GalleryClient& operator=(const GalleryClient&) = delete;

  // "cust_gal_data": the customers and galleries of the codes ("gal_csv",
  // codes joined by '|') or of the customer numbers ("cust_csv").
  void CustGalData(const QString& field, const QString& csv, Done<CustGalReply> done);
  // "create_gal": a new gallery for the customer, with its own password or as a group gallery.
  void CreateGal(const QString& custNo, const QString& appId, bool withPassword, Done<CustGalReply> done);
  // "check_connectivity": only the connect, never answered from a session.
  void CheckConnectivity(Done<ServerDone> done);
  // The bulk generator's requests. A creation connects once and then sends
  // one "create_custgals" a customer, so these go out without a connect of
  // their own: Connect comes first.
  void Connect(Done<ServerDone> done);
  void CreateCustGals(const DictPtr& form, Done<DictPtr> done);
  void UpdateNameEvent(const DictPtr& names, Done<ServerDone> done);

  // One request runs at a time on a client: a call while one runs is refused
  // at once (GvAsyncComm::kBusy) and the running one goes on.
  // Drops the request of this client under way; its callback is not called.
  void Cancel();
  // A request of this client runs.
  bool Running() const;
  // Empty between requests; "connect" or "comm" while one runs.
  QString Phase() const;
  const std::shared_ptr<GvAsyncComm>& Comm() const { return mComm; }

private:
  class Call;
  // The one connect-then-request machine: command empty means the connect only.
  void Run(const QString& command, const DictPtr& data, bool connectFirst, Done<DictPtr> done);

  std::shared_ptr<GvAsyncComm> mComm;
  // The call under way, or the last one: shared, so that it outlives its
  // client while its own callback runs.
  std::shared_ptr<Call> mCall;
};
