/*
 * Puts widgets around a TFindReplaceFlow and keeps the two in step. A button click passes through
 * Run, which copies the boxes' texts into the flow, calls one of its searches on the active
 * document, then refills the history lists and the layout. Option, format and scope controls write
 * into the flow as they change, and UpdateLayout carries the flow's state back to the widgets,
 * with FUpdating set so that their signals are not taken for the user's. The flow reaches
 * messages, questions, scrolling and progress through the hooks built in the constructor. Hiding
 * the window ends the running series of searches, except when it merely steps aside.
 */
#include "ui/dialogs/find/FindReplaceForm.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/EscapeCancel.h"
#include "ui/commands/TCommandManager.h"
#include "controls/MessageBoxes.h"
#include "foundation/FormatDescription.h"
#include "foundation/TLangManager.h"
#include "ui/dialogs/format/FontFormatForm.h"
#include "ui/dialogs/format/FontFormatRules.h"
#include "ui/dialogs/format/ParFormatForm.h"
#include "ui/dialogs/language/LanguagePicker.h"
#include "ui/dialogs/styles/StyleNameForm.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "tools/search/SearchPattern.h"
#include "ui/commands/MenuBinding.h"
#include "ui/mainwindow/Progress.h"
#include "ui/statusbar/StatusBarInstall.h"

