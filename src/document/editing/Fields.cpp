/*
 * Inserts, edits, removes and follows fields, hyperlinks above all, and ties the editing actions
 * to operation types in the registration functions at the end. The building blocks that set marks,
 * field code or font each make a step, execute it at once and then add it to the document's
 * current operation; the larger actions combine them with typing and replacing text. Loops that
 * change several fields or ranges run from the last to the first, so that a change does not shift
 * positions still to be handled. The caret and selection wanted afterwards go into the current
 * post actions, where a later call overwrites an earlier one, so an action sets its own values
 * last.
 */
#include "document/editing/Fields.h"
#include "document/editing/AlphaIndex.h"
#include "document/editing/Notes.h"
#include "document/editing/TableOfContents.h"

#include <algorithm>
#include <utility>

#include "document/editing/Bookmarks.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/FieldUpdate.h"
#include "document/editing/IndexEntries.h"
#include "document/editing/LinkHistory.h"
#include "document/editing/Sections.h"
#include "document/io/ReaderServices.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/TextServices.h"
#include "document/model/FieldInstructions.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperationType.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/Utf8.h"
#include "platform/ISoundEvents.h"

namespace tessarin {

// Shown by ShowHyperlinkAddresses for each link it has to skip because replacing the link's text
// would take such a mark away.
const char* const AddressInNoteEndText =
    "This operation is not possible when the selection includes the last paragraph mark of a footnote/endnote.";
const char* const BrokenBookmarkLinksText =
    "One or several hyperlinks in this document are referring to bookmarks that no longer exist. Would you like "
    "Tessarin to select these hyperlinks?\r\rWhen they are selected, you can deactivate, or delete them all at one "
    "go.\r\rIf you want to deal with these hyperlinks one by one, do no forget to format the multiple selection in "
    "any suitable way first so that you do not lose track of the hyperlinks.";

namespace {

// Both pointers are null until installed, and nothing here deletes them: whoever installs an
// object keeps it alive until another one, or null, is set. FollowHyperlink throws when it needs
// the targets and there are none.
ILinkTargets* InstalledTargets = nullptr;
IFieldUpdates* InstalledUpdates = nullptr;

// Header/footer editing is left by the main window's command; without it there is nothing
// that could be edited, so nothing to leave.
void LeaveHeaderFooterEditing(TDoc& doc) {
  if (doc.EditedHeaderFooter()) doc.ToggleHeaderFooterMode(nullptr, 0, nullptr);
}

// Copies the caret and selection as they stand at the moment of the call, so it belongs after the
// step has been executed.
void FieldKeepCaretAndSelection(TDoc& doc) {
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = doc.Caret();
  actions.Selection->Assign(doc.Selection());
}

// Each byte becomes one UTF-16 unit of the same value; nothing is decoded as UTF-8. Without the
// cast to unsigned char, a platform with signed char would turn byte 0xE9 into 0xFFE9 instead of
// 0x00E9.
std::u16string FieldWiden(std::string_view text) {
  std::u16string wide;
  for (char c : text) wide += char16_t(static_cast<unsigned char>(c));
  return wide;
}

// Gives the text as bytes, low byte first: U+20AC becomes AC 20. TypeText has to be told with
// InsertFlag::Utf16 that it gets pairs of bytes.
TMemory Utf16Units(const std::u16string& text) {
  TMemory units;
  for (char16_t c : text) {
    units.AppendByte(uint8_t(c & 0xFF));
    units.AppendByte(uint8_t(c >> 8));
  }
  return units;
}

// The class is tested along with the type, because fields of other classes, such as locked ranges,
// are made without setting a type.
bool IsHyperlink(const TField& field) {
  return field.Class == FieldClass::Field && field.Type == FieldTypeCode::Hyperlink;
}

// The fields of the list, copied: removing a field refreshes the lists the index hands out.
std::vector<TField*> Copy(const std::vector<TField*>& list) { return list; }

// Turns a bit of the edit options off for the length of a scope.
class TEditOptionOff {
public:
  // Saves the whole flag word, not just the one bit, so any other edit option changed during the
  // scope is put back as well. Copying is ruled out because a second destructor would write the
  // saved flags again at another time.
  explicit TEditOptionOff(uint32_t bit) : FSaved(Options().Edit.Flags) { Options().Edit.Flags &= ~bit; }
  TEditOptionOff(const TEditOptionOff&) = delete;
  TEditOptionOff& operator=(const TEditOptionOff&) = delete;
  ~TEditOptionOff() { Options().Edit.Flags = FSaved; }

private:
  uint32_t FSaved;
};

// True when the range takes in the final paragraph mark of a footnote or endnote.
bool TakesNoteEnd(TDoc& doc, const TDocRange& range) {
  for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < doc.ParCount(); ++p) {
    const int32_t story = doc.StoryOfPar(p);
    if (story != Story::Footnotes && story != Story::Endnotes) continue;
    // Paragraphs before the last one of the range lose their mark in any case; in the last one it
    // depends on where the range ends. With a Length() of 6, a finish offset of 5 leaves the mark
    // alone and 6 takes it.
    const bool markTaken = p < range.Finish.Par || range.Finish.Offset >= doc.Par(p).Length();
    if (!markTaken) continue;
    TDocRange note;
    if (!doc.FieldIndex().FindFieldAt(TDocPos{p, 0, 0, 0}, &note, TFieldTypeSet(), AnyFieldType,
                                      FieldClass::NoteText)) {
      // Without a note field around the paragraph, just the last paragraph of the whole footnote
      // or endnote story counts as a note's end.
      if (p == doc.StoryLastPar(story)) return true;
      continue;
    }
    // A note can have several paragraphs. Taking the mark of an earlier one merely joins two
    // paragraphs of the same note, so the search goes on.
    if (note.Finish.Par == p) return true;
  }
  return false;
}

// The caret stays when it lies in a selected range, ends included; otherwise it goes to the
// start of the first range.
TDocPos CaretInSelection(TDoc& doc) {
  const TCompoundFragment& selection = doc.Selection();
  for (int32_t r = 0; r < selection.Count(); ++r)
    if (PosInRangeIncl(doc.Caret(), selection.GetRange(r))) return doc.Caret();
  // Needs at least one range; LockUnlockSelection makes sure of that by returning early when
  // nothing is selected.
  return selection.GetRange(0).Start;
}

}  // namespace

