// Reading the LEDs' Signal and Background fields of the data rows and turning them into values.
//
// This is most of the work of a run: the rows are read sixteen bytes at a time for their commas
// (FindCommas), each row once for all the LEDs, and the plain numbers Tangra writes are converted
// eight digits at a time (TPlainNumberReader). BM_LedColumns in bench/column_reader_bench.cpp
// holds the whole reader against the same one byte and one digit at a time.
#include <cstdint>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/nocturo_error.h"
#include "common/parsers.h"
#include "common/text_lines.h"

namespace nocturo {

namespace {

// Up to three LEDs, two fields each, and the comma that ends the last field.
constexpr std::size_t kMaxCommas = 7;

std::string LineText(std::size_t FileLine) {
  return "Line " + std::to_string(FileLine + 1) + " of the CSV file";
}

std::string TooFewFieldsText(std::size_t FileLine, std::size_t Signal, std::size_t Background) {
  return LineText(FileLine) + " has too few fields: the values are read in fields " +
         std::to_string(Signal) + " and " + std::to_string(Background) + ".";
}

std::string NotANumberText(std::size_t FileLine, std::size_t Field, std::string_view Text) {
  return LineText(FileLine) + ": field " + std::to_string(Field) + " (\"" + std::string(Text) +
         "\") is not a number.";
}

std::size_t SignalField(int Led) {
  return 2 * static_cast<std::size_t>(Led);
}

// The columns of LEDs FirstLed to LastLed (at most three), each row cut once for all of them.
std::vector<TLedColumn> ReadColumns(const TNocturoState& State,
                                    const std::vector<std::string_view>& Rows, int FirstLed,
                                    int LastLed) {
  const auto Leds = static_cast<std::size_t>(LastLed - FirstLed + 1);
  std::vector<TLedColumn> Columns(Leds);
  double* Values[kMaxCommas / 2];
  for (std::size_t K = 0; K < Leds; ++K) {
    Columns[K].Values.resize(Rows.size());
    Values[K] = Columns[K].Values.data();
  }
  const std::size_t FirstDataLine = std::size_t{State.FrameNoLine} + 1;
  const TPlainNumberReader Reader(State.ThousandSeparator);
  std::size_t Commas[kMaxCommas];
  for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
    const std::string_view Text = Rows[Row];
    const char* const RowEnd = Text.data() + Text.size();
    const std::size_t Found = FindCommas(Text, SignalField(FirstLed) - 1, 2 * Leds + 1, Commas);
    for (std::size_t K = 0; K < Leds; ++K) {
      TLedColumn& Column = Columns[K];
      if (!Column.Error.empty()) continue;
      const std::size_t Signal = SignalField(FirstLed + static_cast<int>(K));
      if (Found < 2 * K + 2) {
        Column.Error = TooFewFieldsText(FirstDataLine + Row, Signal, Signal + 1);
        continue;
      }
      // The commas lie inside the row: no bounds to check.
      const std::size_t End = Found > 2 * K + 2 ? Commas[2 * K + 2] : Text.size();
      const std::string_view SignalText(Text.data() + Commas[2 * K] + 1,
                                        Commas[2 * K + 1] - Commas[2 * K] - 1);
      const std::string_view BackgroundText(Text.data() + Commas[2 * K + 1] + 1,
                                            End - Commas[2 * K + 1] - 1);
      double SignalValue = 0;
      double BackgroundValue = 0;
      if (!Reader.Read(SignalText, Text.data(), RowEnd, SignalValue)) {
        Column.Error = NotANumberText(FirstDataLine + Row, Signal, SignalText);
        continue;
      }
      if (!Reader.Read(BackgroundText, Text.data(), RowEnd, BackgroundValue)) {
        Column.Error = NotANumberText(FirstDataLine + Row, Signal + 1, BackgroundText);
        continue;
      }
      Values[K][Row] = SignalValue - BackgroundValue;
    }
  }
  return Columns;
}

}  // namespace

TLigneInfos ReadLigneInfos(std::string_view Row, std::size_t SignalField,
                           std::size_t BackgroundField, std::string_view ThousandSeparator,
                           std::size_t FileLine) {
  const std::vector<std::string_view> Fields = CutFields(Row);
  if (Fields.size() <= std::max(SignalField, BackgroundField))
    throw TNocturoError(TooFewFieldsText(FileLine, SignalField, BackgroundField));
  TLigneInfos Infos{Fields[0], Fields[1], Fields[SignalField], Fields[BackgroundField], 0};
  const auto Signal = DecimalParse(Infos.Signal, ThousandSeparator);
  if (!Signal) throw TNocturoError(NotANumberText(FileLine, SignalField, Infos.Signal));
  const auto Background = DecimalParse(Infos.Background, ThousandSeparator);
  if (!Background) throw TNocturoError(NotANumberText(FileLine, BackgroundField, Infos.Background));
  Infos.Value = *Signal - *Background;
  return Infos;
}

std::vector<TLedColumn> LedColumns(const TNocturoState& State,
                                   const std::vector<std::string_view>& Rows, int Leds) {
  return ReadColumns(State, Rows, 1, Leds);
}

TArrayOfDouble LedValues(const TNocturoState& State, const std::vector<std::string_view>& Rows,
                         int Led) {
  TLedColumn Column = std::move(ReadColumns(State, Rows, Led, Led).front());
  if (!Column.Error.empty()) throw TNocturoError(Column.Error);
  return std::move(Column.Values);
}

}  // namespace nocturo
