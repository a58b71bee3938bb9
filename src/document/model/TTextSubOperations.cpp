/*
 * Takes text and tags out of paragraphs and puts them back, with steps that are undone by running
 * them again. A content step either has its text in the document or holds the bytes in Content:
 * removing fills Content and takes over the sections, rows and fields its tags name, and inserting
 * hands them back and empties Content. Paragraph breaks in Content are separators, which a format
 * block may follow. Other steps take or put field marks or overwrite characters in place. The
 * functions at the end build a content step, execute it and add it to the document's record.
 */
#include "document/model/TTextSubOperations.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

#include "document/model/IEditingServices.h"
#include "document/model/NoteOrder.h"
#include "document/model/ParTextWatch.h"
#include "document/model/TDoc.h"
#include "document/model/TTableRow.h"
#include "document/model/TagObjects.h"
#include "foundation/Errors.h"

namespace tessarin {

// One part of fragment content: [Start, End) of the content, and the format block that
// follows its separator, if any. The last part has no separator.
struct TFragmentPart {
  int32_t Start = 0;
  int32_t End = 0;
  // Format counts only while this is set; otherwise insertion carries on with the paragraph format
  // already in use.
  bool HasFormat = false;
  TParFormat Format;
};

namespace {

constexpr int32_t FormatBlockSize = ParValue::Count * 4;

bool IsFieldTagAt(const uint8_t* d, int32_t n, int32_t i) {
  return n - i >= TagSize && d[i] == 0 && IsFieldKind(d[i + 1]);
}

// Right behind the character at offset - 1, in front of the tags that follow it; 0 for offset 0.
int32_t AfterChar(const TMemory& content, int32_t offset) {
  // Differs from the position of the next character when tags lie between. For ab, a format tag
  // and c, offset 2 gives byte 2, in front of the tag, while the character c starts behind it. An
  // offset past the last character gives the end of the content.
  if (offset <= 0) return 0;
  const uint8_t* d = content.Data();
  const int32_t n = content.Count();
  int32_t count = 0;
  int32_t i = 0;
  while (i < n) {
    if (d[i] != 0) {
      const int32_t end = TextRunEnd(d, i, n);
      if (count + (end - i) >= offset) return i + (offset - count);
      count += end - i;
      i = end;
      continue;
    }
    if (n - i < TagSize) break;
    const bool isChar = IsCharKind(d[i + 1]);
    i += TagSize;
    if (isChar && ++count == offset) return i;
  }
  return n;
}

// Steps over at most `limit` field marks from pos; counts them.
int32_t SkipFieldMarks(const TMemory& content, int32_t pos, int32_t limit, int32_t& count) {
  count = 0;
  while (count < limit && IsFieldTagAt(content.Data(), content.Count(), pos)) {
    pos += TagSize;
    ++count;
  }
  return pos;
}

int32_t SkipAllFieldMarks(const TMemory& content, int32_t pos) {
  int32_t ignored = 0;
  return SkipFieldMarks(content, pos, INT32_MAX, ignored);
}

// Runs the format tags of bytes over a starting format.
TCharFormat AfterFormatTags(TCharFormat format, const uint8_t* d, int32_t n) {
  int32_t i = 0;
  while (i < n) {
    if (d[i] != 0) {
      i = TextRunEnd(d, i, n);
      continue;
    }
    if (n - i < TagSize) break;
    // The kind byte of a format tag is also the index of the value it sets; FormatDifferenceTags
    // writes tags by the same rule.
    if (IsFormatKind(d[i + 1])) format[d[i + 1]] = TagValue(d + i);
    i += TagSize;
  }
  return format;
}

// The format in effect at a stream position: the default changed by the tags before it.
TCharFormat FormatBefore(const TMemory& content, int32_t pos) {
  return AfterFormatTags(DefCharFormat(), content.Data(), pos);
}

// Tags, each carrying the value of `to`, for every value where the two formats differ.
TMemory FormatDifferenceTags(const TCharFormat& from, const TCharFormat& to) {
  // Equal formats give no bytes, and inserting the result then changes nothing. If only value k
  // differs, 10 in from and 20 in to, one tag of kind k with 20 comes out.
  TMemory tags;
  for (int32_t k = 0; k < CharValue::Count; ++k)
    if (from[k] != to[k]) AppendTag(tags, uint8_t(k), to[k]);
  return tags;
}

bool HasCode(const uint8_t* plain, int32_t length, std::initializer_list<uint8_t> codes) {
  for (int32_t i = 0; i < length; ++i)
    for (uint8_t code : codes)
      if (plain[i] == code) return true;
  return false;
}

bool InList(const TPar& par) {
  const int32_t list = par.Format()[ParValue::AutoList];
  return list != 0 && list != UndefValue;
}

// Every edit of a stream invalidates what was derived from it.
void StreamsChanged(TPar& par) {
  par.ExcludeFlags(ParFlag::Normalized | ParFlag::UnicodeValid | ParFlag::WordsValid);
  par.ForgetSpelling();
  NoteParTextChanged(par);
}

void DropLines(TPar& par) { par.RebuildLines(false, 0); }

std::vector<TFragmentPart> SplitFragment(const TMemory& content) {
  // n separators give n + 1 parts, some perhaps empty. For ab, separator, cd without a format
  // block the parts are [0, 2) and [3, 5).
  std::vector<TFragmentPart> parts;
  const uint8_t* d = content.Data();
  const int32_t n = content.Count();
  int32_t start = 0;
  int32_t i = 0;
  while (i < n) {
    // A tag is stepped over whole, since its value may contain a byte equal to the separator.
    if (d[i] == 0) {
      i += TagSize;
      continue;
    }
    if (d[i] != FragmentSeparator) {
      ++i;
      continue;
    }
    TFragmentPart part;
    part.Start = start;
    part.End = i;
    ++i;
    if (i < n && d[i] == FragmentFormatMark && n - i - 1 >= FormatBlockSize) {
      part.HasFormat = true;
      for (int32_t k = 0; k < ParValue::Count; ++k) part.Format[k] = ReadInt32(d + i + 1 + 4 * k);
      i += 1 + FormatBlockSize;
    }
    parts.push_back(part);
    start = i;
  }
  TFragmentPart last;
  last.Start = start;
  last.End = n;
  parts.push_back(last);
  return parts;
}

void WholeParagraphTo(TMemory& content, const TPar& par, const TParFormat*& lastWritten, bool first) {
  content.AppendMemory(par.Content());
  // lastWritten points into a paragraph, so that paragraph must stay alive with its format
  // unchanged until the last one is written. A run of equal formats writes the block once, which
  // suits the inserting side: it carries the previous format on.
  const bool writeFormat = first || !lastWritten || !(*lastWritten == par.Format());
  AppendFragmentSeparator(content, writeFormat ? &par.Format() : nullptr);
  if (writeFormat) lastWritten = &par.Format();
}

// The values the document's field list and the sections keep in a tag.
template <class T>
std::unique_ptr<T> TakeOwned(std::vector<std::unique_ptr<TTagObject>>& owned, T* object) {
  for (auto it = owned.begin(); it != owned.end(); ++it) {
    if (it->get() == object) {
      std::unique_ptr<T> taken(static_cast<T*>(it->release()));
      owned.erase(it);
      return taken;
    }
  }
  return nullptr;
}

// Visits the tags of fragment content; the format blocks after separators are values, not
// tags, whatever bytes they hold.
template <class Visit>
void ForEachTag(const TMemory& content, Visit visit) {
  const uint8_t* d = content.Data();
  const int32_t n = content.Count();
  int32_t i = 0;
  while (i < n) {
    if (d[i] == FragmentSeparator) {
      ++i;
      if (i < n && d[i] == FragmentFormatMark && n - i - 1 >= FormatBlockSize) i += 1 + FormatBlockSize;
      continue;
    }
    if (d[i] != 0) {
      ++i;
      continue;
    }
    if (n - i < TagSize) break;
    visit(TagKind(d + i), TagValue(d + i));
    i += TagSize;
  }
}

bool HasFieldMarks(const TMemory& content) {
  bool found = false;
  ForEachTag(content, [&](uint8_t kind, int32_t) { found = found || IsFieldKind(kind); });
  return found;
}

}  // namespace

void AppendFragmentSeparator(TMemory& content, const TParFormat* format) {
  content.AppendByte(FragmentSeparator);
  if (!format) return;
  content.AppendByte(FragmentFormatMark);
  for (int32_t k = 0; k < ParValue::Count; ++k) content.AppendInt((*format)[k]);
}

TMemory PlainOfContent(const uint8_t* d, int32_t n) {
  TMemory plain;
  // One byte per character, whether it is stored as text or as a tag, keeps plain offsets equal to
  // character offsets. The letter a, a format tag, the letter b and one character tag give 3
  // bytes.
  int32_t i = 0;
  while (i < n) {
    if (d[i] != 0) {
      const int32_t end = TextRunEnd(d, i, n);
      plain.AppendBuffer(d + i, end - i);
      i = end;
      continue;
    }
    if (n - i < TagSize) break;
    if (IsCharKind(d[i + 1])) plain.AppendByte(PlainCodeOfTag(d[i + 1], TagValue(d + i)));
    i += TagSize;
  }
  return plain;
}

TCharFormat CharFormatAtOffset(const TPar& par, int32_t offset) {
  const TMemory& content = par.Content();
  const int32_t pos = CharStreamPos(content, offset);
  // The format tags in front of the character belong to it.
  return FormatBefore(content, pos < content.Count() ? pos : content.Count());
}

// --- TInsDelOperation ---

TInsDelOperation::TInsDelOperation(TDoc& doc, uint8_t inDocument) : TSubOperation(doc), InDocument(inDocument) {}

TInsDelOperation::~TInsDelOperation() {
  // Insertion empties Content, so past this test the content is held outside the document.
  if (!RegistersObjects || Content.Count() == 0) return;
  TDoc& doc = Doc();
  if (doc.HasState(EditState::KeepContentObjects)) return;
  // Sections, rows and fields are in FOwned and go with it; objects leave the registry for
  // good, and a field the link history still names stays with the document.
  try {
    IEditingServices* services = EditingServices();
    ForEachTag(Content, [&](uint8_t kind, int32_t value) {
      if (kind == TagKinds::Picture || kind == TagKinds::Object) {
        if (auto* object = TagObject<TDocObject>(value)) doc.ObjectRegistry().UnregisterObject(*object);
      } else if (kind == TagKinds::FieldStart) {
        TField* field = TagObject<TField>(value);
        const bool followed =
            field && (doc.LinkHistory().RefersTo(*field) || (services && services->LinkHistoryRefersTo(doc, *field)));
        if (followed) {
          // Moved out of FOwned before the vector goes, since the link history would otherwise
          // still name a destroyed field.
          if (auto kept = TakeOwned(FOwned, field)) doc.AddField(std::move(kept));
        }
      }
    });
  } catch (...) {
  }
}

// Objects named by tags in Content have to be handed in here before a first insertion; Register
// looks for them in FOwned and passes over those it does not find.
void TInsDelOperation::Adopt(std::unique_ptr<TTagObject> object) {
  if (object) FOwned.push_back(std::move(object));
}

void TInsDelOperation::GetEndPos(int32_t& par, int32_t& offset) const {
  if (InDocument == 1) {
    par = EndPar;
    offset = EndOffset;
  } else {
    par = StartPar;
    offset = StartOffset;
  }
}

void TInsDelOperation::Swap() {
  TDoc& doc = Doc();
  const int32_t fieldsBefore = doc.FieldCount();
  bool movesMarks = false;
  if (InDocument == 1) {
    Remove();
    // Remove fills Content and Insert empties it, so the marks are looked for after the one and
    // before the other.
    movesMarks = HasFieldMarks(Content);
  } else {
    movesMarks = HasFieldMarks(Content);
    Insert();
  }
  InDocument = InDocument == 1 ? 0 : 1;
  // Refreshing one paragraph only corrects the places of marks; a mark that came or went,
  // even an end mark, needs the whole index again.
  TFieldIndex& index = doc.FieldIndex();
  // A step inside one paragraph that brings or takes no field mark needs just StartPar refreshed,
  // provided the index was up to date before.
  if (!index.IsDirty() && ParBreaks == 0 && doc.FieldCount() == fieldsBefore && !movesMarks) {
    index.MarkDirty(StartPar, StartPar);
    index.Refresh();
  } else {
    index.MarkDirty();
  }
  RestartSpellcheck(doc);
  ForgetTableRanges(doc);
}

void TInsDelOperation::Register(bool inserting) {
  if (!RegistersObjects) return;
  TDoc& doc = Doc();
  bool sectionsChanged = false;
  // The tags keep their reference while the object changes owner, between FOwned and the document.
  // An object that the giving side does not hold is passed over.
  ForEachTag(Content, [&](uint8_t kind, int32_t value) {
    if (kind == TagKinds::SectionBreak) {
      TSection* section = TagObject<TSection>(value);
      if (!section) return;
      if (inserting) {
        if (auto owned = TakeOwned(FOwned, section)) {
          doc.RestoreSection(std::move(owned));
          sectionsChanged = true;
        }
      } else if (auto taken = doc.TakeSection(*section)) {
        FOwned.push_back(std::move(taken));
        sectionsChanged = true;
      }
    } else if (kind == TagKinds::RowEnd) {
      TTableRow* row = TagObject<TTableRow>(value);
      if (!row) return;
      if (inserting) {
        if (auto owned = TakeOwned(FOwned, row)) doc.AddTableRow(std::move(owned));
      } else if (auto taken = doc.TakeTableRow(*row)) {
        FOwned.push_back(std::move(taken));
      }
    } else if (kind == TagKinds::FieldStart) {
      TField* field = TagObject<TField>(value);
      if (!field) return;
      if (inserting) {
        if (auto owned = TakeOwned(FOwned, field)) doc.AddField(std::move(owned));
      } else if (auto taken = doc.TakeField(*field)) {
        FOwned.push_back(std::move(taken));
      }
    }
  });
  if (sectionsChanged) {
    doc.SetState(EditState::SectionsDirty, true);
    // Insert reads this once the paragraphs are in the list, because only then can the sections be
    // put in the order of their breaks.
    FSectionsJoined = inserting;
  }
}

void TInsDelOperation::Insert() {
  if (ParBreaks == 0) {
    InsertWithin();
    return;
  }
  const std::vector<TFragmentPart> parts = SplitFragment(Content);
  // Tested before anything in the document changes, so a mismatch throws and leaves it as it was.
  // Three parts need exactly 2 breaks.
  if (int32_t(parts.size()) != ParBreaks + 1)
    throw std::invalid_argument("content with " + std::to_string(parts.size() - 1) + " separators for " +
                                std::to_string(ParBreaks) + " paragraph breaks");
  const int32_t sectionsBefore = Doc().SectionCount();
  // A start one past the last paragraph means that whole paragraphs are appended; there is no
  // paragraph to split.
  if (StartPar == Doc().ParCount()) {
    InsertAtListEnd(parts);
  } else {
    InsertAcross(parts);
  }
  TDoc& doc = Doc();
  if (FSectionsJoined) {
    FSectionsJoined = false;
    doc.OrderSectionsByBreaks();
    doc.UpdatePixelMetrics();
  }
  Content.Clear();
  doc.SetState(EditState::SectionsDirty, true);
  if (Story == Story::Main) AfterMainStoryChange(sectionsBefore);
  // At the list end StartPar + ParBreaks is one past the last paragraph: 2 paragraphs inserted at
  // 5 behind 5 others would give 7, and the cap gives 6.
  NoteListChange(StartPar, std::min(StartPar + ParBreaks, doc.ParCount() - 1));
  RenumberParagraphIndexes(doc, StartPar);
  doc.SetState(EditState::HeadingsChanged, true);
}

void TInsDelOperation::InsertWithin() {
  TDoc& doc = Doc();
  Register(true);
  TPar& par = doc.Par(StartPar);
  NormalizeParContent(par);
  // The lines stay until re-layout, which keeps them when the edit keeps the line count.
  int32_t marks = 0;
  // The content goes behind the field marks already at this place. Their number is kept in
  // PendingMarks, so that a later removal leaves them in front and takes only the marks that
  // follow them.
  const int32_t at = SkipFieldMarks(par.Content(), AfterChar(par.Content(), StartOffset), INT32_MAX, marks);
  PendingMarks = marks;
  const TMemory plain = PlainOfContent(Content.Data(), Content.Count());
  // The text behind the insertion keeps its format whatever the content's tags leave set, so
  // that taking the content out again gives back the text as it was.
  const TCharFormat atInsertion = FormatBefore(par.Content(), at);
  // If a value is 10 at the insertion and the content leaves it at 20, one tag with 10 follows the
  // content.
  const TMemory keepFormat =
      FormatDifferenceTags(AfterFormatTags(atInsertion, Content.Data(), Content.Count()), atInsertion);
  par.Content().Insert(keepFormat.Data(), at, keepFormat.Count());
  par.Content().Insert(Content.Data(), at, Content.Count());
  par.Plain().Insert(plain.Data(), StartOffset, plain.Count());
  StreamsChanged(par);
  EndPar = StartPar;
  EndOffset = StartOffset + plain.Count();
  LastPartLength = plain.Count();
  RelayoutChangedParagraph(doc, StartPar);
  Content.Clear();
  if (InList(par) &&
      HasCode(par.Plain().Data(), par.Length(), {PlainCode::ColumnBreak, PlainCode::LineBreak, PlainCode::PageBreak}))
    doc.SetState(EditState::ListsDirty, true);
  if (par.Format()[ParValue::OutlineLevel] != 9) doc.SetState(EditState::HeadingsChanged, true);
}

void TInsDelOperation::InsertAtListEnd(const std::vector<TFragmentPart>& parts) {
  TDoc& doc = Doc();
  Register(true);
  if (StartPar > 0) doc.MarkLayoutDirty(StartPar - 1);
  const TParFormat* previous = StartPar > 0 ? &doc.Par(StartPar - 1).Format() : &DefParFormat();
  std::vector<TParPtr> pars;
  for (int32_t k = 0; k < ParBreaks; ++k) {
    // WholeParagraphTo writes a separator behind each paragraph, so 2 removed paragraphs come back
    // as 3 parts, the last of them empty and not used here.
    const TFragmentPart& part = parts[size_t(k)];
    TParPtr par = NewPar(&doc);
    par->Content().SetData(Content.Data() + part.Start, part.End - part.Start);
    par->Plain() = PlainOfContent(par->Content().Data(), par->Content().Count());
    par->Format() = part.HasFormat ? part.Format : *previous;
    previous = &par->Format();
    pars.push_back(std::move(par));
  }
  doc.InsertPars(Story, StartPar, std::move(pars));
  // One past the last paragraph; RemoveAcross takes an EndPar of this size as the sign to remove
  // whole paragraphs up to the list end.
  EndPar = doc.ParCount();
  EndOffset = 0;
}

void TInsDelOperation::InsertAcross(const std::vector<TFragmentPart>& parts) {
  TDoc& doc = Doc();
  Register(true);
  doc.MarkLayoutDirty(StartPar);
  TPar& p = doc.Par(StartPar);
  NormalizeParContent(p);
  DropLines(p);
  // Putting x, separator, y at offset 2 of abcd leaves abx and ycd: EndPar is StartPar + 1, and
  // EndOffset becomes 1, the length of the last part.
  EndPar = StartPar + ParBreaks;

  TMemory& head = p.Content();
  int32_t marks = 0;
  const int32_t split = SkipFieldMarks(head, AfterChar(head, StartOffset), INT32_MAX, marks);
  PendingMarks = marks;
  // At the paragraph start the head keeps the format tags of the first character too, so that
  // the text going in continues in that format.
  const int32_t headEnd = StartOffset == 0 ? std::max(split, CharStreamPos(head, 0)) : split;

  const TCharFormat atSplit = FormatBefore(head, split);
  TParPtr tail = NewPar(&doc);
  // Copied before the first part's format replaces that of p, so the text behind the split keeps
  // the old paragraph format. This mirrors RemoveAcross, which gives the joined paragraph the
  // format of the last one.
  tail->Format() = p.Format();
  tail->Content().SetData(head.Data() + split, head.Count() - split);
  head.SetCount(headEnd);

  const TFragmentPart& first = parts.front();
  head.AppendBuffer(Content.Data() + first.Start, first.End - first.Start);
  if (first.HasFormat) p.Format() = first.Format;
  p.Plain() = PlainOfContent(head.Data(), head.Count());
  StreamsChanged(p);

  std::vector<TParPtr> pars;
  const TParFormat* previous = &p.Format();
  for (int32_t k = 1; k < ParBreaks; ++k) {
    const TFragmentPart& part = parts[size_t(k)];
    TParPtr par = NewPar(&doc);
    par->Content().SetData(Content.Data() + part.Start, part.End - part.Start);
    par->Plain() = PlainOfContent(par->Content().Data(), par->Content().Count());
    par->Format() = part.HasFormat ? part.Format : *previous;
    previous = &par->Format();
    pars.push_back(std::move(par));
  }

  const TFragmentPart& last = parts.back();
  const int32_t lastLength = last.End - last.Start;
  // The tail's tags only change what differs from the format at the split point; the last part
  // must hand that format on, whatever its own tags leave set.
  const TMemory keepFormat =
      FormatDifferenceTags(AfterFormatTags(DefCharFormat(), Content.Data() + last.Start, lastLength), atSplit);
  // Inserted at 0 in this order, the tail reads last part, format tags, old text.
  tail->Content().Insert(keepFormat.Data(), 0, keepFormat.Count());
  tail->Content().Insert(Content.Data() + last.Start, 0, lastLength);
  if (!doc.HasState(EditState::UndoRedoRunning)) {
    // An empty last part passes too, since the loop does not run; a plain paragraph break
    // therefore also sets the typing format, though not during undo or redo.
    bool onlyMarks = true;
    for (int32_t i = 0; i < lastLength && onlyMarks; i += TagSize)
      onlyMarks = IsFieldTagAt(Content.Data() + last.Start, lastLength, i);
    if (onlyMarks) {
      doc.CurCharFormat() = doc.TypingFormats().AfterCaret;
      doc.SetState(EditState::FormatSetAtCaret, true);
      doc.SetState(EditState::KeepCurrentFormat, true);
    }
  }
  EndOffset = PlainOfContent(Content.Data() + last.Start, lastLength).Count();
  tail->Plain() = PlainOfContent(tail->Content().Data(), tail->Content().Count());
  pars.push_back(std::move(tail));
  doc.InsertPars(Story, StartPar + 1, std::move(pars));
}

void TInsDelOperation::Remove() {
  TDoc& doc = Doc();
  {
    TPushedState recording(doc.State(), EditState::RecordingEdgeFormats);
    const bool toListEnd = EndPar >= doc.ParCount();
    // Both formats are read before any byte moves, as the removal needs them to build the tags
    // that keep the remaining text in its format.
    FStartFormat = CharFormatAtOffset(doc.Par(StartPar), StartOffset);
    const TPar& after = toListEnd ? doc.Par(doc.ParCount() - 1) : doc.Par(EndPar);
    FEndFormat = CharFormatAtOffset(after, toListEnd ? after.Length() - 1 : EndOffset);
    doc.TypingFormats().ReplaceStart = FStartFormat;
    doc.TypingFormats().ReplaceEnd = FEndFormat;
  }
  if (ParBreaks == 0) {
    RemoveWithin();
  } else {
    RemoveAcross();
  }
}

int32_t TInsDelOperation::DropStartMarks(TPar& par, int32_t savedStart) {
  TMemory& content = par.Content();
  int32_t kept = 0;
  // Without a recorded count no mark is kept. With PendingMarks 1 and three marks here the first
  // stays, two are deleted, and the return value is 2 * TagSize bytes.
  const int32_t keep = PendingMarks == UndefValue ? 0 : PendingMarks;
  const int32_t from = SkipFieldMarks(content, savedStart, keep, kept);
  const int32_t to = SkipAllFieldMarks(content, from);
  content.Delete(from, to - from);
  return to - from;
}

void TInsDelOperation::SaveStartBytes(TPar& par, int32_t savedStart, int32_t end) {
  if (StartOffset == 0) Content.AppendMemory(FormatDifferenceTags(FEndFormat, FStartFormat));
  int32_t dropped = 0;
  const int32_t from =
      PendingMarks == UndefValue ? savedStart : SkipFieldMarks(par.Content(), savedStart, PendingMarks, dropped);
  // Marks counted in PendingMarks stay in the document, so their bytes are left out; saving them
  // too would double them on the next insertion.
  Content.AppendBuffer(par.Content().Data() + from, end - from);
}

void TInsDelOperation::RemoveWithin() {
  TDoc& doc = Doc();
  TPar& par = doc.Par(StartPar);
  NormalizeParContent(par);
  // List breaks and note marks are looked up while the text is still complete; afterwards a
  // removed one could no longer be found.
  const bool listBreaks = InList(par) && HasCode(par.Plain().Data(), par.Length(),
                                                 {PlainCode::ColumnBreak, PlainCode::LineBreak, PlainCode::PageBreak});
  const bool noteMark = par.HasNoteMarkChar();

  TMemory& content = par.Content();
  const int32_t savedStart = AfterChar(content, StartOffset);
  const int32_t cutStart = CharStreamPos(content, StartOffset);
  // The cut stops behind the field marks that follow the last removed character, while the saved
  // bytes may go on to the next character and so include the format tags in front of it.
  const int32_t cutEnd = SkipAllFieldMarks(content, AfterChar(content, EndOffset));
  const int32_t savedEnd = CharStreamPos(content, EndOffset);
  Content.Clear();
  SaveStartBytes(par, savedStart, std::max(savedEnd, cutEnd));

  content.Delete(cutStart, cutEnd - cutStart);
  const int32_t removedMarks = DropStartMarks(par, savedStart);
  const TMemory keepFormat = FormatDifferenceTags(FStartFormat, FEndFormat);
  // Deleting start marks moved everything behind them forward, so the place shrinks by the bytes
  // removed. The tags turn the format at the start into that of the first remaining character,
  // which may have depended on tags inside the cut.
  content.Insert(keepFormat.Data(), cutStart - removedMarks, keepFormat.Count());

  LastPartLength = EndOffset - StartOffset;
  const bool wideBreak =
      HasCode(par.Plain().Data() + StartOffset, LastPartLength, {PlainCode::ColumnBreak, PlainCode::PageBreak});
  par.Plain().Delete(StartOffset, LastPartLength);
  StreamsChanged(par);
  if (noteMark || wideBreak) {
    // A paragraph that had a note mark, or that loses a column or page break, has layout marked
    // dirty from here on instead of being laid out alone.
    doc.MarkLayoutDirty(StartPar);
    DropLines(par);
  } else {
    RelayoutChangedParagraph(doc, StartPar);
  }
  if (listBreaks) doc.SetState(EditState::ListsDirty, true);
  if (par.Format()[ParValue::OutlineLevel] != 9) doc.SetState(EditState::HeadingsChanged, true);
  Register(false);
}

void TInsDelOperation::RemoveAcross() {
  TDoc& doc = Doc();
  const int32_t sectionsBefore = doc.SectionCount();
  const int32_t lastPar = doc.ParCount() - 1;
  if (Story == Story::Main) {
    TSection& section = doc.SectionOfPar(StartPar);
    // If the section ends within the removed range, its break goes too, so layout starts again at
    // the section's first paragraph.
    const bool endsInside =
        section.LastPar() < StartPar + ParBreaks && section.LastPar() < doc.StoryLastPar(Story::Main);
    doc.MarkLayoutDirty(endsInside ? section.FirstPar() : StartPar);
  } else {
    doc.MarkLayoutDirty(StartPar);
  }
  bool listTouched = false;
  if (doc.ListCount() > 0)
    for (int32_t p = StartPar; p <= std::min(EndPar, lastPar) && !listTouched; ++p) listTouched = InList(doc.Par(p));

  Content.Clear();
  if (EndPar >= doc.ParCount()) {
    RemoveToListEnd();
  } else {
    // Removing from offset 2 of abcd over ef to offset 1 of ghij stores cd, ef and g with
    // separators between them, leaves abhij, and sets LastPartLength to 1.
    TPar& p = doc.Par(StartPar);
    TPar& l = doc.Par(EndPar);
    NormalizeParContent(p);
    NormalizeParContent(l);
    TMemory& head = p.Content();
    const int32_t savedStart = AfterChar(head, StartOffset);
    const int32_t cut = CharStreamPos(head, StartOffset);
    SaveStartBytes(p, savedStart, head.Count());
    head.SetCount(cut);
    DropStartMarks(p, savedStart);
    // The format of p goes into Content before p takes over that of l; undo gives it back to the
    // first paragraph from here.
    AppendFragmentSeparator(Content, &p.Format());

    const TParFormat* lastWritten = &p.Format();
    for (int32_t k = StartPar + 1; k < EndPar; ++k) WholeParagraphTo(Content, doc.Par(k), lastWritten, false);

    // Tags copied from l only change what differed from its own earlier tags, so the format in
    // force at EndOffset has to be set first.
    head.AppendMemory(FormatDifferenceTags(FStartFormat, FEndFormat));
    const TMemory& lc = l.Content();
    Content.AppendBuffer(lc.Data(), CharStreamPos(lc, EndOffset));
    const int32_t lCut = SkipAllFieldMarks(lc, AfterChar(lc, EndOffset));
    head.AppendBuffer(lc.Data() + lCut, lc.Count() - lCut);

    TMemory plain;
    plain.AppendBuffer(p.Plain().Data(), StartOffset);
    plain.AppendBuffer(l.Plain().Data() + EndOffset, l.Length() - EndOffset);
    p.Plain() = std::move(plain);
    p.Format() = l.Format();
    LastPartLength = EndOffset;
    // The removed paragraphs include l, so everything needed from it has been copied above; l and
    // lc must not be used past this point.
    doc.RemovePars(StartPar + 1, ParBreaks);
    DropLines(p);
    StreamsChanged(p);
  }
  doc.SetState(EditState::SectionsDirty, true);
  if (listTouched) doc.SetState(EditState::ListsDirty, true);
  RenumberParagraphIndexes(doc, StartPar);
  Register(false);
  if (doc.SectionCount() != sectionsBefore && Story == Story::Main) AfterMainStoryChange(sectionsBefore);
  doc.SetState(EditState::HeadingsChanged, true);
}

void TInsDelOperation::RemoveToListEnd() {
  TDoc& doc = Doc();
  const TParFormat* lastWritten = nullptr;
  // The first paragraph writes its format in any case, so insertion can rebuild the formats
  // without relying on the paragraph in front.
  for (int32_t k = StartPar; k < doc.ParCount(); ++k) WholeParagraphTo(Content, doc.Par(k), lastWritten, k == StartPar);
  LastPartLength = 0;
  doc.RemovePars(StartPar, doc.ParCount() - StartPar);
}

void TInsDelOperation::AfterMainStoryChange(int32_t sectionsBefore) {
  TDoc& doc = Doc();
  const int32_t mainLast = doc.StoryLastPar(Story::Main);
  if (mainLast < 0 || StartPar > mainLast) return;
  TSection& section = doc.SectionOfPar(StartPar);
  const bool endsInside = section.LastPar() < StartPar + ParBreaks && section.LastPar() < mainLast;
  if (!endsInside && doc.SectionCount() == sectionsBefore) return;
  doc.MarkLayoutDirty(section.FirstPar());
  TPushedState follow(doc.State(), EditState::FollowChanges, false);
  doc.PushState(EditState::NoZoomRepaint);
  doc.PushState(EditState::NoWindowWork);
  doc.View().SetZoom(doc.ViewHost(), doc.View().Zoom());
}

void TInsDelOperation::NoteListChange(int32_t first, int32_t last) {
  TDoc& doc = Doc();
  if (doc.ListCount() == 0) return;
  for (int32_t p = first; p <= last; ++p) {
    if (InList(doc.Par(p))) {
      doc.SetState(EditState::ListsDirty, true);
      return;
    }
  }
}

// --- TInsDelFieldOperation ---

TInsDelFieldOperation::TInsDelFieldOperation(TDoc& doc, bool marksPresent, TField& field)
    : TSubOperation(doc), FMarksPresent(marksPresent), FField(&field) {}

TInsDelFieldOperation::~TInsDelFieldOperation() {
  // FOwnedField is set only while the whole field is out of the document. One that the link
  // history still names goes back to the document instead of being destroyed here.
  if (!FOwnedField) return;
  TDoc& doc = Doc();
  if (doc.HasState(EditState::KeepContentObjects)) return;
  try {
    IEditingServices* services = EditingServices();
    if (doc.LinkHistory().RefersTo(*FOwnedField) || (services && services->LinkHistoryRefersTo(doc, *FOwnedField)))
      doc.AddField(std::move(FOwnedField));
  } catch (...) {
  }
}

void TInsDelFieldOperation::TakeMark(int32_t par, int32_t offset, uint8_t kind, int32_t& rank) {
  TPar& paragraph = Doc().Par(par);
  NormalizeParContent(paragraph);
  TMemory& content = paragraph.Content();
  int32_t pos = AfterChar(content, offset);
  int32_t count = 0;
  while (IsFieldTagAt(content.Data(), content.Count(), pos)) {
    const uint8_t* tag = content.Data() + pos;
    if (TagKind(tag) == kind && TagValue(tag) == FField->TagRef()) {
      // The number of marks in front is kept for PutMark: taking C from A, B, C gives rank 2, and
      // putting it back steps over two. If the mark is not found, rank stays as it was.
      rank = count;
      content.Delete(pos, TagSize);
      break;
    }
    ++count;
    pos += TagSize;
  }
  DropLines(paragraph);
  StreamsChanged(paragraph);
}

void TInsDelFieldOperation::PutMark(int32_t par, int32_t offset, uint8_t kind, int32_t rank) {
  TPar& paragraph = Doc().Par(par);
  NormalizeParContent(paragraph);
  TMemory& content = paragraph.Content();
  int32_t stepped = 0;
  // A rank above the number of marks present puts the tag behind the last of them, and a negative
  // one counts as 0.
  const int32_t pos = SkipFieldMarks(content, AfterChar(content, offset), std::max(rank, 0), stepped);
  InsertTag(content, pos, kind, FField->TagRef());
  DropLines(paragraph);
  StreamsChanged(paragraph);
}

void TInsDelFieldOperation::Swap() {
  TDoc& doc = Doc();
  doc.MarkLayoutDirty((WhichMarks & 1) != 0 ? StartPar : EndPar);
  if (FMarksPresent) {
    // The end mark goes first here and comes back last, so that each rank refers to the same
    // neighbours. With start, end and another mark X at one place, the end has rank 1 and the
    // start 0; putting the end back first would give start, X, end.
    if ((WhichMarks & 2) != 0) TakeMark(EndPar, EndOffset, TagKinds::FieldEnd, EndRank);
    if ((WhichMarks & 1) != 0) TakeMark(StartPar, StartOffset, TagKinds::FieldStart, StartRank);
    // Only a step over both marks moves the field itself; a step for one mark leaves it with its
    // owner.
    if (WhichMarks == 3) FOwnedField = doc.TakeField(*FField);
    FMarksPresent = false;
  } else {
    if ((WhichMarks & 1) != 0) PutMark(StartPar, StartOffset, TagKinds::FieldStart, StartRank);
    if ((WhichMarks & 2) != 0) PutMark(EndPar, EndOffset, TagKinds::FieldEnd, EndRank);
    if (WhichMarks == 3 && FOwnedField) doc.AddField(std::move(FOwnedField));
    FMarksPresent = true;
  }
  if ((WhichMarks & 1) != 0) DropLines(doc.Par(StartPar));
  if (WhichMarks == 3)
    for (int32_t p = StartPar + 1; p < EndPar; ++p) DropLines(doc.Par(p));
  if ((WhichMarks & 2) != 0) DropLines(doc.Par(EndPar));
  RestartSpellcheck(doc);
  doc.FieldIndex().MarkDirty();
  const auto ticks =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  // The low 31 bits keep the value from being negative; the count starts again from 0 about every
  // 25 days.
  doc.SetLastFieldChange(int32_t(uint32_t(ticks.count()) & 0x7FFFFFFFu));
}

// --- Field mark steps of the field index ---

namespace {

class TFieldMarkSteps final : public IFieldMarkSteps {
public:
  explicit TFieldMarkSteps(TDoc& doc) : FDoc(doc) {}

