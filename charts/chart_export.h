#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

class QCustomPlot;

namespace nocturo::charts {

enum class TChartFormat { Png, Pdf, Svg };

// The format named by the file's extension (.png, .pdf, .svg, in any case), if any. The path is
// taken as the bytes the system uses, which need not be UTF-8.
std::optional<TChartFormat> ChartFormatOf(std::string_view Path);
std::optional<TChartFormat> ChartFormatOf(const QString& Path);

// Writes the chart drawn in Plot to Path (the file name's own bytes) at Width × Height pixels
// (points for a PDF), in the format of its extension. The picture is drawn in memory first, then
// written whole or not at all, so a failed write names its reason ("Disk Full"). Returns an empty
// text when it was written, otherwise a one-line message saying why not.
QString ExportChart(QCustomPlot& Plot, const std::string& Path, int Width, int Height);
// The same for a path from a dialog, in the system's encoding of file names.
QString ExportChart(QCustomPlot& Plot, const QString& Path, int Width, int Height);

}  // namespace nocturo::charts
