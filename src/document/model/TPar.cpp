/*
 * Keeps a paragraph as a byte stream in which non-zero bytes are text and a zero byte opens a tag
 * of TagSize bytes, next to a plain stream with one code per character position. Normalising the
 * stream orders and thins its tags and computes the content flags; Unicode text, symbol offsets
 * and line breaking build on that result and ask for it first. Validity flags tell which derived
 * data is current, and rarely needed data sits in extras made on first use. Paragraphs come from a
 * pool, so releasing and resetting one together must leave nothing of its former text.
 */
#include "document/model/TPar.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "document/model/ModelHooks.h"
#include "document/model/ParTextWatch.h"
#include "document/model/ParWordLists.h"
#include "document/model/TField.h"
#include "document/model/TObjectPool.h"
#include "document/model/TagObjects.h"

namespace tessarin {

namespace {

// Never destroyed: paragraphs held by program-wide objects may be given back at exit.
TObjectPool<TPar>& ParPool() {
  static TObjectPool<TPar>& pool = *new TObjectPool<TPar>(32768);
  return pool;
}

TField* FieldOfTag(const uint8_t* tag) { return TagObject<TField>(TagValue(tag)); }

// A field the table does not know counts as a plain field: it keeps its place.
uint8_t ClassOf(const TField* field) { return field ? field->Class : uint8_t(FieldClass::Field); }
bool IsNoteClass(uint8_t c) {
  return c == FieldClass::NoteText || c == FieldClass::NoteReference || c == FieldClass::NoteMark;
}
bool IsIndexEntry(const TField* field) { return field && field->IsIndexEntry(); }
bool IsSymbolField(const TField* field) {
  return field && field->Class == FieldClass::Field && field->Type == FieldType::Symbol;
}

// Whether field tag t moves in front of tag p just before it: field tags go before format
// tags; note tags open outside and close inside other fields' tags at the same place; an
// index entry closes right behind its own start.
bool FieldTagGoesFirst(const uint8_t* t, const uint8_t* p) {
  const uint8_t pk = TagKind(p);
  // Any field tag passes any format tag, which gathers the format tags directly before the
  // character they act on.
  if (IsFormatKind(pk)) return true;
  const TField* tf = FieldOfTag(t);
  const TField* pf = IsFieldKind(pk) ? FieldOfTag(p) : nullptr;
  const uint8_t tc = ClassOf(tf);
  if (TagKind(t) == TagKinds::FieldStart) {
    // A note's start tag passes the start of another field, so the note encloses that field.
    if (IsNoteClass(tc) && pk == TagKinds::FieldStart && !IsNoteClass(ClassOf(pf))) return true;
    return tc == FieldClass::NoteText && pk == TagKinds::FieldEnd &&
           (ClassOf(pf) == FieldClass::Bookmark || IsIndexEntry(pf));
  }
  // The end of a field that is not a note passes a note's end tag, so the inner field closes
  // before the note does.
  if (!IsNoteClass(tc) && pk == TagKinds::FieldEnd && IsNoteClass(ClassOf(pf))) return true;
  // The end of an index entry moves left over tags of any kind until it meets its own start.
  return IsIndexEntry(tf) && !(pk == TagKinds::FieldStart && pf == tf);
}

void SwapTags(uint8_t* a, uint8_t* b) {
  uint8_t tmp[TagSize];
  std::memcpy(tmp, a, TagSize);
  std::memcpy(a, b, TagSize);
  std::memcpy(b, tmp, TagSize);
}

// Works as an insertion sort within each row of adjacent tags: a field tag is swapped leftwards
// until FieldTagGoesFirst refuses or no tag ends there. A font tag, a size tag and a field start
// become field start, font, size after two swaps. Text bytes are never crossed, and the length
// stays the same.
void MoveFieldTagsFirst(uint8_t* d, int32_t n) {
  int32_t i = 0;
  while (i < n) {
    if (d[i] != 0) {
      i = TextRunEnd(d, i, n);
      continue;
    }
    if (n - i < TagSize) break;
    if (IsFieldKind(d[i + 1])) {
      for (int32_t t = i; TagEndsAt(d, t) && FieldTagGoesFirst(d + t, d + t - TagSize); t -= TagSize)
        SwapTags(d + t - TagSize, d + t);
    }
    i += TagSize;
  }
}

// Removes the format tags that change nothing, compacting the stream in place in one walk.
// Between two characters at most one kept tag per value stands, so taking an earlier one
// out moves only those few tags. Answers the new length and adds the content flags found.
class TFormatTagReducer {
public:
  // Both formats begin with the default character format, so a leading tag that only repeats a
  // default is dropped.
  TFormatTagReducer() : FEffect(DefCharFormat()), FAtLastChar(FEffect) {}

