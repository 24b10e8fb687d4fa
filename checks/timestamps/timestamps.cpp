#include "timestamps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "nocturo_error.h"
#include "number_forms.h"
#include "paths.h"
#include "results_writer.h"
#include "time_utils.h"

namespace nocturo {

namespace {

// A deviation beyond this many milliseconds is jitter; a fixed rule, not a setting.
constexpr double kJitterBorderMs = 5;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kColumnHeader =
    "FrameNo, Time (UT), Time (s), \xCE\x94Time (ms), Deviation (ms),Anomalie";
constexpr std::string_view kSavedLine = "Results saved in file:";
constexpr std::string_view kNotSavedLine = "Results NOT saved, file error:";

template <typename TInteger>
std::string DecimalText(TInteger Value) {
  char Buffer[24];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, Result.ptr);
}

// Fields 0 and 1 of a data row: the frame text and the time text, empty when missing.
struct TRowFields {
  std::string_view Frame;
  std::string_view Time;
};

TRowFields RowFieldsOf(std::string_view Row) {
  const std::size_t First = Row.find(',');
  if (First == std::string_view::npos) return {Row, {}};
  const std::string_view Rest = Row.substr(First + 1);
  return {Row.substr(0, First), Rest.substr(0, Rest.find(','))};
}

std::string_view LabelText(TCtsLabel Label) {
  switch (Label) {
    case TCtsLabel::Jitter:
      return "Jitter";
    case TCtsLabel::Dropped:
      return "Dropped";
    case TCtsLabel::None:
      break;
  }
  return {};
}

int DigitAt(std::string_view Text, std::size_t At) {
  const char C = Text[At];
  return C >= '0' && C <= '9' ? C - '0' : -1;
}

// Two digits at At, or -1.
int TwoDigitsAt(std::string_view Text, std::size_t At) {
  const int High = DigitAt(Text, At);
  const int Low = DigitAt(Text, At + 1);
  return High < 0 || Low < 0 ? -1 : High * 10 + Low;
}

// Seconds of a time text, exactly as TimeToSeconds gives them (-1 when unreadable). Tangra's own
// form "[HH:mm:ss.fff]" is read here directly, with the same operations in the same order, since
// the check meets one per row; every other text goes to TimeToSeconds.
double CtsSeconds(std::string_view Text) {
  if (Text.size() == 14 && Text[0] == '[' && Text[3] == ':' && Text[6] == ':' && Text[9] == '.' &&
      Text[13] == ']') {
    const int Hours = TwoDigitsAt(Text, 1);
    const int Minutes = TwoDigitsAt(Text, 4);
    const int Seconds = TwoDigitsAt(Text, 7);
    const int Tenths = DigitAt(Text, 10);
    const int Rest = TwoDigitsAt(Text, 11);
    if (Hours >= 0 && Hours <= 23 && Minutes >= 0 && Minutes <= 59 && Seconds >= 0 &&
        Seconds <= 59 && Tenths >= 0 && Rest >= 0) {
      const double N = static_cast<double>(Hours * 3600000 + Minutes * 60000 + Seconds * 1000 +
                                           Tenths * 100 + Rest);
      const double DayFraction = N / 86400000.0;
      const double DayCount = 2.0 + DayFraction;
      const double Fraction = DayCount - 2.0;
      const double JulianDate = 2415020.5 + Fraction;
      double Result = JulianDate - 2415020.5;
      Result *= 24.0;
      Result *= 60.0;
      Result *= 60.0;
      return Result;
    }
  }
  return TimeToSeconds(Text);
}

// Names the line of a time out of range.
TNocturoError LineError(std::size_t LineIndex, const TNocturoError& Error) {
  return TNocturoError("Line " + DecimalText(LineIndex + 1) + " of the CSV file: " + Error.what());
}

double RowSeconds(std::string_view TimeText, std::size_t LineIndex) {
  try {
    return CtsSeconds(TimeText);
  } catch (const TNocturoError& Error) {
    throw LineError(LineIndex, Error);
  }
}

template <typename TInteger>
void AppendDecimal(std::string& Text, TInteger Value) {
  char Buffer[24];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Text.append(Buffer, Result.ptr);
}

// Every readable time lies within 21 microseconds of a whole millisecond (the Julian date rounds
// it to 2^-31 of a day), and every interval within 0.041 ms of a whole one. So the shortest
// decimal form of such a value, rounded as FixedNumber rounds it, is that whole number: it is
// written from the integer, which is much cheaper than the general form. Anything farther from a
// whole number goes to FixedNumber.
void AppendSecondsText(std::string& Text, double Seconds) {
  const double Milliseconds = Seconds * 1000;
  if (Seconds >= 0 && Seconds < 1e9) {
    const long long Whole = std::llround(Milliseconds);
    if (std::fabs(Milliseconds - static_cast<double>(Whole)) < 0.03) {
      AppendDecimal(Text, Whole / 1000);
      char Fraction[6] = {'.', '0', '0', '0', '0', '\0'};
      const auto Thousandths = static_cast<int>(Whole % 1000);
      Fraction[1] = static_cast<char>('0' + Thousandths / 100);
      Fraction[2] = static_cast<char>('0' + Thousandths / 10 % 10);
      Fraction[3] = static_cast<char>('0' + Thousandths % 10);
      Text.append(Fraction, 5);
      return;
    }
  }
  Text.append(FixedNumber(Seconds, 4));
}

// Milliseconds with one decimal, as FixedNumber writes them.
void AppendTenthsText(std::string& Text, double Milliseconds) {
  if (std::fabs(Milliseconds) < 1e15) {
    const long long Whole = std::llround(Milliseconds);
    if (std::fabs(Milliseconds - static_cast<double>(Whole)) < 0.045) {
      if (std::signbit(Milliseconds)) Text += '-';
      AppendDecimal(Text, Whole < 0 ? -Whole : Whole);
      Text.append(".0");
      return;
    }
  }
  Text.append(FixedNumber(Milliseconds, 1));
}

// The row that starts the series: frame, time and seconds only.
void AppendSeriesStart(std::string& Text, const TRowFields& Fields, double Seconds) {
  Text.append(Fields.Frame).append(",").append(Fields.Time).append(",");
  AppendSecondsText(Text, Seconds);
}

void AppendUnreadableRow(std::string& Text, const TRowFields& Fields, std::string_view Note) {
  Text.append(Fields.Frame).append(",").append(Fields.Time).append(",,,,").append(Note);
}

// Ends the row begun at Start in CtsRowTexts and returns its text.
std::string_view EndRow(TCtsRun& Run, std::size_t Start) {
  const std::size_t Size = Run.CtsRowTexts.size() - Start;
  Run.CtsRowTexts.append(kCrLf);
  return std::string_view(Run.CtsRowTexts).substr(Start, Size);
}

// Statistics of the intervals and their texts, shared by the results file, its name and the
// report.
struct TCtsStatistics {
  std::string MeanText;
  std::string StdDevText;
  std::string MaxText;
  std::string MinText;
  std::string JitterText;
  std::string JitterNumberText;
  std::string DroppedNumberText;
};

TCtsStatistics ComputeStatistics(const TCtsRun& Run) {
  const double DeltaMean = MeanOf(Run.CtsDeltaTimes);
  const double DeltaStdDev = SampleStdDevOf(Run.CtsDeltaTimes, DeltaMean);
  const double DeltaMax = MaxOf(Run.CtsDeltaTimes);
  const double DeltaMin = MinOf(Run.CtsDeltaTimes);
  const double Jitter3Sigma = 3 * DeltaStdDev;
  return {FixedNumber(DeltaMean, 1),
          FixedNumber(DeltaStdDev, 1),
          FixedNumber(DeltaMax, 1),
          FixedNumber(DeltaMin, 1),
          FixedNumber(Jitter3Sigma, 1),
          CtsCountText(Run.CtsJitterCount, Run.CtsStatsFrames),
          CtsCountText(Run.CtsDroppedCount, Run.CtsStatsFrames)};
}

// The whole results file, every line ended by CR LF. The row texts are taken over and the lines
// before them put in front, in the room the walk left for them.
std::string BuildResultsContent(const TNocturoState& State, TCtsRun& Run,
                                const TCtsStatistics& Stats, std::string_view VersionText,
                                std::string_view CameraName) {
  std::string Head;
  const auto Line = [&Head](std::initializer_list<std::string_view> Parts) {
    for (const std::string_view Part : Parts) Head.append(Part);
    Head.append(kCrLf);
  };
  Line({"Nocturo v", VersionText, " / Check TimeStamps"});
  Line({});
  Line({Run.CtsCsvLines[0]});
  Line({Run.CtsCsvLines[2]});
  Line({"Camera = ", CameraName});
  Line({"Exposition = ", DecimalText(State.ExposureMs), " ms"});
  Line({",,Statistics \xCE\x94Time"});
  Line({",,Stats frames number,", DecimalText(Run.CtsStatsFrames)});
  Line({",,Mean,", Stats.MeanText});
  Line({",,Std Deviation,", Stats.StdDevText});
  Line({",,Max,", Stats.MaxText});
  Line({",,Min,", Stats.MinText});
  Line({",,Jitter (3\xCF\x83),", Stats.JitterText});
  Line({",,Jitter number,", Stats.JitterNumberText});
  Line({",,Dropped number,", Stats.DroppedNumberText});
  Line({});
  Line({kColumnHeader});
  std::string Content = std::move(Run.CtsRowTexts);
  Content.insert(0, Head);
  return Content;
}

std::string SaveErrorText(char LF, const std::string& Path) {
  std::string Text = "Unable to create file:";
  Text.append(1, LF).append(Path).append(1, LF);
  Text.append("This file is used by another process.").append(2, LF);
  Text.append("Check if this file is open.").append(1, LF).append("Close it and click OK.");
  return Text;
}

// Writes the results file until it succeeds or the user cancels; false after Cancel.
bool SaveCtsResults(const TNocturoState& State, IPlatform& Platform, const std::string& Path,
                    std::string_view Content) {
  for (;;) {
    if (!WriteFileAtomically(Path, Content)) return true;
    if (Platform.AskRetry(SaveErrorText(State.LF, Path), "File error", TMessageIcon::Error) ==
        TRetryAnswer::Cancel)
      return false;
  }
}

// The report's lines, joined by LF.
class TReportBuilder {
 public:
  explicit TReportBuilder(char LF) : LF(LF) {}
  TReportBuilder& Line(std::initializer_list<std::string_view> Parts = {}) {
    if (!First) Text += LF;
    First = false;
    for (const std::string_view Part : Parts) Text.append(Part);
    return *this;
  }
  std::string Take() { return std::move(Text); }

