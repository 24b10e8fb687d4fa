// nocturo-cli for Windows under wine: names with accents and CJK characters, runs at once on one
// cumulative results file, --chart, and Ctrl-C in the middle of a rewrite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/paths.h"
#include "common/system_windows.h"
#include "common/text_lines.h"
#include "tests/support/cli_run.h"
#include "tests/windows/windows_test_files.h"

namespace nocturo {
namespace {

using test::RunCli;
using test::TCliRun;
using test::TUtf8Folder;

std::string RealExport() {
  return test::ReadWholeFile(
      test::TestDataPath("20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv"));
}

// Starts Command (a full command line) and gives its process, or nothing.
HANDLE Start(const std::wstring& Command, DWORD Flags = 0) {
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Process{};
  std::wstring Line = Command;
  if (!::CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, Flags, nullptr, nullptr,
                        &Startup, &Process))
    return nullptr;
  ::CloseHandle(Process.hThread);
  return Process.hProcess;
}

DWORD WaitForExit(HANDLE Process, DWORD Milliseconds = 60000) {
  DWORD Exit = STILL_ACTIVE;
  if (::WaitForSingleObject(Process, Milliseconds) == WAIT_OBJECT_0)
    ::GetExitCodeProcess(Process, &Exit);
  return Exit;
}

std::wstring Quoted(const std::string& Utf8) {
  return L"\"" + WideFromUtf8(Utf8) + L"\"";
}

TEST(WindowsRunner, ChecksFilesNamedWithAccentsOrCjk) {
  const std::string Export = RealExport();
  for (const std::string Name : {"événement.csv", "観測.csv", "données 観測/événement.csv"}) {
    SCOPED_TRACE(Name);
    TUtf8Folder Folder;
    const std::string Path = Folder.Put(Name, Export);
    const TCliRun Cos = RunCli({"occulted-signal", "--mag-drop", "0.8", Path}, " ");
    EXPECT_EQ(Cos.Exit, 0) << Cos.Err;
    const std::string Sub(FolderOf(Name));
    EXPECT_TRUE(Folder.Has(Sub + "_CheckOccultSignal_Results.csv"));
    const TCliRun Cts = RunCli({"timestamps", "--exposure", "60", Path}, " ");
    EXPECT_EQ(Cts.Exit, 0) << Cts.Err;
    const std::string Stem = RemoveCsvFromFileName(FileNameOf(Name));
    const auto Names = Folder.Names(Sub);
    EXPECT_EQ(
        std::count_if(Names.begin(), Names.end(),
                      [&](const std::string& File) { return File.starts_with(Stem + "_CTS"); }),
        1)
        << Cts.Out;
  }
}

// The program itself, started with a UTF-16 command line, and four runs of it at once on files
// of one folder: the cumulative results file gets its header once and one row per run.
TEST(WindowsRunner, RunsAtOnceAppendOneRowEachToTheCumulativeFile) {
  TUtf8Folder Folder;
  const std::string Export = RealExport();
  std::vector<HANDLE> Runs;
  for (int Run = 0; Run < 4; ++Run) {
    const std::string Input = Folder.Put("観測 " + std::to_string(Run) + ".csv", Export);
    Runs.push_back(Start(
        Quoted(NOCTURO_CLI_PATH) + L" occulted-signal --mag-drop 0.8 " + Quoted(Input) + L" --json",
        CREATE_NO_WINDOW));
    ASSERT_NE(Runs.back(), nullptr);
  }
  for (HANDLE Run : Runs) {
    EXPECT_EQ(WaitForExit(Run), 0u);
    ::CloseHandle(Run);
  }
  const TTextLines Lines = TTextLines::ReadFile(Folder.At("_CheckOccultSignal_Results.csv"));
  ASSERT_EQ(Lines.size(), 5u);
  for (std::size_t Row = 1; Row < Lines.size(); ++Row) EXPECT_NE(Lines[Row], Lines[0]);
}

TEST(WindowsRunner, ChartEndsWithItsReasonAndTheUsageStatus) {
  TUtf8Folder Folder;
  const std::string Path = Folder.Put("real.csv", RealExport());
  const TCliRun Run =
      RunCli({"occulted-signal", "--mag-drop", "0.8", "--chart", Folder.At("c.png"), Path});
  EXPECT_EQ(Run.Exit, 2);
  EXPECT_EQ(Run.Err,
            "nocturo-cli: --chart is not available in the Windows runner: the chart is drawn with "
            "Qt, which this build does not have. The reports and results files are written as "
            "usual without it.\n");
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"real.csv"});
}

// A rewrite caught by Ctrl-C leaves no temporary file. wine sends no console event to a program
// that has no console of its own (as under CTest), so when Ctrl-Break does not reach the child,
// the child runs the installed handler itself and ends as the system's default handler would.
TEST(WindowsRunner, CtrlCDuringAWriteLeavesNoTemporaryFile) {
  for (const bool CallHandler : {false, true}) {
    SCOPED_TRACE(CallHandler ? "handler called" : "Ctrl-Break sent");
    TUtf8Folder Folder;
    const std::string Temporary = Folder.At(".nocturo-观测tmp");
    const std::string Ready = Folder.At("ready");
    HANDLE Child = Start(Quoted(NOCTURO_CTRL_C_CHILD) + L" " + Quoted(Temporary) + L" " +
                             Quoted(Ready) + (CallHandler ? L" --call-handler" : L""),
                         CREATE_NEW_PROCESS_GROUP);
    ASSERT_NE(Child, nullptr);
    for (int Wait = 0; Wait < 600 && !Folder.Has("ready"); ++Wait) ::Sleep(50);
    ASSERT_TRUE(Folder.Has("ready"));
    if (!CallHandler) ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, ::GetProcessId(Child));
    const DWORD Exit = WaitForExit(Child, CallHandler ? 60000 : 5000);
    if (Exit == STILL_ACTIVE) {
      ::TerminateProcess(Child, 1);
      ::CloseHandle(Child);
      ASSERT_FALSE(CallHandler);
      GTEST_LOG_(INFO) << "no console event reaches the child here; the handler test stands in";
      continue;
    }
    ::CloseHandle(Child);
    EXPECT_EQ(Exit, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"ready"});
  }
}

}  // namespace
}  // namespace nocturo
