// The one-sweep threshold search against the search as it reads: every attempt a full pass over
// the rows, on generated and random recordings.
#include "checks/acquisition_delay/threshold_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/number_forms.h"
#include "common/parsers.h"
#include "common/time_utils.h"
#include "tests/acquisition_delay/led_recordings.h"
#include "tests/acquisition_delay/threshold_reference.h"

namespace nocturo {
namespace {

using test::EveryAttempt;

// The tests write NaN and the infinities into fields, so that comparisons against them, where NaN
// is never greater, are exercised.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- The straightforward search ----

// The gapped insertion sort with gaps 1, 4, 13, 40, ...; not-a-number values are put first.
TArrayOfDouble ShellSorted(TArrayOfDouble Values) {
  // Stable partition moves NaN values to the front in their order, e.g. {3, NaN, 1} becomes {NaN,
  // 3, 1} with First 1 and Count 2.
  const auto Numbers =
      std::stable_partition(Values.begin(), Values.end(), [](double V) { return std::isnan(V); });
  const auto First = static_cast<std::size_t>(Numbers - Values.begin());
  const std::size_t Count = Values.size() - First;
  // For Count 20 the gap grows 1, 4, 13, 40; the loop below then runs gaps 13, 4 and 1. The last
  // pass is a plain insertion sort, so the result is fully ordered.
  std::size_t Gap = 1;
  while (Gap <= Count) Gap = 3 * Gap + 1;
  // With Count 0 the gap drops to 0 and the inner loop does nothing; with Count 1 it becomes 1 and
  // again nothing moves.
  do {
    Gap /= 3;
    for (std::size_t I = Gap; I < Count; ++I) {
      const double Value = Values[First + I];
      std::size_t J = I;
      // J >= Gap is tested before the index so the unsigned J never goes below zero. The strict <
      // leaves equal values where they stand.
      for (; J >= Gap && Value < Values[First + J - Gap]; J -= Gap)
        Values[First + J] = Values[First + J - Gap];
      Values[First + J] = Value;
    }
  } while (Gap > 1);
  return Values;
}

// A whole number as an integer conversion gives it.
double Truncated(double Value) {
  // Casting a non-finite value to an integer is undefined, so infinities and NaN go through trunc.
  // Finite values drop their fraction toward zero: 101.99 gives 101 and -2.7 gives -2.
  if (!std::isfinite(Value)) return std::trunc(Value);
  return static_cast<double>(static_cast<std::int64_t>(Value));
}

// Both ways of failing, too few values for the ranks and a rejected pulse pattern, leave these
// same two lines.
void ReferenceErrorLines(TAqdModule& Module, int Led) {
  Module.LedReportLine = "  " + std::to_string(Led) + "    ERROR: Threshold value too low.";
  Module.LedCsvLine = std::to_string(Led) + ",ERROR: Threshold value too low.";
}

// One attempt: every row read again with ReadLigneInfos, one pulse line per pulse.
bool ReferenceDetectPulses(const TNocturoState& State, TAqdModule& Module, int Led,
                           double Threshold) {
  // LED 1 reads Signal and Background from fields 2 and 3, just after FrameNo and Time; LED 2
  // reads fields 4 and 5.
  const std::size_t S = 2 * static_cast<std::size_t>(Led), B = S + 1;
  const std::string StartY = ReadStartingY(State, Module, Led);
  const auto& Rows = Module.AqdDataLines;
  // The line number passed is the row's index among all lines of the file as LoadText split them.
  const auto Read = [&](std::size_t I) {
    return ReadLigneInfos(Rows[I], S, B, State.ThousandSeparator, State.FrameNoLine + 1 + I);
  };
  std::vector<std::string> Pulses;
  // The last row is never a pulse start and ends any run that reaches it. With no rows N is -1,
  // and the signed type keeps the loop from running.
  const std::int64_t N = static_cast<std::int64_t>(Rows.size()) - 1;
  std::int64_t I = 0;
  while (I < N) {
    TLigneInfos Rec = Read(static_cast<std::size_t>(I));
    // The negated > means a NaN value is never lit, unlike a <= test, which would also be false
    // for NaN.
    if (!(Rec.Value > Threshold)) {
      ++I;
      continue;
    }
    const TLigneInfos First = Rec;
    const std::string ValueText = GeneralNumber(Rec.Value);
    const double FirstValue = Rec.Value;
    std::int64_t NbFrames = 0;
    double Total = 0;
    // On leaving, Rec holds the first unlit row (or row N), and the outer loop reads that row
    // again.
    while (Rec.Value > Threshold && I < N) {
      Total += Rec.Value;
      ++I;
      ++NbFrames;
      Rec = Read(static_cast<std::size_t>(I));
    }
    // FirstMs is the first frame's share of the pulse times 100 ms: a first value of 850 out of a
    // total of 5000 gives 17 ms.
    const double FirstMs = FirstValue / Total * 100;
    // Moving the stamp by 20 ms gives the end of the exposure. For a stamp of 72000.007 s and
    // FirstMs 17, StampTime is 72000.027, LitTime is 72000.017 and Delay is about 10 ms.
    const double StampTime = TimeToSeconds(First.Time) + 0.02;
    const double WholeSecond = Truncated(StampTime);
    const double LitTime = FirstMs / 1000 + WholeSecond;
    const double Delay = (StampTime - LitTime) * 1000;
    Pulses.push_back(std::string(First.FrameNo) + "," + std::string(First.Time) + "," +
                     std::string(First.Signal) + "," + std::string(First.Background) + "," +
                     ValueText + "," + std::to_string(NbFrames) + "," + FixedNumber(FirstValue, 0) +
                     "," + FixedNumber(Total, 0) + "," + FixedNumber(StampTime, 7) + "," +
                     FixedNumber(WholeSecond, 7) + "," + FixedNumber(FirstMs, 1) + "," +
                     FixedNumber(LitTime, 7) + "," + FixedNumber(Delay, 1));
  }
  // The first and last pulses are then dropped, so only the inner pulses must span three frames
  // and give delays.
  if (Pulses.size() < 3) {
    ReferenceErrorLines(Module, Led);
    return false;
  }
  Pulses.pop_back();
  Pulses.erase(Pulses.begin());
  for (const std::string& Pulse : Pulses)
    if (*IntegerParse(CutFields(Pulse)[5]) < 3) {
      ReferenceErrorLines(Module, Led);
      return false;
    }
  TArrayOfDouble Delays;
  // Delays are parsed back from their one-decimal text (10.04 becomes 10.0), so the statistics
  // work on rounded delays.
  for (const std::string& Pulse : Pulses) Delays.push_back(*DecimalParse(CutFields(Pulse)[12], ""));
  const TDelayStats St = DelayStats(Delays);
  // P right-aligns text to Width and never cuts text that is already longer.
  const auto P = [](std::string_view Text, std::size_t Width) {
    return std::string(Width > Text.size() ? Width - Text.size() : 0, ' ') + std::string(Text);
  };
  const std::string T = FixedNumber(Threshold, 0);
  Module.LedReportLine = P(std::to_string(Led), 3) + P(T, 10) + P(StartY, 10) +
                         P(FixedNumber(St.Mean, 1), 8) + P(FixedNumber(St.StdDev, 1), 8) +
                         P(FixedNumber(St.Jitter, 1), 8) + P(FixedNumber(St.Max, 1), 8) +
                         P(FixedNumber(St.Min, 1), 8);
  Module.LedCsvLine = std::to_string(Led) + "," + T + "," + StartY + "," + FixedNumber(St.Mean, 1) +
                      "," + FixedNumber(St.StdDev, 1) + "," + FixedNumber(St.Jitter, 1) + "," +
                      FixedNumber(St.Max, 1) + "," + FixedNumber(St.Min, 1) + "," +
                      std::to_string(St.Count);
  // A regression point is added only on success: the LED, its StartingY as a number, and the mean
  // delay.
  Module.RegLinPoints.push_back(
      {static_cast<std::uint16_t>(Led), *DecimalParse(StartY, ""), St.Mean});
  return true;
}

// The search: returns the attempt that succeeded (0 the first, 1 + g - ThrLow a retry).
std::optional<std::size_t> ReferenceAnalyseLed(const TNocturoState& State, TAqdModule& Module,
                                               int Led) {
  // Sorted puts NaN values first, so ranks count them too.
  const TArrayOfDouble Sorted = ShellSorted(LedValues(State, Module.AqdDataLines, Led));
  const auto N = static_cast<std::int64_t>(Sorted.size());
  // For N 1000, C is 40, ThrHigh is 880 and ThrLow is 836; ranks run from 836 through 880.
  const auto C = static_cast<std::int64_t>(static_cast<double>(N) * 0.04);
  const std::int64_t ThrHigh = N - 3 * C, ThrLow = N - 4 * C - 4;
  // Any LED with fewer than 25 values fails here, since C is then 0 and ThrHigh equals N.
  if (ThrLow < 0 || ThrHigh >= N) {
    ReferenceErrorLines(Module, Led);
    return std::nullopt;
  }
  // The first attempt uses the value at rank ThrLow as it stands, unscaled.
  if (ReferenceDetectPulses(State, Module, Led, Sorted[static_cast<std::size_t>(ThrLow)])) return 0;
  for (std::int64_t G = ThrLow; G <= ThrHigh; ++G)
    if (ReferenceDetectPulses(State, Module, Led,
                              Truncated(Sorted[static_cast<std::size_t>(G)] * 1.01)))
      return static_cast<std::size_t>(1 + G - ThrLow);
  // All failed: the ranks whose retry fell below their value, once more just above it.
  for (std::int64_t G = ThrLow; G <= ThrHigh; ++G) {
    const double Value = Sorted[static_cast<std::size_t>(G)];
    // Only values whose scaled, truncated retry fell below them come here, e.g. 5.5 retried at 5
    // and now tried at 6. This attempt is numbered after all the retries.
    if (Truncated(Value * 1.01) < Value &&
        ReferenceDetectPulses(State, Module, Led, std::floor(Value) + 1))
      return static_cast<std::size_t>(2 + ThrHigh - ThrLow + G - ThrLow);
  }
  return std::nullopt;
}

// Counts how each LED ended, so a test can require that each path of the search was reached.
struct TComparison {
  std::size_t FirstAttempt = 0, Retry = 0, Fallback = 0, Failed = 0;
};

// Both searches on every LED of Text must leave the same lines and points.
void CompareSearches(const std::string& Text, int Leds, TComparison& Seen) {
  TNocturoState State;
  TAqdModule Fast, Reference;
  // Both modules load the same text with the same State, so any difference comes from the searches
  // alone.
  test::LoadText(Text, State, Fast);
  test::LoadText(Text, State, Reference);
  for (int Led = 1; Led <= Leds; ++Led) {
    const bool Succeeded = AnalyseLed(State, Fast, Fast.AqdDataLines, Led);
    const auto Attempt = ReferenceAnalyseLed(State, Reference, Led);
    ASSERT_EQ(Succeeded, Attempt.has_value()) << "LED " << Led;
    EXPECT_EQ(Fast.LedReportLine, Reference.LedReportLine);
    EXPECT_EQ(Fast.LedCsvLine, Reference.LedCsvLine);
    ASSERT_EQ(Fast.RegLinPoints.size(), Reference.RegLinPoints.size());
    if (!Fast.RegLinPoints.empty()) {
      EXPECT_EQ(Fast.RegLinPoints.back().Signal, Reference.RegLinPoints.back().Signal);
      EXPECT_EQ(Fast.RegLinPoints.back().StartingY, Reference.RegLinPoints.back().StartingY);
      // The mean is compared bit for bit, so a last-bit difference or a signed zero also fails.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(Fast.RegLinPoints.back().Mean),
                std::bit_cast<std::uint64_t>(Reference.RegLinPoints.back().Mean));
    }
    // Attempts 1 through ThrHigh - ThrLow + 1 are retries; higher numbers are the pass just above
    // a value.
    const auto Retries = static_cast<std::size_t>(Fast.ThrHigh - Fast.ThrLow + 1);
    if (!Attempt) {
      ++Seen.Failed;
    } else {
      ++(*Attempt == 0 ? Seen.FirstAttempt : *Attempt <= Retries ? Seen.Retry : Seen.Fallback);
    }
  }
}

// ---- Random recordings ----

// LED values of one recording: pulses about every 25 rows, of chosen lengths, over dark noise
// with spikes; integer levels make values tie with each other and with the thresholds.
std::vector<double> RandomLed(std::mt19937& Random, std::size_t Rows) {
  // Each recording first draws its own spike rate, up to 8%, and a share of short pulses, 0 for
  // half of the recordings and up to 10% otherwise. It also draws the dark-noise width, an
  // optional negative offset, and whether values get tenths.
  std::uniform_real_distribution<double> Unit(0, 1);
  const double Spikes = Unit(Random) * 0.08;
  const double ShortPulses = Unit(Random) < 0.5 ? 0 : Unit(Random) * 0.1;
  const double Dark = std::floor(Unit(Random) * 40);
  const double Offset = Unit(Random) < 0.3 ? -std::floor(Unit(Random) * 300) : 0;
  const bool Fractional = Unit(Random) < 0.3;
  std::vector<double> Values(Rows);
  for (double& Value : Values) {
    // Dark values are whole numbers from -Dark/2 to Dark/2: Dark 10 gives -5 to 5.
    Value = std::floor(Unit(Random) * (Dark + 1)) - Dark / 2;
    if (Unit(Random) < Spikes) Value += std::floor(Unit(Random) * 400);
  }
  std::size_t Start = static_cast<std::size_t>(Unit(Random) * 25);
  while (Start < Rows) {
    // Short pulses last 1 or 2 rows and the others 3 or 4, so short ones make inner runs fail the
    // length rule.
    const std::size_t Length = Unit(Random) < ShortPulses
                                   ? 1 + static_cast<std::size_t>(Unit(Random) * 2)
                                   : 3 + static_cast<std::size_t>(Unit(Random) * 2);
    for (std::size_t Row = Start; Row < std::min(Rows, Start + Length); ++Row)
      Values[Row] += 50 + std::floor(Unit(Random) * 4) * 100;
    // The next pulse starts 23 to 27 rows later.
    Start += 23 + static_cast<std::size_t>(Unit(Random) * 5);
  }
  for (double& Value : Values) {
    Value += Offset;
    if (Fractional) Value += std::floor(Unit(Random) * 10) / 10;
  }
  return Values;
}

// A recording of Leds LEDs whose values are given, 40 ms frames from StartMs.
std::string RecordingOf(const std::vector<std::vector<double>>& Leds, std::int64_t StartMs) {
  // There are only three StartingY texts, so at most three LEDs can be given.
  const std::vector<std::string> Lines{"253.0", "276.7", "142.9"};
  std::string Text =
      test::AqdHeader({Lines.begin(), Lines.begin() + static_cast<std::ptrdiff_t>(Leds.size())});
  // The first LED sets the row count; every LED needs at least that many values.
  for (std::size_t Row = 0; Row < Leds[0].size(); ++Row) {
    Text += std::to_string(Row + 1) + "," +
            test::TangraTime(StartMs + static_cast<std::int64_t>(Row) * 40);
    // Background is always 1000 and Signal is 1000 plus the value.
    for (const auto& Values : Leds)
      Text.append(",").append(GeneralNumber(1000 + Values[Row])).append(",1000");
    Text += "\n";
  }
  return Text;
}

// Random arrays of up to 30 values and up to 8 thresholds are drawn from a small set with NaN,
// both infinities, both zeros and a repeated 1, so ties and odd comparisons come up often.
TEST(ThresholdSearchTest, MatchesEveryAttemptTriedInTurn) {
  std::mt19937 Random(5);
  const std::vector<double> Levels{kNan, -kInf, -2, -0.0, 0, 0.5, 1, 1, 2, 3, kInf};
  std::uniform_int_distribution<std::size_t> Level(0, Levels.size() - 1);
  std::size_t Successes = 0;
  for (int Case = 0; Case < 20000; ++Case) {
    TArrayOfDouble Values(std::uniform_int_distribution<std::size_t>(0, 30)(Random));
    for (double& Value : Values) Value = Levels[Level(Random)];
    std::vector<double> Thresholds(std::uniform_int_distribution<std::size_t>(0, 8)(Random));
    for (double& Threshold : Thresholds) Threshold = Levels[Level(Random)];
    const auto Expected = EveryAttempt(Values, Thresholds);
    // The single-attempt check must agree with the reference given only that threshold.
    if (!Thresholds.empty()) {
      ASSERT_EQ(AttemptSucceeds(Values, Thresholds[0]), EveryAttempt(Values, {Thresholds[0]}) == 0u)
          << ::testing::PrintToString(Values) << " " << Thresholds[0];
    }
    ASSERT_EQ(FirstSuccessfulAttempt(Values, Thresholds), Expected)
        << ::testing::PrintToString(Values) << " " << ::testing::PrintToString(Thresholds);
    Successes += Expected.has_value();
  }
  // At least 1000 of the 20000 cases must succeed, so the match is not only over failures.
  EXPECT_GT(Successes, 1000u);
}

// ValuesOfRanks must return, bit for bit, the values a full sort with NaN first puts at ranks
// First to Last.
TEST(ThresholdSearchTest, ValuesOfRanksAreThoseOfAFullSort) {
  std::mt19937 Random(23);
  std::uniform_real_distribution<double> Unit(0, 1);
  for (int Case = 0; Case < 60; ++Case) {
    // Small and large arrays (the large ones are bracketed from a sample), with ties,
    // not-a-number values, and rows in step with the sampling.
    const std::size_t Size = Case == 0       ? 65536
                             : Case % 3 == 0 ? 1 + Random() % 50
                                             : 8000 + Random() % 60000;
    // Case 0 is 65536 rows in style 2; every third case is 1 to 50 rows and the rest are 8000 to
    // 67999. The styles are uniform, integers 0 to 19, a rising spike every 64th row over small
    // repeats, and 5% NaN.
    const int Style = Case == 0 ? 2 : Case % 4;
    TArrayOfDouble Values(Size);
    for (std::size_t I = 0; I < Size; ++I) {
      Values[I] = Style == 0   ? Unit(Random)
                  : Style == 1 ? std::floor(Unit(Random) * 20)
                  : Style == 2 ? (I % 64 == 0 ? 1000.0 + static_cast<double>(I) : -1.0 * (I % 7))
                               : (Unit(Random) < 0.05 ? kNan : std::floor(Unit(Random) * 1e4));
    }
    TArrayOfDouble Sorted = Values;
    const auto Numbers =
        std::stable_partition(Sorted.begin(), Sorted.end(), [](double V) { return std::isnan(V); });
    std::sort(Numbers, Sorted.end());
    // Last lies up to Size / 8 + 1 ranks past First, clamped to the last rank.
    const std::size_t First = Random() % Size;
    const std::size_t Last = std::min(Size - 1, First + Random() % (Size / 8 + 2));
    const TArrayOfDouble Ranks = ValuesOfRanks(Values, First, Last);
    ASSERT_EQ(Ranks.size(), Last - First + 1);
    for (std::size_t Rank = First; Rank <= Last; ++Rank)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(Ranks[Rank - First]),
                std::bit_cast<std::uint64_t>(Sorted[Rank]))
          << "case " << Case << " rank " << Rank;
  }
}

