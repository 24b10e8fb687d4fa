/*
 * Checks that ParsePyMovieText refuses bad input with a TNocturoError whose message names the
 * fault and often its line. It also covers FindAperture's message for an unknown name and
 * LooksLikePyMovie on a raw text and on its TTextLines, which must agree. Further tests cover the
 * camera taken from metadata lines and names shown in the tests' Windows-1252 re-encoded as UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/nocturo_error.h"
#include "common/pymovie_file.h"
#include "common/text_lines.h"
#include "tests/pymovie/pymovie_fixture.h"

namespace nocturo {
namespace {

using test::MinimalFile;
using test::Replaced;
using test::ThreeApertures;

const std::string kColumns = "FrameNum,timeInfo,signal-a";
const std::string kRow = "0.00,[01:00:00.0000],1.00";

// Returns the error text, or "(read)" when the parse succeeds, so a wrongly accepted input shows
// "(read)" in the failing check.
std::string Refusal(const std::string& Text) {
  try {
    ParsePyMovieText(Text);
  } catch (const TNocturoError& Error) {
    return Error.what();
  }
  return "(read)";
}

TEST(PyMovieFile, RefusesBadInputSayingWhatIsWrong) {
  const std::string& Base = ThreeApertures();
  const std::string Header = Base.substr(0, Base.find("100.00,"));
  struct TCase {
    std::string Text;
    std::string Message;
  };
  const TCase Cases[] = {
      {"# Tangra v3.7\n" + kColumns + "\n" + kRow + "\n", "first line does not name PyMovie"},
      {Replaced(Base, "FrameNum,", "Frame,"), "no column line: no line begins \"FrameNum,"},
      {"# PyMovie Version 4.2.5\n# Special row sum csv file\n"
       "FrameNum,timeInfo,signal-row:100,signal-row:101\n0.00,[01:00:00.0000],1.00,2.00\n",
       "\"special row sum\" file"},
      {MinimalFile("FrameNum,timeInfo,appsum-a", {kRow}), "has no signal-NAME column"},
      {MinimalFile("FrameNum,timeInfo,signal-a,appsum-a,signal-a", {kRow + ",1.00,1.00"}),
       "names \"signal-a\" twice (columns 3 and 5)"},
      {Header, "no data row after its column line (line 45)"},
      {Header + "\n\n", "no data row after its column line (line 45)"},
      {Replaced(Base, "\n101.00,", "\n\n101.00,"), "Line 47 of the PyMovie file is empty"},
      {Replaced(Base, "560.00,431.00,0\n102.00", "560.00,431.00,0,7\n102.00"),
       "Line 47 of the PyMovie file has more fields than the 29 columns"},
      {Replaced(Base, "\n105.00,", "\nframe,"), "frame number \"frame\", which is not a number"},
      // A comma in an aperture name, seen in its block, or else from the field counts.
      {Replaced(Base, "aperture name: led1", "aperture name: led,1"),
       "aperture name \"led,1\" (line 9) holds a comma"},
      {MinimalFile("FrameNum,timeInfo,signal-led,1", {kRow, kRow}),
       "has 4 columns, but no data row has more than 3 fields"},
  };
  for (const TCase& Case : Cases) {
    const std::string Message = Refusal(Case.Text);
    // Only a substring of the message is required.
    EXPECT_NE(Message.find(Case.Message), std::string::npos) << Message;
  }

  const TPyMovieFile File = ParsePyMovieText(Base);
  try {
    File.FindAperture("led3");
    ADD_FAILURE() << "led3 found";
  } catch (const TNocturoError& Error) {
    // The known apertures are listed in column order, not in header-block order.
    EXPECT_STREQ(Error.what(),
                 "The PyMovie file has no aperture named \"led3\"; its apertures are "
                 "\"target\", \"led1\", \"led2\".");
  }
}

TEST(LooksLikePyMovie, WantsPyMovieOnTheFirstLineAndAColumnLine) {
  const std::string& Base = ThreeApertures();
  // A column line with no rows still counts as PyMovie. Text cut before the column line does not,
  // nor does a "#" line that pushes the PyMovie line off the first line, nor a FrameNum line
  // starting with a space.
  const struct {
    std::string Text;
    bool Expected;
  } Cases[] = {
      {Base, true},
      {test::WithCrLf(Base), true},
      {"\xEF\xBB\xBF" + Base, true},
      {MinimalFile(kColumns, {}), true},
      {Base.substr(0, Base.find("FrameNum")), false},  // the start of a file, before its columns
      {"#\n" + Base, false},
      {Replaced(Base, "\nFrameNum,", "\n FrameNum,"), false},
      {"Tangra v3.7.0.5\nFrameNo,Time (UT),Signal (1), Background (1)\n", false},
      {"", false},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(LooksLikePyMovie(Case.Text), Case.Expected) << Case.Text.substr(0, 80);
    EXPECT_EQ(LooksLikePyMovie(TTextLines::FromText(Case.Text)), Case.Expected);
  }
}

TEST(PyMovieFile, NamesTheCameraOfTheMetadata) {
  // CAMERA-MODEL wins over INSTRUMENT in either order, but an empty CAMERA-MODEL falls back to
  // INSTRUMENT. A SER block's Instrument loses its trailing NUL bytes and spaces.
  const struct {
    std::string Metadata;
    std::string Expected;
  } Cases[] = {
      {"# date at frame 0: 2024-03-05\n#CAMERA-MODEL: WAT-910HX/RC\n#OBSERVER: A. Observer\n",
       "WAT-910HX/RC"},
      {"#INSTRUMENT: QHY174M-GPS\n", "QHY174M-GPS"},
      {"#INSTRUMENT: QHY174M-GPS\n#CAMERA-MODEL: WAT-910HX\n", "WAT-910HX"},
      {"#CAMERA-MODEL: \n#INSTRUMENT: QHY174M-GPS\n", "QHY174M-GPS"},
      {"# Begin SER meta-data =====================\n# Observer: \n"
       "# Instrument: ZWO ASI178MM" +
           std::string(4, '\0') + "  \n# End SER meta-data =====================\n",
       "ZWO ASI178MM"},
      {"# date at frame 0: 2024-03-05\n", ""},
      {"# error: unexpected folder type encountered\n", ""},
  };
  for (const auto& Case : Cases) {
    const TPyMovieFile File = ParsePyMovieText(MinimalFile(kColumns, {kRow}, Case.Metadata));
    EXPECT_EQ(File.Camera, Case.Expected) << Case.Metadata;
  }
}

TEST(PyMovieFile, ShowsWindows1252NamesInUtf8) {
  const std::string Metadata =
      "# aperture name: \xC9toile\x80\n# ____ x,y: (1, 2)\n"
      "#CAMERA-MODEL: Cam\xE9ra\n";
  const TPyMovieFile File =
      ParsePyMovieText(MinimalFile("FrameNum,timeInfo,signal-\xC9toile\x80", {kRow}, Metadata));
  EXPECT_EQ(File.Apertures[0].Name, "\xC3\x89toile\xE2\x82\xAC");  // "Étoile€"
  // FindAperture takes the name in its UTF-8 form.
  EXPECT_EQ(File.FindAperture("\xC3\x89toile\xE2\x82\xAC"), 0u);
  EXPECT_EQ(File.Apertures[0].ImageLine, 2);  // block and column matched as written
  EXPECT_EQ(File.Camera, "Cam\xC3\xA9ra");

  // The same names in UTF-8 are kept.
  const TPyMovieFile Utf8 = ParsePyMovieText(MinimalFile("FrameNum,timeInfo,signal-\xC3\x89toile",
                                                         {kRow}, "#CAMERA-MODEL: Cam\xC3\xA9ra\n"));
  // Names that are already UTF-8 are not converted a second time.
  EXPECT_EQ(Utf8.Apertures[0].Name, "\xC3\x89toile");
  EXPECT_EQ(Utf8.Camera, "Cam\xC3\xA9ra");
}

}  // namespace
}  // namespace nocturo
