/*
 * Runs the list format dialog on private working copies, one for each list type. FEdited points at
 * the copy on show, or at nothing or a marker when there is no single list, and FLevel is the
 * outline level being edited. A change in a control goes through ControlChange into the level
 * record, and then either all controls are reloaded or just the previews repainted;
 * FHandlersActive silences the handlers meanwhile. Gallery commands change the shared gallery at
 * once, while the edited list reaches the caller through TakeResult after OK.
 */
#include "ui/dialogs/lists/ListForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/editing/ListNumbering.h"
#include "document/editing/ListOperations.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "foundation/FormatRecords.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "foundation/StyleNames.h"
#include "platform/TBitmap32.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/lists/ListGallery.h"
#include "ui/dialogs/lists/TLevelTextEdit.h"
#include "ui/toolbars/ToolbarImages.h"

namespace tessarin {

namespace {

// In twips, which makes 22 inches; the indent edits accept this much in both directions.
constexpr int32_t LargestIndent = 31680;
constexpr int32_t MaxStartAt = 32767;
// These sizes are unscaled; BuildControls passes them through ScaleUI where it uses them.
constexpr int32_t PreviewWidth = 190;
constexpr int32_t PreviewHeight = 214;
constexpr int32_t BulletBoxSize = 60;
constexpr int32_t CellWidth = 112;
constexpr int32_t CellHeight = 120;

// Indexed by list type 0 to 2, and put in place of %s in the gallery's texts.
const char16_t* const TypeNames[] = {u"simple bulleted", u"simple numbered", u"outline"};

// SetDataToControls picks by index: 0 for no list, 1 for a mixed selection, 2 for a style when no
// other style has a list to share, 3 when there are such lists.
const char16_t* const NoListTexts[] = {
    u"The current specification is \"no list\".\r\r\rIf desired, you can define a list format manually.\rPlease, "
    u"click the relevant tab above.\r\r\rYou can also load a preset list format from the Tessarin List Gallery "
    u"below.",
    u"The document selection contains multiple lists or a mix of lists\rand unlisted text.\r\r\rIf desired, you can "
    u"define a list format manually.\rPlease, click the relevant tab above.\r\r\rYou can also load a preset list "
    u"format from the Tessarin List Gallery below.",
    u"This style currently has no list-formatting properties.\r\rList-formatting properties can be specified for "
    u"this style in two ways:\r\r\r1) Click the relevant tab above and specify the desired properties "
    u"manually.\r\r\r2) Load a preset list format from the Tessarin List Gallery below.",
    u"This style currently has no list-formatting properties.\rList-formatting properties can be specified for this "
    u"style in three ways:\r\r1) Click the relevant tab above and specify the desired properties manually.\r\r2) "
    u"Load a preset list format from the Tessarin List Gallery below.\r\r3) Choose a list format from the "
    u"\"Style-controlled list formats\" available below and associate it with the current style. From now on, the "
    u"list-formatting properties of the current style will automatically be used in combination with those of any "
    u"other style(s) already associated with the chosen list format."};

const char16_t* const StyleHintText =
    u"Note: It is of paramount importance to specify which level of the list format is to be associated with the "
    u"current style (use the Level box).";

// The texts above break lines with carriage returns, while a label needs line feeds.
QString Lines(const char16_t* text) { return Ui(text).replace(QLatin1Char('\r'), QLatin1Char('\n')); }

// Fills in the first %s. A text without one comes back unchanged, so the gallery buttons can send
// all their names through here.
QString Formatted(std::u16string text, const std::u16string& value) {
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, value);
  return QString::fromStdU16String(text);
}

// The hook, when set, answers in place of the message box. With the box, anything but Yes counts
// as no.
bool AskYes(const std::u16string& text) {
  const TListDialogServices& services = ListDialogServices();
  if (services.Confirm) return services.Confirm(text);
  return ShowMessageBox(text, MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes;
}

void Inform(const std::u16string& text) {
  const TListDialogServices& services = ListDialogServices();
  if (services.Inform) services.Inform(text);
  else ShowMessageBox(text, MsgKind::Information, MsgSet::Ok);
}

void SetUpIndentEdit(TUpDownEdit& edit) {
  edit.SetNrOfDigitsAfterSeparator(2);
  edit.SetTailString(Utf8ToWide(GetUnitSuffix()));
  // The limits are converted from twips into the display unit, so the same range holds whichever
  // unit is in use.
  edit.SetMin(-TwipsToUnits(LargestIndent));
  edit.SetMax(TwipsToUnits(LargestIndent));
  edit.SetIncrement(10);
}

// The display style of "Start at:" for a number kind.
int32_t StartAtDisplayKind(int32_t kind) {
  // Roman, letter and leading-zero styles show the start value in their own notation. The ordinal
  // and word styles and "(None)" use a plain number.
  switch (kind) {
    case NumberKind::UpperRoman:
    case NumberKind::LowerRoman:
    case NumberKind::UpperLetters:
    case NumberKind::LowerLetters:
    case NumberKind::LeadingZero: return kind;
    default: return NumberKind::FixedPoint;
  }
}

// The order is that of FollowChar, as the box index is stored there directly: 0 tab, 1 space, 2
// nothing.
QStringList FollowItems() { return {QStringLiteral("Tab"), QStringLiteral("Space"), QStringLiteral("Nothing")}; }

// Level numbers in the insertion box stand on their level's colour.
class TLevelNumberDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Row and level index are the same here, since the box lists the levels from the first one on.
    const uint32_t color = PlaceholderColors[size_t(std::clamp(index.row(), 0, ListLevelCount - 1))];
    // The colours keep red in the lowest byte, so 0x00A6FF is red 255, green 166, blue 0. Filling
    // the rectangle here replaces the usual item painting.
    painter->fillRect(option.rect, QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
    painter->setPen(option.palette.color(QPalette::WindowText));
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), int(::Qt::AlignVCenter | ::Qt::AlignLeft),
                      index.data().toString());
  }
};

}  // namespace

// One record shared by all list dialogs, nested ones included. Its hooks are optional, and the
// code below tests each before calling it.
TListDialogServices& ListDialogServices() {
  static TListDialogServices services;
  return services;
}

// The order of the steps matters: the number styles must exist before BuildControls fills their
// box, the flags before the gallery pane and type tabs are cut down, and the working lists before
// the controls are loaded.
TListForm::TListForm(TListDialogCall& call, QWidget* parent)
    : TStdDlgForm(584, 487, parent), FCall(call), FDoc(call.Doc) {
  setObjectName(QStringLiteral("ListForm"));
  SetHelpId(ListDialogHelpContext);
  setWindowTitle(QString::fromStdU16String(call.Caption));
  LoadListGallery(false);
  const TListDialogServices& services = ListDialogServices();
  FNumberStyles = NumberStyleItems(services.Language ? services.Language() : 0x409);
  BuildControls();
  RegisterFullPreviews();

  FFlags = call.Flags;
  // Holds the caller's list for a moment. SetUpWorkingLists moves it to a working copy when the
  // list is real; a null or marker pointer stays and means that no list is edited.
  FEdited = const_cast<TAutoList*>(call.List);
  // FInitialLevel keeps the opening level for the label of the edited style, while FLevel follows
  // the level box.
  FLevel = FInitialLevel = std::clamp(call.Level, 0, ListLevelCount - 1);
  // Without a real list there is no whole list to apply to, so the choice is dropped and the call
  // is set to item 0.
  if (!IsRealList(call.List)) {
    FFlags &= uint8_t(~ListDialogFlag::ApplyTo);
    call.ApplyTo = 0;
  }
  const TGenerateListPreviewOptions& options = call.Options;
  // Style-controlled lists are offered while a style is edited, but not in a nested dialog that
  // was opened with an associated list.
  if (options.EditedStyle && !options.OuterAssociatedList && FDoc) {
    const TStyleList& styles = *StyleSheet();
    for (int32_t index = 0; index < styles.Count(); ++index) {
      // The edited style is left out, so a list that it alone uses does not count as shared.
      if (index == options.EditedStyleIndex) continue;
      TAutoList* list = FDoc->ListOfRef(styles.Style(index).ParFormat[ParValue::AutoList]);
      if (list && std::find(FStyleLists.begin(), FStyleLists.end(), list) == FStyleLists.end()) FStyleLists.push_back(list);
    }
    TAutoList* own = FDoc->ListOfRef(options.EditedStyle->ParFormat[ParValue::AutoList]);
    // The style is associated when its own list is also used by another style. The second tab is
    // then opened to show it.
    if (own && std::find(FStyleLists.begin(), FStyleLists.end(), own) != FStyleLists.end()) {
      FAssociated = own;
      TabCtrl2->setCurrentIndex(1);
    }
  }
  // With no shared lists the second tab goes away, and every later test for tab index 1 is false.
  if (FStyleLists.empty()) TabCtrl2->removeTab(1);
  if ((FFlags & ListDialogFlag::ShowGallery) == 0) GalleryPane->hide();
  SetUpWorkingLists();
  if ((FFlags & ListDialogFlag::FixedType) != 0) {
    // A fixed type leaves a single tab, that of the edited list, or the bulleted one without a
    // list. Going backwards keeps the remaining indexes valid during removal.
    const int32_t keep = ListEdited() ? ListTypeOf(FEdited) : 0;
    for (int32_t tab = TabCtrl1->count() - 1; tab >= 0; --tab)
      if (TabCtrl1->tabData(tab).toInt() != keep) TabCtrl1->removeTab(tab);
  }
  SetUpApplyTo();
  SetDataToControls();
}

