/*
 * Decides whether a command can run at the moment and, when it can't, remembers why, so that the
 * reason can be shown as a sentence. IsEnabled is the way in: it raises the nesting level, asks
 * the handlers whether they run the id, then passes it to the test for its block or its parameter
 * range. Those tests combine the command manager's current document, the window services and the
 * IEnablingState queries, and record a failure through Fail in the slot of the current level.
 * DisabledReason later reads slot 0 and fills in its placeholder. InstallCommandEnabling has to
 * publish the two service objects before the manager can use them, and UninstallCommandEnabling
 * withdraws them.
 */
#include "ui/commands/CommandEnabling.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "controls/THyperBox.h"
#include "document/editing/LinkHistory.h"
#include "document/editing/ListOperations.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/UndefValue.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

// Indexed directly by the reason code, so the order here must match the values of Reason, and a
// new text belongs at the index of its new code. The %d and %s placeholders are filled in by
// DisabledReason, which knows by code which texts carry one.
const std::array<std::string_view, Reason::Count> DisabledReasonTexts = {
    "there is no active document",  // 0
    "the active document doesn't require saving",  // 1
    "none of the open documents require saving",  // 2
    "the current view mode is not \"Print Layout\"",  // 3
    "the active document has only one page",  // 4
    "there is no operation to undo",  // 5
    "there is no operation to redo",  // 6
    "nothing is selected in the active document",  // 7
    "the selected fragment in the active document contains only \"end of row\" characters",  // 8
    "the clipboard contains no data in any of the supported formats",  // 9
    "all items of the current selection are visible in the document window",  // 10
    "the active document contains multiple selection",  // 11
    "single paragraph selected",  // 12
    "the selection contains tables",  // 13
    "the selection contains footnotes/endnotes",  // 14
    "the selection contains multiple footnotes/endnotes",  // 15
    "the selection includes the last paragraph mark of a footnote/endnote",  // 16
    "the selection contains complex bookmarks and fields",  // 17
    "the selection contains page, column or section breaks",  // 18
    "the active document is Vizari Veva",  // 19
    "the Vizari Veva is empty or not loaded",  // 20
    "no font format was previously copied",  // 21
    "no paragraph format was previously copied",  // 22
    "the Format Brush mode is on",  // 23
    "a header/footer is being edited",  // 24
    "footnotes/endnotes are selected",  // 25
    "the Print Preview mode is on",  // 26
    "this window element is disabled under the Full Screen mode",  // 27
    "the Draft (wrap to window) view is on",  // 28
    "you do not have at least two open documents",  // 29
    "the thesaurus tool is available for English text only",  // 30
    "WordWeb is not installed",  // 31
    "there are no more locations in the Hyperlink History to go to",  // 32
    "the active header/footer is the first header/footer in the document",  // 33
    "multiple hyperlinks selected",  // 34
    "selected hyperlinks already display their associated URLs in the document",  // 35
    "multiple notes selected",  // 36
    "list items of different levels selected",  // 37
    "current bullet size is too small",  // 38
    "current number size is too small",  // 39
    "current bullet size is too big",  // 40
    "current number size is too big",  // 41
    "no list items of level 2 or higher selected",  // 42
    "no list items of level 8 or lower selected",  // 43
    "the required level of the current style-controlled list is not associated with a paragraph style",  // 44
    "selected list items don't have a picture bullet",  // 45
    "current list is style-controlled",  // 46
    "selected list items are the beginning of the list",  // 47
    "there is no preceding numbered list to resume",  // 48
    "the current selection doesn't contain multiple cells",  // 49
    "selected cells cannot be merged",  // 50
    "nonadjacent rows selected",  // 51
    "only one row selected",  // 52
    "the table contains a single row",  // 53
    "selected table columns cannot be distributed evenly",  // 54
    "the table contains vertically merged cells, and the table rows have different number of cells",  // 55
    "the table contains vertically merged cells, and cell edges are not identical in all rows",  // 56
    "all the table rows have a single cell",  // 57
    "the Table of Contents doesn't include automatic page references",  // 58
    "the document contains no paragraphs associated with the \"Heading 1\" style",  // 59
    "the document contains no paragraphs associated with the \"Heading 1\" or \"Heading 2\" style",  // 60
    "the document contains no paragraphs associated with the \"Heading 1\"..\"Heading %d\" style",  // 61
    "some of the selected headings are of level 1, and can't be promoted even further",  // 62
    "some of the selected headings are of level %d, and can't be demoted even further",  // 63
    "there are no bookmarks in the document",  // 64
    "there is only one section in the document",  // 65
    "no section selected in the Control Board above",  // 66
    "the first document section selected in the Control Board above",  // 67
    "the last document section selected in the Control Board above",  // 68
    "no paragraphs are formatted with the \"%s\" style, or such paragraphs are part of currently unavailable portions of the document",  // 69
    "the \"%s\" style is the default style and cannot be deleted",  // 70
    "no list selected in the Control Board above",  // 71
    "all the items of the list selected in the Control Board above, are selected in the document",  // 72
    "the document selection already belongs to the list selected in the Control Board above",  // 73
    "the Format Palette is empty",  // 74
    "the default Format Palette is already loaded",  // 75
    "no clip selected in the Control Board above",  // 76
    "the active document is newly created, and doesn't have a corresponding file on a disk yet",  // 77
    "no font or paragraph format was previously copied",  // 78
    "no misspelt word selected",  // 79
    "selection contains fragments associated with different languages",  // 80
    "no footnote selected",  // 81
    "no endnote selected",  // 82
    "no note selected",  // 83
    "there are no document windows to minimize",  // 84
    "there are no document windows previously minimized by the \"Minimize all\" command",  // 85
    "no table selected",  // 86
    "no picture selected",  // 87
    "selected pictures contain too few different colors",  // 88
    "no section break selected",  // 89
    "no bulleted list selected",  // 90
    "no automatic list selected",  // 91
    "no header/footer selected",  // 92
    "only the table's first row or a contiguous sequence of the table's top rows can be repeated as header rows",  // 93
    "multiple bookmarks are selected in the Control Board above",  // 94
    "there are no index entries in the document",  // 95
    "multiple index entries are selected in the Control Board above",  // 96
    "no Table of Contents selected",  // 97
    "no index selected",  // 98
    "no selection locked",  // 99
    "no fragment selected in the Control Board above",  // 100
    "the current selection in the active document is already locked",  // 101
    "no bookmark selected in the Control Board above",  // 102
    "the Spotlight mode is off",  // 103
    "there is no open document associated with this number",  // 104
    "it is not available in this version",  // 105
    "no documents are shown side by side",  // 106
};

