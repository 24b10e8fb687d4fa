#pragma once

#include <string>

namespace nocturo::test {

// The Tangra exports behind the worked examples of the help guides, generated the same way on
// every machine (integer arithmetic and a fixed pseudo-random sequence), so the reports they
// give can be compared with the guides' text.

// Check Occulted Signal: a rehearsal recording of a target star, 1,200 frames at 40 ms, two
// objects; the target about 2,400 ADU above its background with a noise of about 300 ADU.
std::string RehearsalRecording();
// The same recording after a careless edit: frame 458 has lost both of its values and frame
// 1033 holds "#N/A" for its signal.
std::string EditedRehearsalRecording();

// Detectability of a positive observation: the rehearsal recording with an event of six frames
// (frames 612 to 617, 0.24 s) that dims the target by 1.0 magnitude.
std::string EventRehearsalRecording();

// Check Timestamps: 1,500 frames of 40 ms stamped by a computer clock (each stamp 0 to 8 ms
// late), and one frame lost after frame 700.
std::string PcClockRecording();
// 1,500 frames of 40 ms stamped by GPS, two of them without a readable time.
std::string GpsRecordingWithGaps();

// Acquisition Delay: about 104 s of 40 ms frames of LEDs lit for 100 ms from every whole
// second. One LED at image line 540, or three at lines 150, 540 and 930; with Led2Dark the
// aperture of LED 2 misses its LED, so object 2 holds noise only.
std::string LedRecording(int Leds, bool Led2Dark = false);

}  // namespace nocturo::test
