/*
 * Builds and runs a step-by-step dialog that edits live program settings, so that the user sees a
 * choice take effect at once. A control's click reaches ControlChange, which writes the setting,
 * asks the hooks to apply it and calls UpdatePage to read the state back into the controls. A
 * timer meanwhile blinks red frames or types sample text through the shared flag word of
 * PersonalizeDemoFlags. RunQuickPersonalization wraps the dialog: it saves the settings first,
 * puts them back when the dialog is not accepted, and undoes its own temporary changes in both
 * cases.
 */
#include "ui/dialogs/wizard/PersonalizeForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "document/model/TDoc.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "tools/sound/TSoundManager.h"
#include "ui/dialogs/customize/BarColorPicker.h"
#include "ui/toolbars/BarColors.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {
namespace {

constexpr const char* BasicScheme = "Basic.ksm";
// Page numbers serve at once as indexes into PageInfo, as indexes into the widget stack and as the
// entries of FPages, so moving a page means changing all of them together.
constexpr int32_t SoundPage = 8, DocBarPage = 2;
constexpr int32_t KeystrokeEvent = 12000;
constexpr uint16_t HideSingleDocBar = 0x100;
constexpr uint16_t AutoBackups = 0x10;
constexpr uint16_t SpellAsYouType = 0x80;
constexpr uint32_t ZavuzAvevFlag = 0x1000;
// reject compares the modal result with this value to tell a confirmed cancel from a first request
// to close.
constexpr int32_t ModalCancelResult = 2;

struct TPageInfo {
  const char* Title;
  int32_t Help;
};
// Indexed by page number. A Help of 0 hides the "More Info" button on that page.
constexpr TPageInfo PageInfo[10] = {{"Toolbars style", 223000}, {"Toolbar buttons", 0},
                                    {"Document Bar", 223100},   {"Toolbars autohide", 0},
                                    {"The Control Board", 222100}, {"GUI background color", 0},
                                    {"Rulers", 223200},         {"Colors of the document window", 0},
                                    {"Sounds", 0},              {"Backup Files", 31000}};

// The lowest byte is red and the third is blue: 0x00FF8040 gives red 0x40, green 0x80 and blue
// 0xFF.
QColor ColorOf(uint32_t color) { return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF)); }

// Returns the live settings, not a copy, and picks them anew on each call. After the toolbar style
// changes on the first page, the later pages therefore edit the layout of the new style.
TToolbarSettings& CurrentLayout(TPersonalizeHooks& hooks) {
  return Options().View.ToolbarStyle == ClassicMode ? hooks.Classic() : hooks.ToolBand();
}

QFont TitleFont(const QFont& base) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(16);
  font.setBold(true);
  font.setStyleStrategy(base.styleStrategy());
  return font;
}

// A box of one preset bar colour: framed four times in red when it is the current colour, once
// when the mouse is over it.
class TWizardColorBox : public QWidget {
public:
  // The current colour is asked for through a callback at paint time, since it changes while the
  // box exists and can come from either toolbar layout.
  TWizardColorBox(uint32_t color, std::function<uint32_t()> current, QWidget* parent)
      : QWidget(parent), Color(color), FCurrent(std::move(current)) {
    setAttribute(Qt::WA_Hover);
  }
  uint32_t Color;
  std::function<void()> OnClick;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ColorOf(PreviewBarColor(Color)));
    const bool selected = Color == FCurrent();
    // Being the current colour outranks the mouse. A thickness of 0 still draws one line below, in
    // a grey chosen to contrast with the bar colour, so that an unselected box keeps an outline.
    const int thickness = selected ? 4 : FHover ? 1 : 0;
    painter.setPen(thickness ? QColor(255, 0, 0) : IsDarkColor(Color) ? QColor(0xF0, 0xF0, 0xF0) : QColor(0xA0, 0xA0, 0xA0));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // hence the extra -1 on the right and bottom.
    for (int inset = 0; inset < std::max(thickness, 1); ++inset) painter.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
  }
  void enterEvent(QEnterEvent*) override {
    FHover = true;
    update();
  }
  void leaveEvent(QEvent*) override {
    FHover = false;
    update();
  }
  void mousePressEvent(QMouseEvent*) override {
    if (OnClick) OnClick();
  }

private:
  std::function<uint32_t()> FCurrent;
  bool FHover = false;
};

