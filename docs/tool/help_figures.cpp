/*
 * Draws the guides' figures as objects inside a QTextDocument. Each figure is a named entry
 * holding its natural canvas size in points and a drawing function. The document layout calls
 * intrinsicSize to size an object and drawObject to paint it, and both find the entry through the
 * name property stored in the object's character format. Four figures are drawn by hand from fixed
 * numbers and a seeded noise source. The chart entries pass their drawing on to DrawRunChart.
 * TPlot, DrawAxes and DrawLineLabels are the shared plotting helpers, and IsKnown lets the
 * document builder report images that name no figure.
 */
#include "docs/tool/help_figures.h"

#include "docs/tool/help_charts.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace nocturo::help {

namespace {

// Figures are drawn in points (1/72 inch) on a canvas of their natural size; the object is
// scaled to the width of the text column.
struct TFigure {
  // Compared case-sensitively with the object's name property; FindFigure returns the first entry
  // that matches.
  const char* Name;
  // The canvas that Draw fills, in points. Only its aspect ratio reaches the page, because
  // intrinsicSize stretches the width to the text column: a 485×215 figure in a column W wide is
  // W·215/485 high.
  QSizeF NaturalSize;
  // Draws in canvas units with the origin at the canvas's top left; drawObject sets up the
  // translation and scale before calling it.
  std::function<void(QPainter&)> Draw;
};

// kGoodTint shades the band each figure marks as acceptable, the kLit colours stand for the lit
// LED and lit frames, and kOccultedColour marks the occulted level and dropped frames.
const QColor kInk(0x20, 0x20, 0x20);
const QColor kGrid(0xd8, 0xd8, 0xd8);
const QColor kMeanColour(0x1f, 0x4e, 0x79);
const QColor kThresholdColour(0xb3, 0x59, 0x00);
const QColor kOccultedColour(0xc0, 0x00, 0x00);
const QColor kGoodTint(0xe4, 0xf2, 0xe4);
const QColor kLitColour(0xf5, 0xc5, 0x18);
const QColor kLitTint(0xfd, 0xee, 0xb8);

QFont FigureFont(int Size, bool Bold = false) {
  QFont Font(QStringLiteral("Liberation Sans"));
  // Pixel sizes are in the canvas's units, so they come out in points whatever the device.
  Font.setPixelSize(Size);
  Font.setBold(Bold);
  return Font;
}

// A flat cap stops each stroke exactly at its end points, so tick marks and span bars keep their
// stated lengths.
QPen Pen(const QColor& Colour, double Width, Qt::PenStyle Style = Qt::SolidLine) {
  QPen Result(Colour, Width, Style);
  Result.setCapStyle(Qt::FlatCap);
  return Result;
}

// A deterministic noise source, so the figures are the same on every build.
class TNoise {
 public:
  explicit TNoise(std::uint32_t Seed) : State(Seed) {}

  // Linear congruential step. The multiplication and addition wrap modulo 2^32 in the unsigned
  // type; the top 24 bits, divided by 2^24, give a value in [0, 1).
  double Uniform() {
    State = State * 1664525u + 1013904223u;
    return (State >> 8) / 16777216.0;
  }
  // Box–Muller transform: two uniforms make one standard normal, and the partner value is
  // discarded, so each call advances the state twice. U1 is floored at 1e-9 so log never receives
  // zero.
  double Gaussian() {
    const double U1 = std::max(Uniform(), 1e-9);
    const double U2 = Uniform();
    return std::sqrt(-2 * std::log(U1)) * std::cos(2 * std::numbers::pi * U2);
  }

 private:
  std::uint32_t State;
};

// Maps data coordinates into a rectangle of the canvas.
struct TPlot {
  QRectF Area;
  // Maps X0..X1 to the area's left..right and Y0..Y1 to its bottom..top, so larger values sit
  // higher. Example: an area of top 24 and height 150 with Y0 = 8 and Y1 = 24 gives Y(16) = 174 −
  // 0.5·150 = 99.
  double X0, X1, Y0, Y1;

