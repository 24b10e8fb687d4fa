#pragma once

#include <qcustomplot.h>

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "charts/chart_canvas.h"
#include "charts/chart_parts.h"

namespace nocturo::charts {

class TLevelLines;

// The texts of a values panel ({} as in TAreaOptions).
struct TValuesPanelLabels {
  QString ValueLabel{};     // the value axis, with its unit
  QString ValueUnit{};      // the unit of a value in a read-out
  QString CountLabel{};     // what the histogram counts: "Frames", "Intervals"
  QString HistogramName{};  // the histogram's name
  QString ReadoutName{};    // the values in a bar's read-out
};

// Values over the frames of a recording, with the histogram of those values beside them on the
// same value axis. The histogram follows the values' zoom and pan, so a level reads across both.
class TValuesPanel {
 public:
  // Lays out the two areas in the canvas's body.
  TValuesPanel(TChartCanvas& Canvas, const TValuesPanelLabels& Labels);

  // The area of the values, where their series, legend and notes go.
  QCPAxisRect* Values() const { return Main; }
  // Short ticks along the bottom of the values' area at Frames (sorted), with a legend entry
  // "Name, count"; nothing when there are none.
  void MarkFrames(const QString& Name, const std::vector<double>& Frames);
  // Sets the ranges of both areas and draws the histogram of Values in Bins, by default about
  // the square root of their number across ValueRange.
  void DrawHistogram(const std::vector<double>& Values, QCPRange FrameRange, QCPRange ValueRange,
                     std::optional<THistogramBins> Bins = std::nullopt);
  // Level lines across both areas, to be given the same levels: labelled on the values' area, bare
  // on the histogram.
  std::array<TLevelLines*, 2> AddLevelLines();

 private:
  TChartCanvas& Canvas;
  TValuesPanelLabels Labels;
  QCPAxisRect* Main = nullptr;
  QCPAxisRect* Histogram = nullptr;
};

}  // namespace nocturo::charts
