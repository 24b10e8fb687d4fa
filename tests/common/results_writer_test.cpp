#include "results_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "file_errors.h"
#include "test_support.h"

namespace nocturo {
namespace {

using test::ReadWholeFile;
using TKind = test::TFakePlatform::TMessage::TKind;

TEST(FileErrorText, NamesTheCommonFailures) {
  EXPECT_EQ(FileErrorText(EACCES), "Access denied");
  EXPECT_EQ(FileErrorText(EPERM), "Access denied");
  EXPECT_EQ(FileErrorText(ENOSPC), "Disk Full");
  EXPECT_EQ(FileErrorText(ENOENT), "File not found");
  EXPECT_EQ(FileErrorText(ENOTDIR), "Not a directory");
}

TEST(WriterMessages, AskToCloseTheFileOnlyWhenAccessIsDenied) {
  EXPECT_EQ(AppendErrorMessage("Access denied"),
            "Append file handling error occurred.\nDetails: Access denied\n\n"
            "Check if the Results file is open.\nClose it and click OK.");
  EXPECT_EQ(AppendErrorMessage("Disk Full"),
            "Append\nFile handling error occurred. Details: Disk Full");
  EXPECT_EQ(CreateErrorMessage("Not a directory"),
            "Rewrite\nFile handling error occurred. Details: \nNot a directory");
  EXPECT_EQ(RewriteErrorMessage("Access denied"),
            "Rewrite file handling error occurred.\nDetails: Access denied\n\n"
            "Check if the Results file is open.\nClose it and click OK.");
  EXPECT_EQ(RewriteErrorMessage("Disk Full"),
            "Rewrite\nFile handling error occurred. Details: Disk Full");
}

TEST(AppendResultsFile, CreatesThenAddsAtTheEnd) {
  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  const std::string Path = (Folder.Path() / "results.csv").string();
  EXPECT_TRUE(AppendResultsFile(Platform, "head\r\nrow 1", Path));
  EXPECT_TRUE(AppendResultsFile(Platform, "row 2\r\n", Path));
  EXPECT_TRUE(AppendResultsFile(Platform, "", Path));
  EXPECT_EQ(ReadWholeFile(Path), "head\r\nrow 1\r\nrow 2\r\n\r\n\r\n");
  EXPECT_TRUE(Platform.Messages.empty());
}

TEST(AppendResultsFile, RetriesAnExistingFileUntilTheUserCancels) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  test::TFakePlatform Platform;
  Platform.AnswerRetry(2);
  EXPECT_FALSE(AppendResultsFile(Platform, "row", "/dev/full"));
  ASSERT_EQ(Platform.Messages.size(), 3u);
  for (const auto& Message : Platform.Messages) {
    EXPECT_EQ(Message.Kind, TKind::Retry);
    EXPECT_EQ(Message.Text, "Append\nFile handling error occurred. Details: Disk Full");
  }
}

TEST(AppendResultsFile, GivesUpANewFileAfterOneMessage) {
  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  Platform.AnswerRetry(5);
  const std::string NotAFolder = Folder.Write("plain.txt", "x");
  EXPECT_FALSE(AppendResultsFile(Platform, "row", NotAFolder + "/results.csv"));
  ASSERT_EQ(Platform.Messages.size(), 1u);
  EXPECT_EQ(Platform.Messages[0].Kind, TKind::Plain);
  EXPECT_EQ(Platform.Messages[0].Text,
            "Rewrite\nFile handling error occurred. Details: \nNot a directory");
}

TEST(AppendResultsFile, PutsTheHeaderInFrontWhenTheFileIsNewOrEmpty) {
  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  const std::string Path = (Folder.Path() / "results.csv").string();
  EXPECT_TRUE(AppendResultsFile(Platform, "row 1", Path, "head\r\n"));
  EXPECT_TRUE(AppendResultsFile(Platform, "row 2", Path, "head\r\n"));
  EXPECT_EQ(ReadWholeFile(Path), "head\r\nrow 1\r\nrow 2\r\n");

  const std::string Empty = Folder.Write("empty.csv", "");
  EXPECT_TRUE(AppendResultsFile(Platform, "row 1", Empty, "head\r\n"));
  EXPECT_EQ(ReadWholeFile(Empty), "head\r\nrow 1\r\n");
}

// Lowers the file-size limit for the life of the object, so that a write past it is cut short
// as on a full disk.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    ::getrlimit(RLIMIT_FSIZE, &Saved);
    SavedHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit = Saved;
    Limit.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_FSIZE, &Limit);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &Saved);
    ::signal(SIGXFSZ, SavedHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit Saved{};
  sighandler_t SavedHandler;
};

