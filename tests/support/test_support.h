#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform.h"
#include "tests/support/tangra_export.h"

namespace nocturo::test {

// The shortened header of a one-object Tangra export, camera "cam" on line 7, "Object" on line 9,
// the column-header line on line 12; data rows follow it.
inline const std::string kOneObjectHeader = [] {
  TTangraHeader Header;
  Header.Video = "D:\\obs\\run.adv";
  Header.Camera = "cam";
  Header.FirstFrame = "7";
  Header.Objects.resize(1);
  Header.BlankLines = 1;
  Header.Shortened = true;
  return TangraHeader(Header);
}();

// A platform that records everything the checks ask of it. AskRetry answers from a queue of
// answers and Cancel once the queue is empty.
class TFakePlatform : public IPlatform {
 public:
  struct TMessage {
    std::string Text;
    std::string Caption;
    TMessageIcon Icon = TMessageIcon::None;
    enum class TKind { Box, Plain, Retry } Kind = TKind::Box;
  };

  void ShowMessageBox(const std::string& Text, const std::string& Caption,
                      TMessageIcon Icon) override;
  void ShowPlainMessage(const std::string& Text) override;
  TRetryAnswer AskRetry(const std::string& Text, const std::string& Caption,
                        TMessageIcon Icon) override;
  void CloseMainWindow() override { ++CloseCount; }
  std::string VersionText() const override { return "0.9.9.0"; }

  // Answers Retry to the next Count retry questions.
  void AnswerRetry(int Count) { Answers.insert(Answers.end(), Count, TRetryAnswer::Retry); }

  std::vector<TMessage> Messages;
  std::deque<TRetryAnswer> Answers;
  int CloseCount = 0;
};

// A fresh temporary folder, removed with everything in it at the end of the test.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return Folder; }
  // Writes Content as the file Name in the folder and returns its full path.
  std::string Write(const std::string& Name, std::string_view Content) const;

 private:
  std::filesystem::path Folder;
};

// Makes Folder the current working directory for the life of the object.
class TWorkingDirectory {
 public:
  explicit TWorkingDirectory(const std::filesystem::path& Folder);
  ~TWorkingDirectory();

 private:
  std::filesystem::path Previous;
};

std::string ReadWholeFile(const std::filesystem::path& Path);

// Path of a file in tests/data.
std::string TestDataPath(std::string_view Name);

}  // namespace nocturo::test
