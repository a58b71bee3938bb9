/*
 * Carries out numbered editing commands on a document. Execute first serves the commands that need
 * no document, then Run picks a method, which works out ranges and flags and hands them to
 * PerformOperation; a number neither of them knows goes on to FHooks.Others. Where one command
 * takes several operations, the code compares operation serials around the steps and sets
 * GroupedWithPrevious, so that one undo covers them. The hooks in FHooks link the commands to the
 * rest of the program: an empty one either makes the command throw TNotAvailable or just drops the
 * feedback it would give. FTablesJoined, FTableSelectionKind and FSoundsSuppressed carry results
 * from one step to the next.
 */
#include "ui/filecommands/EditCommands.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "document/editing/EditPrimitives.h"
#include "document/editing/MoveFragments.h"
#include "document/editing/NavigationMarks.h"
#include "document/editing/TableQueries.h"
#include "document/editing/TextConversions.h"
#include "document/io/ClipLibrarySave.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/PictureExport.h"
#include "document/io/SaveCommands.h"
#include "document/io/TDocLoader.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/ContentTags.h"
#include "document/model/IEditingServices.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "document/editing/Calculator.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "document/editing/Paste.h"
#include "tools/clipboard/ClipFormats.h"
#include "tools/clipboard/ClipHistory.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/clipboard/VizariVeva.h"
#include "tools/clipboard/VizariVevaCapture.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/filecommands/ClipboardCopy.h"

