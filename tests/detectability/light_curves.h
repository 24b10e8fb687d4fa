#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace nocturo::test {

// An AR(1) light curve of mean Mean and standard deviation Sigma (Phi 0: white noise), from the
// standard library's generator rather than the run's own, started in its stationary state.
inline std::vector<double> Ar1Curve(std::size_t N, double Mean, double Sigma, double Phi,
                                    unsigned Seed) {
  std::mt19937_64 Engine(Seed);
  std::normal_distribution<double> Normal(0, 1);
  std::vector<double> Values(N);
  double X = Sigma * Normal(Engine);
  const double Innovation = Sigma * std::sqrt(1 - Phi * Phi);
  for (double& Value : Values) {
    Value = Mean + X;
    X = Phi * X + Innovation * Normal(Engine);
  }
  return Values;
}

}  // namespace nocturo::test
