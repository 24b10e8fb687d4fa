// The simulated noise: the AR model driven by Gaussian innovations.
#include "checks/detectability/noise_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

// The AR filter and the running sums over innovations already in Work.
struct TFilterRun {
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

using TFilter = void (*)(const TFilterRun&, std::size_t Lanes);

template <std::size_t Lags>
void Filter(const TFilterRun& Run, std::size_t Lanes) {
  if (Lanes == TArSimulator::kLanes) {
    FilterLanes<Lags, TArSimulator::kLanes>(Run);
  } else {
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
  TFilterRun Run{{}, {}, Phi.data(), Phi.size(), InnovationScale, BurnInSteps, Total};
  for (std::size_t L = 0; L < Lanes; ++L) {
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
