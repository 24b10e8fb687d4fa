#include "bench/tangra_generator.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace nocturo::bench {

std::string TangraHeader(int Objects) {
  std::string Text =
      "Tangra v3.7.0.5\n"
      "Measurments of " +
      std::to_string(Objects) +
      " objects\n"
      "D:\\Captures\\bench.adv\n"
      "Asteroidal Video (ADV2.16), Time: Timestamp Saving During Recording\n"
      "\n\n"
      "Reversed Gamma, Colour, Measured Band, Integration, Digital Filter, Signal Method, "
      "Background Method, Instrumental Delay Corrections, Camera, AAV Integration, First Frame, "
      "Last Frame, Reversed Camera Response, Video File Format, Acquisition Delay (ms)\n"
      "1.00,no,Red,no,NoFilter,AperturePhotometry,AverageBackground,Not Required,bench-cam,,1,"
      "65514,,ADV,0.0\n"
      "\n"
      "Object, Type, Aperture, Tolerance, FWHM, Measured, StartingX, StartingY, Fixed\n";
  for (int Object = 1; Object <= 4; ++Object) {
    if (Object <= Objects)
      Text += std::to_string(Object) + (Object == 1 ? ",OccultedStar" : ",GuidingStar") +
              ",3.09,4.78,2.33,yes,141.7," + std::to_string(100 * Object) + ".0,no\n";
    else
      Text += "\n";
  }
  Text += "\n\n\n\n\n";
  Text += "FrameNo,Time (UT)";
  for (int Object = 1; Object <= Objects; ++Object)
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

void AppendObjectFields(std::string& Text, std::int64_t Row, int Objects) {
  for (int Object = 0; Object < Objects; ++Object) {
    Text += ',';
    Text += std::to_string(80000 + (Row * 7919 + Object * 104729) % 20000);
    Text += ',';
    Text += std::to_string(44000 + (Row * 31 + Object) % 1000);
  }
}

std::string FourObjectFileText() {
  std::string Text = TangraHeader(4);
  for (int Row = 0; Row < kBenchRows; ++Row) {
    Text += std::to_string(Row + 1);
    Text += ',';
    Text += TangraTime(72000000 + Row * 40LL);
    AppendObjectFields(Text, Row, 4);
    Text += '\n';
  }
  return Text;
}

TBenchFile::TBenchFile(const std::string& Name, const std::string& Content)
    : File(std::filesystem::temp_directory_path() /
           ("nocturo-bench-" + std::to_string(::getpid()) + "-" + Name)) {
  std::ofstream Out(File, std::ios::binary);
  Out << Content;
}

TBenchFile::~TBenchFile() {
  std::error_code Ignored;
  std::filesystem::remove(File, Ignored);
}

}  // namespace nocturo::bench