  double X(double Value) const { return Area.left() + (Value - X0) / (X1 - X0) * Area.width(); }
  double Y(double Value) const { return Area.bottom() - (Value - Y0) / (Y1 - Y0) * Area.height(); }
  QPointF At(double XValue, double YValue) const { return {X(XValue), Y(YValue)}; }
};

// Six significant digits with trailing zeros dropped: 1000 prints as "1000" and 0.8 as "0.8".
QString Number(double Value) {
  return QString::number(Value, 'g', 6);
}

// Each Y tick gets a grid line across the plot and a number ending 3 units left of the frame,
// lowered by half the cap height to sit on the line. Each X tick gets a 2.5-unit mark below the
// frame and a centred number. The frame is drawn after the grid so it stays on top; callers draw
// their data after this call.
void DrawAxes(QPainter& Painter, const TPlot& Plot, const std::vector<double>& XTicks,
              const std::vector<double>& YTicks, const QString& XLabel, const QString& YLabel) {
  Painter.setFont(FigureFont(7));
  const QFontMetricsF Metrics(Painter.font());
  for (const double Tick : YTicks) {
    Painter.setPen(Pen(kGrid, 0.4));
    Painter.drawLine(QPointF(Plot.Area.left(), Plot.Y(Tick)),
                     QPointF(Plot.Area.right(), Plot.Y(Tick)));
    Painter.setPen(kInk);
    const QString Text = Number(Tick);
    Painter.drawText(QPointF(Plot.Area.left() - 3 - Metrics.horizontalAdvance(Text),
                             Plot.Y(Tick) + Metrics.capHeight() / 2),
                     Text);
  }
  for (const double Tick : XTicks) {
    Painter.setPen(Pen(kInk, 0.5));
    Painter.drawLine(QPointF(Plot.X(Tick), Plot.Area.bottom()),
                     QPointF(Plot.X(Tick), Plot.Area.bottom() + 2.5));
    const QString Text = Number(Tick);
    Painter.setPen(kInk);
    Painter.drawText(QPointF(Plot.X(Tick) - Metrics.horizontalAdvance(Text) / 2,
                             Plot.Area.bottom() + 4 + Metrics.ascent()),
                     Text);
  }
  Painter.setPen(Pen(kInk, 0.6));
  Painter.setBrush(Qt::NoBrush);
  Painter.drawRect(Plot.Area);
  // The X label sits one text line below the tick numbers, centred under the plot.
  Painter.drawText(QPointF(Plot.Area.center().x() - Metrics.horizontalAdvance(XLabel) / 2,
                           Plot.Area.bottom() + 6 + 2 * Metrics.ascent()),
                   XLabel);
  // Above the axis, as far left as the canvas allows.
  Painter.drawText(
      QPointF(std::max(0.0, Plot.Area.left() - 3 - Metrics.horizontalAdvance(YLabel) / 2),
              Plot.Area.top() - 7),
      YLabel);
}

// Labels at the right end of horizontal lines, pushed apart so that none overlaps another.
struct TLineLabel {
  double Y;
  QString Text;
  QColor Colour;
};

// Labels are taken by value so they can be sorted and shifted. After sorting top to bottom, each
// label is pushed down to at least 8.5 below the one above: Y values 100, 104 and 120 become 100,
// 108.5 and 120. Labels only ever move down.
void DrawLineLabels(QPainter& Painter, double Left, std::vector<TLineLabel> Labels) {
  Painter.setFont(FigureFont(7));
  const double Spacing = 8.5;
  std::sort(Labels.begin(), Labels.end(),
            [](const TLineLabel& A, const TLineLabel& B) { return A.Y < B.Y; });
  for (std::size_t I = 1; I < Labels.size(); ++I)
    Labels[I].Y = std::max(Labels[I].Y, Labels[I - 1].Y + Spacing);
  for (const TLineLabel& Label : Labels) {
    Painter.setPen(Label.Colour);
    // The baseline is set 2.5 below the line's Y so the 7-unit text sits about level with the line
    // it names.
    Painter.drawText(QPointF(Left, Label.Y + 2.5), Label.Text);
  }
}

// A light curve of the target star's brightness, with the figures of the check: its mean, the
// two thresholds and the level that the predicted drop would leave.
void DrawLightCurvePanel(QPainter& Painter, const QRectF& Panel, double MagDrop) {
  // The fixed seed makes both panels draw the same 100 frames around 1000 ADU with a spread of 70.
  TNoise Noise(20250314);
  std::vector<double> Adu;
  for (int Frame = 0; Frame < 100; ++Frame) Adu.push_back(1000 + 70 * Noise.Gaussian());
  double Sum = 0;
  for (const double Value : Adu) Sum += Value;
  const double Mean = Sum / Adu.size();
  double Squares = 0;
  for (const double Value : Adu) Squares += (Value - Mean) * (Value - Mean);
  // Sample standard deviation, dividing by n − 1.
  const double Sigma = std::sqrt(Squares / (Adu.size() - 1));
  const double Threshold2 = Mean - 2 * Sigma;
  const double Threshold3 = Mean - 3 * Sigma;
  // A drop of MagDrop magnitudes multiplies the flux by 10^(−MagDrop/2.5): about 0.479·Mean for
  // 0.8 mag and about 0.912·Mean for 0.1 mag.
  const double Occulted = std::pow(10.0, -MagDrop / 2.5) * Mean;
  // Meaningful only when the occulted level falls below the 3σ threshold. With a mean near 1000
  // and σ near 70 that threshold lies near 790, so 0.8 mag (about 479) passes and 0.1 mag (about
  // 912) does not.
  const bool Meaningful = Threshold3 > Occulted;

  // The insets leave 30 units at the left for tick numbers, 62 at the right for the line labels,
  // 27 at the top for the title and 30 at the bottom for the X axis. The fixed 300–1300 range
  // keeps the 0.8-mag level inside the plot.
  const TPlot Plot{
      QRectF(Panel.left() + 30, Panel.top() + 27, Panel.width() - 92, Panel.height() - 57), 0, 100,
      300, 1300};

  Painter.setFont(FigureFont(8, true));
  Painter.setPen(kInk);
  Painter.drawText(QPointF(Plot.Area.left(), Panel.top() + 9),
                   QStringLiteral("Predicted drop %1 mag: %2")
                       .arg(Number(MagDrop), Meaningful ? "Meaningful" : "Doubtful"));

  // Tints everything from the 3σ threshold down to the plot's bottom, the depth an occulted level
  // must reach.
  Painter.fillRect(QRectF(QPointF(Plot.Area.left(), Plot.Y(Threshold3)), Plot.Area.bottomRight()),
                   kGoodTint);
  DrawAxes(Painter, Plot, {0, 25, 50, 75, 100}, {400, 600, 800, 1000, 1200},
           QStringLiteral("frame"), QStringLiteral("ADU"));

  // Clipping keeps the curve and the level lines inside the frame; it is turned off again before
  // the labels are placed beside the plot.
  Painter.setClipRect(Plot.Area);
  QPainterPath Curve;
  for (std::size_t Frame = 0; Frame < Adu.size(); ++Frame) {
    const QPointF Point = Plot.At(Frame, Adu[Frame]);
    Frame == 0 ? Curve.moveTo(Point) : Curve.lineTo(Point);
  }
  Painter.setPen(Pen(QColor(0x70, 0x70, 0x70), 0.5));
  Painter.setBrush(Qt::NoBrush);
  Painter.drawPath(Curve);

  const auto Level = [&](double Value, const QPen& LinePen) {
    Painter.setPen(LinePen);
    Painter.drawLine(Plot.At(0, Value), Plot.At(100, Value));
  };
  Level(Mean, Pen(kMeanColour, 1.0));
  Level(Threshold2, Pen(kThresholdColour, 0.8, Qt::DashLine));
  Level(Threshold3, Pen(kThresholdColour, 1.0));

  // What the event would look like: the mean level falling to the occulted level for a while.
  QPainterPath Event;
  // The event's shape is fixed (frames 44 to 58, with one-frame ramps); only its depth follows
  // MagDrop.
  Event.moveTo(Plot.At(44, Mean));
  Event.lineTo(Plot.At(45, Occulted));
  Event.lineTo(Plot.At(57, Occulted));
  Event.lineTo(Plot.At(58, Mean));
  Painter.setPen(Pen(kOccultedColour, 1.2, Qt::DashLine));
  Painter.drawPath(Event);
  Level(Occulted, Pen(kOccultedColour, 0.6, Qt::DotLine));
  Painter.setClipping(false);

  // The labels start 4 units right of the plot, inside the 62-unit margin left for them.
  DrawLineLabels(Painter, Plot.Area.right() + 4,
                 {{Plot.Y(Mean), QStringLiteral("ADU Mean"), kMeanColour},
                  {Plot.Y(Threshold2), QStringLiteral("Threshold 2σ"), kThresholdColour},
                  {Plot.Y(Threshold3), QStringLiteral("Threshold 3σ"), kThresholdColour},
                  {Plot.Y(Occulted), QStringLiteral("ADU occulted"), kOccultedColour}});
}

void DrawLightCurve(QPainter& Painter) {
  // Two 240-wide panels with a 5-unit gap fill the 485×215 canvas, setting a meaningful drop
  // beside a doubtful one.
  DrawLightCurvePanel(Painter, QRectF(0, 0, 240, 215), 0.8);
  DrawLightCurvePanel(Painter, QRectF(245, 0, 240, 215), 0.1);
}

// Frame intervals of a recording at 40 ms, with the borders of the labels.
void DrawFrameIntervals(QPainter& Painter) {
  constexpr double Exposure = 40;
  TNoise Noise(4004);
  std::vector<double> Intervals;
  // Sixty intervals around 40 ms with a spread of 0.9 ms, then four of them are set by hand.
  for (int Frame = 0; Frame < 60; ++Frame) Intervals.push_back(Exposure + 0.9 * Noise.Gaussian());
  Intervals[13] = 47.2;  // a late timestamp...
  Intervals[14] = 32.9;  // ...and the short interval that follows it
  Intervals[30] = 80.1;  // a frame missing: two exposures in one interval
  // 52.6 ms is 12.6 ms from the exposure, so it falls in the "Jitter" class like 47.2 and 32.9.
  Intervals[46] = 52.6;

  // The X range runs from 0 to 61 so frames 1 to 60 sit inside the frame with a margin at each
  // end.
  const TPlot Plot{QRectF(34, 26, 330, 150), 0, 61, 0, 100};
  // The tinted band runs from 35 to 45 ms, the ±5 ms that counts as no label.
  Painter.fillRect(QRectF(Plot.At(0, Exposure + 5), Plot.At(61, Exposure - 5)), kGoodTint);
  DrawAxes(Painter, Plot, {1, 10, 20, 30, 40, 50, 60}, {0, 20, 40, 60, 80, 100},
           QStringLiteral("frame"), QStringLiteral("ΔTime (ms)"));

  Painter.setPen(Pen(kOccultedColour, 0.9, Qt::DashLine));
  Painter.drawLine(Plot.At(0, 2 * Exposure), Plot.At(61, 2 * Exposure));
  Painter.setPen(Pen(kMeanColour, 0.6));
  Painter.drawLine(Plot.At(0, Exposure), Plot.At(61, Exposure));

  // Class 0 within 5 ms, class 1 beyond 5 ms, and class 2 once the deviation reaches the exposure
  // (an interval of 80 ms or more, or of 0 or less). Example: 80.1 gives |−40.1|, which is not
  // below 40, so class 2; 47.2 gives 7.2, so class 1.
  const auto Label = [&](double Deviation) {
    const double Size = std::abs(Deviation);
    if (!(Exposure > Size)) return 2;
    return Size > 5 ? 1 : 0;
  };
  for (std::size_t Frame = 0; Frame < Intervals.size(); ++Frame) {
    const QPointF Point = Plot.At(Frame + 1, Intervals[Frame]);
    switch (Label(Exposure - Intervals[Frame])) {
      case 0:
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(kInk);
        Painter.drawEllipse(Point, 1.3, 1.3);
        break;
      case 1:
        Painter.setPen(Pen(kThresholdColour, 0.8));
        Painter.setBrush(kLitColour);
        Painter.drawPolygon(QPolygonF({Point + QPointF(0, -3), Point + QPointF(3, 0),
                                       Point + QPointF(0, 3), Point + QPointF(-3, 0)}));
        break;
      default:
        Painter.setPen(Pen(kOccultedColour, 0.8));
        Painter.setBrush(QColor(0xf4, 0xb0, 0xb0));
        Painter.drawRect(QRectF(Point - QPointF(2.5, 2.5), QSizeF(5, 5)));
        break;
    }
  }

  // The legend, right of the plot.
  const double Left = Plot.Area.right() + 10;
  Painter.setFont(FigureFont(7));
  const auto Text = [&](double Y, const QString& Line, const QColor& Colour = kInk) {
    Painter.setPen(Colour);
    Painter.drawText(QPointF(Left + 10, Y), Line);
  };
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(kInk);
  // The legend entries sit level with 40, 60 and 80 ms. Each symbol is raised 2.5 units so it
  // centres on its first text line.
  Painter.drawEllipse(QPointF(Left + 3, Plot.Y(Exposure) - 2.5), 1.3, 1.3);
  Text(Plot.Y(Exposure), QStringLiteral("no label: within 5 ms"));
  Text(Plot.Y(Exposure) + 8.5, QStringLiteral("of the exposure (tinted)"));
  Painter.setPen(Pen(kThresholdColour, 0.8));
  Painter.setBrush(kLitColour);
  const QPointF Diamond(Left + 3, Plot.Y(60) - 2.5);
  Painter.drawPolygon(QPolygonF({Diamond + QPointF(0, -3), Diamond + QPointF(3, 0),
                                 Diamond + QPointF(0, 3), Diamond + QPointF(-3, 0)}));
  Text(Plot.Y(60), QStringLiteral("\"Jitter\": more than 5 ms"), kThresholdColour);
  Text(Plot.Y(60) + 8.5, QStringLiteral("from the exposure"), kThresholdColour);
  Painter.setPen(Pen(kOccultedColour, 0.8));
  Painter.setBrush(QColor(0xf4, 0xb0, 0xb0));
  Painter.drawRect(QRectF(QPointF(Left + 0.5, Plot.Y(2 * Exposure) - 5), QSizeF(5, 5)));
  Text(Plot.Y(2 * Exposure), QStringLiteral("\"Dropped\": 2 × exposure"), kOccultedColour);
  Text(Plot.Y(2 * Exposure) + 8.5, QStringLiteral("or more (dashed line),"), kOccultedColour);
  Text(Plot.Y(2 * Exposure) + 17, QStringLiteral("or 0 ms or less"), kOccultedColour);

  // The title goes above the plot, whose area begins at y 26.
  Painter.setFont(FigureFont(8, true));
  Painter.setPen(kInk);
  Painter.drawText(QPointF(Plot.Area.left(), 10),
                   QStringLiteral("Intervals between timestamps, exposure 40 ms"));
}

// A 100 ms PPS pulse across 40 ms frames: the share of the light that the first lit frame
// caught tells when that frame's exposure ended, and its timestamp tells when the camera
// thinks it ended.
void DrawPpsPulse(QPainter& Painter) {
  // The 96 units left of the time axis hold the row titles, which are drawn at x 0.
  const double Left = 96;
  // Only the X mapping is used, −40 to 160 ms over 376 units; each row sets its own vertical
  // position.
  const TPlot Axis{QRectF(Left, 0, 376, 240), -40, 160, 0, 1};
  const auto X = [&](double Ms) { return Axis.X(Ms); };
  // The guide's example: the first lit frame ends 12 ms after the whole second, and its timestamp
  // runs 8 ms late.
  const double FirstMs = 12;
  const double Delay = 8;
  // Brightness of frames 0 to 3 as the share of 1000 that was lit. Frame 0 runs from −28 to 12 ms,
  // lit for 12 of 40 ms, giving 300; frame 3 runs from 92 to 132 ms, lit for 8, giving 200.
  const std::vector<double> Values = {300, 1000, 1000, 200};

  const auto RowTitle = [&](double Y, const QString& First, const QString& Second) {
    Painter.setFont(FigureFont(8, true));
    Painter.setPen(kInk);
    Painter.drawText(QPointF(0, Y), First);
    Painter.setFont(FigureFont(7));
    Painter.drawText(QPointF(0, Y + 9), Second);
  };

  // Row 1: the LED, lit by the PPS from the whole second for 100 ms.
  const double LedBase = 40, LedTop = 18;
  RowTitle(28, QStringLiteral("LED"), QStringLiteral("true time"));
  QPainterPath Led;
  Led.moveTo(X(-40), LedBase);
  Led.lineTo(X(0), LedBase);
  Led.lineTo(X(0), LedTop);
  Led.lineTo(X(100), LedTop);
  Led.lineTo(X(100), LedBase);
  Led.lineTo(X(160), LedBase);
  Painter.fillRect(QRectF(QPointF(X(0), LedTop), QPointF(X(100), LedBase)), kLitTint);
  Painter.setPen(Pen(kInk, 1.0));
  Painter.setBrush(Qt::NoBrush);
  Painter.drawPath(Led);
  Painter.setFont(FigureFont(7));
  Painter.drawText(QPointF(X(30), LedTop + 13), QStringLiteral("lit for 100 ms"));

  // Row 2: the exposures as they really happened, each 40 ms, the lit part tinted.
  const double ExpTop = 62, ExpHeight = 22;
  RowTitle(72, QStringLiteral("Exposures"), QStringLiteral("true time"));
  const double FirstStart = FirstMs - 40;  // the first lit frame ends FirstMs after the second
  // Frames −1 and 4 are only partly in view and are cut to the −40..160 range; only frames 0 to 3
  // carry values.
  for (int Frame = -1; Frame <= 4; ++Frame) {
    const double Start = FirstStart + 40 * Frame;
    const QRectF Box(QPointF(X(std::max(Start, -40.0)), ExpTop),
                     QPointF(X(std::min(Start + 40, 160.0)), ExpTop + ExpHeight));
    // The overlap of the exposure with the LED's 0–100 ms, tinted when it is not empty.
    const double LitStart = std::max(Start, 0.0), LitEnd = std::min(Start + 40, 100.0);
    if (LitEnd > LitStart)
      Painter.fillRect(QRectF(QPointF(X(LitStart), ExpTop), QPointF(X(LitEnd), ExpTop + ExpHeight)),
                       kLitColour);
    Painter.setPen(Pen(kInk, 0.7));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(Box);
    if (Frame >= 0 && Frame < 4) {
      Painter.setFont(FigureFont(7));
      const QString Text = Number(Values[Frame]);
      Painter.drawText(
          QPointF(X(Start + 20) - QFontMetricsF(Painter.font()).horizontalAdvance(Text) / 2,
                  ExpTop + ExpHeight + 9),
          Text);
    }
  }
  Painter.setFont(FigureFont(7));
  Painter.drawText(QPointF(0, ExpTop + ExpHeight + 9), QStringLiteral("brightness of the frame"));

  // Row 3: the same frames where their timestamps put them (the middle of each exposure).
  const double StampTop = 124, StampHeight = 22;
  RowTitle(134, QStringLiteral("Timestamps"), QStringLiteral("middle of each frame"));
  // Frame 0's stamped box runs from −20 to 20 ms, so its middle falls on the whole second, written
  // in full; later stamps give only the fraction.
  const QStringList Stamps = {QStringLiteral("20:00:05.000"), QStringLiteral(".040"),
                              QStringLiteral(".080"), QStringLiteral(".120")};
  for (int Frame = -1; Frame <= 4; ++Frame) {
    // The same exposures moved later by Delay, which is where the timestamps put them.
    const double Start = FirstStart + Delay + 40 * Frame;
    const QRectF Box(QPointF(X(std::max(Start, -40.0)), StampTop),
                     QPointF(X(std::min(Start + 40, 160.0)), StampTop + StampHeight));
    Painter.setPen(Pen(kMeanColour, 0.7));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(Box);
    if (Frame >= 0 && Frame < 4) {
      const double Middle = X(Start + 20);
      Painter.drawLine(QPointF(Middle, StampTop), QPointF(Middle, StampTop + 4));
      Painter.setFont(FigureFont(7));
      const QString& Text = Stamps[Frame];
      const double Width = QFontMetricsF(Painter.font()).horizontalAdvance(Text);
      Painter.drawText(QPointF(Middle - Width / 2, StampTop + StampHeight + 9), Text);
    }
  }

  // The time axis, in ms after the whole second.
  const double AxisY = 196;
  Painter.setPen(Pen(kInk, 0.6));
  Painter.drawLine(QPointF(X(-40), AxisY), QPointF(X(160), AxisY));
  Painter.setFont(FigureFont(7));
  for (int Ms = -40; Ms <= 160; Ms += 20) {
    Painter.drawLine(QPointF(X(Ms), AxisY), QPointF(X(Ms), AxisY + 2.5));
    const QString Text = QString::number(Ms);
    Painter.drawText(
        QPointF(X(Ms) - QFontMetricsF(Painter.font()).horizontalAdvance(Text) / 2, AxisY + 10),
        Text);
  }
  Painter.drawText(QPointF(0, AxisY + 3), QStringLiteral("ms after the whole"));
  Painter.drawText(QPointF(0, AxisY + 12), QStringLiteral("second (true time)"));

  // The whole second, the true end of the first lit frame and its end by the timestamp.
  // Dotted lines from each row down to the axis, broken where the stamps are written.
  const double LabelTop = StampTop + StampHeight + 1, LabelBottom = LabelTop + 11;
  // When a marker crosses the band that holds the stamp texts, it is drawn in two pieces and skips
  // that band.
  const auto Marker = [&](double Ms, double Top, double Bottom, const QColor& Colour) {
    Painter.setPen(Pen(Colour, 0.7, Qt::DotLine));
    if (Top < LabelTop && Bottom > LabelBottom) {
      Painter.drawLine(QPointF(X(Ms), Top), QPointF(X(Ms), LabelTop));
      Painter.drawLine(QPointF(X(Ms), LabelBottom), QPointF(X(Ms), Bottom));
    } else {
      Painter.drawLine(QPointF(X(Ms), Top), QPointF(X(Ms), Bottom));
    }
  };
  // Markers at 0, 12 and 20 ms, each starting at the row it belongs to and running down to the
  // axis.
  Marker(0, 10, AxisY, kInk);
  Marker(FirstMs, ExpTop, AxisY, kThresholdColour);
  Marker(FirstMs + Delay, StampTop, AxisY, kMeanColour);

  const auto Span = [&](double From, double To, double Y, const QColor& Colour) {
    Painter.setPen(Pen(Colour, 0.8));
    Painter.drawLine(QPointF(X(From), Y), QPointF(X(To), Y));
    Painter.drawLine(QPointF(X(From), Y - 2.5), QPointF(X(From), Y + 2.5));
    Painter.drawLine(QPointF(X(To), Y - 2.5), QPointF(X(To), Y + 2.5));
  };
  // The two spans above the axis: 0 to 12 ms (FirstMs) and 12 to 20 ms (Delay).
  Span(0, FirstMs, AxisY - 12, kThresholdColour);
  Span(FirstMs, FirstMs + Delay, AxisY - 4, kMeanColour);
  Painter.setFont(FigureFont(7));
  Painter.setPen(kThresholdColour);
  Painter.drawText(
      QPointF(X(FirstMs + Delay) + 4, AxisY - 12 + 2.5),
      QStringLiteral("FirstMs = 300 / 2500 × 100 = 12 ms: the lit part of the first frame"));
  Painter.setPen(kMeanColour);
  Painter.drawText(QPointF(X(FirstMs + Delay) + 4, AxisY - 4 + 2.5),
                   QStringLiteral("Delay = (05.000 + 20 ms) − (05 s + 12 ms) = 8 ms"));
}

// The delays of three LEDs against their image lines, the straight line through them, and the
// delay read off for the line of a target star (the numbers of the guide's example).
void DrawDelayRegression(QPainter& Painter) {
  constexpr double Slope = -0.010211161387632, Intercept = 21.2052036199095;
  constexpr double TargetLine = 253;
  // −0.010211·253 + 21.205 gives about 18.62 ms, printed below as 18.6.
  const double TargetDelay = Slope * TargetLine + Intercept;
  const TPlot Plot{QRectF(40, 24, 300, 150), 0, 1100, 8, 24};

  DrawAxes(Painter, Plot, {0, 200, 400, 600, 800, 1000}, {8, 12, 16, 20, 24},
           QStringLiteral("image line (StartingY)"), QStringLiteral("delay (ms)"));
  Painter.setClipRect(Plot.Area);
  Painter.setPen(Pen(kMeanColour, 1.0));
  // The line is drawn over the whole X range; the clip set above trims it to the frame.
  Painter.drawLine(Plot.At(0, Intercept), Plot.At(1100, Slope * 1100 + Intercept));
  Painter.setPen(Pen(kOccultedColour, 0.8, Qt::DashLine));
  Painter.drawLine(Plot.At(TargetLine, 8), Plot.At(TargetLine, TargetDelay));
  Painter.drawLine(Plot.At(0, TargetDelay), Plot.At(TargetLine, TargetDelay));
  Painter.setClipping(false);

  struct TLed {
    const char* Name;
    double Line, Delay;
    QPointF LabelOffset;
  };
  Painter.setFont(FigureFont(7));
  // The LED points are fixed values, not computed from the line. LED 3's label is moved left and
  // down so it stays inside the plot near its right edge.
  for (const TLed& Led : {TLed{"LED 1", 150, 19.6, {5, -5}}, TLed{"LED 2", 540, 15.9, {5, -5}},
                          TLed{"LED 3", 930, 11.6, {-62, 11}}}) {
    const QPointF Point = Plot.At(Led.Line, Led.Delay);
    Painter.setPen(Pen(kInk, 0.8));
    Painter.setBrush(kLitColour);
    Painter.drawEllipse(Point, 2.8, 2.8);
    Painter.drawText(Point + Led.LabelOffset,
                     QStringLiteral("%1: %2 ms").arg(QLatin1String(Led.Name), Number(Led.Delay)));
  }
  Painter.setPen(kOccultedColour);
  Painter.drawText(
      Plot.At(TargetLine, 8) + QPointF(4, -5),
      QStringLiteral("target star, line 253: %1 ms").arg(QString::number(TargetDelay, 'f', 1)));

  const double Left = Plot.Area.right() + 14;
  Painter.setPen(kMeanColour);
  Painter.drawText(QPointF(Left, Plot.Area.top() + 10),
                   QStringLiteral("Delay = Slope × line + Intercept"));
  Painter.drawText(QPointF(Left, Plot.Area.top() + 20),
                   QStringLiteral("Slope = −0.0102 ms per line"));
  Painter.drawText(QPointF(Left, Plot.Area.top() + 30), QStringLiteral("Intercept = 21.2 ms"));
  Painter.drawText(QPointF(Left, Plot.Area.top() + 40), QStringLiteral("Coeff. R² = 0.9977"));

  Painter.setFont(FigureFont(8, true));
  Painter.setPen(kInk);
  Painter.drawText(QPointF(Plot.Area.left(), 10),
                   QStringLiteral("Mean delay of three LEDs against their image lines"));
}

// Built once, on the first call. The chart entries ask RunChartSize only for their size here;
// their check runs only when DrawRunChart draws them.
const std::vector<TFigure>& Figures() {
  static const std::vector<TFigure> List = {
      {"light-curve", QSizeF(485, 215), DrawLightCurve},
      {"frame-intervals", QSizeF(485, 200), DrawFrameIntervals},
      {"pps-pulse", QSizeF(485, 215), DrawPpsPulse},
      {"delay-regression", QSizeF(485, 200), DrawDelayRegression},
      // The program's own charts of the guides' example recordings.
      {"chart-occulted-signal", RunChartSize(QStringLiteral("chart-occulted-signal")),
       [](QPainter& Painter) { DrawRunChart(Painter, QStringLiteral("chart-occulted-signal")); }},
      {"chart-timestamps", RunChartSize(QStringLiteral("chart-timestamps")),
       [](QPainter& Painter) { DrawRunChart(Painter, QStringLiteral("chart-timestamps")); }},
      {"chart-acquisition-delay", RunChartSize(QStringLiteral("chart-acquisition-delay")),
       [](QPainter& Painter) { DrawRunChart(Painter, QStringLiteral("chart-acquisition-delay")); }},
      {"chart-detectability", RunChartSize(QStringLiteral("chart-detectability")),
       [](QPainter& Painter) { DrawRunChart(Painter, QStringLiteral("chart-detectability")); }},
      {"chart-detectability-event", RunChartSize(QStringLiteral("chart-detectability-event")),
       [](QPainter& Painter) {
         DrawRunChart(Painter, QStringLiteral("chart-detectability-event"));
       }},
  };
  return List;
}

// Linear search by exact name; nullptr when no entry matches.
const TFigure* FindFigure(const QString& Name) {
  for (const TFigure& Figure : Figures())
    if (Name == QLatin1String(Figure.Name)) return &Figure;
  return nullptr;
}

}  // namespace

