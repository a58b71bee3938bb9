// DocWriterTestSupport.h — what the DOC writer tests share: a dump of a document's paragraphs,
// formats, fields, notes, headers, styles, rows and sections in which tag objects are numbered
// in the order met (so two loads of one file dump alike), and saving a document as DOC into
// memory through the save routine.
#pragma once
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "document/formats/doc/DocTestSupport.h"
#include "document/formats/doc/DocWriter.h"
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
  static const std::regex reference(R"(\{(<#|>#|pic |row |sect |obj )(-?\d+)\})");
  std::map<std::string, int32_t> numbers;
  std::string out;
  auto begin = std::sregex_iterator(text.begin(), text.end(), reference);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& match = *it;
    out += text.substr(last, size_t(match.position()) - last);
    const auto [found, added] = numbers.try_emplace(match[2].str(), int32_t(numbers.size()) + 1);
    out += "{" + match[1].str() + std::to_string(found->second) + "}";
    last = size_t(match.position() + match.length());
  }
  return out + text.substr(last);
}

// Saving puts every paragraph's tags in canonical order and leaves out header and footer areas
// that hold one empty paragraph; the dump sees a document as a save leaves it.
inline std::string WrittenDump(TDoc& doc) {
  for (int32_t i = 0; i < doc.ParCount(); ++i) NormalizeParContent(doc.Par(i));
  doc.FieldIndex().Refresh();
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
    if (f[ParValue::TabTable] >= 0 && TabManagerExists()) {
      const TTabTable& tabs = TabManager().Table(f[ParValue::TabTable]);
      out << " tabs";
      for (int32_t k = 0; k < tabs.Count(); ++k)
        out << " " << TabPosition(tabs.Tab(k)) << ":" << TabKind(tabs.Tab(k)) << ":" << UnpackTabStop(tabs.Tab(k)).Leader;
    }
    if (list) {
      const TListLevel& level = list->Level(f[ParValue::ListLevel]);
      int32_t number = 0;
      while (number < doc.ListCount() && &doc.List(number) != list) ++number;
      out << " list " << number << " level " << f[ParValue::ListLevel] << " kind " << level.NumberKind << " start "
          << level.StartNumber << " text";
      for (char16_t c : level.LevelText) out << " " << int32_t(c);
    }
    out << "] " << builder.Describe(par) << "\n";
  }
  for (const auto& [story, title] : {std::pair{Story::Footnotes, "footnotes"}, std::pair{Story::Endnotes, "endnotes"}}) {
    if (doc.StoryCount(story) == 0) continue;
    out << "== " << title << "\n";
    for (int32_t i = doc.StoryFirstPar(story); i <= doc.StoryLastPar(story); ++i) out << builder.Describe(doc.Par(i)) << "\n";
  }
  for (int32_t i = 0; i < doc.FieldCount(); ++i) {
    const TField& field = doc.Field(i);
    if (field.Class == FieldClass::Bookmark) {
      out << "bookmark {<#" << field.TagRef() << "} ";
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
    for (int32_t c = 0; c < f.ValidCellCount(); ++c) {
      const TCellRecord& cell = f.Cells[size_t(c)];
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
  return WrittenRenumbered(out.str());
}

// The whole main story saved as DOC into memory by the save routine; empty when it failed.
inline std::string SaveDocToMemory(TDoc& doc) {
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Format = int32_t(TDocFormat::Doc);
  const int32_t last = doc.StoryLastPar(Story::Main);
  MakeDocRange(0, 0, last, doc.Par(last).Length(), options.Range);
  if (doc.Write(options) != 0) return {};
  return std::string(reinterpret_cast<const char*>(options.Output.Data()), size_t(options.Output.Count()));
}

}  // namespace tessarin::test