ILinkTargets* LinkTargets() { return InstalledTargets; }
void SetLinkTargets(ILinkTargets* targets) { InstalledTargets = targets; }
IFieldUpdates* FieldUpdates() { return InstalledUpdates; }
void SetFieldUpdates(IFieldUpdates* updates) { InstalledUpdates = updates; }

// The document takes ownership of the field, and the returned reference is to the document's
// object. The field is added before the step is made, since the step refers to it. For an empty
// range the given endRank is ignored.
TField& InsertFieldMarks(TDoc& doc, std::unique_ptr<TField> field, const TDocRange& range, int32_t startRank,
                         int32_t endRank) {
  TField& added = doc.AddField(std::move(field));
  auto step = std::make_unique<TInsDelFieldOperation>(doc, false, added);
  step->WhichMarks = 3;
  step->StartPar = range.Start.Par;
  step->StartOffset = range.Start.Offset;
  step->StartRank = startRank;
  step->EndPar = range.Finish.Par;
  step->EndOffset = range.Finish.Offset;
  // The start mark goes in first: an end mark in front of the marks there would stand in
  // front of its own start.
  step->EndRank = IsEmptyRange(range) ? LastMarkRank : endRank;
  step->Execute();
  doc.AddSubOperation(std::move(step));
  // The index still describes the document without the new marks, so it has to be brought up to
  // date before it is asked again.
  doc.FieldIndex().MarkDirty();
  return added;
}

