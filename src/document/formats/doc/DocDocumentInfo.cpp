// The document-wide values of a DOC file: the document properties block (facing pages, note
// options, hyphenation, default tab, dates, zoom), the association strings (title, author and
// the like) and the summary information property set of the compound file.
#include <algorithm>

#include "document/formats/doc/TWordReader.h"
#include "document/io/DocCodes.h"
#include "document/io/ReaderServices.h"
#include "document/io/TLoadContext.h"
#include "document/model/TDoc.h"
#include "document/model/TSection.h"
#include "foundation/CodePages.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

// Covers the furthest field read below, the word at 0x1EE, which ends at byte 496.
constexpr size_t DopReadSize = 500;

// Both readers give 0 for a value that would run past the end, so callers can read at a fixed
// offset and treat a missing field as zero.
uint16_t InfoWord(std::string_view d, size_t at) {
  return at + 2 <= d.size() ? CfbWord(reinterpret_cast<const uint8_t*>(d.data()) + at) : 0;
}
uint32_t InfoDWord(std::string_view d, size_t at) {
  return at + 4 <= d.size() ? CfbDWord(reinterpret_cast<const uint8_t*>(d.data()) + at) : 0;
}

// The file's zoom kinds none, full page, best fit, text fit as the program's zoom modes.
uint8_t ZoomModeOfFileKind(uint32_t kind) {
  static constexpr uint8_t modes[4] = {ZoomModes::Percent, ZoomModes::WholePage, ZoomModes::PageWidth,
                                       ZoomModes::TextWidth};
  // The mask keeps the index inside the table whatever the upper bits hold: 6 & 3 is 2, which
  // gives PageWidth.
  return modes[kind & 3];
}

constexpr uint8_t SummaryInfoFormatId[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                         0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};

}  // namespace

// Splits the block two ways: hyphenation, default tab, language, dates and zoom go straight into
// the document, while page and note settings wait in FDop until ApplyDop hands them to a section.
void TWordReader::ReadDop() {
  const auto [fc, lcb] = FibPair(0x192, 0x150);
  // Without a block, Valid is not set here and the document keeps its own defaults.
  if (lcb == 0) return;
  // A shorter block reads as zeros beyond its end.
  std::string dop(FTable->Bytes(fc, std::min<int64_t>(lcb, DopReadSize)));
  // The fixed size also makes the direct indexing of d[0], d[1], d[5] and d[6] below valid for a
  // short block.
  dop.resize(DopReadSize, '\0');
  const std::string_view d = dop;
  const uint8_t first = uint8_t(d[0]);
  FDop.Valid = true;
  FDop.FacingPages = first & 1;
  FDop.Footnotes.Position = uint8_t((first >> 5) & 3);
  FDop.SeparatorFlags = uint8_t(d[1]);
  // The low two bits are the restart rule and the upper fourteen the first number: 21 gives
  // restart 1 and start 5. A stored start of 0 becomes 1, and restart 3 is capped to 2.
  const uint16_t ftn = InfoWord(d, 2);
  FDop.Footnotes.Restart = uint8_t(std::min(ftn & 3, 2));
  FDop.Footnotes.StartNumber = std::clamp(ftn >> 2, 1, 16383);
  FDop.MirrorMargins = (uint8_t(d[6]) >> 5) & 1;
  // Packed like the footnote word, but the restart rule is capped at 1 here.
  const uint16_t edn = InfoWord(d, 0x34);
  FDop.Endnotes.Restart = uint8_t(std::min(edn & 3, 1));
  FDop.Endnotes.StartNumber = std::clamp(edn >> 2, 1, 16383);
  const uint16_t endnoteBits = InfoWord(d, 0x36);
  FDop.Endnotes.Position = uint8_t(endnoteBits & 3);
  // Word 97 files hold each number format in a word of its own; older ones pack both into four-bit
  // fields beside the endnote position. There 0x84 gives position 0, footnote format 1 and endnote
  // format 2.
  if (FWord97) {
    FDop.Footnotes.NumberFormat = InfoWord(d, 0x1EC);
    FDop.Endnotes.NumberFormat = InfoWord(d, 0x1EE);
  } else {
    FDop.Footnotes.NumberFormat = (endnoteBits >> 2) & 0xF;
    FDop.Endnotes.NumberFormat = (endnoteBits >> 6) & 0xF;
  }

  THyphenationSettings& hyphenation = FDoc.Hyphenation();
  hyphenation.Capitals = uint8_t((uint8_t(d[5]) >> 3) & 1);
  hyphenation.Automatic = uint8_t((uint8_t(d[5]) >> 4) & 1);
  hyphenation.Zone = int16_t(InfoWord(d, 14));
  hyphenation.ConsecutiveLimit = int16_t(InfoWord(d, 16));
  // Zero, which a short block also yields, and values that turn negative as signed words leave the
  // document's default tab alone.
  if (const int32_t tab = int16_t(InfoWord(d, 10)); tab > 0) FDoc.SetDefaultTabWidth(tab);
  if (const uint16_t language = InfoWord(d, 18); language != 0) FDoc.SetDefaultLanguage(NormalizeLanguageId(language));
  TDocProps& props = FDoc.Props();
  props.Created = DttmToDateTime(InfoDWord(d, 20));
  props.Modified = DttmToDateTime(InfoDWord(d, 24));
  props.Printed = DttmToDateTime(InfoDWord(d, 28));
  // Bits 3 to 11 hold the percentage and the bits from 12 up the zoom kind: 0x2258 gives 75
  // percent and kind 2. A percentage outside 10 to 500, such as the 0 of a missing field, becomes
  // 100.
  const uint16_t view = InfoWord(d, 0x52);
  int32_t percent = (view >> 3) & 0x1FF;
  if (percent < 10 || percent > 500) percent = 100;
  FDoc.View().SetZoomState({percent, ZoomModeOfFileKind(view >> 12)});
}