  void AddFieldMarkStep(TField& field, int32_t par, int32_t rank, bool remove, bool isEnd, int32_t offset) override {
    auto step = std::make_unique<TInsDelFieldOperation>(FDoc, remove, field);
    step->WhichMarks = isEnd ? 2 : 1;
    if (isEnd) {
      step->EndPar = par;
      step->EndOffset = offset;
      step->EndRank = rank;
    } else {
      step->StartPar = par;
      step->StartOffset = offset;
      step->StartRank = rank;
    }
    step->Execute();
    FDoc.AddSubOperation(std::move(step));
  }

  void AddWholeFieldStep(TField& field, bool remove, int32_t startPar, int32_t startOffset, int32_t endPar,
                         int32_t endOffset) override {
    auto step = std::make_unique<TInsDelFieldOperation>(FDoc, remove, field);
    step->WhichMarks = 3;
    step->StartPar = startPar;
    step->StartOffset = startOffset;
    // These ranks matter only for adding. A removal replaces them with the ranks TakeMark finds,
    // so that undo puts the marks back among the same neighbours.
    step->StartRank = 0;
    step->EndPar = endPar;
    step->EndOffset = endOffset;
    step->EndRank = LastMarkRank;
    step->Execute();
    FDoc.AddSubOperation(std::move(step));
  }

