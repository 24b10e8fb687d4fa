#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/quiet_platform.h"
#include "common/state.h"

namespace nocturo::bench {

// The 20 header lines of a Tangra export measuring Objects objects (1 to 4), column header last.
std::string TangraHeader(int Objects);

// A time of day in Tangra's "[HH:mm:ss.fff]" form.
std::string TangraTime(std::int64_t Milliseconds);

// Appends the signal and background fields of Objects objects for generated row Row: steady
// levels with some noise, never an anomaly.
void AppendObjectFields(std::string& Text, std::int64_t Row, int Objects);

// A clean four-object file of kBenchRows data rows, frames 40 ms apart.
std::string FourObjectFileText();

// A file under the system's temporary folder, removed when the object goes.
class TBenchFile {
 public:
  TBenchFile(const std::string& Name, const std::string& Content);
  ~TBenchFile();
  TBenchFile(const TBenchFile&) = delete;
  TBenchFile& operator=(const TBenchFile&) = delete;
  std::string Path() const { return File.string(); }

 private:
  std::filesystem::path File;
};

// 65,535 lines in all: the largest file whose line numbers fit 16 bits.
inline constexpr int kHeaderLines = 20;
inline constexpr int kBenchRows = 65535 - kHeaderLines;

}  // namespace nocturo::bench
