/*
 * Checks the results-file writers. It covers the error texts and messages, AppendResultsFile's
 * creation, header, retry and short-write behaviour and its appending from many processes at once,
 * RewriteResultsFile's refusals, and WriteFileAtomically's handling of links, devices, pipes,
 * permissions and failed writes. TTempFolder gives each test its own folder. TFakePlatform records
 * every message with its Kind and Text and answers retry questions as AnswerRetry sets.
 * TFileSizeLimit and AsOrdinaryUser make writes fail in a controlled way, and several tests
 * compare a folder's entries before and after to show that nothing is left behind.
 */
#include "common/results_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "common/file_errors.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

using test::ReadWholeFile;
using TKind = test::TFakePlatform::TMessage::TKind;

TEST(FileErrorText, NamesTheCommonFailures) {
  // EACCES and EPERM share one text.
  EXPECT_EQ(FileErrorText(EACCES), "Access denied");
  EXPECT_EQ(FileErrorText(EPERM), "Access denied");
  EXPECT_EQ(FileErrorText(ENOSPC), "Disk Full");
  EXPECT_EQ(FileErrorText(ENOENT), "File not found");
  EXPECT_EQ(FileErrorText(ENOTDIR), "Not a directory");
}

// Only "Access denied" gets the two-paragraph layout with advice to close the file. Any other
// detail follows the short layout, and CreateErrorMessage puts the detail on a line of its own.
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

// Each call ends its text with CRLF even when the text already ends with one, so "row 2\r\n" and
// "" each add an extra line ending.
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

// Writing to /dev/full fails with no space left. With two retries answered, three Retry messages
// come, each ending with the path on its own line.
TEST(AppendResultsFile, RetriesAnExistingFileUntilTheUserCancels) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  test::TFakePlatform Platform;
  Platform.AnswerRetry(2);
  EXPECT_FALSE(AppendResultsFile(Platform, "row", "/dev/full"));
  ASSERT_EQ(Platform.Messages.size(), 3u);
  for (const auto& Message : Platform.Messages) {
    EXPECT_EQ(Message.Kind, TKind::Retry);
    EXPECT_EQ(Message.Text, "Append\nFile handling error occurred. Details: Disk Full\n/dev/full");
  }
}

// A path below a plain file cannot be created. For a new file one Plain message is shown, and the
// five retry answers are never used.
TEST(AppendResultsFile, GivesUpANewFileAfterOneMessage) {
  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  Platform.AnswerRetry(5);
  const std::string NotAFolder = Folder.Write("plain.txt", "x");
  EXPECT_FALSE(AppendResultsFile(Platform, "row", NotAFolder + "/results.csv"));
  ASSERT_EQ(Platform.Messages.size(), 1u);
  EXPECT_EQ(Platform.Messages[0].Kind, TKind::Plain);
  EXPECT_EQ(Platform.Messages[0].Text,
            "Rewrite\nFile handling error occurred. Details: \nNot a directory\n" + NotAFolder +
                "/results.csv");
}

// The header goes in only when the file is new or empty. The second append to the same file adds
// no second header.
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
  // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the test
  // process. Only the soft limit is lowered.
  explicit TFileSizeLimit(rlim_t Bytes) {
    ::getrlimit(RLIMIT_FSIZE, &Saved);
    SavedHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit = Saved;
    Limit.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_FSIZE, &Limit);
  }
  // Restores the saved limit and handler when the scope ends.
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &Saved);
    ::signal(SIGXFSZ, SavedHandler);
  }
  // Copying is refused, so the saved limit and handler are restored only once.
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit Saved{};
  sighandler_t SavedHandler;
};

