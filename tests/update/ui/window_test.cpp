// The update window: the offer, its buttons, and the download with its
// checks, against an installer served on 127.0.0.1.

#include "../update_fixture.h"
#include "support/quiet_wait.h"

#include "imaging/thumbcreatoriterator.h"
#include "imaging/thumbnailcreator.h"
#include "update/updatehttpsocket.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace UpdTest;

namespace {

// Runs the update window through whole downloads from a local server and judges it by what it
// leaves behind: message boxes, files in the private folder, installers handed to the launcher,
// and the stored offered version. Most tests serve a reply, open the window with Offer or Init,
// press Install and let the event loop run until a box or a launch is recorded. These recorders
// outlast a window, so a test with several rounds clears whichever one it waits on. The
// InstallTest cases at the end repeat this with the program started, to see it quit or wait for a
// running load.
class WindowTest : public UpdaterTest {
protected:
  // Presses Install and waits for the first message box.
  void InstallUntilMessage(UpdateWindow* w) {
    // The box list must be empty before this click, or the wait below ends at once on an older
    // message. A timeout there leaves only this helper; the calling test goes on.
    w->InstallButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return !testUi().boxes.empty(); }, kPatienceMs));
  }
};

// Each case breaks one property and keeps the others right, so its message shows which check
// refused it. With "wrong md5", for instance, the 4096 bytes and their signature are genuine and
// only the checksum belongs to other data. "one byte over" serves 4097 bytes against 4096
// announced.
TEST_F(WindowTest, ADownloadThatIsNotTheGenuineInstallerIsRefusedAndLeavesNoFile) {
  const QByteArray data = Payload(4096);
  // Seed 99 gives another key pair than the fixture's seed 7: its signatures are well formed but
  // do not verify with the trusted key.
  const KeyPair stranger(99);
  struct Case {
    const char* what;
    QByteArray served;
    Announced announced;
    QString message;
  };
  const std::vector<Case> cases = {
      {"one byte over", data + "x", Genuine(data), UpdateWindow::kFailedToDownloadFile()},
      {"one byte short", data.left(4095), Genuine(data), UpdateWindow::kFailedToDownloadFile()},
      {"wrong md5", data, {4096, Md5Hex(data + "x"), keys.Sign(data)}, UpdateWindow::kFailedToDownloadFile2()},
      {"wrong signature", data, {4096, Md5Hex(data), stranger.Sign(data)}, UpdateWindow::kBadSignature()},
      {"missing signature", data, {4096, Md5Hex(data), QString()}, UpdateWindow::kBadSignature()},
      {"no size in the feed", data, {0, QString(), keys.Sign(data)}, UpdateWindow::kFailedToDownloadFile()},
  };
  for (const Case& c : cases) {
    // Drops the previous case's message, which would otherwise end the wait before this download
    // has finished.
    testUi().clear();
    UpdateWindow* w = Offer(c.served, c.announced);
    InstallUntilMessage(w);
    EXPECT_EQ(testUi().texts(), QStringList{c.message}) << c.what;
    EXPECT_TRUE(DownloadedFiles().isEmpty()) << c.what;
    EXPECT_TRUE(testLauncher().opened.isEmpty()) << c.what;
    // The window stays in its downloading state with the bar and Cancel.
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->bar()->isHidden());
    EXPECT_FALSE(w->InstallButton()->isVisible());
    // The window is still open after a refusal, so it is deleted here before the next case asks
    // Instance() for one.
    delete w;
  }
}

// Size and signature are right in both rounds, so the checksum text alone could stop the
// installer. An empty text skips that comparison, and the other checks still have to pass.
TEST_F(WindowTest, AnUpperCaseChecksumMatchesAndAnEmptyOneIsNotTested) {
  const QByteArray data = Payload(300);
  for (const QString& md5 : {Md5Hex(data).toUpper(), QString()}) {
    // Without this the second round would see the first round's launch and pass without
    // downloading.
    testLauncher().opened.clear();
    UpdateWindow* w = Offer(data, {300, md5, keys.Sign(data)});
    w->InstallButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return !testLauncher().opened.isEmpty(); }, kPatienceMs));
    EXPECT_TRUE(testUi().boxes.empty());
    delete w;
  }
}

