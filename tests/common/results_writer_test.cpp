#include "results_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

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