 private:
  char LF;
  bool First = true;
  std::string Text;
};

std::string BuildReport(const TNocturoState& State, const TCtsRun& Run, const TCtsStatistics& Stats,
                        const std::string& Path, bool Saved) {
  const std::string_view SavedLine = Saved ? kSavedLine : kNotSavedLine;
  TReportBuilder Report(State.LF);
  Report.Line({"RESULTS"})
      .Line({"Statistics of differences between timestamps."})
      .Line({State.EqualLine})
      .Line()
      .Line({"Total frames number: ", DecimalText(Run.CtsTotalFrames)})
      .Line();
  if (Run.CtsAnomalyLog.empty()) {
    Report.Line({"Stats frames number: ", DecimalText(Run.CtsStatsFrames)})
        .Line()
        .Line({"Mean               : ", Stats.MeanText})
        .Line({"Stand. Deviation   : ", Stats.StdDevText})
        .Line({"Max                : ", Stats.MaxText})
        .Line({"Min                : ", Stats.MinText})
        .Line()
        .Line({"Jitter (3\xCF\x83)        : ", Stats.JitterText})
        .Line()
        .Line({"Jitter number      : ", Stats.JitterNumberText})
        .Line({"Dropped number     : ", Stats.DroppedNumberText})
        .Line()
        .Line({SavedLine})
        .Line({Path})
        .Line({State.DashLine})
        .Line({"END."});
    return Report.Take();
  }
  Report.Line({"Partial results on valid Time(UT) frames only."})
      .Line()
      .Line({"Valid frames number: ", DecimalText(Run.CtsStatsFrames)})
      .Line()
      .Line({"Mean               : ", Stats.MeanText})
      .Line({"Stand. Deviation   : ", Stats.StdDevText})
      .Line({"Max                : ", Stats.MaxText})
      .Line({"Min                : ", Stats.MinText})
      .Line({"Jitter (3\xCF\x83)        : ", Stats.JitterText})
      .Line()
      .Line({"Jitter number      : ", Stats.JitterNumberText})
      .Line({"Dropped number     : ", DecimalText(Run.CtsDroppedCount)})
      .Line()
      .Line({State.DashLine})
      .Line({"Time(UT) anomalies found. Check your CSV file."})
      .Line()
      .Line({"Anomalie(s) number: ", DecimalText(Run.CtsAnomalyCount)})
      .Line();
  // Every log entry already ends with LF: each becomes one line of the report.
  std::string_view Log = Run.CtsAnomalyLog;
  while (!Log.empty()) {
    const std::size_t End = Log.find(State.LF);
    Report.Line({Log.substr(0, End)});
    Log.remove_prefix(End == std::string_view::npos ? Log.size() : End + 1);
  }
  Report.Line()
      .Line()
      .Line({SavedLine})
      .Line({Path})
      .Line()
      .Line({"More informations in this file."})
      .Line({State.DashLine})
      .Line({"END."});
  return Report.Take();
}

// Room for every row text and the results file's lines above them, so that the text is never
// moved while it grows: a row text holds at most its two first fields and 50 more characters,
// and the lines above the rows copy parts of the header.
std::size_t RowTextsCapacity(const TCtsRun& Run, std::size_t FirstRow) {
  constexpr std::size_t kNumbersAndLabel = 50;
  constexpr std::size_t kFixedHead = 1024;
  std::size_t Capacity = kFixedHead;
  for (std::size_t Index = 0; Index < std::min<std::size_t>(8, Run.CtsLineCount); ++Index)
    Capacity += Run.CtsCsvLines[Index].size();
  for (std::size_t Index = FirstRow; Index < Run.CtsLineCount; ++Index)
    Capacity += Run.CtsCsvLines[Index].size() + kNumbersAndLabel;
  return Capacity;
}

}  // namespace

