#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace nocturo {

// Builds a report or results text: lines joined by a line break, none after the last line.
class TLineJoiner {
 public:
  explicit TLineJoiner(char LineBreak) : LineBreak(1, LineBreak) {}
  explicit TLineJoiner(std::string_view LineBreak) : LineBreak(LineBreak) {}

  // Adds one line made of Parts, in order; no parts make an empty line.
  TLineJoiner& Line(std::initializer_list<std::string_view> Parts = {}) {
    if (Started) Text += LineBreak;
    Started = true;
    for (const std::string_view Part : Parts) Text += Part;
    return *this;
  }
  TLineJoiner& operator<<(std::string_view Whole) { return Line({Whole}); }

  // Adds one line for every piece of Text ended by Break, and one for the text after the last
  // Break unless it is empty: a log whose every entry ends with Break gives a line per entry.
  TLineJoiner& LinesOf(std::string_view Text, char Break) {
    while (!Text.empty()) {
      const std::size_t End = Text.find(Break);
      Line({Text.substr(0, End)});
      if (End == std::string_view::npos) break;
      Text.remove_prefix(End + 1);
    }
    return *this;
  }

  std::string Take() { return std::move(Text); }

 private:
  std::string LineBreak;
  std::string Text;
  bool Started = false;
};

}  // namespace nocturo
