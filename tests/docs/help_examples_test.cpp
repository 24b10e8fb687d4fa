// The worked examples of the help guides are what the program really prints and writes.
//
// A guide marks an example as a fenced block opened by "```example NAME". Each test below runs
// the runner on the generated recording behind one guide's examples and compares every example
// of that guide with what came out. A NAME ending in "-excerpt" shows parts of a longer text:
// its lines separated by lines "..." must appear in that order, each part as consecutive lines.
//
// To refresh the guides after a deliberate change of a report, set NOCTURO_HELP_EXAMPLES_DUMP to
// a folder: every example's actual text is written there as NAME.txt.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/docs/help_example_files.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace nocturo::test {
namespace {

namespace fs = std::filesystem;

using TTexts = std::map<std::string, std::string>;

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  return Lines;
}

// The example blocks of a guide, by name; each text ends with a line break.
TTexts ExamplesOf(const std::string& Guide) {
  const std::string Markdown = ReadWholeFile(fs::path(NOCTURO_HELP_SOURCE_DIR) / (Guide + ".md"));
  TTexts Examples;
  const std::string Opening = "```example ";
  std::string Name, Text;
  bool Inside = false;
  for (const std::string& Line : SplitLines(Markdown)) {
    if (!Inside && Line.rfind(Opening, 0) == 0) {
      Inside = true;
      Name = Line.substr(Opening.size());
      Text.clear();
    } else if (Inside && Line == "```") {
      Inside = false;
      EXPECT_TRUE(Examples.emplace(Name, Text).second) << Guide << ": example " << Name << " twice";
    } else if (Inside) {
      Text += Line + "\n";
    }
  }
  EXPECT_FALSE(Inside) << Guide << ": example " << Name << " not closed";
  return Examples;
}

std::string Replaced(std::string Text, const std::string& From, const std::string& To) {
  for (std::size_t At = 0; (At = Text.find(From, At)) != std::string::npos; At += To.size())
    Text.replace(At, From.size(), To);
  return Text;
}

// The first part of Excerpt (parts are separated by "..." lines) not found in Actual as
// consecutive lines after the parts before it; empty when every part is found, in order.
std::string MissingPart(const std::string& Actual, const std::string& Excerpt) {
  const std::vector<std::string> Lines = SplitLines(Actual);
  std::vector<std::vector<std::string>> Parts(1);
  for (const std::string& Line : SplitLines(Excerpt)) {
    if (Line == "...")
      Parts.emplace_back();
    else
      Parts.back().push_back(Line);
  }
  std::size_t From = 0;
  for (const auto& Part : Parts) {
    if (Part.empty()) continue;
    bool Found = false;
    for (std::size_t At = From; !Found && At + Part.size() <= Lines.size(); ++At) {
      if (std::equal(Part.begin(), Part.end(), Lines.begin() + At)) {
        Found = true;
        From = At + Part.size();
      }
    }
    if (!Found) {
      std::string Text;
      for (const std::string& Line : Part) Text += Line + "\n";
      return Text;
    }
  }
  return {};
}

void CompareWithGuide(const std::string& Guide, const TTexts& Actual) {
  const TTexts Examples = ExamplesOf(Guide);
  const char* Dump = std::getenv("NOCTURO_HELP_EXAMPLES_DUMP");
  for (const auto& [Name, Text] : Actual) {
    if (Dump) std::ofstream(fs::path(Dump) / (Name + ".txt"), std::ios::binary) << Text;
    const auto Example = Examples.find(Name);
    if (Example == Examples.end()) {
      ADD_FAILURE() << Guide << " has no example " << Name;
    } else if (Name.ends_with("-excerpt")) {
      EXPECT_EQ("", MissingPart(Text, Example->second))
          << Guide << ": this part of example " << Name << " is not in what the program wrote";
    } else {
      EXPECT_EQ(Example->second, Text) << Guide << ": example " << Name;
    }
  }
  for (const auto& [Name, Text] : Examples)
    EXPECT_TRUE(Actual.contains(Name)) << Guide << ": example " << Name << " is not checked";
}

// A folder whose path the guides show as Shown.
class TGuideFolder {
 public:
  TGuideFolder(const std::string& Leaf, std::string Shown)
      : Folder(Temp.Path() / Leaf), Shown(std::move(Shown)) {
    fs::create_directories(Folder);
  }

