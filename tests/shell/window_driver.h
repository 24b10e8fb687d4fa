#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <memory>

#include "shell/dialogs.h"
#include "shell/main_window.h"

namespace nocturo::test {

// The controls of the form, in creation order.
inline const QStringList kControlNames = {
    "NCname",       "NCversion",          "rgSelectModule", "btnConfirm",
    "lblFileName",  "lblInfoEdit1",       "ediValue",       "lblInfoEdit2",
    "btnNext",      "mmoResults",         "btnExit",        "btnHelp",
    "cbxNbLED",     "btnOpenResultsFile", "btnShowChart",   "btnDetectability",
    "lblAperture1", "cbxAperture1",       "lblAperture2",   "cbxAperture2",
    "lblAperture3", "cbxAperture3",       "lblWarning"};

// The window as a user meets it: shown, clicked and typed into, with its dialogs answered
// through TDialogs.
class TWindowDriver {
 public:
  // As if on a screen of ScreenDpi with room for the whole form; kRealScreen: on the primary
  // screen as the program opens it, at its density and within its free area.
  static constexpr double kRealScreen = 0;
  explicit TWindowDriver(double ScreenDpi = 120);
  ~TWindowDriver();

  TfMain& Window() { return *Form; }
  template <typename TControl = QWidget>
  TControl* Control(const QString& Name) const {
    return Form->findChild<TControl*>(Name);
  }
  QString Text(const QString& LabelName) const { return Control<QLabel>(LabelName)->text(); }

  // Clicks a button the user can see; false when it is hidden.
  bool Click(const QString& ButtonName);
  void SelectModule(int Index);
  // Selects the module, answers the open dialog with File (empty: cancelled) and confirms.
  void Confirm(int Module, const QString& File);
  void TypeValue(const QString& Text);
  // Types as the user does: to the window, which hands the keys to whatever takes the keyboard.
  void TypeIntoWindow(const QString& Text);
  // The names of the controls that are shown, in creation order.
  QStringList ShownControls() const;
  const std::vector<TDialogs::TShownBox>& Boxes() const { return TDialogs::ShownBoxes(); }

 private:
  std::unique_ptr<TfMain> Form;
};

// "Name Name ..." of the start state and the given additions, in creation order.
QStringList Shown(const QStringList& Added, const QStringList& Removed = {});

}  // namespace nocturo::test
