/*
 * Builds fixed, repeatable chart figures for tests. Each builder fills its figure's parallel
 * per-frame vectors in one loop and then sets the summary fields. The builders that draw noise
 * each start their own TNoise at the same seed, so a given set of arguments always gives the same
 * figure. CosFigure derives its statistics from the values it draws; the others set fixed labels,
 * pulses or outcome numbers.
 */
#include "tests/charts/chart_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nocturo::test {

namespace {

// A fixed pseudo-random sequence, roughly normal.
class TNoise {
 public:
  // Sums twelve uniform draws in [0, 1) and subtracts 6. This gives mean 0 and variance 12 × 1/12
  // = 1, so the result is roughly standard normal and stays within [-6, 6).
  double Next() {
    double Sum = -6;
    for (int I = 0; I < 12; ++I) {
      // Linear congruential step; unsigned overflow wraps it modulo 2^64.
      State = State * 6364136223846793005ULL + 1442695040888963407ULL;
      // Takes the top 53 bits and divides by 2^53, giving a double in [0, 1).
      Sum += static_cast<double>(State >> 11) / 9007199254740992.0;
    }
    return Sum;
  }

 private:
  // Fixed seed: every TNoise yields the same sequence from its first call.
  std::uint64_t State = 12345;
};

}  // namespace

TCosFigure CosFigure(int Frames, std::vector<int> SetAside, int Objects) {
  TCosFigure Figure;
  TNoise Noise;
  double Sum = 0, Squares = 0;
  int Kept = 0;
  for (int Object = 2; Object <= Objects; ++Object)
    Figure.Others.push_back({Object, "GuidingStar", {}});
  // Target and guide-star values share one Noise and are drawn in turn, so changing Objects
  // changes the target's values too.
  for (int Frame = 1; Frame <= Frames; ++Frame) {
    double Value = 2400 + 300 * Noise.Next();
    // A set-aside frame stays in the vectors as NaN, so Frames, Values and Times keep the same
    // length.
    if (std::find(SetAside.begin(), SetAside.end(), Frame) != SetAside.end()) Value = std::nan("");
    Figure.Frames.push_back(Frame);
    Figure.Values.push_back(Value);
    Figure.Times.push_back(kFirstSecond + 0.04 * Frame);
    for (TCosObjectFigure& Other : Figure.Others)
      Other.Values.push_back((Other.Object == 2 ? 4000 : 1200) + 300 * Noise.Next());
    if (std::isnan(Value)) continue;
    Sum += Value;
    ++Kept;
  }
  // If every frame is a gap, Mean and the thresholds keep their defaults.
  if (Kept == 0) return Figure;
  Figure.Mean = Sum / Kept;
  for (const double Value : Figure.Values)
    if (!std::isnan(Value)) Squares += (Value - Figure.Mean) * (Value - Figure.Mean);
  // Sample standard deviation (n − 1); with one kept value it is 0.
  const double Sigma = Kept > 1 ? std::sqrt(Squares / (Kept - 1)) : 0;
  Figure.MagDrop = 0.8;
  Figure.Threshold2Sigma = Figure.Mean - 2 * Sigma;
  Figure.Threshold3Sigma = Figure.Mean - 3 * Sigma;
  // Dims the mean by 0.8 magnitudes: 10^(−0.32) ≈ 0.479, so 2400 gives about 1149.
  Figure.Occulted = Figure.Mean * std::pow(10, -0.8 / 2.5);
  return Figure;
}

