// nocturo-chart: draws the chart of one check run into a file.
//
//   nocturo-chart --output PATH [--size WIDTHxHEIGHT] < REQUEST.json
//
// The request (the check, a title and the run's figure, as nocturo-cli writes it) comes on
// standard input; the format follows the extension of PATH: .png, .pdf or .svg. PATH is written
// byte for byte as given. Always runs on Qt's offscreen platform, whatever QT_QPA_PLATFORM says:
// it shows nothing, and a display that cannot be opened must not stop it.
//
// Exit status: 0 the chart was written; 1 it could not be drawn or written; 2 the command line
// or the request is wrong, or the request is larger than a run can make. Every failure is one
// line on standard error.

#include <CLI/CLI.hpp>
#include <QApplication>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "charts/chart_export.h"
#include "charts/chart_plot.h"
#include "checks/check_figures_json.h"
#include "common/chart_size.h"

namespace {

constexpr int kNotWritten = 1;
constexpr int kBadRequest = 2;

int Fail(int Status, std::string_view Text) {
  std::cerr << Text << '\n';
  return Status;
}

// The whole of standard input, refused once it passes the reader's limit rather than left to grow
// until the memory runs out (as from /dev/zero).
std::string ReadRequest() {
  // A run of a million frames hands over tens of megabytes: read them in blocks.
  constexpr std::size_t kLimit = nocturo::kMaxChartRequestBytes;
  std::string Json;
  char Block[1 << 16];
  for (std::size_t Got; (Got = std::fread(Block, 1, sizeof Block, stdin)) > 0;) {
    if (Got > kLimit - Json.size())
      throw std::length_error("it is larger than " + std::to_string(kLimit >> 20) + " MiB.");
    Json.append(Block, Got);
  }
  if (std::ferror(stdin)) throw std::runtime_error("standard input cannot be read.");
  return Json;
}

// Qt's own notes (fonts, runtime folders) would crowd the one line a caller reads.
void QuietQtMessages(QtMsgType Type, const QMessageLogContext&, const QString& Text) {
  if (Type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(Text));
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
  const auto Size = nocturo::ParseChartSize(SizeText);
  if (!Size)
    return Fail(kBadRequest, "The chart size \"" + SizeText + "\" is not WIDTHxHEIGHT in pixels.");
  if (!nocturo::charts::ChartFormatOf(Output))
    return Fail(kBadRequest, "Cannot write the chart \"" + Output +
                                 "\": the file name must end in .png, .pdf or .svg.");

  // The request is read while Qt starts: a runner hands it over as Qt loads.
  nocturo::TChartRequest Request;
  std::string ReadError;
  std::thread Reader([&Request, &ReadError] {
    try {
      Request = nocturo::ChartRequestFromJson(ReadRequest());
    } catch (const std::exception& Error) {
      ReadError = Error.what();
    }
  });
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietQtMessages);
  // Qt sees none of the program's arguments: the command line above is the whole interface.
  int QtArgc = 1;
  char* QtArgv[] = {argv[0], nullptr};
  QApplication Application(QtArgc, QtArgv);
  Reader.join();
  if (!ReadError.empty())
    return Fail(kBadRequest, "The chart request cannot be read: " + ReadError);
  try {
    nocturo::charts::TChartPlot Plot;
    Plot.resize(Size->Width, Size->Height);
    Plot.ShowFigure(Request.Figure, QString::fromStdString(Request.Title));
    const QString Error = nocturo::charts::ExportChart(Plot, Output, Size->Width, Size->Height);
    if (!Error.isEmpty()) return Fail(kNotWritten, Error.toStdString());
  } catch (const std::exception& Error) {
    return Fail(kNotWritten, std::string("The chart could not be drawn: ") + Error.what());
  }
  return EXIT_SUCCESS;
}
