#include "checks/occulted_signal/occulted_signal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

#include "checks/occulted_signal/occulted_signal_pymovie.h"
#include "common/csv_fields.h"
#include "common/figure_frames.h"
#include "common/line_joiner.h"
#include "common/nocturo_error.h"
#include "common/number_forms.h"
#include "common/parsers.h"
#include "common/paths.h"
#include "common/results_writer.h"
#include "common/text_lines.h"
#include "common/time_utils.h"

namespace nocturo {

namespace {

constexpr std::string_view kSideFileLineBreak = "\r\n";
constexpr std::string_view kResultsHeader =
    "Filename,MagDrop,Nb Frames, ADU average, ADU Std.Dev.,Threshold 2σ,Threshold 3σ,"
    "ADU occulted, ADU drop (σ unit), Result";

// Fields of a data row, by position.
constexpr std::size_t kFrameField = 0;
constexpr std::size_t kTimeField = 1;
constexpr std::size_t kSignalField = 2;
constexpr std::size_t kBackgroundField = 3;

// The first Count fields of a CSV row (cut at every ',', empty fields count); the fields the row
// lacks are empty texts. The check reads fields 0 to 3 only, so the rest of the row is not cut.
template <std::size_t Count>
[[gnu::always_inline]] inline std::array<std::string_view, Count> LeadingFields(
    std::string_view Line) {
  std::array<std::string_view, Count> Fields{};
  std::size_t Commas[Count];
  const std::size_t Found = FindCommas(Line, 0, Count, Commas);
  std::size_t Start = 0;
  for (std::size_t Field = 0; Field < Found; ++Field) {
    Fields[Field] = Line.substr(Start, Commas[Field] - Start);
    Start = Commas[Field] + 1;
  }
  if (Found < Count) Fields[Found] = Line.substr(Start);
  return Fields;
}

// Writes "Position,GeneralNumber(Value)" and CR LF at Out, which has room for 64 characters;
// returns the end. A whole number below 10^15 in size is written by GeneralNumber as its plain
// digits, so those (nearly every Tangra difference) skip the general rounding path; -0 keeps the
// general path, which writes its sign.
char* WriteSideFileLine(char* Out, std::size_t Position, double Value) {
  constexpr double kPlainLimit = 1e15;
  char* const End = Out + 64;
  Out = std::to_chars(Out, End, Position).ptr;
  *Out++ = ',';
  if (std::trunc(Value) == Value && std::fabs(Value) < kPlainLimit &&
      (Value != 0 || !std::signbit(Value))) {
    Out = std::to_chars(Out, End, static_cast<long long>(Value)).ptr;
  } else {
    const std::string Text = GeneralNumber(Value);  // at most 23 characters
    Out = std::copy(Text.begin(), Text.end(), Out);
  }
  return std::copy(kSideFileLineBreak.begin(), kSideFileLineBreak.end(), Out);
}

// The figures of one run, from the kept differences.
struct TCosStatistics {
  double AduMean = 0;
  double AduStdDev = 0;
  double Threshold2Sigma = 0;
  double Threshold3Sigma = 0;
  double AduOcculted = 0;
  double DropSigma = 0;
  std::string_view Conclusion;
};

// Replaces the file at Path with Content through a temporary file and a rename, so that an
// interrupted run never leaves it empty; throws naming the file when that fails, with its full
// path on a last line (the side file's name alone does not say which folder refused it).
void WriteWholeFile(const std::string& Path, std::string_view Content) {
  if (const auto Error = WriteFileAtomically(Path, Content))
    throw TNocturoError(
        WithFailedFileLine("Cannot write the file \"" + Path + "\": " + *Error, Path));
}

TCosStatistics ComputeStatistics(const TArrayOfDouble& Differences, double MagDrop) {
  TCosStatistics S;
  // With no kept difference both are not-a-number, and so is every figure built on them.
  S.AduMean = MeanOf(Differences);
  S.AduStdDev = SampleStdDevOf(Differences, S.AduMean);
  S.Threshold2Sigma = S.AduMean - 2 * S.AduStdDev;
  S.Threshold3Sigma = S.AduMean - 3 * S.AduStdDev;
  // Pogson: a drop of MagDrop magnitudes leaves 10^(-MagDrop/2.5) of the flux.
  S.AduOcculted = std::pow(10.0, -MagDrop / 2.5) * S.AduMean;
  S.DropSigma = (S.AduMean - S.AduOcculted) / S.AduStdDev;
  // Any comparison with a not-a-number is false, so such a run is doubtful.
  S.Conclusion = S.Threshold3Sigma > S.AduOcculted ? "Meaningful" : "Doubtful";
  return S;
}

std::string AnomalyReport(const TNocturoState& State, const TCosModule& Module,
                          const TCosStatistics& S) {
  const auto Number = [&State](double Value) {
    return ReportNumber(Value, State.ThousandSeparator);
  };
  TLineJoiner Report(State.LF);
  Report.Line({"RESULTS:"})
      .Line({State.EqualLine})
      .Line({"Signal anomalies found. Check your CSV file."})
      .Line()
      .Line({"Anomalie(s) number: ", DecimalText(Module.CosAnomalyCount)})
      .Line();
  // Every log line ends with LF.
  Report.LinesOf(Module.CosAnomalyLog, State.LF)
      .Line()
      .Line()
      .Line({State.DashLine})
      .Line({"Partial results on valid signal frames only."})
      .Line()
      .Line({"Total frames number: ", DecimalText(Module.CosTotalFrames)})
      .Line({"Valid frames number: ", DecimalText(Module.CosValidFrames)})
      .Line({"ADU Mean           : ", Number(S.AduMean)})
      .Line({"ADU St.Dev. (σ): ", Number(S.AduStdDev)})
      .Line({"Threshold 2σ       : ", Number(S.Threshold2Sigma)})
      .Line({"Threshold 3σ       : ", Number(S.Threshold3Sigma)})
      .Line({"ADU occulted       : ", Number(S.AduOcculted)})
      .Line({"ADU drop (σ unit)  : ", Number(S.DropSigma)})
      .Line({"Conclusion         : ", S.Conclusion})
      .Line()
      .Line({State.DashLine})
      .Line({"END."});
  return Report.Take();
}

std::string CleanReport(const TNocturoState& State, const TCosModule& Module,
                        const TCosStatistics& S, const std::string& ResultsPath, bool Saved) {
  const auto Number = [&State](double Value) {
    return ReportNumber(Value, State.ThousandSeparator);
  };
  TLineJoiner Report(State.LF);
  Report.Line({"RESULTS"})
      .Line({State.EqualLine})
      .Line({"Total Frames number: ", DecimalText(Module.CosTotalFrames)})
      .Line()
      .Line({"ADU Mean           : ", Number(S.AduMean)})
      .Line({"ADU St.Dev. (σ)    : ", Number(S.AduStdDev)})
      .Line()
      .Line({"Threshold 2σ       : ", Number(S.Threshold2Sigma)})
      .Line({"Threshold 3σ       : ", Number(S.Threshold3Sigma)})
      .Line()
      .Line({"ADU occulted       : ", Number(S.AduOcculted)})
      .Line({"ADU drop (σ unit)  : ", Number(S.DropSigma)})
      .Line()
      .Line({"Conclusion         : ", S.Conclusion})
      .Line()
      .Line({State.DashLine})
      .Line({Saved ? "Results saved in file: " : "Results NOT saved, file error: "})
      .Line({ResultsPath})
      .Line({State.DashLine})
      .Line({"END."});
  return Report.Take();
}

// One field of the results row. A field holding ',' or '"' (a grouped number with ',' as
// thousands separator, a file name such as "run,1.csv") is quoted, so a spreadsheet still sees
// ten columns. A line break does not make a field quoted, unlike in the runner's summary table:
// of the fields (numbers and the input's file name) only a file name can hold one, and the row
// has always written such a name as it is.
void AppendRowField(std::string& Row, std::string_view Field) {
  if (!Row.empty()) Row += ',';
  AppendCsvField(Row, Field, TCsvQuoting::Separators);
}

std::string ResultsRow(const TNocturoState& State, const TCosModule& Module,
                       const TCosStatistics& S) {
  const auto Grouped = [&State](double Value) {
    return GroupedNumber(Value, 1, State.ThousandSeparator);
  };
  std::string Row;
  AppendRowField(Row, Module.CosInputFileName);
  AppendRowField(Row, GeneralNumber(State.MagDrop));
  AppendRowField(Row, DecimalText(Module.CosValidFrames));
  for (const double Value :
       {S.AduMean, S.AduStdDev, S.Threshold2Sigma, S.Threshold3Sigma, S.AduOcculted, S.DropSigma})
    AppendRowField(Row, Grouped(Value));
  AppendRowField(Row, S.Conclusion);
  return Row;
}

// The row's time of day for the chart, as ExactSecondsOfDay reads it (not-a-number where it
// cannot), with Tangra's "[HH:mm:ss.fff]" read on the spot: a million rows must not slow the run.
double FigureSecondsOfDay(std::string_view Text) {
  const auto Digit = [Text](std::size_t At) { return static_cast<unsigned>(Text[At] - '0'); };
  if (Text.size() == 14 && Text[0] == '[' && Text[3] == ':' && Text[6] == ':' && Text[9] == '.' &&
      Text[13] == ']') {
    unsigned Digits[9];
    unsigned Largest = 0;
    for (std::size_t I = 0; const std::size_t At : {1, 2, 4, 5, 7, 8, 10, 11, 12})
      Largest = std::max(Largest, Digits[I++] = Digit(At));
    const std::int64_t Hours = Digits[0] * 10 + Digits[1];
    const std::int64_t Minutes = Digits[2] * 10 + Digits[3];
    const std::int64_t Seconds = Digits[4] * 10 + Digits[5];
    if (Largest <= 9 && Hours <= 23 && Minutes <= 59 && Seconds <= 59) {
      const std::int64_t Milliseconds = Digits[6] * 100 + Digits[7] * 10 + Digits[8];
      const std::int64_t Whole = Hours * 3600 + Minutes * 60 + Seconds;
      return static_cast<double>(Whole * 1000000000 + Milliseconds * 1000000) / 1e9;
    }
  }
  return ExactSecondsOfDay(Text).value_or(std::numeric_limits<double>::quiet_NaN());
}

// The chart's entries for objects 2 on, named by their lines below the "Object" line, when the
// header has one. Their values are read when the chart first shows them (ReadOtherValues).
void StartOtherObjects(const TNocturoState& State, const TTextLines& Lines, TCosFigure& Figure) {
  const std::size_t Objects = std::min<std::size_t>(State.NbSignals, kMaxCosOtherObjects + 1);
  for (std::size_t Object = 2; Object <= Objects; ++Object) {
    TCosObjectFigure& Other = Figure.Others.emplace_back();
    Other.Object = static_cast<int>(Object);
    const std::size_t TypeLine = State.ObjectLine + Object;
    if (State.ObjectLine > 0 && TypeLine < Lines.size()) {
      std::string_view Type = FieldAt(Lines[TypeLine], 1);
      while (!Type.empty() && Type.front() == ' ') Type.remove_prefix(1);
      Other.Type = Type;
    }
  }
}

// The signal minus background of objects 2 on in Line (fields 4 on), one for each of Values,
// not-a-number where a field cannot be read.
void AddOtherObjects(std::vector<std::vector<double>>& Values, std::string_view Line,
                     const TPlainNumberReader& Reader) {
  // Field 4 starts after the fourth comma; each field then ends at the next one.
  std::size_t Comma = 0;
  std::size_t At = FindCommas(Line, kBackgroundField, 1, &Comma) == 1 ? Comma + 1 : Line.npos;
  const auto NextField = [&Line, &At]() -> std::string_view {
    if (At > Line.size()) return {};
    std::size_t End = At;
    while (End < Line.size() && Line[End] != ',') ++End;
    const std::string_view Field = Line.substr(At, End - At);
    At = End + 1;
    return Field;
  };
  const char* const LineEnd = Line.data() + Line.size();
  for (std::vector<double>& Other : Values) {
    double Signal = 0;
    double Background = 0;
    // Both fields are taken, whether the first reads or not.
    const bool SignalRead = Reader.Read(NextField(), Line.data(), LineEnd, Signal);
    const bool BackgroundRead = Reader.Read(NextField(), Line.data(), LineEnd, Background);
    Other.push_back(SignalRead && BackgroundRead ? Signal - Background
                                                 : std::numeric_limits<double>::quiet_NaN());
  }
}

// Reads the values of Count other objects from the export again, for a chart that shows them:
// the check itself never pays for them. Nothing when the file cannot be read or no longer has the
// Rows data rows the check read.
std::function<std::vector<std::vector<double>>()> OtherValuesReader(const TNocturoState& State,
                                                                    std::size_t FirstRow,
                                                                    std::size_t Rows,
                                                                    std::size_t Count) {
  return [Path = State.CsvFileName, Separator = State.ThousandSeparator, FirstRow, Rows, Count] {
    std::vector<std::vector<double>> Values(Count);
    try {
      const TTextLines Lines = TTextLines::ReadFile(Path);
      if (Lines.size() != FirstRow + Rows) return std::vector<std::vector<double>>();
      const TPlainNumberReader Reader(Separator);
      for (std::vector<double>& Other : Values) Other.reserve(Rows);
      for (std::size_t Row = FirstRow; Row < Lines.size(); ++Row)
        AddOtherObjects(Values, Lines[Row], Reader);
    } catch (const TNocturoError&) {
      return std::vector<std::vector<double>>();
    }
    return Values;
  };
}

// Appends the row's anomaly to the log as the side file and the report give it.
void LogCosAnomaly(TCosModule& Module, const TNocturoState& State, std::string_view Frame,
                   std::string_view What, std::string_view Text) {
  Module.CosAnomalyLog.append("Frame ")
      .append(Frame)
      .append(What)
      .append(Text)
      .append("] Anomalie")
      .push_back(State.LF);
}

// The rows of a Tangra export from FirstRow on: the differences of the kept rows, the anomalies,
// and the kept rows' frames and times (WithKept) and the chart's series (WithFigure) when asked.
// A loop for each case: the plain check's loop holds nothing of what it does not keep.
template <bool WithKept, bool WithFigure>
void CollectTangraRows(const TNocturoState& State, TCosModule& Module, const TTextLines& Lines,
                       std::size_t FirstRow, TArrayOfDouble& Differences, TCosKeptRows* KeptRows,
                       TCosFigure* Figure) {
  double FigureFrame = -1;
  double KeptFrame = -1;
  const TPlainNumberReader Reader(State.ThousandSeparator);
  for (std::size_t Row = FirstRow; Row < Lines.size(); ++Row) {
    // A short row lacks its signal or background: the missing text is empty, hence refused.
    const std::string_view Line = Lines[Row];
    const auto Fields = LeadingFields<kBackgroundField + 1>(Line);
    const std::string_view Frame = Fields[kFrameField];
    const std::string_view SignalText = Fields[kSignalField];
    const std::string_view BackgroundText = Fields[kBackgroundField];
    const char* const LineEnd = Line.data() + Line.size();
    double Signal = 0;
    double Background = 0;
    const bool SignalRead = Reader.Read(SignalText, Line.data(), LineEnd, Signal);
    if (!SignalRead) LogCosAnomaly(Module, State, Frame, " Signal(1)=[", SignalText);
    const bool BackgroundRead = Reader.Read(BackgroundText, Line.data(), LineEnd, Background);
    if (!BackgroundRead) LogCosAnomaly(Module, State, Frame, " BackGround(1)=[", BackgroundText);
    const bool Kept = SignalRead && BackgroundRead;
    if (Kept) {
      Differences.push_back(Signal - Background);
      if constexpr (WithKept) {
        KeptRows->Times.push_back(ExactSecondsOfDay(Fields[kTimeField])
                                      .value_or(std::numeric_limits<double>::quiet_NaN()));
        KeptRows->Frames.push_back(NextFigureFrame(KeptFrame, Frame, State.ThousandSeparator));
      }
    } else {
      ++Module.CosAnomalyCount;
    }
    if constexpr (WithFigure) {
      Figure->Frames.push_back(NextFigureFrame(FigureFrame, Frame, State.ThousandSeparator));
      Figure->Values.push_back(Kept ? Differences.back()
                                    : std::numeric_limits<double>::quiet_NaN());
      Figure->Times.push_back(FigureSecondsOfDay(Fields[kTimeField]));
    }
  }
}

}  // namespace

TArrayOfDouble CollectSignalDifferences(const TNocturoState& State, TCosModule& Module,
                                        TCosKeptRows* KeptRows) {
  if (State.Source.IsPyMovie()) return CollectPyMovieDifferences(State, Module, KeptRows);
  Module.CosAnomalyLog.clear();
  Module.CosAnomalyCount = 0;

  const TTextLines Lines = TTextLines::ReadFile(State.CsvFileName);
  const std::size_t FirstRow = static_cast<std::size_t>(State.FrameNoLine) + 1;
  // A file cut down since its header was scanned has no data rows, rather than a wrapped count.
  Module.CosTotalFrames = Lines.size() > FirstRow ? Lines.size() - FirstRow : 0;

  TArrayOfDouble Differences;
  Differences.reserve(Module.CosTotalFrames);
  Module.Figure = TCosFigure{};
  TCosFigure* const Figure = Module.KeepFigure ? &Module.Figure : nullptr;
  if (Figure) {
    Figure->FileName = FileNameOf(State.CsvFileName);
    Figure->Frames.reserve(Module.CosTotalFrames);
    Figure->Values.reserve(Module.CosTotalFrames);
    Figure->Times.reserve(Module.CosTotalFrames);
    StartOtherObjects(State, Lines, *Figure);
  }
  // [with kept rows][with the figure]
  constexpr decltype(&CollectTangraRows<false, false>) kCollect[2][2] = {
      {CollectTangraRows<false, false>, CollectTangraRows<false, true>},
      {CollectTangraRows<true, false>, CollectTangraRows<true, true>}};
  kCollect[KeptRows != nullptr][Figure != nullptr](State, Module, Lines, FirstRow, Differences,
                                                   KeptRows, Figure);
  if (Figure && !Figure->Others.empty())
    Figure->ReadOtherValues =
        OtherValuesReader(State, FirstRow, Module.CosTotalFrames, Figure->Others.size());
  Module.CosValidFrames = Differences.size();
  return Differences;
}

TArrayOfDouble ReadSignalDifferences(const TNocturoState& State, TCosModule& Module) {
  TArrayOfDouble Differences = CollectSignalDifferences(State, Module);
  SaveDifferences(Differences, State, Module.BeforeSharedFiles);
  return Differences;
}

void SaveDifferences(const TArrayOfDouble& Differences, const TNocturoState& State,
                     const std::function<void()>& BeforeWrite) {
  std::string Content;
  Content.reserve(Differences.size() * 24 + 64);
  // The lines are written into a block on the stack and added a block at a time: one call to
  // the string's append per line would cost more than writing the line.
  char Block[4096];
  char* Out = Block;
  for (std::size_t I = 0; I < Differences.size(); ++I) {
    if (Block + sizeof Block - Out < 64) {
      Content.append(Block, static_cast<std::size_t>(Out - Block));
      Out = Block;
    }
    Out = WriteSideFileLine(Out, I, Differences[I]);
  }
  Content.append(Block, static_cast<std::size_t>(Out - Block));
  Content.append(kSideFileLineBreak);
  AppendDecimal(Content, Differences.size());
  Content.append(kSideFileLineBreak);
  Content.append(GroupedNumber(MeanOf(Differences), 3, State.ThousandSeparator))
      .append(kSideFileLineBreak);
  if (BeforeWrite) BeforeWrite();
  WriteWholeFile(std::string(kCosSideFileName), Content);
}

std::string BuildCosResultsPath(std::string_view CsvPath, TCosModule& Module) {
  Module.CosInputFileName = FileNameOf(CsvPath);
  return std::string(FolderOf(CsvPath)).append(kCosResultsFileName);
}

std::string ReportNumber(double Value, std::string_view ThousandSeparator) {
  std::string Text = GroupedNumber(Value, 1, ThousandSeparator);
  for (char& C : Text)
    if (C == ' ') C = ',';
  return Text;
}

TCheckOutcome CheckOccultedSignal(TNocturoState& State, IPlatform& Platform, TCosModule& Module) {
  Module.Summary = TCosSummary{};
  const TCosStatistics Statistics =
      ComputeStatistics(ReadSignalDifferences(State, Module), State.MagDrop);
  if (Module.KeepSummary)
    Module.Summary = {true,
                      State.MagDrop,
                      Module.CosTotalFrames,
                      Module.CosValidFrames,
                      Module.CosAnomalyCount,
                      Statistics.AduMean,
                      Statistics.AduStdDev,
                      Statistics.Threshold2Sigma,
                      Statistics.Threshold3Sigma,
                      Statistics.AduOcculted,
                      Statistics.DropSigma,
                      std::string(Statistics.Conclusion)};
  if (Module.KeepFigure) {
    Module.Figure.MagDrop = State.MagDrop;
    Module.Figure.Mean = Statistics.AduMean;
    Module.Figure.Threshold2Sigma = Statistics.Threshold2Sigma;
    Module.Figure.Threshold3Sigma = Statistics.Threshold3Sigma;
    Module.Figure.Occulted = Statistics.AduOcculted;
  }
  const std::string ResultsPath = BuildCosResultsPath(State.CsvFileName, Module);

  if (Module.CosAnomalyCount > 0) {
    State.CosReport = AnomalyReport(State, Module, Statistics);
    return TCheckOutcome::Completed;
  }

  const std::string Header = std::string(kResultsHeader).append(State.CRLF);
  const bool Saved =
      AppendResultsFile(Platform, ResultsRow(State, Module, Statistics), ResultsPath, Header);
  // The report tells what happened to the row; a row not written leaves ResultsFileName alone.
  State.CosReport = CleanReport(State, Module, Statistics, ResultsPath, Saved);
  if (!Saved) return TCheckOutcome::ResultsNotSaved;
  State.ResultsFileName = ResultsPath;
  return TCheckOutcome::Completed;
}

}  // namespace nocturo