TEST_F(WindowTest, WithoutABuiltInKeyNothingIsInstalled) {
  // Takes away the key the fixture set. TrustedKey() can still return one carried by the build
  // itself, and then the case cannot be produced and is skipped.
  UpdateSignature::SetTrustedKey({});
  if (!UpdateSignature::TrustedKey().isEmpty()) GTEST_SKIP() << "this build carries an update key";
  const QByteArray data = Payload(100);
  UpdateWindow* w = Offer(data, Genuine(data));
  InstallUntilMessage(w);
  EXPECT_EQ(testUi().texts(), QStringList{UpdateWindow::kNoUpdateKey()});
  EXPECT_TRUE(DownloadedFiles().isEmpty());
}

TEST_F(WindowTest, AnErrorStatusOrALostServerIsANetworkErrorWithItsNumber) {
  // Gives the failure something to forget; the empty value expected further down would otherwise
  // prove nothing.
  UpdaterEngine::SetLastUpdateVersion(QStringLiteral("1.6"));
  FakeUpdateReply notFound;
  notFound.status = 404;
  notFound.body = Payload(10);
  server.serve(kInstallerPath, notFound);
  UpdateWindow* w = UpdateWindow::Instance();
  // Init is called directly because Offer would replace the 404 reply at this path with a reply of
  // its own. The announced 10 bytes and the signature match the error page's body, so only the
  // status can cause the refusal.
  w->Init(QStringLiteral("1.6"), QString(), server.url(kInstallerPath), 10, QString(), QStringLiteral("Fennick"),
          keys.Sign(notFound.body));
  InstallUntilMessage(w);
  // The second paragraph explains the number where a text is known, as for 102 below; for 404 it
  // just repeats the number.
  EXPECT_EQ(testUi().texts(), QStringList{QStringLiteral("Download failed with a network error: 404\n\n404")});
  EXPECT_EQ(UpdaterEngine::LastUpdateVersion(), QString());
  delete w;

  testUi().clear();
  // Nothing is expected to listen on port 1, so the connection itself fails and no HTTP status
  // exists. The explicit address overrides the one Offer would use.
  w = Offer({}, {10, QString(), QString()}, QStringLiteral("http://127.0.0.1:1/x.exe"));
  InstallUntilMessage(w);
  EXPECT_EQ(testUi().texts(),
            QStringList{QStringLiteral("Download failed with a network error: 102\n\n"
                                       "102: This code means that you lost your connection.")});
  EXPECT_TRUE(DownloadedFiles().isEmpty());
}

TEST_F(WindowTest, FollowsFourRedirectsOnDownloadAndRefusesTheFifthOrOneWithoutLocation) {
  const QByteArray data = Payload(2000);
  // The chain a1, a2, a3, a4, installer takes four redirects. It mixes the forms a Location may
  // have: an absolute path, the relative "a3", which resolves against /a2 to /a3, and a full
  // address.
  server.redirect(QStringLiteral("/a1"), QStringLiteral("/a2"));
  server.redirect(QStringLiteral("/a2"), QStringLiteral("a3"));
  server.redirect(QStringLiteral("/a3"), server.url(QStringLiteral("/a4")));
  server.redirect(QStringLiteral("/a4"), kInstallerPath);
  UpdateWindow* w = Offer(data, Genuine(data), server.url(QStringLiteral("/a1")));
  w->InstallButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([] { return !testLauncher().opened.isEmpty(); }, kPatienceMs));
  EXPECT_TRUE(testUi().boxes.empty());
  delete w;

  // One more hop in front of the same chain makes five, so the limit is crossed while every single
  // redirect stays valid.
  server.redirect(QStringLiteral("/a0"), QStringLiteral("/a1"));
  w = Offer(data, Genuine(data), server.url(QStringLiteral("/a0")));
  InstallUntilMessage(w);
  EXPECT_EQ(testUi().texts(),
            QStringList{UpdaterEngine::kFailedToFindUpdate() + QStringLiteral("\n\nToo many redirects on download.")});
  delete w;

  testUi().clear();
  // A 301 without any Location header leaves no address to go on to, and has its own message.
  FakeUpdateReply noLocation;
  noLocation.status = 301;
  server.serve(QStringLiteral("/nowhere"), noLocation);
  w = Offer(data, Genuine(data), server.url(QStringLiteral("/nowhere")));
  InstallUntilMessage(w);
  EXPECT_EQ(testUi().texts(),
            QStringList{UpdaterEngine::kFailedToFindUpdate() + QStringLiteral("\n\nNo new location in redirect.")});
}

