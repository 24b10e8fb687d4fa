#include "text_lines.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include "nocturo_error.h"
#include "test_support.h"

namespace nocturo {
namespace {

std::vector<std::string> LinesOf(std::string_view Text) {
  const TTextLines Lines = TTextLines::FromText(Text);
  return {Lines.All().begin(), Lines.All().end()};
}

TEST(TTextLines, EndsLinesAtCrLfLfOrCrWithoutAFinalEmptyLine) {
  using V = std::vector<std::string>;
  EXPECT_EQ(LinesOf(""), V{});
  EXPECT_EQ(LinesOf("\n"), V{""});
  EXPECT_EQ(LinesOf("a"), V{"a"});
  EXPECT_EQ(LinesOf("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(LinesOf("a\r\n"), V{"a"});
  EXPECT_EQ(LinesOf("a\n\nb\n\n"), (V{"a", "", "b", ""}));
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
  }
  ::close(SocketFd);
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

}  // namespace
}  // namespace nocturo
