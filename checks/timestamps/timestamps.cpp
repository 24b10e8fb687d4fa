#include "checks/timestamps/timestamps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "checks/timestamps/row_text.h"
#include "common/figure_frames.h"
#include "common/line_joiner.h"
#include "common/nocturo_error.h"
#include "common/number_forms.h"
#include "common/parsers.h"
#include "common/paths.h"
#include "common/results_writer.h"
#include "common/time_utils.h"

namespace nocturo {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kColumnHeader =
    "FrameNo, Time (UT), Time (s), \xCE\x94Time (ms), Deviation (ms),Anomalie";
constexpr std::string_view kSavedLine = "Results saved in file:";
constexpr std::string_view kNotSavedLine = "Results NOT saved, file error:";
constexpr double kNoFrameNumber = std::numeric_limits<double>::quiet_NaN();

// Fields 0 and 1 of a data row: the frame text and the time text, empty when missing.
struct TRowFields {
  std::string_view Frame;
  std::string_view Time;
};

TRowFields RowFieldsOf(std::string_view Row) {
  std::size_t Commas[2];
  const std::size_t Found = FindCommas(Row, 0, 2, Commas);
  if (Found == 0) return {Row, {}};
  const std::size_t TimeEnd = Found == 2 ? Commas[1] : Row.size();
  return {Row.substr(0, Commas[0]), Row.substr(Commas[0] + 1, TimeEnd - Commas[0] - 1)};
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

TCtsFigureLabel FigureLabelOf(TCtsLabel Label) {
  switch (Label) {
    case TCtsLabel::Jitter:
      return TCtsFigureLabel::Jitter;
    case TCtsLabel::Dropped:
      return TCtsFigureLabel::Dropped;
    case TCtsLabel::None:
      break;
  }
  return TCtsFigureLabel::None;
}

// Names the line of a time out of range.
TNocturoError LineError(std::size_t LineIndex, const TNocturoError& Error) {
  return TNocturoError("Line " + DecimalText(LineIndex + 1) + " of the CSV file: " + Error.what());
}

double RowSeconds(std::string_view TimeText, std::size_t LineIndex) {
  try {
    return TimeToSeconds(TimeText);
  } catch (const TNocturoError& Error) {
    throw LineError(LineIndex, Error);
  }
}

// The row that starts the series: frame, time and seconds only.
std::string_view AddSeriesStart(TCtsRun& Run, const TRowFields& Fields, double Seconds) {
  std::string& Rows = Run.CtsRowTexts;
  const std::size_t Start = Rows.size();
  Rows.append(Fields.Frame).append(1, ',').append(Fields.Time).append(1, ',');
  Rows.append(FixedNumber(Seconds, 4));
  const std::size_t Size = Rows.size() - Start;
  Rows.append(kCrLf);
  return std::string_view(Rows).substr(Start, Size);
}

std::string_view AddUnreadableRow(TCtsRun& Run, const TRowFields& Fields, std::string_view Note) {
  std::string& Rows = Run.CtsRowTexts;
  const std::size_t Start = Rows.size();
  Rows.append(Fields.Frame).append(1, ',').append(Fields.Time).append(",,,,").append(Note);
  const std::size_t Size = Rows.size() - Start;
  Rows.append(kCrLf);
  return std::string_view(Rows).substr(Start, Size);
}

// A row with an interval: frame, time, seconds, interval, deviation and label. Nearly every row
// is composed by TCtsRowText from whole numbers; a row it cannot take (long texts, numbers off a
// whole millisecond) has every number written by FixedNumber, which gives the same text. Kept in
// the row loop: called from the Tangra and the PyMovie loops, it would otherwise be a call per row.
[[gnu::always_inline]] inline std::string_view AddIntervalRow(std::string& Rows,
                                                              const TRowFields& Fields,
                                                              double Seconds, double DeltaTime,
                                                              double Deviation, TCtsLabel Label) {
  long long Milliseconds = 0;
  long long Delta = 0;
  long long Off = 0;
  if (Fields.Frame.size() + Fields.Time.size() <= TCtsRowText::kTextRoom &&
      TCtsRowText::WholeMilliseconds(Seconds, Milliseconds) &&
      TCtsRowText::WholeTenths(DeltaTime, Delta) && TCtsRowText::WholeTenths(Deviation, Off)) {
    TCtsRowText Text;
    Text.Text(Fields.Frame).Char(',').Text(Fields.Time).Char(',').Seconds(Milliseconds);
    Text.Char(',').Tenths(DeltaTime, Delta).Char(',').Tenths(Deviation, Off).Char(',');
    return Text.Text(LabelText(Label)).AddTo(Rows);
  }
  const std::size_t Start = Rows.size();
  Rows.append(Fields.Frame).append(1, ',').append(Fields.Time).append(1, ',');
  Rows.append(FixedNumber(Seconds, 4)).append(1, ',').append(FixedNumber(DeltaTime, 1));
  Rows.append(1, ',').append(FixedNumber(Deviation, 1)).append(1, ',').append(LabelText(Label));
  const std::size_t Size = Rows.size() - Start;
  Rows.append(kCrLf);
  return std::string_view(Rows).substr(Start, Size);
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

TCtsStatistics ComputeStatistics(const TCtsRun& Run, TCtsSummary& Summary) {
  const double DeltaMean = MeanOf(Run.CtsDeltaTimes);
  const double DeltaStdDev = SampleStdDevOf(Run.CtsDeltaTimes, DeltaMean);
  const double DeltaMax = MaxOf(Run.CtsDeltaTimes);
  const double DeltaMin = MinOf(Run.CtsDeltaTimes);
  const double Jitter3Sigma = 3 * DeltaStdDev;
  Summary.MeanMs = DeltaMean;
  Summary.StdDevMs = DeltaStdDev;
  Summary.MaxMs = DeltaMax;
  Summary.MinMs = DeltaMin;
  Summary.Jitter3SigmaMs = Jitter3Sigma;
  return {FixedNumber(DeltaMean, 1),
          FixedNumber(DeltaStdDev, 1),
          FixedNumber(DeltaMax, 1),
          FixedNumber(DeltaMin, 1),
          FixedNumber(Jitter3Sigma, 1),
          CtsCountText(Run.CtsJitterCount, Run.CtsStatsFrames),
          CtsCountText(Run.CtsDroppedCount, Run.CtsStatsFrames)};
}

// The whole results file, every line ended by CR LF, in CtsRowTexts: the lines above the rows
// are written into the room the walk left in front of them, so that the rows stay where they are.
std::string_view BuildResultsContent(const TNocturoState& State, TCtsRun& Run,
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
  Line({Run.CtsVideoLine ? *Run.CtsVideoLine : Run.CtsCsvLines[2]});
  Line({"Camera = ", CameraName});
  Line({"Exposition = ", DecimalText(std::int64_t{State.ExposureMs}), " ms"});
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
  std::string& Rows = Run.CtsRowTexts;
  if (Head.size() > Run.CtsRowsFrom) {  // more than the room: the rows move after all
    Rows.replace(0, Run.CtsRowsFrom, Head);
    Run.CtsRowsFrom = Head.size();
    return Rows;
  }
  const std::size_t Start = Run.CtsRowsFrom - Head.size();
  std::copy(Head.begin(), Head.end(), Rows.begin() + static_cast<std::ptrdiff_t>(Start));
  return std::string_view(Rows).substr(Start);
}

// The message keeps its usual wording and names the real reason on a last line.
std::string SaveErrorText(char LF, const std::string& Path, const std::string& Reason) {
  std::string Text = "Unable to create file:";
  Text.append(1, LF).append(Path).append(1, LF);
  Text.append("This file is used by another process.").append(2, LF);
  Text.append("Check if this file is open.").append(1, LF).append("Close it and click OK.");
  Text.append(1, LF).append("Details: ").append(Reason);
  return Text;
}

// Writes the results file until it succeeds or the user cancels; false after Cancel.
bool SaveCtsResults(const TNocturoState& State, IPlatform& Platform, const std::string& Path,
                    std::string_view Content) {
  const auto Message = [&](const std::string& Reason) {
    return SaveErrorText(State.LF, Path, Reason);
  };
  return WriteWithRetries(Platform, [&] { return WriteFileAtomically(Path, Content); },
                          {Message, "File error", TMessageIcon::Error});
}

std::string BuildReport(const TNocturoState& State, const TCtsRun& Run, const TCtsStatistics& Stats,
                        const std::string& Path, bool Saved) {
  const std::string_view SavedLine = Saved ? kSavedLine : kNotSavedLine;
  TLineJoiner Report(State.LF);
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
  Report.LinesOf(Run.CtsAnomalyLog, State.LF)
      .Line()
      .Line()
      .Line({SavedLine})
      .Line({Path})
      .Line()
      .Line({"More informations in this file."})
      .Line({State.DashLine})
      .Line({"END."});
  return Report.Take();
}

// Room for the results file's lines above the rows: their fixed texts and numbers, and the
// header lines they quote (lines 0 and 2, and the camera name from line 7).
std::size_t HeadRoom(const TCtsRun& Run) {
  constexpr std::size_t kFixedHead = 1024;
  std::size_t Room = kFixedHead;
  for (std::size_t Index = 0; Index < std::min<std::size_t>(8, Run.CtsLineCount); ++Index)
    Room += Run.CtsCsvLines[Index].size();
  return Room;
}

// Room for the row texts after the head room, so that the text is seldom moved while it grows. A
// row of Tangra's holds a frame number of up to 7 digits and a time of 14 characters; with its
// numbers and label its text stays within 64 characters.
std::size_t RowTextsCapacity(const TCtsRun& Run) {
  constexpr std::size_t kRowText = 64;
  return HeadRoom(Run) + Run.CtsTotalFrames * kRowText;
}

// A data row after the first with its time read: Seconds (-1 when unreadable) and DeltaTime, the
// milliseconds since the reference time.
[[gnu::always_inline]] inline std::string_view ClassifyReadRow(
    const TNocturoState& State, TCtsRun& Run, const TRowFields& Fields, double FigureFrame,
    double FrameNumber, double Seconds, double DeltaTime) {
  const bool GapCounted = Run.CountFramesLost && Run.CtsFramesLost.AddRow(FrameNumber);
  if (Seconds == -1) {
    if (Run.Figure) Run.Figure->UnreadableFrames.push_back(FigureFrame);
    Run.CtsAnomalyLog.append("Frame ").append(Fields.Frame).append(":--").append(Fields.Time);
    Run.CtsAnomalyLog.append("--Time(UT) anomalie.").append(1, State.LF);
    ++Run.CtsAnomalyCount;
    return AddUnreadableRow(Run, Fields, "Time(UT) anomalie");
  }

  if (!Run.CtsSeriesStarted) {
    // The first data row could not be read: there is no interval to measure yet.
    Run.CtsSeriesStarted = true;
    Run.CtsReferenceTime = Seconds;
    return AddSeriesStart(Run, Fields, Seconds);
  }

  Run.CtsReferenceTime = Seconds;
  Run.CtsDeltaTimes.push_back(DeltaTime);
  const double ExposureMs = static_cast<double>(State.ExposureMs);
  const double Deviation = ExposureMs - DeltaTime;
  const TCtsLabel Label = CtsLabelOf(ExposureMs, DeltaTime);
  if (Label == TCtsLabel::Dropped) {
    ++Run.CtsDroppedCount;
    if (Run.KeepDroppedFrames)
      Run.CtsDroppedFrames.push_back(
          {std::string(Fields.Frame), std::string(Fields.Time), DeltaTime});
  }
  if (Label == TCtsLabel::Jitter) ++Run.CtsJitterCount;
  if (Run.CountFramesLost) {  // for the summary and the chart alone
    if (IsBadStamp(DeltaTime)) ++Run.CtsBadStamps;
    // Without frame numbers on both sides, the interval's length tells the frames lost.
    if (!GapCounted && Label == TCtsLabel::Dropped)
      Run.CtsFramesLost.AddInterval(ExposureMs, DeltaTime);
  }
  ++Run.CtsStatsFrames;
  if (Run.Figure) {
    Run.Figure->Frames.push_back(FigureFrame);
    Run.Figure->DeltaMs.push_back(DeltaTime);
    Run.Figure->Labels.push_back(FigureLabelOf(Label));
    Run.Figure->Times.push_back(Seconds);
  }

  return AddIntervalRow(Run.CtsRowTexts, Fields, Seconds, DeltaTime, Deviation, Label);
}

}  // namespace

std::string_view ClassifyFrame(const TNocturoState& State, TCtsRun& Run, std::string_view Row,
                               double PreviousReferenceTime) {
  const TRowFields Fields = RowFieldsOf(Row);
  std::optional<double> Number;
  if (Run.Figure || Run.CountFramesLost)
    Number = DecimalParse(Fields.Frame, State.ThousandSeparator);
  const double FigureFrame = Run.Figure ? NextFigureFrame(Run.FigureFrame, Number) : 0;
  const double Seconds = TimeToSeconds(Fields.Time);
  return ClassifyReadRow(State, Run, Fields, FigureFrame, Number.value_or(kNoFrameNumber), Seconds,
                         (Seconds - PreviousReferenceTime) * 1000);
}

std::string_view ClassifyTimedFrame(const TNocturoState& State, TCtsRun& Run,
                                    const TCtsTimedRow& Row) {
  return ClassifyReadRow(State, Run, {Row.Frame, Row.Time}, Row.FigureFrame, Row.FrameNumber,
                         Row.Seconds, Row.DeltaTime);
}

void StartCtsRows(const TNocturoState& State, TCtsRun& Run, std::size_t TotalFrames,
                  const TCtsTimedRow& First, std::string_view FirstName) {
  Run.CtsTotalFrames = TotalFrames;
  Run.CtsDeltaTimes.reserve(Run.CtsTotalFrames - 1);
  Run.CtsRowTexts.reserve(RowTextsCapacity(Run));
  Run.CtsRowTexts.assign(HeadRoom(Run), ' ');
  Run.CtsRowsFrom = Run.CtsRowTexts.size();

  const TRowFields Fields{First.Frame, First.Time};
  const double Seconds = First.Seconds;
  if (Run.CountFramesLost) Run.CtsFramesLost.AddRow(First.FrameNumber);
  if (Run.Figure) {
    Run.Figure->Frames.reserve(Run.CtsTotalFrames - 1);
    Run.Figure->DeltaMs.reserve(Run.CtsTotalFrames - 1);
    Run.Figure->Labels.reserve(Run.CtsTotalFrames - 1);
    Run.Figure->Times.reserve(Run.CtsTotalFrames - 1);
    Run.FigureFrame = First.FigureFrame;
  }
  if (Seconds == -1) {
    if (Run.Figure) Run.Figure->UnreadableFrames.push_back(Run.FigureFrame);
    Run.CtsAnomalyLog.append("Frame ").append(FirstName);
    Run.CtsAnomalyLog.append(" Error Time(UT)").append(1, State.LF);
    AddUnreadableRow(Run, Fields, "Error Time(UT)");
  } else {
    Run.CtsSeriesStarted = true;
    Run.CtsReferenceTime = Seconds;
    AddSeriesStart(Run, Fields, Seconds);
  }
}

void WalkCtsSeries(const TNocturoState& State, TCtsRun& Run) {
  const std::size_t FirstRow = static_cast<std::size_t>(State.FrameNoLine) + 1;
  if (FirstRow >= Run.CtsLineCount)
    throw TNocturoError("The CSV file has no data row after its column header (line " +
                        DecimalText(FirstRow) + ").");
  const TRowFields First = RowFieldsOf(Run.CtsCsvLines[FirstRow]);
  const std::optional<double> Number = DecimalParse(First.Frame, State.ThousandSeparator);
  double FigureFrame = Run.FigureFrame;
  if (Run.Figure) NextFigureFrame(FigureFrame, Number);
  StartCtsRows(State, Run, Run.CtsLineCount - FirstRow,
               {First.Frame, First.Time, FigureFrame, RowSeconds(First.Time, FirstRow), 0,
                Number.value_or(kNoFrameNumber)},
               DecimalText(FirstRow));

  for (std::size_t Index = FirstRow + 1; Index < Run.CtsLineCount; ++Index) {
    try {
      ClassifyFrame(State, Run, Run.CtsCsvLines[Index], Run.CtsReferenceTime);
    } catch (const TNocturoError& Error) {
      throw LineError(Index, Error);
    }
  }
}

std::string ExposureWarning(double ExposureMs, const TArrayOfDouble& DeltaTimes) {
  // Usually the middle intervals lie near the exposure, which counting tells without a copy:
  // both middle ranks (one for an odd count) within the band leave the median in it.
  const double Low = ExposureMs - std::fabs(ExposureMs) / 2;
  const double High = ExposureMs + std::fabs(ExposureMs) / 2;
  std::size_t Below = 0, Above = 0, Numbers = 0;
  for (const double Delta : DeltaTimes) {
    Below += Delta < Low;
    Above += Delta > High;
    Numbers += !std::isnan(Delta);
  }
  if (Numbers == 0 || (Below <= (Numbers - 1) / 2 && Above <= (Numbers - 1) / 2)) return {};

  TArrayOfDouble Intervals;
  Intervals.reserve(DeltaTimes.size());
  for (const double Delta : DeltaTimes)
    if (!std::isnan(Delta)) Intervals.push_back(Delta);
  if (Intervals.empty()) return {};
  const auto Middle = Intervals.begin() + static_cast<std::ptrdiff_t>(Intervals.size() / 2);
  std::nth_element(Intervals.begin(), Middle, Intervals.end());
  double Median = *Middle;
  if (Intervals.size() % 2 == 0) Median = (Median + *std::max_element(Intervals.begin(), Middle)) / 2;
  if (!(std::fabs(Median - ExposureMs) > std::fabs(ExposureMs) / 2)) return {};
  return "The frame intervals are about " + FixedNumber(Median, 1) + " ms, far from the " +
         FixedNumber(ExposureMs, 0) + " ms exposure typed: check the exposure.";
}

TCheckOutcome CheckTimestamps(TNocturoState& State, IPlatform& Platform) {
  TCtsModule Module;
  return CheckTimestamps(State, Platform, Module);
}

TCheckOutcome CheckTimestamps(TNocturoState& State, IPlatform& Platform, TCtsModule& Module) {
  const bool KeepFigure = Module.KeepFigure;
  const bool KeepSummary = Module.KeepSummary;
  Module = TCtsModule{};
  Module.KeepFigure = KeepFigure;
  Module.KeepSummary = KeepSummary;
  TCtsRun Run;
  Run.KeepDroppedFrames = KeepSummary;
  Run.CountFramesLost = KeepSummary || KeepFigure;
  if (KeepFigure) {
    Module.Figure.FileName = FileNameOf(State.CsvFileName);
    Module.Figure.ExposureMs = static_cast<double>(State.ExposureMs);
    Run.Figure = &Module.Figure;
  }
  std::string CameraName;
  const std::string VersionText = Platform.VersionText();
  if (State.Source.IsPyMovie()) {
    CameraName = WalkPyMovieSeries(State, Run);
  } else {
    Run.CtsCsvLines = TTextLines::ReadFile(State.CsvFileName);
    Run.CtsLineCount = Run.CtsCsvLines.size();
    CameraName = GetCameraName(Run.CtsCsvLines);
    WalkCtsSeries(State, Run);
  }
  if (KeepFigure) Module.Figure.FramesLost = static_cast<double>(Run.CtsFramesLost.Lost());
  TCtsSummary Summary;
  const TCtsStatistics Stats = ComputeStatistics(Run, Summary);
  // Most intervals unlabelled, within 5 ms of an exposure of 10 ms or more, leave the median
  // near it: the labels tell what a pass over the intervals would.
  const std::size_t Unlabelled = Run.CtsStatsFrames - Run.CtsJitterCount - Run.CtsDroppedCount;
  if (!(State.ExposureMs >= 10 && 2 * Unlabelled > Run.CtsStatsFrames))
    Module.ExposureWarning =
        ExposureWarning(static_cast<double>(State.ExposureMs), Run.CtsDeltaTimes);
  if (KeepSummary) {
    Summary.Computed = true;
    Summary.ExposureMs = State.ExposureMs;
    Summary.TotalFrames = Run.CtsTotalFrames;
    Summary.StatsFrames = Run.CtsStatsFrames;
    Summary.JitterCount = Run.CtsJitterCount;
    Summary.DroppedCount = Run.CtsDroppedCount;
    Summary.FramesLost = Run.CtsFramesLost.Lost();
    Summary.BadStamps = Run.CtsBadStamps;
    Summary.Anomalies = Run.CtsAnomalyCount;
    Summary.DroppedFrames = std::move(Run.CtsDroppedFrames);
    Module.Summary = std::move(Summary);
  }

  const std::string Path = BuildCtsResultsPath(State.CsvFileName, VersionText, Stats.JitterText,
                                               Run.CtsJitterCount, Run.CtsDroppedCount);
  const bool Saved = SaveCtsResults(
      State, Platform, Path, BuildResultsContent(State, Run, Stats, VersionText, CameraName));
  if (Saved) State.ResultsFileName = Path;
  State.CtsReport = BuildReport(State, Run, Stats, Path, Saved);
  return Saved ? TCheckOutcome::Completed : TCheckOutcome::ResultsNotSaved;
}

}  // namespace nocturo