TEST_F(WindowTest, AnInstallerAddressThatIsNotSecureIsNotRequested) {
  // Plain http is accepted for the test server on this machine, but this address belongs to a
  // range reserved for documentation. The message is checked right after the click with no
  // waiting, so the refusal has to come before any network activity.
  UpdateWindow* w = Offer({}, {10, QString(), QString()}, QStringLiteral("http://192.0.2.1/setup.exe"));
  w->InstallButton()->click();
  EXPECT_EQ(testUi().texts(), QStringList{UpdateWindow::kInsecureDownload()});
}

TEST_F(WindowTest, ClosingTheWindowStopsTheDownloadAndIgnoresWhatFollows) {
  const QByteArray data = Payload(64 * 1024);
  FakeUpdateReply slow;
  slow.body = data;
  // 64 KiB in slices of 4096 bytes makes 16 slices, and at 30 ms each the transfer lasts about 480
  // ms, long enough to close the window in the middle.
  slow.sliceBytes = 4096;
  slow.sliceDelayMs = 30;
  server.serve(kInstallerPath, slow);
  UpdateWindow* w = UpdateWindow::Instance();
  w->Init(QStringLiteral("1.6"), QString(), server.url(kInstallerPath), int(data.size()), Md5Hex(data),
          QStringLiteral("Fennick"), keys.Sign(data));
  w->InstallButton()->click();
  // Turns null when the window is destroyed. After the event loop has run again, w may dangle and
  // only guard may be looked at.
  QPointer<UpdateWindow> guard(w);
  // Progress above zero proves that bytes are arriving, so close() interrupts a running transfer
  // and not one still connecting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->bar()->value() > 0; }, kPatienceMs));
  w->close();
  // Read directly after close(), before the event loop runs again and the window can go away.
  EXPECT_FALSE(w->Download()->sock()->IsBusy());
  // 64 * 30 / 4 is 480 ms, the length of the whole transfer, and 300 ms are added as a margin.
  ExpectNothingMoreWithin(64 * 30 / 4 + 300);  // longer than the rest of the transfer would take
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_TRUE(testLauncher().opened.isEmpty());
  EXPECT_TRUE(DownloadedFiles().isEmpty());
  EXPECT_TRUE(guard.isNull());  // closing releases the window
}

// Emits the socket's progress signal by hand, so odd pairs of numbers reach the bar without any
// download.
TEST_F(WindowTest, TheBarIsClampedAndBusyWhileTheSizeIsUnknown) {
  UpdateWindow* w = Offer({}, {100, QString(), QString()});
  w->bar()->show();
  struct Case {
    qint64 received, total;
    int min, max, value;
  };
  // 199 of 200 is 99.5 percent and must show 99, so the bar is not full early. 300 of 200 would be
  // 150 and stops at 100; -5 becomes 0. A total of -1 means the size is unknown and gives the
  // range 0 to 0, which Qt draws as a busy bar. The value -1 in that row means the bar's value is
  // not compared.
  const Case cases[] = {
      {50, 200, 0, 100, 25}, {199, 200, 0, 100, 99}, {300, 200, 0, 100, 100}, {-5, 200, 0, 100, 0}, {10, -1, 0, 0, -1}};
  for (const Case& c : cases) {
    emit w->Download()->sock()->ReceiveProgress(c.received, c.total);
    EXPECT_EQ(w->bar()->minimum(), c.min) << c.received << "/" << c.total;
    EXPECT_EQ(w->bar()->maximum(), c.max) << c.received << "/" << c.total;
    if (c.value >= 0) EXPECT_EQ(w->bar()->value(), c.value) << c.received << "/" << c.total;
  }
}

