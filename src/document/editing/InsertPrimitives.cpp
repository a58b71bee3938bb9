// Insertion of content and text.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/model/ContentTags.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/TFontManager.h"
#include "platform/IFontSystem.h"

namespace tessarin {

namespace {

// Text becomes a content stream, and the stream becomes one undoable insertion. InsertText moves
// the position in front of an ending mark, has BuildTextContent encode the text, and passes the
// stream to InsertFragment together with the sections that its break tags refer to. InsertFragment
// executes the operation, files it with the document, then adjusts spaces, caret and selection.
// Header areas are shared out last, because the new section must belong to the document by then.
// The environment pointer is not owned and stays null until one is installed.
IEditEnvironment* InstalledEnvironment = nullptr;

constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;

// Bytes of 8-bit input that stand for special characters.
uint8_t SpecialCodeOfByte(uint8_t c) {
  switch (c) {
    case 9: return PlainCode::Tab;
    case 11: return PlainCode::LineBreak;
    case 12: return PlainCode::PageBreak;
    case 15: return PlainCode::ColumnBreak;
    case 16: return PlainCode::NonBreakingHyphen;
    case 31: return PlainCode::OptionalHyphen;
    case 150: return PlainCode::EnDash;
    case 151: return PlainCode::EmDash;
    case 160: return PlainCode::NoBreakSpace;
    // Zero means no special code: BuildTextContent then copies a byte above 31 as it is and drops
    // any other control byte. CR and LF never get this far from there.
    default: return 0;
  }
}

// Looked up before a character's code page byte is used, so an en dash goes in as a special
// character although page 1252 has a byte for it.
uint8_t SpecialCodeOfChar(char16_t c) {
  switch (c) {
    case 9: return PlainCode::Tab;
    case 0x2013: return PlainCode::EnDash;
    case 0x2014: return PlainCode::EmDash;
    case 0x00A0: return PlainCode::NoBreakSpace;
    case 0x00AD: return PlainCode::OptionalHyphen;
    case 0x2011: return PlainCode::NonBreakingHyphen;
    case 0x2002: return PlainCode::EnSpace;
    case 0x2003: return PlainCode::EmSpace;
    case 0x2005: return PlainCode::QuarterEmSpace;
    default: return 0;
  }
}

// Characters 128 to 159 of code page 1252; 0 where the page has none.
constexpr char16_t InsertCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0};

// The document's 8-bit code for the character, 0 when it needs a Unicode tag.
uint8_t ByteOfChar(char16_t c) {
  if (c >= 32 && c < 128) return uint8_t(c);
  if (c >= 160 && c < 256) return uint8_t(c);
  // The index gives the byte: 0x2019 stands at index 18 and returns 146. Empty entries are
  // skipped, otherwise a zero character would match the first gap and come back as 129.
  for (int32_t i = 0; i < 32; ++i)
    if (InsertCp1252High[i] != 0 && InsertCp1252High[i] == c) return uint8_t(128 + i);
  return 0;
}

// Writes every value, so the text that follows does not depend on the format in force before it.
void InsertAppendFormatTags(TMemory& content, const TCharFormat& format) {
  for (int32_t v = 0; v < CharValue::Count; ++v) AppendTag(content, uint8_t(v), format[v]);
}

// Correct only if the stream's format at this point equals the reference; values that agree are
// left out and simply carry on.
void InsertAppendChangedTags(TMemory& content, const TCharFormat& format, const TCharFormat& reference) {
  for (int32_t v = 0; v < CharValue::Count; ++v)
    if (format[v] != reference[v]) AppendTag(content, uint8_t(v), format[v]);
}

constexpr int32_t InsertWesternCodePage = 1252;

TSection& SectionAt(TDoc& doc, const TDocPos& pos) {
  doc.UpdateSections();
  // A paragraph beyond the main story is clamped to that story's last one, so a position in
  // another story still gets a section.
  return doc.SectionOfPar(std::clamp(pos.Par, 0, doc.StoryLastPar(Story::Main)));
}

// Switches the running font to the face's entry for the code page's character set; false when
// the font already writes that page or the page is none.
// Without a font manager every font counts as covering: there is nothing to fall back on.
bool RunningFontCovers(const TCharFormat& running, char16_t c) {
  if (!FontManagerExists()) return true;
  TFontManager& fonts = FontManager();
  const int32_t font = running[CharValue::Font];
  // A font index outside the manager's list counts as covering too, so CoversChar is asked only
  // about fonts the manager has.
  return font < 0 || font >= fonts.FontCount() || fonts.CoversChar(font, c);
}

bool SwitchToCodePage(TCharFormat& running, int32_t codePage) {
  const int32_t font = running[CharValue::Font];
  // A true result means the running font changed and the stream needs a matching font tag, unless
  // the whole format is still to be written.
  if (codePage == CodePageDefault || FontFamilies().CodePage(font) == codePage) return false;
  const int32_t switched = FontWithCharset(font, CodePageToCharset(codePage));
  if (switched == font) return false;
  running[CharValue::Font] = switched;
  return true;
}

// A typed section break: a new section with the format of the one at the position and the
// given break kind.
void AppendSectionBreak(TDoc& doc, const TDocPos& pos, uint8_t breakKind, TMemory& content,
                        std::vector<std::unique_ptr<TTagObject>>& adopted) {
  auto section = std::make_unique<TSection>(doc);
  section->Assign(SectionAt(doc, pos));
  section->Format.SectionBreakKind = breakKind;
  // The tag refers to the section object itself, so the stream and the adopted list must travel
  // together. Moving the unique_ptr leaves the object where it is, and the reference stays good.
  AppendTag(content, TagKinds::SectionBreak, section->TagRef());
  adopted.push_back(std::move(section));
}

}  // namespace

