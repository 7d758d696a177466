#pragma once
// Base of every long job: a 20 ms timer on the event loop runs a job's items
// one at a time, in index order, on a worker thread of its own, moves an
// optional progress bar and reports the end exactly once on the event loop.
//
// The worker is a real thread, so:
//  - Cancel is a request. Process checks CancelRequested() at its safe points
//    and returns early; the item's result is ignored and the job ends as
//    cancelled once the worker has returned.
//  - The next item starts, and EndProcessing runs, only after the worker has
//    returned from Process.
//  - Whatever Process produces for the event loop is kept by the derived class
//    and applied in ItemDone, which the next tick calls on the event loop.
//  - An exception escaping Process counts as a failed item.

#include <QObject>
#include <QPointer>
#include <QProgressBar>

#include <atomic>
#include <memory>

class QTimer;

class TimerThreadIterator {
public:
  TimerThreadIterator();
  virtual ~TimerThreadIterator();
  TimerThreadIterator(const TimerThreadIterator&) = delete;
  TimerThreadIterator& operator=(const TimerThreadIterator&) = delete;

  // Starts a job of count items and returns at once. A second start while a
  // job runs shows a message and changes nothing.
  virtual void StartProcessing(int count, bool stopOnError, QProgressBar* progressBar);
  // The work of one item, on the worker. True means success.
  virtual bool Process(int index);
  // Called once per job on the event loop; at most one flag is true.
  virtual void EndProcessing(bool error, bool cancelled);
  // The job timer's tick (event loop).
  virtual void TimerAction();
  // The worker's run handler (worker thread).
  virtual void ThreadAction();
  // Asks the running job to stop; safe at any time, also with no job.
  virtual void Cancel();

  // Sets the bar from mIndex and mCnt.
  void UpdateProgressBar();

  // True once Cancel was called for the current job; Process polls it.
  bool CancelRequested() const { return mCancelled.load(); }
  // A job has been started and has not yet ended.
  bool IsStarted() const { return mStarted; }
  // The worker is inside Process.
  bool ItemUnderWay() const { return mProcessing.load(); }

  // Cancels the job and waits for the worker to leave Process. A derived
  // class whose Process uses its own members calls this in its destructor,
  // so the worker never runs into a half-destroyed object.
  void CancelAndWait();

  // The fixed tick of every job.
  static constexpr int kTickMs = 20;

protected:
  // The item index succeeded and the job goes on with it: hand its result to
  // the event loop here. Not called for failed or cancelled items.
  virtual void ItemDone(int index);

  int mIndex = -1;
  int mCnt = 0;
  std::unique_ptr<QTimer> mTimer;
  std::atomic<bool> mProcessing{false};
  class Worker;
  std::unique_ptr<Worker> mThread;
  bool mStopOnError = false;
  std::atomic<bool> mProcessingSuccess{true};
  std::atomic<bool> mCancelled{false};
  QPointer<QProgressBar> mProgressBar;
  bool mStarted = false;

private:
  void FinishJob(bool error, bool cancelled, bool report);
  // Lives as long as the runner (on the event loop's thread): the worker
  // posts an early tick to it when an item returns.
  std::unique_ptr<QObject> mWake;
};
