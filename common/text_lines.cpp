#include "common/text_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "common/nocturo_error.h"
#include "common/system_files.h"

namespace nocturo {

TTextLines TTextLines::ReadFile(const std::string& Path) {
  TReadableFile File(Path);

  TTextLines Result;
  try {
    // One byte more than the file, so that the read that finds its end needs no larger buffer.
    std::size_t Capacity = File.Size() > 0 ? static_cast<std::size_t>(File.Size()) + 1 : 4096;
    Result.Buffer = std::make_unique_for_overwrite<char[]>(Capacity);
    for (;;) {
      Result.Size += File.ReadUpTo(Result.Buffer.get() + Result.Size, Capacity - Result.Size);
      if (Result.Size < Capacity) break;
      // The file grew since it was measured.
      auto Larger = std::make_unique_for_overwrite<char[]>(Capacity * 2);
      std::memcpy(Larger.get(), Result.Buffer.get(), Result.Size);
      Result.Buffer = std::move(Larger);
      Capacity *= 2;
    }
    Result.CutLines();
  } catch (const std::bad_alloc&) {
    const auto Bytes = std::max<std::uint64_t>(File.Size(), Result.Size);
    Result = TTextLines();  // room for the message
    throw TNocturoError("Cannot read the file \"" + Path + "\": its " + std::to_string(Bytes) +
                        " bytes are more than this computer can hold.");
  }
  return Result;
}

TTextLines TTextLines::ReadPrefix(const std::string& Path, std::size_t Bytes) {
  TReadableFile File(Path);

  // Two bytes past the limit tell what follows a line break the limit ends on: the LF of a CR LF
  // and whether anything comes after it.
  Bytes = std::min(Bytes, std::numeric_limits<std::size_t>::max() - 2);
  TTextLines Result;
  Result.Buffer = std::make_unique_for_overwrite<char[]>(Bytes + 2);
  const std::size_t Got = File.ReadUpTo(Result.Buffer.get(), Bytes + 2);
  Result.Size = std::min(Got, Bytes);
  Result.CutLines();
  if (Got <= Bytes) return Result;  // the whole file

  const char* const End = Result.Buffer.get() + Bytes;
  if (!Result.Lines.empty() && Result.Lines.back().data() + Result.Lines.back().size() == End) {
    Result.Lines.pop_back();  // no line break before the limit: the line goes on past it
    Result.LinesFollow = true;
    return Result;
  }
  // Every byte up to the limit belongs to the lines kept; a CR at the limit takes a following LF.
  std::size_t Consumed = Bytes;
  if (Bytes > 0 && End[-1] == '\r' && *End == '\n') ++Consumed;
  Result.LinesFollow = Got > Consumed;
  return Result;
}

TTextLines TTextLines::FromText(std::string_view Text) {
  TTextLines Result;
  Result.Buffer = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(Text.size(), 1));
  std::memcpy(Result.Buffer.get(), Text.data(), Text.size());
  Result.Size = Text.size();
  Result.CutLines();
  return Result;
}

void TTextLines::CutLines() {
  const char* Begin = Buffer.get();
  const char* const End = Begin + Size;
  if (Size >= 3 && std::memcmp(Begin, "\xEF\xBB\xBF", 3) == 0) Begin += 3;

  // Most Tangra exports run to tens of thousands of lines of under a hundred bytes.
  Lines.clear();
  Lines.reserve(Size / 48 + 1);
  while (Begin < End) {
    const auto Remaining = static_cast<std::size_t>(End - Begin);
    const char* Lf = static_cast<const char*>(std::memchr(Begin, '\n', Remaining));
    const char* Stop = Lf ? Lf : End;
    const char* Cr =
        static_cast<const char*>(std::memchr(Begin, '\r', static_cast<std::size_t>(Stop - Begin)));
    if (Cr) {
      // A CR ends the line; it takes a following LF with it.
      Lines.emplace_back(Begin, static_cast<std::size_t>(Cr - Begin));
      Begin = Cr + 1;
      if (Begin < End && *Begin == '\n') ++Begin;
    } else {
      Lines.emplace_back(Begin, static_cast<std::size_t>(Stop - Begin));
      Begin = Lf ? Lf + 1 : End;
    }
  }
}

void CutFields(std::string_view Line, std::vector<std::string_view>& Fields) {
  Fields.clear();
  const char* Begin = Line.data();
  const char* const End = Begin + Line.size();
  for (;;) {
    const char* Comma =
        static_cast<const char*>(std::memchr(Begin, ',', static_cast<std::size_t>(End - Begin)));
    if (!Comma) {
      Fields.emplace_back(Begin, static_cast<std::size_t>(End - Begin));
      return;
    }
    Fields.emplace_back(Begin, static_cast<std::size_t>(Comma - Begin));
    Begin = Comma + 1;
  }
}

std::vector<std::string_view> CutFields(std::string_view Line) {
  std::vector<std::string_view> Fields;
  CutFields(Line, Fields);
  return Fields;
}

std::string_view FieldAt(std::string_view Line, std::size_t Index) {
  std::size_t Start = 0;
  for (std::size_t Field = 0; Field < Index; ++Field) {
    const std::size_t Comma = Line.find(',', Start);
    if (Comma == std::string_view::npos) return {};
    Start = Comma + 1;
  }
  const std::size_t Comma = Line.find(',', Start);
  return Line.substr(Start,
                     Comma == std::string_view::npos ? std::string_view::npos : Comma - Start);
}

std::size_t CountFields(std::string_view Line) {
  return static_cast<std::size_t>(std::count(Line.begin(), Line.end(), ',')) + 1;
}

std::size_t FindCommasByByte(std::string_view Line, std::size_t From, std::size_t Count,
                             std::size_t* Commas) {
  std::size_t Seen = 0;
  std::size_t Found = 0;
  for (std::size_t At = 0; At < Line.size() && Found < Count; ++At)
    if (Line[At] == ',' && Seen++ >= From) Commas[Found++] = At;
  return Found;
}

}  // namespace nocturo
