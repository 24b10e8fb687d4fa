// A PyMovie file as the header scan recognises it and as a run chooses its apertures.
#include <gtest/gtest.h>

#include "common/header_scan.h"
#include "common/nocturo_error.h"
#include "common/pymovie_header.h"
#include "common/recording_source.h"
#include "tests/pymovie/pymovie_fixture.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

using test::Replaced;
using test::ThreeApertures;

// The three-aperture example with led1 a white aperture.
std::string WithWhiteLed1() {
  // Swaps led1's colour line and the three flag lines after it for a single white colour line,
  // keeping its csv output order line, so led1 becomes the white aperture and the header gets
  // shorter.
  return Replaced(ThreeApertures(),
                  "# ____ color: red\n# ____ joggable: False\n"
                  "# ____ auto textOut: False\n# ____ thumbnail source: False\n"
                  "# ____ csv output order: 1",
                  "# ____ color: white\n# ____ csv output order: 1");
}

// Scans header text held in memory, so these cases need no file on disk; it returns whether the
// header was recognised and fills State from it.
bool Scan(std::string_view Text, TNocturoState& State) {
  return CheckTangraHeader(State, TTextLines::FromText(Text));
}

TEST(PyMovieHeaderScan, RecognisesAPyMovieFileThatTangrasScanRefuses) {
  TNocturoState State;
  // Names requested before the scan must come through it unchanged, as checked below; the scan
  // only records the apertures.
  State.Source.RequestedNames = {"led2"};
  ASSERT_TRUE(Scan(WithWhiteLed1(), State));
  EXPECT_TRUE(State.Source.IsPyMovie());
  ASSERT_EQ(State.Source.Apertures.size(), 3u);
  EXPECT_EQ(State.Source.Apertures[0].Name, "target");
  EXPECT_FALSE(State.Source.Apertures[0].White);
  EXPECT_TRUE(State.Source.Apertures[1].White);
  EXPECT_EQ(State.Source.RequestedNames, std::vector<std::string>{"led2"});
  EXPECT_EQ(State.TangraLine, "# PyMovie Version 4.2.5");
  // The frame-number line moves up with the shortened led1 block, while a PyMovie file leaves
  // ObjectLine at 0.
  EXPECT_EQ(State.FrameNoLine, 41u);  // the white block is three lines short
  EXPECT_EQ(State.ObjectLine, 0u);
  EXPECT_EQ(State.NbSignals, 3u);

  // The next file's scan starts afresh; a Tangra export is scanned as before.
  const std::string Tangra = std::string(test::kOneObjectHeader) + "7,[08:48:48.666],87877,44718\n";
  // The same State is scanned again, so every PyMovie field set above must be reset: Apertures
  // empties and the line numbers become the Tangra ones.
  ASSERT_TRUE(Scan(Tangra, State));
  EXPECT_FALSE(State.Source.IsPyMovie());
  EXPECT_TRUE(State.Source.Apertures.empty());
  EXPECT_EQ(State.FrameNoLine, 12u);
  EXPECT_EQ(State.ObjectLine, 9u);
  EXPECT_EQ(State.NbSignals, 1u);

  // Neither Tangra nor PyMovie: refused as before, with no source.
  for (const std::string& Text : {Replaced(ThreeApertures(), "PyMovie", "PyMuvie"),
                                  Replaced(ThreeApertures(), "FrameNum,timeInfo", "Frame,time")}) {
    // A fresh state for each case: the first case spoils the PyMovie marker, the second the column
    // line, and neither may leave a PyMovie source behind.
    TNocturoState Other;
    EXPECT_FALSE(Scan(Text, Other));
    EXPECT_FALSE(Other.Source.IsPyMovie());
  }
}