// Each recording's first stamp moves by 37 ms, so pulses fall at different points relative to the
// whole seconds.
TEST(ThresholdSearchTest, RandomRecordingsLeaveTheSameLinesAsEveryAttemptInTurn) {
  std::mt19937 Random(11);
  TComparison Seen;
  for (int Recording = 0; Recording < 30; ++Recording) {
    const std::size_t Rows = std::uniform_int_distribution<std::size_t>(25, 900)(Random);
    std::vector<std::vector<double>> Leds;
    for (int Led = 0; Led < 3; ++Led) Leds.push_back(RandomLed(Random, Rows));
    SCOPED_TRACE("recording " + std::to_string(Recording));
    CompareSearches(RecordingOf(Leds, 20 * 3600000LL + Recording * 37), 3, Seen);
  }
  // The cases that matter all came up: success at once, after retries, and never.
  EXPECT_GT(Seen.FirstAttempt, 0u);
  // Retries must come up at least once, otherwise the path through them would go untested.
  EXPECT_GT(Seen.Retry, 0u);
  EXPECT_GT(Seen.Failed, 0u);
}

TEST(ThresholdSearchTest, BackgroundSubtractedRecordingsLeaveTheSameLines) {
  // Dark rows near 0 in tenths of ADU, a few brighter noise rows, pulses of three rows: retries
  // of values below 100 may truncate below them, and the last pass just above them comes up.
  std::mt19937 Random(29);
  std::uniform_real_distribution<double> Unit(0, 1);
  TComparison Seen;
  for (int Recording = 0; Recording < 40; ++Recording) {
    const std::size_t Rows = std::uniform_int_distribution<std::size_t>(300, 1200)(Random);
    std::vector<std::vector<double>> Leds;
    for (int Led = 0; Led < 3; ++Led) {
      std::vector<double> Values(Rows);
      for (double& Value : Values) {
        // Dark values are tenths from -15.0 to 15.0; about 0.4% of rows become 15.0 to 54.9.
        Value = std::floor(Unit(Random) * 301 - 150) / 10;
        if (Unit(Random) < 0.004) Value = std::floor(150 + Unit(Random) * 400) / 10;
      }
      // Pulses of value 2000 last three rows and repeat every 25 rows from a start below 25.
      for (std::size_t Start = Random() % 25; Start < Rows; Start += 25)
        for (std::size_t Row = Start; Row < std::min(Rows, Start + 3); ++Row) Values[Row] = 2000;
      Leds.push_back(std::move(Values));
    }
    SCOPED_TRACE("recording " + std::to_string(Recording));
    CompareSearches(RecordingOf(Leds, 20 * 3600000LL + Recording * 11), 3, Seen);
  }
  // Values below 100 with tenths make the pass just above a value necessary, and it must be
  // reached at least once.
  EXPECT_GT(Seen.Fallback, 0u);
  EXPECT_GT(Seen.Failed + Seen.FirstAttempt + Seen.Retry, 0u);
}

