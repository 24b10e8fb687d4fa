#include "shell/detectability_session.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <cmath>
#include <exception>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "checks/check_modules.h"
#include "checks/check_run.h"
#include "common/number_forms.h"
#include "shell/dialogs.h"
#include "shell/window_platform.h"

namespace nocturo {

namespace {

// As the window captions the failures of its clicks.
constexpr auto kFailureCaption = "Error";
constexpr auto kUnknownFailureText = "The action failed for an unknown reason.";
constexpr int kProgressSteps = 1000;
// The magnitude drop's place among the dialog's texts.
constexpr qsizetype kMagDropBox = 1;

// The platform of a run on its worker thread: no box can be shown from there, so each is kept
// and shown on the window's thread once the run has ended. No one can answer a retry question
// meanwhile: a failed write is given up, and told afterwards.
class TDeferredPlatform final : public IPlatform {
 public:
  struct TBox {
    std::string Text;
    std::string Caption;
    TMessageIcon Icon = TMessageIcon::None;
  };

  void ShowMessageBox(const std::string& Text, const std::string& Caption,
                      TMessageIcon Icon) override {
    Boxes.push_back({Text, Caption, Icon});
  }
  void ShowPlainMessage(const std::string& Text) override { Boxes.push_back({Text, {}, {}}); }
  TRetryAnswer AskRetry(const std::string& Text, const std::string& Caption,
                        TMessageIcon Icon) override {
    Boxes.push_back({Text, Caption, Icon});
    return TRetryAnswer::Cancel;
  }
  // A run beside the window's own never ends the program.
  void CloseMainWindow() override {}
  std::string VersionText() const override { return std::string(kVersionText); }

  std::vector<TBox> Boxes;
};

void ShowFailure(QWidget* Parent, const char* Text) {
  TDialogs::ShowBox(Parent, QString::fromUtf8(Text), QString::fromUtf8(kFailureCaption),
                    QMessageBox::Critical, QMessageBox::Ok);
}

}  // namespace

// One run: what its worker thread reads and writes, and nothing else, until it has ended.
struct TDetectabilitySession::TRun {
  ~TRun() { Stop.request_stop(); }

