#pragma once

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace nocturo::test {

// The 17 header lines of a one-object Tangra export; the column header is line 16. Line 2 holds
// commas, blanks and quotes, to show that it is copied unchanged.
inline constexpr std::string_view kCtsHeader =
    "Tangra v3.7.0.5\n"
    "Measurments of 1 objects\n"
    "D:\\Captures\\run 7.adv, odd ,; \"text\"\n"
    "Asteroidal Video (ADV2.16), Time: Timestamp Saving During Recording\n"
    "\n"
    "\n"
    "Reversed Gamma, Colour, Measured Band, Integration, Digital Filter, Signal Method, "
    "Background Method, Instrumental Delay Corrections, Camera, AAV Integration, First Frame, "
    "Last Frame, Reversed Camera Response, Video File Format, Acquisition Delay (ms)\n"
    "1.00,no,Red,no,NoFilter,AperturePhotometry,AverageBackground,Not Required,asi462mm,,7,1383,,"
    "ADV,8.0\n"
    "\n"
    "Object, Type, Aperture, Tolerance, FWHM, Measured, StartingX, StartingY, Fixed\n"
    "1,OccultedStar,3.09,4.78,2.33,yes,141.7,253.0,no\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "FrameNo,Time (UT),Signal (1), Background (1)\n";

// Results-file lines: each one ended by CR LF.
inline std::string CrLfLines(std::initializer_list<std::string_view> Lines) {
  std::string Text;
  for (const std::string_view Line : Lines) Text.append(Line).append("\r\n");
  return Text;
}

// Report lines: joined by LF, none after the last.
inline std::string LfLines(std::initializer_list<std::string_view> Lines) {
  std::string Text;
  bool First = true;
  for (const std::string_view Line : Lines) {
    if (!First) Text += '\n';
    First = false;
    Text.append(Line);
  }
  return Text;
}

// The first lines of a results file written from kCtsHeader, up to the exposure line.
inline std::string CtsResultsHead(std::string_view Exposure) {
  return "Nocturo v0.9.9.0 / Check TimeStamps\r\n\r\nTangra v3.7.0.5\r\n"
         "D:\\Captures\\run 7.adv, odd ,; \"text\"\r\nCamera = asi462mm\r\nExposition = " +
         std::string(Exposure) + " ms\r\n";
}

// Names of the files in Folder, sorted.
inline std::vector<std::string> FileNamesIn(const std::filesystem::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

}  // namespace nocturo::test