// Values left undefined in the format keep what the text has, so callers start from
// UndefCharFormat and fill in just what should change. An empty range adds no step to the
// operation.
void FormatRangeFont(TDoc& doc, const TDocRange& range, const TCharFormat& format) {
  if (IsEmptyRange(range)) return;
  auto op = std::make_unique<TFormatFontOperation>(doc);
  op->FirstPar = range.Start.Par;
  op->StartOffset = range.Start.Offset;
  op->LastPar = range.Finish.Par;
  op->EndOffset = range.Finish.Offset;
  op->NewValues = format;
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

// The instruction is changed through a step and not by assigning to the field, so that the change
// belongs to the current operation. The text the field shows is not recomputed here.
void SetFieldCode(TDoc& doc, TField& field, const std::u16string& code) {
  auto op = std::make_unique<TEditFieldOperation>(doc, field, code);
  op->Execute();
  doc.AddSubOperation(std::move(op));
  doc.FieldIndex().MarkDirty();
  FieldKeepCaretAndSelection(doc);
}

// Takes the marks away and leaves the text between them in place. A field for which the index
// finds no range is skipped without an error.
void RemoveField(TDoc& doc, TField& field) {
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(field, range)) return;
  auto step = std::make_unique<TInsDelFieldOperation>(doc, true, field);
  step->WhichMarks = 3;
  step->StartPar = range.Start.Par;
  step->StartOffset = range.Start.Offset;
  step->EndPar = range.Finish.Par;
  step->EndOffset = range.Finish.Offset;
  step->Execute();
  doc.AddSubOperation(std::move(step));
  TPostActions& actions = doc.CurrentPostActions();
  actions.ScrollX = UndefValue;
  // This replaces any caret and selection set earlier in the operation, so callers that want
  // others must set them after their last RemoveField.
  FieldKeepCaretAndSelection(doc);
}

// Looks at the caret, unless there is a selection that does not hold it; then the start of the
// first selected range decides. The ends of a range count as inside. The range may be null when
// the caller needs just the field, and the result is null when there is no such field.
TField* GetHyperlinkAtSelection(TDoc& doc, TDocRange* range, uint8_t fieldType) {
  TDocPos pos = doc.Caret();
  if (HasSelection(doc)) {
    const TCompoundFragment& selection = doc.Selection();
    bool holdsCaret = false;
    for (int32_t r = 0; r < selection.Count() && !holdsCaret; ++r)
      holdsCaret = PosInRangeIncl(doc.Caret(), selection.GetRange(r));
    if (!holdsCaret) pos = selection.GetRange(0).Start;
  }
  return doc.FieldIndex().FindFieldAt(pos, range, TFieldTypeSet(), fieldType, FieldClass::Field);
}

void DeactivateHyperlink(TDoc& doc, TField& field) {
  TDocRange range;
  // The range has to be read before the marks go, since the index cannot give it afterwards. It
  // stays valid for the formatting below because no text is removed.
  if (!doc.FieldIndex().GetFieldRange(field, range)) return;
  RemoveField(doc, field);

  const TPar& startPar = doc.Par(range.Start.Par);
  // Decides where the new look comes from. For a link in one paragraph with a Length() of 6, the
  // range 0 to 5 already counts as whole, with or without the paragraph mark; 0 to 4 or 1 to 5
  // does not.
  const bool wholePars = range.Start.Offset == 0 && range.Finish.Offset >= doc.Par(range.Finish.Par).Length() - 1;
  TCharFormat around;
  if (!wholePars) {
    if (range.Start.Offset > 0) {
      // Text stands in front of the link in its paragraph, so the character just before it is the
      // model: for a link starting at offset 4, the one at offset 3.
      around = CharFormatAtOffset(startPar, range.Start.Offset - 1);
    } else {
      // The link opens its paragraph but text follows it, so the first character behind the link
      // is the model.
      around = CharFormatAtOffset(doc.Par(range.Finish.Par), range.Finish.Offset);
    }
  } else {
    // With whole paragraphs there is no neighbouring text to follow, so the paragraph style gives
    // the look. A style index outside the table leaves the default character format.
    const int32_t style = startPar.Format()[ParValue::Style];
    around = DefCharFormat();
    if (style >= 0 && style < doc.Styles().Count()) doc.Styles().Style(style).GetEffectiveFormat(&around, nullptr, 0);
  }
  // Just the underline and the colour are put back, the two values InsertHyperlink sets; bold,
  // font or size applied to the link text stay.
  TCharFormat restore = UndefCharFormat();
  restore[CharValue::Underline] = around[CharValue::Underline];
  restore[CharValue::FontColor] = around[CharValue::FontColor];
  FormatRangeFont(doc, range, restore);
  doc.CurrentPostActions().Selection->Clear();
}

