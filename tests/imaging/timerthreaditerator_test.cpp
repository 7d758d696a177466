// The job runner: progress, order, stop on error, cancel at its edges,
// refused second start and a restart from the end handler.

#include "imaging/timerthreaditerator.h"

#include "support/recording_seams.h"

#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct End {
  bool error;
  bool cancelled;
  bool operator==(const End& o) const { return error == o.error && cancelled == o.cancelled; }
};

class ScriptedJob : public TimerThreadIterator {
public:
  // Runs on the worker; default: success.
  std::function<bool(int)> work;
  // Runs on the event loop inside EndProcessing.
  std::function<void(ScriptedJob&, End)> onEnd;

  std::vector<End> ends;
  std::vector<int> done;  // ItemDone, event loop
  std::atomic<int> running{0};
  std::atomic<int> maxRunning{0};

  ~ScriptedJob() override { CancelAndWait(); }

  std::vector<int> started() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mStarted_;
  }
  bool Process(int index) override {
    int now = ++running;
    int seen = maxRunning.load();
    while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
    }
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStarted_.push_back(index);
    }
    struct Leave {
      std::atomic<int>& r;
      ~Leave() { --r; }
    } leave{running};
    return work ? work(index) : true;
  }
  void EndProcessing(bool error, bool cancelled) override {
    ends.push_back({error, cancelled});
    if (onEnd) onEnd(*this, {error, cancelled});
  }
  bool waitForEnds(size_t n) {
    return QTest::qWaitFor([&] { return ends.size() >= n; }, 20000);
  }

protected:
  void ItemDone(int index) override { done.push_back(index); }

private:
  std::mutex mMutex;
  std::vector<int> mStarted_;
};


struct BarLog {
  QProgressBar bar;
  std::vector<int> values;
  BarLog() {
    QObject::connect(&bar, &QProgressBar::valueChanged, [this](int v) { values.push_back(v); });
  }
};

}  // namespace

TEST(TimerThreadIterator, ProgressSharesAndOrderForWholeJobs) {
  struct Case {
    int count;
    std::vector<int> bar;
  };
  for (const Case& c : {Case{4, {0, 25, 50, 75, 100}}, Case{3, {0, 33, 66, 100}},
                        Case{5, {0, 20, 40, 60, 80, 100}}}) {
    SCOPED_TRACE(c.count);
    BarLog log;
    ScriptedJob job;
    job.StartProcessing(c.count, true, &log.bar);
    ASSERT_TRUE(job.waitForEnds(1));
    QTest::qWait(3 * TimerThreadIterator::kTickMs);
    EXPECT_EQ(log.values, c.bar);
    std::vector<int> all;
    for (int i = 0; i < c.count; ++i) all.push_back(i);
    EXPECT_EQ(job.started(), all);
    EXPECT_EQ(job.done, all);
    EXPECT_EQ(job.ends, (std::vector<End>{{false, false}}));
    EXPECT_EQ(job.maxRunning.load(), 1);
    EXPECT_FALSE(job.IsStarted());
  }
}

TEST(TimerThreadIterator, SingleItemWithoutBar) {
  ScriptedJob job;
  job.StartProcessing(1, true, nullptr);
  EXPECT_TRUE(job.IsStarted());
  ASSERT_TRUE(job.waitForEnds(1));
  EXPECT_EQ(job.started(), std::vector<int>{0});
  EXPECT_EQ(job.ends, (std::vector<End>{{false, false}}));
}

TEST(TimerThreadIterator, StopsAtTheFailedItem) {
  // A failure by result and one by an escaping exception end the job alike.
  for (bool byException : {false, true}) {
    SCOPED_TRACE(byException);
    BarLog log;
    ScriptedJob job;
    job.work = [byException](int i) {
      if (i != 1) return true;
      if (byException) throw std::runtime_error("decoder fell over");
      return false;
    };
    job.StartProcessing(5, true, &log.bar);
    ASSERT_TRUE(job.waitForEnds(1));
    QTest::qWait(3 * TimerThreadIterator::kTickMs);
    EXPECT_EQ(job.started(), (std::vector<int>{0, 1}));
    EXPECT_EQ(job.done, std::vector<int>{0});
    EXPECT_EQ(job.ends, (std::vector<End>{{true, false}}));
    ASSERT_FALSE(log.values.empty());
    EXPECT_EQ(log.values.back(), 20);
  }
}