TEST(PyMovieHeaderScan, RefusesAPyMovieHeaderTheReaderRefusesSayingWhy) {
  const std::string Base = ThreeApertures();
  // The header is everything before the first data row, which starts with "100.00,", so the first
  // two cases have columns but no rows.
  const std::string Header = Base.substr(0, Base.find("100.00,"));
  const std::pair<std::string, const char*> Cases[] = {
      {Header, "no data row"},
      {Header + "\n\n", "no data row"},
      {Replaced(Base, "signal-led2,appsum-target", "signal-led1,appsum-target"), "twice"},
      {Replaced(Base, "# aperture name: led2", "# aperture name: led,2"), "holds a comma"},
      {Replaced(Base, "# source:", "# Special row sum csv file\n# source:"), "row sum"},
  };
  // Each case must throw a TNocturoError whose text holds the reason; returning at all, true or
  // false, counts as a failure.
  for (const auto& [Text, Reason] : Cases) {
    TNocturoState State;
    try {
      Scan(Text, State);
      ADD_FAILURE() << "not refused: " << Reason;
    } catch (const TNocturoError& Error) {
      EXPECT_NE(std::string(Error.what()).find(Reason), std::string::npos) << Error.what();
    }
  }
}

TEST(PyMovieHeaderScan, ReadsALongHeaderUpToItsColumnLineWithinABound) {
  // Many apertures and long notes make a header of more than the few kilobytes Tangra writes.
  const std::string Base = ThreeApertures();
  // Each note line is 81 bytes ("# note: ", 72 letters, newline), added until Bytes is reached;
  // 200 KiB gives 2529 lines, inserted just before the source line.
  const auto WithNotes = [&](std::size_t Bytes) {
    std::string Notes;
    while (Notes.size() < Bytes) Notes += "# note: " + std::string(72, 'n') + "\n";
    return Replaced(Base, "# source:", Notes + "# source:");
  };
  test::TTempFolder Folder;
  TNocturoState Long;
  Long.CsvFileName = Folder.Write("long.csv", WithNotes(200 * 1024));
  // This overload reads the file named by CsvFileName rather than text in memory.
  ASSERT_TRUE(CheckTangraHeader(Long));
  EXPECT_TRUE(Long.Source.IsPyMovie());
  EXPECT_EQ(Long.Source.Apertures.size(), 3u);

  // Past the bound, the scan of the file and the reader of the whole of it refuse it alike.
  const std::string TooLong = WithNotes(kPyMovieHeaderBytes);
  TNocturoState Refused;
  Refused.CsvFileName = Folder.Write("too-long.csv", TooLong);
  // The file scan and ReadPyMovieHeader on the whole text must fail with the very same message,
  // not just a similar one.
  for (const bool WholeFile : {false, true}) {
    try {
      if (WholeFile) {
        ReadPyMovieHeader(TTextLines::FromText(TooLong));
      } else {
        CheckTangraHeader(Refused);
      }
      ADD_FAILURE() << "not refused";
    } catch (const TNocturoError& Error) {
      EXPECT_EQ(std::string(Error.what()), kPyMovieHeaderTooLong);
    }
  }
}

// Three apertures in a fixed order, target, led1 and led2, with led1 the one reported as white;
// only the requested names vary.
TRecordingSource PyMovieSource(std::vector<std::string> Names) {
  TRecordingSource Source;
  Source.Format = TRecordingFormat::PyMovie;
  Source.Apertures = {{"target", false, true}, {"led1", true, true}, {"led2", false, true}};
  Source.RequestedNames = std::move(Names);
  return Source;
}

