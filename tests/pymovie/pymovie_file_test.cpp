/*
 * Checks ParsePyMovieText and ReadPyMovieFile on the three-aperture fixture and on small built
 * files. It covers which column each aperture gets, how header blocks are matched to columns, how
 * values and times of day are read, white apertures, rows short of a field, and reads of selected
 * apertures only. Most inputs are edits of the fixture made with Replaced, or minimal files built
 * with MinimalFile. The expected values come from a parse of the unedited text or from the general
 * readers DecimalParse and ExactSecondsOfDay, so the PyMovie reader is held to them.
 */
#include "common/pymovie_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/parsers.h"
#include "common/time_utils.h"
#include "tests/pymovie/pymovie_fixture.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

using test::MinimalFile;
using test::Replaced;
using test::ThreeApertures;

// Marks an expected row that must stay unread; ExpectSameValues takes it to match any NaN in the
// actual values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal doubles, every NaN equal to every other.
void ExpectSameValues(const std::vector<double>& Actual, const std::vector<double>& Expected,
                      std::string_view What) {
  // An ASSERT returns from this void function, so the loop never indexes past the shorter vector.
  ASSERT_EQ(Actual.size(), Expected.size()) << What;
  // EXPECT_EQ would fail on NaN against NaN, so an expected NaN is checked with isnan instead.
  for (std::size_t I = 0; I < Actual.size(); ++I)
    if (std::isnan(Expected[I]))
      EXPECT_TRUE(std::isnan(Actual[I])) << What << " row " << I << ": " << Actual[I];
    else
      EXPECT_EQ(Actual[I], Expected[I]) << What << " row " << I;
}

// The signal columns of the fixture's ten rows (frames 100 to 109), in column order; several tests
// compare against them.
const std::vector<double> kTarget = {1468, 1611, 1476, 1542, 1492, 1467, 385, 415, 426, 481};
const std::vector<double> kLed1 = {-28, -16, 6, 9153, 9039, 9374, -12, 13, -10, -17};
const std::vector<double> kLed2 = {-25, -4, 4, -2, 9160, 9348, 9254, -19, 9, -27};

TEST(PyMovieFile, ReadsTheThreeApertureExample) {
  const test::TTempFolder Folder;
  // Writing the fixture into a temporary folder sends it through the file-reading path, not only
  // through ParsePyMovieText.
  const TPyMovieFile File = ReadPyMovieFile(Folder.Write("run42.csv", ThreeApertures()));

  ASSERT_EQ(File.Apertures.size(), 3u);
  const char* const Names[] = {"target", "led1", "led2"};
  const double Ys[] = {240, 118, 431};
  // Three signal columns fill columns 2 to 4, and each aperture's block of eight columns then
  // starts at 5 + 8 * I. Inside a block, appsum is at offset 0, avgbkg at 1, nmaskpx at 3 and
  // ycentroid at 6. For led2 (I = 2) that gives appsum 21 and ycentroid 27.
  for (std::size_t I = 0; I < 3; ++I) {
    const TPyMovieAperture& Aperture = File.Apertures[I];
    EXPECT_EQ(Aperture.Name, Names[I]);
    EXPECT_EQ(File.FindAperture(Names[I]), I);
    EXPECT_FALSE(Aperture.White);
    EXPECT_EQ(Aperture.SignalColumn, 2 + I);
    EXPECT_EQ(Aperture.AppsumColumn, 5 + 8 * I);
    EXPECT_EQ(Aperture.AvgbkgColumn, 6 + 8 * I);
    EXPECT_EQ(Aperture.NmaskpxColumn, 8 + 8 * I);
    EXPECT_EQ(Aperture.YCentroidColumn, 11 + 8 * I);
    ASSERT_TRUE(Aperture.XY);  // the blocks are matched by name, not by place
    EXPECT_EQ(Aperture.XY->Y, Ys[I]);
  }
  EXPECT_EQ(File.Apertures[0].XY->X, 352);
  // The median of the centroids, not the box centre of the block.
  EXPECT_DOUBLE_EQ(*File.Apertures[0].ImageLine, (239.82 + 239.89) / 2);
  EXPECT_EQ(File.Apertures[1].ImageLine, 118);
  EXPECT_EQ(File.Apertures[2].ImageLine, 431);
  ExpectSameValues(File.Apertures[0].Values, kTarget, "target");
  ExpectSameValues(File.Apertures[1].Values, kLed1, "led1");
  ExpectSameValues(File.Apertures[2].Values, kLed2, "led2");

  // 29 columns is 2 (frame and time) + 3 signals + 3 blocks of 8.
  ASSERT_EQ(File.RowCount(), 10u);
  EXPECT_EQ(File.ColumnCount, 29u);
  EXPECT_EQ(File.LineNumber(0), 46u);
  EXPECT_EQ(File.FrameTexts[0], "100.00");
  EXPECT_EQ(File.FrameTexts[9], "109.00");
  EXPECT_EQ(File.Frames[9], 109);
  // Time texts keep their brackets exactly as written.
  EXPECT_EQ(File.TimeTexts[0], "[21:14:07.2400]");
  // Exact decimals: a 40.0000 ms interval is 40 ms, with no day-count rounding.
  for (std::size_t Row = 0; Row < 10; ++Row)
    EXPECT_EQ(File.Seconds[Row], (76447240.0 + 40.0 * static_cast<double>(Row)) / 1000) << Row;
  // Every frame text here ends in .00; the field-mode test below brings in halves.
  EXPECT_FALSE(File.FieldMode);
  EXPECT_EQ(File.Camera, "");
}

