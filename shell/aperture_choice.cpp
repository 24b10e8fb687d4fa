#include "shell/aperture_choice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "checks/check_run.h"
#include "shell/form_scaling.h"
#include "ui_main_window.h"

namespace nocturo {

namespace {

// The row of lists on the design form: under the parameter, where the prompt to click Next
// stands while there are none.
constexpr int kRowLeft = 143;
constexpr int kListTop = 408;
constexpr int kListHeight = 31;
constexpr int kLabelTop = 412;  // the labels' text on the lists' middle line
constexpr int kRowStep = 46;    // what the prompt and Next move down by
constexpr int kPromptTop = 408;
constexpr int kNextTop = 449;
constexpr int kRightMargin = 62;  // the memo's
constexpr int kLabelGap = 8;
constexpr int kSlotGap = 24;
constexpr int kLeastListWidth = 168;  // the value box's

QString FromUtf8(const std::string& Text) {
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// A white aperture's signal is a raw sum: worth knowing when picking it.
QString ItemText(const TSourceAperture& Aperture) {
  return FromUtf8(Aperture.Name) + (Aperture.White ? QStringLiteral(" (white)") : QString());
}

// As wide as its longest item needs, whatever its width now.
int ContentsWidth(const QComboBox& List) {
  int Text = 0;
  for (int Item = 0; Item < List.count(); ++Item)
    Text = std::max(Text, List.fontMetrics().horizontalAdvance(List.itemText(Item)));
  QStyleOptionComboBox Option;
  Option.initFrom(&List);
  return List.style()
      ->sizeFromContents(QStyle::CT_ComboBox, &Option, QSize(Text, List.height()), &List)
      .width();
}

QString RoleTip(const std::string& Role) {
  return QStringLiteral("The aperture of the PyMovie file read as %1")
      .arg(Role == "Target" ? QStringLiteral("the target") : FromUtf8(Role));
}

}  // namespace

TApertureChoice::TApertureChoice(Ui::TfMain& Form, double DesignScale)
    : Labels{Form.lblAperture1, Form.lblAperture2, Form.lblAperture3},
      Lists{Form.cbxAperture1, Form.cbxAperture2, Form.cbxAperture3},
      LedCount(Form.cbxNbLED),
      NextPrompt(Form.lblInfoEdit2),
      Next(Form.btnNext),
      DesignScale(DesignScale) {
  LedCountChanged =
      QObject::connect(LedCount, &QComboBox::currentIndexChanged, LedCount, [this] { Refresh(); });
}

TApertureChoice::~TApertureChoice() {
  QObject::disconnect(LedCountChanged);
}

void TApertureChoice::Offer(const TCheckDescriptor& Check, const TRecordingSource& Source) {
  Hide();
  if (!Source.IsPyMovie()) return;
  OfferedKind = Check.Kind;
  Apertures = Source.Apertures;
  Refresh();
}

void TApertureChoice::Hide() {
  OfferedKind.reset();
  Apertures.clear();
  HideLists();
}

std::vector<std::string> TApertureChoice::RequestedNames(const TCheckDescriptor& Check) const {
  if (ShownRoles.empty() || Check.Kind != OfferedKind || Roles(Check.Kind) != ShownRoles) return {};
  std::vector<std::string> Names;
  bool FileOrder = true;
  for (std::size_t Object = 0; Object < ShownRoles.size(); ++Object) {
    const int Index = Lists[Object]->currentIndex();
    if (Index < 0 || static_cast<std::size_t>(Index) >= Apertures.size()) return {};
    FileOrder = FileOrder && static_cast<std::size_t>(Index) == Object;
    Names.push_back(Apertures[static_cast<std::size_t>(Index)].Name);
  }
  // Untouched, the lists give the run it had before there were lists: no names asked for.
  if (FileOrder) return {};
  return Names;
}

bool TApertureChoice::IsList(const QObject* Object) const {
  return std::find(Lists.begin(), Lists.end(), Object) != Lists.end();
}

// The roles the run gives its objects, for the LED count listed now.
std::vector<std::string> TApertureChoice::Roles(TCheckKind Kind) const {
  return ObjectRoles(Kind, LedCount->currentIndex() == 1 ? 3 : 1)
      .value_or(std::vector<std::string>{});
}

// A file with no more apertures than the check reads leaves nothing to choose.
void TApertureChoice::Refresh() {
  if (!OfferedKind) return;
  const std::vector<std::string> Needed = Roles(*OfferedKind);
  if (Needed.empty() || Apertures.size() <= Needed.size())
    HideLists();
  else
    Show(Needed);
}

void TApertureChoice::Show(const std::vector<std::string>& ListRoles) {
  for (std::size_t Object = 0; Object < Lists.size(); ++Object) {
    QLabel& Label = *Labels[Object];
    QComboBox& List = *Lists[Object];
    if (Object >= ListRoles.size()) {
      Label.hide();
      List.hide();
      continue;
    }
    // A lone list says what it lists; in a row of three the LED numbers do.
    Label.setText(FromUtf8(ListRoles[Object]) + (ListRoles.size() == 1 ? " aperture" : ""));
    List.clear();
    for (const TSourceAperture& Aperture : Apertures) List.addItem(ItemText(Aperture));
    List.setCurrentIndex(static_cast<int>(Object));
    List.setToolTip(RoleTip(ListRoles[Object]));
    Label.show();
    List.show();
  }
  ShownRoles = ListRoles;
  Place(ListRoles.size());
}

void TApertureChoice::HideLists() {
  for (QLabel* Label : Labels) Label->hide();
  for (QComboBox* List : Lists) List->hide();
  ShownRoles.clear();
  Place(0);
}

// The lists share the row, each as wide as the longest name needs within its share; their
// drop-downs show the names whole.
void TApertureChoice::Place(std::size_t Count) {
  const int Shift = Count > 0 ? Scaled(kRowStep) : 0;
  NextPrompt->move(NextPrompt->x(), Scaled(kPromptTop) + Shift);
  Next->move(Next->x(), Scaled(kNextTop) + Shift);
  if (Count == 0) return;

  const int Slots = static_cast<int>(Count);
  int LabelsWidth = 0;
  int Widest = 0;
  for (std::size_t Object = 0; Object < Count; ++Object) {
    QLabel& Label = *Labels[Object];
    Label.resize(Label.sizeHint().width(), Label.height());
    LabelsWidth += Label.width();
    Widest = std::max(Widest, ContentsWidth(*Lists[Object]));
  }
  const int Room = Lists[0]->parentWidget()->width() - Scaled(kRowLeft) - Scaled(kRightMargin) -
                   LabelsWidth - Slots * Scaled(kLabelGap) - (Slots - 1) * Scaled(kSlotGap);
  const int Width = std::min(std::max(Widest, Scaled(kLeastListWidth)), Room / Slots);
  int Left = Scaled(kRowLeft);
  for (std::size_t Object = 0; Object < Count; ++Object) {
    QLabel& Label = *Labels[Object];
    QComboBox& List = *Lists[Object];
    Label.move(Left, Scaled(kLabelTop));
    Left += Label.width() + Scaled(kLabelGap);
    List.setGeometry(Left, Scaled(kListTop), Width, Scaled(kListHeight));
    List.view()->setMinimumWidth(Widest);
    Left += Width + Scaled(kSlotGap);
  }
}

int TApertureChoice::Scaled(int DesignPixels) const {
  return ScaledLength(DesignPixels, DesignScale);
}

}  // namespace nocturo
