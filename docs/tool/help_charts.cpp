#include "docs/tool/help_charts.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

#include "charts/chart_plot.h"
#include "checks/check_run.h"
#include "common/header_scan.h"
#include "common/quiet_platform.h"
#include "tests/docs/help_example_files.h"

namespace nocturo::help {

namespace {

namespace fs = std::filesystem;

// The chart is laid out at this size in pixels, then scaled to the text column, so its fonts
// keep the proportions of the window's.
constexpr int kChartWidth = 760;

// The acquisition-delay chart stacks a plot per LED above its delays and the detectability chart
// has the recording above two rows of panels, so they are drawn taller.
int ChartHeight(const QString& Name) {
  if (Name == QLatin1String("chart-acquisition-delay")) return 720;
  return Name.startsWith(QLatin1String("chart-detectability")) ? 760 : 470;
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

// The guides' chart examples: the recording each is drawn from, its check's parameter and, for
// the detectability run, the predicted duration in seconds.
struct TChartExample {
  const char* Name;
  TCheckKind Check;
  const char* File;
  std::string (*Recording)();
  const char* Parameter;
  double PredictedSeconds = 0;
};

std::string ThreeLedRecording() {
  return test::LedRecording(3);
}

const TChartExample kChartExamples[] = {
    {"chart-occulted-signal", TCheckKind::OccultedSignal, "rehearsal.csv", test::RehearsalRecording,
     "0.8"},
    {"chart-timestamps", TCheckKind::Timestamps, "timing_test.csv", test::PcClockRecording, "40"},
    {"chart-acquisition-delay", TCheckKind::AcquisitionDelay, "leds3.csv", ThreeLedRecording, "3"},
    // The guide's worked example: a drop of 0.4 magnitude lasting 0.2 s.
    {"chart-detectability", TCheckKind::Detectability, "rehearsal.csv", test::RehearsalRecording,
     "0.4", 0.2},
    // The positive example: an event of 0.24 s and 1.0 magnitude in the same recording.
    {"chart-detectability-event", TCheckKind::Detectability, "event.csv",
     test::EventRehearsalRecording, "1.0", 0.24},
};

// The figure of the guide's main example, from a real run of its check.
charts::TChartFigure ExampleFigure(const QString& Name, QString& Title) {
  const TChartExample* Example = &kChartExamples[std::size(kChartExamples) - 1];
  for (const TChartExample& Each : kChartExamples)
    if (Name == QLatin1String(Each.Name)) Example = &Each;
  const TCheckDescriptor& Check = DescriptorOf(Example->Check);
  Title = QString::fromUtf8(Check.Title.data(), static_cast<qsizetype>(Check.Title.size())) +
          QStringLiteral(" – ") + QString::fromUtf8(Example->File);
  const TScratchFolder Scratch;
  TNocturoState State;
  ApplyConfirmSettings(State);
  TQuietPlatform Platform;
  TCheckModules Modules;
  Modules.Det.Request.PredictedSeconds = Example->PredictedSeconds;
  State.CsvFileName = Scratch.Write(Example->File, Example->Recording());
  if (!CheckTangraHeader(State))
    throw std::runtime_error(std::string(Example->File) + " not recognised");
  TCheckResult Result = RunCheck(Check, Example->Parameter, State, Platform, Modules);
  if (!Result.Figure) throw std::runtime_error(std::string(Example->File) + " gave no chart");
  return std::move(*Result.Figure);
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
  // The light curve as the guide describes it: in UT, beside the other object of the recording.
  if (Name == QLatin1String("chart-occulted-signal")) {
    Plot.SetTimeOfDayAxes(true);
    for (int Index = 0; Index < Plot.graphCount(); ++Index)
      if (!Plot.graph(Index)->visible()) Plot.ToggleSeries(Plot.graph(Index));
  }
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

QSizeF RunChartSize(const QString& Name) {
  return {485, 485.0 * ChartHeight(Name) / kChartWidth};
}

void DrawRunChart(QPainter& Painter, const QString& Name) {
  QSvgRenderer Renderer(ChartDrawing(Name));
  Renderer.render(&Painter, QRectF(QPointF(0, 0), RunChartSize(Name)));
}

}  // namespace nocturo::help
