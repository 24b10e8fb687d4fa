#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "checks/detectability/detectability_request.h"
#include "common/state.h"

class QFormLayout;
class QLineEdit;

namespace nocturo {

// What a detectability run is asked: the magnitude drop as the run reads its parameter, and the
// other settings, read.
struct TDetSettings {
  std::string MagDropText;
  TDetRequest Request;
};

// A setting the run would refuse: its box and what the user is told.
struct TDetRefusal {
  QLineEdit* Field = nullptr;
  QString Text;
};

// Asks for the settings of a detectability run on the file of the report: the predicted
// duration, which has no default, and the others filled with theirs. The texts are read as the
// runner reads its options, so a text is refused here exactly when the runner refuses it; then the
// run's own checks of the settings against the light curve (a negative drop, a baseline too
// short) are made before the dialog closes. Run keeps the dialog open, with what was typed, on
// every refusal and tells why in a box.
class TDetectabilityDialog final : public QDialog {
  Q_OBJECT

 public:
  // The magnitude drop starts as the run of State had it.
  explicit TDetectabilityDialog(const TNocturoState& State, QWidget* Parent = nullptr);

  // The texts as they stand, read; the first refused one otherwise, in the order of the form.
  std::variant<TDetSettings, TDetRefusal> Read() const;
  // What OK accepted.
  const TDetSettings& Settings() const { return Accepted; }

  void accept() override;

  // The texts of the boxes in the order of the form, to open the dialog again as it was left.
  QStringList Texts() const;
  void SetTexts(const QStringList& Texts);

 private:
  QLineEdit* AddField(QFormLayout& Form, const char* Name, const QString& Label,
                      const QString& Text, const QString& Hint);
  QLineEdit* FieldOf(std::string_view Setting) const;
  std::optional<TDetRefusal> RunRefusal(const TDetSettings& Settings) const;
  std::vector<QLineEdit*> Fields() const;

  TNocturoState State;  // of the report's run, whose light curve the settings are checked on
  QLineEdit* ediDuration = nullptr;
  QLineEdit* ediMagDrop = nullptr;
  QLineEdit* ediBaseline = nullptr;
  QLineEdit* ediFalseAlarm = nullptr;
  QLineEdit* ediTrials = nullptr;
  QLineEdit* ediSeed = nullptr;
  TDetSettings Accepted;
};

}  // namespace nocturo
