#pragma once

#include <QSize>

class QWidget;

namespace nocturo {

// The form is designed at 120 pixels per inch.
inline constexpr double kDesignDpi = 120.0;

// A design length in pixels at the screen's density; Factor is the screen's dpi / 120.
int ScaledLength(int DesignPixels, double Factor);

// The factor for a form of DesignSize on a screen of density Factor × 120 dpi whose free area is
// FreeArea: Factor itself when the window fits, else smaller, so that the whole window, its frame
// included, stays on the screen and every control can be reached. An empty FreeArea has room for
// any window.
double FittedScale(double Factor, QSize DesignSize, QSize FreeArea);

// Scales the form as drawn at design density: its client size, the geometry of every control
// placed on it and every font size in pixels that the form definition gives (the dynamic
// property "fontPixelSize", which a .ui font cannot hold).
void ScaleForm(QWidget& Form, double Factor);

// Free fonts that stand in where Arial and Lucida Console are missing: both are asked for by
// name, and the reports need a fixed-pitch font so that their columns line up.
void InstallFontSubstitutes();

// Places the window in the middle of its screen's free area, its title bar kept on screen.
void CentreOnScreen(QWidget& Window);

}  // namespace nocturo