  // Copies what is kept down to FWrite while r reads ahead. If a value was 0 at the last character
  // and tags set it to 5 and then back to 0, the tag for 5 is kept first, then taken out by the
  // second tag, which is not written either.
  int32_t Run(uint8_t* d, int32_t n, uint16_t& flags) {
    IFontFamilies& fonts = FontFamilies();
    int32_t r = 0;
    while (r < n) {
      if (d[r] != 0) {
        const int32_t end = TextRunEnd(d, r, n);
        // Must come before the text is kept: from here on the tags in front of it affect a
        // character and may no longer be removed.
        ReachCharacter();
        Keep(d, r, end - r);
        r = end;
        continue;
      }
      if (n - r < TagSize) {  // a cut-off tail is kept as it stands
        Keep(d, r, n - r);
        break;
      }
      const uint8_t kind = d[r + 1];
      if (IsFormatKind(kind)) {
        const int32_t value = TagValue(d + r);
        if (value != FEffect[kind]) {
          FEffect[kind] = value;
          // The flag stays set even if this tag is taken out again later, so it says that symbols
          // are possible, not certain.
          if (kind == CharValue::Font && fonts.IsSymbolFont(value)) flags |= ParFlag::HasSymbols;
          if (kind == CharValue::VerticalOffset && value != 0) flags |= ParFlag::HasRaised;
          const uint32_t bit = 1u << kind;
          if (FPlaced & bit) Remove(d, kind);
          // Back at the value of the last character, no tag is needed at all.
          if (value != FAtLastChar[kind]) {
            FPlace[kind] = FWrite;
            FPlaced |= bit;
            Keep(d, r, TagSize);
          }
        }
        r += TagSize;
        continue;
      }
      if (IsCharKind(kind)) {
        // These tags take up a character position, so they settle the pending format tags just as
        // text does.
        ReachCharacter();
        if (kind == TagKinds::UnicodeChar) flags |= ParFlag::HasSymbols;
        if (kind == TagKinds::Picture || kind == TagKinds::Object) {
          const auto* object = TagObject<IObjectCharacter>(TagValue(d + r));
          // An object that cannot be found counts as an ordinary object, not as a horizontal line.
          flags |= object && object->IsHorizontalLine() ? ParFlag::HasHorizontalLine : ParFlag::HasObjects;
        }
      } else if (kind == TagKinds::FieldStart && IsSymbolField(FieldOfTag(d + r))) {
        flags |= ParFlag::HasSymbols;
      }
      // Field tags arrive here without settling the format, so format tags on both sides of one
      // can still cancel out.
      Keep(d, r, TagSize);
      r += TagSize;
    }
    return FWrite;
  }

private:
  // A bit is set in FPlaced exactly while FEffect and FAtLastChar differ in that value, so copying
  // the marked values makes the two formats equal again.
  void ReachCharacter() {
    for (uint32_t bits = FPlaced; bits != 0; bits &= bits - 1) {
      const int k = std::countr_zero(bits);
      FAtLastChar[k] = FEffect[k];
    }
    FPlaced = 0;
  }

