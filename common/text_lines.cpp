#include "common/text_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "common/nocturo_error.h"
#include "common/system_files.h"

namespace nocturo {

namespace {

[[noreturn]] void RefuseTooLarge(const std::string& Path, std::uint64_t Bytes) {
  throw TNocturoError(TTextLines::TooLargeText(Path, Bytes));
}

// Whether anything but line breaks lies in [From, To) or in the rest of the file after it.
bool TextFollows(TReadableFile& File, const char* From, const char* To) {
  const auto AnyText = [](const char* Begin, const char* End) {
    return std::any_of(Begin, End, [](char C) { return C != '\n' && C != '\r'; });
  };
  if (AnyText(From, To)) return true;
  std::vector<char> Chunk(64 * 1024);
  for (;;) {
    const std::size_t Got = File.ReadUpTo(Chunk.data(), Chunk.size());
    if (AnyText(Chunk.data(), Chunk.data() + Got)) return true;
    if (Got < Chunk.size()) return false;
  }
}

// The run of empty lines from Begin: none when it ends the whole text, otherwise a view each.
// Where the lines go on, or nothing when they stop: at the end, or past MaxEmptyLines (the count
// tells the caller).
const char* TakeEmptyRun(std::vector<std::string_view>& Lines, std::size_t& EmptyLines,
                         const char* Begin, const char* End, bool WholeText,
                         std::size_t MaxEmptyLines) {
  const char* RunEnd = Begin;
  std::size_t Run = 0;
  while (RunEnd < End && (*RunEnd == '\n' || *RunEnd == '\r')) {
    RunEnd += *RunEnd == '\r' && RunEnd + 1 < End && RunEnd[1] == '\n' ? 2 : 1;
    ++Run;
  }
  if (RunEnd == End && WholeText) return nullptr;
  EmptyLines += Run;
  if (EmptyLines > MaxEmptyLines) return nullptr;
  while (Begin < RunEnd) {
    Lines.emplace_back(Begin, 0);
    Begin += *Begin == '\r' && Begin + 1 < End && Begin[1] == '\n' ? 2 : 1;
  }
  return Begin;
}

}  // namespace

std::string TTextLines::TooLargeText(const std::string& Path, std::uint64_t Bytes) {
  return "Cannot read the file \"" + Path + "\": its " + std::to_string(Bytes) +
         " bytes are far more than any light curve holds (at most " +
         std::to_string(kMaxFileBytes >> 20) + " MiB are read).";
}

TTextLines TTextLines::ReadFile(const std::string& Path) {
  TReadableFile File(Path);

  TTextLines Result;
  if (File.Size() > kMaxFileBytes) RefuseTooLarge(Path, File.Size());
  try {
    // One byte more than the file, so that the read that finds its end needs no larger buffer.
    std::size_t Capacity = File.Size() > 0 ? static_cast<std::size_t>(File.Size()) + 1 : 4096;
    Result.Buffer = std::make_unique_for_overwrite<char[]>(Capacity);
    for (;;) {
      Result.Size += File.ReadUpTo(Result.Buffer.get() + Result.Size, Capacity - Result.Size);
      if (Result.Size < Capacity) break;
      // The file grew since it was measured.
      if (Result.Size > kMaxFileBytes) RefuseTooLarge(Path, Result.Size);
      auto Larger = std::make_unique_for_overwrite<char[]>(Capacity * 2);
      std::memcpy(Larger.get(), Result.Buffer.get(), Result.Size);
      Result.Buffer = std::move(Larger);
      Capacity *= 2;
    }
    Result.CutLines(/*WholeText=*/true, kMaxEmptyLines);
    if (Result.EmptyLines > kMaxEmptyLines)
      throw TNocturoError("Cannot read the file \"" + Path + "\": it holds more than " +
                          std::to_string(kMaxEmptyLines) +
                          " empty lines amid its rows, which no light curve has.");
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
  Result.CutLines(/*WholeText=*/Got <= Bytes);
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
  // Lines follow only where some text does: empty lines up to the end of the file are none.
  Result.LinesFollow = TextFollows(File, Result.Buffer.get() + Consumed, Result.Buffer.get() + Got);
  if (!Result.LinesFollow) Result.DropTrailingEmptyLines();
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

void TTextLines::CutLines(bool WholeText, std::size_t MaxEmptyLines) {
  const char* Begin = Buffer.get();
  const char* const End = Begin + Size;
  if (Size >= 3 && std::memcmp(Begin, "\xEF\xBB\xBF", 3) == 0) Begin += 3;

  // Most Tangra exports run to tens of thousands of lines of under a hundred bytes.
  Lines.clear();
  Lines.reserve(Size / 48 + 1);
  EmptyLines = 0;
  while (Begin < End) {
    const auto Remaining = static_cast<std::size_t>(End - Begin);
    const char* Lf = static_cast<const char*>(std::memchr(Begin, '\n', Remaining));
    const char* Stop = Lf ? Lf : End;
    const char* Cr =
        static_cast<const char*>(std::memchr(Begin, '\r', static_cast<std::size_t>(Stop - Begin)));
    if (Cr) {
      if (Cr == Begin) {  // empty lines are rare: their test stays off the common path
        Begin = TakeEmptyRun(Lines, EmptyLines, Begin, End, WholeText, MaxEmptyLines);
        if (!Begin) return;
        continue;
      }
      // A CR ends the line; it takes a following LF with it.
      Lines.emplace_back(Begin, static_cast<std::size_t>(Cr - Begin));
      Begin = Cr + 1;
      if (Begin < End && *Begin == '\n') ++Begin;
    } else {
      if (Stop == Begin) {
        Begin = TakeEmptyRun(Lines, EmptyLines, Begin, End, WholeText, MaxEmptyLines);
        if (!Begin) return;
        continue;
      }
      Lines.emplace_back(Begin, static_cast<std::size_t>(Stop - Begin));
      Begin = Lf ? Lf + 1 : End;
    }
  }
}

void TTextLines::DropTrailingEmptyLines() {
  while (!Lines.empty() && Lines.back().empty()) {
    Lines.pop_back();
    --EmptyLines;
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
