#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace nocturo {

// Where the guides are looked for, in order: the working directory, the program's folder,
// ../share/nocturo/help beside it (an installed tree moved as a whole), the installed data folder.
QStringList HelpDocumentFolders(const QString& ProgramFolder);

// The full path of the first folder's copy of Name that exists.
std::optional<QString> FindHelpDocument(const QString& Name, const QStringList& Folders);

}  // namespace nocturo