  // FWrite never runs ahead of the read position, so unread bytes are not overwritten; source and
  // target may overlap, which is why memmove is used.
  void Keep(uint8_t* d, int32_t from, int32_t length) {
    if (from != FWrite) std::memmove(d + FWrite, d + from, size_t(length));
    FWrite += length;
  }

  // Closes the gap in the kept part and shifts the remembered places behind it. With tags at 0, T
  // and 2T, where T is TagSize, removing the middle one moves the last to T and FWrite from 3T to
  // 2T.
  void Remove(uint8_t* d, uint8_t kind) {
    const int32_t at = FPlace[kind];
    std::memmove(d + at, d + at + TagSize, size_t(FWrite - at - TagSize));
    FWrite -= TagSize;
    FPlaced &= ~(1u << kind);
    for (uint32_t bits = FPlaced; bits != 0; bits &= bits - 1) {
      const int k = std::countr_zero(bits);
      if (FPlace[k] > at) FPlace[k] -= TagSize;
    }
  }

  // The format that the tags read so far ask for.
  TCharFormat FEffect;
  // The format in force at the last character passed; a tag is worth keeping only if it departs
  // from this.
  TCharFormat FAtLastChar;
  // Offset of the kept tag for a value in the compacted stream, meaningful only while its bit in
  // FPlaced is set.
  std::array<int32_t, CharValue::Count> FPlace{};
  uint32_t FPlaced = 0;  // values with a kept tag since the last character
  int32_t FWrite = 0;
};

// Code page 1252 above 0x7F differs from Latin-1 only in 0x80 to 0x9F; the five codes it
// leaves undefined map to the C1 controls, as the system's conversion does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// 0x93 takes entry 19 of the table, 0x201C; 0xE9 lies outside the range and stays 0xE9.
char16_t Cp1252ToUnicode(uint8_t c) { return c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : char16_t(c); }

// Numbers below 1250 become 1252, which also turns away a double-byte code page such as 932;
// UpdateUnicodeText counts on one unit for each byte.
int32_t TextCodePage(IFontFamilies& fonts, int32_t font) {
  if (fonts.IsSymbolFont(font)) return 1252;
  const int32_t codePage = fonts.CodePage(font);
  return codePage < 1250 ? 1252 : codePage;
}

}  // namespace

// Empties the paragraph before pooling it, so that a waiting one holds no lines, label or extras.
void TParReturn::operator()(TPar* par) const noexcept {
  par->Release();
  ParPool().Give(par);
}

TParPtr NewPar(TDoc* doc) {
  TPar* par = ParPool().Take();
  par->ResetForReuse(doc);
  // Its memory may have held another paragraph whose text a watcher has read.
  NoteParTextChanged(*par);
  return TParPtr(par);
}

TPar::TPar() = default;

// The lines are plain pointers that belong to the layout's allocator, so the vector alone would
// not free them.
TPar::~TPar() { FreeLines(); }

TPar::TExtras::~TExtras() = default;

// May create the extras, so readers that must not allocate test FExtras themselves.
TPar::TExtras& TPar::Extras() {
  if (!FExtras) FExtras = std::make_unique<TExtras>();
  return *FExtras;
}

namespace {
// One lasting empty object lets the const readers return a reference even when there are no
// extras.
const TMemory& EmptyMemory() {
  static const TMemory empty;
  return empty;
}
}  // namespace

// The content is current only while UnicodeValid is set; UpdateUnicodeText brings it up to date.
const TMemory& TPar::UnicodeText() const { return FExtras ? FExtras->UnicodeText : EmptyMemory(); }
const TMemory& TPar::SpellMarks() const { return FExtras ? FExtras->SpellMarks : EmptyMemory(); }

TParWordLists& TPar::WordLists() {
  TExtras& extras = Extras();
  if (!extras.WordLists) extras.WordLists = std::make_unique<TParWordLists>();
  return *extras.WordLists;
}

// Resets only the plain values. Content, lines, label and extras are expected to be empty already,
// which Release sees to.
void TPar::ResetForReuse(TDoc* doc) {
  FDoc = doc;
  FFlags = 0;
  FIndex = 0;
  FFormat = TParFormat{};
  FSpaceBefore = FSpaceAfter = 0;
  FLayoutValues = {};
  FOwner = nullptr;
}

void TPar::Release() noexcept {
  FContent.Clear();
  FPlain.Clear();
  FreeLines();
  FLabel.reset();
  FExtras.reset();
}

// Leaves LinesValid alone, so a caller that keeps the paragraph in use has to set the flags
// itself. Without lines the layout is not asked for.
void TPar::FreeLines() noexcept {
  if (FLines.empty()) return;
  ILineLayout& layout = LineLayout();
  for (TLine* line : FLines) layout.FreeLine(line);
  FLines.clear();
}

// Units are stored low byte first: offset 3 reads bytes 6 and 7. Nothing checks the range, so the
// text must be up to date and the offset inside it.
char16_t TPar::UnicodeAt(int32_t offset) const {
  const uint8_t* p = UnicodeText().Data() + 2 * offset;
  return char16_t(p[0] | p[1] << 8);
}

// Does nothing while Normalized is set, so whoever changes the content has to clear that flag.
// Only zero-width format tags are removed, which keeps the plain stream and its offsets valid.
void NormalizeParContent(TPar& par) {
  if (par.HasFlag(ParFlag::Normalized)) return;
  par.ExcludeFlags(ParFlag::HasSymbols | ParFlag::UnicodeValid | ParFlag::WordsValid | ParFlag::HasRaised |
                   ParFlag::HasObjects | ParFlag::HasHorizontalLine);
  TMemory& content = par.Content();
  uint8_t* d = content.Data();
  const int32_t n = content.Count();
  uint16_t flags = 0;
  int32_t length = 0;
  if (n > 0) {
    // Has to precede the trimming below: a format tag standing before a final field tag ends up
    // last and can then be cut off.
    MoveFieldTagsFirst(d, n);
    length = TFormatTagReducer().Run(d, n, flags);
    // A lone tag is left alone; anything longer loses its trailing format tags.
    while (length > 15 && TagEndsAt(d, length) && IsFormatKind(d[length - TagSize + 1])) length -= TagSize;
    if (length != n) content.SetCount(length);
  }
  par.IncludeFlags(uint16_t(flags | ParFlag::Normalized));
}

// With breakAgain false the lines are only dropped and the flags cleared, so a later call
// normalises and breaks afresh; the width is not used then.
void TPar::RebuildLines(bool breakAgain, int32_t availableWidth) {
  FreeLines();
  if (!breakAgain) {
    ExcludeFlags(ParFlag::LinesValid | ParFlag::Normalized);
    return;
  }
  // Normalising can shorten the content, so it must be finished before lines are made from it.
  NormalizeParContent(*this);
  LineLayout().BreakIntoLines(*this, availableWidth);
  IncludeFlags(ParFlag::LinesValid);
}

int32_t TPar::FindLine(int32_t offset, int32_t lowestLine, bool preferPrevious) const {
  ILineLayout& layout = LineLayout();
  int32_t lo = std::max(lowestLine, 0);
  int32_t hi = LineCount() - 1;
  // A lowest line past the end gives the last line; a paragraph without lines gives UndefValue.
  if (lo > hi) return FLines.empty() ? UndefValue : hi;
  int32_t examined = lo;
  // A hard break at the end of the line above keeps a caret at a line start where it is.
  auto endsWithBreak = [&](int32_t index) {
    const TLine& line = *FLines[size_t(index)];
    const int32_t last = layout.LinePlainOffset(line) + layout.LineCharCount(line) - 1;
    // An empty first line gives -1 here, and lines older than the text could point past its end.
    if (last < 0 || last >= Length()) return false;
    const uint8_t code = FPlain.Data()[last];
    return code == PlainCode::LineBreak || code == PlainCode::ColumnBreak || code == PlainCode::PageBreak;
  };
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    examined = mid;
    const TLine& line = *FLines[size_t(mid)];
    const int32_t start = layout.LinePlainOffset(line);
    if (offset < start) {
      hi = mid - 1;
    } else if (offset >= start + layout.LineCharCount(line)) {
      lo = mid + 1;
    } else {
      // The test against lowestLine keeps the step back from leaving the range the caller allowed.
      if (offset == start && mid > 0 && mid > lowestLine && (preferPrevious || !endsWithBreak(mid - 1)))
        return mid - 1;
      return mid;
    }
  }
  return examined;
}

