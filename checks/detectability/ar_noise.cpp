// The simulated noise: the AR model driven by Gaussian innovations.
#include "checks/detectability/noise_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nocturo {

namespace {

// Steps until the zero start's share of the variance is below 1e-14: the last p terms of the
// impulse response carry the state the start leaves.
std::size_t BurnInOf(const std::vector<double>& Phi, double InnovationRatio) {
  const std::size_t P = Phi.size();
  if (P == 0) return 0;
  const double Total = 1 / InnovationRatio;  // Σ h² for unit innovations
  std::vector<double> H{1};
  for (std::size_t J = 1; J < TArSimulator::kMaxBurnIn; ++J) {
    double Value = 0;
    for (std::size_t I = 1; I <= std::min(J, P); ++I) Value += Phi[I - 1] * H[J - I];
    H.push_back(Value);
    if (J + 1 < P) continue;
    double State = 0;
    for (std::size_t I = 0; I < P; ++I) State += H[J - I] * H[J - I];
    if (State <= 1e-14 * Total) return std::max(J + 1, P);
  }
  return TArSimulator::kMaxBurnIn;
}

// The AR filter and the running sums over the innovations in In (Work itself, or numbers the
// four-lane vector filter reads from elsewhere).
struct TFilterRun {
  const double* In[TArSimulator::kLanes];
  double* Work[TArSimulator::kLanes];
  double* Prefix[TArSimulator::kLanes];
  const double* Phi;
  std::size_t Order;
  double Scale;
  std::size_t BurnIn;
  std::size_t Total;
};

// Lags is the order when known at compile time (the loops over the lags unroll), kAnyOrder when
// not. The arithmetic of a series does not depend on Lanes: x[t] = s e[t] + φp x[t-p] + … +
// φ1 x[t-1] in that order, φ1 x[t-1] last so that the chain from one value to the next is one
// product and one sum; the lanes run side by side, one's chain while another's waits.
constexpr std::size_t kAnyOrder = ~std::size_t{0};

template <std::size_t Lags, std::size_t Lanes>
void FilterLanes(const TFilterRun& Run) {
  const std::size_t P = Lags == kAnyOrder ? Run.Order : Lags;
  const double* const Phi = Run.Phi;
  const double Scale = Run.Scale;
  double* Work[Lanes];
  double* Prefix[Lanes];
  double Sum[Lanes];
  for (std::size_t L = 0; L < Lanes; ++L) {
    Work[L] = Run.Work[L];
    Prefix[L] = Run.Prefix[L];
    Prefix[L][0] = 0;
    Sum[L] = 0;
  }
  // The first P steps have fewer values behind them (the burn-in holds at least P steps).
  const std::size_t Start = std::min(P, Run.Total);
  for (std::size_t T = 0; T < Start; ++T)
    for (std::size_t L = 0; L < Lanes; ++L) {
      double Value = Scale * Work[L][T];
      for (std::size_t I = T; I >= 1; --I) Value += Phi[I - 1] * Work[L][T - I];
      Work[L][T] = Value;
    }
  if constexpr (Lags == kAnyOrder) {
    const auto Step = [&](double* X, std::size_t T) {
      double Value = Scale * X[T];
      for (std::size_t I = P; I >= 1; --I) Value += Phi[I - 1] * X[T - I];
      X[T] = Value;
      return Value;
    };
    for (std::size_t T = Start; T < Run.BurnIn; ++T)
      for (std::size_t L = 0; L < Lanes; ++L) Step(Work[L], T);
    for (std::size_t T = std::max(Start, Run.BurnIn); T < Run.Total; ++T)
      for (std::size_t L = 0; L < Lanes; ++L) {
        Sum[L] += Step(Work[L], T);
        Prefix[L][T - Run.BurnIn + 1] = Sum[L];
      }
  } else {
    // The same sums with the last Lags values of each lane held in registers rather than read
    // back from the values just stored.
    double Coefficients[Lags + 1];
    double Last[Lanes][Lags + 1];  // Last[L][i] = x[t-1-i]
    for (std::size_t I = 0; I < Lags; ++I) Coefficients[I] = Phi[I];
    for (std::size_t L = 0; L < Lanes; ++L)
      for (std::size_t I = 0; I < Lags; ++I) Last[L][I] = Start > I ? Work[L][Start - 1 - I] : 0;
    // Fully unrolled, so that Last and Sum live in registers.
    const auto Step = [&](std::size_t L, std::size_t T) {
      double Value = Scale * Work[L][T];
#pragma GCC unroll 16
      for (std::size_t I = Lags; I >= 1; --I) Value += Coefficients[I - 1] * Last[L][I - 1];
#pragma GCC unroll 16
      for (std::size_t I = Lags; I >= 2; --I) Last[L][I - 1] = Last[L][I - 2];
      Last[L][0] = Value;
      Work[L][T] = Value;
      return Value;
    };
    for (std::size_t T = Start; T < Run.BurnIn; ++T)
#pragma GCC unroll 4
      for (std::size_t L = 0; L < Lanes; ++L) Step(L, T);
    for (std::size_t T = std::max(Start, Run.BurnIn); T < Run.Total; ++T)
#pragma GCC unroll 4
      for (std::size_t L = 0; L < Lanes; ++L) {
        Sum[L] += Step(L, T);
        Prefix[L][T - Run.BurnIn + 1] = Sum[L];
      }
  }
}

#if defined(__x86_64__)
// Rows r0 … r3 of a 4 × 4 block of doubles become its columns.
__attribute__((target("avx2"))) inline void Transpose(__m256d& R0, __m256d& R1, __m256d& R2,
                                                      __m256d& R3) {
  const __m256d T0 = _mm256_unpacklo_pd(R0, R1);
  const __m256d T1 = _mm256_unpackhi_pd(R0, R1);
  const __m256d T2 = _mm256_unpacklo_pd(R2, R3);
  const __m256d T3 = _mm256_unpackhi_pd(R2, R3);
  R0 = _mm256_permute2f128_pd(T0, T2, 0x20);
  R1 = _mm256_permute2f128_pd(T1, T3, 0x20);
  R2 = _mm256_permute2f128_pd(T0, T2, 0x31);
  R3 = _mm256_permute2f128_pd(T1, T3, 0x31);
}

// One step of four lanes: x[t] = s e[t] + φp x[t-p] + … + φ1 x[t-1], as FilterLanes sums it.
template <std::size_t Lags>
__attribute__((target("avx2"), always_inline)) inline __m256d StepAvx2(
    __m256d Innovation, __m256d Scale, const __m256d* Coefficients, __m256d* Last) {
  __m256d Value = _mm256_mul_pd(Scale, Innovation);
#pragma GCC unroll 16
  for (std::size_t I = Lags; I >= 1; --I)
    Value = _mm256_add_pd(Value, _mm256_mul_pd(Coefficients[I - 1], Last[I - 1]));
#pragma GCC unroll 16
  for (std::size_t I = Lags; I >= 2; --I) Last[I - 1] = Last[I - 2];
  if constexpr (Lags > 0) Last[0] = Value;
  return Value;
}

// FilterLanes of four lanes with the four lanes' values of one step in one vector: each lane's
// products and sums are those of the plain loop, in the same order (multiplications and
// additions apart, never fused), so the series are the same bit for bit. The values are read
// and written four steps at a time, transposed between the lanes' rows and the steps' vectors.
template <std::size_t Lags>
__attribute__((target("avx2"))) void FilterFourAvx2(const TFilterRun& Run) {
  constexpr std::size_t Lanes = 4;
  double* const* Work = Run.Work;
  const std::size_t Start = std::min(Lags, Run.Total);
  const double* const* In = Run.In;
  for (std::size_t T = 0; T < Start; ++T)
    for (std::size_t L = 0; L < Lanes; ++L) {
      double Value = Run.Scale * In[L][T];
      for (std::size_t I = T; I >= 1; --I) Value += Run.Phi[I - 1] * Work[L][T - I];
      Work[L][T] = Value;
    }
  for (std::size_t L = 0; L < Lanes; ++L) Run.Prefix[L][0] = 0;
  const __m256d Scale = _mm256_set1_pd(Run.Scale);
  __m256d Coefficients[Lags + 1];
  __m256d Last[Lags + 1];  // Last[i] = x[t-1-i] of the four lanes
  for (std::size_t I = 0; I < Lags; ++I) {
    Coefficients[I] = _mm256_set1_pd(Run.Phi[I]);
    const std::size_t T = Start - 1 - I;
    Last[I] = Start > I ? _mm256_setr_pd(Work[0][T], Work[1][T], Work[2][T], Work[3][T])
                        : _mm256_setzero_pd();
  }
  __m256d Sum = _mm256_setzero_pd();
  // The burn-in's steps, then the series' with their running sums.
  for (const bool Sums : {false, true}) {
    const std::size_t From = Sums ? std::max(Start, Run.BurnIn) : Start;
    const std::size_t To = Sums ? Run.Total : std::max(Start, Run.BurnIn);
    std::size_t T = From;
    for (; T + 4 <= To; T += 4) {
      __m256d X0 = _mm256_loadu_pd(In[0] + T), X1 = _mm256_loadu_pd(In[1] + T);
      __m256d X2 = _mm256_loadu_pd(In[2] + T), X3 = _mm256_loadu_pd(In[3] + T);
      Transpose(X0, X1, X2, X3);
      X0 = StepAvx2<Lags>(X0, Scale, Coefficients, Last);
      X1 = StepAvx2<Lags>(X1, Scale, Coefficients, Last);
      X2 = StepAvx2<Lags>(X2, Scale, Coefficients, Last);
      X3 = StepAvx2<Lags>(X3, Scale, Coefficients, Last);
      if (Sums) {
        __m256d S0 = Sum = _mm256_add_pd(Sum, X0);
        __m256d S1 = Sum = _mm256_add_pd(Sum, X1);
        __m256d S2 = Sum = _mm256_add_pd(Sum, X2);
        __m256d S3 = Sum = _mm256_add_pd(Sum, X3);
        Transpose(S0, S1, S2, S3);
        const std::size_t At = T - Run.BurnIn + 1;
        _mm256_storeu_pd(Run.Prefix[0] + At, S0);
        _mm256_storeu_pd(Run.Prefix[1] + At, S1);
        _mm256_storeu_pd(Run.Prefix[2] + At, S2);
        _mm256_storeu_pd(Run.Prefix[3] + At, S3);
      }
      Transpose(X0, X1, X2, X3);
      _mm256_storeu_pd(Work[0] + T, X0);
      _mm256_storeu_pd(Work[1] + T, X1);
      _mm256_storeu_pd(Work[2] + T, X2);
      _mm256_storeu_pd(Work[3] + T, X3);
    }
    for (; T < To; ++T) {
      alignas(32) double Values[4];
      alignas(32) double Sums4[4];
      const __m256d Innovation = _mm256_setr_pd(In[0][T], In[1][T], In[2][T], In[3][T]);
      const __m256d Value = StepAvx2<Lags>(Innovation, Scale, Coefficients, Last);
      _mm256_store_pd(Values, Value);
      if (Sums) {
        Sum = _mm256_add_pd(Sum, Value);
        _mm256_store_pd(Sums4, Sum);
      }
      for (std::size_t L = 0; L < Lanes; ++L) {
        Work[L][T] = Values[L];
        if (Sums) Run.Prefix[L][T - Run.BurnIn + 1] = Sums4[L];
      }
    }
  }
}

bool HasAvx2() {
  static const bool Has = __builtin_cpu_supports("avx2");
  return Has;
}
#endif

using TFilter = void (*)(const TFilterRun&, std::size_t Lanes);

// The plain filters work in place: innovations from elsewhere are copied into Work first.
void CopyInnovations(const TFilterRun& Run, std::size_t Lanes) {
  for (std::size_t L = 0; L < Lanes; ++L)
    if (Run.In[L] != Run.Work[L]) std::copy(Run.In[L], Run.In[L] + Run.Total, Run.Work[L]);
}

template <std::size_t Lags>
void Filter(const TFilterRun& Run, std::size_t Lanes) {
  if (Lanes == TArSimulator::kLanes) {
#if defined(__x86_64__)
    if constexpr (Lags != kAnyOrder) {
      static_assert(TArSimulator::kLanes == 4);
      if (HasAvx2()) return FilterFourAvx2<Lags>(Run);
    }
#endif
    CopyInnovations(Run, Lanes);
    FilterLanes<Lags, TArSimulator::kLanes>(Run);
  } else {
    CopyInnovations(Run, Lanes);
    FilterLanes<Lags, 1>(Run);
  }
}

template <std::size_t... Orders>
TFilter FilterOf(std::size_t Order, std::index_sequence<Orders...>) {
  TFilter Chosen = Filter<kAnyOrder>;
  ((Chosen = Order == Orders ? Filter<Orders> : Chosen), ...);
  return Chosen;
}

TFilter FilterFor(std::size_t Order) {
  return FilterOf(Order, std::make_index_sequence<kDetMaxLag + 1>());
}

}  // namespace