TListForm::~TListForm() {
  // The registered callbacks hold this form and its widgets, so they must be withdrawn before the
  // form is gone.
  FullPreviewSources().Unregister(PreviewPntBx);
  FullPreviewSources().Unregister(LstBx);
}

// Registers two sources for the enlarged view, the preview box and the gallery. Each has a test
// for the mouse position and a painter that draws the same content at the size of the view.
void TListForm::RegisterFullPreviews() {
  const int32_t inset = ScaleUI(32);
  TFullPreviewSource preview;
  preview.List = PreviewPntBx;
  preview.ItemTest = [this, inset](QPoint, QPoint& button, QPoint& start, TFullPreviewItem& item) {
    const QPoint origin = PreviewPntBx->mapToGlobal(QPoint(0, 0));
    const QPoint corner = PreviewPntBx->mapToGlobal(QPoint(PreviewPntBx->width(), PreviewPntBx->height()));
    // Works in screen coordinates; the point passed lies 32 scaled pixels in from the bottom right
    // corner.
    return ListFullPreviewHit(FPreviewInfo, corner - QPoint(inset, inset), origin, button, start, item);
  };
  preview.Paint = [this](QWidget& view, const TFullPreviewItem&) { DrawFullPreview(view); };
  FullPreviewSources().Register(preview);
  TFullPreviewSource gallery;
  gallery.List = LstBx;
  gallery.ItemTest = [this, inset](QPoint mouse, QPoint& button, QPoint& start, TFullPreviewItem& item) {
    QListWidget& list = *LstBx;
    // itemAt expects viewport coordinates, while the mouse position arrives in screen coordinates.
    const QListWidgetItem* under = list.itemAt(list.viewport()->mapFromGlobal(mouse));
    const int32_t cell = under ? list.row(under) : -1;
    // No item under the mouse, or one without preview information, is no hit.
    if (cell < 0 || cell >= int32_t(FCellInfos.size())) return false;
    const QRect rect = list.visualItemRect(under);
    const QPoint origin = list.viewport()->mapToGlobal(rect.topLeft());
    // QRect's bottomRight is the last pixel inside, so a cell 112 wide starting at 0 gives 111;
    // adding one gives the true corner, as for the preview box above.
    const QPoint corner = list.viewport()->mapToGlobal(rect.bottomRight() + QPoint(1, 1));
    return ListFullPreviewHit(FCellInfos[size_t(cell)], corner - QPoint(inset, inset), origin, button, start, item);
  };
  // Element 6 of the item serves as the cell number.
  gallery.Paint = [this](QWidget& view, const TFullPreviewItem& item) { DrawFullGalleryItem(view, item[6]); };
  FullPreviewSources().Register(gallery);
}

void TListForm::DrawFullPreview(QWidget& view) const {
  // Leaves one pixel free on each side; a view too small for that is not painted at all.
  const QSize size = view.size() - QSize(2, 2);
  if (size.isEmpty()) return;
  QPainter painter(&view);
  // Passes no info record, so FPreviewInfo keeps describing the small preview that the mouse test
  // refers to.
  painter.drawPixmap(1, 1, Preview(FEdited, FLevel, size, FitPreviewLines, 0, false, nullptr));
}

void TListForm::DrawFullGalleryItem(QWidget& view, int32_t cell) const {
  const QSize size = view.size() - QSize(2, 2);
  // The cell number comes from outside, so it is checked against the present cells before it is
  // used.
  if (size.isEmpty() || cell < 0 || cell >= int32_t(FCells.size())) return;
  const bool styleTab = TabCtrl2->currentIndex() == 1;
  const TAutoList* entry = FCells[size_t(cell)];
  // The associated list is drawn from the working copy, so edits not yet confirmed show here just
  // as they do in the small cell.
  const TAutoList* drawn = entry && entry == FAssociated ? FEdited : entry;
  const int32_t mode = !styleTab && ListGallery().IsDefault(entry) ? PreviewMode::DefaultMark : 0;
  QPainter painter(&view);
  painter.drawPixmap(1, 1, Preview(drawn, FLevel, size, FitPreviewLines, mode, !styleTab, nullptr));
}

