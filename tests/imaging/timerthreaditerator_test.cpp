// The job runner: progress, order, stop on error, cancel at its edges,
// refused second start, a restart from the end handler, and the lifetime
// contract of the jobs and the objects they call into.

#include "imaging/timerthreaditerator.h"

#include "imaging/thumbcreatoriterator.h"
#include "imaging/thumbnailcreator.h"
#include "sorting/thumbnailmover.h"
#include "base/globals.h"
#include "support/quiet_wait.h"
#include "support/recording_seams.h"

#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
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

  std::vector<int> failed;  // ItemFailed, event loop
  std::atomic<int> handedOver{0};

protected:
  void ItemDone(int index) override {
    done.push_back(index);
    ++handedOver;
  }
  void ItemFailed(int index, const QString& cause) override {
    failed.push_back(index);
    causes.push_back(cause);
  }

public:
  std::vector<QString> causes;  // ItemFailed's, event loop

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
  // The job's progress as a window shows it: a bar records only changes.
  std::function<void(int)> progress() {
    return [this](int v) { bar.setValue(v); };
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
    Joined<ScriptedJob> job;
    job.StartProcessing(c.count, true, log.progress());
    ASSERT_TRUE(job.waitForEnds(1));
    ExpectNothingMoreWithin(3 * TimerThreadIterator::kTickMs);  // no further tick changes the outcome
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
  Joined<ScriptedJob> job;
  job.StartProcessing(1, true, nullptr);
  EXPECT_TRUE(job.IsStarted());
  ASSERT_TRUE(job.waitForEnds(1));
  EXPECT_EQ(job.started(), std::vector<int>{0});
  EXPECT_EQ(job.ends, (std::vector<End>{{false, false}}));
}

TEST(TimerThreadIterator, StopsAtTheFailedItem) {
  // A failure by result and one by an escaping exception end the job alike;
  // what the exception said reaches the log and the failed item's handler.
  SetLoggingEnabled(true);
  for (bool byException : {false, true}) {
    SCOPED_TRACE(byException);
    testLog().lines.clear();
    BarLog log;
    Joined<ScriptedJob> job;
    job.work = [byException](int i) {
      if (i != 1) return true;
      if (byException) throw std::runtime_error("decoder fell over");
      return false;
    };
    job.StartProcessing(5, true, log.progress());
    ASSERT_TRUE(job.waitForEnds(1));
    ExpectNothingMoreWithin(3 * TimerThreadIterator::kTickMs);  // no further tick changes the outcome
    EXPECT_EQ(job.started(), (std::vector<int>{0, 1}));
    EXPECT_EQ(job.done, std::vector<int>{0});
    EXPECT_EQ(job.ends, (std::vector<End>{{true, false}}));
    EXPECT_EQ(job.failed, std::vector<int>{1});
    EXPECT_EQ(job.causes, std::vector<QString>{byException ? QStringLiteral("decoder fell over") : QString()});
    EXPECT_EQ(testLog().lines, byException ? QStringList{QStringLiteral("A job's item 1 failed: decoder fell over")}
                                           : QStringList());
    ASSERT_FALSE(log.values.empty());
    EXPECT_EQ(log.values.back(), 20);
  }
}

