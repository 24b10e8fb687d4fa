// nocturo-chart as the runner starts it: the request on standard input, the file by its
// extension, one line on standard error when it cannot write or will not read.
#include <signal.h>
#include <sys/resource.h>

#include <zlib.h>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <map>

#include "checks/check_figures_json.h"
#include "tests/charts/chart_figures.h"
#include "tests/support/test_support.h"

namespace {

struct TRun {
  int Exit = -1;
  QString Error;
};

// How the program is started, beyond its arguments and input.
struct TLaunch {
  QString Program = NOCTURO_CHART_PROGRAM;
  QString Platform{};          // QT_QPA_PLATFORM; unset when empty
  QString InputFile{};         // read as standard input instead of the input given
  bool FileSizeLimit = false;  // files may grow to 4 KiB only, and writing more fails
};

TRun RunChart(const QStringList& Arguments, const std::string& Input, const TLaunch& Launch = {}) {
  QProcess Program;
  // No display: the program picks the offscreen platform itself.
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.remove("QT_QPA_PLATFORM");
  Environment.remove("DISPLAY");
  Environment.remove("WAYLAND_DISPLAY");
  if (!Launch.Platform.isEmpty()) Environment.insert("QT_QPA_PLATFORM", Launch.Platform);
  Program.setProcessEnvironment(Environment);
  if (!Launch.InputFile.isEmpty()) Program.setStandardInputFile(Launch.InputFile);
  if (Launch.FileSizeLimit) {
    Program.setChildProcessModifier([] {
      const rlimit Limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &Limit);
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
    });
  }
  Program.start(Launch.Program, Arguments);
  if (!Program.waitForStarted()) return {};
  if (Launch.InputFile.isEmpty()) Program.write(Input.data(), static_cast<qint64>(Input.size()));
  Program.closeWriteChannel();
  if (!Program.waitForFinished(60000) || Program.exitStatus() != QProcess::NormalExit) return {};
  return {Program.exitCode(), QString::fromUtf8(Program.readAllStandardError())};
}

std::string Request() {
  return nocturo::ChartRequestToJson({"timestamps", "gps.csv", nocturo::test::CtsFigure(3000)});
}

// Requests just past the reader's limits, each a few kilobytes.
QByteArray PackedBeyondLimit() {
  // 300 bytes asking for 2^27 points: 1 GiB for each series once made.
  return R"({"Check":"occulted-signal","Title":"","Figure":{)"
         R"("Frames":{"First":1,"Step":1,"Count":134217728},)"
         R"("Values":{"First":0,"Step":0,"Count":134217728},)"
         R"("MagDrop":1,"Mean":1,"Threshold2Sigma":1,"Threshold3Sigma":1,"Occulted":1}})";
}

QByteArray LongTitle() {
  return QByteArray::fromStdString(
      nocturo::ChartRequestToJson({"timestamps", std::string(nocturo::kMaxChartTextBytes + 1, 't'),
                                   nocturo::test::CtsFigure(30)}));
}

