// The timestamp check on any file: a report and a results file, a TNocturoError, or a refused
// header; never a crash, a hang or a sanitizer report. The input's size picks the thousands
// separator and the exposure (any whole number passes the window's parser).
#include <cstdint>
#include <limits>

#include "checks/timestamps/timestamps.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static constexpr std::int32_t kExposures[] = {40, 0, -33,
                                                std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()};
  const std::string Path =
      nocturo::fuzz::TFuzzFolder::Get().WriteInput(nocturo::fuzz::AsText(Data, Size));
  nocturo::fuzz::RunInFolder([&] {
    nocturo::TNocturoState State;
    if (!nocturo::fuzz::ConfirmFile(State, Path, Size)) return;
    State.ExposureMs = kExposures[Size / 3 % std::size(kExposures)];
    nocturo::TQuietPlatform Platform;
    nocturo::TCtsModule Module;
    nocturo::CheckTimestamps(State, Platform, Module);
  });
  return 0;
}
