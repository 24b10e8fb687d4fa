#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace nocturo {

// The results-file text of one data row with an interval, composed in a buffer on the stack and
// added to the row texts in one append: the walk writes one per row. Its numbers are written
// from whole numbers (see the readers below), its fixed parts by plain stores, and its texts
// (frame, time, label) by fixed-size copies that overlap as their size asks. BM_CtsRowTexts in
// bench/row_text_bench.cpp keeps those copies: they beat std::copy into the same buffer, and
// both beat plain std::string appends.
class TCtsRowText {
 public:
  // Room for the frame and the time texts; the numbers, the label and CR LF take at most 64.
  static constexpr std::size_t kTextRoom = 192;

  // Every readable time lies within 21 microseconds of a whole millisecond (the Julian date
  // rounds it to 2^-31 of a day), so the shortest decimal form of its seconds, rounded to four
  // decimals as FixedNumber rounds it, is that whole millisecond. Its milliseconds, when Seconds
  // is that close to one; false when it must go to FixedNumber.
  static bool WholeMilliseconds(double Seconds, long long& Milliseconds) {
    if (!(Seconds >= 0 && Seconds < 1e9)) return false;
    const double Value = Seconds * 1000;
    Milliseconds = static_cast<long long>(Value + 0.5);
    return std::fabs(Value - static_cast<double>(Milliseconds)) < 0.03;
  }

  // Intervals between readable times lie within 0.041 ms of a whole number, and so do the
  // deviations from a whole exposure: with one decimal, FixedNumber writes that whole number and
  // ".0". Its size, when Value is that close to one; false when it must go to FixedNumber.
  static bool WholeTenths(double Value, long long& Magnitude) {
    if (!(std::fabs(Value) < 1e15)) return false;
    const auto Whole = static_cast<long long>(Value + (Value < 0 ? -0.5 : 0.5));
    Magnitude = Whole < 0 ? -Whole : Whole;
    return std::fabs(Value - static_cast<double>(Whole)) < 0.045;
  }

  // Part, of at most kTextRoom characters for all the parts of a row together.
  TCtsRowText& Text(std::string_view Part) {
    const std::size_t Size = Part.size();
    const char* const In = Part.data();
    // Sizes from 4 to 16 are two copies of 4 or 8 bytes that overlap inside the part, which the
    // compiler writes inline: no call, and no loop over the bytes.
    if (Size >= 8 && Size <= 16) {
      std::memcpy(Out, In, 8);
      std::memcpy(Out + Size - 8, In + Size - 8, 8);
    } else if (Size >= 4 && Size < 8) {
      std::memcpy(Out, In, 4);
      std::memcpy(Out + Size - 4, In + Size - 4, 4);
    } else if (Size < 4) {
      for (std::size_t I = 0; I < Size; ++I) Out[I] = In[I];
    } else {
      std::memcpy(Out, In, Size);
    }
    Out += Size;
    return *this;
  }
  TCtsRowText& Char(char C) {
    *Out++ = C;
    return *this;
  }
  // Milliseconds (from WholeMilliseconds) as seconds with four decimals, "72000.0450".
  TCtsRowText& Seconds(long long Milliseconds) {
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
  // Magnitude (from WholeTenths) with one decimal, after a '-' when Value has its sign bit:
  // FixedNumber writes "-0.0" for a small negative value.
  TCtsRowText& Tenths(double Value, long long Magnitude) {
    if (std::signbit(Value)) *Out++ = '-';
    // Intervals and deviations have one or two digits but for the dropped frames.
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

  // Adds the text and CR LF to Rows; returns the text, without the line break, in Rows.
  std::string_view AddTo(std::string& Rows) {
    const std::size_t Size = static_cast<std::size_t>(Out - Buffer);
    Out[0] = '\r';
    Out[1] = '\n';
    Rows.append(Buffer, Size + 2);
    return std::string_view(Rows).substr(Rows.size() - Size - 2, Size);
  }

 private:
  char Buffer[kTextRoom + 80];  // the numbers, label and line break take at most 64
  char* Out = Buffer;
};

}  // namespace nocturo
