/*
 * Drives the main window as the tests need it. The constructor routes dialogs through TDialogs,
 * clears whatever earlier tests left there, then shows the form and waits for it. Click, Confirm
 * and the typing helpers act through QTest events. Confirm works only because the file name is
 * queued before its click opens the dialog.
 */
#include "tests/shell/window_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace nocturo::test {

TWindowDriver::TWindowDriver(double ScreenDpi) {
  TDialogs::Intercept();
  TDialogs::Reset();
  // Otherwise closing the window, by EXIT or after an end-of-application message, would quit the
  // test application under the test.
  QApplication::setQuitOnLastWindowClosed(false);
  Form =
      ScreenDpi == kRealScreen ? std::make_unique<TfMain>() : std::make_unique<TfMain>(ScreenDpi);
  Form->show();
  if (!QTest::qWaitForWindowExposed(Form.get())) qWarning("the window was not exposed");
}

TWindowDriver::~TWindowDriver() {
  TDialogs::Reset();
}

bool TWindowDriver::Click(const QString& ButtonName) {
  QAbstractButton* Button = Control<QAbstractButton>(ButtonName);
  // Visibility is checked first, so a test can assert that a button is offered instead of clicking
  // a hidden one.
  if (!Button || !Button->isVisible()) return false;
  QTest::mouseClick(Button, Qt::LeftButton);
  return true;
}

void TWindowDriver::SelectModule(int Index) {
  Click(QStringLiteral("rgSelectModuleItem%1").arg(Index));
}

void TWindowDriver::Confirm(int Module, const QString& File) {
  SelectModule(Module);
  TDialogs::SetNextFileName(File);
  Click(QStringLiteral("btnConfirm"));
}

void TWindowDriver::TypeValue(const QString& Text) {
  QLineEdit* Edit = Control<QLineEdit>(QStringLiteral("ediValue"));
  Edit->clear();
  QTest::keyClicks(Edit, Text);
}

void TWindowDriver::TypeIntoWindow(const QString& Text) {
  // Keys go to the window handle, so Qt's own focus routing decides which control receives them,
  // as it does for a user.
  for (const QChar Character : Text) QTest::keyClick(Form->windowHandle(), Character.toLatin1());
}

QStringList TWindowDriver::ShownControls() const {
  QStringList Names;
  for (const QString& Name : kControlNames)
    if (Control(Name)->isVisible()) Names.append(Name);
  return Names;
}

// Results follow kControlNames, so they compare directly with ShownControls, which uses the same
// order.
QStringList Shown(const QStringList& Added, const QStringList& Removed) {
  const QStringList Start = {"NCname", "NCversion", "rgSelectModule", "btnConfirm", "btnHelp"};
  QStringList Names;
  for (const QString& Name : kControlNames)
    if ((Start.contains(Name) || Added.contains(Name)) && !Removed.contains(Name))
      Names.append(Name);
  return Names;
}

}  // namespace nocturo::test
