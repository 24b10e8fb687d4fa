#pragma once

#include <QRect>
#include <QSize>
#include <QString>

namespace nocturo::charts {

// The sizes a chart's text and marks take at a given picture size. They grow and shrink with the
// picture within limits, so that a small window keeps its labels apart and a large export does not
// leave them tiny. Text is sized in pixels of the picture, so a PDF or an SVG drawing of the same
// size looks as the PNG does.
struct TChartStyle {
  double Scale = 1;  // 1 at kReferenceChartSize
  int TextPixels = 12;
  int TitlePixels = 16;
  int NotePixels = 14;
  int MinAreaWidth = 140;  // the least a plot area is given, legends and axes aside
  int MinAreaHeight = 60;
};

// The size the chart's text is designed at: 12-pixel text, as 9 points on a 96 dpi screen.
inline constexpr QSize kReferenceChartSize{1280, 720};

TChartStyle ChartStyleFor(QSize PictureSize);

// The chart window's wish: the reference size with room for its tool and status bars.
inline constexpr QSize kChartWindowWish{1280, 800};

// Where a chart window of at most Wish goes on a screen whose free area is Available: wholly on
// it, its frame and title bar included (window managers add them only once it is shown), and
// centred. The position is that of the frame's corner, as QWidget::move takes it; the size is the
// window's own. An empty Available leaves Wish as it is, at the origin.
QRect FittedChartWindow(QSize Wish, QRect Available);

// Name, a file name, as a file dialog takes it for one file: without the quotes that make it read
// several names, and with '_' for the wildcards that make it filter instead of save.
QString DialogSafeName(const QString& Name);

}  // namespace nocturo::charts
