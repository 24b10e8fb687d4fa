#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "checks/check_descriptor.h"
#include "checks/check_modules.h"
#include "common/state.h"
#include "shell/detectability_session.h"
#include "shell/window_platform.h"

class QFileDialog;

namespace nocturo::charts {
class TChartWindow;
}

namespace Ui {
class TfMain;
}

class QLabel;

namespace nocturo {

struct TCheckResult;
class TApertureChoice;

// The one window: it leads the user from choosing a check and its CSV file to the check's report,
// and drives the same core calls as nocturo-cli.
class TfMain : public QWidget {
  Q_OBJECT

 public:
  // Scaled from its design density to the logical density of the screen it opens on.
  explicit TfMain(QWidget* Parent = nullptr);
  // Scaled to ScreenDpi instead, as if on a screen of that density with room for the whole form.
  TfMain(double ScreenDpi, QWidget* Parent = nullptr);
  // Scaled to ScreenDpi, then down until the window fits a screen whose free area is FreeArea.
  TfMain(double ScreenDpi, QSize FreeArea, QWidget* Parent = nullptr);
  ~TfMain() override;

  // Rearranges the window for reading a report: the memo moves up, EXIT and Open Results File
  // appear below it.
  void ShowResultsLayout();
  void SetResultsText(const QString& Text);
  QString VersionText() const;

  const TNocturoState& SharedState() const { return State; }

  // The handlers. Each catches every failure of its click and shows its text in an error box.
  void btnConfirmClick();
  void btnNextClick();
  void btnHelpClick();
  void btnOpenResultsFileClick();
  void btnShowChartClick();
  void btnDetectabilityClick();
  void btnExitClick();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  template <typename TSteps>
  void RunGuarded(TSteps&& Steps);
  void ConfirmSteps();
  QString ChooseCsvFile();
  void RenewOpenDialog(const QString& Folder);
  void HideReport();
  void ShowFileName(const QString& Path);
  void NextFromKeyboard();
  void OpenWithDesktop(const QString& Path);
  void NextSteps();
  void HelpSteps();
  std::string ParameterText(const TCheckDescriptor& Check) const;
  void PrepareForRun(const TCheckDescriptor& Check);
  void ShowResultsFileState(const TCheckResult& Result);
  void ShowWarnings(const std::vector<std::string>& Warnings);
  void ClearValue();
  void AskForNumber(const QString& Prompt);
  void AskForLedCount(const TCheckDescriptor& Check);
  void ShowNextButton();
  const TCheckDescriptor* SelectedCheck() const;
  int Scaled(int DesignPixels) const;
  void ShowBox(std::string_view Text, std::string_view Caption, QMessageBox::Icon Icon);

  std::unique_ptr<Ui::TfMain> Ui;
  // Under the report: what the run warns of beside it (a mistyped exposure).
  QLabel* lblWarning = nullptr;
  QFileDialog* odgCsvFile = nullptr;
  double DesignScale = 1.0;
  // The apertures of a PyMovie file, picked under the parameter.
  std::unique_ptr<TApertureChoice> Apertures;
  TNocturoState State;
  TCheckModules Modules;
  // The run the report shows, whose chart Show Chart opens (Help may switch the module since).
  const TCheckDescriptor* ChartCheck = nullptr;
  std::optional<TCheckFigure> ChartFigure;
  std::string ChartCsvFileName;
  // The chart window opened for that run, while it is open.
  QPointer<charts::TChartWindow> ChartWindow;
  // The state of the occulted-signal run the report shows, which Detectability… reads; none
  // after the other checks.
  std::optional<TNocturoState> DetectabilityState;
  std::unique_ptr<TDetectabilitySession> Detectability;
  TWindowPlatform Platform{*this};
};

}  // namespace nocturo
