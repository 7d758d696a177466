// The way back after a sort is never thrown away: a move back that cannot
// bring an image home keeps it for the next try, says in words why, and
// leaves nothing of its own behind; one process at a time holds the way back.

#include "folder_conditions.h"
#include "sort_fixture.h"

#include "sorting/journalkey.h"
#include "support/test_child.h"

#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

namespace SortTests {
namespace {

namespace W = ThumbnailMoverWords;

QString Reason(int err) { return qt_error_string(err); }


// ---------------------------------------------------------------- a move back that fails

// What keeps the images out of the input folder, and the words that say so.
struct Blocker {
  const char* what;
  // Puts the condition on the input folder (already holding the images) before
  // the sort (onDisk) or after it; empty or a reason to skip.
  std::function<QString(TwoGalleries&, SmallDisk&)> before;
  std::function<QString(TwoGalleries&, SmallDisk&)> after;
  std::function<void(TwoGalleries&, SmallDisk&)> clear;
  std::function<QString(const QString& in)> words;
  // The headline of the two images that stay.
  std::function<QString(const QString& in)> headline;
  friend void PrintTo(const Blocker& b, std::ostream* os) { *os << b.what; }
};

class FailedMoveBack : public TwoGalleries, public ::testing::WithParamInterface<Blocker> {
protected:
  void TearDown() override {
    (void)SetImmutable(in, false);
    disk.Unmount();
  }
  SmallDisk disk;
};

const Blocker kBlockers[] = {
    {"an immutable input folder", nullptr,
     [](TwoGalleries& t, SmallDisk&) { return SetImmutable(t.InFolder(), true); },
     [](TwoGalleries& t, SmallDisk&) { ASSERT_TRUE(SetImmutable(t.InFolder(), false).isEmpty()); },
     [](const QString& in) { return W::STAYS_INPUT_NOT_WRITABLE().arg(in, Reason(EPERM)); },
     [](const QString& in) { return W::STAY_MANY().arg("2", W::WHY_INPUT_NOT_WRITABLE().arg(in, Reason(EPERM))); }},
    {"a read-only input folder",
     [](TwoGalleries& t, SmallDisk& d) { return d.Mount(t.InFolder(), 4 << 20); },
     [](TwoGalleries&, SmallDisk& d) { return d.SetReadOnly(true); },
     [](TwoGalleries&, SmallDisk& d) { ASSERT_TRUE(d.SetReadOnly(false).isEmpty()); },
     [](const QString& in) { return W::STAYS_INPUT_NOT_WRITABLE().arg(in, Reason(EROFS)); },
     [](const QString& in) { return W::STAY_MANY().arg("2", W::WHY_INPUT_NOT_WRITABLE().arg(in, Reason(EROFS))); }},
    {"a full disk under the input folder",
     [](TwoGalleries& t, SmallDisk& d) { return d.Mount(t.InFolder(), 1 << 20); },
     [](TwoGalleries& t, SmallDisk& d) { return d.Fill(QStringLiteral(".filler")) ? QString() : QStringLiteral("fill"); },
     [](TwoGalleries& t, SmallDisk&) { ASSERT_TRUE(QFile::remove(QDir(t.InFolder()).filePath(".filler"))); },
     [](const QString& in) { return W::STAYS_INPUT_FULL().arg(in); },
     [](const QString& in) { return W::STAY_MANY().arg("2", W::WHY_INPUT_FULL().arg(in)); }},
};

TEST_P(FailedMoveBack, KeepsEveryImageOutForTheNextTryWhichBringsThemHome) {
  const Blocker& b = GetParam();
  if (b.before) {
    if (const QString why = b.before(*this, disk); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  }
  Shoot();
  if (const QString why = b.after(*this, disk); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  MoveBack();
  // Every file stays, each said in words, and how many images are still out.
  const QString words = b.words(in);
  EXPECT_EQ(testUi().texts(), Stayed(0, {b.headline(in)}, {Said(Hot("A/x.jpg"), words), Said(Hot("A/y.jpg"), words),
                                         Said(Hot("B/x.jpg"), words), Said(Hot("B/y.jpg"), words)},
                                     2));
  EXPECT_EQ(Tree(hot), (QStringList{"A/x.jpg", "A/y.jpg", "B/x.jpg", "B/y.jpg"}));
  // The way back stays, on the disk too: the button and the menu item with it.
  EXPECT_TRUE(QFile::exists(mover.JournalFile()));
  EXPECT_EQ(mover.ImagesOut(), 2);
  EXPECT_EQ(mover.PendingEntries(), 4);
  EXPECT_TRUE(mover.Pending());
  EXPECT_EQ(mover.notes, MoveBackNotes(true));
  // The grid hears of each image that it is still out.
  EXPECT_EQ(mover.LastMoveBack().out, (QSet<QByteArray>{"x.jpg", "y.jpg"}));
  EXPECT_TRUE(mover.LastMoveBack().back.isEmpty());
  {
    // A new run of the program finds the same way back.
    MoveJournal onDisk;
    ASSERT_EQ(onDisk.Load(mover.JournalFile()).outcome, MoveJournal::LoadResult::Read);
    EXPECT_EQ(onDisk.Entries().size(), 4u);
    EXPECT_EQ(onDisk.GetState(), MoveJournal::State::PartlyBack);
  }

  // The cause cleared, the same button brings everything home.
  b.clear(*this, disk);
  testUi().clear();
  mover.notes.clear();
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(2));
  original.erase(QStringLiteral("A.jpg"));  // the cards never left; compare the images only
  original.erase(QStringLiteral("B.jpg"));
  for (const auto& [n, bytes] : original) EXPECT_EQ(ReadAll(QDir(in).filePath(n)), bytes) << n.toStdString();
  EXPECT_TRUE(Tree(hot).isEmpty());
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
  EXPECT_EQ(mover.notes, MoveBackNotes(false));
  EXPECT_EQ(mover.LastMoveBack().back, (QSet<QByteArray>{"x.jpg", "y.jpg"}));
  EXPECT_TRUE(mover.LastMoveBack().out.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedMoveBack, ::testing::ValuesIn(kBlockers),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------- what became of each file, in words

TEST_F(TwoGalleries, AChangedCopyIsSaidAndTheImageComesBackFromItsOtherFile) {
  Shoot();
  // The hot folder's program rewrote the moved x; its copy in B is untouched.
  ASSERT_FALSE(ImagingFixtures::WriteFile(hot, QStringLiteral("A/x.jpg"), "retouched by the hot folder's program").isEmpty());
  MoveBack();
  EXPECT_EQ(testUi().texts(),
            Stayed(2, {W::BACK_ONE().arg(W::WHY_CHANGED_COPY())},
                   {Said(QDir(in).filePath("x.jpg"), W::BACK_CHANGED_COPY().arg(Hot("A/x.jpg")))}));
  EXPECT_EQ(ReadAll(QDir(in).filePath("x.jpg")), original["x.jpg"]);
  EXPECT_EQ(ReadAll(QDir(in).filePath("y.jpg")), original["y.jpg"]);
  EXPECT_EQ(Tree(hot), QStringList{"A/x.jpg"});
  // The image whose copy was changed came home all the same.
  EXPECT_EQ(mover.LastMoveBack().back, (QSet<QByteArray>{"x.jpg", "y.jpg"}));
  EXPECT_TRUE(mover.LastMoveBack().out.isEmpty());
  // Every image is back: nothing is left to move back.
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
  EXPECT_EQ(mover.notes, MoveBackNotes(false));
}

TEST_F(TwoGalleries, AFileChangedInItsOnlyPlaceIsNeverMovedNorTakenForTheImage) {
  Add(QStringLiteral("K.jpg"), QStringLiteral("K"));
  Add(QStringLiteral("z.jpg"));
  Sort(false);
  testUi().clear();
  ASSERT_FALSE(ImagingFixtures::WriteFile(hot, QStringLiteral("K/z.jpg"), "another picture under its name").isEmpty());
  MoveBack();
  // Said where and why, with the offer to leave it there (unanswered: kept).
  EXPECT_EQ(testUi().texts(), Stayed(0, {W::CHANGED_ONE().arg(hot) + DEOL() + W::LEAVE_CHANGED_ONE()},
                                     {Said(Hot("K/z.jpg"), W::STAYS_CHANGED())}));
  EXPECT_EQ(ReadAll(Hot("K/z.jpg")), "another picture under its name");
  EXPECT_FALSE(QFile::exists(QDir(in).filePath("z.jpg")));
  // It stays the photographer's to decide: the way back is kept.
  EXPECT_TRUE(mover.Pending());
}

// ---------------------------------------------------------------- a move by link where no no-replace rename exists

// A file system without the no-replace rename: a move links the new name and
// then removes the old one, which can fail.
class LinkingFileOps : public FaultyFileOps {
public:
  std::atomic<bool> unlinkFails{false};

protected:
  int RenameNoReplaceCall(int, const char*, int, const char*) override { return EINVAL; }
  int UnlinkCall(int dirFd, const char* name) override {
    if (unlinkFails) return EPERM;
    return FaultyFileOps::UnlinkCall(dirFd, name);
  }
};

TEST_F(SortTest, AMoveWhoseOldNameCannotGoIsACopyInTheJournalAndComesBackWhole) {
  LinkingFileOps linking;
  mover.SetFileOps(&linking);
  Add(QStringLiteral("card.jpg"), QStringLiteral("K"));
  Add(QStringLiteral("a.jpg"));
  Add(QStringLiteral("b.jpg"));
  linking.unlinkFails = true;
  Sort(false);
  linking.unlinkFails = false;
  // The image is in both places, and the message says so.
  EXPECT_EQ(testUi().texts(),
            QStringList{W::ERR_CANT_MOVE_IMAGE() + DEOL() + " (copied only, 1, " + hot + "/K/a.jpg)"});
  EXPECT_EQ(Tree(hot), QStringList{"K/a.jpg"});
  EXPECT_EQ(Tree(in), (QStringList{"a.jpg", "b.jpg", "card.jpg"}));
  const auto journal = mover.Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].kind, JournalEntry::Copied);
  // Nothing of the sort stays in the hot folder after the move back.
  testUi().clear();
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(1));
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
  EXPECT_TRUE(QDir(hot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  mover.SetFileOps(&ops);
}

// ---------------------------------------------------------------- left behind

TEST_F(TwoGalleries, ACopyCutShortLeavesNoTemporaryFileAndNoFolder) {
  Shoot();
  // A copy cut short where the file system has no unnamed temporary files.
  const QString ours = ".fennick-" + QString::fromLatin1(JournalKey::CopyTag()) + "-3fa9c2d1e07b5a64.part";
  ASSERT_FALSE(ImagingFixtures::WriteFile(hot, "B/" + ours, "half a picture").isEmpty());
  // A hidden file of someone else's stays, and with it its folder: also the
  // copy under way of another station that sorts into the same folder.
  ASSERT_FALSE(ImagingFixtures::WriteFile(hot, QStringLiteral("A/.fennick-notes.part"), "not ours").isEmpty());
  ASSERT_FALSE(ImagingFixtures::WriteFile(hot, QStringLiteral("A/.fennick-3fa9c2d1e07b5a64.part"), "theirs").isEmpty());
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(2));
  EXPECT_EQ(QDir(hot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"A"});
  EXPECT_EQ(QDir(Hot("A")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{".fennick-3fa9c2d1e07b5a64.part", ".fennick-notes.part"}));
}

TEST_F(TwoGalleries, AJournalThatCannotBeRemovedIsSaidOnceAndNotOfferedAgain) {
  Shoot();
  const QString config = QFileInfo(mover.JournalFile()).path();
  mover.ReleaseJournal();  // the lock file is made before the folder turns read-only
  Joined<RecordingMover> run;
  std::vector<ThumbnailPtr> none;
  run.Init(SortRecordsFrom(&none), QByteArray());
  ASSERT_TRUE(run.LoadJournal());
  if (const QString why = SetImmutable(config, true); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  run.StartMove(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !run.IsRunning(); }, 60000));
  const QStringList boxes = testUi().texts();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[0], AllBack(2).first());
  EXPECT_TRUE(boxes[1].startsWith(W::ERR_JOURNAL_NOT_REMOVED())) << boxes[1].toStdString();
  EXPECT_TRUE(boxes[1].contains(mover.JournalFile())) << boxes[1].toStdString();
  run.ReleaseJournal();
  // The next start finds everything back: nothing is offered, nothing said.
  testUi().clear();
  Joined<RecordingMover> next;
  next.Init(SortRecordsFrom(&none), QByteArray());
  EXPECT_FALSE(next.LoadJournal());
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  EXPECT_TRUE(next.notes.isEmpty());
  ASSERT_TRUE(SetImmutable(config, false).isEmpty());
  EXPECT_TRUE(QFile::exists(mover.JournalFile()));
}

// ---------------------------------------------------------------- one process at a time

TEST_F(TwoGalleries, ASecondHolderIsToldAndChangesNothing) {
  Shoot();
  const QByteArray journal = ReadAll(mover.JournalFile());
  // A second running program on the same configuration folder.
  Joined<RecordingMover> second;
  second.SetFileOps(&ops);
  std::vector<ThumbnailPtr> others;
  second.Init(SortRecordsFrom(&others), QFile::encodeName(in));
  second.SetQrTooQuestion(&MoveQWin::Ask);
  // At its start it offers nothing and says nothing: the sort is the first one's.
  EXPECT_FALSE(second.LoadJournal());
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  // Sorting and moving back there are refused with one message, and change nothing.
  const QString busy = W::ERR_JOURNAL_BUSY() + DEOL() + " (" + mover.JournalFile() + ")";
  others.push_back(GridMakeThumb(QString(), QStringLiteral("A.jpg")));
  testUi().folderAnswers.push_back(hot);
  second.DoSort();
  EXPECT_EQ(testUi().texts(), QStringList{busy});
  EXPECT_EQ(testUi().folderRequests.size(), 0u);
  testUi().clear();
  second.StartMove(true);
  EXPECT_FALSE(second.IsRunning());
  EXPECT_EQ(testUi().texts(), QStringList{busy});
  EXPECT_EQ(ReadAll(mover.JournalFile()), journal);
  EXPECT_EQ(Tree(hot), (QStringList{"A/x.jpg", "A/y.jpg", "B/x.jpg", "B/y.jpg"}));
  // Once the first lets go (at its end), the second takes the way back over.
  mover.ReleaseJournal();
  testUi().clear();
  EXPECT_TRUE(second.LoadJournal());
  second.StartMove(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !second.IsRunning(); }, 60000));
  EXPECT_EQ(testUi().texts(), AllBack(2));
  EXPECT_TRUE(Tree(hot).isEmpty());
}

