// The chart request's reader and writer: any input is read or refused with a TNocturoError, never
// a crash; what is read is written, and the writing read again is the same request to the bit
// (not-a-number, the infinities, signed zeros and packed series included).
//
// The limits are the program's but for the series length: a packed series of a few bytes may
// ask for as many points as the limit allows, and at ten million per series a single input
// would take over a gigabyte and a second.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "checks/check_figures_json.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using nocturo::fuzz::Expect;

constexpr nocturo::TChartRequestLimits kLimits{.SeriesPoints = 4096};

bool SameBits(double A, double B) {
  return std::bit_cast<std::uint64_t>(A) == std::bit_cast<std::uint64_t>(B);
}

void ExpectSame(const std::vector<double>& A, const std::vector<double>& B) {
  Expect(A.size() == B.size(), "a series changed its length");
  for (std::size_t I = 0; I < A.size(); ++I) Expect(SameBits(A[I], B[I]), "a point changed");
}

void ExpectSame(const nocturo::TCosFigure& A, const nocturo::TCosFigure& B) {
  ExpectSame(A.Frames, B.Frames);
  ExpectSame(A.Values, B.Values);
  ExpectSame({A.MagDrop, A.Mean, A.Threshold2Sigma, A.Threshold3Sigma, A.Occulted},
             {B.MagDrop, B.Mean, B.Threshold2Sigma, B.Threshold3Sigma, B.Occulted});
}

void ExpectSame(const nocturo::TCtsFigure& A, const nocturo::TCtsFigure& B) {
  Expect(SameBits(A.ExposureMs, B.ExposureMs), "the exposure changed");
  ExpectSame(A.Frames, B.Frames);
  ExpectSame(A.DeltaMs, B.DeltaMs);
  Expect(A.Labels == B.Labels, "the labels changed");
  ExpectSame(A.UnreadableFrames, B.UnreadableFrames);
}

void ExpectSame(const nocturo::TAqdLedFigure& A, const nocturo::TAqdLedFigure& B) {
  Expect(A.Led == B.Led && A.Error == B.Error, "an LED's number or error changed");
  ExpectSame(A.Frames, B.Frames);
  ExpectSame(A.Signal, B.Signal);
  Expect(SameBits(A.Threshold, B.Threshold), "a threshold changed");
  Expect(A.Pulses.size() == B.Pulses.size(), "the pulses changed their number");
  for (std::size_t I = 0; I < A.Pulses.size(); ++I) {
    Expect(SameBits(A.Pulses[I].FirstFrame, B.Pulses[I].FirstFrame) &&
               SameBits(A.Pulses[I].LastFrame, B.Pulses[I].LastFrame) &&
               A.Pulses[I].Kept == B.Pulses[I].Kept,
           "a pulse changed");
  }
  ExpectSame(A.PulseTimes, B.PulseTimes);
  ExpectSame(A.PulseDelaysMs, B.PulseDelaysMs);
}

void ExpectSame(const nocturo::TAqdFigure& A, const nocturo::TAqdFigure& B) {
  Expect(A.Leds.size() == B.Leds.size(), "the LEDs changed their number");
  for (std::size_t I = 0; I < A.Leds.size(); ++I) ExpectSame(A.Leds[I], B.Leds[I]);
  ExpectSame(A.LineY, B.LineY);
  ExpectSame(A.MeanDelayMs, B.MeanDelayMs);
  Expect(SameBits(A.Slope, B.Slope) && SameBits(A.Intercept, B.Intercept), "the line changed");
}

