#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/state.h"
#include "tests/support/tangra_export.h"

namespace nocturo::test {

// Where the generated header puts its parts, as the real exports do.
inline constexpr std::uint32_t kObjectLine = 9;
inline constexpr std::uint32_t kFrameNoLine = 16;
inline constexpr std::string_view kCamera = "test-cam";

// The 17 header lines of a Tangra export of StartingY.size() objects (1 to 4), each object line
// in the decimal-point form with that StartingY text; the column-header line last.
std::string AqdHeader(const std::vector<std::string>& StartingY);

struct TLed {
  double DelayMs = 10;  // how far the timestamps lag the true time
  bool Lit = true;      // false: an LED never lit, noise only
};

// A recording of LEDs lit by a pulse-per-second: each LED is lit for 100 ms from every whole
// second of true time. A frame stamped T was exposed during [T - 20 - Delay, T + 20 - Delay]
// ms of true time; its Signal is Background + 50 per lit millisecond, plus noise.
struct TLedRecordingSpec {
  std::vector<TLed> Leds;
  std::vector<std::string> StartingY{"100.0", "300.0", "500.0", "700.0"};
  std::size_t Frames = 2600;                  // 104 s of 40 ms frames
  std::int64_t StartMs = 20 * 3600000LL + 7;  // stamp of the first frame
  std::int64_t FrameMs = 40;
  int Noise = 0;  // dark noise drawn from -Noise to Noise on every field
  unsigned Seed = 1;
};
std::string LedRecording(const TLedRecordingSpec& Spec);

// Data rows of one object whose Signal minus Background are Values (Background 1000), 40 ms
// apart from StartMs.
std::string ValueRows(const std::vector<double>& Values, std::int64_t StartMs);

// Loads a CSV text into Module as a run does, with State's settings as a confirm click and the
// header scan leave them for the generated header.
void LoadText(std::string_view Text, TNocturoState& State, TAqdModule& Module);

}  // namespace nocturo::test
