// DocWriterTestSupport.h — what the DOC writer tests share: a dump of a document's paragraphs,
// formats, fields, notes, headers, styles, rows and sections in which tag objects are numbered
// in the order met (so two loads of one file dump alike), and saving a document as DOC into
// memory through the save routine.
#pragma once
#include <map>
#include <optional>
#include <string_view>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "document/formats/doc/DocTestSupport.h"
#include "document/formats/doc/DocWriter.h"
#include "document/formats/doc/cfb/CompoundFile.h"
#include "document/io/ContainerProbes.h"
#include "document/io/DocWriters.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TAutoList.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "document/model/TDoc.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TTabManager.h"
#include "support/ParBuilder.h"

namespace tessarin::test {

// Tag objects are numbered in the order the dump meets them.
inline std::string WrittenRenumbered(const std::string& text) {
  // Group 1 is the kind of tag and group 2 its number. The map below is keyed by the number alone,
  // so an opening and a closing tag with one number stay a pair: "{<#17}a{>#17}{<#9}" becomes
  // "{<#1}a{>#1}{<#2}".
  static const std::regex reference(R"(\{(<#|>#|pic |row |sect |obj )(-?\d+)\})");
  std::map<std::string, int32_t> numbers;
  std::string out;
  auto begin = std::sregex_iterator(text.begin(), text.end(), reference);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& match = *it;
    out += text.substr(last, size_t(match.position()) - last);
    // The size is read before the insertion, so the first new number becomes 1; a number met
    // before keeps the value it was given.
    const auto [found, added] = numbers.try_emplace(match[2].str(), int32_t(numbers.size()) + 1);
    out += "{" + match[1].str() + std::to_string(found->second) + "}";
    last = size_t(match.position() + match.length());
  }
  // Text after the last tag; with no tags at all this is the whole input.
  return out + text.substr(last);
}

