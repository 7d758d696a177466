// A sort killed at any point is moved back whole by the next start of the
// program: a child process sorts 200 images and is killed; a second child
// starts the application, which offers the move back; after it the input
// folder holds every image byte for byte and the hot folder nothing but what
// was there before. On one file system and across two.

#include "grid/thumbnailhdl.h"
#include "grid/thumbspane.h"
#include "shell/app.h"
#include "shell/enableobserver.h"
#include "shell/window1.h"
#include "sorting/moveqwin.h"
#include "sorting/thumbnailmover.h"
#include "sorting/thumbnailmoverwords.h"
#include "support/grid_fixtures.h"
#include "support/imaging_fixtures.h"
#include "support/recording_seams.h"
#include "support/test_child.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <map>
#include <random>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kImages = 200;
constexpr int kRuns = 20;

// The real file operations, but the process kills itself just before the
// n-th one that changes something (a journal record included), or just
// before the first file operation after the n-th flush of a run of records
// (its files all recorded, none of them gone yet).
class KillingFileOps : public PosixFileOps {
public:
  KillingFileOps(long killAt, long afterRun) : mKillAt(killAt), mAfterRun(afterRun) {}
  int MakeDir(const Dir& d, const QByteArray& n) override { return Step(), PosixFileOps::MakeDir(d, n); }
  int Rename(const Dir& a, const QByteArray& an, const Dir& b, const QByteArray& bn) override {
    return FileStep(), PosixFileOps::Rename(a, an, b, bn);
  }
  int Copy(const Dir& a, const QByteArray& an, const Dir& b, const QByteArray& bn, bool follow) override {
    return FileStep(), PosixFileOps::Copy(a, an, b, bn, follow);
  }
  int Remove(const Dir& d, const QByteArray& n) override { return Step(), PosixFileOps::Remove(d, n); }
  int AppendSynced(int fd, const QByteArray& record) override {
    Step();
    const int e = PosixFileOps::AppendSynced(fd, record);
    const bool run = record.startsWith("moved ") || record.startsWith("copied ");
    if (mAfterRun > 0 && run && ++mRuns == mAfterRun) mArmed = true;
    return e;
  }

private:
  void Step() {
    if (mKillAt > 0 && ++mCount == mKillAt) ::raise(SIGKILL);
  }
  void FileStep() {
    if (mArmed) ::raise(SIGKILL);
    Step();
  }
  const long mKillAt, mAfterRun;
  std::atomic<long> mCount{0}, mRuns{0};
  std::atomic<bool> mArmed{false};
};

// Child: sorts the folder FENNICK_KILL_IN into FENNICK_KILL_HOT, two cards in
// a row before every 23 images, so that each image is moved once and copied
// once; killed by FENNICK_KILL_AT or by its parent.
int SortChild() {
  const QString in = qEnvironmentVariable("FENNICK_KILL_IN");
  const QString hot = qEnvironmentVariable("FENNICK_KILL_HOT");
  GridSetDefaultPrefs();
  std::vector<ThumbnailPtr> thumbs;
  const QStringList names = QDir(in).entryList(QDir::Files, QDir::Name);
  for (int i = 0; i < names.size(); ++i)
    thumbs.push_back(GridMakeThumb(i % 25 < 2 ? QStringLiteral("K%1").arg(i) : QString(), names[i]));
  KillingFileOps ops(qEnvironmentVariable("FENNICK_KILL_AT").toLong(),
                     qEnvironmentVariable("FENNICK_KILL_AFTER_RUN").toLong());
  Joined<ThumbnailMover> mover;
  mover.SetFileOps(&ops);
  mover.Init(&thumbs, QFile::encodeName(in));
  testUi().folderAnswers.push_back(hot);
  testUi().dialogHandler = [](QDialog* d) {
    auto* q = qobject_cast<MoveQWin*>(d);
    if (!q) return 0;
    q->noBtn->click();
    return q->result();
  };
  mover.DoSort();
  if (!QTest::qWaitFor([&] { return !mover.IsRunning(); }, 600000)) return 2;
  return testUi().texts().isEmpty() ? 0 : 3;
}