  // The qualified name is needed: unqualified, it would find this member function, which takes no
  // argument.
  void SortNotesByReference() override { tessarin::SortNotesByReference(FDoc); }

private:
  TDoc& FDoc;
};

}  // namespace

std::unique_ptr<IFieldMarkSteps> NewFieldMarkSteps(TDoc& doc) { return std::make_unique<TFieldMarkSteps>(doc); }

// --- Replacements of equal length ---

void TFastReplaceTextOperation::Swap() {
  TDoc& doc = Doc();
  TPar& par = doc.Par(Par);
  uint8_t* plain = par.Plain().Data();
  for (int32_t i = 0; i < int32_t(Text.size()) && Offset + i < par.Length(); ++i) {
    const int32_t pos = CharStreamPos(par.Content(), Offset + i);
    uint8_t& stored = par.Content().Data()[pos];
    // A character stored as a tag, or an incoming byte below 32, is passed over with both sides
    // untouched; a zero byte written here would be read as the start of a tag.
    if (stored == 0 || uint8_t(Text[size_t(i)]) < 32) continue;
    const uint8_t incoming = uint8_t(Text[size_t(i)]);
    // The old character goes into Text before it is overwritten: cat with Text dog becomes dog
    // with Text cat.
    Text[size_t(i)] = char(plain[Offset + i]);
    stored = incoming;
    plain[Offset + i] = incoming;
  }
  par.ExcludeFlags(ParFlag::UnicodeValid | ParFlag::WordsValid);
  NoteParTextChanged(par);
  RelayoutChangedParagraph(doc, Par);
}

void TFastReplaceTextOperation2::Swap() {
  TDoc& doc = Doc();
  TPar& par = doc.Par(Par);
  const int32_t pos = CharStreamPos(par.Content(), Offset);
  // Only characters stored as tags are exchanged; plain text at Offset leaves both Code and the
  // paragraph's bytes as they are.
  if (pos + TagSize <= par.Content().Count() && par.Content().Data()[pos] == 0) {
    uint8_t* tag = par.Content().Data() + pos;
    if (Code == PlainCode::CellEnd) {
      WriteTag(tag, TagKinds::CellEnd, 0);
    } else {
      WriteTag(tag, TagKinds::SpecialChar, Code);
    }
    std::swap(par.Plain().Data()[Offset], Code);
    StreamsChanged(par);
  }
  RelayoutChangedParagraph(doc, Par);
  ForgetTableRanges(doc);
}

// --- Recording helpers ---

TDocPos InsertContent(TDoc& doc, const TDocPos& pos, const TMemory& content, int32_t parBreaks, bool registersObjects) {
  auto op = std::make_unique<TInsDelOperation>(doc, 0);
  op->Content = content;
  op->StartPar = pos.Par;
  op->StartOffset = pos.Offset;
  op->ParBreaks = parBreaks;
  // An insertion at the list end starts one past the last paragraph, so the story is taken from
  // the last one.
  op->Story = uint8_t(doc.StoryOfPar(std::min(pos.Par, doc.ParCount() - 1)));
  op->RegistersObjects = registersObjects;
  op->Execute();
  TDocPos end;
  op->GetEndPos(end.Par, end.Offset);
  doc.AddSubOperation(std::move(op));
  return end;
}

void RemoveContent(TDoc& doc, const TDocRange& range, bool registersObjects) {
  auto op = std::make_unique<TInsDelOperation>(doc, 1);
  op->StartPar = range.Start.Par;
  op->StartOffset = range.Start.Offset;
  op->EndPar = range.Finish.Par;
  op->EndOffset = range.Finish.Offset;
  // The range must run forward: from paragraph 3 to 5 makes 2 breaks, and a Finish.Par equal to
  // the paragraph count reaches to the list end.
  op->ParBreaks = range.Finish.Par - range.Start.Par;
  op->Story = uint8_t(doc.StoryOfPar(range.Start.Par));
  op->RegistersObjects = registersObjects;
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

void InsertTypedText(TDoc& doc, const TMemory& text) {
  TMemory content;
  // Bytes below 32 are dropped, as a zero would be taken for the start of a tag. If nothing is
  // left, no step is recorded and the caret stays.
  for (int32_t i = 0; i < text.Count(); ++i)
    if (text.Data()[i] >= 32) content.AppendByte(text.Data()[i]);
  if (content.Count() == 0) return;
  const TDocPos end = InsertContent(doc, doc.Caret(), content, 0);
  doc.Caret().Par = end.Par;
  doc.Caret().Offset = end.Offset;
  doc.Caret().Line = 0;
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = doc.Caret();
  actions.Selection->Clear();
}

}  // namespace tessarin
