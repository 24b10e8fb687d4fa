/*
 * Writes a field as CSV text, quoting it only when it holds a character the chosen TCsvQuoting
 * lists; an empty field stays empty and unquoted.
 */
#include "common/csv_fields.h"

namespace nocturo {

void AppendCsvField(std::string& Text, std::string_view Field, TCsvQuoting Quoting) {
  const std::string_view Special = Quoting == TCsvQuoting::Separators ? ",\"" : ",\"\r\n";
  if (Field.find_first_of(Special) == std::string_view::npos) {
    Text.append(Field);
    return;
  }
  Text += '"';
  // Example: a"b becomes "a""b", the inner quote doubled inside the surrounding quotes.
  for (const char C : Field) {
    if (C == '"') Text += '"';
    Text += C;
  }
  Text += '"';
}

std::string CsvFieldText(std::string_view Field, TCsvQuoting Quoting) {
  std::string Text;
  AppendCsvField(Text, Field, Quoting);
  return Text;
}

}  // namespace nocturo
