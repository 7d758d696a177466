/*
 * Two tests check when a mover reads the records it sorts and what cancelling does to a job under
 * way. The first adds to the grid after Init and expects the reader given to the mover to show the
 * addition. The second lets GatedMover hold a job in its first item, cancels it there, then opens
 * the gate and runs another job to its end on the same mover.
 */
#include "sorting/thumbnailmover.h"

#include "support/grid_fixtures.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A mover whose items wait until released, to cancel one under way.
class GatedMover : public ThumbnailMover {
public:
  std::atomic<bool> open{false};
  std::atomic<int> started{0};
  int errors = 0, cancels = 0, successes = 0;
  using ThumbnailMover::StartBareJob;
  bool MoveCopy(int) override {
    ++started;
    while (!open.load() && !CancelRequested()) QThread::msleep(1);
    // True even when the wait ended by a cancel, so the job has to notice the cancel itself and
    // cannot learn of it from a failed item.
    return true;
  }
  void MoveError() override { ++errors; }
  void MoveCancel() override { ++cancels; }
  void MoveSuccsess() override { ++successes; }
};

TEST(Mover, ReadsTheModelsRecordsWhenItSortsNotWhenItIsSetUp) {
  GridRig rig;
  rig.Add({"A", ""});
  Joined<ThumbnailMover> m;
  const auto records = SortRecordsFrom(&rig.hdl->Records().Thumbs());
  m.Init(records, "/in");
  rig.Add({"CODE"});
  const std::vector<SortRecord> now = records();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0].code, QStringLiteral("A"));
  EXPECT_EQ(now[2].code, QStringLiteral("CODE"));
  EXPECT_EQ(m.InputFolderItem(), "/in");
  m.CancelCreation();  // no job: nothing happens
}

TEST(Mover, CancelStopsTheJobOnceAndIsHarmlessAfterwards) {
  Joined<GatedMover> m;
  m.StartBareJob(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.started.load() == 1; }, 20000));
  m.CancelCreation();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m.IsRunning(); }, 20000));
  EXPECT_EQ(m.cancels, 1);
  EXPECT_EQ(m.successes + m.errors, 0);
  m.CancelCreation();
  EXPECT_EQ(m.cancels, 1);

  m.open = true;
  m.StartBareJob(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m.IsRunning(); }, 20000));
  EXPECT_EQ(m.successes, 1);
}

}  // namespace