QByteArray FourLeds() {
  nocturo::TAqdFigure Figure = nocturo::test::AqdFigure(3, 200);
  Figure.Leds.push_back(Figure.Leds.back());
  return QByteArray::fromStdString(
      nocturo::ChartRequestToJson({"acquisition-delay", "leds.csv", Figure}));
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

  // A PDF is the PNG's picture on a page of as many points as the PNG has pixels: its text is as
  // many points high as the PNG's is pixels.
  void pdfTextAsInThePicture_data() {
    QTest::addColumn<QString>("Size");
    QTest::addColumn<int>("TextPixels");
    QTest::newRow("800×450") << "800x450" << 10;
    QTest::newRow("1600×900") << "1600x900" << 15;
  }
  void pdfTextAsInThePicture() {
    QFETCH(QString, Size);
    QFETCH(int, TextPixels);
    const QString Path = InFolder("chart.pdf");
    const TRun Run = RunChart({"--output", Path, "--size", Size}, Request());
    QVERIFY2(Run.Exit == 0, qPrintable(Run.Error));
    const QByteArray Pdf = Head(Path, 1 << 24);
    QVERIFY(Pdf.contains(QByteArray("/MediaBox [0 0 ") + Size.section('x', 0, 0).toLatin1() +
                         ".000000 " + Size.section('x', 1, 1).toLatin1() + ".000000]"));
    // The sizes of the text, in the page's content streams: most of it is the tick labels'.
    std::map<int, int> Sizes;
    static const QRegularExpression Stream("stream\r?\n");
    static const QRegularExpression Font("/F\\d+ (\\d+) Tf");
    for (auto Match = Stream.globalMatch(QString::fromLatin1(Pdf)); Match.hasNext();) {
      const qsizetype Start = Match.next().capturedEnd();
      const qsizetype End = Pdf.indexOf("endstream", Start);
      std::vector<unsigned char> Text(1 << 22);
      uLongf Length = Text.size();
      if (uncompress(Text.data(), &Length, reinterpret_cast<const Bytef*>(Pdf.constData() + Start),
                     static_cast<uLong>(End - Start)) != Z_OK)
        continue;
      const QString Content = QString::fromLatin1(reinterpret_cast<const char*>(Text.data()),
                                                  static_cast<qsizetype>(Length));
      for (auto Each = Font.globalMatch(Content); Each.hasNext();)
        ++Sizes[Each.next().captured(1).toInt()];
    }
    QVERIFY(!Sizes.empty());
    const auto Most = std::max_element(Sizes.begin(), Sizes.end(),
                                       [](auto A, auto B) { return A.second < B.second; });
    QCOMPARE(Most->first, TextPixels);
  }

  void refusesWithOneLine_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Size");
    QTest::addColumn<QByteArray>("Input");
    QTest::addColumn<int>("Exit");
    QTest::addColumn<QString>("Message");
    const QByteArray Good = QByteArray::fromStdString(Request());
    QTest::newRow("extension") << "chart.gif"
                               << "800x450" << Good << 2
                               << "the file name must end in .png, .pdf or .svg.";
    QTest::newRow("missing folder") << "no/such/chart.png"
                                    << "800x450" << Good << 1 << "Cannot write the chart";
    QTest::newRow("size") << "chart.png"
                          << "800" << Good << 2 << "is not WIDTHxHEIGHT";
    QTest::newRow("request") << "chart.png"
                             << "800x450" << QByteArray("{\"Check\": 3") << 2
                             << "The chart request cannot be read";
    QTest::newRow("packed count")
        << "chart.png"
        << "800x450" << PackedBeyondLimit() << 2
        << "The chart request cannot be read: The chart request is not valid: \"Frames\" holds "
           "more than 10000000 points.";
    QTest::newRow("title") << "chart.png"
                           << "800x450" << LongTitle() << 2
                           << "\"Title\" is longer than 4096 bytes.";
    QTest::newRow("LEDs") << "chart.png"
                          << "800x450" << FourLeds() << 2 << "\"Leds\" holds more than 3 LEDs.";
  }
  void refusesWithOneLine() {
    QFETCH(QString, Name);
    QFETCH(QString, Size);
    QFETCH(QByteArray, Input);
    QFETCH(int, Exit);
    QFETCH(QString, Message);
    const QString Path = InFolder(Name);
    const TRun Run = RunChart({"--output", Path, "--size", Size}, Input.toStdString());
    QCOMPARE(Run.Exit, Exit);
    QVERIFY2(Run.Error.contains(Message), qPrintable(Run.Error));
    QCOMPARE(Run.Error.count('\n'), 1);
    QVERIFY(Run.Error.endsWith('\n'));
    QVERIFY(!QFile::exists(Path));
  }

  // Input without end is refused once past the limit, not read until the memory runs out.
  void refusesEndlessInput() {
    const QString Path = InFolder("chart.png");
    const TRun Run = RunChart({"--output", Path}, {}, {.InputFile = "/dev/zero"});
    QCOMPARE(Run.Exit, 2);
    QCOMPARE(Run.Error, "The chart request cannot be read: it is larger than 512 MiB.\n");
    QVERIFY(!QFile::exists(Path));
  }

  // The program shows nothing: a platform that cannot open (no display, an unknown name) is not
  // used.
  void drawsWhateverThePlatformSays_data() {
    QTest::addColumn<QString>("Platform");
    QTest::newRow("X11 without a display") << "xcb";
    QTest::newRow("Wayland without a compositor") << "wayland";
    QTest::newRow("unknown") << "no-such-platform";
  }
  void drawsWhateverThePlatformSays() {
    QFETCH(QString, Platform);
    const QString Path = InFolder("chart.png");
    const TRun Run =
        RunChart({"--output", Path, "--size", "640x360"}, Request(), {.Platform = Platform});
    QCOMPARE(Run.Exit, 0);
    QCOMPARE(Run.Error, QString());
    QCOMPARE(QImage(Path).size(), QSize(640, 360));
  }

  // A file name that is not UTF-8 is written as its bytes, not as their nearest text.
  void writesTheBytesOfItsPath() {
    // QProcess passes arguments as text: the shell puts the byte 0xFF into the name.
    const TRun Run =
        RunChart({"-c", "exec \"$0\" --output \"$1$(printf '\\377').png\" --size 640x360",
                  NOCTURO_CHART_PROGRAM, InFolder("inv")},
                 Request(), {.Program = "/bin/sh"});
    QVERIFY2(Run.Exit == 0, qPrintable(Run.Error));
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder->Path()))
      Names.push_back(Entry.path().filename().string());
    QCOMPARE(Names, std::vector<std::string>{"inv\xFF.png"});
  }

  // A write that fails says why, as the results files do; no file or temporary file is left.
  void writeFailureNamesItsReason_data() {
    QTest::addColumn<bool>("DiskFull");
    QTest::addColumn<QString>("Reason");
    // A link to /dev/full: written through, the device answers that the disk is full.
    QTest::newRow("disk full") << true << "Disk Full";
    QTest::newRow("file size limit") << false << "File too large";
  }
  void writeFailureNamesItsReason() {
    QFETCH(bool, DiskFull);
    QFETCH(QString, Reason);
    const QString Path = InFolder("chart.png");
    if (DiskFull) std::filesystem::create_symlink("/dev/full", Path.toStdString());
    const TRun Run =
        RunChart({"--output", Path, "--size", "800x450"}, Request(), {.FileSizeLimit = !DiskFull});
    QCOMPARE(Run.Exit, 1);
    QCOMPARE(Run.Error, QString("Cannot write the chart \"%1\": %2.\n").arg(Path, Reason));
    std::vector<std::filesystem::path> Left;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder->Path()))
      Left.push_back(Entry.path());
    if (DiskFull) {
      QCOMPARE(Left.size(), std::size_t{1});
      QCOMPARE(std::filesystem::read_symlink(Path.toStdString()), "/dev/full");
    } else {
      QVERIFY(Left.empty());
    }
  }
};

QTEST_MAIN(TChartProgramTest)
#include "chart_program_test.moc"