namespace {

// The full-screen elements of the "FS_GUI" option.
namespace FullScreenBit {
// Masks tested against Options().View.FS_GUI by FullScreenAllows. A set bit means that the element
// stays usable in full-screen mode.
enum : uint8_t { Toolbars = 0x02, Rulers = 0x04, ScrollBars = 0x08, ControlBoard = 0x10, DocumentBar = 0x20,
                 StatusBar = 0x40 };
}  // namespace FullScreenBit

// Tested in Options().Spellcheck.Flags2 for command 828.
constexpr uint32_t CheckAsYouType = 0x80;
constexpr uint8_t BrowsePage = 4;  // the browse target "page" of the previous/next commands
// Tested in Options().View.Flags. With it set, the document bar commands are off while fewer than
// two documents are open.
constexpr uint16_t HideDocBarWithOneDocument = 0x100;

// Both ends belong to the range, so In(id, 3380, 3384) accepts five ids.
bool In(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

template <size_t N>
bool OneOf(int32_t id, const int32_t (&ids)[N]) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

bool PrintLayout(const TDoc& doc) { return doc.View().ViewMode() == ViewModes::PrintLayout; }
bool DraftWrapped(const TDoc& doc) { return doc.View().ViewMode() == ViewModes::DraftWrapped; }
bool EditingHeaderFooter(const TDoc& doc) { return doc.EditedHeaderFooter() != nullptr; }

// Whether one paragraph holds the whole range (its finish may stand at the start of the next).
bool OneParagraph(const TDocRange& range) {
  // With a start in paragraph 4, a finish at paragraph 5, offset 0, still counts as one paragraph,
  // because nothing of paragraph 5 is covered. A finish at paragraph 5, offset 1, makes it two.
  return range.Start.Par == range.Finish.Par || (range.Finish.Par == range.Start.Par + 1 && range.Finish.Offset == 0);
}

bool RangeHasTable(const TDoc& doc, const TDocRange& range) {
  // The finish paragraph is examined whatever its finish offset is, and the second condition keeps
  // the loop inside the document.
  for (int32_t par = range.Start.Par; par <= range.Finish.Par && par < doc.ParCount(); ++par)
    if (IsTablePar(doc, par)) return true;
  return false;
}

// A page, column or section break inside the range.
bool RangeHasBreaks(const TDoc& doc, const TDocRange& range) {
  for (int32_t par = range.Start.Par; par <= range.Finish.Par && par < doc.ParCount(); ++par) {
    const TPar& p = doc.Par(par);
    // Only the first and last paragraphs are cut by the offsets of the range; those between are
    // scanned in full. Both bounds are clamped, so a negative start offset or a finish beyond the
    // paragraph's length can't read outside the plain text. A finish offset of 0 makes the inner
    // loop skip the last paragraph altogether.
    const int32_t from = par == range.Start.Par ? std::max(range.Start.Offset, 0) : 0;
    const int32_t to = par == range.Finish.Par ? std::min(range.Finish.Offset, p.Length()) : p.Length();
    const uint8_t* plain = p.Plain().Data();
    for (int32_t k = from; k < to; ++k) {
      const uint8_t code = plain[k];
      if (code == PlainCode::SectionBreak || code == PlainCode::ColumnBreak || code == PlainCode::PageBreak) return true;
    }
  }
  return false;
}

// A field or bookmark that starts inside the range and ends outside it, or the other way round.
bool RangeCutsFields(TDoc& doc, const TDocRange& range) {
  std::vector<TField*> fields;
  doc.FieldIndex().GetFieldsInRange(range, fields);
  // Treats the range as half open: a position equal to Start is inside, one equal to Finish is
  // outside. Paragraphs are compared first, and offsets only when the paragraphs are equal.
  const auto inside = [&](const TDocPos& pos) {
    const auto before = [](const TDocPos& a, const TDocPos& b) {
      return a.Par < b.Par || (a.Par == b.Par && a.Offset < b.Offset);
    };
    return !before(pos, range.Start) && before(pos, range.Finish);
  };
  for (TField* field : fields) {
    if (field->Class != FieldClass::Field && field->Class != FieldClass::Bookmark) continue;
    // Exactly one end inside means that the range cuts the field. A field with both ends inside
    // moves along whole, and one that encloses the range has both ends outside, so neither is
    // reported.
    if (inside(field->Range.Start) != inside(field->Range.Finish)) return true;
  }
  return false;
}

// The index of the section whose header or footer is being edited.
int32_t EditedAreaSection(TDoc& doc) {
  // Call this only while a header or footer is being edited, because the pointer searched for is
  // null otherwise; the caller for 7340 tests that first. The search goes by pointer identity
  // among the areas that the sections hold.
  for (int32_t s = 0; s < doc.SectionCount(); ++s) {
    const auto& areas = doc.Section(s).HeaderFooter;
    if (std::find(areas.begin(), areas.end(), doc.EditedHeaderFooter()) != areas.end()) return s;
  }
  // Reached when no section's own list holds the edited area; the page on which it is being edited
  // then decides the section.
  return doc.SectionOfPage(doc.EditedHeaderFooterPage()).Index();
}

// The bank is empty when its one paragraph holds nothing but its end mark.
bool BankIsEmpty(const TDoc& doc) {
  // The length includes the end mark, so 1 means a paragraph without text.
  return doc.StoryCount(Story::Main) == 1 && doc.Par(doc.StoryFirstPar(Story::Main)).Length() <= 1;
}

// An empty bank whose paragraph belongs to a list still has something to clear.
bool BankHasContent(const TDoc& doc) {
  // Command 3460 uses this test, while 3480 uses BankIsEmpty. A bank that holds only an empty list
  // paragraph therefore enables 3460 but not 3480.
  return !BankIsEmpty(doc) || doc.Par(doc.StoryFirstPar(Story::Main)).Format()[ParValue::AutoList] > 0;
}

}  // namespace

TCommandEnabling::TCommandEnabling(TCommandManager& manager, IEnablingState& state)
    : FManager(manager), FState(state) {}

// The reason slot of the running IsEnabled call. Levels beyond MaxEnablingLevel share the last
// slot, so deep nesting overwrites a reason there but never leaves the array.
uint8_t& TCommandEnabling::Current() { return FReasons[size_t(std::clamp(FLevel, 0, MaxEnablingLevel))]; }

// Returns false so that a test can be written as "condition || Fail(reason)". Short-circuiting
// then leaves the slot alone when the condition holds, and in a chain of tests the first one that
// fails supplies the reason.
bool TCommandEnabling::Fail(uint8_t reason) {
  Current() = reason;
  return false;
}

bool TCommandEnabling::Customizing() {
  // The window service may be absent; no customization is then assumed to be going on.
  ICommandWindows* windows = FManager.Services().Windows;
  return windows && windows->ToolbarCustomizationOpen();
}

bool TCommandEnabling::BrushMode() {
  ICommandWindows* windows = FManager.Services().Windows;
  return windows && windows->MouseTool() == MouseTool::FormatBrush;
}

// Outside full-screen mode, or without a window service, nothing is restricted. In full-screen
// mode the element needs its bit in FS_GUI, and missing options count as a cleared bit. It records
// no reason itself; callers that want one add Fail(Reason::FullScreen).
bool TCommandEnabling::FullScreenAllows(uint8_t bit) {
  ICommandWindows* windows = FManager.Services().Windows;
  if (!windows || !windows->FullScreen()) return true;
  return OptionsExist() && (Options().View.FS_GUI & bit) != 0;
}

bool TCommandEnabling::IsVizariVeva(TDoc& doc) {
  ICommandWindows* windows = FManager.Services().Windows;
  // The window service has the say when there is one; otherwise the document is compared by
  // address with the one the state reports.
  return windows ? windows->IsVizariVeva(doc) : &doc == FState.VizariVevaDoc();
}

bool TCommandEnabling::IsEnabled(int32_t id) {
  // While toolbars are being customized all commands are off. This returns before the level is
  // raised, so no reason slot is written.
  if (Customizing()) return false;
  // Some tests call IsEnabled again for another id, as 6075 does for 6071. Raising the level gives
  // the inner call a slot of its own, up to the clamp in Current, so that its reason doesn't
  // replace the one of the outer call.
  ++FLevel;
  // Lowers the level again on every way out, including an exception. A missed decrement would
  // shift the slots of all later calls away from the one that DisabledReason reads.
  struct TLevelGuard {
    int32_t& Level;
    ~TLevelGuard() { --Level; }
  } guard{FLevel};
  const TCommandBlock block = CommandBlockOf(id);
  // Ids of a real block also need a handler that runs them; without a handler service they all
  // fail as not available. Ids of no block, or of the pseudo block, skip this check.
  if (block != TCommandBlock::None && block != TCommandBlock::Pseudo) {
    ICommandHandlers* handlers = FManager.Services().Handlers;
    if (!handlers || !handlers->Runs(block, id)) return Fail(Reason::NotAvailable);
  }
  // Brings the fields at the selection up to date before the tests run, whichever block the id
  // belongs to.
  if (TDoc* doc = FManager.GetCommandDoc()) doc->FieldIndex().CollectFieldsAtSelection(AnyFieldType);
  // CmdRangeParamFile is the border: ids below it are sorted by block, ids from it upwards by
  // number range.
  return id < CmdRangeParamFile ? IsPlainCommandEnabled(id) : IsParamCommandEnabled(id);
}

// Meant to be asked after IsEnabled has returned false. The tests preset their slot before they
// know the answer, so a reason also stands there after a success.
std::string TCommandEnabling::DisabledReason() {
  const uint8_t code = FReasons[0];
  // A code outside the table gives an empty string and no lookup.
  if (code >= Reason::Count) return {};
  const std::string_view text = DisabledReasonTexts[code];
  std::string result(text);
  // Replaces only the first occurrence, and leaves the text as it is when the pattern isn't found.
  const auto replace = [&](std::string_view pattern, const std::string& value) {
    const size_t at = result.find(pattern);
    if (at != std::string::npos) result.replace(at, pattern.size(), value);
  };
  if (code == Reason::NoHeadingN || code == Reason::CannotDemote) {
    // DocMap_Lvls is one less than the number of heading levels in use: a value of 4 gives 5, and
    // the text then speaks of "Heading 5". Without options, 9 levels are assumed.
    const int32_t levels = OptionsExist() ? Options().View.DocMap_Lvls + 1 : 9;
    replace("%d", std::to_string(levels));
  } else if (code == Reason::StyleUnused || code == Reason::DefaultStyle) {
    // The style name is fetched now, not when the test failed, so it is the style highlighted at
    // the time of this call.
    replace("%s", FState.HighlightedStyle());
  }
  return result;
}

bool TCommandEnabling::IsPlainCommandEnabled(int32_t id) {
  // Presets the slot, so a test that returns plain false leaves "there is no active document"
  // behind. Tests with another cause have to go through Fail.
  Current() = Reason::NoDocument;
  switch (CommandBlockOf(id)) {
    case TCommandBlock::File: return IsFileCommandEnabled(id);
    case TCommandBlock::Edit: return IsEditCommandEnabled(id);
    case TCommandBlock::View: return IsViewCommandEnabled(id);
    case TCommandBlock::Paragraph: return IsParagraphCommandEnabled(id);
    case TCommandBlock::Font: return IsFontCommandEnabled(id);
    case TCommandBlock::Objects: return IsObjectsCommandEnabled(id);
    case TCommandBlock::Window: return IsWindowCommandEnabled(id);
    case TCommandBlock::Help: return IsHelpCommandEnabled(id);
    default: return id != 150100 && id != 150101;
  }
}

bool TCommandEnabling::IsParamCommandEnabled(int32_t id) {
  Current() = Reason::NoDocument;
  TDoc* doc = FManager.GetCommandDoc();
  // For these two ranges an existing document is enough; the preset reason already fits when there
  // is none.
  if (In(id, 203000, 208999) || In(id, 215000, 217999)) return doc != nullptr;
  if (In(id, 209000, 214999)) {
    if (!doc) return false;
    // Only the outline level command of this range is locked by the Format Brush; the others go on
    // to the row-end test.
    if (id == OutlineLevelCommand && BrushMode()) return Fail(Reason::BrushMode);
    if (IsOnlyRowEndSelected(*doc)) return Fail(Reason::OnlyRowEnds);
    return true;
  }
  // Parameter ids outside the ranges above are enabled even without a document.
  return true;
}

bool TCommandEnabling::IsFileCommandEnabled(int32_t id) {
  static constexpr int32_t always[] = {100, 105, 120, 122, 123, 125, 233, 340, 343, 345, 346, 351, 352, 620, 650,
                                       660, 1200, 1245, 1250, 1270};
  // Decided before the document is fetched, so these stay enabled when nothing is open.
  if (OneOf(id, always) || In(id, 640, 646) || In(id, 1000, 1099) || In(id, 1310, 1312)) return true;
  TDoc* doc = FManager.GetCommandDoc();
  // The first switch holds the commands that don't depend on a current document. It must come
  // before the null check below, which would turn them off with the wrong reason.
  switch (id) {
    case 220: {
      const std::vector<TDoc*> docs = FState.OpenDocuments();
      if (std::ranges::any_of(docs, [](TDoc* d) { return d && d->CanSave(); })) return true;
      // The Vizari Veva is asked separately from the open documents, so unsaved changes in it
      // alone are enough to enable this command.
      TDoc* veva = FState.VizariVevaDoc();
      return (veva && veva->CanSave()) || Fail(Reason::NothingToSave);
    }
    case 360: return FState.MainWindowAcceptsInput();
    case 706: return !BrushMode() || Fail(Reason::BrushMode);
    case 810:
    case 811: return false;
    case 828: return OptionsExist() && (Options().Spellcheck.Flags2 & CheckAsYouType) != 0;
    case 1313:
    case 1314:
    case 1315:
    case 1316: return FState.ProjectOpen();
    case 1401: {
      // One writer is enough: a closed document that is still writing its data, an open document
      // with a nonzero writing time, or the Vizari Veva.
      if (FState.ClosedDocumentsWritingData()) return true;
      for (TDoc* d : FState.OpenDocuments())
        if (d && FState.WritingTime(*d) != 0) return true;
      TDoc* veva = FState.VizariVevaDoc();
      return veva && FState.WritingTime(*veva) != 0;
    }
    default: break;
  }
  // From here on the tests dereference doc.
  if (!doc) return false;
  switch (id) {
    case Cmd::SaveDocument: return doc->CanSave() || Fail(Reason::NotModified);
    case 816: {
      // With a selection the word at the click is checked, without one the word at the caret.
      const bool found = HasSelection(*doc) ? FState.MisspelledWordAtClick(*doc) : FState.MisspelledWordAtCaret(*doc);
      return found || Fail(Reason::NoMisspelling);
    }
    case 845: return !doc->View().PrintPreview() || Fail(Reason::PrintPreview);
    case 864: {
      if (!HasSelection(*doc)) return Fail(Reason::NoSelection);
      // UndefValue stands for a value that isn't uniform over the selection, here text in more
      // than one language.
      return doc->CurCharFormat()[CharValue::Language] != UndefValue || Fail(Reason::MixedLanguages);
    }
    case 880: {
      const int32_t language = doc->CurCharFormat()[CharValue::Language];
      // The low ten bits of a Windows language id hold the primary language, and 9 is English. So
      // 0x0409 and 0x0809 both give 9 and pass, while 0x0407 gives 7 and fails. The mixed value is
      // excluded first, so that its bits are never read as a language.
      if (language == UndefValue || (language & 0x3FF) != 9) return Fail(Reason::NotEnglish);
      return FState.ThesaurusLoaded() || Fail(Reason::NoThesaurus);
    }
    // The order counts: an open project enables the command whatever the document is. Only without
    // a project do the Vizari Veva and a document that has no file yet rule it out.
    case 1260:
      if (FState.ProjectOpen()) return true;
      if (IsVizariVeva(*doc)) return Fail(Reason::IsVizariVeva);
      return !doc->HasState(DocState::NewDocument) || Fail(Reason::NoFile);
    case 1400: return FState.WritingTime(*doc) != 0;
    default: return true;
  }
}

bool TCommandEnabling::ClipboardHasContent() {
  // The clipboard is probed only while the flag says that it needs examining; between probes the
  // two cached members answer. Whatever notices a clipboard change has to set the flag again.
  if (FManager.HasFlag(CommandFlag::ExamineClipboard)) {
    const TClipboardProbe probe = FState.ProbeClipboard();
    FClipboardHasContent = probe.HasContent;
    // 255 stands for "no table kind known". It is set before the outcome is examined, so a probe
    // that couldn't open the clipboard doesn't leave an old kind behind.
    FTableKind = 255;
    if (probe.Opened) {
      // The flag is cleared only after the clipboard could be opened. Otherwise it stays set, a
      // refresh is requested, and the next call probes again.
      FManager.SetFlag(CommandFlag::ExamineClipboard, false);
      FTableKind = probe.TableKind;
    } else {
      FState.RequestRefresh();
    }
  }
  // Dropped data and a history item being pasted count as content even when the clipboard itself
  // has none.
  return FClipboardHasContent || FState.PastingDroppedData() || FState.PastingHistoryItem();
}

bool TCommandEnabling::PasteTest(int32_t id, TDoc& doc) {
  if (SelectionHasOnlyRowEnds(doc)) return Fail(Reason::OnlyRowEnds);
  // Must run before FTableKind is read below, because this call may probe the clipboard and renew
  // it.
  if (!ClipboardHasContent()) return Fail(Reason::NoClipboardData);
  if (id == 3360 || id == 3380 || id == 3400) return true;
  // The paste-into-table variants fail without naming a reason.
  if (FTableKind == 255 || HasSelection(doc) || !IsTablePar(doc, doc.Caret().Par)) return false;
  if (id == 3382) {
    // Only table kinds 1 and 3 suit 3382; the other table variants accept whatever kind was found.
    if (FTableKind != 1 && FTableKind != 3) return false;
    // A row that takes no new columns: one that is vertically merged into the row above.
    if (IsVMergedCell(doc, doc.Caret().Par)) return false;
  }
  return true;
}

// The multi-paragraph range tests of 3920 (sort) and 3930/3931 (move paragraphs).
bool TCommandEnabling::RangeTest(TDoc& doc, bool allowNotes, bool strict) {
  // The tests go from general to special and the first failure names the reason. The early ones
  // also prepare the later: there must be one continuous selection before its outer range can
  // stand for it.
  if (!HasSelection(doc)) return Fail(Reason::NoSelection);
  if (!IsSelectionContinuous(doc)) return Fail(Reason::MultipleSelection);
  TDocRange range;
  doc.Selection().GetOuterRange(range);
  if (OneParagraph(range)) return Fail(Reason::SingleParagraph);
  if (RangeHasTable(doc, range)) {
    // The strict form rejects any table. The other form accepts a range that starts in a table and
    // doesn't run past the cell it starts in.
    if (strict) return Fail(Reason::HasTables);
    TDocRange cell;
    GetCellRange(doc, range.Start.Par, cell);
    // The order within the condition matters: the cell range is consulted only when the start
    // really is in a table.
    if (!IsTablePar(doc, range.Start.Par) || range.Finish.Par > cell.Finish.Par) return Fail(Reason::HasTables);
  }
  const int32_t story = doc.StoryOfPar(range.Start.Par);
  if (story == Story::Footnotes || story == Story::Endnotes) {
    if (!allowNotes) return Fail(Reason::HasNotes);
    std::vector<TField*> notes;
    doc.FieldIndex().GetFieldsInFragment(doc.Selection(), FieldClass::NoteText, notes);
    // Paragraphs may be handled within one note, but not across two, so a second note text touched
    // by the selection is refused.
    if (notes.size() > 1) return Fail(Reason::MultipleNotes);
  }
  if (strict) {
    // Left to the strict form because these checks walk through the fields and every character of
    // the range, and they come last for the same reason.
    if (RangeCutsFields(doc, range)) return Fail(Reason::CrossingFields);
    if (RangeHasBreaks(doc, range)) return Fail(Reason::HasBreaks);
  }
  return true;
}

bool TCommandEnabling::IsEditCommandEnabled(int32_t id) {
  static constexpr int32_t always[] = {3370, 3485, 3486, 4548, 5105, 5215};
  if (OneOf(id, always)) return true;
  if (id == 3460) {
    TDoc* veva = FState.VizariVevaDoc();
    // Needs no document, only a bank with something in it, which may be just a list format.
    return (veva && BankHasContent(*veva)) || Fail(Reason::VizariVevaEmpty);
  }
  TDoc* doc = FManager.GetCommandDoc();
  // Two different failures: without a document the preset reason stays, and with one the missing
  // clip is named.
  if (id == 5200) return doc && (FState.CurrentClip() || Fail(Reason::NoClip));
  // The inner comparison picks four ids from the range; the others fall through to the tests that
  // need a document.
  if (In(id, 5205, 5213) && (id == 5205 || id == 5210 || id == 5212 || id == 5213))
    return (FState.ClipLibraryPanelShown() && FState.ClipFolderHasClips()) || Fail(Reason::NoClip);
  if (!doc) return false;
  return EditDocumentTest(id, *doc);
}

bool TCommandEnabling::EditDocumentTest(int32_t id, TDoc& doc) {
  // These helpers record their reason as they fail, so the order in which a command joins them
  // decides which reason the user reads when several apply.
  const auto noHeaderFooter = [&] { return !EditingHeaderFooter(doc) || Fail(Reason::HeaderFooterEditing); };
  const auto notOnlyRowEnds = [&] { return !SelectionHasOnlyRowEnds(doc) || Fail(Reason::OnlyRowEnds); };
  const auto selection = [&] { return HasSelection(doc) || Fail(Reason::NoSelection); };
  const auto hasBookmarks = [&] { return !doc.FieldIndex().BookmarkNames().empty() || Fail(Reason::NoBookmarks); };
  const TFieldsAtSelection& atSelection = doc.FieldIndex().CollectFieldsAtSelection(AnyFieldType);

  static constexpr int32_t bodyOnly[] = {3002, 3022, 3080, 3081, 3082, 3083, 3805, 3810};
  if (OneOf(id, bodyOnly)) {
    if (!noHeaderFooter()) return false;
    if (IsInNotes(doc)) return Fail(Reason::NotesSelected);
    // Of these ids only 3805 also asks for the Print Layout view.
    return id != 3805 || PrintLayout(doc) || Fail(Reason::NotPrintLayout);
  }
  static constexpr int32_t selectionNotRowEnds[] = {3340, 3420, 3680, 5250};
  if (OneOf(id, selectionNotRowEnds)) return selection() && notOnlyRowEnds();
  if (id == 3360 || In(id, 3380, 3384) || id == 3400) return PasteTest(id, doc);
  // Refused when the current document is the Vizari Veva itself; after that something other than
  // row ends must be selected.
  if (id == 3440 || id == 3445) return (!IsVizariVeva(doc) || Fail(Reason::IsVizariVeva)) && selection() && notOnlyRowEnds();
  if (id == 3480) {
    if (IsVizariVeva(doc)) return Fail(Reason::IsVizariVeva);
    TDoc* veva = FState.VizariVevaDoc();
    // A missing bank and an empty one give the same reason. The caret position is judged only once
    // there is something to insert.
    if (!veva || BankIsEmpty(*veva)) return Fail(Reason::VizariVevaEmpty);
    return notOnlyRowEnds();
  }
  static constexpr int32_t lockedOrBody[] = {4531, 4537, 4600, 5295, 5300, 5301, 5303};
  if (OneOf(id, lockedOrBody)) return notOnlyRowEnds() && noHeaderFooter();
  switch (id) {
    case 3500:
      if (!selection()) return false;
      if (SelectionHasNoteEnd(doc)) return Fail(Reason::NoteEnd);
      return notOnlyRowEnds();
    case 3510: return !BrushMode() || Fail(Reason::BrushMode);
    case 3511:
      if (BrushMode()) return Fail(Reason::BrushMode);
      // Either kind of copied format will do here, whereas 9040 asks for the paragraph format and
      // 12040 for the font format.
      return FState.FontFormatCopied() || FState.ParFormatCopied() || Fail(Reason::NoFormatCopied);
    case 3700: return IsObjectSelected(doc);
    case 3840:
    case 3880: return doc.CanUndo() || Fail(Reason::NoUndo);
    case 3860:
    case 3900: return doc.CanRedo() || Fail(Reason::NoRedo);
    case 3920: return RangeTest(doc, true, false);
    case 3925: return IsSelectionContinuous(doc) || Fail(Reason::MultipleSelection);
    case 3930:
    case 3931: return RangeTest(doc, false, true);
    case 3980:
    case 4000:
    case 4020:
    case 4025:
    case 4030:
    case 4040: return selection();
    case 4225:
    // Off only when the browse target is "page" and the view isn't Print Layout. Other targets,
    // and missing options, leave it on.
    case 4226: return !(OptionsExist() && Options().Internal.NavObjType == BrowsePage && !PrintLayout(doc));
    case 4510:
    case 4511: return noHeaderFooter() && hasBookmarks();
    case 4530:
    case 4532:
    case 4533:
    case 4534:
    case 4535:
    case 4536:
    case 4538: {
      if (!hasBookmarks()) return false;
      if (id == 4536 && !selection()) return false;
      const int32_t highlighted = FState.HighlightedBookmarks();
      // Three levels of demand share this case: 4530, 4532 and 4536 need exactly one highlighted
      // bookmark, 4533 needs at least one, and 4534, 4535 and 4538 are content that the document
      // has bookmarks. 4536 needs a selection as well.
      if (id == 4530 || id == 4532 || id == 4536) {
        if (highlighted > 1) return Fail(Reason::MultipleBookmarks);
        return highlighted == 1 || Fail(Reason::NoBookmarkHighlighted);
      }
      return id != 4533 || highlighted >= 1 || Fail(Reason::NoBookmarkHighlighted);
    }
    case 4541: return atSelection.Hyperlinks.size() == 1 || Fail(Reason::MultipleLinks);
    case 4545:
    case 4550:
    case 4555:
    case 4560:
    case 4565: return !atSelection.Hyperlinks.empty();
    case 4546: return CanGoBackInLinkHistory(doc) || Fail(Reason::NoLinkHistory);
    case 4547: return CanGoForwardInLinkHistory(doc) || Fail(Reason::NoLinkHistory);
    case 4561: {
      // Runs over a copy of the list, so the loop doesn't depend on the collected fields staying
      // unchanged while the field index is being called.
      for (TField* link : std::vector<TField*>(atSelection.Hyperlinks)) {
        TDocRange range;
        if (!doc.FieldIndex().GetFieldRange(*link, range)) continue;
        const THyperlinkInstruction instruction = ParseHyperlinkInstruction(link->Instruction);
        std::string address = instruction.URL;
        if (!instruction.Bookmark.empty()) address += "#" + instruction.Bookmark;
        // One link whose shown text differs from its address is enough. The address is the URL
        // with "#" and the bookmark appended: for URL "page.htm" and bookmark "top", the text
        // "page.htm#top" matches and the search goes on, while "page.htm" differs and enables the
        // command.
        if (GetRangeText(doc, range) != address) return true;
      }
      return Fail(Reason::LinksShowAddress);
    }
    case 4601:
    case 4620:
    case 4630:
    case 4640:
    case 4645:
    case 4650:
    case 4655: {
      if (atSelection.Tocs.empty()) return Fail(Reason::NoToc);
      // Only 4630 goes on to look for page references; for the others a Table of Contents at the
      // selection is enough.
      if (id != 4630) return true;
      for (TField* toc : std::vector<TField*>(atSelection.Tocs)) {
        TDocRange range;
        if (!doc.FieldIndex().GetFieldRange(*toc, range)) continue;
        std::vector<TField*> inside;
        // The fields found in the range may include the table's own field, so it is skipped below.
        // A single PageRef field in any of the selected tables enables the command.
        doc.FieldIndex().GetFieldsInRange(range, inside);
        for (TField* field : inside)
          if (field != toc && field->Class == FieldClass::Field && field->Type == FieldTypeCode::PageRef) return true;
      }
      return Fail(Reason::TocWithoutPageRefs);
    }
    case 5050:
    case 5051:
    case 5052:
    case 5074: return noHeaderFooter();
    case 5057:
    case 5064:
    case 5081:
    // The selection has to touch endnotes and no footnotes; a mixture of both fails. The footnote
    // case below mirrors this.
    case 5086: return (!atSelection.Endnotes.empty() && atSelection.Footnotes.empty()) || Fail(Reason::NoEndnote);
    case 5058:
    case 5063:
    case 5080:
    case 5085: return (!atSelection.Footnotes.empty() && atSelection.Endnotes.empty()) || Fail(Reason::NoFootnote);
    case 5059:
    case 5062: return !atSelection.Notes.empty() || Fail(Reason::NoNote);
    case 5075:
    case 5076: {
      // Exactly one note of the matching kind passes. More than one and none at all get different
      // reasons.
      const size_t count = id == 5075 ? atSelection.Footnotes.size() : atSelection.Endnotes.size();
      if (count > 1) return Fail(Reason::MultipleNoteSelection);
      return count == 1 || Fail(id == 5075 ? Reason::NoFootnote : Reason::NoEndnote);
    }
    case 5305:
    case 5310:
    case 5315:
    case 5316:
    case 5320:
      if (doc.FieldIndex().RefreshIndexEntryList(false, nullptr).empty()) return Fail(Reason::NoIndexEntries);
      // Only 5305 and 5320 mind how many entries are highlighted, and none highlighted is fine for
      // them too. The others need just a nonempty entry list.
      return (id != 5305 && id != 5320) || FState.HighlightedIndexEntries() <= 1 || Fail(Reason::MultipleIndexEntries);
    case 5330:
    case 5331:
    case 5332:
    case 5333:
    case 5334:
    case 5335: return !atSelection.Indexes.empty() || Fail(Reason::NoIndex);
    case 5350:
      if (!noHeaderFooter()) return false;
      // Without a selection the command still works as long as something is locked already.
      return HasSelection(doc) || !doc.FieldIndex().LockFields().empty() || Fail(Reason::NoSelection);
    case 5351:
    case 5352:
    case 5353:
    case 5354:
    case 5355: {
      // 5354 and 5355 stay available while a header or footer is being edited.
      if (id <= 5353 && !noHeaderFooter()) return false;
      if (doc.FieldIndex().LockFields().empty()) return Fail(Reason::NoLockedSelection);
      if (id == 5351) {
        if (!HasSelection(doc)) return Fail(Reason::NoSelection);
        // Compared with the normalized lock fragment: the command fails only when the whole
        // selection lies within it. A selection that is partly locked still has something to add.
        return !doc.FieldIndex().LockFragmentNormalized().ContainsFragment(doc.Selection()) ||
               Fail(Reason::AlreadyLocked);
      }
      return FState.LockedFragmentHighlighted() || Fail(Reason::NoFragmentHighlighted);
    }
    default: return true;
  }
}

bool TCommandEnabling::IsViewCommandEnabled(int32_t id) {
  if (id == 6400 || id == 7000 || id == 8121) return true;
  ICommandWindows* windows = FManager.Services().Windows;
  const bool fullScreen = windows && windows->FullScreen();
  if (In(id, 6070, 6072)) return FullScreenAllows(FullScreenBit::Toolbars);
  if (In(id, 6075, 6079)) {
    if (!FState.ToolbarsShown()) return false;
    // A nested call: 6075 to 6079 depend on 6071 being enabled. Its reason goes to the slot of the
    // deeper level.
    const bool controlBarEnabled = IsEnabled(6071);
    // 6078 and 6079 don't need the tool band style; 6075 to 6077 do.
    return controlBarEnabled && (id >= 6078 || FState.ToolBandStyle());
  }
  if (id == 6140) return FullScreenAllows(FullScreenBit::StatusBar);
  if (id == HyperBoxExpandAll || id == HyperBoxCollapseAll) {
    const THyperBox* box = THyperBox::MenuOpenBox();
    // The box whose menu is open must exist and have a handler for popup commands.
    return box && box->OnPopupCommand;
  }
  if (In(id, 6505, 6506)) return FState.ControlBoardShown() && IsEnabled(6500);
  // 6572 to 6574 are left out and go on to the document tests below.
  if (In(id, 6570, 6583) && (id <= 6571 || id >= 6575)) {
    if (!FState.DocMapShown()) return false;
    if (FState.DocMapEntryCount() == 0) {
      const int32_t levels = OptionsExist() ? Options().View.DocMap_Lvls + 1 : 9;
      // The reason follows the number of heading levels shown: one level names "Heading 1", two
      // name "Heading 1" or "Heading 2", and more use the text with the number that DisabledReason
      // fills in.
      return Fail(levels <= 1 ? Reason::NoHeading1 : levels == 2 ? Reason::NoHeading2 : Reason::NoHeadingN);
    }
    if (id == 6582 || id == 6583) {
      int32_t blocking = 0;
      // 6582 promotes and 6583 demotes. The level reported through blocking isn't used here, only
      // whether the shift can be done.
      if (!FState.DocMapCanShift(id == 6582, blocking)) return Fail(id == 6582 ? Reason::CannotPromote : Reason::CannotDemote);
    }
    return true;
  }
  TDoc* doc = FManager.GetCommandDoc();
  if (!doc) return false;
  const bool preview = doc->View().PrintPreview();
  switch (id) {
    case 6000:
    case 6020:
    case 8100:
    case 8101:
    case 8102:
    case 8110:
    case 8120: return !preview || Fail(Reason::PrintPreview);
    case 6060:
    case 6065:
      // The view is judged before full-screen mode, so with both in the way the Draft view is the
      // one named.
      if (DraftWrapped(*doc)) return Fail(Reason::DraftWrapped);
      if (!FullScreenAllows(FullScreenBit::Rulers)) return Fail(Reason::FullScreen);
      return id != 6065 || PrintLayout(*doc) || Fail(Reason::NotPrintLayout);
    case 6080: {
      if (!FullScreenAllows(FullScreenBit::ScrollBars)) return false;
      const uint8_t mode = doc->View().ZoomMode();
      // In these two zoom modes and in the Draft view the page is fitted to the window, so there
      // is nothing to scroll sideways.
      if (mode == ZoomModes::PageWidth || mode == ZoomModes::TextWidth || DraftWrapped(*doc)) return false;
      if (mode != ZoomModes::Percent) return true;
      // At a fixed percentage the width decides: a zoomed page width of 800 needs more than 819 of
      // text area to fit, so 819 leaves the command enabled and 820 turns it off.
      return doc->GetPageMetrics().PageWidthZoomed + 20 > FState.TextAreaWidth(*doc);
    }
    case 6081: return FullScreenAllows(FullScreenBit::ScrollBars);
    case 6170:
    case 6172:
    case 6173: return PrintLayout(*doc) || Fail(Reason::NotPrintLayout);
    case 6171: return !DraftWrapped(*doc) || Fail(Reason::DraftWrapped);
    case 6500: return (!preview || Fail(Reason::PrintPreview)) && (FullScreenAllows(FullScreenBit::ControlBoard) || Fail(Reason::FullScreen));
    case 6550:
    case 6551: return FState.DocMapEntryCount() > 0 && OptionsExist() && Options().View.DocMap_Lvls > 0;
    case 8050: {
      if (!HasSelection(*doc)) return Fail(Reason::NoSelection);
      const TCompoundFragment& selection = doc->Selection();
      // Only the first and the last range are checked. The command is off when both are visible.
      return !doc->IsRangeVisible(selection.GetRange(0)) || !doc->IsRangeVisible(selection.LastRange()) ||
             Fail(Reason::AllVisible);
    }
    case 8122: return doc->View().Spotlight() || Fail(Reason::SpotlightOff);
    default: break;
  }
  if (id == 6100 || In(id, 6120, 6125) || In(id, 6131, 6133)) {
    if (OptionsExist() && (Options().View.Flags & HideDocBarWithOneDocument) && FState.OpenDocuments().size() < 2)
      return false;
    // In full-screen mode the document bar needs its bit, unless it is embedded.
    if (fullScreen && !FullScreenAllows(FullScreenBit::DocumentBar) && !FState.DocumentBarEmbedded()) return false;
    if (id == 6100) return true;
    // 6100 has already returned, so the remaining ids act on a bar that must be visible, and 6133
    // also needs it to be docked at a side.
    return FState.DocumentBarShown() && (id != 6133 || FState.DocumentBarDockedSide());
  }
  if (In(id, 6470, 6495)) return !preview && FullScreenAllows(FullScreenBit::ControlBoard);
  if (In(id, 7300, 8000)) {
    if (!EditingHeaderFooter(*doc)) return Fail(Reason::NoHeaderFooter);
    // The null check above is what EditedAreaSection relies on.
    if (id == 7340 && EditedAreaSection(*doc) == 0) return Fail(Reason::FirstHeaderFooter);
    return true;
  }
  return true;
}

bool TCommandEnabling::IsParagraphCommandEnabled(int32_t id) {
  TDoc* doc = FManager.GetCommandDoc();
  if (!doc) return false;
  // 9600 and 9625 are exempt; the other paragraph commands need more than row ends in the
  // selection.
  if (id != 9600 && id != 9625 && IsOnlyRowEndSelected(*doc)) return Fail(Reason::OnlyRowEnds);
  static constexpr int32_t brushLocked[] = {9020, 9100, 9120, 9140, 9160, 9170, 9235, 9240, 9243, 9246, 9250,
                                            9251, 9255, 9256, 9260, 9280, 9300, 9310, 9315, 9320, 9321, 9322};
  if (OneOf(id, brushLocked)) return !BrushMode() || Fail(Reason::BrushMode);
  const TParFormat& format = doc->CurParFormat();
  const int32_t listRef = format[ParValue::AutoList];
  const int32_t level = format[ParValue::ListLevel];
  // Paragraphs with differing list references give UndefValue, which becomes a null list. Mixed
  // lists are thus treated below as no list at all.
  TAutoList* list = listRef == UndefValue ? nullptr : doc->ListOfRef(listRef);
  switch (id) {
    case 9040:
      if (BrushMode()) return Fail(Reason::BrushMode);
      return FState.ParFormatCopied() || Fail(Reason::NoParFormat);
    case 9330:
    case 9331:
    case 9333:
    case 9334:
    case 9335: {
      TAutoList* highlighted = FState.HighlightedList();
      if (!highlighted) return Fail(Reason::NoListHighlighted);
      // Only 9333 fails when the whole list is already selected, and only 9331 when the selection
      // already belongs to it. The other ids just need a highlighted list.
      if (id == 9333 && IsWholeListSelected(*doc, *highlighted, UndefValue)) return Fail(Reason::WholeListSelected);
      if (id == 9331 && list == highlighted) return Fail(Reason::AlreadyInList);
      return true;
    }
    case 9332: return FState.ListsPanelExists();
    case 9340:
    case 9342:
    case 9341:
    case 9343: {
      const bool promote = id == 9340 || id == 9342;
      bool levelWithoutStyle = false;
      // One selected paragraph that can move is enough to enable the command. Paragraphs outside a
      // list, or already at the last level in the wanted direction, are passed over.
      for (const int32_t par : SelectedParagraphs(*doc)) {
        const TParFormat& parFormat = doc->Par(par).Format();
        TAutoList* parList = doc->ListOfRef(parFormat[ParValue::AutoList]);
        if (!parList) continue;
        const int32_t parLevel = parFormat[ParValue::ListLevel];
        // Levels count from 0 here and from 1 in the reasons: level 0 is shown as 1 and can't be
        // promoted, level 8 is shown as 9 and can't be demoted.
        if (!(promote ? parLevel > 0 : parLevel < 8)) continue;
        // A list its style controls moves between levels only through the styles of those levels.
        if (!IsStyleList(*doc, *parList)) return true;
        const int32_t target = promote ? parLevel - 1 : parLevel + 1;
        for (int32_t index = 0; index < doc->Styles().Count(); ++index) {
          const TParFormat& styleFormat = doc->Styles().Style(index).ParFormat;
          // The style must refer to the same list and sit at the neighbouring level. Promoting a
          // paragraph at level 2 looks for a style at level 1, demoting it for one at level 3.
          if (styleFormat[ParValue::AutoList] == parFormat[ParValue::AutoList] && styleFormat[ParValue::ListLevel] == target)
            return true;
        }
        // Remembered without returning, because a later paragraph may still be able to move. It
        // also chooses the reason at the end: a missing style rather than a level at the limit.
        levelWithoutStyle = true;
      }
      if (levelWithoutStyle) return Fail(Reason::LevelWithoutStyle);
      return Fail(promote ? Reason::NoLevelAbove1 : Reason::NoLevelBelow8);
    }
    case 9350:
    case 9351: {
      if (!list) return Fail(Reason::NoAutoList);
      if (IsStyleList(*doc, *list)) return Fail(Reason::StyleControlledList);
      if (list->HasNoNumberedLevel()) return Fail(Reason::NoAutoList);
      const int32_t first = GetSelectionStartPar(*doc);
      const int32_t storyFirst = doc->StoryFirstPar(doc->StoryOfPar(first));
      // Walks backwards from the paragraph before the selection and stops at the start of the same
      // story, so a list in the body text is never joined with one in the notes.
      for (int32_t par = first - 1; par >= storyFirst; --par) {
        TAutoList* before = doc->ListOfPar(doc->Par(par));
        if (!before) continue;
        // 9350 looks for an earlier item of the same list; 9351 looks for another list with
        // numbered levels and passes over those that have none.
        if (id == 9350 && before == list) return true;
        if (id == 9351 && before != list && !before->HasNoNumberedLevel()) return true;
      }
      return Fail(id == 9350 ? Reason::ListBeginning : Reason::NoListToResume);
    }
    case 9370:
    case 9371:
    case 9372:
    case 9373: {
      const bool bigger = id == 9371 || id == 9373;
      if (ChangeListNumberSize(*doc, bigger, false)) return true;
      // Indexed by id - 9370, so the order must follow the ids: even offsets make the item
      // smaller, odd ones bigger. 9371 gives index 1, the bullet that is too big already.
      static constexpr uint8_t reasons[] = {Reason::BulletTooSmall, Reason::BulletTooBig, Reason::NumberTooSmall,
                                            Reason::NumberTooBig};
      return Fail(reasons[id - 9370]);
    }
    case 9380:
    case 9381:
    case 9560:
    case 9561:
    case 9562:
    case 9563: return list != nullptr || Fail(Reason::NoAutoList);
    case 9530:
    case 9531:
    case 9532:
      // Mixed levels are refused before the level is used as an index into the list.
      if (!list || level == UndefValue || !list->IsBulletLevel(level)) return Fail(Reason::NoBulletedList);
      return id != 9532 || list->Level(level).PictureBullet || Fail(Reason::NoPictureBullet);
    case 9564:
    case 9565:
      if (!list) return Fail(Reason::NoAutoList);
      // A list alone isn't enough here; the selected items must also share one level.
      return level != UndefValue || Fail(Reason::MixedListLevels);
    case 9601:
    case 9609:
    case 9610:
    case 9615:
    case 9620: {
      const std::string style = FState.HighlightedStyle();
      if (style.empty()) return Fail(Reason::StyleUnused);
      if (id == 9610) {
        const int32_t index = doc->Styles().IndexOfName(style);
        // A style counts as the default by standing first in the list or by having the built-in id
        // 0. A name that isn't found gives a negative index and is not treated as the default.
        const bool isDefault = index == 0 || (index > 0 && doc->Styles().Style(index).BuiltInId == 0);
        if (isDefault) return Fail(Reason::DefaultStyle);
      }
      if (id == 9620) {
        const int32_t index = doc->Styles().IndexOfName(style);
        bool used = false;
        for (int32_t par = 0; par < doc->ParCount() && !used; ++par)
          used = index >= 0 && doc->Par(par).Format()[ParValue::Style] == index;
        if (!used) return Fail(Reason::StyleUnused);
      }
      return true;
    }
    default: return true;
  }
}

bool TCommandEnabling::IsFontCommandEnabled(int32_t id) {
  if (id == 12600) return true;
  TDoc* doc = FManager.GetCommandDoc();
  if (!doc) return false;
  if (IsOnlyRowEndSelected(*doc)) return Fail(Reason::OnlyRowEnds);
  static constexpr int32_t brushLocked[] = {12020, 12220, 12240, 12260, 12280, 12300, 12320, 12340, 12360, 12380, 12400};
  if (OneOf(id, brushLocked)) return !BrushMode() || Fail(Reason::BrushMode);
  if (id == 12040) {
    if (BrushMode()) return Fail(Reason::BrushMode);
    return FState.FontFormatCopied() || Fail(Reason::NoFontFormat);
  }
  if (id == 12310) {
    if (!PrintLayout(*doc)) return Fail(Reason::NotPrintLayout);
    // One page is held against the command only once pagination is complete. Before that the count
    // may still grow, so the command stays enabled.
    const bool laidOut = doc->HasState(DocState::PaginationComplete);
    return !(laidOut && doc->PageCount() == 1) || Fail(Reason::SinglePage);
  }
  return true;
}

// Collects the distinct table rows that the selection touches, or the row at the caret when
// nothing is selected. The rows come in the order in which the ranges reach them, so callers that
// test adjacency convert them to positions and sort those. Outside a table the result is empty.
std::vector<TTableRow*> TouchedTableRows(TDoc& doc) {
  std::vector<TTableRow*> rows;
  const auto add = [&](int32_t first, int32_t last) {
    // The first paragraph is clamped at 0 and the last at the end of the document. Several
    // paragraphs of one row lead to the same pointer, which is added once.
    for (int32_t par = std::max(first, 0); par <= last && par < doc.ParCount(); ++par) {
      TTableRow* row = IsTablePar(doc, par) ? GetTableRow(doc, par) : nullptr;
      if (row && std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
    }
  };
  if (!HasSelection(doc)) {
    add(doc.Caret().Par, doc.Caret().Par);
    return rows;
  }
  const TCompoundFragment& selection = doc.Selection();
  for (int32_t r = 0; r < selection.Count(); ++r) {
    const TDocRange& range = selection.GetRange(r);
    // A range that ends at the very start of a paragraph doesn't touch it: from paragraph 10 to
    // paragraph 12, offset 0, only 10 and 11 are looked at. Without this the row below the
    // selection would count too.
    const bool endsAtParStart = range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par;
    add(range.Start.Par, endsAtParStart ? range.Finish.Par - 1 : range.Finish.Par);
  }
  return rows;
}

bool TCommandEnabling::TableTest(int32_t id, TDoc& doc) {
  const bool oneTable = IsSelectionInOneTable(doc);
  const bool selection = HasSelection(doc);
  // Without a selection the caret must not stand on a row end mark. With one, the selection is
  // split by rows, and a single empty result means that it held nothing but such marks.
  const auto notOnlyRowEnds = [&] {
    if (!selection) return !IsRowEndPar(doc, doc.Caret().Par) || Fail(Reason::OnlyRowEnds);
    return !SplitFragmentByRows(doc, doc.Selection())->IsSingleEmpty() || Fail(Reason::OnlyRowEnds);
  };
  switch (id) {
    case 16110: {
      const TMergePlan plan = GetMergeCellsPlan(doc);
      if (plan.Ok) return true;
      // Apart from None, the merge reason is passed on by its number, so the values of MergeReason
      // have to agree with the codes of Reason.
      return Fail(plan.Reason == MergeReason::None ? uint8_t(Reason::NoMultipleCells) : uint8_t(plan.Reason));
    }
    case 16150:
      // A selection of kind 2 or 3 is accepted at once, without the tests that the fallthrough
      // would apply.
      if (selection && (GetTableSelectionKind(doc) == 2 || GetTableSelectionKind(doc) == 3)) return true;
      [[fallthrough]];
    case 16111:
    case 16180:
      return (oneTable || Fail(Reason::NoTable)) && notOnlyRowEnds();
    case 16112: return oneTable || Fail(Reason::NoTable);
    case 16155: {
      if (!oneTable) return Fail(Reason::NoTable);
      std::vector<TTableRow*> rows;
      TDocRange range;
      if (!selection) {
        GetTableRows(doc, doc.Caret().Par, rows, range);
        // Without a selection the whole table is meant, so it needs at least two rows.
        return rows.size() > 1 || Fail(Reason::SingleRowTable);
      }
      const std::vector<TTableRow*> touched = TouchedTableRows(doc);
      if (touched.size() < 2) return Fail(Reason::OneRowSelected);
      GetTableRows(doc, doc.Selection().GetRange(0).Start.Par, rows, range);
      std::vector<size_t> positions;
      for (TTableRow* row : touched) {
        // Turns row pointers into positions within the table, because only positions can show
        // whether rows are neighbours.
        const auto it = std::find(rows.begin(), rows.end(), row);
        if (it != rows.end()) positions.push_back(size_t(it - rows.begin()));
      }
      std::sort(positions.begin(), positions.end());
      for (size_t k = 1; k < positions.size(); ++k)
        if (positions[k] != positions[k - 1] + 1) return Fail(Reason::NonadjacentRows);
      return true;
    }
    case 16156: {
      if (!oneTable) return Fail(Reason::NoTable);
      if (selection) return GetTableSelectionKind(doc) == 1 || GetTableSelectionKind(doc) == 3 ||
                            Fail(Reason::ColumnsNotDistributable);
      std::vector<TTableRow*> rows;
      TDocRange range;
      GetTableRows(doc, doc.Caret().Par, rows, range);
      const std::vector<TRowParSpan> spans = GetTableRowSpans(doc, doc.Caret().Par);
      bool anyWide = false;
      // One row with two or more cells is enough; with single cells throughout there are no
      // columns to even out.
      for (const TRowParSpan& span : spans) anyWide = anyWide || GetRowCellPars(doc, span).size() > 1;
      if (!anyWide) return Fail(Reason::SingleCellRows);
      bool merged = false;
      for (const TRowParSpan& span : spans)
        for (const int32_t cell : GetRowCellPars(doc, span)) merged = merged || IsVMergedCell(doc, cell);
      // Tables without vertical merges need no further test. With merges, the rows must also agree
      // in their cell counts and then in their edges.
      if (!merged) return true;
      size_t cells = 0;
      for (const TRowParSpan& span : spans) {
        const size_t count = GetRowCellPars(doc, span).size();
        // Zero marks the first row, which has nothing to be compared with yet. Rows of 3, 3 and 4
        // cells fail at the third.
        if (cells != 0 && count != cells) return Fail(Reason::MergedRowCounts);
        cells = count;
      }
      // The edges are taken one row at a time, by passing a list of a single row, so that each row
      // can be compared with the first. This needs at least one entry in rows.
      const std::vector<int32_t> first = GetTableColumnEdges(std::vector<TTableRow*>(rows.begin(), rows.begin() + 1), false);
      for (size_t r = 1; r < rows.size(); ++r)
        if (GetTableColumnEdges(std::vector<TTableRow*>{rows[r]}, false) != first) return Fail(Reason::MergedCellEdges);
      return true;
    }
    case Cmd::RepeatHeaderRow: {
      if (!oneTable) return Fail(Reason::NoTable);
      std::vector<TTableRow*> rows;
      TDocRange range;
      GetTableRows(doc, doc.Caret().Par, rows, range);
      const std::vector<TTableRow*> touched = TouchedTableRows(doc);
      if (touched.empty()) return Fail(Reason::BadHeaderRows);
      for (TTableRow* row : touched)
        if (row->Format.HeaderRow) return true;
      std::vector<size_t> positions;
      for (TTableRow* row : touched) {
        const auto it = std::find(rows.begin(), rows.end(), row);
        // Stricter than in 16155: a touched row that isn't part of this table fails the test.
        // Hence positions is as long as touched and front() below has an element.
        if (it == rows.end()) return Fail(Reason::BadHeaderRows);
        positions.push_back(size_t(it - rows.begin()));
      }
      std::sort(positions.begin(), positions.end());
      for (size_t k = 1; k < positions.size(); ++k)
        if (positions[k] != positions[k - 1] + 1) return Fail(Reason::BadHeaderRows);
      const size_t top = positions.front();
      // The new header rows must begin at the top or directly below an existing header row. With
      // rows 0 and 1 as headers, touching 2 and 3 passes since row 1 is a header; touching only 3
      // fails since row 2 isn't.
      return top == 0 || rows[top - 1]->Format.HeaderRow || Fail(Reason::BadHeaderRows);
    }
    default:
      if (In(id, 16120, 16128)) return (oneTable || Fail(Reason::NoTable)) && notOnlyRowEnds();
      return oneTable || Fail(Reason::NoTable);
  }
}

bool TCommandEnabling::IsObjectsCommandEnabled(int32_t id) {
  // These commands work without a document, so they are settled before the null check.
  switch (id) {
    case 15800: return !BrushMode() || Fail(Reason::BrushMode);
    case 16119: return true;
    case 15810:
    case 15820:
    case 15835:
      if (BrushMode()) return Fail(Reason::BrushMode);
      return FState.PaletteItemCount() > 0 || Fail(Reason::PaletteEmpty);
    case 15825:
      if (BrushMode()) return Fail(Reason::BrushMode);
      return !FState.PaletteIsDefault() || Fail(Reason::PaletteDefault);
    case 15830: return FState.PaletteItemCount() > 0 || Fail(Reason::PaletteEmpty);
    default: break;
  }
  TDoc* doc = FManager.GetCommandDoc();
  if (!doc) return false;
  if (id == 15000 || In(id, 15045, 15047) || id == 15049) return IsObjectSelected(*doc) || Fail(Reason::NoPicture);
  if (id == 15110) return GetSelectedObjects(*doc, nullptr, nullptr, SelectedObjects::HorizontalLines) > 0 || Fail(Reason::NoPicture);
  if (In(id, 15050, 15057)) {
    if (!IsObjectSelected(*doc)) return Fail(Reason::NoPicture);
    // The number of colors doubles with each id: 15050 gives 2, 15053 gives 16 and 15057 gives
    // 256.
    const int32_t target = 2 << (id - 15050);
    const TCompoundFragment& selection = doc->Selection();
    for (int32_t r = 0; r < selection.Count(); ++r) {
      const TDocRange& range = selection.GetRange(r);
      if (!IsObjectRange(*doc, range)) continue;
      // Ranges may hold objects of other kinds, and the cast lets only pictures through. One
      // picture with more colors than the target enables the command; a picture with exactly 16
      // colors doesn't enable 15053.
      auto* picture = dynamic_cast<TDocObject*>(GetObjectAt(*doc, range.Start));
      if (picture && picture->Image().GetColorCount() > target) return true;
    }
    return Fail(Reason::FewColors);
  }
  if (id == 15500 || id == 15600 || id == 15670) return !EditingHeaderFooter(*doc) || Fail(Reason::HeaderFooterEditing);
  if (In(id, 15640, 15643) || In(id, 15650, 15653)) {
    // Looks at how the caret's paragraph ends, so the caret must be in the paragraph that the
    // section break closes.
    return ParEndCode(*doc, doc->Caret().Par) == PlainCode::SectionBreak || Fail(Reason::NoSectionBreak);
  }
  if (In(id, 15660, 15661) || id == 15675) return FState.HighlightedSection() >= 0 || Fail(Reason::NoSectionHighlighted);
  if (In(id, 15662, 15664)) {
    if (doc->SectionCount() < 2) return Fail(Reason::OneSection);
    const int32_t section = FState.HighlightedSection();
    // A negative index means that no section is highlighted. It is tested before the comparisons
    // with the first and the last section.
    if (section < 0) return Fail(Reason::NoSectionHighlighted);
    if (id == 15662 && section == 0) return Fail(Reason::FirstSection);
    if (id == 15663 && section == doc->SectionCount() - 1) return Fail(Reason::LastSection);
    return true;
  }
  if (id == 15900) {
    if (!HasSelection(*doc)) return !IsTablePar(*doc, doc->Caret().Par) || Fail(Reason::HasTables);
    const TCompoundFragment& selection = doc->Selection();
    // A single range with a table paragraph in it is enough to refuse.
    for (int32_t r = 0; r < selection.Count(); ++r)
      if (RangeHasTable(*doc, selection.GetRange(r))) return Fail(Reason::HasTables);
    return true;
  }
  if (id == 16100) return !doc->View().PrintPreview() || Fail(Reason::PrintPreview);
  // An id that TableTest handles must also be listed here or lie in 16120 to 16128; otherwise it
  // falls through and is enabled without any table test.
  static constexpr int32_t tableCommands[] = {15910, 15911, 15920, 15921, 15930, 15940, 15950, 15951, 15952, 15953,
                                              15954, 16000, 16160, 16170, 16110, 16111, 16112, 16150, 16155, 16156,
                                              16180, Cmd::RepeatHeaderRow};
  if (OneOf(id, tableCommands) || In(id, 16120, 16128)) return TableTest(id, *doc);
  if (In(id, 17000, 17002)) return !SelectionHasOnlyRowEnds(*doc) || Fail(Reason::OnlyRowEnds);
  return true;
}

bool TCommandEnabling::IsWindowCommandEnabled(int32_t id) {
  // Most window commands look at the set of open documents rather than the current one, so their
  // tests come before the null check.
  const std::vector<TDoc*> docs = FState.OpenDocuments();
  if (id == 90060) {
    // Window state 1 is the minimized one; a single window in another state is enough.
    const bool some = std::ranges::any_of(docs, [this](TDoc* d) { return d && FState.WindowState(*d) != 1; });
    return some || Fail(Reason::NothingToMinimize);
  }
  if (id == 90080) return FState.HasWindowsMinimizedByMinimizeAll() || Fail(Reason::NothingMinimized);
  // The offset is a position in the list of open documents: 90107 has offset 2 and needs at least
  // three of them.
  if (In(id, 90105, 90113)) return int32_t(docs.size()) > id - 90105 || Fail(Reason::NoSuchDocument);
  if (id == 90400) {
    TDoc* first = nullptr;
    TDoc* second = nullptr;
    // Either a pair is already side by side, or there are two documents from which one can be
    // made.
    return FState.SideBySidePair(first, second) || docs.size() >= 2 || Fail(Reason::FewDocuments);
  }
  if (In(id, 90405, 90407)) {
    TDoc* first = nullptr;
    TDoc* second = nullptr;
    return FState.SideBySidePair(first, second) || Fail(Reason::SideBySideOff);
  }
  TDoc* doc = FManager.GetCommandDoc();
  if (!doc) return false;
  // The offset is the window state that the command leads to, so it is off when the window is in
  // that state already: 90161 while it is minimized.
  if (In(id, 90160, 90162)) return FState.WindowState(*doc) != id - 90160;
  return true;
}

bool TCommandEnabling::IsHelpCommandEnabled(int32_t id) { return id != 101210 || FState.InternetLibraryLoaded(); }

namespace {

// Owns the two objects whose raw pointers are published in the manager's services; they are
// created and released together.
struct TInstallation {
  std::unique_ptr<TCommandEnabling> Enabling;
  std::unique_ptr<TParameterCommands> Parameters;
};

std::unique_ptr<TInstallation>& Installed() {
  // Created on first use, which avoids any dependence on the order in which static objects of
  // different source files are initialized.
  static std::unique_ptr<TInstallation> installed;
  return installed;
}

}  // namespace

// Builds both objects, then publishes them. The parameter commands receive plainHandlers and take
// the place of the handler service, so IsEnabled asks them whether an id runs.
void InstallCommandEnabling(IEnablingState& state, ICommandHandlers* plainHandlers) {
  TCommandManager& manager = CommandManager();
  auto installation = std::make_unique<TInstallation>();
  installation->Enabling = std::make_unique<TCommandEnabling>(manager, state);
  installation->Parameters = std::make_unique<TParameterCommands>(manager, state, plainHandlers);
  manager.Services().Enabling = installation->Enabling.get();
  manager.Services().Handlers = installation->Parameters.get();
  // Comes last because it destroys a previous installation. By now the services point to the new
  // objects, so they never refer to destroyed ones.
  Installed() = std::move(installation);
}

void UninstallCommandEnabling() {
  if (!Installed()) return;
  // At shutdown the manager may be gone before this call; there are then no service pointers to
  // clear.
  if (CommandManagerExists()) {
    TCommandManager& manager = CommandManager();
    // Each pointer is cleared only while it still refers to this installation, so a service that
    // someone else has set since stays in place.
    if (manager.Services().Enabling == Installed()->Enabling.get()) manager.Services().Enabling = nullptr;
    if (manager.Services().Handlers == Installed()->Parameters.get()) manager.Services().Handlers = nullptr;
  }
  // Released only after the services have let go of the objects. A second call finds nothing
  // installed and returns at the top.
  Installed().reset();
}

}  // namespace tessarin