TEST_F(WindowTest, TheButtonsAndTheirEffectOnTheOfferedVersion) {
  // Remind Me Later forgets the offered version; Skip leaves it as it is.
  UpdaterEngine::SetLastUpdateVersion(QStringLiteral("1.6"));
  UpdateWindow* w = Offer({}, {1, QString(), QString()});
  EXPECT_TRUE(w->InstallButton()->isDefault());
  EXPECT_TRUE(w->bar()->isHidden());
  EXPECT_TRUE(w->CancelButton()->isHidden());
  QPointer<UpdateWindow> guard(w);
  w->SkipButton()->click();
  // Deferred deletions are delivered explicitly here, since no event loop runs between the click
  // and the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(UpdaterEngine::LastUpdateVersion(), QStringLiteral("1.6"));

  w = Offer({}, {1, QString(), QString()});
  QTest::keyClick(w, Qt::Key_Escape);  // Escape presses Remind Me Later
  EXPECT_FALSE(w->isVisible());
  bool present = false;
  // Forgetting stores an empty text and keeps the key. StoredValue returns an empty text for a
  // missing key too, so present is needed to tell the two apart.
  EXPECT_EQ(StoredValue(QStringLiteral("LastUpdateVersion"), &present), QString());
  EXPECT_TRUE(present);

  // Cancel is shown at once but can be pressed only after two seconds.
  FakeUpdateReply slow;
  // 8192 bytes in slices of 512 are 16 slices, about 3.2 seconds at 200 ms each. The transfer thus
  // outlasts the two seconds after which Cancel is enabled.
  slow.body = Payload(8192);
  slow.sliceBytes = 512;
  slow.sliceDelayMs = 200;
  server.serve(QStringLiteral("/slow"), slow);
  w = Offer({}, {8192, QString(), QString()}, server.url(QStringLiteral("/slow")));
  w->InstallButton()->click();
  EXPECT_FALSE(w->CancelButton()->isHidden());
  EXPECT_FALSE(w->CancelButton()->isEnabled());
  EXPECT_TRUE(w->EnableCancelButtonTimer()->isSingleShot());
  EXPECT_EQ(w->EnableCancelButtonTimer()->interval(), 2000);
  QTest::keyClick(w, Qt::Key_Escape);  // not yet
  EXPECT_TRUE(w->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->CancelButton()->isEnabled(); }, kPatienceMs));
  w->CancelButton()->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST_F(WindowTest, ReleaseNotesAreShownAsTextWithoutLoadingAnythingElse) {
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("local.png"));
  // The picture really exists on disk, so an invalid resource below means that the viewer declined
  // to load it, not that the file was missing.
  QImage(4, 4, QImage::Format_RGB32).save(picture);
  FakeUpdateReply page;
  page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  // The heading holds a UTF-8 apostrophe to test the charset, the script would add a marker word
  // if it ran, and the image points at a local file. The closing paragraph comes last and serves
  // as the sign that the page has been shown.
  page.body = "<html><body><h1>What\xe2\x80\x99s new</h1><script>document.write('SCRIPTRAN')</script>"
              "<img src=\"file://" +
              QFile::encodeName(picture) + "\"><p>Faster loading.</p></body></html>";
  server.serve(QStringLiteral("/notes.html"), page);
  UpdateWindow* w = UpdateWindow::Instance();
  w->Init(QStringLiteral("1.6"), server.url(QStringLiteral("/notes.html")), QString(), 0, QString(),
          QStringLiteral("Fennick"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->web()->toPlainText().contains(QLatin1String("Faster loading.")); },
                              kPatienceMs));
  EXPECT_TRUE(w->web()->toPlainText().contains(QStringLiteral("What\u2019s new")));
  EXPECT_FALSE(w->web()->toPlainText().contains(QLatin1String("SCRIPTRAN")));
  EXPECT_FALSE(w->web()->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture)).isValid());

  // An empty address goes to the viewer and shows nothing.
  w->Init(QStringLiteral("1.7"), QString(), QString(), 0, QString(), QStringLiteral("Fennick"));
  // This is the same window with its earlier page still loaded, so Init has to clear the old notes
  // itself.
  EXPECT_EQ(w->NotesAddress(), QString());
  EXPECT_TRUE(w->web()->toPlainText().isEmpty());
}

