/*
 * Draws the occultation chart of one figure: the target's signal minus background along the
 * frames, the frames under the 3σ threshold as diamonds, the rows whose value is not a number as
 * ticks, and the other objects as series that stay empty until their legend entry is clicked. The
 * values panel gives the main area and a histogram on the same value axis. The ranges cover all
 * values and the four levels, and the level lines then go across both areas. Notes on the chart
 * report frames without values, infinite values and missing statistics. The other objects' values
 * come from one shared TOtherValues, which calls the figure's reader at most once.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "charts/chart_checks.h"
#include "charts/chart_clock.h"
#include "charts/chart_graph.h"
#include "charts/chart_marks.h"
#include "charts/chart_panels.h"
#include "charts/chart_parts.h"

namespace nocturo::charts {

namespace {

// The mean, the 2σ and 3σ thresholds and the occulted level.
void AddLevels(TLevelLines& Levels, const TCosFigure& Figure) {
  // The drop text is appended to the occulted level's label only when MagDrop is finite; otherwise
  // that label ends at its value.
  const QString Drop = std::isfinite(Figure.MagDrop)
                           ? QStringLiteral(" (drop %1 mag)").arg(Figure.MagDrop, 0, 'g', 4)
                           : QString();
  Levels.AddLevel(Figure.Mean, QStringLiteral("Mean %1").arg(Value1(Figure.Mean)),
                  LinePen(kBlack, 1.6));
  Levels.AddLevel(Figure.Threshold2Sigma,
                  QStringLiteral("2σ threshold %1").arg(Value1(Figure.Threshold2Sigma)),
                  LinePen(kOrange, 1.6, Qt::DashLine));
  Levels.AddLevel(Figure.Threshold3Sigma,
                  QStringLiteral("3σ threshold %1").arg(Value1(Figure.Threshold3Sigma)),
                  LinePen(kVermilion, 1.6, Qt::DashDotLine));
  Levels.AddLevel(Figure.Occulted,
                  QStringLiteral("Occulted %1%2").arg(Value1(Figure.Occulted), Drop),
                  LinePen(kPurple, 2.2, Qt::DotLine));
}

// "guide star" for "GuidingStar": the type as observers say it.
QString ObjectKind(const std::string& Type) {
  if (Type == "GuidingStar") return QStringLiteral("guide star");
  if (Type == "ComparisonStar") return QStringLiteral("comparison star");
  if (Type == "OccultedStar") return QStringLiteral("occulted star");
  return QString::fromStdString(Type);
}

// Averages only the finite values: {2, NaN, 4} gives 3. With none finite it gives NaN, which
// callers test with isfinite.
double MeanOfFinite(const std::vector<double>& Values) {
  double Sum = 0;
  std::size_t Count = 0;
  for (const double Value : Values)
    if (std::isfinite(Value)) Sum += Value, ++Count;
  return Count > 0 ? Sum / static_cast<double>(Count) : std::nan("");
}

// The other objects' values, those the figure holds or, read once when first wanted, those its
// reader gives; an empty list for an object without.
class TOtherValues {
 public:
  explicit TOtherValues(const TCosFigure& Figure) : Reader(Figure.ReadOtherValues) {
    for (const TCosObjectFigure& Other : Figure.Others) Held.push_back(Other.Values);
  }
  const std::vector<double>& Of(std::size_t Index) {
    // The reader runs on the first request for an empty object and fills every slot still empty.
    // It is then cleared, so an object it left empty stays empty and no later request reads again.
    if (Held[Index].empty() && Reader) {
      std::vector<std::vector<double>> Read = Reader();
      Reader = nullptr;
      // Bounded by both sizes: a reader that returns fewer lists than there are objects leaves the
      // rest empty.
      for (std::size_t Each = 0; Each < Held.size() && Each < Read.size(); ++Each)
        if (Held[Each].empty()) Held[Each] = std::move(Read[Each]);
    }
    return Held[Index];
  }

 private:
  std::function<std::vector<std::vector<double>>()> Reader;
  std::vector<std::vector<double>> Held;
};

// The other objects, each scaled to the target's mean, faded and hidden until their legend entry
// is clicked: a cloud dims them all, an occultation only the target. An object whose values
// cannot be read when asked for says so in a note.
void DrawOtherObjects(TChartCanvas& Canvas, QCPAxisRect* Main, const TCosFigure& Figure) {
  if (Figure.Others.empty()) return;
  const QColor Colours[] = {kGreen, kOrange, kPurple, kSkyBlue};
  // The fill callbacks run later, on a click, so they hold their own shared copy of the frames and
  // one shared value store instead of referring to Figure.
  auto Frames = std::make_shared<const std::vector<double>>(Figure.Frames);
  auto Values = std::make_shared<TOtherValues>(Figure);
  const double TargetMean = Figure.Mean;
  for (std::size_t Index = 0; Index < Figure.Others.size(); ++Index) {
    const TCosObjectFigure& Other = Figure.Others[Index];
    QString Name = QStringLiteral("Object %1").arg(Other.Object);
    if (!Other.Type.empty()) Name += QStringLiteral(", ") + ObjectKind(Other.Type);
    TChartGraph* Graph = Canvas.AddToggledGraph(
        Main, Name, QStringLiteral("object %1, scaled").arg(Other.Object),
        [&Canvas, Main, Frames, Values, Index, Name, TargetMean](QCPGraph& Graph) {
          const std::vector<double>& Own = Values->Of(Index);
          // A list of another length, including an empty one, cannot be paired with the frames, so
          // a note is written and the graph stays empty.
          if (Own.size() != Frames->size()) {
            Canvas.AddNote(Main, Name + QStringLiteral(": its values could not be read again "
                                                       "from the file"));
            return;
          }
          const double OwnMean = MeanOfFinite(Own);
          // Example: a target mean of 1000 and an object mean of 250 give a scale of 4 and the
          // name suffix "(×4)". A zero or non-finite mean leaves the values unscaled and the name
          // unchanged.
          const bool Scalable = std::isfinite(TargetMean) && std::isfinite(OwnMean) && OwnMean != 0;
          const double Scale = Scalable ? TargetMean / OwnMean : 1;
          if (Scalable) Graph.setName(Name + QStringLiteral(" (×%1)").arg(Scale, 0, 'g', 3));
          TSeries Series;
          Series.Reserve(Frames->size());
          for (std::size_t Row = 0; Row < Frames->size(); ++Row)
            Series.Add((*Frames)[Row], Own[Row] * Scale);
          Graph.data()->set(Series.Points, Series.Sorted);
        });
    // The four colours repeat, so the fifth object is green again.
    const QColor Colour = Colours[Index % std::size(Colours)];
    Graph->setPen(LinePen(Tint(Colour, 120), 1));
    Graph->SetZoomMarker(
        QCPScatterStyle(QCPScatterStyle::ssCircle, Tint(Colour, 160), Tint(Colour, 90), 4));
  }
}

// The frames below the 3σ threshold, marked on the line.
std::size_t DrawBelowThreshold(TChartCanvas& Canvas, QCPAxisRect* Main, const TCosFigure& Figure,
                               std::size_t Rows) {
  // Without a finite threshold no graph is added at all, not even an empty legend entry.
  if (!std::isfinite(Figure.Threshold3Sigma)) return 0;
  TSeries Below;
  // A NaN value compares false and is never marked.
  for (std::size_t Row = 0; Row < Rows; ++Row)
    if (Figure.Values[Row] < Figure.Threshold3Sigma)
      Below.Add(Figure.Frames[Row], Figure.Values[Row]);
  const std::size_t Count = Below.Size();
  QCPGraph* Graph =
      Canvas.AddGraph(Main, QStringLiteral("Below the 3σ threshold, %1").arg(FramesText(Count)),
                      QStringLiteral("signal − background, below 3σ"), Below);
  SetScatter(Graph, QCPScatterStyle::ssDiamond, kVermilion, 7);
  return Count;
}

}  // namespace

void DrawOccultedSignal(TChartCanvas& Canvas, const TCosFigure& Figure) {
  TValuesPanel Panel(Canvas, {.ValueLabel = QStringLiteral("Signal − background (ADU)"),
                              .ValueUnit = QStringLiteral("ADU"),
                              .CountLabel = QStringLiteral("Frames"),
                              .HistogramName = QStringLiteral("Frames by value"),
                              .ReadoutName = QStringLiteral("signal − background")});
  QCPAxisRect* Main = Panel.Values();

  // Pairs frames with values only up to the shorter list.
  const std::size_t Rows = std::min(Figure.Frames.size(), Figure.Values.size());
  TSeries Signal;
  Signal.Reserve(Rows);
  std::vector<double> SetAside;
  std::size_t Kept = 0;
  for (std::size_t Row = 0; Row < Rows; ++Row) {
    // Every row goes to the series. TSeries drops rows with a non-finite frame and turns infinite
    // values into NaN gaps, counting both in NotFinite.
    Signal.Add(Figure.Frames[Row], Figure.Values[Row]);
    // Only NaN values with a finite frame are set aside as gaps; infinite values are counted in
    // the not-finite note instead.
    if (std::isnan(Figure.Values[Row]) && std::isfinite(Figure.Frames[Row]))
      SetAside.push_back(Figure.Frames[Row]);
    // Counts the finite values; the bool adds 0 or 1.
    Kept += std::isfinite(Figure.Values[Row]);
  }
  // Sorted because MarkFrames takes its frames in order.
  std::sort(SetAside.begin(), SetAside.end());
  TChartGraph* Line =
      Canvas.AddGraph(Main, QStringLiteral("Signal − background, %1").arg(FramesText(Kept)),
                      QStringLiteral("signal − background"), Signal);
  Line->setPen(LinePen(kBlue, 1));
  Line->SetZoomMarker(QCPScatterStyle(QCPScatterStyle::ssDisc, kBlue, 4));
  DrawBelowThreshold(Canvas, Main, Figure, Rows);
  Panel.MarkFrames(QStringLiteral("Rows set aside (gaps)"), SetAside);
  DrawOtherObjects(Canvas, Main, Figure);
  if (!Figure.Times.empty())
    Canvas.SetClock(Main, std::make_shared<const TKeyClock>(Figure.Frames, Figure.Times));

  TSpan Values;
  Values.AddAll(Figure.Values);
  // The levels widen the value range so their lines stay in view even beyond the data; TSpan
  // ignores non-finite levels.
  for (double Level :
       {Figure.Mean, Figure.Threshold2Sigma, Figure.Threshold3Sigma, Figure.Occulted})
    Values.Add(Level);
  TSpan Frames;
  Frames.AddAll(Figure.Frames);
  // The frames get a 1% margin and the values 5%.
  Panel.DrawHistogram(Figure.Values, Frames.Padded(0.01), Values.Padded(0.05));
  // Both areas get the same four levels: labelled on the values' area, bare on the histogram.
  for (TLevelLines* Levels : Panel.AddLevelLines()) AddLevels(*Levels, Figure);
  Canvas.AddLegend(Main);

  if (Kept == 0) Canvas.AddNote(Main, QStringLiteral("No kept frame: no signal to draw"));
  if (Kept == 1) Canvas.AddNote(Main, QStringLiteral("One kept frame only: no spread to draw"));
  if (Signal.NotFinite > 0) Canvas.AddNote(Main, NotFiniteNote(Signal.NotFinite));
  // Requiring Kept > 0 avoids adding this note next to the "no kept frame" one.
  if (Kept > 0 && !std::isfinite(Figure.Mean))
    Canvas.AddNote(Main, QStringLiteral("No levels: the run gave no statistics"));
}

}  // namespace nocturo::charts
