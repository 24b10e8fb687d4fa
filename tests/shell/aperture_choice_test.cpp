// The apertures of a PyMovie file chosen in the window: the lists under the parameter, the runs
// on the apertures chosen (what nocturo-cli gives with --objects), and the form left as it was
// where there is nothing to choose.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>

#include "common/parsers.h"
#include "tests/pymovie/pymovie_from_tangra.h"
#include "tests/shell/tangra_files.h"
#include "tests/shell/window_driver.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

using nocturo::test::Shown;
using nocturo::test::TTempFolder;
using nocturo::test::TWindowDriver;
using nocturo::test::TWorkingDirectory;

namespace {

const QStringList kApertureControls = {"lblAperture1", "cbxAperture1", "lblAperture2",
                                       "cbxAperture2", "lblAperture3", "cbxAperture3"};
const QStringList kAskingNumber = {"lblFileName", "lblInfoEdit1", "ediValue", "lblInfoEdit2",
                                   "btnNext"};
const QStringList kAskingLedCount = {"lblFileName", "lblInfoEdit1", "lblInfoEdit2", "btnNext",
                                     "cbxNbLED"};
const QStringList kLedNames = {"ledC", "ledA", "ledB", "spare"};

QString Q(const std::string& Text) {
  return QString::fromStdString(Text);
}

nocturo::test::TCliRun RunCli(const std::vector<std::string>& Arguments) {
  return nocturo::test::RunCli(Arguments, nocturo::ThousandSeparatorFromLocale());
}

// Three stars of different brightness and noise, objects 1 to 3 of a Tangra export.
std::string ThreeStars() {
  std::vector<std::string> Rows;
  for (int Frame = 0; Frame < 300; ++Frame)
    Rows.push_back(std::to_string(Frame + 1) + "," +
                   nocturo::test::TangraTime(72'000'000L + 40L * Frame) + "," +
                   std::to_string(5000 + (Frame * 37) % 101) + ",1000," +
                   std::to_string(2500 + (Frame * 53) % 301) + ",900," +
                   std::to_string(1800 + (Frame * 29) % 41) + ",800");
  return nocturo::test::TangraExport(3, Rows);
}

std::string PyMovie(const std::string& Tangra, const QStringList& Names) {
  nocturo::test::TPyMovieFromTangra Options;
  for (const QString& Name : Names) Options.Names.push_back(Name.toStdString());
  return nocturo::test::PyMovieFromTangra(Tangra, Options);
}

QStringList Items(const QComboBox& List) {
  QStringList Texts;
  for (int Item = 0; Item < List.count(); ++Item) Texts.append(List.itemText(Item));
  return Texts;
}

}  // namespace

class TApertureChoiceTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TTempFolder> Folder;
  std::unique_ptr<TWorkingDirectory> Here;

  QString Write(const std::string& Name, const std::string& Content) const {
    return Q(Folder->Write(Name, Content));
  }
  static QString Memo(const TWindowDriver& Driver) {
    return Driver.Control<QPlainTextEdit>("mmoResults")->toPlainText();
  }
  static QComboBox* List(const TWindowDriver& Driver, int Object) {
    return Driver.Control<QComboBox>(QString("cbxAperture%1").arg(Object));
  }

 private slots:
  void init() {
    Folder = std::make_unique<TTempFolder>();
    Here = std::make_unique<TWorkingDirectory>(Folder->Path());
  }
  void cleanup() {
    Here.reset();
    Folder.reset();
  }

  // Untouched, the list gives the run there was before it; another aperture gives the runner's
  // run with --objects, the report naming it.
  void occultedSignalOnTheChosenAperture_data() {
    QTest::addColumn<int>("Choice");
    QTest::addColumn<QString>("Objects");
    QTest::newRow("untouched") << 0 << "";
    QTest::newRow("second aperture") << 1 << "ref1";
  }
  void occultedSignalOnTheChosenAperture() {
    QFETCH(int, Choice);
    QFETCH(QString, Objects);
    const QString File = Write("stars.csv", PyMovie(ThreeStars(), {"target", "ref1", "ref2"}));
    TWindowDriver Driver;
    Driver.Confirm(0, File);
    QVERIFY(Driver.Boxes().empty());
    QCOMPARE(Driver.ShownControls(),
             Shown(kAskingNumber + QStringList{"lblAperture1", "cbxAperture1"}));
    QCOMPARE(Driver.Text("lblAperture1"), QString("Target aperture"));
    QComboBox* Target = List(Driver, 1);
    QCOMPARE(Items(*Target), QStringList({"target", "ref1", "ref2"}));
    QCOMPARE(Target->currentIndex(), 0);
    // Under the value box, the prompt and Next a row lower.
    QCOMPARE(Target->pos(), QPoint(Driver.Control("lblAperture1")->geometry().right() + 9, 408));
    QCOMPARE(Driver.Control("lblInfoEdit2")->y(), 454);
    QCOMPARE(Driver.Control("btnNext")->y(), 495);

    Target->setCurrentIndex(Choice);
    Driver.TypeValue("0.8");
    QVERIFY(Driver.Click("btnNext"));
    QVERIFY(Driver.Boxes().empty());
    std::vector<std::string> Arguments = {"occulted-signal", "--mag-drop", "0.8"};
    if (!Objects.isEmpty()) Arguments.insert(Arguments.end(), {"--objects", Objects.toStdString()});
    Arguments.push_back(File.toStdString());
    const nocturo::test::TCliRun Cli = RunCli(Arguments);
    QCOMPARE(Cli.Exit, 0);
    QCOMPARE(Memo(Driver) + "\n", Q(Cli.Out));
    QCOMPARE(Memo(Driver).startsWith("Target aperture    : ref1\nRESULTS\n"), !Objects.isEmpty());
    QCOMPARE(Memo(Driver).startsWith("RESULTS\n"), Objects.isEmpty());
    // The list stays beside the report, as the value does, clear of the memo.
    QVERIFY(Target->isVisible());
    QVERIFY(Target->geometry().bottom() < Driver.Control("mmoResults")->y());
  }

  // Nothing to choose: no list, and the prompt and Next where they always stand.
  void nothingToChoose_data() {
    QTest::addColumn<int>("Module");
    QTest::addColumn<int>("LedItem");
    QTest::addColumn<std::string>("Text");
    QTest::newRow("Tangra export") << 0 << 0 << ThreeStars();
    QTest::newRow("timestamps") << 1 << 0 << PyMovie(ThreeStars(), {});
    QTest::newRow("one aperture") << 0 << 0
                                  << PyMovie(nocturo::test::SteadyStarExport(20), {"target"});
    QTest::newRow("three apertures, three LEDs")
        << 2 << 1 << PyMovie(nocturo::test::LedRecording(20, {8, 12, 16}), {});
  }
  void nothingToChoose() {
    QFETCH(int, Module);
    QFETCH(int, LedItem);
    QFETCH(std::string, Text);
    TWindowDriver Driver;
    Driver.Control<QComboBox>("cbxNbLED")->setCurrentIndex(LedItem);
    Driver.Confirm(Module, Write("file.csv", Text));
    QVERIFY(Driver.Boxes().empty());
    QCOMPARE(Driver.ShownControls(), Shown(Module == 2 ? kAskingLedCount : kAskingNumber));
    QCOMPARE(Driver.Control("lblInfoEdit2")->y(), 408);
    QCOMPARE(Driver.Control("btnNext")->y(), 449);
  }

  void threeLedsFromFourApertures() {
    const QString File =
        Write("leds.csv", PyMovie(nocturo::test::LedRecording(2500, {21, 9, 15, 30}), kLedNames));
    TWindowDriver Driver;
    Driver.Confirm(2, File);
    // One LED: one list.
    QCOMPARE(Driver.ShownControls(),
             Shown(kAskingLedCount + QStringList{"lblAperture1", "cbxAperture1"}));
    QCOMPARE(Driver.Text("lblAperture1"), QString("LED 1 aperture"));
    // Three LEDs: a row of three lists, preselected in the file's order, within the form.
    Driver.Control<QComboBox>("cbxNbLED")->setCurrentIndex(1);
    QCOMPARE(Driver.ShownControls(), Shown(kAskingLedCount + kApertureControls));
    int Left = 143;
    for (int Object = 1; Object <= 3; ++Object) {
      QCOMPARE(Driver.Text(QString("lblAperture%1").arg(Object)), QString("LED %1").arg(Object));
      QCOMPARE(Items(*List(Driver, Object)), kLedNames);
      QCOMPARE(List(Driver, Object)->currentIndex(), Object - 1);
      const QRect Label = Driver.Control(QString("lblAperture%1").arg(Object))->geometry();
      const QRect Box = List(Driver, Object)->geometry();
      QVERIFY(Label.left() >= Left && Label.right() < Box.left());
      Left = Box.right() + 1;
    }
    QVERIFY(Left <= 1024 - 62);

    for (int Object = 1; Object <= 3; ++Object) List(Driver, Object)->setCurrentIndex(Object);
    QVERIFY(Driver.Click("btnNext"));
    QVERIFY(Driver.Boxes().empty());
    nocturo::test::TCliRun Cli = RunCli(
        {"acquisition-delay", "--leds", "3", "--objects", "ledA,ledB,spare", File.toStdString()});
    QCOMPARE(Cli.Exit, 0);
    QCOMPARE(Memo(Driver) + "\n", Q(Cli.Out));
    QVERIFY(
        Memo(Driver).startsWith("LED 1 aperture     : ledA\nLED 2 aperture     : ledB\n"
                                "LED 3 aperture     : spare\nResults Acquisition Delay\n"));

    // A Tangra export confirmed next: no list, the form as it always was, the objects in their
    // order.
    const QString Tangra = Write("tangra.csv", nocturo::test::LedRecording(2500, {8, 12, 16}));
    Driver.Confirm(2, Tangra);
    QCOMPARE(Driver.ShownControls(), Shown(kAskingLedCount));
    QCOMPARE(Driver.Control("btnNext")->y(), 449);
    QVERIFY(Driver.Click("btnNext"));
    QVERIFY(Driver.Boxes().empty());
    Cli = RunCli({"acquisition-delay", "--leds", "3", Tangra.toStdString()});
    QCOMPARE(Memo(Driver) + "\n", Q(Cli.Out));
  }

  // Refused as the runner refuses the same names; nothing runs and the lists keep the choice.
  void oneApertureForTwoLedsIsRefused() {
    const QString File =
        Write("leds.csv", PyMovie(nocturo::test::LedRecording(2500, {21, 9, 15, 30}), kLedNames));
    TWindowDriver Driver;
    Driver.Control<QComboBox>("cbxNbLED")->setCurrentIndex(1);
    Driver.Confirm(2, File);
    List(Driver, 2)->setCurrentIndex(0);
    // Enter in a list is a click on Next.
    QTest::keyClick(List(Driver, 3), Qt::Key_Return);
    const QString Refusal =
        "The aperture \"ledC\" is named twice: each object needs an aperture of its own.";
    QCOMPARE(Driver.Boxes().size(), std::size_t{1});
    QCOMPARE(Driver.Boxes()[0].Text, Refusal);
    QCOMPARE(Driver.Boxes()[0].Caption, QString("Error"));
    const nocturo::test::TCliRun Cli = RunCli(
        {"acquisition-delay", "--leds", "3", "--objects", "ledC,ledC,ledB", File.toStdString()});
    QVERIFY2(Q(Cli.Err).contains(Refusal), Cli.Err.c_str());
    QCOMPARE(Driver.ShownControls(), Shown(kAskingLedCount + kApertureControls));
    QCOMPARE(List(Driver, 2)->currentIndex(), 0);
    QVERIFY(!std::filesystem::exists(Folder->Path() / "leds_AQD0.9.9.0_Results.csv"));

    // Back to the file's order: the run of an untouched choice.
    List(Driver, 2)->setCurrentIndex(1);
    QVERIFY(Driver.Click("btnNext"));
    QCOMPARE(Driver.Boxes().size(), std::size_t{1});
    QVERIFY(Memo(Driver).startsWith("Results Acquisition Delay\n"));
  }
};

QTEST_MAIN(TApertureChoiceTest)
#include "aperture_choice_test.moc"