TEST_F(WindowTest, TheDownloadFolderIsPrivateAndNamesAreBounded) {
  // Path() does not merely compute a name: the folder has to exist when it returns, as lstat looks
  // at it next.
  const Result<QString> made = DownloadFolder::Path();
  ASSERT_TRUE(made) << made.error().toStdString();
  const QString folder = *made;
  struct stat st {};
  // lstat describes the entry itself, where stat would report the target of a link. The mode must
  // be exactly 0700, access for the owner alone.
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Occupies every name GiveFinalName may try, the highest number included, so that it has to
  // fail. Each file is closed at the end of its round.
  for (int n = 0; n <= DownloadFolder::kMaxNumber; ++n) {
    QFile f(QDir(folder).filePath(DownloadFolder::CandidateName(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QFile part;
  const Result<QString> created = DownloadFolder::CreatePartial(part);
  ASSERT_TRUE(created) << created.error().toStdString();
  const QString partial = *created;
  // CreatePartial leaves the file open in the caller's object; it is closed before its name is to
  // change.
  part.close();
  const Result<QString> named = DownloadFolder::GiveFinalName(partial);
  ASSERT_FALSE(named);
  EXPECT_FALSE(named.error().isEmpty());
  // Without a free name the download keeps its own and no installer is replaced.
  EXPECT_TRUE(QFileInfo::exists(partial));
  EXPECT_EQ(ReadFile(QDir(folder).filePath(DownloadFolder::CandidateName(0))), QByteArray());

  // A link in the folder's place is not followed.
  QTemporaryDir other;
  // The real folder must go first, because a link cannot be created over an existing entry. The
  // link leads to another existing directory, which would be a usable target if it were followed;
  // that directory staying empty shows that nothing was written through it.
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QFile::link(other.path(), folder));
  EXPECT_FALSE(DownloadFolder::Path());
  QFile nowhere;
  EXPECT_FALSE(DownloadFolder::CreatePartial(nowhere));
  EXPECT_TRUE(QDir(other.path()).isEmpty());
}

// ------------------------------------------------------------------ the download on disk

// The file of the download under way in the private folder, or empty.
QString PartialFile() {
  const QStringList files = UpdaterSlate::DownloadedFiles();
  // Demands exactly one file and the .part ending, so a finished installer or a second leftover
  // counts as no download. The size of an empty path is 0, which lets a caller waiting for growth
  // simply ask again.
  if (files.size() != 1 || !files.first().endsWith(QLatin1String(".part"))) return {};
  return QDir(DownloadFolder::Path().valueOr(QString())).filePath(files.first());
}

// A server that sends the installer's bytes without end, announcing 2 GiB.
FakeUpdateReply EndlessBody(int delayMs) {
  FakeUpdateReply r;
  r.body = Payload(64 * 1024);
  // 2147483647 is 2^31 - 1, the largest number that fits the 32-bit length given to Init.
  r.contentLength = 2147483647;
  r.sliceBytes = 64 * 1024;
  r.sliceDelayMs = delayMs;
  r.endless = true;
  return r;
}

TEST_F(WindowTest, AnAnnouncedSizeAboveOneGibibyteIsRefusedBeforeAnythingIsRequested) {
  server.serve(kInstallerPath, EndlessBody(1));
  UpdateWindow* w = UpdateWindow::Instance();
  // The limit of 1073741824 bytes is 2^30, and the announced size is nearly twice that. Checksum
  // and signature stay empty because the size is judged before either could matter.
  w->Init(QStringLiteral("1.6"), QString(), server.url(kInstallerPath), 2147483647, QString(),
          QStringLiteral("Fennick"), QString());
  InstallUntilMessage(w);
  EXPECT_EQ(testUi().texts(), QStringList{QStringLiteral("The announced installer is too large (2147483647 bytes; at "
                                                         "most 1073741824 bytes are accepted). Nothing was downloaded.")});
  EXPECT_FALSE(w->Download()->sock()->IsBusy());
  // The server has a reply ready at this path, so a count of zero means that no request was made.
  EXPECT_EQ(server.countOf(kInstallerPath), 0);
  EXPECT_TRUE(DownloadedFiles().isEmpty());
}

TEST_F(WindowTest, TheBodyGoesToDiskAsItArrivesAndCancellingLeavesNothing) {
  // Announced at the largest size accepted, and sent without end.
  server.serve(kInstallerPath, EndlessBody(5));
  UpdateWindow* w = UpdateWindow::Instance();
  // Exactly the limit must still be accepted, while the test above is refused beyond it. The value
  // 2^30 fits in int32_t, so the cast loses nothing.
  w->Init(QStringLiteral("1.6"), QString(), server.url(kInstallerPath), int32_t(UpdateDownload::kMaxInstallerSize),
          QString(), QStringLiteral("Fennick"), QString());
  w->InstallButton()->click();
  // The download's own file grows on disk while the transfer goes on.
  ASSERT_TRUE(QTest::qWaitFor([] { return QFileInfo(PartialFile()).size() >= 4 * 1024 * 1024; }, kPatienceMs));
  // Still busy with at least 4 MiB stored: the bytes, 64 slices of 64 KiB, were written during the
  // transfer and not gathered until its end.
  EXPECT_TRUE(w->Download()->sock()->IsBusy());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->CancelButton()->isEnabled(); }, kPatienceMs));
  w->CancelButton()->click();
  EXPECT_FALSE(w->Download()->sock()->IsBusy());
  // Checked without waiting: cancelling has to remove the partial file before click() returns.
  EXPECT_TRUE(DownloadedFiles().isEmpty());
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST_F(WindowTest, ADownloadThatCannotBeStoredStopsAndLeavesNothing) {
  const QByteArray data = Payload(4 * 1024 * 1024);
  UpdaterEngine::SetLastUpdateVersion(QStringLiteral("1.6"));

  // No folder for it: nothing is requested.
  const QString notAFolder = tmp.filePath(QStringLiteral("plain-file"));
  // A plain file is made the base, so no folder can be created beneath it and storing fails before
  // the first request.
  WriteFile(notAFolder, "x");
  DownloadFolder::SetBaseForTesting(notAFolder);
  UpdateWindow* w = Offer(data, Genuine(data));
  InstallUntilMessage(w);
  ASSERT_EQ(testUi().texts().size(), 1);
  // Only the start is compared, because the text in the parentheses gives the reason and may
  // differ between systems.
  EXPECT_TRUE(testUi().texts().first().startsWith(UpdateWindow::kFailedToWriteUpdater() + QStringLiteral("\n\n(")));
  EXPECT_EQ(server.countOf(kInstallerPath), 0);
  EXPECT_EQ(UpdaterEngine::LastUpdateVersion(), QString());
  delete w;

  // The disk fills up halfway (here: a limit on the size of a file).
  testUi().clear();
  UpdaterEngine::SetLastUpdateVersion(QStringLiteral("1.6"));
  DownloadFolder::SetBaseForTesting(tmp.path());
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is ignored,
  // the write returns an error instead, just as on a full disk.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be restored without
  // special rights.
  small.rlim_cur = 1024 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  FakeUpdateReply sliced;
  sliced.body = data;
  // Sixteen slices of 256 KiB make up the 4 MiB; the limit of 1 MiB is reached after four, so the
  // failure falls in the middle of the transfer.
  sliced.sliceBytes = 256 * 1024;
  server.serve(kInstallerPath, sliced);
  w = UpdateWindow::Instance();
  const Announced a = Genuine(data);
  w->Init(QStringLiteral("1.6"), QString(), server.url(kInstallerPath), a.length, a.md5, QStringLiteral("Fennick"),
          a.signature);
  InstallUntilMessage(w);
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Limit and signal handling apply to the whole process. Both are put back before the assertions,
  // since a failing ASSERT would leave the test and later tests would inherit them.
  std::signal(SIGXFSZ, oldSignal);
  ASSERT_EQ(testUi().texts().size(), 1);
  EXPECT_TRUE(testUi().texts().first().startsWith(UpdateWindow::kFailedToWriteUpdater() + QStringLiteral("\n\n(")));
  EXPECT_FALSE(w->Download()->sock()->IsBusy());
  EXPECT_TRUE(DownloadedFiles().isEmpty());
  EXPECT_TRUE(testLauncher().opened.isEmpty());
  EXPECT_EQ(UpdaterEngine::LastUpdateVersion(), QString());
}

// ------------------------------------------------------------------ release notes

TEST_F(WindowTest, ReleaseNotesFromAServerThatSendsNothingAreDroppedQuietly) {
  // Shortens the wait for a silent server to 300 ms; the fixture's End() sets the value back to 0.
  UpdateGetSocket::SetIdleLimitForTesting(300);
  FakeUpdateReply silent;
  silent.silent = true;
  server.serve(QStringLiteral("/notes.html"), silent);
  UpdateWindow* w = UpdateWindow::Instance();
  w->Init(QStringLiteral("1.6"), server.url(QStringLiteral("/notes.html")), QString(), 0, QString(),
          QStringLiteral("Fennick"));
  // Init has to start the loading itself. Without this check, a request that never began would
  // also satisfy the wait below.
  EXPECT_TRUE(w->NotesLoading());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->NotesLoading(); }, kPatienceMs));
  EXPECT_TRUE(w->web()->toPlainText().isEmpty());
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_TRUE(w->isVisible());
}

