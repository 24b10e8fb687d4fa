#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <variant>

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
// runner reads its options, so a text is refused here exactly when the runner refuses it; OK
// keeps the dialog open on a refused text and tells why in a box.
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

 private:
  QLineEdit* AddField(QFormLayout& Form, const char* Name, const QString& Label,
                      const QString& Text, const QString& Hint);
  QLineEdit* FieldOf(std::string_view Setting) const;

  std::string ThousandSeparator;
  QLineEdit* ediDuration = nullptr;
  QLineEdit* ediMagDrop = nullptr;
  QLineEdit* ediBaseline = nullptr;
  QLineEdit* ediFalseAlarm = nullptr;
  QLineEdit* ediTrials = nullptr;
  QLineEdit* ediSeed = nullptr;
  TDetSettings Accepted;
};

}  // namespace nocturo
