#include "common/line_joiner.h"

#include <gtest/gtest.h>

namespace nocturo {
namespace {

// A log split into report lines between a line before and a line after it.
TEST(TLineJoiner, LinesOfGivesALinePerEntryAndKeepsAnUnendedLastOne) {
  const struct {
    const char* Log;
    const char* Report;
  } Cases[] = {
      {"", "before|after"},
      {"a\n", "before|a|after"},
      {"a\nb\n", "before|a|b|after"},
      {"a\nb", "before|a|b|after"},
      {"\n", "before||after"},
      {"\n\n", "before|||after"},
      {"a\n\nb\n", "before|a||b|after"},
  };
  for (const auto& Case : Cases) {
    TLineJoiner Report('|');
    Report.Line({"before"}).LinesOf(Case.Log, '\n').Line({"after"});
    EXPECT_EQ(Report.Take(), Case.Report) << Case.Log;
  }
}

}  // namespace
}  // namespace nocturo