TEST_F(WindowTest, ReleaseNotesNeverFollowARedirectFromHttpsToHttp) {
  FakeUpdateReply page;
  page.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
  page.body = "Faster loading.";
  server.serve(QStringLiteral("/notes.txt"), page);
  UpdateWindow* w = UpdateWindow::Instance();
  w->Init(QStringLiteral("1.6"), QString(), QString(), 0, QString(), QStringLiteral("Fennick"));
  // The answer of a secure notes server sends the viewer to a plain address.
  const UpdateHeaders toPlain = {{"Location", server.url(QStringLiteral("/notes.txt")).toUtf8()}};
  // The test server speaks plain http, so the answer of an https server is played by emitting the
  // socket's signal with address, status, headers and an empty body. The target page does exist,
  // and following the redirect would therefore succeed.
  emit w->NotesSocket()->PageReceived(QUrl(QStringLiteral("https://notes.example/1.6")), 302, toPlain, {});
  EXPECT_FALSE(w->NotesLoading());

  // From one plain address on this machine to another, it is followed.
  emit w->NotesSocket()->PageReceived(QUrl(server.url(QStringLiteral("/old.txt"))), 302,
                                      {{"Location", "/notes.txt"}}, {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->web()->toPlainText() == QLatin1String("Faster loading."); },
                              kPatienceMs));
  // One count covers both halves: the refused redirect asked for nothing, and the followed one
  // asked once.
  EXPECT_EQ(server.countOf(QStringLiteral("/notes.txt")), 1);
}

