#include "docs/tool/help_document.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <vector>

#include "docs/tool/help_figures.h"

namespace nocturo::help {

namespace {

// The text layout measures margins and paddings in pixels of 96 per inch and scales them to the
// device itself; the guides are designed in points.
constexpr double Pt(double Points) {
  return Points * 96.0 / 72.0;
}

const QString kTextFamily = QStringLiteral("Liberation Sans");
const QString kFixedFamily = QStringLiteral("DejaVu Sans Mono");
const QColor kHeadingColour(0x1f, 0x3a, 0x5f);
const QColor kExampleBackground(0xff, 0xfb, 0xf0);  // the cream of the window's report memo
const QColor kRuleColour(0xb0, 0xb0, 0xb0);
const QColor kTableHeadBackground(0xe8, 0xee, 0xf4);

constexpr double kBodySize = 10;
constexpr double kInlineCodeSize = 9;
constexpr double kExampleSize = 8.5;
constexpr double kExampleSmallestSize = 6.5;
constexpr double kCaptionSize = 8.5;
constexpr double kExamplePadding = 5;
// Width of a character of the fixed-pitch font, in ems.
constexpr double kFixedAdvance = 1233.0 / 2048.0;

// The page: A4, in millimetres; the text column's width in points.
constexpr double kPageMargin = 20, kPageTop = 18, kPageBottom = 10, kFooterHeight = 10;
constexpr double kTextWidth = (210 - 2 * kPageMargin) * 72 / 25.4;

bool IsCodeBlock(const QTextBlock& Block) {
  return Block.blockFormat().hasProperty(QTextFormat::BlockCodeFence) ||
         Block.blockFormat().nonBreakableLines();
}

bool IsFixedPitch(const QTextCharFormat& Format) {
  return Format.fontFixedPitch() ||
         Format.fontFamilies().toStringList().contains(QStringLiteral("monospace"));
}

// Every block of the document, in document order, those inside frames and tables included.
std::vector<QTextBlock> AllBlocks(const QTextDocument& Document) {
  std::vector<QTextBlock> Blocks;
  for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
    Blocks.push_back(Block);
  return Blocks;
}

// The report examples: each run of consecutive code blocks goes into a framed, tinted box, in
// a fixed-pitch font small enough for its longest line to fit the box, down to a floor.
void BoxExamples(QTextDocument& Document) {
  struct TRun {
    int First, Last;  // document positions of the run's first block and of its last block's end
    int LongestLine;  // in characters
  };
  std::vector<TRun> Runs;
  for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
    if (!IsCodeBlock(Block)) continue;
    const bool Continues =
        !Runs.empty() && Block.previous().isValid() && IsCodeBlock(Block.previous()) &&
        Runs.back().Last == Block.previous().position() + Block.previous().length() - 1;
    const int End = Block.position() + Block.length() - 1;
    const int Length = static_cast<int>(Block.text().size());
    if (Continues) {
      Runs.back().Last = End;
      Runs.back().LongestLine = std::max(Runs.back().LongestLine, Length);
    } else {
      Runs.push_back({Block.position(), End, Length});
    }
  }

  QTextFrameFormat Box;
  Box.setBorder(Pt(0.6));
  Box.setBorderBrush(kRuleColour);
  Box.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  Box.setBackground(kExampleBackground);
  Box.setPadding(Pt(kExamplePadding));
  Box.setTopMargin(Pt(2));
  Box.setBottomMargin(Pt(4));
  // Later runs first, so the positions of the earlier ones stay valid.
  for (auto Run = Runs.rbegin(); Run != Runs.rend(); ++Run) {
    QTextCursor Cursor(&Document);
    Cursor.setPosition(Run->First);
    Cursor.setPosition(Run->Last, QTextCursor::KeepAnchor);
    const double Room = kTextWidth - 2 * kExamplePadding - 2;
    QTextCharFormat Format;
    Format.setFontFamilies(QStringList{kFixedFamily});
    Format.setFontFixedPitch(true);
    Format.setFontPointSize(
        std::clamp(std::floor(10 * Room / (std::max(Run->LongestLine, 1) * kFixedAdvance)) / 10,
                   kExampleSmallestSize, kExampleSize));
    Cursor.mergeCharFormat(Format);
    Cursor.insertFrame(Box);
  }
}

// The pieces of a block with their character formats, taken before any of them is changed (a
// change may merge or split the fragments of the block).
struct TPiece {
  int Position, Length;
  QTextCharFormat Format;
};

std::vector<TPiece> PiecesOf(const QTextBlock& Block) {
  std::vector<TPiece> Pieces;
  for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
    const QTextFragment Piece = Fragment.fragment();
    Pieces.push_back({Piece.position(), Piece.length(), Piece.charFormat()});
  }
  return Pieces;
}

