#pragma once

#include <string>
#include <vector>

#include "common/platform.h"
#include "common/state.h"

namespace nocturo::web {

// A box the page shows, as the window would have shown it.
struct TWebBox {
  std::string Caption;
  std::string Text;
  TMessageIcon Icon = TMessageIcon::None;
};

// The platform of a run in the page's worker: the boxes are kept and handed to the page with the
// run's outcome, since no one can answer in the middle of a run. A failed write is given up and
// told; "closing the window" ends the analysis of the file (the page stays).
class TWebPlatform final : public IPlatform {
 public:
  void ShowMessageBox(const std::string& Text, const std::string& Caption,
                      TMessageIcon Icon) override {
    Boxes.push_back({Caption, Text, Icon});
  }
  void ShowPlainMessage(const std::string& Text) override { Boxes.push_back({{}, Text, {}}); }
  TRetryAnswer AskRetry(const std::string& Text, const std::string& Caption,
                        TMessageIcon Icon) override {
    Boxes.push_back({Caption, Text, Icon});
    return TRetryAnswer::Cancel;
  }
  void CloseMainWindow() override { Ended = true; }
  std::string VersionText() const override { return std::string(kVersionText); }

  std::vector<TWebBox> Boxes;
  bool Ended = false;
};

}  // namespace nocturo::web
