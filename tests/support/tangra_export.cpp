/*
 * Builds the text of a Tangra export in memory for tests. TangraHeader assembles the header line
 * by line from a TTangraHeader, using SettingsLine and ObjectLine for the two rows whose length
 * depends on Shortened. TangraExport then appends caller-given data rows. Every line, including
 * the column header and each row, ends with Header.LineBreak, so LF and CR LF files come from the
 * same code. StarsAtLines100 and TangraTime supply ready-made objects and time stamps for those
 * rows.
 */
#include "tests/support/tangra_export.h"

#include <cstdio>

namespace nocturo::test {

namespace {

// Written only in a full header; a shortened header puts an empty line in its place, so later
// lines keep their numbers.
constexpr std::string_view kRecordingLine =
    "Asteroidal Video (ADV2.16), Time: Timestamp Saving During Recording";
// Fifteen names, one per field written by SettingsLine for a full header.
constexpr std::string_view kSettingNames =
    "Reversed Gamma, Colour, Measured Band, Integration, Digital Filter, Signal Method, "
    "Background Method, Instrumental Delay Corrections, Camera, AAV Integration, First Frame, "
    "Last Frame, Reversed Camera Response, Video File Format, Acquisition Delay (ms)";
constexpr std::string_view kFirstSettingNames = "Reversed Gamma, Colour";
constexpr std::string_view kObjectColumns =
    "Object, Type, Aperture, Tolerance, FWHM, Measured, StartingX, StartingY, Fixed";
constexpr std::string_view kFirstObjectColumns = "Object, Type, Aperture";

// A full line has fifteen fields: eight fixed values, Camera, an empty field, FirstFrame, then
// LastFrame, an empty field, the format and the delay. A shortened line stops after FirstFrame.
std::string SettingsLine(const TTangraHeader& Header) {
  std::string Line = "1.00,no,Red,no,NoFilter,AperturePhotometry,AverageBackground,Not Required,";
  Line.append(Header.Camera).append(",,").append(Header.FirstFrame);
  if (!Header.Shortened) Line.append(",").append(Header.LastFrame).append(",,ADV,0.0");
  return Line;
}

// Objects are numbered from 1. With default fields, index 0 in a shortened header gives
// "1,OccultedStar,3.09".
std::string ObjectLine(const TTangraHeader& Header, std::size_t Index) {
  const TTangraObject& Object = Header.Objects[Index];
  std::string Line = std::to_string(Index + 1);
  Line.append(",").append(Object.Type).append(",").append(Object.Aperture);
  if (Header.Shortened) return Line;
  Line.append(",").append(Object.Tolerance).append(",").append(Object.Fwhm).append(",yes,");
  Line.append(Object.StartingX).append(",").append(Object.StartingY).append(",no");
  return Line;
}

}  // namespace

std::string TangraHeader(const TTangraHeader& Header) {
  std::string Text;
  const auto Line = [&Text, &Header](std::string_view Part) {
    Text.append(Part).append(Header.LineBreak);
  };
  Line("Tangra v3.7.0.5");
  // The count comes from Objects, not from ObjectLines.
  Line("Measurments of " + std::to_string(Header.Objects.size()) + " objects");
  Line(Header.Video);
  Line(Header.Shortened ? "" : kRecordingLine);
  Line("");
  Line("");
  Line(Header.Shortened ? kFirstSettingNames : kSettingNames);
  Line(SettingsLine(Header));
  Line("");
  Line(Header.Shortened ? kFirstObjectColumns : kObjectColumns);
  for (std::size_t Index = 0; Index < Header.Objects.size(); ++Index)
    Line(ObjectLine(Header, Index));
  // Pads the object block up to ObjectLines with empty lines. For example, 2 objects and
  // ObjectLines 5 add 3 empty lines, while ObjectLines 0 adds none.
  for (std::size_t Index = Header.Objects.size(); Index < Header.ObjectLines; ++Index) Line("");
  for (std::size_t Index = 0; Index < Header.BlankLines; ++Index) Line("");
  // With two objects this gives "FrameNo,Time (UT),Signal (1), Background (1),Signal (2),
  // Background (2)".
  std::string Columns = "FrameNo,Time (UT)";
  for (std::size_t Object = 1; Object <= Header.Objects.size(); ++Object)
    Columns +=
        ",Signal (" + std::to_string(Object) + "), Background (" + std::to_string(Object) + ")";
  Line(Columns);
  return Text;
}

std::string TangraExport(const TTangraHeader& Header, const std::vector<std::string>& Rows) {
  std::string Text = TangraHeader(Header);
  for (const std::string& Row : Rows) Text.append(Row).append(Header.LineBreak);
  return Text;
}

// Object 1 keeps the default OccultedStar type and later objects become GuidingStar. For example,
// object 3 gets StartingY "300.0". A Count of 0 or less gives an empty vector.
std::vector<TTangraObject> StarsAtLines100(int Count) {
  std::vector<TTangraObject> Objects;
  for (int Object = 1; Object <= Count; ++Object) {
    TTangraObject Star;
    if (Object > 1) Star.Type = "GuidingStar";
    Star.StartingY = std::to_string(100 * Object) + ".0";
    Objects.push_back(Star);
  }
  return Objects;
}

std::string TangraTime(std::int64_t Milliseconds) {
  // Wraps at one day. For example, 90000000 ms becomes 3600000 and prints "[01:00:00.000]", and
  // 72000040 prints "[20:00:00.040]".
  Milliseconds %= 86400000;
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "[%02d:%02d:%02d.%03d]",
                static_cast<int>(Milliseconds / 3600000),
                static_cast<int>(Milliseconds / 60000 % 60),
                static_cast<int>(Milliseconds / 1000 % 60), static_cast<int>(Milliseconds % 1000));
  return Buffer;
}

}  // namespace nocturo::test
