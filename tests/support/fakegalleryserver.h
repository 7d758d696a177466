#pragma once
// A gallery server for tests: a small HTTP server on 127.0.0.1 (port 0) that
// speaks the protocol of the photographer's server — session by connect hash,
// per-command keys, enciphered JSON in code2, XML replies — over a data set of
// customers and galleries. It records every request it received and can be
// told to fail the next request (of one command, or of any) in each way a
// real server or network can.
//
// Its cipher chaining, padding and key derivation are written here again,
// independently of the client's, so that a mistake made the same way on both
// sides cannot hide.
//
// Typical use:
//   FakeGalleryServer server;
//   ASSERT_TRUE(server.start());
//   server.addSampleData();
//   server.fillPrefs(gPrefsDict);            // galvora_url, license, keltcode, timeout
//   server.injectFault(FakeFault::serverError(7, "no such customer"), "create_gal");
//   ... run the client's event loop until the callback has its answer ...
//   server.requests / server.countOf("connect") / server.lastRequest("cust_gal_data").json

#include "base/dict.h"
#include "support/loopbackhttp.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

struct FakeCustomer {
  qint64 id = 0;
  qint64 no = 0;
  QString password;
  QString lastname;
  QString eventname;
};

struct FakeGallery {
  qint64 id = 0;
  qint64 no = 0;
  qint64 custId = 0;
  QString password;  // empty: the customer's group gallery
  QString application;
};

// One request as the server received it.
struct FakeRequest {
  QByteArray method;
  QString path;     // e.g. "/start/fw.php/kelt_comm/cust_gal_data"
  QString command;  // the last path segment
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
  QList<QPair<QString, QString>> form;   // the decoded fields, in order
  QString code1;
  QString code2;
  bool deciphered = false;  // code2 could be read with the session's key
  QByteArray plain;         // deciphered code2 (for connect: digest and salt)
  QJsonObject json;         // plain as JSON (commands)
  bool authenticated = false;  // connect: the hash matched the account key
};

// How the server answers one request instead of the normal way.
struct FakeFault {
  enum Kind {
    Delay,                   // answer normally after delayMs
    HttpStatus,              // status with body as the page (contentType when given, else text/html)
    EmptyBody,               // status 200, a body of blanks
    MalformedXml,            // status 200, a body that is not well-formed XML
    MissingCode1,            // a reply without code1
    MissingCode2,            // a reply without code2
    UndecipherableCode2,     // code2 not Base64
    WrongLengthCode2,        // code2 Base64 of a length that is no whole block
    PlainReply,              // code1 and plain (enciphered properly) as given
    ConnectWithoutSid,       // a connect reply lacking "SID"
    ConnectWithoutLifetime,  // a connect reply lacking "gc_maxlifetime"
    UnknownSid,              // treat the session id as unknown (server error 11)
    RawBody,                 // status 200, contentType and body as given
    OversizedBody,           // status 200, a body of bodyBytes bytes
    XmlWithDtd,              // a reply with a document type declaration
    CloseConnection,         // close the connection without an answer
    Hold,                    // answer normally, but only when releaseHeld() is called
  };
  Kind kind = Delay;
  int delayMs = 0;
  int status = 200;
  QByteArray body;
  QByteArray contentType;
  QByteArray location;  // a redirect's Location header
  QByteArray authenticate;  // a challenge's WWW-Authenticate header
  QString code1;
  QByteArray plain;
  qint64 bodyBytes = 0;
  bool declareLength = true;

  static FakeFault delay(int ms);
  static FakeFault httpStatus(int status, const QByteArray& body,
                              const QByteArray& contentType = QByteArray());
  // A redirect: status (301, 302, ...) with a Location header naming url.
  static FakeFault redirect(int status, const QByteArray& url);
  // 401 asking for a password by HTTP basic authentication.
  static FakeFault authChallenge();
  static FakeFault emptyBody();
  static FakeFault malformedXml();
  static FakeFault missingCode1();
  static FakeFault missingCode2();
  static FakeFault undecipherableCode2();
  static FakeFault wrongLengthCode2();
  // A reply whose deciphered code2 is plain, e.g. "{}", "[]" or "no json".
  static FakeFault plainReply(const QByteArray& plain, const QString& code1 = QStringLiteral("0"));
  // A server error: code1 := code, code2 := {"error": text}, or "[]" without text.
  static FakeFault serverError(int code, const std::optional<QString>& text);
  static FakeFault connectWithoutSid();
  static FakeFault connectWithoutLifetime();
  static FakeFault unknownSid();
  static FakeFault rawBody(const QByteArray& contentType, const QByteArray& body);
  // declareLength false: no Content-Length, the end of the body is the end of the connection.
  static FakeFault oversizedBody(qint64 bytes, bool declareLength = true);
  static FakeFault xmlWithDtd();
  static FakeFault closeConnection();
  // A server that does not answer until the test lets it (releaseHeld).
  static FakeFault hold();
};

class FakeGalleryServer : public QObject {
  Q_OBJECT
public:
  // Server error numbers of the fake.
  static constexpr int kErrAuth = 10;
  static constexpr int kErrUnknownSid = 11;
  static constexpr int kErrBadRequest = 12;
  static constexpr int kErrSessionExpired = 13;
  static constexpr int kErrUnknownCustomer = 20;
  static constexpr int kErrUnknownCommand = 99;

  explicit FakeGalleryServer(QObject* parent = nullptr);
  ~FakeGalleryServer() override;

  // Listens on 127.0.0.1 with a free port.
  bool start();
  quint16 port() const;
  // The server address as a photographer enters it: "127.0.0.1:<port>".
  QString address() const;

