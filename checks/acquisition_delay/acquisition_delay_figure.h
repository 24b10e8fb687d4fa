#pragma once

#include <limits>
#include <string>
#include <vector>

namespace nocturo {

// One lit run of an LED as the pulse detection cut it.
struct TAqdFigurePulse {
  double FirstFrame = 0;  // frame numbers of its first and last lit rows
  double LastFrame = 0;
  bool Kept = false;  // false for the first and the last pulse, which the delays leave out
};

// What a chart shows of one LED.
struct TAqdLedFigure {
  int Led = 0;  // 1 to 3
  // The LED's signal on every data row, against the frame number.
  std::vector<double> Frames;
  std::vector<double> Signal;
  // The threshold of the successful attempt (not-a-number when every attempt failed).
  double Threshold = std::numeric_limits<double>::quiet_NaN();
  std::vector<TAqdFigurePulse> Pulses;
  // For every kept pulse: its time in the recording (seconds from the first data row) and
  // its delay in milliseconds.
  std::vector<double> PulseTimes;
  std::vector<double> PulseDelaysMs;
  // The standard deviation of those delays, as the report gives it (not-a-number without one).
  double DelayStdDevMs = std::numeric_limits<double>::quiet_NaN();
  std::string Error;  // why the LED gave no delay; empty when it did
};

// The series a chart of one acquisition-delay run draws.
// Frame numbers are read from the rows' first field; one that cannot be read follows the previous
// row's (the first row's counts as 0), so the points stay in row order.
struct TAqdFigure {
  std::string FileName;  // the input's file name, without its folder
  // Time of day of the first data row in seconds, the origin of PulseTimes (not-a-number when
  // it cannot be read).
  double FirstRowSeconds = std::numeric_limits<double>::quiet_NaN();
  // The time of day of every data row in seconds, beside the LEDs' Frames, when the file gives them
  // read (not-a-number where it cannot be read); else empty, and a chart places the frames in time
  // through the pulses.
  std::vector<double> Times;
  std::vector<TAqdLedFigure> Leds;
  // With three LEDs: the mean delay of each LED that succeeded against its image line, and
  // the fitted line with its R² (not-a-number when no regression was made).
  std::vector<double> LineY;
  std::vector<double> MeanDelayMs;
  std::vector<int> LineLeds;  // the LED of each point; empty in earlier versions' requests
  double Slope = std::numeric_limits<double>::quiet_NaN();
  double Intercept = std::numeric_limits<double>::quiet_NaN();
  double RSquared = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace nocturo
