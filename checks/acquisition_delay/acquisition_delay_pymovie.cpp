// The acquisition-delay check's recording read from a PyMovie file: the data rows, the LEDs'
// columns and image lines and the camera that a Tangra export gives the check, with the rows'
// exact times beside them.
#include <cmath>
#include <utility>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/nocturo_error.h"
#include "common/number_forms.h"
#include "common/pymovie_file.h"
#include "common/recording_source.h"

namespace nocturo {

namespace {

// The first row whose value of the aperture is missing or no number, told as LedColumns tells
// a Tangra field that is no number; empty when there is none. A not-a-number value whose fields
// are numbers (PyMovie's "nan") is kept, as a Tangra "nan" is.
std::string ColumnError(const TPyMovieFile& File, const TPyMovieAperture& Aperture) {
  for (std::size_t Row = 0; Row < Aperture.Values.size(); ++Row) {
    if (!std::isnan(Aperture.Values[Row])) continue;
    const std::vector<TPyMovieGap> Gaps = File.Gaps(Aperture, Row);
    if (Gaps.empty()) continue;
    const TPyMovieGap& Gap = Gaps.front();
    const std::string Line = "Line " + DecimalText(File.LineNumber(Row)) + " of the PyMovie file";
    if (Gap.Missing) return Line + " has no value in its column \"" + Gap.ColumnName + "\".";
    return Line + ": column \"" + Gap.ColumnName + "\" (\"" + std::string(Gap.Text) +
           "\") is not a number.";
  }
  return {};
}

std::string NoImageLineText(std::size_t Led, const std::string& Name) {
  return "LED " + DecimalText(Led) + " (aperture \"" + Name +
         "\") has no image line: the PyMovie file has neither a ycentroid-" + Name +
         " value nor an x,y line for it, so the delays of the three LEDs cannot be regressed "
         "against their image lines.";
}

}  // namespace

std::vector<TLedColumn> LoadPyMovieRecording(const TNocturoState& State, TAqdModule& Module) {
  Module.AqdDataLines.clear();
  Module.PyMovieImageLines.clear();
  const auto Leds = static_cast<std::size_t>(State.NbLED);
  std::vector<std::size_t> Apertures;
  for (std::size_t Led = 0; Led < Leds; ++Led) Apertures.push_back(State.Source.ApertureOf(Led));
  TPyMovieFile File = ReadPyMovieFile(State.CsvFileName, TPyMovieSelection::Only(Apertures));

  std::vector<TLedColumn> Columns(Leds);
  for (std::size_t Led = 0; Led < Leds; ++Led) {
    if (Apertures[Led] >= File.Apertures.size())
      throw TNocturoError("The PyMovie file has " + DecimalText(File.Apertures.size()) +
                          " apertures; LED " + DecimalText(Led + 1) + " would be aperture " +
                          DecimalText(Apertures[Led] + 1) + ".");
    TPyMovieAperture& Aperture = File.Apertures[Apertures[Led]];
    if (!Aperture.ImageLine && Leds == 3)
      throw TNocturoError(NoImageLineText(Led + 1, Aperture.Name));
    Module.PyMovieImageLines.push_back(Aperture.ImageLine ? FixedNumber(*Aperture.ImageLine, 2)
                                                          : std::string(kNoPyMovieImageLine));
    // Before the lines move on: the error quotes the row's field.
    Columns[Led].Error = ColumnError(File, Aperture);
    Columns[Led].Values = Aperture.Values;
  }

  Module.Camera = CameraOrUnknown(File.Camera);
  Module.PyMovieSeconds = std::move(File.Seconds);
  Module.NbDataRows = File.RowCount();
  // The rows stay where they are: the lines' buffer moves with them.
  Module.AqdLines = std::move(File.Lines);
  Module.AqdLineCount = Module.AqdLines.size();
  const auto First =
      Module.AqdLines.All().begin() + static_cast<std::ptrdiff_t>(File.ColumnLine + 1);
  Module.AqdDataLines.assign(First, First + static_cast<std::ptrdiff_t>(Module.NbDataRows));
  return Columns;
}

}  // namespace nocturo
