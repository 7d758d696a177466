/*
 * Runs GvAsyncComm against a fake gallery server over local HTTP and checks what reaches the
 * callback, the wire, the log and the session. The recording callback collects outcomes in order,
 * so a test notes their number, starts a request and waits for one more; runCommand sends its
 * command from inside the connect's callback. Changed preferences are handed over with SetParams,
 * and faults are injected for a command before its request goes out. Tests of expiry and time-outs
 * put a fixed clock in through Seams and take it out at the end, and tests of the cipher script
 * the random numbers to get a known nonce.
 */
#include "server/gvasynccomm.h"
#include "server/gvcommwords.h"
#include "server/httprequest.h"

#include "scriptedrandom.h"
#include "support/quiet_wait.h"
#include "support/fakegalleryserver.h"
#include "support/fakegalleryserver_recorder.h"
#include "support/recording_seams.h"

#include "base/globals.h"

#include <QCryptographicHash>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds the members of a command as text, numbers included, such as "1" for a customer number. An
// empty list gives an empty Dict, not a null pointer.
DictPtr Data(std::initializer_list<std::pair<const char*, const char*>> members) {
  DictPtr d = Dict::create();
  for (const auto& [k, v] : members) d->set(QString::fromUtf8(k), QString::fromUtf8(v));
  return d;
}

// Each test gets its own server, preferences and client, so sessions and request counts start from
// nothing. Members are destroyed in reverse order: the callback and the client go while the server
// still exists.
class GvAsyncCommTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    server.addSampleData();
    prefs = Dict::create();
    // The preferences take the server's address and account, so the server is started first.
    server.fillPrefs(prefs);
    cb = AttachRecorder(comm, prefs);
  }

  // Connects and waits for the outcome.
  void connectAndWait() {
    // Outcomes of earlier requests stay in the recorder, so the wait is for one more than there
    // were.
    const int before = int(cb->outcomes.size());
    comm.Connect();
    ASSERT_TRUE(cb->waitForOutcomes(before + 1));
  }

  // Connect, then from its reply the command; waits for the command's outcome.
  void runCommand(const QString& command, const DictPtr& data) {
    const int before = int(cb->outcomes.size());
    // The hook serves one outcome: it is cleared first, because the command's own reply would run
    // it again and send the command a second time. After a failed connect nothing is sent.
    cb->then = [this, command, data](const RecordingGvCallback::Outcome& o) {
      cb->then = nullptr;
      if (o.error) return;
      comm.SetGvResponseObject(cb);
      // This runs inside the connect's callback, so the client has to accept a new request before
      // that callback has returned.
      comm.Comm(command, data);
    };
    comm.Connect();
    // With a fresh session Connect answers before it returns, and this wait is then met already.
    ASSERT_TRUE(cb->waitForOutcomes(before + 1));
    // A second outcome is due only if the connect went well; after a failure the wait would just
    // run out.
    if (!cb->outcomes[before].error) ASSERT_TRUE(cb->waitForOutcomes(before + 2));
  }

  FakeGalleryServer server;
  DictPtr prefs;
  GvAsyncComm comm;
  std::shared_ptr<RecordingGvCallback> cb;
};

}  // namespace

TEST_F(GvAsyncCommTest, ConnectThenCustGalDataDeliversTheCustomersOfTheCodes) {
  // The third code belongs to nobody. It is passed over without an error, so three codes give two
  // customers.
  runCommand(QStringLiteral("cust_gal_data"), Data({{"gal_csv", "PA3S9V7KM|hb4t8w3zc|NOSUCHCODE"}}));
  EXPECT_EQ(cb->calls, (QStringList{"ResponseHandler(0)", "ResponseHandler(0)"}));
  ASSERT_EQ(cb->outcomes.size(), 2);
  const DictPtr connectReply = cb->outcomes[0].reply;
  ASSERT_TRUE(connectReply);
  // The caller sees a bare confirmation; the session id and the lifetime stay inside the client.
  EXPECT_EQ(connectReply->keys(), QStringList{"connect"});
  EXPECT_EQ(connectReply->str("connect"), QStringLiteral("connect"));

  const DictPtr reply = cb->outcomes[1].reply;
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->keys(), (QStringList{"c101", "c102"}));
  const DictPtr c101 = reply->value("c101").toDict();
  ASSERT_TRUE(c101);
  // Numbers of the server arrive as text with six decimals, so they can't be compared with "1".
  EXPECT_EQ(c101->str("no"), QStringLiteral("1.000000"));
  EXPECT_EQ(c101->str("password"), QStringLiteral("KX7M2P9QA"));
  EXPECT_EQ(c101->str("lastname"), QStringLiteral("Klasse 1a"));
  const DictPtr gals = c101->value("galleries").toDict();
  ASSERT_TRUE(gals);
  EXPECT_EQ(gals->keys(), (QStringList{"g201", "g202", "g203"}));
  EXPECT_EQ(gals->value("g202").toDict()->str("application"), QStringLiteral("Einzel"));
  EXPECT_TRUE(comm.HasSession());
  EXPECT_EQ(comm.SessionLifetime(), 1440);
}

