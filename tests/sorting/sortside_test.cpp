// The sorter decides and its window side presents: handed a side of its own,
// a sort and a move back ask and tell that side only (no box, no chooser of
// the seams), and what they came to arrives as facts.

#include "sorting/sort_fixture.h"

#include "base/generalwords.h"
#include "sorting/sortside.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace SortTests {
namespace {

// Answers as set and keeps everything it is asked and told.
class RecordingSide : public SortSide {
public:
  QString hotfolder;         // the chooser's answer; empty: cancelled
  // Both answers default to no, so a test that meets one of these questions without setting its
  // answer sees the new sort refused instead of going ahead.
  bool leavePending = false;
  bool giveUpSorted = false;
  QStringList asked;         // the questions, by name, in order
  // The facts arrive by reference, so copies are kept for the test to read after the call has
  // returned.
  std::vector<PendingSortFacts> pending;
  std::vector<SortedStillThereFacts> sortedThere;
  QStringList told;
  std::vector<SortOutcome> sorted;
  std::vector<MoveBackReport> movedBack;
  int busy = 0;

  QString ChooseHotfolder(const QString&, const QString&) override {
    asked << QStringLiteral("hot folder");
    return hotfolder;
  }
  bool LeavePendingAndSort(const PendingSortFacts& f) override {
    asked << QStringLiteral("leave pending");
    pending.push_back(f);
    return leavePending;
  }
  bool GiveUpSortedAndSort(const SortedStillThereFacts& f) override {
    asked << QStringLiteral("give up sorted");
    sortedThere.push_back(f);
    return giveUpSorted;
  }
  // This question and the two after it have a fixed no and drop their facts; only the name lands
  // in asked, so a comparison of asked as a whole also shows up a question that should not have
  // come.
  bool TakeOverJournal(const UnsignedJournalFacts&) override {
    asked << QStringLiteral("take over");
    return false;
  }
  bool MoveBackHere(const QByteArray&) override {
    asked << QStringLiteral("move back here");
    return false;
  }
  bool LeaveChanged(const BackSummary&, int) override {
    asked << QStringLiteral("leave changed");
    return false;
  }
  void Busy() override { ++busy; }
  void Tell(const QString& text, bool) override { told << text; }
  void Sorted(const SortOutcome& o) override { sorted.push_back(o); }
  void MovedBack(const MoveBackReport& r) override { movedBack.push_back(r); }
};

// Runs the base fixture's mover with a RecordingSide in place of the seams. The question about
// moving the cards too is not among the side's: the base fixture goes on answering it with no, so
// cards stay in the input folder and only images reach the hot folder.
class SortSideTest : public SortTest {
protected:
  void SetUp() override {
    SortTest::SetUp();
    mover.SetSide(&side);
    // hot gets its path in SortTest::SetUp; copied before that it would be empty, which the side's
    // chooser returns as cancelled.
    side.hotfolder = hot;
  }
  // side belongs to the derived class and is destroyed before mover, a member of the base, so the
  // pointer is taken away while side still lives.
  void TearDown() override { mover.SetSide(nullptr); }
  // The seams saw nothing: no box, no question, no chooser, no beep.
  void ExpectNoSeamAsked() const {
    EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
    EXPECT_TRUE(testUi().folderRequests.empty());
    EXPECT_TRUE(testUi().choiceButtons.empty());
    EXPECT_EQ(testUi().beeps, 0);
  }
  // A card A with x, an unread card u with y (both stay), a card B with z.
  void ShootWithAnUnreadCard() {
    Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
    Add(QStringLiteral("x.jpg"));
    Add(QStringLiteral("u.jpg"));
    Add(QStringLiteral("y.jpg"));
    Add(QStringLiteral("B.jpg"), QStringLiteral("B"));
    Add(QStringLiteral("z.jpg"));
    // This second Init replaces the record source of SortTest::SetUp. The source builds the
    // records from thumbs anew on each call, so the flag has to be set inside it.
    mover.Init(
        [this] {
          std::vector<SortRecord> r = SortRecordsFrom(&thumbs)();
          // Index 2 is u.jpg, the third file added. It was added without a code, so this flag
          // alone makes it a card that could not be read; the Add calls above must keep their
          // order.
          r[2].cardUnread = true;
          return r;
        },
        QFile::encodeName(in));
  }
  void SortThroughSide() {
    // DoSort only starts the job and returns Started. The result comes later through side.Sorted,
    // so side.sorted may be read only after WaitIdle.
    const SortOutcome started = mover.DoSort();
    EXPECT_EQ(started.end, SortOutcome::Started);
    WaitIdle();
  }
  RecordingSide side;
};

TEST_F(SortSideTest, ASortIsHandedItsHotFolderAndReturnsWhatWentAndWhatStayedWhy) {
  ShootWithAnUnreadCard();
  SortThroughSide();
  EXPECT_EQ(side.asked, QStringList{"hot folder"});
  ASSERT_EQ(side.sorted.size(), 1u);
  const SortOutcome& o = side.sorted[0];
  EXPECT_EQ(o.end, SortOutcome::Done);
  EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
  EXPECT_EQ(o.input, QFile::encodeName(in));
  EXPECT_EQ(o.hot, QFile::encodeName(hot));
  EXPECT_EQ(o.moved, 2);
  EXPECT_EQ(o.copied, 0);
  // The unread card counts along with its image: u and y make 2, while unreadCards counts u alone.
  // The cards A and B stay as well but appear in none of the counts.
  EXPECT_EQ(o.stayUnread, 2);
  EXPECT_EQ(o.unreadCards, 1);
  EXPECT_EQ(o.stayAway + o.stayUnreadable, 0);
  EXPECT_EQ(Tree(hot), (QStringList{"A/x.jpg", "B/z.jpg"}));
  ExpectNoSeamAsked();
  EXPECT_TRUE(side.told.isEmpty()) << side.told.join('|').toStdString();
}

TEST_F(SortSideTest, TwoCardsInARowMakeCopiesAndTheOutcomeCountsThem) {
  Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
  Add(QStringLiteral("B.jpg"), QStringLiteral("B"));
  Add(QStringLiteral("x.jpg"));
  SortThroughSide();
  ASSERT_EQ(side.sorted.size(), 1u);
  EXPECT_EQ(side.sorted[0].end, SortOutcome::Done);
  // One image under two cards gives two files: x is moved into one gallery and copied into the
  // other, so moved and copied are 1 each.
  EXPECT_EQ(side.sorted[0].moved, 1);
  EXPECT_EQ(side.sorted[0].copied, 1);
  EXPECT_EQ(side.sorted[0].Stayed(), 0);
  ExpectNoSeamAsked();
}

TEST_F(SortSideTest, AChooserLeftWithoutAFolderSortsNothingAndHasNothingToSay) {
  ShootWithAnUnreadCard();
  side.hotfolder.clear();
  const SortOutcome o = mover.DoSort();
  EXPECT_EQ(o.end, SortOutcome::NotStarted);
  EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
  EXPECT_FALSE(mover.IsRunning());
  // A cancelled chooser is reported by the return value alone; Sorted is not called when there is
  // no error to tell.
  EXPECT_TRUE(side.sorted.empty());
  EXPECT_TRUE(Tree(hot).isEmpty());
  ExpectNoSeamAsked();
}

TEST_F(SortSideTest, AFolderThatCannotBeWrittenStopsTheSortWithItsReasonAsTheOutcome) {
  ShootWithAnUnreadCard();
  ops.Add(FaultyFileOps::kAccess, QFile::encodeName(hot), EACCES);
  const SortOutcome o = mover.DoSort();
  ops.Clear();
  EXPECT_EQ(o.end, SortOutcome::NotStarted);
  EXPECT_TRUE(o.error.startsWith(GeneralWords::ERR_DIR_NOT_READABLE())) << o.error.toStdString();
  // Unlike a cancelled chooser, a refusal with a reason reaches the side too, with the same error
  // that DoSort returns.
  ASSERT_EQ(side.sorted.size(), 1u);
  EXPECT_EQ(side.sorted[0].error, o.error);
  EXPECT_TRUE(Tree(hot).isEmpty());
  ExpectNoSeamAsked();
}

TEST_F(SortSideTest, AFailedSortReturnsItsErrorAndWhatWentBeforeIt) {
  Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
  Add(QStringLiteral("x.jpg"));
  Add(QStringLiteral("y.jpg"));
  // x comes before y in the records, so it is already in A when the rename of y fails; that is the
  // 1 in moved below.
  ops.Add(FaultyFileOps::kRename, "y.jpg", EIO);
  SortThroughSide();
  ops.Clear();
  ASSERT_EQ(side.sorted.size(), 1u);
  const SortOutcome& o = side.sorted[0];
  EXPECT_EQ(o.end, SortOutcome::Failed);
  EXPECT_TRUE(o.error.startsWith(ThumbnailMoverWords::ERR_CANT_MOVE_IMAGE())) << o.error.toStdString();
  EXPECT_EQ(o.moved, 1);
  ExpectNoSeamAsked();
}

TEST_F(SortSideTest, AMoveBackTellsItsSummaryToTheSideAsFacts) {
  ShootWithAnUnreadCard();
  SortThroughSide();
  MoveBack();
  ASSERT_EQ(side.movedBack.size(), 1u);
  const MoveBackReport& r = side.movedBack[0];
  EXPECT_FALSE(r.stopped);
  EXPECT_FALSE(r.asked);
  EXPECT_TRUE(r.notRemoved.isEmpty());
  // Only x and z went out, so 2 come back; u and y never left the input folder.
  // ExpectInputRestored then checks all six files by name and bytes.
  EXPECT_EQ(r.summary.back, 2);
  EXPECT_EQ(r.summary.out, 0);
  EXPECT_TRUE(r.summary.lines.isEmpty());
  EXPECT_EQ(r.summary.input, QFile::encodeName(in));
  ExpectInputRestored();
  ExpectNoSeamAsked();
}

TEST_F(SortSideTest, ANewSortAsksTheSideAboutAPendingSortWithItsFactsAndStopsOnItsNo) {
  Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
  Add(QStringLiteral("x.jpg"));
  Add(QStringLiteral("y.jpg"));
  ops.Add(FaultyFileOps::kRename, "y.jpg", EIO);  // cut short: x is out, the sort pending
  SortThroughSide();
  ops.Clear();
  ASSERT_TRUE(mover.Pending());
  // The first sort has left its own question and outcome here; cleared, the lists show the second
  // DoSort alone.
  side.asked.clear();
  side.sorted.clear();
  const SortOutcome o = mover.DoSort();
  EXPECT_EQ(o.end, SortOutcome::NotStarted);
  // The hot folder is missing from the list: the pending sort is asked about first, and a no ends
  // the command before the chooser.
  EXPECT_EQ(side.asked, QStringList{"leave pending"});
  ASSERT_EQ(side.pending.size(), 1u);
  EXPECT_EQ(side.pending[0].imagesOut, 1);
  EXPECT_EQ(side.pending[0].hot, QFile::encodeName(hot));
  EXPECT_EQ(side.pending[0].input, QFile::encodeName(in));
  EXPECT_EQ(side.pending[0].started, mover.JournalStartedText());
  EXPECT_TRUE(side.sorted.empty());
  EXPECT_EQ(Tree(hot), QStringList{"A/x.jpg"});
  ExpectNoSeamAsked();
}

TEST_F(SortSideTest, ACommandWhileAJobRunsIsToldAsBusy) {
  Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
  Add(QStringLiteral("x.jpg"));
  ASSERT_EQ(mover.DoSort().end, SortOutcome::Started);
  // The job ends on the event loop: until then it runs.
  ASSERT_TRUE(mover.IsRunning());
  // No events are processed since the first DoSort, so its job is still running for both this
  // command and the move back after it. Each is turned away with one Busy call, which makes the 2
  // below, and the running sort still ends as Done.
  EXPECT_EQ(mover.DoSort().end, SortOutcome::NotStarted);
  mover.StartMove(true);
  WaitIdle();
  EXPECT_EQ(side.busy, 2);
  ASSERT_EQ(side.sorted.size(), 1u);
  EXPECT_EQ(side.sorted[0].end, SortOutcome::Done);
  ExpectNoSeamAsked();
}

// Each exception a step of the sort or the move back catches is logged with
// its cause; the photographer's message stays as it was.
TEST_F(SortSideTest, AnExceptionCaughtInASortOrMoveBackIsLoggedWithItsCause) {
  SetLoggingEnabled(true);
  Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
  Add(QStringLiteral("x.jpg"));
  Add(QStringLiteral("y.jpg"));
  // A gallery folder there already: the plan looks at the places in it.
  ASSERT_TRUE(QDir(hot).mkpath(QStringLiteral("A")));
  // This one fault strikes twice: in the plan, which logs it and goes on, and again in the check
  // before y is moved, which ends the sort with an error. x has gone out by then.
  ops.AddThrow(FaultyFileOps::kLstat, "A/y.jpg");
  SortThroughSide();
  ops.Clear();
  // A line counts when it begins with the step, names the file and ends with the text of the
  // exception.
  const auto logged = [](const QString& what, const QString& path) {
    for (const QString& l : testLog().lines)
      if (l.startsWith(what) && l.contains(path) && l.endsWith(QStringLiteral("injected"))) return true;
    return false;
  };
  EXPECT_TRUE(logged("Sort plan: a place could not be looked at", "A/y.jpg")) << testLog().lines.join('\n').toStdString();
  EXPECT_TRUE(logged("Sort: a file could not be checked", "A/y.jpg")) << testLog().lines.join('\n').toStdString();
  ASSERT_EQ(side.sorted.size(), 1u);
  // The whole message is compared: it names the file and says there was an exception, but the
  // cause, "injected", stands only in the log.
  EXPECT_EQ(side.sorted[0].error, ThumbnailMoverWords::ERR_CANT_MOVE_IMAGE() + DEOL() + " (exception, " +
                                      QDir(hot).filePath("A/y.jpg") + ")");
  // x is the one image the failed sort took out, so the move back has to rename it and meets this
  // throw.
  ops.AddThrow(FaultyFileOps::kRename, "A/x.jpg");
  MoveBack();
  ops.Clear();
  EXPECT_TRUE(logged("Move back: a file could not be moved back", "A/x.jpg")) << testLog().lines.join('\n').toStdString();
  SetLoggingEnabled(false);
}

}  // namespace
}  // namespace SortTests
