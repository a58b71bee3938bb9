/*
 * Lets the user edit one language's AutoCorrect settings, with smaller dialogs for spacing rules,
 * language flags and word lists. The main form writes changes straight into the caller's options
 * and flags, so ShowAutocorrectOptions takes copies first and puts them back on Cancel.
 * ControlChange stores the switches and UpdateControls then sets what is enabled; an edit of the
 * pairs also refills the list. FReady, FFilling and FFillingFromList keep the form's own writes
 * apart from the user's. The command class at the end finds the language to edit and hands it to a
 * hook.
 */
#include "ui/dialogs/language/AutoCorrectOptionsDialog.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "controls/MessageBoxes.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/Paths.h"
#include "foundation/Errors.h"
#include "foundation/CodePages.h"
#include "foundation/ConstantTables.h"
#include "foundation/StringUtils.h"
#include "foundation/TLangManager.h"
#include "foundation/TOptions.h"
#include "language/TSpellcheckManager.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/language/StrListEdit.h"
#include "controls/TCharMap.h"
#include "ui/dialogs/lists/BulletChoosers.h"

namespace tessarin {

namespace {

constexpr int32_t AutoCorrectOptionsHelpTopic = 20150;
constexpr int32_t SmartSpaceHelpTopic = 20175;
constexpr int32_t OrdinalsHelpTopic = 20200;
constexpr uint8_t KeepUnaddedMessage = 42;
// An entry of the replace list is the text, a tab, this marker and the replacement as WideToHex
// writes it. Adding, replacing and the comparison in UpdateControls must build it alike.
constexpr char ReplacementMarker[] = "^_#U";

QString Text8(const std::string& text, int32_t codePage) { return QString::fromStdU16String(AnsiToWide(text, codePage)); }

// Draws a replacement whose part after "^^" is raised, as typing the pair raises it: one point
// smaller, two pixels higher, right after the part before it.
class TRaisedTailDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Takes over only for texts with the marker: "mc^^2" draws "mc" in the item's font and "2"
  // raised behind it. The text is cut at the first "^^"; a later one would show as it stands.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString text = index.data(Qt::DisplayRole).toString();
    const qsizetype at = text.indexOf(QStringLiteral("^^"));
    if (at < 0) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // With its text emptied the item is drawn by the style, which gives the background, selection
    // and focus; the two parts are then painted over it.
    base.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &base, widget);
    const QString before = text.left(at);
    const QString tail = text.mid(at + 2);
    // The painter is shared with the other cells, so its pen and font must be put back.
    painter->save();
    painter->setPen(base.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(base.font);
    painter->drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter), before);
    QFont small = base.font;
    // A font sized in pixels reports a point size of -1; 9 stands in for it and gives 8. The size
    // never falls below 1.
    small.setPointSizeF(std::max(1.0, (small.pointSizeF() > 0 ? small.pointSizeF() : 9.0) - 1.0));
    painter->setFont(small);
    // The tail starts where the first part ends, measured in the full-size font that drew it.
    const int32_t left = QFontMetrics(base.font).horizontalAdvance(before);
    painter->drawText(area.adjusted(left, -2, 0, -2), int(Qt::AlignLeft | Qt::AlignVCenter), tail);
    painter->restore();
  }
};

// The pair whose replacement agrees with the text over the most UTF-16 units (the shorter of the
// two lengths), the first of equals; -1 for an empty list.
int32_t PairByReplacement(const TAutocorrectLangOptions& options, const std::u16string& with) {
  // For "abc", the replacement "ab" agrees over 2 units and "abcd" over 3, so "abcd" wins; "abd"
  // differs within the compared length and is passed over.
  int32_t best = -1;
  size_t bestLength = 0;
  for (int32_t i = 0; i < int32_t(options.ReplaceList.size()); ++i) {
    const std::u16string replacement = options.GetReplacePair(i).Replacement;
    const size_t length = std::min(replacement.size(), with.size());
    if (replacement.compare(0, length, with, 0, length) != 0) continue;
    // The test for no pair yet lets an empty replacement, which agrees over 0 units, be taken when
    // nothing better follows. The strict comparison keeps the first of equals.
    if (best < 0 || length > bestLength) {
      best = i;
      bestLength = length;
    }
  }
  return best;
}

// The first pair whose text begins with the given one, letter case counting; failing that, the
// first without regard to case; -1 when none does.
int32_t PairByText(const TAutocorrectLangOptions& options, const std::string& text) {
  // Each text begins with the empty one, so without this an empty box would answer the first pair.
  if (text.empty()) return -1;
  const int32_t codePage = options.CodePage() > 0 ? options.CodePage() : 1252;
  // Folding is done on Unicode text, since the bytes depend on the code page. For "Te" and the
  // pairs "teh", "Tel" the loop remembers "teh" but goes on and answers "Tel", the exact match.
  const QString folded = Text8(text, codePage).toCaseFolded();
  int32_t loose = -1;
  for (int32_t i = 0; i < int32_t(options.ReplaceList.size()); ++i) {
    const std::string pairText = options.GetReplacePair(i).Text;
    if (pairText.starts_with(text)) return i;
    if (loose < 0 && Text8(pairText, codePage).toCaseFolded().startsWith(folded)) loose = i;
  }
  return loose;
}

// With neither a language manager nor options, the language's number stands in for its name.
QString LanguageCaption(int32_t language) {
  const std::string name = LangManagerExists() || OptionsExist() ? GetLangManager().GetLanguageName(language)
                                                                 : std::to_string(language);
  return Ui(u"AutoCorrect Options: %1").arg(Text8(name, SystemAnsiCodePage()));
}

