// The document-wide values of a written DOC file: the document properties block (facing pages,
// note options, hyphenation, default tab, dates, zoom), the association strings (title, author
// and the like) and the summary information property set, laid out as the reader takes them.
#include <algorithm>
#include <utility>
#include <vector>

#include "document/formats/doc/TWordWriter.h"
#include "document/io/DocCodes.h"
#include "document/model/TDoc.h"
#include "document/model/TSection.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

constexpr size_t DopSize = 500;
constexpr int32_t AssocStrings = 18;
constexpr size_t MaxAssocLength = 256;

// The block must already reach past the last byte written, since indexing does not lengthen it.
// The lowest byte goes first, and bits above the given width are dropped.
void PutAt(std::string& block, size_t at, uint32_t value, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i) block[at + size_t(i)] = char(value >> (8 * i) & 0xFF);
}

// The program's zoom modes as the file's zoom kinds: none, full page, best fit, text fit.
uint32_t FileZoomKind(uint8_t mode) {
  switch (mode) {
    case ZoomModes::Percent: return 0;
    case ZoomModes::PageWidth: return 2;
    case ZoomModes::TextWidth: return 3;
    default: return 1;
  }
}

// The restart rule takes the two low bits and the first number the fourteen above them, so holding
// it to 16383 keeps the result within two bytes. Restart 1 with first number 5 gives 1 | 20 = 21.
uint32_t NoteBits(const TNoteOptions& notes) {
  return uint32_t(notes.Restart & 3) | uint32_t(std::clamp(notes.StartNumber, 1, 16383)) << 2;
}

// A VT_LPSTR value in UTF-8 with its closing zero, padded to four bytes.
std::string TextProperty(const std::u16string& text) {
  const std::string utf8 = WideToUtf8(text);
  std::string value;
  PutDocLe(value, 30, 4);
  // The length counts the closing zero but not the padding: a text of five bytes is given as 6,
  // and its 14 bytes grow to 16.
  PutDocLe(value, uint32_t(utf8.size() + 1), 4);
  value += utf8;
  value += '\0';
  value.resize((value.size() + 3) / 4 * 4, '\0');
  return value;
}

constexpr uint8_t WrittenSummaryInfoFormatId[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                             0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};

}  // namespace

