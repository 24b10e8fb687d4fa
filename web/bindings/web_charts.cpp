/*
 * Turns a run's figure into the page's chart JSON. ChartJson dispatches on the figure's kind to
 * one AddPanels overload, which builds its panels with TPanel. A TPanel writes titles, axis labels
 * and levels into the JSON, but moves every numeric vector into the shared series store and
 * records only its index there. Each panel's y series is padded or cut to the length of its x
 * series. An x series that is not finite and non-decreasing is replaced by row numbers. Take moves
 * the finished JSON out, so it is called once per panel.
 */
#include "web/bindings/web_charts.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/number_forms.h"

namespace nocturo::web {

namespace {

// One panel of the chart, its series kept in the store as they are added.
class TPanel {
 public:
  TPanel(TSeriesStore& Store, std::string Title, std::string XLabel, std::vector<double> X,
         std::string YLabel)
      : Store(Store) {
    // Example: frames {3, 2, 5} fail Grows and become {1, 2, 3}, labelled Row. An empty x passes
    // unchanged.
    if (!Grows(X)) {
      // The page finds the value under the pointer by the x series: it must not go back.
      std::iota(X.begin(), X.end(), 1.0);
      XLabel = "Row";
    }
    Size = X.size();
    Json = {{"title", std::move(Title)},
            {"x", {{"label", std::move(XLabel)}, {"series", Keep(std::move(X))}}},
            {"y", {{"label", std::move(YLabel)}}},
            {"series", TJson::array()},
            {"levels", TJson::array()}};
  }

  void Line(std::string Label, std::vector<double> Y) {
    Add(std::move(Label), std::move(Y), false);
  }
  void Points(std::string Label, std::vector<double> Y) {
    Add(std::move(Label), std::move(Y), true);
  }
  void Level(std::string Label, double Value) {
    // A non-finite level, such as a mean of an empty series, is left out rather than drawn.
    if (std::isfinite(Value))
      Json["levels"].push_back({{"label", std::move(Label)}, {"value", Value}});
  }
  TJson Take() { return std::move(Json); }

 private:
  // Equal neighbours pass, so repeated frame numbers are kept. A NaN, an infinity or any step down
  // fails.
  static bool Grows(const std::vector<double>& X) {
    for (std::size_t I = 0; I < X.size(); ++I)
      if (!std::isfinite(X[I]) || (I > 0 && X[I] < X[I - 1])) return false;
    return true;
  }
  // Indices count across every panel of the run, because the one store is shared. The JSON and the
  // page refer to the series by this index.
  std::size_t Keep(std::vector<double> Values) {
    Store.push_back(std::move(Values));
    return Store.size() - 1;
  }
  void Add(std::string Label, std::vector<double> Y, bool AsPoints) {
    // Pads with not-a-number up to the x length, or cuts the extra. Example: an x of 5 values and
    // a y of 3 gives y two gaps at its end.
    Y.resize(Size, std::nan(""));
    Json["series"].push_back(
        {{"label", std::move(Label)}, {"series", Keep(std::move(Y))}, {"points", AsPoints}});
  }

