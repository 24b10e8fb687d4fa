#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace nocturo {

// The best box of a light curve for a window of Window frames: the largest, over the
// N - Window + 1 positions, of (mean outside the window - mean inside it), and where it starts.
struct TBoxDrop {
  double Value = 0;
  std::size_t Start = 0;  // the first such position when several tie
};

// Exact, in O(N): the window sums come from running sums of the values less their mean (the drop
// does not change when every value moves by the same amount). Throws TNocturoError unless
// 1 <= Window < Values.size().
TBoxDrop BestBoxDrop(std::span<const double> Values, std::size_t Window);

// Prefix[0 … N] of Values: Prefix[0] = 0, Prefix[k + 1] = Prefix[k] + Values[k].
void RunningSums(std::span<const double> Values, std::vector<double>& Prefix);

// The smallest window sum Prefix[k + Window] - Prefix[k] for k in [First, End); +∞ when the
// range is empty.
double MinWindowSum(const double* Prefix, std::size_t Window, std::size_t First, std::size_t End);

// The smallest window sum for k in [First, End) and the first k that reaches it; {+∞, End} for an
// empty range.
struct TWindowMin {
  double Sum = 0;
  std::size_t Start = 0;
};
TWindowMin FirstMinWindowSum(const double* Prefix, std::size_t Window, std::size_t First,
                             std::size_t End);

// Whether a window sum for k in [First, End) is below Limit (or equal to it, when OrEqual);
// stops at the first one.
bool AnyWindowSumBelow(const double* Prefix, std::size_t Window, std::size_t First, std::size_t End,
                       double Limit, bool OrEqual);

// The drop of the window whose sum is WindowSum in N values summing to Total.
inline double BoxDropOf(double Total, double WindowSum, std::size_t N, std::size_t Window) {
  return (Total - WindowSum) / static_cast<double>(N - Window) -
         WindowSum / static_cast<double>(Window);
}

}  // namespace nocturo
