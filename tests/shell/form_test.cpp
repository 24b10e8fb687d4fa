// The form as designed: its controls, texts, fonts, colours and tab order, and its scaling to the
// screen's density.
#include <QComboBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "tests/shell/tangra_files.h"
#include "tests/shell/window_driver.h"
#include "tests/support/test_support.h"

using nocturo::test::TWindowDriver;

namespace {

const QColor kSilver(192, 192, 192);
const QColor kCream(255, 251, 240);

// Qt 5 and Qt 6 both read the std::string as UTF-8, so any non-ASCII bytes in a generated path
// arrive as the same characters.
QString Q(const std::string& Text) {
  return QString::fromStdString(Text);
}

}  // namespace

// Each slot builds its own TWindowDriver, so every test starts from a freshly constructed and
// shown window. A slot with a _data twin runs once per row of that table.
class TFormTest : public QObject {
  Q_OBJECT

 private slots:
  // Geometries are in pixels at the driver's default of 120 dpi. That is the density the design is
  // stated in: scaledToTheScreenDensity divides by 120, so here the scaled and designed values are
  // equal.
  void controlsAsDesigned_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Kind");
    QTest::addColumn<QRect>("Geometry");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("PixelSize");
    QTest::addColumn<bool>("ShownAtStart");
    // Name goes in twice, as the row's tag and as the first column, so a failure is labelled with
    // the same object name that QFETCH hands the test.
    const auto Row = [](const char* Name, const char* Kind, QRect Geometry, const QString& Text,
                        int Pixels, bool Shown) {
      QTest::newRow(Name) << Name << Kind << Geometry << Text << Pixels << Shown;
    };
    Row("NCname", "QLabel", {130, 16, 123, 26}, "Nocturo", 23, true);
    Row("NCversion", "QLabel", {272, 21, 51, 19}, "0.9.9.0", 17, true);
    Row("rgSelectModule", "QGroupBox", {143, 72, 278, 139}, "Select a module", 20, true);
    Row("btnConfirm", "QPushButton", {143, 227, 390, 36},
        "Click to confirm selection and load csv file", 20, true);
    // For labels the width given here is not compared. The test replaces it with the label's own
    // sizeHint width and keeps only the position and height, so an empty label's width is set by
    // its empty text.
    Row("lblFileName", "QLabel", {143, 280, 88, 20}, "", 17, false);
    Row("lblInfoEdit1", "QLabel", {143, 320, 97, 23}, "", 20, false);
    Row("ediValue", "QLineEdit", {143, 362, 168, 31}, "", 20, false);
    Row("lblInfoEdit2", "QLabel", {143, 408, 217, 23},
        QString::fromUtf8("And click on \u2018Next\u2019 button"), 20, false);
    Row("btnNext", "QPushButton", {143, 449, 137, 36}, "Next", 20, false);
    // The memo's expected text is its own object name. The memo starts out holding that text, and
    // toPlainText is compared with it below.
    Row("mmoResults", "QPlainTextEdit", {62, 500, 900, 470}, "mmoResults", 18, false);
    Row("btnExit", "QPushButton", {700, 992, 118, 36}, "EXIT", 20, false);
    Row("btnHelp", "QPushButton", {700, 16, 137, 36}, "Help", 20, true);
    // A combo box is compared by currentText, so this row requires index 0 to be selected at
    // start.
    Row("cbxNbLED", "QComboBox", {512, 362, 224, 31}, "1 LED Signal", 20, false);
    Row("btnOpenResultsFile", "QPushButton", {144, 992, 172, 36}, "Open Results File", 20, false);
    Row("btnShowChart", "QPushButton", {340, 992, 172, 36}, "Show Chart", 20, false);
    Row("btnDetectability", "QPushButton", {524, 992, 164, 36},
        QString::fromUtf8("Detectability\u2026"), 20, false);
    // The apertures of a PyMovie file, placed where they are offered.
    Row("lblAperture1", "QLabel", {143, 412, 52, 23}, "", 20, false);
    // Each combo box sits 60 pixels to the right of its label and 4 pixels higher: 143 + 60 = 203
    // and 412 - 4 = 408. Each label and box pair repeats 264 pixels further right (143, 407, 671).
    Row("cbxAperture1", "QComboBox", {203, 408, 180, 31}, "", 20, false);
    Row("lblAperture2", "QLabel", {407, 412, 52, 23}, "", 20, false);
    Row("cbxAperture2", "QComboBox", {467, 408, 180, 31}, "", 20, false);
    Row("lblAperture3", "QLabel", {671, 412, 52, 23}, "", 20, false);
    Row("cbxAperture3", "QComboBox", {731, 408, 180, 31}, "", 20, false);
  }
  // Only direct children of the window are covered, because parentWidget() must be the window
  // itself. The radio buttons inside the group box would fail that check, so controlDetails tests
  // them instead.
  void controlsAsDesigned() {
    QFETCH(QString, Name);
    QFETCH(QString, Kind);
    QFETCH(QRect, Geometry);
    QFETCH(QString, Text);
    QFETCH(int, PixelSize);
    QFETCH(bool, ShownAtStart);
    TWindowDriver Driver;
    QWidget* Control = Driver.Control(Name);
    QVERIFY(Control);
    // metaObject()->className() names the most derived class. A subclass of the expected kind
    // therefore fails this comparison instead of passing.
    QCOMPARE(QString(Control->metaObject()->className()), Kind);
    QCOMPARE(Control->parentWidget(), &Driver.Window());
    if (auto* Label = qobject_cast<QLabel*>(Control)) {
      // Labels are as wide as their texts.
      QCOMPARE(Control->geometry(),
               QRect(Geometry.topLeft(), QSize(Label->sizeHint().width(), Geometry.height())));
    } else {
      QCOMPARE(Control->geometry(), Geometry);
    }
    // pixelSize() is -1 for a font sized in points. This check therefore also requires every font
    // to be set in pixels.
    QCOMPARE(Control->font().pixelSize(), PixelSize);
    // isVisible() is meaningful here only because the driver's constructor has already shown the
    // window and waited for it to be exposed.
    QCOMPARE(Control->isVisible(), ShownAtStart);
    // None of these six classes derives from another, so at most one cast succeeds. Shown ends as
    // that control's text, title or current item, and stays empty for any other kind.
    QString Shown;
    if (auto* Label = qobject_cast<QLabel*>(Control)) Shown = Label->text();
    if (auto* Button = qobject_cast<QPushButton*>(Control)) Shown = Button->text();
    if (auto* Group = qobject_cast<QGroupBox*>(Control)) Shown = Group->title();
    if (auto* Edit = qobject_cast<QLineEdit*>(Control)) Shown = Edit->text();
    if (auto* Memo = qobject_cast<QPlainTextEdit*>(Control)) Shown = Memo->toPlainText();
    if (auto* List = qobject_cast<QComboBox*>(Control)) Shown = List->currentText();
    QCOMPARE(Shown, Text);
  }

  // children() keeps objects in the order they were given this parent. Later siblings paint over
  // earlier ones unless raised, so comparing the list with kControlNames pins both creation order
  // and stacking.
  void creationOrderIsStackingOrder() {
    TWindowDriver Driver;
    QStringList Children;
    // isWidgetType drops non-widget children. isWindow drops child top-levels such as the open
    // file dialog, which is parented to the window but is a window of its own.
    for (QObject* Child : Driver.Window().children())
      if (Child->isWidgetType() && !static_cast<QWidget*>(Child)->isWindow())
        Children.append(Child->objectName());
    QCOMPARE(Children, nocturo::test::kControlNames);
  }

  void windowCaptionSizeAndColours() {
    TWindowDriver Driver;
    QWidget& Window = Driver.Window();
    QCOMPARE(Window.objectName(), QString("fMain"));
    QCOMPARE(Window.windowTitle(), QString("Nocturo Application"));
    // 1024 × 1050 is the design size, reached unscaled because the driver's default density is the
    // 120 dpi the design is stated in.
    QCOMPARE(Window.size(), QSize(1024, 1050));
    QCOMPARE(Window.palette().color(QPalette::Window), kSilver);
    for (const char* Cream :
         {"ediValue", "mmoResults", "cbxNbLED", "cbxAperture1", "cbxAperture2", "cbxAperture3"})
      QCOMPARE(Driver.Control(Cream)->palette().color(QPalette::Base), kCream);
    QCOMPARE(Driver.Control("btnNext")->palette().color(QPalette::ButtonText), QColor(Qt::red));
    // The comparison is with the window's palette, not a fixed colour. btnConfirm passes with
    // whatever the platform style gives buttons, as long as nothing overrides that colour on this
    // button.
    QCOMPARE(Driver.Control("btnConfirm")->palette().color(QPalette::ButtonText),
             Window.palette().color(QPalette::ButtonText));
  }

  void controlDetails() {
    TWindowDriver Driver;
    const QStringList Items = {"Check Occulted Signal", "Check Timestamps", "Acquisition Delay"};
    for (int Item = 0; Item < 3; ++Item) {
      // The buttons are named by index, 0 to 2, matching the module indexes that SelectModule and
      // SharedState().ModuleIndex use elsewhere.
      auto* Radio = Driver.Control<QRadioButton>(QString("rgSelectModuleItem%1").arg(Item));
      QCOMPARE(Radio->text(), Items[Item]);
      QCOMPARE(Radio->parentWidget(), Driver.Control("rgSelectModule"));
      QCOMPARE(Radio->font().pixelSize(), 20);
    }
    auto* Value = Driver.Control<QLineEdit>("ediValue");
    QCOMPARE(Value->toolTip(), QString("Leave blank for automatic calculation"));
    QCOMPARE(Value->alignment(), Qt::AlignCenter);
    auto* Leds = Driver.Control<QComboBox>("cbxNbLED");
    // What the list shows is what runs: nothing can be typed into it.
    QVERIFY(!Leds->isEditable());
    QCOMPARE(Leds->count(), 2);
    QCOMPARE(Leds->itemText(0), QString("1 LED Signal"));
    QCOMPARE(Leds->itemText(1), QString("3 LED Signal"));
    QCOMPARE(Leds->currentIndex(), 0);
    // With NoInsert, typed text would not be added as an item even if the box were editable. The
    // list stays at exactly these two entries.
    QCOMPARE(Leds->insertPolicy(), QComboBox::NoInsert);
    for (const char* Name : {"cbxAperture1", "cbxAperture2", "cbxAperture3"}) {
      auto* Apertures = Driver.Control<QComboBox>(Name);
      QVERIFY(!Apertures->isEditable());
      QCOMPARE(Apertures->insertPolicy(), QComboBox::NoInsert);
    }
    auto* Memo = Driver.Control<QPlainTextEdit>("mmoResults");
    QCOMPARE(Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(Memo->isReadOnly());
    // Selectable but not editable: workflow_test relies on this to select all and copy the report
    // while keys that would change it are ignored.
    QCOMPARE(Memo->textInteractionFlags(),
             Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QCOMPARE(Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(Memo->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(Driver.Control("lblFileName")->font().italic());
    // findChild searches recursively by default, so the dialog is found by name wherever it hangs
    // below the window.
    auto* Open = Driver.Window().findChild<QFileDialog*>("odgCsvFile");
    QVERIFY(Open);
    QCOMPARE(Open->windowTitle(), QString("Open CSV file"));
    QCOMPARE(Open->nameFilters(), QStringList{"Fichier csv (*.csv)"});
    QCOMPARE(Open->fileMode(), QFileDialog::ExistingFile);
  }

  void fontsAndTheirStandIns() {
    TWindowDriver Driver;
    const QStringList Sans = {"Arial", "Liberation Sans"};
    for (const char* Name : {"NCname", "btnConfirm", "lblInfoEdit2", "ediValue"}) {
      // QFontInfo reports the family actually matched on this system, not the one requested.
      // Either sans family in the list is therefore accepted.
      const QFontInfo Used(Driver.Control(Name)->font());
      QVERIFY2(Sans.contains(Used.family()), qPrintable(Name + (": " + Used.family())));
    }
    const QFontInfo Memo(Driver.Control("mmoResults")->font());
    // The memo's font must be fixed-pitch, whichever family matched, so that columns of the report
    // line up.
    QVERIFY2(Memo.fixedPitch(), qPrintable(Memo.family()));
    QVERIFY2(QStringList({"Lucida Console", "DejaVu Sans Mono", "Liberation Mono"})
                 .contains(Memo.family()),
             qPrintable(Memo.family()));
  }

  // As the screen reads: Help in the title row, the steps down the form, then the report's row
  // of buttons from left to right. The form opens on the module list all the same.
  void tabOrder() {
    // Focus starts on the first radio button even though btnHelp heads the chain. Initial focus is
    // set apart from the tab order.
    TWindowDriver Driver;
    QCOMPARE(Driver.Window().focusWidget(), Driver.Control("rgSelectModuleItem0"));
    const QStringList Expected = {"btnHelp",
                                  "rgSelectModuleItem0",
                                  "rgSelectModuleItem1",
                                  "rgSelectModuleItem2",
                                  "btnConfirm",
                                  "ediValue",
                                  "cbxNbLED",
                                  "cbxAperture1",
                                  "cbxAperture2",
                                  "cbxAperture3",
                                  "btnNext",
                                  "mmoResults",
                                  "btnOpenResultsFile",
                                  "btnShowChart",
                                  "btnDetectability",
                                  "btnExit"};
    // The walk starts and stops at btnHelp, relying on the chain being a ring. Names outside
    // Expected are skipped, so only the relative order of the listed controls is tested, hidden
    // ones included.
    QStringList Chain;
    QWidget* Widget = Driver.Control(Expected.first());
    do {
      if (Expected.contains(Widget->objectName())) Chain.append(Widget->objectName());
      Widget = Widget->nextInFocusChain();
    } while (Widget != Driver.Control(Expected.first()));
    QCOMPARE(Chain, Expected);
    // Without tabChangesFocus, the memo would take Tab as input instead of passing the keyboard on
    // to btnOpenResultsFile.
    QVERIFY(Driver.Control<QPlainTextEdit>("mmoResults")->tabChangesFocus());
  }

  // Both rows are off the 120 dpi design density: one scales down by 0.8 and one up by 1.2.
  void scaledToTheScreenDensity_data() {
    QTest::addColumn<double>("Dpi");
    QTest::newRow("96 dpi") << 96.0;
    QTest::newRow("144 dpi") << 144.0;
  }
  void scaledToTheScreenDensity() {
    QFETCH(double, Dpi);
    // S scales a design pixel count by Dpi / 120 and rounds. At 96 dpi, S(1024) = qRound(819.2) =
    // 819; at 144 dpi, S(23) = qRound(27.6) = 28.
    const auto S = [Dpi](int Pixels) { return qRound(Pixels * Dpi / 120); };
    nocturo::test::TTempFolder Folder;
    // Confirm needs a readable Tangra export, or the window would stop at an error box before
    // moving the LED list.
    const QString File = Q(Folder.Write("one.csv", nocturo::test::SteadyStarExport(20)));
    // The driver makes the window believe the screen has this density and room for the whole form,
    // so the sizes come from density alone, with no shrinking to fit.
    TWindowDriver Driver(Dpi);
    QCOMPARE(Driver.Window().size(), QSize(S(1024), S(1050)));
    QCOMPARE(Driver.Control("btnConfirm")->geometry(), QRect(S(143), S(227), S(390), S(36)));
    QCOMPARE(Driver.Control("NCname")->font().pixelSize(), S(23));
    QCOMPARE(Driver.Control("mmoResults")->font().pixelSize(), S(18));
    QCOMPARE(Driver.Control("rgSelectModuleItem2")->font().pixelSize(), S(20));

    // The places set while the program runs are scaled alike.
    Driver.Confirm(2, File);
    // Confirming module 2 moves the LED list from its designed 512, 362 to 143, 362, and that move
    // must be scaled too.
    QCOMPARE(Driver.Control("cbxNbLED")->pos(), QPoint(S(143), S(362)));
    // Called directly, with no check run. In this layout the memo and the bottom row sit 50 design
    // pixels higher than designed: 500 becomes 450 and 992 becomes 942.
    Driver.Window().ShowResultsLayout();
    QCOMPARE(Driver.Control("mmoResults")->pos(), QPoint(S(62), S(450)));
    QCOMPARE(Driver.Control("btnExit")->pos(), QPoint(S(700), S(942)));
    QCOMPARE(Driver.Control("btnOpenResultsFile")->pos(), QPoint(S(144), S(942)));
    QCOMPARE(Driver.Control("btnShowChart")->pos(), QPoint(S(340), S(942)));
    // pos() was checked above; containment also brings in the sizes. It catches a control whose
    // separately rounded size would push it past the window's edge.
    for (const char* Name : {"mmoResults", "btnExit", "btnOpenResultsFile", "btnShowChart"})
      QVERIFY(Driver.Window().rect().contains(Driver.Control(Name)->geometry()));
  }

  void centredOnTheScreen() {
    const QRect Free = QGuiApplication::primaryScreen()->availableGeometry();
    // At 48 dpi the form is about 410 × 420, that is qRound(1024 × 0.4) by 1050 × 0.4. TfMain is
    // built directly, without show(), so the centring checked is the geometry the constructor
    // sets.
    nocturo::TfMain Window(48.0);  // small enough for any screen
    // One pixel of slack allows for halving an odd difference between the free area and the
    // window.
    QVERIFY(qAbs(Window.geometry().center().x() - Free.center().x()) <= 1);
    QVERIFY(qAbs(Window.geometry().center().y() - Free.center().y()) <= 1);
  }
};

// QTEST_MAIN creates the QApplication that widgets need and runs the private slots in declaration
// order.
QTEST_MAIN(TFormTest)
#include "form_test.moc"
