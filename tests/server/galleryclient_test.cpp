#include "server/galleryclient.h"
#include "server/gvasynccomm.h"
#include "server/gvcommwords.h"

#include "support/fakegalleryserver.h"
#include "support/recording_seams.h"

#include "base/globals.h"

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
  client->CustGalData("gal_csv", "PA3S9V7KM|hb4t8w3zc|NOSUCHCODE", [&](const auto& r) { outcome = r; });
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
  client->CreateGal("3", "App", true, [&](const auto& r) { created = r; });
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
      client->CustGalData("cust_csv", "1", take);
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
  DictPtr form = Dict::create();
  for (const char* k : {"cust_num", "gal_num"}) form->set(QString::fromLatin1(k), "1");
  form->set("cust_prefix", "Klasse");
  form->set("gal_appid", "");
  form->set("gal_pass", "yes");
  form->set("group_gal", "no");
  for (int i = 0; i < 2; ++i) {
    std::optional<ServerResult<DictPtr>> made;
    client->CreateCustGals(form, [&](const auto& r) { made = r; });
    ASSERT_TRUE(Wait(made));
    ASSERT_TRUE(made->ok());
    EXPECT_TRUE(made->value()->value("c0").isDict());
  }
  EXPECT_EQ(server.countOf("connect"), 1);
  EXPECT_EQ(server.countOf("create_custgals"), 2);
}

TEST_F(GalleryClientTest, ARequestGivenUpNeverCallsBackAndTheNextOneWorks) {
  server.injectFault(FakeFault::hold(), "cust_gal_data");
  bool called = false;
  client->CustGalData("cust_csv", "1", [&](const auto&) { called = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 10000));
  EXPECT_TRUE(client->Running());
  EXPECT_EQ(client->Phase(), "comm");
  client->Cancel();
  EXPECT_FALSE(client->Running());
  server.releaseHeld();
  QTest::qWait(200);
  EXPECT_FALSE(called);

  std::optional<ServerResult<CustGalReply>> outcome;
  client->CustGalData("cust_csv", "2", [&](const auto& r) { outcome = r; });
  ASSERT_TRUE(Wait(outcome));
  ASSERT_TRUE(outcome->ok());
  EXPECT_EQ(CustomerKeys(outcome->value()), QStringList{"c102"});
}

TEST_F(GalleryClientTest, AClientGoneWhileItsRequestRunsLeavesTheSessionClientFree) {
  server.injectFault(FakeFault::hold(), "cust_gal_data");
  bool called = false;
  client->CustGalData("cust_csv", "1", [&](const auto&) { called = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 10000));
  client.reset();
  EXPECT_FALSE(comm->IsRequestRunning());
  server.releaseHeld();
  QTest::qWait(200);
  EXPECT_FALSE(called);
}

}  // namespace