// Saving puts every paragraph's tags in canonical order and leaves out header and footer areas
// that hold one empty paragraph; the dump sees a document as a save leaves it.
inline std::string WrittenDump(TDoc& doc) {
  // This changes the caller's document, not a copy, and has to run before any paragraph is
  // described below.
  for (int32_t i = 0; i < doc.ParCount(); ++i) NormalizeParContent(doc.Par(i));
  doc.FieldIndex().Refresh();
  // Indexed by paragraph number in the whole document, not by section or slot, so the header
  // paragraphs and the slot list further down can both look up the same flag.
  std::vector<bool> emptyArea(size_t(doc.ParCount()), false);
  for (int32_t i = 0; i < doc.SectionCount(); ++i)
    for (const TField* area : doc.Section(i).HeaderFooter)
      if (area && IsSingleEmptyParagraph(doc, area->Range) && area->Range.Start.Par >= 0 && area->Range.Start.Par < doc.ParCount())
        emptyArea[size_t(area->Range.Start.Par)] = true;
  TParBuilder builder;
  std::ostringstream out;
  out << "== main\n";
  for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i) {
    const TPar& par = doc.Par(i);
    const TParFormat& f = par.Format();
    const TAutoList* list = doc.ListOfPar(par);
    out << "[style " << f[ParValue::Style] << " align " << f[ParValue::Alignment] << " indent " << f[ParValue::FirstIndent]
        << "/" << f[ParValue::LeftIndent] << "/" << f[ParValue::RightIndent] << " space " << f[ParValue::SpaceBefore] << "/"
        << f[ParValue::SpaceAfter] << " table " << f[ParValue::Table];
    // A negative index means the paragraph has no tab table, and the table can only be looked up
    // while a tab manager exists.
    if (f[ParValue::TabTable] >= 0 && TabManagerExists()) {
      const TTabTable& tabs = TabManager().Table(f[ParValue::TabTable]);
      out << " tabs";
      for (int32_t k = 0; k < tabs.Count(); ++k)
        out << " " << TabPosition(tabs.Tab(k)) << ":" << TabKind(tabs.Tab(k)) << ":" << UnpackTabStop(tabs.Tab(k)).Leader;
    }
    if (list) {
      const TListLevel& level = list->Level(f[ParValue::ListLevel]);
      // The list is named by its position in the document, found by comparing addresses, since an
      // address would differ between two loads.
      int32_t number = 0;
      while (number < doc.ListCount() && &doc.List(number) != list) ++number;
      out << " list " << number << " level " << f[ParValue::ListLevel] << " kind " << level.NumberKind << " start "
          << level.StartNumber << " text";
      // Each character is written as its decimal code, so control characters in a level's text
      // show up in the dump.
      for (char16_t c : level.LevelText) out << " " << int32_t(c);
    }
    out << "] " << builder.Describe(par) << "\n";
  }
  // An empty story is skipped before its first and last paragraphs are asked for, and gets no
  // title.
  for (const auto& [story, title] : {std::pair{Story::Footnotes, "footnotes"}, std::pair{Story::Endnotes, "endnotes"}}) {
    if (doc.StoryCount(story) == 0) continue;
    out << "== " << title << "\n";
    for (int32_t i = doc.StoryFirstPar(story); i <= doc.StoryLastPar(story); ++i) out << builder.Describe(doc.Par(i)) << "\n";
  }
  // Tags are written here in the form WrittenRenumbered looks for, so a field gets the same number
  // as its tag in the text. Fields of other classes are left out.
  for (int32_t i = 0; i < doc.FieldCount(); ++i) {
    const TField& field = doc.Field(i);
    if (field.Class == FieldClass::Bookmark) {
      out << "bookmark {<#" << field.TagRef() << "} ";
      // Characters from 128 up become '?', so instructions that differ only in such characters
      // dump alike.
      for (char16_t c : field.Instruction) out << (c < 128 ? char(c) : '?');
      out << "\n";
    }
    if (field.Class == FieldClass::Field) {
      out << "field {<#" << field.TagRef() << "} type " << int32_t(field.Type) << " ";
      for (char16_t c : field.Instruction) out << (c < 128 ? char(c) : '?');
      out << "\n";
    }
    if (field.Class == FieldClass::NoteText && field.NoteRef)
      out << "note {<#" << field.TagRef() << "} type " << int32_t(field.NoteType) << " of {<#" << field.NoteRef->TagRef()
          << "} automatic " << ((field.NoteRef->Flags & FieldFlags::AutoNumbered) != 0) << "\n";
  }
  if (doc.StoryCount(Story::HeadersFooters) > 0) {
    out << "== headers\n";
    for (int32_t i = doc.StoryFirstPar(Story::HeadersFooters); i <= doc.StoryLastPar(Story::HeadersFooters); ++i)
      if (!emptyArea[size_t(i)]) out << builder.Describe(doc.Par(i)) << "\n";
    for (int32_t i = 0; i < doc.SectionCount(); ++i)
      for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot)
        if (const TField* field = doc.Section(i).HeaderFooter[size_t(slot)]; field && !(field->Range.Start.Par >= 0 && field->Range.Start.Par < doc.ParCount() && emptyArea[size_t(field->Range.Start.Par)]))
          out << "section " << i << " slot " << slot << " {<#" << field->TagRef() << "}\n";
  }
  out << "== styles\n";
  // Base and next styles are printed as indexes into this same list, so the order of the styles is
  // part of what gets compared.
  for (int32_t i = 0; i < doc.Styles().Count(); ++i) {
    const TStyle& style = doc.Styles().Style(i);
    // A style keeps only what differs from its base: its values over its bases are compared.
    TCharFormat chars;
    TParFormat pars;
    style.GetEffectiveFormat(&chars, &pars, EffectiveFlag::DifferencesOnly | EffectiveFlag::KeepLanguage);
    out << i << " " << style.Name << " builtin " << style.BuiltInId << " base " << style.BaseIndex << " next "
        << style.NextIndex << " bold " << chars[CharValue::Bold] << " italic " << chars[CharValue::Italic] << " size "
        << chars[CharValue::Size] << " font " << chars[CharValue::Font] << " indent " << pars[ParValue::FirstIndent] << "/"
        << pars[ParValue::LeftIndent] << " align " << pars[ParValue::Alignment] << " after " << pars[ParValue::SpaceAfter]
        << "\n";
  }
  out << "== rows\n";
  for (int32_t i = 0; i < doc.TableRowCount(); ++i) {
    const TTableRow* row = &doc.TableRow(i);
    const TRowFormat& f = row->Format;
    out << "row cells " << f.CellCount << " left " << f.LeftEdge << " height " << f.Height << " margins " << f.MarginLeft
        << "/" << f.MarginRight << "\n";
    // The row line prints the stored cell count, while the cells are walked by ValidCellCount.
    for (int32_t c = 0; c < f.ValidCellCount(); ++c) {
      const TCellRecord& cell = f.Cells[size_t(c)];
      // Hex mode sticks to the stream, so it is switched back right after the shading; otherwise
      // all later numbers would come out in hex.
      out << "  cell right " << cell.RightEdge << " merged " << int32_t(cell.VMerged) << "/" << int32_t(cell.VMergeFirst)
          << " shading " << std::hex << cell.Shading << std::dec << " top " << cell.Borders[BorderSide::Top].Width << "/"
          << cell.Borders[BorderSide::Top].Kind << "\n";
    }
  }
  out << "== sections\n";
  for (int32_t i = 0; i < doc.SectionCount(); ++i) {
    const TSection& section = doc.Section(i);
    const TPageParams& page = section.PageParams;
    out << "page " << page.PageWidth << "x" << page.PageHeight << " orientation " << page.Orientation << " margins "
        << page.LeftMargin << "/" << page.TopMargin << "/" << page.RightMargin << "/" << page.BottomMargin << " columns "
        << section.Format.ColumnCount << " spacing " << section.Format.Spacing << " line " << section.Format.LineBetween
        << " break " << int32_t(section.Format.SectionBreakKind) << " numbers " << int32_t(section.PageNumberFormat) << " from "
        << section.PageNumberStart << "\n";
  }
  // Renumbering runs once over the whole dump. Done section by section, it would start again at 1
  // each time and break the link between a tag in the text and its line under fields or headers.
  return WrittenRenumbered(out.str());
}