TEST_F(GvAsyncCommTest, RequestsHaveTheFormTheServerExpects) {
  runCommand(QStringLiteral("cust_gal_data"), Data({{"cust_csv", "1,3"}}));
  ASSERT_EQ(server.requests.size(), 2);
  const QString base = QStringLiteral("/start/fw.php/kelt_comm/");
  // The connect and the command share one form: the same path base, headers and two fields. They
  // differ in what code1 carries and in the key for code2.
  for (const FakeRequest& r : server.requests) {
    EXPECT_EQ(r.method, QByteArray("POST"));
    EXPECT_EQ(r.path, base + r.command);
    EXPECT_EQ(r.headers.value("cookie"), QByteArray("A=A"));
    EXPECT_EQ(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    ASSERT_EQ(r.form.size(), 2);
    EXPECT_EQ(r.form[0].first, QStringLiteral("code1"));
    EXPECT_EQ(r.form[1].first, QStringLiteral("code2"));
    EXPECT_TRUE(r.deciphered);
  }
  const FakeRequest& connect = server.requests[0];
  EXPECT_EQ(connect.command, QStringLiteral("connect"));
  EXPECT_TRUE(connect.authenticated);
  // On a connect code1 is the nonce in decimal digits, from which the server derives the key for
  // code2.
  EXPECT_EQ(connect.code1, QString::number(comm.LastNonce()));
  const FakeRequest& cmd = server.requests[1];
  EXPECT_EQ(cmd.command, QStringLiteral("cust_gal_data"));
  // Once connected, code1 carries the session id in place of a nonce.
  EXPECT_EQ(cmd.code1, server.sessionIds.last());
  // The comparison is by bytes, so the JSON must go out without blanks and with numbers as text.
  EXPECT_EQ(cmd.plain, QByteArray(R"({"cust_csv":"1,3"})"));
  const DictPtr reply = cb->last().reply;
  EXPECT_EQ(reply->keys(), (QStringList{"c101", "c103"}));
  // A customer whose server value has no galleries still arrives with its own.
  EXPECT_EQ(reply->value("c103").toDict()->str("lastname"), QStringLiteral("Müller"));
}

TEST_F(GvAsyncCommTest, CreateGalDeliversTheCustomerWithItsNewGallery) {
  // The ampersand separates fields in a form and is special in XML; it has to come through
  // unchanged in both directions.
  runCommand(QStringLiteral("create_gal"),
             Data({{"cust_no", "2"}, {"gal_appid", "Einzel & Gruppe"}, {"gal_pass", "yes"}}));
  ASSERT_FALSE(cb->last().error) << cb->last().detail.toStdString();
  const DictPtr reply = cb->last().reply;
  ASSERT_EQ(reply->keys(), QStringList{"c102"});
  const DictPtr gals = reply->value("c102").toDict()->value("galleries").toDict();
  ASSERT_TRUE(gals);
  // The customer had two galleries, so the new one is the third and stands last in the keys, with
  // number 3.
  ASSERT_EQ(gals->count(), 3);
  const DictPtr created = gals->value(gals->keys().last()).toDict();
  EXPECT_EQ(created->str("no"), QStringLiteral("3.000000"));
  EXPECT_EQ(created->str("application"), QStringLiteral("Einzel & Gruppe"));
  EXPECT_EQ(created->str("password").size(), 9);
  EXPECT_EQ(server.lastRequest("create_gal").json.value("gal_appid").toString(),
            QStringLiteral("Einzel & Gruppe"));
}

TEST_F(GvAsyncCommTest, AFreshSessionAnswersConnectAtOnceAndAnExpiredOneConnectsAgain) {
  // The session's age is measured by this clock, so it has to be in place before the connect.
  FixedClock clock;
  Seams::setClock(&clock);
  server.lifetime = QStringLiteral("600");
  connectAndWait();
  ASSERT_TRUE(comm.HasSession());
  EXPECT_EQ(comm.SessionLifetime(), 600);
  const int32_t firstNonce = comm.LastNonce();

  // 599 s later: answered before Connect returns, nothing sent.
  clock.at = clock.at.addSecs(599);
  // Only the calls are cleared. The outcomes count on: 1 the connect, 2 the answer at once, 3 the
  // command, 4 at once again, 5 the new connect.
  cb->calls.clear();
  comm.Connect();
  EXPECT_EQ(cb->calls, (QStringList{"ResponseHandler(0)"}));
  EXPECT_EQ(server.countOf("connect"), 1);

  // A command reply moves the last access on.
  comm.Comm(QStringLiteral("gettest"), Dict::create());
  ASSERT_TRUE(cb->waitForOutcomes(3));
  EXPECT_EQ(cb->last().reply->str("test"), QStringLiteral("ok"));
  // This is 1198 s after the connect but 599 s after the command's reply, which is what counts
  // against the lifetime of 600.
  clock.at = clock.at.addSecs(599);
  comm.Connect();
  EXPECT_EQ(cb->outcomes.size(), 4);
  EXPECT_EQ(server.countOf("connect"), 1);

  // Exactly the lifetime after the last successful reply: a new connect, a new nonce.
  clock.at = clock.at.addSecs(1);
  // The Connect a second ago was answered from the session and did not renew it: the age still
  // runs from the command's reply and is now exactly 600 s.
  comm.Connect();
  // The old session is gone as soon as the new connect starts, before its reply is in.
  EXPECT_FALSE(comm.HasSession());
  ASSERT_TRUE(cb->waitForOutcomes(5));
  EXPECT_FALSE(cb->last().error);
  EXPECT_EQ(server.countOf("connect"), 2);
  EXPECT_NE(comm.LastNonce(), firstNonce);
  EXPECT_EQ(server.lastRequest("connect").code1, QString::number(comm.LastNonce()));
  // The fixed clock ends with this test, so the seam must not keep pointing to it.
  Seams::setClock(nullptr);
}

TEST_F(GvAsyncCommTest, ALifetimeOfZeroMeans1440Seconds) {
  // A reported zero must not be taken as a session that ends at once, which would make each
  // command connect again.
  server.lifetime = QStringLiteral("0");
  connectAndWait();
  EXPECT_EQ(comm.SessionLifetime(), 1440);
}

namespace {
// One row of the failure table. A row for a command first makes a good connect and so gives two
// requests and two outcomes; a connect row gives one of each.
struct FailureCase {
  const char* name;
  QString command;  // "connect", or the command that fails after a good connect
  FakeFault fault;
  // Depending on how far the reply got, this is the HTTP status, a number of the client's own such
  // as 918 or 919, or the number the server sent.
  int32_t code;
  QString msg;
  QString detail;
  // A command reply the client cannot decipher is what a server answers that
  // no longer knows the session: the session is dropped.
  bool dropsSession = false;
};
}  // namespace

TEST_F(GvAsyncCommTest, EveryFailureReachesTheCallbackWithItsCodeMessageAndDetail) {
  const QString invalid = QStringLiteral("Invalid content in HTTP response.");
  const QString connMsg = GvCommWords::ERR_NO_GV_CONN();
  const QString other = GvCommWords::ERR_OCCURED();
  const QString fromGv = GvCommWords::ERR_FROM_GV();
  const QString cgd = QStringLiteral("cust_gal_data");
  // A failed transfer or unreadable content gives connMsg on a connect and other on a command,
  // while a server error with text gives fromGv on both. A missing error text and an empty one
  // differ: the missing one gets a stand-by detail under fromGv, the empty one moves fromGv into
  // the detail.
  const QList<FailureCase> cases = {
      {"404 with its body", "connect", FakeFault::httpStatus(404, "Not Found"), 404, connMsg, "Not Found"},
      {"500 on a command", cgd, FakeFault::httpStatus(500, "Internal error"), 500, other, "Internal error"},
      {"redirect not followed", "connect", FakeFault::redirect(302, "http://127.0.0.1:9/x"), 302, connMsg, "moved"},
      {"blank body", "connect", FakeFault::emptyBody(), 918, connMsg, "Empty HTTP response."},
      {"malformed XML", cgd, FakeFault::malformedXml(), 919, other, invalid},
      {"XML with a DTD", "connect", FakeFault::xmlWithDtd(), 919, connMsg, invalid},
      {"no code1", cgd, FakeFault::missingCode1(), 919, other, invalid},
      {"no code2", cgd, FakeFault::missingCode2(), 919, other, invalid},
      {"code2 not Base64", cgd, FakeFault::undecipherableCode2(), 919, other, invalid},
      {"code2 of no whole block", cgd, FakeFault::wrongLengthCode2(), 919, other, invalid},
      {"code2 deciphers to {}", cgd, FakeFault::plainReply("{}"), 919, other, invalid, true},
      {"code2 deciphers to no JSON", cgd, FakeFault::plainReply("no json"), 919, other, invalid, true},
      {"connect without SID", "connect", FakeFault::connectWithoutSid(), 919, connMsg, invalid},
      {"connect without lifetime", "connect", FakeFault::connectWithoutLifetime(), 919, connMsg, invalid},
      {"server error with text", cgd, FakeFault::serverError(7, QStringLiteral("no such customer")), 7, fromGv, "no such customer"},
      {"server error without text", cgd, FakeFault::serverError(7, std::nullopt), 7, fromGv, "- no error details -"},
      {"server error with empty text", cgd, FakeFault::serverError(8, QString()), 8, other, fromGv},
      {"server error on connect", "connect", FakeFault::serverError(3, QStringLiteral("licence expired")), 3, fromGv, "licence expired"},
      {"unknown session id", cgd, FakeFault::unknownSid(), FakeGalleryServer::kErrUnknownSid, fromGv, "Session unknown or expired."},
      {"reply too long", cgd, FakeFault::oversizedBody(HTTPRequest::kMaxBodyBytes + 1), 919, other, invalid},
      {"reply too long, length not declared", cgd, FakeFault::oversizedBody(HTTPRequest::kMaxBodyBytes + 4096, false), 919, other, invalid},
  };
  for (const FailureCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    // A new client per row: a session left from the row before would answer Connect without a
    // request and upset the counts.
    GvAsyncComm client;
    auto rec = AttachRecorder(client, prefs);
    server.injectFault(tc.fault, tc.command);
    const int before = int(server.requests.size());
    // The command follows from the connect's callback. A connect row, or any error, ends the chain
    // here.
    rec->then = [&](const RecordingGvCallback::Outcome& o) {
      if (o.error || tc.command == QLatin1String("connect")) return;
      rec->then = nullptr;
      client.Comm(tc.command, Data({{"cust_csv", "1"}}));
    };
    client.Connect();
    const int expected = tc.command == QLatin1String("connect") ? 1 : 2;
    ASSERT_TRUE(rec->waitForOutcomes(expected));
    const auto& o = rec->last();
    EXPECT_TRUE(o.error);
    EXPECT_EQ(o.code, tc.code);
    EXPECT_EQ(o.msg, tc.msg);
    EXPECT_EQ(o.detail, tc.detail);
    // Looks at the last call alone, since a command row also has the ResponseHandler call of its
    // connect.
    EXPECT_EQ(rec->calls.mid(rec->calls.size() - 1), (QStringList{QStringLiteral("ErrorHandler(%1)").arg(tc.code)}));
    // The exact count shows that a failed request is neither repeated nor preceded by another one.
    EXPECT_EQ(server.requests.size(), before + expected);
    if (tc.command == QLatin1String("connect")) {
      EXPECT_FALSE(client.HasSession());
    } else {
      // Any other failed command leaves the session open.
      EXPECT_EQ(client.HasSession(), !tc.dropsSession);
    }
    // A fault still waiting would otherwise hit the next row.
    server.clearFaults();
  }
}

TEST_F(GvAsyncCommTest, AnEmptyArrayIsAnEmptyReplyAndACode1WithoutNumberIsSuccess) {
  server.injectFault(FakeFault::plainReply("[]"), "update_name_event");
  runCommand(QStringLiteral("update_name_event"), Data({}));
  EXPECT_FALSE(cb->last().error);
  // The reply is there but has no members, so a callback can read it without a null check. An
  // empty object, "{}", counts as invalid content in the failure table.
  EXPECT_TRUE(cb->last().reply->isEmpty());
  // Here code1 is "ok" instead of a number; the reply is read as one without an error.
  server.injectFault(FakeFault::plainReply(R"({"x":"1"})", "ok"), "gettest");
  comm.Comm(QStringLiteral("gettest"), Data({}));
  ASSERT_TRUE(cb->waitForOutcomes(3));
  EXPECT_FALSE(cb->last().error);
  EXPECT_EQ(cb->last().reply->str("x"), QStringLiteral("1"));
}

TEST_F(GvAsyncCommTest, ARefusedOrDroppedConnectionReportsTheTransportError) {
  // Listening on port 0 makes the system pick a free port. Once closed, nobody listens there, and
  // a connection to it is refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  prefs->set("galvora_url", QStringLiteral("http://127.0.0.1:%1").arg(port));
  comm.SetParams(prefs);
  connectAndWait();
  EXPECT_TRUE(cb->last().error);
  EXPECT_EQ(cb->last().code, 1);  // connection refused
  // Nothing answered: no word of settings that may well be right.
  EXPECT_EQ(cb->last().msg, GvCommWords::ERR_GV_NO_ANSWER());
  EXPECT_TRUE(cb->last().detail.contains("refused", Qt::CaseInsensitive)) << cb->last().detail.toStdString();

  // Puts the running server's address back in place of the closed port.
  server.fillPrefs(prefs);
  comm.SetParams(prefs);
  // The connection closes before any answer: reported, never sent again.
  server.injectFault(FakeFault::closeConnection(), "connect");
  connectAndWait();
  EXPECT_TRUE(cb->last().error);
  EXPECT_EQ(cb->last().code, 2);  // remote host closed
  EXPECT_FALSE(cb->last().detail.isEmpty());
  // The refused attempt went to the closed port, so the server has seen just the one whose
  // connection it dropped.
  EXPECT_EQ(server.countOf("connect"), 1);
}

TEST_F(GvAsyncCommTest, EveryRequestGoesOutOnceAndALostConnectionIsReported) {
  // The protocol has no retries: the server may have acted on a request whose
  // connection closed unanswered, whatever the command.
  const struct {
    const char* command;  // "connect": the connect request itself
    DictPtr data;
    QString msg;
  } cases[] = {
      {"connect", nullptr, GvCommWords::ERR_GV_NO_ANSWER()},
      {"update_name_event", Data({{"c0", "x"}}), GvCommWords::ERR_UPDATE_CUST_NAMES_EVENTS()},
      {"set_order_state", Data({{"order", "7"}, {"state", "done"}}), GvCommWords::ERR_OCCURED()},
      {"cust_gal_data", Data({{"cust_csv", "1"}}), GvCommWords::ERR_OCCURED()},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.command);
    const bool isConnect = QLatin1String(tc.command) == QLatin1String("connect");
    // The connect row runs first and without a session, so its request really goes out; a fresh
    // session would answer it at once. Command rows connect when needed, before the counts are
    // taken.
    if (!isConnect && !comm.HasSession()) connectAndWait();
    const int sent = server.countOf(tc.command);
    const int total = server.requestCount();
    const int n = int(cb->outcomes.size());
    server.injectFault(FakeFault::closeConnection(), tc.command);
    if (isConnect)
      comm.Connect();
    else
      comm.Comm(tc.command, tc.data);
    ASSERT_TRUE(cb->waitForOutcomes(n + 1));
    EXPECT_TRUE(cb->last().error);
    EXPECT_EQ(cb->last().code, 2);
    EXPECT_EQ(cb->last().msg, tc.msg);
    EXPECT_EQ(cb->last().detail, HTTPRequest::ClosedUnansweredText());
    EXPECT_EQ(server.countOf(tc.command), sent + 1);
    // The total is checked next to the command's own count, so that an extra connect would show as
    // well.
    EXPECT_EQ(server.requestCount(), total + 1);
  }
  // The network layer would send again about a second later: nothing more comes.
  const int total = server.requestCount();
  ExpectNothingMoreWithin(1500);
  EXPECT_EQ(server.requestCount(), total);
}

