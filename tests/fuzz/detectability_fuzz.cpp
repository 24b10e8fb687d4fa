// The detectability run's noise model and the run itself on odd light curves: constant series,
// not-a-number, a few frames, huge and tiny values. A result or a TNocturoError; never a crash, a
// hang, a figure out of its range or a sanitizer report.
// Input: a flags byte (bits 0-1 the magnitude drop, bit 2 a baseline range, bit 3 a forced AR
// order, bit 4 a list of durations, bit 5 values ×1e290, bit 6 values ×1e-300, bit 7 the
// baseline's range split in two around its middle), the predicted duration in tenths of a frame,
// the baseline's first and last index as shares of the curve, then two bytes per value (a first
// byte below 8 picks a special value).
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "checks/detectability/detectability.h"
#include "checks/detectability/detectability_report.h"
#include "checks/detectability/noise_model.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using nocturo::fuzz::Expect;

constexpr std::size_t kMaxValues = 400;

double Value(std::uint8_t High, std::uint8_t Low) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  static constexpr double kSpecial[8] = {
      std::numeric_limits<double>::quiet_NaN(),  -kInf, kInf, -0.0, 1e300, -1e300,
      std::numeric_limits<double>::denorm_min(), 0};
  if (High < 8) return kSpecial[High];
  return 500 + static_cast<double>((High - 8) * 256 + Low) / 64;
}

void CheckModel(const nocturo::TArModel& Model) {
  Expect(Model.InnovationRatio > 0 && Model.InnovationRatio <= 1,
         "an innovation variance outside (0, 1] of the series'");
  for (const double Phi : Model.Coefficients)
    Expect(std::isfinite(Phi), "a coefficient not finite");
}

void CheckOutcome(const nocturo::TDetOutcome& Outcome) {
  Expect(std::isfinite(Outcome.Sigma) && Outcome.Sigma > 0, "σ not positive");
  Expect(!Outcome.Durations.empty(), "no duration");
  for (const auto& Row : Outcome.Durations) {
    Expect(Row.Window >= 1 && Row.Window < Outcome.Frames, "a window that does not fit");
    Expect(std::isfinite(Row.Threshold), "a threshold not finite");
    Expect(Row.ProbabilityLow <= Row.Probability && Row.Probability <= Row.ProbabilityHigh &&
               Row.ProbabilityLow >= 0 && Row.ProbabilityHigh <= 1,
           "a probability outside its interval");
  }
  Expect(Outcome.Example.Values.size() == Outcome.Frames, "an example of the wrong length");
  const auto InUnit = [](double P) { return P > 0 && P <= 1; };
  for (const auto& Row : Outcome.Durations)
    Expect(InUnit(Row.ObservedPValue) && Row.ObservedStart + Row.Window <= Outcome.Frames,
           "an observed p-value or window out of range");
  const auto& Dip = Outcome.Observed;
  Expect(InUnit(Dip.PValue) && Dip.PAdjusted >= Dip.PValue && Dip.PAdjusted <= 1,
         "an adjusted p-value below the p-value or above 1");
  Expect(Dip.DurationIndex < Outcome.Durations.size() && Dip.FirstIndex <= Dip.LastIndex &&
             Dip.LastIndex < Outcome.Frames,
         "an observed dip outside the light curve");
  for (const auto& Range : Dip.BaselineWithout)
    Expect(
        Range.First <= Range.Last && (Range.Last < Dip.FirstIndex || Range.First > Dip.LastIndex),
        "a baseline without the dip that holds it");
  Expect(Outcome.PredictedProbabilityNoiseLow >= 0 &&
             Outcome.PredictedProbabilityNoiseLow <= Outcome.PredictedProbabilityNoiseHigh &&
             Outcome.PredictedProbabilityNoiseHigh <= 1,
         "a noise interval out of order or outside [0, 1]");
  std::size_t Counted = 0;
  for (const std::size_t Count : Outcome.NoiseHistogram.Counts) Counted += Count;
  Expect(Counted == Outcome.Trials, "a histogram that loses trials");
  Expect(!nocturo::DetectabilityReport(Outcome).empty(), "no report");
  Expect(!nocturo::DetectabilityResultsCsv(Outcome).empty(), "no results text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 4) return 0;
  const std::uint8_t Flags = Data[0];
  std::vector<double> Values;
  for (std::size_t I = 4; I + 1 < Size && Values.size() < kMaxValues; I += 2) {
    double V = Value(Data[I], Data[I + 1]);
    if (Flags & 0x20) V *= 1e290;
    if (Flags & 0x40) V *= 1e-300;
    Values.push_back(V);
  }

  // The noise model alone, and the Yule-Walker fit of the values taken as an autocorrelation.
  try {
    const nocturo::TNoiseModel Model = nocturo::FitNoiseModel(Values);
    Expect(std::isfinite(Model.Sigma) && Model.Sigma > 0, "a noise model without noise");
    Expect(Model.Autocorrelation[0] == 1, "an autocorrelation not 1 at lag 0");
    for (const double Rho : Model.Autocorrelation)
      Expect(std::fabs(Rho) <= 1 + 1e-12, "an autocorrelation beyond ±1");
    CheckModel(Model.Ar);
  } catch (const nocturo::TNocturoError&) {
  }
  std::vector<double> Rho(Values.begin(),
                          Values.begin() + std::min<std::size_t>(Values.size(), 11));
  for (double& R : Rho) R = std::fmod(R, 2.0);
  if (!Rho.empty()) Rho[0] = 1;
  const nocturo::TArModel Fitted = nocturo::FitYuleWalker(Rho, Rho.size());
  CheckModel(Fitted);
  for (const double X : nocturo::SimulateArNoise(Fitted, 1, 64, Size))
    Expect(std::isfinite(X), "simulated noise not finite");

  // The whole run, small.
  static constexpr double kMagDrops[4] = {0, 0.05, 0.5, 5};
  nocturo::TDetOptions Options;
  Options.MagDrop = kMagDrops[Flags & 3];
  Options.PredictedSeconds = Data[1] * 0.004;  // tenths of a 40 ms frame
  if (Flags & 0x04) {
    Options.Baseline = {{Data[2] * Values.size() / 256, Data[3] * Values.size() / 256}};
    if (Flags & 0x80) {
      // Two ranges a frame apart, the frame between them left out.
      const std::size_t Middle = (Options.Baseline[0].First + Options.Baseline[0].Last) / 2;
      Options.Baseline = {{Options.Baseline[0].First, Middle},
                          {Middle + 2, Options.Baseline[0].Last}};
    }
  }
  if (Flags & 0x08) Options.ArOrder = Data[3] % 4;
  if (Flags & 0x10) Options.DurationSeconds = {0.04, Data[2] * 0.004, Data[3] * 0.04};
  Options.FalseAlarm = 0.05;
  Options.Trials = 100;
  Options.Threads = 1;
  try {
    CheckOutcome(nocturo::RunDetectability(Values, 0.04, Options));
  } catch (const nocturo::TNocturoError&) {
  }
  return 0;
}
