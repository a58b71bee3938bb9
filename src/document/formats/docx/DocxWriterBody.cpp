// The text of the DOCX writer: paragraphs and runs, special characters, complex fields,
// bookmarks, notes, pictures, and header and footer parts.
#include <algorithm>
#include <cstdio>

#include "document/formats/docx/TDocxWriter.h"
#include "document/io/DocWriters.h"
#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "foundation/CodePages.h"
#include "foundation/StringUtils.h"
#include "foundation/TFontManager.h"

namespace tessarin {

namespace {

// Notes, headers and footers are written from inside the text that refers to them; a damaged
// document whose stories refer to each other in a circle stops here.
constexpr int32_t MaxStoryDepth = 4;
// Counts everything open in the story, bookmarks and notes included. A field start met at the
// limit is skipped before it enters the open list, so its end finds nothing there and is skipped
// too. The field's text is still written as plain text.
constexpr int32_t MaxXmlDepthForFields = 64;

bool IsSet(int32_t value) { return value != UndefValue; }

// A range that finishes at offset 0 of a later paragraph takes nothing from that paragraph. Start
// 3 and finish (5, 0) give 4. Start 3 and finish (3, 0) give 3, since the start paragraph is never
// stepped over.
int32_t LastParOfRange(const TDocRange& range) {
  return range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par ? range.Finish.Par - 1 : range.Finish.Par;
}

// An unset or out-of-range font index, or a missing font manager, gives the default code page, so
// text bytes can still be converted.
int32_t CodePageOfFont(int32_t font) {
  if (!FontManagerExists() || !IsSet(font) || font < 0 || font >= FontManager().FontCount()) return CodePageDefault;
  return GetFontCodePage(font);
}

// Codes that have a plain Unicode character. Null makes WriteParagraph write nothing for the code,
// though the code still takes up one text position.
const char16_t* SpecialText(int32_t code) {
  switch (code) {
    case PlainCode::NoBreakSpace: return u"\u00A0";
    case PlainCode::EmDash: return u"\u2014";
    case PlainCode::EnDash: return u"\u2013";
    case PlainCode::EnSpace: return u"\u2002";
    case PlainCode::EmSpace: return u"\u2003";
    case PlainCode::QuarterEmSpace: return u"\u2005";
    default: return nullptr;
  }
}

// w:pPr stays the paragraph's first child, and w:sectPr the last child of w:pPr.
TXML& ParPropsOf(TXML& paragraph) {
  // Inserting at the front moves the pointers to the children, not the elements themselves, so a
  // reference to a run written earlier stays valid.
  if (!paragraph.Children.empty() && paragraph.Children.front()->Name == "w:pPr") return *paragraph.Children.front();
  paragraph.Children.insert(paragraph.Children.begin(), std::make_unique<TXML>("w:pPr"));
  return *paragraph.Children.front();
}

// WriteParagraph needs this after adding the mark's w:rPr: a section break may already have put
// w:sectPr into w:pPr, and the new child lands behind it.
void MoveSectPrLast(TXML& pPr) {
  auto& children = pPr.Children;
  const auto found = std::find_if(children.begin(), children.end(), [](const auto& c) { return c->Name == "w:sectPr"; });
  if (found == children.end() || std::next(found) == children.end()) return;
  std::unique_ptr<TXML> sectPr = std::move(*found);
  children.erase(found);
  children.push_back(std::move(sectPr));
}

}  // namespace

// Writes one story (main text, note, header or footer) into the parent. Each call has its own
// frame for the current paragraph, run, format and open fields, so a note written in the middle of
// a run does not disturb the text that refers to it. Relationships of pictures go to the frame's
// part.
void TDocxWriter::WriteStory(const TDocRange& range, TDocxOutPart& part, TXML& parent) {
  // Returns without adding anything to the parent. WriteNoteReference and WriteHeaderFooter then
  // put an empty paragraph there.
  if (FStoryDepth >= MaxStoryDepth) return;
  TStoryFrame frame;
  frame.Part = &part;
  TStoryFrame* saved = FFrame;
  FFrame = &frame;
  ++FStoryDepth;
  // The frame is a local variable, so the pointer to it has to be reset on every way out,
  // exceptions included.
  struct TRestore {
    TDocxWriter& Writer;
    TStoryFrame* Saved;
    ~TRestore() {
      Writer.FFrame = Saved;
      --Writer.FStoryDepth;
    }
  } restore{*this, saved};

  // With no paragraphs at all the upper bound is held at 0, because std::clamp needs bounds in
  // order.
  const int32_t first = std::clamp(range.Start.Par, 0, std::max(FDoc.ParCount() - 1, 0));
  const bool mainText = FDoc.ParCount() > 0 && FDoc.StoryOfPar(first) == Story::Main;
  // WriteRange compares against this to tell the paragraph in which fields still open must be
  // closed.
  frame.LastPar = std::min(LastParOfRange(range), FDoc.ParCount() - 1);
  if (mainText) FMainTextWritten = true;
  WriteRange(range, parent);
  // Ends that had no paragraph left to go to (behind a table that closes the story) go into
  // the last paragraph written, so that every start has its end.
  if (frame.Paragraph) {
    frame.Run = nullptr;
    for (TField* field : frame.HeldEnds) WriteFieldTag(false, *field);
    frame.HeldEnds.clear();
    while (!frame.Open.empty()) {
      // The size check makes the loop end even if a close were to leave the list as it was. The
      // innermost field is closed first.
      const size_t open = frame.Open.size();
      WriteFieldTag(false, *frame.Open.back());
      if (frame.Open.size() == open) frame.Open.pop_back();
    }
  }
  // The last section's properties stand at the end of the body, behind the paragraphs. Those of
  // earlier sections go into the paragraph that holds their section break, in WriteParagraph. A
  // range that stops short of the last section's end gets none here.
  if (mainText && !FSettings.TableSelection && FDoc.SectionCount() > 0) {
    const int32_t last = std::clamp(LastParOfRange(range), 0, FDoc.ParCount() - 1);
    if (FDoc.StoryOfPar(last) == Story::Main) {
      TSection& section = FDoc.SectionOfPar(last);
      if (RangeReachesSectionEnd(section, range) && section.Index() == FDoc.SectionCount() - 1)
        WriteSectPr(section, parent);
    }
  }
}

// Walks the paragraphs of the range and hands tables over whole. A paragraph marked as part of a
// table starts one only at table depth 0; at a greater depth it is written as an ordinary
// paragraph.
void TDocxWriter::WriteRange(const TDocRange& range, TXML& parent) {
  if (FDoc.ParCount() == 0) return;
  const int32_t lastPar = std::min(LastParOfRange(range), FDoc.ParCount() - 1);
  int32_t p = std::max(range.Start.Par, 0);
  while (p <= lastPar) {
    if (FTableDepth == 0 && FDoc.Par(p).Format()[ParValue::Table] != 0) {
      const int32_t next = WriteTable(p, range, parent);
      // WriteTable returns the paragraph to go on with. If that is not beyond p, the paragraph is
      // written as plain text instead, so the loop moves forward in either case.
      if (next > p) {
        p = next;
        continue;
      }
    }
    const TPar& par = FDoc.Par(p);
    // A paragraph without even its mark is the empty story of a new document: no w:p.
    if (par.Length() == 0 && par.Content().Count() == 0) {
      ++p;
      continue;
    }
    // The offsets cut only the first and last paragraphs. A range from (2, 5) to (4, 3) takes
    // paragraph 2 from offset 5, paragraph 3 whole and the first 3 positions of paragraph 4.
    const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
    int32_t to = par.Length();
    if (p == range.Finish.Par) to = std::min(range.Finish.Offset, to);
    // The end is taken from the frame and not from this range, so that a smaller range written
    // within the same story does not close the story's fields early.
    WriteParagraph(p, from, to, parent, p == FFrame->LastPar);
    if (FSettings.Progress && FStoryDepth == 1) FSettings.Progress->UpdateSaveProgress(p);
    ++p;
  }
}

// Makes a run only when content needs one, and keeps it until EndRun. The format and the note
// flags are read at that moment, so whoever changes them must end the run, or the next text would
// keep the old look.
TXML& TDocxWriter::CurrentRun() {
  TStoryFrame& frame = *FFrame;
  if (frame.Run) return *frame.Run;
  TXML& paragraph = *frame.Paragraph;
  // Drops a run that got no content, such as one made for a picture whose WriteMedia gave no id.
  if (!paragraph.Children.empty()) {
    const TXML& last = *paragraph.Children.back();
    if (last.Name == "w:r" && (last.Children.empty() || (last.Children.size() == 1 && last.Children[0]->Name == "w:rPr")))
      paragraph.Children.pop_back();
  }
  TXML& run = paragraph.AddWChild("r");
  TCharFormat format = frame.Format;
  // Only differences from the paragraph style are written. Inside a note reference the reference
  // style's values lie over the paragraph style's: if that style says superscript, a superscript
  // run carries just the style's identifier.
  TCharFormat reference = StyleChar(frame.ParStyle);
  std::string styleId;
  const bool endnote = FInEndnoteRef;
  if (FInFootnoteRef || FInEndnoteRef) {
    const TCharFormat own = NoteReferenceFormat(endnote);
    for (int32_t v = 0; v < CharValue::Count; ++v)
      if (IsSet(own[v])) reference[v] = own[v];
    const int32_t style = endnote ? FEndnoteRefStyle : FFootnoteRefStyle;
    if (style >= 0) styleId = FStyleIds[size_t(style)];
  }
  ClearSameCharValues(format, reference);
  // The character style goes out through styleId, never through the format.
  format[CharValue::CharStyle] = UndefValue;
  WriteRunPropsWithStyle(format, run, styleId);
  frame.Run = &run;
  return run;
}

// Text joins the last w:t until another element comes between: text, tab, text gives w:t, w:tab,
// w:t in one run, which keeps the order.
TXML& TDocxWriter::CurrentText() {
  TXML& run = CurrentRun();
  if (!run.Children.empty() && run.Children.back()->Name == "w:t") return *run.Children.back();
  return run.AddWChild("t");
}

void TDocxWriter::AppendText(std::u16string_view text) {
  if (text.empty()) return;
  CurrentText().Text += text;
}

// The content is a byte stream. A nonzero byte is text in the current font's code page; a zero
// byte begins a tag of TagSize bytes with a kind and a value. Text bytes take one position each,
// format and field tags none, other tags one. So from, to and offset count positions, while i
// counts bytes, and the two must not be mixed.
void TDocxWriter::WriteParagraph(int32_t parIndex, int32_t from, int32_t to, TXML& parent, bool lastOfRange) {
  TPar& par = FDoc.Par(parIndex);
  // Comes before the data pointer and the byte count are taken, so that both describe the
  // normalized content.
  NormalizeParContent(par);
  TStoryFrame& frame = *FFrame;
  TXML& paragraph = parent.AddWChild("p");
  frame.Paragraph = &paragraph;
  frame.Run = nullptr;

  const TParFormat& format = par.Format();
  const int32_t style = IsSet(format[ParValue::Style]) ? format[ParValue::Style] : 0;
  frame.ParStyle = style;
  // A reader gives a paragraph that names its list the list level's values first, then the
  // style's: values equal to what it would give are left out.
  TParFormat reference = StylePar(style);
  const TAutoList* list = IsSet(format[ParValue::AutoList]) ? FDoc.ListOfRef(format[ParValue::AutoList]) : nullptr;
  if (list) {
    // A list has levels 0 to 8. An unset level counts as the first, and a value outside is pulled
    // to the nearest end.
    const int32_t level = IsSet(format[ParValue::ListLevel]) ? std::clamp(format[ParValue::ListLevel], 0, 8) : 0;
    const TParFormat& levelFormat = list->Level(level).ParFormat;
    // Tab tables are left out here because stops are compared one by one with the style's, in
    // WriteTabs.
    for (int32_t v = 0; v < ParValue::Count; ++v)
      if (IsSet(levelFormat[v]) && v != ParValue::TabTable) reference[v] = levelFormat[v];
  }
  TParFormat props = format;
  ClearSameParValues(props, reference);
  // The comparison may have cleared the style, so it is put back. Table membership is no paragraph
  // property and is dropped.
  props[ParValue::Style] = style;
  props[ParValue::Table] = UndefValue;
  // The list is named even if the style names the same one: values equal to the list level's were
  // left out above, and a reader supplies them only to a paragraph that names its list.
  if (list) {
    props[ParValue::AutoList] = format[ParValue::AutoList];
    props[ParValue::ListLevel] = format[ParValue::ListLevel];
  }
  WriteParProps(props, paragraph, StylePar(style)[ParValue::TabTable], -1);

  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  // Character format does not carry over from the previous paragraph. The tags of this one build
  // it up from the defaults.
  frame.Format = DefCharFormat();
  int32_t i = 0;
  // A range that starts inside the paragraph still needs the format in force there, so the format
  // tags before the start are replayed without writing anything.
  if (from > 0) {
    const int32_t startPos = CharStreamPos(par.Content(), from);
    while (i < startPos) {
      if (data[i] != 0) {
        i = TextRunEnd(data, i, count);
        continue;
      }
      if (i + TagSize > count) break;
      const uint8_t kind = TagKind(data + i);
      if (IsFormatKind(kind)) frame.Format[kind] = TagValue(data + i);
      i += TagSize;
    }
    // Skipping a text run may overshoot. With text in bytes 0 to 9 and a start at byte 4, the loop
    // stops at 10 and has to be set back to 4.
    i = startPos;
  }
  frame.CodePage = CodePageOfFont(frame.Format[CharValue::Font]);

  // Ends that lay behind the previous paragraph's mark are written before any content of this one.
  // The list is taken out first, so the frame's own list is empty again for this paragraph.
  std::vector<TField*> held = std::move(frame.HeldEnds);
  frame.HeldEnds.clear();
  for (TField* field : held) WriteFieldTag(false, *field);

  int32_t offset = from;
  bool afterMark = false;
  while (i < count) {
    if (data[i] != 0) {
      if (offset >= to) break;
      // Cuts the text at the end of the range: at offset 5 with to 8, a run of 10 bytes gives 3.
      const int32_t end = std::min(TextRunEnd(data, i, count), i + (to - offset));
      std::string bytes;
      // Control bytes are left out of the text but still counted in offset, so later positions
      // stay right.
      for (int32_t k = i; k < end; ++k)
        if (data[k] >= 32) bytes += char(data[k]);
      if (!bytes.empty()) AppendText(AnsiToWide(bytes, frame.CodePage));
      offset += end - i;
      i = end;
      continue;
    }
    if (i + TagSize > count) break;
    const uint8_t kind = TagKind(data + i);
    const int32_t value = TagValue(data + i);
    // At the end of the range only field ends are still read, so a field that finishes exactly
    // there is closed in its place. Any other tag belongs to what follows.
    if (offset >= to && kind != TagKinds::FieldEnd) break;
    i += TagSize;
    if (IsFormatKind(kind)) {
      // A tag that repeats the value in force does not split the run.
      if (frame.Format[kind] != value) {
        frame.Format[kind] = value;
        EndRun();
        if (kind == CharValue::Font) frame.CodePage = CodePageOfFont(value);
      }
      continue;
    }
    if (kind == TagKinds::FieldStart || kind == TagKinds::FieldEnd) {
      TField* field = TagObject<TField>(value);
      if (!field) continue;
      // A field that covers the paragraph mark ends behind it, and nothing can follow the mark
      // within the same w:p. The end waits for the next paragraph, but only if its start was
      // written.
      if (kind == TagKinds::FieldEnd && afterMark && !lastOfRange) {
        if (std::find(frame.Open.begin(), frame.Open.end(), field) != frame.Open.end()) frame.HeldEnds.push_back(field);
        continue;
      }
      // WriteNoteReference makes its run at once, so the format tags behind the start are read
      // ahead. The main loop meets them again, finds the values already in force and keeps the
      // run.
      if (kind == TagKinds::FieldStart && field->Class == FieldClass::NoteReference) {
        // The reference run takes the format that the tags right behind the start give.
        for (int32_t k = i; k + TagSize <= count && data[k] == 0 && IsFormatKind(TagKind(data + k)); k += TagSize)
          frame.Format[TagKind(data + k)] = TagValue(data + k);
        frame.CodePage = CodePageOfFont(frame.Format[CharValue::Font]);
      }
      WriteFieldTag(kind == TagKinds::FieldStart, *field);
      continue;
    }
    ++offset;
    switch (kind) {
      case TagKinds::SpecialChar:
        switch (value) {
          // The w:p element itself is the paragraph mark, so nothing is written. The flag tells
          // later field ends that they lie behind it.
          case PlainCode::ParEnd: afterMark = true; break;
          case PlainCode::ColumnBreak: CurrentRun().AddWChild("br").AddWAttr("type", "column"); break;
          case PlainCode::LineBreak: CurrentRun().AddWChild("br").AddWAttr("type", "textWrapping"); break;
          case PlainCode::PageBreak: CurrentRun().AddWChild("br").AddWAttr("type", "page"); break;
          case PlainCode::Tab: CurrentRun().AddWChild("tab"); break;
          case PlainCode::NonBreakingHyphen: CurrentRun().AddWChild("noBreakHyphen"); break;
          case PlainCode::OptionalHyphen: CurrentRun().AddWChild("softHyphen"); break;
          // The note's own number, which has a meaning only inside a note's text. In other stories
          // it is dropped.
          case PlainCode::NoteMark: {
            const int32_t story = FDoc.StoryOfPar(parIndex);
            if (story == Story::Footnotes) CurrentRun().AddWChild("footnoteRef");
            else if (story == Story::Endnotes) CurrentRun().AddWChild("endnoteRef");
            break;
          }
          default:
            if (const char16_t* text = SpecialText(value)) AppendText(text);
            break;
        }
        break;
      case TagKinds::UnicodeChar: {
        const char16_t ch = char16_t(uint16_t(value));
        AppendText(std::u16string_view(&ch, 1));
        break;
      }
      case TagKinds::SectionBreak: {
        afterMark = true;
        if (TSection* section = TagObject<TSection>(value)) {
          // Section properties in a paragraph's w:pPr make that paragraph the last of its section.
          // Breaks in tables and in other stories write none.
          if (FDoc.StoryOfPar(parIndex) == Story::Main && FTableDepth == 0) WriteSectPr(*section, ParPropsOf(paragraph));
        }
        break;
      }
      case TagKinds::CellEnd:
      case TagKinds::RowEnd: afterMark = true; break;
      case TagKinds::Picture:
      case TagKinds::Object:
        if (TDocObject* object = TagObject<TDocObject>(value)) WritePicture(*object, CurrentRun());
        break;
      default: break;
    }
  }
  // No later paragraph can take the remaining ends, so fields the range cuts off are closed here,
  // innermost first.
  if (lastOfRange)
    while (!frame.Open.empty()) {
      const size_t open = frame.Open.size();
      WriteFieldTag(false, *frame.Open.back());
      if (frame.Open.size() == open) frame.Open.pop_back();
    }

  // The paragraph mark's own format.
  TCharFormat mark = frame.Format;
  ClearSameCharValues(mark, StyleChar(style));
  mark[CharValue::CharStyle] = UndefValue;
  bool any = false;
  for (int32_t v = 0; v < CharValue::Count && !any; ++v) any = IsSet(mark[v]);
  if (any) {
    TXML& pPr = ParPropsOf(paragraph);
    WriteRunProps(mark, pPr);
    MoveSectPrLast(pPr);
  }
  // A run left holding nothing is no run.
  if (!paragraph.Children.empty()) {
    const TXML& last = *paragraph.Children.back();
    if (last.Name == "w:r" && (last.Children.empty() || (last.Children.size() == 1 && last.Children[0]->Name == "w:rPr")))
      paragraph.Children.pop_back();
  }
  frame.Run = nullptr;
}

// --- fields, bookmarks and notes ---

void TDocxWriter::WriteFieldTag(bool start, TField& field) {
  TStoryFrame& frame = *FFrame;
  std::vector<TField*>& open = frame.Open;
  if (!start) {
    const auto found = std::find(open.begin(), open.end(), &field);
    if (found == open.end()) return;
    // Removed by identity and not from the back, since a bookmark may overlap a field without
    // lying inside it.
    open.erase(found);
    WriteFieldEnd(field);
    return;
  }
  switch (field.Class) {
    case FieldClass::Field: {
      if (int32_t(open.size()) >= MaxXmlDepthForFields) return;
      open.push_back(&field);
      // The begin mark, the instruction and the separator each get their own run. FInInstruction
      // keeps font names out of these runs and is cleared before the field's result is written.
      EndRun();
      FInInstruction = true;
      CurrentRun().AddWChild("fldChar").AddWAttr("fldCharType", "begin");
      EndRun();
      TXML& instruction = CurrentRun().AddWChild("instrText");
      instruction.Text = u" " + field.Instruction + u" ";
      EndRun();
      // An index entry shows no result in the text, so it has no separator.
      if (!field.IsIndexEntry()) {
        CurrentRun().AddWChild("fldChar").AddWAttr("fldCharType", "separate");
        EndRun();
      }
      FInInstruction = false;
      break;
    }
    case FieldClass::Bookmark: {
      // Internal bookmarks never enter the open list, so their ends are skipped as well.
      if (field.Flags & FieldFlags::Internal) return;
      open.push_back(&field);
      // Bookmark elements are children of the paragraph, not of a run. Without ending the run,
      // later text would go into the run in front of the bookmark.
      EndRun();
      TXML& element = frame.Paragraph->AddWChild("bookmarkStart");
      element.AddWAttr("id", std::to_string(FieldNumber(field)));
      element.AddAttrW("w:name", field.Instruction);
      break;
    }
    case FieldClass::NoteReference:
      open.push_back(&field);
      WriteNoteReference(field);
      break;
    case FieldClass::NoteMark:
      open.push_back(&field);
      EndRun();
      // The story the mark lies in decides the reference style. The flag stays on until the
      // field's end, so every run between takes that style.
      if (FDoc.StoryOfPar(std::clamp(field.Range.Start.Par, 0, FDoc.ParCount() - 1)) == Story::Endnotes) FInEndnoteRef = true;
      else FInFootnoteRef = true;
      break;
    default: break;
  }
}

void TDocxWriter::WriteFieldEnd(TField& field) {
  switch (field.Class) {
    case FieldClass::Field:
      EndRun();
      FInInstruction = true;
      CurrentRun().AddWChild("fldChar").AddWAttr("fldCharType", "end");
      FInInstruction = false;
      EndRun();
      break;
    case FieldClass::Bookmark:
      EndRun();
      FFrame->Paragraph->AddWChild("bookmarkEnd").AddWAttr("id", std::to_string(FieldNumber(field)));
      break;
    case FieldClass::NoteReference:
    case FieldClass::NoteMark:
      FInFootnoteRef = false;
      FInEndnoteRef = false;
      // The flags count only when a run is made, so the next text needs a new run to lose the
      // reference style.
      EndRun();
      break;
    default: break;
  }
}

// The map from field to index is made on first use and not refreshed, so the document's field list
// must not change during the write. A bookmark's start and end get equal ids this way.
int32_t TDocxWriter::FieldNumber(const TField& field) {
  if (FFieldNumbers.empty())
    for (int32_t i = 0; i < FDoc.FieldCount(); ++i) FFieldNumbers.emplace(&FDoc.Field(i), i);
  const auto found = FFieldNumbers.find(&field);
  return found == FFieldNumbers.end() ? 0 : found->second;
}

// Writes the note's text into the notes part first and then the reference mark into the text. The
// two are joined by the id.
void TDocxWriter::WriteNoteReference(TField& reference) {
  TField* text = reference.NoteText;
  const bool endnote = text && text->NoteType == 1;
  const size_t kind = endnote ? 1 : 0;
  TDocxOutPart& part = EnsureNotesPart(endnote ? 2 : 1);
  // Taken before the note's text is written, so a note inside that text gets a later number.
  const int32_t id = FNoteIds[kind]++;
  TXML& note = part.Root->AddChild(endnote ? "w:endnote" : "w:footnote");
  note.AddWAttr("id", std::to_string(id));
  if (text && FStoryDepth < MaxStoryDepth) {
    // The note's text must not take the reference style of the place that refers to it. The flags
    // are put back afterwards.
    const bool savedFootnote = FInFootnoteRef;
    const bool savedEndnote = FInEndnoteRef;
    FInFootnoteRef = FInEndnoteRef = false;
    WriteStory(text->Range, part, note);
    FInFootnoteRef = savedFootnote;
    FInEndnoteRef = savedEndnote;
  }
  if (note.Children.empty()) note.AddWChild("p");
  // WriteStory has restored the frame, so this ends the run of the referring text. The flag set
  // next gives the new run the reference style.
  EndRun();
  (endnote ? FInEndnoteRef : FInFootnoteRef) = true;
  TXML& mark = CurrentRun().AddWChild(endnote ? "endnoteReference" : "footnoteReference");
  // Without automatic numbering the mark is the text that follows in the document, up to the end
  // of the reference field.
  if (!(reference.Flags & FieldFlags::AutoNumbered)) mark.AddWAttr("customMarkFollows", "1");
  mark.AddWAttr("id", std::to_string(id));
}

// --- pictures ---

void TDocxWriter::WritePicture(TDocObject& object, TXML& run) {
  const TDocObjFormatParams& params = object.FormatParams();
  if (object.IsHorizontalLine()) {
    TXML& rect = run.AddWChild("pict").AddChild("v:rect");
    std::string style;
    // There are 20 twips to a point: 1440 twips give 72pt.
    const auto points = [](int32_t twips) { return FormatPlainGeneral(twips / 20.0) + "pt"; };
    if (params.GetProp(ShapeProp::WidthHR) > 0 && IsSet(params.GetProp(ShapeProp::WidthHR)))
      style = "width:" + points(params.GetProp(ShapeProp::WidthHR));
    if (params.GetProp(ShapeProp::HeightHR) > 0 && IsSet(params.GetProp(ShapeProp::HeightHR))) {
      // Appended piece by piece: GCC 12 warns falsely about joining a literal to a temporary here.
      if (!style.empty()) style += ';';
      style += "height:";
      style += points(params.GetProp(ShapeProp::HeightHR));
    }
    rect.AddAttr("style", style);
    const int32_t percent = params.GetProp(ShapeProp::PctHR);
    if (IsSet(percent) && percent >= 0) rect.AddAttr("o:hrpct", std::to_string(percent));
    const int32_t align = params.GetProp(ShapeProp::AlignHR);
    rect.AddAttr("o:hralign", align == 1 ? "center" : align == 2 ? "right" : "left");
    rect.AddAttr("o:hrstd", "t");
    rect.AddAttr("o:hrnoshade", "t");
    rect.AddAttr("o:hr", "t");
    std::string fill = "#";
    fill += DocxColorText(params.GetProp(ShapeProp::FillColor));
    rect.AddAttr("fillcolor", fill);
    rect.AddAttr("stroked", "f");
    return;
  }
  // The relationship must belong to the part that holds the drawing, so a picture in a header is
  // registered with the header part. Without an id nothing is written, and the empty run is
  // removed later.
  const std::string id = WriteMedia(object, *FFrame->Part);
  if (id.empty()) return;
  int64_t horizontal = params.HorzScale;
  int64_t vertical = params.VertScale;
  // Fitting to the page replaces both scales by one, which keeps the proportions.
  if (params.ZoomToFitPage && params.FitScale != 0) horizontal = vertical = params.FitScale;
  // Twips times percent to EMU in one step: rounding twice would lose a percent on reading.
  const std::string cx = std::to_string(int64_t(params.Width) * horizontal * 635 / 100);
  // One twip is 635 EMU: 1440 twips at 50 percent give 457200, half an inch. The product is made
  // in 64 bits because a side of 40000 twips at 100 percent already exceeds 32 bits before the
  // division.
  const std::string cy = std::to_string(int64_t(params.Height) * vertical * 635 / 100);
  TXML& inline_ = run.AddWChild("drawing").AddChild("wp:inline");
  TXML& extent = inline_.AddChild("wp:extent");
  extent.AddAttr("cx", cx);
  extent.AddAttr("cy", cy);
  TXML& docPr = inline_.AddChild("wp:docPr");
  // Ids must differ within the document, or other office programs call the file damaged.
  docPr.AddAttr("id", std::to_string(++FDrawingCounter));
  docPr.AddAttr("name", "");
  TXML& graphic = inline_.AddChild("a:graphic");
  graphic.AddAttr("xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main");
  TXML& graphicData = graphic.AddChild("a:graphicData");
  graphicData.AddAttr("uri", "http://schemas.openxmlformats.org/drawingml/2006/picture");
  TXML& pic = graphicData.AddChild("pic:pic");
  pic.AddAttr("xmlns:pic", "http://schemas.openxmlformats.org/drawingml/2006/picture");
  TXML& nvPicPr = pic.AddChild("pic:nvPicPr");
  TXML& cNvPr = nvPicPr.AddChild("pic:cNvPr");
  cNvPr.AddAttr("id", "0");
  cNvPr.AddAttr("name", "");
  nvPicPr.AddChild("pic:cNvPicPr")
      .AddChild("a:picLocks")
      .AddAttr("noChangeAspect", params.GetProp(ShapeProp::LockAspectRatio) ? "1" : "0");
  TXML& blipFill = pic.AddChild("pic:blipFill");
  blipFill.AddChild("a:blip").AddAttr("r:embed", id);
  blipFill.AddChild("a:srcRect");
  blipFill.AddChild("a:stretch").AddChild("a:fillRect");
  TXML& spPr = pic.AddChild("pic:spPr");
  spPr.AddAttr("bwMode", "auto");
  TXML& xfrm = spPr.AddChild("a:xfrm");
  TXML& off = xfrm.AddChild("a:off");
  off.AddAttr("x", "0");
  off.AddAttr("y", "0");
  TXML& ext = xfrm.AddChild("a:ext");
  ext.AddAttr("cx", cx);
  ext.AddAttr("cy", cy);
  TXML& geometry = spPr.AddChild("a:prstGeom");
  geometry.AddAttr("prst", "rect");
  geometry.AddChild("a:avLst");
  spPr.AddChild("a:noFill");
  if (params.ZoomToFitPage) {
    TXML& zoom = inline_.AddChild("tsn:zoomToFitPage");
    zoom.Comment = true;
    zoom.Text = u"1";
  }
}

// --- headers and footers ---

void TDocxWriter::WriteHeaderFooter(int32_t kind, TSection& section, TXML& sectPr) {
  TField* area = section.HeaderFooter[size_t(kind)];
  if (!area || FStoryDepth >= MaxStoryDepth) return;
  const TDocRange& range = FSettings.Range;
  if (FDoc.EditedHeaderFooter() && FDoc.HasState(SaveState::BuiltForSelectionSave)) return;
  if (!RangeReachesSectionEnd(section, range)) return;
  // A section without a reference takes over the previous section's header. An empty one may
  // therefore be left out only in a section that begins no later than the range. In a later
  // section it is written, to cancel the inherited one.
  if (IsSingleEmptyParagraph(FDoc, area->Range) && !(section.FirstPar() > range.Start.Par)) return;
  const bool header = IsHeaderSlot(kind);
  const int32_t number = header ? FHeaderCounter++ : FFooterCounter++;
  const std::string file = std::string(header ? "header" : "footer") + std::to_string(number) + ".xml";
  TDocxOutPart& part = NewPart("word/" + file, header ? "w:hdr" : "w:ftr", true);
  AddWordNamespaces(*part.Root);
  AddContentTypeOverride("/word/" + file, std::string("application/vnd.openxmlformats-officedocument.wordprocessingml.") +
                                              (header ? "header+xml" : "footer+xml"));
  TXML& reference = sectPr.AddWChild(header ? "headerReference" : "footerReference");
  const char* type = kind == HeaderFooterSlot::EvenHeader || kind == HeaderFooterSlot::EvenFooter     ? "even"
                     : kind == HeaderFooterSlot::FirstHeader || kind == HeaderFooterSlot::FirstFooter ? "first"
                                                                                                      : "default";
  reference.AddWAttr("type", type);
  // The reference stands in the main document, so the relationship goes there, whereas
  // relationships of the header's own pictures go to the header part.
  reference.AddAttr("r:id", AddRelationship(*FDocumentPart, std::string(DocxRel::Office) + (header ? "header" : "footer"),
                                             file, false));
  const bool savedFootnote = FInFootnoteRef;
  const bool savedEndnote = FInEndnoteRef;
  // Section properties can be written while a note reference is open, and the header's text must
  // not take that style.
  FInFootnoteRef = FInEndnoteRef = false;
  WriteStory(area->Range, part, *part.Root);
  FInFootnoteRef = savedFootnote;
  FInEndnoteRef = savedEndnote;
  if (part.Root->Children.empty()) part.Root->AddWChild("p");
}

}  // namespace tessarin
