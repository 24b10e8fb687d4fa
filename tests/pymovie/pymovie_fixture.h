#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/text_lines.h"
#include "tests/support/test_support.h"

// The PyMovie files of the tests: the fixtures of tests/pymovie/data and the edits that make
// their variants.
namespace nocturo::test {

inline std::string PyMovieFixture(std::string_view Name) {
  return ReadWholeFile(std::string(NOCTURO_PYMOVIE_DATA_DIR) + "/" + std::string(Name));
}

// Ten rows of three apertures (target, led1, led2), written with frame 109 displayed; the header
// blocks come in the order led1, led2, target, the columns in the order target, led1, led2.
inline const std::string& ThreeApertures() {
  static const std::string Text = PyMovieFixture("three-apertures.csv");
  return Text;
}

// Text with every From replaced by To; From must occur.
inline std::string Replaced(std::string Text, std::string_view From, std::string_view To) {
  EXPECT_NE(Text.find(From), std::string::npos) << From;
  for (std::size_t At = Text.find(From); At != std::string::npos;
       At = Text.find(From, At + To.size()))
    Text.replace(At, From.size(), To);
  return Text;
}

inline std::string WithCrLf(std::string_view Text) {
  std::string Result;
  for (const char C : Text) Result += C == '\n' ? std::string("\r\n") : std::string(1, C);
  return Result;
}

// Text without the columns whose name begins Prefix, from the column line on.
inline std::string WithoutColumns(std::string_view Text, std::string_view Prefix) {
  const TTextLines Lines = TTextLines::FromText(Text);
  std::string Result;
  std::vector<bool> Keep;
  for (const std::string_view Line : Lines.All()) {
    if (Line.starts_with("FrameNum"))
      for (const std::string_view Name : CutFields(Line)) Keep.push_back(!Name.starts_with(Prefix));
    if (Keep.empty()) {
      Result.append(Line).append(1, '\n');
      continue;
    }
    const std::vector<std::string_view> Fields = CutFields(Line);
    std::string Row;
    for (std::size_t Field = 0; Field < Fields.size(); ++Field)
      if (Keep[Field]) Row.append(Row.empty() ? "" : ",").append(Fields[Field]);
    Result.append(Row).append(1, '\n');
  }
  return Result;
}

// A file of PyOTE's minimal form: the first line, Header, the column line Columns, then Rows.
inline std::string MinimalFile(std::string_view Columns, const std::vector<std::string>& Rows,
                               std::string_view Header = "#\n") {
  std::string Text = "# PyMovie format\n";
  Text.append(Header).append(Columns).append(1, '\n');
  for (const std::string& Row : Rows) Text.append(Row).append(1, '\n');
  return Text;
}

}  // namespace nocturo::test
