// The labels of the intervals, the counts of the report and the results file's name.
#include <cmath>

#include "checks/timestamps/timestamps.h"
#include "common/number_forms.h"
#include "common/paths.h"

namespace nocturo {

namespace {

// A deviation beyond this many milliseconds is jitter; a fixed rule, not a setting.
constexpr double kJitterBorderMs = 5;

}  // namespace

TCtsLabel CtsLabelOf(double ExposureMs, double DeltaTime) {
  const double Deviation = ExposureMs - DeltaTime;
  if (!(ExposureMs > std::fabs(Deviation))) return TCtsLabel::Dropped;
  if (std::fabs(Deviation) > kJitterBorderMs) return TCtsLabel::Jitter;
  return TCtsLabel::None;
}

std::string CtsCountText(std::size_t Count, std::size_t StatsFrames) {
  std::string Text = DecimalText(Count);
  if (Count > 0) {
    const double Percent = static_cast<double>(Count) / static_cast<double>(StatsFrames) * 100;
    Text.append(" (").append(FixedNumber(Percent, 0)).append("%)");
  }
  return Text;
}

std::string BuildCtsResultsPath(std::string_view CsvFileName, std::string_view VersionText,
                                std::string_view JitterText, std::size_t JitterCount,
                                std::size_t DroppedCount) {
  std::string Path = RemoveCsvFromFileName(CsvFileName);
  Path.append("_CTS").append(VersionText).append("_Jitter=").append(JitterText);
  Path.append("_nJitt=").append(DecimalText(JitterCount));
  Path.append("_nDrop=").append(DecimalText(DroppedCount)).append(".csv");
  return Path;
}

}  // namespace nocturo
