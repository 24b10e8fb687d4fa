/*
 * Checks CheckTangraHeader, which decides from the start of a text whether it is a Tangra export
 * and records in a TNocturoState the first line, the line of "Object", the line of the column
 * header and the number of objects. Line positions count from 0: "Object" on the second line is
 * recorded as 1. A call updates only what it finds, so a state reused for a second file keeps the
 * earlier values for anything missing. A file name in the state is read only up to
 * kHeaderScanBytes, and each such scan must agree with the scan of the same text read whole.
 */
#include "common/header_scan.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>

#include "common/nocturo_error.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

const std::string kOneObject =
    std::string(test::kOneObjectHeader) + "7,[08:48:48.666],87877,44718\n";

struct TScanResult {
  bool Recognised;
  TNocturoState State;
};

// Works on a copy of State and returns the answer together with the changed copy, so a case may
// start from an earlier state.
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
  // Empty text, a first line alone, "tangra v3" in lower case, a leading space, a column header
  // with no row after it, and "Time" in place of "Time (UT)" are each refused.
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
  // A UTF-8 byte-order mark, CR LF and bare CR give the same lines and the same recorded positions
  // as LF.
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
  // Pairs of signal and background fields after FrameNo and Time give the count; an odd number of
  // fields, a trailing comma included, leaves NbSignals at its earlier 9 while the text is still
  // recognised.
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
  // The refused second file sets FrameNoLine to 2 yet keeps the first file's TangraLine,
  // ObjectLine and NbSignals, since it has no Tangra line, no "Object" and an odd column header.
  EXPECT_EQ(State.FrameNoLine, 2u);  // the column header is recorded even for a refused file
  EXPECT_EQ(State.NbSignals, 1u);

  // No column header at all: FrameNoLine keeps its value.
  EXPECT_FALSE(CheckTangraHeader(State, TTextLines::FromText("Tangra\nObject\nrow\n")));
  // A file with no column header leaves FrameNoLine from the file before, while its "Object" on
  // the second line sets ObjectLine to 1.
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
  // With no lines given, the file named in CsvFileName is read; a missing file throws
  // TNocturoError.
  EXPECT_TRUE(CheckTangraHeader(State));

  State.CsvFileName = (Folder.Path() / "missing.csv").string();
  EXPECT_THROW(CheckTangraHeader(State), TNocturoError);
}

// kOneObject with Break for every line break.
std::string WithBreaks(std::string_view Text, std::string_view Break) {
  std::string Result;
  for (const char C : Text) C == '\n' ? Result.append(Break) : Result.append(1, C);
  return Result;
}

// The one-object header with its line breaks as Break and its third line lengthened so that the
// line break of the column header starts at byte End; the line break is included.
std::string HeaderWithColumnsEndingAt(std::size_t End, std::string_view Break) {
  std::string Header = WithBreaks(test::kOneObjectHeader, Break);
  // Short is where the column header's line break starts in the unlengthened header; inserting End
  // - Short letters before "run.adv" moves that break to End, so for Short 300 and End 1000 it
  // inserts 700 'x'. EXPECT_GE guards the unsigned subtraction.
  const std::size_t Short = Header.size() - Break.size();
  EXPECT_GE(End, Short);
  Header.insert(Header.find("run.adv"), End - Short, 'x');
  return Header;
}