// The short write must be undone: no part of the row stays, and the next row starts on a line of
// its own.
TEST(AppendResultsFile, AShortWriteLeavesTheFileAsItWas) {
  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  const std::string Earlier = "head\r\nrow 1\r\n";
  const std::string Path = Folder.Write("results.csv", Earlier);
  {
    // The braces end the limit before the file is read and appended to again.
    const TFileSizeLimit Limit(Earlier.size() + 5);  // room for part of the row only
    EXPECT_FALSE(AppendResultsFile(Platform, "b.csv,0.8,200,3663.4", Path, "head\r\n"));
  }
  EXPECT_EQ(ReadWholeFile(Path), Earlier);
  ASSERT_EQ(Platform.Messages.size(), 1u);
  EXPECT_EQ(Platform.Messages[0].Text,
            "Append\nFile handling error occurred. Details: Disk Full\n" + Path);
  // The next run's row starts on a line of its own.
  EXPECT_TRUE(AppendResultsFile(Platform, "row 2", Path, "head\r\n"));
  EXPECT_EQ(ReadWholeFile(Path), Earlier + "row 2\r\n");

  // A new file that takes no byte stays empty, so the next row brings the header with it.
  const std::string New = (Folder.Path() / "new.csv").string();
  {
    // A limit of zero bytes on a new file gives a Plain message, as for any new file, and leaves
    // the file empty.
    const TFileSizeLimit Limit(0);
    EXPECT_FALSE(AppendResultsFile(Platform, "row 1", New, "head\r\n"));
  }
  EXPECT_EQ(ReadWholeFile(New), "");
  EXPECT_EQ(Platform.Messages.back().Kind, TKind::Plain);
  EXPECT_TRUE(AppendResultsFile(Platform, "row 1", New, "head\r\n"));
  EXPECT_EQ(ReadWholeFile(New), "head\r\nrow 1\r\n");
}

// Thirty-two processes append at the same moment. The file must end up with exactly one header
// line and 32 different rows, each whole, so interleaved writes would break a row's ending of 200
// x's.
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
    // getline splits on '\n' only, so every line still carries its '\r'.
    EXPECT_TRUE(Line.ends_with(std::string(200, 'x') + "\r")) << Line;
    Rows.insert(Line);
  }
  EXPECT_EQ(Rows.size(), static_cast<std::size_t>(kProcesses));
}

TEST(RewriteResultsFile, WritesANameAsLongAsTheFolderAllows) {
  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  // The file name is 255 bytes long, and the rewrite must still succeed.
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
    // setgid comes before setuid, because once the user id is dropped the group can no longer be
    // changed. Exit status 99 tells the parent the drop failed.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    ::_exit(Action());
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  // 98 stands for a child that did not exit normally, for example one killed by a signal.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 98;
}

// The folder would allow a rename over the file, yet the file itself is read-only to this user.
// The rewrite must refuse with the access-denied message and leave both the content and the
// folder's single entry as they were.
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
                             "Check if the Results file is open.\nClose it and click OK.\n" +
                                 Path;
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
  // The rewrite also ends the text with CRLF, and nothing of the longer old content remains.
  EXPECT_EQ(ReadWholeFile(Path), "new\r\n\r\n");
  EXPECT_TRUE(Platform.Messages.empty());
  // Nothing but the results file is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 1);
}

// With one retry answered, two messages are expected, and the second must be a Retry with its
// detail on the same line.
TEST(RewriteResultsFile, RetriesAndLeavesNothingBehindWhenCancelled) {
  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  Platform.AnswerRetry(1);
  const std::string NotAFolder = Folder.Write("plain.txt", "x");
  EXPECT_FALSE(RewriteResultsFile(Platform, "new", NotAFolder + "/results.csv"));
  ASSERT_EQ(Platform.Messages.size(), 2u);
  EXPECT_EQ(Platform.Messages[1].Kind, TKind::Retry);
  EXPECT_EQ(Platform.Messages[1].Text,
            "Rewrite\nFile handling error occurred. Details: Not a directory\n" + NotAFolder +
                "/results.csv");

  // A folder in the way of the rename: the temporary file is removed again.
  std::filesystem::create_directory(Folder.Path() / "taken.csv");
  EXPECT_FALSE(RewriteResultsFile(Platform, "new", (Folder.Path() / "taken.csv").string()));
  // Only plain.txt and the folder in the way remain, so the temporary file is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 2);
}

// The entries of a folder: what a rewrite leaves behind shows here.
std::set<std::string> EntriesOf(const std::filesystem::path& Folder) {
  std::set<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.insert(Entry.path().filename().string());
  return Names;
}

// lstat gives the mode of a link itself, not of its target. The zero-initialised struct gives mode
// 0 for a missing path.
mode_t ModeOf(const std::string& Path) {
  struct stat Info {};
  ::lstat(Path.c_str(), &Info);
  return Info.st_mode;
}

