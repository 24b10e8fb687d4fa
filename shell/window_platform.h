#pragma once

#include <QMessageBox>

#include "common/platform.h"

namespace nocturo {

class TfMain;

QMessageBox::Icon BoxIcon(TMessageIcon Icon);

// What the checks ask of the platform, done by the window and its modal boxes.
class TWindowPlatform final : public IPlatform {
 public:
  explicit TWindowPlatform(TfMain& Window) : Window(Window) {}

  void ShowMessageBox(const std::string& Text, const std::string& Caption,
                      TMessageIcon Icon) override;
  void ShowPlainMessage(const std::string& Text) override;
  TRetryAnswer AskRetry(const std::string& Text, const std::string& Caption,
                        TMessageIcon Icon) override;
  void CloseMainWindow() override;
  std::string VersionText() const override;

 private:
  TfMain& Window;
};

}  // namespace nocturo
