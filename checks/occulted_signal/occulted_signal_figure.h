#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace nocturo {

// A chart compares the target with at most this many other objects (Tangra measures up to four).
inline constexpr std::size_t kMaxCosOtherObjects = 15;

// Another object measured in the same recording (a comparison or guide star), for comparison
// with the target: a cloud dims every object, an occultation only the target.
struct TCosObjectFigure {
  int Object = 0;    // its number in the export, 2 on
  std::string Type;  // as the export names it: "GuidingStar", "ComparisonStar", ...
  // Its signal minus background on every data row, not-a-number where it cannot be read; empty
  // until read (TCosFigure::ReadOtherValues).
  std::vector<double> Values;
};

// The series a chart of one occulted-signal run draws, kept during the check's one pass.
struct TCosFigure {
  std::string FileName;  // the input's file name, without its folder
  // One point per data row, in file order: the row's frame number and its signal minus
  // background; the value is not-a-number where the row was set aside, so a line shows a gap.
  std::vector<double> Frames;
  std::vector<double> Values;
  // The row's time of day in seconds, read as the decimal the export writes; not-a-number where
  // it cannot be read. Empty in the requests of earlier versions.
  std::vector<double> Times;
  // The other objects of the export, in its order. The check names them only: a chart reads their
  // values with ReadOtherValues when it first shows them, so the check never pays for them. It
  // gives the Values of each of Others in order, or nothing when the export cannot be read or no
  // longer has the rows the check read. None in a figure whose Others hold their values.
  std::vector<TCosObjectFigure> Others;
  std::function<std::vector<std::vector<double>>()> ReadOtherValues;
  // The levels of the report (not-a-number when the run had no kept value).
  double MagDrop = std::numeric_limits<double>::quiet_NaN();
  double Mean = std::numeric_limits<double>::quiet_NaN();
  double Threshold2Sigma = std::numeric_limits<double>::quiet_NaN();
  double Threshold3Sigma = std::numeric_limits<double>::quiet_NaN();
  double Occulted = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace nocturo
