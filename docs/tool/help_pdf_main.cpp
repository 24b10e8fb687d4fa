// nocturo_help_pdf: turns one help guide written in Markdown into its PDF.
//
//   nocturo_help_pdf SOURCE.md OUTPUT.pdf FOOTER-TEXT
//
// Runs without a display (Qt's offscreen platform); the figures are drawn by the program.

#include <QApplication>
#include <QFile>
#include <QTextDocument>
#include <QTextStream>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "docs/tool/help_document.h"
#include "docs/tool/help_figures.h"

namespace {

// Qt wants a private runtime folder and complains when the environment names none (as in a
// build or a container); give it one of our own for the run.
class TRuntimeFolder {
 public:
  TRuntimeFolder() {
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) return;
    std::string Template =
        (std::filesystem::temp_directory_path() / "nocturo-help-XXXXXX").string();
    if (::mkdtemp(Template.data()) == nullptr) return;
    Folder = Template;
    qputenv("XDG_RUNTIME_DIR", Folder.c_str());
  }
  ~TRuntimeFolder() {
    if (Folder.empty()) return;
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
  }
  TRuntimeFolder(const TRuntimeFolder&) = delete;
  TRuntimeFolder& operator=(const TRuntimeFolder&) = delete;

 private:
  std::string Folder;
};

int Fail(const QString& Text) {
  QTextStream(stderr) << "nocturo_help_pdf: " << Text << Qt::endl;
  return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
  const TRuntimeFolder Runtime;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A full application: the charts of the guides are drawn by the program's chart widgets.
  QApplication Application(argc, argv);
  const QStringList Arguments = Application.arguments();
  if (Arguments.size() != 4) return Fail(QStringLiteral("usage: SOURCE.md OUTPUT.pdf FOOTER-TEXT"));

  QFile Source(Arguments[1]);
  if (!Source.open(QIODevice::ReadOnly))
    return Fail(QStringLiteral("%1: %2").arg(Arguments[1], Source.errorString()));
  const QString Markdown = QString::fromUtf8(Source.readAll());

  nocturo::help::THelpFigures Figures;
  QTextDocument Document;
  const QStringList Problems = nocturo::help::BuildHelpDocument(Document, Markdown, Figures);
  if (!Problems.isEmpty())
    return Fail(QStringLiteral("%1: %2").arg(Arguments[1], Problems.join(QStringLiteral("; "))));

  const QString Error = nocturo::help::WriteHelpPdf(Document, Arguments[2], Arguments[3]);
  if (!Error.isEmpty()) return Fail(QStringLiteral("%1: %2").arg(Arguments[2], Error));
  return EXIT_SUCCESS;
}