// A DOC file as the writer left it: its streams, FIB fields, table blocks, property runs and text.
struct TWrittenDoc {
  // Block returns views into Table, so they are good only while this object lives and Open is not
  // called again.
  std::string Word, Table, Data;

  // Fails when the container cannot be opened, when WordDocument or 1Table is missing, or when the
  // main stream is shorter than three 512-byte pages. The Data stream is optional.
  bool Open(const std::string& file) {
    TMemoryFile memory(reinterpret_cast<const uint8_t*>(file.data()), int64_t(file.size()));
    TCompoundFileReader reader(memory);
    if (!reader.Open()) return false;
    const auto word = reader.ReadStream(u"WordDocument");
    const auto table = reader.ReadStream(u"1Table");
    if (!word || !table) return false;
    Word = *word;
    Table = *table;
    if (const auto data = reader.ReadStream(u"Data")) Data = *data;
    return Word.size() >= 1536;
  }
  // A read past the end gives 0 instead of failing, so a zero may mean either a stored zero or a
  // missing value.
  static uint32_t U32(std::string_view s, size_t at) {
    return at + 4 <= s.size() ? CfbDWord(reinterpret_cast<const uint8_t*>(s.data()) + at) : 0;
  }
  static uint16_t U16(std::string_view s, size_t at) {
    return at + 2 <= s.size() ? CfbWord(reinterpret_cast<const uint8_t*>(s.data()) + at) : 0;
  }
  uint32_t Fib(int32_t at) const { return U32(Word, size_t(at)); }
  uint16_t Fib16(int32_t at) const { return U16(Word, size_t(at)); }
  // The table-stream block of a FIB pair.
  std::string_view Block(int32_t fibOffset) const {
    // A pair is a 4-byte offset followed by a 4-byte length: for 0xFA the length is at 0xFE. A
    // zero length or a block that runs past the table stream gives an empty view.
    const uint32_t fc = Fib(fibOffset), lcb = Fib(fibOffset + 4);
    if (lcb == 0 || size_t(fc) + lcb > Table.size()) return {};
    return std::string_view(Table).substr(fc, lcb);
  }
  // The 4-byte numbers of a PLC's positions (n + 1 of them when its entries are entrySize long).
  std::vector<uint32_t> PlcCps(int32_t fibOffset, size_t entrySize) const {
    const std::string_view plc = Block(fibOffset);
    std::vector<uint32_t> cps;
    if (plc.size() < 4) return cps;
    // A PLC has n + 1 positions of 4 bytes, then n entries. With 28 bytes and entries of 8, n is
    // (28 - 4) / 12 = 2, so three positions are returned.
    const size_t n = (plc.size() - 4) / (4 + entrySize);
    for (size_t i = 0; i <= n; ++i) cps.push_back(U32(plc, 4 * i));
    return cps;
  }
  bool Unicode() const {
    // Expects a piece table with a single piece at the start of the block: 1 type byte, 4 length
    // bytes, two 4-byte positions and 2 flag bytes put the piece's file offset at byte 15. Bit
    // 0x40000000 in it marks 8-bit text.
    const std::string_view clx = Block(0x1A2);
    return clx.size() >= 21 && (U32(clx, 15) & 0x40000000u) == 0;
  }
  // Every character from fcMin to fcMac.
  std::u16string Text() const {
    std::u16string text;
    const uint32_t from = Fib(0x18), to = Fib(0x1C);
    // The step matches the width of a character: two bytes for 16-bit text, one otherwise.
    for (uint32_t fc = from; fc < to && fc < Word.size(); fc += Unicode() ? 2 : 1)
      text += Unicode() ? char16_t(U16(Word, fc)) : char16_t(uint8_t(Word[fc]));
    return text;
  }
  struct TRun {
    // Byte offsets in the WordDocument stream, not character positions; End is the first byte
    // after the run.
    uint32_t Start = 0, End = 0;
    int32_t Page = 0, Offset = 0;  // where its list lies
    std::string List;              // paragraphs: with the style number
  };
  std::vector<TRun> Runs(bool paragraph) const {
    std::vector<TRun> runs;
    const std::string_view bin = Block(paragraph ? 0x102 : 0xFA);
    if (bin.size() < 12) return runs;
    // The table has n + 1 offsets, then n page numbers, 4 bytes each. With 20 bytes n is 2, and
    // the page numbers start at byte 12.
    const size_t n = (bin.size() - 4) / 8;
    for (size_t p = 0; p < n; ++p) {
      const uint32_t pn = U32(bin, 4 * (n + 1) + 4 * p);
      const std::string_view page = std::string_view(Word).substr(size_t(pn) * 512, 512);
      // The last byte of a page counts its runs; the page opens with one more 4-byte offset than
      // that, so each run ends where the next begins.
      const int32_t crun = uint8_t(page[511]);
      for (int32_t k = 0; k < crun; ++k) {
        TRun run;
        run.Start = U32(page, size_t(4 * k));
        run.End = U32(page, size_t(4 * k + 4));
        run.Page = int32_t(pn);
        // One entry per run follows the offsets, 13 bytes for paragraphs and 1 for characters, and
        // its first byte is the list's place in 2-byte units. With three paragraph runs, the entry
        // of run 1 is at 16 + 13 = 29, and a value of 240 there means offset 480.
        run.Offset = 2 * uint8_t(page[size_t((crun + 1) * 4 + k * (paragraph ? 13 : 1))]);
        if (run.Offset != 0) {
          if (paragraph) {
            // The length counts 2-byte words and sits in the second byte: 5 means 10 bytes, the
            // 2-byte style number and 8 bytes of sprms. Skip those first two bytes before giving
            // the list to FindSprm.
            const int32_t words = uint8_t(page[size_t(run.Offset + 1)]);
            run.List = std::string(page.substr(size_t(run.Offset + 2), size_t(2 * words)));
          } else {
            // For characters the length is a single byte that counts bytes, and the sprms follow
            // with no style number.
            run.List = std::string(page.substr(size_t(run.Offset + 1), uint8_t(page[size_t(run.Offset)])));
          }
        } else if (paragraph) {
          // Offset 0 means nothing is stored for the run; two zero bytes stand for style number 0
          // with no sprms, keeping the same layout as a stored list.
          run.List = std::string(2, '\0');
        }
        runs.push_back(run);
      }
    }
    return runs;
  }
  // The run that holds the character at fc.
  TRun RunAt(uint32_t fc, bool paragraph) const {
    // All pages are decoded again on each call, so use Runs directly when looking up many
    // positions.
    for (const TRun& run : Runs(paragraph))
      if (run.Start <= fc && fc < run.End) return run;
    // With no matching run the result has Start and End both 0 and an empty list.
    return {};
  }
  // Works because the text is one unbroken piece: with text starting at 2048, character 10 is at
  // 2068 in 16-bit text and at 2058 in 8-bit text.
  uint32_t FcOfCp(int32_t cp) const { return Fib(0x18) + uint32_t(cp) * (Unicode() ? 2 : 1); }
};

