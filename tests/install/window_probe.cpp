// Loaded with LD_PRELOAD into the installed window, offscreen, to look at it from the inside.
// Once the event loop runs it asks Help for each module's guide, takes the documents the window
// hands to the desktop instead of opening them, and prints one line per finding:
//   guide <path>     a document Help opened (one per module, in module order)
//   version <text>   the caption of the version label
//   icon <drawn|none> whether the window carries an icon that can be drawn
//   desktop <id>     the desktop file name the program announces
// then ends the program. Nothing is printed for a guide that was not found.

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

void PrintLine(const QString& Key, const QString& Value) {
  std::printf("%s %s\n", qPrintable(Key), Value.toLocal8Bit().constData());
  std::fflush(stdout);
}

class TDocumentCatcher : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 public slots:
  void Open(const QUrl& Url) { PrintLine(QStringLiteral("guide"), Url.toLocalFile()); }
};

QWidget* FindMainWindow() {
  for (QWidget* Window : QApplication::topLevelWidgets())
    if (Window->findChild<QAbstractButton*>(QStringLiteral("btnHelp"))) return Window;
  return nullptr;
}

void LookAtWindow() {
  QWidget* Window = FindMainWindow();
  if (!Window) {
    PrintLine(QStringLiteral("error"), QStringLiteral("no window with a Help button"));
    QApplication::exit(1);
    return;
  }
  auto* Help = Window->findChild<QAbstractButton*>(QStringLiteral("btnHelp"));
  for (int Module = 0; Module < 3; ++Module) {
    auto* Item =
        Window->findChild<QAbstractButton*>(QStringLiteral("rgSelectModuleItem%1").arg(Module));
    if (!Item) continue;
    Item->setChecked(true);
    Help->click();
  }
  if (auto* Version = Window->findChild<QLabel*>(QStringLiteral("NCversion")))
    PrintLine(QStringLiteral("version"), Version->text());
  const bool IconDrawn = !Window->windowIcon().pixmap(QSize(48, 48)).isNull();
  PrintLine(QStringLiteral("icon"), IconDrawn ? QStringLiteral("drawn") : QStringLiteral("none"));
  PrintLine(QStringLiteral("desktop"), QGuiApplication::desktopFileName());
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QApplication::exit(0);
}

// Runs inside the QApplication constructor, before the program makes its window.
void InstallProbe() {
  auto* Catcher = new TDocumentCatcher(QCoreApplication::instance());
  QDesktopServices::setUrlHandler(QStringLiteral("file"), Catcher, "Open");
  QTimer::singleShot(0, QCoreApplication::instance(), LookAtWindow);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)

#include "window_probe.moc"