bool EndsWithParagraphMark(const TDoc& doc, int32_t par) {
  if (par < 0 || par >= doc.ParCount()) return false;
  const TMemory& plain = doc.Par(par).Plain();
  if (plain.Count() == 0) return false;
  const uint8_t last = plain.Data()[plain.Count() - 1];
  return last >= PlainCode::ParEnd && last <= PlainCode::RowEnd;
}

// With a length of 6 including the mark, offsets 0 to 5 stay as they are. Offset 6 becomes the
// start of the next paragraph or, in the story's last paragraph, offset 5 just before the mark.
TDocPos InsertionPointBeforeMark(const TDoc& doc, TDocPos pos) {
  if (!EndsWithParagraphMark(doc, pos.Par)) return pos;
  const int32_t length = doc.Par(pos.Par).Length();
  if (pos.Offset < length) return pos;
  if (pos.Par < doc.StoryLastPar(doc.StoryOfPar(pos.Par))) {
    MakeDocPos(pos.Par + 1, 0, pos);
  } else {
    pos.Offset = std::max(length - 1, 0);
  }
  return pos;
}

IEditEnvironment* EditEnvironment() { return InstalledEnvironment; }
void SetEditEnvironment(IEditEnvironment* environment) { InstalledEnvironment = environment; }

// Without a main window nothing can switch overtype on.
bool OvertypeMode() { return InstalledEnvironment && InstalledEnvironment->OvertypeMode(); }

void InsertFragment(TDoc& doc, const TMemory& content, const TDocPos& pos, int32_t flags, int32_t story,
                    int32_t parBreaks) {
  InsertFragment(doc, content, pos, flags, story, parBreaks, {});
}