TEST(AppendResultsFile, AShortWriteLeavesTheFileAsItWas) {
  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  const std::string Earlier = "head\r\nrow 1\r\n";
  const std::string Path = Folder.Write("results.csv", Earlier);
  {
    const TFileSizeLimit Limit(Earlier.size() + 5);  // room for part of the row only
    EXPECT_FALSE(AppendResultsFile(Platform, "b.csv,0.8,200,3663.4", Path, "head\r\n"));
  }
  EXPECT_EQ(ReadWholeFile(Path), Earlier);
  ASSERT_EQ(Platform.Messages.size(), 1u);
  EXPECT_EQ(Platform.Messages[0].Text, "Append\nFile handling error occurred. Details: Disk Full");
  // The next run's row starts on a line of its own.
  EXPECT_TRUE(AppendResultsFile(Platform, "row 2", Path, "head\r\n"));
  EXPECT_EQ(ReadWholeFile(Path), Earlier + "row 2\r\n");

  // A new file that takes no byte stays empty, so the next row brings the header with it.
  const std::string New = (Folder.Path() / "new.csv").string();
  {
    const TFileSizeLimit Limit(0);
    EXPECT_FALSE(AppendResultsFile(Platform, "row 1", New, "head\r\n"));
  }
  EXPECT_EQ(ReadWholeFile(New), "");
  EXPECT_EQ(Platform.Messages.back().Kind, TKind::Plain);
  EXPECT_TRUE(AppendResultsFile(Platform, "row 1", New, "head\r\n"));
  EXPECT_EQ(ReadWholeFile(New), "head\r\nrow 1\r\n");
}

TEST(AppendResultsFile, ProcessesAppendingAtOnceWriteOneHeaderAndEveryRowWhole) {
  test::TTempFolder Folder;
  const std::string Path = (Folder.Path() / "results.csv").string();
  constexpr int kProcesses = 32;
  int Start[2];
  ASSERT_EQ(::pipe(Start), 0);
  std::vector<pid_t> Children;
  for (int I = 0; I < kProcesses; ++I) {
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      ::close(Start[1]);
      char Go;
      (void)::read(Start[0], &Go, 1);  // all start together when the pipe closes
      test::TFakePlatform Platform;
      const std::string Row = "run" + std::to_string(I) + ".csv," + std::string(200, 'x');
      ::_exit(AppendResultsFile(Platform, Row, Path, "head\r\n") ? 0 : 1);
    }
    Children.push_back(Child);
  }
  ::close(Start[0]);
  ::close(Start[1]);
  for (const pid_t Child : Children) {
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  }

  std::istringstream Lines(ReadWholeFile(Path));
  std::string Line;
  std::getline(Lines, Line);
  EXPECT_EQ(Line, "head\r");
  std::set<std::string> Rows;
  while (std::getline(Lines, Line)) {
    EXPECT_TRUE(Line.ends_with(std::string(200, 'x') + "\r")) << Line;
    Rows.insert(Line);
  }
  EXPECT_EQ(Rows.size(), static_cast<std::size_t>(kProcesses));
}

TEST(RewriteResultsFile, WritesANameAsLongAsTheFolderAllows) {
  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  const std::string Path = (Folder.Path() / (std::string(251, 'n') + ".csv")).string();
  EXPECT_TRUE(RewriteResultsFile(Platform, "row", Path));
  EXPECT_EQ(ReadWholeFile(Path), "row\r\n");
  EXPECT_TRUE(Platform.Messages.empty());
}

// Runs Action in a child process as an ordinary user when the tests run as root, who may write
// any file; returns its exit status.
template <typename TAction>
int AsOrdinaryUser(TAction Action) {
  const pid_t Child = ::fork();
  if (Child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    ::_exit(Action());
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 98;
}

TEST(RewriteResultsFile, LeavesAReadOnlyFileOfItsOwnerAlone) {
  test::TTempFolder Folder;
  const std::string Path = Folder.Write("results.csv", "the owner's\r\n");
  ::chmod(Path.c_str(), 0444);
  ::chmod(Folder.Path().c_str(), 0777);  // the folder would let a rename through
  const int Status = AsOrdinaryUser([&Path] {
    test::TFakePlatform Platform;
    const bool Written = RewriteResultsFile(Platform, "new", Path);
    const bool Refused = Platform.Messages.size() == 1 &&
                         Platform.Messages[0].Text ==
                             "Rewrite file handling error occurred.\nDetails: Access denied\n\n"
                             "Check if the Results file is open.\nClose it and click OK.";
    return !Written && Refused ? 0 : 1;
  });
  ASSERT_NE(Status, 99) << "could not take an ordinary user's rights";
  EXPECT_EQ(Status, 0);
  EXPECT_EQ(ReadWholeFile(Path), "the owner's\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 1);
}

TEST(RewriteResultsFile, ReplacesTheWholeContent) {
  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  const std::string Path = Folder.Write("results.csv", "an older and longer content\r\n");
  EXPECT_TRUE(RewriteResultsFile(Platform, "new\r\n", Path));
  EXPECT_EQ(ReadWholeFile(Path), "new\r\n\r\n");
  EXPECT_TRUE(Platform.Messages.empty());
  // Nothing but the results file is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 1);
}

TEST(RewriteResultsFile, RetriesAndLeavesNothingBehindWhenCancelled) {
  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  Platform.AnswerRetry(1);
  const std::string NotAFolder = Folder.Write("plain.txt", "x");
  EXPECT_FALSE(RewriteResultsFile(Platform, "new", NotAFolder + "/results.csv"));
  ASSERT_EQ(Platform.Messages.size(), 2u);
  EXPECT_EQ(Platform.Messages[1].Kind, TKind::Retry);
  EXPECT_EQ(Platform.Messages[1].Text,
            "Rewrite\nFile handling error occurred. Details: Not a directory");

  // A folder in the way of the rename: the temporary file is removed again.
  std::filesystem::create_directory(Folder.Path() / "taken.csv");
  EXPECT_FALSE(RewriteResultsFile(Platform, "new", (Folder.Path() / "taken.csv").string()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 2);
}

}  // namespace
}  // namespace nocturo
