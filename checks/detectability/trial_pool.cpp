/*
 * Runs a pool's numbered trials across threads. The constructor settles the thread count and the
 * total work. Each Run starts workers for that call alone, which take batches of trial numbers
 * from a shared atomic counter, while the calling thread wakes at least every kPollMs to report
 * progress. Done carries over from one Run to the next, so the progress of a later Run starts
 * where the earlier ones ended, and SetWork never lowers Work below it.
 */
#include "checks/detectability/trial_pool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>


namespace nocturo {

TTrialPool::TTrialPool(unsigned Threads, double Work, std::function<void(double)> Progress,
                       std::stop_token Stop)
    : Threads(Threads == 0 ? std::max(1u, std::thread::hardware_concurrency()) : Threads),
      Work(std::max(Work, 1.0)),
      Progress(std::move(Progress)),
      Stop(std::move(Stop)) {}

void TTrialPool::Run(std::size_t Count, std::size_t Batch, const std::function<TBatch()>& MakeBatch,
                     double Weight) {
  Batch = std::max<std::size_t>(Batch, 1);
  std::atomic<std::size_t> Next{0}, Finished{0};
  std::atomic<bool> Abort{false};
  std::mutex Mutex;
  std::condition_variable Changed;
  std::exception_ptr Failure;
  // No more workers than batches: Count 10 with Batch 4 makes 3 batches, so at most 3 workers;
  // Count 0 makes none, and the wait below never starts.
  const std::size_t Workers = std::min<std::size_t>(Threads, (Count + Batch - 1) / Batch);
  std::size_t Running = Workers;
  const auto Worker = [&] {
    try {
      const TBatch RunBatch = MakeBatch();
      while (!Abort.load(std::memory_order_relaxed) && !Stop.stop_requested()) {
        // Workers may push Next past Count by up to a batch each; the check below turns any such
        // overshoot into the end of the loop.
        const std::size_t First = Next.fetch_add(Batch);
        if (First >= Count) break;
        const std::size_t End = std::min(Count, First + Batch);
        RunBatch(First, End);
        Finished.fetch_add(End - First, std::memory_order_relaxed);
      }
    } catch (...) {
      const std::lock_guard Lock(Mutex);
      if (!Failure) Failure = std::current_exception();
      Abort = true;
    }
    // Running changes only under the mutex and is announced, so the waiting thread cannot miss the
    // last worker's exit.
    const std::lock_guard Lock(Mutex);
    --Running;
    Changed.notify_all();
  };
  {
    // The jthreads join at the end of this block, so Failure and Finished are read only after
    // every worker has returned.
    std::vector<std::jthread> Pool;
    for (std::size_t I = 0; I < Workers; ++I) Pool.emplace_back(Worker);
    std::unique_lock Lock(Mutex);
    while (Running > 0) {
      Changed.wait_for(Lock, std::chrono::milliseconds(kPollMs));
      if (Running == 0) break;
      Lock.unlock();
      try {
        if (Progress)
          Progress(std::min(
              1.0, (Done + static_cast<double>(Finished.load(std::memory_order_relaxed)) * Weight) /
                       Work));
      } catch (...) {
        // The workers stop before the exception leaves, so none outlives the run.
        Lock.lock();
        if (!Failure) Failure = std::current_exception();
        Abort = true;
        continue;
      }
      Lock.lock();
    }
  }
  if (Failure) std::rethrow_exception(Failure);
  ThrowIfStopped();
  // Done grows only when the whole Run succeeded: a failed or stopped Run has already thrown and
  // adds nothing.
  Done += static_cast<double>(Count) * Weight;
}

}  // namespace nocturo
