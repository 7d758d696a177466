#pragma once
// Base of every long job: a 20 ms timer on the event loop hands a job's items
// over in index order, moves an optional progress bar and reports the end
// exactly once on the event loop. The items run on worker threads of the job.
//
// The workers are real threads, so:
//  - Cancel is a request. Process checks CancelRequested() at its safe points
//    and returns early; the item's result is ignored and the job ends as
//    cancelled once every worker has returned.
//  - With one worker (the default) the items run strictly one after another:
//    the next item starts only after the previous one was handed over
//    (ItemDone). With more workers (SetWorkerCount) several items run side by
//    side, a bounded number ahead of the one handed over next, and Process
//    must then be safe to run on several threads at once; hand-over, progress
//    and the end stay exactly as with one worker.
//  - Whatever Process produces for the event loop is kept by the derived class
//    and applied in ItemDone, which a later tick calls on the event loop, in
//    index order.
//  - With stop on error the job ends at the first failing item in index
//    order: every earlier item is handed over first, later results are
//    dropped, and ItemFailed names the failing item before the end is reported.
//  - An exception escaping Process counts as a failed item; what it said is
//    logged and handed to ItemFailed.
//
// Lifetime contract: a worker calls virtual functions of its job and of the
// object that drives the job. Every such object is a JobHost, and all its
// workers are stopped and joined before any part of it is destroyed. A class
// cannot promise that in its own destructor once other classes derive from it
// (their parts are gone by the time it runs), so JobHosts are made as
// Joined<T>, whose destructor runs first and stops the jobs. A job refuses to
// start for a host that is not made so.

#include "base/result.h"
#include "imaging/jobview.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class QTimer;

class JobHost {
public:
  JobHost() = default;
  virtual ~JobHost() = default;
  JobHost(const JobHost&) = delete;
  JobHost& operator=(const JobHost&) = delete;

  // Stops every job that calls into this object and waits until their workers
  // have returned. Harmless when none runs; event loop.
  virtual void StopJobs() = 0;
  // True when this object is made as Joined<T>: its jobs stop before it goes.
  bool StopsJobsFirst() const { return mStopsJobsFirst; }
  // Where a job tells the photographer why it failed or could not start:
  // its owner hands the window side's teller. Without one the text goes to
  // the log only, and a broken contract of the program still stops it.
  void SetTeller(JobViews::Teller teller) { mTeller = std::move(teller); }

protected:
  void Tell(const QString& text, JobViews::Box box = JobViews::Box::Error) const;

private:
  template <class>
  friend class Joined;
  bool mStopsJobsFirst = false;
  JobViews::Teller mTeller;
};

// T as the most derived class, so that its destructor, which stops the jobs,
// runs before any destructor of T or of T's bases.
template <class T>
class Joined final : public T {
public:
  template <class... Args>
  explicit Joined(Args&&... args) : T(std::forward<Args>(args)...) {
    static_cast<JobHost*>(this)->mStopsJobsFirst = true;
  }
  ~Joined() override { this->StopJobs(); }
};

class TimerThreadIterator : public JobHost {
public:
  TimerThreadIterator();
  ~TimerThreadIterator() override;

  // Starts a job of count items and returns at once. A second start while a
  // job runs shows a message and changes nothing.
  // progress, when set, gets the share of items handed over (0..100) on the
  // event loop.
  virtual void StartProcessing(int count, bool stopOnError, std::function<void(int)> progress);

  // The work of one item, on a worker. True means success.
  virtual bool Process(int index);
  // Called once per job on the event loop; at most one flag is true.
  virtual void EndProcessing(bool error, bool cancelled);
  // The job timer's tick (event loop).
  virtual void TimerAction();
  // A worker's run handler for one item (worker thread): Process's outcome.
  // The error of a failed item says why Process threw; it is empty where
  // Process itself returned false (the item keeps its own reason).
  virtual Result<void> ThreadAction(int index);
  // Asks the running job to stop; safe at any time, also with no job.
  virtual void Cancel();

  // Reports the share handed over, from mIndex and mCnt.
  void UpdateProgressBar();

  // True once Cancel was called for the current job; Process polls it.
  bool CancelRequested() const { return mCancelled.load(); }
  // A job has been started and has not yet ended.
  bool IsStarted() const { return mStarted; }
  // A worker is inside Process.
  bool ItemUnderWay() const { return mProcessing.load(); }

  // Cancels the job and waits for every worker to leave Process.
  void CancelAndWait();
  void StopJobs() override { CancelAndWait(); }

  // Workers of the jobs started from now on (at least 1; 1 by default).
  void SetWorkerCount(int workers);
  // Workers for a job whose items may run side by side: one per core, at most 8.
  static int DefaultParallelWorkers();
  // The slot (0 .. workers - 1) of the worker running the calling thread's
  // item; -1 on any other thread. Lets Process use per-worker resources.
  static int CurrentWorker();

  // The fixed tick of every job.
  static constexpr int kTickMs = 20;
  // Items a parallel job may have started or finished ahead of the one it
  // hands over next, per worker: bounds what waits in memory.
  static constexpr int kAheadPerWorker = 3;

protected:
  // The item index succeeded and the job goes on with it: hand its result to
  // the event loop here. Not called for failed or cancelled items.
  virtual void ItemDone(int index);
  // The job stops at the failed item index (stop on error), every earlier item
  // handed over; called on the event loop just before EndProcessing. cause:
  // what the exception that ended the item said; empty where Process
  // returned false.
  virtual void ItemFailed(int index, const QString& cause);
  // The object whose functions Process calls (not owned); it must be a
  // Joined<> host as this job itself must. Set by a derived Start.
  void DrivenBy(const JobHost* host) { mHost = host; }

  int mIndex = -1;  // the next item to hand over; -1 until the first tick
  int mCnt = 0;
  std::unique_ptr<QTimer> mTimer;
  std::atomic<bool> mProcessing{false};
  class Worker;
  std::unique_ptr<Worker> mThread;
  bool mStopOnError = false;
  std::atomic<bool> mProcessingSuccess{true};
  std::atomic<bool> mCancelled{false};
  std::function<void(int)> mProgress;
  bool mStarted = false;

private:
  void FinishJob(bool error, bool cancelled, bool report);
  int mWorkerCount = 1;
  const JobHost* mHost = nullptr;
  // Lives as long as the runner (on the event loop's thread): a worker posts
  // an early tick to it when an item returns.
  std::unique_ptr<QObject> mWake;
};