void SetPieceFormat(QTextBlock& Block, const TPiece& Piece, const QTextCharFormat& Format) {
  QTextCursor Cursor(Block);
  Cursor.setPosition(Piece.Position);
  Cursor.setPosition(Piece.Position + Piece.Length, QTextCursor::KeepAnchor);
  Cursor.setCharFormat(Format);
}

void StyleHeading(QTextBlock Block) {
  const int Level = std::min(Block.blockFormat().headingLevel(), 4);
  static constexpr double kSizes[] = {0, 19, 13.5, 11, 10};
  static constexpr double kSpaceAbove[] = {0, 0, 14, 10, 8};
  QTextBlockFormat Format = Block.blockFormat();
  Format.setTopMargin(Pt(kSpaceAbove[Level]));
  Format.setBottomMargin(Pt(Level == 1 ? 10 : 5));
  QTextCursor(Block).setBlockFormat(Format);

  for (const TPiece& Piece : PiecesOf(Block)) {
    QTextCharFormat Text = Piece.Format;
    // The importer sizes headings by a relative adjustment, which would override ours.
    Text.clearProperty(QTextFormat::FontSizeAdjustment);
    if (!IsFixedPitch(Text)) Text.setFontFamilies(QStringList{kTextFamily});
    Text.setFontPointSize(kSizes[Level]);
    Text.setFontWeight(QFont::Bold);
    Text.setForeground(kHeadingColour);
    SetPieceFormat(Block, Piece, Text);
  }
}

// Inline code in the fixed-pitch font of the examples, which has every character the reports use
// (σ, ², Δ).
void StyleInlineCode(QTextBlock Block) {
  for (const TPiece& Piece : PiecesOf(Block)) {
    if (!IsFixedPitch(Piece.Format)) continue;
    QTextCharFormat Format = Piece.Format;
    Format.setFontFamilies(QStringList{kFixedFamily});
    Format.setFontFixedPitch(true);
    Format.setFontPointSize(kInlineCodeSize);
    SetPieceFormat(Block, Piece, Format);
  }
}

// A table right after a code block gets an empty paragraph in front of its first cell's text.
void DropLeadingEmptyBlock(QTextTable& Table) {
  const QTextTableCell Cell = Table.cellAt(0, 0);
  QTextCursor First = Cell.firstCursorPosition();
  const QTextBlock Block = First.block();
  if (!Block.text().isEmpty() ||
      Block.next().position() >= Cell.lastCursorPosition().position() + 1)
    return;
  QTextCursor Next(Block.next());
  Next.deletePreviousChar();
}

void StyleTables(QTextDocument& Document) {
  for (QTextFrame* Frame : Document.rootFrame()->childFrames()) {
    auto* Table = qobject_cast<QTextTable*>(Frame);
    if (!Table) continue;
    DropLeadingEmptyBlock(*Table);
    QTextTableFormat Format = Table->format();
    Format.setBorder(Pt(0.6));
    Format.setBorderBrush(kRuleColour);
    Format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    Format.setBorderCollapse(true);
    Format.setCellSpacing(0);
    Format.setCellPadding(Pt(3));
    Format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    Format.setTopMargin(Pt(3));
    Format.setBottomMargin(Pt(8));
    Format.setHeaderRowCount(1);
    Table->setFormat(Format);
    for (int Column = 0; Column < Table->columns(); ++Column) {
      QTextTableCell Cell = Table->cellAt(0, Column);
      QTextCharFormat Head = Cell.format();
      Head.setBackground(kTableHeadBackground);
      Cell.setFormat(Head);
      QTextCursor Text = Cell.firstCursorPosition();
      Text.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
      QTextCharFormat Bold;
      Bold.setFontWeight(QFont::Bold);
      Text.mergeCharFormat(Bold);
    }
  }
}