// Line ends, a missing final line break and the older or shorter forms of the same rows.
TEST(PyMovieFile, ReadsTheVariantsOfTheExampleAlike) {
  const std::string& Base = ThreeApertures();
  // The unedited parse is the reference that every variant must match row by row.
  const TPyMovieFile Expected = ParsePyMovieText(Base);
  // Trailing blank lines must not become data rows. Dropping the hit-defect columns shrinks every
  // block, yet the values must land the same.
  const std::string Variants[] = {
      test::WithCrLf(Base),
      Base.substr(0, Base.size() - 1),
      test::WithCrLf(Base.substr(0, Base.size() - 1)),
      Base + "\n\n",
      "\xEF\xBB\xBF" + Base,
      Replaced(Base, "# date at frame 0: 2024-03-05\n", ""),  // an AVI source
      test::WithoutColumns(Base, "hit-defect-"),              // before PyMovie 3.8.4
  };
  for (const std::string& Text : Variants) {
    const TPyMovieFile File = ParsePyMovieText(Text);
    // Stops before the per-row comparisons when the row counts already differ.
    ASSERT_EQ(File.RowCount(), Expected.RowCount());
    EXPECT_EQ(File.FrameTexts, Expected.FrameTexts);
    EXPECT_EQ(File.TimeTexts, Expected.TimeTexts);
    ExpectSameValues(File.Seconds, Expected.Seconds, "seconds");
    ASSERT_EQ(File.Apertures.size(), 3u);
    for (std::size_t I = 0; I < 3; ++I) {
      EXPECT_EQ(File.Apertures[I].Name, Expected.Apertures[I].Name);
      EXPECT_EQ(File.Apertures[I].ImageLine, Expected.Apertures[I].ImageLine);
      ExpectSameValues(File.Apertures[I].Values, Expected.Apertures[I].Values, "values");
    }
  }
}

TEST(PyMovieFile, ReadsPyOtesMinimalForm) {
  // This form has no ycentroid column, so the aperture has no centroid column and no image line.
  const TPyMovieFile File = ParsePyMovieText(test::PyMovieFixture("model-minimal.csv"));
  ASSERT_EQ(File.Apertures.size(), 3u);
  EXPECT_EQ(File.Apertures[0].Name, "target_with_noise");
  EXPECT_EQ(File.Apertures[2].Name, "zeroLevel");
  EXPECT_EQ(File.Apertures[0].YCentroidColumn, kNoPyMovieColumn);
  EXPECT_FALSE(File.Apertures[0].ImageLine);
  ExpectSameValues(File.Apertures[2].Values, {3.43, -1.20, 0.65, -2.18, 1.02}, "zeroLevel");
  // Unpadded seconds; the first time is midnight itself, since its neighbour is.
  ExpectSameValues(File.Seconds, {0, 0.04, 0.08, 0.12, 0.16}, "seconds");
  // Frame texts are kept unpadded, as written, and are not reformatted to two decimals.
  EXPECT_EQ(File.FrameTexts[4], "4");
}

