/*
 * Builds a table of contents from the headings that follow the insertion point, or replaces the
 * one found there, and brings built-in styles the document lacks into its style sheet. A build has
 * a fixed order: the old table is read and deleted, styles are imported, headings are collected as
 * paragraph numbers, title and entries are inserted above them, and then the field and the
 * bookmark go around the result. Those paragraph numbers pass from step to step, so an insertion
 * or deletion moved elsewhere leaves later steps pointing at the wrong paragraphs. Style changes
 * are gathered in a copy of the sheet and applied as a sub-operation.
 */
#include "document/editing/TableOfContents.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/editing/Bookmarks.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Fields.h"
#include "document/editing/Styles.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/IDocLoadHost.h"
#include "document/io/TDocLoader.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "document/model/TStyleSubOperations.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"

namespace tessarin {

const char* const TocBookmarkName = "_Table_Of_Contents";

namespace {

// Counted in characters of the heading paragraph; the list label that EntryText puts in front is
// not part of the count.
constexpr int32_t MaxTocEntryLength = 256;
// As a tab leader this value, like a negative one, makes SetEntryTabs take over the leader the
// paragraph already has.
constexpr int32_t KeepEntryLeader = 255;

// Entries are copied and linked without Smart Cut & Paste adding or taking spaces.
class TTocSmartCutOff {
public:
  // The whole flags word is saved and put back, so a change made to any other edit flag while the
  // object lives is lost when it goes.
  TTocSmartCutOff() : FSaved(Options().Edit.Flags) { Options().Edit.Flags &= ~SmartCutPasteOption; }
  TTocSmartCutOff(const TTocSmartCutOff&) = delete;
  TTocSmartCutOff& operator=(const TTocSmartCutOff&) = delete;
  ~TTocSmartCutOff() { Options().Edit.Flags = FSaved; }

private:
  uint32_t FSaved;
};

// The low byte goes first, whatever the byte order of the machine: u'\r' becomes 0D 00. This is
// the form handed to InsertText together with InsertFlag::Utf16.
TMemory TocUtf16(const std::u16string& text) {
  TMemory memory;
  for (char16_t c : text) {
    memory.AppendByte(uint8_t(c & 0xFF));
    memory.AppendByte(uint8_t(c >> 8));
  }
  return memory;
}

int32_t StyleIdOfPar(TDoc& doc, int32_t par) {
  const int32_t style = doc.Par(par).Format()[ParValue::Style];
  // An index outside the sheet gives -1, which lies below the heading and TOC ranges callers test
  // for, so such a paragraph counts as neither.
  if (style < 0 || style >= doc.Styles().Count()) return -1;
  return doc.Styles().Style(style).BuiltInId;
}

// Imports the missing styles of the ids from the source into a copy of the sheet; answers
// whether anything was added. A list of another document does not come along.
bool ImportMissing(TStyleList& sheet, const TStyleList& source, const std::vector<int32_t>& ids, bool replace) {
  TImportStylesInfo import(source);
  for (const int32_t id : ids) {
    const int32_t at = source.IndexOfBuiltIn(id);
    // Ids the source does not define are skipped. With replace set, a style the sheet already has
    // is selected too and is overwritten.
    if (at >= 0 && (replace || sheet.IndexOfBuiltIn(id) < 0)) import.Selected.push_back(at);
  }
  if (import.Selected.empty()) return false;
  import.ReplaceExisting = replace;
  import.ReplaceSelectedOnly = true;
  if (!sheet.ImportStyles(import, nullptr)) return false;
  if (source.Doc() != sheet.Doc()) {
    for (const std::vector<int32_t>* touched : {&import.Added, &import.Replaced})
      for (const int32_t i : *touched)
        if (sheet.Style(i).ParFormat[ParValue::AutoList] != UndefValue) sheet.Style(i).ParFormat[ParValue::AutoList] = 0;
  }
  return !import.Added.empty() || !import.Replaced.empty();
}

void ApplySheet(TDoc& doc, std::unique_ptr<TStyleList> sheet) {
  auto info = std::make_unique<TFormatStyleListInfo>();
  info->NewStyleList = std::move(sheet);
  info->KeepDirectFormatting = true;
  auto change = std::make_unique<TFormatStyleListOperation>(doc, std::move(info));
  // The operation is executed here and then handed over to the document, which owns it as part of
  // the running operation. Callers get this far only with a changed sheet, so an unchanged one
  // adds no sub-operation.
  change->Execute();
  doc.AddSubOperation(std::move(change));
}

std::unique_ptr<TStyleList> WorkSheet(TDoc& doc) {
  // Callers edit this copy and either pass it to ApplySheet or drop it; the document's own sheet
  // is not touched in between.
  auto sheet = std::make_unique<TStyleList>(&doc);
  sheet->Assign(doc.Styles());
  return sheet;
}

bool AnyMissing(const TStyleList& sheet, const std::vector<int32_t>& ids) {
  return std::any_of(ids.begin(), ids.end(), [&](int32_t id) { return sheet.IndexOfBuiltIn(id) < 0; });
}

// Adds the ids the sheet lacks from the template of the document's format, which a template
// document does not have; answers whether anything was added.
bool ImportFromFormatTemplate(TDoc& doc, TStyleList& sheet, const std::vector<int32_t>& ids) {
  if (!AnyMissing(sheet, ids) || doc.IsTemplateDocument()) return false;
  IDocLoadHost* host = DocLoadServices().Host;
  if (!host) return false;
  const TTemplateDoc found = host->GetFormatTemplateDoc(int32_t(doc.Format()));
  // The template found may be the document itself, which has nothing to add. Passing false for
  // replace keeps the styles the sheet already has.
  return found.Doc && found.Doc != &doc && ImportMissing(sheet, found.Doc->Styles(), ids, false);
}

// Missing ids come from the template of the document's format, then from the default sheet.
void EnsureStyles(TDoc& doc, const std::vector<int32_t>& ids) {
  auto sheet = WorkSheet(doc);
  bool changed = ImportFromFormatTemplate(doc, *sheet, ids);
  if (AnyMissing(*sheet, ids) && StyleManagerExists())
    changed |= ImportMissing(*sheet, StyleManager().DefaultStyles(), ids, false);
  if (!changed) return;
  // The imported styles are identified before the sheet is applied, since later lookups go by
  // built-in id.
  if (StyleManagerExists()) StyleManager().IdentifyBuiltInStyles(*sheet);
  ApplySheet(doc, std::move(sheet));
}

// A TOC level no source gave steps in from the level above it, which it otherwise resembles;
// without that level it steps in from the document's first style.
bool CreateMissingTocStyles(TStyleList& sheet, const std::vector<int32_t>& ids) {
  // Uses StyleManager without asking whether it exists; the caller has to check that first.
  const TStyleList& defaults = StyleManager().DefaultStyles();
  bool added = false;
  for (const int32_t id : ids) {
    // The ids have to come in ascending order: level 3 copies from level 2, which may itself have
    // been made one pass earlier.
    if (sheet.IndexOfBuiltIn(id) >= 0) continue;
    const int32_t definition = defaults.IndexOfBuiltIn(id);
    if (definition < 0) continue;
    const TStyle& builtIn = defaults.Style(definition);
    auto style = sheet.NewStyle();
    style->Name = builtIn.Name;
    style->DisplayName = builtIn.DisplayName;
    if (id == BuiltInStyleId::TocTitle) {
      style->CharFormat = builtIn.CharFormat;
      style->ParFormat = builtIn.ParFormat;
    } else {
      const int32_t level = id - BuiltInStyleId::Toc1 + 1;
      const int32_t above = level >= 2 ? sheet.IndexOfBuiltIn(id - 1) : -1;
      TParFormat effective;
      if (above >= 0) {
        const TStyle& previous = sheet.Style(above);
        // A previous style that names itself as its base is not taken as a base, as the new style
        // would otherwise hang on the level above instead of standing beside it.
        if (previous.BaseIndex != above) style->BaseIndex = previous.BaseIndex;
        style->NextIndex = previous.NextIndex;
        style->CharFormat = previous.CharFormat;
        style->ParFormat = previous.ParFormat;
        previous.GetEffectiveFormat(nullptr, &effective, 0);
        // The indent is taken from the effective format because the level above may inherit it. If
        // that level ends up at 240, this one is set to 480, even when its own ParFormat has no
        // indent.
        style->ParFormat[ParValue::LeftIndent] = effective[ParValue::LeftIndent] + 240;
      } else {
        int32_t first = 0;
        if (sheet.Count() > 0) {
          sheet.Style(0).GetEffectiveFormat(nullptr, &effective, 0);
          first = effective[ParValue::LeftIndent];
        }
        // With a first style indented by 100, level 1 gets 0 * 240 + 100 = 100 and level 3 gets 2
        // * 240 + 100 = 580.
        style->ParFormat[ParValue::LeftIndent] = (level - 1) * 240 + first;
      }
    }
    sheet.Add(std::move(style));
    // The next pass looks for this style under id - 1, so it must be identified before the loop
    // goes on. The reference to the previous style is no longer used once the sheet has grown.
    StyleManager().IdentifyBuiltInStyles(sheet);
    added = true;
  }
  return added;
}

// The TOC styles the table needs: the style source's whole sheet, the template chosen for the
// table, the template of the document's format, then what is still missing is derived.
void EnsureTocStyles(TDoc& doc, int32_t levels, const TTocRequest& request) {
  std::vector<int32_t> ids{BuiltInStyleId::TocTitle};
  for (int32_t n = 0; n < levels; ++n) ids.push_back(BuiltInStyleId::Toc1 + n);
  auto sheet = WorkSheet(doc);
  bool changed = false;
  // A regeneration does not replace existing styles: FoldEntryFormatsIntoStyles has just written
  // the user's changes into them, and an import over them would undo that.
  const bool replace = !request.Regenerate;
  if (request.StyleSource && request.StyleSource != &doc) {
    const TStyleList& source = request.StyleSource->Styles();
    std::vector<int32_t> all;
    for (int32_t i = 0; i < source.Count(); ++i)
      if (source.Style(i).BuiltInId >= 0) all.push_back(source.Style(i).BuiltInId);
    changed |= ImportMissing(*sheet, source, all, replace);
  }
  IDocLoadHost* host = DocLoadServices().Host;
  if (host && !request.Regenerate && !request.Options.Template.empty()) {
    const TTemplateDoc chosen = host->OpenTemplateDoc(request.Options.Template);
    // The chosen template replaces TOC styles the sheet already has, including those that came
    // from the style source just before.
    if (chosen.Doc && chosen.Doc != &doc) changed |= ImportMissing(*sheet, chosen.Doc->Styles(), ids, true);
  }
  changed |= ImportFromFormatTemplate(doc, *sheet, ids);
  if (StyleManagerExists()) {
    // Identifying comes before deriving, so that CreateMissingTocStyles finds the imported styles
    // and does not make them a second time.
    if (changed) StyleManager().IdentifyBuiltInStyles(*sheet);
    changed |= CreateMissingTocStyles(*sheet, ids);
  }
  if (changed) ApplySheet(doc, std::move(sheet));
}

int32_t StyleIndex(TDoc& doc, int32_t id) { return doc.Styles().IndexOfBuiltIn(id); }

TDocRange ContentsParRange(TDoc& doc, int32_t first, int32_t last) {
  TDocRange range;
  // Length counts the paragraph mark, so the range includes the mark of the last paragraph.
  MakeDocRange(first, 0, last, doc.Par(last).Length(), range);
  return range;
}

// The text an entry shows: the list number and the heading's text, without its mark, cut to
// the entry length; breaks and tabs become spaces (dropped at the start), note numbers,
// pictures and objects go.
std::u16string EntryText(TDoc& doc, int32_t heading) {
  TPar& par = doc.Par(heading);
  std::u16string text;
  if (par.IsNumberedListItem()) text = par.GetListLabelText();
  // Length() - 1 leaves out the paragraph mark. A heading of 300 characters gives 256, and an
  // empty one gives none, so that just the label remains.
  const int32_t length = std::min(par.Length() - 1, MaxTocEntryLength);
  const uint8_t* plain = par.Plain().Data();
  for (int32_t o = 0; o < length; ++o) {
    const uint8_t code = plain[o];
    if (code >= PlainCode::ColumnBreak && code <= PlainCode::Tab) {
      // Breaks become tabs first, so that the loop below treats them the same way as tabs,
      // including those in the list label.
      text += u'\t';
    } else if (code == PlainCode::NoteMark || code == PlainCode::Picture || code == PlainCode::Object ||
               (code >= PlainCode::ParEnd && code <= PlainCode::RowEnd)) {
      continue;
    } else {
      text += GetWideCharAt(doc, heading, o);
    }
  }
  std::u16string entry;
  // A tab counts as leading while the entry is still empty: "\tA\tB" becomes "A B". Two tabs in
  // the middle give two spaces, as runs are not merged.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\t') {
      entry += text[i];
    } else if (!entry.empty()) {
      entry += u' ';
    }
  }
  return entry;
}

