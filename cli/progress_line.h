#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace nocturo {

// One line on a terminal telling how far a run's trials are, rewritten in place; runs on several
// threads share it. Cleared before anything else is written, so reports and messages start on a
// clean line.
class TProgressLine {
 public:
  explicit TProgressLine(std::ostream& Terminal) : Terminal(Terminal) {}

  // "FILE: 42 % of the trials"; written only when the whole percent changes.
  void Show(std::string_view File, double Share);
  void Clear();

 private:
  std::mutex Mutex;
  std::ostream& Terminal;
  std::string Shown;
};

}  // namespace nocturo