// Every value as the general number reader reads it, in the middle of a row and at its end.
TEST(PyMovieFile, ReadsValuesAsTheNumberReaderDoes) {
  // Ordinary decimals, an exponent, "nan", an empty field and malformed texts. Each one is put
  // both in a middle column (signal-a) and in the last column (signal-b) of the row.
  const char* const Texts[] = {
      "1468.00", "-28.00", "-0.00", "0.05",    "12345678.99", "-123456789.25", "2330.5", "41.060",
      "1e3",     "nan",    "",      "12a4.00", "1.0x",        "--1.00",        "+5.00"};
  for (const char* const Text : Texts) {
    const TPyMovieFile File =
        ParsePyMovieText(MinimalFile("FrameNum,timeInfo,signal-a,signal-b",
                                     {std::string("0.00,[01:00:00.0000],") + Text + "," + Text}));
    // Whatever DecimalParse yields is the expectation, and a text it refuses must come out as NaN.
    const auto Expected = DecimalParse(Text, "");
    for (const TPyMovieAperture& Aperture : File.Apertures)
      ExpectSameValues(Aperture.Values, {Expected.value_or(kNaN)}, Text);
  }
}

TEST(PyMovieFile, ReadsTimesOfDayExactlyAndMarksTheUnreadable) {
  struct TCase {
    std::vector<std::string> Times;
    std::vector<double> Expected;
  };
  // A zero time counts as midnight only next to midnight. After 23:59:59.96 it becomes 86400 and
  // the times after it take a day, but after 23:59:30 it is a failed read.
  const TCase Cases[] = {
      // An OCR failure, with four and three decimals, and an empty time.
      {{"[21:14:07.2400]", "[00:00:00.0000]", "[21:14:07.3200]"}, {76447.24, kNaN, 76447.32}},
      {{"[21:14:07.240]", "[00:00:00.000]", "[00:00:00.000]"}, {76447.24, kNaN, kNaN}},
      {{"", "[21:14:07.2800]", "[21:14:07.3200]"}, {kNaN, 76447.28, 76447.32}},
      {{"[NA]", "[::]", "NA", "[25:00:00.0000]", "[21:14:07]"}, {kNaN, kNaN, kNaN, kNaN, 76447}},
      // A FITS folder without timestamps.
      {{"[00:00:00.0000000]", "[00:00:00.0000000]"}, {kNaN, kNaN}},
      // Midnight crossed: the zero is midnight itself, the times after it take a day.
      {{"[23:59:59.9600]", "[00:00:00.0000]", "[00:00:00.0400]"}, {86399.96, 86400, 86400.04}},
      {{"[23:59:59.9600000]", "", "[00:00:00.0400000]"}, {86399.96, kNaN, 86400.04}},
      {{"[00:00:00.000000]", "[00:00:00.040000]"}, {0, 0.04}},
      // A zero away from midnight on either side is a failed read.
      {{"[23:59:30.0000]", "[00:00:00.0000]", "[23:59:30.0800]"}, {86370, kNaN, 86370.08}},
      {{"[00:00:30.0000]", "[00:00:00.0000]", "[00:00:30.0800]"}, {30, kNaN, 30.08}},
      // A backward run of frames is no midnight.
      {{"[12:00:00.040000]", "[12:00:00.000000]"}, {43200.04, 43200}},
  };
  for (const TCase& Case : Cases) {
    std::vector<std::string> Rows;
    for (std::size_t Row = 0; Row < Case.Times.size(); ++Row)
      Rows.push_back(std::to_string(Row) + ".00," + Case.Times[Row] + ",1.00");
    const TPyMovieFile File = ParsePyMovieText(MinimalFile("FrameNum,timeInfo,signal-a", Rows));
    // Every case has at least two times, so Times[1] exists to label a failure.
    ExpectSameValues(File.Seconds, Case.Expected, Case.Times[1]);
    // The raw text is kept even where Seconds holds NaN.
    for (std::size_t Row = 0; Row < Case.Times.size(); ++Row)
      EXPECT_EQ(File.TimeTexts[Row], Case.Times[Row]);
  }
}