// Links may be relative, chained, absolute, dangling to a file still to be made, or relative from
// a subfolder. In each case the final target is written, stays a regular file, and keeps its
// permissions, such as 0640. The link's text is left unchanged.
TEST(WriteFileAtomically, ReplacesTheFileALinkLeadsToWhereItLies) {
  test::TTempFolder Folder;
  const auto& Top = Folder.Path();
  std::filesystem::create_directory(Top / "other");
  const std::string Own = Folder.Write("own.csv", "old\r\n");
  const std::string Far = Folder.Write("other/far.csv", "old far\r\n");
  ::chmod(Far.c_str(), 0640);
  std::filesystem::create_symlink("own.csv", Top / "to_own.csv");
  std::filesystem::create_symlink("to_own.csv", Top / "chain.csv");
  std::filesystem::create_symlink(Far, Top / "to_far.csv");
  std::filesystem::create_symlink("other/new.csv", Top / "to_new.csv");  // not there yet
  std::filesystem::create_symlink("../own.csv", Top / "other" / "back.csv");

  struct TCase {
    std::string Link;
    std::string Target;
    mode_t Permissions;
  };
  const TCase Cases[] = {
      {"to_own.csv", Own, 0644},     {"chain.csv", Own, 0644},
      {"to_far.csv", Far, 0640},     {"to_new.csv", (Top / "other/new.csv").string(), 0644},
      {"other/back.csv", Own, 0644},
  };
  ::chmod(Own.c_str(), 0644);
  // With umask 022, a file made through the dangling link gets 0644. The old mask is restored
  // after the loop.
  const mode_t Mask = ::umask(022);
  for (const auto& Case : Cases) {
    const std::string Link = (Top / Case.Link).string();
    const auto LinkText = std::filesystem::read_symlink(Link);
    const std::string Content = "written through " + Case.Link + "\r\n";
    EXPECT_EQ(WriteFileAtomically(Link, Content), std::nullopt) << Case.Link;
    EXPECT_EQ(ReadWholeFile(Case.Target), Content) << Case.Link;
    EXPECT_TRUE(S_ISREG(ModeOf(Case.Target))) << Case.Link;
    EXPECT_EQ(ModeOf(Case.Target) & 07777, Case.Permissions) << Case.Link;
    EXPECT_EQ(std::filesystem::read_symlink(Link), LinkText) << Case.Link;
  }
  ::umask(Mask);
  // No temporary or extra entry is left, and new.csv now exists where the dangling link pointed.
  EXPECT_EQ(EntriesOf(Top), (std::set<std::string>{"own.csv", "to_own.csv", "chain.csv",
                                                   "to_far.csv", "to_new.csv", "other"}));
  EXPECT_EQ(EntriesOf(Top / "other"), (std::set<std::string>{"far.csv", "new.csv", "back.csv"}));

  std::filesystem::create_symlink("loop_b.csv", Top / "loop_a.csv");
  std::filesystem::create_symlink("loop_a.csv", Top / "loop_b.csv");
  // A loop of links fails with the system's text for ELOOP.
  EXPECT_EQ(WriteFileAtomically((Top / "loop_a.csv").string(), "x"),
            "Too many levels of symbolic links");
}

