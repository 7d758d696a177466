#include "imaging/timerthreaditerator.h"

#include "base/globals.h"
#include "base/seams.h"
#include "base/caughtcause.h"
#include "imaging/jobview.h"

#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {
thread_local int tCurrentWorker = -1;

enum ItemState : uint8_t { kWaiting, kRunning, kSucceeded, kFailed };
}  // namespace

// The workers of one job. Each takes the lowest item not yet taken, as long
// as the event loop has opened it (items below the limit); the event loop
// reads the items' states and hands them over in order. Releasing it waits
// for the items under way to return, so it is released only when it is idle
// or when the runner itself goes away.
class TimerThreadIterator::Worker {
public:
  Worker(TimerThreadIterator* runner, int threads, int count)
      : mRunner(runner), mState(size_t(std::max(count, 0)), kWaiting) {
    mThreads.reserve(size_t(threads));
    for (int slot = 0; slot < threads; ++slot) mThreads.emplace_back([this, slot] { Loop(slot); });
  }
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mQuit = true;
    }
    mWake.notify_all();
    for (std::thread& t : mThreads) t.join();
  }

  // Items below limit may start (event loop). Never lowered.
  void Open(int limit) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (limit <= mLimit || mClosed) return;
      mLimit = std::min(limit, int(mState.size()));
    }
    mWake.notify_all();
  }
  // No further item starts.
  void Close() {
    std::lock_guard<std::mutex> lock(mMutex);
    mClosed = true;
    mLimit = mNext;
  }
  ItemState State(int index) {
    std::lock_guard<std::mutex> lock(mMutex);
    return index >= 0 && size_t(index) < mState.size() ? ItemState(mState[size_t(index)]) : kWaiting;
  }
  bool Idle() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRunning == 0;
  }
  // Why the failed item index threw; empty when it did not.
  QString Cause(int index) {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mCauses.find(index);
    return it == mCauses.end() ? QString() : it->second;
  }

private:
  void Loop(int slot) {
    tCurrentWorker = slot;
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
      mWake.wait(lock, [this] { return mQuit || (mNext < mLimit && !mRunner->mCancelled.load()); });
      if (mQuit) return;
      const int index = mNext++;
      mState[size_t(index)] = kRunning;
      ++mRunning;
      mRunner->mProcessing = true;
      lock.unlock();
      const Result<void> done = mRunner->ThreadAction(index);
      lock.lock();
      const bool ok = done.ok();
      mState[size_t(index)] = ok ? kSucceeded : kFailed;
      if (!ok && !done.error().isEmpty()) mCauses[index] = done.error();
      if (!ok && mRunner->mStopOnError) {  // nothing after a failure is needed
        mClosed = true;
        mLimit = mNext;
      }
      mRunner->mProcessing = --mRunning > 0;
      // Tick at once rather than up to 20 ms later: on a folder of thousands
      // of images that wait adds up. Asked for under the lock, before the item
      // counts as returned: from then on the event loop may end the job and
      // release the runner; a tick that finds nothing new does nothing.
      QMetaObject::invokeMethod(mRunner->mWake.get(), [r = mRunner] { r->TimerAction(); },
                                Qt::QueuedConnection);
    }
  }

  TimerThreadIterator* const mRunner;
  std::mutex mMutex;
  std::condition_variable mWake;
  std::vector<uint8_t> mState;
  std::map<int, QString> mCauses;  // of the items that threw
  int mNext = 0;
  int mLimit = 0;
  int mRunning = 0;
  bool mClosed = false;
  bool mQuit = false;
  std::vector<std::thread> mThreads;  // last: started once the members above exist
};

TimerThreadIterator::TimerThreadIterator() : mWake(std::make_unique<QObject>()) {}

TimerThreadIterator::~TimerThreadIterator() {
  // Only a last resort: Joined<> has stopped the job before any derived part went.
  CancelAndWait();
  // The runner may go away inside its own timer's tick (an end handler that
  // releases its owner); the timer itself is deleted once that tick is over.
  if (mTimer) mTimer.release()->deleteLater();
}

void TimerThreadIterator::CancelAndWait() {
  mCancelled = true;
  if (mTimer) mTimer->stop();
  mStarted = false;
  mThread.reset();  // waits for the items under way to reach a safe point
  mProcessing = false;
}

void JobHost::Tell(const QString& text, JobViews::Box box) const {
  if (mTeller) {
    mTeller(text, box);
    return;
  }
  if (box == JobViews::Box::Fatal) Seams::FatalQuit(text);
  Log(text);
}

void TimerThreadIterator::SetWorkerCount(int workers) { mWorkerCount = std::clamp(workers, 1, 64); }

