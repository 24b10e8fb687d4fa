#include "cli/chart_handoff.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace nocturo {
namespace {

// The programs below stand in for the drawing program; the runner itself never uses a shell.
std::string RunShell(const std::string& Script, std::string_view Input,
                     std::vector<std::string> More = {}) {
  std::vector<std::string> Arguments{"-c", Script, "sh"};
  Arguments.insert(Arguments.end(), More.begin(), More.end());
  return RunChartProgram("/bin/sh", Arguments, Input, "out.png");
}

std::string ReadAll(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

TEST(ChartHandoff, HandsTheWholeRequestOverWhateverThePipesHold) {
  const test::TTempFolder Folder;
  const std::string Received = (Folder.Path() / "received").string();
  // Far more than a pipe holds, while the program also fills its error pipe before reading.
  std::string Input(5'000'000, 'x');
  Input += "end";
  EXPECT_EQ(RunShell(R"(head -c 300000 /dev/zero >&2; cat > "$1")", Input, {Received}), "");
  EXPECT_EQ(ReadAll(Received), Input);
}

TEST(ChartHandoff, FailuresComeBackAsOneMessage) {
  const std::string Big(5'000'000, 'x');
  const struct {
    std::string Script;
    std::string Message;
  } Cases[] = {
      // The program's own last line, even when it stops without reading its input.
      {"echo warning >&2; echo 'Cannot write the chart \"out.png\": denied' >&2; exit 4",
       "Cannot write the chart \"out.png\": denied"},
      {"cat > /dev/null; exit 5",
       "Cannot write the chart \"out.png\": the chart program ended with status 5."},
      {"kill -9 $$",
       "Cannot write the chart \"out.png\": the chart program was stopped by signal 9."},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(RunShell(Case.Script, Big), Case.Message) << Case.Script;
    EXPECT_EQ(RunShell(Case.Script, ""), Case.Message) << Case.Script;
  }
  EXPECT_EQ(RunChartProgram("/nonexistent/nocturo-chart", {}, "{}", "c.svg"),
            "Cannot write the chart \"c.svg\": the chart program \"/nonexistent/nocturo-chart\" "
            "could not be started: No such file or directory");
}

TEST(ChartHandoff, NamesTheMissingDrawingProgram) {
  // The test program has no drawing program beside it.
  const std::string Message =
      WriteRunChart(DescriptorOf(TCheckKind::Timestamps), TCtsFigure(), "c.png", 1600, 900);
  EXPECT_EQ(Message.rfind("Cannot write the chart \"c.png\": the chart program \"", 0), 0u)
      << Message;
  EXPECT_NE(Message.find("/nocturo-chart\" was not found."), std::string::npos) << Message;
}

}  // namespace
}  // namespace nocturo
