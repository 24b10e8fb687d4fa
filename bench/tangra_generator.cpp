/*
 * Builds the synthetic Tangra CSV texts the benchmarks read and keeps them as temporary files.
 * Each text is a TangraHeader followed by one row per frame: the frame number, a TangraTime stamp,
 * then a signal and background pair per object, taken from AppendObjectFields or from
 * LedFileText's Values callback. TBenchFile writes a text under the temporary directory and
 * deletes it when destroyed.
 */
#include "bench/tangra_generator.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace nocturo::bench {

std::string TangraHeader(int Objects) {
  test::TTangraHeader Header;
  Header.Video = "D:\\Captures\\bench.adv";
  Header.Camera = "bench-cam";
  Header.LastFrame = "65514";
  Header.Objects = test::StarsAtLines100(Objects);
  Header.ObjectLines = 4;
  Header.BlankLines = 5;
  return test::TangraHeader(Header);
}

void AppendObjectFields(std::string& Text, std::int64_t Row, int Objects) {
  for (int Object = 0; Object < Objects; ++Object) {
    Text += ',';
    // Signal lies in 80000 to 99999 and background in 44000 to 44999; row 1, object 0 gives 87919
    // and 44031.
    Text += std::to_string(80000 + (Row * 7919 + Object * 104729) % 20000);
    Text += ',';
    Text += std::to_string(44000 + (Row * 31 + Object) % 1000);
  }
}

std::string FourObjectFileText(std::int64_t Rows) {
  std::string Text = TangraHeader(4);
  Text.reserve(Text.size() + static_cast<std::size_t>(Rows) * 80);
  for (std::int64_t Row = 0; Row < Rows; ++Row) {
    Text += std::to_string(Row + 1);
    Text += ',';
    Text += TangraTime(72000000 + Row * 40LL);
    AppendObjectFields(Text, Row, 4);
    Text += '\n';
  }
  return Text;
}

std::string TimestampFileText(std::int64_t Rows) {
  std::string Text = TangraHeader(4);
  Text.reserve(Text.size() + static_cast<std::size_t>(Rows) * 80);
  std::int64_t Milliseconds = 8 * 3600000LL;
  for (std::int64_t Row = 0; Row < Rows; ++Row) {
    // Row 0 and every 997th row add 80 ms, the others 34 to 46 ms: row 1 has 7919 % 13 = 2, so 40
    // + 2 - 6 = 36 ms.
    Milliseconds += Row % 997 == 0 ? 80 : 40 + (Row * 7919 % 13) - 6;
    Text += std::to_string(Row + 1);
    Text += ',';
    // Rows 5000, 15000 and so on carry an unreadable time, while the clock still advances beneath
    // it.
    Text += Row % 10000 == 5000 ? "[??:??:??.???]" : TangraTime(Milliseconds);
    AppendObjectFields(Text, Row, 4);
    Text += "\n";
  }
  return Text;
}

namespace {

constexpr std::int64_t kDayMs = 86400000;
constexpr std::int64_t kLedStartMs = 20 * 3600000LL + 13;

// 20:00:00.013, or earlier when the recording would not end before midnight.
std::int64_t LedStartMs(std::int64_t Rows) {
  // 65,536 rows start at 20:00:00.013, but 1,000,000 rows give 86,400,000 - 60,000 - 40,000,000 =
  // 46,340,000, floored to a whole second plus 13 ms, so 46,340,013.
  const std::int64_t Latest = kDayMs - 60000 - Rows * 40;
  return Latest >= kLedStartMs ? kLedStartMs : std::max<std::int64_t>(0, Latest) / 1000 * 1000 + 13;
}

}  // namespace

std::string LedFileText(std::int64_t Rows, const std::function<double(int, int)>& Values) {
  constexpr int kLeds = 3;
  const std::int64_t StartMs = LedStartMs(Rows);
  std::string Text = TangraHeader(kLeds);
  Text.reserve(Text.size() + static_cast<std::size_t>(Rows) * 64);
  char Number[32];
  for (std::int64_t Row = 0; Row < Rows; ++Row) {
    Text += std::to_string(Row + 1);
    Text += ',';
    Text += TangraTime(StartMs + Row * 40);
    for (int Led = 0; Led < kLeds; ++Led) {
      const auto Background = static_cast<int>(44000 + (Row * 31 + Led * 7) % 1000);
      std::snprintf(Number, sizeof Number, ",%.0f,%d",
                    Background + Values(Led, static_cast<int>(Row)), Background);
      Text += Number;
    }
    Text += '\n';
  }
  return Text;
}

std::string CleanLedFileText(std::int64_t Rows) {
  const std::int64_t StartMs = LedStartMs(Rows);
  return LedFileText(Rows, [StartMs](int Led, int Row) {
    const double Delay = 6 + 4 * Led;
    const double End = static_cast<double>(StartMs + Row * 40LL) + 20 - Delay;
    double Lit = 0;
    // Lit is the overlap in ms of the window [End - 40, End) with the first 100 ms of each second;
    // from 20:00:00.013, LED 0 row 0 has End 72,000,027, is lit 27 ms, and gets 50 * 27 - 20 =
    // 1330 above background.
    for (double Second = std::floor((End - 40) / 1000) * 1000; Second < End; Second += 1000)
      Lit += std::max(0.0, std::min(End, Second + 100) - std::max(End - 40, Second));
    return 50 * Lit + static_cast<double>((Row * 7919LL + Led * 104729) % 41 - 20);
  });
}

// The process id keeps concurrent runs apart; two holders with one Name share a file, and the
// first destroyed removes it.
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
