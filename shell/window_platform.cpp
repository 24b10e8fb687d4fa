/*
 * Turns the IPlatform requests the checks make into actions on the TfMain it holds. Every message
 * becomes a modal box owned by that window, built by TDialogs::ShowBox after converting the
 * std::string texts to QString. Closing and the version text go straight to the window.
 */
#include "shell/window_platform.h"

#include "shell/dialogs.h"
#include "shell/main_window.h"

namespace nocturo {

// Maps the platform's icon kinds to Qt's. None, and any value the switch does not list, falls
// through to NoIcon.
QMessageBox::Icon BoxIcon(TMessageIcon Icon) {
  switch (Icon) {
    case TMessageIcon::Warning:
      return QMessageBox::Warning;
    case TMessageIcon::Error:
      return QMessageBox::Critical;
    case TMessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

void TWindowPlatform::ShowMessageBox(const std::string& Text, const std::string& Caption,
                                     TMessageIcon Icon) {
  TDialogs::ShowBox(&Window, QString::fromStdString(Text), QString::fromStdString(Caption),
                    BoxIcon(Icon), QMessageBox::Ok);
}

void TWindowPlatform::ShowPlainMessage(const std::string& Text) {
  TDialogs::ShowBox(&Window, QString::fromStdString(Text), QString(), QMessageBox::NoIcon,
                    QMessageBox::Ok);
}

TRetryAnswer TWindowPlatform::AskRetry(const std::string& Text, const std::string& Caption,
                                       TMessageIcon Icon) {
  const QMessageBox::StandardButton Answer =
      TDialogs::ShowBox(&Window, QString::fromStdString(Text), QString::fromStdString(Caption),
                        BoxIcon(Icon), QMessageBox::Retry | QMessageBox::Cancel);
  // Any answer other than Retry is reported as Cancel.
  return Answer == QMessageBox::Retry ? TRetryAnswer::Retry : TRetryAnswer::Cancel;
}

void TWindowPlatform::CloseMainWindow() {
  Window.close();
}

std::string TWindowPlatform::VersionText() const {
  return Window.VersionText().toStdString();
}

}  // namespace nocturo
