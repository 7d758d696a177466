// The installer download on its own, without a window: what it reports and
// what it leaves in the private download folder.

#include "update_fixture.h"

#include "update/updatedownload.h"

#include <optional>

using namespace UpdTest;

namespace {

class DownloadTest : public UpdaterTest {
protected:
  // Runs a download of what the feed announced until it reports; the failure,
  // or nothing when it passed its checks.
  std::optional<UpdateDownload::Failure> Run(UpdateDownload& d, const QString& url, const Announced& a) {
    // Both lambdas write to locals of this call and stay connected for as long as d lives, so a
    // download goes through Run once and must not report again after it. They are connected before
    // Start, so that even a refusal reported inside Start itself is caught.
    std::optional<UpdateDownload::Failure> failure;
    bool verified = false;
    QObject::connect(&d, &UpdateDownload::Failed, [&](const UpdateDownload::Failure& f) { failure = f; });
    QObject::connect(&d, &UpdateDownload::Verified, [&] { verified = true; });
    d.SetAnnounced(url, a.length, a.md5, a.signature);
    d.Start();
    // Ends at the first of the two reports; if neither comes within the limit, the wait itself
    // fails the test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return failure || verified; }, kPatienceMs));
    // The state must agree with the signal: after a failure both are false.
    EXPECT_EQ(d.IsVerified(), verified);
    return failure;
  }
};

TEST_F(DownloadTest, EachRefusalIsReportedByItsKindAndLeavesNoFile) {
  const QByteArray data = Payload(2048);
  // A key pair other than the fixture's, so that its signature is well formed but made with the
  // wrong key.
  const KeyPair stranger(42);
  FakeUpdateReply notFound;
  notFound.status = 404;
  server.serve(QStringLiteral("/missing.exe"), notFound);
  server.redirect(QStringLiteral("/away"), QStringLiteral("http://192.0.2.1/setup.exe"));
  struct Case {
    const char* what;
    QString url;
    Announced announced;
    UpdateDownload::Failure::Kind kind;
    int code;
  };
  using F = UpdateDownload::Failure;
  const QString installer = server.url(kInstallerPath);
  // The served file has 2048 bytes, and each row departs from a good announcement in one respect,
  // such as 2047 for the length. The code is the HTTP status for an error answer, 404 here, and 0
  // for the other refusals. The last row has neither checksum nor signature and is still expected
  // as TooLarge, so the size limit has to be judged before those two.
  const std::vector<Case> cases = {
      {"longer than announced", installer, {2047, Md5Hex(data), keys.Sign(data)}, F::Length, 0},
      {"other checksum", installer, {2048, Md5Hex(data + "x"), keys.Sign(data)}, F::Checksum, 0},
      {"stranger's signature", installer, {2048, Md5Hex(data), stranger.Sign(data)}, F::Signature, 0},
      {"error status", server.url(QStringLiteral("/missing.exe")), Genuine(data), F::Network, 404},
      {"plain http elsewhere", QStringLiteral("http://192.0.2.1/setup.exe"), Genuine(data), F::InsecureAddress, 0},
      {"redirect to plain http", server.url(QStringLiteral("/away")), Genuine(data), F::InsecureAddress, 0},
      {"announced above the limit", installer, {int32_t(UpdateDownload::kMaxInstallerSize) + 1, QString(), QString()},
       F::TooLarge, 0},
  };
  FakeUpdateReply served;
  served.body = data;
  server.serve(kInstallerPath, served);
  for (const Case& c : cases) {
    // A new download for each row, so that no state carries over from the refusal before it.
    UpdateDownload d;
    const std::optional<F> failure = Run(d, c.url, c.announced);
    ASSERT_TRUE(failure.has_value()) << c.what;
    EXPECT_EQ(failure->kind, c.kind) << c.what;
    EXPECT_EQ(failure->code, c.code) << c.what;
    EXPECT_TRUE(DownloadedFiles().isEmpty()) << c.what;
    EXPECT_TRUE(d.PartialPath().isEmpty()) << c.what;
  }
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_TRUE(testLauncher().opened.isEmpty());
}

TEST_F(DownloadTest, AGenuineInstallerWaitsUnderItsPartialNameUntilFinishNamesIt) {
  const QByteArray data = Payload(10 * 1024);
  FakeUpdateReply served;
  served.body = data;
  server.serve(kInstallerPath, served);
  UpdateDownload d;
  ASSERT_FALSE(Run(d, server.url(kInstallerPath), Genuine(data)).has_value());
  // Passing the checks does not rename the file yet; that step belongs to Finish.
  EXPECT_EQ(DownloadedFiles(), QStringList{QStringLiteral("download.part")});

  const Result<QString> finished = d.Finish();
  ASSERT_TRUE(finished) << finished.error().toStdString();
  const QString path = *finished;
  ASSERT_EQ(path, QDir(DownloadFolder::Path().valueOr(QString())).filePath(QStringLiteral("install.exe")));
  // Finish gives up the verified state along with the file.
  EXPECT_FALSE(d.IsVerified());
  // The installer is no longer the download's: discarding leaves it in place.
  d.Discard();
  EXPECT_EQ(DownloadedFiles(), QStringList{QStringLiteral("install.exe")});
  EXPECT_EQ(ReadFile(path), data);
  // Nothing is started here: handing over is not the download's job.
  EXPECT_TRUE(testLauncher().opened.isEmpty());
}

}  // namespace
