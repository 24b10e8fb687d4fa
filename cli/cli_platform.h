#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/platform.h"
#include "common/state.h"

namespace nocturo {

// A box the window would have shown.
struct TCliMessage {
  std::string Caption;
  std::string Text;
};

// The platform of a run without a window: boxes go to standard error and are kept for the JSON
// record; nothing is retried.
class TCliPlatform final : public IPlatform {
 public:
  explicit TCliPlatform(std::ostream& Err) : Err(Err) {}

  void ShowMessageBox(const std::string& Text, const std::string& Caption, TMessageIcon) override {
    if (!Caption.empty()) Err << Caption << '\n';
    Err << Text << '\n';
    Messages.push_back({Caption, Text});
  }
  void ShowPlainMessage(const std::string& Text) override { ShowMessageBox(Text, "", {}); }
  TRetryAnswer AskRetry(const std::string& Text, const std::string& Caption,
                        TMessageIcon Icon) override {
    ShowMessageBox(Text, Caption, Icon);
    return TRetryAnswer::Cancel;
  }
  // A refused recording ends the run; the runner goes on with the next file.
  void CloseMainWindow() override {}
  std::string VersionText() const override { return std::string(kVersionText); }

  // A failure the window shows in its error box: its text alone on standard error.
  void ShowFailure(const std::string& Text) {
    Err << Text << '\n';
    Messages.push_back({"Error", Text});
  }

  std::vector<TCliMessage> Messages;

 private:
  std::ostream& Err;
};

}  // namespace nocturo