// Judges by the first line only; the test for empty must come before front().
bool TPar::IsPlaced() const {
  return HasFlag(ParFlag::LinesValid) && !FLines.empty() && LineLayout().IsLineInBox(*FLines.front());
}

// Offsets are clamped to the last character, so the end of the text gives the position of that
// character. In an empty paragraph the limit is -1 and the result is taken for offset 0.
int32_t TPar::StreamPos(int32_t offset) const {
  return CharStreamPos(FContent, std::max(0, std::min(offset, Length() - 1)));
}

// Writes one two-byte unit for each plain position, so offsets mean the same in both texts.
// Normalising comes first because it clears UnicodeValid when it has work to do; testing the flag
// earlier could accept outdated text.
void TPar::UpdateUnicodeText() {
  NormalizeParContent(*this);
  if (HasFlag(ParFlag::UnicodeValid)) return;
  const int32_t length = Length();
  TMemory& unicodeText = Extras().UnicodeText;
  unicodeText.SetCount(length * 2);
  uint8_t* out = unicodeText.Data();
  int32_t pos = 0;
  // A stream that does not match its plain stream must not write past the end.
  auto put = [&](char16_t unit) {
    if (pos >= length) return;
    out[2 * pos] = uint8_t(unit);
    out[2 * pos + 1] = uint8_t(unit >> 8);
    ++pos;
  };
  IFontFamilies& fonts = FontFamilies();
  // Text before the first font tag is in the default font.
  int32_t codePage = TextCodePage(fonts, DefCharFormat()[CharValue::Font]);
  std::u16string converted;
  const uint8_t* d = FContent.Data();
  const int32_t n = FContent.Count();
  int32_t i = 0;
  while (i < n) {
    if (d[i] != 0) {
      const int32_t end = TextRunEnd(d, i, n);
      if (codePage == 1252) {
        for (int32_t k = i; k < end; ++k) put(Cp1252ToUnicode(d[k]));
      } else {
        // The buffer gets one unit for each byte of the run, which keeps the positions in step.
        converted.resize(size_t(end - i));
        fonts.ToUnicode(codePage, d + i, end - i, converted.data());
        for (char16_t unit : converted) put(unit);
      }
      i = end;
      continue;
    }
    if (n - i < TagSize) break;
    const uint8_t kind = d[i + 1];
    const int32_t value = TagValue(d + i);
    if (kind == CharValue::Font) {
      codePage = TextCodePage(fonts, value);
    } else if (kind == TagKinds::UnicodeChar) {
      put(char16_t(value));
    } else if (IsCharKind(kind)) {
      // Other character tags have no Unicode text, but their plain code must still fill the
      // position.
      put(PlainCodeOfTag(kind, value));
    }
    i += TagSize;
  }
  // If the stream yields fewer units than the plain length, the rest is zeroed so that no old
  // bytes show through.
  if (pos < length) std::memset(out + 2 * pos, 0, size_t(2 * (length - pos)));
  IncludeFlags(ParFlag::UnicodeValid);
}

