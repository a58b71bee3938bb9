/*
 * Carries out the commands for fields, tables of contents, footnotes, endnotes and indexes.
 * Execute passes ids that Handles doesn't know to the next handler, asks Runs whether the needed
 * hooks and operation bodies exist, and then Run collects the fields at the selection and branches
 * to one method per task. The document's content changes through operations of the document, while
 * selecting and navigating only move the selection and caret. Several commands record more than
 * one operation; they note the undo index or operation serial beforehand and mark the later
 * operations as grouped, so that one undo takes the whole command back.
 */
#include "ui/commands/ReferenceCommands.h"

#include <algorithm>

#include "document/editing/EditPrimitives.h"
#include "document/editing/FieldUpdate.h"
#include "document/editing/Notes.h"
#include "document/editing/TableOfContents.h"
#include "document/editing/TableQueries.h"
#include "document/io/IMessageBoxes.h"
#include "document/layout/Pagination.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperation.h"
#include "document/model/SectionSettings.h"
#include "document/model/TOperationType.h"
#include "foundation/Errors.h"
#include "foundation/Utf8.h"
#include "ui/filecommands/EditCommands.h"

namespace tessarin {

// EditIndex asks this while the index it found is selected. Yes rebuilds that index, No goes on to
// a new one, and any other answer ends the command.
const char* const ExistingIndexQuestion =
    "This document already contains an index.\r\rClick \"Yes\" to modify the selected index.\r\rClick \"No\" to "
    "create a new index.";
// AutoMark fills in by how much the list of index entries has grown.
const char* const NewEntriesAddedText = "New entries added: %s";
const char* const NoTwoColumnTableText = "The \"%s\" document doesn't contain a two-column table.";

namespace {

// Set as the kind override before the field removal that begins a deletion of fields with their
// text.
constexpr uint8_t OkDeleteText = 20;
constexpr uint8_t OkInsertField = 47;
constexpr int32_t SelectingFieldsState = 13;
constexpr int32_t CopyingFieldsState = 17;

// Kinds whose results come from pagination.
bool IsPageDependent(uint8_t type) {
  // UpdateFieldMenu paginates before it updates a field of one of these kinds, because their
  // results would otherwise come from an outdated page layout.
  switch (type) {
    case FieldTypeCode::StyleRef:
    case 26:  // NUMPAGES
    case FieldTypeCode::Page:
    case FieldTypeCode::PageRef:
    case 66:  // SECTIONPAGES
    case FieldTypeCode::NoteRef: return true;
    default: return false;
  }
}

// 0xA0 is the no-break space. Paragraph marks don't count as blank here; Trimmed handles them
// itself.
bool Blank(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0; }

// The two ends are treated differently: the back loses blanks, paragraph marks and every character
// below 32, the front loses blanks only. " Tree\t\r" becomes "Tree", and text made of blanks alone
// becomes empty.
std::u16string Trimmed(std::u16string text) {
  while (!text.empty() && (Blank(text.back()) || text.back() == u'\r' || text.back() < 32)) text.pop_back();
  size_t start = 0;
  while (start < text.size() && Blank(text[start])) ++start;
  return text.substr(start);
}

// Folds A-Z only, so "Tree" equals "TREE", but accented letters must match exactly. The lengths
// are compared first so that one index is valid in both strings.
bool SameTextIgnoringCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The newest operation joins the one recorded before it, when the command recorded it.
void GroupNewest(TDoc& doc, int32_t serialBefore, uint8_t kind = 255) {
  // An unchanged serial means the command recorded nothing. The newest operation then belongs to
  // an earlier command and must not be tied to the one before it. An operation at index 0 has no
  // predecessor to join, and kind 255 leaves the kind as it is.
  if (doc.GetLastOperationSerial() == serialBefore || doc.UndoIndex() < 1) return;
  TOperation& newest = doc.UndoList().Operation(doc.UndoIndex());
  if (kind != 255) newest.Kind = kind;
  newest.GroupedWithPrevious = true;
}

// Run gets its lists by reference from the field index. A copy keeps a command's list steady while
// later calls use the index again; only the pointers are copied, not the fields.
std::vector<TField*> Copy(const std::vector<TField*>& list) { return list; }

// Go To, Previous and Next footnote and endnote, and the two switches.
bool IsNoteNavigation(int32_t id) {
  // The range test relies on the ids from GoToFootnote to NextEndnote being consecutive with no
  // other command between them. The two switches lie outside it and are tested by themselves.
  return (id >= RefCmd::GoToFootnote && id <= RefCmd::NextEndnote) || id == RefCmd::SwitchFootnote ||
         id == RefCmd::SwitchEndnote;
}

// The caret alone at the position, brought into view.
void PlaceCaretInView(TDoc& doc, const TDocPos& pos) {
  // Caret and anchor get the same position, so nothing is left selected. A document without a
  // window is only repositioned, not scrolled or painted.
  doc.Selection().Clear();
  doc.Caret() = pos;
  doc.Anchor() = pos;
  if (doc.Window()) {
    doc.ScrollToCaret(1);
    doc.Repaint();
  }
}

// The start of the field's range as the field index has it now.
bool FieldStart(TDoc& doc, const TField* field, TDocPos& start) {
  // A null field gives false, so callers may pass a note's reference without testing it. On false,
  // start keeps its old value.
  TDocRange range;
  if (!field || !doc.FieldIndex().GetFieldRange(*field, range)) return false;
  start = range.Start;
  return true;
}

}  // namespace

// Finds the notes before, at and after the caret, seen from whichever side the caret is on. Inside
// the note story it compares the caret with the notes themselves, elsewhere with their references
// in the text. All three results stay null when the story has no notes.
TNotesAround NotesAround(TDoc& doc, int32_t side, bool goTo) {
  TNotesAround around;
  std::vector<TField*> notes;
  ListStoryNotes(doc, notes, side);
  if (notes.empty()) return around;
  doc.FieldIndex().Refresh();
  const TDocPos caret = doc.Caret();
  const auto count = int32_t(notes.size());
  // One entry per note, with the same index as in notes. A note whose range can't be found, or
  // that has no reference while the caret is in the text, keeps NullRange.
  std::vector<TDocRange> ranges(size_t(count), NullRange);
  for (int32_t i = 0; i < count; ++i) {
    const TField* field = notes[size_t(i)];
    if (doc.StoryOfPar(caret.Par) == side) doc.FieldIndex().GetFieldRange(*field, ranges[size_t(i)]);
    else if (field->NoteRef) doc.FieldIndex().GetFieldRange(*field->NoteRef, ranges[size_t(i)]);
  }
  // Clamping makes the first note its own predecessor and the last its own successor. With three
  // notes, at(-1) gives note 0 and at(3) gives note 2.
  const auto at = [&](int32_t i) { return notes[size_t(std::clamp(i, 0, count - 1))]; };
  // Both ends of a note's range count as inside it. InStory is set even if no note holds the
  // caret; the three notes are then null and GoToNote does nothing.
  if (doc.StoryOfPar(caret.Par) == side) {
    around.InStory = true;
    for (int32_t i = 0; i < count; ++i) {
      const TDocRange& range = ranges[size_t(i)];
      if (CompareDocPos(caret, range.Start) < 0 || CompareDocPos(caret, range.Finish) > 0) continue;
      around.Previous = at(i - 1);
      around.Current = at(i);
      around.Next = at(i + 1);
      break;
    }
    return around;
  }
  // The starting values are the fallbacks when no reference lies before or after the caret. With
  // references starting at 10, 20 and 30 in one paragraph and the caret at 20, previous becomes 0,
  // next 2 and current 1. At 25 no start matches, so current takes the value of next, which is 2.
  int32_t previous = 0, next = count - 1, current = -1;
  for (int32_t i = count - 1; i >= 0; --i) {
    if (CompareDocPos(ranges[size_t(i)].Start, caret) < 0) {
      previous = i;
      break;
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    if (CompareDocPos(ranges[size_t(i)].Start, caret) > 0) {
      next = i;
      break;
    }
  }
  for (int32_t i = 0; i < count; ++i)
    if (SamePos(ranges[size_t(i)].Start, caret)) current = i;
  if (current < 0) current = next;
  // Go To with the caret directly behind a reference means that reference, not the following one.
  // If reference 1 covers 20 to 21, reference 2 starts at 30 and the caret is at 21, current goes
  // from 2 back to 1. Behind the last reference no step is needed, since next already fell back to
  // the last note.
  if (goTo && current > 0 && CompareDocPos(ranges[size_t(current)].Start, caret) > 0 &&
      SamePos(ranges[size_t(current - 1)].Finish, caret))
    --current;
  around.Previous = at(previous);
  around.Current = at(current);
  around.Next = at(next);
  return around;
}

// Skips leading blanks, the first word and the blanks after it, and returns the rest unchanged.
// "PAGEREF abc \h" gives "abc \h"; an instruction of one word gives an empty string, because i
// then equals the size, which substr accepts.
std::u16string FieldArguments(std::u16string_view instruction) {
  size_t i = 0;
  while (i < instruction.size() && Blank(instruction[i])) ++i;
  while (i < instruction.size() && !Blank(instruction[i])) ++i;
  while (i < instruction.size() && Blank(instruction[i])) ++i;
  return std::u16string(instruction.substr(i));
}

// Chooses the one field that the field menu commands act on, or null. With a bare caret it is the
// innermost suitable field around it, with a selection the first suitable one that the field index
// returns.
TField* FieldMenuField(TDoc& doc) {
  const TFieldsAtSelection& at = doc.FieldIndex().CollectFieldsAtSelection(AnyFieldType);
  (void)at;
  std::vector<TField*> around;
  const TCompoundFragment& selection = doc.Selection();
  if (selection.IsSingleEmpty()) {
    const TDocRange caret{doc.Caret(), doc.Caret()};
    doc.FieldIndex().GetFieldsInRange(caret, around);
  } else {
    // The walk stops at the first range of the selection that yields any field; later ranges
    // aren't searched.
    for (int32_t r = 0; r < selection.Count() && around.empty(); ++r)
      doc.FieldIndex().GetFieldsInRange(selection.GetRange(r), around);
  }
  TField* best = nullptr;
  for (TField* field : around) {
    if (field->Class != FieldClass::Field) continue;
    // These kinds never become the menu's field, but fields nested in them still can, for example
    // a page reference inside a table of contents.
    if (field->Type == FieldTypeCode::Toc || field->Type == FieldTypeCode::Index ||
        field->Type == FieldTypeCode::Hyperlink || field->Type == FieldTypeCode::IndexEntry)
      continue;
    if (selection.IsSingleEmpty()) {
      const TDocPos& caret = doc.Caret();
      // Both ends count, so a caret directly behind a field still finds it. Of nested fields that
      // hold the caret, the one starting latest wins: with an outer field starting at 5, an inner
      // one at 9 and the caret at 10, the inner one is chosen.
      if (CompareDocPos(caret, field->Range.Start) < 0 || CompareDocPos(caret, field->Range.Finish) > 0) continue;
      // The innermost field that holds the caret.
      if (!best || CompareDocPos(field->Range.Start, best->Range.Start) >= 0) best = field;
    } else if (!best) {
      best = field;
    }
  }
  return best;
}

// Decides which ids stay here instead of going to the next handler. A new command needs an entry
// here, in Runs and in Run: without the one in Runs, Execute throws, and without the one in Run,
// nothing happens.
bool TReferenceCommands::Handles(int32_t id) {
  if (IsNoteNavigation(id)) return true;
  switch (id) {
    case RefCmd::InsertField:
    case RefCmd::Toc:
    case RefCmd::ModifyToc:
    case RefCmd::UpdateToc:
    case RefCmd::UpdateTocPages:
    case RefCmd::SelectToc:
    case RefCmd::CopyToc:
    case RefCmd::DeactivateToc:
    case RefCmd::DeleteToc:
    case RefCmd::UpdateField:
    case RefCmd::SelectField:
    case RefCmd::CopyField:
    case RefCmd::FieldToText:
    case RefCmd::DeleteField:
    case RefCmd::FieldProperties:
    case RefCmd::UpdateAllFields:
    case RefCmd::NoteDialog:
    case RefCmd::NoteOptions:
    case RefCmd::InsertFootnote:
    case RefCmd::InsertEndnote:
    case RefCmd::ConvertToFootnote:
    case RefCmd::ConvertToEndnote:
    case RefCmd::SwapNotes:
    case RefCmd::DeleteNotes:
    case RefCmd::DeleteFootnotes:
    case RefCmd::DeleteEndnotes:
    case RefCmd::SelectFootnoteRefs:
    case RefCmd::SelectEndnoteRefs:
    case RefCmd::SelectFootnotes:
    case RefCmd::SelectEndnotes:
    case RefCmd::Index:
    case RefCmd::IndexAutoMark:
    case RefCmd::ModifyIndex:
    case RefCmd::UpdateIndex:
    case RefCmd::SelectIndex:
    case RefCmd::CopyIndex:
    case RefCmd::DeactivateIndex:
    case RefCmd::DeleteIndex: return true;
    default: return false;
  }
}

// Answers from the installed hooks and operation bodies alone. The document and selection aren't
// looked at, so a command that runs may still find nothing to do.
bool TReferenceCommands::Runs(int32_t id) {
  if (!Handles(id)) return FHooks.Others && FHooks.Others->Runs(id);
  if (!FHooks.CommandDoc) return false;
  // Navigation only moves the caret, so it needs a document hook but no operation body.
  if (IsNoteNavigation(id)) return true;
  const bool deletes = HasOperationBody(otDeleteFragments);
  const bool removes = HasOperationBody(otRemoveFields);
  const bool updates = HasOperationBody(otUpdateFields);
  switch (id) {
    case RefCmd::InsertField: return bool(FHooks.FieldDialog) && HasOperationBody(otInsertField);
    case RefCmd::Toc:
    case RefCmd::ModifyToc: return bool(FHooks.TocDialog) && HasOperationBody(otBuildTableOfContents);
    case RefCmd::UpdateToc: return HasOperationBody(otBuildTableOfContents);
    case RefCmd::UpdateTocPages: return updates;
    case RefCmd::SelectToc:
    case RefCmd::SelectField:
    case RefCmd::SelectIndex:
    case RefCmd::SelectFootnoteRefs:
    case RefCmd::SelectEndnoteRefs:
    case RefCmd::SelectFootnotes:
    case RefCmd::SelectEndnotes: return true;
    case RefCmd::CopyToc:
    case RefCmd::CopyField:
    // CopyFields only sets up the selection; the copying itself is a command run through this
    // hook.
    case RefCmd::CopyIndex: return bool(FHooks.RunCommand);
    case RefCmd::DeactivateToc: return HasOperationBody(otRemoveTocFields);
    // Deleting takes two operations, the removal of the fields and the deletion of their text.
    // Both bodies must exist, or the command could stop halfway.
    case RefCmd::DeleteToc: return HasOperationBody(otRemoveTocFields) && deletes;
    case RefCmd::UpdateField:
    case RefCmd::UpdateAllFields: return updates;
    case RefCmd::FieldToText:
    case RefCmd::DeactivateIndex: return removes;
    case RefCmd::DeleteField:
    case RefCmd::DeleteIndex: return removes && deletes;
    case RefCmd::FieldProperties: return bool(FHooks.FieldDialog) && HasOperationBody(otChangeFieldProperties);
    case RefCmd::NoteDialog:
    case RefCmd::NoteOptions: return bool(FHooks.NoteDialog) && HasOperationBody(otInsertNote);
    case RefCmd::InsertFootnote:
    case RefCmd::InsertEndnote: return HasOperationBody(otInsertNote);
    case RefCmd::ConvertToFootnote:
    case RefCmd::ConvertToEndnote:
    case RefCmd::SwapNotes: return HasOperationBody(otConvertNotes);
    case RefCmd::DeleteNotes:
    case RefCmd::DeleteFootnotes:
    case RefCmd::DeleteEndnotes: return deletes;
    case RefCmd::Index:
    case RefCmd::ModifyIndex: return bool(FHooks.IndexDialog) && HasOperationBody(otBuildIndex);
    case RefCmd::UpdateIndex: return HasOperationBody(otBuildIndex);
    case RefCmd::IndexAutoMark:
      // Both hooks are called without a further test in AutoMark, so they must be checked here.
      return FHooks.PickConcordanceFile && FHooks.OpenConcordance && HasOperationBody(otAddIndexEntriesForWords);
    default: return false;
  }
}

// The hook's record goes before the global options; with neither there is an exception. The result
// is a reference because the table, note and index commands write the user's choices back into it.
TInternalOptions& TReferenceCommands::Internal() {
  if (FHooks.Internal) return *FHooks.Internal;
  if (!OptionsExist()) throw TNotAvailable("options");
  return Options().Internal;
}

void TReferenceCommands::Paginate(TDoc& doc) {
  if (FHooks.Paginate) {
    FHooks.Paginate(doc);
    return;
  }
  PaginateAll(doc);
}

// An id that nobody can run throws TNotAvailable, while the lack of a current document ends the
// command quietly. The interface is refreshed after every completed Run, even if the command found
// nothing to do.
void TReferenceCommands::Execute(int32_t id) {
  if (!Handles(id)) {
    if (!FHooks.Others) throw TNotAvailable("command " + std::to_string(id));
    FHooks.Others->Execute(id);
    return;
  }
  if (!Runs(id)) throw TNotAvailable("command " + std::to_string(id));
  TDoc* doc = FHooks.CommandDoc();
  if (!doc) return;
  Run(*doc, id);
  if (FHooks.RefreshUI) FHooks.RefreshUI();
}

void TReferenceCommands::Run(TDoc& doc, int32_t id) {
  const TFieldsAtSelection& at = doc.FieldIndex().CollectFieldsAtSelection(AnyFieldType);
  // These lists are taken before any command moves the selection, so each branch works on the
  // fields that were there when the command began.
  const std::vector<TField*> tocs = Copy(at.Tocs);
  const std::vector<TField*> indexes = Copy(at.Indexes);
  const std::vector<TField*> footnotes = Copy(at.Footnotes);
  const std::vector<TField*> endnotes = Copy(at.Endnotes);
  const std::vector<TField*> notes = Copy(at.Notes);
  // Gives a list of one field or an empty one. The methods that receive it treat an empty list as
  // nothing to do, so the callers need no test of their own.
  const auto first = [](const std::vector<TField*>& list) {
    return list.empty() ? std::vector<TField*>() : std::vector<TField*>{list.front()};
  };
  // Turns notes into their reference marks in the text; a note without a reference is left out.
  const auto references = [](const std::vector<TField*>& list) {
    std::vector<TField*> refs;
    for (TField* note : list)
      if (note->NoteRef) refs.push_back(note->NoteRef);
    return refs;
  };
  std::vector<TField*> menuFields;
  // Relies on the field menu ids lying between UpdateField and FieldProperties. The menu's field
  // only supplies the type: if it is a PAGE field, the command gets the fields of that type at the
  // selection.
  if (id >= RefCmd::UpdateField && id <= RefCmd::FieldProperties) {
    if (TField* field = FieldMenuField(doc)) menuFields = Copy(doc.FieldIndex().CollectFieldsAtSelection(field->Type).OfRequestedType);
  }
  switch (id) {
    case RefCmd::InsertField: InsertField(doc); return;
    case RefCmd::Toc: BuildToc(doc, false); return;
    case RefCmd::ModifyToc:
      if (!tocs.empty()) BuildToc(doc, true);
      return;
    // Rebuilds with the stored options and without a dialog, unlike ModifyToc, which reads the
    // options from the table's own instruction.
    case RefCmd::UpdateToc: {
      TTocRequest request;
      request.Options = Internal().TOC;
      request.Regenerate = true;
      doc.PerformOperation(otBuildTableOfContents, {&request});
      return;
    }
    case RefCmd::UpdateTocPages: {
      if (tocs.empty()) return;
      TDocRange range;
      if (!doc.FieldIndex().GetFieldRange(*tocs.front(), range)) return;
      // Must come before the update, since page references take their results from pagination.
      // Only the page references within the table's range are updated, so the texts of its entries
      // stay.
      Paginate(doc);
      TFieldTypeSet types;
      types.set(FieldTypeCode::PageRef);
      doc.PerformOperation(otUpdateFields, {nullptr, &range, &types});
      return;
    }
    case RefCmd::SelectToc: SelectFields(doc, first(tocs)); return;
    case RefCmd::CopyToc: CopyFields(doc, first(tocs)); return;
    case RefCmd::DeactivateToc: doc.PerformOperation(otRemoveTocFields, {}); return;
    case RefCmd::DeleteToc: {
      if (tocs.empty()) return;
      {
        // The text is selected while the field still exists, because its range is looked up
        // through the field. Once the fields are removed, the selection is all that still marks
        // the text to delete.
        TPushedState selecting(doc.State(), CopyingFieldsState);
        SelectFields(doc, first(tocs));
      }
      doc.SetKindOverride(OkDeleteText);
      doc.PerformOperation(otRemoveTocFields, {});
      DeleteSelectionGrouped(doc);
      return;
    }
    case RefCmd::UpdateField: UpdateFieldMenu(doc); return;
    case RefCmd::SelectField: SelectFields(doc, menuFields); return;
    case RefCmd::CopyField: CopyFields(doc, menuFields); return;
    case RefCmd::FieldToText:
      if (!menuFields.empty()) doc.PerformOperation(otRemoveFields, {&menuFields});
      return;
    case RefCmd::DeleteField: DeleteFields(doc, menuFields); return;
    case RefCmd::FieldProperties: ChangeFieldProperties(doc); return;
    case RefCmd::UpdateAllFields: {
      // Without a selection the update covers the range of the text and its notes. Exactly one of
      // the two arguments, fragment or range, is given.
      if (HasSelection(doc)) {
        tessarin::UpdateAllFields(doc, &doc.Selection(), nullptr);
      } else {
        const TDocRange range = GetTextAndNotesRange(doc);
        tessarin::UpdateAllFields(doc, nullptr, &range);
      }
      return;
    }
    case RefCmd::NoteDialog: EditNotes(doc, false); return;
    case RefCmd::NoteOptions: EditNotes(doc, true); return;
    case RefCmd::InsertFootnote: InsertNote(doc, 1); return;
    case RefCmd::InsertEndnote: InsertNote(doc, 2); return;
    case RefCmd::ConvertToFootnote:
    case RefCmd::ConvertToEndnote:
    case RefCmd::SwapNotes: {
      // Conversion takes the notes of the opposite kind: converting to footnotes works on the
      // endnotes at the selection. Swapping takes the notes of both kinds.
      std::vector<TField*> list = id == RefCmd::ConvertToFootnote ? endnotes
                                  : id == RefCmd::ConvertToEndnote ? footnotes
                                                                   : notes;
      if (!list.empty()) doc.PerformOperation(otConvertNotes, {&list});
      return;
    }
    case RefCmd::DeleteNotes:
    case RefCmd::DeleteFootnotes:
    case RefCmd::DeleteEndnotes: {
      const std::vector<TField*> refs =
          references(id == RefCmd::DeleteNotes ? notes : id == RefCmd::DeleteFootnotes ? footnotes : endnotes);
      if (refs.empty()) return;
      // The selection is moved to the reference marks in the text, and these are what the delete
      // operation receives, not the paragraphs of the notes.
      SelectFields(doc, refs);
      int32_t flags = 0;
      doc.PerformOperation(otDeleteFragments, {&doc.Selection(), nullptr, nullptr, &flags});
      return;
    }
    case RefCmd::SelectFootnoteRefs: SelectFields(doc, references(footnotes)); return;
    case RefCmd::SelectEndnoteRefs: SelectFields(doc, references(endnotes)); return;
    case RefCmd::SelectFootnotes: SelectFields(doc, footnotes); return;
    case RefCmd::SelectEndnotes: SelectFields(doc, endnotes); return;
    case RefCmd::GoToFootnote:
    case RefCmd::GoToEndnote:
    case RefCmd::PreviousFootnote:
    case RefCmd::NextFootnote:
    case RefCmd::PreviousEndnote:
    case RefCmd::NextEndnote: GoToNote(doc, id); return;
    case RefCmd::SwitchFootnote: SwitchNote(doc, Story::Footnotes, footnotes); return;
    case RefCmd::SwitchEndnote: SwitchNote(doc, Story::Endnotes, endnotes); return;
    // The first flag asks for an existing index, the second leaves out the dialog. Update
    // therefore differs from Modify only in using the instruction as it is.
    case RefCmd::Index: EditIndex(doc, false, false); return;
    case RefCmd::ModifyIndex: EditIndex(doc, true, false); return;
    case RefCmd::UpdateIndex: EditIndex(doc, true, true); return;
    case RefCmd::SelectIndex: SelectFields(doc, first(indexes)); return;
    case RefCmd::CopyIndex: CopyFields(doc, first(indexes)); return;
    case RefCmd::DeactivateIndex: {
      std::vector<TField*> list = first(indexes);
      if (!list.empty()) doc.PerformOperation(otRemoveFields, {&list});
      return;
    }
    case RefCmd::DeleteIndex: DeleteFields(doc, first(indexes)); return;
    case RefCmd::IndexAutoMark: AutoMark(doc); return;
    default: return;
  }
}

// Replaces the selection with the ranges of the given fields and skips fields whose range can't be
// found. The list should come nearly in document order, as the single pass of swaps below sorts 3,
// 1, 2 into 1, 2, 3 but leaves 3, 2, 1 as 2, 1, 3.
void TReferenceCommands::SelectFields(TDoc& doc, const std::vector<TField*>& fields) {
  if (fields.empty()) return;
  TCompoundFragment& selection = doc.Selection();
  selection.SetCount(0);
  for (TField* field : fields) {
    TDocRange range;
    if (doc.FieldIndex().GetFieldRange(*field, range)) selection.Insert(selection.Count(), range);
  }
  // SetCount(0) left no range at all, and the code below reads range 0. If no field had a range,
  // the selection is reset and the method ends here.
  if (selection.Count() == 0) {
    selection.Clear();
    return;
  }
  // One pass of neighbour swaps is enough for the lists the commands hand in, which are in
  // order but for the note references of swapped kinds.
  for (int32_t i = 0; i + 1 < selection.Count(); ++i)
    if (selection.CompareRanges(i, i + 1) > 0) selection.ExchangeRanges(i, i + 1);
  selection.Normalize();
  UpdateCurrentFormat(doc);
  {
    TPushedState selecting(doc.State(), SelectingFieldsState);
    // A caret within the new selection, or at its edge, stays where it is; otherwise it goes to
    // the start of the first range.
    if (!PosInFragmentIncl(doc.Caret(), selection)) doc.Caret() = selection.GetRange(0).Start;
  }
  doc.Anchor() = selection.GetRange(0).Start;
  if (doc.Window()) {
    // Scrolls only when the selection is out of view, so that the visible text doesn't jump.
    if (IsSelectionOffScreen(doc)) doc.ScrollToCaret(1);
    doc.Repaint();
  }
}

// Borrows the selection: it selects the fields, runs the ordinary copy command on them and then
// puts the user's selection and caret back.
void TReferenceCommands::CopyFields(TDoc& doc, const std::vector<TField*>& fields) {
  if (fields.empty() || !FHooks.RunCommand) return;
  TPushedState copying(doc.State(), CopyingFieldsState);
  TFragmentPtr kept = NewCompoundFragment();
  // A copy of the contents is needed because SelectFields changes the document's selection object
  // in place.
  kept->Assign(doc.Selection());
  const TDocPos caret = doc.Caret();
  SelectFields(doc, fields);
  FHooks.RunCommand(RefCmd::CopySelection);
  doc.Selection().Assign(*kept);
  doc.Caret() = caret;
  // SelectFields set the current format for the copied fields, so it has to be worked out again
  // for the restored selection.
  UpdateCurrentFormat(doc);
  if (doc.Window()) doc.Repaint();
}

// Meant to be called right after the operation that removed the fields, so that both are undone
// together. The serial is read after that removal; if the deletion records nothing, the removal
// isn't tied to the command before it.
void TReferenceCommands::DeleteSelectionGrouped(TDoc& doc) {
  const int32_t serial = doc.GetLastOperationSerial();
  int32_t flags = 0;
  doc.PerformOperation(otDeleteFragments, {&doc.Selection(), nullptr, nullptr, &flags});
  GroupNewest(doc, serial);
}

void TReferenceCommands::DeleteFields(TDoc& doc, const std::vector<TField*>& fields) {
  if (fields.empty()) return;
  {
    TPushedState copying(doc.State(), CopyingFieldsState);
    SelectFields(doc, fields);
  }
  // This check comes before the first operation, so a refused deletion leaves the text and the
  // undo list as they were. The fields stay selected while the message is shown.
  if (SelectionHasNoteEnd(doc)) {
    RequireMessageBoxes().ShowMessageBox(Say(NoteEndDeleteText, {}), MessageKind::Information, MessageButtons::Ok);
    return;
  }
  std::vector<TField*> list = fields;
  doc.SetKindOverride(OkDeleteText);
  doc.PerformOperation(otRemoveFields, {&list});
  DeleteSelectionGrouped(doc);
}

// Updates fields of one type only, that of the menu's field: throughout the selection if there is
// one, otherwise within the range of that field.
void TReferenceCommands::UpdateFieldMenu(TDoc& doc) {
  TField* field = FieldMenuField(doc);
  if (!field) return;
  const uint8_t type = field->Type;
  if (IsPageDependent(type)) Paginate(doc);
  TFieldTypeSet types;
  // A type beyond the size of the set is left out, because setting it would be out of range.
  if (type < types.size()) types.set(type);
  if (HasSelection(doc)) {
    doc.PerformOperation(otUpdateFields, {&doc.Selection(), nullptr, &types});
    return;
  }
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(*field, range)) return;
  doc.PerformOperation(otUpdateFields, {nullptr, &range, &types});
}

// Offers the fields of the menu field's type for change together. The arguments list runs parallel
// to the fields list, and the kind shown at first is that of the first field.
void TReferenceCommands::ChangeFieldProperties(TDoc& doc) {
  TField* field = FieldMenuField(doc);
  if (!field) return;
  std::vector<TField*> fields = Copy(doc.FieldIndex().CollectFieldsAtSelection(field->Type).OfRequestedType);
  if (fields.empty()) return;
  uint8_t kind = fields.front()->Type;
  std::vector<std::u16string> arguments;
  for (TField* f : fields) arguments.push_back(FieldArguments(f->Instruction));
  // Both marks are taken before the dialog opens, since the dialog can record operations of its
  // own that belong to the same undo step.
  const int32_t serial = doc.GetLastOperationSerial();
  const int32_t undoBefore = doc.UndoIndex();
  if (!FHooks.FieldDialog(doc, kind, arguments)) return;
  doc.PerformOperation(otChangeFieldProperties, {&fields, &kind, &arguments});
  // The dialog may have put bookmarks on note marks first: one undo step takes all back.
  if (doc.GetLastOperationSerial() == serial) return;
  // Gives all operations since the mark the same kind and joins each but the first to the one
  // before. With undoBefore 4 and operations 5 and 6 recorded, 5 stays the start of the step and 6
  // is grouped with it. An undoBefore of -1 starts the loop at 0.
  for (int32_t i = std::max(undoBefore + 1, 0); i <= doc.UndoIndex(); ++i) {
    TOperation& op = doc.UndoList().Operation(i);
    op.Kind = OkInsertField;
    if (i > undoBefore + 1) op.GroupedWithPrevious = true;
  }
}

// Kind 255 stands for no choice: if the dialog leaves it so, or returns no arguments, nothing is
// inserted.
void TReferenceCommands::InsertField(TDoc& doc) {
  uint8_t kind = 255;
  std::vector<std::u16string> arguments{std::u16string()};
  const int32_t undoBefore = doc.UndoIndex();
  if (!FHooks.FieldDialog(doc, kind, arguments) || arguments.empty() || kind == 255) return;
  std::string text = WideToUtf8(arguments.front());
  doc.PerformOperation(otInsertField, {&kind, &text});
  // Starts at the second operation since the mark, because grouping the first would join this
  // command to the one before. With undoBefore 4, operation 5 stays the start and 6 is grouped; if
  // only 5 was recorded, the loop doesn't run.
  for (int32_t i = std::max(undoBefore + 2, 1); i <= doc.UndoIndex(); ++i)
    doc.UndoList().Operation(i).GroupedWithPrevious = true;
}

// A new table starts from the stored options, and the accepted choices become the stored ones.
// When changing a table, the record holds that table's options only for the length of this call.
void TReferenceCommands::BuildToc(TDoc& doc, bool modify) {
  TGenerateTOC_Options& record = Internal().TOC;
  const TGenerateTOC_Options kept = record;
  if (modify) {
    const std::vector<TField*>& tocs = doc.FieldIndex().CollectFieldsAtSelection(AnyFieldType).Tocs;
    if (tocs.empty()) return;
    TGenerateTOC_Options parsed = ParseTocInstruction(tocs.front()->Instruction);
    // The template is carried over from the stored options instead of being taken from the parsed
    // instruction.
    parsed.Template = record.Template;
    record = parsed;
  }
  // Being a destructor, this also runs when the dialog is cancelled or the operation throws. It
  // holds references to record and kept, so it must be declared after both.
  struct TRestore {
    TGenerateTOC_Options& Record;
    const TGenerateTOC_Options& Kept;
    bool Modify;
    // Changing a table keeps the options of the next new one, but for the template chosen.
    ~TRestore() {
      if (!Modify) return;
      std::string chosen = Record.Template;
      Record = Kept;
      Record.Template = std::move(chosen);
    }
  } restore{record, kept, modify};
  // The dialog works on a copy, so cancelling it leaves the record without half-made choices.
  TGenerateTOC_Options options = record;
  if (!FHooks.TocDialog(options)) return;
  record = options;
  TTocRequest request;
  request.Options = options;
  doc.PerformOperation(otBuildTableOfContents, {&request});
}

// Picks the neighbouring note and then the side to land on. Go To from the text lands in the note
// and from a note at its reference; Previous and Next from the text land at a reference and from a
// note in another note. That is why comparing goTo with InStory decides it.
void TReferenceCommands::GoToNote(TDoc& doc, int32_t id) {
  const bool footnotes = id == RefCmd::GoToFootnote || id == RefCmd::PreviousFootnote || id == RefCmd::NextFootnote;
  const bool goTo = id == RefCmd::GoToFootnote || id == RefCmd::GoToEndnote;
  const TNotesAround around = NotesAround(doc, footnotes ? Story::Footnotes : Story::Endnotes, goTo);
  TField* note = goTo ? around.Current
                 : id == RefCmd::PreviousFootnote || id == RefCmd::PreviousEndnote ? around.Previous
                                                                                     : around.Next;
  if (!note) return;
  // Go To crosses between the text and the notes; Previous and Next stay on their side.
  const bool toReference = goTo == around.InStory;
  TDocPos target;
  if (!FieldStart(doc, toReference ? note->NoteRef : note, target)) return;
  PlaceCaretInView(doc, target);
}

// Jumps between a note and its reference, using the first note at the selection. Unlike GoToNote
// it does nothing when there is none, instead of taking a neighbour.
void TReferenceCommands::SwitchNote(TDoc& doc, int32_t side, const std::vector<TField*>& atSelection) {
  if (atSelection.empty()) return;
  TField* note = atSelection.front();
  doc.FieldIndex().Refresh();
  const bool inStory = GetSelectionStory(doc) == side;
  TDocPos target;
  if (!FieldStart(doc, inStory ? note->NoteRef : note, target)) return;
  PlaceCaretInView(doc, target);
}

// Inside the notes this inserts nothing: the caret goes back to the text, directly behind the
// reference of the note it is in. If no note holds the caret, nothing happens.
void TReferenceCommands::InsertNote(TDoc& doc, int32_t story) {
  const int32_t selectionStory = GetSelectionStory(doc);
  if (selectionStory == Story::Footnotes || selectionStory == Story::Endnotes) {
    std::vector<TField*> list;
    ListStoryNotes(doc, list, selectionStory);
    for (TField* note : list) {
      if (!note->NoteRef || CompareDocPos(doc.Caret(), note->Range.Start) < 0 ||
          CompareDocPos(doc.Caret(), note->Range.Finish) > 0)
        continue;
      TDocRange range;
      if (!doc.FieldIndex().GetFieldRange(*note->NoteRef, range)) return;
      doc.Selection().Clear();
      doc.Caret() = range.Finish;
      doc.Anchor() = range.Finish;
      if (doc.Window()) {
        doc.ScrollToCaret(1);
        doc.Repaint();
      }
      return;
    }
    return;
  }
  TInsertNoteRequest request;
  request.Story = story;
  doc.PerformOperation(otInsertNote, {&request});
}

// Fills the dialog from the section where the selection starts and applies what comes back.
// Cancelling changes nothing, the Insert result applies the options and inserts a note, and any
// other result applies the options only.
void TReferenceCommands::EditNotes(TDoc& doc, bool optionsOnly) {
  TNoteDialogData data;
  const TSection& section = doc.SectionOfPar(GetSelectionStartPar(doc));
  data.Footnotes = section.Footnotes;
  data.Endnotes = section.Endnotes;
  data.FootnoteMark = doc.FootnoteRefFormat();
  data.EndnoteMark = doc.EndnoteRefFormat();
  TInternalOptions& internal = Internal();
  // Any stored value other than 2 counts as 1, so the dialog gets one of two kinds.
  data.Kind = internal.NoteKind == 2 ? 2 : 1;
  const int32_t code = FHooks.NoteDialog(doc, data, optionsOnly);
  if (code == NoteDialogResult::Cancelled) return;
  internal.NoteKind = data.Kind;
  TSectionSettings settings;
  settings.Footnotes = data.Footnotes;
  settings.Endnotes = data.Endnotes;
  settings.FootnoteRef = data.FootnoteMark;
  settings.EndnoteRef = data.EndnoteMark;
  const int32_t serial = doc.GetLastOperationSerial();
  doc.ApplyPageParams(data.Scope, nullptr, ApplyMode::NoteOptions, settings);
  if (code != NoteDialogResult::Insert) return;
  // Tells whether applying the options recorded an operation. Only then is the note grouped with
  // it; otherwise the note would be tied to an unrelated earlier step.
  const bool optionsChanged = doc.GetLastOperationSerial() != serial;
  TInsertNoteRequest request;
  request.Mark = data.Mark;
  request.MarkFont = data.MarkFont;
  request.Story = data.Kind;
  const int32_t beforeNote = doc.GetLastOperationSerial();
  doc.PerformOperation(otInsertNote, {&request});
  if (optionsChanged) GroupNewest(doc, beforeNote);
}

// Settles which index is meant, takes its instruction or the stored one, and builds from that. An
// index at the selection is used without a question.
void TReferenceCommands::EditIndex(TDoc& doc, bool modify, bool noDialog) {
  std::u16string instruction = Internal().INDEX_Instr;
  TField* field = nullptr;
  const std::vector<TField*>& indexes = doc.FieldIndex().CollectFieldsAtSelection(AnyFieldType).Indexes;
  if (!indexes.empty()) field = indexes.front();
  // For a new index with none at the selection, the list is searched from its end. The user is
  // asked about one index at most, as every answer leaves the loop or the method.
  if (!modify && !field) {
    const std::vector<TField*>& all = doc.FieldIndex().FieldList();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      TField* candidate = *it;
      if (candidate->Class != FieldClass::Field || candidate->Type != FieldTypeCode::Index) continue;
      const TDocPos caret = doc.Caret();
      TFragmentPtr kept = NewCompoundFragment();
      kept->Assign(doc.Selection());
      SelectFields(doc, {candidate});
      const int32_t answer = RequireMessageBoxes().ShowMessageBox(Say(ExistingIndexQuestion, {}),
                                                                   MessageKind::Confirmation, MessageButtons::YesNoCancel);
      if (answer == ModalResult::Yes) {
        field = candidate;
        break;
      }
      // Both No and Cancel restore the selection that was replaced to show the index. After No,
      // field stays null, so the stored instruction is used for a new index.
      doc.Selection().Assign(*kept);
      doc.Caret() = caret;
      UpdateCurrentFormat(doc);
      if (doc.Window()) doc.Repaint();
      if (answer != ModalResult::No) return;
      break;
    }
  } else if (modify && !field) {
    // Asked from outside an index: the document's first one is the one to bring up to date.
    for (TField* candidate : doc.FieldIndex().FieldList()) {
      if (candidate->Class != FieldClass::Field || candidate->Type != FieldTypeCode::Index) continue;
      field = candidate;
      SelectFields(doc, {candidate});
      break;
    }
    if (!field) return;
  }
  if (field) instruction = field->Instruction;
  if (!noDialog) {
    const bool inTable = IsTablePar(doc, doc.Caret().Par);
    if (!FHooks.IndexDialog(instruction, !inTable)) return;
  }
  doc.PerformOperation(otBuildIndex, {&instruction});
  // Only the instruction of a new index is remembered for the next one; changing an existing index
  // leaves the stored instruction alone.
  if (!field) Internal().INDEX_Instr = instruction;
}

