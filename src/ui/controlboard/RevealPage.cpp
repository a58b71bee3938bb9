/*
 * Shows a report on the formatting of the active document as hypertext and turns clicks on its
 * links into selections, dialogs and document operations. Refresh has FReport build the text and
 * hands it to the box; a clicked link comes back as an id, a second number and a key, which
 * RunLink dispatches. What must outlast a refresh (the running comparison, expanded keys, top
 * line) sits in a static map with one entry per document. Each action of the page must record the
 * document's serial and undo index before it requests a refresh, because Refresh ends the
 * comparison when they differ.
 */
#include "ui/controlboard/RevealPage.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>

#include <map>

#include "controls/THyperBox.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"

namespace tessarin {

namespace {

// The edit option that applies font formatting without a selection to the word at the caret.
constexpr uint32_t FormatWholeWordOption = 0x80;

constexpr uint16_t HoverPreviewsOption = 0x200;
constexpr int32_t StyleCommand = 9300;
constexpr uint8_t PasteAllFormattingKind = 14;

// Keyed by the document's serial number. References into a std::map stay valid when other entries
// are added, so callers may hold a state while another document gets its own.
std::map<int32_t, TRevealDocState>& RevealStates() {
  static std::map<int32_t, TRevealDocState> states;
  return states;
}

// The two numbers together stand for the document's edit state. Call this after a change the page
// made itself, never before it, or the next Refresh takes that change for a foreign one and drops
// the comparison. A negative KnownSerial means nothing has been recorded yet.
void RememberDocState(TDoc& doc, TRevealDocState& state) {
  state.KnownSerial = doc.GetLastOperationSerial();
  state.KnownUndoIndex = doc.UndoIndex();
}

// The selection becomes the ranges, the caret goes to their start and the window shows them.
void SelectRanges(TDoc& doc, const TCompoundFragment& ranges) {
  doc.Selection().Assign(ranges);
  doc.Selection().Normalize();
  UpdateCurrentFormat(doc);
  // Read after Normalize, so the caret goes to the first range of the selection as it is finally
  // stored, which need not be the first range of the argument.
  const TDocPos start = doc.Selection().GetRange(0).Start;
  doc.Caret() = start;
  doc.Anchor() = start;
  if (doc.Window()) {
    if (IsSelectionOffScreen(doc)) doc.ScrollToCaret(4);
    doc.Repaint();
  }
}

// A document without a window has no lines to locate the caret in: its caret is only set.
void PlaceCaret(TDoc& doc, const TDocPos& pos, int32_t flags) {
  if (doc.Window()) {
    doc.SetCaretAt(pos.Par, pos.Offset, flags, -1);
    return;
  }
  doc.Caret() = TDocPos{pos.Par, pos.Offset};
  doc.Anchor() = doc.Caret();
  // This is the one flag that counts without a window; without it the selection stays as it was.
  if (flags & CaretFlag::CollapseSelection) doc.Selection().Clear();
}

// Passes no flags, so it doesn't ask for the selection to be collapsed. The actions use it after
// formatting to bring the changed fragment into view.
void MoveCaretToRange(TDoc& doc, const TDocRange& range) {
  PlaceCaret(doc, range.Start, 0);
  if (doc.Window()) doc.ScrollToCaret(1);
}

// Always gives an index callers can use without a check: a paragraph outside the document, or a
// style number outside the style list, falls back to style 0. With 5 styles, both -1 and 5 give 0.
int32_t StyleAt(TDoc& doc, int32_t par) {
  if (par < 0 || par >= doc.ParCount()) return 0;
  const int32_t style = doc.Par(par).Format()[ParValue::Style];
  return style >= 0 && style < doc.Styles().Count() ? style : 0;
}

}  // namespace

// The lookup creates a default state on first use, so the result is always a valid reference.
TRevealDocState& RevealStateOf(const TDoc& doc) { return RevealStates()[doc.SerialNumber()]; }

// Uses find instead of RevealStateOf, so that ending a comparison doesn't create a state for a
// document the page never showed.
void EndFormatComparison(const TDoc& doc) {
  if (const auto found = RevealStates().find(doc.SerialNumber()); found != RevealStates().end()) found->second.Comparison = 0;
}

// Comparison is a small state machine: 0 is off, 1 waits for the first fragment, 2 has the first
// and waits for the second, 3 has both. Starting again in state 1 or 2 goes back to 1. Otherwise
// the selection decides: none, or three ranges and more, gives 1; one range is recorded as the
// first fragment and gives 2; two ranges fill both fragments and give 3 at once.
void StartFormatComparison(TDoc& doc) {
  TRevealDocState& state = RevealStateOf(doc);
  if (state.Comparison == 1 || state.Comparison == 2) {
    state.Comparison = 1;
  } else if (!HasSelection(doc) || doc.Selection().Count() >= 3) {
    state.Comparison = 1;
  } else if (doc.Selection().Count() == 2) {
    // SetRange gives the fragment a range 0 first, which the next line then overwrites with the
    // selected one.
    state.Fragment1->SetRange(0, 0, 0, 0);
    state.Fragment1->GetRange(0) = doc.Selection().GetRange(0);
    state.Fragment2->SetRange(0, 0, 0, 0);
    state.Fragment2->GetRange(0) = doc.Selection().GetRange(1);
    state.Comparison = 3;
  } else {
    state.Fragment1->Assign(doc.Selection());
    const TDocPos start = doc.Selection().GetRange(0).Start;
    // Collapses the selection once it has been copied, so the user can go on to make the second
    // one.
    PlaceCaret(doc, start, CaretFlag::CollapseSelection);
    state.Comparison = 2;
  }
  RememberDocState(doc, state);
}

TRevealPanel::TRevealPanel(QWidget* parent, TRevealHooks hooks) : QWidget(parent), FHooks(std::move(hooks)) {
  FCaption = new QLabel(QStringLiteral("Reveal formatting"), this);
  FSubject = new QComboBox(this);
  FComparing = new QLabel(QStringLiteral("Comparing formatting:"), this);
  QFont bold = FComparing->font();
  bold.setBold(true);
  FComparing->setFont(bold);
  FComparing->hide();
  FBox = new THyperBox(this);
  // The report's icons are dark drawings that would vanish on a dark scheme.
  FBox->InvertGlyphs = true;
  for (QWidget* child : {static_cast<QWidget*>(FCaption), static_cast<QWidget*>(FSubject),
                         static_cast<QWidget*>(FComparing), static_cast<QWidget*>(FBox)}) {
    // Starts from the child's own font and changes only the family, so the bold set above on the
    // comparison label survives.
    QFont font = child->font();
    font.setFamily(QStringLiteral("Arial"));
    child->setFont(font);
  }
  // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
  // Refresh can set the box without starting another refresh.
  connect(FSubject, &QComboBox::activated, this, [this](int index) { SubjectBoxClick(index); });
  FBox->OnLinkClick = [this](const THyperBoxHLink& link, QPoint, bool) { LinkClick(link); };
  FBox->OnLinkHint = [this](int32_t id, int32_t second) { return LinkHint(id, second); };
  // Ids 0 to 6 are the category switches, the same range that RunLink toggles; they keep the
  // arrow, and other links get the hand.
  FBox->OnCursor = [](int32_t id) { return id >= 0 && id <= 6 ? Qt::ArrowCursor : Qt::PointingHandCursor; };
  FBox->OnHotLinkChange = [this] { HoverPreview(); };
  FBox->PopupMenu = [this] { return FHooks.PopupMenu ? FHooks.PopupMenu("HYPERBOX") : nullptr; };
  FBox->OnPopupCommand = [this](int32_t command) { HyperBoxPopupCommand(command); };
}

// Expanding sets the seven category bits 0 to 6 (127); any other command of the popup clears them
// all.
void TRevealPanel::HyperBoxPopupCommand(int32_t command) {
  constexpr uint8_t AllCategories = 127;
  if (!OptionsExist()) return;
  Options().Internal.RevealCategories = command == HyperBoxExpandAll ? AllCategories : 0;
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

// The desktop's palette changed: the report's bands and background follow its new scheme.
void TRevealPanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void TRevealPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void TRevealPanel::Layout() {
  if (width() == 0) return;
  const int32_t a = ScaleUI(2);
  FCaption->move(a, 0);
  FSubject->setGeometry(a, GetStdControlHeight(), width() - 2 * a, FSubject->sizeHint().height());
  const int32_t top = a + FSubject->geometry().bottom();
  const int32_t lineHeight = std::max(1, FBox->LineHeight());
  // The box gets a height of whole text lines plus 8 pixels, so no line is cut in half. With
  // height 400, top 50, a 2 and a line height of 16, 340 / 16 gives 21 lines and a box 344 pixels
  // high. A very low panel still gets one line.
  const int32_t lines = std::max(1, (height() - top - a - 8) / lineHeight);
  FBox->setGeometry(a, top, width() - 2 * a, lines * lineHeight + 8);
  FBox->Layout().VisibleRows = lines;
  FComparing->move(a, std::max(0, (top - FComparing->sizeHint().height()) / 2));
  // The new width breaks the text differently, so it is formatted again, with the document's own
  // saved top line.
  if (FDoc) FBox->FormatText(0, &RevealStateOf(*FDoc).TopLine);
}

// FReady is false while Refresh fills the controls and stays false when there is no document, so
// the option changes only for a report that is really shown. Index 0 clears the flag, the other
// item sets it.
void TRevealPanel::SubjectBoxClick(int32_t index) {
  if (!FReady || !OptionsExist()) return;
  uint32_t& flags = Options().Internal.Flags;
  flags = index != 0 ? flags | RevealWholeDocumentFlag : flags & ~RevealWholeDocumentFlag;
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void TRevealPanel::Refresh(TDoc* doc) {
  // RunLink reads the same step as a preview being on show. The report is left alone meanwhile,
  // and FDoc too, because a click must still find the ranges that the hover highlighted.
  if (doc && doc->Highlighting().Step() >= 2) return;
  FReady = false;
  FDoc = doc;
  if (!doc) {
    FBox->SetData({});
    FBox->FormatText();
    FBox->update();
    return;
  }
  TRevealDocState& state = RevealStateOf(*doc);
  // A change made by anything but this page ends the comparison.
  if (state.KnownSerial >= 0 &&
      (state.KnownSerial != doc->GetLastOperationSerial() || state.KnownUndoIndex != doc->UndoIndex()))
    state.Comparison = 0;
  // Recorded on every refresh, so a foreign change ends the comparison once and the next refresh
  // compares with the present state.
  RememberDocState(*doc, state);
  TRevealSettings settings;
  if (OptionsExist()) {
    settings.WholeDocument = (Options().Internal.Flags & RevealWholeDocumentFlag) != 0;
    settings.DirectOnly = (Options().Internal.Flags & RevealDirectOnlyFlag) != 0;
    settings.Categories = Options().Internal.RevealCategories;
  }
  // The mask drops the alpha byte of Qt's colour value and leaves plain red, green and blue.
  settings.BackColor = int32_t(palette().color(QPalette::Window).rgb() & 0xFFFFFF);
  settings.HighContrast = CurrentDesktopScheme().HighContrast;
  const int32_t subject = GetRevealSubject(*doc, settings.WholeDocument);
  QString first = HasSelection(*doc) ? QStringLiteral("of current selection") : QStringLiteral("at current cursor position");
  QString second = QStringLiteral("of whole document");
  if (doc->EditedHeaderFooter()) {
    // While a header or footer is being edited, the second choice covers that part instead of the
    // document. Asking for the subject as if the whole were wanted tells which of the two it is,
    // whatever the user's present choice.
    const int32_t headerSubject = GetRevealSubject(*doc, true);
    second = headerSubject == RevealSubject::ActiveFooter ? QStringLiteral("of active footer") : QStringLiteral("of active header");
  }
  const QString items[2] = {first, second};
  for (int32_t i = 0; i < 2; ++i) {
    // Adds the items on the first run and later touches only texts that changed, for instance when
    // a selection appears or goes away.
    if (FSubject->count() <= i) FSubject->addItem(items[i]);
    else if (FSubject->itemText(i) != items[i]) FSubject->setItemText(i, items[i]);
  }
  if (FSubject->currentIndex() != (settings.WholeDocument ? 1 : 0)) FSubject->setCurrentIndex(settings.WholeDocument ? 1 : 0);
  FCaption->setVisible(state.Comparison == 0);
  FSubject->setVisible(state.Comparison == 0);
  FComparing->setVisible(state.Comparison != 0);
  std::string text = FReport.Build(*doc, subject, settings, state);
  // An unchanged report leaves the box as it is, which spares the formatting and drawing when a
  // refresh brings nothing new.
  if (FBox->Layout().Data != text) {
    FBox->SetData(std::move(text));
    FBox->FormatText(0, &state.TopLine);
    FBox->update();
  }
  FReady = true;
}

QString TRevealPanel::LinkHint(int32_t id, int32_t second) const {
  using namespace RevealLink;
  // The second number is an index into the report's ranges only for links about fragments; for a
  // style link such as UnusedStyle it is a style index. The ranges looked up here therefore mean
  // something only in the cases that use them.
  const TCompoundFragment* ranges = FReport.Ranges(second);
  const bool one = ranges && ranges->Count() == 1;
  const auto styleName = [&]() -> QString {
    if (!FDoc || !ranges) return {};
    // The paragraph where the first range starts stands for the whole group, as it does when
    // RunLink includes formatting in a style.
    const int32_t style = StyleAt(*FDoc, ranges->GetRange(0).Start.Par);
    return QString::fromLatin1(FDoc->Styles().Style(style).Name.c_str());
  };
  switch (id) {
    case CaretStyle:
    case FontGroupStyle:
    case ParGroupStyle:
    case UnusedStyle: return QStringLiteral("Click to edit the style's default formatting");
    case DeleteStyle: return QStringLiteral("Click to delete the style");
    case ChooseStyle:
    case ChooseStyleOfRange: return QStringLiteral("Click to choose a different style");
    case Select: return one ? QStringLiteral("Click to select fragment in the document") : QStringLiteral("Click to select fragments in the document");
    case FontSummary: return QStringLiteral("Click to change the font format");
    case FontLine: return one ? QStringLiteral("Click to change the font format of the fragment") : QStringLiteral("Click to change the font format of the fragments");
    case FontGroup: return QStringLiteral("Click to change the font format of the \"%1\" paragraphs").arg(styleName());
    case RemoveFont:
    case RemovePar:
    case RemoveFontOfRange:
    case RemoveParOfRange: return QStringLiteral("Click to remove direct formatting");
    case IncludeFont:
    case IncludePar: return QStringLiteral("Click to include this direct formatting into the default formatting of the \"%1\" style").arg(styleName());
    case ParSummary: return QStringLiteral("Click to change the paragraph format");
    case ParLine: return one ? QStringLiteral("Click to change the paragraph format of the fragment") : QStringLiteral("Click to change the paragraph format of the fragments");
    case ParGroup: return QStringLiteral("Click to change the paragraph format of the \"%1\" paragraphs").arg(styleName());
    case Expand: return QStringLiteral("Click to expand fragments");
    case Collapse: return QStringLiteral("Click to collapse fragments");
    case SelectRange: return QStringLiteral("Click to select fragment in the document");
    case FontOfRange: return QStringLiteral("Click to change the font format of the fragment");
    case ParOfRange: return QStringLiteral("Click to change the paragraph format of the fragment");
    case SelectGroup: return QStringLiteral("Click to select the \"%1\" paragraphs").arg(styleName());
    case LanguageSummary: return QStringLiteral("Click to change language");
    case LanguageLine: return one ? QStringLiteral("Click to change language of the fragment") : QStringLiteral("Click to change language of the fragments");
    case LanguageOfRange: return QStringLiteral("Click to change language of the fragment");
    default: break;
  }
  // Objects and fields share a case by number range: 18 ids from Objects and 256 from Fields.
  // HoverPreview and RunLink test the same bounds, so the three must change together.
  if ((id >= Objects && id <= Objects + 17) || (id >= Fields && id < Fields + 256)) {
    if (!FDoc) return {};
    TFragmentPtr objects = NewCompoundFragment();
    FReport.ObjectRanges(*FDoc, id, *objects);
    return objects->Count() == 1 ? QStringLiteral("Click to select object in the document") : QStringLiteral("Click to select objects in the document");
  }
  return {};
}

// Runs whenever the link under the mouse changes. Every path that finds nothing to preview ends
// the temporary highlight, so none stays behind when the mouse leaves a link, the option is off or
// the program is not active.
void TRevealPanel::HoverPreview() {
  if (!FDoc) return;
  const THyperBoxHLink* link = FBox->HotLink();
  const bool previews = OptionsExist() && (Options().View.Flags & HoverPreviewsOption) != 0;
  if (!previews || !link || QGuiApplication::applicationState() != Qt::ApplicationActive) {
    FDoc->Highlighting().EndTemporaryHighlight();
    return;
  }
  const int32_t id = link->Id;
  TFragmentPtr ranges = NewCompoundFragment();
  if (id == RevealLink::Select || id == RevealLink::SelectGroup || id == RevealLink::SelectRange) {
    const TCompoundFragment* known = FReport.Ranges(link->Id2);
    if (!known) return FDoc->Highlighting().EndTemporaryHighlight();
    ranges->Assign(*known);
  } else if ((id >= RevealLink::Objects && id <= RevealLink::Objects + 17) ||
             (id >= RevealLink::Fields && id < RevealLink::Fields + 256)) {
    FReport.ObjectRanges(*FDoc, id, *ranges);
  } else {
    FDoc->Highlighting().EndTemporaryHighlight();
    return;
  }
  FDoc->Highlighting().BeginTemporaryHighlight(ranges.get(), NullRange,
                                               id >= RevealLink::Objects && id <= RevealLink::Objects + 12);
}

void TRevealPanel::LinkClick(const THyperBoxHLink& link) {
  RunLink(link.Id, link.Id2, link.Hint);
}

// Works in stages. Category, option, expand and comparison links only need a new report or have
// their own handler, and finish early. The rest first settle the hover preview, then act on the
// fragments with whole-word formatting switched off, and end with a refresh and the focus back in
// the document.
void TRevealPanel::RunLink(int32_t id, int32_t second, const std::string& key) {
  using namespace RevealLink;
  if (!FDoc || !OptionsExist()) return;
  TDoc& doc = *FDoc;
  TInternalOptions& internal = Options().Internal;
  TRevealDocState& state = RevealStateOf(doc);
  // Actions here keep the comparison: the update after their changes leaves it, and the page
  // records the document's state after them.
  const TPushedState keepComparison(doc.State(), EditState::KeepRevealedStep, true);
  // The state is recorded before the refresh is requested, so that a Refresh running at once
  // already finds matching numbers and keeps the comparison.
  const auto finish = [&] {
    RememberDocState(doc, state);
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  };
  if (id >= 0 && id <= 6) {
    // The exclusive or flips one category: id 2 has the bit 4, so 127 becomes 123, and a second
    // click makes it 127 again.
    internal.RevealCategories = uint8_t(internal.RevealCategories ^ (1u << id));
    return finish();
  }
  if (id == DirectOnlyOption) {
    internal.Flags ^= RevealDirectOnlyFlag;
    ForgetSimilarFormatting();
    return finish();
  }
  if (id == Expand || id == Collapse) {
    auto& keys = state.ExpandedKeys;
    // The link's key names the group to open or close. Looking it up first keeps each key in the
    // list at most once and makes a repeated click harmless.
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (id == Expand && found == keys.end()) keys.push_back(key);
    if (id == Collapse && found != keys.end()) keys.erase(found);
    return finish();
  }
  if (id >= ComparisonOk && id <= ComparisonApply) {
    ComparisonLink(doc, id, second);
    return finish();
  }
  // These ranges belong to the report, so they are used only before finish asks for a refresh,
  // which may rebuild it. They are null when the number names no ranges, and the actions that need
  // them check for that.
  const TCompoundFragment* ranges = FReport.Ranges(second);
  // The click takes what the hover showed: the view stays where the preview brought it.
  const bool previewed = doc.Highlighting().Step() >= 2;
  if (previewed) doc.Highlighting().AcceptTemporaryHighlight(false);
  else doc.Highlighting().EndTemporaryHighlight();
  // The actions format exactly their fragments, never the whole word at a caret.
  struct TWholeWordOff {
    // The initializer runs before the constructor's body clears the bit, so On holds the user's
    // setting. The destructor puts it back on every way out, including an exception from an
    // action, and leaves an option that was off alone.
    const bool On = (Options().Edit.Flags & FormatWholeWordOption) != 0;
    TWholeWordOff() { Options().Edit.Flags &= ~FormatWholeWordOption; }
    TWholeWordOff(const TWholeWordOff&) = delete;
    TWholeWordOff& operator=(const TWholeWordOff&) = delete;
    ~TWholeWordOff() {
      if (On && OptionsExist()) Options().Edit.Flags |= FormatWholeWordOption;
    }
  } wholeWordOff;
  if (id == Select || id == SelectRange || id == SelectGroup) {
    if (ranges) SelectFragments(doc, *ranges, previewed);
  } else if ((id >= Objects && id <= Objects + 17) || (id >= Fields && id < Fields + 256)) {
    TFragmentPtr objects = NewCompoundFragment();
    FReport.ObjectRanges(doc, id, *objects);
    if (!objects->IsSingleEmpty()) SelectFragments(doc, *objects, previewed);
  } else if (id == FontSummary || id == FontLine || id == FontGroup || id == FontOfRange) {
    FontDialogOn(doc, id, ranges);
  } else if (id == ParSummary || id == ParLine || id == ParGroup || id == ParOfRange) {
    ParagraphDialogOn(doc, id, ranges);
  } else if ((id == RemoveFont || id == RemovePar || id == RemoveFontOfRange || id == RemoveParOfRange) && ranges) {
    // The last argument tells a link for one range from a link for a whole group. It relies on the
    // two OfRange ids being numbered after RemoveFont and RemovePar.
    RemoveDirect(doc, id == RemoveFont || id == RemoveFontOfRange, *ranges, id >= RemoveFontOfRange);
  } else if (id == LanguageSummary || id == LanguageLine || id == LanguageOfRange) {
    ChooseLanguageFor(doc, id, ranges);
  } else if ((id == ChooseStyle || id == ChooseStyleOfRange) && ranges) {
    ChooseStyleFor(doc, *ranges);
  } else if (id == CaretStyle || id == UnusedStyle || id == FontGroupStyle || id == ParGroupStyle) {
    EditStyle(doc, id, second, nullptr);
  } else if ((id == IncludeFont || id == IncludePar) && ranges) {
    EditStyle(doc, id, StyleAt(doc, ranges->GetRange(0).Start.Par), ranges);
  } else if (id == DeleteStyle) {
    for (const auto& entry : FReport.UnusedStyles())
      if (entry.second == second) DeleteStyles(doc, {entry});
  } else if (id == DeleteUnusedStyles) {
    DeleteStyles(doc, FReport.UnusedStyles());
  } else {
    // An unknown id, or a link whose ranges are gone, ends here without a refresh and without
    // moving the focus.
    return;
  }
  finish();
  if (FHooks.FocusDocument) FHooks.FocusDocument();
}

void TRevealPanel::SelectFragments(TDoc& doc, const TCompoundFragment& ranges, bool previewed) {
  if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
    // Ctrl adds the fragments to the locked selection and keeps the current one.
    TFragmentPtr saved = NewCompoundFragment();
    saved->Assign(doc.Selection());
    const TDocPos caret = doc.Caret();
    // The lock operation gets no ranges of its own and works on the document's selection, so the
    // fragments take its place for the moment and the user's selection and caret are put back
    // after it.
    doc.Selection().Assign(ranges);
    doc.PerformOperation(otLockUnlockSelection, {});
    doc.Selection().Assign(*saved);
    doc.Caret() = caret;
    UpdateCurrentFormat(doc);
    if (doc.Window()) doc.Repaint();
    return;
  }
  if (HasSelection(doc) && FragmentsEqual(doc, ranges, doc.Selection())) {
    // Selected already: the preview showed them, or else the window brings more of them into view.
    if (!previewed)
      if (IHighlightServices* services = HighlightServices()) services->ShowMoreSelections(doc);
    return;
  }
  SelectRanges(doc, ranges);
}

// The summary link formats what the report covers and starts the dialog with the values found
// throughout; other font links take their fragments and read the format from them. The caret moves
// only for the latter, since the summary concerns the selection or the whole text.
void TRevealPanel::FontDialogOn(TDoc& doc, int32_t id, const TCompoundFragment* ranges) {
  if (!FHooks.FontDialog) return;
  TFragmentPtr target = NewCompoundFragment();
  TCharFormat format{};
  TDocRange unused;
  if (id == RevealLink::FontSummary) {
    target->Assign(RevealStateOf(doc).Comparison == 0 && (Options().Internal.Flags & RevealWholeDocumentFlag)
                       ? FReport.Analysed()
                       : doc.Selection());
    format = FReport.Throughout();
  } else if (ranges) {
    target->Assign(*ranges);
    format = GetCharFormatOfRange(doc, ranges, unused);
  } else {
    return;
  }
  // Language has links and a dialog of its own. Undefined here, before the copy for the comparison
  // is made, it doesn't count as a change.
  format[CharValue::Language] = UndefValue;
  const TCharFormat before = format;
  // Cancel and OK without a change both stop here, so no undo step arises that does nothing.
  if (!FHooks.FontDialog(format) || SameCharFormat(format, before)) return;
  uint8_t noFlags = 0;
  doc.PerformOperation(otFormatFont, {target.get(), nullptr, &format, &noFlags});
  if (id != RevealLink::FontSummary) MoveCaretToRange(doc, target->GetRange(0));
}

void TRevealPanel::ParagraphDialogOn(TDoc& doc, int32_t id, const TCompoundFragment* ranges) {
  if (!FHooks.ParagraphDialog) return;
  TFragmentPtr target = NewCompoundFragment();
  TParFormat format{};
  TDocRange unused;
  if (id == RevealLink::ParSummary) {
    target->Assign((Options().Internal.Flags & RevealWholeDocumentFlag) ? FReport.Analysed() : doc.Selection());
    format = FReport.ThroughoutPar();
  } else if (ranges) {
    target->Assign(*ranges);
    format = GetParFormatOfRange(doc, ranges, unused);
  } else {
    return;
  }
  // Without a selection the target is an empty fragment. An empty range at the caret replaces it,
  // so the operation reaches the caret's paragraph.
  if (target->IsSingleEmpty()) target->SetRange(doc.Caret().Par, doc.Caret().Offset, doc.Caret().Par, doc.Caret().Offset);
  const TParFormat before = format;
  if (!FHooks.ParagraphDialog(doc, format)) return;
  // Puts the style back whatever the dialog did with it, so this command changes direct formatting
  // only and a style change alone counts as no change.
  format[ParValue::Style] = before[ParValue::Style];
  if (SameParFormat(format, before)) return;
  doc.PerformOperation(otFormatParagraph, {target.get(), nullptr, &format});
  if (id != RevealLink::ParSummary) MoveCaretToRange(doc, target->GetRange(0));
}

// Gives the ranges back the values of their paragraph style wherever the analysis found direct
// formatting covering exactly these ranges.
void TRevealPanel::RemoveDirect(TDoc& doc, bool font, const TCompoundFragment& ranges, bool single) {
  const TDocRange& range = ranges.GetRange(0);
  const int32_t style = StyleAt(doc, single ? range.Finish.Par : range.Start.Par);
  TCharFormat styleChar{};
  TParFormat stylePar{};
  doc.Styles().Style(style).GetEffectiveFormat(&styleChar, &stylePar, 0);
  TRevealedFormatting& table = doc.Revealed(font ? RevealSet::Char : RevealSet::Par);
  // The analysis stores an attribute with all the ranges it covers, so one range out of several
  // would match no entry. For a single range the first entry containing it supplies the full set
  // to match. If bold covers A and B and the click is on B, the group is A and B, bold matches,
  // and the operation resets it on B alone.
  const TCompoundFragment* group = &ranges;
  if (single) {
    for (int32_t i = 0; i < table.Count(); ++i)
      if (table.Fragment(i).IndexOfContaining(range) >= 0) {
        group = &table.Fragment(i);
        break;
      }
  }
  if (font) {
    // Starts with every value undefined and fills in only the matching attributes, so other direct
    // formatting in the ranges stays.
    TCharFormat format = UndefCharFormat();
    for (int32_t i = 0; i < table.Count(); ++i)
      if (table.Attribute(i) != CharValue::Language && table.Fragment(i).SameRanges(*group))
        format[table.Attribute(i)] = styleChar[table.Attribute(i)];
    uint8_t noFlags = 0;
    doc.PerformOperation(otFormatFont, {const_cast<TCompoundFragment*>(&ranges), nullptr, &format, &noFlags});
  } else {
    TParFormat format = UndefParFormat();
    for (int32_t i = 0; i < table.Count(); ++i) {
      const int32_t a = table.Attribute(i);
      if (a == ParValue::Style || !table.Fragment(i).SameRanges(*group)) continue;
      format[a] = stylePar[a];
      // A left indent takes its first-line indent along, and line spacing its multiple, even if
      // the partner has no entry of its own in the table.
      if (a == ParValue::LeftIndent) format[ParValue::FirstIndent] = stylePar[ParValue::FirstIndent];
      if (a == ParValue::LineSpacing) format[ParValue::LineSpacingMultiple] = stylePar[ParValue::LineSpacingMultiple];
    }
    doc.PerformOperation(otFormatParagraph, {const_cast<TCompoundFragment*>(&ranges), nullptr, &format});
  }
  MoveCaretToRange(doc, range);
}

void TRevealPanel::ChooseLanguageFor(TDoc& doc, int32_t id, const TCompoundFragment* ranges) {
  if (!FHooks.LanguageDialog) return;
  TFragmentPtr target = NewCompoundFragment();
  int32_t language = UndefValue;
  TDocRange unused;
  if (id == RevealLink::LanguageSummary) {
    target->Assign((Options().Internal.Flags & RevealWholeDocumentFlag) ? FReport.Analysed() : doc.Selection());
    language = FReport.Throughout()[CharValue::Language];
  } else if (ranges) {
    target->Assign(*ranges);
    language = GetCharFormatOfRange(doc, ranges, unused)[CharValue::Language];
  } else {
    return;
  }
  int32_t chosen = language;
  if (!FHooks.LanguageDialog(chosen) || chosen == language) return;
  // Only the language is defined, so the operation leaves the other font attributes of the target
  // as they are.
  TCharFormat format = UndefCharFormat();
  format[CharValue::Language] = chosen;
  uint8_t noFlags = 0;
  // Undo names the step as the language commands do.
  doc.SetKindOverride(okChangeLanguage);
  // The override lasts until it is reset, so it is taken back on failure too; otherwise later
  // operations would carry the language kind as well.
  try {
    doc.PerformOperation(otFormatFont, {target.get(), nullptr, &format, &noFlags});
  } catch (...) {
    doc.SetKindOverride(NoKindOverride);
    throw;
  }
  doc.SetKindOverride(NoKindOverride);
}

void TRevealPanel::ChooseStyleFor(TDoc& doc, const TCompoundFragment& ranges) {
  if (!FHooks.ExecuteCommand) return;
  TFragmentPtr saved = NewCompoundFragment();
  saved->Assign(doc.Selection());
  const TDocPos caret = doc.Caret();
  // The style command works on the document's selection and current format, so both are switched
  // to the fragments before it runs. Afterwards the saved selection and caret return and the
  // format is worked out again for them.
  doc.Selection().Assign(ranges);
  UpdateCurrentFormat(doc);
  doc.Caret() = ranges.GetRange(0).Start;
  FHooks.ExecuteCommand(StyleCommand);
  doc.Selection().Assign(*saved);
  doc.Caret() = caret;
  UpdateCurrentFormat(doc);
  if (doc.Window()) doc.Repaint();
}

// Drives the states set up by StartFormatComparison. Ending sets 0 from any state; OK records the
// selection and moves from 1 to 2 or from 2 to 3; applying works in state 3 alone.
void TRevealPanel::ComparisonLink(TDoc& doc, int32_t id, int32_t second) {
  TRevealDocState& state = RevealStateOf(doc);
  if (id == RevealLink::ComparisonEnd) {
    state.Comparison = 0;
    return;
  }
  if (id == RevealLink::ComparisonOk) {
    if (state.Comparison != 1 && state.Comparison != 2) return;
    if (!HasSelection(doc)) return;
    // Comparing a fragment with itself would show no differences, so the same selection is refused
    // and the state stays at 2.
    if (state.Comparison == 2 && FragmentsEqual(doc, doc.Selection(), *state.Fragment1)) {
      if (FHooks.Inform) FHooks.Inform(u"Please make a selection different from the first recorded selection.");
      return;
    }
    (state.Comparison == 1 ? state.Fragment1 : state.Fragment2)->Assign(doc.Selection());
    const TDocPos start = doc.Selection().GetRange(0).Start;
    PlaceCaret(doc, start, CaretFlag::CollapseSelection);
    ++state.Comparison;
    return;
  }
  if (state.Comparison != 3 || (second != 1 && second != 2)) return;
  // One fragment's formats go to the other as one undo step.
  TCharFormat charFormat = FReport.ComparedChar(second);
  TParFormat parFormat = FReport.ComparedPar(second);
  // The receiving paragraphs keep their own style; only the other paragraph values are carried
  // over.
  parFormat[ParValue::Style] = UndefValue;
  // The second number names the source: 1 sends the first fragment's formats to the second, 2 the
  // other way round.
  TCompoundFragment& target = second == 1 ? *state.Fragment2 : *state.Fragment1;
  const int32_t before = doc.UndoList().Count();
  const int32_t indexBefore = doc.UndoIndex();
  uint8_t noFlags = 0;
  doc.PerformOperation(otFormatFont, {&target, nullptr, &charFormat, &noFlags});
  doc.PerformOperation(otFormatParagraph, {&target, nullptr, &parFormat});
  // The index tells how many of the two operations were really recorded. Going from 4 to 6 means
  // both: steps 5 and 6 get the same kind and 6 is tied to 5, so one undo takes back both. With a
  // single step only its kind is set.
  const int32_t added = doc.UndoIndex() - indexBefore;
  (void)before;
  if (added >= 1) doc.UndoList().Operation(doc.UndoIndex()).Kind = PasteAllFormattingKind;
  if (added >= 2) {
    doc.UndoList().Operation(doc.UndoIndex()).GroupedWithPrevious = true;
    doc.UndoList().Operation(doc.UndoIndex() - 1).Kind = PasteAllFormattingKind;
  }
  MoveCaretToRange(doc, target.GetRange(0));
}

void TRevealPanel::EditStyle(TDoc& doc, int32_t id, int32_t style, const TCompoundFragment* ranges) {
  using namespace RevealLink;
  const bool include = id == IncludeFont || id == IncludePar;
  if (style < 0 || style >= doc.Styles().Count() || (!include && !FHooks.EditStyleDialog)) return;
  // The lists are backed up before the dialog can change them. Cancel restores them from here;
  // otherwise the backups move into the edit's information and go with the commit.
  std::vector<std::unique_ptr<TAutoList>> backups = BackUpDocLists(doc);
  TStyleListEdit edit(doc, -1);
  // The changes go into a copy of a style in the edit's own list. Nothing reaches the document
  // before StoreStyle and the commit, so leaving early drops the edit.
  TStyle edited(&edit.List(), edit.List().Style(style));
  if (include && ranges) {
    TRevealedFormatting& table = doc.Revealed(id == IncludeFont ? RevealSet::Char : RevealSet::Par);
    const TParFormat& first = doc.Par(ranges->GetRange(0).Start.Par).Format();
    for (int32_t i = 0; i < table.Count(); ++i) {
      const int32_t a = table.Attribute(i);
      // Takes over just the attributes found on exactly these ranges; formatting that covers more
      // or less of the text stays out of the style.
      if (!table.Fragment(i).SameRanges(*ranges)) continue;
      if (id == IncludeFont) {
        if (a != CharValue::Language) edited.CharFormat[a] = table.Value(i);
        continue;
      }
      if (a == ParValue::Style) continue;
      edited.ParFormat[a] = table.Value(i);
      // The indents and the line spacing come in pairs that only mean something together.
      if (a == ParValue::LeftIndent) edited.ParFormat[ParValue::FirstIndent] = first[ParValue::FirstIndent];
      if (a == ParValue::LineSpacing)
        edited.ParFormat[ParValue::LineSpacingMultiple] = first[ParValue::LineSpacingMultiple];
    }
  } else if (!FHooks.EditStyleDialog(edited, style)) {
    RestoreDocLists(doc, backups);
    return;
  }
  edit.Info().EditedLists = std::move(backups);
  edit.StoreStyle(style, edited);
  if (StyleManagerExists()) StyleManager().IdentifyBuiltInStyles(edit.List());
  // Lives until the function returns, so the commit below runs with caret scrolling held off and
  // the view stays where the user was reading.
  TPushedState noScroll(doc.State(), DocState::NoCaretScroll);
  CommitStyleListEdit(doc, edit.Release(), true);
}

// Puts the deletions into one edit and commits once, or not at all if nothing could be deleted.
// Style 0 is never removed: it is skipped by its number and again by the index found.
void TRevealPanel::DeleteStyles(TDoc& doc, const std::vector<std::pair<std::string, int32_t>>& styles) {
  TStyleListEdit edit(doc, -1);
  bool deleted = false;
  for (auto it = styles.rbegin(); it != styles.rend(); ++it) {
    if (it->second == 0) continue;
    // Looked up by name each time, because every deletion shifts the indices behind it: once style
    // 3 is gone, the former 5 is 4.
    int32_t index = edit.List().IndexOfDisplayName(it->first);
    if (index > 0 && edit.DeleteStyle(index, false)) deleted = true;
  }
  if (!deleted) return;
  TPushedState noScroll(doc.State(), DocState::NoCaretScroll);
  CommitStyleListEdit(doc, edit.Release(), true);
}

// Null when there is no board or its page is not of this class, so callers must check.
TRevealPanel* BoardRevealPage() {
  TControlBoard* board = ControlBoard();
  return board ? qobject_cast<TRevealPanel*>(board->Page(BoardPage::Reveal)) : nullptr;
}

// Describes the page to the board without creating it. The hooks are copied into the Create
// function, so they outlive this call and every panel gets its own copy. Wheel events are directed
// to the report box.
TBoardPageClass RevealPageClass(TRevealHooks hooks) {
  TBoardPageClass page;
  page.Create = [hooks](QWidget* panel) -> QWidget* { return new TRevealPanel(panel, hooks); };
  page.Refresh = [](QWidget& widget, TDoc* doc) {
    if (auto* panel = qobject_cast<TRevealPanel*>(&widget)) panel->Refresh(doc);
  };
  page.WheelTarget = [](QWidget& widget) -> QWidget* {
    auto* panel = qobject_cast<TRevealPanel*>(&widget);
    return panel ? &panel->Box() : nullptr;
  };
  return page;
}

}  // namespace tessarin
