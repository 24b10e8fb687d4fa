#pragma once

#include "charts/chart_figure.h"

namespace nocturo::test {

// Figures built by hand, shaped like real runs, deterministic. Frames are numbered from 1.

// Frame F is recorded at 20:00:00 + 40 ms × F, the time of day kFirstSecond + 0.04 × F.
inline constexpr double kFirstSecond = 72000;

// A steady star of about 2,400 ADU with a noise of about 300 ADU; the rows in SetAside are gaps.
// Objects 2 to Objects are guide stars of about 4,000 and 1,200 ADU, with the target's noise.
TCosFigure CosFigure(int Frames, std::vector<int> SetAside = {}, int Objects = 1);
// 40 ms frames; every 7th interval jittered, one frame lost after frame 100 (a "Dropped" interval)
// and the time of frame 50 unreadable.
TCtsFigure CtsFigure(int Frames);
// Intervals from frame 2 on, each of Delta (ms) and labelled as the check labels them for an
// exposure of Exposure ms.
TCtsFigure IntervalsFigure(const std::vector<double>& Delta, double Exposure);
// LEDs lit for 100 ms every second at 25 frames a second, 1 or 3 of them; with Led2Failed the
// second LED found no pulse.
TAqdFigure AqdFigure(int Leds, int Frames, bool Led2Failed = false);
// A detectability run on 1,200 frames: 16 durations from one frame, the histogram of the noise
// alone and an example observation with its event detected.
TDetFigure DetFigure();

}  // namespace nocturo::test
