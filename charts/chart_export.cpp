#include "chart_export.h"

#include <qcustomplot.h>

#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace nocturo::charts {

namespace {

QString Failure(const QString& Path, const QString& Why) {
  return QStringLiteral("Cannot write the chart \"%1\": %2.").arg(Path, Why);
}

// Draws the chart as vector shapes onto a painter already opened on its device.
bool PaintVector(QCustomPlot& Plot, QPaintDevice& Device, int Width, int Height) {
  QCPPainter Painter;
  if (!Painter.begin(&Device)) return false;
  Painter.setMode(QCPPainter::pmVectorized);
  Painter.setMode(QCPPainter::pmNoCaching);
  Painter.setWindow(0, 0, Width, Height);
  Plot.toPainter(&Painter, Width, Height);
  return Painter.end();
}

bool WritePng(QCustomPlot& Plot, QSaveFile& File, int Width, int Height) {
  return Plot.toPixmap(Width, Height).save(&File, "PNG");
}

bool WritePdf(QCustomPlot& Plot, QSaveFile& File, int Width, int Height) {
  QPdfWriter Writer(&File);
  Writer.setCreator(QStringLiteral("Nocturo"));
  Writer.setTitle(Plot.property("ChartTitle").toString());
  Writer.setResolution(72);
  Writer.setPageLayout(QPageLayout(QPageSize(QSizeF(Width, Height), QPageSize::Point),
                                   QPageLayout::Portrait, QMarginsF()));
  return PaintVector(Plot, Writer, Width, Height);
}

bool WriteSvg(QCustomPlot& Plot, QSaveFile& File, int Width, int Height) {
  QSvgGenerator Generator;
  Generator.setOutputDevice(&File);
  Generator.setSize(QSize(Width, Height));
  Generator.setViewBox(QRect(0, 0, Width, Height));
  Generator.setTitle(Plot.property("ChartTitle").toString());
  return PaintVector(Plot, Generator, Width, Height);
}

}  // namespace

std::optional<TChartFormat> ChartFormatOf(const QString& Path) {
  const QString Suffix = QFileInfo(Path).suffix().toLower();
  if (Suffix == QLatin1String("png")) return TChartFormat::Png;
  if (Suffix == QLatin1String("pdf")) return TChartFormat::Pdf;
  if (Suffix == QLatin1String("svg")) return TChartFormat::Svg;
  return std::nullopt;
}

QString ExportChart(QCustomPlot& Plot, const QString& Path, int Width, int Height) {
  const auto Format = ChartFormatOf(Path);
  if (!Format) return Failure(Path, QStringLiteral("the file name must end in .png, .pdf or .svg"));
  if (Width < 1 || Height < 1 || Width > 20000 || Height > 20000)
    return Failure(Path,
                   QStringLiteral("a size of %1x%2 pixels cannot be drawn").arg(Width).arg(Height));
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly)) return Failure(Path, File.errorString());
  bool Drawn = false;
  switch (*Format) {
    case TChartFormat::Png:
      Drawn = WritePng(Plot, File, Width, Height);
      break;
    case TChartFormat::Pdf:
      Drawn = WritePdf(Plot, File, Width, Height);
      break;
    case TChartFormat::Svg:
      Drawn = WriteSvg(Plot, File, Width, Height);
      break;
  }
  // The plot laid itself out for the file; the screen gets its own layout back.
  if (Plot.isVisible()) Plot.replot();
  if (!Drawn) {
    File.cancelWriting();
    return Failure(Path, QStringLiteral("the picture could not be drawn"));
  }
  if (!File.commit()) return Failure(Path, File.errorString());
  return {};
}

}  // namespace nocturo::charts
