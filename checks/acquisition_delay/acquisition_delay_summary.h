#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace nocturo {

// One LED of a run: the statistics of its delays (milliseconds), or why it gave none.
struct TAqdLedSummary {
  int Led = 0;  // 1 to 3
  double Threshold = std::numeric_limits<double>::quiet_NaN();
  double StartingY = std::numeric_limits<double>::quiet_NaN();  // the LED's image line
  std::size_t Pulses = 0;                                       // pulses that gave a delay
  double MeanMs = std::numeric_limits<double>::quiet_NaN();
  double StdDevMs = std::numeric_limits<double>::quiet_NaN();
  double JitterMs = std::numeric_limits<double>::quiet_NaN();
  double MaxMs = std::numeric_limits<double>::quiet_NaN();
  double MinMs = std::numeric_limits<double>::quiet_NaN();
  std::string Error;  // empty when the LED gave delays
};

// The figures of one run as numbers, for callers that want more than the report's text. Set by
// the check as it computes them.
struct TAqdSummary {
  bool Computed = false;  // the recording passed its checks and the LEDs were analysed
  int Leds = 0;
  double DurationS = std::numeric_limits<double>::quiet_NaN();
  double ExposureMs = std::numeric_limits<double>::quiet_NaN();  // the mean frame interval
  std::vector<TAqdLedSummary> PerLed;                            // in LED order
  bool Regressed = false;                                        // three LEDs that all gave delays
  double Slope = std::numeric_limits<double>::quiet_NaN();
  double Intercept = std::numeric_limits<double>::quiet_NaN();
  double RSquared = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace nocturo