// Each DeactivateHyperlink clears the selection in the post actions, so the selection and caret
// are saved first and written back after the loop.
void DeactivateHyperlinks(TDoc& doc) {
  TFragmentPtr selection = NewCompoundFragment();
  selection->Assign(doc.Selection());
  const TDocPos caret = doc.Caret();
  const std::vector<TField*> links = Copy(doc.FieldIndex().CollectFieldsAtSelection(FieldTypeCode::Hyperlink).Hyperlinks);
  for (auto it = links.rbegin(); it != links.rend(); ++it) DeactivateHyperlink(doc, **it);
  TPostActions& actions = doc.CurrentPostActions();
  actions.Selection->Assign(*selection);
  actions.Caret = caret;
}

// With a selection and an empty displayText, the selected text stays and becomes the link.
// Otherwise displayText is typed at the caret or over each selected range, and every range gets a
// field of its own with the same code.
void InsertHyperlink(TDoc& doc, const std::u16string& code, const std::u16string& displayText) {
  TFragmentPtr ranges = NewCompoundFragment();
  const bool bareCaret = !HasSelection(doc);
  if (bareCaret) {
    ranges->GetRange(0) = TDocRange{doc.Caret(), doc.Caret()};
  } else {
    ranges->Assign(doc.Selection());
  }
  // The ranges are kept in the copy. In the loop each one is selected alone, so that typing
  // replaces that range and leaves the others.
  doc.Selection().Clear();
  const bool typed = bareCaret || !displayText.empty();
  // Only the link's own look: the rest of the options' format is the default character
  // format, which would take away the font and size the text has.
  TCharFormat linkFormat = UndefCharFormat();
  linkFormat[CharValue::Underline] = Options().Edit.HyperlinkFormat[CharValue::Underline];
  linkFormat[CharValue::FontColor] = Options().Edit.HyperlinkFormat[CharValue::FontColor];

  for (int32_t r = ranges->Count() - 1; r >= 0; --r) {
    TDocRange range = ranges->GetRange(r);
    if (typed) {
      // The state and the option change end with this block, so inserting the marks and formatting
      // below run without them.
      TPushedState retype(doc.State(), FieldState::HyperlinkTextRetype);
      TEditOptionOff smartCut(SmartCutPasteOption);
      doc.Selection().Clear();
      if (IsEmptyRange(range)) {
        doc.Caret() = range.Start;
      } else {
        doc.Selection().GetRange(0) = range;
        doc.Caret() = range.Finish;
      }
      TypeText(doc, Utf16Units(displayText), InsertFlag::Utf16);
      doc.Selection().Clear();
      // The link reaches to where typing left the caret, whatever the old length was: "Home" typed
      // over offsets 10 to 13 gives a link from 10 to 14.
      range.Finish = doc.Caret();
    }
    auto field = std::make_unique<TField>();
    field->Class = FieldClass::Field;
    field->Type = FieldTypeCode::Hyperlink;
    field->Instruction = code;
    InsertFieldMarks(doc, std::move(field), range, LastMarkRank, LastMarkRank);
    // Formatting comes after the typing, so that it covers the new text, and uses the range with
    // its adjusted finish.
    FormatRangeFont(doc, range, linkFormat);
  }
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = doc.Caret();
  actions.ScrollX = UndefValue;
  actions.Selection->Clear();
}

// Replaces the text each selected link shows with its address, leaving the instruction as it is.
// Working backwards matters here because addresses and old texts usually differ in length.
void ShowHyperlinkAddresses(TDoc& doc) {
  const std::vector<TField*> links = Copy(doc.FieldIndex().CollectFieldsAtSelection(FieldTypeCode::Hyperlink).Hyperlinks);
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    TField& link = **it;
    TDocRange range;
    if (!doc.FieldIndex().GetFieldRange(link, range)) continue;
    const THyperlinkInstruction instruction = ParseHyperlinkInstruction(link.Instruction);
    // Wide on both sides: an address beyond the code page would otherwise be written, and
    // compared, as question marks.
    std::u16string address = instruction.URLW;
    // An address "a.htm" with the bookmark "top" gives "a.htm#top"; a link within the document
    // gives "#top".
    if (!instruction.BookmarkW.empty()) address += u"#" + instruction.BookmarkW;
    if (TakesNoteEnd(doc, range)) {
      if (IEditingServices* services = EditingServices()) {
        services->ShowInformation(AddressInNoteEndText);
      } else {
        throw TNotAvailable("message boxes");
      }
      // One refused link does not stop the others from being changed.
      continue;
    }
    // A link that already shows its address is left out, so no needless replacement enters the
    // operation.
    if (GetRangeTextW(doc, range, TextFlags::Plain) == address) continue;
    // These three are named variables so that the states hold until the replacement is done;
    // unnamed temporaries would be popped at the end of their own statement.
    TPushedState noLanguage(doc.State(), InputLanguageState::NoInputLanguage);
    TPushedState retype(doc.State(), FieldState::HyperlinkTextRetype);
    TPushedState wholeLink(doc.State(), PrimitiveState::KeepWholeHyperlink);
    ReplaceRange(doc, range.Start, range.Finish, 0, address);
  }
}

