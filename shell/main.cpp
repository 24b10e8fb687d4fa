#include <QApplication>

#include "main_window.h"

int main(int argc, char** argv) {
  // Qt scales everything by the screen's device pixel ratio; fractional ratios are passed through
  // unrounded. The form scales itself from its design density to the screen's logical density.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication Application(argc, argv);
  nocturo::TfMain fMain;
  fMain.show();
  return Application.exec();
}
