// The RTF reader's fields, bookmarks and index entries: each becomes a field of the document
// whose start and end tags enclose its result in the content streams.
#include <algorithm>
#include <memory>

#include "document/io/ReaderServices.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"

namespace tessarin {

namespace {

using K = TRtfKeyword;

// Field kinds the reader gives a result of its own when the file gave none.
constexpr uint8_t IncludePictureKind = 67;
constexpr uint8_t PrivateKind = 77;
constexpr uint8_t HyperlinkKind = 88;
constexpr uint8_t TocKind = 13;
constexpr int32_t KindFromInstruction = 255;

bool IsFieldLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Bookmark names compare without regard to case, as the document's name list sorts them.
std::string FoldedName(std::u16string_view name) {
  std::string folded = WideToAnsi(name, CodePageDefault);
  for (char& ch : folded) {
    const auto c = uint8_t(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) ch = char(c - 32);
  }
  return folded;
}

// Stream position of the last tag of that kind and value; -1 when there is none.
int32_t FindTag(const TMemory& content, uint8_t kind, int32_t value) {
  const uint8_t* d = content.Data();
  int32_t found = -1;
  for (int32_t i = 0; i < content.Count();) {
    if (d[i] != 0) {
      ++i;
      continue;
    }
    if (i + TagSize > content.Count()) break;
    if (TagKind(d + i) == kind && TagValue(d + i) == value) found = i;
    i += TagSize;
  }
  return found;
}

// The instruction as the field list keeps it, for an instruction that 8-bit text cannot hold:
// trimmed and cleaned as the field service does, with the table's spelling of its keyword.
std::u16string WideInstruction(std::u16string_view text, int32_t kind) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  std::u16string result;
  for (const char16_t c : text.substr(first, last - first))
    if (c >= u' ' || c == u'\t') result += c;
  const std::string_view name = FieldKindName(kind);
  if (!name.empty() && name != "?") {
    size_t letters = 0;
    while (letters < result.size() && result[letters] < 128 && IsFieldLetter(uint8_t(result[letters]))) ++letters;
    if (letters > 0) result.replace(0, letters, std::u16string(name.begin(), name.end()));
  }
  return result;
}

}  // namespace

bool TRtfReader::DispatchFieldDestination(int32_t index) {
  switch (TRtfKeyword(index)) {
    case K::field: ReadField(); return true;
    case K::fldinst: ReadFieldInstruction(); return true;
    case K::bkmkstart: ReadBookmarkStart(); return true;
    case K::bkmkend: ReadBookmarkEnd(); return true;
    case K::xe: ReadIndexEntry(); return true;
    case K::pict: ReadPicture(); return true;
    case K::object: ReadObject(); return true;
    case K::result: ReadObjectResult(); return true;
    case K::objclass:
    case K::objname:
    case K::objdata: ReadObjectPart(TRtfKeyword(index)); return true;
    // Picture properties and JPEG data belong to the picture group that reads them; met
    // anywhere else they mean nothing.
    case K::picprop:
    case K::jpegdata: SkipRestOfGroup(); return true;
    default: return false;
  }
}

// --- fields ---

TRtfReader::TFieldStartMark TRtfReader::MarkFieldStart() const {
  size_t storyPars = 0;
  for (const auto& pars : FContext.StoryPars) storyPars += pars.size();
  return {&Par(), Par().Length(), FContext.Doc.ParCount(), storyPars};
}

bool TRtfReader::NothingAddedSince(const TFieldStartMark& mark) const {
  const TFieldStartMark now = MarkFieldStart();
  return now.Par == mark.Par && now.Length == mark.Length && now.ParCount == mark.ParCount &&
         now.StoryParCount == mark.StoryParCount;
}

TPar* TRtfReader::PreviousPar() const {
  const TPar* current = &Par();
  TDoc& doc = FContext.Doc;
  const int32_t last = doc.StoryLastPar(Story::Main);
  if (last >= 0 && &doc.Par(last) == current)
    return last > doc.StoryFirstPar(Story::Main) ? &doc.Par(last - 1) : nullptr;
  // A header, footer or note is being read into its own list.
  for (size_t story = 0; story < FContext.StoryPars.size(); ++story) {
    const std::vector<TParPtr>& pars = FContext.StoryPars[story];
    const size_t first = int32_t(story) + 1 == FStory ? FStoryStart : 0;
    for (size_t i = pars.size(); i > first; --i)
      if (pars[i - 1].get() == current) return i - 1 > first ? pars[i - 2].get() : nullptr;
  }
  return nullptr;
}