// Walks back from the end over field tags; the first other tag decides, and text ends the search.
// A section break followed by a field end is found, one followed by a format tag is not.
int32_t TPar::GetSectionBreak() const {
  const uint8_t* d = FContent.Data();
  int32_t i = FContent.Count();
  while (TagEndsAt(d, i)) {
    const uint8_t kind = d[i - TagSize + 1];
    if (!IsFieldKind(kind)) return kind == TagKinds::SectionBreak ? TagValue(d + i - TagSize) : UndefValue;
    i -= TagSize;
  }
  return UndefValue;
}

// Lines are moved and the text is copied, so the paragraph keeps its content but has no lines
// afterwards. The snapshot's line list is overwritten and should hold none on entry.
void TPar::SaveContent(TParSnapshot& snapshot) {
  snapshot.Lines = std::move(FLines);
  FLines.clear();
  snapshot.Content = FContent;
  snapshot.Plain = FPlain;
  // Taken before LinesValid is cleared, so that the saved flags fit the saved lines.
  snapshot.Flags = FFlags;
  ExcludeFlags(ParFlag::LinesValid);
}

// Moves everything out of the snapshot, so it can be restored only once. The current lines are
// freed first because the assignment would lose their pointers.
void TPar::RestoreContent(TParSnapshot& snapshot) {
  FreeLines();
  FLines = std::move(snapshot.Lines);
  snapshot.Lines.clear();
  FContent = std::move(snapshot.Content);
  FPlain = std::move(snapshot.Plain);
  FFlags = snapshot.Flags;
}

