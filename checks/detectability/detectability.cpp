/*
 * Runs the detectability check on a light curve, estimating how likely a box-shaped dip of a given
 * magnitude drop would be to stand out from the noise. RunDetectability first validates the
 * options and the baseline ranges, then fits an autoregressive noise model to the baseline. It
 * sets thresholds from noise-only trials so that about the chosen false-alarm share of those
 * trials exceed them. It then counts how many trials with an injected event beat the threshold,
 * one count per event duration. All simulated quantities are in units of the noise σ and are
 * scaled back to ADU only for reporting. Outcome gathers the noise description, one row per
 * duration, the observed light curve's own significance, a histogram, an optional bootstrap
 * interval and one worked example.
 */
#include "checks/detectability/detectability.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "checks/detectability/box_statistic.h"
#include "checks/detectability/detectability_trials.h"
#include "checks/detectability/event_lengths.h"
#include "checks/detectability/noise_bootstrap.h"
#include "checks/detectability/noise_model.h"
#include "checks/detectability/observed_dip.h"
#include "common/number_forms.h"

namespace nocturo {

namespace {

// The normal quantile leaving 2.5 % in each tail, used for the Wilson interval below.
constexpr double kWilsonZ = 1.959963984540054;  // two-sided 95 %
// At most this many durations in one run: each adds a window scan to every trial.
constexpr std::size_t kMaxDurations = 64;

struct TWilson {
  double Low = 0;
  double High = 0;
};

// The Wilson score interval of Hits successes in Trials: never outside [0, 1], sound near 0 and
// 1 where the normal approximation is not.
TWilson WilsonInterval(std::size_t Hits, std::size_t Trials) {
  const double N = static_cast<double>(Trials);
  const double P = static_cast<double>(Hits) / N;
  const double Z2 = kWilsonZ * kWilsonZ;
  const double Centre = (P + Z2 / (2 * N)) / (1 + Z2 / N);
  // Worked case: Hits 0 of 100 gives Centre ≈ 0.0185 and Half ≈ 0.0185, so the interval is about
  // [0, 0.037]. Trials is at least 1 here, because CheckOptions rejects any count for which ⌊αT⌋ <
  // 1.
  const double Half = kWilsonZ / (1 + Z2 / N) * std::sqrt(P * (1 - P) / N + Z2 / (4 * N * N));
  // At P = 0 and P = 1 the bound is P exactly; rounding must not put P outside its interval.
  return {std::clamp(Centre - Half, 0.0, P), std::clamp(Centre + Half, P, 1.0)};
}

void CheckOptions(std::size_t N, double FrameSeconds, const TDetOptions& Options) {
  if (N < kDetMinBaselineFrames)
    throw TNocturoError("The light curve has " + std::to_string(N) + " frame(s): at least " +
                        std::to_string(kDetMinBaselineFrames) + " are needed to model its noise.");
  if (!std::isfinite(FrameSeconds) || !(FrameSeconds > 0))
    throw TNocturoError("The frame time " + GeneralNumber(FrameSeconds) +
                        " s is not a positive number of seconds.");
  if (FrameSeconds > kDetMaxFrameSeconds)
    throw TNocturoError("The frame time " + GeneralNumber(FrameSeconds) + " s is longer than " +
                        GeneralNumber(kDetMaxFrameSeconds) + " s.");
  if (!std::isfinite(Options.MagDrop) || Options.MagDrop < 0)
    throw TNocturoError("The magnitude drop " + GeneralNumber(Options.MagDrop) +
                        " is not a number of magnitudes of 0 or more.");
  if (!(Options.FalseAlarm > 0 && Options.FalseAlarm <= 0.5))
    throw TNocturoError("The false-alarm rate " + GeneralNumber(Options.FalseAlarm) +
                        " must lie above 0 and at most 0.5.");
  // The count of noise trials allowed above the threshold. The 1e-9 keeps a product that lands
  // just under an integer through rounding from dropping a whole trial. For example, α = 0.05 with
  // T = 10 gives 0.5, which floors to 0 and is rejected; the message asks for ⌈1/0.05⌉ = 20
  // trials.
  const double Allowed =
      std::floor(Options.FalseAlarm * static_cast<double>(Options.Trials) + 1e-9);
  if (Allowed < 1)
    throw TNocturoError(std::to_string(Options.Trials) +
                        " trials are too few for a false-alarm rate of " +
                        GeneralNumber(Options.FalseAlarm) + ": at least " +
                        GeneralNumber(std::ceil(1 / Options.FalseAlarm)) + " are needed.");
  if (Options.Trials > kDetMaxTrials)
    throw TNocturoError("At most " + std::to_string(kDetMaxTrials) + " trials can be run.");
  // Counts of kMaxDurations or more are rejected, so the message names one less as the limit.
  if (Options.DurationSeconds.size() >= kMaxDurations)
    throw TNocturoError("At most " + std::to_string(kMaxDurations - 1) +
                        " durations can be looked at in one run.");
}

TDetHistogram HistogramOf(const std::vector<double>& Statistics, double Sigma) {
  TDetHistogram Histogram;
  const auto [MinIt, MaxIt] = std::minmax_element(Statistics.begin(), Statistics.end());
  double Low = *MinIt * Sigma, High = *MaxIt * Sigma;
  // A flat sample would give a zero bin width. The range is widened by 1 ADU around zero, or else
  // by a relative 1e-9, so that every value still lands in a bin.
  if (!(High > Low)) High = Low + (Low == 0 ? 1 : std::fabs(Low) * 1e-9);
  const double Width = (High - Low) / static_cast<double>(kDetHistogramBins);
  for (std::size_t I = 0; I <= kDetHistogramBins; ++I)
    Histogram.Edges.push_back(I == kDetHistogramBins ? High : Low + Width * static_cast<double>(I));
  Histogram.Counts.assign(kDetHistogramBins, 0);
  for (const double Value : Statistics) {
    const double Bin = std::floor((Value * Sigma - Low) / Width);
    // The maximum gives Bin = kDetHistogramBins, one past the end; clamping puts it in the last
    // bin.
    const double Clamped = std::clamp(Bin, 0.0, static_cast<double>(kDetHistogramBins - 1));
    ++Histogram.Counts[static_cast<std::size_t>(Clamped)];
  }
  return Histogram;
}

TDetExample ExampleOf(const TDetPlan& Plan, std::size_t Duration, const TNoiseModel& Noise,
                      double Threshold) {
  const TDetEventLength& Length = Plan.Lengths[Duration];
  const std::size_t N = Plan.Frames;
  // Work holds the simulator's burn-in frames followed by the N frames actually used. Noise and
  // event start come from separate Philox streams keyed by purpose and duration, so the example
  // can be reproduced from the seed.
  std::vector<double> Work(Plan.Simulator->BurnIn() + N), Prefix(N + 1);
  TNormalScratch Bits;
  const TArSimulator::TSeries Drawn{
      {Plan.Seed, TDetPurpose::ExampleNoise, Length.Key, 0}, Work.data(), Prefix.data()};
  Plan.Simulator->Generate({&Drawn, 1}, N, Bits);
  TPhiloxStream StartStream({Plan.Seed, TDetPurpose::ExampleStart, Length.Key, 0});
  TDetExample Example;
  Example.Seconds = Length.Seconds;
  Example.EventStart = EventStartOf(Length, N, StartStream);
  Example.EventFrames = Length.Frames;
  Example.Window = Length.Window;
  TEventCover Cover;
  CoverOf(Example.EventStart, Length.Frames, N, Cover);
  const double* Series = Work.data() + Plan.Simulator->BurnIn();
  Example.Values.resize(N);
  for (std::size_t I = 0; I < N; ++I) {
    // Unsigned, so this wraps for frames before FirstFrame. The I >= FirstFrame test on the next
    // line is evaluated first and keeps the wrapped value from being used.
    const std::size_t Cell = I - Cover.FirstFrame;
    const double Share =
        I >= Cover.FirstFrame && Cell < Cover.Shares.size() ? Cover.Shares[Cell] : 0;
    // Converts from σ units back to ADU: the event removes Depth·Share σ from each frame it
    // covers, in proportion to the share of that frame it covers.
    Example.Values[I] = Noise.Mean + Noise.Sigma * (Series[I] - Plan.Depth * Share);
  }
  const TBoxDrop Best = BestBoxDrop(Example.Values, Length.Window);
  Example.DetectedStart = Best.Start;
  Example.Statistic = Best.Value;
  // Checks whether the half-open ranges [Start, Start + Window) and [FirstFrame, FirstFrame +
  // Shares.size()) intersect.
  const bool Overlaps = Best.Start < Cover.FirstFrame + Cover.Shares.size() &&
                        Cover.FirstFrame < Best.Start + Length.Window;
  // With no injected event, any crossing of the threshold counts, since it is a false alarm. With
  // an event, the crossing must also fall on the event's frames.
  Example.Detected = Best.Value > Threshold && (Plan.Depth == 0 || Overlaps);
  return Example;
}

void CheckBaseline(const std::vector<TDetRange>& Baseline, std::size_t N) {
  for (std::size_t R = 0; R < Baseline.size(); ++R) {
    const TDetRange& Range = Baseline[R];
    // Ranges must be ordered and non-empty and lie inside the curve. They must also leave at least
    // one frame between them: a range starting at the previous Last + 1 is rejected.
    if (Range.First > Range.Last || Range.Last >= N ||
        (R > 0 && Range.First <= Baseline[R - 1].Last + 1))
      throw TNocturoError("The baseline " + std::to_string(Range.First) + "-" +
                          std::to_string(Range.Last) + " is not a range of the indices 0-" +
                          std::to_string(N - 1) +
                          " of the light curve after the ranges before it and apart from them.");
  }
}

// The baseline holds fewer than ten windows of Window frames (counted within each range): a
// drift slower than the baseline is long may pass for the noise of such windows.
bool IsShortBaseline(const std::vector<TDetRange>& Baseline, std::size_t Window) {
  std::size_t Windows = 0;
  // Worked case: ranges 0-99 and 150-199 with Window 20 give 100/20 + 50/20 = 5 + 2 = 7 windows,
  // so the baseline is short.
  for (const TDetRange& Range : Baseline) Windows += (Range.Last - Range.First + 1) / Window;
  return Windows < 10;
}

void DescribeNoise(const TNoiseModel& Noise, const TDetOptions& Options, TDetOutcome& Outcome) {
  Outcome.BaselineMean = Noise.Mean;
  Outcome.Sigma = Noise.Sigma;
  Outcome.TrendSlope = Noise.Slope;
  Outcome.TrendIntercept = Noise.Intercept;
  Outcome.Autocorrelation = Noise.Autocorrelation;
  Outcome.ArOrder = Noise.Ar.Coefficients.size();
  Outcome.ArCoefficients = Noise.Ar.Coefficients;
  Outcome.InnovationRatio = Noise.Ar.InnovationRatio;
  Outcome.InnovationVariance = Noise.Ar.InnovationRatio * Noise.Sigma * Noise.Sigma;
  Outcome.MagDrop = Options.MagDrop;
  // The share of the mean flux lost for a drop of MagDrop magnitudes. For example, 2.5 mag gives 1
  // − 10⁻¹ = 0.9 of the mean.
  Outcome.EventDepth = Noise.Mean * (1 - std::pow(10.0, -Options.MagDrop / 2.5));
  Outcome.EventDepthSigma = Outcome.EventDepth / Noise.Sigma;
  Outcome.FalseAlarm = Options.FalseAlarm;
  Outcome.Trials = Options.Trials;
  Outcome.Seed = Options.Seed;
}

// The durations' distinct windows, and each duration's among them.
void PlanWindows(TDetPlan& Plan) {
  for (const TDetEventLength& Length : Plan.Lengths) Plan.Windows.push_back(Length.Window);
  std::sort(Plan.Windows.begin(), Plan.Windows.end());
  // Worked case: durations with windows {5, 3, 5} give Windows {3, 5} and WindowIndex {1, 0, 1}.
  // This way each distinct window is scanned only once per trial.
  Plan.Windows.erase(std::unique(Plan.Windows.begin(), Plan.Windows.end()), Plan.Windows.end());
  for (const TDetEventLength& Length : Plan.Lengths)
    Plan.WindowIndex.push_back(static_cast<std::size_t>(
        std::lower_bound(Plan.Windows.begin(), Plan.Windows.end(), Length.Window) -
        Plan.Windows.begin()));
}

// A duration's row from its threshold (ADU) and hits.
TDetDurationResult RowOf(const TDetEventLength& Length, double Threshold, std::size_t Hits,
                         const TDetOutcome& Outcome) {
  TDetDurationResult Row;
  Row.Seconds = Length.Seconds;
  Row.Frames = Length.Frames;
  Row.Window = Length.Window;
  Row.Threshold = Threshold;
  // An event shorter than a frame dims its frame by its share of the frame only.
  Row.DepthOverThreshold = Outcome.EventDepth * std::min(1.0, Length.Frames) / Threshold;
  Row.Hits = Hits;
  Row.Probability = static_cast<double>(Hits) / static_cast<double>(Outcome.Trials);
  const TWilson Wilson = WilsonInterval(Hits, Outcome.Trials);
  Row.ProbabilityLow = Wilson.Low;
  Row.ProbabilityHigh = Wilson.High;
  return Row;
}

TBootstrapInputs BootstrapInputsOf(const TDetOutcome& Outcome, const TNoiseModel& Noise,
                                   const TDetOptions& Options, const TDetEventLength& Predicted) {
  TBootstrapInputs Inputs;
  Inputs.Frames = Outcome.Frames;
  Inputs.Baseline = Outcome.Baseline;
  // Holds a pointer, so Noise must outlive the bootstrap run. In RunDetectability it is a local
  // that stays in scope until NoiseInterval returns.
  Inputs.Noise = &Noise;
  Inputs.ArOrder = Options.ArOrder;
  Inputs.MagDrop = Options.MagDrop;
  Inputs.Length = Predicted;
  Inputs.FalseAlarm = Options.FalseAlarm;
  Inputs.Seed = Options.Seed;
  Inputs.Trials = BootstrapTrials(Options.Trials);
  return Inputs;
}

}  // namespace

std::string_view VerdictText(TDetVerdict Verdict) {
  switch (Verdict) {
    case TDetVerdict::Detectable:
      return "Detectable";
    case TDetVerdict::Marginal:
      return "Marginal";
    case TDetVerdict::NotDetectable:
      // Falls through to the shared return. Any value outside the three named ones also reads as
      // "Not detectable".
      break;
  }
  return "Not detectable";
}

TDetOutcome RunDetectability(std::span<const double> LightCurve, double FrameSeconds,
                             const TDetOptions& Options, const TDetControl& Control) {
  const std::size_t N = LightCurve.size();
  CheckOptions(N, FrameSeconds, Options);
  TDetOutcome Outcome;
  Outcome.Frames = N;
  Outcome.FrameTimeMs = FrameSeconds * 1000;
  Outcome.Baseline = Options.Baseline;
  // With no baseline given, the whole curve serves as baseline.
  if (Outcome.Baseline.empty()) Outcome.Baseline.push_back({0, N - 1});
  CheckBaseline(Outcome.Baseline, N);

  TDetPlan Plan;
  Plan.Frames = N;
  TDetDurationPlan Durations =
      PlanDurations(Options.PredictedSeconds, Options.DurationSeconds, FrameSeconds, N);
  Plan.Lengths = std::move(Durations.Lengths);
  const std::size_t Predicted = Durations.Predicted;
  const TNoiseModel Noise = FitNoiseModel(LightCurve, Outcome.Baseline, Options.ArOrder);
  // A positive drop needs a positive flux to take a fraction of. A drop of zero is allowed
  // through, since it needs no depth.
  if (Options.MagDrop > 0 && !(Noise.Mean > 0))
    throw TNocturoError("The baseline mean is " + GeneralNumber(Noise.Mean) +
                        " ADU: the star is not above its background, so no drop can be measured.");
  DescribeNoise(Noise, Options, Outcome);

  PlanWindows(Plan);
  // Windows is sorted, so back() is the longest window, which is the one least likely to fit ten
  // times.
  Outcome.ShortBaseline = IsShortBaseline(Outcome.Baseline, Plan.Windows.back());
  // The depth is kept in σ, the unit the simulator and ExampleOf work in.
  Plan.Depth = Outcome.EventDepthSigma;
  const TArSimulator Simulator(Noise.Ar);
  // Plan keeps a pointer to this local simulator, so Plan is valid only inside this call.
  Plan.Simulator = &Simulator;
  Plan.Seed = Options.Seed;
  Plan.Trials = Options.Trials;
  Outcome.BurnIn = Simulator.BurnIn();

  // The light curve's own statistics, in σ for the comparison with the trials.
  const std::vector<TObservedWindow> Observed =
      ObservedStatistics(LightCurve, Noise.Intercept, Noise.Slope, Plan.Windows);
  std::vector<double> ObservedSigma;
  for (const TObservedWindow& Window : Observed)
    ObservedSigma.push_back(Window.Any ? Window.Statistic / Noise.Sigma
                                       : -std::numeric_limits<double>::infinity());

  // A check-only run stops after validation and the noise fit, with no trials, rows or verdict.
  if (Control.CheckOnly) return Outcome;

  TBootstrapInputs Bootstrap = BootstrapInputsOf(Outcome, Noise, Options, Plan.Lengths[Predicted]);
  // With no event P is the false-alarm rate whatever the model: no interval to draw.
  const bool Interval = Options.MagDrop > 0;
  const double Trials = static_cast<double>(Options.Trials);
  // The pool is given the expected total work up front, so progress can be reported as a fraction.
  TTrialPool Pool(Options.Threads,
                  Trials * (Plan.NoiseTrialWork() + Plan.EventTrialWork()) +
                      (Interval ? BootstrapRefitWork(Bootstrap) +
                                      BootstrapTrialWork(Bootstrap, kDetBootstrapRefits + 1)
                                : 0),
                  Control.Progress, Control.Stop);
  // τ: the value with ⌊αT⌋ of the T noise-only statistics above it, the smallest of the
  // ⌊αT⌋ + 1 largest. The trials' ranks for the adjusted p-value: a tenth of them.
  const auto Above = static_cast<std::size_t>(std::floor(Options.FalseAlarm * Trials + 1e-9));
  TNoiseRequest Request;
  // Worked case: T = 1000 and α = 0.01 give Above = 10, so Keep = 11. RankedKeep is ⌈1001/10⌉ =
  // 101.
  Request.Keep = Above + 1;
  Request.RankedKeep = std::min(Options.Trials, (Options.Trials + 1 + 9) / 10);
  Request.Observed = ObservedSigma;
  Request.SampleWindow = Plan.WindowIndex[Predicted];
  const TNoiseTails Tails = NoiseStatistics(Plan, Request, Pool);
  std::vector<double> Thresholds;
  for (const std::vector<double>& Largest : Tails.Largest)
    Thresholds.push_back(*std::min_element(Largest.begin(), Largest.end()));
  const std::vector<std::size_t> Hits = EventHits(Plan, Thresholds, Pool);

  for (std::size_t J = 0; J < Plan.Lengths.size(); ++J) {
    const std::size_t W = Plan.WindowIndex[J];
    // The threshold is converted from σ to ADU here, so the row and the example compare in ADU.
    TDetDurationResult Row = RowOf(Plan.Lengths[J], Thresholds[W] * Noise.Sigma, Hits[J], Outcome);
    Row.Predicted = J == Predicted;
    Row.ObservedStatistic = Observed[W].Statistic;
    Row.ObservedStart = Observed[W].Start;
    // The +1 on both sides keeps the p-value above zero. For example, no trial at or above the
    // observed value with T = 1000 gives 1/1001.
    Row.ObservedPValue = static_cast<double>(Tails.AtOrAbove[W] + 1) / (Trials + 1);
    // Set by the first row in Plan.Lengths order whose depth clears its threshold. Later rows
    // leave it unchanged.
    if (!Outcome.MinDetectableSeconds &&
        Outcome.EventDepth * std::min(1.0, Row.Frames) > Row.Threshold)
      Outcome.MinDetectableSeconds = Row.Seconds;
    if (!Outcome.P90Seconds && Row.Probability >= 0.9) Outcome.P90Seconds = Row.Seconds;
    Outcome.Durations.push_back(Row);
  }
  Outcome.Observed = MostSignificantDip(Outcome.Durations, Outcome.Baseline, Outcome.BaselineMean,
                                        AdjustedPValue(Tails, ObservedSigma, Options.Trials));
  const TDetDurationResult& Prediction = Outcome.Durations[Predicted];
  Outcome.PredictedSeconds = Prediction.Seconds;
  Outcome.PredictedProbability = Prediction.Probability;
  Outcome.PredictedProbabilityLow = Prediction.ProbabilityLow;
  Outcome.PredictedProbabilityHigh = Prediction.ProbabilityHigh;
  // Probabilities of 0.9 or more are detectable, below 0.5 not detectable, and in between
  // marginal.
  Outcome.Verdict = Prediction.Probability >= 0.9  ? TDetVerdict::Detectable
                    : Prediction.Probability < 0.5 ? TDetVerdict::NotDetectable
                                                   : TDetVerdict::Marginal;
  Outcome.NoiseHistogram = HistogramOf(Tails.Sample, Noise.Sigma);

  // Without an event, both noise bounds equal the point estimate.
  Outcome.PredictedProbabilityNoiseLow = Outcome.PredictedProbabilityNoiseHigh =
      Prediction.Probability;
  if (Interval) {
    Bootstrap.Threshold = Thresholds[Plan.WindowIndex[Predicted]];
    Bootstrap.Probability = Prediction.Probability;
    const TNoiseInterval Range = NoiseInterval(Bootstrap, Pool);
    Outcome.PredictedProbabilityNoiseLow = Range.Low;
    Outcome.PredictedProbabilityNoiseHigh = Range.High;
    Outcome.BootstrapRefits = Range.Refits;
    // The trial count is reported only when some refit actually ran.
    Outcome.BootstrapTrials = Range.Refits > 0 ? Bootstrap.Trials : 0;
  }

  std::size_t ExampleDuration = Predicted;
  // The loop does not break, so the last duration with the minimum detectable length wins. With
  // none, the predicted duration is used.
  for (std::size_t J = 0; J < Outcome.Durations.size(); ++J)
    if (Outcome.MinDetectableSeconds &&
        Outcome.Durations[J].Seconds == *Outcome.MinDetectableSeconds)
      ExampleDuration = J;
  Outcome.Example =
      ExampleOf(Plan, ExampleDuration, Noise, Outcome.Durations[ExampleDuration].Threshold);
  // Called only after the last use of the pool, which includes the noise interval.
  Pool.Finish();
  return Outcome;
}

}  // namespace nocturo