// The operand of the first sprm with that code in a list of sprms; nothing when there is none.
inline std::optional<std::string> FindSprm(std::string_view list, uint16_t code) {
  size_t at = 0;
  while (at + 2 <= list.size()) {
    const uint16_t c = TWrittenDoc::U16(list, at);
    size_t size = 0;
    // The top three bits of a code give the size of its operand: 0x2403 gives 1, so one byte;
    // 0x4A43 gives 2, so two bytes.
    switch (c >> 13) {
      case 0:
      case 1: size = 1; break;
      case 2:
      case 4:
      case 5: size = 2; break;
      case 3: size = 4; break;
      case 7: size = 3; break;
      default:
        if (at + 3 > list.size()) return std::nullopt;
        // Here the operand carries its own length, and the size covers those length bytes too, so
        // they are part of what is returned. A one-byte length of 5 makes 6 bytes. The two codes
        // named have a two-byte length that is one more than the bytes after it: 20 makes 21 in
        // all, 2 + 19.
        size = c == 0xD608 || c == 0xD606 ? size_t(TWrittenDoc::U16(list, at + 2)) + 1 : size_t(uint8_t(list[at + 2])) + 1;
        break;
    }
    // Checked before the code is compared, so an operand cut off by the end of the list is never
    // returned.
    if (at + 2 + size > list.size()) return std::nullopt;
    if (c == code) return std::string(list.substr(at + 2, size));
    at += 2 + size;
  }
  return std::nullopt;
}

// The whole main story saved as DOC into memory by the save routine; empty when it failed.
inline std::string SaveDocToMemory(TDoc& doc) {
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Format = int32_t(TDocFormat::Doc);
  const int32_t last = doc.StoryLastPar(Story::Main);
  // The range runs from the start of paragraph 0 to the end of the last main paragraph.
  MakeDocRange(0, 0, last, doc.Par(last).Length(), options.Range);
  // Any result other than 0 counts as failure.
  if (doc.Write(options) != 0) return {};
  // The bytes are copied out because the options, which hold the output, go away on return.
  return std::string(reinterpret_cast<const char*>(options.Output.Data()), size_t(options.Output.Count()));
}

}  // namespace tessarin::test