// The switches each check box stands for, in the order of the boxes.
struct TSwitchBox {
  // Pointers to members let one table serve loading, storing and connecting the boxes. The quotes
  // box is not in it, because its state is kept in AllowQuotes and not in the flags.
  QCheckBox* TAutoCorrectOptionsForm::*Box;
  uint16_t Bit;
};
constexpr TSwitchBox SwitchBoxes[] = {
    {&TAutoCorrectOptionsForm::AsYouTypeChkBx, AutoCorrectOption::AsYouType},
    {&TAutoCorrectOptionsForm::InitCapsChkBx, AutoCorrectOption::TwoInitialCaps},
    {&TAutoCorrectOptionsForm::CapSentChkBx, AutoCorrectOption::SentenceCaps},
    {&TAutoCorrectOptionsForm::CapsLockChkBx, AutoCorrectOption::CapsLock},
    {&TAutoCorrectOptionsForm::RmvSpacesChkBx, AutoCorrectOption::SmartSpaces},
    {&TAutoCorrectOptionsForm::RplcChkBx, AutoCorrectOption::ReplaceText},
    {&TAutoCorrectOptionsForm::OrdinalChkBx, AutoCorrectOption::Ordinals},
    {&TAutoCorrectOptionsForm::FractChkBx, AutoCorrectOption::Fractions},
    {&TAutoCorrectOptionsForm::FmtUrlChkBx, AutoCorrectOption::Hyperlinks},
    {&TAutoCorrectOptionsForm::NumberingChkBx, AutoCorrectOption::AutoLists},
    {&TAutoCorrectOptionsForm::SplchkChkBx, AutoCorrectOption::ChangeAllAdds},
    {&TAutoCorrectOptionsForm::HRChkBx, AutoCorrectOption::HyphenLines},
};
// The bits the dialog does not show keep their values.
constexpr uint16_t KeptSwitches = 0x0800 | 0x2000 | 0x4000 | 0x8000;

}  // namespace