// Used for tables of contents: removes the field and then the page references and hyperlinks that
// start inside its former range. Their text stays, and inner fields of other types stay fields.
void RemoveFieldAndLinks(TDoc& doc, TField& field) {
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(field, range)) return;
  RemoveField(doc, field);
  const std::vector<TField*> fields = Copy(doc.FieldIndex().FieldList());
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    TField& inner = **it;
    if (inner.Class != FieldClass::Field ||
        (inner.Type != FieldTypeCode::PageRef && inner.Type != FieldTypeCode::Hyperlink))
      continue;
    TDocRange innerRange;
    // Each range is asked for afresh, as removals earlier in the loop have changed the marks.
    if (doc.FieldIndex().GetFieldRange(inner, innerRange) && PosInRange(innerRange.Start, range))
      RemoveField(doc, inner);
  }
}

// Both marks go to the caret with no text between them. As the range is empty, InsertFieldMarks
// replaces the 0 passed as end rank with LastMarkRank.
TField& InsertEmptyField(TDoc& doc, std::unique_ptr<TField> field) {
  const TDocPos caret = doc.Caret();
  TField& added = InsertFieldMarks(doc, std::move(field), TDocRange{caret, caret}, LastMarkRank, 0);
  doc.CurrentPostActions().Caret = doc.Caret();
  return added;
}

// Types a single placeholder character and puts the field around it, so that the later update has
// a result to replace.
TField& InsertField(TDoc& doc, uint8_t fieldType, const std::string& arguments) {
  TMemory placeholder;
  placeholder.AppendByte(fieldType == FieldTypeCode::NumWords ? 'a' : '?');
  // The placeholder is a single byte, so the Utf16 flag must stay off.
  TypeText(doc, placeholder, 0);
  doc.Selection().Clear();
  TDocRange range{doc.Caret(), doc.Caret()};
  // Typing leaves the caret behind the placeholder: at offset 5 the field covers 4 to 5. The lower
  // limit keeps the start from becoming negative.
  range.Start.Offset = std::max(range.Finish.Offset - 1, 0);

  auto field = std::make_unique<TField>();
  field->Class = FieldClass::Field;
  field->Type = fieldType;
  std::string keyword(FieldKindName(fieldType));
  if (keyword.size() > 255) keyword.resize(255);
  // The 255 limit applies to the keyword alone; arguments follow after one space at full length.
  field->Instruction = FieldWiden(arguments.empty() ? keyword : keyword + " " + arguments);
  TField& added = InsertFieldMarks(doc, std::move(field), range, LastMarkRank, 0);
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = range.Finish;
  actions.Selection->Clear();
  return added;
}

// Works in two ways. With a list, it removes the locks in it and passes over fields of other
// classes; without one, it locks each non-empty selected range.
void LockUnlockSelection(TDoc& doc, const std::vector<TField*>* lockFields) {
  if (lockFields) {
    for (auto it = lockFields->rbegin(); it != lockFields->rend(); ++it)
      if ((*it)->Class == FieldClass::LockedRange) RemoveField(doc, **it);
    FieldKeepCaretAndSelection(doc);
    return;
  }
  if (!HasSelection(doc)) return;
  const std::vector<TField*> locks = Copy(doc.FieldIndex().LockFields());
  const TCompoundFragment& selection = doc.Selection();
  for (int32_t r = selection.Count() - 1; r >= 0; --r) {
    const TDocRange range = selection.GetRange(r);
    if (IsEmptyRange(range)) continue;
    // Just a lock with exactly the same range counts. A lock over offsets 3 to 8 does not keep 3
    // to 9 from getting its own.
    const bool locked = std::any_of(locks.begin(), locks.end(), [&](TField* lock) {
      TDocRange lockRange;
      return doc.FieldIndex().GetFieldRange(*lock, lockRange) && SameRange(lockRange, range);
    });
    if (locked) continue;
    auto field = std::make_unique<TField>();
    field->Class = FieldClass::LockedRange;
    TField& added = doc.AddField(std::move(field));
    doc.FieldIndex().InsertFieldStep(added, range.Start.Par, range.Start.Offset, range.Finish.Par,
                                     range.Finish.Offset);
  }
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = CaretInSelection(doc);
  actions.Selection->Clear();
}