int TimerThreadIterator::DefaultParallelWorkers() { return std::clamp(QThread::idealThreadCount(), 1, 8); }

int TimerThreadIterator::CurrentWorker() { return tCurrentWorker; }

void TimerThreadIterator::StartProcessing(int count, bool stopOnError, std::function<void(int)> progress) {
  if (mStarted) {
    Tell(QStringLiteral("Fatal Error: You try to start the TimerThreadIterator twice"), JobViews::Box::Plain);
    return;
  }
  // A broken lifetime contract is a fault of the program, found by any test
  // that starts the job: a worker could run into a half-destroyed object.
  if (!StopsJobsFirst() || (mHost && !mHost->StopsJobsFirst()))
    qFatal("A job was started for an object not made as Joined<>: its workers would outlive part of it");
  mStarted = true;
  mStopOnError = stopOnError;
  mCnt = count;
  mProgress = std::move(progress);
  mProcessing = false;
  mCancelled = false;
  mProcessingSuccess = true;

  // The tick that ended the previous job may still be running (EndProcessing
  // can start the next job), so its timer goes away only later.
  if (mTimer) {
    mTimer->stop();
    mTimer.release()->deleteLater();
  }
  mTimer = std::make_unique<QTimer>();
  mTimer->setInterval(kTickMs);
  mTimer->setSingleShot(false);
  QObject::connect(mTimer.get(), &QTimer::timeout, mTimer.get(), [this] { TimerAction(); });

  mThread = std::make_unique<Worker>(this, count > 0 ? std::min(mWorkerCount, count) : 0, count);
  mIndex = -1;
  mTimer->start();
}

bool TimerThreadIterator::Process(int) { return true; }

void TimerThreadIterator::EndProcessing(bool, bool) {}

void TimerThreadIterator::ItemDone(int) {}

void TimerThreadIterator::ItemFailed(int, const QString&) {}

void TimerThreadIterator::TimerAction() {
  if (!mStarted || !mThread) return;
  Worker& workers = *mThread;
  if (mIndex < 0 && !mCancelled) {  // the first tick
    mIndex = 0;
    UpdateProgressBar();
  }
  // Hand over what has finished, in index order, up to the first item not yet done.
  bool failed = false;
  while (!mCancelled && mIndex < mCnt) {
    const ItemState state = workers.State(mIndex);
    if (state == kSucceeded) {
      ItemDone(mIndex);
    } else if (state == kFailed && mStopOnError) {
      failed = true;
      break;
    } else if (state != kFailed) {
      break;  // waiting or under way
    }
    ++mIndex;
    UpdateProgressBar();
    if (!mStarted) return;  // the item's hand-over ended the job
  }
  if (mCancelled || failed) {
    if (failed) mProcessingSuccess = false;
    workers.Close();
    if (!workers.Idle()) return;  // ends once the items under way have returned
    if (mCancelled) {
      FinishJob(false, true, true);
    } else {
      ItemFailed(mIndex, workers.Cause(mIndex));
      FinishJob(true, false, true);
    }
    return;
  }
  if (mIndex >= mCnt) {
    FinishJob(false, false, mCnt >= 1);
    return;
  }
  // One worker runs each item after the previous one was handed over; a pool
  // runs a bounded number ahead.
  const int ahead = mWorkerCount == 1 ? 1 : mWorkerCount * kAheadPerWorker;
  workers.Open(int(std::min<int64_t>(mCnt, int64_t(mIndex) + ahead)));
}

Result<void> TimerThreadIterator::ThreadAction(int index) {
  try {
    if (Process(index)) return {};
    return Failing(QString());
  } catch (...) {
    const QString cause = CaughtCause();
    Log(QStringLiteral("A job's item ") + QString::number(index) + QStringLiteral(" failed: ") + cause);
    return Failing(cause.isEmpty() ? QStringLiteral("an exception") : cause);
  }
}

void TimerThreadIterator::Cancel() { mCancelled = true; }

void TimerThreadIterator::FinishJob(bool error, bool cancelled, bool report) {
  mTimer->stop();
  mStarted = false;
  // The workers have returned; keep them until EndProcessing is through,
  // which may give this runner a new job with workers of its own.
  std::unique_ptr<Worker> finished = std::move(mThread);
  if (report) EndProcessing(error, cancelled);
  finished.reset();
}

void TimerThreadIterator::UpdateProgressBar() {
  if (!mProgress) return;
  int value;
  if (mCnt <= 0 || mIndex == 0)
    value = 0;
  else if (mIndex == mCnt)
    value = 100;
  else
    value = int(double(mIndex) * 100.0 / double(mCnt));
  mProgress(value);
}
