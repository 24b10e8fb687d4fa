#include "checks/detectability/box_statistic.h"

#include <algorithm>
#include <limits>
#include <string>

#include "common/nocturo_error.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nocturo {

void RunningSums(std::span<const double> Values, std::vector<double>& Prefix) {
  Prefix.resize(Values.size() + 1);
  double Sum = 0;
  Prefix[0] = 0;
  for (std::size_t I = 0; I < Values.size(); ++I) Prefix[I + 1] = Sum += Values[I];
}

namespace {

double MinWindowSumPlain(const double* Prefix, std::size_t Window, std::size_t K, std::size_t End) {
  double Min = std::numeric_limits<double>::infinity();
  for (; K < End; ++K) Min = std::min(Min, Prefix[K + Window] - Prefix[K]);
  return Min;
}

#if defined(__x86_64__)
// Four running minima of four lanes each: the loop is bound by its arithmetic, not by the latency
// of one chain of minima. The differences and the minima are exact, so the result is that of the
// Folds the sixteen window sums High[i] - Low[i] from these positions into four running minima.
__attribute__((target("avx2"))) inline void MinOf16Sums(const double* High, const double* Low,
                                                        __m256d& M0, __m256d& M1, __m256d& M2,
                                                        __m256d& M3) {
  M0 = _mm256_min_pd(M0, _mm256_sub_pd(_mm256_loadu_pd(High), _mm256_loadu_pd(Low)));
  M1 = _mm256_min_pd(M1, _mm256_sub_pd(_mm256_loadu_pd(High + 4), _mm256_loadu_pd(Low + 4)));
  M2 = _mm256_min_pd(M2, _mm256_sub_pd(_mm256_loadu_pd(High + 8), _mm256_loadu_pd(Low + 8)));
  M3 = _mm256_min_pd(M3, _mm256_sub_pd(_mm256_loadu_pd(High + 12), _mm256_loadu_pd(Low + 12)));
}

// plain loop, bit for bit: the smallest of a set does not depend on the order it is taken in.
__attribute__((target("avx2"))) double MinWindowSumAvx2(const double* Prefix, std::size_t Window,
                                                        std::size_t K, std::size_t End) {
  double Min = std::numeric_limits<double>::infinity();
  if (End >= K + 16) {
    __m256d M0 = _mm256_set1_pd(Min), M1 = M0, M2 = M0, M3 = M0;
    const double* Low = Prefix;
    const double* High = Prefix + Window;
    for (; K + 16 <= End; K += 16) {
      MinOf16Sums(High + K, Low + K, M0, M1, M2, M3);
    }
    const __m256d M = _mm256_min_pd(_mm256_min_pd(M0, M1), _mm256_min_pd(M2, M3));
    const __m128d Half = _mm_min_pd(_mm256_castpd256_pd128(M), _mm256_extractf128_pd(M, 1));
    Min = std::min(_mm_cvtsd_f64(Half), _mm_cvtsd_f64(_mm_unpackhi_pd(Half, Half)));
  }
  for (; K < End; ++K) Min = std::min(Min, Prefix[K + Window] - Prefix[K]);
  return Min;
}

// The smallest sum, then its first position: the minima of chunks of 64 positions are compared
// with the best so far lane by lane, and the first position is looked for in the chunk that
// gave the smallest only.
__attribute__((target("avx2"))) TWindowMin FirstMinWindowSumAvx2(const double* Prefix,
                                                                 std::size_t Window, std::size_t K,
                                                                 std::size_t End) {
  constexpr std::size_t kChunk = 64;
  double Best = std::numeric_limits<double>::infinity();
  std::size_t From = End;  // the search for the first position starts here
  __m256d BestLanes = _mm256_set1_pd(Best);
  const double* Low = Prefix;
  const double* High = Prefix + Window;
  for (; K + kChunk <= End; K += kChunk) {
    __m256d M0 = _mm256_set1_pd(Best), M1 = M0, M2 = M0, M3 = M0;
    for (std::size_t I = K; I < K + kChunk; I += 16) {
      MinOf16Sums(High + I, Low + I, M0, M1, M2, M3);
    }
    const __m256d M = _mm256_min_pd(_mm256_min_pd(M0, M1), _mm256_min_pd(M2, M3));
    if (_mm256_movemask_pd(_mm256_cmp_pd(M, BestLanes, _CMP_LT_OQ)) == 0) continue;
    const __m128d Half = _mm_min_pd(_mm256_castpd256_pd128(M), _mm256_extractf128_pd(M, 1));
    Best = std::min(_mm_cvtsd_f64(Half), _mm_cvtsd_f64(_mm_unpackhi_pd(Half, Half)));
    BestLanes = _mm256_set1_pd(Best);
    From = K;
  }
  for (; K < End; ++K)
    if (const double Sum = High[K] - Low[K]; Sum < Best) {
      Best = Sum;
      From = K;
    }
  for (K = From; K < End; ++K)
    if (High[K] - Low[K] == Best) return {Best, K};
  return {Best, End};
}

// AnyWindowSumBelow sixteen positions at a time; Predicate _CMP_LT_OQ or _CMP_LE_OQ.
template <int Predicate>
__attribute__((target("avx2"))) bool AnyWindowSumBelowAvx2(const double* Prefix, std::size_t Window,
                                                           std::size_t K, std::size_t End,
                                                           double Limit) {
  const __m256d Bound = _mm256_set1_pd(Limit);
  const double* Low = Prefix;
  const double* High = Prefix + Window;
  for (; K + 16 <= End; K += 16) {
    __m256d Any = _mm256_setzero_pd();
    for (std::size_t I = K; I < K + 16; I += 4) {
      const __m256d Sum = _mm256_sub_pd(_mm256_loadu_pd(High + I), _mm256_loadu_pd(Low + I));
      Any = _mm256_or_pd(Any, _mm256_cmp_pd(Sum, Bound, Predicate));
    }
    if (_mm256_movemask_pd(Any) != 0) return true;
  }
  for (; K < End; ++K) {
    const double Sum = High[K] - Low[K];
    if (Predicate == _CMP_LE_OQ ? Sum <= Limit : Sum < Limit) return true;
  }
  return false;
}

bool HasAvx2() {
  static const bool Has = __builtin_cpu_supports("avx2");
  return Has;
}
#endif

}  // namespace