// Takes effect only after ReadDop has found a block; otherwise the section keeps the settings it
// has.
void TWordReader::ApplyDop(TSection& first) const {
  if (!FDop.Valid) return;
  first.PageParams.DifferentOddEven = FDop.FacingPages;
  first.PageParams.MirrorMargins = FDop.MirrorMargins;
  first.Footnotes = FDop.Footnotes;
  first.Endnotes = FDop.Endnotes;
}

// Reads either layout of a string table. An entry that would run past the end stops the reading,
// and the strings before it are still returned.
std::vector<std::u16string> TWordReader::ReadStringTable(std::string_view d) const {
  std::vector<std::u16string> strings;
  const auto* p = reinterpret_cast<const uint8_t*>(d.data());
  const size_t size = d.size();
  if (!FWord97) {
    // Word 6: a total length, then 8-bit strings with a one-byte length.
    const size_t end = std::min<size_t>(size, InfoWord(d, 0));
    // The total counts its own two bytes, so a total of 6 leaves room for one length byte and
    // three characters.
    for (size_t at = 2; at < end;) {
      const size_t length = p[at++];
      if (at + length > end) break;
      strings.push_back(AnsiToWide(d.substr(at, length), CodePageDefault));
      at += length;
    }
    return strings;
  }
  if (size < 4) return strings;
  // A leading 0xFFFF marks 16-bit strings and pushes the count and the extra size two bytes on;
  // otherwise the first word is already the count.
  const bool wide = InfoWord(d, 0) == 0xFFFF;
  size_t at = wide ? 2 : 0;
  const size_t count = InfoWord(d, at);
  const size_t extra = InfoWord(d, at + 2);
  at += 4;
  for (size_t k = 0; k < count; ++k) {
    std::u16string text;
    if (wide) {
      if (at + 2 > size) break;
      const size_t length = InfoWord(d, at);
      at += 2;
      if (at + 2 * length > size) break;
      for (size_t c = 0; c < length; ++c) text += char16_t(InfoWord(d, at + 2 * c));
      at += 2 * length;
    } else {
      if (at + 1 > size) break;
      const size_t length = p[at++];
      if (at + length > size) break;
      text = AnsiToWide(d.substr(at, length), CodePageDefault);
      at += length;
    }
    // Each string is followed by a fixed number of extra bytes, which must be skipped or the next
    // length would be read from them.
    at += extra;
    strings.push_back(std::move(text));
  }
  return strings;
}

