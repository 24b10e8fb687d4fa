#include "checks/acquisition_delay/threshold_search.h"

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

// How many of the ascending Levels lie below Value, without a branch per step: the rows come in
// no order, and a search that guesses wrong half the time costs more than it saves.
std::size_t LevelsBelow(const std::vector<double>& Levels, double Value) {
  const double* Base = Levels.data();
  std::size_t Length = Levels.size();
  while (Length > 1) {
    const std::size_t Half = Length / 2;
    Base = Base[Half - 1] < Value ? Base + Half : Base;
    Length -= Half;
  }
  return static_cast<std::size_t>(Base - Levels.data()) + (Length == 1 && *Base < Value ? 1 : 0);
}

// The values of ranks First to Last of Numbers (no not-a-number among them), ascending.
TArrayOfDouble RanksAmong(TArrayOfDouble& Numbers, std::size_t First, std::size_t Last) {
  const auto At = [&Numbers](std::size_t Index) {
    return Numbers.begin() + static_cast<std::ptrdiff_t>(Index);
  };
  std::nth_element(At(0), At(First), Numbers.end());
  if (Last > First) {
    std::nth_element(At(First + 1), At(Last), Numbers.end());
    std::sort(At(First + 1), At(Last));
  }
  return TArrayOfDouble(At(First), At(Last + 1));
}

}  // namespace

TArrayOfDouble ValuesOfRanks(const TArrayOfDouble& Values, std::size_t First, std::size_t Last) {
  constexpr std::size_t kSample = 1024;
  constexpr std::size_t kMargin = 48;  // three standard deviations of a sample quantile, at most

  const auto NotANumbers = static_cast<std::size_t>(
      std::count_if(Values.begin(), Values.end(), [](double V) { return std::isnan(V); }));
  TArrayOfDouble Result;
  for (std::size_t Rank = First; Rank <= Last && Rank < NotANumbers; ++Rank)
    Result.push_back(std::numeric_limits<double>::quiet_NaN());
  if (Last < NotANumbers) return Result;
  const std::size_t Numbers = Values.size() - NotANumbers;
  const std::size_t Low = std::max(First, NotANumbers) - NotANumbers;  // ranks among the numbers
  const std::size_t High = Last - NotANumbers;

  // Brackets from an evenly spread sample: the values below Low's bracket are only counted.
  TArrayOfDouble Between;
  std::size_t Below = 0;
  bool Bracketed = false;
  if (Numbers >= 8 * kSample) {
    TArrayOfDouble Sample;
    Sample.reserve(kSample);
    for (std::size_t I = 0; I < kSample; ++I) {
      const double Value = Values[I * Values.size() / kSample];
      if (!std::isnan(Value)) Sample.push_back(Value);
    }
    std::sort(Sample.begin(), Sample.end());
    const std::size_t Size = Sample.size();
    const std::size_t LowAt = Low * Size / Numbers;
    const std::size_t HighAt = High * Size / Numbers + 1;
    const double Floor =
        LowAt < kMargin ? -std::numeric_limits<double>::infinity() : Sample[LowAt - kMargin];
    const double Ceiling = HighAt + kMargin >= Size ? std::numeric_limits<double>::infinity()
                                                    : Sample[HighAt + kMargin];
    Between.reserve((HighAt - std::min(LowAt, HighAt) + 2 * kMargin) * Numbers / Size + 64);
    for (const double Value : Values) {
      if (Value < Floor) {
        ++Below;
      } else if (Value <= Ceiling) {  // not-a-number is neither
        Between.push_back(Value);
      }
    }
    // A sample can mislead (rows in step with the sampling): then every number is kept.
    Bracketed = Below <= Low && Below + Between.size() > High;
  }
  if (!Bracketed) {
    Between.clear();
    for (const double Value : Values)
      if (!std::isnan(Value)) Between.push_back(Value);
    Below = 0;
  }
  const TArrayOfDouble Ranks = RanksAmong(Between, Low - Below, High - Below);
  Result.insert(Result.end(), Ranks.begin(), Ranks.end());
  return Result;
}

bool AttemptSucceeds(const TArrayOfDouble& Values, double Threshold) {
  if (Values.size() < 2) return false;
  const std::size_t Rows = Values.size() - 1;  // the last row never counts in a pulse
  std::size_t Runs = 0;
  bool ShortPending = false;  // the latest run is short: it fails unless it is the first or last
  for (std::size_t Row = 0; Row < Rows;) {
    if (!(Values[Row] > Threshold)) {
      ++Row;
      continue;
    }
    const std::size_t First = Row;
    while (Row < Rows && Values[Row] > Threshold) ++Row;
    if (ShortPending) return false;  // a run follows it: it was an inner one
    ShortPending = Runs > 0 && Row - First < kMinPulseFrames;
    ++Runs;
  }
  return Runs >= 3;
}

std::optional<std::size_t> FirstSuccessfulAttempt(const TArrayOfDouble& Values,
                                                  const std::vector<double>& Thresholds) {
  if (Values.size() < 2) return std::nullopt;
  const std::size_t Rows = Values.size() - 1;  // the last row never counts in a pulse

  // The different thresholds, ascending; a not-a-number one lights nothing, and its attempt fails.
  std::vector<double> Levels;
  for (const double Threshold : Thresholds)
    if (!std::isnan(Threshold)) Levels.push_back(Threshold);
  if (Levels.empty()) return std::nullopt;
  std::sort(Levels.begin(), Levels.end());
  Levels.erase(std::unique(Levels.begin(), Levels.end()), Levels.end());

  // Each row that ever lights goes with the highest level it is above: it lights from that level
  // down. Counting the rows per level orders them, brightest levels first, without a sort.
  std::vector<std::size_t> LevelOf(Rows);
  std::vector<std::size_t> Start(Levels.size() + 1, 0);
  for (std::size_t Row = 0; Row < Rows; ++Row) {
    // 0: never lit (not-a-number included); most rows are dark and need no search.
    LevelOf[Row] = Values[Row] > Levels.front() ? LevelsBelow(Levels, Values[Row]) : 0;
    ++Start[LevelOf[Row]];
  }
  for (std::size_t Level = 1, Sum = 0; Level <= Levels.size(); ++Level) {
    const std::size_t Count = Start[Level];
    Start[Level] = Sum;
    Sum += Count;
  }
  std::vector<std::size_t> ByLevel(Rows);
  std::vector<std::size_t> Next(Start);
  for (std::size_t Row = 0; Row < Rows; ++Row)
    if (LevelOf[Row] > 0) ByLevel[Next[LevelOf[Row]]++] = Row;

  // From the highest level down: light its rows, then the attempt at that level is decided.
  TLitRuns Runs(Rows);
  std::vector<unsigned char> Succeeds(Levels.size(), 0);
  for (std::size_t Level = Levels.size(); Level > 0; --Level) {
    const std::size_t End = Level == Levels.size() ? Next[Level] : Start[Level + 1];
    for (std::size_t I = Start[Level]; I < End; ++I) Runs.Light(ByLevel[I]);
    Succeeds[Level - 1] = Runs.AttemptSucceeds();
  }
  for (std::size_t Attempt = 0; Attempt < Thresholds.size(); ++Attempt) {
    if (std::isnan(Thresholds[Attempt])) continue;
    if (Succeeds[LevelsBelow(Levels, Thresholds[Attempt])]) return Attempt;
  }
  return std::nullopt;
}

}  // namespace nocturo