TEST(WriteFileAtomically, WritesThroughADeviceAndAPipeThatIsRead) {
  test::TTempFolder Folder;
  // A node of the null device of its own, so that a fault never touches the system's /dev/null.
  const std::string Null = (Folder.Path() / "null.csv").string();
  // mknod needs privileges. When it fails, or the node cannot be opened for writing, that part is
  // skipped.
  if (::mknod(Null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
    const int Probe = ::open(Null.c_str(), O_WRONLY);
    if (Probe >= 0) {
      ::close(Probe);
      EXPECT_EQ(WriteFileAtomically(Null, "row\r\n"), std::nullopt);
      // The device node must stay a device and not be replaced by a regular file.
      EXPECT_TRUE(S_ISCHR(ModeOf(Null)));
      std::filesystem::create_symlink("null.csv", Folder.Path() / "to_null.csv");
      EXPECT_EQ(WriteFileAtomically((Folder.Path() / "to_null.csv").string(), "row"), std::nullopt);
      EXPECT_TRUE(S_ISCHR(ModeOf(Null)));
    }
  }
  const std::string Full = (Folder.Path() / "full.csv").string();
  if (::mknod(Full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) {
    const int Probe = ::open(Full.c_str(), O_WRONLY);
    if (Probe >= 0) {
      ::close(Probe);
      // The full-device node must produce the Disk Full detail.
      EXPECT_EQ(WriteFileAtomically(Full, "row\r\n"), "Disk Full");
      EXPECT_TRUE(S_ISCHR(ModeOf(Full)));
    }
  }

  const std::string Fifo = (Folder.Path() / "pipe.csv").string();
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  // O_NONBLOCK lets the open return without a writer, and the open reader lets the write succeed.
  const int Reader = ::open(Fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(Reader, 0);
  EXPECT_EQ(WriteFileAtomically(Fifo, "row 1\r\nrow 2\r\n"), std::nullopt);
  char Read[64] = {};
  // A failed read returns -1, which is clamped to 0 so the string length is never negative.
  EXPECT_EQ(std::string(Read, std::max<ssize_t>(0, ::read(Reader, Read, sizeof Read))),
            "row 1\r\nrow 2\r\n");
  ::close(Reader);
  EXPECT_TRUE(S_ISFIFO(ModeOf(Fifo)));

  // A link of /proc to an open pipe, as /dev/stdout is when the output goes to a program.
  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  const auto Output = Folder.Path() / "stdout.csv";
  std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(Pipe[1]), Output);
  // /proc/self inside WriteFileAtomically names this same test process, so the link leads to
  // Pipe[1].
  EXPECT_EQ(WriteFileAtomically(Output.string(), "summary\r\n"), std::nullopt);
  ::close(Pipe[1]);
  EXPECT_EQ(std::string(Read, std::max<ssize_t>(0, ::read(Pipe[0], Read, sizeof Read))),
            "summary\r\n");
  ::close(Pipe[0]);
  EXPECT_TRUE(std::filesystem::is_symlink(Output));
  // No entry starting with a dot is left in the folder.
  EXPECT_TRUE(std::ranges::none_of(EntriesOf(Folder.Path()),
                                   [](const std::string& Name) { return Name[0] == '.'; }));
}

// A pipe with no reader, a folder and a socket are each refused with their own detail. The node
// keeps its kind, and no entry is added to the folder.
TEST(WriteFileAtomically, RefusesAPipeNobodyReadsAndWhatCannotBeWritten) {
  test::TTempFolder Folder;
  const std::string Fifo = (Folder.Path() / "pipe.csv").string();
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(Folder.Path() / "folder.csv");
  const std::string Socket = (Folder.Path() / "socket.csv").string();
  const int SocketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  // snprintf bounds the path by the size of sun_path.
  std::snprintf(Address.sun_path, sizeof Address.sun_path, "%s", Socket.c_str());
  ASSERT_EQ(::bind(SocketFd, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);

  const std::pair<std::string, std::string> Cases[] = {
      {Fifo, "No program reads the pipe"},
      {(Folder.Path() / "folder.csv").string(), "Is a directory"},
      {Socket, "Not a regular file"},
  };
  const auto Before = EntriesOf(Folder.Path());
  for (const auto& [Path, Text] : Cases) {
    const mode_t Kind = ModeOf(Path) & S_IFMT;
    test::TFakePlatform Platform;
    EXPECT_FALSE(RewriteResultsFile(Platform, "row", Path));
    ASSERT_EQ(Platform.Messages.size(), 1u);
    EXPECT_EQ(Platform.Messages[0].Text,
              "Rewrite\nFile handling error occurred. Details: " + Text + "\n" + Path);
    EXPECT_EQ(ModeOf(Path) & S_IFMT, Kind) << Path;
  }
  EXPECT_EQ(EntriesOf(Folder.Path()), Before);
  ::close(SocketFd);
}

// An existing file keeps its mode, here 0604. A new file gets 0666 minus the umask, 0666 & ~027 =
// 0640. A write cut short by the size limit leaves the old content and no temporary entry behind.
TEST(WriteFileAtomically, KeepsPermissionsAndLeavesTheOldContentWholeWhenAWriteFails) {
  test::TTempFolder Folder;
  const std::string Path = Folder.Write("results.csv", "the old content\r\n");
  ::chmod(Path.c_str(), 0604);
  EXPECT_EQ(WriteFileAtomically(Path, "new\r\n"), std::nullopt);
  EXPECT_EQ(ModeOf(Path) & 07777, 0604u);

  const mode_t Earlier = ::umask(027);
  const std::string New = (Folder.Path() / "new.csv").string();
  EXPECT_EQ(WriteFileAtomically(New, "new\r\n"), std::nullopt);
  ::umask(Earlier);
  EXPECT_EQ(ModeOf(New) & 07777, 0640u);

  {
    const TFileSizeLimit Limit(10);
    EXPECT_EQ(WriteFileAtomically(Path, std::string(100, 'x')), "File too large");
  }
  EXPECT_EQ(ReadWholeFile(Path), "new\r\n");
  EXPECT_EQ(EntriesOf(Folder.Path()), (std::set<std::string>{"results.csv", "new.csv"}));
}

}  // namespace
}  // namespace nocturo
