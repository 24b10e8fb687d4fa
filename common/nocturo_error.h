#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace nocturo {

// Text as a message can show it whole: a control character other than the line break (NUL, which
// would end the text where it is read as a C string, among them), DEL, a C1 control and a byte of
// no well-formed UTF-8 character each become \xNN; everything else is kept.
std::string VisibleText(std::string_view Text);

// A failure that ends the running click (window) or the run (runner); its text, which may quote
// the file's fields, is shown as VisibleText gives it.
class TNocturoError : public std::runtime_error {
 public:
  explicit TNocturoError(const std::string& message);
};

}  // namespace nocturo
