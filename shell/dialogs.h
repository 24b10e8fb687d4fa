#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <vector>

class QFileDialog;
class QWidget;

namespace nocturo {

// Every modal dialog the window shows, and every document it hands to the desktop, passes through
// here. The program shows and opens them for real; a test turns on interception, queues the
// answers it wants, and reads back what would have been shown, so nothing ever waits on a user.
class TDialogs {
 public:
  struct TShownBox {
    QString Text;
    QString Caption;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
  };

  // A modal box; answers the button clicked (Escape answers the escape button).
  static QMessageBox::StandardButton ShowBox(QWidget* Parent, const QString& Text,
                                             const QString& Caption, QMessageBox::Icon Icon,
                                             QMessageBox::StandardButtons Buttons);
  // Runs the open dialog; the chosen file's full path, or the empty text when cancelled.
  static QString AskOpenFileName(QFileDialog& Dialog);
  // Opens a local file with the application associated with its type; false when the desktop
  // has no application to hand it to.
  static bool OpenDocument(const QString& Path);

  // For tests: from now on nothing is shown or opened for real.
  static void Intercept();
  // The next answer of the open dialog; the empty text cancels it. Without one it is cancelled.
  static void SetNextFileName(const QString& Path);
  // The next open dialog is shown for real, for a test that drives it with keys from a timer.
  static void ShowNextOpenDialog();
  // The next answer of a box. Without one a box answers OK, or Cancel when it offers Cancel.
  static void SetNextAnswer(QMessageBox::StandardButton Answer);
  // Whether the desktop has an application for the documents opened from now on (at first it
  // has).
  static void SetDocumentsOpen(bool Open);
  static const std::vector<TShownBox>& ShownBoxes();
  static const QStringList& OpenedDocuments();
  // Forgets the queued answers and what was shown and opened; documents open again.
  static void Reset();
};

}  // namespace nocturo