// How the entries are drawn, kept apart from the options that go into the field's instruction: on
// a regeneration page numbers and alignment are read from the old table's paragraphs.
struct TTocLayout {
  bool PageNumbers = true;
  bool RightAligned = true;
  int32_t Leader = 1;
  int32_t Levels = 3;
};

// What one entry shows and where it links, read from its heading before anything is written.
struct TTocEntry {
  std::u16string Text;
  // Holds the built-in style id of the heading, which serves as its level; WriteEntries turns it
  // into the style id Toc1 + Level - 1.
  int32_t Level = 1;
  std::string Bookmark;
};

// The range a new bookmark of the heading covers: its text without leading breaks.
TDocRange HeadingTextRange(TDoc& doc, int32_t heading) {
  const TPar& par = doc.Par(heading);
  const uint8_t* plain = par.Plain().Data();
  int32_t first = 0;
  // The mark is left out. For a heading with no text, or with nothing but breaks, first ends up
  // equal to last and the range is empty.
  const int32_t last = std::max(par.Length() - 1, 0);
  while (first < last && plain[first] >= PlainCode::ParEnd && plain[first] <= PlainCode::PageBreak) ++first;
  TDocRange range;
  MakeDocRange(heading, first, heading, last, range);
  return range;
}

// The bookmark each entry links to: one that starts in the heading, else a new one over its
// text. Every name is found before any bookmark goes in: a new mark leaves the field index
// stale, and asking it about names between two insertions would read the whole document again
// for each heading.
void LinkHeadings(TDoc& doc, const std::vector<int32_t>& headings, std::vector<TTocEntry>& entries) {
  std::vector<std::string> existing(headings.size());
  std::vector<bool> found(headings.size(), false);
  for (TField* field : doc.FieldIndex().FieldList()) {
    if (field->Class != FieldClass::Bookmark) continue;
    // The binary search needs headings in ascending order, which the caller ensures by collecting
    // them from top to bottom.
    const auto at = std::lower_bound(headings.begin(), headings.end(), field->Range.Start.Par);
    if (at == headings.end() || *at != field->Range.Start.Par) continue;
    const size_t i = size_t(at - headings.begin());
    // When several bookmarks start in the same heading, the first one in the field list is used.
    if (found[i]) continue;
    found[i] = true;
    for (char16_t c : field->Instruction) existing[i] += char(c <= 255 ? c : '?');
  }
  std::vector<std::string> made;
  std::vector<std::pair<TDocRange, std::string>> added;
  for (size_t i = 0; i < headings.size(); ++i) {
    if (found[i]) {
      entries[i].Bookmark = existing[i];
      continue;
    }
    const TDocRange range = HeadingTextRange(doc, headings[i]);
    MakeDocPos(headings[i], range.Start.Offset, doc.Caret());
    doc.Selection().Clear();
    std::string name = SuggestBookmarkName(doc, range);
    // Names chosen in this loop are not in the document yet, so they are passed along as used. If
    // two headings both suggest "Intro" and it is free, the second one becomes "Intro_1".
    if (IsBookmarkNameUsed(doc, name, &made)) {
      const std::string base = name;
      for (int32_t n = 1; IsBookmarkNameUsed(doc, name, &made); ++n) name = base + "_" + std::to_string(n);
    }
    made.push_back(name);
    entries[i].Bookmark = name;
    added.emplace_back(range, name);
  }
  for (const auto& [range, name] : added) {
    auto bookmark = std::make_unique<TField>();
    bookmark->Class = FieldClass::Bookmark;
    // The cast to uint8_t keeps a byte above 127 from being sign-extended where char is signed: E9
    // has to become 00E9, not FFE9.
    for (char c : name) bookmark->Instruction += char16_t(uint8_t(c));
    InsertFieldMarks(doc, std::move(bookmark), range, 0, LastMarkRank);
  }
  doc.Selection().Clear();
}