TEST(TimerThreadIterator, FailureIgnoredWhenNotStoppingOnError) {
  ScriptedJob job;
  job.work = [](int i) { return i != 1; };
  job.StartProcessing(3, false, nullptr);
  ASSERT_TRUE(job.waitForEnds(1));
  EXPECT_EQ(job.started(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(job.done, (std::vector<int>{0, 2}));
  EXPECT_EQ(job.ends, (std::vector<End>{{false, false}}));
}

TEST(TimerThreadIterator, CancelBeforeTheFirstTickRunsNoItem) {
  BarLog log;
  ScriptedJob job;
  job.StartProcessing(4, true, &log.bar);
  job.Cancel();
  ASSERT_TRUE(job.waitForEnds(1));
  QTest::qWait(3 * TimerThreadIterator::kTickMs);
  EXPECT_TRUE(job.started().empty());
  EXPECT_EQ(job.ends, (std::vector<End>{{false, true}}));
  EXPECT_TRUE(log.values.empty());
}

namespace {

// Holds item `held` of a count-item job until the test lets it go, then
// cancels the job once that item has returned with result, before any tick
// could take it.
struct CancelAfterItem {
  std::atomic<bool> entered{false}, release{false};

  void run(ScriptedJob& job, int count, int held, bool result) {
    job.work = [this, held, result](int i) {
      if (i != held) return true;
      entered = true;
      while (!release) std::this_thread::yield();
      return result;
    };
    job.StartProcessing(count, true, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 20000));
    // No events are processed from here on, so no tick can come in between.
    release = true;
    while (job.ItemUnderWay()) std::this_thread::yield();
    job.Cancel();
  }
};

}  // namespace

TEST(TimerThreadIterator, CancelAfterTheLastItemReportsCancelled) {
  CancelAfterItem gate;
  ScriptedJob job;
  gate.run(job, 3, 2, true);
  ASSERT_TRUE(job.waitForEnds(1));
  EXPECT_EQ(job.ends, (std::vector<End>{{false, true}}));
  // The last item's result is not taken.
  EXPECT_EQ(job.done, (std::vector<int>{0, 1}));
}

TEST(TimerThreadIterator, CancelWinsOverAFailure) {
  CancelAfterItem gate;
  ScriptedJob job;
  gate.run(job, 2, 0, false);
  ASSERT_TRUE(job.waitForEnds(1));
  EXPECT_EQ(job.ends, (std::vector<End>{{false, true}}));
}

TEST(TimerThreadIterator, CancelDuringAnItemWaitsForItsSafePoint) {
  ScriptedJob job;
  std::atomic<bool> inside{false}, left{false};
  job.work = [&](int i) {
    if (i == 1) {
      inside = true;
      while (!job.CancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      left = true;
      return true;  // the result of an abandoned item does not count
    }
    return true;
  };
  job.onEnd = [&](ScriptedJob&, End) { EXPECT_TRUE(left.load()); };
  job.StartProcessing(4, true, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return inside.load(); }, 20000));
  job.Cancel();
  ASSERT_TRUE(job.waitForEnds(1));
  QTest::qWait(3 * TimerThreadIterator::kTickMs);
  EXPECT_EQ(job.started(), (std::vector<int>{0, 1}));
  EXPECT_EQ(job.done, std::vector<int>{0});
  EXPECT_EQ(job.ends, (std::vector<End>{{false, true}}));
}

TEST(TimerThreadIterator, SecondStartIsRefusedAndTheJobGoesOn) {
  ScriptedJob job;
  job.StartProcessing(3, true, nullptr);
  job.StartProcessing(7, true, nullptr);
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_EQ(testUi().boxes[0].text,
            QStringLiteral("Fatal Error: You try to start the TimerThreadIterator twice"));
  EXPECT_FALSE(testUi().boxes[0].error);
  ASSERT_TRUE(job.waitForEnds(1));
  QTest::qWait(3 * TimerThreadIterator::kTickMs);
  EXPECT_EQ(job.started(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(job.ends, (std::vector<End>{{false, false}}));
}

TEST(TimerThreadIterator, EndHandlerCanStartTheNextJob) {
  ScriptedJob job;
  job.onEnd = [](ScriptedJob& j, End e) {
    if (e.cancelled) j.StartProcessing(1, true, nullptr);
  };
  job.StartProcessing(3, true, nullptr);
  job.Cancel();
  ASSERT_TRUE(job.waitForEnds(2));
  QTest::qWait(3 * TimerThreadIterator::kTickMs);
  EXPECT_EQ(job.ends, (std::vector<End>{{false, true}, {false, false}}));
  EXPECT_EQ(job.started(), std::vector<int>{0});
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST(TimerThreadIterator, CancelWhileIdleReportsNothingAndNextStartRuns) {
  ScriptedJob job;
  job.Cancel();
  QTest::qWait(3 * TimerThreadIterator::kTickMs);
  EXPECT_TRUE(job.ends.empty());
  job.StartProcessing(2, true, nullptr);
  ASSERT_TRUE(job.waitForEnds(1));
  EXPECT_EQ(job.ends, (std::vector<End>{{false, false}}));
  EXPECT_EQ(job.started(), (std::vector<int>{0, 1}));
}

TEST(TimerThreadIterator, EmptyJobEndsSilently) {
  ScriptedJob job;
  job.StartProcessing(0, true, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !job.IsStarted(); }, 20000));
  QTest::qWait(3 * TimerThreadIterator::kTickMs);
  EXPECT_TRUE(job.ends.empty());
  EXPECT_TRUE(job.started().empty());
}

TEST(TimerThreadIterator, ReleasedWhileAnItemRunsWaitsForItAndReportsNothing) {
  std::atomic<bool> inside{false}, left{false};
  bool ended = false;
  {
    ScriptedJob job;
    job.work = [&](int) {
      inside = true;
      while (!job.CancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      left = true;
      return true;
    };
    job.onEnd = [&](ScriptedJob&, End) { ended = true; };
    job.StartProcessing(3, true, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside.load(); }, 20000));
  }
  EXPECT_TRUE(left.load());  // the worker was out of the item before the runner went
  QTest::qWait(3 * TimerThreadIterator::kTickMs);
  EXPECT_FALSE(ended);
}
