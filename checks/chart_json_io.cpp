#include "checks/chart_json_io.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "common/nocturo_error.h"
#include "common/number_conversion.h"

namespace nocturo::chart_json {
namespace {

// The document is written by hand around its series: a series of a million numbers is written
// once, straight into the text, rather than built as a JSON text and then escaped into the
// document (which holds no character to escape).

void AppendNumber(std::string& Text, double Value) {
  if (std::isnan(Value)) {
    Text += "NaN";
  } else if (std::isinf(Value)) {
    Text += Value > 0 ? "Inf" : "-Inf";
  } else {
    char Buffer[32];
    const auto Result = WriteShortest(Buffer, Buffer + sizeof Buffer, Value);
    Text.append(Buffer, Result.ptr);
  }
}

// A long series is written as the bytes of its doubles (IEEE 754, least significant byte first)
// in base 64, behind this mark: exact, and read and written at the speed of memory, where a number
// in text takes many times as long either way. Short series stay in text, to be read.
constexpr std::string_view kBinaryMark = "base64:";
constexpr std::size_t kBinaryFrom = 64;
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The bytes of Values, least significant first.
std::string BytesOf(const std::vector<double>& Values) {
  std::string Bytes(Values.size() * 8, '\0');
  if constexpr (std::endian::native == std::endian::little) {
    if (!Values.empty()) std::memcpy(Bytes.data(), Values.data(), Bytes.size());
  } else {
    for (std::size_t I = 0; I < Values.size(); ++I) {
      const auto Bits = std::bit_cast<std::uint64_t>(Values[I]);
      for (std::size_t Byte = 0; Byte < 8; ++Byte)
        Bytes[I * 8 + Byte] = static_cast<char>(Bits >> (8 * Byte));
    }
  }
  return Bytes;
}

void AppendBase64(std::string& Text, const std::vector<double>& Values) {
  const std::string Bytes = BytesOf(Values);
  const auto* In = reinterpret_cast<const unsigned char*>(Bytes.data());
  const std::size_t Whole = Bytes.size() / 3 * 3;
  const std::size_t Start = Text.size();
  Text.resize(Start + (Bytes.size() + 2) / 3 * 4);
  char* Out = Text.data() + Start;
  for (std::size_t I = 0; I < Whole; I += 3, Out += 4) {
    const std::uint32_t Group = std::uint32_t{In[I]} << 16 | In[I + 1] << 8 | In[I + 2];
    Out[0] = kBase64[Group >> 18];
    Out[1] = kBase64[(Group >> 12) & 63];
    Out[2] = kBase64[(Group >> 6) & 63];
    Out[3] = kBase64[Group & 63];
  }
  if (Whole < Bytes.size()) {
    const bool Two = Whole + 1 < Bytes.size();
    const std::uint32_t Group = std::uint32_t{In[Whole]} << 16 | (Two ? In[Whole + 1] << 8 : 0);
    Out[0] = kBase64[Group >> 18];
    Out[1] = kBase64[(Group >> 12) & 63];
    Out[2] = Two ? kBase64[(Group >> 6) & 63] : '=';
    Out[3] = '=';
  }
}

// The bytes of Text, base 64 whose last Padding characters are '=', into Out, which has room for
// three bytes a group of four characters; false when a character is none of its digits. Each
// digit's table holds its six bits in place, and 2^31 for a character that is none.
bool DecodeBase64(std::string_view Text, std::size_t Padding, unsigned char* Out) {
  using TTable = std::array<std::uint32_t, 256>;
  static const std::array<TTable, 4> Tables = [] {
    std::array<TTable, 4> Made;
    for (std::size_t Place = 0; Place < 4; ++Place) {
      Made[Place].fill(0x80000000U);
      for (std::uint32_t Digit = 0; Digit < 64; ++Digit)
        Made[Place][static_cast<unsigned char>(kBase64[Digit])] = Digit << (18 - 6 * Place);
    }
    return Made;
  }();
  const auto* In = reinterpret_cast<const unsigned char*>(Text.data());
  const std::size_t Groups = Text.size() / 4;
  std::uint32_t Invalid = 0;
  // The last group, with its padding taken as zeros.
  std::string Last(Text.substr(Text.size() - std::min<std::size_t>(4, Text.size())));
  for (std::size_t Pad = 0; Pad < Padding; ++Pad) Last[3 - Pad] = 'A';
  for (std::size_t Group = 0; Group < Groups; ++Group, In += 4, Out += 3) {
    const auto* Digits =
        Group + 1 < Groups ? In : reinterpret_cast<const unsigned char*>(Last.data());
    const std::uint32_t Bits =
        Tables[0][Digits[0]] | Tables[1][Digits[1]] | Tables[2][Digits[2]] | Tables[3][Digits[3]];
    Invalid |= Bits;
    Out[0] = static_cast<unsigned char>(Bits >> 16);
    Out[1] = static_cast<unsigned char>(Bits >> 8);
    Out[2] = static_cast<unsigned char>(Bits);
  }
  return (Invalid & 0x80000000U) == 0;
}

// Frame numbers with a few gaps (rows set aside, unreadable times) are runs of evenly spaced
// numbers: "runs:" then First, Step and Count of each run, every value being First + I × Step
// as for an evenly spaced series. Written only when a run holds 16 points on average.
constexpr std::string_view kRunsMark = "runs:";
constexpr std::size_t kPointsPerRun = 16;

bool AppendRuns(std::string& Text, const std::vector<double>& Values) {
  std::string Runs(kRunsMark);
  std::size_t Count = 0;
  for (std::size_t I = 0; I < Values.size();) {
    const double First = Values[I];
    if (!std::isfinite(First) || ++Count > Values.size() / kPointsPerRun) return false;
    const double Step = I + 1 < Values.size() ? Values[I + 1] - First : 0;
    std::size_t End = I + 1;
    if (std::isfinite(Step)) {
      for (; End < Values.size(); ++End) {
        const double Expected = First + static_cast<double>(End - I) * Step;
        if (Values[End] != Expected || std::signbit(Values[End]) != std::signbit(Expected)) break;
      }
    }
    const double Written = End - I > 1 ? Step : 0;
    // -0 + 0 is +0: a run cannot start at -0.
    if (std::signbit(First + 0.0 * Written) != std::signbit(First)) return false;
    if (Count > 1) Runs += ' ';
    AppendNumber(Runs, First);
    Runs += ' ';
    AppendNumber(Runs, Written);
    Runs += ' ';
    Runs += std::to_string(End - I);
    I = End;
  }
  Text += Runs;
  return true;
}

// Frame numbers are nearly always First, First + Step, ...: then three numbers say it all. The
// test uses the very expression the reader evaluates, so the values come back bit for bit.
bool EvenlySpaced(const std::vector<double>& Values, double& First, double& Step) {
  if (Values.size() < 2) return false;
  First = Values[0];
  Step = Values[1] - Values[0];
  if (!std::isfinite(First) || !std::isfinite(Step)) return false;
  for (std::size_t I = 0; I < Values.size(); ++I) {
    const double Expected = First + static_cast<double>(I) * Step;
    if (Values[I] != Expected || std::signbit(Values[I]) != std::signbit(Expected)) return false;
  }
  return true;
}

// ---- Reading ----

// A request is a few hundred JSON values at most five deep, its long series being texts. Beyond
// these, a document of millions of tiny values (which the parser holds at many times their
// size) is refused while it is being read.
constexpr std::size_t kMaxJsonValues = 10000;
constexpr int kMaxJsonDepth = 16;

// Long plain texts (the series) are lifted out of a request before it is parsed: the parser reads
// a text a byte at a time into a string it grows, which took most of the time a request of a
// million points takes. The document parsed keeps the values, their nesting and order, each
// lifted text left empty; the parse puts each back as it meets it.
constexpr std::size_t kLiftFrom = 256;

struct TLiftedTexts {
  std::string Document;  // empty when nothing was lifted
  // Each lifted text with its place among the document's text values, counted from 0.
  std::vector<std::pair<std::size_t, std::string_view>> Texts;
};

// The position of the quote that closes the text opened at Open, or npos; Plain tells whether the
// text holds no escape.
std::size_t TextEnd(std::string_view Json, std::size_t Open, bool& Plain) {
  Plain = true;
  for (std::size_t From = Open + 1;;) {
    const std::size_t Quote = Json.find('"', From);
    if (Quote == std::string_view::npos) return Quote;
    const std::size_t Escape = Json.substr(From, Quote - From).find('\\');
    if (Escape == std::string_view::npos) return Quote;
    Plain = false;
    From += Escape + 2;
  }
}

// Only what the parser takes as it stands is lifted: printable ASCII. Eight bytes at a time: a
// byte below 0x20, at 0x7F or above 0x7F sets the high bit of its lane.
bool Printable(std::string_view Text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::uint64_t Outside = 0;
  std::size_t At = 0;
  for (; At + 8 <= Text.size(); At += 8) {
    std::uint64_t Word;
    std::memcpy(&Word, Text.data() + At, 8);
    const std::uint64_t Low = (Word - 0x20 * kOnes) & ~Word;
    const std::uint64_t Delete = Word ^ (0x7F * kOnes);
    Outside |= (Low | ((Delete - kOnes) & ~Delete) | Word) & kHigh;
  }
  for (; At < Text.size(); ++At) {
    const auto Byte = static_cast<unsigned char>(Text[At]);
    Outside |= static_cast<std::uint64_t>(Byte < 0x20 || Byte > 0x7E);
  }
  return Outside == 0;
}

TLiftedTexts LiftLongTexts(std::string_view Json) {
  TLiftedTexts Lifted;
  std::size_t Copied = 0;
  std::size_t TextValues = 0;
  for (std::size_t At = Json.find('"'); At != std::string_view::npos; At = Json.find('"', At)) {
    bool Plain = true;
    const std::size_t End = TextEnd(Json, At, Plain);
    if (End == std::string_view::npos) break;
    const std::size_t Next = Json.find_first_not_of(" \t\n\r", End + 1);
    if (Next == std::string_view::npos || Json[Next] != ':') {  // a value, not a member's name
      const std::string_view Text = Json.substr(At + 1, End - At - 1);
      if (Plain && Text.size() >= kLiftFrom && Printable(Text)) {
        Lifted.Document.append(Json.substr(Copied, At + 1 - Copied));
        Copied = End;
        Lifted.Texts.emplace_back(TextValues, Text);
      }
      ++TextValues;
    }
    At = End + 1;
  }
  if (!Lifted.Texts.empty()) Lifted.Document.append(Json.substr(Copied));
  return Lifted;
}

json ParseLifted(std::string_view Json, const TLiftedTexts& Lifted) {
  std::size_t Values = 0;
  std::size_t TextValues = 0;
  std::size_t NextLifted = 0;
  const json::parser_callback_t Bound = [&](int Depth, json::parse_event_t Event, json& Parsed) {
    if (Depth > kMaxJsonDepth)
      Refuse("it is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    const bool Closing =
        Event == json::parse_event_t::object_end || Event == json::parse_event_t::array_end;
    if (!Closing && ++Values > kMaxJsonValues)
      Refuse("it holds more than " + std::to_string(kMaxJsonValues) + " JSON values");
    if (Event == json::parse_event_t::value && Parsed.is_string()) {
      if (NextLifted < Lifted.Texts.size() && Lifted.Texts[NextLifted].first == TextValues)
        Parsed = std::string(Lifted.Texts[NextLifted++].second);
      ++TextValues;
    }
    return true;
  };
  return json::parse(Lifted.Texts.empty() ? Json : std::string_view(Lifted.Document), Bound);
}

// One number of a packed series; from_chars also takes "NaN", "Inf" and "-Inf" as written.
const char* ReadPackedNumber(const char* At, const char* End, double& Value, const char* Name) {
  const auto Result = ReadDouble(At, End, Value);
  if (Result.ec != std::errc() || (Result.ptr != End && *Result.ptr != ' ')) {
    Refuse(Quoted(Name) + " holds something that is not a number");
  }
  if (std::isnan(Value)) Value = kNaN;
  return Result.ptr;
}

}  // namespace

std::string JsonText(const json& Value) {
  // A title taken from a file name need not be UTF-8: replace what is not, rather than fail.
  return Value.dump(-1, ' ', false, json::error_handler_t::replace);
}

json ScalarToJson(double Value) {
  if (std::isnan(Value)) return "NaN";
  if (std::isinf(Value)) return Value > 0 ? "Inf" : "-Inf";
  return Value;
}

std::string Quoted(const char* Name) {
  return std::string("\"") + Name + '"';
}

std::string SizeText(std::size_t Bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return Bytes % kMiB == 0 ? std::to_string(Bytes / kMiB) + " MiB"
                           : std::to_string(Bytes) + " bytes";
}

json ParseBounded(std::string_view Json) {
  const TLiftedTexts Lifted = LiftLongTexts(Json);
  try {
    return ParseLifted(Json, Lifted);
  } catch (const json::exception& Error) {
    std::string Message = Error.what();
    // The message names places in the request as it was given.
    if (!Lifted.Texts.empty()) try {
        ParseLifted(Json, {});
      } catch (const json::exception& Original) {
        Message = Original.what();
      }
    throw TNocturoError("The chart request is not valid JSON: " + Message);
  }
}

const json& Member(const json& Object, const char* Name) {
  const auto Found = Object.find(Name);
  if (Found == Object.end()) Refuse(Quoted(Name) + " is missing");
  return *Found;
}

const std::string& TextOf(const json& Object, const char* Name, std::size_t MaxBytes) {
  const json& Value = Member(Object, Name);
  if (!Value.is_string()) Refuse(Quoted(Name) + " is not a text");
  const auto& Text = Value.get_ref<const std::string&>();
  if (Text.size() > MaxBytes)
    Refuse(Quoted(Name) + " is longer than " + std::to_string(MaxBytes) + " bytes");
  return Text;
}

double ScalarOf(const json& Object, const char* Name) {
  const json& Value = Member(Object, Name);
  if (Value.is_number()) return Value.get<double>();
  if (Value.is_string()) {
    const std::string& Text = Value.get_ref<const std::string&>();
    if (Text == "NaN") return kNaN;
    if (Text == "Inf") return std::numeric_limits<double>::infinity();
    if (Text == "-Inf") return -std::numeric_limits<double>::infinity();
  }
  Refuse(Quoted(Name) + " is not a number");
}

void RequireSameLength(std::size_t A, std::size_t B, const char* NameA, const char* NameB) {
  if (A != B) Refuse(Quoted(NameA) + " and " + Quoted(NameB) + " differ in length");
}

[[noreturn]] void Refuse(const std::string& What) {
  throw TNocturoError("The chart request is not valid: " + What + ".");
}

void TObjectText::Series(const char* Name, const std::vector<double>& Values) {
  double First = 0;
  double Step = 0;
  if (EvenlySpaced(Values, First, Step))
    return Value(Name, json{{"First", First}, {"Step", Step}, {"Count", Values.size()}});
  Key(Name);
  Text += '"';
  if (Values.size() >= kBinaryFrom) {
    if (!AppendRuns(Text, Values)) {
      Text += kBinaryMark;
      AppendBase64(Text, Values);
    }
  } else {
    for (std::size_t I = 0; I < Values.size(); ++I) {
      if (I > 0) Text += ' ';
      AppendNumber(Text, Values[I]);
    }
  }
  Text += '"';
}

void TSeriesReader::RefuseLength(const char* Name) const {
  Refuse(Quoted(Name) + " holds more than " + std::to_string(Limits.SeriesPoints) + " points");
}

std::vector<double> TSeriesReader::Expanded(const json& Packed, const char* Name) const {
  const double First = ScalarOf(Packed, "First");
  const double Step = ScalarOf(Packed, "Step");
  const json& Count = Member(Packed, "Count");
  if (!Count.is_number_unsigned()) Refuse(Quoted(Name) + " has a bad count");
  if (Count.get<std::uint64_t>() > Limits.SeriesPoints) RefuseLength(Name);
  std::vector<double> Series(static_cast<std::size_t>(Count.get<std::uint64_t>()));
  for (std::size_t I = 0; I < Series.size(); ++I) {
    const double Value = First + static_cast<double>(I) * Step;
    Series[I] = std::isnan(Value) ? kNaN : Value;
  }
  return Series;
}

std::vector<double> TSeriesReader::Unpacked(const std::string& Text, const char* Name) const {
  std::vector<double> Series;
  if (Text.starts_with(kBinaryMark)) return Decoded(Text, Name);
  if (Text.starts_with(kRunsMark)) return FromRuns(Text, Name);
  if (Text.empty()) return Series;
  Series.reserve(std::min(Text.size() / 8, Limits.SeriesPoints));
  const char* At = Text.data();
  const char* const End = At + Text.size();
  for (;;) {
    if (Series.size() == Limits.SeriesPoints) RefuseLength(Name);
    double Number = 0;
    At = ReadPackedNumber(At, End, Number, Name);
    Series.push_back(Number);
    if (At == End) return Series;
    ++At;  // the blank between two numbers
  }
}

std::vector<double> TSeriesReader::FromRuns(std::string_view Text, const char* Name) const {
  Text.remove_prefix(kRunsMark.size());
  struct TRun {
    double First, Step;
    std::uint64_t Count;
  };
  std::vector<TRun> Runs;
  std::uint64_t Total = 0;
  const char* At = Text.data();
  const char* const End = At + Text.size();
  while (At < End) {
    TRun Run{};
    At = ReadPackedNumber(At, End, Run.First, Name);
    if (At == End) Refuse(Quoted(Name) + " has a run cut short");
    At = ReadPackedNumber(At + 1, End, Run.Step, Name);
    const auto Read = At == End ? std::from_chars_result{At, std::errc::invalid_argument}
                                : std::from_chars(At + 1, End, Run.Count);
    if (Read.ec != std::errc() || (Read.ptr != End && *Read.ptr != ' '))
      Refuse(Quoted(Name) + " has a run without a count");
    Total += Run.Count;
    if (Run.Count > Limits.SeriesPoints || Total > Limits.SeriesPoints) RefuseLength(Name);
    Runs.push_back(Run);
    At = Read.ptr == End ? End : Read.ptr + 1;
  }
  std::vector<double> Series;
  Series.reserve(static_cast<std::size_t>(Total));
  for (const TRun& Run : Runs) {
    for (std::uint64_t I = 0; I < Run.Count; ++I) {
      const double Value = Run.First + static_cast<double>(I) * Run.Step;
      Series.push_back(std::isnan(Value) ? kNaN : Value);
    }
  }
  return Series;
}

std::vector<double> TSeriesReader::Decoded(std::string_view Text, const char* Name) const {
  Text.remove_prefix(kBinaryMark.size());
  const auto Bad = [Name] { Refuse(Quoted(Name) + " holds something that is not base 64"); };
  if (Text.size() % 4 != 0) Bad();
  std::size_t Padding = 0;
  while (Padding < 2 && Padding < Text.size() && Text[Text.size() - 1 - Padding] == '=') ++Padding;
  const std::size_t Length = Text.size() / 4 * 3 - Padding;
  if (Length % 8 != 0) Refuse(Quoted(Name) + " does not hold whole numbers");
  if (Length / 8 > Limits.SeriesPoints) RefuseLength(Name);
  // Decoded straight into the doubles' memory, then each put in the machine's order.
  std::vector<double> Series(Length / 8 + 1);  // room for the last group's padding bytes
  if (!DecodeBase64(Text, Padding, reinterpret_cast<unsigned char*>(Series.data()))) Bad();
  Series.resize(Length / 8);
  for (double& Number : Series) {
    if constexpr (std::endian::native != std::endian::little)
      Number = std::bit_cast<double>(__builtin_bswap64(std::bit_cast<std::uint64_t>(Number)));
    if (std::isnan(Number)) Number = kNaN;
  }
  return Series;
}

}  // namespace nocturo::chart_json
