#include "tests/docs/help_example_files.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/tangra_export.h"

namespace nocturo::test {

namespace {

// A fixed pseudo-random sequence in integers only, so every machine makes the same files.
class TSequence {
 public:
  explicit TSequence(std::uint64_t Seed) : State(Seed) {}

  // A whole number from 0 to Below - 1.
  std::int64_t Uniform(std::int64_t Below) {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::int64_t>((State >> 33) % static_cast<std::uint64_t>(Below));
  }
  // Roughly normal noise of standard deviation Sigma (the sum of twelve uniform draws).
  std::int64_t Noise(std::int64_t Sigma) {
    std::int64_t Sum = -6'000'000;
    for (int I = 0; I < 12; ++I) Sum += Uniform(1'000'000);
    return Sum * Sigma / 1'000'000;
  }

 private:
  std::uint64_t State;
};

// "[HH:mm:ss.fff]" of a time of day in microseconds, cut to the millisecond.
std::string TimeText(std::int64_t Microseconds) {
  return TangraTime(Microseconds / 1000);
}

constexpr std::int64_t Clock(int Hours, int Minutes, int Seconds, int Ms) {
  return ((Hours * 3600LL + Minutes * 60LL + Seconds) * 1000 + Ms) * 1000;
}

struct TObject {
  std::string Type, StartingX, StartingY;
};

struct TRow {
  std::string FrameNo, Time;
  std::vector<std::string> Values;  // signal and background of each object
};

std::string TangraFile(const std::string& Video, const std::vector<TObject>& Objects,
                       const std::vector<TRow>& Rows) {
  TTangraHeader Header;
  for (const TObject& Object : Objects) {
    TTangraObject Star;
    Star.Type = Object.Type;
    if (!Header.Objects.empty()) Star.Tolerance.clear();  // given for the first object only
    Star.StartingX = Object.StartingX;
    Star.StartingY = Object.StartingY;
    Header.Objects.push_back(Star);
  }
  Header.Video = Video;
  Header.Camera = "asi462mm";
  Header.FirstFrame = Rows.front().FrameNo;
  Header.LastFrame = Rows.back().FrameNo;
  Header.LineBreak = "\r\n";  // Tangra on Windows writes CR LF
  std::vector<std::string> Lines;
  for (const TRow& Row : Rows) {
    std::string Line = Row.FrameNo + "," + Row.Time;
    for (const std::string& Value : Row.Values) Line += "," + Value;
    Lines.push_back(Line);
  }
  return TangraExport(Header, Lines);
}

// Signal and background fields of one object whose background-subtracted brightness is Value.
void AddObject(TRow& Row, std::int64_t Value, std::int64_t Background) {
  Row.Values.push_back(std::to_string(Background + Value));
  Row.Values.push_back(std::to_string(Background));
}

std::vector<TRow> RehearsalRows() {
  TSequence Random(1403);
  std::vector<TRow> Rows;
  for (int Frame = 0; Frame < 1200; ++Frame) {
    TRow Row{std::to_string(12 + Frame), TimeText(Clock(20, 14, 3, 120) + Frame * 40'000LL), {}};
    AddObject(Row, 2400 + Random.Noise(300), 44'000 + Random.Noise(150));
    AddObject(Row, 5200 + Random.Noise(350), 44'100 + Random.Noise(150));
    Rows.push_back(Row);
  }
  return Rows;
}

const std::vector<TObject> kStars = {{"OccultedStar", "141.7", "253.0"},
                                     {"GuidingStar", "105.9", "276.7"}};

std::string TimestampFile(const std::string& Video, const std::vector<std::string>& Times) {
  TSequence Random(2217);
  std::vector<TRow> Rows;
  for (std::size_t Frame = 0; Frame < Times.size(); ++Frame) {
    TRow Row{std::to_string(100 + Frame), Times[Frame], {}};
    AddObject(Row, 2400 + Random.Noise(300), 44'000 + Random.Noise(150));
    Rows.push_back(Row);
  }
  return TangraFile(Video, {kStars[0]}, Rows);
}

}  // namespace

std::string RehearsalRecording() {
  return TangraFile("D:\\Captures\\2025-03-14\\rehearsal.adv", kStars, RehearsalRows());
}

std::string EditedRehearsalRecording() {
  std::vector<TRow> Rows = RehearsalRows();
  for (TRow& Row : Rows) {
    if (Row.FrameNo == "458") Row.Values[0] = Row.Values[1] = "";
    if (Row.FrameNo == "1033") Row.Values[0] = "#N/A";
  }
  return TangraFile("D:\\Captures\\2025-03-14\\rehearsal.adv", kStars, Rows);
}

std::string EventRehearsalRecording() {
  std::vector<TRow> Rows = RehearsalRows();
  for (TRow& Row : Rows) {
    const int Frame = std::stoi(Row.FrameNo);
    if (Frame < 612 || Frame > 617) continue;
    // 10^(-1.0/2.5) = 0.398 of the target's light, its background as it was.
    const std::int64_t Background = std::stoll(Row.Values[1]);
    const std::int64_t Value = std::stoll(Row.Values[0]) - Background;
    Row.Values[0] = std::to_string(Background + Value * 398 / 1000);
  }
  return TangraFile("D:\\Captures\\2025-03-14\\rehearsal.adv", kStars, Rows);
}

std::string PcClockRecording() {
  TSequence Random(7013);
  std::vector<std::string> Times;
  for (int Frame = 0, Exposure = 0; Frame < 1500; ++Frame, ++Exposure) {
    if (Frame == 601) ++Exposure;  // one frame never reached the file
    const std::int64_t Latency = Random.Uniform(9) * 1000;
    Times.push_back(TimeText(Clock(21, 2, 17, 0) + Exposure * 40'000LL + Latency));
  }
  return TimestampFile("D:\\Captures\\2025-03-14\\timing_test.avi", Times);
}

std::string GpsRecordingWithGaps() {
  std::vector<std::string> Times;
  for (int Frame = 0; Frame < 1500; ++Frame)
    Times.push_back(Frame == 282 || Frame == 1004
                        ? "[??:??:??.???]"
                        : TimeText(Clock(21, 40, 0, 0) + Frame * 40'000LL));
  return TimestampFile("D:\\Captures\\2025-03-14\\gps_test.adv", Times);
}

std::string LedRecording(int Leds, bool Led2Dark) {
  // The camera runs a little slow (40.002 ms a frame), so the frames slide past the seconds.
  // Its timestamps mark the middle of each exposure 21 ms late, rounded down to the
  // millisecond after up to 1 ms of scatter. A rolling shutter exposes image line y 10 µs * y
  // after line 0, so an LED lower in the image sees a smaller delay.
  constexpr std::int64_t FramePeriod = 40'002;
  constexpr std::int64_t FirstStart = Clock(19, 59, 59, 980);
  constexpr std::int64_t StampDelay = 21'000;
  const std::vector<TObject> Objects =
      Leds == 1 ? std::vector<TObject>{{"OccultedStar", "640.9", "540.0"}}
                : std::vector<TObject>{{"OccultedStar", "612.4", "150.0"},
                                       {"GuidingStar", "640.9", "540.0"},
                                       {"GuidingStar", "598.2", "930.0"}};
  const std::vector<std::int64_t> Backgrounds = {2600, 2450, 2700};
  // No two LEDs switch on at quite the same moment.
  const std::vector<std::int64_t> SwitchOn = {0, 250, -150};

  TSequence Random(Leds == 1 ? 511 : (Led2Dark ? 733 : 919));
  std::vector<TRow> Rows;
  for (int Frame = 0; Frame < 2600; ++Frame) {
    const std::int64_t Start = FirstStart + Frame * FramePeriod;
    const std::int64_t Stamp = Start + 20'000 + StampDelay + Random.Uniform(1000);
    TRow Row{std::to_string(5 + Frame), TimeText(Stamp), {}};
    for (std::size_t Led = 0; Led < Objects.size(); ++Led) {
      const std::int64_t Line = Objects[Led].StartingY == "150.0"   ? 150
                                : Objects[Led].StartingY == "540.0" ? 540
                                                                    : 930;
      const std::int64_t From = Start + 10 * Line, To = From + 40'000;
      // Light caught from the pulses of the seconds this exposure touches.
      std::int64_t Lit = 0;
      for (std::int64_t Second = From / 1'000'000; Second <= To / 1'000'000 + 1; ++Second) {
        const std::int64_t PulseFrom = Second * 1'000'000 + SwitchOn[Led];
        const std::int64_t PulseTo = PulseFrom + 100'000;
        Lit += std::max<std::int64_t>(0, std::min(To, PulseTo) - std::max(From, PulseFrom));
      }
      const bool Dark = Led2Dark && Led == 1;
      AddObject(Row, (Dark ? 0 : Lit / 5) + Random.Noise(35), Backgrounds[Led] + Random.Noise(20));
    }
    Rows.push_back(Row);
  }
  return TangraFile("D:\\Captures\\2025-03-10\\led_timing.adv", Objects, Rows);
}

}  // namespace nocturo::test