TEST(ChooseObjects, TakesTheAperturesInOrderOrByNameAndNamesThemWhenDue) {
  const std::vector<std::string> Leds = {"LED 1", "LED 2", "LED 3"};
  struct TCase {
    std::vector<std::string> Names;
    std::vector<std::string> Roles;
    std::vector<std::size_t> Objects;
    std::string ReportLines;
  };
  // In the fourth case the names pick apertures by name, so the LED roles get apertures 2, 0 and
  // 1. With no names they are taken in file order, and a report line appears only when names were
  // given or a chosen aperture is white.
  const TCase Cases[] = {
      {{}, {"Target"}, {0}, ""},  // in order, neither named nor white: no line
      {{"led2"}, {"Target"}, {2}, "Target aperture    : led2\n"},
      {{}, {"LED 1"}, {0}, ""},
      {{"led2", "target", "led1"},
       Leds,
       {2, 0, 1},
       "LED 1 aperture     : led2\nLED 2 aperture     : target\n"
       "LED 3 aperture     : led1 (white: its sum less |nmaskpx| \xC3\x97 avgbkg)\n"},
      // A white aperture is named though chosen by its place.
      {{},
       Leds,
       {0, 1, 2},
       "LED 1 aperture     : target\n"
       "LED 2 aperture     : led1 (white: its sum less |nmaskpx| \xC3\x97 "
       "avgbkg)\nLED 3 aperture     : led2\n"},
      {{"led1"}, {}, {}, ""},  // the timestamps read no aperture; the names are only looked up
  };
  for (const TCase& Case : Cases) {
    TRecordingSource Source = PyMovieSource(Case.Names);
    ChooseObjects(Source, Case.Roles, '\n');
    EXPECT_EQ(Source.Objects, Case.Objects);
    EXPECT_EQ(Source.ReportLines, Case.ReportLines);
  }
  // Two choices in a row on one source: the second replaces the first, and led1 without
  // BackgroundRemoved is reported as a raw sum.
  TRecordingSource Source = PyMovieSource({});
  Source.Apertures[1].BackgroundRemoved = false;
  ChooseObjects(Source, {"Target"}, '\n');  // chosen again: the earlier choice goes
  ChooseObjects(Source, {"LED 1", "LED 2"}, '\n');
  EXPECT_NE(Source.ReportLines.find("led1 (white: its raw sum, the file has no avgbkg"),
            std::string::npos);
}

TEST(ChooseObjects, RefusesNamesThatDoNotFit) {
  const std::vector<std::string> Target = {"Target"};
  const std::vector<std::string> Leds = {"LED 1", "LED 2", "LED 3"};
  // A default source is not PyMovie, so naming any aperture in it is refused.
  TRecordingSource Tangra;
  Tangra.RequestedNames = {"target"};
  TRecordingSource TwoApertures = PyMovieSource({});
  // Dropping led2 leaves two apertures, too few for three LED roles.
  TwoApertures.Apertures.pop_back();
  struct TCase {
    TRecordingSource Source;
    std::vector<std::string> Roles;
    const char* Reason;
  };
  const TCase Cases[] = {
      {PyMovieSource({"led3"}), Target, "no aperture named \"led3\"; its apertures are \"target\""},
      {PyMovieSource({"Target"}), Target, "no aperture named \"Target\""},  // exact names
      {PyMovieSource({"led3"}), {}, "no aperture named \"led3\""},
      {PyMovieSource({"led1", "led2"}), Target, "reads 1 aperture (Target), but 2 are named"},
      {PyMovieSource({"led1"}), Leds, "reads 3 apertures (LED 1, LED 2, LED 3), but 1 is named"},
      {PyMovieSource({"led1", "led2", "led1"}), Leds, "\"led1\" is named twice"},
      {Tangra, Target, "This file is a Tangra export"},
      {TwoApertures, Leds, "has 2 apertures; the check reads 3"},
  };
  for (const TCase& Case : Cases) {
    TRecordingSource Chosen = Case.Source;
    try {
      ChooseObjects(Chosen, Case.Roles, '\n');
      ADD_FAILURE() << "not refused: " << Case.Reason;
    } catch (const TNocturoError& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Reason), std::string::npos) << Error.what();
      // A refusal leaves no partial choice behind: Objects stays empty.
      EXPECT_TRUE(Chosen.Objects.empty());
    }
  }
}

TEST(SplitObjectNames, CutsAtCommasAndTrimsBlanks) {
  // Pieces are trimmed of spaces and tabs at their ends, while blanks inside a name stay.
  EXPECT_EQ(SplitObjectNames("target"), std::vector<std::string>{"target"});
  EXPECT_EQ(SplitObjectNames(" led1 ,led-2\t, my led "),
            (std::vector<std::string>{"led1", "led-2", "my led"}));
  // Any empty piece, at either end or between commas, empties the whole result rather than being
  // skipped.
  for (const char* Empty : {"", ",", "a,", ",a", "a,,b", "a, ,b"})
    EXPECT_TRUE(SplitObjectNames(Empty).empty()) << Empty;
}

}  // namespace
}  // namespace nocturo
