// The timestamp check's row texts, composed three ways from the same parts (the fields and the
// numbers of the 65,515 rows of the timestamp benchmark's file), into one reused string:
//
// - /0 TCtsRowText: a buffer on the stack, its texts (frame, time, label) copied by overlapping
//   fixed-size copies (two copies of 8 or 4 bytes as the size asks, a byte loop below 4), one
//   append per row;
// - /1 the same with the texts copied by std::copy, a call to memmove each;
// - /2 plain std::string appends, the numbers written into a small buffer first.
//
// The overlapping copies stay while /0 beats /1. The three differ by a few percent: on a shared
// machine compare them with --benchmark_repetitions=20 --benchmark_enable_random_interleaving.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "bench/tangra_generator.h"
#include "checks/timestamps/row_text.h"
#include "checks/timestamps/timestamps.h"
#include "common/text_lines.h"
#include "common/time_utils.h"

namespace nocturo::bench {

namespace {

// What one row's text is made of.
struct TRowParts {
  std::string_view Frame;
  std::string_view Time;
  long long Milliseconds = 0;
  double DeltaTime = 0;
  long long Delta = 0;
  double Deviation = 0;
  long long Off = 0;
  std::string_view Label;
};

struct TRowsParts {
  TTextLines Lines;
  std::vector<TRowParts> Parts;
};

const TRowsParts& RowsParts() {
  static const TRowsParts Instance = [] {
    TRowsParts Result{TTextLines::FromText(TimestampFileText(kBenchRows)), {}};
    double Previous = -1;
    std::size_t Commas[2];
    for (std::size_t I = kHeaderLines; I < Result.Lines.size(); ++I) {
      const std::string_view Row = Result.Lines[I];
      FindCommas(Row, 0, 2, Commas);
      TRowParts Parts;
      Parts.Frame = Row.substr(0, Commas[0]);
      Parts.Time = Row.substr(Commas[0] + 1, Commas[1] - Commas[0] - 1);
      const double Seconds = TimeToSeconds(Parts.Time);
      if (Seconds == -1) continue;  // no interval: written the plain way
      if (Previous != -1) {
        Parts.DeltaTime = (Seconds - Previous) * 1000;
        Parts.Deviation = 40 - Parts.DeltaTime;
        const TCtsLabel Label = CtsLabelOf(40, Parts.DeltaTime);
        Parts.Label = Label == TCtsLabel::Dropped  ? "Dropped"
                      : Label == TCtsLabel::Jitter ? "Jitter"
                                                   : "";
        TCtsRowText::WholeMilliseconds(Seconds, Parts.Milliseconds);
        TCtsRowText::WholeTenths(Parts.DeltaTime, Parts.Delta);
        TCtsRowText::WholeTenths(Parts.Deviation, Parts.Off);
        Result.Parts.push_back(Parts);
      }
      Previous = Seconds;
    }
    return Result;
  }();
  return Instance;
}

// TCtsRowText with its texts copied by std::copy; all else the same.
class TPlainCopyRowText {
 public:
  TPlainCopyRowText& Text(std::string_view Part) {
    Out = std::copy(Part.begin(), Part.end(), Out);
    return *this;
  }
  TPlainCopyRowText& Char(char C) {
    *Out++ = C;
    return *this;
  }
  TPlainCopyRowText& Seconds(long long Milliseconds) {
    Out = std::to_chars(Out, Out + 20, Milliseconds / 1000).ptr;
    const auto Thousandths = static_cast<int>(Milliseconds % 1000);
    Out[0] = '.';
    Out[1] = static_cast<char>('0' + Thousandths / 100);
    Out[2] = static_cast<char>('0' + Thousandths / 10 % 10);
    Out[3] = static_cast<char>('0' + Thousandths % 10);
    Out[4] = '0';
    Out += 5;
    return *this;
  }
  TPlainCopyRowText& Tenths(double Value, long long Magnitude) {
    if (std::signbit(Value)) *Out++ = '-';
    if (Magnitude < 10) {
      *Out++ = static_cast<char>('0' + Magnitude);
    } else if (Magnitude < 100) {
      Out[0] = static_cast<char>('0' + Magnitude / 10);
      Out[1] = static_cast<char>('0' + Magnitude % 10);
      Out += 2;
    } else {
      Out = std::to_chars(Out, Out + 20, Magnitude).ptr;
    }
    Out[0] = '.';
    Out[1] = '0';
    Out += 2;
    return *this;
  }
  void AddTo(std::string& Rows) {
    Out[0] = '\r';
    Out[1] = '\n';
    Rows.append(Buffer, static_cast<std::size_t>(Out - Buffer) + 2);
  }

 private:
  char Buffer[TCtsRowText::kTextRoom + 80];
  char* Out = Buffer;
};

template <typename TText>
void Compose(TText& Text, const TRowParts& P) {
  Text.Text(P.Frame).Char(',').Text(P.Time).Char(',').Seconds(P.Milliseconds);
  Text.Char(',').Tenths(P.DeltaTime, P.Delta).Char(',').Tenths(P.Deviation, P.Off).Char(',');
  Text.Text(P.Label);
}

void AppendNumber(std::string& Rows, long long Value) {
  char Digits[24];
  Rows.append(Digits, std::to_chars(Digits, Digits + sizeof Digits, Value).ptr);
}

void AppendByString(std::string& Rows, const TRowParts& P) {
  Rows.append(P.Frame).append(1, ',').append(P.Time).append(1, ',');
  AppendNumber(Rows, P.Milliseconds / 1000);
  const auto Thousandths = static_cast<int>(P.Milliseconds % 1000);
  Rows.append(1, '.').append(1, static_cast<char>('0' + Thousandths / 100));
  Rows.append(1, static_cast<char>('0' + Thousandths / 10 % 10));
  Rows.append(1, static_cast<char>('0' + Thousandths % 10)).append("0,");
  if (std::signbit(P.DeltaTime)) Rows.append(1, '-');
  AppendNumber(Rows, P.Delta);
  Rows.append(".0,");
  if (std::signbit(P.Deviation)) Rows.append(1, '-');
  AppendNumber(Rows, P.Off);
  Rows.append(".0,").append(P.Label).append("\r\n");
}

void BM_CtsRowTexts(benchmark::State& State) {
  const std::vector<TRowParts>& Parts = RowsParts().Parts;
  std::string Rows;
  Rows.reserve(Parts.size() * 64);
  for (auto _ : State) {
    Rows.clear();
    for (const TRowParts& P : Parts) {
      if (State.range(0) == 0) {
        TCtsRowText Text;
        Compose(Text, P);
        Text.AddTo(Rows);
      } else if (State.range(0) == 1) {
        TPlainCopyRowText Text;
        Compose(Text, P);
        Text.AddTo(Rows);
      } else {
        AppendByString(Rows, P);
      }
    }
    benchmark::DoNotOptimize(Rows.data());
  }
  std::string Plain;
  for (const TRowParts& P : Parts) AppendByString(Plain, P);
  if (Rows != Plain) State.SkipWithError("the ways wrote different texts");
}
BENCHMARK(BM_CtsRowTexts)->ArgName("way")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace nocturo::bench
