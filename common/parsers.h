#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nocturo {

// Decimal text to double, '.' as decimal point whatever the locale. Refused (nullopt) when the
// text holds the regional thousands separator (unless that is '.'), or is not, once control
// characters and blanks are trimmed from both ends, an optional sign followed by digits with an
// optional fraction and exponent, or by the words Inf or Nan in any case. ".5" and "5." are read.
std::optional<double> DecimalParse(std::string_view Text, std::string_view ThousandSeparator);

// Integer text to a 32-bit signed value: leading blanks and tabs, an optional sign, an optional
// base mark ('$', 'x', "0x" hexadecimal; '&' octal; '%' binary), then digits to the end. A
// number beyond 64 bits is refused; otherwise its low 32 bits are the value.
std::optional<std::int32_t> IntegerParse(std::string_view Text);

// The separator as the program uses it: the space-like separators (no-break, en, em, thin and
// narrow no-break spaces) become a plain blank; anything else is kept as it is.
std::string NormaliseThousandSeparator(std::string_view Separator);

// The thousands separator of the process locale's LC_NUMERIC category (from the environment),
// normalised. Leaves the process locale untouched.
std::string ThousandSeparatorFromLocale();

// Length of the well-formed UTF-8 character at the start of Text (no overlong form, no surrogate,
// nothing above U+10FFFF), or 0 when Text does not start with one.
std::size_t Utf8CharacterLength(std::string_view Text);

// True when Text is exactly one well-formed UTF-8 character.
bool IsOneUtf8Character(std::string_view Text);

// True when the whole of Text is well-formed UTF-8.
bool IsValidUtf8(std::string_view Text);

}  // namespace nocturo
