#include "tests/shell/tangra_files.h"

namespace nocturo::test {

namespace {

std::string TwoDigits(long Value) {
  return std::string(1, static_cast<char>('0' + Value / 10)) + static_cast<char>('0' + Value % 10);
}

}  // namespace

std::string TangraTime(long Milliseconds) {
  Milliseconds %= 86400000;
  const long Fraction = Milliseconds % 1000;
  return "[" + TwoDigits(Milliseconds / 3600000) + ":" + TwoDigits(Milliseconds / 60000 % 60) +
         ":" + TwoDigits(Milliseconds / 1000 % 60) + "." + TwoDigits(Fraction / 10) +
         static_cast<char>('0' + Fraction % 10) + "]";
}

std::string TangraExport(int Objects, const std::vector<std::string>& Rows) {
  std::string Text =
      "Tangra v3.7.0.5\n"
      "Measurments of " +
      std::to_string(Objects) +
      " objects\n"
      "D:\\Captures\\window-test.adv\n"
      "Asteroidal Video (ADV2.16), Time: Timestamp Saving During Recording\n"
      "\n\n"
      "Reversed Gamma, Colour, Measured Band, Integration, Digital Filter, Signal Method, "
      "Background Method, Instrumental Delay Corrections, Camera, AAV Integration, First Frame, "
      "Last Frame, Reversed Camera Response, Video File Format, Acquisition Delay (ms)\n"
      "1.00,no,Red,no,NoFilter,AperturePhotometry,AverageBackground,Not Required,asi462mm,,1," +
      std::to_string(Rows.size()) +
      ",,ADV,0.0\n"
      "\n"
      "Object, Type, Aperture, Tolerance, FWHM, Measured, StartingX, StartingY, Fixed\n";
  for (int Object = 1; Object <= 4; ++Object) {
    if (Object > Objects) {
      Text += "\n";
      continue;
    }
    Text += std::to_string(Object) + (Object == 1 ? ",OccultedStar" : ",GuidingStar") +
            ",3.09,4.78,2.33,yes,141.7," + std::to_string(100 * Object) + ".0,no\n";
  }
  Text += "\n\n\nFrameNo,Time (UT)";
  for (int Object = 1; Object <= Objects; ++Object)
    Text += ",Signal (" + std::to_string(Object) + "), Background (" + std::to_string(Object) + ")";
  Text += "\n";
  for (const std::string& Row : Rows) Text += Row + "\n";
  return Text;
}

std::string SteadyStarExport(int Frames) {
  std::vector<std::string> Rows;
  for (int Frame = 0; Frame < Frames; ++Frame)
    Rows.push_back(std::to_string(Frame + 1) + "," + TangraTime(72'000'000L + 40L * Frame) + "," +
                   std::to_string(5000 + (Frame * 37) % 101) + "," +
                   std::to_string(1000 + (Frame * 11) % 13));
  return TangraExport(1, Rows);
}

std::string LedRecording(int Frames, const std::vector<int>& DelaysMs) {
  std::vector<std::string> Rows;
  for (int Frame = 0; Frame < Frames; ++Frame) {
    const long Stamp = 72'000'020L + 40L * Frame;
    std::string Row = std::to_string(Frame + 1) + "," + TangraTime(Stamp);
    for (std::size_t Led = 0; Led < DelaysMs.size(); ++Led) {
      const bool Lit = (Stamp - DelaysMs[Led]) % 1000 < 100;
      Row += "," + std::to_string(Lit ? 2400 + Frame % 7 : 300 + Frame % 5) + "," +
             std::to_string(100 + static_cast<int>(Led));
    }
    Rows.push_back(Row);
  }
  return TangraExport(static_cast<int>(DelaysMs.size()), Rows);
}

}  // namespace nocturo::test
