// Writes the generated recordings that the Windows runner's output is compared on into the folder
// named by its argument: LED recordings of one and of three LEDs, with noise.
#include <fstream>
#include <iostream>
#include <string>

#include "tests/acquisition_delay/led_recordings.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_fixtures FOLDER\n";
    return 2;
  }
  const auto Write = [Folder = std::string(argv[1])](const std::string& Name,
                                                     const std::string& Text) {
    std::ofstream Out(Folder + "/" + Name, std::ios::binary);
    Out << Text;
    return static_cast<bool>(Out);
  };
  nocturo::test::TLedRecordingSpec One;
  One.Leds = {{12.5}};
  One.Noise = 30;
  nocturo::test::TLedRecordingSpec Three;
  Three.Leds = {{8}, {11}, {14}};
  Three.Noise = 30;
  Three.Seed = 7;
  return Write("led1.csv", nocturo::test::LedRecording(One)) &&
                 Write("led3.csv", nocturo::test::LedRecording(Three))
             ? 0
             : 1;
}