// The form keeps references to the options and flags and the pointer to the extensions, so these
// must outlive it. A null extension list hides its button.
TAutoCorrectOptionsForm::TAutoCorrectOptionsForm(TAutocorrectLangOptions& options, uint16_t& flags,
                                                 std::vector<std::string>* fileExts, QWidget* parent)
    : TStdDlgForm(640, 560, parent), FOptions(options), FFlags(flags), FFileExts(fileExts) {
  setWindowTitle(LanguageCaption(options.LangId | 0x400));
  SetHelpId(AutoCorrectOptionsHelpTopic);
  AsYouTypeChkBx = new QCheckBox(Ui(u"Autocorrect as you &type"), this);
  InitCapsChkBx = new QCheckBox(Ui(u"Correct TWo INitial CApita&ls"), this);
  CapSentChkBx = new QCheckBox(Ui(u"Capitalize first letter of &sentences"), this);
  CapsLockChkBx = new QCheckBox(Ui(u"Correct accidental use of &cAPS LOCK key"), this);
  RmvSpacesChkBx = new QCheckBox(Ui(u"Smart space mana&gement"), this);
  RplcQuotesChkBx = new QCheckBox(Ui(u"Replace \"&quotes\" with"), this);
  // The quote pairs themselves name the styles.
  static const char16_t* const quoteNames[] = {u"\u201C \u201D", u"\u00AB \u00BB", u"\u201E \u201C", u"\u00BB \u00AB"};
  const QFont quoteFont(QStringLiteral("Times New Roman"));
  for (size_t i = 0; i < QuoteRadBtns.size(); ++i) {
    QuoteRadBtns[i] = new QRadioButton(Ui(quoteNames[i]), this);
    QuoteRadBtns[i]->setFont(quoteFont);
  }
  FmtUrlChkBx = new QCheckBox(Ui(u"Format Internet addresses with &hyperlinks"), this);
  OrdinalChkBx = new QCheckBox(Ui(u"Format ordinals (&1st, 2nd, etc) with superscript"), this);
  FractChkBx = new QCheckBox(Ui(u"Format fractions (1/2) with s&uperscript and subscript (\u00BD)"), this);
  NumberingChkBx = new QCheckBox(Ui(u"Replace manual &bulleting or numbering with automatic"), this);
  HRChkBx = new QCheckBox(Ui(u"Replace h&yphens with horizontal line"), this);
  RplcChkBx = new QCheckBox(Ui(u"R&eplace text"), this);
  SplchkChkBx =
      new QCheckBox(Ui(u"Spellchec&ker's \"Change All\" automatically adds associated words to this list"), this);
  RplcEdt = new QLineEdit(this);
  RplcEdt->setMaxLength(32);
  WithEdt = new QLineEdit(this);
  CharMapBtn = new QPushButton(QString(QChar(0x03A9)), this);
  CharMapBtn->setToolTip(Ui(u"Character map"));
  CharMapBtn->setFixedWidth(std::max(WithEdt->sizeHint().height() + 2, 20));
  RplcLstBx = new QTreeWidget(this);
  RplcLstBx->setColumnCount(2);
  RplcLstBx->setHeaderHidden(true);
  RplcLstBx->setRootIsDecorated(false);
  RplcLstBx->setUniformRowHeights(true);
  RplcLstBx->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  RplcLstBx->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  // The view does not take ownership of a delegate; the list as its parent deletes it.
  RplcLstBx->setItemDelegateForColumn(1, new TRaisedTailDelegate(RplcLstBx));
  // Keys typed in this box can then walk the list while the focus stays in the box.
  RplcEdt->installEventFilter(this);
  AddBtn = new QPushButton(Ui(u"&Add"), this);
  RplcBtn = new QPushButton(Ui(u"Re&place"), this);
  DelBtn = new QPushButton(Ui(u"&Delete"), this);
  RestoreBtn = new QPushButton(Ui(u"Restore De&fault..."), this);
  CapSentExceptBtn = new QPushButton(Ui(u"Except&ions..."), this);
  RulesBtn = new QPushButton(Ui(u"Rules..."), this);
  OrdinalBtn = new QPushButton(Ui(u"Ordi&nals..."), this);
  FileExtBtn = new QPushButton(Ui(u"Supp&orted File Extensions..."), this);
  OtherExBtn = new QPushButton(Ui(u"Other E&xceptions..."), this);
  LoadBtn = new QPushButton(Ui(u"Load Fro&m File..."), this);
  SaveBtn = new QPushButton(Ui(u"Sa&ve To File..."), this);
  MoreOptBtn = new QPushButton(Ui(u"More Options..."), this);
  OrdinalBtn->setVisible(options.OrdinalsEditable);
  FileExtBtn->setVisible(fileExts != nullptr);
  // The button shows only for an index within the table of language flags, as the dialog behind it
  // takes its captions from that row.
  MoreOptBtn->setVisible(options.LangFlagsIndex >= 0 &&
                         options.LangFlagsIndex < int32_t(LangSpecificAutoCorrectFlags.size()));

  // The boxes get their states before any signal is connected, so loading them writes nothing
  // back.
  for (const TSwitchBox& s : SwitchBoxes) (this->*s.Box)->setChecked((flags & s.Bit) != 0);
  RplcQuotesChkBx->setChecked(options.AllowQuotes);
  // The mask keeps a stored style within the four buttons: 6 would check the one at index 2.
  QuoteRadBtns[options.Quotes & 3]->setChecked(true);

  const auto withButton = [](QWidget* box, QPushButton* button) {
    auto* row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(button);
    return row;
  };
  auto* left = new QVBoxLayout;
  left->addWidget(AsYouTypeChkBx);
  left->addWidget(InitCapsChkBx);
  left->addLayout(withButton(CapSentChkBx, CapSentExceptBtn));
  left->addWidget(CapsLockChkBx);
  left->addLayout(withButton(RmvSpacesChkBx, RulesBtn));
  left->addWidget(RplcQuotesChkBx);
  auto* quotes = new QGridLayout;
  quotes->setContentsMargins(20, 0, 0, 0);
  for (size_t i = 0; i < QuoteRadBtns.size(); ++i) quotes->addWidget(QuoteRadBtns[i], int(i / 2), int(i % 2));
  left->addLayout(quotes);
  auto* right = new QVBoxLayout;
  right->addWidget(FmtUrlChkBx);
  right->addLayout(withButton(OrdinalChkBx, OrdinalBtn));
  right->addWidget(FractChkBx);
  right->addWidget(NumberingChkBx);
  right->addWidget(HRChkBx);
  auto* lists = new QHBoxLayout;
  lists->addStretch(1);
  lists->addWidget(FileExtBtn);
  lists->addWidget(OtherExBtn);
  right->addLayout(lists);
  right->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(right, 1);

  auto* replace = new QGridLayout;
  replace->addWidget(RplcChkBx, 0, 0, 1, 3);
  replace->addWidget(BuddyLabel(u"&Replace:", RplcEdt, this), 1, 0);
  replace->addWidget(BuddyLabel(u"&With:", WithEdt, this), 1, 1);
  replace->addWidget(RplcEdt, 2, 0);
  auto* withRow = new QHBoxLayout;
  withRow->setSpacing(3);
  withRow->addWidget(WithEdt, 1);
  withRow->addWidget(CharMapBtn);
  replace->addLayout(withRow, 2, 1);
  replace->addWidget(RplcLstBx, 3, 0, 4, 2);
  replace->addWidget(AddBtn, 2, 2);
  replace->addWidget(RplcBtn, 3, 2);
  replace->addWidget(DelBtn, 4, 2);
  replace->addWidget(LoadBtn, 5, 2);
  replace->addWidget(SaveBtn, 6, 2);
  replace->addWidget(RestoreBtn, 7, 2);
  replace->setRowStretch(8, 1);
  replace->addWidget(SplchkChkBx, 9, 0, 1, 3);

  auto* content = new QVBoxLayout;
  content->addLayout(top);
  content->addLayout(replace, 1);
  LayOutStdDialog(*this, content, {MoreOptBtn});

  for (const TSwitchBox& s : SwitchBoxes) connect(this->*s.Box, &QCheckBox::toggled, this, [this] { ControlChange(); });
  connect(RplcQuotesChkBx, &QCheckBox::toggled, this, [this] { ControlChange(); });
  for (QRadioButton* b : QuoteRadBtns) connect(b, &QRadioButton::toggled, this, [this] { ControlChange(); });
  connect(RplcEdt, &QLineEdit::textChanged, this, [this] { ControlChange(); });
  // The flag is up only during this call. It tells UpdateControls that the replacement was typed,
  // so that it may search the list by replacement instead of by text.
  connect(WithEdt, &QLineEdit::textChanged, this, [this] {
    FWithEdited = true;
    ControlChange();
    FWithEdited = false;
  });
  connect(RplcLstBx, &QTreeWidget::itemSelectionChanged, this, [this] { ListClick(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(RplcBtn, &QPushButton::clicked, this, [this] { ReplaceClick(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(RestoreBtn, &QPushButton::clicked, this, [this] { RestoreDefaults(true); });
  connect(CapSentExceptBtn, &QPushButton::clicked, this, [this] { CapSentExceptClick(); });
  connect(RulesBtn, &QPushButton::clicked, this, [this] { RulesClick(); });
  connect(CharMapBtn, &QPushButton::clicked, this, [this] { CharMapClick(); });
  connect(OrdinalBtn, &QPushButton::clicked, this, [this] { OrdinalClick(); });
  connect(FileExtBtn, &QPushButton::clicked, this, [this] { FileExtClick(); });
  connect(OtherExBtn, &QPushButton::clicked, this, [this] { OtherExClick(); });
  connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadClick(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(MoreOptBtn, &QPushButton::clicked, this, [this] { MoreOptClick(); });
  FillList(-1);
  // ControlChange returns at once until this is set. The controls are therefore brought up to date
  // by a direct call here.
  FReady = true;
  UpdateControls();
}

// Entries hold their text in the language's code page, so what is typed must be converted before
// it is looked up or stored; 1252 serves when the options name no code page.
std::string TAutoCorrectOptionsForm::ReplaceText() const {
  return WideToAnsi(RplcEdt->text().toStdU16String(), FOptions.CodePage() > 0 ? FOptions.CodePage() : 1252);
}

// Rebuilds the list so that row i shows entry i of ReplaceList; selecting, deleting and the key
// handling use the row as index, so the list must not be sorted on its own. A row out of range,
// such as -1, leaves nothing selected.
void TAutoCorrectOptionsForm::FillList(int32_t select) {
  // Mutes ListClick while rows go and come. Callers that want the boxes to follow the new
  // selection call ListClick themselves afterwards.
  FFilling = true;
  RplcLstBx->clear();
  const int32_t codePage = FOptions.CodePage() > 0 ? FOptions.CodePage() : 1252;
  QList<QTreeWidgetItem*> items;
  items.reserve(qsizetype(FOptions.ReplaceList.size()));
  for (int32_t i = 0; i < int32_t(FOptions.ReplaceList.size()); ++i) {
    const TReplaceText_Pair pair = FOptions.GetReplacePair(i);
    // Only this copy gets the mark. ListClick reads the pair afresh, so the edit box shows "^s^"
    // and storing it again loses nothing.
    std::u16string shown = pair.Replacement;
    // A no-break space shows as the formatting mark; the raised part keeps its marker.
    for (size_t at = shown.find(u"^s^"); at != std::u16string::npos; at = shown.find(u"^s^", at))
      shown.replace(at, 3, 1, u'\u00B0');
    items.push_back(new QTreeWidgetItem(QStringList{Text8(pair.Text, codePage), QString::fromStdU16String(shown)}));
  }
  RplcLstBx->addTopLevelItems(items);
  if (select >= 0 && select < RplcLstBx->topLevelItemCount()) {
    RplcLstBx->setCurrentItem(RplcLstBx->topLevelItem(select));
    RplcLstBx->scrollToItem(RplcLstBx->topLevelItem(select));
  } else {
    RplcLstBx->clearSelection();
  }
  FFilling = false;
}

// Writes every switch on any change instead of tracking which box changed. The text boxes come
// here too, for the sake of UpdateControls.
void TAutoCorrectOptionsForm::ControlChange() {
  if (!FReady) return;
  // Starts from the hidden bits and adds the checked ones. A bit that is neither kept nor in the
  // table would be cleared by the first change.
  uint16_t flags = uint16_t(FFlags & KeptSwitches);
  for (const TSwitchBox& s : SwitchBoxes)
    if ((this->*s.Box)->isChecked()) flags = uint16_t(flags | s.Bit);
  FFlags = flags;
  FOptions.AllowQuotes = RplcQuotesChkBx->isChecked();
  for (size_t i = 0; i < QuoteRadBtns.size(); ++i)
    if (QuoteRadBtns[i]->isChecked()) FOptions.Quotes = uint8_t(i);
  UpdateControls();
}

// Copies the selected pair into the boxes, or empties them when nothing is selected.
void TAutoCorrectOptionsForm::ListClick() {
  if (FFilling) return;
  const QList<QTreeWidgetItem*> selected = RplcLstBx->selectedItems();
  // Setting the texts fires textChanged; with FReady down ControlChange ignores the half-filled
  // state, and one update follows when both boxes are set.
  FReady = false;
  FFillingFromList = true;
  if (selected.isEmpty()) {
    RplcEdt->clear();
    WithEdt->clear();
  } else {
    const TReplaceText_Pair pair = FOptions.GetReplacePair(RplcLstBx->indexOfTopLevelItem(selected.front()));
    RplcEdt->setText(Text8(pair.Text, FOptions.CodePage() > 0 ? FOptions.CodePage() : 1252));
    WithEdt->setText(QString::fromStdU16String(pair.Replacement));
    RplcEdt->selectAll();
  }
  FReady = true;
  UpdateControls();
  // Lowered only after UpdateControls, which would otherwise scroll the clicked row to the top of
  // the list.
  FFillingFromList = false;
}

bool TAutoCorrectOptionsForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == RplcEdt && event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const QList<QTreeWidgetItem*> selected = RplcLstBx->selectedItems();
    // The current row is -1 when nothing is selected.
    const int32_t current = selected.isEmpty() ? -1 : RplcLstBx->indexOfTopLevelItem(selected.front());
    // A row below 0 means that the key does not move in the list; it then goes on to the edit box
    // as usual.
    const int32_t row = LinkedListRow(key, *RplcLstBx, current, RplcLstBx->topLevelItemCount());
    if (row >= 0) {
      // The pair of the typed text comes first; from there the keys walk the list.
      const bool byPair = key.key() != Qt::Key_Home && key.key() != Qt::Key_End;
      const std::string text = ReplaceText();
      const int32_t pair = text.empty() ? -1 : FOptions.FindReplaceEntry(text);
      // With row 3 selected and the text of pair 12 typed, Down goes to 12 and not to 4. That
      // selection makes 12 the current row, so the next Down takes the row worked out from it, 13.
      // Home and End skip this and go to their row directly.
      const int32_t target = byPair && pair >= 0 && pair != current ? pair : row;
      RplcLstBx->setCurrentItem(RplcLstBx->topLevelItem(target));
      RplcLstBx->scrollToItem(RplcLstBx->topLevelItem(target));
      // Swallows the key, so that the edit box does not act on it as well.
      return true;
    }
  }
  return TStdDlgForm::eventFilter(watched, event);
}

// Derives the state of the buttons from the boxes and options and scrolls the list to what is
// being typed. It stores nothing, so it may be called at any time once the controls exist.
void TAutoCorrectOptionsForm::UpdateControls() {
  const bool quotes = RplcQuotesChkBx->isChecked();
  for (QRadioButton* b : QuoteRadBtns) b->setEnabled(quotes);
  CapSentExceptBtn->setEnabled(CapSentChkBx->isChecked());
  RulesBtn->setEnabled(RmvSpacesChkBx->isChecked());
  // Without any ordinal endings there is nothing to raise, so the box is greyed until the list has
  // some.
  OrdinalChkBx->setEnabled(!FOptions.Ordinals.empty());
  const std::string text = ReplaceText();
  if (!FFillingFromList) {
    const std::u16string with = WithEdt->text().toStdU16String();
    // The search goes by replacement only while the replacement is being edited, is not empty and
    // the text box is; otherwise it goes by the text, which takes precedence.
    const int32_t shown = FWithEdited && text.empty() && !with.empty() ? PairByReplacement(FOptions, with)
                                                                       : PairByText(FOptions, text);
    if (shown >= 0 && shown < RplcLstBx->topLevelItemCount())
      RplcLstBx->scrollToItem(RplcLstBx->topLevelItem(shown), QAbstractItemView::PositionAtTop);
  }
  // Add and Replace exclude each other: Add needs a text without an entry, Replace one that has an
  // entry.
  const int32_t index = text.empty() ? -1 : FOptions.FindReplaceEntry(text);
  // DlgButtonClick reads this state on OK as the sign of a pair typed but not added.
  AddBtn->setEnabled(!text.empty() && index < 0);
  bool differs = false;
  if (index >= 0) {
    // Builds the entry just as ReplaceClick would write it, so Replace is offered only when it
    // would change something.
    const std::string entry = text + '\t' + ReplacementMarker + WideToHex(WithEdt->text().toStdU16String());
    differs = FOptions.ReplaceList[size_t(index)] != entry;
  }
  RplcBtn->setEnabled(index >= 0 && differs);
  DelBtn->setEnabled(!RplcLstBx->selectedItems().isEmpty());
}

void TAutoCorrectOptionsForm::AddClick() {
  const std::string text = ReplaceText();
  // Repeats the conditions of the Add button, so that a direct call cannot add an empty text or a
  // second entry for the same one.
  if (text.empty() || FOptions.FindReplaceEntry(text) >= 0) return;
  const std::string entry = text + '\t' + ReplacementMarker + WideToHex(WithEdt->text().toStdU16String());
  auto& list = FOptions.ReplaceList;
  // Finds the place that keeps the list in the order of CompareAutocorrectText. The binary search
  // relies on the list being in that order already.
  const auto at = std::lower_bound(list.begin(), list.end(), entry, [](const std::string& a, const std::string& b) {
    return CompareAutocorrectText(a, b, true) < 0;
  });
  // Taken before the insertion, which may move the vector's storage and make the iterator invalid.
  const int32_t index = int32_t(at - list.begin());
  list.insert(at, entry);
  // Each edit of the list in this form goes through the same steps: change the entries, rebuild
  // the index, set the changed mark, refill the rows.
  FOptions.RebuildReplaceIndex();
  FOptions.ReplaceListChanged = true;
  FillList(index);
  // The selection set by FillList was muted, so the boxes are filled from the new row here.
  ListClick();
}

void TAutoCorrectOptionsForm::ReplaceClick() {
  const std::string text = ReplaceText();
  const int32_t index = FOptions.FindReplaceEntry(text);
  if (index < 0) return;
  // The entry is overwritten in place and keeps its index, which is then selected again.
  FOptions.ReplaceList[size_t(index)] = text + '\t' + ReplacementMarker + WideToHex(WithEdt->text().toStdU16String());
  FOptions.RebuildReplaceIndex();
  FOptions.ReplaceListChanged = true;
  FillList(index);
  ListClick();
}

void TAutoCorrectOptionsForm::DeleteClick() {
  const QList<QTreeWidgetItem*> selected = RplcLstBx->selectedItems();
  if (selected.isEmpty()) return;
  const int32_t index = RplcLstBx->indexOfTopLevelItem(selected.front());
  FOptions.ReplaceList.erase(FOptions.ReplaceList.begin() + index);
  FOptions.RebuildReplaceIndex();
  FOptions.ReplaceListChanged = true;
  // The next pair moves up into the selection. After the last of 5, index 4, is deleted, 4 remain
  // and row 3 is selected; when none remain this is -1 and nothing is.
  FillList(std::min(index, int32_t(FOptions.ReplaceList.size()) - 1));
  ListClick();
}

// Passing false for ask restores the pairs without the question.
void TAutoCorrectOptionsForm::RestoreDefaults(bool ask) {
  if (ask && ShowMessageBox(u"Do you want to restore the default \"Replace With\" pairs?", MsgKind::Confirmation,
                            MsgSet::YesNo) != MsgResult::Yes)
    return;
  // A fresh options object for the language supplies the default pairs. Only these are taken from
  // it; the switches, exceptions and rules stay as edited.
  const TAutocorrectLangOptions defaults(FOptions.LangId, nullptr);
  FOptions.ReplaceList = defaults.ReplaceList;
  FOptions.RebuildReplaceIndex();
  FOptions.ReplaceListChanged = true;
  FillList(-1);
  ListClick();
}

// Edits the list in the options directly; AcceptCapitalException judges the entries.
void TAutoCorrectOptionsForm::CapSentExceptClick() {
  ExecuteStrListEditDialog(FOptions.CapSentEx, nullptr, u"AutoCorrect Exceptions", {}, {},
                           [](const std::string& entry) { return AcceptCapitalException(entry); }, true, 0,
                           FOptions.LangId | 0x400, u"Do&n't capitalize after:", this);
}

void TAutoCorrectOptionsForm::OtherExClick() {
  ExecuteStrListEditDialog(FOptions.OtherEx, nullptr, u"AutoCorrect Exceptions", {}, {}, {}, true, 0,
                           FOptions.LangId | 0x400, u"Do&n't correct:", this);
}

void TAutoCorrectOptionsForm::OrdinalClick() {
  if (!ExecuteStrListEditDialog(FOptions.Ordinals, nullptr, u"AutoCorrect Ordinals", {}, {}, {}, true,
                                OrdinalsHelpTopic, FOptions.LangId | 0x400, u"&Superscript ordinals terminated with:",
                                this))
    return;
  // After an edit the endings may be in any order, so the sorted mark is taken back.
  FOptions.OrdinalsSorted = false;
  // The list may have been emptied or filled, which decides whether the ordinals box is enabled.
  UpdateControls();
}

void TAutoCorrectOptionsForm::FileExtClick() {
  if (!FFileExts) return;
  ExecuteStrListEditDialog(*FFileExts, nullptr, u"Supported File Extensions", {}, {},
                           [](const std::string& entry) { return AcceptFileExtension(entry); }, true, 0, 0,
                           u"File e&xtensions:", this);
}

void TAutoCorrectOptionsForm::CharMapClick() {
  // The wide Unicode font offers far more than the plain one when it is installed.
  std::string font = QFontDatabase::hasFamily(QStringLiteral("Arial Unicode MS")) ? "Arial Unicode MS" : "Arial";
  const int32_t code = PickSymbol(font, 0, {}, 2, this);
  // Nothing below 32 is inserted, which rules out 0 and the control characters.
  if (code < 32) return;
  const char32_t character = char32_t(code);
  // Goes in at the cursor, replacing any selected text. The textChanged signal it fires updates
  // the buttons.
  WithEdt->insert(QString::fromUcs4(&character, 1));
  WithEdt->setFocus();
}

void TAutoCorrectOptionsForm::RulesClick() { EditSmartSpaceRules(FOptions, this); }

// EditLangSpecificFlags changes the flags only on OK, so there is nothing to undo here.
void TAutoCorrectOptionsForm::MoreOptClick() {
  EditLangSpecificFlags(u"AutoCorrect - Additional Options", FOptions.LangFlagsIndex, FOptions.LangFlags, this);
}

// Replaces all pairs with those of the file, without merging. The errors return before the list is
// touched, so a file that cannot be opened leaves the pairs as they were.
bool TAutoCorrectOptionsForm::LoadFromFile(const std::string& path, std::u16string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = u"Cannot open file \"" + QString::fromStdString(path).toStdU16String() + u"\".";
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    error = u"Cannot read file \"" + QString::fromStdString(path).toStdU16String() + u"\".";
    return false;
  }
  FOptions.ReplaceList = ReplaceEntriesFromFile(bytes.str(), FOptions.CodePage() > 0 ? FOptions.CodePage() : 1252);
  FOptions.RebuildReplaceIndex();
  FOptions.ReplaceListChanged = true;
  FillList(-1);
  ListClick();
  return true;
}

bool TAutoCorrectOptionsForm::SaveToFile(const std::string& path, std::u16string& error) const {
  const std::string text = ReplaceEntriesToFile(FOptions);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
  // Flushed before the test, so that a failure to write the buffered bytes is seen. A file that
  // could not be opened ends at the same test, since the writes on a failed stream do nothing.
  out.flush();
  if (!out) {
    error = u"Cannot write file \"" + QString::fromStdString(path).toStdU16String() + u"\".";
    return false;
  }
  return true;
}

void TAutoCorrectOptionsForm::LoadClick() {
  const QString path =
      QFileDialog::getOpenFileName(this, Ui(u"Load From File"), QString::fromStdString(GetInitialFolder().string()),
                                   Ui(u"Text files (*.txt);;All files (*)"));
  if (path.isEmpty()) return;
  std::u16string error;
  if (!LoadFromFile(path.toStdString(), error)) ShowError(error);
}

// The proposed name comes from the window title, which names the language.
std::string TAutoCorrectOptionsForm::SaveFileName() const { return SaveFileNameFor(windowTitle().toStdString()); }

void TAutoCorrectOptionsForm::SaveClick() {
  const std::string name = SaveFileName();
  QString path = QFileDialog::getSaveFileName(this, Ui(u"Save To File"),
                                              QString::fromStdString((GetInitialFolder() / name).string()),
                                              Ui(u"Text files (*.txt)"));
  if (path.isEmpty()) return;
  if (!path.contains(u'.')) path += QStringLiteral(".txt");
  std::u16string error;
  if (!SaveToFile(path.toStdString(), error)) ShowError(error);
}

// Reads the options into its own controls and leaves them alone until Store. The code page is kept
// so that Store converts the signs back with the one they were shown in.
TAutocorrectRulesForm::TAutocorrectRulesForm(const TAutocorrectLangOptions& options, QWidget* parent)
    : TStdDlgForm(380, 200, parent), FCodePage(options.CodePage() > 0 ? options.CodePage() : 1252) {
  setWindowTitle(Ui(u"Smart Space Management"));
  SetHelpId(SmartSpaceHelpTopic);
  QFont signs(QStringLiteral("Times New Roman"));
  signs.setPointSize(10);
  // One blank between the signs, so that each stands out.
  const auto spaced = [this](const std::array<uint8_t, 256>& table) {
    const QString signs = Text8(SpacedSigns(table), FCodePage);
    QString text;
    // The signs ",.;" show as ", . ;".
    for (const QChar sign : signs) text += text.isEmpty() ? QString(sign) : QStringLiteral(" ") + sign;
    return text;
  };
  // SepR feeds the box labelled BEFORE and SepL the one labelled AFTER; Store must keep the same
  // pairing.
  RightAdjEdt = new QLineEdit(spaced(options.SepR), this);
  LeftAdjEdt = new QLineEdit(spaced(options.SepL), this);
  RightAdjEdt->setFont(signs);
  LeftAdjEdt->setFont(signs);
  TwoSpacesChkBx = new QCheckBox(Ui(u"Allow double &space between sentences"), this);
  NonbrSpcsChkBx = new QCheckBox(Ui(u"Use &nonbreaking spaces when required"), this);
  TwoSpacesChkBx->setChecked(options.TwoSentSpcs);
  NonbrSpcsChkBx->setChecked(options.NonbrSpcs);
  RightMapBtn = new QPushButton(QString(QChar(0x03A9)), this);
  LeftMapBtn = new QPushButton(QString(QChar(0x03A9)), this);
  const auto editRow = [this](QLineEdit* edit, QPushButton* button) {
    button->setToolTip(Ui(u"Character map"));
    button->setFixedWidth(std::max(edit->sizeHint().height() + 2, 20));
    // Both map buttons share PickSign; the captured edit tells it which box takes the sign. The
    // edit is a child of the form, so the pointer stays valid as long as the button.
    connect(button, &QPushButton::clicked, this, [this, edit] { PickSign(*edit); });
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
  };
  auto* content = new QVBoxLayout;
  content->addWidget(BuddyLabel(u"Space &BEFORE the following punctuation signs:", RightAdjEdt, this));
  content->addLayout(editRow(RightAdjEdt, RightMapBtn));
  content->addWidget(BuddyLabel(u"Space &AFTER the following punctuation signs:", LeftAdjEdt, this));
  content->addLayout(editRow(LeftAdjEdt, LeftMapBtn));
  content->addWidget(TwoSpacesChkBx);
  content->addWidget(NonbrSpcsChkBx);
  content->addStretch(1);
  LayOutStdDialog(*this, content);
}

void TAutocorrectRulesForm::Store(TAutocorrectLangOptions& options) const {
  SetSpacedSigns(options.SepR, WideToAnsi(RightAdjEdt->text().toStdU16String(), FCodePage));
  SetSpacedSigns(options.SepL, WideToAnsi(LeftAdjEdt->text().toStdU16String(), FCodePage));
  options.TwoSentSpcs = TwoSpacesChkBx->isChecked();
  options.NonbrSpcs = NonbrSpcsChkBx->isChecked();
}

void TAutocorrectRulesForm::AddPickedSign(QLineEdit& edit, char16_t sign) {
  // Leaves out the blank, which only separates the signs, and the control characters.
  if (sign < 33) return;
  QString text = edit.text();
  // A sign already in the box is not added twice; it is only selected.
  int position = int(text.indexOf(QChar(sign)));
  if (position < 0) {
    if (!text.isEmpty() && !text.startsWith(u' ')) text += u' ';
    position = int(text.size());
    text += QChar(sign);
    edit.setText(text);
  }
  edit.setSelection(position, 1);
}

void TAutocorrectRulesForm::PickSign(QLineEdit& edit) {
  std::array<uint8_t, 256> none{};
  const std::u16string signs = AnsiToWide(SpacedSigns(none), 1252);
  std::string font = "Times New Roman";
  const int32_t code = PickSymbol(font, 0, std::vector<int32_t>(signs.begin(), signs.end()), 2, this);
  // The range test must come before the cast: 0x1002C cut to 16 bits would be 0x002C and pass for
  // a comma. The search then accepts only signs that were offered.
  if (code < 33 || code > 0xFFFF || signs.find(char16_t(code)) == std::u16string::npos) return;
  AddPickedSign(edit, char16_t(code));
  edit.setFocus();
}

bool EditSmartSpaceRules(TAutocorrectLangOptions& options, QWidget* parent) {
  TAutocorrectRulesForm form(options, parent);
  // On Cancel the form is dropped without Store, so the options need no copy to go back to.
  if (form.exec() != 1) return false;
  form.Store(options);
  return true;
}

// Item i of the list stands for bit i of the flags, in the order of the captions. A row outside
// the table gives an empty list, for which Flags returns its argument unchanged.
TLangSpecificFlagsForm::TLangSpecificFlagsForm(const std::u16string& caption, int32_t row, uint32_t flags,
                                               QWidget* parent)
    : TStdDlgForm(420, 160, parent) {
  setWindowTitle(QString::fromStdU16String(caption));
  FlagsLstBx = new QListWidget(this);
  FlagsLstBx->setFont(QFont(QStringLiteral("Arial")));
  if (row >= 0 && row < int32_t(LangSpecificAutoCorrectFlags.size())) {
    const TLangSpecificFlags& group = LangSpecificAutoCorrectFlags[size_t(row)];
    for (int32_t i = 0; i < group.Count; ++i) {
      auto* item = new QListWidgetItem(Text8(std::string(group.Captions[size_t(i)]), 1252), FlagsLstBx);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // Flags of 5 check the items 0 and 2.
      item->setCheckState((flags >> i) & 1 ? Qt::Checked : Qt::Unchecked);
    }
  }
  auto* content = new QVBoxLayout;
  content->addWidget(FlagsLstBx);
  LayOutStdDialog(*this, content);
}

// Starts from the given flags and changes only the bits that have an item. With two items and only
// the first checked, 6 becomes 5: bit 0 is set, bit 1 cleared and bit 2 kept.
uint32_t TLangSpecificFlagsForm::Flags(uint32_t flags) const {
  for (int32_t i = 0; i < FlagsLstBx->count(); ++i) {
    if (FlagsLstBx->item(i)->checkState() == Qt::Checked)
      flags |= 1u << i;
    else
      flags &= ~(1u << i);
  }
  return flags;
}

bool EditLangSpecificFlags(const std::u16string& caption, int32_t row, uint32_t& flags, QWidget* parent) {
  TLangSpecificFlagsForm form(caption, row, flags, parent);
  if (form.exec() != 1) return false;
  flags = form.Flags(flags);
  return true;
}

// The base class runs first, because it sets the modal result examined here. The question comes
// only on OK while Add is enabled, that is, with a new text still waiting in the box.
void TAutoCorrectOptionsForm::DlgButtonClick(QObject* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != 1 || !AddBtn->isEnabled()) return;
  const std::u16string text = u"Are you sure that you want close this dialog without adding \"" +
                              RplcEdt->text().toStdU16String() + u"\" to the list?";
  // Only a No takes the OK back; other answers let it stand.
  if (ShowOptionalMessage(text, MsgKind::Confirmation, KeepUnaddedMessage) == MsgResult::No) SetModalResult(0);
}

// Returns true on OK. On Cancel the options, the flags and the file extensions are all as before
// the call, although the form has been writing to them.
bool ShowAutocorrectOptions(TAutocorrectLangOptions& options, uint16_t& flags, const std::u16string& text,
                            QWidget* parent) {
  // The copies must be taken before the form exists, as it edits the originals from then on.
  const std::unique_ptr<TAutocorrectLangOptions> copy = TAutocorrectLangOptions::CreateCopy(options);
  const uint16_t savedFlags = flags;
  // The extensions belong to the program's options and not to the language, so they are saved and
  // restored apart from the rest.
  std::vector<std::string>* fileExts = OptionsExist() ? &Options().Autocorrect.FileExts : nullptr;
  const std::vector<std::string> savedExts = fileExts ? *fileExts : std::vector<std::string>{};
  TAutoCorrectOptionsForm form(options, flags, fileExts, parent);
  if (!text.empty()) {
    // The form is ready by now, so this runs through ControlChange and enables Add when the text
    // has no entry yet. A text beyond the box's 32 characters is cut.
    form.RplcEdt->setText(QString::fromStdU16String(text));
    form.WithEdt->setFocus();
  }
  if (form.exec() == 1) {
    // The spellcheckers take the exceptions as words: they read the edited lists again.
    if (SpellcheckManagerExists()) GetSpellcheckManager().ReloadAll();
    return true;
  }
  // Assigned back into the same object, since the caller holds a reference to it.
  options.Assign(*copy);
  flags = savedFlags;
  if (fileExts) *fileExts = savedExts;
  return false;
}

// Handles the options dialog and the document run itself and passes other commands on. Without a
// handler for those it throws TNotAvailable; without a document its own two throw TAbort.
void TAutoCorrectCommands::Execute(int32_t id) {
  if (id != AutoCorrectCmd::Options && id != AutoCorrectCmd::Run) {
    if (!FHooks.Others) throw TNotAvailable("command " + std::to_string(id));
    FHooks.Others->Execute(id);
    return;
  }
  TDoc* doc = FHooks.CommandDoc ? FHooks.CommandDoc() : nullptr;
  if (!doc) throw TAbort();
  if (id == AutoCorrectCmd::Run) {
    FHooks.DocumentRun(*doc);
    return;
  }
  // The language comes from the current typing format, failing that from the character format at
  // the caret. If that gives none or the text is marked as not proofed, the document's default
  // language is used, so the dialog opens for a language that has settings to edit.
  int32_t language = doc->CurCharFormat()[CharValue::Language];
  if (language == UndefValue || language <= 0) language = GetCharFormatAt(*doc, doc->Caret())[CharValue::Language];
  if (language <= 0 || language == NotProofedLanguage) language = doc->DefaultLanguage();
  FHooks.OptionsDialog(language);
}

// For its own two commands, answers whether the hook that Execute calls is set; the rest is asked
// of the next handler, and without one the answer is false.
bool TAutoCorrectCommands::Runs(int32_t id) {
  if (id == AutoCorrectCmd::Options) return static_cast<bool>(FHooks.OptionsDialog);
  if (id == AutoCorrectCmd::Run) return static_cast<bool>(FHooks.DocumentRun);
  return FHooks.Others && FHooks.Others->Runs(id);
}

}  // namespace tessarin
