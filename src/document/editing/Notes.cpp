/*
 * Inserts footnotes and endnotes and converts one kind into the other. A note is built from three
 * linked fields: the reference in the text, the note's text in its story, and the copy of the mark
 * inside that text. Both operations put the note's paragraphs at a simple place first and leave
 * the final order to SortNotesByReference. Since every paragraph move shifts positions, the field
 * index is marked dirty after it and before the next range is looked up.
 */
#include "document/editing/Notes.h"

#include <algorithm>
#include <memory>

#include "document/editing/EditPrimitives.h"
#include "document/editing/Styles.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableOfContents.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/NoteOrder.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "document/model/TSectionSubOperations.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TFontManager.h"
#include "foundation/TMemory.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "platform/IFontSystem.h"

namespace tessarin {

namespace {

constexpr uint8_t NoteCreatingState = 87;

int32_t NoteTextStyleId(int32_t story) {
  return story == Story::Endnotes ? BuiltInStyleId::EndnoteText : BuiltInStyleId::FootnoteText;
}

// Undefined values are skipped, so calls can be layered: writing the text's format and then the
// reference format changes only what the latter defines.
void AppendWholeCharFormat(TMemory& content, const TCharFormat& format) {
  for (int32_t k = 0; k < CharValue::Count; ++k)
    if (format[k] != UndefValue) AppendTag(content, uint8_t(k), format[k]);
}

// The mark as the reference and the note's copy show it: the automatic number, or the custom
// characters, in a SYMBOL field with the font when a font is given.
void AppendNoteMark(TMemory& content, const TInsertNoteRequest& request, const TCharFormat& running,
                    std::vector<std::unique_ptr<TTagObject>>& adopted) {
  // An automatic number is written as a single special character, which is why MarkLength counts
  // an empty mark as 1.
  if (request.Mark.empty()) {
    AppendTag(content, TagKinds::SpecialChar, PlainCode::NoteMark);
    return;
  }
  TField* symbol = nullptr;
  int32_t font = UndefValue;
  if (!request.MarkFont.empty()) {
    auto field = std::make_unique<TField>();
    field->Class = FieldClass::Field;
    field->Type = FieldType::Symbol;
    const char16_t first = request.Mark.front();
    std::u16string code = u"SYMBOL ";
    const std::string number = std::to_string(int32_t(first));
    code += std::u16string(number.begin(), number.end()) + u" \\f \"";
    for (char c : request.MarkFont) code += char16_t(uint8_t(c));
    code += u"\"";
    if (first > 255) code += u" \\u";
    field->Instruction = code;
    // The plain pointer stays good after the field moves into adopted, because only the ownership
    // changes hands; it is needed again for the end tag.
    symbol = field.get();
    AppendTag(content, TagKinds::FieldStart, symbol->TagRef());
    adopted.push_back(std::move(field));
    if (FontManagerExists()) {
      font = FontManager().GetFontIndex(request.MarkFont, request.MarkCharset, false);
      if (font >= 0) AppendTag(content, uint8_t(CharValue::Font), font);
    }
  }
  for (char16_t c : request.Mark) {
    // Codes up to 127 are stored as one byte each; anything higher needs a tag that carries the
    // full code.
    if (c > 127) {
      AppendTag(content, TagKinds::UnicodeChar, int32_t(c));
    } else {
      content.AppendByte(uint8_t(c));
    }
  }
  // Puts the surrounding font back behind the mark, but only if a font was switched above and the
  // surrounding one is defined.
  if (font != UndefValue && font >= 0 && running[CharValue::Font] != UndefValue)
    AppendTag(content, uint8_t(CharValue::Font), running[CharValue::Font]);
  if (symbol) AppendTag(content, TagKinds::FieldEnd, symbol->TagRef());
}

int32_t MarkLength(const TInsertNoteRequest& request) {
  return std::max<int32_t>(int32_t(request.Mark.size()), 1);
}

// Inserts content holding one whole paragraph at the start of the notes story. An empty story
// has no paragraph to insert in front of: the paragraph goes in at the start of the story behind
// it (or in front of the document's last paragraph, then behind it), and its count passes over.
void InsertAtStoryStart(TDoc& doc, int32_t story, const TMemory& content,
                        std::vector<std::unique_ptr<TTagObject>> adopted) {
  const int32_t first = doc.StoryFirstPar(story);
  if (doc.StoryCount(story) > 0) {
    InsertFragment(doc, content, TDocPos{first, 0, 0, 0}, InsertFlag::EndsWithAttributes, story, 1,
                   std::move(adopted));
    return;
  }
  // An empty story's first paragraph number is where it would begin. If that number is below the
  // paragraph count, a later story starts there and can hold the new paragraph for the moment.
  const bool storyBehind = first < doc.ParCount();
  const int32_t at = storyBehind ? first : doc.ParCount() - 1;
  const int32_t holder = doc.StoryOfPar(at);
  InsertFragment(doc, content, TDocPos{at, 0, 0, 0}, InsertFlag::EndsWithAttributes, holder, 1, std::move(adopted));
  auto move = std::make_unique<TMoveParsOperation>(doc);
  move->First = at;
  move->Count = 1;
  // With a later story starting at paragraph 6, the new paragraph is already in place at 6 and
  // only changes story. With nothing behind and 8 paragraphs, it goes in at 7, the old last one
  // becomes 8, and the count read again here is 9: the new paragraph moves behind it.
  move->Dest = storyBehind ? at : doc.ParCount();
  move->CrossStory = true;
  move->FromStory = uint8_t(holder);
  move->ToStory = uint8_t(story);
  move->Execute();
  doc.AddSubOperation(std::move(move));
}

void StyleNoteParagraphs(TDoc& doc, TField& note, int32_t styleId) {
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(note, range)) return;
  const int32_t style = doc.Styles().IndexOfBuiltIn(styleId);
  if (style < 0) return;
  // A full style application keeps the raised script of the note's mark.
  ApplyStyle(doc, {range}, nullptr, nullptr, true, style);
}

}  // namespace

