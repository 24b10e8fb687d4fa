#pragma once

#include <string>

#include "common/platform.h"
#include "common/state.h"

namespace nocturo {

// A platform that no one looks at, for runs without a user (benchmarks, fuzzing, drawing the
// guides' figures): boxes are dropped, and a failed write is given up at once so a check never
// waits for an answer.
class TQuietPlatform final : public IPlatform {
 public:
  void ShowMessageBox(const std::string&, const std::string&, TMessageIcon) override {}
  void ShowPlainMessage(const std::string&) override {}
  TRetryAnswer AskRetry(const std::string&, const std::string&, TMessageIcon) override {
    return TRetryAnswer::Cancel;
  }
  void CloseMainWindow() override {}
  std::string VersionText() const override { return std::string(kVersionText); }
};

}  // namespace nocturo
