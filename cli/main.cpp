#include <cerrno>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "common/file_errors.h"
#include "common/parsers.h"
#include "common/system_console.h"
#include "common/temporary_files.h"

namespace {

// Standard output written straight to its descriptor, keeping the reason of the first failed
// write: the reports and JSON lines are the runner's product, and output that could not be
// written (a full disk, a closed file) must not end as a success.
class TOutputBuffer final : public std::streambuf {
 public:
  TOutputBuffer() { setp(Buffer, Buffer + sizeof Buffer); }
  ~TOutputBuffer() override { sync(); }
  TOutputBuffer(const TOutputBuffer&) = delete;
  TOutputBuffer& operator=(const TOutputBuffer&) = delete;

  int Error = 0;  // errno of the first failed write

 protected:
  int_type overflow(int_type Character) override {
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(Character, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(Character);
      pbump(1);
    }
    return traits_type::not_eof(Character);
  }

  int sync() override {
    const char* At = pbase();
    while (At < pptr() && Error == 0) {
      const long Written = nocturo::WriteStandardOutput(At, static_cast<std::size_t>(pptr() - At));
      if (Written < 0 && errno == EINTR) continue;
      if (Written <= 0)
        Error = Written < 0 ? errno : EIO;
      else
        At += Written;
    }
    setp(Buffer, Buffer + sizeof Buffer);
    return Error == 0 ? 0 : -1;
  }

 private:
  char Buffer[1 << 16];
};

}  // namespace

int main(int argc, char** argv) {
  nocturo::InstallTemporaryFileCleanup();
  nocturo::PrepareStandardStreams();
  const std::vector<std::string> Arguments = nocturo::ProgramArguments(argc, argv);
  TOutputBuffer OutputBuffer;
  std::ostream Out(&OutputBuffer);
  // Progress only for a person watching: a captured standard error stays as it was.
  std::ostream* const Terminal = nocturo::StandardErrorIsTerminal() ? &std::cerr : nullptr;
  int Exit = nocturo::RunNocturoCli(Arguments, nocturo::ThousandSeparatorFromLocale(), Out,
                                    std::cerr, Terminal);
  Out.flush();
  if (OutputBuffer.Error != 0) {
    std::cerr << "Cannot write the output: " << nocturo::FileErrorText(OutputBuffer.Error) << '\n';
    if (Exit < nocturo::kExitNotSaved) Exit = nocturo::kExitNotSaved;
  }
  return Exit;
}