TArSimulator::TArSimulator(const TArModel& Model)
    : Phi(Model.Coefficients),
      InnovationScale(std::sqrt(Model.InnovationRatio)),
      BurnInSteps(BurnInOf(Model.Coefficients, Model.InnovationRatio)) {}

void TArSimulator::Generate(std::span<const TSeries> Series, std::size_t Count,
                            TNormalScratch& Bits) const {
  for (std::size_t L = 0; L < std::min(Series.size(), kLanes); ++L)
    FillNormals(Series[L].Id, Series[L].Work, BurnInSteps + Count, Bits);
  Filter(Series, Count);
}

void TArSimulator::Filter(std::span<const TSeries> Series, std::size_t Count) const {
  const std::size_t Total = BurnInSteps + Count;
  const std::size_t Lanes = std::min(Series.size(), kLanes);
  TFilterRun Run{{}, {}, {}, Phi.data(), Phi.size(), InnovationScale, BurnInSteps, Total};
  for (std::size_t L = 0; L < Lanes; ++L) {
    Run.In[L] = Series[L].Innovations ? Series[L].Innovations : Series[L].Work;
    Run.Work[L] = Series[L].Work;
    Run.Prefix[L] = Series[L].Prefix;
  }
  const TFilter Filter = FilterFor(Phi.size());
  if (Lanes == kLanes) {
    Filter(Run, kLanes);
    return;
  }
  for (std::size_t L = 0; L < Lanes; ++L) {
    TFilterRun One = Run;
    One.In[0] = Run.In[L];
    One.Work[0] = Run.Work[L];
    One.Prefix[0] = Run.Prefix[L];
    Filter(One, 1);
  }
}

std::vector<double> SimulateArNoise(const TArModel& Model, double Sigma, std::size_t Count,
                                    std::uint64_t Seed) {
  const TArSimulator Simulator(Model);
  std::vector<double> Work(Simulator.BurnIn() + Count), Prefix(Count + 1);
  TNormalScratch Bits;
  const TArSimulator::TSeries Series{
      {Seed, TDetPurpose::PlainNoise, kDetEveryDuration, 0}, Work.data(), Prefix.data()};
  Simulator.Generate({&Series, 1}, Count, Bits);
  std::vector<double> Noise(Work.end() - static_cast<std::ptrdiff_t>(Count), Work.end());
  for (double& Value : Noise) Value *= Sigma;
  return Noise;
}

}  // namespace nocturo