TEST(TimerThreadIterator, FailureIgnoredWhenNotStoppingOnError) {
  Joined<ScriptedJob> job;
  job.work = [](int i) { return i != 1; };
  job.StartProcessing(3, false, nullptr);
  ASSERT_TRUE(job.waitForEnds(1));
  EXPECT_EQ(job.started(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(job.done, (std::vector<int>{0, 2}));
  EXPECT_EQ(job.ends, (std::vector<End>{{false, false}}));
}

TEST(TimerThreadIterator, CancelBeforeTheFirstTickRunsNoItem) {
  BarLog log;
  Joined<ScriptedJob> job;
  job.StartProcessing(4, true, log.progress());
  job.Cancel();
  ASSERT_TRUE(job.waitForEnds(1));
  ExpectNothingMoreWithin(3 * TimerThreadIterator::kTickMs);  // no further tick changes the outcome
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
  Joined<ScriptedJob> job;
  gate.run(job, 3, 2, true);
  ASSERT_TRUE(job.waitForEnds(1));
  EXPECT_EQ(job.ends, (std::vector<End>{{false, true}}));
  // The last item's result is not taken.
  EXPECT_EQ(job.done, (std::vector<int>{0, 1}));
}

TEST(TimerThreadIterator, CancelWinsOverAFailure) {
  CancelAfterItem gate;
  Joined<ScriptedJob> job;
  gate.run(job, 2, 0, false);
  ASSERT_TRUE(job.waitForEnds(1));
  EXPECT_EQ(job.ends, (std::vector<End>{{false, true}}));
}

TEST(TimerThreadIterator, CancelDuringAnItemWaitsForItsSafePoint) {
  Joined<ScriptedJob> job;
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
  ExpectNothingMoreWithin(3 * TimerThreadIterator::kTickMs);  // no further tick changes the outcome
  EXPECT_EQ(job.started(), (std::vector<int>{0, 1}));
  EXPECT_EQ(job.done, std::vector<int>{0});
  EXPECT_EQ(job.ends, (std::vector<End>{{false, true}}));
}

TEST(TimerThreadIterator, SecondStartIsRefusedAndTheJobGoesOn) {
  Joined<ScriptedJob> job;
  job.SetTeller(&JobViews::Tell);  // as an owner hands it
  job.StartProcessing(3, true, nullptr);
  job.StartProcessing(7, true, nullptr);
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_EQ(testUi().boxes[0].text,
            QStringLiteral("Fatal Error: You try to start the TimerThreadIterator twice"));
  EXPECT_FALSE(testUi().boxes[0].error);
  ASSERT_TRUE(job.waitForEnds(1));
  ExpectNothingMoreWithin(3 * TimerThreadIterator::kTickMs);  // no further tick changes the outcome
  EXPECT_EQ(job.started(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(job.ends, (std::vector<End>{{false, false}}));
}

TEST(TimerThreadIterator, AJobWithoutATellerWritesItsComplaintToTheLogAndShowsNothing) {
  Joined<ScriptedJob> job;
  job.StartProcessing(3, true, nullptr);
  job.StartProcessing(7, true, nullptr);
  EXPECT_TRUE(testUi().boxes.empty());
  ASSERT_TRUE(job.waitForEnds(1));
  EXPECT_EQ(job.started(), (std::vector<int>{0, 1, 2}));
}

TEST(TimerThreadIterator, EndHandlerCanStartTheNextJob) {
  Joined<ScriptedJob> job;
  job.onEnd = [](ScriptedJob& j, End e) {
    if (e.cancelled) j.StartProcessing(1, true, nullptr);
  };
  job.StartProcessing(3, true, nullptr);
  job.Cancel();
  ASSERT_TRUE(job.waitForEnds(2));
  ExpectNothingMoreWithin(3 * TimerThreadIterator::kTickMs);  // no further tick changes the outcome
  EXPECT_EQ(job.ends, (std::vector<End>{{false, true}, {false, false}}));
  EXPECT_EQ(job.started(), std::vector<int>{0});
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST(TimerThreadIterator, CancelWhileIdleReportsNothingAndNextStartRuns) {
  Joined<ScriptedJob> job;
  job.Cancel();
  ExpectNothingMoreWithin(3 * TimerThreadIterator::kTickMs);  // no further tick changes the outcome
  EXPECT_TRUE(job.ends.empty());
  job.StartProcessing(2, true, nullptr);
  ASSERT_TRUE(job.waitForEnds(1));
  EXPECT_EQ(job.ends, (std::vector<End>{{false, false}}));
  EXPECT_EQ(job.started(), (std::vector<int>{0, 1}));
}

TEST(TimerThreadIterator, EmptyJobEndsSilently) {
  Joined<ScriptedJob> job;
  job.StartProcessing(0, true, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !job.IsStarted(); }, 20000));
  ExpectNothingMoreWithin(3 * TimerThreadIterator::kTickMs);  // no further tick changes the outcome
  EXPECT_TRUE(job.ends.empty());
  EXPECT_TRUE(job.started().empty());
}

TEST(TimerThreadIterator, ReleasedWhileAnItemRunsWaitsForItAndReportsNothing) {
  std::atomic<bool> inside{false}, left{false};
  bool ended = false;
  {
    Joined<ScriptedJob> job;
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
  ExpectNothingMoreWithin(3 * TimerThreadIterator::kTickMs);  // no further tick changes the outcome
  EXPECT_FALSE(ended);
}

// ------------------------------------------------------------ several workers

namespace {

// Item gates: an item can wait until another one has returned, so that items
// finish out of index order on purpose. A wait gives up after a while rather
// than hang a broken runner.
struct Gates {
  std::atomic<bool> returned[64] = {};
  void waitFor(int index, const TimerThreadIterator& job) {
    for (int i = 0; i < 20000 && !returned[index] && !job.CancelRequested(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

}  // namespace

TEST(ParallelJob, HandsOverInIndexOrderWhateverOrderTheItemsFinishIn) {
  constexpr int kCount = 24, kWorkers = 4;
  BarLog log;
  Gates gates;
  Joined<ScriptedJob> job;
  job.SetWorkerCount(kWorkers);
  std::atomic<int> tooFarAhead{0};
  job.work = [&](int i) {
    if (i - job.handedOver.load() >= kWorkers * TimerThreadIterator::kAheadPerWorker) ++tooFarAhead;
    if (i % 2 == 0 && i + 1 < kCount) gates.waitFor(i + 1, job);  // the next one finishes first
    gates.returned[i] = true;
    return true;
  };
  job.StartProcessing(kCount, true, log.progress());
  ASSERT_TRUE(job.waitForEnds(1));
  ExpectNothingMoreWithin(3 * TimerThreadIterator::kTickMs);  // no further tick changes the outcome
  std::vector<int> all;
  for (int i = 0; i < kCount; ++i) all.push_back(i);
  EXPECT_EQ(job.done, all);
  EXPECT_EQ(job.ends, (std::vector<End>{{false, false}}));
  EXPECT_TRUE(job.failed.empty());
  EXPECT_GT(job.maxRunning.load(), 1);
  EXPECT_LE(job.maxRunning.load(), kWorkers);
  EXPECT_EQ(tooFarAhead.load(), 0);  // bounded: never far ahead of the hand-over
  ASSERT_FALSE(log.values.empty());
  EXPECT_TRUE(std::is_sorted(log.values.begin(), log.values.end()));
  EXPECT_EQ(log.values.front(), 0);
  EXPECT_EQ(log.values.back(), 100);
}

TEST(ParallelJob, StopsAtTheFirstFailingIndexAfterHandingOverEveryEarlierItem) {
  // Item 3 fails first in time, then item 2 succeeds, item 1 fails and item 0
  // succeeds last of all. The job stops at item 1 with item 0 handed over.
  constexpr int kCount = 8;
  BarLog log;
  Gates gates;
  Joined<ScriptedJob> job;
  job.SetWorkerCount(4);
  job.work = [&](int i) {
    bool ok = true;
    if (i < 3) gates.waitFor(3, job);
    if (i < 2) gates.waitFor(2, job);
    if (i == 0) gates.waitFor(1, job);
    if (i == 1 || i == 3) ok = false;
    gates.returned[i] = true;
    return ok;
  };
  job.StartProcessing(kCount, true, log.progress());
  ASSERT_TRUE(job.waitForEnds(1));
  ExpectNothingMoreWithin(3 * TimerThreadIterator::kTickMs);  // no further tick changes the outcome
  EXPECT_EQ(job.done, std::vector<int>{0});
  EXPECT_EQ(job.failed, std::vector<int>{1});
  EXPECT_EQ(job.ends, (std::vector<End>{{true, false}}));
  for (int i : job.started()) EXPECT_LT(i, 4) << "nothing starts after a failure";
  ASSERT_FALSE(log.values.empty());
  EXPECT_EQ(log.values.back(), 12);  // the share before the failing item
}

TEST(ParallelJob, CancelStopsEveryWorkerAndReportsOnce) {
  Joined<ScriptedJob> job;
  job.SetWorkerCount(4);
  std::atomic<int> inside{0};
  job.work = [&](int i) {
    if (i < 2) return true;
    ++inside;
    while (!job.CancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  };
  job.StartProcessing(40, true, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return inside.load() == 4 && job.done.size() == 2; }, 20000));
  job.Cancel();
  ASSERT_TRUE(job.waitForEnds(1));
  const size_t started = job.started().size();
  ExpectNothingMoreWithin(5 * TimerThreadIterator::kTickMs);  // nothing starts after the end
  EXPECT_EQ(job.ends, (std::vector<End>{{false, true}}));
  EXPECT_EQ(job.done, (std::vector<int>{0, 1}));
  EXPECT_EQ(job.started().size(), started);  // nothing started after the end
  EXPECT_FALSE(job.ItemUnderWay());
}

// ------------------------------------------------------------ lifetime contract

namespace {

// The derived part of a host whose job's item keeps using it: the item polls
// a member of the derived part until the job is cancelled, and notes whether
// that part was already gone.
struct Probe {
  std::atomic<bool> inside{false}, left{false}, sawDerivedGone{false};
};

template <class Base>
class ProbedHost : public Base {
public:
  explicit ProbedHost(Probe& p) : probe(p) {}
  ~ProbedHost() override { gone = true; }
  bool Item(const TimerThreadIterator& job) {
    probe.inside = true;
    while (!job.CancelRequested()) {
      if (gone) probe.sawDerivedGone = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (gone) probe.sawDerivedGone = true;
    probe.left = true;
    return true;
  }
  Probe& probe;
  std::atomic<bool> gone{false};
};

class ProbedJob : public ProbedHost<ScriptedJob> {
public:
  using ProbedHost::ProbedHost;
  bool Process(int) override { return Item(*this); }
  void Start() { StartProcessing(3, true, nullptr); }
};

class ProbedCreator : public ProbedHost<ThumbnailCreator> {
public:
  using ProbedHost::ProbedHost;
  bool CreateOne(int) override { return Item(*Job()); }
  void Start() {
    SetImageFiles(QList<QByteArray>{"a.jpg", "b.jpg"});
    AdoptJob(std::make_unique<Joined<ThumbCreatorIterator>>());
    Job()->Start(this);
  }
};

class ProbedMover : public ProbedHost<ThumbnailMover> {
public:
  using ProbedHost::ProbedHost;
  bool MoveCopy(int) override { return Item(Job()); }
  void Start() { StartBareJob(3); }
};

template <class Host>
void ReleaseDuringAnItem() {
  Probe probe;
  {
    Joined<Host> host(probe);
    host.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.inside.load(); }, 20000));
  }
  EXPECT_TRUE(probe.left.load());  // the worker had returned before the host went
  EXPECT_FALSE(probe.sawDerivedGone.load());
  ExpectNothingMoreWithin(3 * TimerThreadIterator::kTickMs);  // no tick reaches the released host
}

}  // namespace

// The job itself, the loading pipeline and the mover, each with a derived
// part that its worker uses, released while the worker is inside an item
// (the program quitting during a load or a sort). ThreadSanitizer watches
// this test for a worker that outlives part of its host.
TEST(JobLifetime, HostReleasedDuringAnItemStopsItsWorkerBeforeAnyPartGoes) {
  {
    SCOPED_TRACE("job");
    ReleaseDuringAnItem<ProbedJob>();
  }
  {
    SCOPED_TRACE("loading pipeline");
    ReleaseDuringAnItem<ProbedCreator>();
  }
  {
    SCOPED_TRACE("mover");
    ReleaseDuringAnItem<ProbedMover>();
  }
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST(JobLifetimeDeathTest, AJobForAHostNotMadeAsJoinedRefusesToStart) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ScriptedJob job;  // not Joined<>: nothing would stop it before its derived part goes
        job.StartProcessing(1, true, nullptr);
      },
      "not made as Joined");
  Probe probe;
  EXPECT_DEATH(
      {
        ProbedMover mover(probe);  // the job is Joined<>, the mover it calls into is not
        mover.Start();
      },
      "not made as Joined");
}