  TSeriesStore& Store;
  std::size_t Size = 0;
  TJson Json;
};

// The values of Labels' rows that carry Wanted, not-a-number elsewhere.
std::vector<double> Marked(const std::vector<double>& Values,
                           const std::vector<TCtsFigureLabel>& Labels, TCtsFigureLabel Wanted) {
  // Rows past the end of Labels stay not-a-number, so a short label list only hides points.
  std::vector<double> Kept(Values.size(), std::nan(""));
  for (std::size_t I = 0; I < Values.size() && I < Labels.size(); ++I)
    if (Labels[I] == Wanted) Kept[I] = Values[I];
  return Kept;
}

void AddPanels(TJson& Panels, TSeriesStore& Store, const TCosFigure& Figure) {
  TPanel Panel(Store, "Signal", "Frame", Figure.Frames, "Signal − background (ADU)");
  Panel.Line("Signal − background", Figure.Values);
  Panel.Level("Mean", Figure.Mean);
  Panel.Level("2σ threshold", Figure.Threshold2Sigma);
  Panel.Level("3σ threshold", Figure.Threshold3Sigma);
  Panel.Level("Occulted (drop " + GeneralNumber(Figure.MagDrop) + " mag)", Figure.Occulted);
  Panels.push_back(Panel.Take());
}

void AddPanels(TJson& Panels, TSeriesStore& Store, const TCtsFigure& Figure) {
  TPanel Panel(Store, "Frame intervals", "Frame", Figure.Frames, "ΔTime (ms)");
  Panel.Line("ΔTime", Figure.DeltaMs);
  Panel.Points("Jitter", Marked(Figure.DeltaMs, Figure.Labels, TCtsFigureLabel::Jitter));
  Panel.Points("Dropped", Marked(Figure.DeltaMs, Figure.Labels, TCtsFigureLabel::Dropped));
  Panel.Level("Exposure", Figure.ExposureMs);
  Panels.push_back(Panel.Take());
}

void AddPanels(TJson& Panels, TSeriesStore& Store, const TAqdFigure& Figure) {
  for (const TAqdLedFigure& Led : Figure.Leds) {
    const std::string Name = "LED " + std::to_string(Led.Led);
    TPanel Signal(Store, Name, "Frame", Led.Frames, "Signal (ADU)");
    Signal.Line(Name + " signal", Led.Signal);
    Signal.Level("Threshold", Led.Threshold);
    Panels.push_back(Signal.Take());
    if (Led.PulseTimes.empty()) continue;
    TPanel Delays(Store, Name + " delays", "Time in the recording (s)", Led.PulseTimes,
                  "Delay (ms)");
    Delays.Points("Delay", Led.PulseDelaysMs);
    Panels.push_back(Delays.Take());
  }
  // A regression panel needs at least two lines and exactly one mean delay per line; otherwise it
  // is skipped.
  if (Figure.LineY.size() < 2 || Figure.LineY.size() != Figure.MeanDelayMs.size()) return;
  // Sorting indices by image line keeps the x series growing, so TPanel does not swap in row
  // numbers. Delays and fitted values are taken in the same order, so they stay paired with their
  // lines.
  std::vector<std::size_t> Order(Figure.LineY.size());
  std::iota(Order.begin(), Order.end(), std::size_t{0});
  std::sort(Order.begin(), Order.end(),
            [&](std::size_t A, std::size_t B) { return Figure.LineY[A] < Figure.LineY[B]; });
  std::vector<double> Lines, Delays, Fitted;
  for (const std::size_t I : Order) {
    Lines.push_back(Figure.LineY[I]);
    Delays.push_back(Figure.MeanDelayMs[I]);
    Fitted.push_back(Figure.Intercept + Figure.Slope * Figure.LineY[I]);
  }
  TPanel Regression(Store, "Delay against image line", "Image line", std::move(Lines),
                    "Mean delay (ms)");
  Regression.Points("Mean delay", std::move(Delays));
  // The fitted line is drawn only when the slope is finite; the mean-delay points are drawn either
  // way.
  if (std::isfinite(Figure.Slope))
    Regression.Line("Fitted line, R² " + GeneralNumber(Figure.RSquared), std::move(Fitted));
  Panels.push_back(Regression.Take());
}

void AddPanels(TJson& Panels, TSeriesStore& Store, const TDetFigure& Figure) {
  const TDetOutcome& Outcome = Figure.Outcome;
  std::vector<double> Seconds, P, Low, High;
  for (const TDetDurationResult& Row : Outcome.Durations) {
    Seconds.push_back(Row.Seconds);
    P.push_back(Row.Probability);
    Low.push_back(Row.ProbabilityLow);
    High.push_back(Row.ProbabilityHigh);
  }
  TPanel Probability(Store, "Detection probability", "Event duration (s)", std::move(Seconds), "P");
  Probability.Line("P", std::move(P));
  Probability.Line("P, 95 % low", std::move(Low));
  Probability.Line("P, 95 % high", std::move(High));
  Probability.Level("P = 0.9", 0.9);
  Panels.push_back(Probability.Take());
  const TDetExample& Example = Outcome.Example;
  if (Example.Values.empty()) return;
  std::vector<double> Frames(Example.Values.size());
  // Frames here count from 0, whereas TPanel's row-number fallback counts from 1.
  std::iota(Frames.begin(), Frames.end(), 0.0);
  TPanel Observation(Store,
                     "Example observation, event of " + GeneralNumber(Example.Seconds) + " s",
                     "Frame", std::move(Frames), "Signal (ADU)");
  Observation.Line("Simulated observation", Example.Values);
  Observation.Level("Baseline mean", Outcome.BaselineMean);
  Panels.push_back(Observation.Take());
}

}  // namespace

TJson ChartJson(const TCheckDescriptor& Check, const TCheckFigure& Figure, TSeriesStore& Series) {
  TJson Panels = TJson::array();
  // std::visit calls the AddPanels overload for whichever figure kind the variant holds; each
  // overload appends its vectors to Series.
  std::visit([&](const auto& Kind) { AddPanels(Panels, Series, Kind); }, Figure);
  return {{"title", RunChartTitle(Check, Figure)}, {"panels", std::move(Panels)}};
}

}  // namespace nocturo::web