// The left band with the step count and progress, and the top band with the page's title.
class TWizardBand : public QWidget {
public:
  TWizardBand(TPersonalizeForm& form, bool left) : QWidget(&form), FForm(form), FLeft(left) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor navy(0, 0, 0x80);
    painter.fillRect(rect(), FLeft ? QColor(0xF0, 0xF0, 0xF0) : QColor(0xF5, 0xF5, 0xF5));
    painter.setPen(navy);
    if (!FLeft) {
      painter.drawLine(0, height() - 1, width(), height() - 1);
      painter.setFont(TitleFont(font()));
      const int textHeight = painter.fontMetrics().height();
      const int at = (height() - textHeight - 1) / 2;
      painter.drawText(QRect(at, at, width() - at, textHeight), Qt::AlignLeft | Qt::AlignVCenter, FForm.Title());
      return;
    }
    painter.drawLine(width() - 1, 0, width() - 1, height());
    painter.setFont(TitleFont(font()));
    const int line = painter.fontMetrics().height();
    // Puts the three lines of text and bar at two thirds of the free height: with a height of 340
    // and lines of 25, 265 pixels are free and y is 176.
    const int y = (height() - 3 * line) * 2 / 3;
    painter.drawText(QRect(0, y, width(), line), Qt::AlignCenter, QStringLiteral("Step"));
    painter.drawText(QRect(0, y + line, width(), line), Qt::AlignCenter, FForm.StepText());
    const QRect bar(width() / 8, y + 2 * line + line / 10, width() * 6 / 8, line * 8 / 10);
    painter.setPen(QColor(0x69, 0x69, 0x69));
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    const auto& pages = FForm.PageList();
    // Counts from 1 within the pages of this run, so the bar is full on the last one even when the
    // sound page is left out. With 86 pixels inside, the third of nine pages fills 86 * 3 / 9 =
    // 28.
    const auto position = std::find(pages.begin(), pages.end(), FForm.CurrentPage()) - pages.begin() + 1;
    const QRect inside = bar.adjusted(2, 2, -2, -2);
    painter.fillRect(QRect(inside.left(), inside.top(), int(inside.width() * position / std::max<size_t>(pages.size(), 1)),
                           inside.height()),
                     QColor(0x7B, 0x68, 0xEE));
  }

private:
  TPersonalizeForm& FForm;
  bool FLeft;
};

}  // namespace

// One word for the whole program run, with a bit for each effect now showing. It outlives the
// dialog, so ClearDemoEffects has to zero it before the dialog is gone.
uint32_t& PersonalizeDemoFlags() {
  static uint32_t flags = 0;
  return flags;
}

namespace {

constexpr const char* HighlightFrameName = "HighlightFrame";

// Drawn over its element and its children, letting the mouse through.
class THighlightFrame final : public QWidget {
public:
  // The frame is a child of its element, so Qt deletes the two together. It fills the element's
  // area and therefore must neither take the mouse nor paint a background.
  THighlightFrame(QWidget& element, uint32_t flag) : QWidget(&element), Flag(flag) {
    setObjectName(QString::fromLatin1(HighlightFrameName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    element.installEventFilter(this);
    setGeometry(element.rect());
  }
  const uint32_t Flag;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The frame is in no layout, so it has to follow the element's size itself.
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // A child added later would be stacked above the frame and cover it. A hidden frame can wait,
    // as PointOutElement raises it when it is shown.
    if (watched == parent() && event->type() == QEvent::ChildAdded && isVisible()) raise();
    // Returning false lets the element handle the event as usual.
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Nested one-pixel frames, as thick as the scaled three pixels and one.
    const int32_t thickness = ScaleUI(3) + 1;
    painter.setPen(QColor(255, 0, 0));
    for (int32_t i = 0; i < thickness; ++i) painter.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
  }
};

}  // namespace

// Brings the element's frame for this flag in line with the flag word. The frame is made when
// first needed and then reused, so repeated calls do not pile up frames. An element may carry
// several frames, told apart by their flags.
void PointOutElement(QWidget* element, uint32_t flag) {
  if (!element) return;
  THighlightFrame* frame = nullptr;
  for (QObject* child : element->children())
    if (auto* found = dynamic_cast<THighlightFrame*>(child); found && found->Flag == flag) frame = found;
  const bool shown = (PersonalizeDemoFlags() & flag) != 0;
  if (!frame && !shown) return;
  if (!frame) frame = new THighlightFrame(*element, flag);
  frame->setVisible(shown);
  if (shown) frame->raise();
}

// Only hides frames whose flag is off. Showing one takes a call to PointOutElement, which knows
// the element.
void UpdateElementFrames() {
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* frame = dynamic_cast<THighlightFrame*>(widget); frame && (PersonalizeDemoFlags() & frame->Flag) == 0)
      frame->hide();
}

