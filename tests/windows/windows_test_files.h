#pragma once

// Helpers of the Windows tests: files named in UTF-8 in a temporary folder.

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.h"
#include "tests/support/test_support.h"

namespace nocturo::test {

class TUtf8Folder {
 public:
  // The UTF-8 path of Name (which may hold folders) in the temporary folder.
  std::string At(std::string_view Name) const {
    return Utf8FromPath(Folder.Path() / PathFromUtf8(Name));
  }
  std::string Put(std::string_view Name, std::string_view Content) const {
    const auto Path = Folder.Path() / PathFromUtf8(Name);
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream Out(Path, std::ios::binary);
    Out.write(Content.data(), static_cast<std::streamsize>(Content.size()));
    if (!Out) throw std::runtime_error("cannot write " + Utf8FromPath(Path));
    return Utf8FromPath(Path);
  }
  std::string Get(std::string_view Name) const {
    return ReadWholeFile(Folder.Path() / PathFromUtf8(Name));
  }
  bool Has(std::string_view Name) const {
    return std::filesystem::exists(Folder.Path() / PathFromUtf8(Name));
  }
  // The names in the folder Sub, in UTF-8.
  std::vector<std::string> Names(std::string_view Sub = "") const {
    std::vector<std::string> Result;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path() / PathFromUtf8(Sub)))
      Result.push_back(Utf8FromPath(Entry.path().filename()));
    return Result;
  }

 private:
  TTempFolder Folder;
};

}  // namespace nocturo::test