namespace tessarin {

namespace {

// The length is passed along, so the text may be empty or hold a zero character and still arrive
// whole.
QString Q(const std::u16string& text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }
std::u16string U(const QString& text) { return text.toStdU16String(); }

// The buttons below a Format box, with the command each runs for the find format and for the
// replace format.
struct TFormatButtonItem {
  // Replace must stay Find + 1: FormatHint and EditFormat subtract 1 from a replace command and
  // then switch on the find command alone, for example 9002 becomes 9001.
  int32_t Find;
  int32_t Replace;
  const char* Text;
};
// The order here is the order of the buttons in both rows. A new entry also needs a case in
// FormatHint and EditFormat, because their default branches treat whatever is left over as the
// language.
constexpr TFormatButtonItem FormatButtonItems[] = {
    {12001, 12002, "Font"}, {9001, 9002, "Paragraph"}, {9301, 9302, "Style"}, {12441, 12442, "Language"}};

// Searches the table instead of testing for an even number, so a command that is in no row counts
// as a find command.
bool IsReplaceFormatCommand(int32_t command) {
  for (const TFormatButtonItem& item : FormatButtonItems)
    if (item.Replace == command) return true;
  return false;
}

// The text must hold a %1, which the name replaces.
QString WithName(const char* text, const std::string& name) {
  return QString::fromUtf8(text).arg(QString::fromStdString(name));
}

// What a format button's hint says of the format it sets.
QString FormatHint(int32_t command, const TFindFormat& format) {
  const bool replace = IsReplaceFormatCommand(command);
  // A format with nothing set. Its half is passed for the part that DescribeFormat should leave
  // out: Par when the font is described, Char when the paragraph is.
  const TFindFormat none;
  switch (replace ? command - 1 : command) {
    case 12001: {
      TCharFormat values = format.Char;
      // The language has its own button and hint. Without this, a format with only a language set
      // would be described under Font as well.
      values[CharValue::Language] = UndefValue;
      const std::string text = DescribeFormat(values, none.Par, ", ", 0);
      if (text.empty())
        return replace ? QStringLiteral("No font format specified to format found text with")
                       : QStringLiteral("No font format specified to search for");
      return WithName(replace ? "Format found text with %1" : "Search for %1", text);
    }
    case 9001: {
      TParFormat values = format.Par;
      // The style is described by the Style button, so it is taken out of the copy here; the
      // format itself stays as it is.
      values[ParValue::Style] = UndefValue;
      for (int32_t v = 16; v <= 19 && v < ParValue::Count; ++v) values[v] = UndefValue;
      const std::string text = DescribeFormat(none.Char, values, ", ", 0);
      if (text.empty())
        return replace ? QStringLiteral("No paragraph format specified to format found text with")
                       : QStringLiteral("No paragraph format specified to search for");
      return WithName(replace ? "Format found text with %1" : "Search for %1", text);
    }
    case 9301:
      if (format.Style.empty())
        return replace ? QStringLiteral("No style specified to apply to found text")
                       : QStringLiteral("No style specified to search for");
      return WithName(replace ? "Apply \"%1\" style to found text" : "Search for \"%1\" style", format.Style);
    default: {
      const int32_t language = format.Char[CharValue::Language];
      if (language == UndefValue)
        return replace ? QStringLiteral("No language specified to mark found text with")
                       : QStringLiteral("No language specified to search for");
      // Without a language manager the hint falls back to the bare language number.
      const std::string name = LangManagerExists() ? GetLangManager().GetLanguageName(language) : std::to_string(language);
      return WithName(replace ? "Mark found text with the \"%1\" language"
                              : "Search for text marked with the \"%1\" language",
                      name);
    }
  }
}

// Edit option: the window opens with the selected text, or the word at the caret, to find.
constexpr uint32_t FindWordAtCaretOption = 0x08;
// A longer selection is a region to search in, not a text to find.
constexpr size_t MaxTakenText = 64;

}  // namespace

// The hooks capture this and read members such as FMore and FEscape when they are called, not when
// they are made, so the flow must not outlive the form or call a hook before construction is over.
TFindReplaceForm::TFindReplaceForm(std::function<TDoc*()> activeDoc, QWidget* parent)
    : TFloatingNonModalForm(parent),
      FActiveDoc(std::move(activeDoc)),
      FFlow(TFindReplaceHooks{
          [this](const std::u16string& text) {
            // A hook set from outside takes the place of the box, so a caller can run the searches
            // without a modal window. AskHook, EscapeHook and EditFormatHook work in the same way.
            if (TellHook) {
              TellHook(text);
            } else {
              ShowInformation(text);
            }
          },
          [this](const std::u16string& text, int32_t message) {
            if (AskHook) return AskHook(text);
            // Any result other than Yes counts as No. The message index is narrowed to a byte,
            // which the two questions in use, 19 and 37, fit.
            return ShowOptionalMessage(text, MsgKind::Confirmation, uint8_t(message)) == MsgResult::Yes;
          },
          [this] { return FMore; },
          [](TDoc& doc) {
            // A document without a window has nothing to scroll or repaint, though its selection
            // has changed all the same.
            if (!doc.Window()) return;
            doc.ScrollToCaret(1);
            doc.Repaint();
          },
          {[this](int32_t maximum, const std::string& text) {
             // Both objects live exactly as long as the pass: they are made before the progress
             // starts and released in reverse order after it ends. Each begin therefore needs its
             // end call, or the long operation stays marked.
             FEscape = std::make_unique<TEscapeCancel>();
             FLongOperation = std::make_unique<TLongOperationMark>();
             StatusProgress().BeginProgress(maximum, text);
           },
           [](int32_t position) { StatusProgress().SetProgress(position); },
           [this] { return (FEscape && FEscape->Pressed()) || (EscapeHook && EscapeHook()); },
           [this](bool complete) {
             StatusProgress().EndProgress(complete);
             FLongOperation.reset();
             FEscape.reset();
           }}}) {
  setWindowTitle(QStringLiteral("Find / Replace"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  SetHelpId(6000);
  setModal(false);

  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  // The tab indexes are the values of FActiveTab and of the argument to ShowFindReplaceWindow: 0
  // is Find, 1 is Replace.
  FTabs = new QTabBar(this);
  FTabs->addTab(QStringLiteral("Find"));
  FTabs->addTab(QStringLiteral("Replace"));
  FTabs->setFocusPolicy(Qt::TabFocus);
  top->addWidget(FTabs);
  top->addStretch();
  FScopeLabel = new QLabel(this);
  QFont bold = FScopeLabel->font();
  bold.setBold(true);
  FScopeLabel->setFont(bold);
  FScopeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  top->addWidget(FScopeLabel);
  FSearchLabel = new QLabel(QStringLiteral("Search:"), this);
  FSearchLabel->setFont(bold);
  FSelectionScope = new QRadioButton(QStringLiteral("se&lection"), this);
  FWholeScope = new QRadioButton(QStringLiteral("w&hole document"), this);
  for (QWidget* widget : std::initializer_list<QWidget*>{FSearchLabel, FSelectionScope, FWholeScope}) {
    widget->setFont(bold);
    widget->hide();
    top->addWidget(widget);
  }
  outer->addLayout(top);

  auto* body = new QHBoxLayout;
  auto* boxes = new QGridLayout;
  auto* findLabel = new QLabel(QStringLiteral("&Find what:"), this);
  FFindBox = new QComboBox(this);
  FFindBox->setEditable(true);
  // Enter must not add items by itself: the list shows the flow's history and is filled by
  // FillHistory alone.
  FFindBox->setInsertPolicy(QComboBox::NoInsert);
  FFindBox->setMinimumWidth(260);
  findLabel->setBuddy(FFindBox);
  FFindSpecials = new QToolButton(this);
  FFindSpecials->setText(QStringLiteral("^"));
  FFindSpecials->setToolTip(QStringLiteral("Add special symbol"));
  boxes->addWidget(findLabel, 0, 0, 1, 2);
  boxes->addWidget(FFindBox, 1, 0);
  boxes->addWidget(FFindSpecials, 1, 1);
  FFindFormatBox = new QCheckBox(QStringLiteral("For&mat"), this);
  boxes->addLayout(FormatRow(FFindFormatBox, false), 2, 0, 1, 2);
  FReplaceLabel = new QLabel(QStringLiteral("&Replace with:"), this);
  FReplaceBox = new QComboBox(this);
  FReplaceBox->setEditable(true);
  FReplaceBox->setInsertPolicy(QComboBox::NoInsert);
  FReplaceLabel->setBuddy(FReplaceBox);
  FReplaceSpecials = new QToolButton(this);
  FReplaceSpecials->setText(QStringLiteral("^"));
  FReplaceSpecials->setToolTip(QStringLiteral("Add special symbol"));
  boxes->addWidget(FReplaceLabel, 3, 0, 1, 2);
  boxes->addWidget(FReplaceBox, 4, 0);
  boxes->addWidget(FReplaceSpecials, 4, 1);
  FReplaceFormatBox = new QCheckBox(QStringLiteral("Forma&t"), this);
  boxes->addLayout(FormatRow(FReplaceFormatBox, true), 5, 0, 1, 2);

  FOptionsPanel = new QGroupBox(QStringLiteral("Options"), this);
  auto* options = new QGridLayout(FOptionsPanel);
  FWholeWords = new QCheckBox(QStringLiteral("&Whole words"), FOptionsPanel);
  FExactMatch = new QCheckBox(QStringLiteral("&Exact match"), FOptionsPanel);
  FWildcards = new QCheckBox(QStringLiteral("&Use wildcards"), FOptionsPanel);
  auto* directionLabel = new QLabel(QStringLiteral("Search &direction:"), FOptionsPanel);
  FDirection = new QComboBox(FOptionsPanel);
  // The order matters: UpdateLayout and OptionChanged both take index 0 as Backward.
  FDirection->addItems({QStringLiteral("Backward"), QStringLiteral("Forward")});
  directionLabel->setBuddy(FDirection);
  options->addWidget(FWholeWords, 0, 0);
  options->addWidget(FExactMatch, 1, 0);
  options->addWidget(FWildcards, 2, 0);
  options->addWidget(directionLabel, 0, 1);
  options->addWidget(FDirection, 1, 1);
  boxes->addWidget(FOptionsPanel, 6, 0, 1, 2);
  boxes->setRowStretch(7, 1);
  body->addLayout(boxes, 1);

  auto* buttons = new QVBoxLayout;
  FFindNextBtn = new QPushButton(QStringLiteral("Find &Next"), this);
  FFindNextBtn->setDefault(true);
  FFindAllBtn = new QPushButton(QStringLiteral("Find && &Select All"), this);
  FReplaceBtn = new QPushButton(QStringLiteral("Re&place"), this);
  FReplaceAllBtn = new QPushButton(QStringLiteral("Replace &All"), this);
  FMoreBtn = new QPushButton(QStringLiteral("More"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  for (QPushButton* b : {FFindNextBtn, FFindAllBtn, FReplaceBtn, FReplaceAllBtn, FMoreBtn, close}) buttons->addWidget(b);
  buttons->addStretch();
  body->addLayout(buttons);
  outer->addLayout(body);

  // This also runs when UpdateLayout sets the tab. FActiveTab already equals the index then, so
  // the nested UpdateLayout changes no tab and the calls end there.
  connect(FTabs, &QTabBar::currentChanged, this, [this](int index) {
    FActiveTab = index;
    UpdateLayout();
  });
  connect(FFindNextBtn, &QPushButton::clicked, this, &TFindReplaceForm::FindNextClick);
  connect(FFindAllBtn, &QPushButton::clicked, this, &TFindReplaceForm::FindAllClick);
  connect(FReplaceBtn, &QPushButton::clicked, this, &TFindReplaceForm::ReplaceClick);
  connect(FReplaceAllBtn, &QPushButton::clicked, this, &TFindReplaceForm::ReplaceAllClick);
  connect(FMoreBtn, &QPushButton::clicked, this, &TFindReplaceForm::MoreLessClick);
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
  for (QCheckBox* box : {FWholeWords, FExactMatch, FWildcards})
    connect(box, &QCheckBox::toggled, this, &TFindReplaceForm::OptionChanged);
  connect(FDirection, &QComboBox::currentIndexChanged, this, &TFindReplaceForm::OptionChanged);
  for (QRadioButton* button : {FSelectionScope, FWholeScope}) {
    // A switch makes both buttons report, one going off and one going on. The choice is read from
    // the selection button each time, so both calls store the same value.
    connect(button, &QRadioButton::toggled, this, [this] {
      if (FUpdating) return;
      FFlow.ScopeChoice = int8_t(FSelectionScope->isChecked() ? FindScope::Selection : FindScope::Whole);
    });
  }
  // A TAB cannot be typed into a one-line box as itself; it stands there as its special.
  for (QComboBox* box : {FFindBox, FReplaceBox}) {
    // textEdited reports the user's edits only, so the setText below does not call this again. A
    // pasted "a", TAB, "b" becomes "a^tb", with the caret moved to the end.
    connect(box->lineEdit(), &QLineEdit::textEdited, this, [box](const QString& text) {
      if (!text.contains(QLatin1Char('\t'))) return;
      QString replaced = text;
      replaced.replace(QLatin1Char('\t'), QStringLiteral("^t"));
      box->lineEdit()->setText(replaced);
    });
  }
  connect(FFindSpecials, &QToolButton::clicked, this, [this] { ShowSpecials(FFindSpecials, FFindBox, false); });
  connect(FReplaceSpecials, &QToolButton::clicked, this, [this] { ShowSpecials(FReplaceSpecials, FReplaceBox, true); });
  // This must come last, since it touches nearly every widget made above.
  UpdateLayout();
}

TFindReplaceForm::~TFindReplaceForm() = default;

// Builds one row for the find or the replace side. The buttons also go into FFormatButtons under
// their commands, which is how UpdateLayout and UpdateFormatHints reach both rows in one loop.
QHBoxLayout* TFindReplaceForm::FormatRow(QCheckBox* box, bool replace) {
  auto* row = new QHBoxLayout;
  row->addWidget(box);
  row->addStretch();
  for (const TFormatButtonItem& item : FormatButtonItems) {
    const int32_t command = replace ? item.Replace : item.Find;
    auto* button = new QToolButton(this);
    button->setText(QString::fromUtf8(item.Text));
    button->setAccessibleName(QString::fromUtf8(item.Text));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, command] { EditFormat(command); });
    FFormatButtons.emplace_back(command, button);
    row->addWidget(button);
  }
  connect(box, &QCheckBox::toggled, this, [this, replace](bool on) { FormatBoxToggled(replace, on); });
  return row;
}

// Returns null for a command that has no button.
QToolButton* TFindReplaceForm::FormatButton(int32_t command) const {
  for (const auto& [id, button] : FFormatButtons)
    if (id == command) return button;
  return nullptr;
}

// Runs for the user's click and also when MoreLessClick unchecks the boxes; the clearing below is
// what drops the formats there.
void TFindReplaceForm::FormatBoxToggled(bool replace, bool on) {
  // A format that is not asked for is not kept.
  if (!on) (replace ? FFlow.ReplaceFormat : FFlow.FindFormat).Clear();
  FFlow.FindFormatChecked = FFindFormatBox->isChecked();
  if (!FUpdating) UpdateLayout();
}

void TFindReplaceForm::EditFormat(int32_t command) {
  const bool replace = IsReplaceFormatCommand(command);
  TFindFormat& format = replace ? FFlow.ReplaceFormat : FFlow.FindFormat;
  TDoc* doc = FActiveDoc ? FActiveDoc() : nullptr;
  // The hook stands in for the dialogs only; the hints and the layout are still refreshed below.
  if (EditFormatHook) {
    EditFormatHook(command, format);
  } else {
    switch (replace ? command - 1 : command) {
      case 12001: {
        // The language has buttons of its own.
        TCharFormat values = format.Char;
        // Only the find side allows "any highlight", which can be searched for but names no
        // definite value to apply.
        const uint8_t flags = replace ? FontDlgFlag::Mixed : FontDlgFlag::Mixed | FontDlgFlag::AnyHighlight;
        if (ExecuteFontFormatDialog(values, flags, 9000, this)) {
          // The dialog worked on a copy, so cancelling leaves the format alone. On OK the old
          // language is put back, so that taking over the copy cannot change what the Language
          // button set.
          values[CharValue::Language] = format.Char[CharValue::Language];
          format.Char = values;
        }
        break;
      }
      case 9001:
        // Edits the format in place, unlike the font case. The page parameters come from the
        // caret's page, or are the defaults when no document is active.
        ExecuteParFormatDialog(format.Par, doc ? doc->GetCaretPageParams() : TPageParams{}, ParDlgFlag::Mixed, 10000,
                               this);
        break;
      case 9301:
        // The style is asked for in terms of a document, so without an active one the button does
        // nothing.
        if (doc) {
          std::string name = format.Style;
          if (AskStyleName(*doc, name, this)) format.Style = name;
        }
        break;
      default: {
        int32_t language = format.Char[CharValue::Language];
        if (ChooseLanguage(u"Language", language, 16000, this)) format.Char[CharValue::Language] = language;
        break;
      }
    }
  }
  UpdateLayout();
}

void TFindReplaceForm::UpdateFormatHints() {
  IMenuItemImages* images = MenuItemImages();
  for (const auto& [command, button] : FFormatButtons) {
    button->setToolTip(FormatHint(command, IsReplaceFormatCommand(command) ? FFlow.ReplaceFormat : FFlow.FindFormat));
    // The command's image once the program has its images; its name until then.
    if (images && button->toolButtonStyle() != Qt::ToolButtonIconOnly) {
      const QIcon icon = images->CommandImage(command);
      if (!icon.isNull()) {
        button->setIcon(icon);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
      }
    }
  }
}

// Brings every widget in line with the flow and with FMore and FActiveTab. Call it after any
// change to these. FUpdating keeps OptionChanged and the scope buttons from writing the values set
// here back into the flow as choices of the user.
void TFindReplaceForm::UpdateLayout() {
  FUpdating = true;
  FTabs->setCurrentIndex(FActiveTab);
  const bool replace = FActiveTab == 1;
  FFindFormatBox->setVisible(FMore);
  FReplaceFormatBox->setVisible(FMore && replace);
  for (const auto& [command, button] : FFormatButtons) {
    const bool ofReplace = IsReplaceFormatCommand(command);
    // Find buttons need their Format box checked and show on both tabs; replace buttons need
    // theirs checked and the Replace tab as well. With Less, none show.
    button->setVisible(FMore && (ofReplace ? replace && FReplaceFormatBox->isChecked() : FFindFormatBox->isChecked()));
  }
  UpdateFormatHints();
  FReplaceLabel->setVisible(replace);
  FReplaceBox->setVisible(replace);
  FReplaceSpecials->setVisible(replace);
  FReplaceBtn->setVisible(replace);
  FReplaceAllBtn->setVisible(replace);
  FOptionsPanel->setVisible(FMore);
  FMoreBtn->setText(FMore ? QStringLiteral("Less") : QStringLiteral("More"));
  const uint8_t options = FFlow.Options;
  const bool wildcards = (options & FindOption::Wildcards) != 0;
  // With wildcards on, the box shows unchecked and disabled although the bit may still be set in
  // Options. OptionChanged relies on the disabled state to tell this from a box the user cleared.
  FWholeWords->setChecked((options & FindOption::WholeWords) && !wildcards);
  FWholeWords->setEnabled(!wildcards);
  FExactMatch->setChecked(options & FindOption::ExactMatch);
  FWildcards->setChecked(wildcards);
  FDirection->setCurrentIndex((options & FindOption::Backward) ? 0 : 1);
  TDoc* doc = FActiveDoc ? FActiveDoc() : nullptr;
  FScopeLabel->setText(doc ? Q(FFlow.ScopeText(*doc)) : QString());
  const bool choice = doc && FFlow.OffersScopeChoice(*doc);
  for (QWidget* widget : std::initializer_list<QWidget*>{FSearchLabel, FSelectionScope, FWholeScope})
    widget->setVisible(choice);
  if (choice) {
    // The buttons show the scope the next search would take, so they start from the flow's own
    // judgement until the user picks one.
    const bool selection = FFlow.Scope(*doc) == FindScope::Selection;
    FSelectionScope->setChecked(selection);
    FWholeScope->setChecked(!selection);
  }
  FUpdating = false;
  // Comes after all visibility changes, so the window shrinks or grows to what is now shown.
  // MoreLessClick reads the resulting height.
  adjustSize();
}

void TFindReplaceForm::OptionChanged() {
  if (FUpdating) return;
  // Only the bits set again below are cleared; whole words and any other bits of the byte pass
  // through.
  uint8_t options = uint8_t(FFlow.Options & ~(FindOption::ExactMatch | FindOption::Backward | FindOption::Wildcards));
  if (FExactMatch->isChecked()) options |= FindOption::ExactMatch;
  if (FWildcards->isChecked()) options |= FindOption::Wildcards;
  if (FDirection->currentIndex() == 0) options |= FindOption::Backward;
  // The whole-words bit is kept while wildcards are on, so that it comes back with them off.
  if (FWholeWords->isEnabled()) {
    options = uint8_t(options & ~FindOption::WholeWords);
    if (FWholeWords->isChecked()) options |= FindOption::WholeWords;
  }
  FFlow.Options = options;
  UpdateLayout();
}

void TFindReplaceForm::ReadControls() {
  FFlow.FindText = U(FFindBox->currentText());
  FFlow.ReplaceText = U(FReplaceBox->currentText());
}

// Rebuilds the drop-down list without losing what is typed. Qt makes the first item added to an
// empty box current, so the index is reset to -1; that clears the edit line, which is why the text
// is put back last.
void TFindReplaceForm::FillHistory(QComboBox* box, const std::vector<std::u16string>& history) {
  const QString text = box->currentText();
  box->blockSignals(true);
  box->clear();
  for (const std::u16string& entry : history) box->addItem(Q(entry));
  box->setCurrentIndex(-1);
  box->setEditText(text);
  box->blockSignals(false);
}

// The common path of the four buttons. The texts are read before the flow runs, and the lists are
// filled after it because a search may add to the histories. Without an active document nothing is
// read or changed.
void TFindReplaceForm::Run(void (TFindReplaceFlow::*flow)(TDoc&)) {
  TDoc* doc = FActiveDoc ? FActiveDoc() : nullptr;
  if (!doc) return;
  ReadControls();
  (FFlow.*flow)(*doc);
  FillHistory(FFindBox, FFlow.FindHistory);
  FillHistory(FReplaceBox, FFlow.ReplaceHistory);
  UpdateLayout();
}

void TFindReplaceForm::FindNextClick() { Run(&TFindReplaceFlow::FindNext); }

void TFindReplaceForm::FindAllClick() {
  // The selection of every match is the result: the window steps aside for it, and stays aside;
  // stepping aside is no closing, so the series of searches goes on.
  StepAside();
  Run(&TFindReplaceFlow::FindAll);
}

// hide() delivers hideEvent before it returns, so the flag needs to be up only around this one
// call.
void TFindReplaceForm::StepAside() {
  FSteppingAside = true;
  hide();
  FSteppingAside = false;
}

void TFindReplaceForm::ReplaceClick() { Run(&TFindReplaceFlow::ReplaceNext); }
void TFindReplaceForm::ReplaceAllClick() {
  // The window steps aside while the document changes under it, and comes back afterwards;
  // stepping aside is no closing, so the series of searches goes on.
  const bool visible = isVisible();
  // Must be read before the window is hidden, as a hidden window is no longer the active one.
  const bool active = isActiveWindow();
  if (visible) StepAside();
  Run(&TFindReplaceFlow::ReplaceAll);
  // A Replace All repeated by command while the window was hidden leaves it hidden.
  if (!visible) return;
  ShowFloating();
  if (active) {
    raise();
    activateWindow();
  }
}

void TFindReplaceForm::MoreLessClick() {
  FMore = !FMore;
  // Less hides the formats, and drops them.
  if (!FMore) {
    // Unchecking a checked box signals FormatBoxToggled, which clears that side's format in the
    // flow.
    FFindFormatBox->setChecked(false);
    FReplaceFormatBox->setChecked(false);
  }
  UpdateLayout();
  // Growing keeps the window's bottom inside the main window.
  if (FMore && isVisible() && parentWidget()) {
    const QRect main = parentWidget()->frameGeometry();
    // With a main window whose bottom is at 999 and this window 400 high at 700, the top becomes
    // min(700, 599) = 599. A window taller than the main one is held at the main window's top
    // instead, so its title stays within reach.
    const int top = std::min(frameGeometry().top(), main.bottom() - frameGeometry().height());
    if (top != frameGeometry().top()) move(x(), std::max(main.top(), top));
  }
}

void TFindReplaceForm::ShowSpecials(QToolButton* button, QComboBox* box, bool replace) {
  QMenu menu(this);
  for (const TSpecialItem& item : SpecialItems()) {
    // Bit 1 of Allowed admits a special to the Find box and bit 2 to the Replace box; an item with
    // both appears in both menus.
    if ((item.Allowed & (replace ? 2 : 1)) == 0) continue;
    const QString special = QStringLiteral("^") + QChar(item.Letter);
    connect(menu.addAction(QString::fromUtf8(item.Caption)), &QAction::triggered, box,
            [box, special] { box->lineEdit()->insert(special); });
  }
  // exec returns only once the menu is closed, so the menu can be a local object.
  menu.exec(button->mapToGlobal(QPoint(button->width(), 0)));
}

// Offers a text to search for when the option is on. Every early return leaves the box with the
// text it had.
void TFindReplaceForm::TakeFindTextFromDocument() {
  if (!OptionsExist() || !(Options().Edit.Flags & FindWordAtCaretOption)) return;
  TDoc* doc = FActiveDoc ? FActiveDoc() : nullptr;
  if (!doc) return;
  TDocRange range{};
  if (HasSelection(*doc)) {
    range = doc->Selection().GetRange(0);
    // Several ranges, or one that crosses paragraphs, cannot stand as a one-line text.
    if (doc->Selection().Count() != 1 || range.Start.Par != range.Finish.Par) return;
  } else {
    const TSpellRange word = GetWordAt(*doc, doc->Caret());
    if (word.Length <= 0) return;
    // A word of length 5 at offset 10 gives a range from 10 to 15 in the same paragraph.
    range = {word.Pos, {word.Pos.Par, word.Pos.Offset + word.Length, 0, 0}};
  }
  const std::u16string text = GetRangeTextW(*doc, range, TextFlags::FindCodes);
  // The limit holds for a word at the caret too: 64 characters are taken, 65 are not.
  if (text.empty() || text.size() > MaxTakenText) return;
  FFindBox->setEditText(Q(text));
}

// The line as it stood at the last UpdateLayout; it is not worked out anew here.
QString TFindReplaceForm::ScopeLine() const { return FScopeLabel->text(); }

TFindReplaceState TFindReplaceForm::State() const {
  TFindReplaceState state;
  // Once shown, the window's own position counts; before that, the place loaded by SetState is
  // handed back unchanged. With neither, the state keeps its default place.
  if (ShowCount > 0) {
    state.x = x();
    state.y = y();
  } else if (SavedLeft != NoPlace) {
    state.x = SavedLeft;
    state.y = SavedTop;
  }
  state.Size = FMore ? 1 : 0;
  state.FindTextFlags = FFlow.Options;
  state.FindHistory = FFlow.FindHistory;
  state.ReplaceHistory = FFlow.ReplaceHistory;
  return state;
}

void TFindReplaceForm::SetState(const TFindReplaceState& state) {
  // INT32_MIN marks a missing coordinate, and if either one is missing the pair is dropped. State
  // tests SavedLeft alone, so SavedTop needs no marker of its own.
  SavedLeft = state.x == INT32_MIN || state.y == INT32_MIN ? NoPlace : state.x;
  SavedTop = state.y == INT32_MIN ? 0 : state.y;
  FMore = state.Size != 0;
  FFlow.Options = state.FindTextFlags;
  // From the oldest entry to the newest, as they were added; nothing is dropped while loading.
  const auto load = [&](std::vector<std::u16string>& history, const std::vector<std::u16string>& entries) {
    history.clear();
    // With a limit of 10 and 15 stored entries the length is 15, so loading keeps them all.
    // Entries {A, B, C}, newest first, are added as C, B, A, which leaves A on top again.
    const int32_t length = std::max(FFlow.HistoryLength, int32_t(entries.size()));
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
      TFindReplaceFlow::AddToHistory(history, *entry, true, length);
  };
  load(FFlow.FindHistory, state.FindHistory);
  load(FFlow.ReplaceHistory, state.ReplaceHistory);
  // FillHistory preserves the text in the box, so the boxes are emptied first or an earlier text
  // would survive the loading.
  FFindBox->setEditText(QString());
  FReplaceBox->setEditText(QString());
  FillHistory(FFindBox, FFlow.FindHistory);
  FillHistory(FReplaceBox, FFlow.ReplaceHistory);
  UpdateLayout();
}

// The lists are newest first, so shortening them drops the oldest entries. A count of zero or less
// empties both lists, while HistoryLength keeps the count as given.
void TFindReplaceForm::CutHistories(int32_t count) {
  FFlow.HistoryLength = count;
  const size_t keep = size_t(std::max(0, count));
  if (FFlow.FindHistory.size() > keep) FFlow.FindHistory.resize(keep);
  if (FFlow.ReplaceHistory.size() > keep) FFlow.ReplaceHistory.resize(keep);
  FillHistory(FFindBox, FFlow.FindHistory);
  FillHistory(FReplaceBox, FFlow.ReplaceHistory);
}

// The Close button only hides the window, so it ends the series of searches here too.
void TFindReplaceForm::hideEvent(QHideEvent* event) {
  // A new showing starts a new series of searches in every document.
  if (!FSteppingAside) FFlow.ClearFindPositions();
  TFloatingNonModalForm::hideEvent(event);
}

void TFindReplaceForm::ShowFindReplaceWindow(int32_t tab) {
  FActiveTab = tab;
  // Taken before the window is shown and focused. The text ends up selected in the Find box, so
  // typing replaces it at once.
  TakeFindTextFromDocument();
  UpdateLayout();
  ShowFloating();
  raise();
  activateWindow();
  FFindBox->setFocus();
  FFindBox->lineEdit()->selectAll();
}

// Runs a search from a command, with or without the window showing. Kind 2 repeats the last
// command, or finds if there was none; the other kinds share the values of FindCommand. While the
// matching done flag is not set, the window opens on the fitting tab instead: a repeated 3 without
// ReplaceDone opens Replace. The texts come from the boxes, which keep them while hidden.
void TFindReplaceForm::RunSearchCommand(int32_t kind) {
  if (kind == 2) kind = FFlow.LastCommand == FindCommand::None ? 0 : FFlow.LastCommand;
  switch (kind) {
    case 1:
      if (FFlow.ReplaceDone) {
        ReplaceClick();
      } else {
        ShowFindReplaceWindow(1);
      }
      break;
    case 3:
      if (FFlow.ReplaceDone) {
        ReplaceAllClick();
      } else {
        ShowFindReplaceWindow(1);
      }
      break;
    default:
      if (FFlow.SearchDone) {
        FindNextClick();
      } else {
        ShowFindReplaceWindow(0);
      }
      break;
  }
}

}  // namespace tessarin
