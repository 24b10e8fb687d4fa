// The row readers' tricks against their plain forms, on the 65,515 data rows of a clean
// three-LED export:
//
// - BM_FindCommas: the commas of the LED fields (1 to 7) of every row; /0 FindCommas, sixteen
//   bytes at a time (SSE2), /1 FindCommasByByte, /2 one memchr per comma. FindCommas stays while
//   /0 is the fastest.
// - BM_ReadPlainNumbers: the six LED fields of every row as numbers; /0 TPlainNumberReader (eight
//   digits as one word), /1 its digit-by-digit fall-back alone, /2 DecimalParse. The word
//   reading stays while /0 is the fastest.
// - BM_LedColumns: the acquisition-delay check's column reader as a whole (/0), against the same
//   loop built on FindCommasByByte and the digit-by-digit reading (/1).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/tangra_generator.h"
#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/parsers.h"
#include "common/state.h"
#include "common/text_lines.h"

namespace nocturo::bench {

namespace {

constexpr std::size_t kLedFields = 6;

struct TLedRows {
  TTextLines Lines;
  std::vector<std::string_view> Rows;
};

const TLedRows& LedRows() {
  static const TLedRows Instance = [] {
    TLedRows Result{TTextLines::FromText(CleanLedFileText(kBenchRows)), {}};
    for (std::size_t I = kHeaderLines; I < Result.Lines.size(); ++I)
      Result.Rows.push_back(Result.Lines[I]);
    return Result;
  }();
  return Instance;
}

std::size_t FindCommasByMemchr(std::string_view Line, std::size_t From, std::size_t Count,
                               std::size_t* Commas) {
  std::size_t Seen = 0;
  std::size_t Found = 0;
  for (const char* At = Line.data(); Found < Count;) {
    const auto Left = static_cast<std::size_t>(Line.data() + Line.size() - At);
    const auto* Comma = static_cast<const char*>(std::memchr(At, ',', Left));
    if (!Comma) break;
    if (Seen++ >= From) Commas[Found++] = static_cast<std::size_t>(Comma - Line.data());
    At = Comma + 1;
  }
  return Found;
}

void BM_FindCommas(benchmark::State& State) {
  const auto Find = State.range(0) == 0   ? FindCommas
                    : State.range(0) == 1 ? FindCommasByByte
                                          : FindCommasByMemchr;
  const std::vector<std::string_view>& Rows = LedRows().Rows;
  std::size_t Commas[kLedFields + 1];
  for (auto _ : State) {
    std::size_t Sum = 0;
    for (const std::string_view Row : Rows) {
      Sum += Find(Row, 1, kLedFields + 1, Commas);
      Sum += Commas[kLedFields];
    }
    benchmark::DoNotOptimize(Sum);
  }
}
BENCHMARK(BM_FindCommas)->ArgName("plain")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The LED fields of every row, found once.
struct TLedField {
  std::string_view Text;
  const char* RowBegin;
  const char* RowEnd;
};

const std::vector<TLedField>& LedFields() {
  static const std::vector<TLedField> Instance = [] {
    std::vector<TLedField> Fields;
    std::vector<std::string_view> Cut;
    for (const std::string_view Row : LedRows().Rows) {
      CutFields(Row, Cut);
      for (std::size_t Field = 2; Field < 2 + kLedFields; ++Field)
        Fields.push_back({Cut[Field], Row.data(), Row.data() + Row.size()});
    }
    return Fields;
  }();
  return Instance;
}

void BM_ReadPlainNumbers(benchmark::State& State) {
  const std::vector<TLedField>& Fields = LedFields();
  const TPlainNumberReader Reader("");
  for (auto _ : State) {
    double Sum = 0;
    for (const TLedField& Field : Fields) {
      double Value = 0;
      if (State.range(0) == 0) {
        Reader.Read(Field.Text, Field.RowBegin, Field.RowEnd, Value);
      } else if (State.range(0) == 1) {
        if (!TPlainNumberReader::ReadPlainByDigit(Field.Text, Value))
          Value = DecimalParse(Field.Text, "").value_or(0);
      } else {
        Value = DecimalParse(Field.Text, "").value_or(0);
      }
      Sum += Value;
    }
    benchmark::DoNotOptimize(Sum);
  }
}
BENCHMARK(BM_ReadPlainNumbers)->ArgName("plain")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The column reader's loop on the plain forms: every comma found byte by byte, every number read
// digit by digit.
std::vector<TArrayOfDouble> PlainLedColumns(const std::vector<std::string_view>& Rows) {
  std::vector<TArrayOfDouble> Columns(3, TArrayOfDouble(Rows.size()));
  std::size_t Commas[kLedFields + 1];
  for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
    const std::string_view Text = Rows[Row];
    const std::size_t Found = FindCommasByByte(Text, 1, kLedFields + 1, Commas);
    for (std::size_t K = 0; K < 3 && 2 * K + 2 <= Found; ++K) {
      const std::size_t End = Found > 2 * K + 2 ? Commas[2 * K + 2] : Text.size();
      double Signal = 0;
      double Background = 0;
      TPlainNumberReader::ReadPlainByDigit(
          Text.substr(Commas[2 * K] + 1, Commas[2 * K + 1] - Commas[2 * K] - 1), Signal);
      TPlainNumberReader::ReadPlainByDigit(
          Text.substr(Commas[2 * K + 1] + 1, End - Commas[2 * K + 1] - 1), Background);
      Columns[K][Row] = Signal - Background;
    }
  }
  return Columns;
}

void BM_LedColumns(benchmark::State& BenchState) {
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.FrameNoLine = kHeaderLines - 1;
  const std::vector<std::string_view>& Rows = LedRows().Rows;
  for (auto _ : BenchState) {
    if (BenchState.range(0) == 0) {
      benchmark::DoNotOptimize(LedColumns(State, Rows, 3).back().Values.data());
    } else {
      benchmark::DoNotOptimize(PlainLedColumns(Rows).back().data());
    }
  }
}
BENCHMARK(BM_LedColumns)->ArgName("plain")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace nocturo::bench