bool THelpFigures::IsKnown(const QString& Name) {
  return FindFigure(Name) != nullptr;
}

// An unknown name gives an empty size. Otherwise the object takes the full text width: a column
// 643 wide and a 485×215 figure give a height of 285.
QSizeF THelpFigures::intrinsicSize(QTextDocument* Document, int, const QTextFormat& Format) {
  const TFigure* Figure = FindFigure(Format.stringProperty(kNameProperty));
  if (!Figure) return {};
  // The full width of the text column, the height in the figure's proportions.
  const double Width = Document->textWidth();
  return {Width, Width * Figure->NaturalSize.height() / Figure->NaturalSize.width()};
}

void THelpFigures::drawObject(QPainter* Painter, const QRectF& Rect, QTextDocument*, int,
                              const QTextFormat& Format) {
  const TFigure* Figure = FindFigure(Format.stringProperty(kNameProperty));
  if (!Figure) return;
  // Save and restore keep the translation, scale and antialiasing from reaching the rest of the
  // page.
  Painter->save();
  Painter->setRenderHint(QPainter::Antialiasing);
  Painter->translate(Rect.topLeft());
  // X and Y are scaled separately; they agree when Rect has the proportions intrinsicSize gave.
  Painter->scale(Rect.width() / Figure->NaturalSize.width(),
                 Rect.height() / Figure->NaturalSize.height());
  Figure->Draw(*Painter);
  Painter->restore();
}

}  // namespace nocturo::help
