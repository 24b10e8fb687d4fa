#include "help_charts.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

#include "chart_plot.h"
#include "check_modules.h"
#include "header_scan.h"
#include "help_example_files.h"
#include "quiet_platform.h"

namespace nocturo::help {

namespace {

namespace fs = std::filesystem;

// The chart is laid out at this size in pixels, then scaled to the text column, so its fonts
// keep the proportions of the window's.
constexpr int kChartWidth = 760;

// The acquisition-delay chart stacks a plot per LED above its delays, so it is drawn taller.
int ChartHeight(const QString& Name) {
  return Name == QLatin1String("chart-acquisition-delay") ? 720 : 470;
}

// A temporary folder that is also the working folder while it lives: the occulted-signal check
// writes a side file into the working folder, and every check writes its results beside the input.
class TScratchFolder {
 public:
  TScratchFolder() : Previous(fs::current_path()) {
    std::string Template = (fs::temp_directory_path() / "nocturo-help-chart-XXXXXX").string();
    if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("no temporary folder");
    Folder = Template;
    fs::current_path(Folder);
  }
  ~TScratchFolder() {
    std::error_code Ignored;
    fs::current_path(Previous, Ignored);
    fs::remove_all(Folder, Ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  std::string Write(const std::string& Name, const std::string& Content) const {
    const fs::path Path = Folder / Name;
    std::ofstream(Path, std::ios::binary) << Content;
    return Path.string();
  }

 private:
  fs::path Previous, Folder;
};

// The figure of the guide's main example, from a real run of its check.
charts::TChartFigure ExampleFigure(const QString& Name, QString& Title) {
  const TScratchFolder Scratch;
  TNocturoState State;
  ApplyConfirmSettings(State);
  TQuietPlatform Platform;
  TCheckModules Modules;
  if (Name == QLatin1String("chart-occulted-signal")) {
    Title = QStringLiteral("Check Occulted Signal – rehearsal.csv");
    State.CsvFileName = Scratch.Write("rehearsal.csv", test::RehearsalRecording());
    if (!CheckTangraHeader(State)) throw std::runtime_error("rehearsal.csv not recognised");
    State.MagDrop = 0.8;
    CheckOccultedSignal(State, Platform, Modules.Cos);
    return Modules.Cos.Figure;
  }
  if (Name == QLatin1String("chart-timestamps")) {
    Title = QStringLiteral("Check Timestamps – timing_test.csv");
    State.CsvFileName = Scratch.Write("timing_test.csv", test::PcClockRecording());
    if (!CheckTangraHeader(State)) throw std::runtime_error("timing_test.csv not recognised");
    State.ExposureMs = 40;
    CheckTimestamps(State, Platform, Modules.Cts);
    return Modules.Cts.Figure;
  }
  Title = QStringLiteral("Acquisition Delay – leds3.csv");
  State.CsvFileName = Scratch.Write("leds3.csv", test::LedRecording(3));
  if (!CheckTangraHeader(State)) throw std::runtime_error("leds3.csv not recognised");
  State.NbLED = 3;
  ComputeAcquisitionDelay(State, Platform, Modules.Aqd);
  return Modules.Aqd.Figure;
}

// Each chart is drawn once, as an SVG drawing kept in memory: it goes into the PDF as vector
// shapes, whatever the resolution of the page.
const QByteArray& ChartDrawing(const QString& Name) {
  static std::map<QString, QByteArray> Drawings;
  auto Found = Drawings.find(Name);
  if (Found != Drawings.end()) return Found->second;
  QString Title;
  const charts::TChartFigure Figure = ExampleFigure(Name, Title);
  charts::TChartPlot Plot;
  const int Height = ChartHeight(Name);
  Plot.resize(kChartWidth, Height);
  Plot.ShowFigure(Figure, Title);
  QByteArray& Drawing = Drawings[Name];
  QBuffer Buffer(&Drawing);
  Buffer.open(QIODevice::WriteOnly);
  QSvgGenerator Generator;
  Generator.setOutputDevice(&Buffer);
  Generator.setSize(QSize(kChartWidth, Height));
  Generator.setViewBox(QRect(0, 0, kChartWidth, Height));
  QCPPainter Painter(&Generator);
  Painter.setMode(QCPPainter::pmVectorized);
  Painter.setMode(QCPPainter::pmNoCaching);
  Plot.toPainter(&Painter, kChartWidth, Height);
  Painter.end();
  return Drawing;
}

}  // namespace

bool IsRunChart(const QString& Name) {
  return Name == QLatin1String("chart-occulted-signal") ||
         Name == QLatin1String("chart-timestamps") ||
         Name == QLatin1String("chart-acquisition-delay");
}

QSizeF RunChartSize(const QString& Name) {
  return {485, 485.0 * ChartHeight(Name) / kChartWidth};
}

void DrawRunChart(QPainter& Painter, const QString& Name) {
  QSvgRenderer Renderer(ChartDrawing(Name));
  Renderer.render(&Painter, QRectF(QPointF(0, 0), RunChartSize(Name)));
}

}  // namespace nocturo::help
