#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/detectability/detectability.h"
#include "common/nocturo_error.h"

namespace nocturo {

// The settings of a detectability run beyond the magnitude drop, as the user typed them: each
// unset text takes its default. The window's dialog and the runner's options both give these.
struct TDetRequestText {
  std::optional<std::string> Duration;    // the predicted duration, seconds (required)
  std::optional<std::string> Durations;   // "0.04,0.12,0.2": seconds, instead of the grid
  std::optional<std::string> Baseline;    // "FIRST-LAST[,FIRST-LAST…]": frame numbers
  std::optional<std::string> FalseAlarm;  // α
  std::optional<std::string> Trials;
  std::optional<std::string> Seed;
  std::optional<std::string> FrameTime;  // milliseconds, for a file without readable times
};

// Frame numbers First … Last, as the file numbers its frames.
struct TDetFrameRange {
  double First = 0;
  double Last = 0;
  friend bool operator==(const TDetFrameRange&, const TDetFrameRange&) = default;
};

// The same settings, read.
struct TDetRequest {
  double PredictedSeconds = 0;
  std::vector<double> DurationSeconds;  // empty: the grid around the prediction
  // The baseline's ranges of frame numbers, as typed (empty: the whole light curve).
  std::vector<TDetFrameRange> Baseline;
  double FalseAlarm = kDetDefaultFalseAlarm;
  std::size_t Trials = kDetDefaultTrials;
  std::uint64_t Seed = kDetDefaultSeed;
  std::optional<double> FrameTimeMs;
};

// A setting that cannot be read. Setting names the runner's option ("--duration"); Expected says
// what it takes, so the runner writes "--duration takes …" and the window its own label.
class TDetSettingError : public TNocturoError {
 public:
  TDetSettingError(std::string_view Setting, std::string_view Expected)
      : TNocturoError(std::string(Setting) + " takes " + std::string(Expected)),
        Setting(Setting),
        Expected(Expected) {}
  std::string Setting;
  std::string Expected;
};

// Reads the texts; throws TDetSettingError for the first one that is refused. Numbers are plain
// decimals with '.' whatever the locale.
TDetRequest ReadDetRequest(const TDetRequestText& Text);

}  // namespace nocturo
