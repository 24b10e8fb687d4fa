// nocturo-chart: draws the chart of one check run into a file.
//
//   nocturo-chart --output PATH [--size WIDTHxHEIGHT] < REQUEST.json
//
// The request (the check, a title and the run's figure, as nocturo-cli writes it) comes on
// standard input; the format follows the extension of PATH: .png, .pdf or .svg. Runs on Qt's
// offscreen platform unless QT_QPA_PLATFORM names another, so no display is needed.
//
// Exit status: 0 the chart was written; 1 it could not be drawn or written; 2 the command line
// or the request is wrong. Every failure is one line on standard error.

#include <CLI/CLI.hpp>
#include <QApplication>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "chart_export.h"
#include "chart_plot.h"
#include "check_figures_json.h"

namespace {

constexpr int kNotWritten = 1;
constexpr int kBadRequest = 2;

int Fail(int Status, std::string_view Text) {
  std::cerr << Text << '\n';
  return Status;
}

struct TSize {
  int Width = 1600, Height = 900;
};

// "WIDTHxHEIGHT" in pixels, each from 1 to 20000.
std::optional<TSize> ParseSize(std::string_view Text) {
  const std::size_t Cross = Text.find_first_of("xX");
  if (Cross == std::string_view::npos) return std::nullopt;
  TSize Size;
  const auto Read = [](std::string_view Part, int& Value) {
    const auto [End, Error] = std::from_chars(Part.data(), Part.data() + Part.size(), Value);
    return Error == std::errc() && End == Part.data() + Part.size() && Value >= 1 && Value <= 20000;
  };
  if (!Read(Text.substr(0, Cross), Size.Width) || !Read(Text.substr(Cross + 1), Size.Height))
    return std::nullopt;
  return Size;
}

// Qt's own notes (fonts, runtime folders) would crowd the one line a caller reads.
void QuietQtMessages(QtMsgType Type, const QMessageLogContext&, const QString& Text) {
  if (Type == QtFatalMsg) std::fputs(qPrintable(Text), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App Options{"Draws the chart of one Nocturo check run, read as JSON from standard input."};
  Options.name("nocturo-chart");
  std::string Output;
  std::string SizeText = "1600x900";
  Options.add_option("--output", Output, "the file to write: .png, .pdf or .svg")->required();
  Options.add_option("--size", SizeText, "WIDTHxHEIGHT in pixels")->capture_default_str();
  try {
    Options.parse(argc, argv);
  } catch (const CLI::CallForHelp& Help) {
    return Options.exit(Help);
  } catch (const CLI::ParseError& Error) {
    return Fail(kBadRequest, std::string("The command line is wrong: ") + Error.what());
  }
  const auto Size = ParseSize(SizeText);
  if (!Size)
    return Fail(kBadRequest, "The chart size \"" + SizeText + "\" is not WIDTHxHEIGHT in pixels.");
  const QString Path = QString::fromLocal8Bit(Output);
  if (!nocturo::charts::ChartFormatOf(Path))
    return Fail(kBadRequest, "Cannot write the chart \"" + Output +
                                 "\": the file name must end in .png, .pdf or .svg.");

  // A run of a million frames hands over tens of megabytes: read them in blocks.
  std::string Json;
  char Block[1 << 16];
  for (std::size_t Got; (Got = std::fread(Block, 1, sizeof Block, stdin)) > 0;)
    Json.append(Block, Got);
  nocturo::TChartRequest Request;
  try {
    Request = nocturo::ChartRequestFromJson(Json);
  } catch (const std::exception& Error) {
    return Fail(kBadRequest, std::string("The chart request cannot be read: ") + Error.what());
  }

  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietQtMessages);
  QApplication Application(argc, argv);
  try {
    nocturo::charts::TChartPlot Plot;
    Plot.resize(Size->Width, Size->Height);
    Plot.ShowFigure(Request.Figure, QString::fromStdString(Request.Title));
    const QString Error = nocturo::charts::ExportChart(Plot, Path, Size->Width, Size->Height);
    if (!Error.isEmpty()) return Fail(kNotWritten, Error.toStdString());
  } catch (const std::exception& Error) {
    return Fail(kNotWritten, std::string("The chart could not be drawn: ") + Error.what());
  }
  return EXIT_SUCCESS;
}
