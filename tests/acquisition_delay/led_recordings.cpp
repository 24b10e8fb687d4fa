/*
 * Builds Tangra-style CSV texts for the acquisition-delay tests and loads them as a run would.
 * AqdHeader writes a header with one object per StartingY text. LedRecording adds one row per
 * frame, where each LED's Signal comes from how many milliseconds of its exposure fell inside a
 * pulse. ValueRows writes rows straight from given values, and LoadText keeps only the lines after
 * the column header as data rows.
 */
#include "tests/acquisition_delay/led_recordings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>

#include "common/header_scan.h"
#include "common/number_forms.h"

namespace nocturo::test {

std::string AqdHeader(const std::vector<std::string>& StartingY) {
  TTangraHeader Header;
  Header.Video = "D:\\Captures\\leds.adv";
  Header.Camera = std::string(kCamera);
  Header.LastFrame = "2600";
  for (const std::string& Y : StartingY) {
    TTangraObject Led;
    // Only objects after the first are switched to the guiding-star form with a fixed FWHM and X;
    // the first keeps the defaults of TTangraObject.
    if (!Header.Objects.empty()) {
      Led.Type = "GuidingStar";
      Led.Tolerance.clear();
      Led.Fwhm = "2.32";
      Led.StartingX = "105.9";
    }
    Led.StartingY = Y;
    Header.Objects.push_back(Led);
  }
  Header.ObjectLines = 4;
  return TangraHeader(Header);
}

namespace {

// Milliseconds of [Begin, End] (true time, ms) inside the 100 ms pulses of the whole seconds.
double LitMilliseconds(double Begin, double End) {
  double Lit = 0;
  // Starts at the whole second at or below Begin: for Begin 71999977 and End 72000017, the
  // 71999000 pulse adds nothing and the 72000000 pulse adds 17.
  for (double Second = std::floor(Begin / 1000) * 1000; Second < End; Second += 1000)
    Lit += std::max(0.0, std::min(End, Second + 100) - std::max(Begin, Second));
  return Lit;
}

}  // namespace

std::string LedRecording(const TLedRecordingSpec& Spec) {
  // Needs no more LEDs than StartingY texts; each LED becomes one header object.
  std::vector<std::string> StartingY(
      Spec.StartingY.begin(),
      Spec.StartingY.begin() + static_cast<std::ptrdiff_t>(Spec.Leds.size()));
  std::string Text = AqdHeader(StartingY);
  // Seeded from the spec, so the same spec always gives the same text; each LED draws twice per
  // frame, in this order.
  std::mt19937 Random(Spec.Seed);
  std::uniform_int_distribution<int> Noise(-Spec.Noise, Spec.Noise);
  for (std::size_t Frame = 0; Frame < Spec.Frames; ++Frame) {
    const std::int64_t Stamp = Spec.StartMs + static_cast<std::int64_t>(Frame) * Spec.FrameMs;
    Text += std::to_string(Frame + 1) + "," + TangraTime(Stamp);
    for (const TLed& Led : Spec.Leds) {
      // With the default first stamp 72000007 and a 10 ms delay, End is 72000017, so 17 ms are lit
      // and Signal is 1000 + 850 when Noise is 0.
      const double End = static_cast<double>(Stamp) + 20 - Led.DelayMs;
      const double Lit = Led.Lit ? LitMilliseconds(End - 40, End) : 0;
      const int Background = 1000 + Noise(Random);
      const double Signal = Background + 50 * Lit + Noise(Random);
      Text.append(",").append(GeneralNumber(Signal)).append(",").append(std::to_string(Background));
    }
    Text += "\n";
  }
  return Text;
}

std::string ValueRows(const std::vector<double>& Values, std::int64_t StartMs) {
  std::string Text;
  for (std::size_t Row = 0; Row < Values.size(); ++Row)
    Text += std::to_string(Row + 1) + "," +
            TangraTime(StartMs + static_cast<std::int64_t>(Row) * 40) + "," +
            GeneralNumber(1000 + Values[Row]) + ",1000\n";
  return Text;
}

void LoadText(std::string_view Text, TNocturoState& State, TAqdModule& Module) {
  ApplyConfirmSettings(State);
  Module.AqdLines = TTextLines::FromText(Text);
  State.HeaderOk = CheckTangraHeader(State, Module.AqdLines);
  Module.AqdLineCount = Module.AqdLines.size();
  Module.AqdDataLines.clear();
  // Data starts on the line after kFrameNoLine, so a text of 17 lines or fewer gives no data row.
  for (std::size_t Line = kFrameNoLine + 1; Line < Module.AqdLines.size(); ++Line)
    Module.AqdDataLines.push_back(Module.AqdLines[Line]);
  Module.NbDataRows = Module.AqdDataLines.size();
}

}  // namespace nocturo::test
