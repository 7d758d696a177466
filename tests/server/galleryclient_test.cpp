#include "server/galleryclient.h"
#include "server/gvasynccomm.h"
#include "server/gvcommwords.h"

#include "support/fakegalleryserver.h"
#include "support/recording_seams.h"

#include "base/globals.h"

#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class GalleryClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    server.addSampleData();
    // The client takes the preferences of the program.
    mSavedPrefs = gPrefsDict;
    gPrefsDict = Dict::create();
    server.fillPrefs(gPrefsDict);
    client = std::make_unique<GalleryClient>(comm);
  }
  void TearDown() override {
    client.reset();
    gPrefsDict = mSavedPrefs;
  }

  // Waits for the outcome a typed call hands over.
  template <typename T>
  static bool Wait(const std::optional<ServerResult<T>>& outcome) {
    return QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 10000);
  }

  FakeGalleryServer server;
  std::shared_ptr<GvAsyncComm> comm = std::make_shared<GvAsyncComm>();
  std::unique_ptr<GalleryClient> client;
  DictPtr mSavedPrefs;
};

QStringList CustomerKeys(const CustGalReply& r) {
  QStringList keys;
  for (const CustEntry& c : r.customers) keys << c.key + (c.Readable() ? "" : "!");
  return keys;
}

TEST_F(GalleryClientTest, CodeDataConnectsSendsTheCodesAndDecodesTheCustomers) {
  std::optional<ServerResult<CustGalReply>> outcome;
  client->CodesData({"PA3S9V7KM", "hb4t8w3zc", "NOSUCHCODE"}, [&](const auto& r) { outcome = r; });
  ASSERT_TRUE(Wait(outcome));
  ASSERT_TRUE(outcome->ok());
  EXPECT_EQ(CustomerKeys(outcome->value()), (QStringList{"c101", "c102"}));
  EXPECT_TRUE(outcome->value().Faults().isEmpty());
  EXPECT_EQ(server.lastRequest("cust_gal_data").json.value("gal_csv").toString(), "PA3S9V7KM|hb4t8w3zc|NOSUCHCODE");
  EXPECT_EQ(server.countOf("connect"), 1);
  EXPECT_FALSE(client->Running());
  EXPECT_TRUE(client->Phase().isEmpty());

  // A new gallery in the same session: only the command goes out.
  std::optional<ServerResult<CustGalReply>> created;
  client->CreateGal({"3", "App", true}, [&](const auto& r) { created = r; });
  ASSERT_TRUE(Wait(created));
  ASSERT_TRUE(created->ok());
  const FakeRequest sent = server.lastRequest("create_gal");
  EXPECT_EQ(sent.json.value("cust_no").toString(), "3");
  EXPECT_EQ(sent.json.value("gal_appid").toString(), "App");
  EXPECT_EQ(sent.json.value("gal_pass").toString(), "yes");
  EXPECT_EQ(CustomerKeys(created->value()), QStringList{"c103"});
  EXPECT_EQ(server.countOf("connect"), 1);
}

TEST_F(GalleryClientTest, AnErrorOfAnyStepComesBackOnceWithItsParts) {
  struct Case {
    const char* failing;
    bool viaData;  // the code data, else the connection test
  };
  const Case cases[] = {{"connect", true}, {"cust_gal_data", true}, {"connect", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    server.injectFault(FakeFault::serverError(FakeGalleryServer::kErrUnknownCustomer, QStringLiteral("no such")),
                       QString::fromUtf8(c.failing));
    int calls = 0;
    std::optional<ServerError> error;
    auto take = [&](const auto& r) {
      ++calls;
      if (!r) error = r.error();
    };
    if (c.viaData)
      client->CustomersData("1", take);
    else
      client->CheckConnectivity(take);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, FakeGalleryServer::kErrUnknownCustomer);
    EXPECT_EQ(error->message, GvCommWords::ERR_FROM_GV());
    EXPECT_EQ(error->detail, "no such");
    EXPECT_EQ(error->Text(), GvCommWords::ERR_FROM_GV() + "\n\n(" +
                                 QString::number(FakeGalleryServer::kErrUnknownCustomer) + ") no such");
    server.clearFaults();
  }
}