  std::string Write(const std::string& Name, const std::string& Content) const {
    std::ofstream(Folder / Name, std::ios::binary) << Content;
    return (Folder / Name).string();
  }
  // A text as the guides show it: the folder's path replaced, lines ended by LF.
  std::string AsShown(const std::string& Text) const {
    return Replaced(Replaced(Text, Folder.string(), Shown), "\r\n", "\n");
  }
  std::string ReadAsShown(const std::string& Name) const {
    return AsShown(ReadWholeFile(Folder / Name));
  }
  // The one file of the folder whose name starts with Prefix and is not Except.
  std::string FileStartingWith(const std::string& Prefix, const std::string& Except) const {
    std::string Found;
    for (const auto& Entry : fs::directory_iterator(Folder)) {
      const std::string Name = Entry.path().filename().string();
      if (Name.rfind(Prefix, 0) == 0 && Name != Except) {
        EXPECT_TRUE(Found.empty()) << "two results files: " << Found << ", " << Name;
        Found = Name;
      }
    }
    return Found;
  }
  const fs::path& Path() const { return Folder; }

 private:
  TTempFolder Temp;
  fs::path Folder;
  std::string Shown;
};

// A check still being built says so; its guide's examples wait for it.
bool NotAvailable(const TCliRun& Run) {
  return Run.Exit != 0 && Run.Err.find("not available yet") != std::string::npos;
}

TEST(HelpExamples, OccultedSignalGuideShowsWhatTheCheckGives) {
  const TGuideFolder Folder("2025-03-14", "/home/observer/Occultations/2025-03-14");
  const TWorkingDirectory InFolder(Folder.Path());  // the side file lands here
  const std::string Rehearsal = Folder.Write("rehearsal.csv", RehearsalRecording());
  const std::string Edited = Folder.Write("rehearsal_edited.csv", EditedRehearsalRecording());
  const auto Run = [](const std::string& MagDrop, const std::string& File) {
    return RunCli({"occulted-signal", "--mag-drop", MagDrop, "--thousands-separator", " ", File});
  };

  TTexts Actual;
  const TCliRun Meaningful = Run("0.8", Rehearsal);
  if (NotAvailable(Meaningful)) GTEST_SKIP() << Meaningful.Err;
  ASSERT_EQ(0, Meaningful.Exit) << Meaningful.Err;
  Actual["cos-clean-report"] = Folder.AsShown(Meaningful.Out);
  Actual["cos-side-file-excerpt"] = Folder.ReadAsShown("Contenu_tSmB.txt");

  const TCliRun Doubtful = Run("0.4", Rehearsal);
  ASSERT_EQ(0, Doubtful.Exit) << Doubtful.Err;
  Actual["cos-doubtful-excerpt"] = Folder.AsShown(Doubtful.Out);

  const TCliRun Anomalies = Run("0.8", Edited);
  ASSERT_EQ(0, Anomalies.Exit) << Anomalies.Err;
  Actual["cos-anomaly-report"] = Folder.AsShown(Anomalies.Out);
  Actual["cos-results-file"] = Folder.ReadAsShown("_CheckOccultSignal_Results.csv");

  CompareWithGuide("CheckOccultationSignal_Help_en", Actual);
}

TEST(HelpExamples, TimestampsGuideShowsWhatTheCheckGives) {
  const TGuideFolder Folder("2025-03-14", "/home/observer/Occultations/2025-03-14");
  const TWorkingDirectory InFolder(Folder.Path());
  const std::string PcClock = Folder.Write("timing_test.csv", PcClockRecording());
  const std::string Gps = Folder.Write("gps_test.csv", GpsRecordingWithGaps());
  const auto Run = [](const std::string& File) {
    return RunCli({"timestamps", "--exposure", "40", "--thousands-separator", " ", File});
  };

  TTexts Actual;
  const TCliRun Normal = Run(PcClock);
  if (NotAvailable(Normal)) GTEST_SKIP() << Normal.Err;
  ASSERT_EQ(0, Normal.Exit) << Normal.Err;
  Actual["cts-report"] = Folder.AsShown(Normal.Out);
  const std::string NormalResults = Folder.FileStartingWith("timing_test_CTS", "");
  Actual["cts-results-excerpt"] = Folder.ReadAsShown(NormalResults);

  const TCliRun Anomalies = Run(Gps);
  ASSERT_EQ(0, Anomalies.Exit) << Anomalies.Err;
  Actual["cts-anomaly-report"] = Folder.AsShown(Anomalies.Out);
  const std::string AnomalyResults = Folder.FileStartingWith("gps_test_CTS", "");
  Actual["cts-anomaly-results-excerpt"] = Folder.ReadAsShown(AnomalyResults);

  CompareWithGuide("CheckTimeStamps_Help_en", Actual);
}

