#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Generated Tangra "TextValue - [HH:mm:ss.fff] Excel Friendly" exports, for the tests, the
// benchmarks and the help guides' worked examples. No GoogleTest here, so all of them can link it.
namespace nocturo::test {

// One object line of the header: "k,Type,Aperture,Tolerance,FWHM,yes,StartingX,StartingY,no".
struct TTangraObject {
  std::string Type = "OccultedStar";
  std::string Aperture = "3.09";
  std::string Tolerance = "4.78";
  std::string Fwhm = "2.33";
  std::string StartingX = "141.7";
  std::string StartingY;
};

// The header of an export: the program, the object count, Video, the recording line, the
// settings (Camera, FirstFrame, LastFrame), the objects and the column header, each line ended by
// LineBreak.
struct TTangraHeader {
  std::string Video;
  std::string Camera;
  std::string FirstFrame = "1";
  std::string LastFrame;
  std::vector<TTangraObject> Objects;
  std::size_t ObjectLines = 0;  // at least this many object lines, the ones without object empty
  std::size_t BlankLines = 2;   // empty lines between the object lines and the column header
  // Every line cut after its first fields, as in a file trimmed by hand: no recording line, two
  // setting names, the settings up to the first frame, the objects up to their aperture.
  bool Shortened = false;
  std::string_view LineBreak = "\n";
};

std::string TangraHeader(const TTangraHeader& Header);

// The header followed by Rows, each row ended by the header's line break.
std::string TangraExport(const TTangraHeader& Header, const std::vector<std::string>& Rows);

// Count stars measured as objects 1 to Count, the occulted one first, object k standing at image
// line 100 k.
std::vector<TTangraObject> StarsAtLines100(int Count);

// A time of day in Tangra's "[HH:mm:ss.fff]" form; a time past midnight is taken from midnight.
std::string TangraTime(std::int64_t Milliseconds);

}  // namespace nocturo::test