TCtsLabel CtsLabelOf(double ExposureMs, double DeltaTime) {
  const double Deviation = ExposureMs - DeltaTime;
  if (!(ExposureMs > std::fabs(Deviation))) return TCtsLabel::Dropped;
  if (std::fabs(Deviation) > kJitterBorderMs) return TCtsLabel::Jitter;
  return TCtsLabel::None;
}

std::string_view ClassifyFrame(const TNocturoState& State, TCtsRun& Run, std::string_view Row,
                               double PreviousReferenceTime) {
  const TRowFields Fields = RowFieldsOf(Row);
  const double Seconds = CtsSeconds(Fields.Time);
  const std::size_t Start = Run.CtsRowTexts.size();
  if (Seconds == -1) {
    Run.CtsAnomalyLog.append("Frame ").append(Fields.Frame).append(":--").append(Fields.Time);
    Run.CtsAnomalyLog.append("--Time(UT) anomalie.").append(1, State.LF);
    ++Run.CtsAnomalyEntries;
    ++Run.CtsAnomalyCount;
    AppendUnreadableRow(Run.CtsRowTexts, Fields, "Time(UT) anomalie");
    return EndRow(Run, Start);
  }

  if (!Run.CtsSeriesStarted) {
    // The first data row could not be read: there is no interval to measure yet.
    Run.CtsSeriesStarted = true;
    Run.CtsReferenceTime = Seconds;
    AppendSeriesStart(Run.CtsRowTexts, Fields, Seconds);
    return EndRow(Run, Start);
  }

  Run.CtsReferenceTime = Seconds;
  const double DeltaTime = (Seconds - PreviousReferenceTime) * 1000;
  Run.CtsDeltaTimes.push_back(DeltaTime);
  const double ExposureMs = static_cast<double>(State.ExposureMs);
  const double Deviation = ExposureMs - DeltaTime;
  const TCtsLabel Label = CtsLabelOf(ExposureMs, DeltaTime);
  if (Label == TCtsLabel::Dropped) ++Run.CtsDroppedCount;
  if (Label == TCtsLabel::Jitter) ++Run.CtsJitterCount;
  ++Run.CtsStatsFrames;

  std::string& Text = Run.CtsRowTexts;
  AppendSeriesStart(Text, Fields, Seconds);
  Text += ',';
  AppendTenthsText(Text, DeltaTime);
  Text += ',';
  AppendTenthsText(Text, Deviation);
  Text += ',';
  Text.append(LabelText(Label));
  return EndRow(Run, Start);
}

