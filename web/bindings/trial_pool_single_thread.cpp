// The trial pool of the page's module, which has no threads of its own (it runs in a Web Worker,
// and threads in a page would need it served with cross-origin isolation, which a page opened
// from disk never has). It stands in for checks/detectability/trial_pool.cpp: the batches run one
// after another on the calling thread, which reports the progress and looks for a stop request
// between them, at most every kPollMs. What a trial computes depends on its number only, so the
// outcome is that of any number of threads.
#include <algorithm>
#include <chrono>

#include "checks/detectability/trial_pool.h"

namespace nocturo {

TTrialPool::TTrialPool(unsigned, double Work, std::function<void(double)> Progress,
                       std::stop_token Stop)
    : Threads(1), Work(std::max(Work, 1.0)), Progress(std::move(Progress)), Stop(std::move(Stop)) {}

void TTrialPool::Run(std::size_t Count, std::size_t Batch, const std::function<TBatch()>& MakeBatch,
                     double Weight) {
  using TClock = std::chrono::steady_clock;
  Batch = std::max<std::size_t>(Batch, 1);
  const TBatch RunBatch = MakeBatch();
  auto Reported = TClock::now();
  for (std::size_t First = 0; First < Count; First += Batch) {
    ThrowIfStopped();
    const std::size_t End = std::min(Count, First + Batch);
    RunBatch(First, End);
    if (Progress && TClock::now() - Reported >= std::chrono::milliseconds(kPollMs)) {
      Reported = TClock::now();
      Progress(std::min(1.0, (Done + static_cast<double>(End) * Weight) / Work));
    }
  }
  ThrowIfStopped();
  Done += static_cast<double>(Count) * Weight;
}

}  // namespace nocturo
