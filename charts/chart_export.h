#pragma once

#include <QString>
#include <optional>

class QCustomPlot;

namespace nocturo::charts {

enum class TChartFormat { Png, Pdf, Svg };

// The format named by the file's extension (.png, .pdf, .svg, in any case), if any.
std::optional<TChartFormat> ChartFormatOf(const QString& Path);

// Writes the chart drawn in Plot to Path at Width × Height pixels (points for a PDF), in the
// format of its extension. The file appears whole or not at all. Returns an empty text when it
// was written, otherwise a one-line message saying why not.
QString ExportChart(QCustomPlot& Plot, const QString& Path, int Width, int Height);

}  // namespace nocturo::charts