// Reads word pairs from the first table of the source: the first cell holds the word to find, the
// second the index entry. Returns false if there is no table or its first row doesn't fit; a table
// without usable rows still gives true and leaves the lists as they were.
bool TReferenceCommands::ReadConcordance(TDoc& source, std::vector<std::u16string>& words,
                                         std::vector<std::u16string>& entries) {
  const int32_t firstPar = source.StoryFirstPar(Story::Main);
  const int32_t lastPar = std::max(source.StoryLastPar(Story::Endnotes), source.StoryLastPar(Story::Main));
  int32_t par = firstPar;
  while (par <= lastPar && par < source.ParCount()) {
    if (!IsTablePar(source, par)) {
      ++par;
      continue;
    }
    TDocRange table;
    GetTableRange(source, par, table);
    // Keeps the end from lying before the paragraph where the table was found.
    const int32_t tableEnd = std::max(table.Finish.Par, par);
    // Only the first table is looked at: its first row must have exactly two cells.
    int32_t rowEnd = par;
    while (rowEnd <= tableEnd && !IsRowEndPar(source, rowEnd)) ++rowEnd;
    // Cells are counted by paragraphs before the row end. With paragraphs 10 and 11 and the row
    // end at 12 the difference is 2; a cell of two paragraphs would make it 3 and the table would
    // be refused.
    if (rowEnd - par != 2) return false;
    for (int32_t row = par; row <= tableEnd;) {
      int32_t end = row;
      while (end <= tableEnd && !IsRowEndPar(source, end)) ++end;
      // Later rows of another shape are skipped and don't make the whole table fail.
      if (end - row == 2) {
        const std::u16string word = Trimmed(GetParTextW(source, row, 0, source.Par(row).Length(), 0));
        const std::u16string entry = Trimmed(GetParTextW(source, row + 1, 0, source.Par(row + 1).Length(), 0));
        const bool known = std::any_of(words.begin(), words.end(),
                                       [&](const std::u16string& w) { return SameTextIgnoringCase(w, word); });
        // The first row for a word wins, and repeats that differ only in the case of A-Z are
        // dropped. Words and entries grow together, so that equal indexes belong to the same pair.
        if (!word.empty() && !entry.empty() && !known) {
          words.push_back(word);
          entries.push_back(u"XE \"" + EscapeFieldArgument(entry) + u"\"");
        }
      }
      // Steps past the row end paragraph, so each pass moves forward even if the row had no cells.
      row = end + 1;
    }
    return true;
  }
  return false;
}