TPersonalizeForm::TPersonalizeForm(TPersonalizeHooks& hooks, bool firstRun, QWidget* parent)
    : TFormEx(parent), FHooks(hooks), FFirstRun(firstRun) {
  setObjectName(QStringLiteral("PersonalizeForm"));
  setWindowTitle(QStringLiteral("Quick Personalization"));
  resize(580, 340);

  FPages = {0, 1, 2, 3, 4, 5, 6, 7};
  if (FHooks.Sounds) {
    const std::string& scheme = FHooks.Sounds->Settings().SchemeFileName;
    std::error_code error;
    // The overload with an error code is used so that an unreadable folder leaves the page out
    // instead of throwing.
    const bool shipped = std::filesystem::exists(FHooks.SoundSchemeFolder / BasicScheme, error);
    // The sound page is offered when no scheme is set or the basic one is. With another scheme in
    // use it stays out, because its check box would overwrite that scheme's file name.
    if (shipped && (scheme.empty() || std::filesystem::path(scheme).filename() == BasicScheme)) FPages.push_back(SoundPage);
  }
  FPages.push_back(9);

  PaintBoxL = new TWizardBand(*this, true);
  PaintBoxL->setFixedWidth(120);
  PaintBoxT = new TWizardBand(*this, false);
  PaintBoxT->setFixedHeight(45);
  Pages = new QStackedWidget(this);
  InfoBtn = new QPushButton(QStringLiteral("More &Info..."), this);
  BackBtn = new QPushButton(QStringLiteral("< &Back"), this);
  NextBtn = new QPushButton(QStringLiteral("&Next >"), this);
  NextBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);

  // The order of the calls below fixes the stack indexes, and UpdatePage selects by page number.
  // All ten panels are therefore built, even when FPages leaves out the sound page.
  const auto page = [this](std::initializer_list<QWidget*> controls) {
    auto* panel = new QWidget(Pages);
    auto* column = new QVBoxLayout(panel);
    for (QWidget* control : controls) {
      control->setParent(panel);
      column->addWidget(control);
    }
    column->addStretch(1);
    Pages->addWidget(panel);
    return panel;
  };
  // ControlChange stores the tag of most of these buttons straight into the setting, so a tag has
  // to be the setting's own value and not just a position on the page.
  const auto radio = [](const char* text, int tag) {
    auto* button = new QRadioButton(QString::fromUtf8(text));
    button->setProperty("Tag", tag);
    return button;
  };
  ToolBandBtn = radio("Tool ban&ds", 0);
  ClassicBtn = radio("&Classic toolbars", 1);
  page({ToolBandBtn, ClassicBtn});
  SmallBtn = radio("&Small", 0);
  NormalBtn = radio("Nor&mal", 1);
  LargeBtn = radio("&Large", 2);
  CompactBtn = radio("&Compact", 1);
  NoncompactBtn = radio("&Uncondensed", 0);
  {
    QWidget* panel = page({});
    // Radio buttons with the same parent exclude one another by default. Without the two groups,
    // choosing a size would clear the spacing choice.
    auto* sizes = new QButtonGroup(panel);
    auto* spacing = new QButtonGroup(panel);
    auto* column = static_cast<QVBoxLayout*>(panel->layout());
    // The panel already ends in a stretch, so the widgets are inserted by position ahead of it
    // rather than appended after it.
    int at = 0;
    for (QRadioButton* button : {SmallBtn, NormalBtn, LargeBtn}) {
      button->setParent(panel);
      sizes->addButton(button);
      column->insertWidget(at++, button);
    }
    // Two choices on one page: a gap shows that one button of each group is checked.
    column->insertSpacing(at++, 16);
    for (QRadioButton* button : {CompactBtn, NoncompactBtn}) {
      button->setParent(panel);
      spacing->addButton(button);
      column->insertWidget(at++, button);
    }
  }
  DocBarBtn = new QCheckBox(QStringLiteral("&Show Document Bar"));
  DocBarBtnT = radio("&Top", 1);
  DocBarBtnL = radio("&Left", 3);
  DocBarBTnR = radio("&Right", 4);
  DocBarBtnB = radio("B&ottom", 2);
  DocBarBtnE = radio("&Embedded in toolbars", 0);
  DocBarHideBtn = new QCheckBox(QStringLiteral("&Hide Document Bar for single open document"));
  page({DocBarBtn, DocBarBtnT, DocBarBtnL, DocBarBTnR, DocBarBtnB, DocBarBtnE, DocBarHideBtn});
  AutohideBtn = new QCheckBox(QStringLiteral("Enable toolbar auto&hide"));
  page({AutohideBtn});
  CBoardBtn = new QCheckBox(QStringLiteral("&Show Control Board"));
  CBoardBtnL = radio("&Left", 3);
  CBoardBtnR = radio("&Right", 4);
  page({CBoardBtn, CBoardBtnL, CBoardBtnR});
  {
    QWidget* panel = page({});
    // Sizes come from a width of 460: c is 46, gap is 6 and left is (460 - 322 - 36) / 2 = 51. Box
    // 8 is the second of the lower row, at x = 51 + 52 = 103 and y = 70 + 52 = 122.
    const int c = 460 * 7 / 70, gap = c / 7, left = (460 - 7 * c - 6 * gap) / 2;
    for (int i = 0; i < 14; ++i) {
      const uint32_t color = i < 7 ? LightBarSwatches[size_t(i)] : DarkBarSwatches[size_t(i - 7)];
      auto* box = new TWizardColorBox(color, [this] { return CurrentLayout(FHooks).BackgroundColor; }, panel);
      box->setGeometry(left + (i % 7) * (c + gap), 70 + (i / 7) * (c + gap), c, c);
      // The boxes are not QAbstractButtons, so the loop that connects the buttons misses them and
      // they need their own way into ControlChange.
      box->OnClick = [this, box] { ControlChange(box); };
      ColorBoxes[size_t(i)] = box;
    }
  }
  RulerBtn = new QCheckBox(QStringLiteral("&Show the rulers"));
  RulerBtn->setTristate(true);
  page({RulerBtn});
  ColSchemeBox = new QComboBox;
  page({ColSchemeBox});
  SoundBtn = new QCheckBox(QStringLiteral("&Typewriter sounds"));
  page({SoundBtn});
  BackupBtn1 = new QCheckBox(QStringLiteral("&Enable automatic creation of Backup Files"));
  BackupBtn2 = new QPushButton(QStringLiteral("&Customize..."));
  page({BackupBtn1, BackupBtn2});

  for (const TBuiltInColorScheme& scheme : BuiltInColorSchemes()) {
    TColorScheme colors;
    colors.LoadFromString(scheme.Colors);
    // The item's data is the whole scheme as text, so ControlChange can load a choice without
    // knowing whether it was built in or the user's.
    ColSchemeBox->addItem(QString::fromUtf8(scheme.Name), QString::fromStdString(colors.SaveToString()));
  }
  for (const TColorScheme& scheme : Options().Colors.UsrSchemes) {
    ColSchemeBox->addItem(QString::fromStdString(scheme.Name), QString::fromStdString(scheme.SaveToString()));
  }
  // Searching from the end makes a user's scheme win over a built-in one with the same colours,
  // since the user's were added last.
  for (int i = ColSchemeBox->count() - 1; i >= 0; --i) {
    TColorScheme colors;
    colors.LoadFromString(ColSchemeBox->itemData(i).toString().toStdString());
    if (TColorManager::SameColors(colors, Options().Colors.ColorScheme)) {
      ColSchemeBox->setCurrentIndex(i);
      break;
    }
  }

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(InfoBtn);
  buttons->addStretch(1);
  buttons->addWidget(BackBtn);
  buttons->addWidget(NextBtn);
  buttons->addWidget(CancelBtn);
  auto* right = new QVBoxLayout;
  right->addWidget(PaintBoxT);
  right->addWidget(Pages, 1);
  right->addLayout(buttons);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 8, 8);
  row->addWidget(PaintBoxL);
  row->addLayout(right, 1);

  // Must come after the pages are built, when the buttons have become descendants of the form. The
  // clicked signal is sent for the user's clicks and not for setChecked, so filling in a page does
  // not set it off.
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
    connect(button, &QAbstractButton::clicked, this, [this, button] { ControlChange(button); });
  }
  connect(ColSchemeBox, &QComboBox::activated, this, [this] { ControlChange(ColSchemeBox); });

  FTimer = new QTimer(this);
  connect(FTimer, &QTimer::timeout, this, [this] { Tick(); });
  // The tick is much shorter than the effects it drives; Tick itself decides by the clock whether
  // one is due.
  FTimer->start(50);
  FCurrent = FPages.front();
  UpdatePage();
}