// Finds links to missing bookmarks of this document and, if the user agrees, selects them all. The
// instructions and text are not changed.
void CheckBrokenBookmarkLinks(TDoc& doc) {
  if (doc.FieldCount() == 0) return;
  TFieldIndex& index = doc.FieldIndex();
  index.Refresh();
  std::vector<TDocRange> broken;
  for (TField* field : Copy(index.FieldList())) {
    if (!IsHyperlink(*field)) continue;
    const THyperlinkInstruction link = ParseHyperlinkInstruction(field->Instruction);
    // A link with an address is passed over, since its bookmark belongs to the target and cannot
    // be looked up here.
    if (!link.URL.empty() || link.Bookmark.empty() || IsBookmarkNameUsed(doc, link.Bookmark, nullptr)) continue;
    TDocRange range;
    if (!index.GetFieldRange(*field, range) || doc.StoryOfPar(range.Start.Par) == Story::HeadersFooters) continue;
    broken.push_back(range);
  }
  if (broken.empty()) return;
  IEditingServices* services = EditingServices();
  // Missing message boxes are an error just when there is something to report; a document without
  // broken links returns earlier.
  if (!services) throw TNotAvailable("message boxes");
  if (!services->ConfirmOptional(BrokenBookmarkLinksMessage, BrokenBookmarkLinksText)) return;

  // The collected ranges all lie outside headers and footers, so that editing mode is left before
  // they are selected.
  LeaveHeaderFooterEditing(doc);
  TCompoundFragment& selection = doc.Selection();
  selection.SetCount(int32_t(broken.size()));
  for (size_t i = 0; i < broken.size(); ++i) selection.GetRange(int32_t(i)) = broken[i];
  selection.Normalize();
  UpdateCurrentFormat(doc);
  ILayoutUpdate* layout = LayoutUpdate();
  {
    TPushedState holdRepaints(doc.State(), DocState::HoldRepaints);
    doc.Caret() = selection.GetRange(0).Start;
    // The caret moves while repaints are held. The block ends before scrolling and RepaintAll, so
    // these are not held back.
    if (layout) layout->SetCaretAt(doc, selection.GetRange(0).Start);
  }
  if (layout) {
    layout->ScrollToCaret(doc, 1);
    layout->RepaintAll(doc);
  }
  if (IDocManagement* management = DocServices().Management) management->RequestRefresh();
}

void FollowHyperlink(TDoc& doc, TField& field) {
  const THyperlinkInstruction link = ParseHyperlinkInstruction(field.Instruction);
  // A bookmark without an address lies in this document, so neither link targets nor the sound are
  // needed.
  if (link.URL.empty() && !link.Bookmark.empty()) {
    GoToBookmark(doc, link.Bookmark, false, &field);
    return;
  }
  ILinkTargets* targets = LinkTargets();
  if (!targets) throw TNotAvailable("opening hyperlinks");
  SoundEvents().PlayEvent(FollowLinkSound);
  // The desktop reads addresses and file names in UTF-8: the 8-bit address would lose every
  // character beyond the code page.
  const std::string address = WideToUtf8(link.URLW);
  // For an internet address the bookmark travels along, as in "example.org#top", and the opener
  // gets no folder. File names go on below, where the bookmark is handled separately.
  if (IsInternetAddressText(link.URL, Options().TopLevelDomains) && link.URL.find("file://") == std::string::npos) {
    targets->OpenHyperlink(link.BookmarkW.empty() ? address : address + "#" + WideToUtf8(link.BookmarkW), {});
    return;
  }
  // Relative names are the document's own: they resolve against its folder, not against
  // whatever folder the program happens to be in.
  const std::filesystem::path folder = doc.FileName().parent_path();
  targets->OpenHyperlink(address, folder);
  if (link.Bookmark.empty()) return;
  std::string file = address;
  if (file.rfind("file://", 0) == 0) file.erase(0, 7);
  if (TDoc* target = targets->ActivateOpenDoc(file, folder)) GoToBookmark(*target, link.Bookmark, false, nullptr);
}

