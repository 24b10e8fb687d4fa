#include "common/text_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "common/nocturo_error.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

std::vector<std::string> LinesOf(std::string_view Text) {
  const TTextLines Lines = TTextLines::FromText(Text);
  return {Lines.All().begin(), Lines.All().end()};
}

TEST(TTextLines, EndsLinesAtCrLfLfOrCrWithoutAFinalEmptyLine) {
  using V = std::vector<std::string>;
  EXPECT_EQ(LinesOf(""), V{});
  EXPECT_EQ(LinesOf("\n"), V{});
  EXPECT_EQ(LinesOf("a"), V{"a"});
  EXPECT_EQ(LinesOf("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(LinesOf("a\r\n"), V{"a"});
  // Empty lines amid the text are lines; at its end they are none, like a final line break.
  EXPECT_EQ(LinesOf("a\n\nb\n\n"), (V{"a", "", "b"}));
  EXPECT_EQ(LinesOf("a\r\n\r\n\r\n"), V{"a"});
  EXPECT_EQ(LinesOf("\n\r\na"), (V{"", "", "a"}));
  EXPECT_EQ(LinesOf("a\r\rb"), (V{"a", "", "b"}));
  EXPECT_EQ(LinesOf("a\n\rb"), (V{"a", "", "b"}));
  EXPECT_EQ(LinesOf("\xEF\xBB\xBFTangra\n"), V{"Tangra"});
}

TEST(TTextLines, ReadsAFileWhole) {
  test::TTempFolder Folder;
  const std::string Path = Folder.Write("a.csv", "one\r\ntwo\r\n");
  const TTextLines Moved = [&] { return TTextLines::ReadFile(Path); }();
  ASSERT_EQ(Moved.size(), 2u);
  EXPECT_EQ(Moved[1], "two");
  EXPECT_THROW(TTextLines::ReadFile((Folder.Path() / "none.csv").string()), TNocturoError);
  EXPECT_THROW(TTextLines::ReadFile(Folder.Path().string()), TNocturoError);
}

TEST(TTextLines, RefusesAtOnceWhatIsNotARegularFile) {
  test::TTempFolder Folder;
  const std::string Fifo = (Folder.Path() / "pipe.csv").string();
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  const std::string Socket = (Folder.Path() / "socket.csv").string();
  const int SocketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  std::snprintf(Address.sun_path, sizeof Address.sun_path, "%s", Socket.c_str());
  const bool Bound = ::bind(SocketFd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;

  std::vector<std::string> Paths = {Fifo, "/dev/zero"};
  if (Bound) Paths.push_back(Socket);
  for (const std::string& Path : Paths) {
    try {
      TTextLines::ReadFile(Path);
      ADD_FAILURE() << Path << " was read";
    } catch (const TNocturoError& Error) {
      EXPECT_STREQ(Error.what(),
                   ("Cannot read the file \"" + Path + "\": it is not a regular file.").c_str());
    }
    try {
      TTextLines::ReadPrefix(Path, 100);
      ADD_FAILURE() << Path << " was read";
    } catch (const TNocturoError& Error) {
      EXPECT_STREQ(Error.what(),
                   ("Cannot read the file \"" + Path + "\": it is not a regular file.").c_str());
    }
  }
  ::close(SocketFd);
}

TEST(TTextLines, ReadsAPrefixAsTheFirstWholeLinesOfTheFile) {
  using V = std::vector<std::string>;
  struct TCase {
    std::string Text;
    std::size_t Bytes;
    V Lines;
    bool MoreLinesFollow;
  };
  const std::string Bom = "\xEF\xBB\xBF";
  const TCase Cases[] = {
      {"a\nb\nc\n", 100, {"a", "b", "c"}, false},  // the whole file
      {"a\nb\nc\n", 6, {"a", "b", "c"}, false},
      {"a\nb\nc\n", 5, {"a", "b"}, true},  // "c" is cut
      {"a\nb\nc\n", 4, {"a", "b"}, true},  // the limit falls just after a line break
      {"a\nbb", 3, {"a"}, true},
      {"a\r\nb", 2, {"a"}, true},  // a CR at the limit, its LF beyond, then a line
      {"a\r\n", 2, {"a"}, false},  // ... and nothing after the LF
      {"a\r\n\r\n", 2, {"a"}, false},  // only empty lines after it: none
      {"a\n\n\n", 3, {"a"}, false},
      {"a\n\n\nb", 3, {"a", ""}, true},  // empty lines amid the text are kept
      {"a\n\n\n" + std::string(200000, '\n'), 3, {"a"}, false},
      {"a\n\n\n" + std::string(200000, '\n') + "b", 3, {"a", ""}, true},
      {"a\rb", 2, {"a"}, true},
      {"a\r", 1, {}, true},
      {"abc", 2, {}, true},  // a first line longer than the limit
      {"a", 0, {}, true},
      {"", 0, {}, false},
      {Bom + "a\nb\n", 5, {"a"}, true},
      {Bom + "a\n", 3, {}, true},
      {Bom + "a\n", 2, {}, true},
  };
  test::TTempFolder Folder;
  for (const auto& Case : Cases) {
    const std::string Path = Folder.Write("a.csv", Case.Text);
    const TTextLines Prefix = TTextLines::ReadPrefix(Path, Case.Bytes);
    const std::string Name = "\"" + Case.Text + "\" in " + std::to_string(Case.Bytes);
    EXPECT_EQ(V(Prefix.All().begin(), Prefix.All().end()), Case.Lines) << Name;
    EXPECT_EQ(Prefix.MoreLinesFollow(), Case.MoreLinesFollow) << Name;
    // What follows in the whole file agrees.
    const TTextLines Whole = TTextLines::ReadFile(Path);
    EXPECT_EQ(Whole.size() > Prefix.size(), Prefix.MoreLinesFollow()) << Name;
    EXPECT_FALSE(Whole.MoreLinesFollow());
  }
}

// Runs Action in a child process whose address space is limited to Bytes; returns the text
// Action returned there.
template <typename TAction>
std::string InLimitedAddressSpace(rlim_t Bytes, TAction Action) {
  int Pipe[2];
  if (::pipe(Pipe) != 0) return "no pipe";
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Pipe[0]);
    const rlimit Limit{Bytes, Bytes};
    if (::setrlimit(RLIMIT_AS, &Limit) != 0) ::_exit(1);
    const std::string Said = Action();
    (void)::write(Pipe[1], Said.data(), Said.size());
    ::_exit(0);
  }
  ::close(Pipe[1]);
  std::string Said;
  char Buffer[512];
  for (ssize_t Got; (Got = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Said.append(Buffer, Got);
  ::close(Pipe[0]);
  ::waitpid(Child, nullptr, 0);
  return Said;
}

TEST(TTextLines, NamesAFileTooLargeToHoldAndItsSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#endif
  test::TTempFolder Folder;
  const std::string Path = Folder.Write("huge.csv", "Tangra v3.7.0.5\n");
  std::filesystem::resize_file(Path, 900ull << 20);  // sparse: no disk taken
  const std::string Said = InLimitedAddressSpace(512ull << 20, [&]() -> std::string {
    try {
      TTextLines::ReadFile(Path);
      return "read";
    } catch (const TNocturoError& Error) {
      return Error.what();
    } catch (const std::exception& Error) {
      return std::string("other: ") + Error.what();
    }
  });
  EXPECT_EQ(Said, "Cannot read the file \"" + Path +
                      "\": its 943718400 bytes are more than this computer can hold.");
}

// The error a read of Path ends with, in a process of at most Bytes of address space.
std::string ReadError(const std::string& Path, rlim_t Bytes) {
  return InLimitedAddressSpace(Bytes, [&]() -> std::string {
    try {
      return "read " + std::to_string(TTextLines::ReadFile(Path).size()) + " lines";
    } catch (const std::exception& Error) {
      return Error.what();
    }
  });
}

TEST(TTextLines, KeepsMemoryToTheRowsOfAFilePaddedOrRefusesIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#endif
  test::TTempFolder Folder;
  // 64 MiB of empty lines after the rows: the file's bytes, not a view per empty line.
  std::string Padded = "Tangra\nFrameNo\n1,a\n2,b\n";
  Padded.append(std::size_t{64} << 20, '\n');
  const std::string PaddedPath = Folder.Write("padded.csv", Padded);
  Padded.clear();
  EXPECT_EQ(ReadError(PaddedPath, 400ull << 20), "read 4 lines");

  // Far more empty lines amid the rows than any light curve holds, or a file far beyond any
  // recording's size: refused, saying why.
  std::string Amid = "Tangra\nFrameNo\n1,a\n";
  Amid.append(TTextLines::kMaxEmptyLines + 1, '\n').append("2,b\n");
  const std::string AmidPath = Folder.Write("amid.csv", Amid);
  EXPECT_EQ(ReadError(AmidPath, 400ull << 20),
            "Cannot read the file \"" + AmidPath +
                "\": it holds more than 1000000 empty lines amid its rows, which no light curve "
                "has.");
  const std::string HugePath = Folder.Write("huge.csv", "Tangra v3.7.0.5\n");
  std::filesystem::resize_file(HugePath, 2ull << 30);  // sparse: no disk taken
  EXPECT_EQ(ReadError(HugePath, 400ull << 20),
            "Cannot read the file \"" + HugePath +
                "\": its 2147483648 bytes are far more than any light curve holds (at most 1024 "
                "MiB are read).");
}

TEST(CutFields, KeepsEmptyFieldsAndTheOneAfterATrailingComma) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(CutFields(""), V{""});
  EXPECT_EQ(CutFields("a,,b,"), (V{"a", "", "b", ""}));
  EXPECT_EQ(CutFields(" a , b"), (V{" a ", " b"}));
  EXPECT_EQ(FieldAt("a,,b,", 2), "b");
  EXPECT_EQ(FieldAt("a,,b,", 3), "");
  EXPECT_EQ(FieldAt("a,,b,", 4), "");
  EXPECT_EQ(CountFields("a,,b,"), 4u);
}

// The block reader finds what the byte-by-byte one finds: lines shorter and longer than a block,
// commas at the ends of blocks and of the line, any first comma and count.
TEST(FindCommas, FindsWhatTheByteByByteScanFinds) {
  std::mt19937 Random(7);
  for (int Case = 0; Case < 4000; ++Case) {
    std::string Line(Random() % 140, 'x');
    const unsigned Density = 1 + Random() % 8;  // about one comma in Density bytes
    for (char& C : Line)
      if (Random() % Density == 0) C = ',';
    const std::size_t From = Random() % 6;
    const std::size_t Count = 1 + Random() % 9;
    std::size_t Fast[9] = {};
    std::size_t Plain[9] = {};
    const std::size_t Found = FindCommas(Line, From, Count, Fast);
    ASSERT_EQ(Found, FindCommasByByte(Line, From, Count, Plain)) << Line << " " << From;
    for (std::size_t I = 0; I < Found; ++I) ASSERT_EQ(Fast[I], Plain[I]) << Line << " " << From;
  }
  std::size_t Commas[3];
  EXPECT_EQ(FindCommas("0123456789abcde,", 0, 3, Commas), 1u);
  EXPECT_EQ(Commas[0], 15u);
  EXPECT_EQ(FindCommas(",0123456789abcdef,,", 1, 3, Commas), 2u);
  EXPECT_EQ(Commas[0], 17u);
  EXPECT_EQ(Commas[1], 18u);
}

}  // namespace
}  // namespace nocturo
