// The timestamp check's walk of a PyMovie file: the rows' exact times through the same
// classification, counters, log and results rows as a Tangra export's rows.
#include <cmath>
#include <utility>

#include "checks/timestamps/timestamps.h"
#include "common/pymovie_file.h"
#include "common/recording_source.h"

namespace nocturo {

namespace {

// An unreadable time as the walk takes it.
double WalkSeconds(double Seconds) {
  return std::isnan(Seconds) ? -1 : Seconds;
}

// Milliseconds from Earlier to Later. Both were read exactly from at most nine decimals, so
// their difference is a whole number of nanoseconds: a step of 40.0000 ms is 40 ms exactly.
double IntervalMs(double Later, double Earlier) {
  return std::round((Later - Earlier) * 1e9) / 1e6;
}

// The "# source:" line of the header, or an empty line when it has none.
std::string_view SourceLine(const TTextLines& Lines, std::size_t ColumnLine) {
  for (std::size_t Line = 1; Line < ColumnLine; ++Line)
    if (Lines[Line].starts_with("# source:")) return Lines[Line];
  return {};
}

}  // namespace

std::string WalkPyMovieSeries(const TNocturoState& State, TCtsRun& Run) {
  TPyMovieFile File = ReadPyMovieFile(State.CsvFileName, TPyMovieSelection::Only({}));
  std::string Camera = CameraOrUnknown(File.Camera);
  // The texts of the rows stay where they are: the lines' buffer moves with them.
  Run.CtsCsvLines = std::move(File.Lines);
  Run.CtsLineCount = Run.CtsCsvLines.size();
  Run.CtsVideoLine = SourceLine(Run.CtsCsvLines, File.ColumnLine);

  const std::size_t Rows = File.RowCount();
  StartCtsRows(State, Run, Rows,
               {File.FrameTexts[0], File.TimeTexts[0], File.Frames[0], WalkSeconds(File.Seconds[0]),
                0, File.Frames[0]},
               File.FrameTexts[0]);
  for (std::size_t Row = 1; Row < Rows; ++Row) {
    const double Seconds = WalkSeconds(File.Seconds[Row]);
    ClassifyTimedFrame(State, Run,
                       {File.FrameTexts[Row], File.TimeTexts[Row], File.Frames[Row], Seconds,
                        IntervalMs(Seconds, Run.CtsReferenceTime), File.Frames[Row]});
  }
  return Camera;
}

}  // namespace nocturo