TCtsFigure CtsFigure(int Frames) {
  TCtsFigure Figure;
  Figure.ExposureMs = 40;
  TNoise Noise;
  double Time = kFirstSecond + 0.04;
  // Frame 1 has no interval before it, so rows start at frame 2.
  for (int Frame = 2; Frame <= Frames; ++Frame) {
    // Frame 50 gets no row and does not advance Time.
    if (Frame == 50) {
      Figure.UnreadableFrames.push_back(Frame);
      continue;
    }
    double Delta = 40 + 1.5 * Noise.Next();
    // |40 − 80.1| = 40.1 ≥ 40, so frame 51 is labelled Dropped; frame 101's 79.8 gives 39.8, which
    // is Jitter.
    if (Frame == 51) Delta = 80.1;
    if (Frame == 101) Delta = 79.8;
    // Overrides the noise on multiples of 7: frame 49 gets 49 ms and frame 56 gets 32 ms, both
    // more than 5 ms off and so Jitter.
    if (Frame % 7 == 0) Delta = 40 + (Frame % 2 ? 9 : -8);
    const auto Label = std::abs(40 - Delta) >= 40 ? TCtsFigureLabel::Dropped
                       : std::abs(40 - Delta) > 5 ? TCtsFigureLabel::Jitter
                                                  : TCtsFigureLabel::None;
    Time += Delta / 1000;
    Figure.Frames.push_back(Frame);
    Figure.DeltaMs.push_back(Delta);
    Figure.Labels.push_back(Label);
    Figure.Times.push_back(Time);
  }
  return Figure;
}

TCtsFigure IntervalsFigure(const std::vector<double>& Delta, double Exposure) {
  TCtsFigure Figure;
  Figure.ExposureMs = Exposure;
  double Time = kFirstSecond;
  for (std::size_t Index = 0; Index < Delta.size(); ++Index) {
    const double Off = std::abs(Exposure - Delta[Index]);
    Time += Delta[Index] / 1000;
    Figure.Frames.push_back(static_cast<double>(Index) + 2);
    Figure.DeltaMs.push_back(Delta[Index]);
    // With Exposure 40: 80 or 0 is Dropped, 46 (6 ms off) is Jitter, 45 is None.
    Figure.Labels.push_back(Delta[Index] >= 2 * Exposure || Delta[Index] <= 0
                                ? TCtsFigureLabel::Dropped
                            : Off > 5 ? TCtsFigureLabel::Jitter
                                      : TCtsFigureLabel::None);
    Figure.Times.push_back(Time);
  }
  return Figure;
}

TAqdFigure AqdFigure(int Leds, int Frames, bool Led2Failed) {
  TAqdFigure Figure;
  TNoise Noise;
  const int Lines[] = {150, 540, 930};
  for (int Led = 1; Led <= Leds; ++Led) {
    TAqdLedFigure Entry;
    Entry.Led = Led;
    const bool Dark = Led2Failed && Led == 2;
    // Gives delays of 12, 20 and 28 ms for LEDs 1 to 3.
    const int DelayMs = 12 + 8 * (Led - 1);
    for (int Frame = 0; Frame < Frames; ++Frame) {
      // Frame starts at 40 ms steps; the LED is lit from DelayMs after each whole second for 100
      // ms.
      const int Ms = (Frame * 40 + 1000 - DelayMs) % 1000;
      // For LED 1, frame index 1 gives (40 + 1000 − 12) % 1000 = 28 < 100, so it is lit.
      const bool Lit = !Dark && Ms < 100;
      Entry.Frames.push_back(Frame + 1);
      Entry.Signal.push_back(300 + 40 * Noise.Next() + (Lit ? 2500 : 0));
    }
    if (Dark) {
      Entry.Error = "no pulse found";
    } else {
      // Midway between the dark level 300 and the lit level 2800.
      Entry.Threshold = 1550;
      const int Seconds = Frames / 25;
      for (int Second = 0; Second < Seconds; ++Second) {
        // (DelayMs + 39) / 40 rounds the delay up to whole frames. For LED 1 in second 0, First =
        // 0 + 1 + 1 = 2.
        const int First = Second * 25 + (DelayMs + 39) / 40 + 1;
        // Only pulses strictly inside the run, neither the first nor the last second, are kept.
        TAqdFigurePulse Pulse{double(First), double(First + 2), Second > 0 && Second < Seconds - 1};
        if (Pulse.LastFrame > Frames) break;
        Entry.Pulses.push_back(Pulse);
        if (!Pulse.Kept) continue;
        Entry.PulseTimes.push_back(Second);
        Entry.PulseDelaysMs.push_back(DelayMs + 0.8 * Noise.Next());
      }
      // Also unkeeps the last pulse when the loop broke before reaching the final second.
      if (!Entry.Pulses.empty()) Entry.Pulses.back().Kept = false;
    }
    if (!Dark) Entry.DelayStdDevMs = 0.8;
    Figure.Leds.push_back(Entry);
  }
  Figure.FirstRowSeconds = kFirstSecond + 0.04;
  for (int Frame = 1; Frame <= Frames; ++Frame) Figure.Times.push_back(kFirstSecond + 0.04 * Frame);
  if (Leds == 3) {
    for (int Led = 1; Led <= 3; ++Led) {
      // With LED 2 failed, the line vectors hold only LEDs 1 and 3.
      if (Led2Failed && Led == 2) continue;
      Figure.LineY.push_back(Lines[Led - 1]);
      Figure.MeanDelayMs.push_back(12 + 8 * (Led - 1));
      Figure.LineLeds.push_back(Led);
    }
    if (!Led2Failed) {
      // (28 − 12) ms over rows 930 − 150; the intercept puts 12 ms at row 150.
      Figure.Slope = 16.0 / 780;
      Figure.Intercept = 12 - Figure.Slope * 150;
      Figure.RSquared = 0.9987;
    }
  }
  return Figure;
}