  std::uint64_t Id = 0;
  QPointer<QWidget> Parent;
  QString CsvPath;
  std::string MagDropText;
  TNocturoState State;
  TCheckModules Modules;
  TDeferredPlatform Platform;
  std::stop_source Stop;
  std::optional<TCheckResult> Result;
  std::exception_ptr Failure;
  std::jthread Worker;  // last: it is joined before the rest goes
};

TDetectabilitySession::TDetectabilitySession(QObject* Parent) : QObject(Parent) {}

TDetectabilitySession::~TDetectabilitySession() {
  Current.reset();
  delete ProgressDialog;
  delete Dialog;
}

void TDetectabilitySession::Start(QWidget* Parent, const TNocturoState& State) {
  // A cancelled run is only winding down: its simulation stops within about 40 ms.
  if (Current && Current->Stop.stop_requested()) Finish(Current->Id);
  if (Current) {
    BringProgressToFront();
    return;
  }
  if (Dialog) {
    Dialog->raise();
    Dialog->activateWindow();
    return;
  }
  Dialog = new TDetectabilityDialog(State, Parent);
  Dialog->setAttribute(Qt::WA_DeleteOnClose);
  Dialog->setWindowModality(Qt::WindowModal);
  TDetectabilityDialog* Asked = Dialog;
  if (!DialogTexts.isEmpty()) {
    QStringList Texts = DialogTexts;
    // A report of another drop gives the box its own.
    if (State.MagDrop != DialogMagDrop) Texts[kMagDropBox] = Asked->Texts().value(kMagDropBox);
    Asked->SetTexts(Texts);
  }
  connect(Asked, &QDialog::finished, this, [this, Asked, MagDrop = State.MagDrop] {
    DialogTexts = Asked->Texts();
    DialogMagDrop = MagDrop;
  });
  connect(Asked, &QDialog::accepted, this, [this, Asked, Owner = QPointer<QWidget>(Parent), State] {
    Run(Owner, State, Asked->Settings());
  });
  Dialog->open();
}

void TDetectabilitySession::Run(QWidget* Parent, const TNocturoState& State,
                                const TDetSettings& Settings) {
  if (Current && Current->Stop.stop_requested()) Finish(Current->Id);
  if (Current) {
    BringProgressToFront();
    return;
  }
  auto Started = std::make_unique<TRun>();
  TRun& Job = *Started;
  Job.Id = ++LastId;
  Job.Parent = Parent;
  Job.CsvPath = QFile::decodeName(State.CsvFileName.c_str());
  Job.MagDropText = Settings.MagDropText;
  Job.State = State;
  Job.Modules.Det.Request = Settings.Request;
  // Called on the worker thread: the share goes to the window's thread.
  Job.Modules.Det.Control.Progress = [this, Id = Job.Id](double Share) {
    QMetaObject::invokeMethod(
        this, [this, Id, Share] { ShowProgress(Id, Share); }, Qt::QueuedConnection);
  };
  Job.Modules.Det.Control.Stop = Job.Stop.get_token();

  ProgressDialog = new QProgressDialog(
      QStringLiteral("Simulating %1 trials per duration on %2…")
          .arg(QString::fromStdString(DecimalText(std::uint64_t{Settings.Request.Trials})),
               QFileInfo(Job.CsvPath).fileName()),
      QStringLiteral("Cancel"), 0, kProgressSteps, Parent);
  ProgressDialog->setObjectName(QStringLiteral("dlgDetProgress"));
  ProgressDialog->setWindowTitle(QStringLiteral("Detectability"));
  // Not modal: the window stays usable while the run goes on.
  ProgressDialog->setWindowModality(Qt::NonModal);
  ProgressDialog->setAutoClose(false);
  ProgressDialog->setAutoReset(false);
  ProgressDialog->setMinimumDuration(0);
  ProgressDialog->setValue(0);
  connect(ProgressDialog, &QProgressDialog::canceled, this, &TDetectabilitySession::Cancel);
  ProgressDialog->show();

  Current = std::move(Started);
  Job.Worker = std::jthread([this, &Job] {
    try {
      Job.Result = RunCheck(DescriptorOf(TCheckKind::Detectability), Job.MagDropText, Job.State,
                            Job.Platform, Job.Modules);
    } catch (...) {
      Job.Failure = std::current_exception();
    }
    QMetaObject::invokeMethod(
        this, [this, Id = Job.Id] { Finish(Id); }, Qt::QueuedConnection);
  });
}

void TDetectabilitySession::Cancel() {
  if (!Current) return;
  Current->Stop.request_stop();
  if (ProgressDialog) ProgressDialog->hide();
}

void TDetectabilitySession::ShowProgress(std::uint64_t Id, double Share) {
  // A cancelled run's last shares would show the progress again.
  if (!Current || Current->Id != Id || Current->Stop.stop_requested() || !ProgressDialog) return;
  ProgressDialog->setValue(static_cast<int>(std::lround(Share * kProgressSteps)));
}

void TDetectabilitySession::BringProgressToFront() {
  if (!ProgressDialog) return;
  if (ProgressDialog->isMinimized()) ProgressDialog->showNormal();
  ProgressDialog->show();
  ProgressDialog->raise();
  ProgressDialog->activateWindow();
}

void TDetectabilitySession::Finish(std::uint64_t Id) {
  if (!Current || Current->Id != Id) return;
  const std::unique_ptr<TRun> Done = std::move(Current);
  Done->Worker.join();
  if (ProgressDialog) {
    ProgressDialog->hide();
    ProgressDialog->deleteLater();
    ProgressDialog = nullptr;
  }
  ShowOutcome(*Done);
  emit Finished();
}

// The boxes the run gave, then its failure or its report; a cancelled run shows nothing.
void TDetectabilitySession::ShowOutcome(TRun& Done) {
  QWidget* Parent = Done.Parent;
  for (const TDeferredPlatform::TBox& Box : Done.Platform.Boxes)
    TDialogs::ShowBox(Parent, QString::fromStdString(Box.Text), QString::fromStdString(Box.Caption),
                      BoxIcon(Box.Icon), QMessageBox::Ok);
  if (Done.Failure) {
    try {
      std::rethrow_exception(Done.Failure);
    } catch (const TDetCancelled&) {
    } catch (const std::exception& Failure) {
      ShowFailure(Parent, Failure.what());
    } catch (...) {
      ShowFailure(Parent, kUnknownFailureText);
    }
    return;
  }
  if (!Done.Result || !Done.Result->ReportBuilt()) return;
  TCheckResult& Result = *Done.Result;
  TDetRunShown Shown;
  if (Result.Figure)
    if (auto* Figure = std::get_if<TDetFigure>(&*Result.Figure)) Shown.Figure = std::move(*Figure);
  Shown.Report = QString::fromStdString(Result.Report);
  Shown.CsvPath = Done.CsvPath;
  if (Result.ResultsFile) Shown.ResultsFile = QFile::decodeName(Result.ResultsFile->c_str());
  auto* Window = new TDetectabilityWindow(std::move(Shown), ChartHooks, Parent);
  Window->show();
  Window->raise();
  Window->activateWindow();
  LastWindow = Window;
}

}  // namespace nocturo
