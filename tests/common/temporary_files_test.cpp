#include "common/temporary_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "common/file_replace.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

using test::ReadWholeFile;

bool HasTemporaryFile(const std::filesystem::path& Folder) {
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    if (Entry.path().filename().string().starts_with(".nocturo-")) return true;
  return false;
}

bool UnnamedFilesWork(const std::filesystem::path& Folder) {
  const int Fd = ::open(Folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  if (Fd < 0) return false;
  ::close(Fd);
  return ::access("/proc/self/fd", F_OK) == 0;
}

// A rewrite interrupted at one of its system calls. A child process rewrites Target under
// ptrace; the test counts the stops at the entry and the exit of each of its system calls and
// sends Signal at the Stop-th, so that every moment of the rewrite is interrupted once, the same
// way on any machine however fast or loaded.
struct TInterruption {
  std::filesystem::path Folder;
  std::string Target;
  std::string Content;
  int Signal = SIGINT;
  // The opening of an unnamed file fails, as on a file system without them.
  bool RefuseUnnamedFiles = false;
};

struct TOutcome {
  bool Interrupted = false;  // false when the rewrite ended before the stop
  int Status = 0;
  bool NamedFileAtStop = false;
  long SyscallAtStop = -1;
};

[[noreturn]] void RewriteTraced(const TInterruption& Run) {
  InstallTemporaryFileCleanup();
  InstallTemporaryFileCleanup();  // a second call changes nothing
  if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(90);
  ::raise(SIGSTOP);
  ::_exit(WriteFileAtomically(Run.Target, Run.Content) ? 1 : 0);
}

// Makes the system call the tracee leaves return -Error.
bool FailSyscall(pid_t Child, int Error) {
#if defined(__x86_64__)
  user_regs_struct Registers{};
  if (::ptrace(PTRACE_GETREGS, Child, nullptr, &Registers) != 0) return false;
  Registers.rax = static_cast<unsigned long long>(-Error);
  return ::ptrace(PTRACE_SETREGS, Child, nullptr, &Registers) == 0;
#else
  (void)Child;
  (void)Error;
  return false;
#endif
}

TOutcome InterruptAt(const TInterruption& Run, int Stop) {
  const pid_t Child = ::fork();
  if (Child == 0) RewriteTraced(Run);
  TOutcome Outcome;
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  if (!WIFSTOPPED(Status)) {
    ADD_FAILURE() << "the child did not stop under ptrace";
    Outcome.Status = Status;
    return Outcome;
  }
  ::ptrace(PTRACE_SETOPTIONS, Child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int Deliver = 0;
  long Syscall = -1;
  bool OpensUnnamedFile = false;
  for (int Stops = 0;;) {
    ::ptrace(PTRACE_SYSCALL, Child, nullptr, Deliver);
    Deliver = 0;
    ::waitpid(Child, &Status, 0);
    if (!WIFSTOPPED(Status)) {
      Outcome.Status = Status;
      return Outcome;
    }
    if (WSTOPSIG(Status) != (SIGTRAP | 0x80)) {  // a signal on its way to the child
      Deliver = WSTOPSIG(Status);
      continue;
    }
    __ptrace_syscall_info Info{};
    ::ptrace(PTRACE_GET_SYSCALL_INFO, Child, sizeof Info, &Info);
    if (Info.op == PTRACE_SYSCALL_INFO_ENTRY) {
      Syscall = static_cast<long>(Info.entry.nr);
      OpensUnnamedFile = Syscall == SYS_openat && (Info.entry.args[2] & O_TMPFILE) == O_TMPFILE;
    } else if (Run.RefuseUnnamedFiles && OpensUnnamedFile) {
      EXPECT_TRUE(FailSyscall(Child, EOPNOTSUPP));
    }
    if (++Stops < Stop) continue;
    Outcome.Interrupted = true;
    Outcome.NamedFileAtStop = HasTemporaryFile(Run.Folder);
    Outcome.SyscallAtStop = Syscall;
    ::kill(Child, Run.Signal);
    ::ptrace(PTRACE_DETACH, Child, nullptr, 0);
    ::waitpid(Child, &Status, 0);
    Outcome.Status = Status;
    return Outcome;
  }
}

// Interrupts the rewrite of a file at each of its moments in turn with SIGINT or SIGTERM: each
// time the program ends by that signal, leaves the old or the whole new content and no
// temporary file, named or not, whether the file system allows unnamed files or not.
TEST(TemporaryFileCleanup, AnEndingSignalAtAnyMomentOfARewriteLeavesNoTemporaryFile) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the refused unnamed file is injected on x86-64 only";
#endif
  test::TTempFolder Folder;
  const std::string Old = "the old content\r\n";
  TInterruption Run{Folder.Path(), (Folder.Path() / "results.csv").string(),
                    std::string(256 * 1024, 'n')};
  for (const int Signal : {SIGINT, SIGTERM}) {
    for (const bool Refuse : {false, true}) {
      Run.Signal = Signal;
      Run.RefuseUnnamedFiles = Refuse;
      const std::string Case = std::string(sigabbrev_np(Signal)) + (Refuse ? ", named file" : "");
      int NamedMoments = 0;
      for (int Stop = 1;; ++Stop) {
        ASSERT_LT(Stop, 500) << Case;
        Folder.Write("results.csv", Old);
        const TOutcome Outcome = InterruptAt(Run, Stop);
        if (!Outcome.Interrupted) {
          EXPECT_TRUE(WIFEXITED(Outcome.Status) && WEXITSTATUS(Outcome.Status) == 0) << Case;
          EXPECT_EQ(ReadWholeFile(Run.Target), Run.Content) << Case;
          break;
        }
        // A signal sent as the program enters its exit comes too late to be delivered.
        if (Outcome.SyscallAtStop == SYS_exit_group)
          EXPECT_TRUE(WIFEXITED(Outcome.Status) && WEXITSTATUS(Outcome.Status) == 0) << Case;
        else
          EXPECT_TRUE(WIFSIGNALED(Outcome.Status) && WTERMSIG(Outcome.Status) == Signal)
              << Case << " at stop " << Stop << ", status " << Outcome.Status;
        EXPECT_FALSE(HasTemporaryFile(Folder.Path())) << Case << " at stop " << Stop;
        const std::string Left = ReadWholeFile(Run.Target);
        EXPECT_TRUE(Left == Old || Left == Run.Content) << Case << " at stop " << Stop;
        NamedMoments += Outcome.NamedFileAtStop;
      }
      // Some interruptions fell while a named temporary file existed: the clean-up removed it.
      EXPECT_GT(NamedMoments, 0) << Case;
    }
  }
}

// SIGKILL cannot be caught: an unnamed temporary file is what keeps it from leaving one behind.
// Only between the naming of the complete file and its rename does a name exist.
TEST(TemporaryFileCleanup, SigkillDuringTheWriteLeavesNoTemporaryFile) {
  test::TTempFolder Folder;
  if (!UnnamedFilesWork(Folder.Path())) GTEST_SKIP() << "no O_TMPFILE or /proc here";
  const std::string Old = "the old content\r\n";
  TInterruption Run{Folder.Path(), (Folder.Path() / "results.csv").string(),
                    std::string(256 * 1024, 'n'), SIGKILL};
  int KillsAtWrite = 0;
  for (int Stop = 1;; ++Stop) {
    ASSERT_LT(Stop, 500);
    Folder.Write("results.csv", Old);
    const TOutcome Outcome = InterruptAt(Run, Stop);
    if (!Outcome.Interrupted) break;
    EXPECT_TRUE(WIFSIGNALED(Outcome.Status) && WTERMSIG(Outcome.Status) == SIGKILL);
    const std::string Left = ReadWholeFile(Run.Target);
    EXPECT_TRUE(Left == Old || Left == Run.Content) << "at stop " << Stop;
    if (Outcome.SyscallAtStop == SYS_write) {
      ++KillsAtWrite;
      EXPECT_FALSE(Outcome.NamedFileAtStop) << "a named file while the content is written";
    }
    if (!Outcome.NamedFileAtStop) {
      EXPECT_FALSE(HasTemporaryFile(Folder.Path())) << "at stop " << Stop;
    }
    for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path()))
      if (Entry.path().filename() != "results.csv") std::filesystem::remove(Entry.path());
  }
  EXPECT_GT(KillsAtWrite, 0);
}