TEST_F(GvAsyncCommTest, ASessionTheServerNoLongerKnowsIsDroppedAndTheNextRequestConnects) {
  enum class Loss { Expired, Restarted, OtherError };
  const struct {
    Loss loss;
    int32_t code;
    const char* detail;
    bool dropped;
  } cases[] = {
      {Loss::Expired, FakeGalleryServer::kErrSessionExpired, "session expired", true},
      // The reply to an unknown session is enciphered with keys the client lacks.
      {Loss::Restarted, GvAsyncComm::kInvalidReply, nullptr, true},
      // Any other answer of the server leaves the session alone.
      {Loss::OtherError, FakeGalleryServer::kErrUnknownCustomer, "Customer unknown.", false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(int(tc.loss));
    // Each row has a server of its own, so its counts start at zero and an expiry or restart does
    // not touch the other rows.
    FakeGalleryServer srv;
    ASSERT_TRUE(srv.start());
    srv.addSampleData();
    srv.fillPrefs(prefs);
    comm.SetParams(prefs);
    connectAndWait();
    ASSERT_TRUE(comm.HasSession());
    if (tc.loss == Loss::Expired) srv.expireSessions();
    if (tc.loss == Loss::Restarted) srv.restart();
    const int n = int(cb->outcomes.size());
    // Customer 99 does not exist, which makes the request fail for a reason that has nothing to do
    // with the session.
    comm.Comm(QStringLiteral("create_gal"), Data({{"cust_no", tc.loss == Loss::OtherError ? "99" : "1"},
                                                 {"gal_appid", ""}, {"gal_pass", "no"}}));
    ASSERT_TRUE(cb->waitForOutcomes(n + 1));
    EXPECT_TRUE(cb->last().error);
    EXPECT_EQ(cb->last().code, tc.code);
    // An unreadable reply yields no text from the server, so the restarted row leaves the detail
    // unchecked.
    if (tc.detail) EXPECT_EQ(cb->last().detail, QString::fromUtf8(tc.detail));
    EXPECT_EQ(comm.HasSession(), !tc.dropped);
    // The failed request is not sent again on the client's own.
    ExpectNothingMoreWithin(50);
    EXPECT_EQ(srv.countOf("create_gal"), 1);

    // The next request of the user opens a new session at once.
    runCommand(QStringLiteral("cust_gal_data"), Data({{"cust_csv", "1"}}));
    EXPECT_FALSE(cb->last().error) << cb->last().detail.toStdString();
    // runCommand starts with Connect: with the session dropped that sends a second connect, with
    // the session kept it is answered at once and the count stays 1.
    EXPECT_EQ(srv.countOf("connect"), tc.dropped ? 2 : 1);
    EXPECT_EQ(srv.lastRequest("cust_gal_data").code1, srv.sessionIds.last());
  }
}

TEST_F(GvAsyncCommTest, TheConnectReplyNeverReachesTheLogEvenWhenItDeciphersToGarbage) {
  // With a wrong kelt code only the first block deciphers wrongly; the
  // session id follows in readable text.
  SetLoggingEnabled(true);
  prefs->set("keltcode", "00000000000000000000000000000000");
  comm.SetParams(prefs);
  connectAndWait();
  EXPECT_TRUE(cb->last().error);
  EXPECT_EQ(cb->last().code, GvAsyncComm::kInvalidReply);
  // The server did open a session, so the failure lies in reading its reply and there is a real id
  // that could have leaked.
  ASSERT_EQ(server.sessionIds.size(), 1);
  const QString all = testLog().lines.join('\n');
  EXPECT_TRUE(testLog().lines.contains("decrypted connect response code2: not JSON, not shown")) << all.toStdString();
  const QString sid = server.sessionIds.first();
  // Looks for each run of six characters, so that a part of the id would be found too; an id of 10
  // characters gives 5 such runs.
  for (qsizetype i = 0; i + 6 <= sid.size(); ++i)
    EXPECT_FALSE(all.contains(sid.mid(i, 6))) << sid.mid(i, 6).toStdString();
  EXPECT_FALSE(all.contains("gc_maxlifetime"));
}

TEST_F(GvAsyncCommTest, AVectorSettingOfTheWrongFormIsReportedOnceWithoutItsValue) {
  SetLoggingEnabled(true);
  auto reports = [] {
    int n = 0;
    // Counts the log lines that name the setting. The log keeps its lines, so the expected numbers
    // are running totals.
    for (const QString& l : testLog().lines) n += l.contains("galvora_iv") ? 1 : 0;
    return n;
  };
  const struct {
    const char* iv;
    int reportsAfter;
  } steps[] = {{"Q7M2X9K4", 1}, {"Q7M2X9K4", 1}, {"z9y8x7w6", 1}, {"", 1}, {"abc", 2}, {"abc", 2}};
  // A value of the wrong form is reported when it first appears and not when the same one is set
  // again. The value z9y8x7w6, which the server constants test uses successfully, adds no line.
  for (const auto& st : steps) {
    SCOPED_TRACE(st.iv);
    prefs->set(GvProtocolSettings::IvKey(), st.iv);
    comm.SetParams(prefs);
    EXPECT_EQ(reports(), st.reportsAfter);
  }
  const QString all = testLog().lines.join('\n');
  EXPECT_FALSE(all.contains("Q7M2X9K4"));
  EXPECT_FALSE(all.contains("z9y8x7w6"));
}

TEST_F(GvAsyncCommTest, DetailsAbove100BytesLoseLineEndsAndAreCut) {
  // Exactly 100 bytes is still within the limit, so this text passes unchanged.
  const QString hundred = QString(100, QLatin1Char('a'));
  // 8 + 2 + 91 makes 101 bytes. Without the line end 99 characters are left, yet the mark is
  // added, because the length is measured before the line end goes.
  const QString lines101 = QStringLiteral("line one\r\n") + QString(91, QLatin1Char('b'));
  // 60 characters of two bytes each: above 100 bytes, yet only 60 characters.
  const QString umlauts = QString(60, QChar(0xFC));
  // 200 bytes with the line end. It is removed first and the rest is then cut to 100 characters:
  // 50 c and 50 d.
  const QString long200 = QString(50, QLatin1Char('c')) + QStringLiteral("\n") + QString(149, QLatin1Char('d'));
  const struct {
    QString text;
    QString detail;
  } cases[] = {
      {hundred, hundred},
      {lines101, QStringLiteral("line one") + QString(91, QLatin1Char('b')) + " ..."},
      {umlauts, umlauts + " ..."},
      {long200, QString(50, QLatin1Char('c')) + QString(50, QLatin1Char('d')) + " ..."},
  };
  connectAndWait();
  // The limit is in bytes but the cut is in characters: the umlauts take 120 bytes and get the
  // mark, while all 60 of them stay.
  for (const auto& tc : cases) {
    server.injectFault(FakeFault::serverError(5, tc.text), "gettest");
    const int n = int(cb->outcomes.size());
    comm.Comm(QStringLiteral("gettest"), Data({}));
    ASSERT_TRUE(cb->waitForOutcomes(n + 1));
    EXPECT_EQ(cb->last().detail, tc.detail);
    EXPECT_EQ(cb->last().msg, GvCommWords::ERR_FROM_GV());
  }
  // An HTTP body of more than 100 bytes is cut the same way.
  server.injectFault(FakeFault::httpStatus(503, QByteArray(150, 'x')), "gettest");
  comm.Comm(QStringLiteral("gettest"), Data({}));
  // One connect, one outcome for each case and this last one.
  ASSERT_TRUE(cb->waitForOutcomes(int(std::size(cases)) + 2));
  EXPECT_EQ(cb->last().code, 503);
  EXPECT_EQ(cb->last().msg, GvCommWords::ERR_OCCURED());
  EXPECT_EQ(cb->last().detail, QString(100, QLatin1Char('x')) + " ...");
}

TEST_F(GvAsyncCommTest, ARequestTimesOutAfterOneSecondWithTheMessageOfItsCall) {
  prefs->set("timeout", "1");
  comm.SetParams(prefs);
  connectAndWait();
  // The answer comes 2.5 s later, well after the limit of one second, here measured in real time.
  server.injectFault(FakeFault::delay(2500), "create_custgals");
  comm.Comm(QStringLiteral("create_custgals"), Data({{"cust_num", "1"}}));
  ASSERT_TRUE(cb->waitForOutcomes(2));
  EXPECT_EQ(cb->last().code, -1001);
  // The message belongs to the command: create_custgals has its own, where other commands get the
  // general one.
  EXPECT_EQ(cb->last().msg, GvCommWords::ERR_NO_CUSTGALS_CREATED());
  EXPECT_EQ(cb->last().detail, QStringLiteral("Request timed out."));
  // After a time-out the client is free again and does not wait for the slow answer.
  EXPECT_FALSE(comm.IsRequestRunning());
}

TEST_F(GvAsyncCommTest, TheTimeOutCountsStrictlyAfterItsSecondsAndDropsALateReply) {
  // The client's time moves when the test moves it, while the server's delays run in real
  // milliseconds. A request can thus be given any age before its reply arrives.
  FixedClock clock;
  Seams::setClock(&clock);
  prefs->set("timeout", "1");
  comm.SetParams(prefs);
  connectAndWait();

  // Exactly one second: not yet timed out.
  server.injectFault(FakeFault::delay(150), "gettest");
  comm.Comm(QStringLiteral("gettest"), Data({}));
  // The request is now exactly 1000 ms old by the clock. Its reply comes 150 real milliseconds
  // later and is accepted, since the limit has to be exceeded.
  clock.at = clock.at.addMSecs(1000);
  ASSERT_TRUE(cb->waitForOutcomes(2));
  EXPECT_FALSE(cb->last().error);

  // A millisecond more: timed out at the next tick; the slow reply of that
  // request is never taken for the next request's.
  server.injectFault(FakeFault::delay(300), "gettest");
  comm.Comm(QStringLiteral("gettest"), Data({}));
  clock.at = clock.at.addMSecs(1001);
  ASSERT_TRUE(cb->waitForOutcomes(3));
  EXPECT_EQ(cb->last().code, -1001);
  // Goes out while the timed-out reply may still be on its way; mixing them up would deliver the
  // gettest answer in place of customer c102.
  comm.Comm(QStringLiteral("cust_gal_data"), Data({{"cust_csv", "2"}}));
  ASSERT_TRUE(cb->waitForOutcomes(4));
  EXPECT_FALSE(cb->last().error);
  EXPECT_EQ(cb->last().reply->keys(), QStringList{"c102"});
  // No late outcome of the timed-out request follows.
  ExpectNothingMoreWithin(400);
  // The connect, the reply in time, the time-out and the last command.
  EXPECT_EQ(cb->outcomes.size(), 4);
  Seams::setClock(nullptr);
}

TEST_F(GvAsyncCommTest, AReplyThatArrivedIsDroppedWhenTheTimeOutPassesBeforeTheTick) {
  FixedClock clock;
  Seams::setClock(&clock);
  prefs->set("timeout", "5");
  comm.SetParams(prefs);
  // A slow tick opens a gap between the arrival of a reply and the moment the client reads it, and
  // the test moves the clock inside that gap.
  comm.request().SetPollInterval(300);
  EXPECT_EQ(GvAsyncComm().request().PollInterval(), 300);
  comm.Connect();
  // In this state the reply is in but has not been handed over; no outcome has been recorded yet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return comm.request().PollingState() == "success"; }, 5000));
  // Six seconds exceed the limit of five, so the next tick finds a finished reply and a passed
  // limit together. The time-out wins.
  clock.at = clock.at.addSecs(6);
  ASSERT_TRUE(cb->waitForOutcomes(1));
  EXPECT_EQ(cb->last().code, -1001);
  EXPECT_EQ(cb->last().msg, GvCommWords::ERR_GV_NO_ANSWER());
  EXPECT_EQ(cb->last().detail, QStringLiteral("Request timed out."));
  // The dropped reply carried a session id, which must not be taken over either.
  EXPECT_FALSE(comm.HasSession());
  Seams::setClock(nullptr);
}

TEST_F(GvAsyncCommTest, AnAccountWithoutKeyOrKeltCodeIsRefusedWithoutSending) {
  const struct {
    const char* license;
    const char* keltcode;
  } cases[] = {{"", "4b9d0e2f"}, {"---", "4b9d0e2f"}, {"7F3A-19C2", ""}};
  // A key of hyphens alone is refused as well: hyphens don't count towards the key, so nothing of
  // it is left.
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.license);
    prefs->set("license", tc.license);
    prefs->set("keltcode", tc.keltcode);
    comm.SetParams(prefs);
    cb->calls.clear();
    comm.Connect();
    // The refusal comes before Connect returns, so there is nothing to wait for.
    EXPECT_EQ(cb->calls, (QStringList{"ErrorHandler(-1)"}));
    EXPECT_EQ(cb->last().msg, GvCommWords::ERR_NO_GV_CONN());
    EXPECT_FALSE(cb->last().detail.isEmpty());
  }
  EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(GvAsyncCommTest, CommWithoutSessionSendsAnEmptyCode1) {
  // Comm does not connect by itself. Without a session the request still goes out and the server
  // refuses it, so callers connect first.
  comm.Comm(QStringLiteral("cust_gal_data"), Data({{"cust_csv", "1"}}));
  ASSERT_TRUE(cb->waitForOutcomes(1));
  EXPECT_EQ(server.lastRequest("cust_gal_data").code1, QString());
  EXPECT_EQ(cb->last().code, FakeGalleryServer::kErrUnknownSid);
}