// Child: holds the journal lock of its configuration folder until it is killed.
int HoldLockChild() {
  JournalLock lock;
  if (lock.Acquire(MoveJournal::DefaultFile()) != JournalLock::Held) return 2;
  QFile ready(MoveJournal::DefaultFile() + QStringLiteral(".held"));
  if (!ready.open(QIODevice::WriteOnly)) return 3;
  ready.close();
  for (;;) ::pause();
}

const bool kHolder = RegisterTestChild("journal-lock-holder", &HoldLockChild);

TEST(JournalLockTest, AnotherProcessHoldsItUntilItEndsHoweverItEnds) {
  ASSERT_TRUE(kHolder);
  const QString journal = MoveJournal::DefaultFile();
  QFile::remove(journal + QStringLiteral(".held"));
  const pid_t pid = StartTestChild("journal-lock-holder", {});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(journal + QStringLiteral(".held")); }, 30000));
  JournalLock mine;
  EXPECT_EQ(mine.Acquire(journal), JournalLock::Busy);
  // A crash lets go of it.
  ::kill(pid, SIGKILL);
  (void)WaitTestChild(pid);
  EXPECT_EQ(mine.Acquire(journal), JournalLock::Held);
  QFile::remove(journal + QStringLiteral(".held"));
}

}  // namespace
}  // namespace SortTests