// Writes the entries into the empty paragraph e and the paragraphs it opens, leaving a new
// empty paragraph behind the last: all their text in one insertion, then each entry's fields
// and style, none of which reads the field index.
void WriteEntries(TDoc& doc, const std::vector<TTocEntry>& entries, int32_t e, const TTocLayout& layout) {
  std::u16string text;
  for (const TTocEntry& entry : entries) {
    text += entry.Text;
    // The question mark holds the place of the page number; the PAGEREF field is put around it
    // below.
    if (layout.PageNumbers) text += layout.RightAligned ? u"\t?" : u" ?";
    text += u'\r';
  }
  {
    TTocSmartCutOff smartCut;
    TPushedState noLanguage(doc.State(), InputLanguageState::NoInputLanguage);
    InsertText(doc, TocUtf16(text), TDocPos{e, 0, 0, 0}, InsertFlag::Utf16);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const TTocEntry& entry = entries[i];
    // Each entry was written with one '\r' at its end, so entry i stands in paragraph e + i. The
    // field marks and links added in this loop open no paragraphs.
    const int32_t par = e + int32_t(i);
    const int32_t entryEnd = doc.Par(par).Length() - 1;
    if (layout.PageNumbers) {
      auto pageRef = std::make_unique<TField>();
      pageRef->Class = FieldClass::Field;
      pageRef->Type = FieldTypeCode::PageRef;
      std::u16string code = u"PAGEREF ";
      for (char c : entry.Bookmark) code += char16_t(uint8_t(c));
      pageRef->Instruction = code;
      // The field covers the last character before the mark. "Intro\t?" with its mark has length
      // 8, so entryEnd is 7 and the range runs from 6 to 7, just the question mark.
      InsertFieldMarks(doc, std::move(pageRef), TDocRange{{par, entryEnd - 1, 0, 0}, {par, entryEnd, 0, 0}},
                       LastMarkRank, 0);
    }
    doc.Selection().Clear();
    // The link is made over the selection, which therefore has to span the entry's text, page
    // number included, without the mark.
    doc.Selection().GetRange(0) = TDocRange{{par, 0, 0, 0}, {par, entryEnd, 0, 0}};
    doc.Caret() = TDocPos{par, entryEnd, 0, 0};
    {
      TTocSmartCutOff smartCut;
      InsertHyperlink(doc, BuildHyperlinkInstruction({}, entry.Bookmark, {}), {});
    }
    doc.Selection().Clear();
    const int32_t style = StyleIndex(doc, BuiltInStyleId::Toc1 + entry.Level - 1);
    // Without a style for the level the paragraph keeps the format it was inserted with.
    if (style >= 0) {
      TParFormat change = UndefParFormat();
      change[ParValue::Style] = style;
      SetParFormat(doc, par, change);
    }
  }
}

