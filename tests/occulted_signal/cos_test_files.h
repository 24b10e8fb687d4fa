#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_support.h"

namespace nocturo::test {

// One data row of object 1: frame, time, signal, background.
inline std::string CosRow(int Frame, std::string_view Signal, std::string_view Background) {
  return std::to_string(Frame) + ",[08:48:48.666]," + std::string(Signal) + "," +
         std::string(Background) + "\n";
}

// A one-object file whose rows give exactly these differences (background 1000).
inline std::string CosFileOfDifferences(const std::vector<int>& Differences) {
  std::string Text(kOneObjectHeader);
  int Frame = 7;
  for (const int Difference : Differences)
    Text += CosRow(Frame++, std::to_string(Difference + 1000), "1000");
  return Text;
}

inline const std::string kDashLine(63, '-');
inline const std::string kEqualLine(63, '=');

// The clean report of differences 950, 1000 and 1050 with MagDrop 1, a blank as separator.
inline std::string WorkedExampleReport(const std::string& ResultsPath) {
  return "RESULTS\n" + kEqualLine +
         "\n"
         "Total Frames number: 3\n"
         "\n"
         "ADU Mean           : 1,000.0\n"
         "ADU St.Dev. (σ)    : 50.0\n"
         "\n"
         "Threshold 2σ       : 900.0\n"
         "Threshold 3σ       : 850.0\n"
         "\n"
         "ADU occulted       : 398.1\n"
         "ADU drop (σ unit)  : 12.0\n"
         "\n"
         "Conclusion         : Meaningful\n"
         "\n" +
         kDashLine +
         "\n"
         "Results saved in file: \n" +
         ResultsPath + "\n" + kDashLine + "\nEND.";
}

inline constexpr std::string_view kCosResultsHeader =
    "Filename,MagDrop,Nb Frames, ADU average, ADU Std.Dev.,Threshold 2σ,Threshold 3σ,"
    "ADU occulted, ADU drop (σ unit), Result\r\n";

}  // namespace nocturo::test
