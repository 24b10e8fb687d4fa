#pragma once

#include <charconv>

// The core's conversions between doubles and text. Where the C++ library has the floating-point
// std::from_chars and std::to_chars (NOCTURO_STANDARD_FLOAT_CHARCONV, found by CMake) they are
// used as they are. Where it lacks them (the library of the WebAssembly build), fast_float reads
// and {fmt} writes, with the same bits out: both are exact, as the standard functions are.

namespace nocturo {

// std::from_chars(First, Last, Value, Format) for a double: the nearest double, nothing written
// to Value and result_out_of_range for a number beyond the doubles (or one that underflows to 0).
std::from_chars_result ReadDouble(const char* First, const char* Last, double& Value,
                                  std::chars_format Format = std::chars_format::general);

// std::to_chars(First, Last, Value): the shortest text that reads back as Value, in plain or
// scientific notation, whichever is shorter (plain on a tie).
std::to_chars_result WriteShortest(char* First, char* Last, double Value);

// std::to_chars(First, Last, Value, std::chars_format::scientific): the shortest digits that read
// back as Value, "d.ddde+XX".
std::to_chars_result WriteShortestScientific(char* First, char* Last, double Value);

// std::to_chars(First, Last, Value, std::chars_format::scientific, Precision): the exact value
// correctly rounded to Precision digits after the point, as printf's "%.*e".
std::to_chars_result WriteScientific(char* First, char* Last, double Value, int Precision);

// The same conversions through fast_float and {fmt}, built where those libraries are found
// (NOCTURO_NUMBER_LIBRARIES), so that a build with the standard functions can hold them up
// against each other.
namespace number_libraries {
std::from_chars_result ReadDouble(const char* First, const char* Last, double& Value,
                                  std::chars_format Format);
std::to_chars_result WriteShortest(char* First, char* Last, double Value);
std::to_chars_result WriteShortestScientific(char* First, char* Last, double Value);
std::to_chars_result WriteScientific(char* First, char* Last, double Value, int Precision);
}  // namespace number_libraries

#if defined(NOCTURO_STANDARD_FLOAT_CHARCONV)

inline std::from_chars_result ReadDouble(const char* First, const char* Last, double& Value,
                                         std::chars_format Format) {
  return std::from_chars(First, Last, Value, Format);
}
inline std::to_chars_result WriteShortest(char* First, char* Last, double Value) {
  return std::to_chars(First, Last, Value);
}
inline std::to_chars_result WriteShortestScientific(char* First, char* Last, double Value) {
  return std::to_chars(First, Last, Value, std::chars_format::scientific);
}
inline std::to_chars_result WriteScientific(char* First, char* Last, double Value, int Precision) {
  return std::to_chars(First, Last, Value, std::chars_format::scientific, Precision);
}

#elif defined(NOCTURO_NUMBER_LIBRARIES)

inline std::from_chars_result ReadDouble(const char* First, const char* Last, double& Value,
                                         std::chars_format Format) {
  return number_libraries::ReadDouble(First, Last, Value, Format);
}
inline std::to_chars_result WriteShortest(char* First, char* Last, double Value) {
  return number_libraries::WriteShortest(First, Last, Value);
}
inline std::to_chars_result WriteShortestScientific(char* First, char* Last, double Value) {
  return number_libraries::WriteShortestScientific(First, Last, Value);
}
inline std::to_chars_result WriteScientific(char* First, char* Last, double Value, int Precision) {
  return number_libraries::WriteScientific(First, Last, Value, Precision);
}

#else
#error "No floating-point std::from_chars/std::to_chars: install fast_float and {fmt}"
#endif

}  // namespace nocturo