// The user's changes to the formatting of a regenerated table's paragraphs become the TOC
// styles' own, so that the new entries keep them.
void FoldEntryFormatsIntoStyles(TDoc& doc, const TDocRange& table) {
  // Caret and selection are moved to each paragraph in turn to read its format, so both are saved
  // here and put back at the end.
  const TDocPos caret = doc.Caret();
  TFragmentPtr saved = NewCompoundFragment();
  saved->Assign(doc.Selection());
  std::vector<int32_t> done;
  for (int32_t p = table.Start.Par; p <= table.Finish.Par && p < doc.ParCount(); ++p) {
    const int32_t id = StyleIdOfPar(doc, p);
    const bool title = id == BuiltInStyleId::TocTitle;
    if (!title && (id < BuiltInStyleId::Toc1 || id > BuiltInStyleId::Toc1 + 8)) continue;
    // The first paragraph of a style decides. If two level 2 entries were formatted differently,
    // the second has no effect.
    if (std::find(done.begin(), done.end(), id) != done.end()) continue;
    done.push_back(id);
    doc.Selection().Clear();
    doc.Caret() = TDocPos{p, 0, 0, 0};
    // An entry is read from its first character, the title or an empty entry from the caret alone.
    if (!title && doc.Par(p).Length() > 1) doc.Selection().GetRange(0) = TDocRange{{p, 0, 0, 0}, {p, 1, 0, 0}};
    // The current format still belongs to the earlier caret position until it is refreshed, so
    // this comes before the style update.
    UpdateCurrentFormat(doc);
    UpdateStyleFromSelection(doc, StyleIndex(doc, id));
  }
  doc.Selection().Assign(*saved);
  doc.Caret() = caret;
  UpdateCurrentFormat(doc);
}

