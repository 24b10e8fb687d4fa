#pragma once

namespace nocturo {

// The figures of one run as numbers, for callers that want more than the report's text.
struct TAqdSummary {};

}  // namespace nocturo
