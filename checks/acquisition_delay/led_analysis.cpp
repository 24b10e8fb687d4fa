// One LED of the recording: its brightness per frame, the searched threshold, the pulses and
// their delays.
//
// A pulse's first frame is lit only for the part of its exposure after the pulse started, so its
// share of the pulse's light, times the 100 ms of the pulse, is that part in milliseconds. The
// pulse started at the whole second in which the frame's stamp plus 20 ms lies; the delay is how
// far the stamp plus 20 ms lies after the end of that first frame's light.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "acquisition_delay.h"
#include "nocturo_error.h"
#include "number_forms.h"
#include "parsers.h"
#include "threshold_search.h"
#include "time_utils.h"

namespace nocturo {

namespace {

constexpr std::size_t kNbFramesField = 5;
constexpr std::size_t kDelayField = 12;

std::string Decimal(std::size_t Value) {
  return std::to_string(Value);
}

std::size_t SignalField(int Led) {
  return 2 * static_cast<std::size_t>(Led);
}

std::string FileLineText(std::size_t FileLine) {
  return "Line " + Decimal(FileLine + 1) + " of the CSV file";
}

[[noreturn]] void ThrowTooFewFields(std::size_t FileLine, std::size_t Signal,
                                    std::size_t Background) {
  throw TNocturoError(FileLineText(FileLine) +
                      " has too few fields: the values are read in fields " + Decimal(Signal) +
                      " and " + Decimal(Background) + ".");
}

double ParseField(std::string_view Text, std::size_t Field, std::string_view ThousandSeparator,
                  std::size_t FileLine) {
  if (const auto Value = DecimalParse(Text, ThousandSeparator)) return *Value;
  throw TNocturoError(FileLineText(FileLine) + ": field " + Decimal(Field) + " (\"" +
                      std::string(Text) + "\") is not a number.");
}

// Fields Signal and Signal + 1 of Row, without cutting the rest; false when the row is shorter.
bool TwoFieldsAt(std::string_view Row, std::size_t Signal, std::string_view& SignalText,
                 std::string_view& BackgroundText) {
  const char* Begin = Row.data();
  const char* const End = Begin + Row.size();
  const auto NextComma = [End](const char* From) {
    return static_cast<const char*>(std::memchr(From, ',', static_cast<std::size_t>(End - From)));
  };
  for (std::size_t Field = 0; Field < Signal; ++Field) {
    const char* Comma = NextComma(Begin);
    if (!Comma) return false;
    Begin = Comma + 1;
  }
  const char* Comma = NextComma(Begin);
  if (!Comma) return false;
  SignalText = std::string_view(Begin, static_cast<std::size_t>(Comma - Begin));
  Begin = Comma + 1;
  Comma = NextComma(Begin);
  BackgroundText = std::string_view(Begin, static_cast<std::size_t>((Comma ? Comma : End) - Begin));
  return true;
}

// Ascending; not-a-number values first, since no threshold ever finds them above it.
void SortAscending(TArrayOfDouble& Values) {
  const auto Numbers =
      std::partition(Values.begin(), Values.end(), [](double Value) { return std::isnan(Value); });
  std::sort(Numbers, Values.end());
}

std::string PulseLine(std::string_view Row, int Led, double FirstValue, std::size_t NbFrames,
                      double Total) {
  std::vector<std::string_view> Fields;
  CutFields(Row, Fields);
  const std::string_view Time = FieldOrEmpty(Fields, 1);
  const double FirstMs = FirstValue / Total * 100;
  const double StampTime = TimeToSeconds(Time) + 0.02;
  // A whole number of seconds; adding zero turns the negative zero of an unreadable time into 0.
  const double WholeSecond = std::trunc(StampTime) + 0.0;
  const double LitTime = FirstMs / 1000 + WholeSecond;
  const double Delay = (StampTime - LitTime) * 1000;

  std::string Line;
  Line.reserve(128);
  for (const std::string_view Text :
       {FieldOrEmpty(Fields, 0), Time, FieldOrEmpty(Fields, SignalField(Led)),
        FieldOrEmpty(Fields, SignalField(Led) + 1)})
    Line.append(Text).append(",");
  for (const std::string& Text :
       {GeneralNumber(FirstValue), Decimal(NbFrames), FixedNumber(FirstValue, 0),
        FixedNumber(Total, 0), FixedNumber(StampTime, 7), FixedNumber(WholeSecond, 7),
        FixedNumber(FirstMs, 1), FixedNumber(LitTime, 7)})
    Line.append(Text).append(",");
  Line.append(FixedNumber(Delay, 1));
  return Line;
}

void SetErrorLines(TAqdModule& Module, int Led) {
  const std::string LedText = Decimal(static_cast<std::size_t>(Led));
  Module.LedReportLine = Pad(LedText, 3) + "    " + std::string(kThresholdTooLowText);
  Module.LedCsvLine = LedText + "," + std::string(kThresholdTooLowText);
}

// One attempt whose pulses are cut from Values; the texts of the pulses' first rows and their
// times are read here only.
bool RunAttempt(const TNocturoState& State, TAqdModule& Module,
                const std::vector<std::string_view>& Rows, const TArrayOfDouble& Values, int Led,
                double Threshold, const std::string& StartY) {
  std::vector<std::string> Pulses = FindPulses(Rows, Values, Led, Threshold);
  // The first and the last pulse are cut by the ends of the recording. Without a pulse between
  // them there is nothing to measure: the attempt fails.
  if (Pulses.size() < 3) {
    SetErrorLines(Module, Led);
    return false;
  }
  Pulses.pop_back();
  Pulses.erase(Pulses.begin());
  if (!PulsesLongEnough(Pulses)) {
    SetErrorLines(Module, Led);
    return false;
  }

  const TDelayStats Stats = DelayStats(PulseDelays(Pulses, State.ThousandSeparator));
  const std::string LedText = Decimal(static_cast<std::size_t>(Led));
  const std::string ThresholdText = FixedNumber(Threshold, 0);
  const std::string Mean = FixedNumber(Stats.Mean, 1);
  const std::string StdDev = FixedNumber(Stats.StdDev, 1);
  const std::string Jitter = FixedNumber(Stats.Jitter, 1);
  const std::string Max = FixedNumber(Stats.Max, 1);
  const std::string Min = FixedNumber(Stats.Min, 1);
  Module.LedReportLine = Pad(LedText, 3) + Pad(ThresholdText, 10) + Pad(StartY, 10) + Pad(Mean, 8) +
                         Pad(StdDev, 8) + Pad(Jitter, 8) + Pad(Max, 8) + Pad(Min, 8);
  Module.LedCsvLine = LedText + "," + ThresholdText + "," + StartY + "," + Mean + "," + StdDev +
                      "," + Jitter + "," + Max + "," + Min + "," + Decimal(Stats.Count);

  const auto StartingY = DecimalParse(StartY, State.ThousandSeparator);
  if (!StartingY)
    throw TNocturoError("The StartingY of LED " + LedText + " (\"" + StartY +
                        "\", in the object lines of the header) is not a number.");
  Module.RegLinPoints.push_back({static_cast<std::uint16_t>(Led), *StartingY, Stats.Mean});
  return true;
}

}  // namespace

TLigneInfos ReadLigneInfos(std::string_view Row, std::size_t SignalField,
                           std::size_t BackgroundField, std::string_view ThousandSeparator,
                           std::size_t FileLine) {
  const std::vector<std::string_view> Fields = CutFields(Row);
  if (Fields.size() <= std::max(SignalField, BackgroundField))
    ThrowTooFewFields(FileLine, SignalField, BackgroundField);
  TLigneInfos Infos{Fields[0], Fields[1], Fields[SignalField], Fields[BackgroundField], 0};
  const double Signal = ParseField(Infos.Signal, SignalField, ThousandSeparator, FileLine);
  const double Background =
      ParseField(Infos.Background, BackgroundField, ThousandSeparator, FileLine);
  Infos.Value = Signal - Background;
  return Infos;
}

TArrayOfDouble LedValues(const TNocturoState& State, const std::vector<std::string_view>& Rows,
                         int Led) {
  const std::size_t Signal = SignalField(Led);
  const std::size_t FirstDataLine = std::size_t{State.FrameNoLine} + 1;
  TArrayOfDouble Values(Rows.size());
  for (std::size_t I = 0; I < Rows.size(); ++I) {
    std::string_view SignalText, BackgroundText;
    if (!TwoFieldsAt(Rows[I], Signal, SignalText, BackgroundText))
      ThrowTooFewFields(FirstDataLine + I, Signal, Signal + 1);
    const double SignalValue =
        ParseField(SignalText, Signal, State.ThousandSeparator, FirstDataLine + I);
    const double BackgroundValue =
        ParseField(BackgroundText, Signal + 1, State.ThousandSeparator, FirstDataLine + I);
    Values[I] = SignalValue - BackgroundValue;
  }
  return Values;
}

TArrayOfDouble LedDifferences(const TNocturoState& State, const std::vector<std::string_view>& Rows,
                              int Led) {
  TArrayOfDouble Values = LedValues(State, Rows, Led);
  SortAscending(Values);
  return Values;
}

std::vector<double> AttemptThresholds(const TArrayOfDouble& SortedDiffs, std::int64_t ThrLow,
                                      std::int64_t ThrHigh) {
  const auto Count = static_cast<std::int64_t>(SortedDiffs.size());
  const auto Inside = [Count](std::int64_t Index) { return Index >= 0 && Index < Count; };
  std::vector<double> Thresholds;
  if (Inside(ThrLow)) Thresholds.push_back(SortedDiffs[static_cast<std::size_t>(ThrLow)]);
  for (std::int64_t Index = ThrLow; Index <= ThrHigh; ++Index)
    if (Inside(Index))  // a whole number, never a negative zero
      Thresholds.push_back(std::trunc(SortedDiffs[static_cast<std::size_t>(Index)] * 1.01) + 0.0);
  return Thresholds;
}

bool AnalyseLed(const TNocturoState& State, TAqdModule& Module,
                const std::vector<std::string_view>& Rows, int Led) {
  const TArrayOfDouble Values = LedValues(State, Rows, Led);
  Module.SortedDiffs = Values;
  SortAscending(Module.SortedDiffs);

  // About one pulse a second, 25 frames of 40 ms: c pulses of 3 to 4 lit frames each in n rows.
  // The thresholds are taken among the values that rank from 4c + 4 to 3c from the top.
  const auto N = static_cast<std::int64_t>(Rows.size());
  const auto C = static_cast<std::int64_t>(static_cast<double>(N) * 0.04);
  Module.ThrHigh = N - 3 * C;
  Module.ThrLow = N - 4 * C - 4;
  const std::vector<double> Thresholds =
      AttemptThresholds(Module.SortedDiffs, Module.ThrLow, Module.ThrHigh);

  const std::string StartY = ReadStartingY(State, Module, Led);
  const auto Success = FirstSuccessfulAttempt(Values, Thresholds);
  if (!Success) {
    SetErrorLines(Module, Led);
    return false;
  }
  if (!RunAttempt(State, Module, Rows, Values, Led, Thresholds[*Success], StartY))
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
  std::vector<std::string> Pulses;
  if (Values.empty()) return Pulses;
  // The last row ends a pulse but never counts in one.
  const std::size_t N = Values.size() - 1;
  std::size_t I = 0;
  while (I < N) {
    if (!(Values[I] > Threshold)) {
      ++I;
      continue;
    }
    const std::size_t Start = I;
    std::size_t NbFrames = 0;
    double Total = 0;
    while (Values[I] > Threshold && I < N) {
      Total += Values[I];
      ++I;
      ++NbFrames;
    }
    // The row that ended the pulse is looked at again as a possible start.
    Pulses.push_back(PulseLine(Rows[Start], Led, Values[Start], NbFrames, Total));
  }
  return Pulses;
}

std::string ReadStartingY(const TNocturoState& State, const TAqdModule& Module, int Led) {
  const std::size_t Index = std::size_t{State.ObjectLine} + static_cast<std::size_t>(Led);
  const std::string_view Line = Index < Module.AqdLines.size() ? Module.AqdLines[Index] : "";
  const std::vector<std::string_view> Fields = CutFields(Line);
  // A '.' in the aperture means the numbers use a decimal point; otherwise every number was cut
  // in two at its decimal comma, and StartingY is put together again.
  if (FieldOrEmpty(Fields, 2).find('.') != std::string_view::npos)
    return std::string(FieldOrEmpty(Fields, 7));
  const std::size_t Whole = Led == 1 ? 10 : 9;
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
