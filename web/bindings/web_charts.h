#pragma once

#include "checks/check_descriptor.h"
#include "web/bindings/web_session.h"

namespace nocturo::web {

// The page's chart of a run: {"title", "panels": [...]}, each panel
// {"title", "x": {"label", "series"}, "y": {"label"}, "series": [{"label", "series", "points"}],
//  "levels": [{"label", "value"}]}, where "series" is an index into Series. A panel's series all
// run along its x series; not-a-number leaves a gap. The x series only grow (a file whose frame
// numbers go back is drawn against its row numbers).
TJson ChartJson(const TCheckDescriptor& Check, const TCheckFigure& Figure, TSeriesStore& Series);

}  // namespace nocturo::web
