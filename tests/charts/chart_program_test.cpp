// nocturo-chart as the runner starts it: the request on standard input, the file by its
// extension, one line on standard error when it cannot write.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

#include "chart_figures.h"
#include "check_figures_json.h"
#include "test_support.h"

namespace {

struct TRun {
  int Exit = -1;
  QString Error;
};

TRun RunChart(const QStringList& Arguments, const std::string& Input) {
  QProcess Program;
  // No display: the program picks the offscreen platform itself.
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.remove("QT_QPA_PLATFORM");
  Environment.remove("DISPLAY");
  Environment.remove("WAYLAND_DISPLAY");
  Program.setProcessEnvironment(Environment);
  Program.start(NOCTURO_CHART_PROGRAM, Arguments);
  if (!Program.waitForStarted()) return {};
  Program.write(Input.data(), static_cast<qint64>(Input.size()));
  Program.closeWriteChannel();
  if (!Program.waitForFinished(60000)) return {};
  return {Program.exitCode(), QString::fromUtf8(Program.readAllStandardError())};
}

std::string Request() {
  return nocturo::ChartRequestToJson({"timestamps", "gps.csv", nocturo::test::CtsFigure(3000)});
}

QByteArray Head(const QString& Path, int Size) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.read(Size) : QByteArray();
}

}  // namespace

class TChartProgramTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<nocturo::test::TTempFolder> Folder;

  QString InFolder(const QString& Name) const {
    return QString::fromStdString((Folder->Path() / Name.toStdString()).string());
  }

 private slots:
  void init() { Folder = std::make_unique<nocturo::test::TTempFolder>(); }
  void cleanup() { Folder.reset(); }

  void writesEachFormat_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QByteArray>("Start");
    QTest::addColumn<QByteArray>("Size");  // as the file states it
    QTest::newRow("png") << "chart.png" << QByteArray("\x89PNG") << QByteArray();
    QTest::newRow("pdf") << "chart.PDF" << QByteArray("%PDF")
                         << QByteArray("/MediaBox [0 0 800.000000 450.000000]");
    QTest::newRow("svg") << "chart.svg" << QByteArray("<?xml")
                         << QByteArray("viewBox=\"0 0 800 450\"");
  }
  void writesEachFormat() {
    QFETCH(QString, Name);
    QFETCH(QByteArray, Start);
    QFETCH(QByteArray, Size);
    const QString Path = InFolder(Name);
    const TRun Run = RunChart({"--output", Path, "--size", "800x450"}, Request());
    QVERIFY2(Run.Exit == 0, qPrintable(Run.Error));
    QCOMPARE(Run.Error, QString());
    QCOMPARE(Head(Path, Start.size()), Start);
    if (Name.endsWith(".png")) {
      const QImage Image(Path);
      QCOMPARE(Image.size(), QSize(800, 450));
      Image.save(NOCTURO_CHART_REVIEW_DIR "/program-timestamps.png");
    } else {
      QFile::remove(NOCTURO_CHART_REVIEW_DIR "/program-" + Name);
      QFile::copy(Path, NOCTURO_CHART_REVIEW_DIR "/program-" + Name);
      QVERIFY(Head(Path, 1 << 20).contains(Size));
    }
  }

  void refusesWithOneLine_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Size");
    QTest::addColumn<bool>("GoodRequest");
    QTest::addColumn<int>("Exit");
    QTest::addColumn<QString>("Message");
    QTest::newRow("extension") << "chart.gif"
                               << "800x450" << true << 2
                               << "the file name must end in .png, .pdf or .svg.";
    QTest::newRow("missing folder") << "no/such/chart.png"
                                    << "800x450" << true << 1 << "Cannot write the chart";
    QTest::newRow("size") << "chart.png"
                          << "800" << true << 2 << "is not WIDTHxHEIGHT";
    QTest::newRow("request") << "chart.png"
                             << "800x450" << false << 2 << "The chart request cannot be read";
  }
  void refusesWithOneLine() {
    QFETCH(QString, Name);
    QFETCH(QString, Size);
    QFETCH(bool, GoodRequest);
    QFETCH(int, Exit);
    QFETCH(QString, Message);
    const QString Path = InFolder(Name);
    const TRun Run =
        RunChart({"--output", Path, "--size", Size}, GoodRequest ? Request() : "{\"Check\": 3");
    QCOMPARE(Run.Exit, Exit);
    QVERIFY2(Run.Error.contains(Message), qPrintable(Run.Error));
    QCOMPARE(Run.Error.count('\n'), 1);
    QVERIFY(Run.Error.endsWith('\n'));
    QVERIFY(!QFile::exists(Path));
  }
};

QTEST_MAIN(TChartProgramTest)
#include "chart_program_test.moc"
