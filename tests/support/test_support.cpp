/*
 * Implements the shared test helpers. A fake platform logs each message with its kind in Messages
 * and answers retry prompts from the Answers queue. There is a temporary folder that lives as long
 * as its object, and a scoped change of working directory. Whole-file reads and test data paths
 * round it out. The folder and working-directory classes undo their constructors' work in their
 * destructors, passing an error_code there so that cleanup never throws.
 */
#include "tests/support/test_support.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace nocturo::test {

void TFakePlatform::ShowMessageBox(const std::string& Text, const std::string& Caption,
                                   TMessageIcon Icon) {
  Messages.push_back({Text, Caption, Icon, TMessage::TKind::Box});
}

void TFakePlatform::ShowPlainMessage(const std::string& Text) {
  Messages.push_back({Text, "", TMessageIcon::None, TMessage::TKind::Plain});
}

TRetryAnswer TFakePlatform::AskRetry(const std::string& Text, const std::string& Caption,
                                     TMessageIcon Icon) {
  Messages.push_back({Text, Caption, Icon, TMessage::TKind::Retry});
  // Every prompt beyond those queued by AnswerRetry is answered Cancel.
  if (Answers.empty()) return TRetryAnswer::Cancel;
  const TRetryAnswer Answer = Answers.front();
  Answers.pop_front();
  return Answer;
}

TTempFolder::TTempFolder() {
  // A new folder of a random name, as mkdtemp makes, on every system.
  std::random_device Random;
  // create_directory returns false when the name already exists, so a collision just tries another
  // random name. After 100 such misses the constructor throws.
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const auto Candidate = std::filesystem::temp_directory_path() /
                           ("nocturo-test-" + std::to_string(Random() % 1000000000));
    if (std::filesystem::create_directory(Candidate)) {
      Folder = Candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TTempFolder::~TTempFolder() {
  std::error_code Ignored;
  std::filesystem::remove_all(Folder, Ignored);
}

std::string TTempFolder::Write(const std::string& Name, std::string_view Content) const {
  const std::filesystem::path Path = Folder / Name;
  // Lets Name carry subfolders, such as "sub/run.csv".
  std::filesystem::create_directories(Path.parent_path());
  std::ofstream Out(Path, std::ios::binary);
  Out.write(Content.data(), static_cast<std::streamsize>(Content.size()));
  // Checked after the write, so a failed open and a failed write both throw.
  if (!Out) throw std::runtime_error("cannot write " + Path.string());
  return Path.string();
}

// Previous is taken before the change, so the destructor can return to it.
TWorkingDirectory::TWorkingDirectory(const std::filesystem::path& Folder)
    : Previous(std::filesystem::current_path()) {
  std::filesystem::current_path(Folder);
}

TWorkingDirectory::~TWorkingDirectory() {
  std::error_code Ignored;
  std::filesystem::current_path(Previous, Ignored);
}

std::string ReadWholeFile(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + Path.string());
  std::ostringstream Content;
  // Read in binary mode, so CR LF line ends come back byte for byte.
  Content << In.rdbuf();
  return Content.str();
}

std::string TestDataPath(std::string_view Name) {
  return std::string(NOCTURO_TEST_DATA_DIR) + "/" + std::string(Name);
}

}  // namespace nocturo::test
