#pragma once

#include <QString>
#include <QStringList>

class QTextDocument;

namespace nocturo::help {

class THelpFigures;

// Fills Document with a guide written in Markdown and gives it the look of the printed guides:
// sans-serif text, fixed-pitch report examples in a tinted box (so their columns line up as in
// the window), ruled tables, and the figures named by ![...](figure:NAME) images, drawn by
// Figures (which must outlive the document). Returns the problems found, such as an image that
// names no known figure; the guide is fit to print only when the list is empty.
QStringList BuildHelpDocument(QTextDocument& Document, const QString& Markdown,
                              THelpFigures& Figures);

// The text of the guide's first heading.
QString HelpTitle(const QTextDocument& Document);

// Lays the guide out on A4 pages, keeps headings with what follows them and report examples,
// figures and short tables whole on one page, puts FooterText and the page number at the foot
// of every page, and writes the PDF to Path (replacing it only once the new file is complete).
// Returns an empty text on success, otherwise what went wrong.
QString WriteHelpPdf(QTextDocument& Document, const QString& Path, const QString& FooterText);

}  // namespace nocturo::help