void ExpectSame(const nocturo::TDetFigure& A, const nocturo::TDetFigure& B) {
  Expect(A.FileName == B.FileName, "the file name changed");
  const nocturo::TDetOutcome& X = A.Outcome;
  const nocturo::TDetOutcome& Y = B.Outcome;
  Expect(X.Durations.size() == Y.Durations.size(), "the durations changed their number");
  for (std::size_t I = 0; I < X.Durations.size(); ++I) {
    const nocturo::TDetDurationResult& P = X.Durations[I];
    const nocturo::TDetDurationResult& Q = Y.Durations[I];
    ExpectSame(
        {P.Seconds, P.Frames, P.Threshold, P.Probability, P.ProbabilityLow, P.ProbabilityHigh},
        {Q.Seconds, Q.Frames, Q.Threshold, Q.Probability, Q.ProbabilityLow, Q.ProbabilityHigh});
    Expect(P.Window == Q.Window, "a window changed");
  }
  ExpectSame({X.FrameTimeMs, X.BaselineMean, X.EventDepth, X.FalseAlarm, X.PredictedSeconds},
             {Y.FrameTimeMs, Y.BaselineMean, Y.EventDepth, Y.FalseAlarm, Y.PredictedSeconds});
  // An answer that is not a number is no answer: it comes back absent.
  const auto Answer = [](const std::optional<double>& Value) {
    return Value && !std::isnan(*Value) ? Value : std::nullopt;
  };
  Expect(Answer(X.MinDetectableSeconds) == Y.MinDetectableSeconds &&
             Answer(X.P90Seconds) == Y.P90Seconds,
         "an answer changed");
  ExpectSame(X.NoiseHistogram.Edges, Y.NoiseHistogram.Edges);
  Expect(X.NoiseHistogram.Counts == Y.NoiseHistogram.Counts, "the histogram changed");
  ExpectSame(X.Example.Values, Y.Example.Values);
  ExpectSame({X.Example.Seconds, X.Example.EventStart, X.Example.EventFrames, X.Example.Statistic},
             {Y.Example.Seconds, Y.Example.EventStart, Y.Example.EventFrames, Y.Example.Statistic});
  Expect(X.Example.Window == Y.Example.Window &&
             X.Example.DetectedStart == Y.Example.DetectedStart &&
             X.Example.Detected == Y.Example.Detected,
         "the example's window changed");
  ExpectSame(A.LightCurve, B.LightCurve);
  ExpectSame(A.FrameNumbers, B.FrameNumbers);
  ExpectSame({X.TrendSlope, X.TrendIntercept, X.Observed.Depth, X.Observed.PAdjusted},
             {Y.TrendSlope, Y.TrendIntercept, Y.Observed.Depth, Y.Observed.PAdjusted});
  Expect(X.Observed.FirstIndex == Y.Observed.FirstIndex &&
             X.Observed.LastIndex == Y.Observed.LastIndex,
         "the dip's window changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  nocturo::TChartRequest Request;
  try {
    Request = nocturo::ChartRequestFromJson(nocturo::fuzz::AsText(Data, Size), kLimits);
  } catch (const nocturo::TNocturoError&) {
    return 0;
  }
  Expect(Request.Title.size() <= kLimits.TextBytes, "a title beyond the limit was read");
  if (const auto* Aqd = std::get_if<nocturo::TAqdFigure>(&Request.Figure))
    Expect(Aqd->Leds.size() <= nocturo::kMaxChartLeds, "more LEDs than the limit were read");

  // The written form may be longer than the input (a packed series whose values cannot be
  // packed again is written out in full), but never holds more points.
  const std::string Json = nocturo::ChartRequestToJson(Request);
  nocturo::TChartRequestLimits AnyLength = kLimits;
  AnyLength.Bytes = std::numeric_limits<std::size_t>::max();
  const nocturo::TChartRequest Again = nocturo::ChartRequestFromJson(Json, AnyLength);
  Expect(Again.Check == Request.Check && Again.Title == Request.Title,
         "the check or the title changed");
  Expect(Again.Figure.index() == Request.Figure.index(), "the figure changed its kind");
  std::visit(
      [&](const auto& Figure) {
        ExpectSame(Figure, std::get<std::decay_t<decltype(Figure)>>(Again.Figure));
      },
      Request.Figure);
  return 0;
}
