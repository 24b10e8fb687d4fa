#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/text_lines.h"

namespace nocturo {

// Seconds since midnight of a Tangra time "[HH:mm:ss.fff]", through the Julian date of
// 1 January 1900 at that time, so every result carries the same rounding (to 2^-31 of a day) as
// the timestamps the observers compare with. Exactly -1 for a text that cannot be read (such as
// "??:??:??.???"); a field out of its range throws TNocturoError. A fraction of one or two
// digits is read as tenths or hundredths of a second.
double TimeToSeconds(std::string_view Text);

// Seconds since midnight of a time of day "hh:mm:ss.f…", with or without its brackets, read as
// the decimal it is: h·3600 + m·60 + s + fraction, rounded once, so a 40 ms step between two
// times stays 40 ms to the double's precision. Fields may be unpadded ("8:5:3.25"); the fraction
// may have any number of digits, or none. Nothing for any other text or a field out of range.
std::optional<double> ExactSecondsOfDay(std::string_view Text);

// The camera name in the header's line 7: field 8 when field 0 holds a '.', otherwise field 9;
// empty when the line is shorter. Fewer than eight lines throws TNocturoError.
std::string GetCameraName(const TTextLines& Lines);

}  // namespace nocturo
