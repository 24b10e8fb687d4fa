// Loading the recording and the duration and exposure checks that may refuse it.
#include <gtest/gtest.h>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/number_forms.h"
#include "tests/acquisition_delay/led_recordings.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

constexpr std::int64_t kEightPm = 20 * 3600000LL;

const std::string kShortMessage =
    "The number of frames is insufficient to obtain a valid statistical result.\n"
    "Redo the recording for about 2 minutes.\nEND OF THE APPLICATION.";

std::string ExposureMessage(std::string_view Exposure) {
  return "The actual exposure time is " + std::string(Exposure) +
         " ms instead of the 40 ms required for accurate calculations.\n"
         "Check the CSV file and look for the cause of this discrepancy.\n"
         "END OF THE APPLICATION.";
}

// Only the first and the last row are read: the rows between them are left empty.
struct TSpan {
  std::int64_t FirstMs;
  std::int64_t LastMs;
  std::size_t Rows;
};

std::vector<std::string> SpanRows(const TSpan& Span) {
  std::vector<std::string> Rows(Span.Rows);
  Rows.front() = "1," + test::TangraTime(Span.FirstMs) + ",1,1";
  Rows.back() = std::to_string(Span.Rows) + "," + test::TangraTime(Span.LastMs) + ",1,1";
  return Rows;
}

struct TCheckCase {
  const char* Name;
  TSpan Span;
  bool DurationOk;
  bool ExposureOk;
  const char* Exposure;  // as the message and the report print it
};

void PrintTo(const TCheckCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class RecordingChecks : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(RecordingChecks, BordersOfDurationAndExposure) {
  const TCheckCase& Case = GetParam();
  TNocturoState State;
  ApplyConfirmSettings(State);
  TAqdModule Module;
  const std::vector<std::string> Texts = SpanRows(Case.Span);
  const std::vector<std::string_view> Rows(Texts.begin(), Texts.end());

  EXPECT_EQ(CheckRecording(State, Module, Rows), Case.DurationOk && Case.ExposureOk);
  EXPECT_EQ(Module.DurationOk, Case.DurationOk);
  EXPECT_EQ(Module.ExposureOk, Case.ExposureOk);
  EXPECT_EQ(Module.DurationMsg, Case.DurationOk ? "" : kShortMessage);
  EXPECT_EQ(Module.ExposureMsg, Case.ExposureOk ? "" : ExposureMessage(Case.Exposure));
  EXPECT_EQ(FixedNumber(Module.ActualExposure, 2), Case.Exposure);
}

// The times carry the rounding of TimeToSeconds: a stamped 80.000 s computes as 80.0000086 s,
// and these spans were chosen for mean intervals that compute to exactly 37.5 and 42.5 ms.
INSTANTIATE_TEST_SUITE_P(
    Spans, RecordingChecks,
    ::testing::Values(
        TCheckCase{"Typical", {kEightPm, kEightPm + 99960, 2500}, true, true, "40.00"},
        TCheckCase{"Just80s", {kEightPm, kEightPm + 79999, 2001}, false, true, "40.00"},
        TCheckCase{"Over80s", {kEightPm, kEightPm + 80001, 2001}, true, true, "40.00"},
        TCheckCase{"Exactly37_5ms", {0, 84375, 2251}, true, true, "37.50"},
        TCheckCase{"Exactly42_5ms", {0, 1434375, 33751}, true, true, "42.50"},
        TCheckCase{"Below37_5ms", {kEightPm, kEightPm + 89976, 2401}, true, false, "37.49"},
        TCheckCase{"Above42_5ms", {kEightPm, kEightPm + 102025, 2401}, true, false, "42.51"},
        TCheckCase{"ShortAndFast", {kEightPm, kEightPm + 60000, 1799}, false, false, "33.37"},
        TCheckCase{"PastMidnight", {86340000, 40000, 2501}, false, false, "-34520.00"},
        TCheckCase{"OneRow", {kEightPm, kEightPm, 1}, false, false, "0.00"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RecordingChecksTest, NoRowAndUnreadableTimes) {
  TNocturoState State;
  ApplyConfirmSettings(State);
  TAqdModule Module;
  EXPECT_FALSE(CheckRecording(State, Module, {}));
  EXPECT_EQ(Module.RecDuration, 0);
  EXPECT_EQ(Module.DurationMsg, kShortMessage);

  // An unreadable time counts as -1 s and the checks go on with it: here 99 s over 2476 frames.
  std::vector<std::string_view> Rows(2476, "");
  Rows.front() = "1,[??:??:??.???],1,1";
  Rows.back() = "2476,[00:01:38.000],1,1";
  EXPECT_TRUE(CheckRecording(State, Module, Rows));
  EXPECT_NEAR(Module.RecDuration, 99, 1e-3);
}

TEST(RecordingProblemTest, ShowsOneBoxThenClosesTheWindow) {
  TNocturoState State;
  ApplyConfirmSettings(State);
  for (const bool Short : {true, false}) {
    TAqdModule Module;
    const std::vector<std::string> Texts = SpanRows(
        Short ? TSpan{kEightPm, kEightPm + 60000, 1799} : TSpan{kEightPm, kEightPm + 89976, 2401});
    ASSERT_FALSE(CheckRecording(State, Module, {Texts.begin(), Texts.end()}));
    test::TFakePlatform Platform;
    ReportRecordingProblem(Module, Platform);
    ASSERT_EQ(Platform.Messages.size(), 1u);
    EXPECT_EQ(Platform.Messages[0].Text, Short ? kShortMessage : ExposureMessage("37.49"));
    EXPECT_EQ(Platform.Messages[0].Caption, "Video problems");
    EXPECT_EQ(Platform.Messages[0].Icon, TMessageIcon::Error);
    EXPECT_EQ(Platform.CloseCount, 1);
  }
}

TEST(LoadRecordingTest, DataRowsFollowTheColumnHeader) {
  test::TTempFolder Folder;
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.FrameNoLine = 2;
  TAqdModule Module;
  // A blank line inside the data is a row; the final line break adds none.
  State.CsvFileName = Folder.Write("rec.csv", "Tangra\r\nx\r\nFrameNo\r\n1,a\r\n\r\n3,c\r\n");
  LoadRecording(State, Module);
  EXPECT_EQ(Module.AqdLineCount, 6u);
  EXPECT_EQ(Module.NbDataRows, 3u);
  EXPECT_EQ(Module.AqdDataLines, (std::vector<std::string_view>{"1,a", "", "3,c"}));

  // A file cut short after it was confirmed has no data row, not a wrapped-around count.
  State.CsvFileName = Folder.Write("cut.csv", "Tangra\nx\n");
  LoadRecording(State, Module);
  EXPECT_EQ(Module.NbDataRows, 0u);
  EXPECT_TRUE(Module.AqdDataLines.empty());
}

}  // namespace
}  // namespace nocturo