// Page numbers and alignment as the old table shows them.
void ReadLayoutFromTable(TDoc& doc, const TDocRange& table, TTocLayout& layout) {
  // Both start as false and are set when the old table shows them; the leader keeps the value from
  // the instruction unless a right tab is found.
  layout.PageNumbers = false;
  layout.RightAligned = false;
  for (int32_t p = table.Start.Par; p <= table.Finish.Par && p < doc.ParCount(); ++p) {
    const int32_t id = StyleIdOfPar(doc, p);
    if (id < BuiltInStyleId::Toc1 || id > BuiltInStyleId::Toc1 + 8) continue;
    const int32_t tabs = doc.Par(p).Format()[ParValue::TabTable];
    const TPar& par = doc.Par(p);
    const bool hasTab = std::find(par.Plain().Data(), par.Plain().Data() + par.Length(), PlainCode::Tab) !=
                        par.Plain().Data() + par.Length();
    // A right tab stop does not count as alignment by itself; the entry must also contain a tab
    // character.
    if (tabs >= 0 && tabs != UndefValue && hasTab) {
      const TTabTable& table = TabManager().Table(tabs);
      for (int32_t t = 0; t < table.Count(); ++t) {
        const TTabStopInfo stop = UnpackTabStop(table.Tab(t));
        if (stop.Kind != int32_t(TTabKind::Right)) continue;
        layout.RightAligned = true;
        layout.Leader = stop.Leader;
        break;
      }
    }
    // The first entry paragraph stands for the whole table, whether or not it had a right tab.
    break;
  }
  std::vector<TField*> fields;
  doc.FieldIndex().GetFieldsInRange(table, fields);
  for (TField* field : fields) {
    // Page numbers count as shown as soon as one PAGEREF field starts inside the table.
    if (field->Class == FieldClass::Field && field->Type == FieldTypeCode::PageRef &&
        PosInRangeIncl(field->Range.Start, table))
      layout.PageNumbers = true;
  }
}

