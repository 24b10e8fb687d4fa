/*
 * Resets the line-break texts and both 63-character rule lines.
 */
#include "common/state.h"

namespace nocturo {

void ApplyConfirmSettings(TNocturoState& State) {
  State.LF = '\n';
  State.CRLF = "\r\n";
  State.DashLine.assign(63, '-');
  State.EqualLine.assign(63, '=');
}

}  // namespace nocturo
