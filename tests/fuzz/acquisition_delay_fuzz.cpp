// The acquisition-delay check on any file: a report, a refused recording, a TNocturoError, or a
// refused header; never a crash, a hang or a sanitizer report. Three LEDs are asked of a file
// with three objects or more when the input's size is odd, as the window allows; one otherwise.
// The size also picks the thousands separator.
#include <cstdint>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Path =
      nocturo::fuzz::TFuzzFolder::Get().WriteInput(nocturo::fuzz::AsText(Data, Size));
  nocturo::fuzz::RunInFolder([&] {
    nocturo::TNocturoState State;
    if (!nocturo::fuzz::ConfirmFile(State, Path, Size)) return;
    State.NbLED = State.NbSignals >= 3 && Size % 2 == 1 ? 3 : 1;
    nocturo::TQuietPlatform Platform;
    nocturo::TAqdModule Module;
    nocturo::ComputeAcquisitionDelay(State, Platform, Module);
  });
  return 0;
}