int32_t TocTabPosition(TDoc& doc, int32_t par) {
  const TSection& section = doc.SectionOfPar(par);
  const TPageParams& page = section.PageParams;
  // In a section with several columns the tab sits at the width of the first column. Otherwise it
  // is the text width: 12240 less two margins of 1440 gives 9360.
  if (section.Format.ColumnCount > 1) return GetColumnBounds(section.Format, page, 0).Width;
  return page.PageWidth - page.LeftMargin - page.RightMargin;
}

void SetEntryTabs(TDoc& doc, int32_t first, int32_t last, const TTocLayout& layout) {
  // The position is worked out once, from the section of the first paragraph, and used for the
  // whole range.
  const int32_t position = TocTabPosition(doc, first);
  for (int32_t p = first; p <= last; ++p) {
    const int32_t tabs = doc.Par(p).Format()[ParValue::TabTable];
    const TTabTable* own = tabs >= 0 && tabs != UndefValue ? &TabManager().Table(tabs) : nullptr;
    int32_t leader = layout.Leader;
    // The last of the paragraph's own tab stops supplies the leader to keep; without any the
    // leader is 1.
    if (leader < 0 || leader == KeepEntryLeader) leader = own && own->Count() > 0 ? UnpackTabStop(own->Tab(own->Count() - 1)).Leader : 1;
    if (own && own->Count() == 1) {
      const TTabStopInfo stop = UnpackTabStop(own->Tab(0));
      // A paragraph whose style already gives a single right tab with this leader, not beyond the
      // text edge, gets no direct tabs and goes on following its style.
      if (stop.Kind == int32_t(TTabKind::Right) && stop.Leader == leader && stop.Position <= position) continue;
    }
    TTabTable table;
    table.AddTab(PackTabStop(position, int32_t(TTabKind::Right), leader));
    TParFormat change = UndefParFormat();
    change[ParValue::TabTable] = TabManager().GetTableIndex(table);
    SetParFormat(doc, p, change);
  }
}

std::string FreeTocBookmarkName(TDoc& doc) {
  std::string name = TocBookmarkName;
  // The plain name is tried first, then the suffixes _2, _3 and so on until one is free, so a
  // second table gets a bookmark of its own.
  for (int32_t n = 2; IsBookmarkNameUsed(doc, name, nullptr); ++n) name = std::string(TocBookmarkName) + "_" + std::to_string(n);
  return name;
}

// The first paragraph at or after `from` that holds the start of a TOC field; -1 when none.
int32_t NextTableStart(TDoc& doc, int32_t from) {
  int32_t found = -1;
  for (TField* field : doc.FieldIndex().FieldList()) {
    if (field->Class != FieldClass::Field || field->Type != FieldTypeCode::Toc) continue;
    const int32_t par = field->Range.Start.Par;
    // The smallest matching paragraph is sought over the whole list, so the order of the field
    // index does not matter.
    if (par >= from && (found < 0 || par < found)) found = par;
  }
  return found;
}

bool IsHeadingForToc(TDoc& doc, int32_t par, int32_t levels) {
  const int32_t id = StyleIdOfPar(doc, par);
  // Heading ids are compared with the level count directly: with levels 3, the id of a level 4
  // heading is too large and the paragraph is passed over.
  if (id < BuiltInStyleId::Heading1 || id > levels) return false;
  // A length of 1 is just the mark. Such a heading is listed when it is numbered, since its label
  // still gives the entry some text.
  return doc.Par(par).Length() > 1 || doc.Par(par).IsNumberedListItem();
}

}  // namespace

void EnsureBuiltInStyle(TDoc& doc, int32_t id) { EnsureStyles(doc, {id}); }

void EnsureBuiltInStyles(TDoc& doc, std::initializer_list<int32_t> ids) {
  EnsureStyles(doc, std::vector<int32_t>(ids));
}