void RegisterFieldBodies() {
  RegisterOperationBody(otSetFieldCode, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    SetFieldCode(doc, params.Ref<TField>(0), params.Ref<std::u16string>(1));
  });
  RegisterOperationBody(otRemoveHyperlink, [](TDoc& doc, const TOperationParams&, TBodyResult&) {
    if (TField* link = GetHyperlinkAtSelection(doc, nullptr, FieldTypeCode::Hyperlink)) DeactivateHyperlink(doc, *link);
  });
  RegisterOperationBody(otDeactivateHyperlinks,
                        [](TDoc& doc, const TOperationParams&, TBodyResult&) { DeactivateHyperlinks(doc); });
  // Links already in the selection lose their marks first, so that the new link is not nested with
  // them; their text stays. A missing second parameter counts as empty display text.
  RegisterOperationBody(otInsertHyperlink, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    const std::vector<TField*> links =
        Copy(doc.FieldIndex().CollectFieldsAtSelection(FieldTypeCode::Hyperlink).Hyperlinks);
    for (auto it = links.rbegin(); it != links.rend(); ++it) RemoveField(doc, **it);
    const std::u16string* text = params.Get<std::u16string>(1);
    InsertHyperlink(doc, params.Ref<std::u16string>(0), text ? *text : std::u16string());
  });
  RegisterOperationBody(otShowHyperlinkAddresses,
                        [](TDoc& doc, const TOperationParams&, TBodyResult&) { ShowHyperlinkAddresses(doc); });
  RegisterOperationBody(otRemoveTocFields, [](TDoc& doc, const TOperationParams&, TBodyResult&) {
    // When the selection touches several tables of contents, the first in the list is removed and
    // the others stay.
    const std::vector<TField*>& tocs = doc.FieldIndex().CollectFieldsAtSelection(FieldTypeCode::Toc).Tocs;
    if (!tocs.empty()) RemoveFieldAndLinks(doc, *tocs.front());
  });
  RegisterOperationBody(otInsertEmptyField, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    // The field is moved out of the parameters into the document, so the parameter is empty
    // afterwards and a null one inserts nothing.
    auto& field = params.Ref<std::unique_ptr<TField>>(0);
    if (field) InsertEmptyField(doc, std::move(field));
  });
  // The dispatcher updates the new field as a second step; without the update service the
  // field would keep its placeholder, so the action is not offered at all.
  RegisterOperationBody(
      otInsertField,
      [](TDoc& doc, const TOperationParams& params, TBodyResult& result) {
        const std::string* arguments = params.Get<std::string>(1);
        result.Field = &InsertField(doc, params.Ref<uint8_t>(0), arguments ? *arguments : std::string());
      },
      [] { return HasOperationBody(otUpdateFields); });
  RegisterOperationBody(otRemoveFields, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    const std::vector<TField*> fields = params.Ref<std::vector<TField*>>(0);
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) RemoveField(doc, **it);
  });
  RegisterOperationBody(otLockUnlockSelection, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    // Here a missing list has a meaning of its own: it asks for locking the selection instead of
    // unlocking.
    LockUnlockSelection(doc, params.Get<std::vector<TField*>>(0));
  });
}

// Inserting a field depends on more than RegisterFieldBodies: its availability check looks for the
// otUpdateFields body, which RegisterFieldUpdateBody installs.
void RegisterFieldAndSectionBodies() {
  RegisterFieldBodies();
  RegisterFieldUpdateBody();
  RegisterBookmarkBodies();
  RegisterIndexEntryBodies();
  RegisterSectionBodies();
  RegisterTableOfContentsBody();
  RegisterAlphaIndexBody();
  RegisterNoteBodies();
}

}  // namespace tessarin