// Creates the widgets, connects them and lays them out; SetDataToControls fills in the values
// later. Most controls report to ControlChange with themselves as sender, which is how it knows
// what to store.
void TListForm::BuildControls() {
  TabCtrl1 = new QTabBar(this);
  for (int32_t type = 0; type < 3; ++type) {
    TabCtrl1->addTab(type == 0 ? QStringLiteral("Simple bulleted") : type == 1 ? QStringLiteral("Simple numbered")
                                                                                : QStringLiteral("Outline"));
    // The type travels with the tab because a fixed type removes tabs, after which the index no
    // longer tells the type.
    TabCtrl1->setTabData(type, type);
  }
  TabCtrl1->setExpanding(false);
  connect(TabCtrl1, &QTabBar::currentChanged, this, [this] { TabCtrl1Change(); });
  // Without a list the bar still marks a tab; a click on it chooses that type all the same.
  connect(TabCtrl1, &QTabBar::tabBarClicked, this, [this](int tab) {
    if (FHandlersActive && tab >= 0 && tab == TabCtrl1->currentIndex() && !ListEdited()) TabCtrl1Change();
  });
  AddToGalleryBtn = new QToolButton(this);
  AddToGalleryBtn->setText(QStringLiteral("Add to List Gallery"));
  AddToGalleryBtn->setToolTip(QStringLiteral("Add to List Gallery"));
  AddToGalleryBtn->setToolButtonStyle(::Qt::ToolButtonTextOnly);
  connect(AddToGalleryBtn, &QToolButton::clicked, this, [this] { RunGalleryCommand(GalleryCommand::Add); });

  // The level column of outline lists.
  LevelPanel = new QWidget(this);
  LvlLstBx = new QListWidget(LevelPanel);
  // Shows 1 to 9, while the row, and so FLevel, runs from 0 to 8.
  for (int32_t level = 1; level <= ListLevelCount; ++level) LvlLstBx->addItem(QString::number(level));
  LvlLstBx->setFixedWidth(ScaleUI(40));
  BulLvlRadBtn = new QRadioButton(QStringLiteral("&bulleted"), LevelPanel);
  NumLvlRadBtn = new QRadioButton(QStringLiteral("&numbered"), LevelPanel);
  auto* levelLayout = new QVBoxLayout(LevelPanel);
  levelLayout->setContentsMargins(0, 0, 0, 0);
  levelLayout->addWidget(BuddyLabel(u"&Level:", LvlLstBx, LevelPanel));
  levelLayout->addWidget(LvlLstBx, 1);
  levelLayout->addWidget(new QLabel(QStringLiteral("Level type:"), LevelPanel));
  levelLayout->addWidget(BulLvlRadBtn);
  levelLayout->addWidget(NumLvlRadBtn);
  connect(LvlLstBx, &QListWidget::currentRowChanged, this, [this] { ControlChange(LvlLstBx); });
  // Both radio buttons fire on a switch; the one going on does the work, so the level changes kind
  // once.
  connect(BulLvlRadBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ControlChange(BulLvlRadBtn);
  });
  connect(NumLvlRadBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ControlChange(NumLvlRadBtn);
  });

  // Bullets.
  BulPanel = new QWidget(this);
  BulPntBx = new QLabel(BulPanel);
  BulPntBx->setFixedSize(ScaleUI(BulletBoxSize), ScaleUI(BulletBoxSize));
  SymbolBtn = new QPushButton(QStringLiteral("&Symbol..."), BulPanel);
  BulFntBtn = new QPushButton(QStringLiteral("&Font Properties..."), BulPanel);
  PictureBtn = new QPushButton(QStringLiteral("&Picture..."), BulPanel);
  BulPicSizeBtn = new QPushButton(QStringLiteral("Picture Si&ze..."), BulPanel);
  // Keeps Enter from pressing one of these buttons in place of the dialog's default.
  for (QPushButton* button : {SymbolBtn, BulFntBtn, PictureBtn, BulPicSizeBtn}) button->setAutoDefault(false);
  FollowBulCmbBx = new QComboBox(BulPanel);
  FollowBulCmbBx->addItems(FollowItems());
  IndentBulUpDnEdt = new TUpDownEdit(BulPanel);
  IndentTextUpDnEdt = new TUpDownEdit(BulPanel);
  auto* bulGrid = new QGridLayout(BulPanel);
  bulGrid->setContentsMargins(0, 0, 0, 0);
  bulGrid->addWidget(new QLabel(QStringLiteral("Bullet:"), BulPanel), 0, 0);
  bulGrid->addWidget(BulPntBx, 1, 0, 4, 1, ::Qt::AlignTop);
  bulGrid->addWidget(SymbolBtn, 1, 1);
  bulGrid->addWidget(BulFntBtn, 2, 1);
  bulGrid->addWidget(PictureBtn, 3, 1);
  bulGrid->addWidget(BulPicSizeBtn, 4, 1);
  bulGrid->addWidget(BuddyLabel(u"Follo&w bullet with:", FollowBulCmbBx, BulPanel), 5, 0);
  bulGrid->addWidget(FollowBulCmbBx, 5, 1);
  bulGrid->addWidget(BuddyLabel(u"&Indent bullet at:", IndentBulUpDnEdt, BulPanel), 6, 0);
  bulGrid->addWidget(IndentBulUpDnEdt, 6, 1);
  bulGrid->addWidget(BuddyLabel(u"Indent te&xt at:", IndentTextUpDnEdt, BulPanel), 7, 0);
  bulGrid->addWidget(IndentTextUpDnEdt, 7, 1);
  bulGrid->setRowStretch(8, 1);
  connect(SymbolBtn, &QPushButton::clicked, this, [this] { BulSymbolBtnClick(); });
  connect(BulFntBtn, &QPushButton::clicked, this, [this] { FntBtnClick(); });
  connect(PictureBtn, &QPushButton::clicked, this, [this] { BulPicBtnClick(); });
  connect(BulPicSizeBtn, &QPushButton::clicked, this, [this] { BulPicSizeBtnClick(); });
  connect(FollowBulCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(FollowBulCmbBx); });

  // Numbers.
  NumPanel = new QWidget(this);
  NumStyleCmbBx = new QComboBox(NumPanel);
  // The number kind is attached as item data, because ControlChange reads the kind and not the
  // position.
  for (const TNumberStyleItem& item : FNumberStyles) NumStyleCmbBx->addItem(QString::fromStdU16String(item.Text), item.Kind);
  NumStyleCmbBx->setMaxVisibleItems(10);
  FontBtn = new QPushButton(QStringLiteral("&Font..."), NumPanel);
  FontBtn->setAutoDefault(false);
  StartAtUpDnEdt = new TUpDownEdit(NumPanel);
  StartAtUpDnEdt->SetNrOfDigitsAfterSeparator(0);
  StartAtUpDnEdt->SetIncrement(1);
  // The minimum is missing on purpose of order: it depends on the number kind, and ShowStartAt
  // sets it.
  StartAtUpDnEdt->SetMax(MaxStartAt);
  LevelTextEdt = new TLevelTextEdit(NumPanel);
  LevelTextEdt->setFixedWidth(ScaleUI(150));
  // The level text holds bare level indexes; this callback supplies the colour and the visible
  // number for each.
  LevelTextEdt->OnDisplay = [this](int32_t code, uint32_t& color, std::u16string& text) {
    GetPlaceholderDisplay(code, color, text);
  };
  LevelTextEdt->OnChange = [this] { ControlChange(LevelTextEdt); };
  PrevLvlNumCmbBx = new QComboBox(NumPanel);
  PrevLvlNumCmbBx->setItemDelegate(new TLevelNumberDelegate(PrevLvlNumCmbBx));
  FollowNumCmbBx = new QComboBox(NumPanel);
  FollowNumCmbBx->addItems(FollowItems());
  RestartChkBx = new QCheckBox(QStringLiteral("&Restart after higher level"), NumPanel);
  LegalNumChkBx = new QCheckBox(QStringLiteral("Le&gal style numbering"), NumPanel);
  NumAlignCmbBx = new QComboBox(NumPanel);
  NumAlignCmbBx->addItems({QStringLiteral("Number left-aligned at:"), QStringLiteral("Number center-aligned at:"),
                           QStringLiteral("Number right-aligned at:")});
  NumAlignUpDnEdt = new TUpDownEdit(NumPanel);
  IndentParTextUpDnEdt = new TUpDownEdit(NumPanel);
  auto* numGrid = new QGridLayout(NumPanel);
  numGrid->setContentsMargins(0, 0, 0, 0);
  numGrid->addWidget(BuddyLabel(u"Number st&yle:", NumStyleCmbBx, NumPanel), 0, 0);
  numGrid->addWidget(NumStyleCmbBx, 0, 1);
  numGrid->addWidget(FontBtn, 0, 2);
  numGrid->addWidget(BuddyLabel(u"&Start at:", StartAtUpDnEdt, NumPanel), 1, 0);
  numGrid->addWidget(StartAtUpDnEdt, 1, 1);
  numGrid->addWidget(BuddyLabel(u"&Text:", LevelTextEdt, NumPanel), 2, 0);
  numGrid->addWidget(LevelTextEdt, 2, 1);
  numGrid->addWidget(BuddyLabel(u"Insert level numb&er:", PrevLvlNumCmbBx, NumPanel), 3, 0);
  numGrid->addWidget(PrevLvlNumCmbBx, 3, 1);
  numGrid->addWidget(BuddyLabel(u"Follo&w text with:", FollowNumCmbBx, NumPanel), 4, 0);
  numGrid->addWidget(FollowNumCmbBx, 4, 1);
  numGrid->addWidget(RestartChkBx, 5, 0, 1, 2);
  numGrid->addWidget(LegalNumChkBx, 6, 0, 1, 2);
  numGrid->addWidget(NumAlignCmbBx, 7, 0);
  numGrid->addWidget(NumAlignUpDnEdt, 7, 1);
  numGrid->addWidget(BuddyLabel(u"Indent paragraph te&xt at:", IndentParTextUpDnEdt, NumPanel), 8, 0);
  numGrid->addWidget(IndentParTextUpDnEdt, 8, 1);
  numGrid->setRowStretch(9, 1);
  connect(NumStyleCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(NumStyleCmbBx); });
  connect(FontBtn, &QPushButton::clicked, this, [this] { FntBtnClick(); });
  // Uses activated, which fires for the user's picks alone. The code refills this box and resets
  // it to no selection, and that must not insert anything.
  connect(PrevLvlNumCmbBx, &QComboBox::activated, this, [this] { ControlChange(PrevLvlNumCmbBx); });
  connect(FollowNumCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(FollowNumCmbBx); });
  connect(RestartChkBx, &QCheckBox::toggled, this, [this] { ControlChange(RestartChkBx); });
  connect(LegalNumChkBx, &QCheckBox::toggled, this, [this] { ControlChange(LegalNumChkBx); });
  connect(NumAlignCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(NumAlignCmbBx); });
  // The four indent edits share range, unit and step; the start value joins them just for the
  // change callback.
  for (TUpDownEdit* edit : {IndentBulUpDnEdt, IndentTextUpDnEdt, NumAlignUpDnEdt, IndentParTextUpDnEdt}) SetUpIndentEdit(*edit);
  for (TUpDownEdit* edit : {IndentBulUpDnEdt, IndentTextUpDnEdt, NumAlignUpDnEdt, IndentParTextUpDnEdt, StartAtUpDnEdt})
    edit->OnValueChanged = [this](QObject* sender) { ControlChange(sender); };

  NoListPanel = new QWidget(this);
  NoListLbl = new QLabel(NoListPanel);
  NoListLbl->setWordWrap(true);
  NoListLbl->setAlignment(::Qt::AlignTop | ::Qt::AlignLeft);
  auto* noListLayout = new QVBoxLayout(NoListPanel);
  noListLayout->setContentsMargins(0, 0, 0, 0);
  noListLayout->addWidget(NoListLbl);

  PreviewPntBx = new QLabel(this);
  PreviewPntBx->setFixedSize(ScaleUI(PreviewWidth), ScaleUI(PreviewHeight));
  auto* previewColumn = new QVBoxLayout;
  previewColumn->addWidget(new QLabel(QStringLiteral("Preview:"), this));
  previewColumn->addWidget(PreviewPntBx);
  previewColumn->addStretch(1);

  StyleHintLbl = new QLabel(Ui(StyleHintText), this);
  StyleHintLbl->setWordWrap(true);

  // The gallery pane.
  GalleryPane = new QWidget(this);
  TabCtrl2 = new QTabBar(GalleryPane);
  TabCtrl2->addTab(QStringLiteral("List Gallery"));
  TabCtrl2->addTab(QStringLiteral("Style-controlled list formats"));
  TabCtrl2->setExpanding(false);
  connect(TabCtrl2, &QTabBar::currentChanged, this, [this] { ControlChange(TabCtrl2); });
  LstBx = new QListWidget(GalleryPane);
  LstBx->setViewMode(QListView::IconMode);
  LstBx->setFlow(QListView::LeftToRight);
  // One row that scrolls sideways: the height fits one cell and the scroll bar, the width at least
  // four cells.
  LstBx->setWrapping(false);
  LstBx->setMovement(QListView::Static);
  LstBx->setIconSize(QSize(ScaleUI(CellWidth), ScaleUI(CellHeight)));
  LstBx->setSpacing(2);
  LstBx->setFixedHeight(ScaleUI(CellHeight) + 14 + LstBx->horizontalScrollBar()->sizeHint().height());
  LstBx->setMinimumWidth(4 * (ScaleUI(CellWidth) + 8));
  // Moving the highlight changes nothing but the buttons; loading takes a double click or a
  // command.
  connect(LstBx, &QListWidget::currentRowChanged, this, [this] { UpdateGalleryToolbar(); });
  connect(LstBx, &QListWidget::itemDoubleClicked, this, [this] {
    RunGalleryCommand(TabCtrl2->currentIndex() == 1 ? GalleryCommand::Associate : GalleryCommand::Load);
  });
  auto* bar = new QGridLayout;
  // The three arrays run in parallel, so entry i of each describes the same button. The first
  // eight belong to the gallery tab and the last two to the style tab.
  const int32_t galleryCommands[] = {GalleryCommand::Load,     GalleryCommand::New,       GalleryCommand::Edit,
                                     GalleryCommand::Delete,   GalleryCommand::SetDefault, GalleryCommand::MoveLeft,
                                     GalleryCommand::MoveRight, GalleryCommand::Restore,   GalleryCommand::Associate,
                                     GalleryCommand::Dissociate};
  const char16_t* const names[] = {u"Load highlighted list format",  u"Add new list format",
                                   u"Edit highlighted list format",  u"Delete highlighted list format",
                                   u"Set highlighted list format as default", u"Move highlighted item left",
                                   u"Move highlighted item right",   u"Restore default List Gallery",
                                   u"Associate style \"%s\" with highlighted list format",
                                   u"Dissociate style \"%s\" from its associated list format"};
  // What a button without a toolbar image shows.
  const char16_t* const shortNames[] = {u"Load", u"New", u"Edit", u"Delete", u"Default",
                                        u"<", u">", u"Restore", u"Associate", u"Dissociate"};
  const std::u16string styleName =
      FCall.Options.EditedStyle ? StyleNameToWide(FCall.Options.EditedStyle->DisplayName.empty() ? FCall.Options.EditedStyle->Name
                                                                                           : FCall.Options.EditedStyle->DisplayName)
                                : std::u16string();
  for (size_t i = 0; i < std::size(galleryCommands); ++i) {
    auto* button = new QToolButton(GalleryPane);
    const int32_t command = galleryCommands[i];
    button->setProperty("command", command);
    const QString name = Formatted(names[i], styleName);
    button->setToolTip(name);
    // A command without a toolbar image shows its short text instead.
    if (ToolbarImageIndex(command) > 0) {
      TBitmap32 image;
      GetCommandImage(command, image);
      // The QImage merely refers to the pixels of the local bitmap, so copy() gives it its own
      // before the bitmap goes out of scope.
      button->setIcon(QIcon(QPixmap::fromImage(
          QImage(image.Pixels.data(), image.Width, image.Height, image.Stride, QImage::Format_ARGB32).copy())));
    } else {
      button->setText(Ui(shortNames[i]));
    }
    connect(button, &QToolButton::clicked, this, [this, command] { RunGalleryCommand(command); });
    GalleryButtons.push_back(button);
    // The two style commands reuse slots 0 and 1, since UpdateGalleryToolbar shows one group at a
    // time. Button 5 lands in row 2, column 1; button 8 in row 0, column 0.
    const int32_t slot = int32_t(i < 8 ? i : i - 8);
    bar->addWidget(button, slot / 2, slot % 2);
  }
  auto* galleryRow = new QHBoxLayout;
  galleryRow->addWidget(LstBx, 1);
  galleryRow->addLayout(bar);
  auto* galleryLayout = new QVBoxLayout(GalleryPane);
  galleryLayout->setContentsMargins(0, 0, 0, 0);
  galleryLayout->addWidget(TabCtrl2);
  galleryLayout->addLayout(galleryRow);

  ApplyCmbBx = new QComboBox(this);
  ApplyLbl = BuddyLabel(u"&Apply changes to:", ApplyCmbBx, this);

  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(TabCtrl1);
  typeRow->addStretch(1);
  typeRow->addWidget(AddToGalleryBtn);
  auto* editRow = new QHBoxLayout;
  editRow->addWidget(LevelPanel);
  // The bullet, number and no-list panels share this row, and SetDataToControls shows one of them
  // at a time.
  editRow->addWidget(BulPanel, 1);
  editRow->addWidget(NumPanel, 1);
  editRow->addWidget(NoListPanel, 1);
  editRow->addLayout(previewColumn);
  auto* applyRow = new QHBoxLayout;
  applyRow->addWidget(ApplyLbl);
  applyRow->addWidget(ApplyCmbBx);
  applyRow->addStretch(1);
  auto* content = new QVBoxLayout;
  content->addLayout(typeRow);
  content->addLayout(editRow, 1);
  content->addWidget(StyleHintLbl);
  content->addWidget(GalleryPane);
  content->addLayout(applyRow);
  LayOutStdDialog(*this, content);
}

