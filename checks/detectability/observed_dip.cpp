/*
 * Measures the light curve's own dip in each window, ranks it against noise-only trials for a
 * p-value adjusted over all windows, and picks the most significant dip among the duration rows.
 * ObservedStatistics uses running sums so that each window costs O(1). AdjustedPValue reads the
 * trials' ranked tails. MostSignificantDip takes rows whose observed figures are already set, and
 * uses RangesWithout to cut the dip out of the baseline when the two overlap.
 */
#include "checks/detectability/observed_dip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "checks/detectability/box_statistic.h"

namespace nocturo {

std::vector<TObservedWindow> ObservedStatistics(std::span<const double> LightCurve,
                                                double Intercept, double Slope,
                                                std::span<const std::size_t> Windows) {
  const std::size_t N = LightCurve.size();
  // Running sums of the detrended values and running counts of the values left out.
  std::vector<double> Prefix(N + 1, 0.0);
  // Counting the non-finite values lets a window holding one be spotted by Out[K + D] != Out[K],
  // while Prefix adds 0 for them so they weigh in no sum.
  std::vector<std::size_t> Out(N + 1, 0);
  for (std::size_t I = 0; I < N; ++I) {
    const double Value = LightCurve[I] - (Intercept + Slope * static_cast<double>(I));
    const bool Finite = std::isfinite(Value);
    Prefix[I + 1] = Prefix[I] + (Finite ? Value : 0.0);
    Out[I + 1] = Out[I] + !Finite;
  }
  const std::size_t Kept = N - Out[N];
  std::vector<TObservedWindow> Result;
  for (const std::size_t D : Windows) {
    TObservedWindow Best;
    double Smallest = std::numeric_limits<double>::infinity();
    // D < Kept leaves at least one kept value outside the window. With 100 finite values and D =
    // 100, no window is tried and Smallest stays infinite.
    for (std::size_t K = 0; D < Kept && K + D <= N; ++K) {
      if (Out[K + D] != Out[K]) continue;
      // The drop falls as the window's sum grows: the best window has the smallest sum.
      if (const double Sum = Prefix[K + D] - Prefix[K]; Sum < Smallest) {
        Smallest = Sum;
        Best.Start = K;
      }
    }
    const double Drop = BoxDropOf(Prefix[N], Smallest, Kept, D);
    // With no window accepted, Smallest is infinite; Start is reset so the window reports 0 with
    // Any false.
    if (std::isfinite(Smallest) && std::isfinite(Drop)) {
      Best.Statistic = Drop;
      Best.Any = true;
    } else {
      Best.Start = 0;
    }
    Result.push_back(Best);
  }
  return Result;
}

double AdjustedPValue(const TNoiseTails& Tails, std::span<const double> Observed,
                      std::size_t Trials) {
  const double Samples = static_cast<double>(Trials + 1);
  // The light curve's rank: the fewest samples (trials and itself) at or above it in a window.
  std::size_t Rank = Trials + 1;
  // Each window's count of trials at or above the light curve, plus the light curve itself, gives
  // a rank. For example, 999 trials and 4 above in the best window give Rank 5 and Smallest 5 /
  // 1000.
  for (const std::size_t Above : Tails.AtOrAbove) Rank = std::min(Rank, Above + 1);
  const double Smallest = static_cast<double>(Rank) / Samples;
  const std::size_t Windows = Tails.Ranked.size();
  // A truncated tail that Rank reaches cannot tell which trials rank as high, so the bound Windows
  // × Smallest, capped at 1, is used instead.
  for (const std::vector<TRankedStatistic>& Ranked : Tails.Ranked)
    if (Ranked.size() < Trials && Rank >= Ranked.size())
      return std::min(1.0, static_cast<double>(Windows) * Smallest);
  // A trial ranks as high somewhere when, in a window, at most Rank samples lie at or above it.
  std::vector<std::uint32_t> Beaten;
  for (std::size_t W = 0; W < Windows; ++W) {
    const std::vector<TRankedStatistic>& Ranked = Tails.Ranked[W];
    for (std::size_t I = 0; I < Ranked.size();) {
      std::size_t End = I;
      while (End < Ranked.size() && Ranked[End].Value == Ranked[I].Value) ++End;
      // Runs of equal values are taken whole. The light curve counts once it ties or beats them,
      // and the scan stops when the samples at or above exceed Rank.
      if (End + (Observed[W] >= Ranked[I].Value) > Rank) break;
      for (; I < End; ++I) Beaten.push_back(Ranked[I].Trial);
    }
  }
  // A trial ranking high in several windows is counted once.
  std::sort(Beaten.begin(), Beaten.end());
  const auto Distinct =
      static_cast<double>(std::unique(Beaten.begin(), Beaten.end()) - Beaten.begin());
  return std::max(Smallest, (Distinct + 1) / Samples);
}

std::vector<TDetRange> RangesWithout(std::span<const TDetRange> Ranges, TDetRange Cut) {
  std::vector<TDetRange> Left;
  for (const TDetRange& Range : Ranges) {
    // A range clear of the cut passes whole, and one inside it vanishes. Cut.First - 1 is only
    // reached when Range.First < Cut.First, so it cannot wrap.
    if (Range.Last < Cut.First || Range.First > Cut.Last) {
      Left.push_back(Range);
      continue;
    }
    if (Range.First < Cut.First) Left.push_back({Range.First, Cut.First - 1});
    if (Range.Last > Cut.Last) Left.push_back({Cut.Last + 1, Range.Last});
  }
  return Left;
}

TDetObservedDip MostSignificantDip(const std::vector<TDetDurationResult>& Rows,
                                   std::span<const TDetRange> Baseline, double BaselineMean,
                                   double PAdjusted) {
  std::size_t Best = 0;
  const auto Ratio = [&](std::size_t J) { return Rows[J].ObservedStatistic / Rows[J].Threshold; };
  // Rows must not be empty, since Rows[0] is the starting pick.
  for (std::size_t J = 1; J < Rows.size(); ++J)
    if (Rows[J].ObservedPValue < Rows[Best].ObservedPValue ||
        (Rows[J].ObservedPValue == Rows[Best].ObservedPValue && Ratio(J) > Ratio(Best)))
      Best = J;
  const TDetDurationResult& Row = Rows[Best];
  TDetObservedDip Dip;
  Dip.DurationIndex = Best;
  Dip.FirstIndex = Row.ObservedStart;
  Dip.LastIndex = Row.ObservedStart + Row.Window - 1;
  Dip.Seconds = Row.Seconds;
  Dip.Depth = Row.ObservedStatistic;
  // A depth of 100 on a mean of 1000 gives -2.5 log10(0.9) ≈ 0.114 mag. A depth at or above the
  // mean gives infinity.
  Dip.MagDrop = Dip.Depth >= BaselineMean ? std::numeric_limits<double>::infinity()
                                          : -2.5 * std::log10(1 - Dip.Depth / BaselineMean);
  Dip.PValue = Row.ObservedPValue;
  Dip.PAdjusted = std::max(PAdjusted, Dip.PValue);
  for (const TDetRange& Range : Baseline)
    Dip.InBaseline |= Range.First <= Dip.LastIndex && Dip.FirstIndex <= Range.Last;
  if (Dip.InBaseline)
    Dip.BaselineWithout = RangesWithout(Baseline, {Dip.FirstIndex, Dip.LastIndex});
  return Dip;
}

}  // namespace nocturo