void InsertFragment(TDoc& doc, const TMemory& content, const TDocPos& at, int32_t flags, int32_t story,
                    int32_t parBreaks, std::vector<std::unique_ptr<TTagObject>> adopted) {
  const TDocPos pos = InsertionPointBeforeMark(doc, at);
  // Collected before the text changes and handed to UpdateHyperlinkAddresses at the very end. An
  // insertion that breaks paragraphs collects none.
  const std::vector<TAddressHyperlink> links =
      parBreaks == 0 ? CollectAddressHyperlinks(doc, TDocRange{pos, pos}) : std::vector<TAddressHyperlink>{};
  // During a replacement no repair is begun here, and both matching end calls below are skipped by
  // the same flag.
  const bool ownRepair = !doc.HasState(PrimitiveState::InReplacement);
  if (ownRepair) doc.FieldIndex().BeginFieldRepair(pos, pos, FieldRepairMode::InsertionPoint);
  auto op = std::make_unique<TInsDelOperation>(doc, 0);
  op->Content.AppendMemory(content);
  // A caller that sets EndsWithAttributes has already closed its stream with the format wanted
  // behind the caret; for others it is added here.
  if (!(flags & InsertFlag::EndsWithAttributes)) InsertAppendFormatTags(op->Content, doc.TypingFormats().AfterCaret);
  op->StartPar = pos.Par;
  op->StartOffset = pos.Offset;
  op->ParBreaks = parBreaks;
  op->RegistersObjects = !(flags & InsertFlag::NoRegister);
  op->Story = uint8_t(story);
  // The operation must own the objects before it executes, since the stream's tags refer to them.
  for (auto& object : adopted) op->Adopt(std::move(object));
  op->Execute();
  TDocPos end;
  // Read after Execute and before the operation is moved into the document, when op becomes null.
  op->GetEndPos(end.Par, end.Offset);
  TPostActions& actions = doc.CurrentPostActions();
  actions.Selection->Clear();
  doc.AddSubOperation(std::move(op));

  TDocPos& caret = doc.Caret();
  if (flags & InsertFlag::SmartSpacing) {
    if (ownRepair) doc.FieldIndex().EndFieldRepair(end, end);
    // The end is adjusted before the start, so that pos is still valid for the second call. The
    // start is skipped when the first call removed everything between it and the end within one
    // paragraph.
    const TSpacingResult e = AdjustSpacesAt(doc, end);
    TSpacingResult s;
    if (end.Par != pos.Par || pos.Offset < end.Offset - e.RemovedBefore) s = AdjustSpacesAt(doc, pos);
    caret.Par = end.Par;
    // Example: 5 characters go in at offset 10, so end is 15. One space added at each side puts
    // the caret at 15 + 1 + 1 = 17, and the selection runs from 11 to 16, leaving both spaces out.
    caret.Offset = end.Offset + e.Inserted - e.RemovedBefore;
    if (end.Par == pos.Par) caret.Offset += s.Inserted - s.RemovedBefore - s.RemovedAfter;
    if (flags & InsertFlag::SelectInserted) {
      TDocPos start = pos;
      start.Offset += s.Inserted - s.RemovedBefore;
      TDocPos finish = caret;
      finish.Offset -= e.Inserted;
      // Removed spaces can push the start past the finish; the selection then collapses to an
      // empty one.
      if (CompareDocPos(start, finish) > 0) start = finish;
      actions.Selection->SetRange(start.Par, start.Offset, finish.Par, finish.Offset);
    }
  } else {
    if (ownRepair) doc.FieldIndex().EndFieldRepair(end, end);
    caret.Par = end.Par;
    caret.Offset = end.Offset;
    if (flags & InsertFlag::SelectInserted) actions.Selection->SetRange(pos.Par, pos.Offset, end.Par, end.Offset);
  }
  caret.Line = 0;
  actions.Caret = caret;
  UpdateHyperlinkAddresses(doc, links);
}

