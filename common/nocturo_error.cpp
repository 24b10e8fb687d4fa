/*
 * Escapes characters a message could not show, turning C0 and C1 controls other than the line
 * break, DEL, and bytes of malformed UTF-8 into \xNN. TNocturoError passes its text through this
 * before storing it.
 */
#include "common/nocturo_error.h"

#include "common/parsers.h"

namespace nocturo {

namespace {

// Character is one whole UTF-8 character and is never empty. A two-byte character led by 0xC2 with
// a second byte up to 0x9F is a C1 control.
bool IsControl(std::string_view Character) {
  const auto Lead = static_cast<unsigned char>(Character[0]);
  if (Character.size() == 1) return (Lead < 0x20 && Lead != '\n') || Lead == 0x7F;
  // U+0080 to U+009F.
  return Lead == 0xC2 && static_cast<unsigned char>(Character[1]) <= 0x9F;
}

}  // namespace

std::string VisibleText(std::string_view Text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string Shown;
  Shown.reserve(Text.size());
  while (!Text.empty()) {
    const std::size_t Length = Utf8CharacterLength(Text);
    // A length of 0 marks malformed UTF-8. Taking one byte lets the loop advance and escape it
    // alone, so a lone 0xFF becomes \xFF.
    const std::string_view Character = Text.substr(0, Length == 0 ? 1 : Length);
    if (Length == 0 || IsControl(Character)) {
      for (const char Byte : Character) {
        const auto Value = static_cast<unsigned char>(Byte);
        Shown.append("\\x").append(1, kHex[Value >> 4]).append(1, kHex[Value & 0xF]);
      }
    } else {
      Shown.append(Character);
    }
    Text.remove_prefix(Character.size());
  }
  return Shown;
}

TNocturoError::TNocturoError(const std::string& message)
    : std::runtime_error(VisibleText(message)) {}

}  // namespace nocturo