// Markdown images that name a figure become figure objects, alone on their line, centred.
QStringList PlaceFigures(QTextDocument& Document) {
  QStringList Problems;
  struct TImage {
    int Position;
    QString Name;
  };
  std::vector<TImage> Images;
  for (const QTextBlock& Block : AllBlocks(Document)) {
    for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
      const QTextFragment Piece = Fragment.fragment();
      if (!Piece.charFormat().isImageFormat()) continue;
      const QString Url = Piece.charFormat().toImageFormat().name();
      const QString Name = Url.mid(QString::fromLatin1(THelpFigures::kUrlScheme).size());
      if (!Url.startsWith(QLatin1String(THelpFigures::kUrlScheme)) || !THelpFigures::IsKnown(Name))
        Problems << QStringLiteral("unknown figure \"%1\"").arg(Url);
      else
        for (int I = 0; I < Piece.length(); ++I) Images.push_back({Piece.position() + I, Name});
    }
  }
  for (auto Image = Images.rbegin(); Image != Images.rend(); ++Image) {
    QTextCursor Cursor(&Document);
    Cursor.setPosition(Image->Position);
    Cursor.setPosition(Image->Position + 1, QTextCursor::KeepAnchor);
    QTextCharFormat Object;
    Object.setObjectType(THelpFigures::kObjectType);
    Object.setProperty(THelpFigures::kNameProperty, Image->Name);
    Cursor.insertText(QString(QChar::ObjectReplacementCharacter), Object);

    QTextBlockFormat Block = Cursor.blockFormat();
    Block.setAlignment(Qt::AlignHCenter);
    Block.setTopMargin(Pt(6));
    Block.setBottomMargin(Pt(4));
    Cursor.setBlockFormat(Block);
  }
  return Problems;
}

bool HoldsFigure(const QTextBlock& Block) {
  for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment)
    if (Fragment.fragment().charFormat().objectType() == THelpFigures::kObjectType) return true;
  return false;
}

void StyleBlocks(QTextDocument& Document) {
  for (QTextBlock Block : AllBlocks(Document)) {
    if (Block.blockFormat().headingLevel() > 0) {
      StyleHeading(Block);
      continue;
    }
    if (IsCodeBlock(Block)) continue;  // the example boxes set their own font
    StyleInlineCode(Block);
    if (HoldsFigure(Block)) continue;
    QTextCursor Cursor(Block);
    QTextBlockFormat Format = Block.blockFormat();
    Format.setLineHeight(112, QTextBlockFormat::ProportionalHeight);
    const bool InTable = Cursor.currentTable() != nullptr;
    if (!InTable) Format.setBottomMargin(Pt(5));
    if (Block.textList()) Format.setBottomMargin(Pt(2));
    // A caption: the paragraph right after a figure.
    const bool Caption = Block.previous().isValid() && HoldsFigure(Block.previous());
    if (Caption) Format.setBottomMargin(Pt(10));
    Cursor.setBlockFormat(Format);
    if (Caption) {
      Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      QTextCharFormat Small;
      Small.setFontPointSize(kCaptionSize);
      Cursor.mergeCharFormat(Small);
    }
  }
}

// Where a block or frame lies on the pages, by the layout.
struct TExtent {
  double Top = 0, Bottom = 0;
};

int PageOf(double Y, double PageHeight) {
  return static_cast<int>(std::floor(Y / PageHeight));
}