void EnsureHeaderFooterStyles(TDoc& doc) {
  // True when the template of the document's format does not supply a Header style. When it does,
  // the styles keep the tabs they come with and the function stops after the import.
  const bool fromDefaults = [&] {
    if (doc.IsTemplateDocument()) return true;
    TTemplateDoc found;
    if (IDocLoadHost* host = DocLoadServices().Host) found = host->GetFormatTemplateDoc(int32_t(doc.Format()));
    return !(found.Doc && found.Doc->Styles().IndexOfBuiltIn(BuiltInStyleId::Header) >= 0);
  }();
  // Noted before EnsureStyles runs, because afterwards a style that was just added cannot be told
  // from one the user already had, whose tabs must stay.
  const bool hadHeader = StyleIndex(doc, BuiltInStyleId::Header) >= 0;
  const bool hadFooter = StyleIndex(doc, BuiltInStyleId::Footer) >= 0;
  if (hadHeader && hadFooter) return;
  EnsureStyles(doc, {BuiltInStyleId::Header, BuiltInStyleId::Footer});
  if (!fromDefaults) return;
  const TSection& section = doc.SectionOfPar(std::clamp(doc.Caret().Par, 0, doc.ParCount() - 1));
  const int32_t width = section.PageParams.PageWidth - section.PageParams.LeftMargin - section.PageParams.RightMargin;
  TTabTable tabs;
  // For a text width of 9360 the centred tab stands at 4680 and the right one at 9360.
  tabs.AddTab(PackTabStop(width / 2, int32_t(TTabKind::Centered), 0));
  tabs.AddTab(PackTabStop(width, int32_t(TTabKind::Right), 0));
  tabs.Sort();
  // EnsureStyles may have applied a new sheet, so the copy has to be made after it.
  auto sheet = WorkSheet(doc);
  bool changed = false;
  for (const auto& [id, had] : {std::pair{int32_t(BuiltInStyleId::Header), hadHeader},
                                std::pair{int32_t(BuiltInStyleId::Footer), hadFooter}}) {
    const int32_t at = sheet->IndexOfBuiltIn(id);
    if (had || at < 0) continue;
    sheet->Style(at).ParFormat[ParValue::TabTable] = TabManager().GetTableIndex(tabs);
    changed = true;
  }
  if (changed) ApplySheet(doc, std::move(sheet));
}