TEST_F(GalleryClientTest, TheConnectionTestReachesTheServerWhileASessionIsFresh) {
  for (int i = 1; i <= 2; ++i) {
    std::optional<ServerResult<ServerDone>> outcome;
    client->CheckConnectivity([&](const auto& r) { outcome = r; });
    ASSERT_TRUE(Wait(outcome));
    EXPECT_TRUE(outcome->ok());
    EXPECT_EQ(server.countOf("connect"), i);
  }
}

TEST_F(GalleryClientTest, ACreationConnectsOnceAndSendsEachCustomerWithoutAConnect) {
  std::optional<ServerResult<ServerDone>> connected;
  client->Connect([&](const auto& r) { connected = r; });
  ASSERT_TRUE(Wait(connected));
  ASSERT_TRUE(connected->ok());
  const NewCustomer customer{"Klasse", "2", "Einzel", true, false};
  for (int i = 0; i < 2; ++i) {
    std::optional<ServerResult<CustGalReply>> made;
    client->CreateCustomer(customer, [&](const auto& r) { made = r; });
    ASSERT_TRUE(Wait(made));
    ASSERT_TRUE(made->ok());
    ASSERT_FALSE(made->value().customers.empty());
    EXPECT_EQ(made->value().customers[0].key, "c0");
    EXPECT_TRUE(made->value().customers[0].Readable());
    // One customer a request, with the form's values under the protocol's names.
    EXPECT_EQ(server.lastRequest("create_custgals").json,
              (QJsonObject{{"cust_num", "1"}, {"cust_prefix", "Klasse"}, {"gal_num", "2"}, {"gal_appid", "Einzel"},
                           {"gal_pass", "yes"}, {"group_gal", "no"}}));
  }
  EXPECT_EQ(server.countOf("connect"), 1);
  EXPECT_EQ(server.countOf("create_custgals"), 2);
}

TEST_F(GalleryClientTest, ARequestGivenUpNeverCallsBackAndTheNextOneWorks) {
  server.injectFault(FakeFault::hold(), "cust_gal_data");
  bool called = false;
  client->CustomersData("1", [&](const auto&) { called = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 10000));
  EXPECT_TRUE(client->Running());
  EXPECT_EQ(client->Phase(), "comm");
  client->Cancel();
  EXPECT_FALSE(client->Running());
  server.releaseHeld();
  QTest::qWait(200);
  EXPECT_FALSE(called);

  std::optional<ServerResult<CustGalReply>> outcome;
  client->CustomersData("2", [&](const auto& r) { outcome = r; });
  ASSERT_TRUE(Wait(outcome));
  ASSERT_TRUE(outcome->ok());
  EXPECT_EQ(CustomerKeys(outcome->value()), QStringList{"c102"});
}

