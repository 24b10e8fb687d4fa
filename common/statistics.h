#pragma once

#include <vector>

namespace nocturo {

// The per-frame values, differences and delays of the checks.
using TArrayOfDouble = std::vector<double>;

// The sum in index order divided by the count; not-a-number for no value.
double MeanOf(const TArrayOfDouble& Values);
// Sample standard deviation around Mean: divisor n - 1, exactly 0 for one value, not-a-number
// for none.
double SampleStdDevOf(const TArrayOfDouble& Values, double Mean);
// Largest and smallest value; not-a-number for no value.
double MaxOf(const TArrayOfDouble& Values);
double MinOf(const TArrayOfDouble& Values);

}  // namespace nocturo