// Child: the application started anew; 0 when it offered the move back and
// ended it with every image back, 10 when it offered none.
int RecoverChild() {
  App app;
  app.SetMainScreenAreaForTesting(QRect(0, 22, 1920, 1056));
  app.Event_Open();
  if (app.mBring2Front) app.mBring2Front->stop();
  if (!app.IsItemEnabled(QStringLiteral("movebackEVPBtn"))) return 10;
  QPushButton* back = app.mWindow1->theThumbsPane()->moveBackBtn;
  if (!back->isVisible()) return 11;
  QTest::mouseClick(back, Qt::LeftButton);
  ThumbnailMover* mover = app.mThumbnailHdl->mMover.get();
  if (!QTest::qWaitFor([&] { return !mover->IsRunning(); }, 600000)) return 12;
  QCoreApplication::processEvents();
  const QStringList boxes = testUi().texts();
  if (boxes.size() != 1 || !boxes[0].startsWith(ThumbnailMoverWords::TXT_IMAGES_BACK().arg(QString())) ||
      boxes[0].contains(ThumbnailMoverWords::ERR_NOT_ALL_MOVED_BACK())) {
    std::fprintf(stderr, "%s\n", boxes.join('|').toUtf8().constData());
    return 13;
  }
  return app.IsItemEnabled(QStringLiteral("movebackEVPBtn")) || back->isVisible() ? 14 : 0;
}

const bool kChildren = RegisterTestChild("sort-kill", &SortChild) && RegisterTestChild("sort-recover", &RecoverChild);

QByteArray Enc(const QString& s) { return QFile::encodeName(s); }

dev_t DeviceOf(const QString& path) {
  struct stat st {};
  return ::stat(Enc(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
}

class SortKill : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    ASSERT_TRUE(kChildren);
    ASSERT_TRUE(base.isValid());
    // Memory-backed folders where there are some: a kill loses nothing that
    // the page cache holds, and their syncs cost nothing, which keeps the
    // forty sorts quick.
    if (QDir(QStringLiteral("/dev/shm")).exists()) {
      shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/fennick-kill-XXXXXX"));
      if (!shm->isValid()) shm.reset();
    }
    configRoot = shm ? shm->path() : base.path();
    if (!GetParam()) {
      inRoot = hotRoot = configRoot;
      return;
    }
    // A second file system: the input folder on the temporary folder's, the
    // hot folder on /dev/shm where that is another, else on a tmpfs mounted here.
    inRoot = base.path();
    if (shm && DeviceOf(shm->path()) != DeviceOf(base.path())) hotRoot = shm->path();
    if (hotRoot.isEmpty()) {
      const QString mnt = base.filePath(QStringLiteral("tmpfs"));
      QDir().mkpath(mnt);
      if (::mount("tmpfs", Enc(mnt).constData(), "tmpfs", 0, "size=64m") == 0) {
        mounted = mnt;
        hotRoot = configRoot = mnt;
      }
    }
    if (hotRoot.isEmpty())
      GTEST_SKIP() << "no second file system: /dev/shm is missing or on the same one as " << base.path().toStdString()
                   << ", and a tmpfs cannot be mounted here (not root, or not allowed)";
    ASSERT_NE(DeviceOf(hotRoot), DeviceOf(inRoot));
  }
  void TearDown() override {
    if (!mounted.isEmpty()) ::umount2(Enc(mounted).constData(), MNT_DETACH);
  }

  QTemporaryDir base;
  std::unique_ptr<QTemporaryDir> shm;
  QString inRoot, hotRoot, configRoot, mounted;
};

// Every file below folder, as paths relative to it.
QStringList Files(const QString& folder) { return ImagingFixtures::FilesBelow(folder); }