// ------------------------------------------------------------------ with the whole program

using InstallTest = AppUpdaterTest;

TEST_F(InstallTest, TheGenuineInstallerIsWrittenUnderTheFirstFreeNameHandedOverAndTheProgramQuits) {
  Start();
  const QString folder = DownloadFolder::Path().valueOr(QString());
  // Number 0 is written without a digit, so these two take the first two names and the next free
  // one is install2.exe.
  for (const char* name : {"install.exe", "install1.exe"}) WriteFile(QDir(folder).filePath(QLatin1String(name)), "old");
  const QByteArray data = Payload(100 * 1024);
  Offer(data, Genuine(data))->InstallButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([] { return !testLauncher().opened.isEmpty(); }, kPatienceMs));
  const QString installer = QDir(folder).filePath(QStringLiteral("install2.exe"));
  EXPECT_EQ(testLauncher().opened, QStringList{installer});
  // All 102400 bytes are compared, so a file cut short or written out of order would be noticed.
  EXPECT_EQ(ReadFile(installer), data);
  QFileInfo info(installer);
  EXPECT_FALSE(info.isExecutable());
  EXPECT_EQ(ReadFile(QDir(folder).filePath(QStringLiteral("install.exe"))), QByteArray("old"));
  EXPECT_TRUE(app->IsQuitting());
  EXPECT_TRUE(testUi().boxes.empty());
  // Nothing of the download is left under another name.
  EXPECT_EQ(DownloadedFiles(), QStringList({"install.exe", "install1.exe", "install2.exe"}));
}