int32_t TListForm::ListTypeOf(const TAutoList* list) const {
  // Gives -1 for a null or marker list. The clamp keeps the result usable as an index into the
  // three working lists.
  return IsRealList(list) ? std::clamp(list->GetListType(), 0, 2) : -1;
}

bool TListForm::OutlineEdited() const { return ListEdited() && FEdited->LevelsInUse() > 1; }

// Prepares a copy for each type, so the user can move between the type tabs without losing edits.
// The type of the given list gets a copy of it, the others the gallery's default entry, or an
// empty list when there is none.
void TListForm::SetUpWorkingLists() {
  TListGallery& gallery = ListGallery();
  const TAutoList* given = IsRealList(FCall.List) ? FCall.List : nullptr;
  const int32_t givenType = ListTypeOf(given);
  for (int32_t type = 0; type < 3; ++type) {
    auto working = std::make_unique<TAutoList>();
    if (given && givenType == type) {
      working->Assign(*given);
    } else if (TAutoList* entry = gallery.DefaultEntry(type)) {
      if (type == ListType::Numbered || !FDoc) working->Assign(*entry);
      else working->AssignToDoc(*entry, *FDoc);
    }
    FWorking[size_t(type)] = std::move(working);
  }
  // From here on edits go to the copy, and the caller's list stays untouched.
  if (given) FEdited = FWorking[size_t(givenType)].get();
  // The remembered levels come from the factory lists, never from the user's gallery.
  std::unique_ptr<TAutoList> bullets = FactoryGalleryList(FactoryBulletOutlineId);
  std::unique_ptr<TAutoList> numbers = FactoryGalleryList(FactoryNumberOutlineId);
  FMemory.Bullets = bullets->Levels;
  FMemory.Numbers = numbers->Levels;
  // An outline list then overrides the factory levels, each in the set of its kind. If level 3 is
  // numbered, its number settings come from the list and its bullet settings stay those of the
  // factory.
  if (given && given->LevelsInUse() > 1) FMemory.Remember(*given);
}

void TListForm::SetUpApplyTo() {
  const bool shown = (FFlags & ListDialogFlag::ApplyTo) != 0;
  ApplyCmbBx->setVisible(shown);
  ApplyLbl->setVisible(shown);
  // The box stays empty in this case, and TakeResult then reads its index of -1 as 0.
  if (!shown || !FDoc || !IsRealList(FCall.List)) return;
  const TListDialogServices& services = ListDialogServices();
  const bool selection = services.HasSelection && services.HasSelection();
  // The item order matches the value handed back in ApplyTo: 0 for the paragraphs, 1 for the whole
  // list. Without the hook there is taken to be no selection.
  ApplyCmbBx->addItem(selection ? QStringLiteral("selected paragraphs") : QStringLiteral("current paragraph"));
  ApplyCmbBx->addItem(QStringLiteral("whole list"));
  const TAutoList& list = *FCall.List;
  const TApplyToChoice choice =
      ChooseApplyTo(IsStyleList(*FDoc, list), IsWholeListSelected(*FDoc, list, UndefValue), selection);
  ApplyCmbBx->setCurrentIndex(choice.Index);
  ApplyCmbBx->setEnabled(choice.Enabled);
}

// The record the controls work on, or null without a list. A simple list uses record 0 whatever
// FLevel says, so FLevel survives a visit to a simple type and is valid again on the outline tab.
TListLevel* TListForm::LevelRecord() {
  if (!ListEdited()) return nullptr;
  return &FEdited->Level(OutlineEdited() ? FLevel : 0);
}

void TListForm::ShowStartAt(const TListLevel& record, bool emptyFirst) {
  const int32_t display = StartAtDisplayKind(record.NumberKind);
  // The text is emptied before the notation changes, so that Roman digits, say, are not left
  // standing in an edit that now expects plain numbers.
  if (emptyFirst && StartAtUpDnEdt->GetNumberKind() != display) StartAtUpDnEdt->setText(QString());
  StartAtUpDnEdt->SetNumberKind(display);
  // The minimum follows the kind and is set before the value, so that the value meets the right
  // range.
  StartAtUpDnEdt->SetMin(StartAtMinimum(record.NumberKind));
  StartAtUpDnEdt->SetValue(record.StartNumber);
  StartAtUpDnEdt->setEnabled(record.NumberKind != NoNumberKind);
}