void WalkCtsSeries(const TNocturoState& State, TCtsRun& Run) {
  const std::size_t FirstRow = static_cast<std::size_t>(State.FrameNoLine) + 1;
  if (FirstRow >= Run.CtsLineCount)
    throw TNocturoError("The CSV file has no data row after its column header (line " +
                        DecimalText(FirstRow) + ").");
  Run.CtsTotalFrames = Run.CtsLineCount - FirstRow;
  Run.CtsDeltaTimes.reserve(Run.CtsTotalFrames - 1);
  Run.CtsRowTexts.reserve(RowTextsCapacity(Run, FirstRow));

  const std::size_t Start = Run.CtsRowTexts.size();
  const TRowFields First = RowFieldsOf(Run.CtsCsvLines[FirstRow]);
  const double Seconds = RowSeconds(First.Time, FirstRow);
  if (Seconds == -1) {
    Run.CtsAnomalyLog.append("Frame ").append(DecimalText(FirstRow));
    Run.CtsAnomalyLog.append(" Error Time(UT)").append(1, State.LF);
    ++Run.CtsAnomalyEntries;
    AppendUnreadableRow(Run.CtsRowTexts, First, "Error Time(UT)");
  } else {
    Run.CtsSeriesStarted = true;
    Run.CtsReferenceTime = Seconds;
    AppendSeriesStart(Run.CtsRowTexts, First, Seconds);
  }
  EndRow(Run, Start);

  for (std::size_t Index = FirstRow + 1; Index < Run.CtsLineCount; ++Index) {
    try {
      ClassifyFrame(State, Run, Run.CtsCsvLines[Index], Run.CtsReferenceTime);
    } catch (const TNocturoError& Error) {
      throw LineError(Index, Error);
    }
  }
}

