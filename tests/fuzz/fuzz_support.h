#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/nocturo_error.h"
#include "common/quiet_platform.h"
#include "common/state.h"

namespace nocturo::fuzz {

// Stops the run with Message when Condition is false: libFuzzer keeps the input that did it.
void Expect(bool Condition, std::string_view Message);

// The input as text.
inline std::string_view AsText(const std::uint8_t* Data, std::size_t Size) {
  return {reinterpret_cast<const char*>(Data), Size};
}

// Bit-for-bit equality, with every not-a-number equal to every other.
bool SameDouble(double A, double B);

// One temporary folder for the whole fuzzing process, removed at its end. Each input is written
// there as a CSV file; the checks write their results beside it and their side file into it.
class TFuzzFolder {
 public:
  static TFuzzFolder& Get();

  // Writes Content as the input file, after removing whatever the previous run left.
  std::string WriteInput(std::string_view Content);
  const std::filesystem::path& Path() const { return Folder; }

  ~TFuzzFolder();

 private:
  TFuzzFolder();
  std::filesystem::path Folder;
};

// The state a confirm click and the header scan leave for the file Path, with a thousands
// separator picked by Choice from none, blank and ','. False when the header is not recognised
// or is refused with a reason.
bool ConfirmFile(TNocturoState& State, const std::string& Path, std::size_t Choice);

// The fuzz folder as the working directory for the life of the object (the occulted-signal
// check writes its side file there).
class TInFuzzFolder {
 public:
  TInFuzzFolder();
  ~TInFuzzFolder();
  TInFuzzFolder(const TInFuzzFolder&) = delete;
  TInFuzzFolder& operator=(const TInFuzzFolder&) = delete;

 private:
  std::filesystem::path Previous;
};

// Runs Check in the fuzz folder. A TNocturoError (a value that cannot be read, a field out of
// its range) is a failure the program reports; any other exception escapes and ends the run.
template <typename TCheck>
void RunInFolder(TCheck&& Check) {
  const TInFuzzFolder InFolder;
  try {
    Check();
  } catch (const TNocturoError&) {
  }
}

}  // namespace nocturo::fuzz
