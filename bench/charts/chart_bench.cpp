// Charts of 1,000,000-frame runs. Targets: the chart window drawn at most 0.5 s after the report
// (BM_WindowShown), a zoom or pan redraw at 1920×1080 at most 50 ms (BM_ZoomRedraw, BM_PanRedraw);
// BM_ExportPng shows what a 1600×900 PNG costs.
//
// BM_RunnerChart times nocturo-cli on a 1,000,000-frame timestamp recording with --chart, a PNG,
// a PDF or an SVG drawing, against the same run without it: "ratio" must stay within 2 for the
// PNG and the PDF (a dense series is drawn as its envelope, the series travel as the bytes of
// their doubles); "MB" is the file's size, which for the SVG must stay small enough for a browser
// (a few megabytes). Time a quiet machine: the runner and the drawing program share its cores.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "bench/tangra_generator.h"
#include "charts/chart_export.h"
#include "charts/chart_plot.h"
#include "charts/chart_window.h"

namespace nocturo::charts {
namespace {

constexpr int kFrames = 1'000'000;

// A fixed pseudo-random sequence, roughly normal.
class TNoise {
 public:
  double Next() {
    double Sum = -6;
    for (int I = 0; I < 12; ++I) {
      State = State * 6364136223846793005ULL + 1442695040888963407ULL;
      Sum += static_cast<double>(State >> 11) / 9007199254740992.0;
    }
    return Sum;
  }

 private:
  std::uint64_t State = 99;
};

TChartFigure CosFigure() {
  TCosFigure Figure;
  TNoise Noise;
  Figure.Frames.reserve(kFrames);
  Figure.Values.reserve(kFrames);
  for (int Frame = 1; Frame <= kFrames; ++Frame) {
    Figure.Frames.push_back(Frame);
    Figure.Values.push_back(Frame % 5000 == 0 ? std::nan("") : 2400 + 300 * Noise.Next());
  }
  Figure.MagDrop = 0.8;
  Figure.Mean = 2400;
  Figure.Threshold2Sigma = 1800;
  Figure.Threshold3Sigma = 1500;
  Figure.Occulted = 1143;
  return Figure;
}

// Frames 40 ms apart, jittered now and then, a dropped frame every 997.
TChartFigure CtsFigure() {
  TCtsFigure Figure;
  TNoise Noise;
  Figure.ExposureMs = 40;
  for (int Frame = 2; Frame <= kFrames; ++Frame) {
    if (Frame % 10000 == 5000) {
      Figure.UnreadableFrames.push_back(Frame);
      continue;
    }
    const double Delta = Frame % 997 == 0 ? 80 : 40 + 3 * Noise.Next();
    Figure.Frames.push_back(Frame);
    Figure.DeltaMs.push_back(Delta);
    Figure.Labels.push_back(Delta >= 80                ? TCtsFigureLabel::Dropped
                            : std::abs(Delta - 40) > 5 ? TCtsFigureLabel::Jitter
                                                       : TCtsFigureLabel::None);
  }
  return Figure;
}

// One LED lit for 100 ms every second at 25 frames a second: 40,000 pulses.
TChartFigure AqdFigure() {
  TAqdFigure Figure;
  TAqdLedFigure Led;
  TNoise Noise;
  Led.Led = 1;
  Led.Threshold = 1500;
  for (int Frame = 1; Frame <= kFrames; ++Frame) {
    Led.Frames.push_back(Frame);
    Led.Signal.push_back(300 + 40 * Noise.Next() + ((Frame - 1) % 25 < 3 ? 2500 : 0));
  }
  const int Pulses = kFrames / 25;
  for (int Pulse = 0; Pulse < Pulses; ++Pulse) {
    const double First = Pulse * 25 + 1;
    Led.Pulses.push_back({First, First + 2, Pulse > 0 && Pulse < Pulses - 1});
    if (Pulse == 0 || Pulse == Pulses - 1) continue;
    Led.PulseTimes.push_back(Pulse);
    Led.PulseDelaysMs.push_back(12 + 0.8 * Noise.Next());
  }
  Figure.Leds.push_back(std::move(Led));
  return Figure;
}

const TChartFigure& Figure(int Check) {
  static const TChartFigure Figures[] = {CosFigure(), CtsFigure(), AqdFigure()};
  return Figures[Check];
}

const char* const kCheckNames[] = {"occulted signal", "timestamps", "acquisition delay"};

// From the figure in hand to the window on screen with its first picture drawn.
void BM_WindowShown(benchmark::State& State) {
  const TChartFigure& Chart = Figure(static_cast<int>(State.range(0)));
  State.SetLabel(kCheckNames[State.range(0)]);
  for (auto _ : State) {
    TChartWindow Window(Chart, QStringLiteral("bench.csv"), QDir::tempPath() + "/bench_Chart");
    Window.setAttribute(Qt::WA_DeleteOnClose, false);
    Window.resize(1600, 900);
    Window.show();
    Window.Plot().replot(QCustomPlot::rpImmediateRefresh);
    QApplication::processEvents();
    State.PauseTiming();
    Window.close();
    State.ResumeTiming();
  }
}

// A redraw after the view changed, the window at 1920×1080. Zoom: in and out in turn about the
// middle of the recording. Pan: along the recording by a tenth of the view.
void Redraw(benchmark::State& State, bool Zoom) {
  const TChartFigure& Chart = Figure(static_cast<int>(State.range(0)));
  State.SetLabel(kCheckNames[State.range(0)]);
  TChartWindow Window(Chart, QStringLiteral("bench.csv"), QDir::tempPath() + "/bench_Chart");
  Window.setAttribute(Qt::WA_DeleteOnClose, false);
  Window.resize(1920, 1080);
  Window.show();
  QApplication::processEvents();
  TChartPlot& Plot = Window.Plot();
  QCPAxis* Frames = Plot.graph(0)->keyAxis();
  const QCPRange Whole = Frames->range();
  std::int64_t Step = 0;
  for (auto _ : State) {
    if (Zoom) {
      Frames->scaleRange(Step % 2 ? 4.0 : 0.25, Whole.center());
    } else {
      const double Shift = Frames->range().size() / 10;
      Frames->moveRange(Step % 20 < 10 ? Shift : -Shift);
    }
    ++Step;
    Plot.replot(QCustomPlot::rpImmediateRefresh);
  }
}

void BM_ZoomRedraw(benchmark::State& State) {
  Redraw(State, true);
}

void BM_PanRedraw(benchmark::State& State) {
  Redraw(State, false);
}

void BM_ExportPng(benchmark::State& State) {
  const TChartFigure& Chart = Figure(static_cast<int>(State.range(0)));
  State.SetLabel(kCheckNames[State.range(0)]);
  TChartPlot Plot;
  Plot.resize(1600, 900);
  Plot.ShowFigure(Chart, QStringLiteral("bench.csv"));
  const QString Path = QDir::temp().filePath(QStringLiteral("nocturo-chart-bench.png"));
  for (auto _ : State) {
    const QString Error = ExportChart(Plot, Path, 1600, 900);
    if (!Error.isEmpty()) State.SkipWithError(qPrintable(Error));
  }
  QFile::remove(Path);
}

// The runner on a 1,000,000-frame timestamp recording in a folder of its own, which it writes
// its results file into.
class TRunnerRecording {
 public:
  TRunnerRecording() : Folder(QDir::temp().filePath(QStringLiteral("nocturo-runner-bench"))) {
    QDir().mkpath(Folder);
    QFile Csv(Folder + QStringLiteral("/cts.csv"));
    const std::string Text = bench::TimestampFileText(kFrames);
    if (Csv.open(QIODevice::WriteOnly)) Csv.write(Text.data(), static_cast<qint64>(Text.size()));
  }
  ~TRunnerRecording() { QDir(Folder).removeRecursively(); }
  TRunnerRecording(const TRunnerRecording&) = delete;
  TRunnerRecording& operator=(const TRunnerRecording&) = delete;

