#include "common/csv_fields.h"

#include <gtest/gtest.h>

namespace nocturo {
namespace {

// The results row of Check Occulted Signal quotes separators only; the runner's summary table
// quotes line breaks too.
TEST(CsvFieldText, QuotesWhatTheRuleNamesAndDoublesQuotes) {
  const struct {
    const char* Field;
    const char* Separators;
    const char* WithLineBreaks;
  } Cases[] = {
      {"", "", ""},
      {"run 7.csv", "run 7.csv", "run 7.csv"},
      {"run,1.csv", "\"run,1.csv\"", "\"run,1.csv\""},
      {"q\"x.csv", "\"q\"\"x.csv\"", "\"q\"\"x.csv\""},
      {"\"", "\"\"\"\"", "\"\"\"\""},
      {"a\nb.csv", "a\nb.csv", "\"a\nb.csv\""},
      {"a\rb", "a\rb", "\"a\rb\""},
      {"a,\"b\"\n", "\"a,\"\"b\"\"\n\"", "\"a,\"\"b\"\"\n\""},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(CsvFieldText(Case.Field, TCsvQuoting::Separators), Case.Separators) << Case.Field;
    EXPECT_EQ(CsvFieldText(Case.Field, TCsvQuoting::SeparatorsAndLineBreaks), Case.WithLineBreaks)
        << Case.Field;
  }
  std::string Row = "1,";
  AppendCsvField(Row, "2,5", TCsvQuoting::Separators);
  EXPECT_EQ(Row, "1,\"2,5\"");
}

}  // namespace
}  // namespace nocturo