void TRtfReader::ReadField() {
  // Fields inside an instruction are dropped, and a field in skipped text leaves no trace.
  if (SkippingText() || HasFlag(RtfReaderFlag::InFieldInstruction)) {
    SkipRestOfGroup();
    return;
  }
  TField* outer = FCurrentField;
  const TPar* outerAwaiting = FFieldAwaitingInstruction;
  const bool tocResult = HasFlag(RtfReaderFlag::InTocResult);
  FCurrentField = nullptr;
  FFieldAwaitingInstruction = &Par();
  const TFieldStartMark mark = MarkFieldStart();
  ReadGroupContent(true);
  if (FCurrentField) FinishField(*FCurrentField, mark);
  SetFlag(RtfReaderFlag::InTocResult, tocResult);
  FCurrentField = outer;
  FFieldAwaitingInstruction = outerAwaiting;
}

void TRtfReader::FinishField(TField& field, const TFieldStartMark& mark) {
  bool removed = false;
  if (NothingAddedSince(mark)) {
    switch (field.Type) {
      case FieldType::IndexEntry: break;
      case FieldType::Symbol: AppendSymbolResult(field); break;
      case IncludePictureKind: AppendPlaceholderPicture(); break;
      case PrivateKind: removed = true; break;
      case HyperlinkKind: removed = !MovePictureIntoHyperlink(); break;
      default: {
        const uint8_t question = '?';
        AppendRawText(&question, 1);
        break;
      }
    }
  }
  std::vector<TField*>& open = FContext.OpenFields;
  const auto at = std::find(open.begin(), open.end(), &field);
  // A field that something else closed already keeps the end it got.
  if (at == open.end()) return;
  open.erase(at);
  if (removed && RemoveFieldStart(field)) return;
  AppendFieldEnd(field, field.Type == FieldType::IndexEntry);
}

void TRtfReader::AppendFieldEnd(const TField& field, bool toCurrent) {
  TPar* target = &Par();
  if (!toCurrent && Par().Length() == 0) {
    if (TPar* previous = PreviousPar()) target = previous;
  }
  AppendTag(target->Content(), TagKinds::FieldEnd, field.TagRef());
}

bool TRtfReader::RemoveFieldStart(TField& field) {
  TMemory& content = Par().Content();
  const int32_t at = FindTag(content, TagKinds::FieldStart, field.TagRef());
  if (at < 0) return false;
  content.Delete(at, TagSize);
  // Freed here: nothing in the document names it any more.
  FContext.Doc.TakeField(field);
  return true;
}

void TRtfReader::ReadFieldInstruction() {
  // Only the first instruction of a field group opens a field, in the paragraph the group began
  // in; a stray or second one, or one inside a header within the group, would leave a field
  // open to the end of the document or split across stories.
  if (FFieldAwaitingInstruction != &Par()) {
    SkipRestOfGroup();
    return;
  }
  FFieldAwaitingInstruction = nullptr;
  const bool outer = HasFlag(RtfReaderFlag::InFieldInstruction);
  SetFlag(RtfReaderFlag::InFieldInstruction, true);
  std::u16string text;
  try {
    text = ReadDestinationTextWide();
  } catch (...) {
    SetFlag(RtfReaderFlag::InFieldInstruction, outer);
    throw;
  }
  SetFlag(RtfReaderFlag::InFieldInstruction, outer);
  StepOverClosingBrace();

  const std::string bytes = WideToAnsi(text, CodePageDefault);
  TField* field =
      AddFieldFromInstruction(FContext, bytes, KindFromInstruction, HasFlag(RtfReaderFlag::InHeaderFooter));
  if (!field) return;
  // Characters the program's code page lacks (a link to a Cyrillic address) must not turn
  // into question marks.
  if (AnsiToWide(bytes, CodePageDefault) != text) field->Instruction = WideInstruction(text, field->Type);
  FCurrentField = field;
  if (field->Type == TocKind) SetFlag(RtfReaderFlag::InTocResult, true);
}