// Collects plain offsets in ascending order. For the text "ab", a Unicode character tag and a
// symbol field around "c", the result is 2 and 3.
std::vector<int32_t> TPar::GetSymbolCharOffsets() {
  // The symbol flag is one of those normalisation computes.
  NormalizeParContent(*this);
  std::vector<int32_t> offsets;
  if (!HasFlag(ParFlag::HasSymbols)) return offsets;
  IFontFamilies& fonts = FontFamilies();
  bool symbolFont = fonts.IsSymbolFont(DefCharFormat()[CharValue::Font]);
  // A counter instead of a flag, so that the end of an inner symbol field does not end the outer
  // one.
  int32_t openSymbolFields = 0;
  int32_t count = 0;
  const uint8_t* d = FContent.Data();
  const int32_t n = FContent.Count();
  int32_t i = 0;
  while (i < n) {
    if (d[i] != 0) {
      const int32_t end = TextRunEnd(d, i, n);
      if (symbolFont || openSymbolFields > 0)
        for (int32_t k = 0; k < end - i; ++k) offsets.push_back(count + k);
      count += end - i;
      i = end;
      continue;
    }
    if (n - i < TagSize) break;
    const uint8_t kind = d[i + 1];
    if (kind == CharValue::Font) {
      symbolFont = fonts.IsSymbolFont(TagValue(d + i));
    } else if (IsCharKind(kind)) {
      if (kind == TagKinds::UnicodeChar) offsets.push_back(count);
      // Counted for every character tag, listed or not, or the later offsets would slip.
      ++count;
    } else if (IsFieldKind(kind) && IsSymbolField(FieldOfTag(d + i))) {
      if (kind == TagKinds::FieldStart) {
        ++openSymbolFields;
      } else if (openSymbolFields > 0) {
        --openSymbolFields;
      }
    }
    i += TagSize;
  }
  return offsets;
}