// Strings are matched to properties by position. The first two have no target, hence the start at
// 2, and an empty string leaves the property as it was.
void TWordReader::ReadAssociations() {
  const std::vector<std::u16string> strings = ReadStringTable(TableBlock(0x19A, 0x158));
  TDocProps& props = FDoc.Props();
  std::u16string* targets[8] = {nullptr, nullptr, &props.Title, &props.Subject, &props.Keywords, &props.Comments,
                                &props.Author, &props.LastAuthor};
  for (size_t k = 2; k < 8 && k < strings.size(); ++k)
    if (!strings[k].empty()) *targets[k] = strings[k];
}

// Finds the section with the summary format id, then looks up its properties by id. The section
// list starts at byte 28, each entry being a 16-byte id and a 4-byte offset.
void TWordReader::ReadSummaryInformation(std::string_view d) {
  if (!FWord97 || d.size() < 28) return;
  const size_t sections = InfoDWord(d, 24);
  size_t section = 0;
  for (size_t k = 0; k < sections && k < 16; ++k) {
    const size_t at = 28 + 20 * k;
    if (at + 20 > d.size()) return;
    if (std::equal(std::begin(SummaryInfoFormatId), std::end(SummaryInfoFormatId), reinterpret_cast<const uint8_t*>(d.data()) + at)) {
      section = InfoDWord(d, at + 16);
      break;
    }
  }
  if (section == 0 || section + 8 > d.size()) return;
  // Cut to the section's declared size but not beyond the data; all later offsets count from the
  // section's start.
  const std::string_view s = d.substr(section, std::min<size_t>(InfoDWord(d, section), d.size() - section));
  // Limits the count to the 8-byte entries that fit after the 8-byte header: a section of 40 bytes
  // has at most 4. The inner minimum keeps the subtraction from wrapping when the declared size is
  // below 8.
  const size_t count = std::min<size_t>(InfoDWord(s, 4), (s.size() - std::min<size_t>(s.size(), 8)) / 8);
  // Each property: its id, and the offset from the section's start of its type and value.
  const auto valueOf = [&](uint32_t wanted, uint32_t type) -> size_t {
    for (size_t k = 0; k < count; ++k) {
      const size_t entry = 8 + 8 * k;
      if (InfoDWord(s, entry) != wanted) continue;
      const size_t at = InfoDWord(s, entry + 4);
      // The first entry with the wanted id decides, even if its type is wrong. Returning 0 can
      // mean "not found" because a found value starts at offset 4 or later.
      if (at + 8 > s.size() || (InfoDWord(s, at) & 0xFFFF) != type) return 0;
      return at + 4;
    }
    return 0;
  };
  // The code page comes first because the 8-bit strings can't be converted without it. Read as an
  // unsigned word, 65001 keeps its value instead of turning negative.
  const size_t codePageAt = valueOf(1, 2);
  if (codePageAt == 0) return;
  const int32_t codePage = InfoWord(s, codePageAt);
  // Only the code pages whose text the program's properties can take are trusted.
  if (!((codePage >= 1250 && codePage <= 1257) || codePage == 65001)) return;
  TDocProps& props = FDoc.Props();
  const std::pair<uint32_t, std::u16string*> fields[] = {{2, &props.Title},    {3, &props.Subject},
                                                         {4, &props.Author},   {5, &props.Keywords},
                                                         {6, &props.Comments}, {8, &props.LastAuthor}};
  for (const auto& [id, target] : fields) {
    const size_t at = valueOf(id, 30);
    if (at == 0) continue;
    const size_t length = InfoDWord(s, at);
    // The subtraction can't wrap, since valueOf has already made sure that the four length bytes
    // lie within the section.
    if (length > s.size() - at - 4) continue;
    std::string_view text = s.substr(at + 4, length);
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    *target = codePage == 65001 ? Utf8ToWide(text) : AnsiToWide(text, codePage);
  }
}

}  // namespace tessarin
