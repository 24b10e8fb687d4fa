// Reading the LEDs' Signal and Background fields of the data rows and turning them into values:
// most of the work of a run, so each row is cut once for all the LEDs.
#include <algorithm>

#include "acquisition_delay.h"
#include "nocturo_error.h"
#include "parsers.h"

namespace nocturo {

namespace {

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
  for (TLedColumn& Column : Columns) Column.Values.resize(Rows.size());
  const std::size_t FirstDataLine = std::size_t{State.FrameNoLine} + 1;
  std::vector<std::string_view> Fields;
  for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
    CutFields(Rows[Row], Fields);
    for (std::size_t K = 0; K < Leds; ++K) {
      TLedColumn& Column = Columns[K];
      if (!Column.Error.empty()) continue;
      const std::size_t Signal = SignalField(FirstLed + static_cast<int>(K));
      if (Fields.size() <= Signal + 1) {
        Column.Error = TooFewFieldsText(FirstDataLine + Row, Signal, Signal + 1);
        continue;
      }
      const auto SignalValue = DecimalParse(Fields[Signal], State.ThousandSeparator);
      if (!SignalValue) {
        Column.Error = NotANumberText(FirstDataLine + Row, Signal, Fields[Signal]);
        continue;
      }
      const auto BackgroundValue = DecimalParse(Fields[Signal + 1], State.ThousandSeparator);
      if (!BackgroundValue) {
        Column.Error = NotANumberText(FirstDataLine + Row, Signal + 1, Fields[Signal + 1]);
        continue;
      }
      Column.Values[Row] = *SignalValue - *BackgroundValue;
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
