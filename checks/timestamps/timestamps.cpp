#include "timestamps.h"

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

// The row text of the row that starts the series: frame, time and seconds only.
std::string SeriesStartText(const TRowFields& Fields, double Seconds) {
  std::string Text;
  Text.reserve(Fields.Frame.size() + Fields.Time.size() + 16);
  Text.append(Fields.Frame).append(",").append(Fields.Time).append(",");
  Text.append(FixedNumber(Seconds, 4));
  return Text;
}

std::string UnreadableRowText(const TRowFields& Fields, std::string_view Note) {
  std::string Text;
  Text.reserve(Fields.Frame.size() + Fields.Time.size() + Note.size() + 5);
  Text.append(Fields.Frame).append(",").append(Fields.Time).append(",,,,").append(Note);
  return Text;
}

// Seconds of a row's time text; a time out of range names its line.
double RowSeconds(std::string_view TimeText, std::size_t LineIndex) {
  try {
    return TimeToSeconds(TimeText);
  } catch (const TNocturoError& Error) {
    throw TNocturoError("Line " + DecimalText(LineIndex + 1) + " of the CSV file: " + Error.what());
  }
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

// The whole results file, every line ended by CR LF.
std::string BuildResultsContent(const TNocturoState& State, const TCtsRun& Run,
                                const TCtsStatistics& Stats, std::string_view VersionText,
                                std::string_view CameraName) {
  std::size_t RowBytes = 0;
  for (const std::string& Row : Run.CtsRowTexts) RowBytes += Row.size() + kCrLf.size();
  std::string Content;
  Content.reserve(RowBytes + Run.CtsCsvLines[0].size() + Run.CtsCsvLines[2].size() + 512);
  const auto Line = [&Content](std::initializer_list<std::string_view> Parts) {
    for (const std::string_view Part : Parts) Content.append(Part);
    Content.append(kCrLf);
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
  for (const std::string& Row : Run.CtsRowTexts) Line({Row});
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

}  // namespace

TCtsLabel CtsLabelOf(double ExposureMs, double DeltaTime) {
  const double Deviation = ExposureMs - DeltaTime;
  if (!(ExposureMs > std::fabs(Deviation))) return TCtsLabel::Dropped;
  if (std::fabs(Deviation) > kJitterBorderMs) return TCtsLabel::Jitter;
  return TCtsLabel::None;
}

std::string ClassifyFrame(const TNocturoState& State, TCtsRun& Run, std::string_view Row,
                          double PreviousReferenceTime) {
  const TRowFields Fields = RowFieldsOf(Row);
  const double Seconds = TimeToSeconds(Fields.Time);
  if (Seconds == -1) {
    Run.CtsAnomalyLog.append("Frame ").append(Fields.Frame).append(":--").append(Fields.Time);
    Run.CtsAnomalyLog.append("--Time(UT) anomalie.").append(1, State.LF);
    ++Run.CtsAnomalyEntries;
    ++Run.CtsAnomalyCount;
    return UnreadableRowText(Fields, "Time(UT) anomalie");
  }

  if (!Run.CtsSeriesStarted) {
    // The first data row could not be read: there is no interval to measure yet.
    Run.CtsSeriesStarted = true;
    Run.CtsReferenceTime = Seconds;
    return SeriesStartText(Fields, Seconds);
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

  const std::string SecondsText = FixedNumber(Seconds, 4);
  const std::string DeltaText = FixedNumber(DeltaTime, 1);
  const std::string DeviationText = FixedNumber(Deviation, 1);
  const std::string_view LabelName = LabelText(Label);
  std::string Text;
  Text.reserve(Fields.Frame.size() + Fields.Time.size() + SecondsText.size() + DeltaText.size() +
               DeviationText.size() + LabelName.size() + 5);
  Text.append(Fields.Frame).append(",").append(Fields.Time).append(",").append(SecondsText);
  Text.append(",").append(DeltaText).append(",").append(DeviationText).append(",");
  Text.append(LabelName);
  return Text;
}

void WalkCtsSeries(const TNocturoState& State, TCtsRun& Run) {
  const std::size_t FirstRow = static_cast<std::size_t>(State.FrameNoLine) + 1;
  if (FirstRow >= Run.CtsLineCount)
    throw TNocturoError("The CSV file has no data row after its column header (line " +
                        DecimalText(FirstRow) + ").");
  Run.CtsTotalFrames = Run.CtsLineCount - FirstRow;
  Run.CtsDeltaTimes.reserve(Run.CtsTotalFrames - 1);
  Run.CtsRowTexts.reserve(Run.CtsTotalFrames);

  const TRowFields First = RowFieldsOf(Run.CtsCsvLines[FirstRow]);
  const double Seconds = RowSeconds(First.Time, FirstRow);
  if (Seconds == -1) {
    Run.CtsAnomalyLog.append("Frame ").append(DecimalText(FirstRow));
    Run.CtsAnomalyLog.append(" Error Time(UT)").append(1, State.LF);
    ++Run.CtsAnomalyEntries;
    Run.CtsRowTexts.push_back(UnreadableRowText(First, "Error Time(UT)"));
  } else {
    Run.CtsSeriesStarted = true;
    Run.CtsReferenceTime = Seconds;
    Run.CtsRowTexts.push_back(SeriesStartText(First, Seconds));
  }

  for (std::size_t Index = FirstRow + 1; Index < Run.CtsLineCount; ++Index) {
    try {
      Run.CtsRowTexts.push_back(
          ClassifyFrame(State, Run, Run.CtsCsvLines[Index], Run.CtsReferenceTime));
    } catch (const TNocturoError& Error) {
      throw TNocturoError("Line " + DecimalText(Index + 1) + " of the CSV file: " + Error.what());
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