void InsertNote(TDoc& doc, const TInsertNoteRequest& request) {
  // Any value other than Endnotes is treated as a footnote.
  const int32_t story = request.Story == Story::Endnotes ? Story::Endnotes : Story::Footnotes;
  TDocPos pos = doc.Caret();
  if (HasSelection(doc)) {
    const TDocRange selected = doc.Selection().GetRange(0);
    // The note replaces the selection: its start is kept as the insertion point before the
    // deletion.
    pos = selected.Start;
    DeleteFragments(doc, &doc.Selection(), selected.Start, 0, selected.Finish);
    doc.Selection().Clear();
  }
  const TPar& par = doc.Par(pos.Par);
  // Uses the character in front of the position: offset 5 reads character 4, while offset 0 or an
  // empty paragraph reads 0. The format is copied, since the insertions below change the
  // paragraph.
  const TCharFormat format = CharFormatAtOffset(par, std::clamp(pos.Offset - 1, 0, std::max(par.Length() - 1, 0)));
  const TCharFormat& refFormat = story == Story::Endnotes ? doc.EndnoteRefFormat() : doc.FootnoteRefFormat();

  auto reference = std::make_unique<TField>();
  reference->Class = FieldClass::NoteReference;
  if (request.Mark.empty()) reference->Flags |= FieldFlags::AutoNumbered;
  auto note = std::make_unique<TField>();
  note->Class = FieldClass::NoteText;
  note->NoteType = story == Story::Endnotes ? 1 : 0;
  auto mark = std::make_unique<TField>();
  mark->Class = FieldClass::NoteMark;
  // The links are plain pointers between the three fields, set while all of them are still at
  // hand. Moving the unique_ptrs later does not move the fields, so these links and noteField stay
  // valid.
  reference->NoteText = note.get();
  note->NoteRef = reference.get();
  mark->NoteRef = reference.get();
  TField& noteField = *note;

  TMemory inText;
  std::vector<std::unique_ptr<TTagObject>> adopted;
  AppendTag(inText, TagKinds::FieldStart, reference->TagRef());
  // The order matters: the text's format, the reference format over it, the mark, the end of the
  // field, then the text's format again, so that what follows does not take on the look of the
  // reference.
  AppendWholeCharFormat(inText, format);
  AppendWholeCharFormat(inText, refFormat);
  AppendNoteMark(inText, request, format, adopted);
  AppendTag(inText, TagKinds::FieldEnd, reference->TagRef());
  AppendWholeCharFormat(inText, format);
  adopted.push_back(std::move(reference));
  {
    // Sorting is held off while the reference stands in the text without its note; it is done once
    // below, when both are in.
    TPushedState noSort(doc.State(), PrimitiveState::NoNoteSort);
    InsertFragment(doc, inText, pos, InsertFlag::EndsWithAttributes, doc.StoryOfPar(pos.Par), 0, std::move(adopted));
  }

  const int32_t styleId = NoteTextStyleId(story);
  // The style must exist before its index is looked up. If it is still not found, the default
  // formats and style 0 are used.
  EnsureBuiltInStyle(doc, styleId);
  TCharFormat styleFormat = DefCharFormat();
  TParFormat styleParFormat = DefParFormat();
  const int32_t style = doc.Styles().IndexOfBuiltIn(styleId);
  if (style >= 0) doc.Styles().Style(style).GetEffectiveFormat(&styleFormat, &styleParFormat, 0);
  styleParFormat[ParValue::Style] = std::max(style, 0);

  TMemory noteText;
  std::vector<std::unique_ptr<TTagObject>> noteObjects;
  // The two fields nest: the note's text encloses the mark, a space and the paragraph end, and the
  // mark encloses only its characters. This makes exactly the one whole paragraph that
  // InsertAtStoryStart expects.
  AppendTag(noteText, TagKinds::FieldStart, noteField.TagRef());
  AppendTag(noteText, TagKinds::FieldStart, mark->TagRef());
  AppendWholeCharFormat(noteText, styleFormat);
  AppendWholeCharFormat(noteText, refFormat);
  AppendNoteMark(noteText, request, styleFormat, noteObjects);
  AppendTag(noteText, TagKinds::FieldEnd, mark->TagRef());
  AppendWholeCharFormat(noteText, styleFormat);
  noteText.AppendByte(uint8_t(' '));
  AppendTag(noteText, TagKinds::SpecialChar, PlainCode::ParEnd);
  AppendTag(noteText, TagKinds::FieldEnd, noteField.TagRef());
  AppendFragmentSeparator(noteText, &styleParFormat);
  noteObjects.push_back(std::move(note));
  noteObjects.push_back(std::move(mark));
  {
    TPushedState creating(doc.State(), NoteCreatingState);
    TPushedState typedBreak(doc.State(), FieldState::TypedParBreak);
    InsertAtStoryStart(doc, story, noteText, std::move(noteObjects));
  }
  doc.FieldIndex().MarkDirty();
  // The note went in at the start of its story wherever its reference stands, so it is brought
  // into the order of the references here. Styling comes after, with the range looked up at the
  // final place.
  SortNotesByReference(doc);
  StyleNoteParagraphs(doc, noteField, styleId);

  TDocRange range;
  TPostActions& actions = doc.CurrentPostActions();
  // The caret goes behind the mark and the space that follows it: offset 2 for an automatic
  // number, 3 for a mark of two characters.
  if (doc.FieldIndex().GetFieldRange(noteField, range)) actions.Caret = TDocPos{range.Start.Par, MarkLength(request) + 1, 0, 0};
  actions.Selection->Clear();
}

