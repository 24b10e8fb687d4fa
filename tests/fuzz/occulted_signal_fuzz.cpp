// The occulted-signal check on any file: a report, a TNocturoError, or a refused header; never a
// crash, a hang or a sanitizer report. The input's size picks the thousands separator and the
// magnitude drop (the window accepts "nan" and "inf" as well as 0).
#include <cstdint>
#include <limits>

#include "checks/occulted_signal/occulted_signal.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static constexpr double kMagDrops[] = {0.8, 0, std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN()};
  const std::string Path =
      nocturo::fuzz::TFuzzFolder::Get().WriteInput(nocturo::fuzz::AsText(Data, Size));
  nocturo::fuzz::RunInFolder([&] {
    nocturo::TNocturoState State;
    if (!nocturo::fuzz::ConfirmFile(State, Path, Size)) return;
    State.MagDrop = kMagDrops[Size / 3 % std::size(kMagDrops)];
    nocturo::TQuietPlatform Platform;
    nocturo::TCosModule Module;
    nocturo::CheckOccultedSignal(State, Platform, Module);
  });
  return 0;
}