void TRtfReader::AppendSymbolResult(const TField& field) {
  const TSymbolInstruction symbol = ParseSymbolInstruction(field.Instruction);
  const int32_t code = std::clamp(symbol.Code, 32, 0xFFFF);
  TMemory& content = Par().Content();
  // Without a font name the character shows in the font of the text around it.
  const bool switchFont = !symbol.Font.empty() && FontManagerExists();
  if (switchFont) AppendTag(content, CharValue::Font, FontManager().GetFontIndex(symbol.Font, DefaultCharset(), false));
  if (code >= 256) {
    AppendUnicodeTag(char16_t(code));
  } else {
    const uint8_t byte = uint8_t(code);
    AppendRawText(&byte, 1);
  }
  if (switchFont) AppendTag(Par().Content(), CharValue::Font, FCharFormat[CharValue::Font]);
}

bool TRtfReader::MovePictureIntoHyperlink() {
  TPar& par = Par();
  if (par.Length() == 0 || par.Plain().Data()[par.Length() - 1] != PlainCode::Picture) return false;
  TMemory& content = par.Content();
  const uint8_t* d = content.Data();
  int32_t picture = -1;
  bool hyperlinkEnd = false;
  for (int32_t i = 0; i < content.Count();) {
    if (d[i] != 0) {
      ++i;
      continue;
    }
    if (i + TagSize > content.Count()) break;
    const uint8_t kind = TagKind(d + i);
    if (kind == TagKinds::Picture) {
      picture = i;
      hyperlinkEnd = false;
    } else if (kind == TagKinds::FieldEnd && picture >= 0) {
      const TField* other = TagObject<TField>(TagValue(d + i));
      if (other && other->Class == FieldClass::Field && other->Type == HyperlinkKind) hyperlinkEnd = true;
    }
    i += TagSize;
  }
  if (picture < 0 || hyperlinkEnd) return false;
  uint8_t tag[TagSize];
  std::copy(d + picture, d + picture + TagSize, tag);
  content.Delete(picture, TagSize);
  content.AppendBuffer(tag, TagSize);
  return true;
}

// --- bookmarks ---

void TRtfReader::ReadBookmarkStart() {
  const std::u16string name = ReadDestinationTextWide();
  StepOverClosingBrace();
  // A start in skipped text would leave the bookmark open to the end of the document, as its
  // end in the same text is ignored.
  if (SkippingText() || HasFlag(RtfReaderFlag::InHeaderFooter)) return;
  std::string folded = FoldedName(name);
  const auto slot = std::lower_bound(FBookmarkNames.begin(), FBookmarkNames.end(), folded);
  if (slot != FBookmarkNames.end() && *slot == folded) return;
  auto bookmark = std::make_unique<TField>();
  bookmark->Class = FieldClass::Bookmark;
  bookmark->Instruction = name;
  TPar& par = Par();
  bookmark->Range.Start = {FContext.Doc.ParCount() - 1, par.Length(), 0, 0};
  bookmark->Range.Finish = bookmark->Range.Start;
  TField& added = FContext.Doc.AddField(std::move(bookmark));
  FContext.OpenFields.push_back(&added);
  AppendTag(par.Content(), TagKinds::FieldStart, added.TagRef());
  FBookmarkNames.insert(slot, std::move(folded));
}

void TRtfReader::ReadBookmarkEnd() {
  // Read as the start's name is: text in the font's code page or given as Unicode compares whole.
  const std::u16string name = ReadDestinationTextWide();
  StepOverClosingBrace();
  if (SkippingText()) return;
  std::vector<TField*>& open = FContext.OpenFields;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    TField& field = **it;
    if (field.Class != FieldClass::Bookmark || field.Instruction != name) continue;
    AppendFieldEnd(field, LeadingTagsHaveFieldStart(Par(), field));
    open.erase(std::next(it).base());
    return;
  }
}

// --- index entries ---