// One pass of the page-break rules; true when a break was added (the layout then changes).
bool AddOneKeepBreak(QTextDocument& Document, double PageHeight, double UnitsPerPoint) {
  QAbstractTextDocumentLayout* Layout = Document.documentLayout();
  struct TItem {
    QTextBlock Block;   // valid for a block
    QTextFrame* Frame;  // set for a frame (a table or an example box)
    TExtent Extent;
  };
  std::vector<TItem> Items;
  QTextFrame* Root = Document.rootFrame();
  for (auto It = Root->begin(); !It.atEnd(); ++It) {
    if (QTextFrame* Frame = It.currentFrame()) {
      const QRectF Box = Layout->frameBoundingRect(Frame);
      Items.push_back({QTextBlock(), Frame, {Box.top(), Box.bottom()}});
    } else if (!It.currentBlock().text().isEmpty()) {  // empty ones only space the frames
      const QRectF Box = Layout->blockBoundingRect(It.currentBlock());
      Items.push_back({It.currentBlock(), nullptr, {Box.top(), Box.bottom()}});
    }
  }

  const auto BreakBefore = [&](std::size_t Index) {
    // A short paragraph that introduces what follows (it ends with ':') goes along with it.
    if (Index > 0 && Items[Index - 1].Block.isValid() &&
        Items[Index - 1].Block.text().trimmed().endsWith(QLatin1Char(':')) &&
        Items[Index - 1].Block.blockFormat().headingLevel() == 0)
      --Index;
    // ...and so does a heading right before it.
    if (Index > 0 && Items[Index - 1].Block.isValid() &&
        Items[Index - 1].Block.blockFormat().headingLevel() > 0)
      --Index;
    TItem& Item = Items[Index];
    if (Item.Frame) {
      QTextFrameFormat Format = Item.Frame->frameFormat();
      if (Format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) return false;
      Format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      Item.Frame->setFrameFormat(Format);
    } else {
      QTextBlockFormat Format = Item.Block.blockFormat();
      if (Format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) return false;
      Format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      QTextCursor(Item.Block).setBlockFormat(Format);
    }
    return true;
  };

  for (std::size_t I = 0; I < Items.size(); ++I) {
    const TItem& Item = Items[I];
    const bool Split =
        PageOf(Item.Extent.Top, PageHeight) != PageOf(Item.Extent.Bottom - 1, PageHeight);
    const double Height = Item.Extent.Bottom - Item.Extent.Top;
    // Examples, figures and short tables stay whole.
    const bool Table = Item.Frame && qobject_cast<QTextTable*>(Item.Frame);
    const bool Whole = Item.Frame && (!Table || Height < PageHeight * 0.4);
    if (Split && Whole && Height < PageHeight * 0.9 && BreakBefore(I)) return true;
    if (I + 1 == Items.size()) break;
    const TItem& Next = Items[I + 1];
    // A heading, a figure (with its caption) or a paragraph that introduces what follows (it
    // ends with ':') never ends a page apart from what follows.
    const bool KeepWithNext =
        Item.Block.isValid() &&
        (Item.Block.blockFormat().headingLevel() > 0 || HoldsFigure(Item.Block) ||
         Item.Block.text().trimmed().endsWith(QLatin1Char(':')));
    if (KeepWithNext &&
        PageOf(Item.Extent.Top, PageHeight) !=
            PageOf(Next.Extent.Top + (Next.Frame ? 20 * UnitsPerPoint : 0), PageHeight) &&
        BreakBefore(I))
      return true;
  }
  return false;
}

// Layout units are those of the device; UnitsPerPoint converts.
void KeepTogether(QTextDocument& Document, double PageHeight, double UnitsPerPoint) {
  for (int Pass = 0; Pass < 200 && AddOneKeepBreak(Document, PageHeight, UnitsPerPoint); ++Pass) {
  }
}

}  // namespace

