#include "cli/chart_handoff.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "checks/check_figures_json.h"
#include "common/file_descriptor.h"
#include "common/nocturo_error.h"

extern char** environ;

namespace nocturo {
namespace {

constexpr const char* kChartProgramName = "nocturo-chart";
// Enough of the program's standard error for its last line, however much it says before.
constexpr std::size_t kErrorTextLimit = 64 * 1024;

std::string ChartFailure(const std::string& Path, const std::string& Reason) {
  return "Cannot write the chart \"" + Path + "\": " + Reason;
}

// A file descriptor closed when it goes out of scope. The pipes' ends are closed to signal the
// end of their data; a failure to close one has nothing to report.
using TFd = TFileDescriptor;

struct TPipe {
  TFd Read;
  TFd Write;
};

bool OpenPipe(TPipe& Pipe) {
  int Fds[2];
  if (::pipe2(Fds, O_CLOEXEC) != 0) return false;
  Pipe.Read.Reset(Fds[0]);
  Pipe.Write.Reset(Fds[1]);
  return true;
}

// A closed reader must show up as EPIPE from write(), not as a signal that ends the runner.
class TIgnoreSigPipe {
 public:
  TIgnoreSigPipe() {
    struct sigaction Ignore {};
    Ignore.sa_handler = SIG_IGN;
    sigemptyset(&Ignore.sa_mask);
    ::sigaction(SIGPIPE, &Ignore, &Previous);
  }
  ~TIgnoreSigPipe() { ::sigaction(SIGPIPE, &Previous, nullptr); }
  TIgnoreSigPipe(const TIgnoreSigPipe&) = delete;
  TIgnoreSigPipe& operator=(const TIgnoreSigPipe&) = delete;

 private:
  struct sigaction Previous {};
};

// Writes Input into ToChild while reading FromChild, so that neither side waits on a full pipe.
// Stops writing when the program closes its input. Returns what the program wrote.
std::string ExchangeWithChild(TFd& ToChild, TFd& FromChild, std::string_view Input) {
  std::string ErrorText;
  ::fcntl(ToChild.Get(), F_SETFL, ::fcntl(ToChild.Get(), F_GETFL) | O_NONBLOCK);
  if (Input.empty()) ToChild.Close();
  while (FromChild.Get() >= 0) {
    pollfd Fds[2];
    nfds_t Count = 0;
    Fds[Count++] = {FromChild.Get(), POLLIN, 0};
    if (ToChild.Get() >= 0) Fds[Count++] = {ToChild.Get(), POLLOUT, 0};
    if (::poll(Fds, Count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (Fds[0].revents != 0) {
      char Buffer[4096];
      const ssize_t Got = ::read(FromChild.Get(), Buffer, sizeof Buffer);
      if (Got > 0) {
        ErrorText.append(Buffer, static_cast<std::size_t>(Got));
        if (ErrorText.size() > 2 * kErrorTextLimit) ErrorText.erase(0, kErrorTextLimit);
      } else if (Got == 0 || errno != EINTR) {
        FromChild.Close();
      }
    }
    if (Count == 2 && Fds[1].revents != 0) {
      const ssize_t Put = ::write(ToChild.Get(), Input.data(), Input.size());
      if (Put > 0) {
        Input.remove_prefix(static_cast<std::size_t>(Put));
        if (Input.empty()) ToChild.Close();
      } else if (Put < 0 && errno != EINTR && errno != EAGAIN) {
        ToChild.Close();  // EPIPE: the program stopped reading; its status tells why
      }
    }
  }
  return ErrorText;
}

// The last line of Text that holds more than blanks, without its line break.
std::string LastLine(std::string_view Text) {
  const auto IsBlank = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; };
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  const std::size_t Break = Text.find_last_of("\r\n");
  if (Break != std::string_view::npos) Text.remove_prefix(Break + 1);
  return std::string(Text);
}

// The folder of the running executable.
std::filesystem::path ProgramFolder() {
  std::error_code Error;
  const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Error);
  return Error ? std::filesystem::path() : Self.parent_path();
}

}  // namespace

std::optional<std::string> ChartDrawingUnavailable() {
  return std::nullopt;
}

std::string RunChartProgram(const std::string& Program, const std::vector<std::string>& Arguments,
                            std::string_view Input, const std::string& Path) {
  return RunChartProgram(
      Program, Arguments, [Input] { return std::string(Input); }, Path);
}

std::string RunChartProgram(const std::string& Program, const std::vector<std::string>& Arguments,
                            const std::function<std::string()>& MakeInput,
                            const std::string& Path) {
  TPipe ToChild;
  TPipe FromChild;
  if (!OpenPipe(ToChild) || !OpenPipe(FromChild)) {
    return ChartFailure(Path, std::strerror(errno));
  }

  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, ToChild.Read.Get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&Actions, FromChild.Write.Get(), STDERR_FILENO);

  std::vector<char*> Argv;
  Argv.push_back(const_cast<char*>(Program.c_str()));
  for (const std::string& Argument : Arguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
  Argv.push_back(nullptr);

  pid_t Child = -1;
  const int SpawnError =
      ::posix_spawn(&Child, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (SpawnError != 0) {
    return ChartFailure(Path, "the chart program \"" + Program +
                                  "\" could not be started: " + std::strerror(SpawnError));
  }
  // Only the program holds these ends now, so its exit ends both exchanges.
  ToChild.Read.Close();
  FromChild.Write.Close();

  // The input is made while the program starts. Made it not, the program reads an empty input,
  // refuses it and ends; the reason is this side's.
  std::string Input;
  std::string Unmade;
  try {
    Input = MakeInput();
  } catch (const TNocturoError& Error) {
    Unmade = ChartFailure(Path, Error.what());
  }
  std::string ErrorText;
  {
    const TIgnoreSigPipe Guard;
    ErrorText = ExchangeWithChild(ToChild.Write, FromChild.Read, Input);
  }

  int Status = 0;
  while (::waitpid(Child, &Status, 0) < 0) {
    if (errno != EINTR) return ChartFailure(Path, std::strerror(errno));
  }
  if (!Unmade.empty()) return Unmade;
  if (WIFEXITED(Status) && WEXITSTATUS(Status) == 0) return {};
  std::string Message = LastLine(ErrorText);
  if (!Message.empty()) return Message;
  if (WIFSIGNALED(Status)) {
    return ChartFailure(
        Path, "the chart program was stopped by signal " + std::to_string(WTERMSIG(Status)) + ".");
  }
  return ChartFailure(
      Path, "the chart program ended with status " + std::to_string(WEXITSTATUS(Status)) + ".");
}

std::string WriteRunChart(const TCheckDescriptor& Check, const TCheckFigure& Figure,
                          const std::string& Path, int Width, int Height) {
  // Titled as the window titles its chart: the check, then the file.
  const std::string Title = RunChartTitle(Check, Figure);

  const std::filesystem::path Program = ProgramFolder() / kChartProgramName;
  if (::access(Program.c_str(), X_OK) != 0) {
    return ChartFailure(Path, "the chart program \"" + Program.string() + "\" was not found.");
  }
  const std::vector<std::string> Arguments{"--output", Path, "--size",
                                           std::to_string(Width) + "x" + std::to_string(Height)};
  // The picture leaves out what only the window shows (the times of day of its UT axis, the
  // other objects it hides at first): handing them over would cost time for nothing.
  return RunChartProgram(
      Program.string(), Arguments,
      [&] { return ChartRequestToJson(Check.Command, Title, Figure, TChartContent::Picture); },
      Path);
}

}  // namespace nocturo