// Any sequence of calls and cancels on one client: each caller gets exactly
// one outcome, or none once the client was cancelled while its request ran.
// A call while this client's request runs is refused and leaves that request
// alone.
TEST_F(GalleryClientTest, EveryCallerGetsOneOutcomeWhateverTheSequenceOfCallsAndCancels) {
  // Steps: 'c' a call (caller 1, 2, ... asking for customer 1, 2, 3, 1, ...),
  // 'h' wait until the server holds a request, 'x' Cancel, 'r' the server
  // answers what it holds, 'w' wait until the last call has its outcome.
  struct Case {
    const char* name;
    const char* held;  // the request the server holds back; none when empty
    const char* steps;
    std::vector<const char*> want;  // per caller: its customer, "busy", or "-" for no outcome
  };
  const Case cases[] = {
      {"two calls while one runs", "cust_gal_data", "chccr", {"c101", "busy", "busy"}},
      {"a call while the connect runs", "connect", "chcr", {"c101", "busy"}},
      {"cancel after a refused call", "cust_gal_data", "chcxr", {"-", "busy"}},
      {"cancel after two refused calls", "cust_gal_data", "chccxr", {"-", "busy", "busy"}},
      {"cancel, then a call", "cust_gal_data", "chxcr", {"-", "c102"}},
      {"cancel during the connect, then a call", "connect", "chxcr", {"-", "c102"}},
      {"refused, cancelled, then a call", "cust_gal_data", "chcxrc", {"-", "busy", "c103"}},
      {"cancel with nothing running", "", "xcwxcw", {"c101", "c102"}},
      {"one after the other", "", "cwcwcw", {"c101", "c102", "c103"}},
      {"cancel twice", "cust_gal_data", "chxxcr", {"-", "c102"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearFaults();
    server.requests.clear();
    // Each case starts without a session, so that a held connect is sent.
    comm->DropSession(QStringLiteral("next case"));
    if (*c.held) server.injectFault(FakeFault::hold(), QString::fromUtf8(c.held));
    std::vector<QStringList> got;  // every outcome of each caller
    auto call = [&] {
      const size_t caller = got.size();
      got.emplace_back();
      client->CustomersData(QString::number(caller % 3 + 1), [&got, caller](const ServerResult<CustGalReply>& r) {
        if (!r)
          got[caller] << (r.error().code == GvAsyncComm::kBusy ? QStringLiteral("busy") : r.error().Text());
        else
          got[caller] << CustomerKeys(r.value()).join(QLatin1Char(','));
      });
    };
    for (const char* s = c.steps; *s; ++s) {
      switch (*s) {
        case 'c':
          call();
          break;
        case 'h':
          ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 10000));
          break;
        case 'x':
          client->Cancel();
          EXPECT_FALSE(client->Running());
          EXPECT_FALSE(comm->IsRequestRunning()) << "the cancelled request still runs";
          break;
        case 'r':
          server.releaseHeld();
          break;
        case 'w':
          ASSERT_TRUE(QTest::qWaitFor([&] { return !got.back().isEmpty(); }, 10000));
          break;
      }
    }
    ASSERT_EQ(got.size(), c.want.size());
    // Every caller that is owed an outcome gets it; then late ones have time to come.
    (void)QTest::qWaitFor(
        [&] {
          for (size_t i = 0; i < got.size(); ++i)
            if (QLatin1String(c.want[i]) != QLatin1String("-") && got[i].isEmpty()) return false;
          return true;
        },
        10000);
    QTest::qWait(150);
    for (size_t i = 0; i < got.size(); ++i) {
      const QStringList want =
          QLatin1String(c.want[i]) == QLatin1String("-") ? QStringList() : QStringList{QString::fromUtf8(c.want[i])};
      EXPECT_EQ(got[i], want) << "caller " << i + 1;
    }
    EXPECT_FALSE(client->Running());
    EXPECT_FALSE(comm->IsRequestRunning());
  }
}

// A caller may start the next request, or give up the client's, from its own callback.
TEST_F(GalleryClientTest, ACallbackMayCallAgainOrCancel) {
  QStringList got;
  client->CustomersData("1", [&](const ServerResult<CustGalReply>& first) {
    got << (first ? CustomerKeys(first.value()).join(',') : first.error().Text());
    client->Cancel();  // nothing of this client's runs any more: a no-op
    client->CustomersData("2", [&](const ServerResult<CustGalReply>& second) {
      got << (second ? CustomerKeys(second.value()).join(',') : second.error().Text());
    });
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 10000));
  QTest::qWait(100);
  EXPECT_EQ(got, (QStringList{"c101", "c102"}));
  EXPECT_FALSE(client->Running());
}

TEST_F(GalleryClientTest, AClientGoneWhileItsRequestRunsLeavesTheSessionClientFree) {
  server.injectFault(FakeFault::hold(), "cust_gal_data");
  bool called = false;
  client->CustomersData("1", [&](const auto&) { called = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 10000));
  client.reset();
  EXPECT_FALSE(comm->IsRequestRunning());
  server.releaseHeld();
  QTest::qWait(200);
  EXPECT_FALSE(called);
}

}  // namespace