// Numbers the automatic references from the given line on, or from the start if there is no such
// line. Starting at footnote 3, two footnotes get 3 and 4 while endnotes count separately. The
// counters are copies, so the caller learns only whether a mark text changed.
bool TPar::RenumberNotes(int32_t lineIndex, int32_t footnoteNumber, int32_t endnoteNumber) {
  const uint8_t* d = FContent.Data();
  const int32_t n = FContent.Count();
  int32_t i = 0;
  if (lineIndex >= 0 && lineIndex < LineCount()) {
    // Steps back over the zero-width tags before the line's first character, or a reference
    // starting right there would be missed.
    i = StreamPos(LineLayout().LinePlainOffset(*FLines[size_t(lineIndex)]));
    while (TagEndsAt(d, i) && IsZeroWidthKind(d[i - TagSize + 1])) i -= TagSize;
  }
  IParServices& services = ParServices();
  bool changed = false;
  while (i < n) {
    if (d[i] != 0) {
      i = TextRunEnd(d, i, n);
      continue;
    }
    if (n - i < TagSize) break;
    if (d[i + 1] == TagKinds::FieldStart) {
      TField* ref = FieldOfTag(d + i);
      if (ref && ref->Class == FieldClass::NoteReference && (ref->Flags & FieldFlags::AutoNumbered)) {
        // A reference without its note text counts as a footnote.
        const bool endnote = ref->NoteText && ref->NoteText->NoteType == 1;
        // A reference to the chosen counter, so the increment below advances only that one.
        int32_t& number = endnote ? endnoteNumber : footnoteNumber;
        ref->Number = number;
        std::string markText = services.NoteMarkText(*this, *ref, number);
        if (markText != ref->MarkText) {
          ref->MarkText = std::move(markText);
          // The note's own paragraphs show the mark too, so their lines are dropped to be broken
          // again.
          if (ref->NoteText) {
            const TDocRange& range = ref->NoteText->Range;
            for (int32_t p = range.Start.Par; p <= range.Finish.Par; ++p)
              if (TPar* notePar = services.ParAt(*this, p)) notePar->RebuildLines(false, 0);
          }
          changed = true;
        }
        ++number;
      }
    }
    i += TagSize;
  }
  return changed;
}

// Copies the mark text from the reference into the mark fields of this note paragraph. It takes
// over what RenumberNotes left there, so it belongs after it, and it does not touch the lines.
bool TPar::UpdateNoteMarks() {
  const TField* note = ParServices().NoteTextFieldAt(*this);
  if (!note || !note->NoteRef || !(note->NoteRef->Flags & FieldFlags::AutoNumbered)) return false;
  const std::string& markText = note->NoteRef->MarkText;
  const uint8_t* d = FContent.Data();
  const int32_t n = FContent.Count();
  bool changed = false;
  int32_t i = 0;
  while (i < n) {
    if (d[i] != 0) {
      i = TextRunEnd(d, i, n);
      continue;
    }
    if (n - i < TagSize) break;
    if (d[i + 1] == TagKinds::FieldStart) {
      TField* mark = FieldOfTag(d + i);
      if (mark && mark->Class == FieldClass::NoteMark && mark->MarkText != markText) {
        mark->MarkText = markText;
        changed = true;
      }
    }
    i += TagSize;
  }
  return changed;
}

bool TPar::HasNoteMarkChar() const {
  return FPlain.Count() > 0 && std::memchr(FPlain.Data(), PlainCode::NoteMark, size_t(FPlain.Count())) != nullptr;
}

// Both 0 and UndefValue stand for no list, and the level is looked up only past that test.
bool TPar::IsNumberedListItem() const {
  const int32_t list = FFormat[ParValue::AutoList];
  return list != 0 && list != UndefValue && ParServices().ListLevelOf(*this).Numbered;
}

// Collects only the Unicode character tags of the label; text bytes just advance the position. If
// "1", "." and a follow character are such tags, position 2 is skipped and the result is "1." with
// a blank.
std::u16string TPar::GetListLabelText() const {
  std::u16string text;
  if (!IsNumberedListItem()) return text;
  const bool blankFollows = ParServices().ListLevelOf(*this).Follow != TListFollow::Nothing;
  // With nothing following, -1 matches no position and the whole label is read.
  if (const TPar* label = FLabel.get()) {
    // The label's last position holds the follow character itself.
    const int32_t skipped = blankFollows ? label->Length() - 1 : -1;
    const uint8_t* d = label->FContent.Data();
    const int32_t n = label->FContent.Count();
    int32_t position = 0;
    int32_t i = 0;
    while (i < n) {
      if (d[i] != 0) {
        const int32_t end = TextRunEnd(d, i, n);
        position += end - i;
        i = end;
        continue;
      }
      if (n - i < TagSize) break;
      const uint8_t kind = d[i + 1];
      if (IsCharKind(kind)) {
        if (kind == TagKinds::UnicodeChar && position != skipped) text += char16_t(TagValue(d + i));
        ++position;
      }
      i += TagSize;
    }
  }
  // The follow character is always given as a blank, and only if the paragraph itself has more
  // than one position.
  if (blankFollows && Length() > 1) text += u' ';
  return text;
}

