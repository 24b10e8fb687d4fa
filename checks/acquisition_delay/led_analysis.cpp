// One LED of the recording: its brightness per frame, the searched threshold, the pulses and
// their delays.
//
// A pulse's first frame is lit only for the part of its exposure after the pulse started, so its
// share of the pulse's light, times the 100 ms of the pulse, is that part in milliseconds. The
// pulse started at the whole second in which the frame's stamp plus 20 ms lies; the delay is how
// far the stamp plus 20 ms lies after the end of that first frame's light.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "checks/acquisition_delay/threshold_search.h"
#include "common/nocturo_error.h"
#include "common/number_forms.h"
#include "common/parsers.h"
#include "common/time_utils.h"

namespace nocturo {

namespace {

constexpr std::size_t kNbFramesField = 5;
constexpr std::size_t kDelayField = 12;

std::size_t SignalField(int Led) {
  return 2 * static_cast<std::size_t>(Led);
}

// Not-a-number values first, since no threshold ever finds them above it; returns where the
// numbers start.
TArrayOfDouble::iterator NotANumberFirst(TArrayOfDouble& Values) {
  return std::partition(Values.begin(), Values.end(),
                        [](double Value) { return std::isnan(Value); });
}

// A run of rows above the threshold.
struct TPulse {
  std::size_t Start = 0;  // index of its first row
  std::size_t NbFrames = 0;
  double FirstValue = 0;
  double Total = 0;
};

// The pulses of one attempt; the last row ends a pulse but never counts in one.
std::vector<TPulse> CutPulses(const TArrayOfDouble& Values, double Threshold) {
  std::vector<TPulse> Pulses;
  if (Values.empty()) return Pulses;
  const std::size_t N = Values.size() - 1;
  std::size_t I = 0;
  while (I < N) {
    if (!(Values[I] > Threshold)) {
      ++I;
      continue;
    }
    TPulse Pulse{I, 0, Values[I], 0};
    while (Values[I] > Threshold && I < N) {
      Pulse.Total += Values[I];
      ++I;
      ++Pulse.NbFrames;
    }
    // The row that ended the pulse is looked at again as a possible start.
    Pulses.push_back(Pulse);
  }
  return Pulses;
}

// What a pulse's first row tells of the time the pulse began.
struct TPulseTiming {
  double Seconds = 0;  // time of day of the first frame's stamp; -1 when unreadable
  double FirstMs = 0;  // milliseconds of light in the first frame
  double StampTime = 0;
  double WholeSecond = 0;
  double LitTime = 0;  // end of the first frame's light
  double Delay = 0;    // milliseconds
};

TPulseTiming Timing(const TPulse& Pulse, double Seconds) {
  TPulseTiming T;
  T.FirstMs = Pulse.FirstValue / Pulse.Total * 100;
  T.Seconds = Seconds;
  T.StampTime = T.Seconds + 0.02;
  // A whole number of seconds; adding zero turns the negative zero of an unreadable time into 0.
  T.WholeSecond = std::trunc(T.StampTime) + 0.0;
  T.LitTime = T.FirstMs / 1000 + T.WholeSecond;
  T.Delay = (T.StampTime - T.LitTime) * 1000;
  return T;
}

TPulseTiming Timing(const TPulse& Pulse, std::string_view Time) {
  return Timing(Pulse, TimeToSeconds(Time));
}

// The timing of a pulse of Rows: from its first row's time text, or from the exact time a
// PyMovie file gave it (-1 when unreadable, as TimeToSeconds gives).
TPulseTiming RowTiming(const TAqdModule& Module, const std::vector<std::string_view>& Rows,
                       const TPulse& Pulse) {
  if (Module.PyMovieSeconds.size() != Rows.size())
    return Timing(Pulse, FieldAt(Rows[Pulse.Start], 1));
  const double Seconds = Module.PyMovieSeconds[Pulse.Start];
  return Timing(Pulse, std::isnan(Seconds) ? -1 : Seconds);
}

std::string PulseLine(std::string_view Row, int Led, const TPulse& Pulse) {
  std::vector<std::string_view> Fields;
  CutFields(Row, Fields);
  const std::string_view Time = FieldOrEmpty(Fields, 1);
  const TPulseTiming T = Timing(Pulse, Time);
  std::string Line;
  for (const std::string_view Text :
       {FieldOrEmpty(Fields, 0), Time, FieldOrEmpty(Fields, SignalField(Led)),
        FieldOrEmpty(Fields, SignalField(Led) + 1)})
    Line.append(Text).append(",");
  for (const std::string& Text :
       {GeneralNumber(Pulse.FirstValue), DecimalText(Pulse.NbFrames),
        FixedNumber(Pulse.FirstValue, 0), FixedNumber(Pulse.Total, 0), FixedNumber(T.StampTime, 7),
        FixedNumber(T.WholeSecond, 7), FixedNumber(T.FirstMs, 1), FixedNumber(T.LitTime, 7)})
    Line.append(Text).append(",");
  Line.append(FixedNumber(T.Delay, 1));
  return Line;
}

// The chart series of the LED, when the run keeps them.
TAqdLedFigure* LedFigure(TAqdModule& Module, int Led) {
  if (!Module.KeepFigure) return nullptr;
  for (TAqdLedFigure& Figure : Module.Figure.Leds)
    if (Figure.Led == Led) return &Figure;
  return nullptr;
}

// Where a pulse stands in the recording: seconds from its first data row, across midnight.
double SecondsIntoRecording(const TAqdFigure& Figure, double Seconds) {
  if (Seconds == -1) return std::numeric_limits<double>::quiet_NaN();
  const double Elapsed = Seconds - Figure.FirstRowSeconds;
  return Elapsed < 0 ? Elapsed + 86400 : Elapsed;
}

// The pulses of a successful attempt, and the time and delay of every kept one, for the chart.
void AddPulseFigures(TAqdModule& Module, int Led, double Threshold, const TPulse& Pulse, bool Kept,
                     double Seconds, double Delay) {
  TAqdLedFigure* const Figure = LedFigure(Module, Led);
  if (!Figure || Pulse.Start + Pulse.NbFrames > Figure->Frames.size()) return;
  Figure->Threshold = Threshold;
  Figure->Pulses.push_back(
      {Figure->Frames[Pulse.Start], Figure->Frames[Pulse.Start + Pulse.NbFrames - 1], Kept});
  if (!Kept) return;
  Figure->PulseTimes.push_back(SecondsIntoRecording(Module.Figure, Seconds));
  Figure->PulseDelaysMs.push_back(Delay);
}

void SetErrorLines(TAqdModule& Module, int Led) {
  const std::string LedText = DecimalText(static_cast<std::size_t>(Led));
  Module.LedReportLine = Pad(LedText, 3) + "    " + std::string(kThresholdTooLowText);
  Module.LedCsvLine = LedText + "," + std::string(kThresholdTooLowText);
  TAqdLedSummary Failed;
  Failed.Led = Led;
  Failed.Error = kThresholdTooLowText;
  if (TAqdLedFigure* const Figure = LedFigure(Module, Led)) {
    Figure->Error = kThresholdTooLowText;
  }
  if (Module.KeepSummary) Module.Summary.PerLed.push_back(std::move(Failed));
}

// One attempt whose pulses are cut from Values; the texts of the pulses' first rows and their
// times are read here only.
bool RunAttempt(const TNocturoState& State, TAqdModule& Module,
                const std::vector<std::string_view>& Rows, const TArrayOfDouble& Values, int Led,
                double Threshold, const std::string& StartY) {
  const std::vector<TPulse> Pulses = CutPulses(Values, Threshold);
  // The first and the last pulse are cut by the ends of the recording. Without a pulse between
  // them there is nothing to measure: the attempt fails.
  const auto Inner = [&Pulses](std::size_t I) { return I > 0 && I + 1 < Pulses.size(); };
  bool LongEnough = Pulses.size() >= 3;
  for (std::size_t I = 1; LongEnough && I + 1 < Pulses.size(); ++I)
    LongEnough = Pulses[I].NbFrames >= kMinPulseFrames;
  if (!LongEnough) {
    SetErrorLines(Module, Led);
    return false;
  }

  // Every pulse's time is read, the dropped ones too; only the inner ones give delays. The pulse
  // lines themselves are never shown, so only the delay is written out, and read back.
  TArrayOfDouble Delays;
  Delays.reserve(Pulses.size() - 2);
  for (std::size_t I = 0; I < Pulses.size(); ++I) {
    const TPulseTiming T = RowTiming(Module, Rows, Pulses[I]);
    if (Inner(I)) Delays.push_back(DelayAsWritten(T.Delay, State.ThousandSeparator));
    if (Module.KeepFigure)
      AddPulseFigures(Module, Led, Threshold, Pulses[I], Inner(I), T.Seconds,
                      Inner(I) ? Delays.back() : 0);
  }

  const TDelayStats Stats = DelayStats(Delays);
  if (TAqdLedFigure* const Figure = LedFigure(Module, Led)) Figure->DelayStdDevMs = Stats.StdDev;
  const std::string LedText = DecimalText(static_cast<std::size_t>(Led));
  const std::string ThresholdText = FixedNumber(Threshold, 0);
  const std::string Mean = FixedNumber(Stats.Mean, 1);
  const std::string StdDev = FixedNumber(Stats.StdDev, 1);
  const std::string Jitter = FixedNumber(Stats.Jitter, 1);
  const std::string Max = FixedNumber(Stats.Max, 1);
  const std::string Min = FixedNumber(Stats.Min, 1);
  Module.LedReportLine = Pad(LedText, 3) + Pad(ThresholdText, 10) + Pad(StartY, 10) + Pad(Mean, 8) +
                         Pad(StdDev, 8) + Pad(Jitter, 8) + Pad(Max, 8) + Pad(Min, 8);
  Module.LedCsvLine = LedText + "," + ThresholdText + "," + StartY + "," + Mean + "," + StdDev +
                      "," + Jitter + "," + Max + "," + Min + "," + DecimalText(Stats.Count);

  // A PyMovie LED without an image line reaches here only in a run with one LED: no regression.
  const bool NoImageLine = !Module.PyMovieImageLines.empty() && StartY == kNoPyMovieImageLine;
  const auto StartingY = NoImageLine
                             ? std::optional<double>(std::numeric_limits<double>::quiet_NaN())
                             : DecimalParse(StartY, State.ThousandSeparator);
  if (!StartingY)
    throw TNocturoError("The StartingY of LED " + LedText + " (\"" + StartY +
                        "\", in the object lines of the header) is not a number.");
  Module.RegLinPoints.push_back({static_cast<std::uint16_t>(Led), *StartingY, Stats.Mean});
  if (Module.KeepSummary)
    Module.Summary.PerLed.push_back({Led,
                                     Threshold,
                                     *StartingY,
                                     Stats.Count,
                                     Stats.Mean,
                                     Stats.StdDev,
                                     Stats.Jitter,
                                     Stats.Max,
                                     Stats.Min,
                                     {}});
  return true;
}

}  // namespace

double DelayAsWrittenByText(double Delay, std::string_view ThousandSeparator) {
  const std::string Text = FixedNumber(Delay, 1);
  const auto Value = DecimalParse(Text, ThousandSeparator);
  if (!Value) throw TNocturoError("The delay \"" + Text + "\" of a pulse is not a number.");
  return *Value;
}

double DelayAsWritten(double Delay, std::string_view ThousandSeparator) {
  // Away from a half tenth, rounding the value is rounding its shortest decimal form (the two
  // lie within about an ulp of each other), as FixedNumber does; the text it writes, a whole
  // number of tenths, is read back as that number divided by ten, with the delay's sign. Only a
  // separator that can stand in such a text makes DecimalParse refuse it.
  const double Tenths = Delay * 10;
  if (std::fabs(Tenths) < 1e9 && TPlainNumberReader::ReadsPlainNumbers(ThousandSeparator) &&
      std::fabs(std::fabs(Tenths - std::trunc(Tenths)) - 0.5) > 1e-6)
    return std::copysign(std::fabs(std::round(Tenths)) / 10, Delay);
  return DelayAsWrittenByText(Delay, ThousandSeparator);
}

TArrayOfDouble LedDifferences(const TNocturoState& State, const std::vector<std::string_view>& Rows,
                              int Led) {
  TArrayOfDouble Values = LedValues(State, Rows, Led);
  std::sort(NotANumberFirst(Values), Values.end());
  return Values;
}

namespace {
// A retry's threshold: the value x 1.01, truncated to a whole number, never a negative zero.
double RetryThreshold(double Value) { return std::trunc(Value * 1.01) + 0.0; }
}  // namespace

std::vector<double> AttemptThresholds(const TArrayOfDouble& Ranked, std::int64_t FirstRank,
                                      std::int64_t ThrLow, std::int64_t ThrHigh) {
  const auto Inside = [&](std::int64_t Rank) {
    return Rank >= FirstRank && Rank - FirstRank < static_cast<std::int64_t>(Ranked.size());
  };
  const auto ValueOf = [&](std::int64_t Rank) {
    return Ranked[static_cast<std::size_t>(Rank - FirstRank)];
  };
  std::vector<double> Thresholds;
  if (Inside(ThrLow)) Thresholds.push_back(ValueOf(ThrLow));
  for (std::int64_t Rank = ThrLow; Rank <= ThrHigh; ++Rank)
    if (Inside(Rank)) Thresholds.push_back(RetryThreshold(ValueOf(Rank)));
  return Thresholds;
}

std::vector<double> FallbackThresholds(const TArrayOfDouble& Ranked, std::int64_t FirstRank,
                                       std::int64_t ThrLow, std::int64_t ThrHigh) {
  std::vector<double> Thresholds;
  for (std::int64_t Rank = std::max(ThrLow, FirstRank);
       Rank <= ThrHigh && Rank - FirstRank < static_cast<std::int64_t>(Ranked.size()); ++Rank) {
    const double Value = Ranked[static_cast<std::size_t>(Rank - FirstRank)];
    if (RetryThreshold(Value) < Value) Thresholds.push_back(std::floor(Value) + 1);
  }
  return Thresholds;
}

bool AnalyseLed(const TNocturoState& State, TAqdModule& Module,
                const std::vector<std::string_view>& Rows, int Led) {
  return AnalyseLed(State, Module, Rows, Led, TLedColumn{LedValues(State, Rows, Led), {}});
}

bool AnalyseLed(const TNocturoState& State, TAqdModule& Module,
                const std::vector<std::string_view>& Rows, int Led, TLedColumn Column) {
  if (!Column.Error.empty()) throw TNocturoError(Column.Error);
  const TArrayOfDouble& Values = Column.Values;

  // About one pulse a second, 25 frames of 40 ms: c pulses of 3 to 4 lit frames each in n rows.
  // The thresholds are taken among the values that rank from 4c + 4 to 3c from the top.
  const auto N = static_cast<std::int64_t>(Rows.size());
  const auto C = static_cast<std::int64_t>(static_cast<double>(N) * 0.04);
  Module.ThrHigh = N - 3 * C;
  Module.ThrLow = N - 4 * C - 4;
  const std::string StartY = ReadStartingY(State, Module, Led);

  // Only the ranks from ThrLow to ThrHigh give thresholds: those inside the recording are found.
  Module.SortedDiffsFrom = std::max<std::int64_t>(Module.ThrLow, 0);
  const std::int64_t LastRank = std::min(Module.ThrHigh, N - 1);
  Module.SortedDiffs.clear();
  if (Module.SortedDiffsFrom <= LastRank)
    Module.SortedDiffs = ValuesOfRanks(Values, static_cast<std::size_t>(Module.SortedDiffsFrom),
                                       static_cast<std::size_t>(LastRank));
  const std::vector<double> Thresholds =
      AttemptThresholds(Module.SortedDiffs, Module.SortedDiffsFrom, Module.ThrLow, Module.ThrHigh);

  // Most recordings succeed at the first attempt: one pass tells, before the sweep over all.
  if (!Thresholds.empty() && AttemptSucceeds(Values, Thresholds[0])) {
    if (!RunAttempt(State, Module, Rows, Values, Led, Thresholds[0], StartY))
      throw std::logic_error("the first attempt's test and the attempt disagree");
    return true;
  }
  const std::vector<double>* Tried = &Thresholds;
  auto Success = FirstSuccessfulAttempt(Values, Thresholds);
  std::vector<double> Fallback;
  if (!Success) {
    Fallback =
        FallbackThresholds(Module.SortedDiffs, Module.SortedDiffsFrom, Module.ThrLow, Module.ThrHigh);
    Tried = &Fallback;
    Success = FirstSuccessfulAttempt(Values, Fallback);
  }
  if (!Success) {
    SetErrorLines(Module, Led);
    return false;
  }
  if (!RunAttempt(State, Module, Rows, Values, Led, (*Tried)[*Success], StartY))
    throw std::logic_error("the threshold search and the attempt disagree");
  return true;
}

bool DetectPulses(const TNocturoState& State, TAqdModule& Module, int Led, double Threshold) {
  const std::string StartY = ReadStartingY(State, Module, Led);
  const TArrayOfDouble Values = LedValues(State, Module.AqdDataLines, Led);
  return RunAttempt(State, Module, Module.AqdDataLines, Values, Led, Threshold, StartY);
}

std::vector<std::string> FindPulses(const std::vector<std::string_view>& Rows,
                                    const TArrayOfDouble& Values, int Led, double Threshold) {
  std::vector<std::string> Lines;
  for (const TPulse& Pulse : CutPulses(Values, Threshold))
    Lines.push_back(PulseLine(Rows[Pulse.Start], Led, Pulse));
  return Lines;
}

std::string ReadStartingY(const TNocturoState& State, const TAqdModule& Module, int Led) {
  if (const auto Index = static_cast<std::size_t>(Led - 1); Index < Module.PyMovieImageLines.size())
    return Module.PyMovieImageLines[Index];
  const std::size_t Index = std::size_t{State.ObjectLine} + static_cast<std::size_t>(Led);
  const std::string_view Line = Index < Module.AqdLines.size() ? Module.AqdLines[Index] : "";
  const std::vector<std::string_view> Fields = CutFields(Line);
  // A '.' in the aperture means the numbers use a decimal point; otherwise every number was cut
  // in two at its decimal comma, and StartingY is put together again. Its two halves are the
  // fields before the last one ("..., StartingY, Fixed"): counting from the front would depend
  // on how many decimal numbers come before it, which differs between objects and exports.
  if (FieldOrEmpty(Fields, 2).find('.') != std::string_view::npos)
    return std::string(FieldOrEmpty(Fields, 7));
  const std::size_t Whole = Fields.size() >= 3 ? Fields.size() - 3 : Fields.size();
  return std::string(FieldOrEmpty(Fields, Whole)) + "." +
         std::string(FieldOrEmpty(Fields, Whole + 1));
}

bool PulsesLongEnough(const std::vector<std::string>& Pulses) {
  bool LongEnough = true;
  for (const std::string& Pulse : Pulses) {
    const auto NbFrames = IntegerParse(FieldAt(Pulse, kNbFramesField));
    if (!NbFrames || *NbFrames < static_cast<std::int32_t>(kMinPulseFrames)) LongEnough = false;
  }
  return LongEnough;
}

TArrayOfDouble PulseDelays(const std::vector<std::string>& Pulses,
                           std::string_view ThousandSeparator) {
  TArrayOfDouble Delays;
  Delays.reserve(Pulses.size());
  for (const std::string& Pulse : Pulses) {
    const std::string_view Text = FieldAt(Pulse, kDelayField);
    const auto Delay = DecimalParse(Text, ThousandSeparator);
    if (!Delay)
      throw TNocturoError("The delay \"" + std::string(Text) + "\" of a pulse is not a number.");
    Delays.push_back(*Delay);
  }
  return Delays;
}

TDelayStats DelayStats(const TArrayOfDouble& Delays) {
  TDelayStats Stats;
  Stats.Count = Delays.size();
  Stats.Mean = MeanOf(Delays);
  Stats.StdDev = SampleStdDevOf(Delays, Stats.Mean);
  Stats.Jitter = 3 * Stats.StdDev;
  Stats.Max = MaxOf(Delays);
  Stats.Min = MinOf(Delays);
  return Stats;
}

}  // namespace nocturo