TEST(TemporaryFileCleanup, CallsAnEarlierHandlerAfterwardsAndLeavesAnIgnoredSignalIgnored) {
  test::TTempFolder Folder;
  const std::string Temporary = Folder.Write(".nocturo-abcd1234", "part");
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::signal(SIGINT, SIG_IGN);
    struct sigaction Earlier {};
    Earlier.sa_handler = [](int) { ::_exit(42); };
    ::sigaction(SIGTERM, &Earlier, nullptr);
    InstallTemporaryFileCleanup();
    InstallTemporaryFileCleanup();
    const int FolderFd = ::open(Folder.Path().c_str(), O_PATH | O_DIRECTORY);
    const TTemporaryFileRegistration Registration(FolderFd, ".nocturo-abcd1234");
    ::raise(SIGINT);  // ignored: nothing is removed
    if (!std::filesystem::exists(Temporary)) ::_exit(1);
    ::raise(SIGTERM);
    ::_exit(2);
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 42);
  EXPECT_FALSE(std::filesystem::exists(Temporary));
}

TEST(TTemporaryFileRegistration, HasFixedSlotsThatEveryRewriteGivesBack) {
  test::TTempFolder Folder;
  // More rewrites than slots: each must give its slot back.
  const std::string Path = (Folder.Path() / "a.csv").string();
  for (int I = 0; I < 2 * static_cast<int>(kTemporaryFileSlots); ++I)
    ASSERT_EQ(WriteFileAtomically(Path, "row"), std::nullopt);

  const int FolderFd = ::open(Folder.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::vector<std::unique_ptr<TTemporaryFileRegistration>> Held;
  for (std::size_t I = 0; I < kTemporaryFileSlots; ++I) {
    Held.push_back(std::make_unique<TTemporaryFileRegistration>(FolderFd, ".nocturo-held"));
    EXPECT_TRUE(Held.back()->Registered()) << I;
  }
  EXPECT_FALSE(TTemporaryFileRegistration(FolderFd, ".nocturo-more").Registered());
  Held.pop_back();
  EXPECT_TRUE(TTemporaryFileRegistration(FolderFd, ".nocturo-more").Registered());
  Held.clear();
  EXPECT_FALSE(TTemporaryFileRegistration(FolderFd, std::string(40, 'n')).Registered());
  ::close(FolderFd);
}

// The runner rewrites from several threads at once (--jobs), each through its own slot.
TEST(TTemporaryFileRegistration, ThreadsRewritingAtOnceLeaveEveryFileWhole) {
  test::TTempFolder Folder;
  constexpr int kThreads = 8, kWrites = 24, kTargets = 3;
  const auto ContentOf = [](int Thread, int Write) {
    return std::to_string(Thread) + "/" + std::to_string(Write) + std::string(3000, 'x');
  };
  std::vector<std::thread> Threads;
  std::atomic<int> Failures = 0;
  for (int T = 0; T < kThreads; ++T)
    Threads.emplace_back([&, T] {
      for (int W = 0; W < kWrites; ++W) {
        const auto Path = Folder.Path() / ("t" + std::to_string(W % kTargets) + ".csv");
        if (WriteFileAtomically(Path.string(), ContentOf(T, W))) ++Failures;
      }
    });
  for (auto& Thread : Threads) Thread.join();
  EXPECT_EQ(Failures, 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), kTargets);
  for (int Target = 0; Target < kTargets; ++Target) {
    const std::string Content =
        ReadWholeFile(Folder.Path() / ("t" + std::to_string(Target) + ".csv"));
    const auto Slash = Content.find('/');
    ASSERT_NE(Slash, std::string::npos);
    const int Thread = std::stoi(Content.substr(0, Slash));
    const int Write = std::stoi(Content.substr(Slash + 1));
    EXPECT_EQ(Write % kTargets, Target);
    EXPECT_EQ(Content, ContentOf(Thread, Write));
  }
}

}  // namespace
}  // namespace nocturo