TEST_P(SortKill, TheNextStartMovesEveryImageBackByteForByte) {
  const unsigned seed = qEnvironmentVariableIsSet("FENNICK_KILL_SEED")
                            ? unsigned(qEnvironmentVariableIntValue("FENNICK_KILL_SEED"))
                            : std::random_device{}();
  SCOPED_TRACE("FENNICK_KILL_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  std::map<QString, QByteArray> images;
  for (int i = 0; i < kImages; ++i) {
    const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    images[name] = ImagingFixtures::Jpeg(ImagingFixtures::Photo(16, 12, QString(), unsigned(i + 1)), 0, 50) +
                   name.toUtf8();
  }
  QStringList names;
  for (const auto& [n, b] : images) names << n;

  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const QString in = QDir(inRoot).filePath(QStringLiteral("in%1").arg(run));
    const QString hot = QDir(hotRoot).filePath(QStringLiteral("hot%1").arg(run));
    const QString config = QDir(configRoot).filePath(QStringLiteral("config%1").arg(run));
    ASSERT_TRUE(QDir().mkpath(in) && QDir().mkpath(hot) && QDir().mkpath(config));
    for (const auto& [n, b] : images) ASSERT_FALSE(ImagingFixtures::WriteFile(in, n, b).isEmpty());
    ASSERT_FALSE(ImagingFixtures::WriteFile(hot, QStringLiteral("earlier.txt"), "there before").isEmpty());
    const QString journal = QDir(config).filePath(QStringLiteral("Tessmark fennick.moveback"));

    // Half the runs die at a chosen step (a file step, or the first move
    // after a run of records reached the disk), half when the parent kills
    // them once the journal has grown past a chosen size. A whole sort here
    // takes some 420 steps and flushes 16 runs of records: a few children
    // finish before their step comes.
    const bool byParent = run % 2 == 1;
    const bool afterRun = run % 4 == 2;
    const long killAt = byParent || afterRun ? 0 : std::uniform_int_distribution<long>(1, 450)(rng);
    const long killAfterRun = afterRun ? std::uniform_int_distribution<long>(1, 16)(rng) : 0;
    const qint64 journalBytes = std::uniform_int_distribution<qint64>(1, 30000)(rng);
    const pid_t pid = StartTestChild("sort-kill", {{"XDG_CONFIG_HOME", Enc(config)},
                                                   {"FENNICK_KILL_IN", Enc(in)},
                                                   {"FENNICK_KILL_HOT", Enc(hot)},
                                                   {"FENNICK_KILL_AT", QByteArray::number(qint64(killAt))},
                                                   {"FENNICK_KILL_AFTER_RUN", QByteArray::number(qint64(killAfterRun))}});
    ASSERT_GT(pid, 0);
    if (byParent) {
      QTest::qWaitFor([&] { return QFileInfo(journal).size() >= journalBytes || ::waitpid(pid, nullptr, WNOHANG) != 0; },
                      120000);
      ::kill(pid, SIGKILL);
    }
    const int status = WaitTestChild(pid);
    ASSERT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !afterRun))
        << "sort child ended with " << status;

    const int recovered = WaitTestChild(StartTestChild("sort-recover", {{"XDG_CONFIG_HOME", Enc(config)}}));
    ASSERT_TRUE(WIFEXITED(recovered)) << recovered;
    // Nothing offered only when the sort had not begun.
    ASSERT_TRUE(WEXITSTATUS(recovered) == 0 || (WEXITSTATUS(recovered) == 10 && Files(in) == names))
        << "recovery ended with " << WEXITSTATUS(recovered) << ", kill at " << killAt << ", after run " << killAfterRun;

    EXPECT_EQ(Files(in), names);
    for (const auto& [n, b] : images) {
      QFile f(QDir(in).filePath(n));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << n.toStdString();
      ASSERT_EQ(f.readAll(), b) << n.toStdString();
    }
    EXPECT_EQ(Files(hot), QStringList{"earlier.txt"});
    EXPECT_FALSE(QFile::exists(journal));
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SortKill, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Across" : "Same"); });

}  // namespace
