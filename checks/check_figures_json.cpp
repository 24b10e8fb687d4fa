/*
 * Turns a chart request (a check's command, a title and one run's figure) into one JSON document
 * and back. On the writing side, each figure type has its own WriteFigure overload, picked by
 * std::visit on the variant, and each lays its series and scalars into a TObjectText. A picture
 * request writes empty series in place of the times of day and the other objects. On the reading
 * side, the text's size is bounded first, then it is parsed, and the run is looked up by its
 * "Check" command to build an empty figure of that kind, so the name alone decides which
 * TFigureReader method reads "Figure". Each reader method checks types, ranges and the lengths of
 * series that belong together, and refuses the request at the first mismatch.
 */
#include "checks/check_figures_json.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "checks/chart_json_io.h"
#include "checks/detectability_figure_json.h"

namespace nocturo {
namespace {

using namespace chart_json;

// ---- Writing ----

char LabelCode(TCtsFigureLabel Label) {
  // Each label becomes one character so that all the labels travel as one string.
  // TCtsFigureLabel::None falls through to '-', as does any value outside the enum. CtsFigureOf
  // maps '-', 'J' and 'D' back and refuses any other character.
  switch (Label) {
    case TCtsFigureLabel::Jitter:
      return 'J';
    case TCtsFigureLabel::Dropped:
      return 'D';
    case TCtsFigureLabel::None:
      break;
  }
  return '-';
}

// What a picture's request holds in place of the series only the window shows.
const std::vector<double> kNoSeries;
const std::vector<TCosObjectFigure> kNoObjects;

void WriteFigure(std::string& Text, const TCosFigure& Figure, TChartContent Content) {
  const bool Whole = Content == TChartContent::Whole;
  TObjectText Object(Text);
  Object.Series("Frames", Figure.Frames);
  Object.Series("Values", Figure.Values);
  Object.Series("Times", Whole ? Figure.Times : kNoSeries);
  std::string& Others = Object.Inner("Others");
  Others += '[';
  for (const TCosObjectFigure& Other : Whole ? Figure.Others : kNoObjects) {
    // The first entry is recognised by its address, so only the entries after it get a leading
    // comma. A picture iterates the empty kNoObjects and never enters the loop, so "Others" comes
    // out as [].
    if (&Other != Figure.Others.data()) Others += ',';
    TObjectText Entry(Others);
    Entry.Value("Object", Other.Object);
    Entry.Value("Type", Other.Type);
    Entry.Series("Values", Other.Values);
  }
  Others += ']';
  Object.Scalar("MagDrop", Figure.MagDrop);
  Object.Scalar("Mean", Figure.Mean);
  Object.Scalar("Threshold2Sigma", Figure.Threshold2Sigma);
  Object.Scalar("Threshold3Sigma", Figure.Threshold3Sigma);
  Object.Scalar("Occulted", Figure.Occulted);
}

void WriteFigure(std::string& Text, const TCtsFigure& Figure, TChartContent Content) {
  std::string Labels;
  Labels.reserve(Figure.Labels.size());
  // There is one code per label, so the string's length equals the label count, which the reader
  // requires to equal the length of Frames.
  for (const TCtsFigureLabel Label : Figure.Labels) Labels += LabelCode(Label);
  TObjectText Object(Text);
  Object.Scalar("ExposureMs", Figure.ExposureMs);
  Object.Series("Frames", Figure.Frames);
  Object.Series("DeltaMs", Figure.DeltaMs);
  // The codes are only '-', 'J' and 'D', so the string is quoted raw with nothing to escape.
  Object.Raw("Labels", '"' + Labels + '"');
  Object.Series("Times", Content == TChartContent::Whole ? Figure.Times : kNoSeries);
  Object.Series("UnreadableFrames", Figure.UnreadableFrames);
  Object.Scalar("FramesLost", Figure.FramesLost);
}

// Pulses are written as three parallel series, one entry each per pulse, and LedOf rebuilds each
// pulse from the same index of all three. For example, pulses {10, 14, kept} and {40, 43, dropped}
// give [10,40], [14,43] and "10".
void WriteLed(std::string& Text, const TAqdLedFigure& Led) {
  std::vector<double> FirstFrames;
  std::vector<double> LastFrames;
  std::string Kept;
  for (const TAqdFigurePulse& Pulse : Led.Pulses) {
    FirstFrames.push_back(Pulse.FirstFrame);
    LastFrames.push_back(Pulse.LastFrame);
    Kept += Pulse.Kept ? '1' : '0';
  }
  TObjectText Object(Text);
  Object.Value("Led", Led.Led);
  Object.Series("Frames", Led.Frames);
  Object.Series("Signal", Led.Signal);
  Object.Scalar("Threshold", Led.Threshold);
  Object.Series("PulseFirstFrames", FirstFrames);
  Object.Series("PulseLastFrames", LastFrames);
  Object.Raw("PulseKept", '"' + Kept + '"');
  Object.Series("PulseTimes", Led.PulseTimes);
  Object.Series("PulseDelaysMs", Led.PulseDelaysMs);
  Object.Scalar("DelayStdDevMs", Led.DelayStdDevMs);
  Object.Value("Error", Led.Error);
}

void WriteFigure(std::string& Text, const TAqdFigure& Figure, TChartContent Content) {
  TObjectText Object(Text);
  std::string& Leds = Object.Inner("Leds");
  Leds += '[';
  for (const TAqdLedFigure& Led : Figure.Leds) {
    if (&Led != Figure.Leds.data()) Leds += ',';
    WriteLed(Leds, Led);
  }
  Leds += ']';
  Object.Series("Times", Content == TChartContent::Whole ? Figure.Times : kNoSeries);
  Object.Series("LineY", Figure.LineY);
  Object.Series("MeanDelayMs", Figure.MeanDelayMs);
  Object.Value("LineLeds", Figure.LineLeds);
  Object.Scalar("Slope", Figure.Slope);
  Object.Scalar("Intercept", Figure.Intercept);
  Object.Scalar("RSquared", Figure.RSquared);
}

// Content is ignored here: a detectability figure is written whole for a picture just as for the
// window.
void WriteFigure(std::string& Text, const TDetFigure& Figure, TChartContent) {
  WriteDetFigure(Text, Figure);
}

// ---- Reading ----

// Reads the figures within the limits of one request.
class TFigureReader : public TSeriesReader {
 public:
  using TSeriesReader::TSeriesReader;

