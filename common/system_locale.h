#pragma once

// What the core asks of the operating system's regional settings and C library. The POSIX half
// is system_locale_posix.cpp, the Windows half system_locale_windows.cpp;
// ThousandSeparatorFromLocale (common/parsers.h) is defined there too.

namespace nocturo {

// strtod read in the C locale whatever the process locale, for the numbers from_chars leaves out
// of range: the C library rounds them to infinity, a subnormal or zero.
double StrtodInCLocale(const char* Number);

}  // namespace nocturo
