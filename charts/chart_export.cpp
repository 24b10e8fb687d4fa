/*
 * Writes a chart to a PNG, PDF or SVG file. ExportChart checks the extension and the size, fits
 * the chart's text to the picture's size, and has Draw render it into a byte array by format; then
 * it fits the chart back to the screen and writes the bytes in one atomic step. PNG is painted
 * onto a raster image and encoded; PDF and SVG go through one vectorized painter, which the graphs
 * test to emit strokes and points instead of pixel stamps.
 */
#include "charts/chart_export.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>

#include "charts/chart_plot.h"
#include "charts/chart_png.h"
#include "common/results_writer.h"

namespace nocturo::charts {

namespace {

// The path's bytes are decoded with the system's file-name encoding, so the message shows it as
// the user typed it.
QString Failure(const std::string& Path, const QString& Why) {
  return QStringLiteral("Cannot write the chart \"%1\": %2.")
      .arg(QFile::decodeName(Path.c_str()), Why);
}

// Draws the chart as vector shapes onto a painter already opened on its device.
bool PaintVector(QCustomPlot& Plot, QPaintDevice& Device, int Width, int Height) {
  QCPPainter Painter;
  // A device that cannot take a painter, such as a writer with no open output, fails here and
  // yields an empty picture.
  if (!Painter.begin(&Device)) return false;
  Painter.setMode(QCPPainter::pmVectorized);
  Painter.setMode(QCPPainter::pmNoCaching);
  // The window maps Width × Height logical units onto the device, whatever the device's own
  // resolution.
  Painter.setWindow(0, 0, Width, Height);
  Plot.toPainter(&Painter, Width, Height);
  return Painter.end();
}

bool DrawPng(QCustomPlot& Plot, QBuffer& Buffer, int Width, int Height) {
  // Drawn straight into an opaque picture, which the encoder reads as it stands.
  QImage Picture(Width, Height, QImage::Format_RGB32);
  // A null image means the pixels could not be allocated at this size.
  if (Picture.isNull()) return false;
  Picture.fill(Qt::white);
  QCPPainter Painter;
  if (!Painter.begin(&Picture)) return false;
  Plot.toPainter(&Painter, Width, Height);
  Painter.end();
  const QByteArray File = EncodePng(Picture);
  // This succeeds only when the encoder produced bytes and the buffer took every one of them.
  return !File.isEmpty() && Buffer.write(File) == File.size();
}

bool DrawPdf(QCustomPlot& Plot, QBuffer& Buffer, int Width, int Height) {
  QPdfWriter Writer(&Buffer);
  Writer.setCreator(QStringLiteral("Nocturo"));
  Writer.setTitle(Plot.property("ChartTitle").toString());
  // At 72 dots per inch one unit is one point, so a request for 1600×900 becomes a page of
  // 1600×900 points.
  Writer.setResolution(72);
  Writer.setPageLayout(QPageLayout(QPageSize(QSizeF(Width, Height), QPageSize::Point),
                                   QPageLayout::Portrait, QMarginsF()));
  return PaintVector(Plot, Writer, Width, Height);
}

bool DrawSvg(QCustomPlot& Plot, QBuffer& Buffer, int Width, int Height) {
  QSvgGenerator Generator;
  Generator.setOutputDevice(&Buffer);
  Generator.setSize(QSize(Width, Height));
  Generator.setViewBox(QRect(0, 0, Width, Height));
  Generator.setTitle(Plot.property("ChartTitle").toString());
  return PaintVector(Plot, Generator, Width, Height);
}

// The file's picture in memory; empty when it could not be drawn.
QByteArray Draw(QCustomPlot& Plot, TChartFormat Format, int Width, int Height) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  // The buffer writes into Bytes, so nothing reaches the disk until the whole picture is ready.
  if (!Buffer.open(QIODevice::WriteOnly)) return {};
  bool Drawn = false;
  switch (Format) {
    case TChartFormat::Png:
      Drawn = DrawPng(Plot, Buffer, Width, Height);
      break;
    case TChartFormat::Pdf:
      Drawn = DrawPdf(Plot, Buffer, Width, Height);
      break;
    case TChartFormat::Svg:
      Drawn = DrawSvg(Plot, Buffer, Width, Height);
      break;
  }
  Buffer.close();
  // On any failure, partial output is discarded so the caller never writes a truncated file.
  return Drawn ? Bytes : QByteArray();
}

}  // namespace

std::optional<TChartFormat> ChartFormatOf(std::string_view Path) {
  // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name. A dot
  // in a folder name is never taken for the extension: "a.b/chart" has none.
  const std::string_view Name = Path.substr(Path.rfind('/') + 1);
  const std::size_t Dot = Name.rfind('.');
  if (Dot == std::string_view::npos) return std::nullopt;
  std::string Suffix(Name.substr(Dot + 1));
  // Example: "out/Run.PNG" gives the suffix "PNG", which is lowered to "png".
  std::transform(Suffix.begin(), Suffix.end(), Suffix.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  if (Suffix == "png") return TChartFormat::Png;
  if (Suffix == "pdf") return TChartFormat::Pdf;
  if (Suffix == "svg") return TChartFormat::Svg;
  return std::nullopt;
}

std::optional<TChartFormat> ChartFormatOf(const QString& Path) {
  return ChartFormatOf(QFile::encodeName(Path).toStdString());
}

QString ExportChart(QCustomPlot& Plot, const std::string& Path, int Width, int Height) {
  const auto Format = ChartFormatOf(Path);
  if (!Format) return Failure(Path, QStringLiteral("the file name must end in .png, .pdf or .svg"));
  if (Width < 1 || Height < 1 || Width > 20000 || Height > 20000)
    return Failure(Path,
                   QStringLiteral("a size of %1x%2 pixels cannot be drawn").arg(Width).arg(Height));
  // The chart's text and ticks are fitted to the picture's size, then to the screen's again.
  auto* Chart = qobject_cast<TChartPlot*>(&Plot);
  if (Chart) Chart->FitTo(QSize(Width, Height));
  const QByteArray Picture = Draw(Plot, *Format, Width, Height);
  // This restores the screen's fit, whether or not drawing succeeded.
  if (Chart) Chart->FitTo(Plot.size());
  if (Plot.isVisible()) Plot.replot();
  if (Picture.isEmpty()) return Failure(Path, QStringLiteral("the picture could not be drawn"));
  // WriteFileAtomically returns an error text only when it fails.
  if (const auto Error = WriteFileAtomically(
          Path, std::string_view(Picture.constData(), static_cast<std::size_t>(Picture.size()))))
    return Failure(Path, QString::fromStdString(*Error));
  // An empty text means the file was written.
  return {};
}

QString ExportChart(QCustomPlot& Plot, const QString& Path, int Width, int Height) {
  return ExportChart(Plot, QFile::encodeName(Path).toStdString(), Width, Height);
}

}  // namespace nocturo::charts
