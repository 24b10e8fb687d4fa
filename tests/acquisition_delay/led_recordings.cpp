#include "tests/acquisition_delay/led_recordings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>

#include "common/header_scan.h"
#include "common/number_forms.h"

namespace nocturo::test {

std::string AqdHeader(const std::vector<std::string>& StartingY) {
  std::string Text =
      "Tangra v3.7.0.5\n"
      "Measurments of " +
      std::to_string(StartingY.size()) +
      " objects\n"
      "D:\\Captures\\leds.adv\n"
      "Asteroidal Video (ADV2.16), Time: Timestamp Saving During Recording\n"
      "\n\n"
      "Reversed Gamma, Colour, Measured Band, Integration, Digital Filter, Signal Method, "
      "Background Method, Instrumental Delay Corrections, Camera, AAV Integration, First Frame, "
      "Last Frame, Reversed Camera Response, Video File Format, Acquisition Delay (ms)\n"
      "1.00,no,Red,no,NoFilter,AperturePhotometry,AverageBackground,Not Required,test-cam,,1,"
      "2600,,ADV,0.0\n"
      "\n"
      "Object, Type, Aperture, Tolerance, FWHM, Measured, StartingX, StartingY, Fixed\n";
  for (std::size_t Object = 1; Object <= 4; ++Object) {
    if (Object <= StartingY.size())
      Text += std::to_string(Object) +
              (Object == 1 ? ",OccultedStar,3.09,4.78,2.33,yes,141.7,"
                           : ",GuidingStar,3.09,,2.32,yes,105.9,") +
              StartingY[Object - 1] + ",no\n";
    else
      Text += "\n";
  }
  Text += "\n\n";
  Text += "FrameNo,Time (UT)";
  for (std::size_t Object = 1; Object <= StartingY.size(); ++Object)
    Text += ",Signal (" + std::to_string(Object) + "), Background (" + std::to_string(Object) + ")";
  Text += "\n";
  return Text;
}

std::string TangraTime(std::int64_t Milliseconds) {
  Milliseconds %= 86400000;
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "[%02d:%02d:%02d.%03d]",
                static_cast<int>(Milliseconds / 3600000),
                static_cast<int>(Milliseconds / 60000 % 60),
                static_cast<int>(Milliseconds / 1000 % 60), static_cast<int>(Milliseconds % 1000));
  return Buffer;
}

namespace {

// Milliseconds of [Begin, End] (true time, ms) inside the 100 ms pulses of the whole seconds.
double LitMilliseconds(double Begin, double End) {
  double Lit = 0;
  for (double Second = std::floor(Begin / 1000) * 1000; Second < End; Second += 1000)
    Lit += std::max(0.0, std::min(End, Second + 100) - std::max(Begin, Second));
  return Lit;
}

}  // namespace

std::string LedRecording(const TLedRecordingSpec& Spec) {
  std::vector<std::string> StartingY(
      Spec.StartingY.begin(),
      Spec.StartingY.begin() + static_cast<std::ptrdiff_t>(Spec.Leds.size()));
  std::string Text = AqdHeader(StartingY);
  std::mt19937 Random(Spec.Seed);
  std::uniform_int_distribution<int> Noise(-Spec.Noise, Spec.Noise);
  for (std::size_t Frame = 0; Frame < Spec.Frames; ++Frame) {
    const std::int64_t Stamp = Spec.StartMs + static_cast<std::int64_t>(Frame) * Spec.FrameMs;
    Text += std::to_string(Frame + 1) + "," + TangraTime(Stamp);
    for (const TLed& Led : Spec.Leds) {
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
  for (std::size_t Line = kFrameNoLine + 1; Line < Module.AqdLines.size(); ++Line)
    Module.AqdDataLines.push_back(Module.AqdLines[Line]);
  Module.NbDataRows = Module.AqdDataLines.size();
}

}  // namespace nocturo::test