// Loads the edited list into all controls and decides which panels show. The handlers are off
// during the work and on again at the end, whatever they were before, so a caller that still needs
// them off must switch them off again.
void TListForm::SetDataToControls() {
  FHandlersActive = false;
  const bool edited = ListEdited();
  const bool outline = OutlineEdited();
  const int32_t level = outline ? FLevel : 0;
  bool bullet = false;
  if (edited) {
    TListLevel& record = FEdited->Level(level);
    bullet = IsBulletKind(record.NumberKind);
    LvlLstBx->setCurrentRow(FLevel);
    BulLvlRadBtn->setChecked(bullet);
    NumLvlRadBtn->setChecked(!bullet);
    if (!bullet) {
      // Kinds 1 to 7 have no zero, so a lower start is raised in the working record itself, not
      // just in the edit.
      if (record.NumberKind >= 1 && record.NumberKind <= 7 && record.StartNumber < 1) record.StartNumber = 1;
      NumStyleCmbBx->setCurrentIndex(NumberStyleIndex(FNumberStyles, record.NumberKind));
      // In an outline, legal numbering locks the style box.
      NumStyleCmbBx->setEnabled(!outline || record.LegalNumbering == 0);
      ShowStartAt(record, true);
      LevelTextEdt->Cells().SetText(record.LevelText);
      const size_t own = record.LevelText.find(char16_t(level));
      // The caret goes one unit before the level's own number: a number at unit 3 puts it at 2. A
      // number at 0 or no number gives 0.
      LevelTextEdt->Cells().SetCaret(own == std::u16string::npos ? 0 : std::max(0, int32_t(own) - 1));
      LevelTextEdt->Refresh(0);
      PrevLvlNumCmbBx->clear();
      // A level may include the numbers of the levels above it and its own, so the third level
      // offers Level 1 to Level 3.
      for (int32_t n = 1; n <= level + 1; ++n) PrevLvlNumCmbBx->addItem(QStringLiteral("Level %1").arg(n));
      // Nothing stays selected, as the box works as an insert command and not as a setting.
      PrevLvlNumCmbBx->setCurrentIndex(-1);
      // Values above 2 show as "Nothing", the last item.
      FollowNumCmbBx->setCurrentIndex(std::min<int32_t>(record.FollowChar, 2));
      // The box states the opposite of the stored flag.
      RestartChkBx->setChecked(record.NoRestart == 0);
      LegalNumChkBx->setChecked(record.LegalNumbering != 0);
      NumAlignCmbBx->setCurrentIndex(std::clamp(record.NumberAlignment, 0, 2));
      // An unset indent shows as 0 without being written; ControlChange fills it in at the first
      // edit.
      const int32_t left = record.ParFormat[ParValue::LeftIndent] == UndefValue ? 0 : record.ParFormat[ParValue::LeftIndent];
      IndentParTextUpDnEdt->SetValue(TwipsToUnits(left));
      NumAlignUpDnEdt->SetValue(TwipsToUnits(NumberPosition(record)));
    } else {
      // The font applies to a character bullet and the size to a picture, so exactly one of the
      // two buttons is enabled.
      BulFntBtn->setEnabled(record.PictureBullet == nullptr);
      BulPicSizeBtn->setEnabled(record.PictureBullet != nullptr);
      FollowBulCmbBx->setCurrentIndex(std::min<int32_t>(record.FollowChar, 2));
      const int32_t left = record.ParFormat[ParValue::LeftIndent] == UndefValue ? 0 : record.ParFormat[ParValue::LeftIndent];
      IndentTextUpDnEdt->SetValue(TwipsToUnits(left));
      IndentBulUpDnEdt->SetValue(TwipsToUnits(NumberPosition(record)));
    }
  } else {
    // A style being edited takes precedence over the first two texts.
    int32_t text = FEdited == MixedListMarker() ? 1 : 0;
    if (FCall.Options.EditedStyle) text = FStyleLists.empty() ? 2 : 3;
    NoListLbl->setText(Lines(NoListTexts[text]));
  }
  StyleHintLbl->setVisible(outline && FCall.Options.EditedStyle && !FCall.Options.OuterAssociatedList);
  LevelPanel->setVisible(outline);
  BulPanel->setVisible(edited && bullet);
  NumPanel->setVisible(edited && !bullet);
  NoListPanel->setVisible(!edited);
  PrevLvlNumCmbBx->setVisible(outline);
  LegalNumChkBx->setVisible(outline);
  // The first level has no higher level to restart after.
  RestartChkBx->setVisible(outline && FLevel > 0);
  if ((FFlags & ListDialogFlag::ShowGallery) != 0) {
    AddToGalleryBtn->setVisible(edited);
    // Refilling would drop the highlight, so LoadHighlighted holds it back while it loads an
    // entry.
    if (!FKeepGalleryItems) FillGallery();
    UpdateGalleryToolbar();
  } else {
    AddToGalleryBtn->setVisible(false);
    // Without the gallery, OK needs a list to return, unless the type is fixed.
    if (TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok))
      ok->setEnabled((FFlags & ListDialogFlag::FixedType) != 0 || edited);
  }
  const int32_t type = ListTypeOf(FEdited);
  int32_t tab = -1;
  // A fixed type has one tab left. Otherwise the tab is searched by its stored type; without a
  // list none matches, and the bar keeps its present mark.
  if ((FFlags & ListDialogFlag::FixedType) != 0) tab = 0;
  else
    for (int32_t i = 0; i < TabCtrl1->count(); ++i)
      if (TabCtrl1->tabData(i).toInt() == type) tab = i;
  TabCtrl1->setCurrentIndex(tab);
  RepaintPreviews();
  FHandlersActive = true;
}

// Draws a list at any size for the preview box, the bullet box, the gallery cells and the enlarged
// views. The options are copied field by field because the level labels differ with each list
// drawn.
QPixmap TListForm::Preview(const TAutoList* list, int32_t level, QSize size, int32_t lineCount, int32_t mode,
                           bool hideLabels, TListPreviewInfo* info) const {
  QImage image(size, QImage::Format_RGB32);
  TGenerateListPreviewOptions options;
  options.SourceList = FCall.Options.SourceList;
  options.EditedStyle = FCall.Options.EditedStyle;
  options.EditedStyleIndex = FCall.Options.EditedStyleIndex;
  options.HideLabels = hideLabels || FCall.Options.HideLabels;
  options.LabelAtOriginalLevel = FCall.Options.LabelAtOriginalLevel;
  options.OuterAssociatedList = FCall.Options.OuterAssociatedList;
  // Styles are matched to a list by its address, and a working copy has an address no style refers
  // to. So outside style editing the labels come from the source list, when there is a real one.
  if (!options.HideLabels && IsRealList(list))
    options.LevelLabels = BuildLevelLabels(FCall.Options.EditedStyle || !IsRealList(FCall.Options.SourceList)
                                               ? list
                                               : FCall.Options.SourceList);
  DrawListPreview(list, level, FDoc, image, QRect(QPoint(0, 0), size), lineCount, mode, options, info,
                  PreviewBackgroundColor());
  // Drawn last, so the frame lies over the list's content.
  QPainter painter(&image);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
  return QPixmap::fromImage(image);
}

// A style being edited belongs to a working copy of the sheet, which may differ from the
// document's until the style dialog is confirmed.
const TStyleList* TListForm::StyleSheet() const {
  const TStyle* edited = FCall.Options.EditedStyle;
  if (edited && edited->Owner()) return edited->Owner();
  // Null is possible without a document, so the callers test FDoc before they use the result.
  return FDoc ? &FDoc->Styles() : nullptr;
}

// Collects the names of the styles tied to the list, each with the level to show it at. Without a
// document or a real list the result is empty.
std::vector<std::pair<std::u16string, int32_t>> TListForm::BuildLevelLabels(const TAutoList* list) const {
  std::vector<std::pair<std::u16string, int32_t>> labels;
  if (!FDoc || !IsRealList(list)) return labels;
  const TStyleList& styles = *StyleSheet();
  // A simple list has one level, so its labels go to level 0 whatever level the style names.
  const bool simple = list->LevelsInUse() == 1;
  const auto name = [](const TStyle& style) {
    return StyleNameToWide(style.DisplayName.empty() ? style.Name : style.DisplayName);
  };
  const TGenerateListPreviewOptions& options = FCall.Options;
  for (int32_t index = 0; index < styles.Count(); ++index) {
    const TStyle& style = styles.Style(index);
    TAutoList* own = FDoc->ListOfRef(style.ParFormat[ParValue::AutoList]);
    const int32_t styleLevel = style.ParFormat[ParValue::ListLevel] == UndefValue ? 0 : style.ParFormat[ParValue::ListLevel];
    if (options.EditedStyle) {
      if (index == options.EditedStyleIndex) {
        // The edited style is labelled on the edited list alone, at the opening level or at the
        // one now chosen. Its name comes from the call's options.
        if (list == FEdited) labels.emplace_back(name(*options.EditedStyle), simple ? 0 : options.LabelAtOriginalLevel ? FInitialLevel : FLevel);
      } else if (own == list || (list == FEdited && own && (own == FAssociated || own == options.OuterAssociatedList))) {
        // The working copy stands for the associated list until OK, so the other styles of that
        // list are shown on it too.
        labels.emplace_back(name(style), simple ? 0 : std::clamp(styleLevel, 0, 8));
      }
    } else if (own == list) {
      labels.emplace_back(name(style), simple ? 0 : std::clamp(styleLevel, 0, 8));
    }
  }
  return labels;
}