// Returns the number of paragraph breaks written. The stream opens with the full typing format and
// closes with the format for behind the caret, which is why InsertText passes EndsWithAttributes.
// While encoding, running must mirror the format in force at the end of the stream, because the
// later tags are written as differences from it.
int32_t BuildTextContent(TDoc& doc, const TMemory& text, const TDocPos& pos, int32_t flags, TMemory& content,
                         bool& onlyAttributes, std::vector<std::unique_ptr<TTagObject>>& adopted) {
  TCharFormat running = doc.TypingFormats().Typing;
  const int32_t par = std::clamp(pos.Par, 0, doc.ParCount() - 1);
  const bool inTable = doc.Par(par).Format()[ParValue::Table] != 0 && !(flags & InsertFlag::KeepBreaksInTables);
  const bool wide = (flags & InsertFlag::Utf16) != 0;
  onlyAttributes = true;
  int32_t parBreaks = 0;
  // An odd last byte of UTF-16 input is ignored. Units are read low byte first, so 0x13 0x20 gives
  // 0x2013.
  const int32_t count = wide ? text.Count() / 2 : text.Count();
  const auto unit = [&](int32_t i) -> char16_t {
    if (!wide) return text.Data()[i];
    return char16_t(text.Data()[2 * i] | (text.Data()[2 * i + 1] << 8));
  };
  // UTF-16 text goes in as runs of the code pages that hold its characters; a character no
  // page holds goes in as a Unicode tag.
  std::vector<int32_t> pageOf;
  std::string bytes;
  if (wide) {
    pageOf.resize(size_t(count));
    std::u16string units(size_t(count), u'\0');
    bool otherPages = false;
    for (int32_t i = 0; i < count; ++i) {
      units[size_t(i)] = unit(i);
      pageOf[size_t(i)] = GetCodePageOfChar(units[size_t(i)], CodePageDefault);
      otherPages = otherPages || (pageOf[size_t(i)] != InsertWesternCodePage && pageOf[size_t(i)] != CodePageDefault);
    }
    // Splitting by page is needed only if some character lies on a page other than 1252. Either
    // way bytes is indexed by unit in the main loop, so it has to hold one byte per unit.
    if (otherPages) {
      bytes = SplitByCodePage(units).Text;
    } else {
      bytes.resize(size_t(count));
      for (int32_t i = 0; i < count; ++i) bytes[size_t(i)] = char(ByteOfChar(units[size_t(i)]));
    }
    // The result can be ignored because the complete running format is written next.
    if (count > 0) SwitchToCodePage(running, pageOf[0]);
  }
  InsertAppendFormatTags(content, running);
  const auto appendSpecial = [&](uint8_t code) {
    if (inTable && (code == PlainCode::ColumnBreak || code == PlainCode::PageBreak)) code = PlainCode::LineBreak;
    AppendTag(content, TagKinds::SpecialChar, code);
    onlyAttributes = false;
  };
  const auto newParagraph = [&] {
    AppendFragmentSeparator(content, nullptr);
    // Behind a separator the tags are differences from the default format, not from the previous
    // paragraph's, so the running format has to be stated again.
    InsertAppendChangedTags(content, running, DefCharFormat());
    ++parBreaks;
    onlyAttributes = false;
  };
  std::map<char16_t, std::string> fallbacks;
  for (int32_t i = 0; i < count; ++i) {
    const char16_t c = unit(i);
    if (wide && i > 0 && pageOf[size_t(i)] != pageOf[size_t(i - 1)] && SwitchToCodePage(running, pageOf[size_t(i)]))
      AppendTag(content, uint8_t(CharValue::Font), running[CharValue::Font]);
    if (c == CR || c == LF) {
      // Two different break characters in a row make one break, two equal ones make two: CR LF CR
      // LF gives two paragraphs ends, and so does LF LF.
      if (i + 1 < count && (unit(i + 1) == CR || unit(i + 1) == LF) && unit(i + 1) != c) ++i;
      AppendTag(content, TagKinds::SpecialChar, PlainCode::ParEnd);
      newParagraph();
      continue;
    }
    // In 8-bit text, 12 followed by 0 and a kind byte is a section break. It must be tested before
    // the special codes, which would turn the 12 into a page break. The kind byte and the zero are
    // skipped along with it.
    if (!wide && c == 12 && !inTable && i + 2 < count && unit(i + 1) == 0) {
      AppendSectionBreak(doc, pos, uint8_t(unit(i + 2)), content, adopted);
      newParagraph();
      i += 2;
      continue;
    }
    if (!wide) {
      if (const uint8_t code = SpecialCodeOfByte(uint8_t(c))) {
        appendSpecial(code);
      } else if (c > 31) {
        content.AppendByte(uint8_t(c));
        onlyAttributes = false;
      }
      continue;
    }
    if (const uint8_t code = SpecialCodeOfChar(c)) {
      if (code == PlainCode::Tab || c > 31) appendSpecial(code);
      continue;
    }
    if (c < 32) {
      // UTF-16 text has no section break form, so 12 is a page break here. Control characters
      // other than these, tab, CR and LF are dropped.
      if (c == 11 || c == 12 || c == 15) appendSpecial(SpecialCodeOfByte(uint8_t(c)));
      continue;
    }
    // Zero means that no byte can stand for the character, and it goes in as a Unicode tag further
    // down.
    const uint8_t byte = pageOf[size_t(i)] == CodePageDefault ? 0 : uint8_t(bytes[size_t(i)]);
    if (!RunningFontCovers(running, c)) {
      // A long text repeats its characters; each is looked for once.
      auto known = fallbacks.find(c);
      if (known == fallbacks.end()) known = fallbacks.emplace(c, GetFallbackFont(doc, c, running)).first;
      const std::string& face = known->second;
      // An empty face is remembered as well; the character then stays in the running font.
      if (!face.empty()) {
        // A character stored as a byte needs a font of its own page's character set, or the byte
        // would be read as another character.
        const int32_t charset = byte ? CodePageToCharset(pageOf[size_t(i)]) : CharsetDefault;
        const int32_t font = FontManager().GetFontIndex(face, charset, false);
        if (font != running[CharValue::Font]) {
          running[CharValue::Font] = font;
          AppendTag(content, uint8_t(CharValue::Font), font);
        }
      }
    }
    if (!byte) {
      AppendTag(content, TagKinds::UnicodeChar, int32_t(c));
    } else {
      content.AppendByte(byte);
    }
    onlyAttributes = false;
  }
  InsertAppendChangedTags(content, doc.TypingFormats().AfterCaret, running);
  return parBreaks;
}

