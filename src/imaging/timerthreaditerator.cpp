#include "imaging/timerthreaditerator.h"

#include "shell/globals.h"

#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One thread per job, woken for each item. Releasing it waits for the item
// under way to return, so it is released only when it is idle or when the
// runner itself goes away.
class TimerThreadIterator::Worker {
public:
  explicit Worker(std::function<void()> run) : mRun(std::move(run)), mThread([this] { Loop(); }) {}
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mQuit = true;
    }
    mWake.notify_one();
    mThread.join();
  }
  void RunOnce() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mPending = true;
    }
    mWake.notify_one();
  }

private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
      mWake.wait(lock, [this] { return mPending || mQuit; });
      if (mPending) {
        mPending = false;
        lock.unlock();
        mRun();
        lock.lock();
        continue;
      }
      return;
    }
  }

  std::function<void()> mRun;
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mPending = false;
  bool mQuit = false;
  std::thread mThread;  // last: starts once the members above exist
};

TimerThreadIterator::TimerThreadIterator() : mWake(std::make_unique<QObject>()) {}

TimerThreadIterator::~TimerThreadIterator() {
  CancelAndWait();
  // The runner may go away inside its own timer's tick (an end handler that
  // releases its owner); the timer itself is deleted once that tick is over.
  if (mTimer) mTimer.release()->deleteLater();
}

void TimerThreadIterator::CancelAndWait() {
  mCancelled = true;
  if (mTimer) mTimer->stop();
  mStarted = false;
  mThread.reset();  // waits for an item under way to reach a safe point
}

void TimerThreadIterator::StartProcessing(int count, bool stopOnError, QProgressBar* progressBar) {
  if (mStarted) {
    MyMsgBox(QStringLiteral("Fatal Error: You try to start the TimerThreadIterator twice"), 0);
    return;
  }
  mStarted = true;
  mStopOnError = stopOnError;
  mCnt = count;
  mProgressBar = progressBar;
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

  mThread = std::make_unique<Worker>([this] { ThreadAction(); });
  mIndex = -1;
  mTimer->start();
}

bool TimerThreadIterator::Process(int) { return true; }

void TimerThreadIterator::EndProcessing(bool, bool) {}

void TimerThreadIterator::ItemDone(int) {}

void TimerThreadIterator::TimerAction() {
  if (!mStarted) return;
  if (mProcessing) return;
  if (mCancelled) {
    FinishJob(false, true, true);
    return;
  }
  if (mStopOnError && !mProcessingSuccess) {
    FinishJob(true, false, true);
    return;
  }
  if (mIndex >= 0 && mIndex < mCnt && mProcessingSuccess) ItemDone(mIndex);
  ++mIndex;
  UpdateProgressBar();
  if (mIndex < mCnt) {
    mProcessing = true;
    mThread->RunOnce();
  } else {
    FinishJob(false, false, mCnt >= 1);
  }
}

void TimerThreadIterator::ThreadAction() {
  mProcessing = true;
  mProcessingSuccess = true;
  bool ok = false;
  try {
    ok = Process(mIndex);
  } catch (...) {
    ok = false;
  }
  mProcessingSuccess = ok;
  // Tick at once rather than up to 20 ms later: on a folder of thousands of
  // images that wait adds up. The tick is asked for before the item counts as
  // returned, since from then on the event loop may end the job and release
  // the runner; a tick that still finds the item under way does nothing.
  QMetaObject::invokeMethod(mWake.get(), [this] { TimerAction(); }, Qt::QueuedConnection);
  mProcessing = false;
}

void TimerThreadIterator::Cancel() { mCancelled = true; }

void TimerThreadIterator::FinishJob(bool error, bool cancelled, bool report) {
  mTimer->stop();
  mStarted = false;
  // The worker has returned; keep it until EndProcessing is through, which
  // may give this runner a new job with a worker of its own.
  std::unique_ptr<Worker> finished = std::move(mThread);
  if (report) EndProcessing(error, cancelled);
  finished.reset();
}

void TimerThreadIterator::UpdateProgressBar() {
  if (!mProgressBar) return;
  int value;
  if (mCnt <= 0 || mIndex == 0)
    value = 0;
  else if (mIndex == mCnt)
    value = 100;
  else
    value = int(double(mIndex) * 100.0 / double(mCnt));
  mProgressBar->setValue(value);
}
