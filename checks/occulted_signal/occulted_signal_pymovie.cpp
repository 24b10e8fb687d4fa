// The occulted-signal check's rows read from a PyMovie file: the same differences, counters,
// anomaly log and chart series as the Tangra row loop of occulted_signal.cpp gives.
#include "checks/occulted_signal/occulted_signal_pymovie.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/nocturo_error.h"
#include "common/paths.h"
#include "common/pymovie_file.h"

namespace nocturo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The chart's other objects: every aperture but the target, in their order.
void AddOtherObjects(const TPyMovieFile& File, std::size_t Target, TCosFigure& Figure) {
  for (std::size_t Index = 0; Index < File.Apertures.size(); ++Index) {
    if (Index == Target) continue;
    if (Figure.Others.size() == kMaxCosOtherObjects) break;
    const TPyMovieAperture& Aperture = File.Apertures[Index];
    Figure.Others.push_back({static_cast<int>(Index + 1), Aperture.Name, Aperture.Values});
  }
}

}  // namespace

TArrayOfDouble CollectPyMovieDifferences(const TNocturoState& State, TCosModule& Module,
                                         TCosKeptRows* KeptRows) {
  Module.CosAnomalyLog.clear();
  Module.CosAnomalyCount = 0;
  Module.Figure = TCosFigure{};
  const std::size_t Target = State.Source.ApertureOf(0);
  // Only a chart shows the other apertures.
  const TPyMovieFile File =
      ReadPyMovieFile(State.CsvFileName,
                      Module.KeepFigure ? TPyMovieSelection{} : TPyMovieSelection::Only({Target}));
  if (Target >= File.Apertures.size())
    throw TNocturoError("The PyMovie file has no aperture " + std::to_string(Target + 1) + ".");
  const TPyMovieAperture& Aperture = File.Apertures[Target];
  const std::size_t Rows = File.RowCount();
  Module.CosTotalFrames = Rows;
  if (KeptRows && File.FieldMode) KeptRows->FramesPerRow = 0.5;

  TArrayOfDouble Differences;
  Differences.reserve(Rows);
  TCosFigure* const Figure = Module.KeepFigure ? &Module.Figure : nullptr;
  if (Figure) {
    Figure->FileName = FileNameOf(State.CsvFileName);
    Figure->Frames = File.Frames;
    Figure->Times = File.Seconds;
    Figure->Values.reserve(Rows);
    AddOtherObjects(File, Target, *Figure);
  }
  for (std::size_t Row = 0; Row < Rows; ++Row) {
    const double Value = Aperture.Values[Row];
    // A not-a-number value is kept when its fields are numbers (PyMovie's own "nan"), as the
    // Tangra loop keeps a "nan" field.
    bool Kept = true;
    if (std::isnan(Value)) {
      for (const TPyMovieGap& Gap : File.Gaps(Aperture, Row)) {
        Kept = false;
        Module.CosAnomalyLog.append("Frame ")
            .append(File.FrameTexts[Row])
            .append(Gap.Column == Aperture.SignalColumn ? " Signal(1)=[" : " BackGround(1)=[")
            .append(Gap.Text)
            .append("] Anomalie")
            .push_back(State.LF);
      }
    }
    if (Kept) {
      Differences.push_back(Value);
      if (KeptRows) {
        KeptRows->Times.push_back(File.Seconds[Row]);
        KeptRows->Frames.push_back(File.Frames[Row]);
      }
    } else {
      ++Module.CosAnomalyCount;
    }
    if (Figure) Figure->Values.push_back(Kept ? Value : kNaN);
  }
  Module.CosValidFrames = Differences.size();
  return Differences;
}

}  // namespace nocturo
