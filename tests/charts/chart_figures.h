#pragma once

#include "charts/chart_figure.h"

namespace nocturo::test {

// Figures built by hand, shaped like real runs, deterministic. Frames are numbered from 1.

// A steady star of about 2,400 ADU with a noise of about 300 ADU; the rows in SetAside are gaps.
TCosFigure CosFigure(int Frames, std::vector<int> SetAside = {});
// 40 ms frames; every 7th interval jittered, one frame lost after frame 100 (a "Dropped" interval)
// and the time of frame 50 unreadable.
TCtsFigure CtsFigure(int Frames);
// LEDs lit for 100 ms every second at 25 frames a second, 1 or 3 of them; with Led2Failed the
// second LED found no pulse.
TAqdFigure AqdFigure(int Leds, int Frames, bool Led2Failed = false);

}  // namespace nocturo::test