std::string CtsCountText(std::size_t Count, std::size_t StatsFrames) {
  std::string Text = DecimalText(Count);
  if (Count > 0) {
    const double Percent = static_cast<double>(Count) / static_cast<double>(StatsFrames) * 100;
    Text.append(" (").append(FixedNumber(Percent, 0)).append("%)");
  }
  return Text;
}

std::string BuildCtsResultsPath(std::string_view CsvFileName, std::string_view VersionText,
                                std::string_view JitterText, std::size_t JitterCount,
                                std::size_t DroppedCount) {
  std::string Path = RemoveCsvFromFileName(CsvFileName);
  Path.append("_CTS").append(VersionText).append("_Jitter=").append(JitterText);
  Path.append("_nJitt=").append(DecimalText(JitterCount));
  Path.append("_nDrop=").append(DecimalText(DroppedCount)).append(".csv");
  return Path;
}

TCheckOutcome CheckTimestamps(TNocturoState& State, IPlatform& Platform) {
  TCtsRun Run;
  Run.CtsCsvLines = TTextLines::ReadFile(State.CsvFileName);
  Run.CtsLineCount = Run.CtsCsvLines.size();
  const std::string CameraName = GetCameraName(Run.CtsCsvLines);
  const std::string VersionText = Platform.VersionText();

  WalkCtsSeries(State, Run);
  const TCtsStatistics Stats = ComputeStatistics(Run);

  const std::string Path = BuildCtsResultsPath(State.CsvFileName, VersionText, Stats.JitterText,
                                               Run.CtsJitterCount, Run.CtsDroppedCount);
  const bool Saved = SaveCtsResults(
      State, Platform, Path, BuildResultsContent(State, Run, Stats, VersionText, CameraName));
  if (Saved) State.ResultsFileName = Path;
  State.CtsReport = BuildReport(State, Run, Stats, Path, Saved);
  return Saved ? TCheckOutcome::Completed : TCheckOutcome::ResultsNotSaved;
}

}  // namespace nocturo
