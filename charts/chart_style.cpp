#include "charts/chart_style.h"

#include <algorithm>
#include <cmath>

namespace nocturo::charts {

namespace {

// Below this the labels no longer fit their axes; above it a chart is looked at from afar.
constexpr double kSmallestScale = 0.8;
constexpr double kLargestScale = 3.0;

// Room a window manager keeps around a window: borders, and a title bar of up to 40 pixels.
constexpr int kFrameWidth = 2 * 8;
constexpr int kFrameHeight = 40 + 8;

int Scaled(int Pixels, double Scale) {
  return static_cast<int>(std::lround(Pixels * Scale));
}

}  // namespace

TChartStyle ChartStyleFor(QSize PictureSize) {
  // The smaller of the two ratios: a wide, low picture has no more room per line of text.
  const double Ratio = std::min(PictureSize.width() / double(kReferenceChartSize.width()),
                                PictureSize.height() / double(kReferenceChartSize.height()));
  const double Scale = std::clamp(Ratio, kSmallestScale, kLargestScale);
  TChartStyle Style;
  Style.Scale = Scale;
  Style.TextPixels = Scaled(12, Scale);
  Style.TitlePixels = Scaled(16, Scale);
  Style.NotePixels = Scaled(14, Scale);
  Style.MinAreaWidth = Scaled(140, Scale);
  Style.MinAreaHeight = Scaled(60, Scale);
  return Style;
}

QRect FittedChartWindow(QSize Wish, QRect Available) {
  if (Available.isEmpty()) return QRect(QPoint(0, 0), Wish);
  const QSize Size(std::max(1, std::min(Wish.width(), Available.width() - kFrameWidth)),
                   std::max(1, std::min(Wish.height(), Available.height() - kFrameHeight)));
  // The frame's top-left corner goes where the window's would be: the title bar stays on screen.
  const int Left = Available.left() + (Available.width() - Size.width() - kFrameWidth) / 2;
  const int Top = Available.top() + (Available.height() - Size.height() - kFrameHeight) / 2;
  return QRect(QPoint(std::max(Available.left(), Left), std::max(Available.top(), Top)), Size);
}

QString DialogSafeName(const QString& Name) {
  QString Safe;
  for (const QChar C : Name) {
    if (C == QLatin1Char('"') || C.category() == QChar::Other_Control) continue;
    Safe += QStringLiteral("*?[]\\/").contains(C) ? QLatin1Char('_') : C;
  }
  Safe = Safe.trimmed();
  return Safe.isEmpty() ? QStringLiteral("chart") : Safe;
}

}  // namespace nocturo::charts
