/*
 * Supplies the Windows C-locale strtod and the user's regional thousands separator, read as UTF-16
 * and returned normalised as UTF-8.
 */
#include <windows.h>

#include <locale.h>
#include <stdlib.h>

#include <string>

#include "common/parsers.h"
#include "common/system_locale.h"
#include "common/system_windows.h"

namespace nocturo {

double StrtodInCLocale(const char* Number) {
  static const _locale_t CLocale = ::_create_locale(LC_ALL, "C");
  return ::_strtod_l(Number, nullptr, CLocale);
}

// The regional settings' thousands separator, which the user sets in the control panel.
std::string ThousandSeparatorFromLocale() {
  wchar_t Separator[8] = {};
  const int Length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, Separator,
                                       std::size(Separator));
  // Length counts the closing null: 0 is a failed call, 1 an empty separator; Length - 1 drops the
  // null.
  if (Length <= 1) return {};
  return NormaliseThousandSeparator(
      Utf8FromWide(std::wstring_view(Separator, static_cast<std::size_t>(Length - 1))));
}

}  // namespace nocturo