  // The account the server accepts. Defaults: a dashed account key and a
  // kelt code of 32 hexadecimal digits.
  QString license = QStringLiteral("7F3A-19C2-B8E4-5D60");
  QString keltcode = QStringLiteral("4b9d0e2f7a1c83d65e0f9b2a4c7d1e38");
  // The protocol constants the server holds; the defaults are the ones the
  // program ships with.
  QByteArray iv;
  QHash<QString, int32_t> offsets;
  // "gc_maxlifetime" of a connect reply.
  QString lifetime = QStringLiteral("1440");

  QList<FakeCustomer> customers;
  QList<FakeGallery> galleries;
  // Three customers with group and own galleries:
  //   id 101, no 1, password "KX7M2P9QA", "Klasse 1a" / "Sommerfest 2026":
  //       galleries 201 (no 1, group, no password), 202 (no 2, "PA3S9V7KM",
  //       application "Einzel"), 203 (no 3, "QE8J4C6TN")
  //   id 102, no 2, password "HB4T8W3ZC", "Klasse 1b" / "Sommerfest 2026":
  //       galleries 204 (no 1, group), 205 (no 2, "WF2G7H5XB", "Einzel")
  //   id 103, no 3, password "RN6D5Y2LE", "Müller" / "Familie Müller":
  //       gallery 206 (no 1, "ZU9L3M8DR")
  // Commands served: "cust_gal_data" ("gal_csv": codes joined by "|", matched
  // without regard to case against customer and gallery passwords; or
  // "cust_csv": customer numbers and ranges), "create_gal" ("cust_no",
  // "gal_appid", "gal_pass"), "create_custgals" (the six creation fields; the
  // reply holds the created customers as "c0", "c1", ...), "update_name_event"
  // ("c0": {"id", "lastname", "eventname"}, ...), "gettest". Replies list
  // customers as "c<id>" with "galleries" as "g<id>" members, or "[]" when
  // nothing matched; numbers are JSON numbers.
  void addSampleData();
  const FakeCustomer* customerByNo(qint64 no) const;
  // The numbers "create_custgals" gives its next customers, front first; when
  // empty, each new customer gets the highest number so far plus one.
  std::deque<qint64> nextCustomerNos;

  // Sets "galvora_url", "license", "keltcode" and "timeout" in prefs (adding
  // the keys when missing).
  void fillPrefs(const DictPtr& prefs, int timeoutSeconds = 300) const;

  // The next request of command (any command when empty) is answered with f.
  // Faults queue up and are used in the order given.
  void injectFault(const FakeFault& f, const QString& command = QString());
  void clearFaults() { mFaults.clear(); }

  QList<FakeRequest> requests;
  int countOf(const QString& command) const;
  // The last request of command; an empty request when there is none.
  FakeRequest lastRequest(const QString& command) const;
  // The session ids handed out, oldest first.
  QStringList sessionIds;
  // How many characters a session id handed out has (at most 32).
  int sessionIdLength = 26;
  // Forget every session: later commands get server error 11.
  void forgetSessions() { mSessions.clear(); }
  // Every session handed out so far expires: a command in one of them gets
  // server error 13 "session expired" (readable with the session's keys).
  void expireSessions() { mExpired = mSessions.keys(); }
  // As after a restart of the server: no session is known, and a command in
  // one is answered with keys its client does not hold (nonce 0), so that the
  // client cannot read the reply.
  void restart() {
    mSessions.clear();
    mLastConnectNonce = 0;
  }
  // Every request received, commands and connects alike.
  int requestCount() const { return int(requests.size()); }
  // Answers held back by FakeFault::hold(), not yet released.
  int heldCount() const { return int(mHeld.size()); }
  // Sends the held answers now, late, to the connections that are still
  // there; returns how many connections were still open to take one.
  int releaseHeld();

  // Cipher and key derivation of the server, usable by tests to build or read
  // messages by hand.
  struct Keying {
    QByteArray key;
    QByteArray iv;
  };
  Keying keyFor(const QString& name, int32_t nonce) const;
  static QByteArray cbcEncrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& plain);
  // nullopt when text is not Base64 of whole blocks.
  static std::optional<QByteArray> cbcDecrypt(const QByteArray& key, const QByteArray& iv,
                                              const QByteArray& base64);

signals:
  void requestHandled();

private:
  struct Reply {
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("text/xml; charset=utf-8");
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    bool declareLength = true;
    bool close = false;
  };

  void onRequest(QTcpSocket* socket, LoopbackHttpRequest request);
  void handle(QTcpSocket* socket, FakeRequest req);
  Reply answer(FakeRequest& req, std::optional<FakeFault> fault);
  Reply commandReply(FakeRequest& req, int32_t nonce);
  Reply xmlReply(const QString& replyName, int32_t nonce, const QString& code1,
                 const QByteArray& plain) const;
  Reply serverError(const QString& replyName, int32_t nonce, int code, const QString& text) const;
  void send(QTcpSocket* socket, const Reply& reply);
  std::optional<FakeFault> takeFault(const QString& command);

  Reply createCustGalsReply(FakeRequest& req, int32_t nonce);
  Reply updateNameEventReply(FakeRequest& req, int32_t nonce);
  qint64 nextCustomerNo();

  QByteArray customerJson(const FakeCustomer& c) const;
  QByteArray galleriesJson(qint64 custId) const;
  QString newPassword();

  LoopbackHttpListener* mListener = nullptr;
  std::deque<QPair<QString, FakeFault>> mFaults;
  struct Held {
    QPointer<QTcpSocket> socket;
    Reply reply;
  };
  std::vector<Held> mHeld;
  QHash<QString, int32_t> mSessions;  // session id → nonce
  QStringList mExpired;                // session ids answered "session expired"
  int32_t mLastConnectNonce = 0;
  qint64 mNextId = 1000;
  int mPasswordCounter = 0;
};