void TWordWriter::WriteDocumentInfo() {
  const TDocProps& props = FDoc.Props();
  // Filled with zeros first, so what is not set below, such as the note options of a document
  // without sections, stays 0.
  std::string dop(DopSize, '\0');
  if (FDoc.SectionCount() > 0) {
    // The block has room for one set of these values while the model keeps them per section, so
    // the first section speaks for the document.
    const TSection& first = FDoc.Section(0);
    dop[0] = char((first.PageParams.DifferentOddEven & 1) | (first.Footnotes.Position & 3) << 5);
    PutAt(dop, 2, NoteBits(first.Footnotes), 2);
    dop[6] = char((first.PageParams.MirrorMargins & 1) << 5);
    PutAt(dop, 0x34, NoteBits(first.Endnotes), 2);
    PutAt(dop, 0x36, first.Endnotes.Position & 3, 2);
    PutAt(dop, 0x1EC, uint32_t(first.Footnotes.NumberFormat), 2);
    PutAt(dop, 0x1EE, uint32_t(first.Endnotes.NumberFormat), 2);
  }
  const THyphenationSettings& hyphenation = FDoc.Hyphenation();
  dop[5] = char((hyphenation.Capitals & 1) << 3 | (hyphenation.Automatic & 1) << 4);
  PutAt(dop, 10, uint32_t(FDoc.DefaultTabWidth()), 2);
  PutAt(dop, 14, uint32_t(hyphenation.Zone), 2);
  PutAt(dop, 16, uint32_t(hyphenation.ConsecutiveLimit), 2);
  PutAt(dop, 18, uint32_t(FDoc.DefaultLanguage()), 2);
  PutAt(dop, 20, DateTimeToDttm(props.Created), 4);
  PutAt(dop, 24, DateTimeToDttm(props.Modified), 4);
  PutAt(dop, 28, DateTimeToDttm(props.Printed), 4);
  // Print preview shows its own zoom: the file keeps the one the document is edited at.
  const TDocView& view = FDoc.View();
  const TZoomState zoom = view.PrintPreview() ? view.SavedZoom() : view.ZoomState();
  // The zoom is held to 500 because 500 << 3 is 4000, still below bit 12 where the kind begins.
  // Page width at 100 gives 800 | 8192 = 8992.
  PutAt(dop, 0x52, uint32_t(std::clamp(zoom.Zoom, 10, 500)) << 3 | FileZoomKind(zoom.Mode) << 12, 2);
  PutAt(dop, 0x19A, 18, 2);
  PlaceTable(0x192, dop);

  std::u16string strings[AssocStrings];
  // A string is known by its place in the array. Places not filled are still written, with length
  // 0, so that the later ones keep theirs.
  strings[2] = props.Title;
  strings[3] = props.Subject;
  strings[4] = props.Keywords;
  strings[5] = props.Comments;
  strings[6] = props.Author;
  // Stays empty when the last author is the author, as in the summary information.
  if (props.LastAuthor != props.Author) strings[7] = props.LastAuthor;
  std::string assoc;
  PutDocLe(assoc, 0xFFFF, 2);
  PutDocLe(assoc, AssocStrings, 2);
  PutDocLe(assoc, 0, 2);
  for (const std::u16string& text : strings) {
    const std::u16string_view kept = std::u16string_view(text).substr(0, MaxAssocLength);
    PutDocLe(assoc, uint32_t(kept.size()), 2);
    for (const char16_t ch : kept) PutDocLe(assoc, ch, 2);
  }
  PlaceTable(0x19A, assoc);
}

std::string DocSummaryInformation(const TDocProps& props) {
  std::vector<std::pair<uint32_t, std::string>> values;
  std::string codePage;
  PutDocLe(codePage, 2, 4);
  // Code page 65001 is UTF-8, the encoding TextProperty gives the texts.
  PutDocLe(codePage, 65001, 4);
  values.emplace_back(1, codePage);
  values.emplace_back(2, TextProperty(props.Title));
  values.emplace_back(3, TextProperty(props.Subject));
  values.emplace_back(4, TextProperty(props.Author));
  values.emplace_back(5, TextProperty(props.Keywords));
  values.emplace_back(6, TextProperty(props.Comments));
  values.emplace_back(18, TextProperty(u"Tessarin Word Processor 2.4.7.1"));
  values.emplace_back(8, TextProperty(props.LastAuthor != props.Author ? props.LastAuthor : std::u16string()));

  std::string index;
  std::string data;
  // Offsets count from the section's start: its size and count, then eight bytes per value. Eight
  // values make 72, so the code page lies at 72 and the title, eight bytes later, at 80.
  const size_t headerSize = 8 + 8 * values.size();
  for (const auto& [id, value] : values) {
    PutDocLe(index, id, 4);
    PutDocLe(index, uint32_t(headerSize + data.size()), 4);
    data += value;
  }
  std::string section;
  PutDocLe(section, uint32_t(headerSize + data.size()), 4);
  PutDocLe(section, uint32_t(values.size()), 4);
  section += index;
  section += data;

  std::string set;
  PutDocLe(set, 0xFFFE, 2);
  PutDocLe(set, 0, 2);
  PutDocLe(set, 0x00020006, 4);  // written on a 32-bit system, version 6
  set.append(16, '\0');
  PutDocLe(set, 1, 4);
  set.append(reinterpret_cast<const char*>(WrittenSummaryInfoFormatId), sizeof WrittenSummaryInfoFormatId);
  // The offset of the section counts its own four bytes: 44 stand before it, so the section begins
  // at 48.
  PutDocLe(set, uint32_t(set.size() + 4), 4);
  return set + section;
}

}  // namespace tessarin