  // Seconds the run took, with --chart Chart unless empty; -1 when it failed.
  double Run(const QString& Chart) const {
    QStringList Arguments{QStringLiteral("timestamps"), QStringLiteral("--exposure"),
                          QStringLiteral("40")};
    if (!Chart.isEmpty()) Arguments << QStringLiteral("--chart") << Folder + "/" + Chart;
    Arguments << Folder + QStringLiteral("/cts.csv");
    QProcess Runner;
    Runner.setStandardOutputFile(QProcess::nullDevice());
    const auto Start = std::chrono::steady_clock::now();
    Runner.start(QStringLiteral(NOCTURO_CLI_PATH), Arguments);
    if (!Runner.waitForFinished(-1) || Runner.exitCode() != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }
  qint64 SizeOf(const QString& Chart) const { return QFileInfo(Folder + "/" + Chart).size(); }

 private:
  QString Folder;
};

void BM_RunnerChart(benchmark::State& State) {
  static const TRunnerRecording Recording;
  const char* const Charts[] = {"chart.png", "chart.pdf", "chart.svg"};
  const QString Chart = QString::fromLatin1(Charts[State.range(0)]);
  State.SetLabel(Charts[State.range(0)]);
  double Plain = 0, Charted = 0;
  for (auto _ : State) {
    const double Without = Recording.Run({});
    const double With = Recording.Run(Chart);
    if (Without < 0 || With < 0) return State.SkipWithError("the runner failed");
    State.SetIterationTime(With);
    Plain += Without;
    Charted += With;
  }
  State.counters["plain_ms"] = 1000 * Plain / static_cast<double>(State.iterations());
  State.counters["ratio"] = Charted / Plain;
  State.counters["MB"] = static_cast<double>(Recording.SizeOf(Chart)) / 1e6;
}

BENCHMARK(BM_WindowShown)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZoomRedraw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanRedraw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPng)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RunnerChart)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
}  // namespace nocturo::charts

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
