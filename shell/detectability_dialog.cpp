/*
 * Builds the detectability settings dialog and vets what is typed in two stages before it may
 * close. Read turns the box texts into a request the way the runner reads its options, and maps a
 * setting error back to its box. RunRefusal then runs the check in check-only mode on a copy of
 * the report's state, so that refusals depending on the light curve are caught too. accept shows
 * the first refusal in a box, then focuses and selects the box it names, and keeps the dialog
 * open. Texts and SetTexts save and restore the boxes by their place in the form.
 */
#include "shell/detectability_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "checks/check_run.h"
#include "checks/detectability/detectability.h"
#include "common/messages.h"
#include "common/number_forms.h"
#include "common/parsers.h"
#include "common/quiet_platform.h"
#include "shell/dialogs.h"

namespace nocturo {

namespace {

// Each box carries its form label as a dynamic property, so a refusal can name the box by its
// label without a separate table.
constexpr const char* kLabelProperty = "settingLabel";

// Passes the view's length explicitly, so the text needs no terminating null and may be a slice of
// a larger string.
QString FromUtf8(std::string_view Text) {
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// An empty box leaves the setting at its default, as an option left out of the runner's command.
std::optional<std::string> TextOf(const QLineEdit& Field) {
  // Trimming first makes a box of only spaces count as empty, and keeps surrounding spaces away
  // from the parser.
  const QString Text = Field.text().trimmed();
  if (Text.isEmpty()) return std::nullopt;
  return Text.toStdString();
}

QString LabelOf(const QLineEdit& Field) {
  return Field.property(kLabelProperty).toString();
}

}  // namespace

// The duration and baseline boxes start empty. The magnitude drop starts from State's, and the
// false-alarm rate, trials and seed from the detectability defaults. The boxes are added in the
// order Fields lists them.
TDetectabilityDialog::TDetectabilityDialog(const TNocturoState& State, QWidget* Parent)
    : QDialog(Parent), State(State) {
  setObjectName(QStringLiteral("fDetectability"));
  setWindowTitle(QStringLiteral("Detectability"));

  auto* Layout = new QVBoxLayout(this);
  auto* Intro = new QLabel(
      QStringLiteral("Would an event of this duration and magnitude drop stand out of the "
                     "light curve's noise? Trials simulate the noise with and without it."),
      this);
  Intro->setWordWrap(true);
  Layout->addWidget(Intro);

  auto* Form = new QFormLayout;
  Layout->addLayout(Form);
  ediDuration = AddField(*Form, "ediDuration", QStringLiteral("Predicted duration (s):"), {},
                         QStringLiteral("The predicted duration of the event in seconds, e.g. "
                                        "1.2 (required)"));
  ediMagDrop = AddField(*Form, "ediMagDrop", QStringLiteral("Magnitude drop:"),
                        FromUtf8(GeneralNumber(State.MagDrop)),
                        QStringLiteral("The predicted magnitude drop, as the report's run had it"));
  ediBaseline = AddField(*Form, "ediBaseline", QStringLiteral("Baseline frames:"), {},
                         QStringLiteral("FIRST-LAST, frame numbers of the noise baseline, e.g. "
                                        "100-2500, or several ranges separated by ',' to leave "
                                        "an event or a cloud out, e.g. 2-155,172-240; empty: the "
                                        "whole light curve"));
  // An empty baseline is read as absent by TextOf, so the placeholder only shows what that absence
  // means.
  ediBaseline->setPlaceholderText(QStringLiteral("whole light curve"));
  ediFalseAlarm = AddField(*Form, "ediFalseAlarm", QStringLiteral("False-alarm rate:"),
                           FromUtf8(GeneralNumber(kDetDefaultFalseAlarm)),
                           QStringLiteral("Share of noise-only observations allowed above the "
                                          "detection threshold"));
  ediTrials = AddField(*Form, "ediTrials", QStringLiteral("Trials:"),
                       FromUtf8(DecimalText(std::uint64_t{kDetDefaultTrials})),
                       QStringLiteral("Simulated observations per duration, with and without "
                                      "the event"));
  ediSeed = AddField(*Form, "ediSeed", QStringLiteral("Seed:"),
                     FromUtf8(DecimalText(std::uint64_t{kDetDefaultSeed})),
                     QStringLiteral("Seed of the random streams: the same seed repeats a run"));

  // OK is relabelled Run, and accepted leads to the overridden accept, which vets the texts before
  // the dialog may close.
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->setObjectName(QStringLiteral("bbxButtons"));
  Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Run"));
  connect(Buttons, &QDialogButtonBox::accepted, this, &TDetectabilityDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &TDetectabilityDialog::reject);
  Layout->addWidget(Buttons);

  // The duration has no default, so the cursor starts there.
  ediDuration->setFocus();
}

QLineEdit* TDetectabilityDialog::AddField(QFormLayout& Form, const char* Name, const QString& Label,
                                          const QString& Text, const QString& Hint) {
  auto* Field = new QLineEdit(Text, this);
  Field->setObjectName(QString::fromLatin1(Name));
  Field->setProperty(kLabelProperty, Label);
  Field->setToolTip(Hint);
  // Room for the largest seed, 20 digits.
  Field->setMinimumWidth(Field->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 22 + 12);
  Form.addRow(Label, Field);
  return Field;
}

// The box of the runner's option that a setting error names.
QLineEdit* TDetectabilityDialog::FieldOf(std::string_view Setting) const {
  // Any name not listed here falls to the duration box, so a setting error always has a box to
  // point at.
  if (Setting == "--baseline") return ediBaseline;
  if (Setting == "--false-alarm") return ediFalseAlarm;
  if (Setting == "--trials") return ediTrials;
  if (Setting == "--seed") return ediSeed;
  return ediDuration;
}

std::variant<TDetSettings, TDetRefusal> TDetectabilityDialog::Read() const {
  TDetRequestText Text;
  Text.Duration = TextOf(*ediDuration);
  Text.Baseline = TextOf(*ediBaseline);
  Text.FalseAlarm = TextOf(*ediFalseAlarm);
  Text.Trials = TextOf(*ediTrials);
  Text.Seed = TextOf(*ediSeed);
  std::optional<TDetRefusal> RequestRefusal;
  TDetSettings Settings;
  // ReadDetRequest throws for the setting it refuses. The refusal is held rather than returned, so
  // the magnitude drop, which stands above the remaining boxes, can be checked before them.
  try {
    Settings.Request = ReadDetRequest(Text);
  } catch (const TDetSettingError& Error) {
    QLineEdit* Field = FieldOf(Error.Setting);
    RequestRefusal =
        TDetRefusal{Field, LabelOf(*Field) + QStringLiteral(" takes ") + FromUtf8(Error.Expected)};
  }
  // The magnitude drop stands second in the form, under the duration.
  if (RequestRefusal && RequestRefusal->Field == ediDuration) return *RequestRefusal;
  // The drop is kept as trimmed text because the run takes it as its parameter. DecimalParse only
  // tests it here, using the report's thousand separator.
  Settings.MagDropText = ediMagDrop->text().trimmed().toStdString();
  if (!DecimalParse(Settings.MagDropText, State.ThousandSeparator))
    return TDetRefusal{ediMagDrop,
                       LabelOf(*ediMagDrop) + QLatin1Char(' ') + FromUtf8(kInvalidDecimalText)};
  // The order of refusals is therefore duration, then magnitude drop, then any other held request
  // refusal; settings are returned only when none was refused.
  if (RequestRefusal) return *RequestRefusal;
  return Settings;
}

// The run's refusal of Settings on the report's light curve, if any: the run itself up to its
// trials, which reads the file again as the run will. A box without a field keeps the focus where
// it is.
std::optional<TDetRefusal> TDetectabilityDialog::RunRefusal(const TDetSettings& Settings) const {
  // A copy, because RunCheck takes the state by non-const reference and must not change the
  // dialog's State. CheckOnly stops the run before its trials.
  TNocturoState Checked = State;
  TCheckModules Modules;
  Modules.Det.Request = Settings.Request;
  Modules.Det.Control.CheckOnly = true;
  TQuietPlatform Quiet;
  try {
    RunCheck(DescriptorOf(TCheckKind::Detectability), Settings.MagDropText, Checked, Quiet,
             Modules);
  } catch (const std::exception& Refusal) {
    const std::string_view Text = Refusal.what();
    // The setting the run names first, as its messages begin.
    const std::pair<std::string_view, QLineEdit*> Named[] = {{"The baseline", ediBaseline},
                                                             {"The magnitude drop", ediMagDrop},
                                                             {"The event duration", ediDuration},
                                                             {"The false-alarm", ediFalseAlarm}};
    // The trials phrase may stand anywhere in the message, but a message that starts with a listed
    // setting takes that box instead. A message matching neither keeps a null field, and the focus
    // stays where it is.
    QLineEdit* Field =
        Text.find(" trials are too few") != std::string_view::npos ? ediTrials : nullptr;
    for (const auto& [Start, Box] : Named)
      if (Text.starts_with(Start)) Field = Box;
    return TDetRefusal{Field, FromUtf8(Text)};
  }
  return std::nullopt;
}

void TDetectabilityDialog::accept() {
  // A refusal from Read wins. Only settings that read cleanly are checked against the light curve.
  auto Answer = Read();
  std::optional<TDetRefusal> Refusal;
  if (auto* Refused = std::get_if<TDetRefusal>(&Answer))
    Refusal = *Refused;
  else
    Refusal = RunRefusal(std::get<TDetSettings>(Answer));
  if (Refusal) {
    TDialogs::ShowBox(this, Refusal->Text, windowTitle(), QMessageBox::Warning, QMessageBox::Ok);
    if (Refusal->Field) {
      Refusal->Field->setFocus();
      Refusal->Field->selectAll();
    }
    return;
  }
  // Accepted is set only after both stages pass, so Settings holds the last accepted run; before
  // any, it is default-constructed.
  Accepted = std::get<TDetSettings>(std::move(Answer));
  QDialog::accept();
}

// This order must match the form, because Texts and SetTexts work by position.
std::vector<QLineEdit*> TDetectabilityDialog::Fields() const {
  return {ediDuration, ediMagDrop, ediBaseline, ediFalseAlarm, ediTrials, ediSeed};
}

QStringList TDetectabilityDialog::Texts() const {
  QStringList Texts;
  for (const QLineEdit* Field : Fields()) Texts.append(Field->text());
  return Texts;
}

void TDetectabilityDialog::SetTexts(const QStringList& Texts) {
  const std::vector<QLineEdit*> Boxes = Fields();
  // Copies only as many texts as both lists have: surplus texts are ignored, and boxes without a
  // text keep theirs.
  for (std::size_t Index = 0; Index < Boxes.size() && Index < std::size_t(Texts.size()); ++Index)
    Boxes[Index]->setText(Texts[static_cast<qsizetype>(Index)]);
}

}  // namespace nocturo