void TRtfReader::ReadIndexEntry() {
  if (SkippingText() || HasFlag(RtfReaderFlag::InFieldInstruction) || HasFlag(RtfReaderFlag::InHeaderFooter)) {
    SkipRestOfGroup();
    return;
  }
  std::u16string entry;
  std::u16string reading;
  std::u16string bookmark;
  std::u16string crossReference;
  std::u16string* target = &entry;
  bool bold = false;
  bool italic = false;
  // Bytes of one code page are converted together, so that a double-byte character written
  // as two escapes stays whole.
  std::string pending;
  const auto flush = [&] {
    if (!pending.empty()) *target += AnsiToWide(pending, CurrentCodePage());
    pending.clear();
  };
  int32_t nested = 0;
  for (;;) {
    EnsureLookahead();
    if (Unread() == 0) break;
    uint8_t* p = Cursor();
    const uint8_t c = *p;
    if (c == '}') {
      Advance(1);
      if (nested == 0) break;
      --nested;
      continue;
    }
    if (c == '{') {
      const bool ignorable =
          IsRtfIgnorableDestination(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(p) + Unread());
      int32_t index = -1;
      TRtfToken token;
      if (!ignorable && Unread() >= 3 && p[1] == '\\' && IsFieldLetter(p[2])) {
        ScanRtfControlWord(reinterpret_cast<char*>(p) + 2, reinterpret_cast<const char*>(p) + Unread(), token);
        index = LookupRtfKeyword(token);
      }
      if (index == int32_t(K::rxe) || index == int32_t(K::txe)) {
        flush();
        Advance(2 + int32_t(token.End));
        PushReaderState();
        (index == int32_t(K::rxe) ? bookmark : crossReference) = ReadDestinationTextWide();
        PopReaderState();
        StepOverClosingBrace();
      } else if (ignorable || IsDestinationWord(index) || nested >= MaxDestinationNesting) {
        SkipGroup();
      } else {
        Advance(1);
        ++nested;
      }
      continue;
    }
    if (c == '\\') {
      if (Unread() < 2) {
        Advance(1);
        continue;
      }
      const uint8_t next = p[1];
      if (IsFieldLetter(next)) {
        TRtfToken token;
        ScanRtfControlWord(reinterpret_cast<char*>(p) + 1, reinterpret_cast<const char*>(p) + Unread(), token);
        Advance(1 + int32_t(token.End));
        switch (TRtfKeyword(LookupRtfKeyword(token))) {
          case K::bxe: bold = true; break;
          case K::ixe: italic = true; break;
          case K::yxe:
            flush();
            target = &reading;
            break;
          case K::u: {
            const int32_t parameter = RtfParamValue(token);
            SkipUnicodeFallback();
            flush();
            target->push_back(char16_t(uint16_t(parameter)));
            break;
          }
          default: break;
        }
      } else if (next == '\'') {
        const int32_t available = Unread() & ~3;
        const int32_t left = int32_t(DecodeRtfHexEscapes(reinterpret_cast<char*>(p), size_t(available)));
        const int32_t count = (available - left) / 4;
        if (count == 0) {
          Advance(2);
          continue;
        }
        pending.append(reinterpret_cast<const char*>(p), size_t(count));
        Advance(count * 4);
      } else {
        Advance(2);
        if (next == ':') pending += ':';
        if (next == '\\' || next == '{' || next == '}') pending += char(next);
      }
      continue;
    }
    if (c < 32) {
      Advance(1);
      continue;
    }
    int32_t run = 1;
    const int32_t unread = Unread();
    while (run < unread && p[run] >= 32 && p[run] != '\\' && p[run] != '{' && p[run] != '}') ++run;
    pending.append(reinterpret_cast<const char*>(p), size_t(run));
    Advance(run);
  }
  flush();
  if (entry.empty()) return;

  const auto quoted = [](std::u16string_view text) { return u"\"" + EscapeFieldArgument(text) + u"\""; };
  std::u16string instruction = u"XE " + quoted(entry);
  if (!bookmark.empty()) instruction += u" \\r " + quoted(bookmark);
  if (!crossReference.empty()) instruction += u" \\t " + quoted(crossReference);
  if (!reading.empty()) instruction += u" \\y " + quoted(reading);
  if (bold) instruction += u" \\b";
  if (italic) instruction += u" \\i";
  auto field = std::make_unique<TField>();
  field->Class = FieldClass::Field;
  field->Type = FieldType::IndexEntry;
  field->Instruction = std::move(instruction);
  TPar& par = Par();
  field->Range.Start = {FContext.Doc.ParCount() - 1, par.Length(), 0, 0};
  field->Range.Finish = field->Range.Start;
  const TField& added = FContext.Doc.AddField(std::move(field));
  AppendTag(par.Content(), TagKinds::FieldStart, added.TagRef());
  AppendTag(par.Content(), TagKinds::FieldEnd, added.TagRef());
}

}  // namespace tessarin