void InsertText(TDoc& doc, const TMemory& text, const TDocPos& at, int32_t flags) {
  const TDocPos pos = InsertionPointBeforeMark(doc, at);
  TMemory content;
  bool onlyAttributes = true;
  std::vector<std::unique_ptr<TTagObject>> adopted;
  const int32_t parBreaks = BuildTextContent(doc, text, pos, flags, content, onlyAttributes, adopted);
  // Text made up only of dropped control characters, or empty text, adds no operation to the undo
  // step; the caret is just reported unchanged.
  if (onlyAttributes) {
    doc.CurrentPostActions().Caret = doc.Caret();
    return;
  }
  const int32_t story = doc.StoryOfPar(std::clamp(pos.Par, 0, doc.ParCount() - 1));
  // Breaks are adopted in text order, so the front one is the first typed. The raw pointer
  // outlives the move below because only ownership changes hands.
  TSection* firstBreak = adopted.empty() ? nullptr : dynamic_cast<TSection*>(adopted.front().get());
  // Looked up before the insertion, while pos still belongs to the old section.
  TSection* current = firstBreak ? &SectionAt(doc, pos) : nullptr;
  InsertFragment(doc, content, pos, flags | InsertFlag::EndsWithAttributes, story, parBreaks, std::move(adopted));
  // The text in front of the first typed break keeps the header and footer areas; the section
  // behind it starts without any. Done once the new section belongs to the document.
  if (firstBreak) {
    // Copied by value, so the list does not change when the current section's areas are cleared.
    const std::array<TField*, HeaderFooterSlot::Count> areas = current->HeaderFooter;
    SetSectionHeaders(doc, *firstBreak, areas);
    SetSectionHeaders(doc, *current, {});
  }
}

}  // namespace tessarin