TEST_F(GvAsyncCommTest, ACommandOutsideTheTableIsRefusedWithoutSending) {
  connectAndWait();
  comm.Comm(QStringLiteral("drop_tables"), Data({}));
  // The refusal is in before Comm returns. The one request the server has seen is the connect.
  EXPECT_EQ(cb->last().code, GvAsyncComm::kUnknownCommand);
  EXPECT_EQ(cb->last().msg, GvCommWords::ERR_OCCURED());
  EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(GvAsyncCommTest, WithoutResponseObjectTheProgramStopsBeforeSending) {
  GvAsyncComm client;
  client.SetParams(prefs);
  // In the tests a fatal stop is an exception, so the test can go on and see that nothing was sent
  // before it.
  EXPECT_THROW(client.Connect(), Seams::FatalStopped);
  EXPECT_EQ(testFatal().messages, QStringList{"FATAL: GvAsyncComm has no response object"});
  ExpectNothingMoreWithin(50);
  EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(GvAsyncCommTest, ANonceNearItsTopWrapsTheSequenceLikeTheServer) {
  // The numbers are handed out in the order they are pushed, which has to be the order the client
  // draws them: the choice of the salt's length, its digits, then the nonce.
  ScopedScriptedRandom rnd;
  rnd.random.values.push_back(0);  // salt of 34 digits
  for (int i = 0; i < 34; ++i) rnd.random.values.push_back(uint32_t(i));
  rnd.random.values.push_back(2000000000);
  runCommand(QStringLiteral("cust_gal_data"), Data({{"cust_csv", "3"}}));
  EXPECT_EQ(comm.LastNonce(), 2000000000);
  EXPECT_FALSE(cb->last().error) << cb->last().detail.toStdString();
  EXPECT_TRUE(server.lastRequest("cust_gal_data").deciphered);
  // The server's own derivation, by hand: 2000000000 + 731942861 wraps to -1563024435.
  // The account key holds 19 bytes: used whole, not doubled.
  const QByteArray material = server.license.toUtf8();
  // The sum is hashed as decimal text with its sign, so both sides have to wrap at 32 bits alike;
  // a wider sum of 2731942861 would give another key. The first 16 hex digits are the key.
  const QByteArray key = QCryptographicHash::hash("-1563024435" + material, QCryptographicHash::Md5)
                             .toHex()
                             .left(16);
  EXPECT_EQ(server.keyFor("connect", 2000000000).key, key);
}

TEST_F(GvAsyncCommTest, ShortAccountKeysAndKeltCodesAreDoubledLikeTheServerDoesIt) {
  const struct {
    const char* license;
    const char* keltcode;
  } cases[] = {{"ab-cd", "k"}, {"xyz12", "0123456789abcdef0123456789abcdef"}, {"Schlüssel", "äöü"}};
  // Short values are doubled until they are long enough: "ab-cd" goes from 5 to 10 to 20 bytes,
  // "k" from 1 to 8. Bytes count, not characters, which is what the umlauts check: "äöü" has 6
  // bytes.
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.license);
    server.license = QString::fromUtf8(tc.license);
    server.keltcode = QString::fromUtf8(tc.keltcode);
    server.fillPrefs(prefs);
    GvAsyncComm client;
    auto rec = AttachRecorder(client, prefs);
    rec->then = [&](const RecordingGvCallback::Outcome& o) {
      rec->then = nullptr;
      if (!o.error) client.Comm(QStringLiteral("cust_gal_data"), Data({{"cust_csv", "1"}}));
    };
    client.Connect();
    ASSERT_TRUE(rec->waitForOutcomes(2));
    // The reply is readable only if client and server derived the same keys, so success here
    // covers the doubling on both sides.
    EXPECT_FALSE(rec->last().error) << rec->last().detail.toStdString();
    EXPECT_EQ(rec->last().reply->keys(), QStringList{"c101"});
  }
}