// Drops results from an earlier spelling generation. The methods that add results call it first,
// so old and new ones never mix.
void TPar::ResetSpellState() {
  const int32_t generation = ParServices().SpellGeneration();
  if (SpellGeneration() == generation) return;
  TExtras& e = Extras();
  e.SpellGeneration = generation;
  e.CheckedStart = e.CheckedEnd = 0;
  e.SpellMarkCount = 0;
  e.HasRedMarks = e.HasBlueMarks = false;
  // The entries are zeroed but the arrays keep their sizes.
  for (auto& array : e.SpellArrays) std::fill(array.begin(), array.end(), 0);
}

// Leaves the generation and the spell arrays as they are, unlike ResetSpellState, and creates no
// extras just to clear them.
void TPar::ForgetSpelling() {
  if (!FExtras) return;
  FExtras->CheckedStart = FExtras->CheckedEnd = 0;
  FExtras->SpellMarkCount = 0;
  FExtras->HasRedMarks = FExtras->HasBlueMarks = false;
}

// Only one span is kept, and 0 to 0 means none. With 10 to 20 checked, adding 15 to 30 gives 10 to
// 30, and 20 to 25 gives 10 to 25.
void TPar::AddCheckedSpan(int32_t start, int32_t end) {
  ResetSpellState();
  TExtras& e = Extras();
  if (e.CheckedStart == 0 && e.CheckedEnd == 0) {
    e.CheckedStart = start;
    e.CheckedEnd = end;
    return;
  }
  const bool startInside = start >= e.CheckedStart && start <= e.CheckedEnd;
  const bool endInside = end >= e.CheckedStart && end <= e.CheckedEnd;
  const bool covers = start <= e.CheckedStart && end >= e.CheckedEnd;
  // A span apart from the known one is dropped: joining 25 to 30 with 10 to 20 would claim the
  // unchecked text between them.
  if (!startInside && !endInside && !covers) return;
  e.CheckedStart = std::min(e.CheckedStart, start);
  e.CheckedEnd = std::max(e.CheckedEnd, end);
}

// A mark is a record of 12 bytes: start, end and colour. A second mark on the same range is
// ignored, even in another colour.
void TPar::AddSpellMark(int32_t start, int32_t end, int32_t colour) {
  ResetSpellState();
  TExtras& e = Extras();
  const uint8_t* marks = e.SpellMarks.Data();
  for (int32_t k = 0; k < e.SpellMarkCount; ++k)
    if (ReadInt32(marks + 12 * k) == start && ReadInt32(marks + 12 * k + 4) == end) return;
  // Sized by the mark count and not by the old size, so marks left from before a reset are
  // overwritten. The third mark makes 36 bytes and starts at byte 24.
  e.SpellMarks.SetCount(12 * (e.SpellMarkCount + 1));
  // The data pointer is fetched again because resizing may have moved the memory.
  uint8_t* record = e.SpellMarks.Data() + 12 * e.SpellMarkCount;
  WriteInt32(record, start);
  WriteInt32(record + 4, end);
  WriteInt32(record + 8, colour);
  ++e.SpellMarkCount;
  if (colour == DarkBlueMark) {
    e.HasBlueMarks = true;
  } else {
    e.HasRedMarks = true;
  }
}

// Sets the flag without adding a record, so HasBlueMarks can be true while the mark count is 0.
void TPar::MarkTextWithoutSpellchecker() {
  ResetSpellState();
  Extras().HasBlueMarks = true;
}

// A span from another generation does not count, however wide it is; otherwise the whole range
// must lie inside the one checked span.
bool TPar::IsSpellChecked(int32_t start, int32_t end) const {
  return SpellGeneration() == ParServices().SpellGeneration() && CheckedStart() <= start && end <= CheckedEnd();
}

}  // namespace tessarin