// Marks index entries from a word list in another document. An empty path or a source that gives
// no document ends the command without a message.
void TReferenceCommands::AutoMark(TDoc& doc) {
  const std::filesystem::path file = FHooks.PickConcordanceFile();
  if (file.empty()) return;
  TTemplateDoc source = FHooks.OpenConcordance(file);
  if (!source.Doc) return;
  std::vector<std::u16string> words;
  std::vector<std::u16string> entries;
  if (!ReadConcordance(*source.Doc, words, entries)) {
    RequireMessageBoxes().ShowMessageBox(Say(NoTwoColumnTableText, {file.filename().string()}),
                                         MessageKind::Information, MessageButtons::Ok);
    return;
  }
  // The count in the final message is the difference between the entry list before and after the
  // operation: 12 entries before and 15 after give 3. With no words the operation is left out and
  // the message says 0.
  const size_t before = doc.FieldIndex().RefreshIndexEntryList(false, nullptr).size();
  if (!words.empty()) doc.PerformOperation(otAddIndexEntriesForWords, {&entries, &words});
  const size_t after = doc.FieldIndex().RefreshIndexEntryList(false, nullptr).size();
  // The sizes are unsigned, so a list that had become shorter would give a huge difference; 0 is
  // shown instead.
  RequireMessageBoxes().ShowMessageBox(
      Say(NewEntriesAddedText, {std::to_string(after >= before ? after - before : 0)}), MessageKind::Information,
      MessageButtons::Ok);
}

}  // namespace tessarin