// The scan of the file against that of its whole content read into memory, as it was made before
// the scan read only the start of the file.
TEST(CheckTangraHeader, ReadsAFileAsItsWholeContentWhenTheHeaderLiesInTheStart) {
  constexpr std::size_t P = kHeaderScanBytes;
  const std::string Row = "7,[08:48:48.666],87877,44718";
  struct TCase {
    const char* Name;
    std::string Text;
    bool Recognised;
  };
  // Most cases put the column header's break at P - 1, the last byte of the start that is read, so
  // whether a row follows depends on bytes beyond it; each answer must match the one from the
  // whole content.
  const TCase Cases[] = {
      {"LF", kOneObject, true},
      {"CR LF", WithBreaks(kOneObject, "\r\n"), true},
      {"CR", WithBreaks(kOneObject, "\r"), true},
      {"byte-order mark", "\xEF\xBB\xBF" + kOneObject, true},
      {"no final line break", kOneObject.substr(0, kOneObject.size() - 1), true},
      {"column header last", std::string(test::kOneObjectHeader), false},
      {"column header without line break",
       std::string(test::kOneObjectHeader.substr(0, test::kOneObjectHeader.size() - 1)), false},
      {"LF at the limit, row beyond", HeaderWithColumnsEndingAt(P - 1, "\n") + Row + "\n", true},
      {"LF at the limit, nothing beyond", HeaderWithColumnsEndingAt(P - 1, "\n"), false},
      {"CR at the limit, LF and row beyond", HeaderWithColumnsEndingAt(P - 1, "\r\n") + Row, true},
      {"CR at the limit, LF beyond", HeaderWithColumnsEndingAt(P - 1, "\r\n"), false},
      // Empty lines at the end of a file are no rows.
      {"CR at the limit, empty line beyond", HeaderWithColumnsEndingAt(P - 1, "\r\n") + "\r\n",
       false},
      {"CR at the limit, empty line and row beyond",
       HeaderWithColumnsEndingAt(P - 1, "\r\n") + "\r\n" + Row, true},
      {"CR at the limit, CR row beyond", HeaderWithColumnsEndingAt(P - 1, "\r") + Row + "\r", true},
      {"row cut by the limit", HeaderWithColumnsEndingAt(P - 10, "\n") + Row + "\n" + Row, true},
      {"rows far beyond",
       HeaderWithColumnsEndingAt(P - 200, "\n") +
           [&] {
             std::string Rows;
             while (Rows.size() < 3 * P) Rows += Row + "\n";
             return Rows;
           }(),
       true},
  };
  test::TTempFolder Folder;
  for (const auto& Case : Cases) {
    // Both states start empty and name the same file; one is scanned from the file, the other from
    // the file read whole, and all four recorded values must agree.
    TNocturoState FromFile, Whole;
    FromFile.CsvFileName = Whole.CsvFileName = Folder.Write("run.csv", Case.Text);
    const bool Recognised = CheckTangraHeader(FromFile);
    EXPECT_EQ(Recognised, Case.Recognised) << Case.Name;
    EXPECT_EQ(CheckTangraHeader(Whole, TTextLines::ReadFile(Whole.CsvFileName)), Recognised)
        << Case.Name;
    EXPECT_EQ(FromFile.TangraLine, Whole.TangraLine) << Case.Name;
    EXPECT_EQ(FromFile.ObjectLine, Whole.ObjectLine) << Case.Name;
    EXPECT_EQ(FromFile.FrameNoLine, Whole.FrameNoLine) << Case.Name;
    EXPECT_EQ(FromFile.NbSignals, Whole.NbSignals) << Case.Name;
    if (Case.Recognised) {
      EXPECT_EQ(FromFile.FrameNoLine, 12u) << Case.Name;
    }
  }
}

TEST(CheckTangraHeader, RefusesAFileWhoseColumnHeaderGoesPastTheStartItReads) {
  test::TTempFolder Folder;
  TNocturoState State;
  // The column header ends five bytes past kHeaderScanBytes, so although a row follows, the scan
  // refuses the file.
  State.CsvFileName = Folder.Write(
      "run.csv", HeaderWithColumnsEndingAt(kHeaderScanBytes + 5, "\n") + "1,[00:00:00.000],1,2\n");
  EXPECT_FALSE(CheckTangraHeader(State));
}

long MaxResidentKilobytes() {
  rusage Usage{};
  ::getrusage(RUSAGE_SELF, &Usage);
  // ru_maxrss is the peak resident size in kilobytes on Linux; it only grows, so a difference
  // measures growth of the peak.
  return Usage.ru_maxrss;
}

// A 2 GB file is recognised or refused from its start, without being read whole.
TEST(CheckTangraHeader, DecidesOnAHugeFileFromItsStart) {
  test::TTempFolder Folder;
  const long Before = MaxResidentKilobytes();
  const std::pair<std::string, bool> Cases[] = {
      {"Not a Tangra export\nFrameNo\n", false},
      {kOneObject, true},
  };
  for (const auto& [Start, Recognised] : Cases) {
    TNocturoState State;
    State.CsvFileName = Folder.Write("huge.csv", Start);
    // 2ull << 30 is 2147483648 bytes; resize_file extends the short start with zero bytes.
    std::filesystem::resize_file(State.CsvFileName, 2ull << 30);  // sparse: no disk taken
    EXPECT_EQ(CheckTangraHeader(State), Recognised) << Start;
    EXPECT_LE(TTextLines::ReadPrefix(State.CsvFileName, kHeaderScanBytes).size(), std::size_t{14});
  }
  // The peak may grow by under 64 * 1024 KB, 64 MB, far less than the 2 GB a whole read would
  // take.
  EXPECT_LT(MaxResidentKilobytes() - Before, 64 * 1024);
}

}  // namespace
}  // namespace nocturo
