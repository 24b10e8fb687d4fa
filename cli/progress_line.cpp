/*
 * Writes the progress text in place with carriage returns under one mutex. Shown keeps what is on
 * screen, so an unchanged text is skipped and Clear knows how much to blank.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <cmath>

namespace nocturo {

void TProgressLine::Show(std::string_view File, double Share) {
  // A Share of 0.427 gives 42; one of 1.5 is clamped to 100.
  const auto Percent = static_cast<int>(std::floor(std::clamp(Share, 0.0, 1.0) * 100));
  std::string Text(File);
  Text.append(": ").append(std::to_string(Percent)).append(" % of the trials");
  const std::lock_guard Lock(Mutex);
  if (Text == Shown) return;
  // Blanks over what a longer earlier text leaves.
  const std::size_t Width = std::max(Text.size(), Shown.size());
  Terminal << '\r' << Text << std::string(Width - Text.size(), ' ') << std::flush;
  Shown = std::move(Text);
}

void TProgressLine::Clear() {
  const std::lock_guard Lock(Mutex);
  if (Shown.empty()) return;
  Terminal << '\r' << std::string(Shown.size(), ' ') << '\r' << std::flush;
  Shown.clear();
}

}  // namespace nocturo
