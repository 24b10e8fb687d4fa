#include <QApplication>
#include <QIcon>

#include "common/temporary_files.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
  nocturo::InstallTemporaryFileCleanup();
  // Qt scales everything by the screen's device pixel ratio; fractional ratios are passed through
  // unrounded. The form scales itself from its design density to the screen's logical density.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication Application(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/nocturo.svg")));
  QGuiApplication::setDesktopFileName(QStringLiteral(NOCTURO_APP_ID));
  nocturo::TfMain fMain;
  fMain.show();
  return Application.exec();
}
