/*
 * Builds a floating tool window that steps through close repetitions and overlong sentences in the
 * active document and edits the word lists of the language in use. The check boxes and number
 * fields write to the shared options, and each search reads its settings from there or from the
 * field just stored. A hit becomes the document's selection, which in turn decides whether a pair
 * can be ignored and which language's lists are opened. Actions that change the flags or the
 * selection end in RefreshControls, which derives the state of the controls again from options,
 * document and selection. The document and the program's services are reached through hooks that
 * are tested before each call.
 */
#include "ui/dialogs/language/OverusedWordsForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "controls/TValidationEdit.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/CodePages.h"
#include "foundation/OverusedWords.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/UndefValue.h"
#include "foundation/Utf8.h"
#include "language/analysis/Repetitions.h"
#include "ui/dialogs/language/StrListEdit.h"

namespace tessarin {

namespace {

// A guarded pointer: Qt sets it to null when the window is destroyed, also when its parent deletes
// it, so a later call builds a new window instead of using a dangling one.
QPointer<TOverusedWordsForm> GOverusedForm;

QString OverusedQ(const char16_t* text) { return QString::fromUtf16(text); }

// Replaces the first %s only, and returns a pattern without one unchanged. With "Homophones: %s"
// and "French" the two characters at index 12 give way to the name, so the result is "Homophones:
// French".
std::u16string FilledCaption(std::u16string pattern, const std::u16string& value) {
  const size_t at = pattern.find(u"%s");
  if (at != std::u16string::npos) pattern.replace(at, 2, value);
  return pattern;
}

// A field for whole numbers: no digits after the separator and steps of one. The parent owns the
// edit, so callers need not delete it.
TUpDownEdit* OverusedNumberEdit(QWidget* parent, int32_t min, int32_t max, int32_t value) {
  auto* edit = new TUpDownEdit(parent);
  edit->SetMin(min);
  edit->SetMax(max);
  edit->SetNrOfDigitsAfterSeparator(0);
  edit->SetIncrement(1);
  edit->SetValue(value);
  edit->setMaximumWidth(60);
  return edit;
}

}  // namespace

// The order matters here: the pages and their widgets come first, then the connections, and
// RefreshControls last, because it dereferences widgets of all three pages.
TOverusedWordsForm::TOverusedWordsForm(TOverusedWordsHooks hooks, QWidget* parent)
    : TFloatingNonModalForm(parent), FHooks(std::move(hooks)) {
  setObjectName("OverusedWordsForm");
  setWindowTitle(OverusedQ(u"Overused Words"));
  setWindowFlag(Qt::Tool, true);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  SetHelpId(HelpContext);
  setModal(false);
  // A reference to the shared options, used here for the starting values of the two number fields.
  // The check boxes get their state from RefreshControls at the end.
  const TOverusedWordsOptions& options = Options().OverusedWords;

  PgCtrl = new QTabWidget(this);
  TooCloseTabSheet = new QWidget(PgCtrl);
  StatsTabSheet = new QWidget(PgCtrl);
  SentTabSheet = new QWidget(PgCtrl);
  PgCtrl->addTab(TooCloseTabSheet, OverusedQ(u" Repetitions "));
  PgCtrl->addTab(StatsTabSheet, OverusedQ(u" Frequencies "));
  PgCtrl->addTab(SentTabSheet, OverusedQ(u"Overlong Sentences"));
  // Must run before RefreshControls, which uses the frequency list, the aborted panel and the tool
  // buttons, none of which is created in this constructor itself.
  BuildFrequencyPage();

  InflectChkBx = new QCheckBox(OverusedQ(u"Report in&flected forms"), TooCloseTabSheet);
  InflectBtn = new QPushButton(OverusedQ(u"&Custom..."), TooCloseTabSheet);
  HomophoneChkBx = new QCheckBox(OverusedQ(u"Report &homophones"), TooCloseTabSheet);
  HomophoneBtn = new QPushButton(OverusedQ(u"C&ustom..."), TooCloseTabSheet);
  auto* distanceLabel = new QLabel(OverusedQ(u"Ign&ore repetitions\nseparated by at least"), TooCloseTabSheet);
  MinDistUpDnEdt = OverusedNumberEdit(TooCloseTabSheet, MinRepetitionDistance, MaxRepetitionDistance, options.MinDistance);
  distanceLabel->setBuddy(MinDistUpDnEdt);
  PrevBtn = new QPushButton(OverusedQ(u"&Previous"), TooCloseTabSheet);
  NextBtn = new QPushButton(OverusedQ(u"&Next"), TooCloseTabSheet);
  NextBtn->setDefault(true);
  IgnoreBtn = new QPushButton(OverusedQ(u"Always &Ignore"), TooCloseTabSheet);
  IgnoredBtn = new QPushButton(OverusedQ(u"Words to I&gnore..."), TooCloseTabSheet);
  auto* repetitions = new QGridLayout(TooCloseTabSheet);
  repetitions->addWidget(InflectChkBx, 0, 0, 1, 2);
  repetitions->addWidget(InflectBtn, 0, 2);
  repetitions->addWidget(HomophoneChkBx, 1, 0, 1, 2);
  repetitions->addWidget(HomophoneBtn, 1, 2);
  repetitions->addWidget(distanceLabel, 2, 0);
  auto* distance = new QHBoxLayout;
  distance->addWidget(MinDistUpDnEdt);
  distance->addSpacing(18);
  distance->addWidget(new QLabel(OverusedQ(u"words"), TooCloseTabSheet));
  distance->addStretch(1);
  repetitions->addLayout(distance, 2, 1, 1, 2);
  auto* searchRow = new QHBoxLayout;
  for (QPushButton* b : {PrevBtn, NextBtn, IgnoreBtn, IgnoredBtn}) searchRow->addWidget(b);
  repetitions->addLayout(searchRow, 3, 0, 1, 3);
  repetitions->setRowStretch(4, 1);

  auto* sizeLabel = new QLabel(OverusedQ(u"&Sentences of at least"), SentTabSheet);
  SentSizeEdt = OverusedNumberEdit(SentTabSheet, MinSentenceSize, MaxSentenceSize, options.SentSize);
  sizeLabel->setBuddy(SentSizeEdt);
  SentPrevBtn = new QPushButton(OverusedQ(u"&Previous"), SentTabSheet);
  SentNextBtn = new QPushButton(OverusedQ(u"&Next"), SentTabSheet);
  auto* sentences = new QGridLayout(SentTabSheet);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(sizeLabel);
  sizeRow->addWidget(SentSizeEdt);
  sizeRow->addSpacing(18);
  sizeRow->addWidget(new QLabel(OverusedQ(u"words are overlong"), SentTabSheet));
  sizeRow->addStretch(1);
  sentences->addLayout(sizeRow, 0, 0);
  auto* sentRow = new QHBoxLayout;
  sentRow->addWidget(SentPrevBtn);
  sentRow->addWidget(SentNextBtn);
  sentRow->addStretch(1);
  sentences->addLayout(sentRow, 1, 0);
  sentences->setRowStretch(2, 1);

  CloseBtn = new QPushButton(OverusedQ(u"Close"), this);
  auto* main = new QVBoxLayout(this);
  main->addWidget(PgCtrl, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(CloseBtn);
  main->addLayout(bottom);
  MinDistUpDnEdt->AttachUpDown();
  SentSizeEdt->AttachUpDown();

  InflectBtn->setProperty("tag", 1);
  HomophoneBtn->setProperty("tag", 2);
  // The check boxes are connected before their first state is set. That setChecked call emits
  // toggled, and FSettling keeps FlipFlag from treating it as a click.
  connect(InflectChkBx, &QCheckBox::toggled, this, [this](bool on) { FlipFlag(OverusedFlag::Inflected, on); });
  connect(HomophoneChkBx, &QCheckBox::toggled, this, [this](bool on) { FlipFlag(OverusedFlag::Homophones, on); });
  connect(PrevBtn, &QPushButton::clicked, this, [this] { SearchRepetition(false); });
  connect(NextBtn, &QPushButton::clicked, this, [this] { SearchRepetition(true); });
  connect(IgnoreBtn, &QPushButton::clicked, this, [this] { AlwaysIgnore(); });
  connect(IgnoredBtn, &QPushButton::clicked, this, [this] { EditList(TWordListKind::IgnoredPairs); });
  connect(InflectBtn, &QPushButton::clicked, this, [this] { EditList(TWordListKind::InflectedForms); });
  connect(HomophoneBtn, &QPushButton::clicked, this, [this] { EditList(TWordListKind::Homophones); });
  connect(SentPrevBtn, &QPushButton::clicked, this, [this] { SearchOverlongSentence(false); });
  connect(SentNextBtn, &QPushButton::clicked, this, [this] { SearchOverlongSentence(true); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { hide(); });
  // Connected after the tabs are added, since adding the first tab already emits currentChanged.
  // The default button follows the page, so that Enter runs the Next button the user can see; on
  // the Frequencies page neither Next button is the default. The list is brought up to date on
  // each page change.
  connect(PgCtrl, &QTabWidget::currentChanged, this, [this](int) {
    NextBtn->setDefault(PgCtrl->currentWidget() == TooCloseTabSheet);
    SentNextBtn->setDefault(PgCtrl->currentWidget() == SentTabSheet);
    BuildFrequencies(false);
  });
  RefreshControls();
}

// The position goes into the options while the window still has it, before the base class handles
// the event. With a ShowCount of zero nothing is stored, so a saved position isn't overwritten.
// ShowOverusedWords hands the stored values to the next window it creates.
void TOverusedWordsForm::hideEvent(QHideEvent* event) {
  if (ShowCount > 0) {
    Options().OverusedWords.x = x();
    Options().OverusedWords.y = y();
  }
  TFloatingNonModalForm::hideEvent(event);
}

// Only a change of activation matters here. On activation the frequency list is checked again,
// since the user may have edited the document meanwhile; on deactivation the status text is
// emptied, which also removes the word count left by a sentence search.
void TOverusedWordsForm::changeEvent(QEvent* event) {
  TFloatingNonModalForm::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    BuildFrequencies(false);
  } else if (FHooks.StatusMessage) {
    FHooks.StatusMessage(u"");
  }
}

void TOverusedWordsForm::FlipFlag(uint8_t bit, bool on) {
  // Changes that RefreshControls makes to the boxes end here. Without this test they would write
  // the flags and start another refresh from within the running one.
  if (FSettling) return;
  uint8_t& flags = Options().OverusedWords.Flags;
  // Sets or clears the one bit and leaves the others alone: flags 5 with bit 4 switched off become
  // 1. The cast is needed because ~ works on an int.
  flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
  RefreshControls();
}

// Exactly two selected ranges count as a pair. It isn't checked that they came from a search, so
// two ranges selected by hand qualify as well.
bool TOverusedWordsForm::PairSelected(TDoc& doc) const { return doc.Selection().Count() == 2; }

// With a pair selected, the language is read at the start of its first range, so that the word
// lists match the words found. Otherwise the current character format decides, and an undefined
// value there falls back to 1033.
int32_t TOverusedWordsForm::CurrentLanguage(TDoc& doc) const {
  if (PairSelected(doc)) {
    const TDocPos& at = doc.Selection().GetRange(0).Start;
    return GetLanguageAt(doc, at.Par, at.Offset);
  }
  const int32_t language = doc.CurCharFormat()[CharValue::Language];
  return language == UndefValue ? 1033 : language;
}

// Can be called at any time after construction, also without a document. FSettling is raised for
// the whole run, because setting the boxes emits the same signals as a user's click.
void TOverusedWordsForm::RefreshControls() {
  FSettling = true;
  const uint8_t flags = Options().OverusedWords.Flags;
  InflectChkBx->setChecked(flags & OverusedFlag::Inflected);
  HomophoneChkBx->setChecked(flags & OverusedFlag::Homophones);
  InflectBtn->setEnabled(InflectChkBx->isChecked());
  HomophoneBtn->setEnabled(HomophoneChkBx->isChecked());
  TDoc* doc = Doc();
  IgnoreBtn->setEnabled(doc && PairSelected(*doc));
  for (QPushButton* b : {PrevBtn, NextBtn, SentPrevBtn, SentNextBtn, IgnoredBtn}) b->setEnabled(doc != nullptr);
  // The two Custom buttons need both conditions: their check box is on, as set above, and a
  // document is there whose language picks the list.
  InflectBtn->setEnabled(InflectBtn->isEnabled() && doc);
  HomophoneBtn->setEnabled(HomophoneBtn->isEnabled() && doc);
  // One bit for each tool button, in button order. The first two share a bit because they are
  // opposites: with Alphabetical set, button 0 is checked and button 1 is not; with it clear, the
  // reverse.
  static constexpr uint8_t toolBits[] = {OverusedFlag::Alphabetical, OverusedFlag::Alphabetical, OverusedFlag::UnwantedFirst,
                                         OverusedFlag::GroupForms,   OverusedFlag::Numerals,     OverusedFlag::Phrases};
  for (size_t i = 0; i < FreqToolBtns.size(); ++i) {
    const bool on = (flags & toolBits[i]) != 0;
    FreqToolBtns[i]->setChecked(i == 1 ? !on : on);
    FreqToolBtns[i]->setEnabled(doc != nullptr);
  }
  AbortedPanel->setVisible(FAborted);
  WordLstBx->setVisible(!FAborted);
  // The selected line is looked up only when there are lines to show, so after an aborted count or
  // without a document the occurrence and the add and remove buttons are off.
  const bool lines = !FAborted && doc && !FLines.empty();
  for (QPushButton* b : {PrevOccurBtn, NextOccurBtn, SelAllBtn}) b->setEnabled(lines);
  UnwantedBtn->setEnabled(!FAborted && doc);
  const TFrequencyLine* line = lines ? SelectedLine() : nullptr;
  const bool unwanted = line && LineIsUnwanted(*line);
  // At most one of the two is enabled, depending on whether the selected line is already unwanted;
  // without a selected line both are off.
  AddToUnwantedBtn->setEnabled(line && !unwanted);
  RmvFromUnwantedBtn->setEnabled(line && unwanted);
  FSettling = false;
}

bool TOverusedWordsForm::SearchRepetition(bool forward) {
  TDoc* doc = Doc();
  if (!doc) return false;
  // Checked before anything is stored, so an invalid entry doesn't reach the options and the
  // previous distance stays.
  if (!MinDistUpDnEdt->IsValid()) {
    ShowFloating();
    MinDistUpDnEdt->ShowInvalidMessage();
    return false;
  }
  TOverusedWordsOptions& options = Options().OverusedWords;
  options.MinDistance = MinDistUpDnEdt->Value();
  // Done before the search, which works on the main text and then changes the selection.
  if (FHooks.LeaveHeaderFooter) FHooks.LeaveHeaderFooter(*doc);
  TRepetitionSearch search;
  search.MinDistance = options.MinDistance;
  search.Inflected = options.Flags & OverusedFlag::Inflected;
  search.Homophones = options.Flags & OverusedFlag::Homophones;
  TRepetition found;
  const bool ok = FindRepetition(*doc, forward, search, found);
  if (ok) {
    SelectRepetition(*doc, found);
    if (FHooks.ShowFound) FHooks.ShowFound(*doc);
  } else if (!(FHooks.Quiet && FHooks.Quiet()) && FHooks.Inform) {
    FHooks.Inform(u"No word repetitions.");
  }
  RefreshControls();
  return ok;
}

// Follows the same steps as SearchRepetition, but also brings its page to the front on invalid
// input, so that the message appears beside a visible field.
bool TOverusedWordsForm::SearchOverlongSentence(bool forward) {
  TDoc* doc = Doc();
  if (!doc) return false;
  if (!SentSizeEdt->IsValid()) {
    ShowFloating();
    PgCtrl->setCurrentWidget(SentTabSheet);
    SentSizeEdt->ShowInvalidMessage();
    return false;
  }
  Options().OverusedWords.SentSize = SentSizeEdt->Value();
  if (FHooks.LeaveHeaderFooter) FHooks.LeaveHeaderFooter(*doc);
  TDocRange found;
  int32_t words = 0;
  const bool ok = FindOverlongSentence(*doc, forward, SentSizeEdt->Value(), found, words);
  if (ok) {
    // Mind the argument order: the start is given as paragraph then offset, the end as offset then
    // paragraph. Swapped integers would compile and select the wrong text.
    SetSelection(*doc, found.Start.Par, found.Start.Offset, 0, found.Finish.Offset, found.Finish.Par);
    if (FHooks.ShowFound) FHooks.ShowFound(*doc);
    if (FHooks.StatusMessage) FHooks.StatusMessage(u"Words in sentence: " + Utf8ToWide(std::to_string(words)));
  } else if (!(FHooks.Quiet && FHooks.Quiet()) && FHooks.Inform) {
    FHooks.Inform(u"No overlong sentences.");
  }
  RefreshControls();
  return ok;
}

// Without a selected pair there is nothing to ignore. The selection also supplies the language
// here, so the pair goes to the data of the language its first word is written in.
void TOverusedWordsForm::AlwaysIgnore() {
  TDoc* doc = Doc();
  if (!doc || !PairSelected(*doc)) return;
  TOverusedWords_LangData& data = OptionsHolder().GetOverusedWordsData(CurrentLanguage(*doc));
  IgnoreSelectedPair(*doc, data);
  if (FHooks.ShowFound) FHooks.ShowFound(*doc);
  RefreshControls();
}

void TOverusedWordsForm::EditList(TWordListKind kind) {
  TDoc* doc = Doc();
  if (!doc) return;
  const int32_t language = CurrentLanguage(*doc);
  TOverusedWords_LangData& data = OptionsHolder().GetOverusedWordsData(language);
  // A reference into the language's data, so the assignment below changes the stored list itself.
  std::vector<std::string>& list = kind == TWordListKind::IgnoredPairs     ? data.IgnoredWords
                                   : kind == TWordListKind::InflectedForms ? data.CustomInflected
                                                                           : data.CustomHomophones;
  static const char16_t* const captions[] = {u"Words to ignore: %s", u"Inflected forms: %s", u"Homophones: %s"};
  static const char16_t* const labels[] = {u"Word to &ignore:", u"&Inflected forms:", u"&Homophones:"};
  static const char16_t* const notes[] = {
      u"Enter word pairs.\nSeparate words with a comma.\n\nExample: problem,problematic",
      u"Enter sets of two or more words.\nSeparate words with a comma.\n\nExamples:\nclose,closing\nbad,worse,worst",
      u"Enter sets of two or more words.\nSeparate words with a comma.\n\nExamples:\nI,eye\nallusion,elusion,illusion"};
  // The kind's number indexes the three text tables above, so their order must follow the values
  // of TWordListKind.
  const int32_t index = int32_t(kind);
  const std::u16string name = FHooks.LanguageName ? FHooks.LanguageName(language) : Utf8ToWide(std::to_string(language));
  // Adds the explanation directly under the edit field. The form may have several columns; indexOf
  // returns -1 for those that don't hold the edit themselves, and the search stops at the first
  // one that does.
  const auto explain = [&](TStrLstEditForm& form) {
    for (QVBoxLayout* column : form.findChildren<QVBoxLayout*>()) {
      const int at = column->indexOf(form.StrEdt);
      if (at < 0) continue;
      auto* note = new QLabel(OverusedQ(notes[index]), &form);
      note->setObjectName("ExplanationLbl");
      column->insertWidget(at + 1, note);
      break;
    }
  };
  const auto accept = [kind, language](const std::string& text) { return IsValidWordListEntry(text, kind); };
  // The dialog works on a copy, so cancelling leaves the stored list, its cache and its index as
  // they were.
  std::vector<std::string> edited = list;
  if (!ExecuteStrListEditDialog(edited, nullptr, FilledCaption(captions[index], name), explain, {}, accept, false, HelpContext,
                                language, labels[index], this))
    return;
  CleanWordList(edited);
  list = std::move(edited);
  if (kind == TWordListKind::IgnoredPairs) SortWordLines(list);
  // Cached results and the index belong to the old list, so both are renewed after the new one is
  // in place; otherwise searches could go on using words the user has removed.
  data.ResultCache.clear();
  data.RebuildIndex();
}

// The hooks and the parent are used only when the window is created; while it exists, a later call
// just refreshes and shows it. The saved position must be set before ShowFloating.
TOverusedWordsForm& ShowOverusedWords(TOverusedWordsHooks hooks, QWidget* parent) {
  if (!GOverusedForm) {
    GOverusedForm = new TOverusedWordsForm(std::move(hooks), parent);
    const TOverusedWordsOptions& options = Options().OverusedWords;
    GOverusedForm->SavedLeft = options.x;
    GOverusedForm->SavedTop = options.y;
  }
  GOverusedForm->RefreshControls();
  GOverusedForm->ShowFloating();
  return *GOverusedForm;
}

TOverusedWordsForm* OverusedWordsForm() { return GOverusedForm.data(); }

// Harmless without a window, since deleting null does nothing. Afterwards the guarded pointer is
// null and the window can be made again.
void FreeOverusedWordsForm() { delete GOverusedForm.data(); }

}  // namespace tessarin
