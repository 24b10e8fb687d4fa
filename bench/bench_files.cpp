// Files and yardsticks for timing nocturo-cli as a whole program, run after run from the shell:
//
//   nocturo_bench_files write FOLDER ROWS   writes cos.csv (four objects, clean), cts.csv (the
//                                           timestamp file of the benchmarks) and aqd.csv (three
//                                           clean LEDs), each of ROWS data rows, into FOLDER
//   nocturo_bench_files read-split FILE     reads FILE whole and cuts its data rows into fields:
//                                           the floor a check's run is measured against
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/read_split.h"
#include "bench/tangra_generator.h"

namespace {

using namespace nocturo::bench;

int Usage() {
  std::fputs("usage: nocturo_bench_files write FOLDER ROWS | read-split FILE\n", stderr);
  return 2;
}

bool WriteText(const std::string& Path, const std::string& Text) {
  std::ofstream Out(Path, std::ios::binary);
  Out << Text;
  return static_cast<bool>(Out);
}

int Write(const std::string& Folder, std::string_view RowsText) {
  std::int64_t Rows = 0;
  const auto [End, Error] =
      std::from_chars(RowsText.data(), RowsText.data() + RowsText.size(), Rows);
  if (Error != std::errc() || End != RowsText.data() + RowsText.size() || Rows < 1) return Usage();
  const bool Written = WriteText(Folder + "/cos.csv", FourObjectFileText(Rows)) &&
                       WriteText(Folder + "/cts.csv", TimestampFileText(Rows)) &&
                       WriteText(Folder + "/aqd.csv", CleanLedFileText(Rows));
  if (!Written) std::fprintf(stderr, "cannot write into %s\n", Folder.c_str());
  return Written ? 0 : 1;
}

}  // namespace

int main(int Count, char** Arguments) {
  const std::string_view Command = Count > 1 ? Arguments[1] : "";
  if (Command == "write" && Count == 4) return Write(Arguments[2], Arguments[3]);
  if (Command == "read-split" && Count == 3) {
    // A count of zero fields would mean the file was not read.
    return ReadAndSplit(Arguments[2]) > 0 ? 0 : 1;
  }
  return Usage();
}
