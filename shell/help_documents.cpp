/*
 * Lists the folders the guides are searched in, and returns the full path of the first folder's
 * file of the given name.
 */
#include "shell/help_documents.h"

#include <QDir>
#include <QFileInfo>

namespace nocturo {

QStringList HelpDocumentFolders(const QString& ProgramFolder) {
  const QDir Program(ProgramFolder);
  return {QDir::currentPath(), Program.absolutePath(),
          QDir::cleanPath(Program.absoluteFilePath(QStringLiteral("../share/nocturo/help"))),
          QStringLiteral(NOCTURO_HELP_DIR)};
}

std::optional<QString> FindHelpDocument(const QString& Name, const QStringList& Folders) {
  // An empty name finds nothing, whatever the folders hold.
  if (Name.isEmpty()) return std::nullopt;
  for (const QString& Folder : Folders) {
    const QFileInfo Candidate(QDir(Folder), Name);
    // Only a regular file counts; a folder named Name is passed over.
    if (Candidate.isFile()) return Candidate.absoluteFilePath();
  }
  return std::nullopt;
}

}  // namespace nocturo