// PyMovie's usual time form takes a quicker path than other texts; both read as
// ExactSecondsOfDay does.
TEST(PyMovieFile, ReadsEveryTimeAsExactSecondsOfDayDoes) {
  // Valid forms are mixed with out-of-range fields (hour 24, minute 60, second 60), stray letters,
  // a wrong separator, missing brackets and a leading space. Only agreement with ExactSecondsOfDay
  // is asserted, not which of them read.
  const char* const Times[] = {
      "[21:14:07.2400]",  "[21:14:07.240]",        "[23:59:59.9999999]", "[23:59:59.999999999]",
      "[08:05:03.5]",     "[8:05:03.5000]",        "[08:05:03]",         "[08:05:03.]",
      "[24:00:00.0000]",  "[12:60:00.0000]",       "[12:00:60.0000]",    "[1a:00:00.0000]",
      "[12:00:00.00a0]",  "[12:00:00.0123456789]", "12:00:00.0400",      "[12:00:00;0400]",
      " [12:00:00.0400]", "[12:00:00.0400"};
  for (const char* const Time : Times) {
    const TPyMovieFile File = ParsePyMovieText(
        MinimalFile("FrameNum,timeInfo,signal-a", {std::string("0,") + Time + ",1"}));
    ExpectSameValues(File.Seconds, {ExactSecondsOfDay(Time).value_or(kNaN)}, Time);
  }
}

TEST(PyMovieFile, ReadsTimesOfAnyNumberOfDecimals) {
  const TPyMovieFile File = ParsePyMovieText(
      MinimalFile("FrameNum,timeInfo,signal-a",
                  {"0,[21:14:07.240000000000],1", "1,[21:14:07.2800000000001],1"}));
  ASSERT_EQ(File.Seconds.size(), 2u);
  // Twelve trailing decimal zeros must still give exactly 76447.24.
  EXPECT_EQ(File.Seconds[0], 76447.24);
  // A stray digit in the thirteenth decimal may move the second time only within the tolerance.
  EXPECT_NEAR(File.Seconds[1] - File.Seconds[0], 0.04, 1e-11);
}

TEST(PyMovieFile, FieldModeKeepsTheFrameTextsAsWritten) {
  std::string Text = ThreeApertures();
  // Frames 101 to 109 become half steps: frame 103 gives 101.5, written "101.50,". Going upwards
  // matters, because each new text names a frame that was already handled, so no row is rewritten
  // twice.
  for (int Frame = 101; Frame <= 109; ++Frame) {
    const double Field = 100 + (Frame - 100) / 2.0;
    Text = Replaced(Text, "\n" + std::to_string(Frame) + ".00,",
                    "\n" + std::to_string(static_cast<int>(Field)) + (Frame % 2 ? ".50," : ".00,"));
  }
  const TPyMovieFile File = ParsePyMovieText(Text);
  // The .50 frame texts switch FieldMode on; the texts stay as written, while Frames holds the
  // numbers (frame 109 became 104.5).
  EXPECT_TRUE(File.FieldMode);
  EXPECT_EQ(File.FrameTexts[1], "100.50");
  EXPECT_EQ(File.FrameTexts[2], "101.00");
  EXPECT_EQ(File.Frames[9], 104.5);
  EXPECT_EQ(File.TimeTexts[1], "[21:14:07.2800]");
}