// The order matters: the timer stops first so that nothing new is typed, then the sample is undone
// while its document is still open, and only then are the demo documents closed.
TPersonalizeForm::~TPersonalizeForm() {
  FTimer->stop();
  ClearDemoEffects();
  for (TDoc* doc : FDemoDocs) {
    if (FHooks.CloseDocument) FHooks.CloseDocument(*doc);
  }
}

QString TPersonalizeForm::Title() const { return QString::fromLatin1(PageInfo[FCurrent].Title); }

QString TPersonalizeForm::StepText() const {
  const auto position = std::find(FPages.begin(), FPages.end(), FCurrent) - FPages.begin() + 1;
  return QStringLiteral("%1 of %2").arg(position).arg(FPages.size());
}

// Fills the current page from the live settings. FReady is false meanwhile, so that a change made
// here cannot come back through ControlChange.
void TPersonalizeForm::UpdatePage() {
  FReady = false;
  PaintBoxL->update();
  PaintBoxT->update();
  Pages->setCurrentIndex(FCurrent);
  const TViewOptions& view = Options().View;
  const TToolbarSettings& layout = CurrentLayout(FHooks);
  switch (FCurrent) {
    case 0: (view.ToolbarStyle == ClassicMode ? ClassicBtn : ToolBandBtn)->setChecked(true); break;
    case 1:
      (layout.ButtonSize == 0 ? SmallBtn : layout.ButtonSize == 2 ? LargeBtn : NormalBtn)->setChecked(true);
      (layout.CompactSpacing ? CompactBtn : NoncompactBtn)->setChecked(true);
      break;
    case 2:
      DocBarBtn->setChecked(view.DocBar);
      for (QRadioButton* button : {DocBarBtnT, DocBarBtnL, DocBarBTnR, DocBarBtnB, DocBarBtnE}) {
        // With the bar off its position has no meaning, so those choices disappear. ControlChange
        // ends in UpdatePage, which makes them follow the check box at once.
        button->setVisible(view.DocBar);
        button->setChecked(button->property("Tag").toInt() == view.DocBarAlign);
      }
      DocBarHideBtn->setChecked(view.Flags & HideSingleDocBar);
      break;
    case 3: AutohideBtn->setChecked(view.Toolbars == 2); break;
    case 4:
      CBoardBtn->setChecked(view.ControlBoard);
      CBoardBtnL->setVisible(view.ControlBoard);
      CBoardBtnR->setVisible(view.ControlBoard);
      (view.ControlBoardAlign == 4 ? CBoardBtnR : CBoardBtnL)->setChecked(true);
      break;
    case 5:
      for (QWidget* box : ColorBoxes) box->update();
      break;
    case 6: {
      // Counts the rulers showing, a missing hook counting as not showing: 2 gives a checked box,
      // 1 a partial one and 0 an empty one.
      const int shown = int(FHooks.HorizontalRuler && FHooks.HorizontalRuler()) + int(FHooks.VerticalRuler && FHooks.VerticalRuler());
      RulerBtn->setCheckState(shown == 2 ? Qt::Checked : shown == 1 ? Qt::PartiallyChecked : Qt::Unchecked);
      break;
    }
    case 8: SoundBtn->setChecked(FHooks.Sounds && FHooks.Sounds->HasEventSound(KeystrokeEvent)); break;
    case 9:
      BackupBtn1->setChecked(Options().LoadSave.Flags & AutoBackups);
      BackupBtn2->setEnabled(BackupBtn1->isChecked() && FHooks.CommandRuns && FHooks.CommandRuns(123));
      break;
    default: break;
  }
  InfoBtn->setVisible(PageInfo[FCurrent].Help != 0 && FHooks.ShowHelp);
  BackBtn->setVisible(FCurrent != FPages.front());
  NextBtn->setText(FCurrent == FPages.back() ? QStringLiteral("&Finish") : QStringLiteral("&Next >"));
  FReady = true;
}

