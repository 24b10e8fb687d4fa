#include "help_documents.h"

#include <QDir>
#include <QFileInfo>

namespace nocturo {

QString HelpDocumentName(int ModuleIndex) {
  switch (ModuleIndex) {
    case 0:
      return QStringLiteral("CheckOccultationSignal_Help_en.pdf");
    case 1:
      return QStringLiteral("CheckTimeStamps_Help_en.pdf");
    case 2:
      return QStringLiteral("AcquisitionDelay_Help_en.pdf");
    default:
      return {};
  }
}

QStringList HelpDocumentFolders(const QString& ProgramFolder) {
  const QDir Program(ProgramFolder);
  return {QDir::currentPath(), Program.absolutePath(),
          QDir::cleanPath(Program.absoluteFilePath(QStringLiteral("../share/nocturo/help"))),
          QStringLiteral(NOCTURO_HELP_DIR)};
}

std::optional<QString> FindHelpDocument(const QString& Name, const QStringList& Folders) {
  if (Name.isEmpty()) return std::nullopt;
  for (const QString& Folder : Folders) {
    const QFileInfo Candidate(QDir(Folder), Name);
    if (Candidate.isFile()) return Candidate.absoluteFilePath();
  }
  return std::nullopt;
}

}  // namespace nocturo
