#pragma once

#include <QMetaObject>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "checks/check_descriptor.h"
#include "common/recording_source.h"

class QComboBox;
class QLabel;
class QObject;
class QPushButton;

namespace Ui {
class TfMain;
}

namespace nocturo {

// The lists under the parameter from which the observer picks the apertures of a PyMovie file
// that the check reads: one per object (the target; LED 1, LED 2, LED 3), preselected in the
// file's order. They are offered only when the file has more apertures than the check reads;
// the prompt to click Next and the button itself then stand one row lower.
class TApertureChoice {
 public:
  // On the form's controls, whose places are scaled by DesignScale.
  TApertureChoice(Ui::TfMain& Form, double DesignScale);
  ~TApertureChoice();
  TApertureChoice(const TApertureChoice&) = delete;
  TApertureChoice& operator=(const TApertureChoice&) = delete;

  // Offers the lists for a run of Check on the file Source describes: shown while the file has
  // more apertures than the check reads (for the acquisition delay, with the LED count listed).
  // Nothing is offered for a Tangra export.
  void Offer(const TCheckDescriptor& Check, const TRecordingSource& Source);
  void Hide();
  // The names a run of Check asks for: those chosen, when the lists serve that run and the
  // choice is not the file's order; otherwise none, so the objects are read in their order.
  std::vector<std::string> RequestedNames(const TCheckDescriptor& Check) const;
  bool IsList(const QObject* Object) const;

 private:
  std::vector<std::string> Roles(TCheckKind Kind) const;
  void Refresh();
  void Show(const std::vector<std::string>& ListRoles);
  void HideLists();
  void Place(std::size_t Count);
  int Scaled(int DesignPixels) const;

  std::array<QLabel*, 3> Labels;
  std::array<QComboBox*, 3> Lists;
  QComboBox* LedCount;  // the acquisition delay's LED list, whose count the lists follow
  QLabel* NextPrompt;
  QPushButton* Next;
  double DesignScale;
  QMetaObject::Connection LedCountChanged;
  // The check and the file's apertures the lists were offered for; none after Hide.
  std::optional<TCheckKind> OfferedKind;
  std::vector<TSourceAperture> Apertures;
  // The roles of the lists on screen; empty while none is.
  std::vector<std::string> ShownRoles;
};

}  // namespace nocturo
