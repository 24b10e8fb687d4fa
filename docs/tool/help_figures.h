#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTextFormat>
#include <QTextObjectInterface>

class QPainter;

namespace nocturo::help {

// The figures of the guides, drawn with QPainter straight into the page, so they stay vector
// drawings in the PDF. A guide names a figure as the target of a Markdown image,
// ![...](figure:NAME); the document builder turns each such image into an object of this type.
class THelpFigures final : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  static constexpr int kObjectType = QTextFormat::UserObject + 1;
  static constexpr int kNameProperty = QTextFormat::UserProperty + 1;
  static constexpr const char* kUrlScheme = "figure:";

  static bool IsKnown(const QString& Name);

  QSizeF intrinsicSize(QTextDocument* Document, int PositionInDocument,
                       const QTextFormat& Format) override;
  void drawObject(QPainter* Painter, const QRectF& Rect, QTextDocument* Document,
                  int PositionInDocument, const QTextFormat& Format) override;
};

}  // namespace nocturo::help