void TListForm::RepaintPreviews() {
  // Also refreshes FPreviewInfo, which the mouse test of the enlarged view reads.
  PreviewPntBx->setPixmap(Preview(FEdited, FLevel, PreviewPntBx->size(), FitPreviewLines, 0, false, &FPreviewInfo));
  // The small box shows one line of the level with its bullet centred and without labels.
  if (BulPanel->isVisibleTo(this) || ListEdited())
    BulPntBx->setPixmap(Preview(FEdited, OutlineEdited() ? FLevel : 0, BulPntBx->size(), 1, PreviewMode::CentredBullet,
                                true, nullptr));
}

void TListForm::GetPlaceholderDisplay(int32_t code, uint32_t& color, std::u16string& text) const {
  color = PlaceholderColors[size_t(std::clamp(code, 0, ListLevelCount - 1))];
  text.clear();
  if (!ListEdited()) return;
  const int32_t level = OutlineEdited() ? FLevel : 0;
  std::vector<std::pair<std::string, int32_t>> parts;
  // Splits the formatted level text into numbers, each with the level it belongs to, so the edit
  // shows the same numbers as the list. The first part of the wanted level is used.
  FormatListLevelText(*FEdited, level, 0x409, &parts);
  for (const auto& [number, at] : parts) {
    if (at != code) continue;
    for (char c : number) text.push_back(char16_t(uint8_t(c)));
    return;
  }
  // A number not in the level's text yet (while it is being inserted) shows its level.
  text = Utf8ToWide(std::to_string(code + 1));
}

void TListForm::TabCtrl1Change() {
  if (!FHandlersActive) return;
  const int32_t tab = TabCtrl1->currentIndex();
  if (tab < 0) return;
  // The copy left behind keeps its edits and shows them again when the user returns to its type.
  FEdited = FWorking[size_t(TabCtrl1->tabData(tab).toInt())].get();
  SetDataToControls();
}

// Stores the change of one control in the level record. Changes that affect other controls ask for
// a full reload; the rest repaint the previews, which leaves the caret and the entries alone.
void TListForm::ControlChange(QObject* sender) {
  if (!FHandlersActive) return;
  // Setting one control below may fire the signals of another, which must not come back in here.
  FHandlersActive = false;
  bool reload = false;
  const bool outline = OutlineEdited();
  if (sender == LvlLstBx) {
    // Without a current row the index is -1, and the first level is used.
    FLevel = std::max(0, LvlLstBx->currentRow());
    reload = true;
  } else if ((sender == BulLvlRadBtn || sender == NumLvlRadBtn) && outline) {
    SwitchLevelKind(*FEdited, FLevel, sender == BulLvlRadBtn, FMemory);
    reload = true;
  } else if (sender == TabCtrl2) {
    reload = true;
  }
  // Fetched after the level or its kind may have changed, so the values below go to the level now
  // on show.
  TListLevel* record = LevelRecord();
  if (record && sender != TabCtrl2) {
    FillUnsetIndents(*record);
    const int32_t level = outline ? FLevel : 0;
    if (sender == FollowBulCmbBx || sender == FollowNumCmbBx) {
      // Without the lower limit an index of -1 would turn into 255 in the byte.
      record->FollowChar = uint8_t(std::max(0, static_cast<QComboBox*>(sender)->currentIndex()));
    } else if (sender == IndentTextUpDnEdt || sender == IndentParTextUpDnEdt) {
      auto* edit = static_cast<TUpDownEdit*>(sender);
      // An invalid entry is not stored; the record keeps the last valid value, and ValidateLevel
      // reports the entry on OK.
      if (edit->IsValid()) SetTextIndent(*record, UnitsToTwips(edit->Value()));
    } else if (sender == IndentBulUpDnEdt || sender == NumAlignUpDnEdt) {
      auto* edit = static_cast<TUpDownEdit*>(sender);
      if (edit->IsValid()) SetNumberPosition(*record, UnitsToTwips(edit->Value()));
    } else if (sender == NumStyleCmbBx) {
      if (NumStyleCmbBx->currentIndex() >= 0) {
        // The choice can also change the level text, the start value and its minimum, so
        // everything is reloaded.
        ChooseNumberKind(*record, level, NumStyleCmbBx->currentData().toInt());
        reload = true;
      }
    } else if (sender == StartAtUpDnEdt) {
      if (StartAtUpDnEdt->IsValid()) {
        record->StartNumber = StartAtUpDnEdt->Value();
        reload = true;
      }
    } else if (sender == LevelTextEdt) {
      if (TakeLevelText(*record, level, LevelTextEdt->Cells().Text())) {
        // The own number was deleted from the text. The two affected controls are set by hand,
        // because a reload would also move the caret while the user is typing.
        NumStyleCmbBx->setCurrentIndex(NumberStyleIndex(FNumberStyles, NoNumberKind));
        ShowStartAt(*record, true);
      }
      LevelTextEdt->Refresh(LevelTextEdt->Cells().FirstVisible());
    } else if (sender == PrevLvlNumCmbBx) {
      const int32_t numberLevel = PrevLvlNumCmbBx->currentIndex();
      if (numberLevel >= 0) {
        // The caret is passed by reference: it moves when an earlier copy of the number is removed
        // and ends up behind the new one.
        int32_t caret = LevelTextEdt->Cells().Caret();
        if (InsertLevelNumber(*record, level, numberLevel, caret)) {
          NumStyleCmbBx->setCurrentIndex(NumberStyleIndex(FNumberStyles, 0));
          ShowStartAt(*record, true);
        }
        // The record was changed first, so here the text goes from the record back into the edit,
        // followed by the caret.
        LevelTextEdt->Cells().SetText(record->LevelText);
        LevelTextEdt->Cells().SetCaret(caret);
        LevelTextEdt->Refresh(LevelTextEdt->Cells().FirstVisible());
        // Clearing the selection makes the box ready for the next insertion, and the focus goes
        // back to the text.
        PrevLvlNumCmbBx->setCurrentIndex(-1);
        LevelTextEdt->setFocus();
      }
    } else if (sender == RestartChkBx) {
      record->NoRestart = RestartChkBx->isChecked() ? 0 : 1;
    } else if (sender == LegalNumChkBx) {
      record->LegalNumbering = LegalNumChkBx->isChecked() ? 1 : 0;
      // The reload locks or frees the number style box.
      reload = true;
    } else if (sender == NumAlignCmbBx) {
      record->NumberAlignment = std::max(0, NumAlignCmbBx->currentIndex());
    }
  }
  if (reload) {
    SetDataToControls();
  } else {
    RepaintPreviews();
    // On the style tab the associated cell is drawn from the working copy, so it changes with each
    // edit. The gallery's entries do not.
    if (TabCtrl2->currentIndex() == 1) RepaintGalleryCells();
  }
  FHandlersActive = true;
}

// Checks the number edits of the panel on show and stops at the first bad one with its message.
// Disabled edits are skipped, such as the start value under "(None)".
bool TListForm::ValidateLevel() {
  if (!ListEdited()) return true;
  const TListLevel* record = LevelRecord();
  std::vector<TUpDownEdit*> edits;
  if (IsBulletKind(record->NumberKind)) edits = {IndentBulUpDnEdt, IndentTextUpDnEdt};
  else edits = {StartAtUpDnEdt, NumAlignUpDnEdt, IndentParTextUpDnEdt};
  for (TUpDownEdit* edit : edits) {
    if (!edit->isEnabled() || edit->IsValid()) continue;
    edit->ShowInvalidMessage();
    return false;
  }
  return true;
}

void TListForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] { return ValidateLevel(); });
}

// Hands the result to the call once, after OK. Without an association the edited copy itself moves
// into NewList, so the caller owns it and the form no longer does.
void TListForm::TakeResult() {
  if (ListEdited()) FCall.Level = OutlineEdited() ? FLevel : 0;
  if (!FAssociated) {
    // Stands as it is when no working copy is edited: the result is then null or the marker the
    // call came with.
    FCall.Result = FEdited;
    for (auto& working : FWorking) {
      if (working.get() != FEdited) continue;
      FCall.NewList = std::move(working);
      FCall.Result = FCall.NewList.get();
    }
  } else if (ListEdited()) {
    // The edits are copied into the list the styles already share, so those styles follow, and no
    // new list is made.
    FAssociated->Assign(*FEdited);
    FCall.Result = FAssociated;
  } else {
    FCall.Result = nullptr;
  }
  // An empty box has index -1, which becomes item 0.
  if ((FFlags & ListDialogFlag::ApplyTo) != 0) FCall.ApplyTo = std::max(0, ApplyCmbBx->currentIndex());
}

// Serves the bullet and the number panel alike. The hook edits the level's number format in place,
// with the formatted level text as its sample.
void TListForm::FntBtnClick() {
  TListLevel* record = LevelRecord();
  const TListDialogServices& services = ListDialogServices();
  if (!record || !services.FontDialog) return;
  const std::u16string sample = FormatListLevelText(*FEdited, OutlineEdited() ? FLevel : 0, 0x409);
  if (services.FontDialog(record->NumberFormat, sample, this)) SetDataToControls();
}

