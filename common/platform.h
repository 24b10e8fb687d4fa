#pragma once

#include <string>

namespace nocturo {

enum class TMessageIcon { None, Warning, Error };
enum class TRetryAnswer { Retry, Cancel };

// What the checks need of the platform: what needs a person (the boxes, the retry question,
// closing the window) and the version text. A check returns its report and figures to its
// caller, which shows them. The window, the runner and the tests each implement it.
class IPlatform {
 public:
  virtual ~IPlatform() = default;

  // A modal box with one OK button.
  virtual void ShowMessageBox(const std::string& Text, const std::string& Caption,
                              TMessageIcon Icon) = 0;
  // The plain message dialog: the text and one OK button, no caption or icon of ours.
  virtual void ShowPlainMessage(const std::string& Text) = 0;
  // A modal box offering Retry or Cancel, for writes that failed.
  virtual TRetryAnswer AskRetry(const std::string& Text, const std::string& Caption,
                                TMessageIcon Icon) = 0;
  // Closes the main window; the program ends once the running handler has returned.
  virtual void CloseMainWindow() = 0;
  // The caption of the version label.
  virtual std::string VersionText() const = 0;
};

// How a check's run ended, for callers that must tell the user more than the report does.
enum class TCheckOutcome {
  Completed,         // report built; results file written (or none was due)
  ResultsNotSaved,   // report built, but the results file could not be written
  ApplicationEnded,  // the check refused the recording and closed the main window
  NotRun,            // the check refused its parameter and did nothing
};

}  // namespace nocturo
