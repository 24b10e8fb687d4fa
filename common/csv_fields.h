#pragma once

#include <string>
#include <string_view>

namespace nocturo {

// What makes a CSV field quoted. A quoted field has every '"' inside it doubled.
enum class TCsvQuoting {
  Separators,               // a field holding ',' or '"'
  SeparatorsAndLineBreaks,  // a field holding ',', '"', CR or LF
};

// Adds Field at the end of Text, quoted when Quoting asks for it.
void AppendCsvField(std::string& Text, std::string_view Field, TCsvQuoting Quoting);

// Field as a CSV field, quoted when Quoting asks for it.
std::string CsvFieldText(std::string_view Field, TCsvQuoting Quoting);

}  // namespace nocturo