TEST_F(GvAsyncCommTest, ProtocolConstantsComeFromThePreferencesWhenGiven) {
  // The server changes first and the client keeps its built-in values, so the connect below has to
  // fail before the settings are handed over.
  server.iv = "z9y8x7w6";
  server.offsets["connect"] = 17;
  server.offsets["cust_gal_data"] = -5;
  server.offsets["cust_gal_data_reply"] = 2147483647;
  // With the built-in values the client can't read the server's connect reply.
  connectAndWait();
  EXPECT_TRUE(cb->last().error);

  prefs->set(GvProtocolSettings::IvKey(), "z9y8x7w6");
  // Blanks after a comma are allowed. The last value is the largest 32-bit number, so adding a
  // positive nonce to it wraps.
  prefs->set(GvProtocolSettings::OffsetsKey(),
             "connect=17, cust_gal_data=-5,cust_gal_data_reply=2147483647");
  comm.SetParams(prefs);
  runCommand(QStringLiteral("cust_gal_data"), Data({{"cust_csv", "2"}}));
  EXPECT_FALSE(cb->last().error) << cb->last().detail.toStdString();
  EXPECT_EQ(cb->last().reply->keys(), QStringList{"c102"});

  // Values of the wrong form leave the built-in ones in place.
  DictPtr bad = Dict::create();
  bad->set(GvProtocolSettings::IvKey(), "TOO-LONG-IV");
  // Three entries of the wrong form: no number, an unknown name and no name. None of them changes
  // or adds an offset.
  bad->set(GvProtocolSettings::OffsetsKey(), "connect=abc,nosuch=5,=3");
  const GvProtocolSettings s = GvProtocolSettings::FromPrefs(bad);
  const GvProtocolSettings d = GvProtocolSettings::Defaults();
  EXPECT_EQ(s.iv, d.iv);
  EXPECT_EQ(s.offsets, d.offsets);
  EXPECT_EQ(d.offsets.size(), 19);
}

