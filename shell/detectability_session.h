#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <cstdint>
#include <memory>

#include "common/state.h"
#include "shell/detectability_dialog.h"
#include "shell/detectability_window.h"

class QWidget;

namespace nocturo {

// The detectability runs started from the window, one at a time: the settings dialog, the run on
// a thread of its own (the window stays usable: it can be moved, resized and clicked meanwhile)
// with its progress and a Cancel button, then the report's own window. The main window owns one.
class TDetectabilitySession final : public QObject {
  Q_OBJECT

 public:
  explicit TDetectabilitySession(QObject* Parent = nullptr);
  // A run under way is stopped and waited for; it writes nothing.
  ~TDetectabilitySession() override;

  // Asks over Parent for the settings of a run on the file and magnitude drop of State (taken as
  // they are now), then runs it. While a run is under way, brings its progress to the front
  // instead; while the dialog is open, the dialog. The dialog opens with the texts it was left
  // with last, the magnitude drop excepted when State's report has another.
  void Start(QWidget* Parent, const TNocturoState& State);
  // Runs with Settings at once, without the dialog.
  void Run(QWidget* Parent, const TNocturoState& State, const TDetSettings& Settings);
  // Stops the run under way: it ends within about 40 ms of simulation and writes nothing.
  void Cancel();
  bool Running() const { return Current != nullptr; }

  // How the result windows draw and export the chart; none at first.
  void SetChartHooks(TDetChartHooks Hooks) { ChartHooks = std::move(Hooks); }

  TDetectabilityDialog* SettingsDialog() const { return Dialog; }
  QProgressDialog* Progress() const { return ProgressDialog; }
  // The result window opened last, while it is open.
  TDetectabilityWindow* ResultWindow() const { return LastWindow; }

 signals:
  // A run ended, whichever way (report, failure, cancel).
  void Finished();

 private:
  struct TRun;

  void ShowProgress(std::uint64_t Id, double Share);
  void Finish(std::uint64_t Id);
  void ShowOutcome(TRun& Done);
  void BringProgressToFront();

  std::unique_ptr<TRun> Current;
  std::uint64_t LastId = 0;
  TDetChartHooks ChartHooks;
  QPointer<TDetectabilityDialog> Dialog;
  // The dialog's texts when it last closed, and the magnitude drop of the report they were for.
  QStringList DialogTexts;
  double DialogMagDrop = 0;
  QPointer<QProgressDialog> ProgressDialog;
  QPointer<TDetectabilityWindow> LastWindow;
};

}  // namespace nocturo
