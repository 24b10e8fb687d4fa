/*
 * Every box, open dialog and desktop document goes through one interception record shared by the
 * whole process. While interception is off, each call shows or opens for real. Once on, each call
 * records what would have been shown or opened and answers from queues the test filled in advance.
 * Intercept must come before the calls it should catch, and Reset empties the queues and records
 * but leaves interception on.
 */
#include "shell/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <deque>
#include <utility>

namespace nocturo {

namespace {

// RealOpenDialog lets one open dialog through and is then cleared; DocumentsOpen starts true, so
// intercepted documents count as opened until a test says otherwise.
struct TInterception {
  bool On = false;
  bool RealOpenDialog = false;
  bool DocumentsOpen = true;
  std::deque<QString> FileNames;
  std::deque<QMessageBox::StandardButton> Answers;
  std::vector<TDialogs::TShownBox> Boxes;
  QStringList Documents;
};

// A function-local static, built on first use, so every TDialogs call sees the same queues and
// records.
TInterception& Interception() {
  static TInterception Instance;
  return Instance;
}

// With no queued answer, a box offering Cancel answers Cancel; otherwise it answers Ok.
QMessageBox::StandardButton DefaultAnswer(QMessageBox::StandardButtons Buttons) {
  return Buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
}

}  // namespace

QMessageBox::StandardButton TDialogs::ShowBox(QWidget* Parent, const QString& Text,
                                              const QString& Caption, QMessageBox::Icon Icon,
                                              QMessageBox::StandardButtons Buttons) {
  TInterception& Seam = Interception();
  if (Seam.On) {
    Seam.Boxes.push_back({Text, Caption, Icon, Buttons});
    // The box is recorded before the answer is chosen, so ShownBoxes lists it even when it gets
    // the default answer.
    if (Seam.Answers.empty()) return DefaultAnswer(Buttons);
    const QMessageBox::StandardButton Answer = Seam.Answers.front();
    Seam.Answers.pop_front();
    return Answer;
  }
  QMessageBox Box(Icon, Caption, Text, Buttons, Parent);
  // Paths and failure texts are shown as they are, never read as markup.
  Box.setTextFormat(Qt::PlainText);
  return static_cast<QMessageBox::StandardButton>(Box.exec());
}

QString TDialogs::AskOpenFileName(QFileDialog& Dialog) {
  TInterception& Seam = Interception();
  // std::exchange reads and clears the flag in one step, so ShowNextOpenDialog lets exactly one
  // dialog show for real and later ones are intercepted again.
  if (Seam.On && !std::exchange(Seam.RealOpenDialog, false)) {
    if (Seam.FileNames.empty()) return {};
    const QString Path = Seam.FileNames.front();
    Seam.FileNames.pop_front();
    return Path;
  }
  // A cancelled or empty selection gives the empty text, which the callers read as no file chosen.
  if (Dialog.exec() != QDialog::Accepted) return {};
  const QStringList Chosen = Dialog.selectedFiles();
  return Chosen.isEmpty() ? QString() : Chosen.first();
}

bool TDialogs::OpenDocument(const QString& Path) {
  TInterception& Seam = Interception();
  if (Seam.On) {
    // The path is recorded even when DocumentsOpen is false, so a test sees the attempt as well as
    // the failure.
    Seam.Documents.append(Path);
    return Seam.DocumentsOpen;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Path));
}

void TDialogs::Intercept() {
  Interception().On = true;
}

void TDialogs::SetNextFileName(const QString& Path) {
  Interception().FileNames.push_back(Path);
}

void TDialogs::ShowNextOpenDialog() {
  Interception().RealOpenDialog = true;
}

void TDialogs::SetDocumentsOpen(bool Open) {
  Interception().DocumentsOpen = Open;
}

void TDialogs::SetNextAnswer(QMessageBox::StandardButton Answer) {
  Interception().Answers.push_back(Answer);
}

const std::vector<TDialogs::TShownBox>& TDialogs::ShownBoxes() {
  return Interception().Boxes;
}

const QStringList& TDialogs::OpenedDocuments() {
  return Interception().Documents;
}

void TDialogs::Reset() {
  TInterception& Seam = Interception();
  Seam.RealOpenDialog = false;
  Seam.DocumentsOpen = true;
  Seam.FileNames.clear();
  Seam.Answers.clear();
  Seam.Boxes.clear();
  Seam.Documents.clear();
}

}  // namespace nocturo
