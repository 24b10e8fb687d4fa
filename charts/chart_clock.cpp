/*
 * Maps plot keys to times of day through a piecewise-linear table, and supplies two axis tickers
 * that use it. The constructor reads key–time pairs, carries times past midnight into the next day
 * and keeps only points whose keys rise strictly and whose times never fall. TimeAt and KeyAt
 * binary-search that table, interpolating between neighbours and extending past either end at the
 * table's overall slope. TTimeOfDayTicker turns the visible key range into times, places ticks at
 * round times and maps them back to keys, labelling them with TimeOfDayText.
 */
#include "charts/chart_clock.h"

#include <algorithm>
#include <cmath>

namespace nocturo::charts {

namespace {

constexpr double kDay = 86400;

// Steps between ticks of a time axis, in seconds: round numbers of milliseconds, seconds,
// minutes and hours.
constexpr double kTimeSteps[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05,  0.1,   0.2,   0.5,
                                 1,     2,     5,     10,   15,   30,    60,    120,   300,
                                 600,   900,   1800,  3600, 7200, 10800, 21600, 43200, kDay};

// The number of second decimals that keeps ticks of this step apart: 0.05 gives 2, 0.5 gives 1, 15
// gives 0, and anything below 0.01 gives 3.
int DecimalsOf(double Step) {
  if (Step >= 1) return 0;
  if (Step >= 0.1) return 1;
  if (Step >= 0.01) return 2;
  return 3;
}

}  // namespace

TKeyClock::TKeyClock(const std::vector<double>& Keys, const std::vector<double>& Times) {
  const std::size_t Count = std::min(Keys.size(), Times.size());
  double Offset = 0;
  // Starting a day back means the first point can never look like a wrap past midnight, so its
  // Offset stays 0.
  double Last = -kDay;
  Points.reserve(Count);
  for (std::size_t Index = 0; Index < Count; ++Index) {
    if (!std::isfinite(Keys[Index]) || !std::isfinite(Times[Index])) continue;
    // A time half a day before the last one is the next day's.
    while (Times[Index] + Offset < Last - kDay / 2) Offset += kDay;
    // For example, with Last at 86390 (23:59:50), a read time of 5 is below 86390 − 43200, so
    // Offset becomes 86400 and the time becomes 86405.
    const double Time = Times[Index] + Offset;
    // Last advances even for rows skipped below, so a later midnight crossing is still caught.
    Last = Time;
    // Keys must rise strictly and times must not fall, so both binary searches see sorted data and
    // no interpolation divides by zero. A repeated key keeps its first row.
    if (!Points.empty() && (Keys[Index] <= Points.back().Key || Time < Points.back().Time))
      continue;
    Points.push_back({Keys[Index], Time});
  }
}

// Seconds per key from the first point to the last; 1 when there is a single point or either span
// is not positive. Front and back are read directly, so callers check for an empty table first.
double TKeyClock::Slope() const {
  const double Keys = Points.back().Key - Points.front().Key;
  const double Times = Points.back().Time - Points.front().Time;
  return Keys > 0 && Times > 0 ? Times / Keys : 1;
}

double TKeyClock::TimeAt(double Key) const {
  if (Points.empty() || !std::isfinite(Key)) return std::nan("");
  // The first point with a larger key; a key equal to a stored one lands with that point as Before
  // and gets its time exactly.
  const auto After = std::upper_bound(Points.begin(), Points.end(), Key,
                                      [](double K, const TPoint& P) { return K < P.Key; });
  // Outside the table the map extends at the overall slope: with points (0, 100) and (10, 120) the
  // slope is 2, so TimeAt(−5) gives 90.
  if (After == Points.begin()) return Points.front().Time - (Points.front().Key - Key) * Slope();
  if (After == Points.end()) return Points.back().Time + (Key - Points.back().Key) * Slope();
  const TPoint& Before = *(After - 1);
  return Before.Time + (Key - Before.Key) * (After->Time - Before.Time) / (After->Key - Before.Key);
}

double TKeyClock::KeyAt(double Time) const {
  if (Points.empty() || !std::isfinite(Time)) return std::nan("");
  const double Rate = Slope();
  // Before has Time ≤ the wanted time < After's Time, so the divisor below is positive even where
  // neighbouring times are equal.
  const auto After = std::upper_bound(Points.begin(), Points.end(), Time,
                                      [](double T, const TPoint& P) { return T < P.Time; });
  if (After == Points.begin()) return Points.front().Key - (Points.front().Time - Time) / Rate;
  if (After == Points.end()) return Points.back().Key + (Time - Points.back().Time) / Rate;
  const TPoint& Before = *(After - 1);
  return Before.Key +
         (Time - Before.Time) * (After->Key - Before.Key) / (After->Time - Before.Time);
}

std::optional<double> TKeyClock::ExactTimeOf(double Key) const {
  // Only an exact key match counts; a key between points gets no time.
  const auto Found = std::lower_bound(Points.begin(), Points.end(), Key,
                                      [](const TPoint& P, double K) { return P.Key < K; });
  if (Found == Points.end() || Found->Key != Key) return std::nullopt;
  return Found->Time;
}

QString TimeOfDayText(double Seconds, int Decimals) {
  if (!std::isfinite(Seconds)) return {};
  Decimals = std::clamp(Decimals, 0, 3);
  const long long Unit = Decimals == 0 ? 1 : Decimals == 1 ? 10 : Decimals == 2 ? 100 : 1000;
  const long long PerDay = 86400 * Unit;
  // Rounding happens before splitting, so 59.9996 s with 3 decimals reads 00:01:00.000 rather than
  // 00:00:60. The modulo folds later days back, and a negative count is wrapped forward: −1 s
  // gives 23:59:59.
  long long Count = std::llround(Seconds * Unit) % PerDay;
  if (Count < 0) Count += PerDay;
  const long long Whole = Count / Unit;
  QString Text = QStringLiteral("%1:%2:%3")
                     .arg(Whole / 3600, 2, 10, QLatin1Char('0'))
                     .arg(Whole / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(Whole % 60, 2, 10, QLatin1Char('0'));
  if (Decimals > 0) Text += QStringLiteral(".%1").arg(Count % Unit, Decimals, 10, QLatin1Char('0'));
  return Text;
}

void TTimeOfDayTicker::generate(const QCPRange& Range, const QLocale& Locale, QChar FormatChar,
                                int Precision, QVector<double>& Ticks, QVector<double>* SubTicks,
                                QVector<QString>* TickLabels) {
  // Without a usable clock, the axis keeps plain numeric ticks.
  if (!Clock || Clock->Empty()) {
    QCPAxisTicker::generate(Range, Locale, FormatChar, Precision, Ticks, SubTicks, TickLabels);
    return;
  }
  double First = Clock->TimeAt(Range.lower);
  double Last = Clock->TimeAt(Range.upper);
  if (First > Last) std::swap(First, Last);
  // The desired spacing is the time span divided by the tick count, and the first listed step at
  // least that large is used: 70 s over 5 ticks asks for 14 and gets 15. Spans beyond a day keep
  // one day.
  const double Wanted = (Last - First) / std::max(1, tickCount());
  const double* Step = std::lower_bound(std::begin(kTimeSteps), std::end(kTimeSteps), Wanted);
  if (Step == std::end(kTimeSteps)) --Step;
  Ticks.clear();
  if (SubTicks) SubTicks->clear();
  if (TickLabels) TickLabels->clear();
  const double Start = std::ceil(First / *Step);
  // Ticks sit at whole multiples of the step in time and are capped at 1000, so very dense ranges
  // stay bounded. Sub-ticks stay empty.
  for (double Index = Start; Index * *Step <= Last && Ticks.size() < 1000; ++Index) {
    const double Time = Index * *Step;
    // Each tick is placed at the key of its time, so ticks are even in time and uneven in key
    // where frames were dropped.
    Ticks.append(Clock->KeyAt(Time));
    if (TickLabels) TickLabels->append(TimeOfDayText(Time, DecimalsOf(*Step)));
  }
}

QString TCountTicker::getTickLabel(double Tick, const QLocale& Locale, QChar FormatChar,
                                   int Precision) {
  const double Size = std::abs(Tick);
  // Three significant figures: 1500000 gives "1.5M" and 123456 gives "123k"; sizes below 10000
  // keep the default label.
  if (Size >= 1e6) return QString::number(Tick / 1e6, 'g', 3) + QLatin1Char('M');
  if (Size >= 1e4) return QString::number(Tick / 1e3, 'g', 3) + QLatin1Char('k');
  return QCPAxisTicker::getTickLabel(Tick, Locale, FormatChar, Precision);
}

}  // namespace nocturo::charts