TEST(ProtocolSettings, AnOffsetIsTakenOnlyAsAWholeNumberOfThirtyTwoBits) {
  // The fallback is read from the defaults, so the rows below hold whatever the built-in number
  // is.
  const int32_t builtIn = *GvProtocolSettings::Defaults().Offset(QStringLiteral("connect"));
  const struct {
    const char* value;
    int32_t offset;
  } cases[] = {
      {"+17", 17},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", builtIn},
      {"-2147483649", builtIn},
      {"17.0", builtIn},
      {"1e3", builtIn},
      {"0x11", builtIn},
      {"17px", builtIn},
      {"", builtIn},
  };
  // A value one beyond either end falls back to the built-in offset rather than wrapping or being
  // cut to the limit. Signs and leading zeros are accepted; fractions, exponents, hex and trailing
  // letters are not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    DictPtr prefs = Dict::create();
    prefs->set(GvProtocolSettings::OffsetsKey(), QStringLiteral("connect=") + QString::fromLatin1(c.value));
    EXPECT_EQ(GvProtocolSettings::FromPrefs(prefs).Offset(QStringLiteral("connect")), c.offset);
  }
}

TEST_F(GvAsyncCommTest, TheLogKeepsItsLinesButShowsNoSecret) {
  SetLoggingEnabled(true);
  runCommand(QStringLiteral("cust_gal_data"), Data({{"gal_csv", "PA3S9V7KM|KX7M2P9QA"}}));
  comm.Comm(QStringLiteral("create_gal"), Data({{"cust_no", "3"}, {"gal_appid", ""}, {"gal_pass", "yes"}}));
  ASSERT_TRUE(cb->waitForOutcomes(3));
  const QStringList& lines = testLog().lines;
  const QString all = lines.join('\n');
  const QString url = QStringLiteral("http://") + server.address() + "/start/fw.php/kelt_comm/";
  EXPECT_TRUE(lines.contains("--> GvAsyncComm connect to " + url + "connect"));
  EXPECT_TRUE(lines.contains("using license=*** and later keltcode=***"));
  // The nonce is logged in clear, unlike the session id that later travels in the same field.
  EXPECT_TRUE(lines.contains("using sequencer=" + server.requests[0].code1));
  EXPECT_TRUE(lines.contains("--> GvAsyncComm cust_gal_data to " + url + "cust_gal_data"));
  EXPECT_TRUE(lines.contains("code1 (=SID) sent: ***"));
  EXPECT_TRUE(lines.contains("response error=0"));
  EXPECT_TRUE(all.contains("JSON data to be sent:{\"gal_csv\":\"***\"}"));
  // Of the connect reply the log names the members and leaves out their values.
  EXPECT_TRUE(lines.contains("decrypted connect response code2: members SID, gc_maxlifetime"));
  EXPECT_TRUE(all.contains("\"password\":\"***\""));

  // The account key is looked for with and without its hyphens, since both forms occur in the
  // protocol.
  QStringList secrets = {server.license, server.license.remove('-'), server.keltcode,
                         QString::fromLatin1(server.iv)};
  secrets += server.sessionIds;
  for (const FakeCustomer& c : server.customers) secrets << c.password;
  for (const FakeGallery& g : server.galleries) {
    // An empty password is left out, because any text contains the empty string and the check
    // would fail.
    if (!g.password.isEmpty()) secrets << g.password;
  }
  // The offsets take part in deriving the keys, so they have to stay out of the log too.
  for (auto it = server.offsets.cbegin(); it != server.offsets.cend(); ++it)
    secrets << QString::number(it.value());
  for (const QString& s : secrets) EXPECT_FALSE(all.contains(s)) << s.toStdString();
}

TEST_F(GvAsyncCommTest, AShortSessionIdIsMaskedInTheLogToo) {
  // Four characters are few enough that a mask meant for long values could pass them over.
  server.sessionIdLength = 4;
  runCommand(QStringLiteral("cust_gal_data"), Data({{"cust_csv", "2"}}));
  ASSERT_EQ(server.sessionIds.size(), 1);
  const QString sid = server.sessionIds[0];
  ASSERT_EQ(sid.size(), 4);
  // A reply in the session that quotes its id in a member not known as secret.
  server.injectFault(FakeFault::plainReply("{\"note\":\"session " + sid.toLatin1() + " renewed\"}"),
                     "cust_gal_data");
  // Logging starts after the first command, so the log holds just the exchange whose reply quotes
  // the id.
  SetLoggingEnabled(true);
  // The session is still fresh: Connect is answered at once and the command runs under the same
  // id.
  runCommand(QStringLiteral("cust_gal_data"), Data({{"cust_csv", "2"}}));
  ASSERT_EQ(server.sessionIds.size(), 1);  // the same session
  const QString all = testLog().lines.join('\n');
  // The id is masked by its value wherever it stands, not just in members known to be secret.
  EXPECT_TRUE(all.contains("session *** renewed")) << all.toStdString();
  EXPECT_FALSE(all.contains(sid)) << all.toStdString();
}

TEST_F(GvAsyncCommTest, ARequestPostedFromACallbackGetsItsOwnStartTime) {
  FixedClock clock;
  Seams::setClock(&clock);
  const QDateTime start = clock.at;
  prefs->set("timeout", "1");
  comm.SetParams(prefs);
  // The delay is in real time and keeps the command pending while the clock already stands at its
  // later value.
  server.injectFault(FakeFault::delay(100), "gettest");
  bool runningAfterPost = false;
  cb->then = [&](const RecordingGvCallback::Outcome& o) {
    cb->then = nullptr;
    if (o.error) return;
    clock.at = start.addMSecs(900);
    comm.Comm(QStringLiteral("gettest"), Dict::create());
    // Ending the connect must not clear the request that its own callback has just started.
    runningAfterPost = comm.IsRequestRunning();
    // 1.5 s after the connect, 0.6 s after this post.
    clock.at = start.addMSecs(1500);
  };
  comm.Connect();
  ASSERT_TRUE(cb->waitForOutcomes(2));
  EXPECT_TRUE(runningAfterPost);
  EXPECT_FALSE(cb->last().error) << cb->last().detail.toStdString();
  EXPECT_EQ(cb->last().reply->str("test"), QStringLiteral("ok"));
  Seams::setClock(nullptr);
}

TEST_F(GvAsyncCommTest, AbortRequestDropsTheRunningRequestSilently) {
  server.injectFault(FakeFault::delay(150), "connect");
  comm.Connect();
  EXPECT_TRUE(comm.IsRequestRunning());
  // Giving up is silent: neither the response handler nor the error handler is called.
  comm.AbortRequest();
  EXPECT_FALSE(comm.IsRequestRunning());
  // The delayed answer would have come by now: it reaches nobody.
  ExpectNothingMoreWithin(300);
  EXPECT_EQ(cb->calls, QStringList{});
  EXPECT_TRUE(cb->outcomes.isEmpty());
  // The client serves the next request as usual.
  connectAndWait();
  EXPECT_FALSE(cb->last().error);
}

TEST_F(GvAsyncCommTest, ChangedServerSettingsEndTheSessionUnchangedOnesKeepIt) {
  connectAndWait();
  ASSERT_TRUE(comm.HasSession());
  prefs->set("timeout", "60");
  comm.SetParams(prefs);
  // The time-out does not concern the server's identity, so the session stays while the new value
  // applies.
  EXPECT_TRUE(comm.HasSession());
  EXPECT_EQ(comm.Timeout(), 60);

  const struct {
    const char* key;
    const char* value;
  } changes[] = {{"license", "OTHER-KEY-1234"},
                 {"keltcode", "ffffffffffffffffffffffffffffffff"},
                 {"galvora_url", "127.0.0.1:1"},
                 {"galvora_iv", "a1b2c3d4"}};
  for (const auto& ch : changes) {
    SCOPED_TRACE(ch.key);
    // Each row begins with settings the server accepts. The vector is removed separately, which
    // leaves the built-in one in force.
    server.fillPrefs(prefs);
    prefs->remove("galvora_iv");
    comm.SetParams(prefs);
    connectAndWait();
    ASSERT_TRUE(comm.HasSession());
    const int connects = server.countOf("connect");
    prefs->set(ch.key, ch.value);
    comm.SetParams(prefs);
    EXPECT_FALSE(comm.HasSession());
    // The next connect goes out with the changed setting, which the server does not take.
    connectAndWait();
    EXPECT_TRUE(cb->last().error);
    // At most one, not exactly one: with the changed address the connect does not reach this
    // server at all.
    EXPECT_LE(server.countOf("connect"), connects + 1);
  }
}