namespace tessarin {

const char* const CopyErrorText =
    "Error copying data to the clipboard. This error might be caused by lack of system resources.";
const char* const NoteEndDeleteText =
    "The last paragraph mark of a footnote/endnote cannot be deleted.\rTo remove a whole footnote/endnote, you must "
    "delete the corresponding footnote/endnote reference mark in the document main text. The note itself will be "
    "removed automatically.";

const char* const InstancesOffText =
    "\"Highlight instances of selected text\" is now off.\r\rYou can reactivate it on the \"Edit\" tab of the "
    "\"Tools | Options...\" dialog.";

namespace {

// A bit of Options().Edit.Flags, like the option constants after it. The methods read or flip
// these bits straight in the shared options, so a change applies to all documents at once.
constexpr uint32_t SmartCutAndPasteOption = 0x20;
// The Edit options of the instances of the selected text; the first two are set when off.
constexpr uint32_t NoInstanceHighlightOption = 0x10000;
constexpr uint32_t ExactInstanceMatchOption = 0x20000;
constexpr uint32_t EnterSelectsInstancesOption = 0x40000;
constexpr uint32_t NoHoverPreviewsOption = 0x80000;
// TypeBreak clears this bit while it formats the caret of a new list paragraph and puts the old
// flags back afterwards.
constexpr uint32_t FormatWithoutSelectionOption = 0x80;
// The state number TypeBreak and TypeSectionBreak push on the document for just the otTypeText
// call that types their codes.
constexpr uint8_t NoInputLanguageState = 48;

namespace DeleteBit {
// Flag bits for otDeleteFragments, which takes them in a uint16_t. DuplicateSelection also puts
// WholeWords into the 32-bit flags of its copy operation, so that value has to suit both.
enum : uint16_t { WholeWords = 0x20, NotOnlySeparators = 0x40, Forward = 0x80, Backward = 0x400 };
}  // namespace DeleteBit

// Answers false while no options exist, so the deleting methods then work on exactly the range
// they were given.
bool SmartCutAndPaste() { return OptionsExist() && (Options().Edit.Flags & SmartCutAndPasteOption) != 0; }

// The characters typed by 3003..3027 as Unicode (the breaks 3000..3002 and 3022 are typed as the
// document's own codes); 0 where the number types nothing of its own.
constexpr std::array<char16_t, 28> TypedChars = {
    0,      0,      0,      u'\t',  0x00A9, 0x00AE, 0x2122, 0x00A0, 0x2011, 0x00AD, 0x2026, 0x2014, 0x2013, u'\'',
    0x2018, 0x2019, 0x201C, 0x201D, 0x00AB, 0x00BB, 0x201E, 0x201C, 0,      0x00A7, 0x00B6, 0x2003, 0x2002, 0x2005};

// The column break is the default, 15. That holds because Run lets just the four break commands
// through to TypeBreak, the one caller; a fifth kind of break needs a case of its own here.
uint8_t BreakCode(int32_t id) {
  switch (id) {
    case EditCmd::ParagraphEnd: return 13;
    case EditCmd::LineBreak: return 11;
    case EditCmd::PageBreak: return 12;
    default: return 15;
  }
}

// The characters of the separator set, as the plain stream codes them.
bool IsSeparator(uint8_t c) {
  // The gaps between these ranges matter: 48 to 57, 65 to 90 and 97 to 122 are the digits and
  // letters. The codes 38 and 39, the ampersand and the apostrophe, are left out too, so a word
  // such as "don't" holds no separator.
  if ((c >= 2 && c <= 15) || c == 17 || (c >= 19 && c <= 21) || (c >= 32 && c <= 37) || (c >= 40 && c <= 47) ||
      (c >= 58 && c <= 64) || (c >= 91 && c <= 95) || (c >= 123 && c <= 126))
    return true;
  // Above 127 there are no ranges, so each separator is listed by itself and a code not listed
  // here does not count as one.
  switch (c) {
    case 128: case 130: case 132: case 133: case 147: case 148: case 153: case 169: case 171: case 174: case 187:
      return true;
    default: return false;
  }
}

// Gives 0 for a position outside the paragraph's plain text. DeleteCharacter relies on that: 0 is
// neither a blank nor above 32, so such a deletion sets no word or space step and asks for no
// spelling check.
uint8_t CharAt(const TDoc& doc, const TDocPos& pos) {
  const TMemory& plain = doc.Par(pos.Par).Plain();
  return pos.Offset >= 0 && pos.Offset < plain.Count() ? plain.Data()[pos.Offset] : 0;
}

// The length counts the closing paragraph mark. An empty paragraph has length 1, and the mark
// stands at length - 1; for "abc" the length is 4 and the mark is at offset 3. The tests for "<=
// 1" and the "- 1" offsets in the methods below rest on this.
int32_t ParLength(const TDoc& doc, int32_t par) { return doc.Par(par).Length(); }

// Sounds stay off while it lives.
class TSoundsSuppressed {
public:
  // A counter and not a flag, because these objects nest: CutToVizariVeva holds one while
  // DeleteSelection may make a second to empty the bank. The count goes 1, 2, 1, 0, and sounds
  // return only when the outermost one ends, also when an exception ends it.
  explicit TSoundsSuppressed(int32_t& counter) : FCounter(counter) { ++FCounter; }
  // A copy would lower the counter a second time without having raised it, and the count would
  // fall below zero.
  TSoundsSuppressed(const TSoundsSuppressed&) = delete;
  TSoundsSuppressed& operator=(const TSoundsSuppressed&) = delete;
  ~TSoundsSuppressed() { --FCounter; }

private:
  int32_t& FCounter;
};

TDocRange MakeRange(const TDocPos& start, const TDocPos& finish) {
  TDocRange range;
  MakeDocRange(start.Par, start.Offset, finish.Par, finish.Offset, range);
  return range;
}

// The start of the single selection, or the caret.
TDocPos SelectionStart(TDoc& doc) { return HasSelection(doc) ? doc.Selection().GetRange(0).Start : doc.Caret(); }

// SetSelection takes the finish as offset first and paragraph second, the reverse of the start.
// Both are integers, so a swap compiles without complaint and selects the wrong text.
void SelectRange(TDoc& doc, const TDocRange& range) {
  SetSelection(doc, range.Start.Par, range.Start.Offset, 0, range.Finish.Offset, range.Finish.Par);
}

// The newest operation when one was recorded since the serial was taken.
TOperation* NewOperationSince(TDoc& doc, int32_t serial) {
  // Compares serials because the size of the undo list says nothing when a new operation cuts off
  // the redo tail. The result is nullptr when nothing was recorded. The pointer leads into the
  // undo list, so callers change the operation at once, before they perform another.
  if (doc.GetLastOperationSerial() == serial || doc.UndoIndex() < 0) return nullptr;
  return &doc.UndoList().Operation(doc.UndoIndex());
}

// The main-text lines of the page that holds the position, from the start of the first to the
// end of the last; false when the page has none.
bool PageTextRange(TDoc& doc, TDocPos pos, TDocRange& range) {
  doc.LocatePosition(pos, false);
  const TPar& par = doc.Par(pos.Par);
  if (par.LineCount() == 0) return false;
  // The line number is clamped into the paragraph: with three lines, -1 becomes 0 and 3 becomes 2.
  // The line itself is wanted only for its box, through which the page is reached.
  const TLine* line = par.Lines()[size_t(std::clamp(par.FindLine(pos.Offset, 0, false), 0, par.LineCount() - 1))];
  if (!line || !line->Box || !line->Box->Page) return false;
  bool found = false;
  // Walks the page's tree of boxes with a stack of its own. The order of the visit does not
  // matter, since each line can only move the start earlier or the finish later.
  std::vector<const TBox*> boxes = {line->Box->Page};
  while (!boxes.empty()) {
    const TBox* box = boxes.back();
    boxes.pop_back();
    for (const TBox* child : box->Children) boxes.push_back(child);
    for (const TLine* text : box->Lines) {
      // Lines of other stories on the same page are passed over. Their paragraph numbers belong
      // elsewhere in the document and would stretch the range far beyond the page.
      if (!text || !text->Par || doc.StoryOfPar(text->Par->Index()) != Story::Main) continue;
      const TDocPos start{text->Par->Index(), text->PlainOffset};
      const TDocPos finish{text->Par->Index(), text->PlainOffset + text->CharCount};
      // The first line found sets both ends whatever the caller had in the range, and later ones
      // only widen it. When no line is found the range keeps the caller's value.
      if (!found || CompareDocPos(start, range.Start) < 0) range.Start = start;
      if (!found || CompareDocPos(finish, range.Finish) > 0) range.Finish = finish;
      found = true;
    }
  }
  return found;
}

// The laid-out line that holds the position; nullptr when the paragraph has no lines.
const TLine* LineAt(TDoc& doc, TDocPos pos) {
  doc.LocatePosition(pos, false);
  const TPar& par = doc.Par(pos.Par);
  if (par.LineCount() == 0) return nullptr;
  // An index outside the paragraph's lines falls back to the first or the last line, so the caller
  // gets nullptr from here only for a paragraph without lines or an empty entry in the list.
  const int32_t index = std::clamp(par.FindLine(pos.Offset, 0, false), 0, par.LineCount() - 1);
  return par.Lines()[size_t(index)];
}

}  // namespace

// The ranges are tried from the last to the first, and the first one met that lies within a single
// paragraph decides. Ranges over several paragraphs are passed over, and when no other kind exists
// the answer is false. DeleteSelection uses it to choose a flag: a selected ", " answers true, a
// selected "a, " false.
bool SelectionIsOnlySeparators(TDoc& doc) {
  const TCompoundFragment& selection = doc.Selection();
  for (int32_t r = selection.Count(); r-- > 0;) {
    const TDocRange& range = selection.GetRange(r);
    if (range.Start.Par != range.Finish.Par) continue;
    const TMemory& plain = doc.Par(range.Start.Par).Plain();
    bool only = true;
    for (int32_t i = range.Start.Offset; i < range.Finish.Offset && i < plain.Count(); ++i)
      if (!IsSeparator(plain.Data()[i])) only = false;
    return only;
  }
  return false;
}

// Keeps the mark of a paragraph that stands directly before a table out of the text a break
// replaces, so that the paragraph goes on standing in front of the table. It changes the
// document's own selection, so it must run before the caller reads the selection's start or types.
void PrepareSelectionForBreak(TDoc& doc) {
  if (!HasSelection(doc)) return;
  TDocRange& range = doc.Selection().LastRange();
  const int32_t par = range.Finish.Par;
  if (range.Finish.Offset != ParLength(doc, par) || par + 1 >= doc.ParCount()) return;
  if (IsTablePar(doc, par) || !IsTablePar(doc, par + 1)) return;
  // For "Hello" with its mark, length 6, a selection of 0 to 6 becomes 0 to 5. When just the mark
  // is selected, 5 to 6, the start is not before 5 and the range stays, since shortening it would
  // leave nothing selected.
  if (CompareDocPos(range.Start, TDocPos{par, range.Finish.Offset - 1}) < 0) range.Finish.Offset -= 1;
}

TEditCommands::TEditCommands(TEditCommandHooks hooks) : FHooks(std::move(hooks)) {}

void TEditCommands::Sound(int32_t event) {
  if (FHooks.PlaySound && FSoundsSuppressed == 0) FHooks.PlaySound(event);
}

// Goes out to the command manager and not to Run, which has no case of its own for commands such
// as SplitTable or DeleteCells. Callers look at the undo list, the serial or the selection
// afterwards to learn what the command did.
void TEditCommands::RunCommand(int32_t command) {
  if (!FHooks.ExecuteCommand) throw TNotAvailable("Command manager");
  FHooks.ExecuteCommand(command);
}

// True means that the message was shown and the caller must give up the deletion. It has to be
// asked before the caret moves or anything is deleted, so that a refusal leaves the document as it
// was.
bool TEditCommands::ShowNoteEndMessage(TDoc& doc, const TDocRange& range) {
  if (!RangeHasNoteEnd(doc, range)) return false;
  RequireMessageBoxes().ShowMessageBox(Say(NoteEndDeleteText, {}), MessageKind::Information, MessageButtons::Ok);
  return true;
}

// Editing time is counted and fragment marking ended before the command is looked at, so this
// happens even for a number that then turns out to do nothing. Undo and redo leave the marking
// alone.
void TEditCommands::Execute(int32_t id) {
  TDoc* doc = FHooks.CommandDoc ? FHooks.CommandDoc() : nullptr;
  if (doc) {
    if (FHooks.AddEditingTime) FHooks.AddEditingTime(*doc);
    if (id != EditCmd::Undo && id != EditCmd::Redo && id != EditCmd::UndoAll && id != EditCmd::RedoAll)
      EndFragmentMarking(*doc);
  }
  if (IsMenuFillerItem(id)) return;
  if (id == EditCmd::ToggleOverwrite) {
    if (!FHooks.ToggleOverwrite) throw TNotAvailable("Overwrite mode");
    FHooks.ToggleOverwrite();
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    Sound(EditSound::Overwrite);
    return;
  }
  if (id >= EditCmd::HighlightInstances && id <= EditCmd::HoverPreviews) {
    ToggleInstanceOption(id);
    return;
  }
  // Emptying the bank is taken here only when there is no document; with one it takes the ordinary
  // way through Run and reaches the same method. The two collecting switches never need a
  // document.
  if (id == EditCmd::VizariVevaCollects || id == EditCmd::VizariVevaCollectsPlainText ||
      (id == EditCmd::EmptyVizariVeva && !doc)) {
    RunVizariVevaCommand(doc, id);
    return;
  }
  // Placed before the test for a document: both halves go through the command manager. RunCommand
  // throws on the first of them when there is no manager, so the command is not left half done for
  // that reason.
  if (id == EditCmd::CopyAllFormatting) {
    RunCommand(EditCmd::CopyParagraphFormat);
    RunCommand(EditCmd::CopyFontFormat);
    return;
  }
  if (doc) {
    // Cleared here as well as after the run, because a command that threw would have skipped the
    // second clearing, and the next command would then align tables it had not joined.
    FTablesJoined = false;
    Run(*doc, id);
    if (FTablesJoined) AlignJoinedTables(*doc);
    FTablesJoined = false;
  } else if (FHooks.Others) {
    FHooks.Others->Execute(id);
  }
}

// Runs after a deletion has removed what stood between two tables, with the caret expected at the
// first cell of the former lower table. The tests confirm that place before anything changes, and
// the user's autocorrect option for tables must be on.
void TEditCommands::AlignJoinedTables(TDoc& doc) {
  IAutoCorrectServices* autocorrect = AutoCorrectServices();
  if (!autocorrect || !(autocorrect->OptionFlags() & AutoCorrectOption::TypedTables) || HasSelection(doc)) return;
  const TDocPos caret = doc.Caret();
  if (caret.Offset != 0 || caret.Par <= 0 || caret.Par >= doc.ParCount()) return;
  // The paragraph before the caret must end a row. A caret at the start of a later cell in the
  // same row also has a table paragraph before it, but there no row begins.
  if (!IsTablePar(doc, caret.Par) || !IsTablePar(doc, caret.Par - 1) || !IsRowEndPar(doc, caret.Par - 1)) return;
  int32_t first = caret.Par;
  doc.PerformOperation(otAlignTableToTableAbove, {&first});
}

// Keep in step with Execute and Run: a command listed here is offered in the menus, bars and keys.
bool TEditCommands::Runs(int32_t id) {
  if (IsMenuFillerItem(id)) return true;
  if (id >= EditCmd::ParagraphEnd && id <= EditCmd::LastTypedChar) return true;
  if (id >= EditCmd::SectionBreakFirst && id <= EditCmd::SectionBreakLast) return true;
  if (id >= EditCmd::HighlightInstances && id <= EditCmd::HoverPreviews) return true;
  switch (id) {
    // Where a case tests a hook, it is the hook without which the command would throw
    // TNotAvailable or have nothing to call. A new hook test in Run or in a method it calls
    // belongs here too.
    case EditCmd::ToggleOverwrite: return bool(FHooks.ToggleOverwrite);
    case EditCmd::SavePictureAs: return FHooks.PictureSaving != nullptr;
    case EditCmd::AddToClipLibrary: return FHooks.SaveHost && FHooks.PictureSaving;
    case EditCmd::SaveSelectionAs: return FHooks.SaveHost != nullptr;
    case 4120: return FHooks.Clipboard != nullptr;  // Calculate puts its total there
    case EditCmd::ChangeCaseMenu: return static_cast<bool>(FHooks.OpenToolbarBox);
    case EditCmd::PasteSpecial: return FHooks.Clipboard && FHooks.PasteSpecialDialog;
    // Both halves must run, or the command would do half of what it says.
    case EditCmd::CopyAllFormatting:
      // The hook itself is tested first, since calling an empty std::function throws.
      return FHooks.CommandRuns && FHooks.CommandRuns(EditCmd::CopyParagraphFormat) &&
             FHooks.CommandRuns(EditCmd::CopyFontFormat);
    case EditCmd::PasteAllFormatting:
      return FHooks.CommandRuns && FHooks.CommandRuns(EditCmd::PasteParagraphFormat) &&
             FHooks.CommandRuns(EditCmd::PasteFontFormat);
    case EditCmd::VizariVevaCollects:
    case EditCmd::VizariVevaCollectsPlainText:
    case EditCmd::Delete:
    case EditCmd::Backspace:
    case EditCmd::DeletePrevWord:
    case EditCmd::DeleteNextWord:
    case EditCmd::DeleteLine:
    case EditCmd::DeleteToLineStart:
    case EditCmd::DeleteToLineEnd:
    case EditCmd::Copy:
    case EditCmd::Paste:
    case EditCmd::PasteAsEnvironment:
    case 3381:
    case 3382:
    case 3383:
    case EditCmd::PasteCellContents:
    case EditCmd::Cut:
    case EditCmd::AppendToVizariVeva:
    case EditCmd::CutToVizariVeva:
    case EditCmd::EmptyVizariVeva:
    case EditCmd::PasteFromVizariVeva:
    case EditCmd::DuplicateSelection:
    case EditCmd::SelectAll:
    case EditCmd::InvertSelection:
    case EditCmd::SelectWord:
    case EditCmd::SelectLine:
    case EditCmd::SelectSentence:
    case EditCmd::SelectParagraph:
    case EditCmd::SelectPage:
    case EditCmd::SelectSection:
    case EditCmd::LastEditPosition:
    case EditCmd::Undo:
    case EditCmd::Redo:
    case EditCmd::UndoAll:
    case EditCmd::RedoAll:
    case EditCmd::JoinParagraphs:
    case EditCmd::SplitParagraphs:
    case EditCmd::SortAscending:
    case EditCmd::SortDescending:
    case EditCmd::MoveParagraphsUp:
    case EditCmd::MoveParagraphsDown:
    case EditCmd::ConvertLayoutNext:
    case EditCmd::ConvertLayouts:
    case EditCmd::Uppercase:
    case EditCmd::Lowercase:
    case EditCmd::InvertCapitals:
    case EditCmd::SentenceCase:
    case EditCmd::HeadingCase:
    case EditCmd::LockSelection:
    case EditCmd::IncludeInLocked: return true;
    case 5352:
    case 5353:
    case 5354:
    case 5355: return static_cast<bool>(FHooks.LockedFragmentCommand);
    // A number not known here is offered exactly when the other commands take it, which matches
    // the default case of Run.
    default: return FHooks.Others && FHooks.Others->Runs(id);
  }
}

void TEditCommands::Run(TDoc& doc, int32_t id) {
  if (id == EditCmd::ParagraphEnd || id == EditCmd::LineBreak || id == EditCmd::PageBreak ||
      id == EditCmd::ColumnBreak) {
    // A break typed over several ranges has no one place where the user typed: nothing is
    // corrected.
    const bool severalRanges = doc.Selection().Count() > 1;
    // The number of ranges was taken before this call because TypeBreak cuts several ranges down
    // to the first, and the count would then say one.
    TypeBreak(doc, id);
    if ((id == EditCmd::ParagraphEnd || id == EditCmd::LineBreak) && !severalRanges)
      AutoCorrectAfterKey(doc, id == EditCmd::ParagraphEnd ? 13 : 11, doc.Caret());
    return;
  }
  // The breaks whose numbers fall inside this range were dealt with above, so what arrives here is
  // looked up in TypedChars.
  if (id > EditCmd::ParagraphEnd && id <= EditCmd::LastTypedChar) {
    TypeCharacter(doc, id);
    return;
  }
  if (id >= EditCmd::SectionBreakFirst && id <= EditCmd::SectionBreakLast) {
    TypeSectionBreak(doc, id);
    return;
  }
  switch (id) {
    case EditCmd::Delete:
      if (HasSelection(doc)) {
        DeleteSelection(doc);
      } else {
        DeleteCharacter(doc, true);
      }
      break;
    case EditCmd::Backspace:
      if (!HasSelection(doc)) {
        DeleteCharacter(doc, false);
      } else if (IsCellSelection(doc, doc.Selection())) {
        RunCommand(EditCmd::DeleteCells);
      } else {
        DeleteSelection(doc);
      }
      break;
    case EditCmd::DeletePrevWord: DeleteWord(doc, false); break;
    case EditCmd::DeleteNextWord: DeleteWord(doc, true); break;
    case EditCmd::DeleteLine:
    case EditCmd::DeleteToLineStart:
    case EditCmd::DeleteToLineEnd: DeleteLinePart(doc, id); break;
    case EditCmd::Copy:
      // No copy sound while the bank collects copies, and none after a failed copy, which has
      // shown its message by then.
      if (Copy(doc, true) && !(FHooks.VizariVevaCollects && FHooks.VizariVevaCollects())) Sound(EditSound::Copy);
      break;
    case EditCmd::Paste:
    case EditCmd::PasteAsEnvironment:
    case 3381:
    case 3382:
    case 3383:
    case EditCmd::PasteCellContents: Paste(doc, id); break;
    case EditCmd::PasteSpecial: {
      if (!FHooks.Clipboard || !FHooks.PasteSpecialDialog) throw TNotAvailable("Paste Special dialog");
      TPasteData data;
      data.Command = EditCmd::Paste;
      if (!FHooks.PasteSpecialDialog(*FHooks.Clipboard, data.ClipboardFormat) || data.ClipboardFormat.empty()) break;
      doc.PerformOperation(otPasteFragment, {&data});
      Sound(EditSound::Paste);
      break;
    }
    case EditCmd::Cut: Cut(doc); break;
    case EditCmd::AppendToVizariVeva:
    case EditCmd::CutToVizariVeva:
    case EditCmd::EmptyVizariVeva:
    case EditCmd::PasteFromVizariVeva: RunVizariVevaCommand(&doc, id); break;
    case EditCmd::DuplicateSelection: DuplicateSelection(doc); break;
    case EditCmd::SavePictureAs:
      if (!FHooks.PictureSaving) throw TNotAvailable("Save Picture As dialog");
      SavePictures(doc, *FHooks.PictureSaving);
      break;
    case EditCmd::AddToClipLibrary: SaveSelection(doc, true); break;
    case EditCmd::SaveSelectionAs: SaveSelection(doc, false); break;
    case EditCmd::PasteAllFormatting: {
      // Counted by serial numbers: the first commit cuts the redo tail, so the list's size
      // does not tell how many operations were added.
      const int32_t before = doc.GetLastOperationSerial();
      RunCommand(EditCmd::PasteParagraphFormat);
      const int32_t afterParagraph = doc.GetLastOperationSerial();
      RunCommand(EditCmd::PasteFontFormat);
      const int32_t afterFont = doc.GetLastOperationSerial();
      // Each of the two commands counts as one step if it moved the serial. With serials 40, 41
      // and 42 both steps recorded something, so both operations get the new kind and are grouped.
      // With 40, 40 and 41 only the font step did, and the operation before it belongs to an
      // earlier command and is left alone.
      const int32_t added = (afterParagraph != before ? 1 : 0) + (afterFont != afterParagraph ? 1 : 0);
      if (added > 0 && doc.UndoIndex() >= 0) {
        TOperation& newest = doc.UndoList().Operation(doc.UndoIndex());
        newest.Kind = okPasteAllFormatting;
        if (added == 2 && doc.UndoIndex() >= 1) {
          newest.GroupedWithPrevious = true;
          doc.UndoList().Operation(doc.UndoIndex() - 1).Kind = okPasteAllFormatting;
        }
      }
      break;
    }
    case EditCmd::SelectAll:
      SelectAll(doc);
      if (FHooks.ApplyMouseToolToSelection) FHooks.ApplyMouseToolToSelection(doc);
      break;
    case EditCmd::InvertSelection: InvertSelection(doc); break;
    case EditCmd::SelectWord:
    case EditCmd::SelectLine:
    case EditCmd::SelectSentence:
    case EditCmd::SelectParagraph:
    case EditCmd::SelectPage:
    case EditCmd::SelectSection: Select(doc, id); break;
    case EditCmd::LastEditPosition: GoToLastEditPosition(doc); break;
    case EditCmd::Undo:
      doc.Undo(true);
      Sound(EditSound::Undo);
      break;
    case EditCmd::Redo:
      doc.Redo();
      Sound(EditSound::Redo);
      break;
    case EditCmd::UndoAll:
      doc.UndoAll();
      Sound(EditSound::Undo);
      break;
    case EditCmd::RedoAll:
      doc.RedoAll();
      Sound(EditSound::Redo);
      break;
    case EditCmd::JoinParagraphs:
    case EditCmd::SplitParagraphs:
    case EditCmd::SortAscending:
    case EditCmd::SortDescending:
    case EditCmd::MoveParagraphsUp:
    case EditCmd::MoveParagraphsDown: RunParagraphOperation(doc, id); break;
    case EditCmd::ConvertLayouts: ConvertBetweenLayouts(doc); break;
    case EditCmd::ConvertLayoutNext:
    case EditCmd::Uppercase:
    case EditCmd::Lowercase:
    case EditCmd::InvertCapitals:
    case EditCmd::SentenceCase:
    case EditCmd::HeadingCase: ConvertCase(doc, id); break;
    case EditCmd::ChangeCaseMenu:
      if (!FHooks.OpenToolbarBox) throw TNotAvailable("Change case menu");
      FHooks.OpenToolbarBox(EditCmd::ChangeCaseMenu);
      break;
    case 4120:
      if (!FHooks.Clipboard) throw TNotAvailable("Clipboard");
      CalculateExpression(doc, *FHooks.Clipboard);
      break;
    case EditCmd::LockSelection:
    case EditCmd::IncludeInLocked: {
      // When ranges are already locked, LockSelection hands them to the operation. IncludeInLocked
      // calls it without a list in any case, and that argument is the one difference between the
      // two commands here.
      std::vector<TField*> locks = doc.LockedRanges();
      if (id == EditCmd::LockSelection && !locks.empty()) {
        doc.PerformOperation(otLockUnlockSelection, {&locks});
      } else {
        doc.PerformOperation(otLockUnlockSelection, {});
      }
      if (FHooks.FocusDocument) FHooks.FocusDocument(doc);
      break;
    }
    case 5352:
    case 5353:
    case 5354:
    case 5355:
      if (!FHooks.LockedFragmentCommand) throw TNotAvailable("Selection Fragments page");
      FHooks.LockedFragmentCommand(doc, id);
      break;
    default:
      if (FHooks.Others) FHooks.Others->Execute(id);
      break;
  }
}

// A cell selection is proposed for the "Tables" folder; the folder of text clips the user
// chose before stays remembered for other selections. The writers read the flag and the kind of
// cells while the selection is written.
void TEditCommands::SaveSelection(TDoc& doc, bool toClipLibrary) {
  // Both hooks are checked before any state changes, so a refusal has nothing to put back.
  if (!FHooks.SaveHost) throw TNotAvailable("Save Selection As dialog");
  if (toClipLibrary && !FHooks.PictureSaving) throw TNotAvailable("Add To Clip Library dialogs");
  std::string& folder = Options().ClipLib.AddTextClip_RecentFolder;
  const bool cells = IsCellSelection(doc, doc.Selection());
  // Puts the folder and the two members back when the method ends, also when a writer or dialog
  // throws. The second value binds to the option itself and the third copies its text, so the
  // frame must be made before the folder is changed; made later, it would keep "Tables" as the
  // user's folder.
  struct TFrame {
    TEditCommands& Commands;
    std::string& Folder;
    std::string Kept;
    bool Cells;
    ~TFrame() {
      if (Cells) Folder = Kept;
      Commands.FSavingSelection = false;
      Commands.FTableSelectionKind = 255;
    }
  } frame{*this, folder, folder, cells};
  FSavingSelection = true;
  // 255 stands for a selection that is not made of cells, the same value Copy uses.
  FTableSelectionKind = cells ? GetTableSelectionKind(doc) : 255;
  if (cells) folder = "Tables";
  if (toClipLibrary)
    AddToClipLibrary(doc, *FHooks.SaveHost, *FHooks.PictureSaving);
  else
    SaveSelectionAs(doc, *FHooks.SaveHost);
}

// Execute sends just the numbers from HighlightInstances to HoverPreviews here, so the bit set at
// the start is the right one for the command that has no case.
void TEditCommands::ToggleInstanceOption(int32_t id) {
  uint32_t bit = NoHoverPreviewsOption;
  switch (id) {
    case EditCmd::HighlightInstances: bit = NoInstanceHighlightOption; break;
    case EditCmd::ExactInstanceMatch: bit = ExactInstanceMatchOption; break;
    case EditCmd::EnterSelectsInstances: bit = EnterSelectsInstancesOption; break;
    default: break;
  }
  uint32_t& flags = Options().Edit.Flags;
  flags ^= bit;
  // The highlighting bit means off, so it is tested after the flip. From clear it becomes set, the
  // marks are removed and the message appears; the next call clears it again and stays quiet.
  const bool switchedOff = id == EditCmd::HighlightInstances && (flags & bit) != 0;
  // A change of the matching rule removes the marks in both directions, since those on show were
  // found by the rule that no longer holds.
  if (switchedOff || id == EditCmd::ExactInstanceMatch) {
    const std::vector<TDoc*> docs = FHooks.OpenDocs ? FHooks.OpenDocs() : std::vector<TDoc*>{};
    for (auto it = docs.rbegin(); it != docs.rend(); ++it) (*it)->Highlighting().ClearInstanceHighlight();
  }
  if (switchedOff)
    RequireMessageBoxes().ShowMessageBox(Say(InstancesOffText, {}), MessageKind::Information, MessageButtons::Ok);
}

void TEditCommands::TypeBreak(TDoc& doc, int32_t id) {
  const TDocPos caret = doc.Caret();
  // Enter at the very start of a table's first cell does not type a paragraph there: the command
  // goes to SplitTable and the method ends. At the start of any later cell the table begins at an
  // earlier paragraph, and the break is typed as usual.
  if (id == EditCmd::ParagraphEnd && !HasSelection(doc) && caret.Offset == 0 && IsTablePar(doc, caret.Par)) {
    TDocRange table;
    GetTableRange(doc, caret.Par, table);
    if (table.Start.Par == caret.Par) {
      RunCommand(EditCmd::SplitTable);
      return;
    }
  }
  PrepareSelectionForBreak(doc);
  const bool pageOrColumn = id == EditCmd::PageBreak || id == EditCmd::ColumnBreak;
  // -1 means that no table was split. Otherwise it holds the serial right after the split, which
  // lets the end of the method tell whether the typing added an operation of its own.
  int32_t splitSerial = -1;
  uint8_t splitKind = okOperation;
  // A page or column break cannot stay within a table, so the table is split first and the break
  // goes in at the split. The kind of the split is kept to be given to the typing, so that the
  // pair goes by one kind in the undo list.
  if (pageOrColumn && IsTablePar(doc, SelectionStart(doc).Par)) {
    RunCommand(EditCmd::SplitTable);
    splitSerial = doc.GetLastOperationSerial();
    if (doc.UndoIndex() >= 0) splitKind = doc.UndoList().Operation(doc.UndoIndex()).Kind;
  }
  TMemory text;
  // A page or column break gets a paragraph of its own. At offset 5 a page break is typed as 13,
  // 12; at offset 0 the paragraph already starts there and 12 alone is enough.
  if (pageOrColumn && SelectionStart(doc).Offset > 0) text.AppendByte(13);
  text.AppendByte(BreakCode(id));
  // Of several ranges only the first is replaced by the break; the others lose their selection and
  // keep their text. The current format is then taken anew for the selection that remains.
  if (doc.Selection().Count() > 1) {
    const TDocRange first = doc.Selection().GetRange(0);
    SelectRange(doc, first);
    UpdateCurrentFormat(doc);
  }
  // A list paragraph hands its character format on to the new paragraph when the style stays.
  bool keepFormat = false;
  TCharFormat format;
  int32_t startPar = SelectionStart(doc).Par;
  // Style and format are read before the typing, which may replace the selected text and move the
  // caret to a new paragraph. The style is compared afterwards: if the new paragraph got a
  // different one, its own format is left to stand.
  const int32_t startStyle = doc.Par(startPar).Format()[ParValue::Style];
  if (id == EditCmd::ParagraphEnd && doc.Par(startPar).Format()[ParValue::AutoList] != 0) {
    keepFormat = true;
    // Without a selection the caret's current format is used, as it can hold settings the user has
    // chosen but not yet typed with.
    format = HasSelection(doc) ? GetCharFormatAt(doc, SelectionStart(doc)) : doc.CurCharFormat();
  }
  {
    // The inner block ends the pushed state right after the typing, so the formatting below
    // already runs in the normal state.
    TPushedState noLanguage(doc.State(), NoInputLanguageState);
    doc.PerformOperation(otTypeText, {&text});
  }
  if (keepFormat && doc.Par(doc.Caret().Par).Format()[ParValue::Style] == startStyle) {
    uint32_t& flags = Options().Edit.Flags;
    const uint32_t saved = flags;
    // The option is off for this one call, which is meant for the caret in the new paragraph.
    // Options are shared by the whole program, so the old value is put back on the way out through
    // an exception too.
    flags &= ~FormatWithoutSelectionOption;
    uint8_t noFlags = 0;
    try {
      doc.PerformOperation(otFormatFont, {&doc.Selection(), nullptr, &format, &noFlags});
    } catch (...) {
      flags = saved;
      throw;
    }
    flags = saved;
  }
  if (FHooks.KeySoundsEnabled && FHooks.KeySoundsEnabled()) Sound(EditSound::Keystroke);
  // An unchanged serial means that the typing recorded nothing. The newest operation is then the
  // split itself, and grouping it would tie it to whatever the user did before.
  if (splitSerial >= 0 && doc.GetLastOperationSerial() != splitSerial && doc.UndoIndex() >= 0) {
    TOperation& newest = doc.UndoList().Operation(doc.UndoIndex());
    newest.Kind = splitKind;
    newest.GroupedWithPrevious = true;
  }
}

void TEditCommands::TypeCharacter(TDoc& doc, int32_t id) {
  const char16_t c = TypedChars[size_t(id - EditCmd::ParagraphEnd)];
  if (c == 0) return;
  // The character goes in as a pasted symbol and not through otTypeText, which takes bytes and not
  // Unicode text.
  TPasteData data;
  data.Kind = PasteKind::Symbol;
  data.Command = PasteCommand;
  data.Text = std::u16string(1, c);
  doc.PerformOperation(otPasteFragment, {&data});
  // Autocorrection follows only the tab and the two dashes, and it wants the byte codes of the
  // plain text: 0x2014 becomes 151 and 0x2013 becomes 150. A selection still present after the
  // insertion means there is no caret to correct at.
  const uint8_t code = c == u'\t' ? 9 : c == 0x2014 ? 151 : c == 0x2013 ? 150 : 0;
  if (code != 0 && !HasSelection(doc)) AutoCorrectAfterKey(doc, code, doc.Caret());
}

// Follows TypeBreak for a break inside a table: split first, remember serial and kind, type, then
// group the two operations. Unlike a page break it types no paragraph mark in front.
void TEditCommands::TypeSectionBreak(TDoc& doc, int32_t id) {
  PrepareSelectionForBreak(doc);
  int32_t splitSerial = -1;
  uint8_t splitKind = okOperation;
  if (IsTablePar(doc, SelectionStart(doc).Par)) {
    RunCommand(EditCmd::SplitTable);
    splitSerial = doc.GetLastOperationSerial();
    if (doc.UndoIndex() >= 0) splitKind = doc.UndoList().Operation(doc.UndoIndex()).Kind;
  }
  // Three bytes make one break: 12, then 0, then the kind counted from SectionBreakFirst. The
  // third kind is typed as 12, 0, 2. They must go in one call, since a 12 alone is a page break.
  TMemory text;
  text.AppendByte(12);
  text.AppendByte(0);
  text.AppendByte(uint8_t(id - EditCmd::SectionBreakFirst));
  {
    TPushedState noLanguage(doc.State(), NoInputLanguageState);
    doc.PerformOperation(otTypeText, {&text});
  }
  if (splitSerial >= 0 && doc.GetLastOperationSerial() != splitSerial && doc.UndoIndex() >= 0) {
    TOperation& newest = doc.UndoList().Operation(doc.UndoIndex());
    newest.Kind = splitKind;
    newest.GroupedWithPrevious = true;
  }
  if (FHooks.KeySoundsEnabled && FHooks.KeySoundsEnabled()) Sound(EditSound::Keystroke);
}

// Copies the selection to directly behind itself, or behind the first range when there are
// several. At the end of a story or before a table there is no paragraph to copy in front of, so
// the work takes three operations: type a mark, copy, delete the surplus mark, with the later two
// grouped to the one before.
void TEditCommands::DuplicateSelection(TDoc& doc) {
  const TInternalTransfer transfer;
  NormalizeFragment(doc, doc.Selection());
  if (!HasSelection(doc)) return;
  int32_t flags = MoveFlag::SelectPasted;
  TFragmentPtr ranges;
  TDocPos start;
  TDocPos end;
  TDocPos target;
  bool markAdded = false;
  if (doc.Selection().Count() == 1) {
    const TDocRange range = doc.Selection().GetRange(0);
    if (SmartCutAndPaste() && IsWholeWordRange(doc, range)) flags |= DeleteBit::WholeWords;
    start = range.Start;
    end = range.Finish;
    target = range.Finish;
    const int32_t par = range.Finish.Par;
    const bool atParEnd = range.Finish.Offset >= ParLength(doc, par);
    const bool storyEnd = par >= GetCurrentStoryRange(doc).Finish.Par;
    const bool beforeTable = !IsTablePar(doc, par) && par + 1 < doc.ParCount() && IsTablePar(doc, par + 1);
    if (atParEnd && (storyEnd || beforeTable)) {
      // A copy of whole paragraphs needs a paragraph to go in front of: a mark typed before the
      // last one makes it, and the mark the copy leaves over is deleted afterwards.
      TFragmentPtr before = NewCompoundFragment();
      before->Assign(doc.Selection());
      const TDocPos caretBefore = doc.Caret();
      // The mark goes in before the paragraph's own. Take paragraph 7, "abc", length 4, fully
      // selected and last: typing at offset 3 leaves "abc" in 7 and an empty paragraph 8, and the
      // selection 0 to 4 still covers the whole of paragraph 7.
      const int32_t markOffset = ParLength(doc, par) - 1;
      // The typing's own update shows the caret where the mark goes in.
      ClearSelection(doc, 0);
      doc.Caret() = TDocPos{par, markOffset};
      doc.CurCharFormat() = GetCharFormatAt(doc, TDocPos{par, markOffset});
      TMemory mark;
      mark.AppendByte(13);
      const int32_t serial = doc.GetLastOperationSerial();
      doc.PerformOperation(otTypeText, {&mark});
      if (TOperation* typed = NewOperationSince(doc, serial)) {
        // The typed mark is dressed up as the start of the paste. It gets the caret and selection
        // from before they were changed for the typing, so that undoing the whole brings back the
        // selection the user had and not the cleared one.
        typed->Kind = okPaste;
        typed->CaretBefore = caretBefore;
        if (typed->SelectionBefore) typed->SelectionBefore->Assign(*before);
        markAdded = true;
      }
      SelectRange(doc, range);
    }
  } else {
    ranges = NewCompoundFragment();
    ranges->Assign(doc.Selection());
    start = ranges->GetRange(0).Start;
    end = ranges->LastRange().Finish;
    target = ranges->GetRange(0).Finish;
  }
  // A target at the very end of a paragraph moves to the start of the next, in the example from
  // offset 4 of paragraph 7 to offset 0 of paragraph 8. Both name the same place, but whole
  // paragraphs have to go in at a start.
  if (target.Offset >= ParLength(doc, target.Par) && target.Par + 1 < doc.ParCount())
    target = TDocPos{target.Par + 1, 0};
  // A cell covered by a vertical merge does not take the copy; it goes to the cell where the merge
  // begins.
  if (IsVMergedCell(doc, target.Par)) target = TDocPos{GetVMergeStartPar(doc, target.Par), 0};
  const int32_t serial = doc.GetLastOperationSerial();
  const int32_t parsBefore = doc.ParCount();
  doc.PerformOperation(otMoveOrCopyFragment, {ranges.get(), &start, &flags, &target, &end});
  TOperation* copy = NewOperationSince(doc, serial);
  if (!markAdded || !copy) return;
  copy->GroupedWithPrevious = true;
  // The copy's paragraphs stand in front of the typed paragraph, whose mark is now one too many:
  // the copy's last mark goes, and its text runs on up to the document's own last mark.
  const int32_t last = target.Par + doc.ParCount() - parsBefore - 1;
  // In the example the target is paragraph 8 and the count grows from 9 to 10, so last is 8 + 10 -
  // 9 - 1 = 8, the copied "abc". A copy that added no paragraph gives 7, before the target: there
  // is no surplus mark to delete then.
  if (last < target.Par || last >= doc.ParCount()) return;
  TDocPos markStart{last, ParLength(doc, last) - 1};
  TDocPos markEnd{last, ParLength(doc, last)};
  uint16_t deleteFlags = DeleteBit::Forward;
  const int32_t deleteSerial = doc.GetLastOperationSerial();
  doc.PerformOperation(otDeleteFragments, {nullptr, &markStart, &markEnd, &deleteFlags});
  if (TOperation* deleted = NewOperationSince(doc, deleteSerial)) deleted->GroupedWithPrevious = true;
  SelectRange(doc, MakeRange(target, TDocPos{last, ParLength(doc, last)}));
}

// Deletes the selected ranges, unless the last mark of a note is among them: then only the message
// appears and the selection stays, which Cut and CutToVizariVeva use to tell that nothing was
// removed.
void TEditCommands::DeleteSelection(TDoc& doc) {
  if (SelectionHasNoteEnd(doc)) {
    RequireMessageBoxes().ShowMessageBox(Say(NoteEndDeleteText, {}), MessageKind::Information, MessageButtons::Ok);
    return;
  }
  uint16_t flags = DeleteBit::Forward;
  if (SmartCutAndPaste() && !SelectionIsOnlySeparators(doc)) flags |= DeleteBit::NotOnlySeparators;
  // The operation gets a copy of the ranges, because deleting changes the selection they come
  // from.
  TFragmentPtr ranges = NewCompoundFragment();
  ranges->Assign(doc.Selection());
  const TDocRange story = GetCurrentStoryRange(doc);
  if (ranges->Count() == 1) {
    const TDocRange range = ranges->GetRange(0);
    // Whole paragraphs, with the mark of the last: it ends at that mark's end or at the start of
    // the paragraph after it.
    const int32_t last = range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par ? range.Finish.Par - 1
                                                                                         : range.Finish.Par;
    const bool wholeParagraphs = range.Start.Offset == 0 && (range.Finish.Par > last || range.Finish.Offset >= ParLength(doc, last));
    // The bounds of the story are tested before the neighbours, so that the paragraph before the
    // first and the one after the last exist and belong to the same story.
    if (wholeParagraphs && range.Start.Par > story.Start.Par && last < story.Finish.Par &&
        IsTablePar(doc, range.Start.Par - 1) && IsTablePar(doc, last + 1)) {
      TDocRange above;
      GetTableRange(doc, range.Start.Par - 1, above);
      // When the selection is made of rows within one table, that table reaches past the deleted
      // paragraphs and nothing is joined. Only a table that ends before the following one leaves
      // two tables to meet.
      FTablesJoined = above.Finish.Par < last + 1;
    }
  }
  const bool wholeStory = ranges->Count() == 1 && SamePos(ranges->GetRange(0).Start, story.Start) &&
                          SamePos(ranges->GetRange(0).Finish, story.Finish);
  // Everything in the bank selected: emptying it also puts back its template's formatting.
  TClipboardManager* manager = ClipboardManager();
  const bool isBank = manager && manager->HasVizariVeva() && &manager->GetVizariVeva().Doc() == &doc;
  if (wholeStory && isBank && doc.StoryOfPar(story.Start.Par) == Story::Main) {
    // Emptying the bank has a sound of its own; it is held back so that the user hears just the
    // deletion.
    TSoundsSuppressed quiet(FSoundsSuppressed);
    RunVizariVevaCommand(&doc, EditCmd::EmptyVizariVeva);
  } else {
    TPushedState deletingStory(doc.State(), PrimitiveState::DeletingStory, wholeStory);
    doc.PerformOperation(otDeleteFragments, {ranges.get(), nullptr, nullptr, &flags});
  }
  Sound(EditSound::Delete);
}

// Deletes one character beside the caret. The caret must not be inside a selection, as the method
// never looks at one; Run checks that before calling.
void TEditCommands::DeleteCharacter(TDoc& doc, bool forward) {
  const TDocPos caret = doc.Caret();
  TDocPos start = caret;
  TDocPos end = caret;
  if (forward) {
    end.Offset += 1;
    if (caret.Offset >= ParLength(doc, caret.Par)) return;
  } else {
    if (caret.Offset > 0) {
      start.Offset -= 1;
    } else {
      // At the start of a paragraph Backspace takes the mark of the one before it. With the caret
      // at the start of paragraph 5 and a length of 12 for paragraph 4, the range runs from offset
      // 11 of paragraph 4 to offset 0 of paragraph 5. The first paragraph of a story has nothing
      // before it to join.
      if (caret.Par <= doc.StoryFirstPar(doc.StoryOfPar(caret.Par))) return;
      start = TDocPos{caret.Par - 1, ParLength(doc, caret.Par - 1) - 1};
    }
  }
  const TDocRange range = MakeRange(start, end);
  if (ShowNoteEndMessage(doc, range)) return;
  {
    // The test for joined tables must come before the deletion, since paragraph numbers shift once
    // the empty paragraph is gone. The bounds of the story make sure that the neighbours looked at
    // are part of it.
    const int32_t storyFirst = doc.StoryFirstPar(doc.StoryOfPar(caret.Par));
    const int32_t storyLast = doc.StoryLastPar(doc.StoryOfPar(caret.Par));
    const int32_t p = caret.Par;
    if (forward) {
      // Delete in the empty paragraph between two tables.
      FTablesJoined = caret.Offset == 0 && ParLength(doc, p) <= 1 && !IsTablePar(doc, p) && p > storyFirst &&
                      p < storyLast && IsTablePar(doc, p - 1) && IsTablePar(doc, p + 1);
    } else {
      // Backspace at the start of the lower table, with only an empty paragraph above it.
      FTablesJoined = caret.Offset == 0 && IsTablePar(doc, p) && p - 1 > storyFirst && ParLength(doc, p - 1) <= 1 &&
                      !IsTablePar(doc, p - 1) && IsTablePar(doc, p - 2);
    }
  }
  // Read before the deletion; afterwards another character stands at this place.
  const uint8_t deleted = CharAt(doc, start);
  uint16_t flags = forward ? uint16_t(DeleteBit::Forward) : uint16_t(DeleteBit::Backward);
  // Only Delete may adjust the blanks around words. Backspace takes back exactly the one
  // character.
  if (forward && SmartCutAndPaste()) flags |= DeleteBit::WholeWords;
  const int32_t storyFirst = doc.StoryFirstPar(doc.StoryOfPar(caret.Par));
  const bool emptyStory = doc.StoryCount(doc.StoryOfPar(caret.Par)) == 1 && ParLength(doc, storyFirst) <= 1;
  const int32_t serial = doc.GetLastOperationSerial();
  {
    TPushedState deletingStory(doc.State(), PrimitiveState::DeletingStory, emptyStory);
    doc.PerformOperation(otDeleteFragments, {nullptr, &start, &end, &flags});
  }
  if (TOperation* operation = NewOperationSince(doc, serial)) {
    // Undo takes back a run of deleted letters in one step, and the blanks apart from them.
    operation->SpaceStep = deleted == 12 || deleted == 32;
    // A deleted "a", code 97, is a word step and a blank, 32, a space step. A paragraph mark, 13,
    // is neither, so it joins no run of either kind.
    operation->WordStep = deleted > 32;
    operation->DeletionStep = 1;
  }
  // A deleted blank or punctuation mark asks for no new check; a deleted letter or digit changes
  // the word at the caret.
  if (FHooks.SpellcheckAtCaret && deleted >= 32 && !IsSeparator(deleted)) FHooks.SpellcheckAtCaret(doc);
  Sound(EditSound::Delete);
}

// Works from the start of the selection, or the caret, and deletes just the word next to it, not
// the selected text. At an edge the word search returns the same position and nothing happens, not
// even a sound.
void TEditCommands::DeleteWord(TDoc& doc, bool forward) {
  const TDocPos from = SelectionStart(doc);
  const TDocPos to = forward ? GetNextWordStart(doc, from) : GetPrevWordStart(doc, from);
  if (SamePos(from, to)) return;
  TDocPos start = forward ? from : to;
  TDocPos end = forward ? to : from;
  if (ShowNoteEndMessage(doc, MakeRange(start, end))) return;
  // Comes after the test for a note's end, so that a refused deletion leaves the caret where it
  // was.
  if (HasSelection(doc)) PlaceCaretAtSelectionStart(doc);
  uint16_t flags = forward ? uint16_t(DeleteBit::Forward) : 0;
  if (SmartCutAndPaste()) flags |= DeleteBit::WholeWords;
  doc.PerformOperation(otDeleteFragments, {nullptr, &start, &end, &flags});
  Sound(EditSound::Delete);
}

// Lines here are those of the layout, so the same command takes different text once the paragraph
// is wrapped anew. For a line at offset 40 with 30 characters and the caret at 55, the whole line
// is 40 to 70, the part before the caret 40 to 55 and the part after it 55 to 70, or to 69 when
// the line ends in a mark or break.
void TEditCommands::DeleteLinePart(TDoc& doc, int32_t id) {
  const TDocPos pos = SelectionStart(doc);
  const TLine* line = LineAt(doc, pos);
  if (!line) return;
  TDocPos start{pos.Par, line->PlainOffset};
  TDocPos end{pos.Par, line->PlainOffset + line->CharCount};
  const TPar& par = doc.Par(pos.Par);
  const bool lastLine = par.Lines().back() == line;
  if (id == EditCmd::DeleteToLineStart) end = pos;
  if (id == EditCmd::DeleteToLineEnd) {
    start = pos;
    // The paragraph's mark or the line's break stays.
    if (lastLine || line->EndsWithBreak()) end.Offset -= 1;
  }
  // Nothing is left to delete when the caret stands at the start of the line, or at its mark when
  // deleting to the end.
  if (CompareDocPos(start, end) >= 0) return;
  if (ShowNoteEndMessage(doc, MakeRange(start, end))) return;
  if (HasSelection(doc)) PlaceCaretAtSelectionStart(doc);
  uint16_t flags = DeleteBit::Forward;
  if (SmartCutAndPaste()) flags |= DeleteBit::WholeWords;
  doc.PerformOperation(otDeleteFragments, {nullptr, &start, &end, &flags});
  if (id != EditCmd::DeleteToLineEnd) doc.PlaceCaret();
  Sound(EditSound::Delete);
}

// Returns true when the copy did not fail, which includes an empty selection, where the clipboard
// stays untouched. The kind of cells is left in FTableSelectionKind on purpose: Cut reads it
// afterwards. FCopying is set just while the copy is made, and the local object clears it also
// when an exception passes through.
bool TEditCommands::Copy(TDoc& doc, bool reportError) {
  const TInternalTransfer transfer;
  FCopying = true;
  FTableSelectionKind = IsCellSelection(doc, doc.Selection()) ? GetTableSelectionKind(doc) : 255;
  struct TCopyMark {
    bool& Copying;
    ~TCopyMark() { Copying = false; }
  } mark{FCopying};
  if (!FHooks.Clipboard) throw TNotAvailable("Clipboard");
  bool copied = true;
  try {
    CopySelectionToClipboard(doc, *FHooks.Clipboard, FTableSelectionKind);
  } catch (const TNotAvailable&) {
    // TNotAvailable says that a part of the program is not there, so it passes on to the caller.
    // Other exceptions mean that this copy failed, and they end in the message and a false result.
    throw;
  } catch (const std::exception&) {
    copied = false;
  }
  if (!copied && reportError)
    RequireMessageBoxes().ShowMessageBox(Say(CopyErrorText, {}), MessageKind::Error, MessageButtons::Ok);
  if (FHooks.RefreshUI) FHooks.RefreshUI();
  return copied;
}

void TEditCommands::Cut(TDoc& doc) {
  const TInternalTransfer transfer;
  // The selection goes only once its copy is on the clipboard; a failed copy keeps it.
  if (!Copy(doc, true)) return;
  // Whole columns, rows or a table lose their cells, as the range of kinds shows; with other
  // selections only the content goes. The kinds are compared as numbers, so their order counts.
  const int32_t kind = FTableSelectionKind;
  if (kind >= TableSelectionKind::WholeColumns && kind <= TableSelectionKind::WholeTable) {
    RunCommand(EditCmd::DeleteCells);
  } else {
    DeleteSelection(doc);
  }
  // A selection that is still there means the deletion was refused, for example at the end of a
  // note, and then no cut is announced.
  if (!HasSelection(doc)) Sound(EditSound::Cut);
}

// The document only gives its selection; what changes is the bank's own document, with an undo
// list of its own. The caret is put before the bank's last mark first, so that the addition lands
// at the end whatever was selected there.
void TEditCommands::AppendToVizariVeva(TDoc& doc) {
  const TInternalTransfer transfer;
  TClipboardManager* manager = ClipboardManager();
  if (!manager) throw TNotAvailable("Vizari Veva");
  TVizariVeva& bank = manager->GetVizariVeva();
  TDoc& bankDoc = bank.Doc();
  const int32_t last = bankDoc.StoryLastPar(Story::Main);
  bankDoc.Selection().Clear();
  // A last paragraph of length 5 gives offset 4, directly before its mark. The lower limit keeps
  // the offset from going negative for a length of 0.
  bankDoc.Caret() = TDocPos{last, std::max(ParLength(bankDoc, last) - 1, 0)};
  // What is added starts a paragraph of its own; the mark is undone together with it.
  int32_t markSerial = -1;
  if (ParLength(bankDoc, last) > 1) {
    const int32_t before = bankDoc.GetLastOperationSerial();
    {
      TSoundsSuppressed quiet(FSoundsSuppressed);
      // Called directly, since Execute would type into the document the command came from and not
      // into the bank. The keystroke sound is held back for a mark the user did not type.
      TypeBreak(bankDoc, EditCmd::ParagraphEnd);
    }
    if (TOperation* mark = NewOperationSince(bankDoc, before)) {
      mark->Kind = okPaste;
      markSerial = bankDoc.GetLastOperationSerial();
    }
  }
  bank.AddSelection(doc);
  if (markSerial >= 0)
    if (TOperation* added = NewOperationSince(bankDoc, markSerial)) added->GroupedWithPrevious = true;
  Sound(EditSound::AppendToVizariVeva);
}

// The selection is deleted only after the bank has taken it: if adding throws, the deletion is
// never reached. The inner sounds are muted so that one sound stands for the whole command.
void TEditCommands::CutToVizariVeva(TDoc& doc) {
  const TInternalTransfer transfer;
  const int32_t kind = IsCellSelection(doc, doc.Selection()) ? GetTableSelectionKind(doc) : 255;
  AppendToVizariVeva(doc);
  {
    TSoundsSuppressed quiet(FSoundsSuppressed);
    if (kind >= TableSelectionKind::WholeColumns && kind <= TableSelectionKind::WholeTable) {
      RunCommand(EditCmd::DeleteCells);
    } else {
      DeleteSelection(doc);
    }
  }
  if (!HasSelection(doc)) Sound(EditSound::CutToVizariVeva);
}

// Both the document and the manager may be null. Commands that need a document then do nothing,
// emptying a bank that does not exist is no error, and only switching the collecting on or off
// reports a manager that is not there.
void TEditCommands::RunVizariVevaCommand(TDoc* doc, int32_t id) {
  TClipboardManager* manager = ClipboardManager();
  switch (id) {
    case EditCmd::AppendToVizariVeva:
      if (doc) AppendToVizariVeva(*doc);
      break;
    case EditCmd::CutToVizariVeva:
      if (doc) CutToVizariVeva(*doc);
      break;
    case EditCmd::EmptyVizariVeva:
      if (manager && manager->HasVizariVeva()) {
        manager->GetVizariVeva().Clear();
        Sound(EditSound::EmptyVizariVeva);
      }
      break;
    case EditCmd::PasteFromVizariVeva:
      if (!doc) break;
      doc->PerformOperation(otPasteFromClipBank, {});
      Sound(EditSound::PasteFromVizariVeva);
      break;
    case EditCmd::VizariVevaCollects:
      if (!manager) throw TNotAvailable("Vizari Veva");
      manager->SetVizariVevaCollects(!manager->VizariVevaCollects());
      if (FHooks.RefreshUI) FHooks.RefreshUI();
      if (manager->HasVizariVeva() && FHooks.UpdateVizariVevaTab) FHooks.UpdateVizariVevaTab();
      break;
    case EditCmd::VizariVevaCollectsPlainText: Options().Edit.Flags ^= CollectPlainTextOption; break;
    default: break;
  }
}

void TEditCommands::Paste(TDoc& doc, int32_t command) {
  TPasteData data;
  data.Kind = 0;
  data.Command = command;
  // A plain paste reads the form the content's kind calls for (a picture before its caption).
  if (command == EditCmd::Paste) {
    TClipboardManager* manager = ClipboardManager();
    // The source is the history item being pasted if there is one, then dropped data, then the
    // system clipboard. The choice here just decides the format; with no source the format stays
    // empty, as it does for the other paste commands.
    IClipboard* source = !manager                  ? FHooks.Clipboard
                         : manager->PastingItem() ? &manager->PastingItem()->Content()
                         : manager->DroppedData() ? manager->DroppedData()
                                                  : FHooks.Clipboard;
    if (source) data.ClipboardFormat = GetPasteFormat(*source, HtmlFragmentReader() != nullptr);
  }
  doc.PerformOperation(otPasteFragment, {&data});
  // A drop sounds its own event once it is done.
  const TClipboardManager* manager = ClipboardManager();
  if (!manager || !manager->DroppedData()) Sound(EditSound::Paste);
}

void TEditCommands::Select(TDoc& doc, int32_t id) {
  // With several ranges the caret decides, since no single start stands for them all.
  TDocPos pos = HasSingleSelection(doc) ? doc.Selection().GetRange(0).Start : doc.Caret();
  TDocRange range = MakeRange(pos, pos);
  const int32_t length = ParLength(doc, pos.Par);
  switch (id) {
    case EditCmd::SelectWord: {
      // At the end of a paragraph the search steps back to what stands before the mark. For
      // "word." with its mark, length 6 and the caret at 5, it looks at offset 4; if the full stop
      // gives no word, the next step tries offset 3 and finds "word".
      if (pos.Offset > 0 && pos.Offset >= length - 1) pos.Offset -= 1;
      TSpellRange word = GetWordAt(doc, pos);
      if (word.Length == 0 && pos.Offset > 0 && pos.Offset >= length - 2) {
        pos.Offset -= 1;
        word = GetWordAt(doc, pos);
      }
      range = MakeRange(word.Pos, TDocPos{word.Pos.Par, word.Pos.Offset + word.Length});
      break;
    }
    case EditCmd::SelectLine: {
      const TLine* line = LineAt(doc, pos);
      if (!line) return;
      range = MakeRange(TDocPos{pos.Par, line->PlainOffset}, TDocPos{pos.Par, line->PlainOffset + line->CharCount});
      break;
    }
    case EditCmd::SelectSentence: range = GetSentenceAt(doc, pos); break;
    case EditCmd::SelectParagraph: range = MakeRange(TDocPos{pos.Par, 0}, TDocPos{pos.Par, length}); break;
    case EditCmd::SelectPage:
      if (!PageTextRange(doc, pos, range)) return;
      break;
    case EditCmd::SelectSection: {
      // Sections are told apart by address, so this must stay a reference. The two loops below
      // walk outwards as long as the neighbour belongs to the same section, and they stop at the
      // ends of the main text.
      const TSection& section = doc.SectionOfPar(pos.Par);
      int32_t first = pos.Par;
      while (first > doc.StoryFirstPar(Story::Main) && &doc.SectionOfPar(first - 1) == &section) --first;
      int32_t last = pos.Par;
      while (last < doc.StoryLastPar(Story::Main) && &doc.SectionOfPar(last + 1) == &section) ++last;
      range = MakeRange(TDocPos{first, 0}, TDocPos{last, ParLength(doc, last)});
      break;
    }
    default: return;
  }
  SelectRange(doc, range);
  // An empty range, such as a place without a word, selects nothing; the highlighting of instances
  // and the mouse tool have nothing to work on then.
  if (!HasSelection(doc)) return;
  PlaceCaretAtSelectionStart(doc);
  doc.Highlighting().StartInstanceHighlight();
  if (FHooks.ApplyMouseToolToSelection) FHooks.ApplyMouseToolToSelection(doc);
}

// Moving reads the selection inside the operation and gets only a direction. Joining, splitting
// and sorting get the first and last paragraph of the first range: a selection from the middle of
// paragraph 3 to the middle of paragraph 6 passes 3 and 6, so partly selected paragraphs count
// whole.
void TEditCommands::RunParagraphOperation(TDoc& doc, int32_t id) {
  if (id == EditCmd::MoveParagraphsUp || id == EditCmd::MoveParagraphsDown) {
    int32_t direction = id == EditCmd::MoveParagraphsUp ? -1 : 1;
    doc.PerformOperation(otMoveParagraphs, {&direction});
    return;
  }
  NormalizeFragment(doc, doc.Selection());
  const TDocRange range = doc.Selection().GetRange(0);
  int32_t first = range.Start.Par;
  int32_t last = range.Finish.Par;
  switch (id) {
    case EditCmd::JoinParagraphs: doc.PerformOperation(otJoinParagraphs, {&first, &last}); break;
    case EditCmd::SplitParagraphs: doc.PerformOperation(otSplitParagraphs, {&first, &last}); break;
    default: {
      uint8_t descending = id == EditCmd::SortDescending ? 1 : 0;
      doc.PerformOperation(otSortParagraphs, {&first, &last, &descending});
      break;
    }
  }
}

// Uppercase has no case in the switch, as it is the starting mode 1. Mode 0 converts between
// keyboard layouts and is the one ConvertBetweenLayouts uses too; there the Selection field of the
// pair is set to 1, while here the pair is left as constructed.
void TEditCommands::ConvertCase(TDoc& doc, int32_t id) {
  uint8_t mode = 1;
  switch (id) {
    case EditCmd::ConvertLayoutNext: mode = 0; break;
    case EditCmd::Lowercase: mode = 2; break;
    case EditCmd::InvertCapitals: mode = 3; break;
    case EditCmd::SentenceCase: mode = 4; break;
    case EditCmd::HeadingCase: mode = 5; break;
    default: break;
  }
  NormalizeFragment(doc, doc.Selection());
  uint16_t flags = ConvertFlag::RestoreSelection;
  TKeyboardConversion nextLayout;
  doc.PerformOperation(otConvertText, {&doc.Selection(), nullptr, &mode, &nextLayout, &flags});
}

void TEditCommands::ConvertBetweenLayouts(TDoc& doc) {
  // The conversion offers the pair that starts from the layout of the language at the caret for
  // the user to confirm; with fewer than two layouts it tells the user instead.
  TKeyboardConversion pair;
  // This field is what sets the command apart from ConvertLayoutNext, which calls the same
  // operation with the same mode and flags.
  pair.Selection = 1;
  uint8_t mode = 0;
  uint16_t flags = ConvertFlag::RestoreSelection;
  NormalizeFragment(doc, doc.Selection());
  doc.PerformOperation(otConvertText, {&doc.Selection(), nullptr, &mode, &pair, &flags});
}

}  // namespace tessarin
