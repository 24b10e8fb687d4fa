// Inputs that are not regular files, given to the real runner: each is refused at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

// Result of one run: TimedOut is set only when the deadline passed and the child was killed, Exit
// stays -1 unless the child ended by exit, and Err holds everything the child wrote to standard
// error.
struct TProcessResult {
  bool TimedOut = false;
  int Exit = -1;
  std::string Err;
};

// Runs nocturo-cli with Arguments and kills it if it has not ended within Limit.
TProcessResult RunRunnerWithin(const std::vector<std::string>& Arguments,
                               std::chrono::seconds Limit) {
  int ErrPipe[2];
  // Without a pipe the default result comes back, Exit -1, so the test fails on the exit status
  // instead of running on.
  if (::pipe(ErrPipe) != 0) return {};
  const pid_t Child = ::fork();
  // In the child, standard error becomes the write end of the pipe and both original ends are
  // closed, so once the child ends no writer is left and the parent's read sees end of file.
  if (Child == 0) {
    ::dup2(ErrPipe[1], STDERR_FILENO);
    ::close(ErrPipe[0]);
    ::close(ErrPipe[1]);
    // argv[0] is the program path, then each argument, then the null entry execv needs; the
    // pointers come from Arguments, which lives until execv replaces the process, and 127 is
    // returned if execv fails.
    std::vector<char*> Argv{const_cast<char*>(NOCTURO_CLI_PATH)};
    for (const std::string& Argument : Arguments)
      Argv.push_back(const_cast<char*>(Argument.c_str()));
    Argv.push_back(nullptr);
    ::execv(NOCTURO_CLI_PATH, Argv.data());
    ::_exit(127);
  }
  ::close(ErrPipe[1]);
  TProcessResult Result;
  const auto Deadline = std::chrono::steady_clock::now() + Limit;
  int Status = 0;
  // Polls every 20 ms instead of blocking in waitpid, so a runner stuck opening a FIFO that no one
  // writes, or reading /dev/zero without end, is killed at the deadline.
  while (::waitpid(Child, &Status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > Deadline) {
      Result.TimedOut = true;
      ::kill(Child, SIGKILL);
      ::waitpid(Child, &Status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  char Buffer[4096];
  // Reads until end of file, which comes only after the child has ended, because the parent closed
  // its own copy of the write end.
  for (ssize_t Got; (Got = ::read(ErrPipe[0], Buffer, sizeof Buffer)) > 0;)
    Result.Err.append(Buffer, static_cast<std::size_t>(Got));
  ::close(ErrPipe[0]);
  if (WIFEXITED(Status)) Result.Exit = WEXITSTATUS(Status);
  return Result;
}

// Both a FIFO and a character device are given to info and to timestamps; each run must end within
// 20 s with status 1 and the not-a-regular-file message.
TEST(RunnerOddInputs, APipeOrADeviceIsRefusedAtOnce) {
  test::TTempFolder Folder;
  const std::string Fifo = (Folder.Path() / "pipe.csv").string();
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  for (const std::string& Path : {Fifo, std::string("/dev/zero")}) {
    for (const std::vector<std::string>& Arguments :
         {std::vector<std::string>{"info", Path},
          std::vector<std::string>{"timestamps", "--exposure", "40", Path}}) {
      // Labels any failure below with the command and the path that caused it.
      SCOPED_TRACE(Arguments.front() + " " + Path);
      const TProcessResult Result = RunRunnerWithin(Arguments, std::chrono::seconds(20));
      // ASSERT stops the test at the first hang, so a blocked input is not tried again with the
      // next command.
      ASSERT_FALSE(Result.TimedOut);
      EXPECT_EQ(Result.Exit, 1);
      EXPECT_NE(Result.Err.find("Cannot read the file \"" + Path + "\": it is not a regular file."),
                std::string::npos)
          << Result.Err;
    }
  }
}

// A field with a NUL, a terminal's escape or a stray byte is quoted whole in the message, each
// such byte shown as \xNN, whatever the check.
TEST(RunnerOddInputs, OddBytesOfAFieldAreShownInTheMessage) {
  test::TTempFolder Folder;
  // Frame is the raw frame-number field and Shown its escaped form in the message; the first case
  // gives a length of 6 so the NUL byte stays in the string, where a plain literal would end at
  // it.
  const struct {
    std::string Frame;
    std::string Shown;
  } Cases[] = {
      {std::string("2\0x.00", 6), "2\\x00x.00"},
      {"2\x1B[2J.00", "2\\x1B[2J.00"},
      {"2\xFF.00", "2\\xFF.00"},
  };
  for (const auto& Case : Cases) {
    const std::string File = Folder.Write("odd.csv",
                                          "# PyMovie format\n#\nFrameNum,timeInfo,signal-target\n"
                                          "1.00,[21:00:00.0000],5\n" +
                                              Case.Frame + ",[21:00:00.0400],6\n");
    for (const std::vector<std::string>& Arguments :
         {std::vector<std::string>{"timestamps", "--exposure", "40", File},
          std::vector<std::string>{"detectability", "--mag-drop", "0.5", "--duration", "1",
                                   File}}) {
      const test::TCliRun Run = test::RunCli(Arguments);
      EXPECT_EQ(Run.Exit, 1);
      // Equality with the whole of standard error, so the message must be the only error output
      // for both commands.
      EXPECT_EQ(Run.Err, "Line 5 of the PyMovie file has the frame number \"" + Case.Shown +
                             "\", which is not a number.\n");
    }
  }
}

}  // namespace
}  // namespace nocturo
