#pragma once
// The typed requests to the gallery server. Each call connects first where
// the session needs it, sends its command and hands its outcome, the decoded
// reply or the error, to the callback given; nothing of it is kept here.
// Callers give records; the protocol's field names stay in here.
//
// Adding a request: its argument record and a typed call below, its reply
// decoder, its command and reply in the protocol's key offsets
// (gvprotocolsettings), and the fake server's answer.
//
// One request runs at a time on a client: a call while one runs is refused at
// once (GvAsyncComm::kBusy) and the running one goes on. Every call gets
// exactly one outcome, unless the client is cancelled (or destroyed) while its
// request runs: then it gets none.

#include "server/custgalreply.h"
#include "server/serverresult.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GvAsyncComm;

// A gallery to be made for a customer.
struct NewGallery {
  QString custNo;       // the customer's number, as typed
  QString application;  // what the gallery is for; may be empty
  bool withPassword = true;  // its own code, else the customer's group gallery
};

// One customer of a bulk creation, with its galleries.
struct NewCustomer {
  QString namePrefix;  // the customer's name is this followed by its number
  QString galleries;   // the number of galleries, as the form holds it
  QString application;
  bool withPasswords = true;
  bool groupGallery = false;
};

// The names a customer is to carry.
struct CustomerName {
  int64_t id = 0;
  QString lastname;
  QString eventname;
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

  // The customers and galleries the codes stand for.
  void CodesData(const QStringList& codes, Done<CustGalReply> done);
  // The customers of a customer-number list ("1,2,3-5") with their galleries.
  void CustomersData(const QString& custNos, Done<CustGalReply> done);
  // A new gallery; the reply holds its customer with the gallery.
  void CreateGal(const NewGallery& gallery, Done<CustGalReply> done);
  // The connection test: always reaches the server, never answered from a session.
  void CheckConnectivity(Done<ServerDone> done);
  // The bulk generator's requests. A creation connects once and then makes
  // one customer a request, so these go out without a connect of their own:
  // Connect comes first.
  void Connect(Done<ServerDone> done);
  // One customer; the reply holds it as its first member.
  void CreateCustomer(const NewCustomer& customer, Done<CustGalReply> done);
  void UpdateNames(const std::vector<CustomerName>& names, Done<ServerDone> done);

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