void TListForm::BulSymbolBtnClick() {
  TListLevel* record = LevelRecord();
  const TListDialogServices& services = ListDialogServices();
  // A reload and not just a repaint, because a symbol may replace a picture and so change which
  // buttons are enabled.
  if (record && services.ChooseSymbol && services.ChooseSymbol(*record)) SetDataToControls();
}

void TListForm::BulPicBtnClick() {
  TListLevel* record = LevelRecord();
  const TListDialogServices& services = ListDialogServices();
  // Needs a document, because the picture is loaded into it.
  if (record && FDoc && services.ChoosePicture && services.ChoosePicture(*record, *FDoc)) SetDataToControls();
}

void TListForm::BulPicSizeBtnClick() {
  const TListDialogServices& services = ListDialogServices();
  if (!ListEdited() || !FDoc || !services.PictureSize) return;
  // No control here shows the picture size, so repainting is enough.
  if (services.PictureSize(*FEdited, OutlineEdited() ? FLevel : 0, *FDoc, this)) RepaintPreviews();
}

// The gallery pane.

int32_t TListForm::FirstRealCell() const {
  // On the gallery tab a "no list" cell may come first, which moves the entries up by one.
  return TabCtrl2->currentIndex() == 0 && (FFlags & ListDialogFlag::NoListItem) != 0 ? 1 : 0;
}

int32_t TListForm::HighlightedCell() const { return LstBx->currentRow(); }

TAutoList* TListForm::HighlightedEntry() const {
  const int32_t cell = HighlightedCell();
  // Null stands both for no highlight and for the "no list" cell; a caller that must tell them
  // apart also looks at HighlightedCell.
  return cell >= 0 && cell < int32_t(FCells.size()) ? FCells[size_t(cell)] : nullptr;
}

// Rebuilds the cells of the current tab. FCells and the list box items run in parallel, and FCells
// points straight at the entries, so it must be refilled after an entry is added, removed or
// moved.
void TListForm::FillGallery() {
  const bool styleTab = TabCtrl2->currentIndex() == 1;
  FCells.clear();
  if (!styleTab && (FFlags & ListDialogFlag::NoListItem) != 0) FCells.push_back(nullptr);
  if (styleTab) {
    FCells.insert(FCells.end(), FStyleLists.begin(), FStyleLists.end());
  } else {
    TListGallery& gallery = ListGallery();
    const int32_t type = ListTypeOf(FEdited);
    // Without an edited list the type is -1 and the entries of all types are shown; otherwise just
    // those of the same type.
    for (int32_t i = 0; i < gallery.Count(); ++i)
      if (type < 0 || gallery.Entry(i).GetListType() == type) FCells.push_back(&gallery.Entry(i));
  }
  // Clearing the box and adding items could fire currentRowChanged and update the buttons while
  // the cells are half built.
  LstBx->blockSignals(true);
  LstBx->clear();
  // Sized before painting, as each cell writes its information by index.
  FCellInfos.assign(FCells.size(), TListPreviewInfo{});
  for (size_t i = 0; i < FCells.size(); ++i) LstBx->addItem(new QListWidgetItem);
  if (styleTab && FAssociated) {
    const auto found = std::find(FCells.begin(), FCells.end(), FAssociated);
    if (found != FCells.end()) LstBx->setCurrentRow(int32_t(found - FCells.begin()));
  }
  LstBx->blockSignals(false);
  RepaintGalleryCells();
}

void TListForm::RepaintGalleryCells() {
  const bool styleTab = TabCtrl2->currentIndex() == 1;
  const QSize size = LstBx->iconSize();
  TListGallery& gallery = ListGallery();
  for (int32_t i = 0; i < LstBx->count() && i < int32_t(FCells.size()); ++i) {
    const TAutoList* cell = FCells[size_t(i)];
    // The associated cell shows the working copy with its unconfirmed edits; the other cells show
    // the stored lists.
    const TAutoList* drawn = cell && cell == FAssociated ? FEdited : cell;
    const int32_t mode = !styleTab && gallery.IsDefault(cell) ? PreviewMode::DefaultMark : 0;
    LstBx->item(i)->setIcon(QIcon(Preview(drawn, FLevel, size, FitPreviewLines, mode, !styleTab, &FCellInfos[size_t(i)])));
    // Set after the drawing call, which fills the record first.
    FCellInfos[size_t(i)].ItemIndex = i;
  }
}

// Decides both the state of the buttons and whether RunGalleryCommand acts, so a double click
// obeys the same rules as a button.
bool TListForm::IsGalleryCommandEnabled(int32_t command) const {
  const bool galleryTab = GalleryPane->isVisibleTo(this) && TabCtrl2->currentIndex() == 0;
  const int32_t cell = HighlightedCell();
  const int32_t firstReal = FirstRealCell();
  const bool real = cell >= firstReal && cell < int32_t(FCells.size()) && FCells[size_t(cell)] != nullptr;
  const TListGallery& gallery = ListGallery();
  int32_t typeOffset = 0;
  int32_t typeCount = 0;
  if (real) {
    const int32_t type = FCells[size_t(cell)]->GetListType();
    typeCount = int32_t(gallery.OfType(type).size());
    // With all types on show, an entry's place within its type starts at the type's first index.
    // With one type on show that offset is 0.
    if (!ListEdited()) typeOffset = gallery.FirstIndexOfType(type);
  }
  switch (command) {
    case GalleryCommand::Add:
    case GalleryCommand::New: return galleryTab;
    case GalleryCommand::Load:
      if (!galleryTab || cell < 0) return false;
      // Loading the "no list" cell makes sense just while there is a list to drop.
      if (!real) return ListEdited();
      // An entry equal to the edited list has nothing to load.
      return !ListEdited() || !SameAutoList(*FCells[size_t(cell)], *FEdited, 0);
    case GalleryCommand::Edit:
    case GalleryCommand::Delete: return galleryTab && real;
    // With a "no list" cell in front and offset 0, cell 1 is the first entry and stays put, while
    // cell 2 may move left.
    case GalleryCommand::MoveLeft: return galleryTab && real && cell > typeOffset + firstReal;
    case GalleryCommand::MoveRight:
      // For three entries of the type at offset 0, cells 0 and 1 may move right. A "no list" cell
      // in front makes that cells 1 and 2.
      return galleryTab && real &&
             cell < typeOffset + typeCount - ((FFlags & ListDialogFlag::NoListItem) != 0 ? 0 : 1);
    case GalleryCommand::SetDefault: return galleryTab && real && !gallery.IsDefault(FCells[size_t(cell)]);
    case GalleryCommand::Restore: return galleryTab && gallery.Changed();
    case GalleryCommand::Associate:
      return TabCtrl2->currentIndex() == 1 && cell >= 0 && cell < int32_t(FCells.size()) &&
             FCells[size_t(cell)] != FAssociated;
    case GalleryCommand::Dissociate: return TabCtrl2->currentIndex() == 1 && FAssociated != nullptr;
    default: return false;
  }
}

void TListForm::UpdateGalleryToolbar() {
  const bool styleTab = TabCtrl2->currentIndex() == 1;
  for (QToolButton* button : GalleryButtons) {
    const int32_t command = button->property("command").toInt();
    // Relies on the command numbers: those from Associate upwards belong to the style tab.
    const bool ofStyleTab = command >= GalleryCommand::Associate;
    button->setVisible(ofStyleTab == styleTab);
    button->setEnabled(IsGalleryCommandEnabled(command));
    if (command == GalleryCommand::SetDefault) {
      const TAutoList* entry = HighlightedEntry();
      button->setToolTip(entry && !styleTab ? Formatted(u"Set as default %s list format",
                                                        TypeNames[std::clamp(entry->GetListType(), 0, 2)])
                                            : QStringLiteral("Set highlighted list format as default"));
    }
  }
  AddToGalleryBtn->setEnabled(IsGalleryCommandEnabled(GalleryCommand::Add));
}

// Stores the gallery right away, so leaving the dialog by Cancel does not undo the change. The
// button is renamed to say so.
void TListForm::MarkGalleryChanged() {
  FGalleryChanged = true;
  ListGallery().SetChanged(true);
  StoreListGalleryState();
  if (TDlgButton* cancel = DlgButtons().Button(DlgButtonKind::Cancel)) cancel->setText(QStringLiteral("Close"));
}

void TListForm::LoadHighlighted() {
  const int32_t cell = HighlightedCell();
  TAutoList* entry = HighlightedEntry();
  if (cell < 0) return;
  // A highlighted cell without an entry is the "no list" cell: the edited list and the association
  // are both dropped.
  if (!entry) {
    FEdited = nullptr;
    FAssociated = nullptr;
    SetDataToControls();
    return;
  }
  // Without an association the cells stay as they are, and with them the highlight. If all types
  // were on show, they remain so after the load.
  FKeepGalleryItems = FAssociated == nullptr;
  const int32_t type = std::clamp(entry->GetListType(), 0, 2);
  // The entry is copied over the working list of its type, so further edits do not touch the
  // gallery.
  FEdited = FWorking[size_t(type)].get();
  if (FDoc) FEdited->AssignToDoc(*entry, *FDoc);
  else FEdited->Assign(*entry);
  FMemory.Remember(*FEdited);
  SetDataToControls();
  // Must be cleared, or later reloads would go on showing the old cells.
  FKeepGalleryItems = false;
}