double MinWindowSum(const double* Prefix, std::size_t Window, std::size_t First, std::size_t End) {
#if defined(__x86_64__)
  if (HasAvx2()) return MinWindowSumAvx2(Prefix, Window, First, End);
#endif
  return MinWindowSumPlain(Prefix, Window, First, End);
}

TWindowMin FirstMinWindowSum(const double* Prefix, std::size_t Window, std::size_t First,
                             std::size_t End) {
#if defined(__x86_64__)
  if (HasAvx2()) return FirstMinWindowSumAvx2(Prefix, Window, First, End);
#endif
  const double Best = MinWindowSumPlain(Prefix, Window, First, End);
  for (std::size_t K = First; K < End; ++K)
    if (Prefix[K + Window] - Prefix[K] == Best) return {Best, K};
  return {Best, End};
}

bool AnyWindowSumBelow(const double* Prefix, std::size_t Window, std::size_t First, std::size_t End,
                       double Limit, bool OrEqual) {
#if defined(__x86_64__)
  if (HasAvx2())
    return OrEqual ? AnyWindowSumBelowAvx2<_CMP_LE_OQ>(Prefix, Window, First, End, Limit)
                   : AnyWindowSumBelowAvx2<_CMP_LT_OQ>(Prefix, Window, First, End, Limit);
#endif
  for (std::size_t K = First; K < End; ++K) {
    const double Sum = Prefix[K + Window] - Prefix[K];
    if (OrEqual ? Sum <= Limit : Sum < Limit) return true;
  }
  return false;
}

TBoxDrop BestBoxDrop(std::span<const double> Values, std::size_t Window) {
  const std::size_t N = Values.size();
  if (Window < 1 || Window >= N)
    throw TNocturoError("A window of " + std::to_string(Window) + " frame(s) does not fit in " +
                        std::to_string(N) + " frames with frames left outside it.");
  double Mean = 0;
  for (const double Value : Values) Mean += Value;
  Mean /= static_cast<double>(N);
  std::vector<double> Prefix(N + 1);
  Prefix[0] = 0;
  for (std::size_t I = 0; I < N; ++I) Prefix[I + 1] = Prefix[I] + (Values[I] - Mean);
  // The drop falls as the window sum grows: the best window is the one of smallest sum.
  const TWindowMin Min = FirstMinWindowSum(Prefix.data(), Window, 0, N - Window + 1);
  TBoxDrop Best;
  Best.Start = Min.Start < N - Window + 1 ? Min.Start : 0;
  Best.Value = BoxDropOf(Prefix[N], Min.Sum, N, Window);
  return Best;
}

}  // namespace nocturo
