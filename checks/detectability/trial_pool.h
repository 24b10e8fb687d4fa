#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <stop_token>

#include "checks/detectability/detectability_errors.h"

namespace nocturo {

// Runs numbered trials on worker threads. Each worker takes the next batch of trials as it
// becomes free; what a trial computes depends on its number only, so the results do not depend
// on the number of workers or on which worker ran what. The calling thread waits, reports the
// progress and watches for a stop request, within kPollMs.
class TTrialPool {
 public:
  static constexpr int kPollMs = 40;

  // Work is the work of every Run together, in units of one trial of weight 1 (for the
  // progress); Threads 0 is one per hardware thread.
  TTrialPool(unsigned Threads, double Work, std::function<void(double)> Progress,
             std::stop_token Stop);

  // A worker's batch runner, made once per worker (for its own buffers).
  using TBatch = std::function<void(std::size_t First, std::size_t End)>;

  // Runs the trials [0, Count) in batches of Batch, each trial Weight units of work. Throws
  // TDetCancelled when a stop was asked for, and rethrows the first exception of a worker.
  void Run(std::size_t Count, std::size_t Batch, const std::function<TBatch()>& MakeBatch,
           double Weight = 1);

  // Corrects the work still to come once it is better known: to less, so that the progress
  // never goes back.
  void SetWork(double Total) { Work = std::max(Total, Done); }
  // Work done so far by the Runs.
  double WorkDone() const { return Done; }
  // Throws TDetCancelled when a stop was asked for: for work the caller does itself.
  void ThrowIfStopped() const {
    if (Stop.stop_requested()) throw TDetCancelled();
  }

  // Reports the fraction 1 (the callers' last report).
  void Finish() {
    if (Progress) Progress(1.0);
  }

 private:
  unsigned Threads;
  double Work;
  double Done = 0;
  std::function<void(double)> Progress;
  std::stop_token Stop;
};

}  // namespace nocturo
