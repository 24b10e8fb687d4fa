// The Windows half of the platform layer under wine: the results-file writers' messages, the
// lock of the cumulative results file, atomic replacement and UTF-8 names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "common/file_replace.h"
#include "common/results_writer.h"
#include "common/system_windows.h"
#include "common/text_lines.h"
#include "tests/windows/windows_test_files.h"

namespace nocturo {
namespace {

using test::TFakePlatform;
using test::TUtf8Folder;

constexpr std::string_view kAppendDenied =
    "Append file handling error occurred.\nDetails: Access denied\n\n"
    "Check if the Results file is open.\nClose it and click OK.\n";
constexpr std::string_view kRewriteDenied =
    "Rewrite file handling error occurred.\nDetails: Access denied\n\n"
    "Check if the Results file is open.\nClose it and click OK.\n";

bool HasTemporaryFile(const std::vector<std::string>& Names) {
  return std::any_of(Names.begin(), Names.end(),
                     [](const std::string& Name) { return Name.starts_with(".nocturo-"); });
}

HANDLE OpenUnshared(const std::string& Path, DWORD Share) {
  return ::CreateFileW(WideFromUtf8(Path).c_str(), GENERIC_READ, Share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(WindowsErrorTexts, AreThoseOfTheLinuxBuildWhereTheWritersLookAtThem) {
  const struct {
    DWORD Error;
    std::string_view Text;
  } Cases[] = {{ERROR_ACCESS_DENIED, "Access denied"},  {ERROR_SHARING_VIOLATION, "Access denied"},
               {ERROR_LOCK_VIOLATION, "Access denied"}, {ERROR_DISK_FULL, "Disk Full"},
               {ERROR_HANDLE_DISK_FULL, "Disk Full"},   {ERROR_FILE_NOT_FOUND, "File not found"},
               {ERROR_PATH_NOT_FOUND, "File not found"}};
  for (const auto& Case : Cases) EXPECT_EQ(WindowsErrorText(Case.Error), Case.Text) << Case.Error;
  // Any other error: the system's own text, without the full stop and line break it ends with.
  const std::string Other = WindowsErrorText(ERROR_INVALID_NAME);
  ASSERT_FALSE(Other.empty());
  EXPECT_NE(Other.back(), '.');
  EXPECT_EQ(Other.find('\n'), std::string::npos);
}

// A read-only results file and one another program holds open without sharing: the writers ask
// to close it; once it is closed, the retry writes the text once.
TEST(WindowsResultsFile, ReadOnlyOrHeldOpenBringsTheAccessDeniedMessages) {
  for (const bool Append : {true, false}) {
    for (const bool ReadOnly : {true, false}) {
      SCOPED_TRACE(std::string(Append ? "append" : "rewrite") +
                   (ReadOnly ? ", read-only" : ", held"));
      TUtf8Folder Folder;
      const std::string Path = Folder.Put("_CheckOccultSignal_Results.csv", "head\r\nrow 1\r\n");
      HANDLE Held = INVALID_HANDLE_VALUE;
      if (ReadOnly)
        ASSERT_TRUE(::SetFileAttributesW(WideFromUtf8(Path).c_str(), FILE_ATTRIBUTE_READONLY));
      else
        ASSERT_NE(Held = OpenUnshared(Path, 0), INVALID_HANDLE_VALUE);

      // The user closes the file (or makes it writable again) and clicks Retry.
      struct TClosingPlatform : TFakePlatform {
        std::function<void()> Close;
        TRetryAnswer AskRetry(const std::string& Text, const std::string& Caption,
                              TMessageIcon Icon) override {
          TFakePlatform::AskRetry(Text, Caption, Icon);
          Close();
          return TRetryAnswer::Retry;
        }
      } Platform;
      Platform.Close = [&] {
        if (Held != INVALID_HANDLE_VALUE) ::CloseHandle(std::exchange(Held, INVALID_HANDLE_VALUE));
        ::SetFileAttributesW(WideFromUtf8(Path).c_str(), FILE_ATTRIBUTE_NORMAL);
      };
      const bool Written = Append ? AppendResultsFile(Platform, "row 2", Path, "head\r\n")
                                  : RewriteResultsFile(Platform, "row 2", Path);
      EXPECT_TRUE(Written);
      ASSERT_EQ(Platform.Messages.size(), 1u);
      EXPECT_EQ(Platform.Messages[0].Text,
                std::string(Append ? kAppendDenied : kRewriteDenied) + Path);
      EXPECT_EQ(Folder.Get("_CheckOccultSignal_Results.csv"),
                Append ? "head\r\nrow 1\r\nrow 2\r\n" : "row 2\r\n");
      EXPECT_FALSE(HasTemporaryFile(Folder.Names()));
    }
  }
}

TEST(WindowsReplace, KeepsTheEarlierContentWhenTheFileCannotBeReplaced) {
  TUtf8Folder Folder;
  const std::string Path = Folder.Put("r.csv", "old");
  EXPECT_EQ(WriteFileAtomically(Path, "new"), std::nullopt);
  EXPECT_EQ(Folder.Get("r.csv"), "new");
  // A reader that does not share deletion keeps the file from being replaced.
  const HANDLE Reader = OpenUnshared(Path, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(Reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WriteFileAtomically(Path, "newer"), "Access denied");
  ::CloseHandle(Reader);
  EXPECT_EQ(Folder.Get("r.csv"), "new");
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"r.csv"});
  // A file in a folder that is not there, and a folder.
  EXPECT_EQ(WriteFileAtomically(Folder.At("none/r.csv"), "x"), "File not found");
  EXPECT_EQ(WriteFileAtomically(Folder.At(""), "x"), "Is a directory");
}

// Many writers at once on one cumulative file: the header once, every row whole.
TEST(WindowsResultsFile, AppendsAtOnceKeepOneHeaderAndWholeRows) {
  TUtf8Folder Folder;
  const std::string Path = Folder.At("_CheckOccultSignal_Results.csv");
  constexpr int kWriters = 8, kRows = 25;
  std::vector<std::thread> Writers;
  for (int Writer = 0; Writer < kWriters; ++Writer)
    Writers.emplace_back([&Path, Writer] {
      TFakePlatform Platform;
      const std::string Row(4000, static_cast<char>('A' + Writer));
      for (int Row_ = 0; Row_ < kRows; ++Row_) AppendResultsFile(Platform, Row, Path, "head\r\n");
    });
  for (auto& Writer : Writers) Writer.join();
  const TTextLines Lines = TTextLines::ReadFile(Path);
  ASSERT_EQ(Lines.size(), 1u + kWriters * kRows);
  EXPECT_EQ(Lines[0], "head");
  for (std::size_t I = 1; I < Lines.size(); ++I) {
    ASSERT_EQ(Lines[I].size(), 4000u) << I;
    EXPECT_EQ(std::count(Lines[I].begin(), Lines[I].end(), Lines[I][0]), 4000) << I;
  }
}

TEST(WindowsNames, FilesNamedWithAccentsOrCjkAreReadReplacedAndAppended) {
  for (const std::string Name : {"événement.csv", "観測.csv", "données/観測 événement.csv"}) {
    SCOPED_TRACE(Name);
    TUtf8Folder Folder;
    const std::string Path = Folder.Put(Name, "a\r\nb\n");
    EXPECT_EQ(TTextLines::ReadFile(Path).size(), 2u);
    EXPECT_EQ(WriteFileAtomically(Path, "é観\r\n"), std::nullopt);
    TFakePlatform Platform;
    EXPECT_TRUE(AppendResultsFile(Platform, "x", Path, "h\r\n"));
    EXPECT_EQ(Folder.Get(Name), "é観\r\nx\r\n");
  }
}

}  // namespace
}  // namespace nocturo
