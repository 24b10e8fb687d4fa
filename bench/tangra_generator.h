#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "common/quiet_platform.h"
#include "common/state.h"
#include "tests/support/tangra_export.h"

namespace nocturo::bench {

// The 20 header lines of a Tangra export measuring Objects objects (1 to 4), column header last.
std::string TangraHeader(int Objects);

// A time of day in Tangra's "[HH:mm:ss.fff]" form.
using test::TangraTime;

// Appends the signal and background fields of Objects objects for generated row Row: steady
// levels with some noise, never an anomaly.
void AppendObjectFields(std::string& Text, std::int64_t Row, int Objects);

// 65,535 lines in all: the largest file whose line numbers fit 16 bits.
inline constexpr int kHeaderLines = 20;
inline constexpr int kBenchRows = 65535 - kHeaderLines;

// A clean four-object file of Rows data rows, frames 40 ms apart.
std::string FourObjectFileText(std::int64_t Rows = kBenchRows);

// A four-object file of Rows data rows, frames 40 ms apart with the usual small irregularities:
// some jitter, a dropped frame now and then, and an unreadable time every 10,000 rows.
std::string TimestampFileText(std::int64_t Rows);

// A three-object export of Rows data rows, frames 40 ms apart, whose LED k (0 to 2) has the value
// Values(k, row) (Signal minus Background).
std::string LedFileText(std::int64_t Rows, const std::function<double(int, int)>& Values);

// Three LEDs lit 100 ms from every whole second, 50 per lit millisecond, 6, 10 and 14 ms late,
// with some noise: a clean recording for the acquisition-delay check.
std::string CleanLedFileText(std::int64_t Rows);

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

}  // namespace nocturo::bench