TEST_F(GvAsyncCommTest, AnHttpsAddressIsNeverAnsweredWithoutTls) {
  // The server speaks plain HTTP on this address, so the TLS handshake fails. The client has to
  // report that and must not fall back to sending in clear.
  prefs->set("galvora_url", "https://" + server.address());
  comm.SetParams(prefs);
  connectAndWait();
  EXPECT_TRUE(cb->last().error);
  EXPECT_NE(cb->last().code, 0);
  // Nothing answers over TLS there: the text says so, and names the link to check.
  EXPECT_EQ(cb->last().msg, GvCommWords::ERR_GV_NO_ANSWER()) << cb->last().code;
  EXPECT_FALSE(comm.HasSession());
}

TEST_F(GvAsyncCommTest, TheWireBytesMatchVectorsWorkedOutWithAnotherBlowfishAndMd5) {
  // Worked out beforehand with the openssl command line (bf-cbc, the short
  // last block filled with zero bytes in front by hand) and another MD5, for
  // the account of the fake server, nonce 123456789 and these constants.
  const char* offsets =
      "connect=731942861,cust_gal_data=1029384756,cust_gal_data_reply=564738291,"
      "create_gal=1987654321";
  // Client and server get the same fixed constants, so the expected bytes do not depend on the
  // built-in ones.
  prefs->set(GvProtocolSettings::IvKey(), "q7m2x9k4");
  prefs->set(GvProtocolSettings::OffsetsKey(), offsets);
  comm.SetParams(prefs);
  server.iv = "q7m2x9k4";
  server.offsets["connect"] = 731942861;
  server.offsets["cust_gal_data"] = 1029384756;
  server.offsets["cust_gal_data_reply"] = 564738291;
  server.offsets["create_gal"] = 1987654321;
  // The expected bytes hold for this account alone. A changed sample account stops the test here
  // instead of failing later in the cipher text.
  ASSERT_EQ(server.license, QStringLiteral("7F3A-19C2-B8E4-5D60"));
  ASSERT_EQ(server.keltcode, QStringLiteral("4b9d0e2f7a1c83d65e0f9b2a4c7d1e38"));

  // The fake server's own derivation and chaining.
  const struct {
    QString license, keltcode, name;
    int32_t nonce;
    QByteArray key, iv;
  } keys[] = {
      // 123456789 + 1029384756 = 1152841545
      {server.license, server.keltcode, "cust_gal_data", 123456789, "ba4f1b189b29da8c", "244c38d1"},
      // 2000000000 + 1987654321 wraps to -307312975
      {server.license, server.keltcode, "create_gal", 2000000000, "dfe335303469e339", "043c6a95"},
      // "ab-cd" doubled to 20 bytes, "k" to 8
      {"ab-cd", "k", "connect", 5, "9df1783a4736dce6", "58b37244"},
  };
  // These servers are not started; they serve to derive the key and the vector for a name and a
  // nonce.
  for (const auto& k : keys) {
    FakeGalleryServer other;
    other.license = k.license;
    other.keltcode = k.keltcode;
    other.offsets = server.offsets;
    EXPECT_EQ(other.keyFor(k.name, k.nonce).key, k.key) << k.name.toStdString();
    EXPECT_EQ(other.keyFor(k.name, k.nonce).iv, k.iv) << k.name.toStdString();
  }
  // The JSON has 18 bytes, 2 of them in the last block of 8. Six zero bytes bring it to 24, which
  // makes 32 characters of Base64.
  EXPECT_EQ(FakeGalleryServer::cbcEncrypt("ba4f1b189b29da8c", "244c38d1", R"({"cust_csv":"1,3"})"),
            QByteArray("5N2pqnIb9/wok4WyXR9v+hAFzpbSysct"));

  // The client, with salt "0123456789abcdef0123456789abcdef01" and nonce 123456789.
  ScopedScriptedRandom rnd;
  // The 0 picks a salt of 34 digits. Each number then gives its remainder by 16 as a hex digit, so
  // 32 and 33 become the final "01".
  rnd.random.values.push_back(0);
  for (uint32_t i = 0; i < 34; ++i) rnd.random.values.push_back(i);
  rnd.random.values.push_back(123456789);
  // Replies written by hand: {"SID":"s3ss10n","gc_maxlifetime":"900"} under the
  // key of "connect", {"test":"ok"} under the key of "cust_gal_data_reply".
  server.injectFault(FakeFault::rawBody("text/xml", "<response><code1>0</code1><code2>"
                                                    "wA+goOqlXFqP82NfBLPsD8mHVtKfTgaD7wn/HkT8A/"
                                                    "WNbhpWWO7gfw==</code2></response>"),
                     "connect");
  server.injectFault(FakeFault::rawBody("text/xml", "<response><code1>0</code1><code2>"
                                                    "zLzaJlvx/aRXPOnvL256pA==</code2></response>"),
                     "cust_gal_data");
  // Both replies are given as finished bytes, so reading them tests the client without the fake
  // server's own cipher.
  runCommand(QStringLiteral("cust_gal_data"), Data({{"cust_csv", "1,3"}}));
  ASSERT_EQ(cb->outcomes.size(), 2);
  EXPECT_FALSE(cb->outcomes[0].error) << cb->outcomes[0].detail.toStdString();
  // The 900 comes from the hand-written reply, which shows that it was deciphered to its end.
  EXPECT_EQ(comm.SessionLifetime(), 900);
  ASSERT_FALSE(cb->last().error) << cb->last().detail.toStdString();
  EXPECT_EQ(cb->last().reply->str("test"), QStringLiteral("ok"));

  const FakeRequest connect = server.lastRequest("connect");
  EXPECT_EQ(connect.code1, QStringLiteral("123456789"));
  // MD5("123456789" + account key) = f99549aefc0eb857a699acb297cc973f, then
  // the salt, under "7F3A19C2B8E45D60" and the default vector.
  EXPECT_EQ(connect.code2,
            QStringLiteral("8pDuMQNu3IJMWxPU5rJ4vHe0peh4+3+U1INW14y0s+mweERKy5nCsy7cjT5HMMlTIGwpCoWxZbsf"
                           "JL/RVMDnRqa4oYK3HEBT"));
  const FakeRequest cmd = server.lastRequest("cust_gal_data");
  EXPECT_EQ(cmd.code1, QStringLiteral("s3ss10n"));
  // The same text the fake server's own cipher gave above for this key and vector, so both sides
  // pad and chain alike.
  EXPECT_EQ(cmd.code2, QStringLiteral("5N2pqnIb9/wok4WyXR9v+hAFzpbSysct"));
  // "+" and "/" of the Base64 travel percent-encoded.
  EXPECT_TRUE(cmd.body.contains("code2=5N2pqnIb9%2Fwok4WyXR9v%2BhAFzpbSysct")) << cmd.body.toStdString();
}

TEST_F(GvAsyncCommTest, ACreatingRequestWhoseConnectionClosesUnansweredIsNotSentAgain) {
  const struct {
    const char* command;
    DictPtr data;
    QString msg;
  } cases[] = {
      {"create_custgals", Data({{"cust_num", "2"}, {"gal_num", "1"}, {"cust_prefix", "K"}}),
       GvCommWords::ERR_NO_CUSTGALS_CREATED()},
      {"create_gal", Data({{"cust_no", "1"}, {"gal_appid", ""}, {"gal_pass", "yes"}}),
       GvCommWords::ERR_OCCURED()},
  };
  connectAndWait();
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.command);
    // The sizes before the request show later that the failed attempt has created nothing on this
    // server.
    const qsizetype customers = server.customers.size();
    const qsizetype galleries = server.galleries.size();
    const int sent = server.countOf(tc.command);
    const int n = int(cb->outcomes.size());
    server.injectFault(FakeFault::closeConnection(), tc.command);
    comm.Comm(tc.command, tc.data);
    ASSERT_TRUE(cb->waitForOutcomes(n + 1));
    EXPECT_EQ(cb->calls.mid(cb->calls.size() - 1), (QStringList{"ErrorHandler(2)"}));
    EXPECT_EQ(cb->last().msg, tc.msg);
    EXPECT_EQ(cb->last().detail, HTTPRequest::ClosedUnansweredText());
    // A moment later still nothing more has gone out.
    ExpectNothingMoreWithin(100);
    EXPECT_EQ(server.countOf(tc.command), sent + 1);
    EXPECT_EQ(server.customers.size(), customers);
    EXPECT_EQ(server.galleries.size(), galleries);
    // A closed connection says nothing about the session, so it stays open and the repeat needs no
    // connect.
    EXPECT_TRUE(comm.HasSession());

    // Sent again by the user, it goes through.
    comm.Comm(tc.command, tc.data);
    ASSERT_TRUE(cb->waitForOutcomes(n + 2));
    EXPECT_FALSE(cb->last().error) << cb->last().detail.toStdString();
    EXPECT_EQ(server.countOf(tc.command), sent + 2);
    // Greater rather than one more, because one create_custgals request may create several
    // galleries.
    EXPECT_GT(server.galleries.size(), galleries);
    const FakeRequest r = server.lastRequest(tc.command);
    EXPECT_EQ(r.headers.value("cookie"), QByteArray("A=A"));
    EXPECT_EQ(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    ASSERT_EQ(r.form.size(), 2);
    EXPECT_EQ(r.code1, server.sessionIds.last());
    EXPECT_EQ(r.json.value("gal_pass").toString(), tc.data->str("gal_pass"));
  }
  // Reading requests are still served after the fresh connections.
  comm.Comm(QStringLiteral("cust_gal_data"), Data({{"cust_csv", "1"}}));
  // One connect, a failure and a success for each command, and this last request make 6.
  ASSERT_TRUE(cb->waitForOutcomes(int(std::size(cases)) * 2 + 2));
  EXPECT_FALSE(cb->last().error);
}

