/*
 * Supplies the POSIX C-locale strtod and the user's thousands separator through locale objects
 * passed to the _l calls, leaving the process locale untouched.
 */
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>

#include <string>

#include "common/parsers.h"
#include "common/system_locale.h"

namespace nocturo {

double StrtodInCLocale(const char* Number) {
  static const locale_t CLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return ::strtod_l(Number, nullptr, CLocale);
}

std::string ThousandSeparatorFromLocale() {
  const locale_t Locale = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (Locale == static_cast<locale_t>(nullptr)) return {};  // unknown locale: the C locale's none
  // Copied into a string before freelocale, which may invalidate the text nl_langinfo_l returned.
  std::string Separator = NormaliseThousandSeparator(::nl_langinfo_l(THOUSEP, Locale));
  ::freelocale(Locale);
  return Separator;
}

}  // namespace nocturo
