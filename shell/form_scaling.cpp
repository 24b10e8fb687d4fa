#include "shell/form_scaling.h"

#include <QFont>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace nocturo {

int ScaledLength(int DesignPixels, double Factor) {
  return static_cast<int>(std::lround(DesignPixels * Factor));
}

double FittedScale(double Factor, QSize DesignSize, QSize FreeArea) {
  if (FreeArea.isEmpty() || DesignSize.isEmpty()) return Factor;
  // The window manager draws the frame only once the window is shown; room is kept for a usual
  // title bar and borders.
  constexpr int kFrameWidth = 2 * 8;
  constexpr int kFrameHeight = 40 + 8;
  // Rounding of the scaled lengths may add a pixel.
  const double Across = (FreeArea.width() - kFrameWidth - 1) / double(DesignSize.width());
  const double Down = (FreeArea.height() - kFrameHeight - 1) / double(DesignSize.height());
  // Below a tenth nothing on the form could be read anyway.
  return std::max(0.1, std::min({Factor, Across, Down}));
}

void ScaleForm(QWidget& Form, double Factor) {
  const auto Scaled = [Factor](int Pixels) { return ScaledLength(Pixels, Factor); };
  for (QWidget* Control : Form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (Control->isWindow()) continue;
    const QRect Design = Control->geometry();
    Control->setGeometry(Scaled(Design.x()), Scaled(Design.y()), Scaled(Design.width()),
                         Scaled(Design.height()));
  }
  // Parents before children: a group's scaled font is what its items inherit.
  for (QWidget* Control : Form.findChildren<QWidget*>()) {
    const QVariant Pixels = Control->property("fontPixelSize");
    if (!Pixels.isValid()) continue;
    QFont Font = Control->font();
    Font.setPixelSize(std::max(1, Scaled(Pixels.toInt())));
    Control->setFont(Font);
  }
  Form.resize(Scaled(Form.width()), Scaled(Form.height()));
}

void InstallFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitutions(
      QStringLiteral("Lucida Console"),
      {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
}

void CentreOnScreen(QWidget& Window) {
  const QScreen* Screen = Window.screen();
  if (!Screen) return;
  const QRect Free = Screen->availableGeometry();
  QRect Placed = Window.frameGeometry();
  Placed.moveCenter(Free.center());
  Window.move(Placed.x(), std::max(Placed.y(), Free.top()));
}

}  // namespace nocturo