TEST_F(InstallTest, AFailedHandOverKeepsTheFileAndTheProgramRunning) {
  Start();
  // A code other than zero makes the recorded launch fail, and the same number must turn up in the
  // message.
  testLauncher().code = 5;
  const QByteArray data = Payload(1000);
  Offer(data, Genuine(data))->InstallButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([] { return !testUi().boxes.empty(); }, kPatienceMs));
  EXPECT_EQ(testUi().texts(), QStringList{QStringLiteral("Failed to launch the updater. Error 5")});
  // The file already has its final name when the launch is tried, and a failed launch does not
  // remove it.
  EXPECT_EQ(DownloadedFiles(), QStringList{QStringLiteral("install.exe")});
  EXPECT_FALSE(app->IsQuitting());
}

// A load whose only image is held until the test lets it go.
class HeldLoad : public ThumbCreatorIterator {
public:
  // Atomic because the test sets it while the load's own thread polls it.
  std::atomic<bool> release{false};
  // Blocks in steps of 5 ms until released. A cancel request ends it as well, so a test that stops
  // early does not leave a thread that can never be joined.
  bool Process(int) override {
    while (!release && !CancelRequested()) QThread::msleep(5);
    return true;
  }
  void EndProcessing(bool, bool) override {}
  void ItemDone(int) override {}
};

TEST_F(InstallTest, HandingOverAndQuittingWaitForTheRunningLoad) {
  Start();
  ThumbnailCreator* creator = app->Model()->Creator().get();
  ASSERT_NE(creator, nullptr);
  auto held = std::make_unique<Joined<HeldLoad>>();
  // The pointer is taken before ownership moves to the creator. It may be used only as long as the
  // creator keeps the job.
  HeldLoad* job = held.get();
  creator->AdoptJob(std::move(held));
  job->StartProcessing(1, true, nullptr);
  // Makes sure the held load counts as a background job; otherwise the window would have nothing
  // to wait for and the rest would prove nothing.
  ASSERT_TRUE(UpdaterEngine::BackgroundJobRunning());

  const QByteArray data = Payload(500);
  UpdateWindow* w = Offer(data, Genuine(data));
  w->InstallButton()->click();
  // The waiting text marks the point where the window holds back because of the job, so the quiet
  // period below tests the hold and not a slow download.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->Info2()->text() == UpdateWindow::kWaitingForJob(); }, kPatienceMs));
  // While the job runs, the installer is not started.
  ExpectNothingMoreWithin(400);
  EXPECT_TRUE(testLauncher().opened.isEmpty());
  EXPECT_FALSE(app->IsQuitting());

  // Letting the job finish is the only change made here, so the launch and the quitting that
  // follow must have been waiting for it.
  job->release = true;
  ASSERT_TRUE(QTest::qWaitFor([] { return !testLauncher().opened.isEmpty(); }, kPatienceMs));
  EXPECT_TRUE(app->IsQuitting());
}

}  // namespace