// Returns the number of paragraphs written, title included, or 0 when no heading was found. The
// caret and selection for afterwards are left in the post actions.
int32_t BuildTableOfContents(TDoc& doc, const TTocRequest& request) {
  TFieldIndex& index = doc.FieldIndex();
  TTocLayout layout;
  layout.PageNumbers = request.Options.PageNum;
  layout.RightAligned = request.Options.RightAlign;
  layout.Leader = request.Options.TabLeader;
  layout.Levels = std::clamp(request.Options.Levels, 1, 9);
  TGenerateTOC_Options options = request.Options;

  const TDocPos reference = HasSelection(doc) ? doc.Selection().GetRange(0).Start : doc.Caret();
  TDocPos probe = reference;
  // The search looks one character back, so that a caret directly behind the table's end still
  // finds it; at offset 0 it stays where it is.
  probe.Offset = std::max(probe.Offset - 1, 0);
  TDocRange old;
  TField* oldTable = index.FindFieldAt(probe, &old, TFieldTypeSet(), FieldTypeCode::Toc, FieldClass::Field);
  std::u16string oldCode;
  int32_t at = reference.Par;
  if (oldTable) {
    // Copied now because the new field takes this instruction over after the old field's text has
    // been deleted. From the deletion on, oldTable is merely tested for null.
    oldCode = oldTable->Instruction;
    if (request.Regenerate) {
      FoldEntryFormatsIntoStyles(doc, old);
      // Folding has changed styles in the document, so the range is read again before the layout
      // is read and the paragraphs are deleted.
      index.GetFieldRange(*oldTable, old);
      options = ParseTocInstruction(oldCode);
      layout.Levels = std::clamp(options.Levels, 1, 9);
      layout.Leader = options.TabLeader;
      // Runs before the deletion, as the old paragraphs are the source of the layout.
      ReadLayoutFromTable(doc, old, layout);
    }
    const int32_t last = std::min(old.Finish.Par, doc.ParCount() - 1);
    DeleteRange(doc, TDocPos{old.Start.Par, 0, 0, 0}, TDocPos{last, doc.Par(last).Length(), 0, 0}, 0, nullptr);
    at = old.Start.Par;
  }
  doc.Selection().Clear();
  MakeDocPos(at, 0, doc.Caret());
  UpdateCurrentFormat(doc);

  const int32_t mainLast = doc.StoryLastPar(Story::Main);
  int32_t limit = mainLast;
  const int32_t nextTable = NextTableStart(doc, at);
  // Headings are taken from the insertion point up to the next table: with at = 0 and another
  // table starting in paragraph 40, paragraphs 0 to 39 are searched.
  if (nextTable >= 0) limit = std::min(limit, nextTable - 1);

  int32_t first = at;
  while (first <= limit && !IsHeadingForToc(doc, first, layout.Levels)) ++first;
  int32_t count = 0;
  if (first <= limit) {
    EnsureTocStyles(doc, layout.Levels, request);
    std::vector<int32_t> headings;
    for (int32_t r = first; r <= limit; ++r)
      if (IsHeadingForToc(doc, r, layout.Levels)) headings.push_back(r);
    // Read before the insertion, so that the paragraph pushed down to at + 1 can be given its
    // style back if the split changed it.
    const int32_t styleAfter = doc.Par(at).Format()[ParValue::Style];
    {
      TPushedState noLanguage(doc.State(), InputLanguageState::NoInputLanguage);
      TPushedState replacing(doc.State(), PrimitiveState::InReplacement);
      // Opens the empty paragraph the entries are written into, which keeps them out of the
      // paragraph that stood here, possibly a heading itself.
      InsertText(doc, TocUtf16(u"\r"), TDocPos{at, 0, 0, 0}, InsertFlag::Utf16);
    }
    ResetParToStyle(doc, at, 0);
    if (doc.Par(at + 1).Format()[ParValue::Style] != styleAfter) ResetParToStyle(doc, at + 1, styleAfter);
    if (options.ShowTitle) {
      TPushedState noLanguage(doc.State(), InputLanguageState::NoInputLanguage);
      InsertText(doc, TocUtf16(options.TitleW + u"\r"), TDocPos{at, 0, 0, 0}, InsertFlag::Utf16);
      const int32_t title = StyleIndex(doc, BuiltInStyleId::TocTitle);
      if (title >= 0) {
        TParFormat change = UndefParFormat();
        change[ParValue::Style] = title;
        SetParFormat(doc, at, change);
      }
      ++count;
    }
    // The headings moved down by the paragraphs written so far; their bookmarks go in only now,
    // so that the mark of a heading at the insertion point stays with the heading.
    std::vector<TTocEntry> entries(headings.size());
    for (size_t i = 0; i < headings.size(); ++i) {
      // The shift is the empty paragraph plus the title, if any. A heading in paragraph 5 moves to
      // 5 + 1 + 1 = 7 with a title and to 6 without.
      headings[i] += count + 1;
      entries[i].Text = EntryText(doc, headings[i]);
      entries[i].Level = StyleIdOfPar(doc, headings[i]);
    }
    LinkHeadings(doc, headings, entries);
    WriteEntries(doc, entries, at + count, layout);
    count += int32_t(entries.size());
  }
  if (count == 0) {
    doc.CurrentPostActions().Caret = doc.Caret();
    doc.CurrentPostActions().Selection->Clear();
    return 0;
  }

  const int32_t last = at + count - 1;
  const TDocRange written = ContentsParRange(doc, at, last);
  // Comes before SetEntryTabs, whose tabs are direct formatting that a later reset to the style
  // would remove.
  ResetFormatToStyle(doc, {written}, true);
  ResetFormatToStyle(doc, {written}, false);
  if (layout.PageNumbers && layout.RightAligned) SetEntryTabs(doc, at, last, layout);

  auto table = std::make_unique<TField>();
  table->Class = FieldClass::Field;
  table->Type = FieldTypeCode::Toc;
  table->Instruction = oldTable ? oldCode : BuildTocInstruction(options);
  InsertFieldMarks(doc, std::move(table), written, 0, LastMarkRank);

  // A regenerated table takes the place of the old one without the empty paragraph a new one
  // brings.
  if (oldTable && last + 2 <= doc.StoryLastPar(Story::Main) && doc.Par(last + 1).Length() == 1) {
    const int32_t styleAfter = doc.Par(last + 2).Format()[ParValue::Style];
    DeleteRange(doc, TDocPos{last + 1, 0, 0, 0}, TDocPos{last + 2, 0, 0, 0}, 0, nullptr);
    // The style of the following paragraph was noted before the deletion and is set again if
    // joining the two changed it.
    if (doc.Par(last + 1).Format()[ParValue::Style] != styleAfter) ResetParToStyle(doc, last + 1, styleAfter);
  }

  doc.Selection().Clear();
  // The bookmark is inserted over the selection, so the selection has to cover the finished table
  // first.
  doc.Selection().GetRange(0) = ContentsParRange(doc, at, last);
  InsertBookmark(doc, FreeTocBookmarkName(doc));
  doc.Selection().Clear();

  TPostActions& actions = doc.CurrentPostActions();
  // The caret goes to the paragraph behind the table, or to the last paragraph of the document if
  // there is none.
  actions.Caret = TDocPos{std::min(last + 1, doc.ParCount() - 1), 0, 0, 0};
  actions.Selection->Clear();
  return count;
}

void RegisterTableOfContentsBody() {
  RegisterOperationBody(otBuildTableOfContents, [](TDoc& doc, const TOperationParams& params, TBodyResult& result) {
    // The operation's first parameter is the request, and the paragraph count goes back to the
    // caller in the result.
    result.Count = BuildTableOfContents(doc, params.Ref<TTocRequest>(0));
  });
}

}  // namespace tessarin
