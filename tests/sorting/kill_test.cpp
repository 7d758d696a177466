// A sort, or its move back, killed at any point is moved back whole by a
// later start of the program. A child process sorts the images and is killed
// (or a child moves back and is killed, or the move back the start offers is
// killed); then a new start of the application says that a sort is still out,
// the photographer answers "Later", loads the same input folder (which is
// said to be incomplete, "Load anyway"), tries a new sort (which asks, and is
// answered "Cancel") and moves back through the menu. After it the input
// folder holds every image byte for byte and the hot folder nothing but what
// was there before. On one file system and across two.

#include "grid/enabledvpb.h"
#include "grid/thumbnailhdl.h"
#include "grid/thumbspane.h"
#include "shell/app.h"
#include "base/commands.h"
#include "shell/mainmenubar.h"
#include "shell/window1.h"
#include "sorting/ui/moveqwin.h"
#include "sorting/thumbnailmover.h"
#include "sorting/thumbnailmoverwords.h"
#include "support/grid_fixtures.h"
#include "support/imaging_fixtures.h"
#include "support/recording_seams.h"
#include "support/test_child.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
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

namespace W = ThumbnailMoverWords;

// The real file operations, but the process kills itself just before the
// n-th one that changes something (a journal record included), or just
// before the first file operation after the n-th flush of a run of records
// (its files all recorded, none of them gone yet).
class KillingFileOps : public PosixFileOps {
public:
  KillingFileOps(long killAt, long afterRun) : mKillAt(killAt), mAfterRun(afterRun) {}
  int MakeDir(const Dir& d, const QByteArray& n) override { return Step(), PosixFileOps::MakeDir(d, n); }
  int RemoveDir(const Dir& d, const QByteArray& n) override { return Step(), PosixFileOps::RemoveDir(d, n); }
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

QString In() { return qEnvironmentVariable("FENNICK_KILL_IN"); }

// Child: sorts the folder FENNICK_KILL_IN into FENNICK_KILL_HOT, two cards in
// a row before every 23 images, so that each image is moved once and copied
// once; killed by FENNICK_KILL_AT or by its parent (0: it sorts to the end).
int SortChild() {
  const QString hot = qEnvironmentVariable("FENNICK_KILL_HOT");
  GridSetDefaultPrefs();
  std::vector<ThumbnailPtr> thumbs;
  const QStringList names = QDir(In()).entryList(QDir::Files, QDir::Name);
  for (int i = 0; i < names.size(); ++i)
    thumbs.push_back(GridMakeThumb(i % 25 < 2 ? QStringLiteral("K%1").arg(i) : QString(), names[i]));
  KillingFileOps ops(qEnvironmentVariable("FENNICK_KILL_AT").toLong(),
                     qEnvironmentVariable("FENNICK_KILL_AFTER_RUN").toLong());
  Joined<ThumbnailMover> mover;
  mover.SetFileOps(&ops);
  mover.Init(SortRecordsFrom(&thumbs), QFile::encodeName(In()));
  mover.SetQrTooQuestion(&MoveQWin::Ask);
  testUi().folderAnswers.push_back(hot);
  testUi().dialogHandler = [](QDialog* d) {
    auto* q = qobject_cast<MoveQWin*>(d);
    if (!q) return 0;
    q->noBtn()->click();
    return q->result();
  };
  mover.DoSort();
  if (!QTest::qWaitFor([&] { return !mover.IsRunning(); }, 600000)) return 2;
  return testUi().texts().isEmpty() ? 0 : 3;
}

// The application started anew, as the program's main starts it.
struct Started {
  App app;
  Started() {
    app.SetMainScreenAreaForTesting(QRect(0, 22, 1920, 1056));
    app.Event_Open();
    if (app.FrontTimer()) app.FrontTimer()->stop();
  }
  ThumbnailMover* Mover() { return app.Model()->Mover(); }
  bool WaitMover() {
    const bool ended = QTest::qWaitFor([&] { return !Mover()->IsRunning(); }, 600000);
    QCoreApplication::processEvents();
    return ended;
  }
};

// The start question (a sort cut short, or a move back that did not bring
// everything back).
bool IsStartQuestion(const QString& msg) {
  return msg.startsWith(W::ASK_CUT_SHORT().section(QLatin1Char('%'), 0, 0)) ||
         msg.startsWith(W::ASK_PARTLY_BACK().section(QLatin1Char('%'), 0, 0));
}

// Child: the start offers the move back of a sort that was cut short, and
// that move back is killed at FENNICK_KILL_AT. 10 when nothing was offered.
int StartKillChild() {
  std::unique_ptr<KillingFileOps> ops;  // outlives the application, whose mover works with it
  bool offered = false;
  testUi().choiceHandler = [&](const QString& msg) {
    if (!IsStartQuestion(msg)) return 0;
    offered = true;
    ops = std::make_unique<KillingFileOps>(qEnvironmentVariable("FENNICK_KILL_AT").toLong(), 0);
    TheApp::Model()->Mover()->SetFileOps(ops.get());
    return int(Seams::kBtnOk);
  };
  Started s;
  if (!offered) return 10;
  return s.WaitMover() ? 0 : 12;
}

// Child: a sort that ended is moved back with its button, and killed at FENNICK_KILL_AT.
int BackKillChild() {
  Started s;
  QPushButton* back = s.app.MainWindow()->theThumbsPane()->MoveBackButton();
  if (!back->isVisible()) return 11;
  KillingFileOps ops(qEnvironmentVariable("FENNICK_KILL_AT").toLong(), 0);
  s.Mover()->SetFileOps(&ops);
  QTest::mouseClick(back, Qt::LeftButton);
  return s.WaitMover() ? 0 : 12;
}

QByteArray JournalBytes(ThumbnailMover* mover) {
  QFile f(mover->JournalFile());
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Child: the photographer's way back after any of the kills. 0 when every
// step went as it should and the move back ended with every image back; 10
// when nothing was offered at all; other values name the step that failed.
int RecoverChild() {
  bool askedAtStart = false, askedLoad = false, askedSort = false;
  testUi().choiceHandler = [&](const QString& msg) {
    if (IsStartQuestion(msg)) {
      askedAtStart = true;
      return int(Seams::kBtnCancel);  // "Later"
    }
    if (msg.startsWith(W::ASK_FOLDER_INCOMPLETE().section(QLatin1Char('%'), 0, 0))) {
      askedLoad = true;
      return int(Seams::kBtnCancel);  // "Load anyway"
    }
    if (msg.startsWith(W::ASK_LEAVE_IN_HOT().section(QLatin1Char('%'), 0, 0))) {
      askedSort = true;
      return int(Seams::kBtnCancel);
    }
    return 0;
  };
  Started s;
  ThumbnailMover* mover = s.Mover();
  const bool pending = mover->Pending();
  const int out = mover->ImagesOut();
  if (pending && !askedAtStart) return 20;
  if (!pending && askedAtStart) return 21;

  // The same input folder loaded again: incomplete while a sort is out.
  Window1* main = s.app.MainWindow();
  testUi().folderAnswers.push_back(In());
  main->ActionHdl(Command::Open);
  if (!QTest::qWaitFor([&] { return !s.app.Model()->JobRunning(); }, 600000)) return 22;
  QCoreApplication::processEvents();
  if (pending != askedLoad) return 23;
  if (s.app.Model()->Records().Thumbs().empty() && QDir(In()).entryList(QDir::Files).size() > 0) return 24;

  // A new sort: asked before the way back would be given up; Cancel changes nothing.
  const QByteArray before = JournalBytes(mover);
  testUi().dialogHandler = [](QDialog*) { return int(QDialog::Rejected); };
  main->ActionHdl(Command::Sort);
  if (pending != askedSort) return 25;
  if (mover->IsRunning() || JournalBytes(mover) != before) return 26;

  if (out == 0) return 10;
  // Moved back through the menu item, which is there whatever the grid shows.
  s.app.Event_EnableMenuItems();
  QAction* item = nullptr;
  for (QAction* a : MainMenuBar::existing()->Menu(QStringLiteral("QrMenu"))->actions())
    if (a->objectName() == QLatin1String("MoveBackMItem")) item = a;
  if (!item || !item->isEnabled()) return 27;
  testUi().boxes.clear();
  item->trigger();
  if (!s.WaitMover()) return 28;
  const QStringList boxes = testUi().texts();
  if (boxes.size() != 1 || !boxes[0].startsWith(W::TXT_IMAGES_BACK().arg(QString())) ||
      boxes[0].contains(W::ERR_NOT_ALL_MOVED_BACK())) {
    std::fprintf(stderr, "%s\n", boxes.join('|').toUtf8().constData());
    return 29;
  }
  if (s.app.IsItemEnabled(QLatin1String(Cmd::movebackEVPBtn)) || s.app.IsItemEnabled(QLatin1String("MoveBackMItem")))
    return 30;
  return 0;
}

const bool kChildren = RegisterTestChild("sort-kill", &SortChild) && RegisterTestChild("sort-recover", &RecoverChild) &&
                       RegisterTestChild("start-kill", &StartKillChild) &&
                       RegisterTestChild("back-kill", &BackKillChild);

QByteArray Enc(const QString& s) { return QFile::encodeName(s); }

dev_t DeviceOf(const QString& path) {
  struct stat st {};
  return ::stat(Enc(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
}

// Every file below folder, as paths relative to it.
QStringList Files(const QString& folder) { return ImagingFixtures::FilesBelow(folder); }

// Where a run is killed.
enum class Kill { DuringSort, DuringMoveBack, DuringMoveBackAtStart };

class SortKill : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    ASSERT_TRUE(kChildren);
    ASSERT_TRUE(base.isValid());
    // Memory-backed folders where there are some: a kill loses nothing that
    // the page cache holds, and their syncs cost nothing, which keeps the
    // many sorts quick.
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

  // Runs kind of kill runs times with images images.
  void KillAndRecover(Kill kind, int runs, int images);

  QTemporaryDir base;
  std::unique_ptr<QTemporaryDir> shm;
  QString inRoot, hotRoot, configRoot, mounted;
};

void SortKill::KillAndRecover(Kill kind, int runs, int imageCount) {
  const unsigned seed = qEnvironmentVariableIsSet("FENNICK_KILL_SEED")
                            ? unsigned(qEnvironmentVariableIntValue("FENNICK_KILL_SEED"))
                            : std::random_device{}();
  SCOPED_TRACE("FENNICK_KILL_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  std::map<QString, QByteArray> images;
  for (int i = 0; i < imageCount; ++i) {
    const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    images[name] = ImagingFixtures::Jpeg(ImagingFixtures::Photo(16, 12, QString(), unsigned(i + 1)), 0, 50) +
                   name.toUtf8();
  }
  QStringList names;
  for (const auto& [n, b] : images) names << n;
  // A whole sort here takes some 2.1 steps an image and flushes the run of
  // records for each gallery (two for every 25 images); a move back some 2
  // steps an image.
  const long steps = long(imageCount) * 21 / 10 + 30;
  const long flushes = std::max(1, imageCount / 25 * 2);

  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const QString in = QDir(inRoot).filePath(QStringLiteral("in%1").arg(run));
    const QString hot = QDir(hotRoot).filePath(QStringLiteral("hot%1").arg(run));
    const QString config = QDir(configRoot).filePath(QStringLiteral("config%1").arg(run));
    ASSERT_TRUE(QDir().mkpath(in) && QDir().mkpath(hot) && QDir().mkpath(config));
    for (const auto& [n, b] : images) ASSERT_FALSE(ImagingFixtures::WriteFile(in, n, b).isEmpty());
    ASSERT_FALSE(ImagingFixtures::WriteFile(hot, QStringLiteral("earlier.txt"), "there before").isEmpty());
    const QString journal = QDir(config).filePath(QStringLiteral("Tessmark fennick.moveback"));
    const QList<QPair<QByteArray, QByteArray>> env = {{"XDG_CONFIG_HOME", Enc(config)}, {"FENNICK_KILL_IN", Enc(in)}};

    // The sort: killed at a chosen step (a file step, or the first move after
    // a run of records reached the disk), or by the parent once the journal
    // has grown past a chosen size; sorted to its end before a move back is killed.
    const bool sortToEnd = kind == Kill::DuringMoveBack;
    const bool byParent = !sortToEnd && run % 2 == 1;
    const bool afterRun = !sortToEnd && run % 4 == 2;
    const long killAt = sortToEnd || byParent || afterRun ? 0 : std::uniform_int_distribution<long>(1, steps)(rng);
    const long killAfterRun = afterRun ? std::uniform_int_distribution<long>(1, flushes)(rng) : 0;
    const qint64 journalBytes = std::uniform_int_distribution<qint64>(1, qint64(imageCount) * 150)(rng);
    const pid_t pid = StartTestChild("sort-kill", env + QList<QPair<QByteArray, QByteArray>>{
                                                            {"FENNICK_KILL_HOT", Enc(hot)},
                                                            {"FENNICK_KILL_AT", QByteArray::number(qint64(killAt))},
                                                            {"FENNICK_KILL_AFTER_RUN",
                                                             QByteArray::number(qint64(killAfterRun))}});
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

    // The move back killed: of a sort that ended (its button), or the one
    // the start offers for a sort that was cut short.
    if (kind != Kill::DuringSort) {
      const long backKillAt = std::uniform_int_distribution<long>(1, long(imageCount) * 2 + 10)(rng);
      const int killed = WaitTestChild(StartTestChild(
          kind == Kill::DuringMoveBack ? "back-kill" : "start-kill",
          env + QList<QPair<QByteArray, QByteArray>>{{"FENNICK_KILL_AT", QByteArray::number(qint64(backKillAt))}}));
      ASSERT_TRUE((WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) ||
                  (WIFEXITED(killed) && (WEXITSTATUS(killed) == 0 || WEXITSTATUS(killed) == 10)))
          << "move-back child ended with " << killed << ", kill at " << backKillAt;
    }

    const int recovered = WaitTestChild(StartTestChild("sort-recover", env));
    ASSERT_TRUE(WIFEXITED(recovered)) << recovered;
    // Nothing offered only when nothing was out.
    ASSERT_TRUE(WEXITSTATUS(recovered) == 0 || (WEXITSTATUS(recovered) == 10 && Files(in) == names))
        << "recovery ended with " << WEXITSTATUS(recovered) << ", kill at " << killAt << ", after run "
        << killAfterRun;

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

TEST_P(SortKill, ASortKilledAnywhereIsMovedBackWholeAfterALoadAndACancelledSort) {
  KillAndRecover(Kill::DuringSort, 20, 200);
}

TEST_P(SortKill, AMoveBackKilledAnywhereIsFinishedByTheNextStart) { KillAndRecover(Kill::DuringMoveBack, 10, 120); }

TEST_P(SortKill, TheMoveBackOfferedAtStartKilledAnywhereIsFinishedByTheNextStart) {
  KillAndRecover(Kill::DuringMoveBackAtStart, 10, 120);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SortKill, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Across" : "Same"); });

}  // namespace