// Around every table and example box the document holds empty paragraphs; they should not add
// blank lines.
void FlattenBlocksAroundFrames(QTextDocument& Document) {
  std::vector<QTextBlock> Blocks;
  std::vector<bool> Frames;  // per item of the root frame: a frame or a block
  for (auto It = Document.rootFrame()->begin(); !It.atEnd(); ++It) {
    Frames.push_back(It.currentFrame() != nullptr);
    Blocks.push_back(It.currentFrame() ? QTextBlock() : It.currentBlock());
  }
  for (std::size_t I = 0; I < Blocks.size(); ++I) {
    const bool NextToFrame = (I > 0 && Frames[I - 1]) || (I + 1 < Blocks.size() && Frames[I + 1]);
    if (Frames[I] || !NextToFrame || !Blocks[I].text().isEmpty()) continue;
    QTextCursor Cursor(Blocks[I]);
    QTextBlockFormat Format = Blocks[I].blockFormat();
    Format.setTopMargin(0);
    Format.setBottomMargin(0);
    Format.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    Cursor.setBlockFormat(Format);
    QTextCharFormat Tiny;
    Tiny.setFontPointSize(1);
    Cursor.setBlockCharFormat(Tiny);
  }
}

QStringList BuildHelpDocument(QTextDocument& Document, const QString& Markdown,
                              THelpFigures& Figures) {
  Document.documentLayout()->registerHandler(THelpFigures::kObjectType, &Figures);
  Document.setDocumentMargin(0);
  QFont Body(kTextFamily);
  Body.setPointSizeF(kBodySize);
  Document.setDefaultFont(Body);
  Document.setMarkdown(Markdown, QTextDocument::MarkdownDialectGitHub);

  QStringList Problems = PlaceFigures(Document);
  StyleBlocks(Document);
  StyleTables(Document);
  BoxExamples(Document);
  FlattenBlocksAroundFrames(Document);
  if (HelpTitle(Document).isEmpty()) Problems << QStringLiteral("the guide has no heading");
  return Problems;
}

QString HelpTitle(const QTextDocument& Document) {
  for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
    if (Block.blockFormat().headingLevel() > 0) return Block.text();
  return {};
}

QString WriteHelpPdf(QTextDocument& Document, const QString& Path, const QString& FooterText) {
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly)) return File.errorString();

  QPdfWriter Writer(&File);
  Writer.setResolution(600);
  Writer.setTitle(HelpTitle(Document));
  Writer.setCreator(QStringLiteral("Nocturo help builder"));
  Writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(kPageMargin, kPageTop, kPageMargin, kPageBottom),
                                   QPageLayout::Millimeter));
  const double UnitsPerMm = Writer.resolution() / 25.4;
  const double FooterHeight = kFooterHeight * UnitsPerMm;
  const QSizeF Body(Writer.width(), Writer.height() - FooterHeight);

  Document.documentLayout()->setPaintDevice(&Writer);
  Document.setPageSize(Body);
  KeepTogether(Document, Body.height(), Writer.resolution() / 72.0);
  const int Pages = Document.pageCount();

  QPainter Painter;
  if (!Painter.begin(&Writer)) return QStringLiteral("cannot paint on the PDF writer");
  QFont Footer(kTextFamily);
  Footer.setPointSizeF(8);
  for (int Page = 0; Page < Pages; ++Page) {
    if (Page > 0) Writer.newPage();
    Painter.save();
    Painter.setClipRect(QRectF(QPointF(0, 0), Body));
    Painter.translate(0, -Page * Body.height());
    QAbstractTextDocumentLayout::PaintContext Context;
    Context.clip = QRectF(QPointF(0, Page * Body.height()), Body);
    Document.documentLayout()->draw(&Painter, Context);
    Painter.restore();

    const double RuleY = Body.height() + 4 * UnitsPerMm;
    Painter.setPen(QPen(kRuleColour, 0.3 * UnitsPerMm / 2.83));
    Painter.drawLine(QPointF(0, RuleY), QPointF(Body.width(), RuleY));
    Painter.setFont(Footer);
    Painter.setPen(QColor(0x50, 0x50, 0x50));
    const QRectF Line(0, RuleY + UnitsPerMm, Body.width(), 5 * UnitsPerMm);
    Painter.drawText(Line, Qt::AlignLeft | Qt::AlignTop, FooterText);
    Painter.drawText(Line, Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("Page %1 of %2").arg(Page + 1).arg(Pages));
  }
  if (!Painter.end()) return QStringLiteral("cannot finish the PDF");
  if (!File.commit()) return File.errorString();
  return {};
}

}  // namespace nocturo::help
