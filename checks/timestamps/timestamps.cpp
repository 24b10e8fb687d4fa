#include "checks/timestamps/timestamps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/line_joiner.h"
#include "common/nocturo_error.h"
#include "common/number_forms.h"
#include "common/parsers.h"
#include "common/paths.h"
#include "common/results_writer.h"
#include "common/time_utils.h"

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
  // A plain scan: the two fields are short and stand at the start of a long row.
  std::size_t First = 0;
  while (First < Row.size() && Row[First] != ',') ++First;
  if (First == Row.size()) return {Row, {}};
  std::size_t Second = First + 1;
  while (Second < Row.size() && Row[Second] != ',') ++Second;
  return {Row.substr(0, First), Row.substr(First + 1, Second - First - 1)};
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

// The frame number of a row as the chart places it: a number that cannot be read follows the
// previous row's, so the points stay in row order.
double NextFigureFrame(const TNocturoState& State, TCtsRun& Run, std::string_view FrameText) {
  const auto Frame = DecimalParse(FrameText, State.ThousandSeparator);
  Run.FigureFrame = Frame ? *Frame : Run.FigureFrame + 1;
  return Run.FigureFrame;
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

// One row text, composed in a small buffer and added to the row texts with as few appends as
// possible: the walk writes one per data row.
class TRowComposer {
 public:
  explicit TRowComposer(std::string& Rows) : Rows(Rows), Start(Rows.size()) {}

  TRowComposer& Text(std::string_view Part) {
    const std::size_t Size = Part.size();
    if (Size > sizeof Buffer - Used) return Spill(Part);
    CopySmall(Buffer + Used, Part.data(), Size);
    Used += Size;
    return *this;
  }
  TRowComposer& Char(char C) {
    if (Used == sizeof Buffer) Flush();
    Buffer[Used++] = C;
    return *this;
  }

  template <typename TInteger>
  TRowComposer& Decimal(TInteger Value) {
    if (sizeof Buffer - Used < 24) Flush();
    const auto Result = std::to_chars(Buffer + Used, Buffer + sizeof Buffer, Value);
    Used = static_cast<std::size_t>(Result.ptr - Buffer);
    return *this;
  }

  // Every readable time lies within 21 microseconds of a whole millisecond (the Julian date
  // rounds it to 2^-31 of a day), so the shortest decimal form of its seconds, rounded to four
  // decimals as FixedNumber rounds it, is that whole millisecond: written from the integer, much
  // more cheaply. A value farther from a whole millisecond goes to FixedNumber.
  TRowComposer& Seconds(double Value) {
    const double Milliseconds = Value * 1000;
    if (Value >= 0 && Value < 1e9) {
      const auto Whole = static_cast<long long>(Milliseconds + 0.5);
      if (std::fabs(Milliseconds - static_cast<double>(Whole)) < 0.03) {
        const auto Thousandths = static_cast<int>(Whole % 1000);
        const char Fraction[5] = {'.', static_cast<char>('0' + Thousandths / 100),
                                  static_cast<char>('0' + Thousandths / 10 % 10),
                                  static_cast<char>('0' + Thousandths % 10), '0'};
        return Decimal(Whole / 1000).Text(std::string_view(Fraction, sizeof Fraction));
      }
    }
    return Text(FixedNumber(Value, 4));
  }

  // Milliseconds with one decimal. Intervals between readable times lie within 0.041 ms of a
  // whole number, and so do the deviations from a whole exposure; the same shortcut holds.
  TRowComposer& Tenths(double Value) {
    if (std::fabs(Value) < 1e15) {
      const auto Whole = static_cast<long long>(Value + (Value < 0 ? -0.5 : 0.5));
      if (std::fabs(Value - static_cast<double>(Whole)) < 0.045) {
        if (std::signbit(Value)) Char('-');
        return Decimal(Whole < 0 ? -Whole : Whole).Text(".0");
      }
    }
    return Text(FixedNumber(Value, 1));
  }

  // Ends the row with CR LF and returns its text.
  std::string_view End() {
    Text(kCrLf);
    Flush();
    const std::size_t Size = Rows.size() - Start - kCrLf.size();
    return std::string_view(Rows).substr(Start, Size);
  }

 private:
  // Row parts are short: fixed-size copies the compiler writes inline, overlapping as needed.
  static void CopySmall(char* Out, const char* In, std::size_t Size) {
    if (Size >= 8 && Size <= 16) {
      std::memcpy(Out, In, 8);
      std::memcpy(Out + Size - 8, In + Size - 8, 8);
    } else if (Size >= 4 && Size < 8) {
      std::memcpy(Out, In, 4);
      std::memcpy(Out + Size - 4, In + Size - 4, 4);
    } else if (Size < 4) {
      for (std::size_t I = 0; I < Size; ++I) Out[I] = In[I];
    } else {
      std::memcpy(Out, In, Size);
    }
  }

  TRowComposer& Spill(std::string_view Part) {
    Flush();
    if (Part.size() > sizeof Buffer) {
      Rows.append(Part);
    } else {
      std::memcpy(Buffer, Part.data(), Part.size());
      Used = Part.size();
    }
    return *this;
  }

  void Flush() {
    Rows.append(Buffer, Used);
    Used = 0;
  }

  std::string& Rows;
  std::size_t Start;
  char Buffer[192];
  std::size_t Used = 0;
};

// The row that starts the series: frame, time and seconds only.
std::string_view AddSeriesStart(TCtsRun& Run, const TRowFields& Fields, double Seconds) {
  TRowComposer Row(Run.CtsRowTexts);
  Row.Text(Fields.Frame).Char(',').Text(Fields.Time).Char(',').Seconds(Seconds);
  return Row.End();
}

std::string_view AddUnreadableRow(TCtsRun& Run, const TRowFields& Fields, std::string_view Note) {
  TRowComposer Row(Run.CtsRowTexts);
  Row.Text(Fields.Frame).Char(',').Text(Fields.Time).Text(",,,,").Text(Note);
  return Row.End();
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

// The whole results file, every line ended by CR LF. The row texts are taken over and the lines
// above them inserted in front: the walk reserved room for them, so the rows move in place.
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
  for (;;) {
    const auto Error = WriteFileAtomically(Path, Content);
    if (!Error) return true;
    if (Platform.AskRetry(SaveErrorText(State.LF, Path, *Error), "File error",
                          TMessageIcon::Error) == TRetryAnswer::Cancel)
      return false;
  }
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

// Room for the row texts and the results file's lines above them, so that the text is seldom
// moved while it grows. A row of Tangra's holds a frame number of up to 7 digits and a time of 14
// characters; with its numbers and label its text stays within 64 characters.
std::size_t RowTextsCapacity(const TCtsRun& Run) {
  constexpr std::size_t kRowText = 64;
  constexpr std::size_t kFixedHead = 1024;
  std::size_t Capacity = kFixedHead + Run.CtsTotalFrames * kRowText;
  for (std::size_t Index = 0; Index < std::min<std::size_t>(8, Run.CtsLineCount); ++Index)
    Capacity += Run.CtsCsvLines[Index].size();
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
  const double FigureFrame = Run.Figure ? NextFigureFrame(State, Run, Fields.Frame) : 0;
  const double Seconds = TimeToSeconds(Fields.Time);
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
  const double DeltaTime = (Seconds - PreviousReferenceTime) * 1000;
  Run.CtsDeltaTimes.push_back(DeltaTime);
  const double ExposureMs = static_cast<double>(State.ExposureMs);
  const double Deviation = ExposureMs - DeltaTime;
  const TCtsLabel Label = CtsLabelOf(ExposureMs, DeltaTime);
  if (Label == TCtsLabel::Dropped) {
    ++Run.CtsDroppedCount;
    Run.CtsDroppedFrames.push_back(
        {std::string(Fields.Frame), std::string(Fields.Time), DeltaTime});
  }
  if (Label == TCtsLabel::Jitter) ++Run.CtsJitterCount;
  ++Run.CtsStatsFrames;
  if (Run.Figure) {
    Run.Figure->Frames.push_back(FigureFrame);
    Run.Figure->DeltaMs.push_back(DeltaTime);
    Run.Figure->Labels.push_back(FigureLabelOf(Label));
  }

  TRowComposer Text(Run.CtsRowTexts);
  Text.Text(Fields.Frame).Char(',').Text(Fields.Time).Char(',').Seconds(Seconds);
  Text.Char(',').Tenths(DeltaTime).Char(',').Tenths(Deviation).Char(',').Text(LabelText(Label));
  return Text.End();
}

void WalkCtsSeries(const TNocturoState& State, TCtsRun& Run) {
  const std::size_t FirstRow = static_cast<std::size_t>(State.FrameNoLine) + 1;
  if (FirstRow >= Run.CtsLineCount)
    throw TNocturoError("The CSV file has no data row after its column header (line " +
                        DecimalText(FirstRow) + ").");
  Run.CtsTotalFrames = Run.CtsLineCount - FirstRow;
  Run.CtsDeltaTimes.reserve(Run.CtsTotalFrames - 1);
  Run.CtsRowTexts.reserve(RowTextsCapacity(Run));

  const TRowFields First = RowFieldsOf(Run.CtsCsvLines[FirstRow]);
  if (Run.Figure) {
    Run.Figure->Frames.reserve(Run.CtsTotalFrames - 1);
    Run.Figure->DeltaMs.reserve(Run.CtsTotalFrames - 1);
    Run.Figure->Labels.reserve(Run.CtsTotalFrames - 1);
    NextFigureFrame(State, Run, First.Frame);
  }
  const double Seconds = RowSeconds(First.Time, FirstRow);
  if (Seconds == -1) {
    if (Run.Figure) Run.Figure->UnreadableFrames.push_back(Run.FigureFrame);
    Run.CtsAnomalyLog.append("Frame ").append(DecimalText(FirstRow));
    Run.CtsAnomalyLog.append(" Error Time(UT)").append(1, State.LF);
    AddUnreadableRow(Run, First, "Error Time(UT)");
  } else {
    Run.CtsSeriesStarted = true;
    Run.CtsReferenceTime = Seconds;
    AddSeriesStart(Run, First, Seconds);
  }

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
  TCtsModule Module;
  return CheckTimestamps(State, Platform, Module);
}

TCheckOutcome CheckTimestamps(TNocturoState& State, IPlatform& Platform, TCtsModule& Module) {
  const bool KeepFigure = Module.KeepFigure;
  Module = TCtsModule{};
  Module.KeepFigure = KeepFigure;
  TCtsRun Run;
  if (KeepFigure) {
    Module.Figure.FileName = FileNameOf(State.CsvFileName);
    Module.Figure.ExposureMs = static_cast<double>(State.ExposureMs);
    Run.Figure = &Module.Figure;
  }
  Run.CtsCsvLines = TTextLines::ReadFile(State.CsvFileName);
  Run.CtsLineCount = Run.CtsCsvLines.size();
  const std::string CameraName = GetCameraName(Run.CtsCsvLines);
  const std::string VersionText = Platform.VersionText();

  WalkCtsSeries(State, Run);
  const TCtsStatistics Stats = ComputeStatistics(Run, Module.Summary);
  Module.Summary.Computed = true;
  Module.Summary.ExposureMs = State.ExposureMs;
  Module.Summary.TotalFrames = Run.CtsTotalFrames;
  Module.Summary.StatsFrames = Run.CtsStatsFrames;
  Module.Summary.JitterCount = Run.CtsJitterCount;
  Module.Summary.DroppedCount = Run.CtsDroppedCount;
  Module.Summary.Anomalies = Run.CtsAnomalyCount;
  Module.Summary.DroppedFrames = std::move(Run.CtsDroppedFrames);

  const std::string Path = BuildCtsResultsPath(State.CsvFileName, VersionText, Stats.JitterText,
                                               Run.CtsJitterCount, Run.CtsDroppedCount);
  const bool Saved = SaveCtsResults(
      State, Platform, Path, BuildResultsContent(State, Run, Stats, VersionText, CameraName));
  if (Saved) State.ResultsFileName = Path;
  State.CtsReport = BuildReport(State, Run, Stats, Path, Saved);
  return Saved ? TCheckOutcome::Completed : TCheckOutcome::ResultsNotSaved;
}

}  // namespace nocturo
