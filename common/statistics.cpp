/*
 * Computes the mean, the sample standard deviation, the largest and the smallest value of a
 * vector. For an empty vector each returns quiet not-a-number, rather than dividing by zero or
 * reading Values[0].
 */
#include "common/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nocturo {

namespace {
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
}

double MeanOf(const TArrayOfDouble& Values) {
  if (Values.empty()) return kNan;
  double Sum = 0;
  for (const double Value : Values) Sum += Value;
  return Sum / static_cast<double>(Values.size());
}

double SampleStdDevOf(const TArrayOfDouble& Values, double Mean) {
  if (Values.empty()) return kNan;
  // With one value the divisor n - 1 would be zero, so 0 is returned instead.
  if (Values.size() == 1) return 0;
  double Sum = 0;
  for (const double Value : Values) Sum += (Value - Mean) * (Value - Mean);
  return std::sqrt(Sum / static_cast<double>(Values.size() - 1));
}

double MaxOf(const TArrayOfDouble& Values) {
  if (Values.empty()) return kNan;
  // A NaN after the first element never compares greater, so it is skipped; a NaN first stays the
  // result.
  double Max = Values[0];
  for (const double Value : Values)
    if (Value > Max) Max = Value;
  return Max;
}

double MinOf(const TArrayOfDouble& Values) {
  if (Values.empty()) return kNan;
  double Min = Values[0];
  for (const double Value : Values)
    if (Value < Min) Min = Value;
  return Min;
}

}  // namespace nocturo