void ConvertNotes(TDoc& doc, const std::vector<TField*>& notes) {
  TFieldIndex& index = doc.FieldIndex();
  // Backwards, because each converted footnote goes to the front of the endnotes: of A and B, B
  // moves first and A then lands in front of it.
  for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
    TField& note = **it;
    TDocRange range;
    // Fields that are no note texts, or have no range in the index, are passed over.
    if (note.Class != FieldClass::NoteText || !index.GetFieldRange(note, range)) continue;
    const int32_t from = doc.StoryOfPar(range.Start.Par);
    const int32_t to = from == Story::Endnotes ? Story::Footnotes : Story::Endnotes;
    EnsureBuiltInStyle(doc, NoteTextStyleId(to));
    StyleNoteParagraphs(doc, note, NoteTextStyleId(to));
    // The range is read again after the style was applied, so the move works with current
    // positions.
    index.GetFieldRange(note, range);
    auto move = std::make_unique<TMoveParsOperation>(doc);
    move->First = range.Start.Par;
    // Both ends count: a note in paragraphs 4 to 6 moves 3 paragraphs.
    move->Count = range.Finish.Par - range.Start.Par + 1;
    // The first endnote paragraph is the border between the two stories, so it serves both
    // directions: the end of the footnotes or the start of the endnotes. FromStory and ToStory
    // settle which one counts the paragraphs.
    move->Dest = doc.StoryFirstPar(Story::Endnotes);
    move->CrossStory = true;
    move->FromStory = uint8_t(from);
    move->ToStory = uint8_t(to);
    move->Execute();
    doc.AddSubOperation(std::move(move));
    // The move shifted other paragraphs, and the next note's range must not come from the old
    // positions.
    index.MarkDirty();
  }
  auto flip = std::make_unique<TConvertNotesOperation>(doc, notes);
  flip->Execute();
  doc.AddSubOperation(std::move(flip));
  index.MarkDirty();
  SortNotesByReference(doc);
  TPostActions& actions = doc.CurrentPostActions();
  TDocRange first;
  // The caret goes to the first note of the list at its place after sorting; with an empty list it
  // is left alone.
  if (!notes.empty() && index.GetFieldRange(*notes.front(), first)) actions.Caret = first.Start;
  actions.Selection->Clear();
}

// Slot 0 holds the request when inserting and the list of note fields when converting.
void RegisterNoteBodies() {
  RegisterOperationBody(otInsertNote, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    InsertNote(doc, params.Ref<TInsertNoteRequest>(0));
  });
  RegisterOperationBody(otConvertNotes, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    ConvertNotes(doc, params.Ref<std::vector<TField*>>(0));
  });
}

}  // namespace tessarin