TEST_F(GvAsyncCommTest, ACallWhileARequestRunsIsRefusedAndTheRunningOneGoesOn) {
  connectAndWait();
  // The delay keeps the request running while the three calls below are made.
  server.injectFault(FakeFault::delay(200), "cust_gal_data");
  comm.Comm(QStringLiteral("cust_gal_data"), Data({{"cust_csv", "2"}}));
  ASSERT_TRUE(comm.IsRequestRunning());

  auto second = std::make_shared<RecordingGvCallback>();
  // From here on refusals go to the second callback, while the running request keeps the one it
  // started with.
  comm.SetGvResponseObject(second);
  comm.Connect();  // the session is fresh: it would answer at once
  comm.Comm(QStringLiteral("create_custgals"), Data({{"cust_num", "1"}}));
  comm.Comm(QStringLiteral("create_gal"), Data({{"cust_no", "1"}}));
  // All three are refused before they return, with the same code but each with the message of its
  // own command.
  EXPECT_EQ(second->calls, (QStringList{"ErrorHandler(-3)", "ErrorHandler(-3)", "ErrorHandler(-3)"}));
  ASSERT_EQ(second->outcomes.size(), 3);
  EXPECT_EQ(second->outcomes[0].msg, GvCommWords::ERR_NO_GV_CONN());
  EXPECT_EQ(second->outcomes[1].msg, GvCommWords::ERR_NO_CUSTGALS_CREATED());
  EXPECT_EQ(second->outcomes[2].msg, GvCommWords::ERR_OCCURED());
  EXPECT_FALSE(second->outcomes[0].detail.isEmpty());

  // The running request is read with its own reply key and reaches its own callback.
  ASSERT_TRUE(cb->waitForOutcomes(2));
  EXPECT_FALSE(cb->last().error) << cb->last().detail.toStdString();
  EXPECT_EQ(cb->last().reply->keys(), QStringList{"c102"});
  // Skips the connect's answer: the running request got its one reply and none of the refusals.
  EXPECT_EQ(cb->calls.mid(1), (QStringList{"ResponseHandler(0)"}));
  EXPECT_EQ(second->outcomes.size(), 3);
  EXPECT_EQ(server.countOf("create_custgals") + server.countOf("create_gal"), 0);
  EXPECT_EQ(server.countOf("connect"), 1);

  // Once it has ended, the next call is served as usual.
  comm.Comm(QStringLiteral("gettest"), Dict::create());
  // Three refusals and this reply make four.
  ASSERT_TRUE(second->waitForOutcomes(4));
  EXPECT_FALSE(second->last().error);
}

TEST_F(GvAsyncCommTest, ARequestAnswersTheCallbackItStartedWithEvenWhenThatIsReplacedOrDropped) {
  connectAndWait();
  // Replaced while the request runs.
  auto later = std::make_shared<RecordingGvCallback>();
  server.injectFault(FakeFault::delay(100), "gettest");
  comm.Comm(QStringLiteral("gettest"), Dict::create());
  comm.SetGvResponseObject(later);
  ASSERT_TRUE(cb->waitForOutcomes(2));
  EXPECT_EQ(cb->last().reply->str("test"), QStringLiteral("ok"));
  EXPECT_TRUE(later->calls.isEmpty());

  // Dropped by its owner while the request runs: it lives until it has its answer.
  auto owned = std::make_shared<RecordingGvCallback>();
  // A weak pointer shows whether the callback still exists without keeping it alive itself.
  std::weak_ptr<RecordingGvCallback> watch = owned;
  bool answered = false;
  // The result goes into a variable of the test, because the test gives up its own pointer before
  // the answer comes.
  owned->then = [&](const RecordingGvCallback::Outcome& o) { answered = !o.error; };
  comm.SetGvResponseObject(owned);
  server.injectFault(FakeFault::delay(100), "gettest");
  comm.Comm(QStringLiteral("gettest"), Dict::create());
  comm.SetGvResponseObject(later);
  owned.reset();
  // The running request holds a share of the callback, although the owner has let go and another
  // one has been set.
  EXPECT_FALSE(watch.expired());
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
  EXPECT_TRUE(later->calls.isEmpty());

  // Borrowed from an owner that destroys it while the request runs: the
  // outcome is dropped, and the next request is served as usual.
  auto borrowed = std::make_unique<RecordingGvCallback>();
  // Handed over as a plain pointer, the callback still belongs to the test, and the client does
  // not keep it alive.
  comm.SetGvResponseObject(borrowed.get());
  server.injectFault(FakeFault::delay(100), "gettest");
  comm.Comm(QStringLiteral("gettest"), Dict::create());
  EXPECT_EQ(borrowed->calls, QStringList{});
  borrowed.reset();
  // There is no callback left to count outcomes on, so the end of the request is what can be
  // waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !comm.IsRequestRunning(); }, 10000));
  EXPECT_EQ(server.countOf("gettest"), 3);
  comm.SetGvResponseObject(later);
  comm.Comm(QStringLiteral("gettest"), Dict::create());
  ASSERT_TRUE(later->waitForOutcomes(1));
  EXPECT_FALSE(later->last().error);
}

TEST_F(GvAsyncCommTest, AServerBehindAPasswordGetsACreatingRequestAgainAfterItsChallenge) {
  prefs->set("galvora_url", "http://photo:Wr1ter-pw@" + server.address());
  comm.SetParams(prefs);
  server.injectFault(FakeFault::authChallenge(), "create_gal");
  runCommand(QStringLiteral("create_gal"), Data({{"cust_no", "3"}, {"gal_appid", ""}, {"gal_pass", "no"}}));
  ASSERT_FALSE(cb->last().error) << cb->last().code << " " << cb->last().detail.toStdString();
  // A challenge is an answer that refuses the request, so sending it again with the credentials
  // can't act twice. A connection closed without an answer is different and gets no repeat.
  EXPECT_EQ(server.countOf("create_gal"), 2);
  EXPECT_EQ(server.lastRequest("create_gal").headers.value("authorization"),
            "Basic " + QByteArray("photo:Wr1ter-pw").toBase64());
}

TEST_F(GvAsyncCommTest, APasswordInTheServerAddressStaysOutOfTheLog) {
  SetLoggingEnabled(true);
  prefs->set("galvora_url", "http://photo:Wr1ter-pw@" + server.address());
  comm.SetParams(prefs);
  runCommand(QStringLiteral("gettest"), Dict::create());
  EXPECT_FALSE(cb->last().error) << cb->last().detail.toStdString();
  const QString all = testLog().lines.join('\n');
  EXPECT_FALSE(all.contains("Wr1ter-pw"));
  // The user name and the address stay readable in the log; the password alone is replaced.
  EXPECT_TRUE(testLog().lines.contains("--> GvAsyncComm gettest to http://photo:***@" + server.address() +
                                       "/start/fw.php/kelt_comm/gettest"))
      << all.toStdString();
}