TEST(HelpExamples, AcquisitionDelayGuideShowsWhatTheCheckGives) {
  const TGuideFolder Folder("2025-03-10", "/home/observer/Timing/2025-03-10");
  const TWorkingDirectory InFolder(Folder.Path());
  const std::string ThreeLeds = Folder.Write("leds3.csv", LedRecording(3));
  const std::string OneLed = Folder.Write("led1.csv", LedRecording(1));
  const std::string Missed = Folder.Write("leds3_led2_missed.csv", LedRecording(3, true));
  const auto Run = [](const std::string& Leds, const std::string& File) {
    return RunCli({"acquisition-delay", "--leds", Leds, "--thousands-separator", " ", File});
  };

  TTexts Actual;
  const TCliRun Three = Run("3", ThreeLeds);
  if (NotAvailable(Three)) GTEST_SKIP() << Three.Err;
  ASSERT_EQ(0, Three.Exit) << Three.Err;
  Actual["aqd-three-report"] = Folder.AsShown(Three.Out);
  Actual["aqd-three-results"] = Folder.ReadAsShown("leds3_AQD0.9.9.0_Results.csv");

  const TCliRun One = Run("1", OneLed);
  ASSERT_EQ(0, One.Exit) << One.Err;
  Actual["aqd-one-report"] = Folder.AsShown(One.Out);
  Actual["aqd-one-results-excerpt"] = Folder.ReadAsShown("led1_AQD0.9.9.0_Results.csv");

  const TCliRun NoRegression = Run("3", Missed);
  ASSERT_EQ(0, NoRegression.Exit) << NoRegression.Err;
  Actual["aqd-no-regression-report"] = Folder.AsShown(NoRegression.Out);
  Actual["aqd-no-regression-results-excerpt"] =
      Folder.ReadAsShown("leds3_led2_missed_AQD0.9.9.0_Results.csv");

  CompareWithGuide("AcquisitionDelay_Help_en", Actual);
}

TEST(HelpExamples, DetectabilityGuideShowsWhatTheRunGives) {
  const TGuideFolder Folder("2025-03-14", "/home/observer/Occultations/2025-03-14");
  const std::string Rehearsal = Folder.Write("rehearsal.csv", RehearsalRecording());
  const auto Run = [&](const std::vector<std::string>& More) {
    std::vector<std::string> Arguments = {"detectability", "--mag-drop", "0.4", "--duration",
                                          "0.2"};
    Arguments.insert(Arguments.end(), More.begin(), More.end());
    Arguments.push_back(Rehearsal);
    return RunCli(Arguments);
  };

  TTexts Actual;
  const TCliRun Whole = Run({});
  ASSERT_EQ(0, Whole.Exit) << Whole.Err;
  Actual["det-report"] = Folder.AsShown(Whole.Out);
  Actual["det-results-excerpt"] = Folder.ReadAsShown("rehearsal_DET0.9.9.0_Results.csv");

  const TCliRun Shallow = Run({"--durations", "0.04,0.08,0.12", "--mag-drop", "0.15"});
  ASSERT_EQ(0, Shallow.Exit) << Shallow.Err;
  Actual["det-shallow-excerpt"] = Folder.AsShown(Shallow.Out);

  // A positive observation: the event found in the light curve, then left out of the baseline.
  const std::string Event = Folder.Write("event.csv", EventRehearsalRecording());
  const auto RunEvent = [&](const std::vector<std::string>& More) {
    std::vector<std::string> Arguments = {"detectability", "--mag-drop", "1.0", "--duration",
                                          "0.24"};
    Arguments.insert(Arguments.end(), More.begin(), More.end());
    Arguments.push_back(Event);
    return RunCli(Arguments);
  };
  const TCliRun Found = RunEvent({});
  ASSERT_EQ(0, Found.Exit) << Found.Err;
  Actual["det-event-excerpt"] = Folder.AsShown(Found.Out);
  Actual["det-event-warning"] = Folder.AsShown(Found.Err);
  const TCliRun LeftOut = RunEvent({"--baseline", "12-611,618-1211"});
  ASSERT_EQ(0, LeftOut.Exit) << LeftOut.Err;
  Actual["det-event-left-out-excerpt"] = Folder.AsShown(LeftOut.Out);

  CompareWithGuide("Detectability_Help_en", Actual);
}

}  // namespace
}  // namespace nocturo::test
