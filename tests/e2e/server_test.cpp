/*
 * Checks that the client the application built for its configured server can connect and fetch the
 * customers behind the codes in the grid. The server has to be started and filled before StartWith
 * launches the application against it. The calls are asynchronous: the outcome of Connect triggers
 * the data request, and the test waits for both outcomes before it reads the reply.
 */
#include "e2e_fixture.h"

#include "server/gvasynccomm.h"
#include "support/fakegalleryserver.h"
#include "support/fakegalleryserver_recorder.h"

namespace E2e {
namespace {

TEST_F(AppTest, TheApplicationsClientAsksTheConfiguredServerForTheCodesOfTheGrid) {
  FakeGalleryServer server;
  ASSERT_TRUE(server.start());
  server.addSampleData();

  // A gallery's card, a customer's card, and the picture behind them.
  const QString folder = MakeShoot(QStringLiteral("school"), {{QStringLiteral("IMG_1.jpg"), QStringLiteral("PA3S9V7KM")},
                                                              {QStringLiteral("IMG_2.jpg")},
                                                              {QStringLiteral("IMG_3.jpg"), QStringLiteral("HB4T8W3ZC")},
                                                              {QStringLiteral("IMG_4.jpg")}});
  StartWith(server);
  EXPECT_TRUE(Shown(QStringLiteral("CreateItem")));
  Open(folder);
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(Shown(QStringLiteral("ValidateItem")));
  EXPECT_TRUE(Shown(QStringLiteral("ValidateMItem")));
  const QString csv = model()->Records().ValidationCodesCsv();
  // Grid order, joined by a bar; the two pictures without a code add no empty entry.
  EXPECT_EQ(csv, QStringLiteral("PA3S9V7KM|HB4T8W3ZC"));

  ASSERT_NE(app->ServerClient(), nullptr);
  GvAsyncComm& comm = *app->ServerClient();
  comm.SetParams(gPrefsDict);
  auto cb = std::make_shared<RecordingGvCallback>();
  cb->then = [&](const RecordingGvCallback::Outcome& o) {
    cb->then = nullptr;
    // After a failed connect no request is sent, so the wait below runs out and prints the calls
    // seen so far.
    if (o.error) return;
    DictPtr data = Dict::create();
    data->set(QStringLiteral("gal_csv"), csv);
    comm.SetGvResponseObject(cb);
    comm.Comm(QStringLiteral("cust_gal_data"), data);
  };
  comm.SetGvResponseObject(cb);
  comm.Connect();
  // Outcome 0 is the connect and outcome 1 the data request; neither may be read before both are
  // in.
  ASSERT_TRUE(cb->waitForOutcomes(2, kPatienceMs)) << cb->calls.join(QLatin1Char(',')).toStdString();
  ASSERT_FALSE(cb->outcomes[0].error) << cb->outcomes[0].msg.toStdString();
  ASSERT_FALSE(cb->outcomes[1].error) << cb->outcomes[1].msg.toStdString();
  const DictPtr reply = cb->outcomes[1].reply;
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->keys(), (QStringList{"c101", "c102"}));
  EXPECT_EQ(server.countOf(QStringLiteral("cust_gal_data")), 1);
  // The codes have to reach the server exactly as the grid joined them.
  EXPECT_EQ(server.lastRequest(QStringLiteral("cust_gal_data")).json.value(QStringLiteral("gal_csv")).toString(), csv);
  // The client belongs to the application, so the test's callback is detached before the test
  // ends.
  comm.SetGvResponseObject(nullptr);
}

}  // namespace
}  // namespace E2e
