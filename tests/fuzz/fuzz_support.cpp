/*
 * Shared helpers for the fuzz targets. TFuzzFolder::Get makes one temporary folder on first use
 * and removes it when the process ends. WriteInput empties that folder and rewrites the input into
 * it as recording.csv. TInFuzzFolder, or RunInFolder in the header, makes that folder the working
 * directory for the duration of a check. ConfirmFile sets up a state the way a confirm click would
 * and runs the header scan. Expect and SameDouble are the comparisons the targets use to report a
 * difference.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "common/header_scan.h"

namespace nocturo::fuzz {

void Expect(bool Condition, std::string_view Message) {
  if (Condition) return;
  // The %.*s form with an explicit length prints Message correctly even though a string_view need
  // not end in a null character.
  std::fprintf(stderr, "\nFUZZ DIFFERENCE: %.*s\n", static_cast<int>(Message.size()),
               Message.data());
  std::abort();
}

bool SameDouble(double A, double B) {
  // A NaN equals any other NaN whatever its payload or sign, and a NaN never equals a number.
  if (std::isnan(A) || std::isnan(B)) return std::isnan(A) && std::isnan(B);
  // Comparing the bits keeps 0.0 and -0.0 apart, which == would call equal.
  return std::bit_cast<std::uint64_t>(A) == std::bit_cast<std::uint64_t>(B);
}

TFuzzFolder& TFuzzFolder::Get() {
  // As a function-local static, the folder is made on the first call and destroyed at exit, and
  // its destructor removes the folder.
  static TFuzzFolder Folder;
  return Folder;
}

TFuzzFolder::TFuzzFolder() {
  std::string Template = (std::filesystem::temp_directory_path() / "nocturo-fuzz-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string's own buffer, so Template then holds the name of the
  // folder it created.
  if (!::mkdtemp(Template.data())) throw std::runtime_error("mkdtemp failed");
  Folder = Template;
}

TFuzzFolder::~TFuzzFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code Ignored;
  std::filesystem::remove_all(Folder, Ignored);
}

std::string TFuzzFolder::WriteInput(std::string_view Content) {
  // Removes every entry, including the results and side files of earlier checks, so each input
  // starts in an empty folder.
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    std::filesystem::remove_all(Entry.path());
  const std::filesystem::path Path = Folder / "recording.csv";
  std::ofstream Out(Path, std::ios::binary);
  Out.write(Content.data(), static_cast<std::streamsize>(Content.size()));
  if (!Out.flush()) throw std::runtime_error("cannot write " + Path.string());
  return Path.string();
}

TInFuzzFolder::TInFuzzFolder() : Previous(std::filesystem::current_path()) {
  std::filesystem::current_path(TFuzzFolder::Get().Path());
}

TInFuzzFolder::~TInFuzzFolder() {
  std::error_code Ignored;
  std::filesystem::current_path(Previous, Ignored);
}

bool ConfirmFile(TNocturoState& State, const std::string& Path, std::size_t Choice) {
  static constexpr std::string_view kSeparators[] = {"", " ", ","};
  // Choice is taken modulo the three options; for example, 7 % 3 = 1 picks a blank.
  State.ThousandSeparator = std::string(kSeparators[Choice % std::size(kSeparators)]);
  State.CsvFileName = Path;
  ApplyConfirmSettings(State);
  // A PyMovie header the reader refuses throws; the window shows why and runs no check.
  try {
    State.HeaderOk = CheckTangraHeader(State);
  } catch (const TNocturoError&) {
    State.HeaderOk = false;
  }
  return State.HeaderOk;
}

}  // namespace nocturo::fuzz
