// Two running programs on one configuration folder: only one holds the
// journal, and only while it sorts, moves back, or offers a sort to move
// back; the other says so at its start instead of hiding the way back.

#include "sort_fixture.h"

namespace W = ThumbnailMoverWords;

#include "grid/thumbnailhdl.h"
#include "support/test_child.h"

#include <csignal>
#include <sys/wait.h>

namespace SortTests {
namespace {

// Child: a start of the program; exits 0 when it takes up the journal with
// images to move back, 1 when another running one holds it, 2 otherwise.
int StartChild() {
  Joined<ThumbnailMover> m;
  if (m.LoadJournal()) return 0;
  return m.JournalHeldElsewhere() ? 1 : 2;
}
const bool kStart = RegisterTestChild("start-and-take-journal", &StartChild);

int StartAnother() {
  const pid_t pid = StartTestChild("start-and-take-journal", {});
  if (pid <= 0) return -1;
  const int status = WaitTestChild(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TwoCopies : public SortTest {
protected:
  // A sort whose images are in the hot folder, its program ended.
  void SortAndQuit() {
    Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
    Add(QStringLiteral("x.jpg"));
    Sort(false);
    ASSERT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
    ASSERT_EQ(Tree(hot), QStringList{"A/x.jpg"});
    mover.ReleaseJournal();  // as the program ends
    testUi().clear();
  }
};

TEST_F(TwoCopies, ASortThatStopsBeforeItsJobLetsTheJournalGoAtOnce) {
  ASSERT_TRUE(kStart);
  SortAndQuit();
  // Another running copy opens Sort and stops at the folder chooser, or at a
  // name no folder can have.
  enum class Stop { Chooser, Refused };
  for (Stop stop : {Stop::Chooser, Stop::Refused}) {
    SCOPED_TRACE(int(stop));
    Joined<RecordingMover> second;
    second.SetFileOps(&ops);
    std::vector<ThumbnailPtr> records{GridMakeThumb(stop == Stop::Refused ? QStringLiteral("..") : QStringLiteral("B"),
                                                    QStringLiteral("A.jpg"))};
    second.Init(SortRecordsFrom(&records), QFile::encodeName(in));
    if (stop == Stop::Refused) testUi().folderAnswers.push_back(hot);
    second.DoSort();
    EXPECT_FALSE(second.IsRunning());
    // A start of the first one now finds the sort and offers its move back.
    EXPECT_EQ(StartAnother(), 0);
    testUi().clear();
  }
  // So does this process's own next look.
  EXPECT_TRUE(mover.LoadJournal());
}

TEST_F(TwoCopies, AProcessThatOffersItsSortKeepsTheJournal) {
  ASSERT_TRUE(kStart);
  Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
  Add(QStringLiteral("x.jpg"));
  Sort(false);
  // Its sort is offered to move back; a sort cancelled at the chooser keeps it.
  mover.DoSort();
  EXPECT_EQ(StartAnother(), 1);
  MoveBack();
  ExpectInputRestored();
  // All back: nothing to hold any more.
  EXPECT_EQ(StartAnother(), 2);
}

TEST_F(TwoCopies, AStartThatFindsTheJournalHeldSaysSoOnceNamingIt) {
  SortAndQuit();
  const QString journal = mover.JournalFile();
  QFile::remove(journal + QStringLiteral(".held"));
  const pid_t pid = StartTestChild("journal-lock-holder", {});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(journal + QStringLiteral(".held")); }, 30000));
  GridRig rig;
  EXPECT_FALSE(rig.hdl->OfferMoveBack());
  EXPECT_EQ(testUi().texts(), QStringList{W::NOTE_JOURNAL_HELD().arg(journal)});
  EXPECT_EQ(testUi().boxes.size(), 1u);
  ::kill(pid, SIGKILL);
  (void)WaitTestChild(pid);
  QFile::remove(journal + QStringLiteral(".held"));
  // Once the other has gone, the next start offers the way back.
  testUi().clear();
  GridRig next;
  EXPECT_TRUE(next.hdl->OfferMoveBack());
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
}

}  // namespace
}  // namespace SortTests
