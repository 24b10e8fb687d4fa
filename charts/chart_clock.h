#pragma once

#include <qcustomplot.h>

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace nocturo::charts {

// A map from the keys of a plot (frame numbers, or seconds into the recording) to the time of day,
// through the points where both are known, in key order. Between and beyond them it runs straight,
// so that an axis in UT has a tick for every time, dropped frames showing as wider steps.
//
// Times are seconds from midnight; a recording that runs past midnight keeps counting (86,400
// and on), so the map rises throughout.
class TKeyClock {
 public:
  // Keys and their times of day; points whose time or key is not finite are left out, and so are
  // the keys that come back after a later one (rows out of order).
  TKeyClock(const std::vector<double>& Keys, const std::vector<double>& Times);

  // Fewer than one point: no time to show.
  bool Empty() const { return Points.empty(); }
  // The time at Key, or along the map beyond its ends.
  double TimeAt(double Key) const;
  // The key at Time, the inverse of TimeAt.
  double KeyAt(double Time) const;
  // The time of Key when it is one of the points, as it was read.
  std::optional<double> ExactTimeOf(double Key) const;

 private:
  struct TPoint {
    double Key, Time;
  };
  double Slope() const;  // seconds per key beyond the ends

  std::vector<TPoint> Points;
};

// A time of day as "hh:mm:ss.fff" with Decimals (0 to 3) figures of the second; days past the first
// count from 00:00:00 again.
QString TimeOfDayText(double Seconds, int Decimals = 3);

// Ticks at round times of day on an axis whose coordinates are the keys of Clock, labelled in UT.
class TTimeOfDayTicker : public QCPAxisTicker {
 public:
  explicit TTimeOfDayTicker(std::shared_ptr<const TKeyClock> Clock) : Clock(std::move(Clock)) {}

  void generate(const QCPRange& Range, const QLocale& Locale, QChar FormatChar, int Precision,
                QVector<double>& Ticks, QVector<double>* SubTicks,
                QVector<QString>* TickLabels) override;

 private:
  std::shared_ptr<const TKeyClock> Clock;
};

// Counts labelled shortly ("50k", "1.5M"), so that a narrow histogram's labels stay apart.
class TCountTicker : public QCPAxisTicker {
 protected:
  QString getTickLabel(double Tick, const QLocale& Locale, QChar FormatChar,
                       int Precision) override;
};

}  // namespace nocturo::charts
