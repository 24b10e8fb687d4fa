#include "checks/check_figures_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "common/nocturo_error.h"

namespace nocturo {
namespace {

using nlohmann::json;

[[noreturn]] void Refuse(const std::string& What) {
  throw TNocturoError("The chart request is not valid: " + What + ".");
}

// ---- Writing ----

json ScalarToJson(double Value) {
  if (std::isnan(Value)) return "NaN";
  if (std::isinf(Value)) return Value > 0 ? "Inf" : "-Inf";
  return Value;
}

void AppendNumber(std::string& Text, double Value) {
  if (std::isnan(Value)) {
    Text += "NaN";
  } else if (std::isinf(Value)) {
    Text += Value > 0 ? "Inf" : "-Inf";
  } else {
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    Text.append(Buffer, Result.ptr);
  }
}

// Frame numbers are nearly always First, First + Step, ...: then three numbers say it all. The
// test uses the very expression the reader evaluates, so the values come back bit for bit.
bool EvenlySpaced(const std::vector<double>& Values, double& First, double& Step) {
  if (Values.size() < 2) return false;
  First = Values[0];
  Step = Values[1] - Values[0];
  if (!std::isfinite(First) || !std::isfinite(Step)) return false;
  for (std::size_t I = 0; I < Values.size(); ++I) {
    const double Expected = First + static_cast<double>(I) * Step;
    if (Values[I] != Expected || std::signbit(Values[I]) != std::signbit(Expected)) return false;
  }
  return true;
}

json SeriesToJson(const std::vector<double>& Values) {
  double First = 0;
  double Step = 0;
  if (EvenlySpaced(Values, First, Step)) {
    return json{{"First", First}, {"Step", Step}, {"Count", Values.size()}};
  }
  std::string Text;
  Text.reserve(Values.size() * 12);
  for (std::size_t I = 0; I < Values.size(); ++I) {
    if (I > 0) Text += ' ';
    AppendNumber(Text, Values[I]);
  }
  return Text;
}

char LabelCode(TCtsFigureLabel Label) {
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

json FigureToJson(const TCosFigure& Figure) {
  return json{{"Frames", SeriesToJson(Figure.Frames)},
              {"Values", SeriesToJson(Figure.Values)},
              {"MagDrop", ScalarToJson(Figure.MagDrop)},
              {"Mean", ScalarToJson(Figure.Mean)},
              {"Threshold2Sigma", ScalarToJson(Figure.Threshold2Sigma)},
              {"Threshold3Sigma", ScalarToJson(Figure.Threshold3Sigma)},
              {"Occulted", ScalarToJson(Figure.Occulted)}};
}

json FigureToJson(const TCtsFigure& Figure) {
  std::string Labels;
  Labels.reserve(Figure.Labels.size());
  for (const TCtsFigureLabel Label : Figure.Labels) Labels += LabelCode(Label);
  return json{{"ExposureMs", ScalarToJson(Figure.ExposureMs)},
              {"Frames", SeriesToJson(Figure.Frames)},
              {"DeltaMs", SeriesToJson(Figure.DeltaMs)},
              {"Labels", std::move(Labels)},
              {"UnreadableFrames", SeriesToJson(Figure.UnreadableFrames)}};
}

json LedToJson(const TAqdLedFigure& Led) {
  std::vector<double> FirstFrames;
  std::vector<double> LastFrames;
  std::string Kept;
  FirstFrames.reserve(Led.Pulses.size());
  LastFrames.reserve(Led.Pulses.size());
  Kept.reserve(Led.Pulses.size());
  for (const TAqdFigurePulse& Pulse : Led.Pulses) {
    FirstFrames.push_back(Pulse.FirstFrame);
    LastFrames.push_back(Pulse.LastFrame);
    Kept += Pulse.Kept ? '1' : '0';
  }
  return json{{"Led", Led.Led},
              {"Frames", SeriesToJson(Led.Frames)},
              {"Signal", SeriesToJson(Led.Signal)},
              {"Threshold", ScalarToJson(Led.Threshold)},
              {"PulseFirstFrames", SeriesToJson(FirstFrames)},
              {"PulseLastFrames", SeriesToJson(LastFrames)},
              {"PulseKept", std::move(Kept)},
              {"PulseTimes", SeriesToJson(Led.PulseTimes)},
              {"PulseDelaysMs", SeriesToJson(Led.PulseDelaysMs)},
              {"Error", Led.Error}};
}

json FigureToJson(const TAqdFigure& Figure) {
  json Leds = json::array();
  for (const TAqdLedFigure& Led : Figure.Leds) Leds.push_back(LedToJson(Led));
  return json{{"Leds", std::move(Leds)},
              {"LineY", SeriesToJson(Figure.LineY)},
              {"MeanDelayMs", SeriesToJson(Figure.MeanDelayMs)},
              {"Slope", ScalarToJson(Figure.Slope)},
              {"Intercept", ScalarToJson(Figure.Intercept)}};
}

// ---- Reading ----

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A request is a few hundred JSON values at most five deep, its long series being texts. Beyond
// these, a document of millions of tiny values (which the parser holds at many times their
// size) is refused while it is being read.
constexpr std::size_t kMaxJsonValues = 10000;
constexpr int kMaxJsonDepth = 16;

std::string Quoted(const char* Name) {
  return std::string("\"") + Name + '"';
}

std::string SizeText(std::size_t Bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return Bytes % kMiB == 0 ? std::to_string(Bytes / kMiB) + " MiB"
                           : std::to_string(Bytes) + " bytes";
}

json ParseBounded(std::string_view Json) {
  std::size_t Values = 0;
  const json::parser_callback_t Bound = [&Values](int Depth, json::parse_event_t Event, json&) {
    if (Depth > kMaxJsonDepth)
      Refuse("it is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    const bool Closing =
        Event == json::parse_event_t::object_end || Event == json::parse_event_t::array_end;
    if (!Closing && ++Values > kMaxJsonValues)
      Refuse("it holds more than " + std::to_string(kMaxJsonValues) + " JSON values");
    return true;
  };
  try {
    return json::parse(Json, Bound);
  } catch (const json::exception& Error) {
    throw TNocturoError(std::string("The chart request is not valid JSON: ") + Error.what());
  }
}

const json& Member(const json& Object, const char* Name) {
  const auto Found = Object.find(Name);
  if (Found == Object.end()) Refuse(Quoted(Name) + " is missing");
  return *Found;
}

const std::string& TextOf(const json& Object, const char* Name, std::size_t MaxBytes) {
  const json& Value = Member(Object, Name);
  if (!Value.is_string()) Refuse(Quoted(Name) + " is not a text");
  const auto& Text = Value.get_ref<const std::string&>();
  if (Text.size() > MaxBytes)
    Refuse(Quoted(Name) + " is longer than " + std::to_string(MaxBytes) + " bytes");
  return Text;
}

double ScalarOf(const json& Object, const char* Name) {
  const json& Value = Member(Object, Name);
  if (Value.is_number()) return Value.get<double>();
  if (Value.is_string()) {
    const std::string& Text = Value.get_ref<const std::string&>();
    if (Text == "NaN") return kNaN;
    if (Text == "Inf") return std::numeric_limits<double>::infinity();
    if (Text == "-Inf") return -std::numeric_limits<double>::infinity();
  }
  Refuse(Quoted(Name) + " is not a number");
}

// One number of a packed series; from_chars also takes "NaN", "Inf" and "-Inf" as written.
const char* ReadPackedNumber(const char* At, const char* End, double& Value, const char* Name) {
  const auto Result = std::from_chars(At, End, Value);
  if (Result.ec != std::errc() || (Result.ptr != End && *Result.ptr != ' ')) {
    Refuse(Quoted(Name) + " holds something that is not a number");
  }
  if (std::isnan(Value)) Value = kNaN;
  return Result.ptr;
}

void RequireSameLength(std::size_t A, std::size_t B, const char* NameA, const char* NameB) {
  if (A != B) Refuse(Quoted(NameA) + " and " + Quoted(NameB) + " differ in length");
}

// Reads the figures within the limits of one request.
class TFigureReader {
 public:
  explicit TFigureReader(const TChartRequestLimits& Limits) : Limits(Limits) {}

  std::vector<double> SeriesOf(const json& Object, const char* Name) const {
    const json& Value = Member(Object, Name);
    if (Value.is_object()) return Expanded(Value, Name);
    if (!Value.is_string()) Refuse(Quoted(Name) + " is not a series");
    return Unpacked(Value.get_ref<const std::string&>(), Name);
  }

  TCosFigure CosFigureOf(const json& Object) const;
  TCtsFigure CtsFigureOf(const json& Object) const;
  TAqdFigure AqdFigureOf(const json& Object) const;
  // The figure of Series's check from Object.
  void Read(const json& Object, TCosFigure& Series) const { Series = CosFigureOf(Object); }
  void Read(const json& Object, TCtsFigure& Series) const { Series = CtsFigureOf(Object); }
  void Read(const json& Object, TAqdFigure& Series) const { Series = AqdFigureOf(Object); }

 private:
  [[noreturn]] void RefuseLength(const char* Name) const {
    Refuse(Quoted(Name) + " holds more than " + std::to_string(Limits.SeriesPoints) + " points");
  }

  // First, First + Step, ...: the count is weighed before a single point is made.
  std::vector<double> Expanded(const json& Packed, const char* Name) const {
    const double First = ScalarOf(Packed, "First");
    const double Step = ScalarOf(Packed, "Step");
    const json& Count = Member(Packed, "Count");
    if (!Count.is_number_unsigned()) Refuse(Quoted(Name) + " has a bad count");
    if (Count.get<std::uint64_t>() > Limits.SeriesPoints) RefuseLength(Name);
    std::vector<double> Series(static_cast<std::size_t>(Count.get<std::uint64_t>()));
    for (std::size_t I = 0; I < Series.size(); ++I) {
      const double Value = First + static_cast<double>(I) * Step;
      Series[I] = std::isnan(Value) ? kNaN : Value;
    }
    return Series;
  }

  std::vector<double> Unpacked(const std::string& Text, const char* Name) const {
    std::vector<double> Series;
    if (Text.empty()) return Series;
    Series.reserve(std::min(Text.size() / 8, Limits.SeriesPoints));
    const char* At = Text.data();
    const char* const End = At + Text.size();
    for (;;) {
      if (Series.size() == Limits.SeriesPoints) RefuseLength(Name);
      double Number = 0;
      At = ReadPackedNumber(At, End, Number, Name);
      Series.push_back(Number);
      if (At == End) return Series;
      ++At;  // the blank between two numbers
    }
  }

  TAqdLedFigure LedOf(const json& Object) const;

  const TChartRequestLimits& Limits;
};

TCosFigure TFigureReader::CosFigureOf(const json& Object) const {
  TCosFigure Figure;
  Figure.Frames = SeriesOf(Object, "Frames");
  Figure.Values = SeriesOf(Object, "Values");
  RequireSameLength(Figure.Frames.size(), Figure.Values.size(), "Frames", "Values");
  Figure.MagDrop = ScalarOf(Object, "MagDrop");
  Figure.Mean = ScalarOf(Object, "Mean");
  Figure.Threshold2Sigma = ScalarOf(Object, "Threshold2Sigma");
  Figure.Threshold3Sigma = ScalarOf(Object, "Threshold3Sigma");
  Figure.Occulted = ScalarOf(Object, "Occulted");
  return Figure;
}

TCtsFigure TFigureReader::CtsFigureOf(const json& Object) const {
  TCtsFigure Figure;
  Figure.ExposureMs = ScalarOf(Object, "ExposureMs");
  Figure.Frames = SeriesOf(Object, "Frames");
  Figure.DeltaMs = SeriesOf(Object, "DeltaMs");
  RequireSameLength(Figure.Frames.size(), Figure.DeltaMs.size(), "Frames", "DeltaMs");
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
  Figure.UnreadableFrames = SeriesOf(Object, "UnreadableFrames");
  return Figure;
}

TAqdLedFigure TFigureReader::LedOf(const json& Object) const {
  if (!Object.is_object()) Refuse("an LED is not an object");
  TAqdLedFigure Led;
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
  Led.Error = TextOf(Object, "Error", Limits.TextBytes);
  return Led;
}

TAqdFigure TFigureReader::AqdFigureOf(const json& Object) const {
  TAqdFigure Figure;
  const json& Leds = Member(Object, "Leds");
  if (!Leds.is_array()) Refuse("\"Leds\" is not a list");
  if (Leds.size() > kMaxChartLeds)
    Refuse("\"Leds\" holds more than " + std::to_string(kMaxChartLeds) + " LEDs");
  for (const json& Led : Leds) Figure.Leds.push_back(LedOf(Led));
  Figure.LineY = SeriesOf(Object, "LineY");
  Figure.MeanDelayMs = SeriesOf(Object, "MeanDelayMs");
  RequireSameLength(Figure.LineY.size(), Figure.MeanDelayMs.size(), "LineY", "MeanDelayMs");
  Figure.Slope = ScalarOf(Object, "Slope");
  Figure.Intercept = ScalarOf(Object, "Intercept");
  return Figure;
}

// The check whose figure the variant holds.
std::string_view CheckOfFigure(const TCheckFigure& Figure) {
  return DescriptorOf(KindOf(Figure)).Command;
}

}  // namespace

std::string ChartRequestToJson(const TChartRequest& Request) {
  if (Request.Check != CheckOfFigure(Request.Figure)) {
    throw TNocturoError("The chart of \"" + Request.Check + "\" was given the figure of \"" +
                        std::string(CheckOfFigure(Request.Figure)) + "\".");
  }
  json Document{{"Check", Request.Check},
                {"Title", Request.Title},
                {"Figure", std::visit([](const auto& Figure) { return FigureToJson(Figure); },
                                      Request.Figure)}};
  // A title taken from a file name need not be UTF-8: replace what is not, rather than fail.
  return Document.dump(-1, ' ', false, json::error_handler_t::replace);
}

TChartRequest ChartRequestFromJson(std::string_view Json, const TChartRequestLimits& Limits) {
  if (Json.size() > Limits.Bytes) Refuse("it is larger than " + SizeText(Limits.Bytes));
  const json Document = ParseBounded(Json);
  if (!Document.is_object()) Refuse("it is not an object");
  TChartRequest Request;
  Request.Check = TextOf(Document, "Check", Limits.TextBytes);
  Request.Title = TextOf(Document, "Title", Limits.TextBytes);
  const json& Figure = Member(Document, "Figure");
  if (!Figure.is_object()) Refuse("\"Figure\" is not an object");
  const TCheckDescriptor* Check = FindCheck(Request.Check);
  if (!Check) {
    // Quoted as JSON, so that a line break in it cannot split the one-line message.
    Refuse(json(Request.Check).dump(-1, ' ', false, json::error_handler_t::replace) +
           " is not a check");
  }
  Request.Figure = EmptyFigure(Check->Kind);
  const TFigureReader Reader(Limits);
  std::visit([&](auto& Series) { Reader.Read(Figure, Series); }, Request.Figure);
  return Request;
}

}  // namespace nocturo