TEST(PyMovieFile, TakesTheBackgroundOffAWhiteAperture) {
  // Only the block with csv output order 1 (led1) turns white; its joggable and other lines are
  // dropped along with the colour.
  const std::string White = Replaced(ThreeApertures(),
                                     "# ____ color: red\n# ____ joggable: False\n"
                                     "# ____ auto textOut: False\n# ____ thumbnail source: False\n"
                                     "# ____ csv output order: 1",
                                     "# ____ color: white\n# ____ csv output order: 1");
  const TPyMovieFile File = ParsePyMovieText(White);
  const TPyMovieAperture& Led1 = File.Apertures[1];
  EXPECT_TRUE(Led1.White);
  EXPECT_TRUE(Led1.BackgroundRemoved);
  EXPECT_FALSE(File.Apertures[2].White);
  // The expected value is led1's row-0 signal, -28, less 89 times that row's avgbkg, 39.56.
  EXPECT_DOUBLE_EQ(Led1.Values[0], -28 - 89 * 39.56);
  EXPECT_DOUBLE_EQ(Led1.Values[3], 9153 - 89 * 40.28);
  // led2 stays red, so its values are the signals as written.
  ExpectSameValues(File.Apertures[2].Values, kLed2, "led2");

  // Without avgbkg and nmaskpx columns there is nothing to take off.
  const TPyMovieFile Bare = ParsePyMovieText(
      MinimalFile("FrameNum,timeInfo,signal-flash", {"0.00,[01:00:00.0000],3493.00"},
                  "# aperture name: flash\n# ____ x,y: (20, 30)\n# ____ color: white\n"));
  EXPECT_TRUE(Bare.Apertures[0].White);
  EXPECT_FALSE(Bare.Apertures[0].BackgroundRemoved);
  EXPECT_EQ(Bare.Apertures[0].Values[0], 3493);
}

TEST(PyMovieFile, TakesTheImageLineFromTheCentroidsElseTheBlock) {
  struct TCase {
    const char* Header;
    const char* Columns;
    const char* Row;
    std::optional<double> Expected;
  };
  // The cases cover a trailing "at frame" note, x,y written as numpy integers, and a block whose
  // name matches no column (no line). They also cover a centroid, which wins over the block's y,
  // an empty centroid, which falls back to the block, and neither a block nor a centroid.
  const TCase Cases[] = {
      {"# aperture name: led\n# ____ x,y: (140, 118) at frame 109\n", "signal-led", "5.00", 118},
      {"# aperture name: led\n# ____ x,y: (np.int64(140), np.int64(118))\n", "signal-led", "5.00",
       118},
      {"# aperture name: other\n# ____ x,y: (140, 118)\n", "signal-led", "5.00", std::nullopt},
      {"# aperture name: led\n# ____ x,y: (140, 118)\n", "signal-led,ycentroid-led", "5.00,117.50",
       117.5},
      // No centroid in any row: the block's line.
      {"# aperture name: led\n# ____ x,y: (140, 118)\n", "signal-led,ycentroid-led", "5.00,", 118},
      {"#\n", "signal-led,ycentroid-led", "5.00,", std::nullopt},
  };
  for (const TCase& Case : Cases) {
    const TPyMovieFile File = ParsePyMovieText(
        MinimalFile(std::string("FrameNum,timeInfo,") + Case.Columns,
                    {std::string("0.00,[01:00:00.0000],") + Case.Row}, Case.Header));
    // Comparing the optionals checks that a value is present as well as the value itself.
    EXPECT_EQ(File.Apertures[0].ImageLine, Case.Expected) << Case.Header << Case.Columns;
  }
}

