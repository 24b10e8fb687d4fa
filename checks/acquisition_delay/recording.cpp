// Loading the recording and deciding whether it can give a delay at all: it must run for more
// than 80 seconds, with frames about 40 ms apart.
#include <cmath>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/number_forms.h"
#include "common/time_utils.h"

namespace nocturo {

namespace {

constexpr double kMinDurationSeconds = 80;
constexpr double kLowestExposureMs = 37.5;
constexpr double kHighestExposureMs = 42.5;

// The time of a data row; a row without a time field reads as an unreadable time (-1).
double RowSeconds(std::string_view Row) {
  return TimeToSeconds(FieldAt(Row, 1));
}

// The time of data row Index of Rows: of a PyMovie file, its exact time read with the file, with
// an unreadable time as -1 too.
double DataRowSeconds(const TAqdModule& Module, const std::vector<std::string_view>& Rows,
                      std::size_t Index) {
  if (Module.PyMovieSeconds.size() != Rows.size()) return RowSeconds(Rows[Index]);
  const double Seconds = Module.PyMovieSeconds[Index];
  return std::isnan(Seconds) ? -1 : Seconds;
}

}  // namespace

void LoadRecording(const TNocturoState& State, TAqdModule& Module) {
  Module.AqdDataLines.clear();
  Module.AqdLines = TTextLines::ReadFile(State.CsvFileName);
  Module.AqdLineCount = Module.AqdLines.size();
  // The data rows follow the column-header line; a file cut short since it was confirmed has
  // none rather than a wrapped-around count.
  const std::size_t FirstDataLine = std::size_t{State.FrameNoLine} + 1;
  Module.NbDataRows = Module.AqdLineCount > FirstDataLine ? Module.AqdLineCount - FirstDataLine : 0;
  if (Module.NbDataRows > 0) {
    const auto& Lines = Module.AqdLines.All();
    Module.AqdDataLines.assign(Lines.begin() + static_cast<std::ptrdiff_t>(FirstDataLine),
                               Lines.end());
  }
}

bool CheckRecording(const TNocturoState& State, TAqdModule& Module,
                    const std::vector<std::string_view>& Rows) {
  const std::string LF(1, State.LF);
  // No row, or a single one, is a zero duration and no interval: both checks refuse it, and
  // nothing reads a missing row or divides by zero.
  Module.RecDuration = 0;
  if (!Rows.empty()) {
    const double First = DataRowSeconds(Module, Rows, 0);
    const double Last = DataRowSeconds(Module, Rows, Rows.size() - 1);
    Module.RecDuration = Last - First;
  }
  Module.ActualExposure =
      Rows.size() >= 2 ? Module.RecDuration / static_cast<double>(Rows.size() - 1) * 1000 : 0;

  Module.DurationOk = Module.RecDuration > kMinDurationSeconds;
  Module.DurationMsg.clear();
  if (!Module.DurationOk)
    Module.DurationMsg =
        "The number of frames is insufficient to obtain a valid statistical result." + LF +
        "Redo the recording for about 2 minutes." + LF + "END OF THE APPLICATION.";

  Module.ExposureOk =
      !(Module.ActualExposure < kLowestExposureMs || Module.ActualExposure > kHighestExposureMs);
  Module.ExposureMsg.clear();
  if (!Module.ExposureOk)
    Module.ExposureMsg = "The actual exposure time is " + FixedNumber(Module.ActualExposure, 2) +
                         " ms instead of the 40 ms required for accurate calculations." + LF +
                         "Check the CSV file and look for the cause of this discrepancy." + LF +
                         "END OF THE APPLICATION.";
  return Module.DurationOk && Module.ExposureOk;
}

void ReportRecordingProblem(const TAqdModule& Module, IPlatform& Platform) {
  // One box only: a recording too short is the first thing to mend.
  Platform.ShowMessageBox(Module.DurationOk ? Module.ExposureMsg : Module.DurationMsg,
                          "Video problems", TMessageIcon::Error);
  Platform.CloseMainWindow();
}

}  // namespace nocturo