  // Each reader builds a fresh figure. The Read overloads below let std::visit in
  // ChartRequestFromJson reach the right one by the variant's alternative.
  TCosFigure CosFigureOf(const json& Object) const;
  TCtsFigure CtsFigureOf(const json& Object) const;
  TAqdFigure AqdFigureOf(const json& Object) const;
  // The figure of Series's check from Object.
  void Read(const json& Object, TCosFigure& Series) const { Series = CosFigureOf(Object); }
  void Read(const json& Object, TCtsFigure& Series) const { Series = CtsFigureOf(Object); }
  void Read(const json& Object, TAqdFigure& Series) const { Series = AqdFigureOf(Object); }
  void Read(const json& Object, TDetFigure& Series) const { Series = DetFigureOf(*this, Object); }

 private:
  TAqdLedFigure LedOf(const json& Object) const;
  TCosObjectFigure OtherOf(const json& Object, std::size_t Frames) const;
};

TCosFigure TFigureReader::CosFigureOf(const json& Object) const {
  TCosFigure Figure;
  Figure.Frames = SeriesOf(Object, "Frames");
  Figure.Values = SeriesOf(Object, "Values");
  RequireSameLength(Figure.Frames.size(), Figure.Values.size(), "Frames", "Values");
  // Times is among the series that may be absent, and it is given the frame count as its expected
  // length.
  Figure.Times = AddedSeriesOf(Object, "Times", Figure.Frames.size());
  // Others is optional. Its count is capped at kMaxCosOtherObjects before any object is built, and
  // each object is checked against the frame count.
  if (Object.contains("Others")) {
    const json& Others = Object["Others"];
    if (!Others.is_array()) Refuse("\"Others\" is not a list");
    if (Others.size() > kMaxCosOtherObjects)
      Refuse("\"Others\" holds more than " + std::to_string(kMaxCosOtherObjects) + " objects");
    for (const json& Other : Others) Figure.Others.push_back(OtherOf(Other, Figure.Frames.size()));
  }
  Figure.MagDrop = ScalarOf(Object, "MagDrop");
  Figure.Mean = ScalarOf(Object, "Mean");
  Figure.Threshold2Sigma = ScalarOf(Object, "Threshold2Sigma");
  Figure.Threshold3Sigma = ScalarOf(Object, "Threshold3Sigma");
  Figure.Occulted = ScalarOf(Object, "Occulted");
  return Figure;
}

TCosObjectFigure TFigureReader::OtherOf(const json& Object, std::size_t Frames) const {
  if (!Object.is_object()) Refuse("an object of \"Others\" is not an object");
  TCosObjectFigure Other;
  // The range is checked on the 64-bit value before get<int>, so the narrowing cannot overflow; 1
  // and 1001 are both refused.
  const json& Number = Member(Object, "Object");
  if (!Number.is_number_integer() || Number.get<std::int64_t>() < 2 ||
      Number.get<std::int64_t>() > 1000)
    Refuse("\"Object\" is not a number from 2 to 1000");
  Other.Object = Number.get<int>();
  Other.Type = TextOf(Object, "Type", Limits.TextBytes);
  Other.Values = SeriesOf(Object, "Values");  // empty: not read
  // Only a filled series must match Frames; an empty one passes whatever the frame count.
  if (!Other.Values.empty()) RequireSameLength(Frames, Other.Values.size(), "Frames", "Values");
  return Other;
}

TCtsFigure TFigureReader::CtsFigureOf(const json& Object) const {
  TCtsFigure Figure;
  Figure.ExposureMs = ScalarOf(Object, "ExposureMs");
  Figure.Frames = SeriesOf(Object, "Frames");
  Figure.DeltaMs = SeriesOf(Object, "DeltaMs");
  RequireSameLength(Figure.Frames.size(), Figure.DeltaMs.size(), "Frames", "DeltaMs");
  // Labels take one byte per frame, so their text is bounded by the series point limit rather than
  // the text limit.
  const std::string& Labels = TextOf(Object, "Labels", Limits.SeriesPoints);
  RequireSameLength(Figure.Frames.size(), Labels.size(), "Frames", "Labels");
  Figure.Labels.reserve(Labels.size());
  for (const char Code : Labels) {
    switch (Code) {
      case '-':
        Figure.Labels.push_back(TCtsFigureLabel::None);
        break;
      case 'J':
        Figure.Labels.push_back(TCtsFigureLabel::Jitter);
        break;
      case 'D':
        Figure.Labels.push_back(TCtsFigureLabel::Dropped);
        break;
      default:
        Refuse("\"Labels\" holds an unknown label");
    }
  }
  Figure.Times = AddedSeriesOf(Object, "Times", Figure.Frames.size());
  Figure.UnreadableFrames = SeriesOf(Object, "UnreadableFrames");
  // Not in the requests of earlier versions.
  if (Object.contains("FramesLost")) Figure.FramesLost = ScalarOf(Object, "FramesLost");
  return Figure;
}

TAqdLedFigure TFigureReader::LedOf(const json& Object) const {
  if (!Object.is_object()) Refuse("an LED is not an object");
  TAqdLedFigure Led;
  // As with "Object", the 64-bit value is range-checked before narrowing, so only LED numbers 1 to
  // 3 pass.
  const json& Number = Member(Object, "Led");
  if (!Number.is_number_integer() || Number.get<std::int64_t>() < 1 ||
      Number.get<std::int64_t>() > 3) {
    Refuse("\"Led\" is not 1, 2 or 3");
  }
  Led.Led = Number.get<int>();
  Led.Frames = SeriesOf(Object, "Frames");
  Led.Signal = SeriesOf(Object, "Signal");
  RequireSameLength(Led.Frames.size(), Led.Signal.size(), "Frames", "Signal");
  Led.Threshold = ScalarOf(Object, "Threshold");
  // The loop below indexes all three pulse series by the flags' length. The two length checks tie
  // that length to FirstFrames and through it to LastFrames, so no index runs past either series.
  const std::vector<double> FirstFrames = SeriesOf(Object, "PulseFirstFrames");
  const std::vector<double> LastFrames = SeriesOf(Object, "PulseLastFrames");
  const std::string& Kept = TextOf(Object, "PulseKept", Limits.SeriesPoints);
  RequireSameLength(FirstFrames.size(), LastFrames.size(), "PulseFirstFrames", "PulseLastFrames");
  RequireSameLength(FirstFrames.size(), Kept.size(), "PulseFirstFrames", "PulseKept");
  Led.Pulses.reserve(Kept.size());
  for (std::size_t I = 0; I < Kept.size(); ++I) {
    if (Kept[I] != '0' && Kept[I] != '1') Refuse("\"PulseKept\" holds something else than 0 or 1");
    Led.Pulses.push_back({FirstFrames[I], LastFrames[I], Kept[I] == '1'});
  }
  Led.PulseTimes = SeriesOf(Object, "PulseTimes");
  Led.PulseDelaysMs = SeriesOf(Object, "PulseDelaysMs");
  RequireSameLength(Led.PulseTimes.size(), Led.PulseDelaysMs.size(), "PulseTimes", "PulseDelaysMs");
  Led.DelayStdDevMs = Object.contains("DelayStdDevMs") ? ScalarOf(Object, "DelayStdDevMs") : kNaN;
  Led.Error = TextOf(Object, "Error", Limits.TextBytes);
  return Led;
}

TAqdFigure TFigureReader::AqdFigureOf(const json& Object) const {
  TAqdFigure Figure;
  // Leds is required, unlike LineLeds. Its size is checked against kMaxChartLeds before any LED is
  // read.
  const json& Leds = Member(Object, "Leds");
  if (!Leds.is_array()) Refuse("\"Leds\" is not a list");
  if (Leds.size() > kMaxChartLeds)
    Refuse("\"Leds\" holds more than " + std::to_string(kMaxChartLeds) + " LEDs");
  for (const json& Led : Leds) Figure.Leds.push_back(LedOf(Led));
  Figure.LineY = SeriesOf(Object, "LineY");
  Figure.MeanDelayMs = SeriesOf(Object, "MeanDelayMs");
  RequireSameLength(Figure.LineY.size(), Figure.MeanDelayMs.size(), "LineY", "MeanDelayMs");
  // LineLeds is optional and each entry must be 1, 2 or 3. Only a non-empty list must match LineY
  // in length.
  if (Object.contains("LineLeds")) {
    const json& Leds = Object["LineLeds"];
    if (!Leds.is_array()) Refuse("\"LineLeds\" is not a list");
    for (const json& Led : Leds) {
      if (!Led.is_number_integer() || Led.get<std::int64_t>() < 1 || Led.get<std::int64_t>() > 3)
        Refuse("\"LineLeds\" holds something else than 1, 2 or 3");
      Figure.LineLeds.push_back(Led.get<int>());
    }
    if (!Figure.LineLeds.empty())
      RequireSameLength(Figure.LineY.size(), Figure.LineLeds.size(), "LineY", "LineLeds");
  }
  // Times is read against the first LED's frame count, or against 0 when there are no LEDs. The
  // loop then holds every LED's Frames to a non-empty Times: for example, LEDs of 500 and 499
  // frames with 500 times are refused at the second LED.
  const std::size_t Rows = Figure.Leds.empty() ? 0 : Figure.Leds.front().Frames.size();
  Figure.Times = AddedSeriesOf(Object, "Times", Rows);
  for (const TAqdLedFigure& Led : Figure.Leds)
    if (!Figure.Times.empty())
      RequireSameLength(Led.Frames.size(), Figure.Times.size(), "Frames", "Times");
  Figure.Slope = ScalarOf(Object, "Slope");
  Figure.Intercept = ScalarOf(Object, "Intercept");
  // Slope and Intercept are required, while a request without RSquared gives NaN.
  Figure.RSquared = Object.contains("RSquared") ? ScalarOf(Object, "RSquared") : kNaN;
  return Figure;
}

// The check whose figure the variant holds.
std::string_view CheckOfFigure(const TCheckFigure& Figure) {
  // KindOf turns the variant's index into the kind, and that kind's descriptor command is the name
  // a request's "Check" must carry.
  return DescriptorOf(KindOf(Figure)).Command;
}

}  // namespace

std::string ChartRequestToJson(const TChartRequest& Request) {
  // A request built from a TChartRequest always carries the whole figure.
  return ChartRequestToJson(Request.Check, Request.Title, Request.Figure, TChartContent::Whole);
}

std::string ChartRequestToJson(std::string_view Check, std::string_view Title,
                               const TCheckFigure& Figure, TChartContent Content) {
  // A name that differs from the figure's own check is refused before anything is written, and the
  // message names both.
  if (Check != CheckOfFigure(Figure)) {
    throw TNocturoError("The chart of \"" + std::string(Check) + "\" was given the figure of \"" +
                        std::string(CheckOfFigure(Figure)) + "\".");
  }
  std::string Text;
  {
    // Document lives in an inner scope that ends before Text is returned, so whatever it appends
    // when destroyed is part of the result.
    TObjectText Document(Text);
    Document.Value("Check", Check);
    Document.Value("Title", Title);
    // The generic lambda takes the type of the held alternative, which picks the matching
    // WriteFigure overload writing into the "Figure" member.
    std::visit([&](const auto& Series) { WriteFigure(Document.Inner("Figure"), Series, Content); },
               Figure);
  }
  return Text;
}

TChartRequest ChartRequestFromJson(std::string_view Json, const TChartRequestLimits& Limits) {
  // The byte limit is checked before parsing, so an oversized text is never parsed.
  if (Json.size() > Limits.Bytes) Refuse("it is larger than " + SizeText(Limits.Bytes));
  const json Document = ParseBounded(Json);
  if (!Document.is_object()) Refuse("it is not an object");
  TChartRequest Request;
  Request.Check = TextOf(Document, "Check", Limits.TextBytes);
  Request.Title = TextOf(Document, "Title", Limits.TextBytes);
  const json& Figure = Member(Document, "Figure");
  if (!Figure.is_object()) Refuse("\"Figure\" is not an object");
  // FindRun accepts any run, detectability included, not only the checks of the window's list.
  const TCheckDescriptor* Check = FindRun(Request.Check);
  // The replace error handler makes dump substitute invalid UTF-8 instead of throwing, so any name
  // can be quoted in the message.
  if (!Check) {
    // Quoted as JSON, so that a line break in it cannot split the one-line message.
    Refuse(json(Request.Check).dump(-1, ' ', false, json::error_handler_t::replace) +
           " is not a check or a run");
  }
  // The figure's type comes from the named check: std::visit reads into the empty alternative of
  // that kind, so a request's check and its figure cannot disagree once read.
  Request.Figure = EmptyFigure(Check->Kind);
  const TFigureReader Reader(Limits);
  std::visit([&](auto& Series) { Reader.Read(Figure, Series); }, Request.Figure);
  return Request;
}

}  // namespace nocturo