void TPersonalizeForm::GoTo(int32_t page) {
  FCurrent = page;
  UpdatePage();
}

// Tops the open documents up to ten, so with three open it adds seven. The sound page also needs
// one that the wizard opened itself, because SampleDocument accepts no other; with twelve open and
// none of them the wizard's, one is added.
void TPersonalizeForm::OpenDemoDocuments(int32_t page) {
  if (!FHooks.NewDocument || !FHooks.OpenDocumentCount) return;
  while (FHooks.OpenDocumentCount() < 10 || (page == SoundPage && FDemoDocs.empty())) {
    TDoc* doc = FHooks.NewDocument();
    // Without this a document that cannot be created would keep the loop running for ever.
    if (!doc) break;
    FDemoDocs.push_back(doc);
  }
}

// Takes the sender's new state as the user's wish. Branches that change a setting fall through to
// UpdatePage at the end; Back, Next and Cancel return early, as they either change the page
// themselves or may close the dialog.
void TPersonalizeForm::ControlChange(QObject* sender) {
  if (!FReady) return;
  TViewOptions& view = Options().View;
  const auto applyLayout = [this] {
    CurrentLayout(FHooks).Customized = true;
    if (FHooks.ApplyToolbarChanges) FHooks.ApplyToolbarChanges();
  };
  const auto refresh = [this] {
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  };
  const auto tag = [sender] { return sender->property("Tag").toInt(); };
  if (sender == ToolBandBtn || sender == ClassicBtn) {
    const int32_t command = sender == ToolBandBtn ? 6078 : 6079;
    // The command is preferred. The setting is written directly only when the command cannot run
    // at the moment.
    if (FHooks.CommandRuns && FHooks.CommandRuns(command)) {
      FHooks.ExecuteCommand(command);
    } else {
      view.ToolbarStyle = uint8_t(tag());
      if (FHooks.ApplyToolbarChanges) FHooks.ApplyToolbarChanges();
    }
  } else if (sender == SmallBtn || sender == NormalBtn || sender == LargeBtn) {
    CurrentLayout(FHooks).ButtonSize = uint8_t(tag());
    applyLayout();
  } else if (sender == CompactBtn || sender == NoncompactBtn) {
    CurrentLayout(FHooks).CompactSpacing = tag() != 0;
    applyLayout();
  } else if (std::find(ColorBoxes.begin(), ColorBoxes.end(), sender) != ColorBoxes.end()) {
    // The cast holds because the search above has just found the sender among the colour boxes.
    CurrentLayout(FHooks).BackgroundColor = static_cast<TWizardColorBox*>(sender)->Color;
    applyLayout();
  } else if (sender == DocBarBtn) {
    view.DocBar = DocBarBtn->isChecked();
    refresh();
  } else if (sender == DocBarBtnT || sender == DocBarBtnL || sender == DocBarBTnR || sender == DocBarBtnB ||
             sender == DocBarBtnE) {
    view.DocBarAlign = uint8_t(tag());
    refresh();
  } else if (sender == DocBarHideBtn) {
    view.Flags = DocBarHideBtn->isChecked() ? uint16_t(view.Flags | HideSingleDocBar) : uint16_t(view.Flags & ~HideSingleDocBar);
    refresh();
  } else if (sender == AutohideBtn) {
    view.Toolbars = AutohideBtn->isChecked() ? 2 : 1;
    refresh();
  } else if (sender == CBoardBtn) {
    view.ControlBoard = CBoardBtn->isChecked();
    refresh();
  } else if (sender == CBoardBtnL || sender == CBoardBtnR) {
    view.ControlBoardAlign = sender == CBoardBtnL ? 3 : 4;
    refresh();
  } else if (sender == RulerBtn) {
    const bool on = RulerBtn->checkState() != Qt::Unchecked;
    // A three-state box goes from empty to partial on a click. A click asks for both rulers or
    // neither, so partial is turned into checked here.
    if (RulerBtn->checkState() == Qt::PartiallyChecked) RulerBtn->setCheckState(Qt::Checked);
    // The command flips a ruler, so it runs only for one whose state differs. With just the
    // horizontal one showing and the box now checked, only the vertical command runs.
    if (FHooks.HorizontalRuler && FHooks.HorizontalRuler() != on) FHooks.ExecuteCommand(6060);
    if (FHooks.VerticalRuler && FHooks.VerticalRuler() != on) FHooks.ExecuteCommand(6065);
  } else if (sender == ColSchemeBox) {
    if (ColSchemeBox->currentIndex() >= 0) {
      Options().Colors.ColorScheme.LoadFromString(ColSchemeBox->currentData().toString().toStdString());
      if (FHooks.ApplyOptions) FHooks.ApplyOptions();
    }
  } else if (sender == SoundBtn) {
    if (FHooks.Sounds) {
      TSoundSettings& settings = FHooks.Sounds->Settings();
      // The direction comes from whether a keystroke sound exists now, not from the box.
      // UpdatePage then sets the box from what LoadScheme produced.
      if (FHooks.Sounds->HasEventSound(KeystrokeEvent)) {
        settings.SchemeFileName.clear();
      } else {
        settings.SchemeFileName = (FHooks.SoundSchemeFolder / BasicScheme).string();
        settings.Overrides.clear();
      }
      FHooks.Sounds->LoadScheme();
    }
  } else if (sender == BackupBtn1) {
    uint16_t& flags = Options().LoadSave.Flags;
    flags = BackupBtn1->isChecked() ? uint16_t(flags | AutoBackups) : uint16_t(flags & ~AutoBackups);
  } else if (sender == BackupBtn2) {
    FHooks.ExecuteCommand(123);
  } else if (sender == InfoBtn) {
    if (FHooks.ShowHelp) FHooks.ShowHelp(PageInfo[FCurrent].Help);
  } else if (sender == BackBtn) {
    const auto it = std::find(FPages.begin(), FPages.end(), FCurrent);
    if (it != FPages.begin()) {
      // Effects are cleared before the page changes, so that a frame or sample of the old page
      // does not stay on the new one.
      ClearDemoEffects();
      GoTo(*(it - 1));
    }
    return;
  } else if (sender == NextBtn) {
    if (FCurrent == FPages.back()) {
      SetModalResult(QDialog::Accepted);
      return;
    }
    ClearDemoEffects();
    // The last page has returned above, so there is an entry after the current one.
    const int32_t next = *(std::find(FPages.begin(), FPages.end(), FCurrent) + 1);
    if (next == DocBarPage || next == SoundPage) OpenDemoDocuments(next);
    GoTo(next);
    return;
  } else if (sender == CancelBtn) {
    std::u16string text = u"Are you sure that you want to cancel the personalization of Tessarin?";
    if (FFirstRun) text += u" In this case, the default settings of Tessarin will be used.";
    if (FHooks.Ask(text, MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes) SetModalResult(ModalCancelResult);
    return;
  } else {
    return;
  }
  UpdatePage();
}

void TPersonalizeForm::reject() {
  // The window's close button and Escape ask as Cancel does.
  if (ModalResult() == ModalCancelResult) {
    // Reached once the question has been answered with Yes. Any other close request goes to the
    // question below, and a No leaves the dialog open.
    TFormEx::reject();
    return;
  }
  ControlChange(CancelBtn);
}

// Flipping the bit makes the frame appear on one call and vanish on the next. With the one-second
// rest in Tick this is a blink of a second on and a second off.
void TPersonalizeForm::Toggle(uint32_t flag) {
  PersonalizeDemoFlags() ^= flag;
  if (FHooks.RepaintDemo) FHooks.RepaintDemo(flag);
}

// The sample goes only into a document the wizard opened itself.
TDoc* TPersonalizeForm::SampleDocument() {
  // When the user activates some other document the result is null. Tick then pauses the typing
  // and keeps its place, to go on when the demo document is active again.
  TDoc* active = FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr;
  if (!active || std::find(FDemoDocs.begin(), FDemoDocs.end(), active) == FDemoDocs.end()) return nullptr;
  return active;
}

void TPersonalizeForm::UndoSample() {
  // The document is looked up among the demo documents before it is used. Undoing stops at the
  // index noted when the sample began, so earlier steps stay, or sooner if nothing is left to
  // undo.
  if (FSampleDoc && std::find(FDemoDocs.begin(), FDemoDocs.end(), FSampleDoc) != FDemoDocs.end()) {
    while (FSampleDoc->UndoIndex() > FSampleStart && FSampleDoc->CanUndo()) FSampleDoc->UndoList().Undo(*FSampleDoc, true);
  }
  FSampleDoc = nullptr;
  FSampleStart = -1;
  FTyped = 0;
}

void TPersonalizeForm::Tick() {
  const int64_t now = FHooks.Now ? FHooks.Now() : 0;
  const TViewOptions& view = Options().View;
  // Effects start at least a second apart. FLastEffect moves only when something was done, so a
  // page whose bar is hidden starts blinking on the first tick after the bar appears, if the
  // second has passed.
  const bool rested = now - FLastEffect >= 1000;
  bool effect = false;
  switch (FCurrent) {
    case 0:
    case 1:
    case 3:
      // Blinks only while Toolbars is 1; the autohide box stores 2 there, and then there is no
      // steady bar to frame.
      if (view.Toolbars == 1 && rested) {
        Toggle(DemoFlag::ToolBand);
        effect = true;
      }
      break;
    case 2:
      if (view.DocBar && rested) {
        Toggle(DemoFlag::DocumentBar);
        effect = true;
      }
      break;
    case 4:
      if (view.ControlBoard && rested) {
        Toggle(DemoFlag::ControlBoard);
        effect = true;
      }
      break;
    case 6:
      if (((FHooks.HorizontalRuler && FHooks.HorizontalRuler()) || (FHooks.VerticalRuler && FHooks.VerticalRuler())) &&
          rested) {
        Toggle(DemoFlag::Rulers);
        effect = true;
      }
      break;
    case SoundPage: {
      // The wait is drawn again on each tick, which makes the typing uneven. Without a random
      // source it is 400 milliseconds.
      const int32_t wait = 100 + (FHooks.Random ? FHooks.Random() : 300);
      if (now - FLastEffect < wait) break;
      TDoc* doc = SampleDocument();
      if (!doc || !FHooks.TypeCharacter) break;
      // Another demo document has become active: the text typed into the former one is taken back
      // before the sample starts afresh here.
      if (doc != FSampleDoc) {
        UndoSample();
        FSampleDoc = doc;
        FSampleStart = doc->UndoIndex();
      }
      // FTyped counts from 1. For a sample of five characters the sixth step undoes all five and
      // types the first again. UndoSample resets the document, start and count, so they have to be
      // set again after it.
      if (++FTyped > int32_t(PersonalizeSample.size())) {
        UndoSample();
        FSampleDoc = doc;
        FSampleStart = doc->UndoIndex();
        FTyped = 1;
      }
      FHooks.TypeCharacter(*doc, PersonalizeSample[size_t(FTyped - 1)]);
      // Tells ClearDemoEffects that there is text to undo; it draws no frame.
      PersonalizeDemoFlags() |= DemoFlag::SampleTyped;
      effect = true;
      break;
    }
    default: break;
  }
  if (effect) FLastEffect = now;
}

void TPersonalizeForm::ClearDemoEffects() {
  const uint32_t flags = PersonalizeDemoFlags();
  // The flags are zeroed before the repaint, so that whatever is drawn in response finds the
  // effects off. The saved copy says what to repaint and whether to undo the sample, and a second
  // call finds nothing to do.
  PersonalizeDemoFlags() = 0;
  if (FHooks.RepaintDemo && (flags & ~DemoFlag::SampleTyped)) FHooks.RepaintDemo(flags & ~DemoFlag::SampleTyped);
  if (flags & DemoFlag::SampleTyped) UndoSample();
}

bool RunQuickPersonalization(TPersonalizeHooks hooks, bool firstRun, QWidget* parent) {
  // The bars the wizard changes are not shown in full screen or in print preview.
  if (hooks.ExecuteCommand) {
    if (hooks.InFullScreen && hooks.InFullScreen()) hooks.ExecuteCommand(7000);
    if (TDoc* doc = hooks.ActiveDoc ? hooks.ActiveDoc() : nullptr; doc && doc->View().PrintPreview())
      hooks.ExecuteCommand(290);
  }
  TOptions& options = Options();
  // The copies must be taken before the temporary changes below. View, loading and saving,
  // colours, toolbar layouts and sounds go back only if the dialog is not accepted; the values
  // from autoSave to newDocViewMode go back either way.
  const TViewOptions view = options.View;
  const TLoadSaveOptions loadSave = options.LoadSave;
  const TColorOptions colors = options.Colors;
  const int32_t autoSave = options.LoadSave.AutoSave;
  const uint16_t spellFlags2 = options.Spellcheck.Flags2;
  const uint32_t editFlags = options.Edit.Flags;
  const int32_t newDocIndex = options.NewDoc.NewDoc_Index;
  const int8_t newDocViewMode = options.NewDoc.ViewMode;
  TToolbarSettings toolBand, classic;
  toolBand.Assign(hooks.ToolBand());
  classic.Assign(hooks.Classic());
  const TSoundSettings sounds = hooks.Sounds ? hooks.Sounds->Settings() : TSoundSettings();

  options.LoadSave.AutoSave = 0;
  if (hooks.HideToolWindows) hooks.HideToolWindows();
  if (hooks.MaximizeMainWindow) hooks.MaximizeMainWindow();
  // The toolbar pages need a bar to point at, and Tick blinks it only for the value 1. A cancelled
  // run gets the 0 back with the saved view.
  if (options.View.Toolbars == 0) options.View.Toolbars = 1;
  if (hooks.RequestRefresh) hooks.RequestRefresh();
  options.Spellcheck.Flags2 = uint16_t(options.Spellcheck.Flags2 & ~SpellAsYouType);
  options.Edit.Flags &= ~ZavuzAvevFlag;
  // Demo documents are created while this holds. The user's value returns after the dialog,
  // together with NewDoc_Index.
  options.NewDoc.ViewMode = 0;
  TDoc* active = hooks.ActiveDoc ? hooks.ActiveDoc() : nullptr;
  const uint8_t activeViewMode = active ? active->View().ViewMode() : 0;
  if (active && activeViewMode != 0 && hooks.CommandRuns && hooks.CommandRuns(8101)) hooks.ExecuteCommand(8101);

  bool finished = false;
  {
    // The inner block ends the form's life, and so closes the demo documents, before the
    // new-document options and the active document's view mode are restored below.
    TPersonalizeForm form(hooks, firstRun, parent);
    finished = form.exec() == QDialog::Accepted;
    form.ClearDemoEffects();
    if (!finished) {
      // The rulers are compared as they stand now, since the command flips them. This comes before
      // the saved view is assigned, so that the saved values have the last word.
      if (hooks.HorizontalRuler && hooks.HorizontalRuler() != view.Ruler) hooks.ExecuteCommand(6060);
      if (hooks.VerticalRuler && hooks.VerticalRuler() != view.VerRuler) hooks.ExecuteCommand(6065);
      options.View = view;
      options.LoadSave = loadSave;
      options.Colors = colors;
      hooks.ToolBand().Assign(toolBand);
      hooks.Classic().Assign(classic);
      if (hooks.ApplyOptions) hooks.ApplyOptions();
      if (hooks.ApplyToolbarChanges) hooks.ApplyToolbarChanges();
      if (hooks.Sounds) {
        hooks.Sounds->Settings() = sounds;
        hooks.Sounds->LoadScheme();
      }
    }
  }
  options.NewDoc.NewDoc_Index = newDocIndex;
  options.NewDoc.ViewMode = newDocViewMode;
  // The pointer is only compared, never followed. The view mode is restored if the document active
  // at the start is active again now that the demo documents are closed.
  if (active && hooks.ActiveDoc && hooks.ActiveDoc() == active && hooks.CommandRuns) {
    const int32_t command = activeViewMode == 1 ? 8100 : activeViewMode == 2 ? 8102 : 0;
    if (command && hooks.CommandRuns(command)) hooks.ExecuteCommand(command);
  }
  // Puts back one bit and keeps the rest as they are now: with 0x1003 before and 0x0007 now, the
  // result is 0x1007.
  options.Edit.Flags = (options.Edit.Flags & ~ZavuzAvevFlag) | (editFlags & ZavuzAvevFlag);
  options.Spellcheck.Flags2 = spellFlags2;
  if (hooks.RestoreMainWindow) hooks.RestoreMainWindow();
  options.LoadSave.AutoSave = autoSave;
  if (hooks.RequestRefresh) hooks.RequestRefresh();
  // A first run gets the closing hint whether or not it was finished; only the opening sentence
  // depends on that.
  if (firstRun && hooks.Inform) {
    const std::u16string rest =
        u"To open the \"Quick Personalization\" dialog again, please choose the \"Tools | Quick Personalization...\" "
        u"command of the main menu at the top of the Tessarin window.\r\rFor more personalization options, please use "
        u"the \"View\" and \"Tools\" commands of the main menu. You can also right-click various GUI elements for "
        u"additional settings.";
    hooks.Inform(finished ? u"Tessarin Word Processor is ready to be used.\r\r" + rest : rest);
  }
  return finished;
}

}  // namespace tessarin
