#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace nocturo {

// Keeps runs that go in parallel in the order of their inputs where it matters: a run can wait
// for one earlier run, or for every earlier run, to end. Runs are started in input order, so an
// earlier run is always under way or done and a wait always ends.
class TRunOrder {
 public:
  explicit TRunOrder(std::size_t Count) : Done(Count, false) {}

  void Finished(std::size_t Index) {
    {
      const std::lock_guard Lock(Mutex);
      Done[Index] = true;
      while (DonePrefix < Done.size() && Done[DonePrefix]) ++DonePrefix;
    }
    Changed.notify_all();
  }

  void WaitFor(std::size_t Index) {
    std::unique_lock Lock(Mutex);
    Changed.wait(Lock, [&] { return Done[Index]; });
  }

  void WaitForAllBefore(std::size_t Index) {
    std::unique_lock Lock(Mutex);
    Changed.wait(Lock, [&] { return DonePrefix >= Index; });
  }

 private:
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<bool> Done;
  std::size_t DonePrefix = 0;  // runs 0 to DonePrefix - 1 have all ended
};

}  // namespace nocturo
