#include "threshold_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nocturo {

namespace {

// The runs of lit rows as rows are lit one by one. A run [First, Last] is known by its two ends:
// OtherEnd[First] = Last and OtherEnd[Last] = First; rows inside a run keep stale values.
class TLitRuns {
 public:
  explicit TLitRuns(std::size_t Rows) : Lit(Rows, 0), OtherEnd(Rows, 0) {}

  void Light(std::size_t Row) {
    std::size_t First = Row;
    std::size_t Last = Row;
    if (Row > 0 && Lit[Row - 1]) {
      First = OtherEnd[Row - 1];
      Forget(First, Row - 1);
    }
    if (Row + 1 < Lit.size() && Lit[Row + 1]) {
      Last = OtherEnd[Row + 1];
      Forget(Row + 1, Last);
    }
    Lit[Row] = 1;
    OtherEnd[First] = Last;
    OtherEnd[Last] = First;
    ++Runs;
    if (IsShort(First, Last)) ++ShortRuns;
    FirstLit = std::min(FirstLit, Row);
    LastLit = std::max(LastLit, Row);
  }

  // The first and the last pulse are dropped; every other one must be long enough.
  bool AttemptSucceeds() const {
    if (Runs < 3) return false;
    std::size_t ShortInner = ShortRuns;
    if (IsShort(FirstLit, OtherEnd[FirstLit])) --ShortInner;
    if (IsShort(OtherEnd[LastLit], LastLit)) --ShortInner;
    return ShortInner == 0;
  }

 private:
  static bool IsShort(std::size_t First, std::size_t Last) {
    return Last - First + 1 < kMinPulseFrames;
  }
  void Forget(std::size_t First, std::size_t Last) {
    --Runs;
    if (IsShort(First, Last)) --ShortRuns;
  }

  std::vector<unsigned char> Lit;
  std::vector<std::size_t> OtherEnd;
  std::size_t Runs = 0;
  std::size_t ShortRuns = 0;
  std::size_t FirstLit = std::numeric_limits<std::size_t>::max();
  std::size_t LastLit = 0;
};

struct TRowValue {
  double Value;
  std::size_t Row;
};

}  // namespace

std::optional<std::size_t> FirstSuccessfulAttempt(const TArrayOfDouble& Values,
                                                  const std::vector<double>& Thresholds) {
  if (Values.size() < 2) return std::nullopt;
  const std::size_t Rows = Values.size() - 1;  // the last row never counts in a pulse

  // A not-a-number threshold lights nothing: that attempt fails and needs no sweep.
  std::vector<std::size_t> Attempts;
  Attempts.reserve(Thresholds.size());
  for (std::size_t I = 0; I < Thresholds.size(); ++I)
    if (!std::isnan(Thresholds[I])) Attempts.push_back(I);
  if (Attempts.empty()) return std::nullopt;
  std::sort(Attempts.begin(), Attempts.end(),
            [&](std::size_t A, std::size_t B) { return Thresholds[A] > Thresholds[B]; });

  // Only the rows lit at the lowest threshold ever light, brightest first.
  const double Lowest = Thresholds[Attempts.back()];
  std::vector<TRowValue> Bright;
  for (std::size_t Row = 0; Row < Rows; ++Row)
    if (Values[Row] > Lowest) Bright.push_back({Values[Row], Row});
  std::sort(Bright.begin(), Bright.end(),
            [](const TRowValue& A, const TRowValue& B) { return A.Value > B.Value; });

  TLitRuns Runs(Rows);
  std::vector<unsigned char> Succeeds(Thresholds.size(), 0);
  std::size_t Next = 0;
  for (const std::size_t Attempt : Attempts) {
    const double Threshold = Thresholds[Attempt];
    for (; Next < Bright.size() && Bright[Next].Value > Threshold; ++Next)
      Runs.Light(Bright[Next].Row);
    Succeeds[Attempt] = Runs.AttemptSucceeds();
  }
  const auto First = std::find(Succeeds.begin(), Succeeds.end(), 1);
  if (First == Succeeds.end()) return std::nullopt;
  return static_cast<std::size_t>(First - Succeeds.begin());
}

}  // namespace nocturo
