#include "header_scan.h"

#include <gtest/gtest.h>

#include "nocturo_error.h"
#include "test_support.h"

namespace nocturo {
namespace {

const std::string kOneObject =
    std::string(test::kOneObjectHeader) + "7,[08:48:48.666],87877,44718\n";

struct TScanResult {
  bool Recognised;
  TNocturoState State;
};

TScanResult Scan(std::string_view Text, TNocturoState State = {}) {
  const bool Recognised = CheckTangraHeader(State, TTextLines::FromText(Text));
  return {Recognised, State};
}

TEST(CheckTangraHeader, RecognisesATangraExportAndRecordsItsLayout) {
  const auto [Recognised, State] = Scan(kOneObject);
  EXPECT_TRUE(Recognised);
  EXPECT_EQ(State.TangraLine, "Tangra v3.7.0.5");
  EXPECT_EQ(State.ObjectLine, 9u);
  EXPECT_EQ(State.FrameNoLine, 12u);
  EXPECT_EQ(State.NbSignals, 1u);
}

TEST(CheckTangraHeader, RefusesFilesThatAreNotTangraExports) {
  const std::string Base = kOneObject;
  const std::string Cases[] = {
      "",
      "Tangra v3.7.0.5",
      "tangra v3" + Base.substr(9),
      " " + Base,
      Base.substr(0, Base.rfind("7,[08")),  // column header is the last line
      [&] {
        std::string Text = Base;
        Text.replace(Text.find("Time (UT)"), 9, "Time");
        return Text;
      }(),
  };
  for (const auto& Text : Cases) EXPECT_FALSE(Scan(Text).Recognised) << Text;
}

TEST(CheckTangraHeader, SkipsAByteOrderMarkAndReadsEveryLineBreak) {
  std::string Crlf;
  for (const char C : std::string(kOneObject))
    Crlf += C == '\n' ? std::string("\r\n") : std::string(1, C);
  std::string Cr = kOneObject;
  for (char& C : Cr)
    if (C == '\n') C = '\r';
  for (const auto& Text : {"\xEF\xBB\xBF" + std::string(kOneObject), Crlf, Cr}) {
    const auto [Recognised, State] = Scan(Text);
    EXPECT_TRUE(Recognised);
    EXPECT_EQ(State.TangraLine, "Tangra v3.7.0.5");
    EXPECT_EQ(State.FrameNoLine, 12u);
  }
}

TEST(CheckTangraHeader, CountsObjectsFromTheColumnHeader) {
  struct TCase {
    const char* Header;
    std::uint16_t Expected;
  };
  const TCase Cases[] = {
      {"FrameNo,Time (UT),S1,B1", 1},
      {"FrameNo,Time (UT),S1,B1,S2,B2", 2},
      {"FrameNo,Time (UT),S1,B1,S2,B2,S3,B3", 3},
      {"FrameNo,Time (UT),S1,B1,S2,B2,S3,B3,S4,B4", 4},
      {"FrameNo,Time (UT),S1,B1,", 9},  // five fields: unchanged, yet recognised
      {"FrameNo,Time (UT),S1", 9},
  };
  for (const auto& Case : Cases) {
    TNocturoState Earlier;
    Earlier.NbSignals = 9;
    const auto [Recognised, State] =
        Scan("Tangra\n" + std::string(Case.Header) + "\n1,[00:00:00.000],1,2\n", Earlier);
    EXPECT_TRUE(Recognised) << Case.Header;
    EXPECT_EQ(State.NbSignals, Case.Expected) << Case.Header;
  }
}

TEST(CheckTangraHeader, LeavesWhatItDoesNotFindAsTheEarlierScanLeftIt) {
  TNocturoState State;
  ASSERT_TRUE(CheckTangraHeader(State, TTextLines::FromText(kOneObject)));

  // A second file without "Object", with a bad first line and an odd column header.
  const bool Second =
      CheckTangraHeader(State, TTextLines::FromText("Not Tangra\nx\nFrameNo,Time (UT),a\n1,2,3\n"));
  EXPECT_FALSE(Second);
  EXPECT_EQ(State.TangraLine, "Tangra v3.7.0.5");
  EXPECT_EQ(State.ObjectLine, 9u);
  EXPECT_EQ(State.FrameNoLine, 2u);  // the column header is recorded even for a refused file
  EXPECT_EQ(State.NbSignals, 1u);

  // No column header at all: FrameNoLine keeps its value.
  EXPECT_FALSE(CheckTangraHeader(State, TTextLines::FromText("Tangra\nObject\nrow\n")));
  EXPECT_EQ(State.FrameNoLine, 2u);
  EXPECT_EQ(State.ObjectLine, 1u);
}

TEST(CheckTangraHeader, ObjectAndFrameNoMayShareALine) {
  const auto [Recognised, State] =
      Scan("Tangra\nObject FrameNo,Time (UT),S,B\n1,[00:00:00.000],1,2");
  EXPECT_TRUE(Recognised);
  EXPECT_EQ(State.ObjectLine, 1u);
  EXPECT_EQ(State.FrameNoLine, 1u);
}

TEST(CheckTangraHeader, ReadsTheFileNamedInTheState) {
  test::TTempFolder Folder;
  TNocturoState State;
  State.CsvFileName = Folder.Write("run.csv", kOneObject);
  EXPECT_TRUE(CheckTangraHeader(State));

  State.CsvFileName = (Folder.Path() / "missing.csv").string();
  EXPECT_THROW(CheckTangraHeader(State), TNocturoError);
}

}  // namespace
}  // namespace nocturo
