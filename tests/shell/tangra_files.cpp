/*
 * Generates Tangra CSV exports for the window tests. Each generator builds data rows of frame
 * number, timestamp and a pair of values per object, then passes them to the header-filling
 * TangraExport. That export sets a fixed video path and camera, the object lines and the row count
 * as the last frame.
 */
#include "tests/shell/tangra_files.h"

namespace nocturo::test {

std::string TangraExport(int Objects, const std::vector<std::string>& Rows) {
  TTangraHeader Header;
  Header.Video = "D:\\Captures\\window-test.adv";
  Header.Camera = "asi462mm";
  Header.LastFrame = std::to_string(Rows.size());
  Header.Objects = StarsAtLines100(Objects);
  Header.ObjectLines = 4;
  Header.BlankLines = 3;
  return TangraExport(Header, Rows);
}

std::string SteadyStarExport(int Frames) {
  std::vector<std::string> Rows;
  for (int Frame = 0; Frame < Frames; ++Frame)
    Rows.push_back(std::to_string(Frame + 1) + "," + TangraTime(72'000'000L + 40L * Frame) + "," +
                   std::to_string(5000 + (Frame * 37) % 101) + "," +
                   std::to_string(1000 + (Frame * 11) % 13));
  return TangraExport(1, Rows);
}

std::string LedRecording(int Frames, const std::vector<int>& DelaysMs) {
  std::vector<std::string> Rows;
  for (int Frame = 0; Frame < Frames; ++Frame) {
    const long Stamp = 72'000'020L + 40L * Frame;
    std::string Row = std::to_string(Frame + 1) + "," + TangraTime(Stamp);
    for (std::size_t Led = 0; Led < DelaysMs.size(); ++Led) {
      // A frame is lit when its stamp, less the delay, falls in the first 100 ms of a second. With
      // a 50 ms delay, frame 3 gives 72,000,140 - 50 = 72,000,090, which leaves 90 and is lit;
      // frame 4 leaves 130 and is dark.
      const bool Lit = (Stamp - DelaysMs[Led]) % 1000 < 100;
      Row += "," + std::to_string(Lit ? 2400 + Frame % 7 : 300 + Frame % 5) + "," +
             std::to_string(100 + static_cast<int>(Led));
    }
    Rows.push_back(Row);
  }
  return TangraExport(static_cast<int>(DelaysMs.size()), Rows);
}

}  // namespace nocturo::test