// Opens a second dialog on the gallery's own document. Its flags leave out the gallery, so it has
// no pane of its own. The result may live in the nested call, so it is copied before this function
// returns.
void TListForm::NestedEdit(TAutoList& source, const std::u16string& caption, TAutoList& target, bool add) {
  TListDialogCall nested;
  nested.List = &source;
  nested.Level = FLevel;
  nested.Doc = &ListGallery().Doc();
  // The type is fixed except for a new entry made while no list is edited; then the user picks the
  // type.
  nested.Flags = add && !ListEdited() ? 0 : ListDialogFlag::FixedType;
  nested.Options.SourceList = FCall.Options.SourceList;
  nested.Options.EditedStyle = FCall.Options.EditedStyle;
  nested.Options.EditedStyleIndex = FCall.Options.EditedStyleIndex;
  nested.Options.HideLabels = true;
  nested.Options.LabelAtOriginalLevel = true;
  nested.Options.OuterAssociatedList = FAssociated;
  nested.Caption = caption;
  if (!ExecuteListDialog(nested, this) || !IsRealList(nested.Result)) return;
  if (add) {
    const int32_t index = ListGallery().Add(*nested.Result);
    MarkGalleryChanged();
    FillGallery();
    // The new entry is highlighted if its type is among those on show; otherwise no cell matches.
    const auto found = std::find(FCells.begin(), FCells.end(), &ListGallery().Entry(index));
    if (found != FCells.end()) LstBx->setCurrentRow(int32_t(found - FCells.begin()));
  } else {
    // The entry keeps its address, so the cells stay valid and need nothing but repainting.
    target.Assign(*nested.Result);
    MarkGalleryChanged();
    RepaintGalleryCells();
  }
}

void TListForm::RunGalleryCommand(int32_t command) {
  // Past this test, the entry is not null for the commands that edit, delete, move, set as default
  // or associate. Load handles a null entry itself.
  if (!IsGalleryCommandEnabled(command)) return;
  TListGallery& gallery = ListGallery();
  const int32_t cell = HighlightedCell();
  TAutoList* entry = HighlightedEntry();
  switch (command) {
    case GalleryCommand::Add: {
      if (!ListEdited() || !ValidateLevel()) return;
      // An equal entry is highlighted first, so the user sees it while answering the question.
      const int32_t same = gallery.Find(*FEdited);
      if (same >= 0) {
        const auto found = std::find(FCells.begin(), FCells.end(), &gallery.Entry(same));
        if (found != FCells.end()) {
          LstBx->setCurrentRow(int32_t(found - FCells.begin()));
          LstBx->scrollToItem(LstBx->currentItem());
        }
        if (!AskYes(u"The List Gallery already contains a list with identical formatting. Adding this list would "
                    u"create a duplicate entry in the List Gallery. Do you still want to add this list to the List "
                    u"Gallery?"))
          return;
      }
      const int32_t index = gallery.Add(*FEdited);
      MarkGalleryChanged();
      FillGallery();
      const auto added = std::find(FCells.begin(), FCells.end(), &gallery.Entry(index));
      if (added != FCells.end()) LstBx->setCurrentRow(int32_t(added - FCells.begin()));
      break;
    }
    case GalleryCommand::Load: LoadHighlighted(); break;
    case GalleryCommand::New: {
      // A new format starts from the default of the edited type, or of the bulleted type without a
      // list.
      TAutoList* model = gallery.DefaultEntry(ListEdited() ? ListTypeOf(FEdited) : 0);
      if (!model) return;
      TAutoList copy;
      copy.Assign(*model);
      NestedEdit(copy, u"New List Format", copy, true);
      break;
    }
    case GalleryCommand::Edit: {
      TAutoList copy;
      copy.Assign(*entry);
      NestedEdit(copy, u"Edit List Format", *entry, false);
      break;
    }
    case GalleryCommand::Delete: {
      // The default entry of a type is kept, since the working lists and new formats start from
      // it.
      if (gallery.IsDefault(entry)) {
        Inform(Formatted(u"The selected list cannot be deleted because it is the default %s list in the List Gallery.",
                         TypeNames[std::clamp(entry->GetListType(), 0, 2)])
                   .toStdU16String());
        return;
      }
      if (!AskYes(u"Are you sure that you want to delete the selected list from the List Gallery?")) return;
      gallery.Delete(gallery.IndexOf(entry));
      MarkGalleryChanged();
      FillGallery();
      // The next entry has moved into the deleted one's place, so the same index is highlighted,
      // or the last cell when the end was deleted.
      LstBx->setCurrentRow(std::min(cell, LstBx->count() - 1));
      break;
    }
    case GalleryCommand::MoveLeft:
    case GalleryCommand::MoveRight: {
      // The refill rebuilds the items, so the scroll position is saved here and put back
      // afterwards.
      const int32_t scroll = LstBx->horizontalScrollBar()->value();
      gallery.Move(gallery.IndexOf(entry), command == GalleryCommand::MoveLeft ? -1 : 1);
      MarkGalleryChanged();
      FillGallery();
      const auto moved = std::find(FCells.begin(), FCells.end(), entry);
      if (moved != FCells.end()) LstBx->setCurrentRow(int32_t(moved - FCells.begin()));
      LstBx->horizontalScrollBar()->setValue(scroll);
      break;
    }
    case GalleryCommand::SetDefault: {
      const int32_t type = std::clamp(entry->GetListType(), 0, 2);
      const std::vector<TAutoList*> entries = gallery.OfType(type);
      // The default index counts within the type and not over the whole gallery.
      gallery.SetDefaultIndex(type, int32_t(std::find(entries.begin(), entries.end(), entry) - entries.begin()));
      MarkGalleryChanged();
      RepaintGalleryCells();
      break;
    }
    case GalleryCommand::Restore: {
      if (!AskYes(u"Are you sure that you want to restore the default List Gallery?")) return;
      gallery.Free();
      for (int32_t type = 0; type < 3; ++type) gallery.SetDefaultIndex(type, 0);
      // MarkGalleryChanged is not used for this command because it would set the changed flag
      // again, which enables Restore.
      gallery.SetChanged(false);
      LoadListGallery(true);
      FGalleryChanged = true;
      StoreListGalleryState();
      if (TDlgButton* cancel = DlgButtons().Button(DlgButtonKind::Cancel)) cancel->setText(QStringLiteral("Close"));
      // Needed after the reload of the gallery: it refills the cells, which until then point at
      // the old entries.
      SetDataToControls();
      break;
    }
    case GalleryCommand::Associate: {
      FAssociated = entry;
      const int32_t type = std::clamp(entry->GetListType(), 0, 2);
      FEdited = FWorking[size_t(type)].get();
      // The shared list is copied for editing; TakeResult writes it back after OK, so until then
      // other styles keep their formatting.
      FEdited->Assign(*entry);
      FMemory.Remember(*FEdited);
      SetDataToControls();
      const TStyle* style = FCall.Options.EditedStyle;
      if (style) {
        const std::u16string name = StyleNameToWide(style->DisplayName.empty() ? style->Name : style->DisplayName);
        ShowOptionalMessage(Formatted(u"A word of caution. You have associated the \"%s\" style with the highlighted "
                                          u"list format. From now on, the list-formatting properties of the target "
                                          u"style will automatically be used in combination with those of any other "
                                          u"style(s) already associated with the chosen list format.\r\rOf course, you "
                                          u"can use the top panel in this dialog to make changes to any level belonging "
                                          u"to this list format. But be aware that such changes might affect other "
                                          u"styles already associated with this list format.\r\rIf you want to adjust "
                                          u"the list formatting options of the target style without affecting other "
                                          u"related styles, you must first dissociate the target style from the "
                                          u"highlighted list format. Use the dedicated buttons on the right (bottom "
                                          u"half of this dialog).",
                                          name)
                                .toStdU16String(),
                            MsgKind::Information, 35);
      }
      break;
    }
    case GalleryCommand::Dissociate:
      // The working copy stays on show with its edits, but is now returned as a list of its own.
      FAssociated = nullptr;
      // Keeps the tab change from starting a reload through ControlChange; SetDataToControls does
      // it below and turns the handlers on again.
      FHandlersActive = false;
      TabCtrl2->setCurrentIndex(0);
      SetDataToControls();
      break;
    default: break;
  }
  UpdateGalleryToolbar();
}

// On cancel TakeResult is not run, so Result and NewList stay as the caller set them. Gallery
// changes made meanwhile are kept all the same.
bool ExecuteListDialog(TListDialogCall& call, QWidget* parent) {
  TListForm form(call, parent);
  if (form.exec() != 1) return false;
  form.TakeResult();
  return true;
}

}  // namespace tessarin
