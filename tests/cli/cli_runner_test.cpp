/*
 * Exercises the nocturo-cli command line through the RunCli helper, which gives back the exit
 * status, standard output and standard error of one run, and in a few tests through the built
 * program under a shell via popen. Each test gets a fresh temporary folder that is made the
 * working directory and holds a one-object Tangra file, run.csv, and a file of another format,
 * other.csv, so bare names in the arguments resolve there. The tests cover usage refusals and
 * their two-line messages, per-command help, the order of options and files around "--", the
 * checks on the thousands separator, equivalence with a German locale, format and file errors, and
 * the info report.
 */
#include "cli/cli_runner.h"

#include "tests/support/cli_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/test_support.h"

namespace nocturo {
namespace {

using test::RunCli;
using test::TCliRun;

// The shared one-object header followed by two data rows, frames 7 and 8; the info test below
// therefore expects "data rows: 2".
const std::string kOneObject = std::string(test::kOneObjectHeader) +
                               "7,[08:48:48.666],87877,44718\n8,[08:48:48.706],87870,44710\n";

// Members are initialised in declaration order, so the folder exists before Here makes it the
// working directory and before the two files are written into it.
class NocturoCli : public ::testing::Test {
 protected:
  test::TTempFolder Folder;
  test::TWorkingDirectory Here{Folder.Path()};
  std::string Tangra = Folder.Write("run.csv", kOneObject);
  std::string NotTangra = Folder.Write("other.csv", "Date,Value\n1,2\n");
};

TEST_F(NocturoCli, RefusesWrongUsageWithStatus2) {
  // Every case must end with the usage status, write nothing on standard output and write
  // something on standard error.
  const std::vector<std::string> Cases[] = {
      {},
      {"bogus", "run.csv"},
      {"timestamps", "run.csv"},                 // missing --exposure
      {"timestamps", "--exposure", "40"},        // missing FILE
      {"timestamps", "--exposure"},              // option without its value
      {"timestamps", "--leds", "1", "run.csv"},  // another check's option
      {"info", "run.csv", "more"},               // a second FILE for info
      {"timestamps", "--exposure", "40", "--thousands-separator", "ab", "run.csv"},
      {"acquisition-delay", "--leds", "2", "run.csv"},
      {"info", "--json", "run.csv"},  // batch options belong to the checks
      {"timestamps", "--exposure", "40", "--jobs", "two", "run.csv"},
      {"timestamps", "--exposure", "40", "--jobs", "-1", "run.csv"},
      {"timestamps", "--exposure", "40", "--json=yes", "run.csv"},
      {"timestamps", "--exposure", "40", "--chart-size", "1600", "run.csv"},
      {"timestamps", "--exposure", "40", "--chart-size", "0x900", "run.csv"},
      {"timestamps", "--exposure", "40", "--chart-size", "1600x900x2", "run.csv"},
      {"timestamps", "--exposure", "40", "--chart", "a.png", "run.csv", "run.csv"},
  };
  for (const auto& Arguments : Cases) {
    const TCliRun Result = RunCli(Arguments);
    // PrintToString labels a failing expectation with the arguments of its case.
    EXPECT_EQ(Result.Exit, kExitUsage) << testing::PrintToString(Arguments);
    EXPECT_TRUE(Result.Out.empty());
    EXPECT_FALSE(Result.Err.empty());
  }
}

// The first line of a usage error names what is wrong; a misspelt option is told before the
// parameter it leaves missing.
TEST_F(NocturoCli, UsageErrorsNameTheOptionConcerned) {
  // Named is text that the first line of standard error must contain.
  const struct {
    std::vector<std::string> Arguments;
    std::string Named;
  } Cases[] = {
      {{"bogus", "run.csv"}, "bogus"},
      {{"timestamps", "--leds", "1", "run.csv"}, "--leds"},
      {{"timestamps", "run.csv"}, "--exposure"},
      {{"timestamps", "--exposure"}, "--exposure"},
      {{"timestamps", "--exposure", "40"}, "FILE"},
      {{"info", "--json", "run.csv"}, "--json"},
      {{"info", "run.csv", "more"}, "more"},
      {{"timestamps", "--exposure", "40", "--json=yes", "run.csv"}, "json"},
      {{"timestamps", "--exposure", "40", "--jobs", "two", "run.csv"}, "--jobs"},
      {{"timestamps", "--exposure", "40", "--chart-size", "1600", "run.csv"}, "--chart-size"},
      {{"acquisition-delay", "--leds", "2", "run.csv"}, "--leds"},
      {{"timestamps", "--exposure", "40", "-x.csv"}, "-x.csv"},
  };
  for (const auto& Case : Cases) {
    const TCliRun Result = RunCli(Case.Arguments);
    EXPECT_EQ(Result.Exit, kExitUsage) << testing::PrintToString(Case.Arguments);
    // If standard error has no newline, find gives npos and substr keeps the whole text.
    const std::string FirstLine = Result.Err.substr(0, Result.Err.find('\n'));
    EXPECT_TRUE(FirstLine.starts_with("nocturo-cli: ")) << FirstLine;
    EXPECT_NE(FirstLine.find(Case.Named), std::string::npos) << FirstLine;
    // One line more, where the help is; not the help itself.
    const std::string Command =
        Case.Arguments.front() == "bogus" ? "" : " " + Case.Arguments.front();
    // The tail starts at the newline that ends the first line, so standard error must be exactly
    // two lines.
    EXPECT_EQ(Result.Err.substr(FirstLine.size()),
              "\nTry 'nocturo-cli" + Command + " --help' for more information.\n");
  }
}

// "COMMAND --help" (or -h), wherever it stands before "--", prints that command's help on standard
// output and succeeds; after "--" it is a FILE.
TEST_F(NocturoCli, EachCommandHasItsOwnHelp) {
  // Synopsis must open the usage line, Has must appear in the help, and HasNot, an option of
  // another command, must not appear.
  const struct {
    std::vector<std::string> Arguments;
    std::string Synopsis;
    std::string Has;
    std::string HasNot;
  } Cases[] = {
      {{"timestamps", "--help"}, "timestamps --exposure TEXT", "--jobs N", "--duration"},
      {{"occulted-signal", "--mag-drop", "0.8", "-h", "run.csv"},
       "occulted-signal --mag-drop TEXT",
       "--objects",
       "--leds"},
      {{"acquisition-delay", "--help", "--leds", "7"},
       "acquisition-delay --leds N",
       "1 or 3",
       "--exposure"},
      {{"detectability", "--bogus", "--help"},
       "detectability --mag-drop TEXT --duration SECONDS",
       "--trials N",
       "--exposure"},
      {{"info", "--help"}, "info [--thousands-separator SEP] FILE", "data rows", "--json"},
  };
  for (const auto& Case : Cases) {
    const TCliRun Result = RunCli(Case.Arguments);
    EXPECT_EQ(Result.Exit, kExitOk) << testing::PrintToString(Case.Arguments) << Result.Err;
    EXPECT_TRUE(Result.Out.starts_with("Usage:\n  nocturo-cli " + Case.Synopsis)) << Result.Out;
    EXPECT_NE(Result.Out.find(Case.Has), std::string::npos) << Result.Out;
    EXPECT_EQ(Result.Out.find(Case.HasNot), std::string::npos) << Result.Out;
    EXPECT_NE(Result.Out.find("Exit status"), std::string::npos);
    EXPECT_TRUE(Result.Err.empty()) << Result.Err;
  }
  // Past "--", "--help" is a file name. No such file exists, so the run fails, yet a JSON record
  // naming the file is still printed.
  const TCliRun File = RunCli({"timestamps", "--exposure", "40", "--json", "--", "--help"});
  EXPECT_EQ(File.Exit, kExitFailed);
  EXPECT_NE(File.Out.find("\"file\":"), std::string::npos) << File.Out;
}

// "--OPTION=" gives the option the empty text, never the next argument.
TEST_F(NocturoCli, AnEmptyValueAfterTheEqualsSignIsEmpty) {
  // If "=" took the next argument, run.csv would become the value and FILE would be missing.
  // Instead an empty separator is accepted in silence, empty numbers get the window's one-line
  // number message, and an empty --objects gets its own two-line usage error.
  const struct {
    std::vector<std::string> Arguments;
    int Exit;
    std::string Err;
  } Cases[] = {
      {{"timestamps", "--exposure", "40", "--thousands-separator=", "run.csv"}, kExitOk, ""},
      {{"timestamps", "--exposure=", "run.csv"},
       kExitUsage,
       "The value entered is not a valid integer number.\n"},
      {{"occulted-signal", "--mag-drop=", "run.csv"},
       kExitUsage,
       "The value entered is not a valid decimal number.\n"},
      {{"occulted-signal", "--mag-drop", "1", "--objects=", "run.csv"},
       kExitUsage,
       "nocturo-cli: --objects takes aperture names separated by ',', none of them empty\n"
       "Try 'nocturo-cli occulted-signal --help' for more information.\n"},
  };
  for (const auto& Case : Cases) {
    const TCliRun Result = RunCli(Case.Arguments);
    EXPECT_EQ(Result.Exit, Case.Exit) << testing::PrintToString(Case.Arguments) << Result.Err;
    EXPECT_EQ(Result.Err, Case.Err) << testing::PrintToString(Case.Arguments);
  }
}

// Options go anywhere before "--", which ends them wherever it stands; a FILE may be named like a
// check or an option, and an option given twice takes its later value.
TEST_F(NocturoCli, ReadsFilesAndOptionsInAnyOrder) {
  // These files are named like options and commands so that the cases can pass them as FILE
  // arguments.
  for (const char* Name : {"--json", "-x.csv", "info", "timestamps"})
    Folder.Write(Name, kOneObject);
  // In the third case the second "timestamps" and "info" are files, and the bad "4o" is replaced
  // by the later "--exposure=40", so both runs succeed.
  const struct {
    std::vector<std::string> Arguments;
    std::vector<std::string> Files;  // the runs, in order
  } Cases[] = {
      {{"timestamps", "--json", "--exposure", "40", "run.csv", "--", "--json", "-x.csv", "--"},
       {"run.csv", "--json", "-x.csv", "--"}},
      {{"timestamps", "--exposure", "40", "--json", "--", "run.csv", "info"}, {"run.csv", "info"}},
      {{"timestamps", "timestamps", "--exposure", "4o", "info", "--json", "--exposure=40"},
       {"timestamps", "info"}},
  };
  for (const auto& Case : Cases) {
    const TCliRun Result = RunCli(Case.Arguments);
    // Each line of standard output is one JSON record per run.
    std::istringstream Lines(Result.Out);
    std::vector<std::string> Files;
    for (std::string Line; std::getline(Lines, Line);) {
      const nlohmann::json Record = nlohmann::json::parse(Line);
      // Only the file name is compared, since the record's "file" may hold a longer path.
      Files.push_back(std::filesystem::path(Record["file"].get<std::string>()).filename().string());
      // No file is named "--": its run fails, and every other one ends with its report.
      EXPECT_EQ(Record["exit_status"], Files.back() == "--" ? kExitFailed : kExitOk) << Line;
    }
    EXPECT_EQ(Files, Case.Files) << testing::PrintToString(Case.Arguments) << Result.Err;
  }
}

// A separator that can be part of a number would be read into the numbers, a control character
// would cut the rows of the results files, and a broken UTF-8 sequence would reach the reports.
TEST_F(NocturoCli, RefusesSeparatorsThatCanBePartOfANumberOrAreNotOneCharacter) {
  // Characters that can be part of a number, control characters, and byte sequences that are not
  // one valid UTF-8 character, each of which must be refused with the same message.
  for (const std::string& Separator : std::vector<std::string>{
           "\n", "\r", "\t", std::string(1, '\0'), "\x7F", "\xC2\x85", "0", "7", "+", "-", "e", "E",
           "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "\xE2\x80"}) {
    const TCliRun Result =
        RunCli({"timestamps", "--exposure", "40", "--thousands-separator", Separator, "run.csv"});
    EXPECT_EQ(Result.Exit, kExitUsage) << testing::PrintToString(Separator);
    EXPECT_NE(Result.Err.find("--thousands-separator takes one character"), std::string::npos);
  }
  // The empty text, blanks, punctuation and multi-byte characters, which must all run to
  // completion.
  for (const std::string& Separator : std::vector<std::string>{
           "", " ", ",", "'", ".", "\xC2\xA0", "\xE2\x80\xAF", "\xF0\x9F\x98\x80"}) {
    const TCliRun Result =
        RunCli({"timestamps", "--exposure", "40", "--thousands-separator", Separator, "run.csv"});
    EXPECT_EQ(Result.Exit, kExitOk) << testing::PrintToString(Separator) << Result.Err;
  }
}

// '.' is the separator of a German locale: given as an option, it gives what the real program
// writes under that locale.
TEST_F(NocturoCli, ADotSeparatorGivesWhatAGermanLocaleGives) {
  // The path of the built program, as a macro supplied to this test's build.
  const std::string Program = NOCTURO_CLI_PATH;
  const std::string Data =
      test::TestDataPath("20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv");
  // The copy lets every command name the file by the relative name real.csv in the working
  // directory.
  std::filesystem::copy_file(Data, Folder.Path() / "real.csv");
  // Runs a command under the shell with standard error merged into the pipe, so both streams are
  // compared. It expects the command to exit with status 0.
  const auto Output = [&](const std::string& Command) {
    std::string Text;
    FILE* Pipe = ::popen((Command + " 2>&1").c_str(), "r");
    char Buffer[4096];
    // Reads until fread returns 0, which happens at end of stream.
    for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;)
      Text.append(Buffer, Got);
    EXPECT_EQ(::pclose(Pipe), 0) << Command << "\n" << Text;
    return Text;
  };
  for (const std::string Run : {" occulted-signal --mag-drop 0.8", " timestamps --exposure 40"}) {
    // The same run, once under the German locale and once under the C locale with "." as the
    // option, must give identical bytes.
    const std::string German = Output("LC_ALL=de_DE.UTF-8 " + Program + Run + " real.csv");
    const std::string Given =
        Output("LC_ALL=C " + Program + Run + " --thousands-separator . real.csv");
    EXPECT_EQ(Given, German);
  }
  // The occulted-signal report groups its thousands: 2.388.6 and not 2388.6.
  EXPECT_NE(Output("LC_ALL=C " + Program + " occulted-signal --mag-drop 0.8 real.csv"),
            Output("LC_ALL=de_DE.UTF-8 " + Program + " occulted-signal --mag-drop 0.8 real.csv"));
}

TEST_F(NocturoCli, RefusesTheParameterTextsTheWindowRefuses) {
  // Unlike the other usage errors, this message is a single line with no help hint.
  TCliRun Result = RunCli({"occulted-signal", "--mag-drop", "0,8", "run.csv"});
  EXPECT_EQ(Result.Exit, kExitUsage);
  EXPECT_EQ(Result.Err, "The value entered is not a valid decimal number.\n");

  // The value of --mag-drop ends with a plain space, and it is still refused when the separator is
  // a multi-byte blank.
  Result = RunCli(
      {"occulted-signal", "--mag-drop=1 ", "--thousands-separator", "\xE2\x80\xAF", "run.csv"});
  EXPECT_EQ(Result.Exit, kExitUsage);  // a narrow no-break space separator counts as a blank

  // A decimal point is refused where an integer is expected.
  Result = RunCli({"timestamps", "--exposure", "40.0", "run.csv"});
  EXPECT_EQ(Result.Exit, kExitUsage);
  EXPECT_EQ(Result.Err, "The value entered is not a valid integer number.\n");
}

// A failure prints a caption line, the message, and then "END OF APPLICATION.".
TEST_F(NocturoCli, EndsOnAnUnknownFormatOrAnUnreadableFile) {
  TCliRun Result = RunCli({"timestamps", "--exposure", "40", "other.csv"});
  EXPECT_EQ(Result.Exit, kExitFailed);
  EXPECT_EQ(
      Result.Err,
      "Unknown Format\nUnaccepted file format.\n\nOnly csv file from Tangra with 'TextValue - "
      "[HH:mm:ss.fff] Excel Friendly' choice is supported.\n\nEND OF APPLICATION.\n");

  // Only part of the message is checked, because the text of this error holds more than the phrase
  // "File not found".
  Result = RunCli({"timestamps", "--exposure", "40", "missing.csv"});
  EXPECT_EQ(Result.Exit, kExitFailed);
  EXPECT_NE(Result.Err.find("File not found"), std::string::npos) << Result.Err;
}

TEST_F(NocturoCli, RefusesThreeLedsOnAFileWithOneObject) {
  // kOneObject has one signal column, so asking for three LEDs fails at the file check, not at the
  // usage check.
  const TCliRun Result = RunCli({"acquisition-delay", "--leds", "3", "run.csv"});
  EXPECT_EQ(Result.Exit, kExitFailed);
  EXPECT_EQ(Result.Err,
            "File error\nThe number of signals found in the CSV file is less than 3\nCheck the "
            "file.\n\nEND OF APPLICATION.\n");
}

// The two files' FrameNoLine values differ, 12 against 16, because their headers have different
// lengths.
TEST_F(NocturoCli, InfoPrintsWhatTheHeaderScanRecorded) {
  TCliRun Result = RunCli({"info", "run.csv"});
  EXPECT_EQ(Result.Exit, kExitOk);
  EXPECT_EQ(Result.Out,
            "recognised: yes\nTangraLine: Tangra v3.7.0.5\nObjectLine: 9\nFrameNoLine: 12\n"
            "NbSignals: 1\ndata rows: 2\ncamera: cam\n");

  Result = RunCli(
      {"info", test::TestDataPath("20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv")});
  EXPECT_EQ(Result.Exit, kExitOk);
  EXPECT_EQ(Result.Out,
            "recognised: yes\nTangraLine: Tangra v3.7.0.5\nObjectLine: 9\nFrameNoLine: 16\n"
            "NbSignals: 4\ndata rows: 1377\ncamera: asi462mm\n");

  // An unrecognised file still gets a report on standard output. Both checked prefixes are 15
  // bytes, the length of "recognised: no\n" and of "Unknown Format\n".
  Result = RunCli({"info", "other.csv"});
  EXPECT_EQ(Result.Exit, kExitFailed);
  EXPECT_EQ(Result.Out.substr(0, 15), "recognised: no\n");
  EXPECT_EQ(Result.Err.substr(0, 15), "Unknown Format\n");
}

// The installed program: its arguments, streams and exit status reach the shell.
TEST_F(NocturoCli, TheProgramAnswersHelpVersionAndUsage) {
  // Returns the shell's exit code, taken through WEXITSTATUS, together with standard output only;
  // redirections in the command decide which stream reaches the pipe.
  const auto Shell = [](const std::string& Command) {
    std::string Output;
    FILE* Pipe = ::popen(Command.c_str(), "r");
    char Buffer[4096];
    for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;)
      Output.append(Buffer, Got);
    const int Status = ::pclose(Pipe);
    return std::make_pair(WEXITSTATUS(Status), Output);
  };
  const std::string Program = NOCTURO_CLI_PATH;
  EXPECT_EQ(Shell(Program + " --version"), std::make_pair(0, std::string("0.9.9.0\n")));
  const auto [HelpExit, Help] = Shell(Program + " --help");
  EXPECT_EQ(HelpExit, 0);
  EXPECT_NE(Help.find("nocturo-cli acquisition-delay --leds N"), std::string::npos);
  // Discarding standard error leaves only the usage status, 2, to check.
  EXPECT_EQ(Shell(Program + " bogus x.csv 2>/dev/null").first, 2);
  // Redirections apply left to right: standard error is first joined to the pipe, then standard
  // output is sent to /dev/null, so only the error text is captured.
  EXPECT_EQ(Shell(Program + " info other.csv 2>&1 >/dev/null").second.substr(0, 15),
            "Unknown Format\n");
}

}  // namespace
}  // namespace nocturo