TDetFigure DetFigure() {
  TDetFigure Figure;
  Figure.FileName = "rec.csv";
  TDetOutcome& Outcome = Figure.Outcome;
  Outcome.Frames = 1200;
  Outcome.FrameTimeMs = 40;
  Outcome.BaselineMean = 2400;
  Outcome.EventDepth = 740;
  Outcome.FalseAlarm = 0.003;
  Outcome.PredictedSeconds = 0.2;
  for (int Frames = 1; Frames <= 16; ++Frames) {
    // Logistic curve centred on 4 frames: P = 0.5 there and about 0.73 at 5.
    const double P = 1 / (1 + std::exp(4.0 - Frames));
    Outcome.Durations.push_back({.Seconds = 0.04 * Frames,
                                 .Frames = static_cast<double>(Frames),
                                 .Window = static_cast<std::size_t>(Frames),
                                 .Threshold = 1370 / std::sqrt(static_cast<double>(Frames)),
                                 .Probability = P,
                                 .ProbabilityLow = P * 0.99,
                                 .ProbabilityHigh = std::min(1.0, P * 1.01)});
  }
  Outcome.MinDetectableSeconds = 0.16;
  Outcome.P90Seconds = 0.28;
  // 61 edges bound 60 bins spanning 300 to 900.
  for (int Bin = 0; Bin <= 60; ++Bin) Outcome.NoiseHistogram.Edges.push_back(300 + 10.0 * Bin);
  for (int Bin = 0; Bin < 60; ++Bin)
    Outcome.NoiseHistogram.Counts.push_back(
        static_cast<std::size_t>(3000 * std::exp(-std::pow((Bin - 15) / 8.0, 2))));
  TDetExample& Example = Outcome.Example;
  Example.Seconds = 0.16;
  for (int Frame = 0; Frame < 1200; ++Frame)
    Example.Values.push_back(2400 + 300 * std::sin(Frame * 2.1) -
                             (Frame >= 600 && Frame < 604 ? 740 : 0));
  Example.EventStart = 600;
  Example.EventFrames = 4;
  Example.Window = 4;
  Example.DetectedStart = 600;
  Example.Statistic = 760;
  Example.Detected = true;
  // The recording itself, numbered from frame 12, with a dip at frames 512 to 516.
  for (int Frame = 0; Frame < 1200; ++Frame) {
    Figure.FrameNumbers.push_back(12 + Frame);
    // A 1500 dip at indices 500 to 504, which matches Observed below.
    Figure.LightCurve.push_back(2400 + 300 * std::sin(Frame * 1.7) -
                                (Frame >= 500 && Frame < 505 ? 1500 : 0));
  }
  Outcome.TrendIntercept = 2400;
  Outcome.Observed = {
      .FirstIndex = 500, .LastIndex = 504, .Seconds = 0.2, .Depth = 1500, .PAdjusted = 0.0001};
  Outcome.PredictedProbabilityNoiseLow = 0.6;
  Outcome.PredictedProbabilityNoiseHigh = 0.95;
  Outcome.BootstrapRefits = 200;
  return Figure;
}

}  // namespace nocturo::test