TEST(ThresholdSearchTest, GeneratedRecordingsLeaveTheSameLines) {
  TComparison Seen;
  for (const int Noise : {0, 30, 120, 400}) {
    test::TLedRecordingSpec Spec;
    // Delays are 4, 17 and 31 ms; at noise 400 the third LED is never lit, so its search fails.
    Spec.Leds = {{4}, {17}, {31, Noise != 400}};
    Spec.Frames = 1200;
    Spec.Noise = Noise;
    Spec.Seed = static_cast<unsigned>(Noise) + 3;
    SCOPED_TRACE("noise " + std::to_string(Noise));
    CompareSearches(test::LedRecording(Spec), 3, Seen);
  }
  EXPECT_GT(Seen.FirstAttempt, 0u);
  EXPECT_GT(Seen.Failed, 0u);
}

TEST(ThresholdSearchTest, SpecialValuesLeaveTheSameLines) {
  // "nan" and "inf" fields are numbers to DecimalParse: not-a-number is never lit, infinity
  // always is, and a pulse holding it has no finite delay.
  std::mt19937 Random(17);
  TComparison Seen;
  for (int Recording = 0; Recording < 6; ++Recording) {
    std::vector<std::vector<double>> Leds;
    for (int Led = 0; Led < 3; ++Led) {
      Leds.push_back(RandomLed(Random, 600));
      // LED l gets 3l + Recording special values, cycling infinity, NaN and minus infinity at
      // random rows, where later ones may overwrite earlier ones.
      for (int Special = 0; Special < 3 * Led + Recording; ++Special)
        Leds.back()[Random() % 600] = Special % 3 == 0 ? kInf : Special % 3 == 1 ? kNan : -kInf;
    }
    // All six recordings start at 20:00:00.000.
    CompareSearches(RecordingOf(Leds, 20 * 3600000LL), 3, Seen);
  }
}

}  // namespace
}  // namespace nocturo