// PyMovie 3.8.4 and later write one field less for a missing centroid: the values before the gap
// stand in their columns, those after it cannot be placed.
TEST(PyMovieFile, ReadsARowShortOfAFieldUpToItsGap) {
  // In row 3 the target's x and y centroids (columns 10 and 11) become one empty field. Every
  // later field of that row moves one place left.
  std::string Text = Replaced(ThreeApertures(), "24,122,351.80,239.74,0,", "24,122,,0,");
  // led1 turns white, so its value needs avgbkg and nmaskpx, which lie past the gap.
  Text = Replaced(Text,
                  "# ____ color: red\n# ____ joggable: False\n# ____ auto textOut: False\n"
                  "# ____ thumbnail source: False\n# ____ csv output order: 1",
                  "# ____ color: white\n# ____ csv output order: 1");
  const TPyMovieFile File = ParsePyMovieText(Text);
  // The target's and led2's signals (columns 2 and 4) come before the gap, and both apertures stay
  // red.
  ExpectSameValues(File.Apertures[0].Values, kTarget, "target");
  ExpectSameValues(File.Apertures[2].Values, kLed2, "led2");
  EXPECT_TRUE(std::isnan(File.Apertures[1].Values[3]));  // its background lies past the gap
  EXPECT_FALSE(std::isnan(File.Apertures[1].Values[4]));
  EXPECT_EQ(File.TimeTexts[3], "[21:14:07.3600]");
  // led2's centroid in row 3 lies past the gap, yet the image line from the other rows is still
  // 431.
  EXPECT_EQ(File.Apertures[2].ImageLine, 431);

  // Why led1 has no value in that row: its background lies past the gap; its signal is there.
  const std::vector<TPyMovieGap> Gaps = File.Gaps(File.Apertures[1], 3);
  ASSERT_EQ(Gaps.size(), 2u);
  EXPECT_EQ(Gaps[0].ColumnName, "avgbkg-led1");
  EXPECT_TRUE(Gaps[0].Missing);
  EXPECT_EQ(Gaps[1].ColumnName, "nmaskpx-led1");
  EXPECT_EQ(File.FieldText(3, File.Apertures[1].SignalColumn), "9153.00");
  // Column 10 is the empty field itself; column 11 and everything after it cannot be placed, so no
  // text is given.
  EXPECT_EQ(File.FieldText(3, 10), "");  // the gap itself, the target's centroid
  EXPECT_EQ(File.FieldText(3, 11), std::nullopt);
  // Row 4 is whole, so led1 has no gaps there.
  EXPECT_TRUE(File.Gaps(File.Apertures[1], 4).empty());
}

TEST(PyMovieFile, TellsAValueThatIsNoNumberFromPyMoviesNan) {
  const TPyMovieFile File = ParsePyMovieText(
      MinimalFile("FrameNum,timeInfo,signal-a,signal-b", {"0.00,[01:00:00.0000],nan,x1"}));
  // PyMovie's own "nan" reads as NaN and is no gap.
  EXPECT_TRUE(std::isnan(File.Apertures[0].Values[0]));
  EXPECT_TRUE(File.Gaps(File.Apertures[0], 0).empty());
  const std::vector<TPyMovieGap> Gaps = File.Gaps(File.Apertures[1], 0);
  ASSERT_EQ(Gaps.size(), 1u);
  EXPECT_EQ(Gaps[0].ColumnName, "signal-b");
  EXPECT_EQ(Gaps[0].Text, "x1");
  // "x1" is present but no number, so its gap carries the text and is not marked missing.
  EXPECT_FALSE(Gaps[0].Missing);
}

// A read of some apertures gives them what a whole read gives, and the others nothing.
TEST(PyMovieFile, ReadsTheSelectedAperturesOnly) {
  const TPyMovieFile Whole = ParsePyMovieText(ThreeApertures());
  // The selection is given out of order, as {2, 0}.
  const TPyMovieFile Some = ParsePyMovieText(ThreeApertures(), TPyMovieSelection::Only({2, 0}));
  for (const std::size_t Index : {0, 2}) {
    ExpectSameValues(Some.Apertures[Index].Values, Whole.Apertures[Index].Values, "selected");
    EXPECT_EQ(Some.Apertures[Index].ImageLine, Whole.Apertures[Index].ImageLine);
  }
  // An unselected aperture keeps its place in Apertures but has no values and no line.
  EXPECT_TRUE(Some.Apertures[1].Values.empty());
  EXPECT_FALSE(Some.Apertures[1].ImageLine);
  const TPyMovieFile None = ParsePyMovieText(ThreeApertures(), TPyMovieSelection::Only({}));
  // Even with no aperture selected, the frames and times are still read in full.
  ExpectSameValues(None.Seconds, Whole.Seconds, "seconds");
  EXPECT_EQ(None.FrameTexts, Whole.FrameTexts);
}

}  // namespace
}  // namespace nocturo
