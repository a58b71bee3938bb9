/*
 * Builds an alphabetical index as document text and wraps it in an INDEX field. CollectItems turns
 * the XE entries into sorted, merged items with their page texts, IndexLines lays these out as
 * styled lines made of runs, and BuildIndex inserts the plain text and then formats it run by run.
 * Pages and bookmark ranges are read before the new text goes in, because inserting it moves the
 * positions behind it. Styles and tabs must be ready before paragraphs use them, and the field
 * marks go in last so that they enclose the section breaks.
 */
#include "document/editing/AlphaIndex.h"

#include <algorithm>
#include <memory>

#include "document/editing/EditPrimitives.h"
#include "document/editing/FieldUpdate.h"
#include "document/editing/Fields.h"
#include "document/editing/ParagraphTools.h"
#include "document/editing/Styles.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableOfContents.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/FieldInstructions.h"
#include "document/model/ModelHelpers.h"
#include "document/model/PageOpSteps.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "document/model/TStyleSubOperations.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TTabManager.h"

namespace tessarin {

const char16_t* const NoIndexEntriesText = u"No index entries found.";
// The trailing space is part of the match in CrossReference: "Seeds" is not taken for the word,
// and the space moves into the upright run that follows.
const char16_t* const SeeWordEnglish = u"See ";
const char16_t* const SeeWordFrench = u"Voir ";

namespace {

// Primary language ids, compared after the mask 0x3FF has taken off the sublanguage bits: 0x0409
// and 0x0809 both give 9, 0x040C gives 12.
constexpr int32_t IndexEnglishLanguage = 9;
constexpr int32_t IndexFrenchLanguage = 12;
constexpr int32_t ErrorRed = 0xC0;  // the red of the error text, as the font colour stores it

// A piece of an index line with its own look.
struct TIndexRun {
  std::u16string Text;
  bool Bold = false;
  bool Italic = false;
  bool Red = false;
};
using TIndexText = std::vector<TIndexRun>;

struct TIndexLine {
  int32_t StyleId = 0;
  TIndexText Runs;
};

// Page indexes count from 0, and First equals Last for a single page. Pos is where the entry's
// field starts; it breaks ties in PageText, so among entries with the same pages the earliest in
// the document decides bold and italic.
struct TPageReference {
  int32_t First = 0;
  int32_t Last = 0;
  TDocPos Pos;
  bool Bold = false;
  bool Italic = false;
};

// Text keeps the levels joined by ":", as in "Trees:Oak". Pages stays empty until CollectItems
// merges entries of equal text; Field is then that of the first entry in the merged group.
struct TIndexItem {
  std::u16string Text;
  TField* Field = nullptr;
  TIndexText Pages;
};

void AppendRuns(TIndexText& to, const TIndexText& from) { to.insert(to.end(), from.begin(), from.end()); }

std::vector<std::u16string> SplitLevels(const std::u16string& text) {
  std::vector<std::u16string> parts(1);
  for (char16_t c : text) {
    if (c == u':') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Colons at either end are dropped so that neither the first nor the last level is empty:
// ":Trees:" becomes "Trees". A text of colons alone ends up empty, and CollectItems skips it.
std::u16string CleanEntryText(std::u16string text) {
  for (size_t at = text.find(u"::"); at != std::u16string::npos; at = text.find(u"::", at + 1)) text.erase(at, 1);
  while (!text.empty() && text.front() == u':') text.erase(0, 1);
  while (!text.empty() && text.back() == u':') text.pop_back();
  return text;
}

// Code-unit order with case folded first, for a program without the locale's collation.
class TPlainIndexCollator final : public ITextCollator {
public:
  // With ignoreCase, a to z are folded to capitals; accented letters keep their code and so sort
  // behind Z. Where one text is the start of the other, the shorter comes first: "Oak" before
  // "Oaks".
  int32_t Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase) const override {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      char16_t x = a[i];
      char16_t y = b[i];
      if (ignoreCase) {
        if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
      }
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
};

// The letter a heading shows for an entry: upper case, accents taken off.
char16_t HeadingLetter(char16_t c) {
  // Indexed by c - 0xC0, so the string must keep its 64 places: é is 0xE9, reads place 41 and
  // gives E. The signs 0xD7 and 0xF7 and the letter 0xDF skip the lookup and come back unchanged.
  static const char16_t* const Latin1Base =
      u"AAAAAAACEEEEIIII" u"DNOOOOO*OUUUUYTs" u"AAAAAAACEEEEIIII" u"DNOOOOO/OUUUUYTY";
  if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7 && c != 0xDF) return Latin1Base[c - 0xC0];
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  return c;
}

// Pages of the reference list, "-" between the ends of a range, bold or italic as the entry
// asks.
TIndexText PageText(TDoc& doc, std::vector<TPageReference> refs) {
  std::stable_sort(refs.begin(), refs.end(), [](const TPageReference& a, const TPageReference& b) {
    if (a.First != b.First) return a.First < b.First;
    if (a.Last != b.Last) return a.Last < b.Last;
    return CompareDocPos(a.Pos, b.Pos) < 0;
  });
  // The sort has put equal ranges side by side, so comparing with the last one kept is enough:
  // indexes 2-2, 4-6, 2-2 arrive as 2-2, 2-2, 4-6 and the second 2-2 is dropped. Ranges that
  // merely overlap both stay.
  std::vector<TPageReference> kept;
  for (const TPageReference& ref : refs)
    if (kept.empty() || kept.back().First != ref.First || kept.back().Last != ref.Last) kept.push_back(ref);
  TIndexText text;
  for (const TPageReference& ref : kept) {
    if (!text.empty()) text.push_back({u", "});
    std::u16string number = PageNumberText(doc, ref.First);
    if (ref.Last != ref.First) number += u"-" + PageNumberText(doc, ref.Last);
    text.push_back({number, ref.Bold, ref.Italic});
  }
  return text;
}

// Splits off the leading word so that it can be italic: in English "See Trees" becomes "See" in
// italic and " Trees" upright. A bare "See " stays one plain run, as does a text in a language
// that has no word here.
TIndexText CrossReference(const std::u16string& text, int32_t primaryLanguage) {
  const std::u16string_view see = primaryLanguage == IndexEnglishLanguage  ? SeeWordEnglish
                                  : primaryLanguage == IndexFrenchLanguage ? SeeWordFrench
                                                                      : u"";
  if (!see.empty() && text.size() > see.size() && std::u16string_view(text).substr(0, see.size()) == see) {
    return {{std::u16string(see.substr(0, see.size() - 1)), false, true},
            {u" " + text.substr(see.size()), false, false}};
  }
  return {{text}};
}

// BuildIndex inserts this text and later steps through the same runs to work out their offsets, so
// nothing may be added between the runs here.
std::u16string PlainOf(const TIndexText& text) {
  std::u16string plain;
  for (const TIndexRun& run : text) plain += run.Text;
  return plain;
}

// Sorted, merged entries with their page texts.
std::vector<TIndexItem> CollectItems(TDoc& doc, const std::vector<TIndexEntryPage>& entries, int32_t language,
                                     int32_t& depth, bool runIn) {
  const ITextCollator* installed = InstalledSortCollator();
  const TPlainIndexCollator fallback;
  const ITextCollator& collator = installed ? *installed : static_cast<const ITextCollator&>(fallback);
  std::vector<TIndexItem> items;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (!it->Field) continue;
    std::u16string text = CleanEntryText(ParseXEInstruction(it->Field->Instruction).Text);
    if (text.empty()) continue;
    // The number of colons is the deepest level counted from 0, and BuildIndex derives from it how
    // many index styles it needs. Run-in paragraphs use Index 1 alone, so depth keeps the caller's
    // value there.
    if (!runIn) depth = std::max(depth, int32_t(std::count(text.begin(), text.end(), u':')));
    items.push_back({text, it->Field, {}});
  }
  std::stable_sort(items.begin(), items.end(), [&](const TIndexItem& a, const TIndexItem& b) {
    return CompareIndexEntries(a.Text, b.Text, collator) < 0;
  });
  const auto pageOf = [&](const TField* field) {
    for (const TIndexEntryPage& entry : entries)
      if (entry.Field == field) return entry.Page;
    return 0;
  };
  std::vector<TIndexItem> merged;
  // Takes the stretch of neighbours with exactly the same text, i up to end, and makes one item of
  // it. Texts that differ in case stay separate items.
  for (size_t i = 0; i < items.size();) {
    size_t end = i + 1;
    while (end < items.size() && items[end].Text == items[i].Text) ++end;
    std::vector<TPageReference> refs;
    std::vector<TIndexText> crossRefs;
    const auto addCrossRef = [&](TIndexText text) {
      const std::u16string plain = PlainOf(text);
      for (const TIndexText& other : crossRefs)
        if (PlainOf(other) == plain) return;
      crossRefs.push_back(std::move(text));
    };
    // An entry contributes one thing: its cross-reference if it has one, else the page range of
    // its bookmark, else its own page.
    for (size_t k = i; k < end; ++k) {
      const TXEOptions options = ParseXEInstruction(items[k].Field->Instruction);
      TDocRange range;
      doc.FieldIndex().GetFieldRange(*items[k].Field, range);
      if (!options.CrossRef.empty()) {
        addCrossRef(CrossReference(options.CrossRef, language & 0x3FF));
      } else if (!options.Bookmark.empty()) {
        TField* bookmark = nullptr;
        for (const TBookmarkName& entry : doc.FieldIndex().BookmarkNames())
          if (entry.Name.size() == options.Bookmark.size() &&
              std::equal(entry.Name.begin(), entry.Name.end(), options.Bookmark.begin(),
                         [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); }))
            bookmark = entry.Field;
        TDocRange marked;
        if (!bookmark || !doc.FieldIndex().GetFieldRange(*bookmark, marked)) {
          // The message travels with the cross-references, so it stands behind the page numbers
          // and equal messages appear once.
          std::u16string error = u"Error: invalid bookmark \"";
          for (char c : options.Bookmark) error += char16_t(uint8_t(c));
          const std::string page = std::to_string(pageOf(items[k].Field) + 1);
          error += u"\" in entry on page " + std::u16string(page.begin(), page.end()) + u"!";
          addCrossRef({{error, true, false, true}});
        } else {
          const int32_t first = std::max(PageIndexOfPosition(doc, marked.Start), 0);
          const int32_t last = std::max(PageIndexOfPosition(doc, marked.Finish), first);
          refs.push_back({first, last, range.Start, options.Bold, options.Italic});
        }
      } else {
        const int32_t page = pageOf(items[k].Field);
        refs.push_back({page, page, range.Start, options.Bold, options.Italic});
      }
    }
    TIndexText pages = PageText(doc, refs);
    // Cross-references follow the pages, sorted by their plain text and set off by a full stop:
    // pages "3, 7" and "See Trees" give "3, 7. See Trees".
    std::stable_sort(crossRefs.begin(), crossRefs.end(),
                     [](const TIndexText& a, const TIndexText& b) { return PlainOf(a) < PlainOf(b); });
    for (const TIndexText& crossRef : crossRefs) {
      if (!pages.empty()) pages.push_back({u". "});
      AppendRuns(pages, crossRef);
    }
    merged.push_back({items[i].Text, items[i].Field, std::move(pages)});
    i = end;
  }
  return merged;
}

// Needs the items sorted and their texts not empty: headings and shared levels are found by
// comparing an item with what came just before it.
std::vector<TIndexLine> IndexLines(const std::vector<TIndexItem>& items, const TIndexFieldOptions& options,
                                   int32_t language) {
  std::vector<TIndexLine> lines;
  const bool french = (language & 0x3FF) == IndexFrenchLanguage;
  const std::u16string separator = options.RightAlign && !options.RunIn ? u"\t" : u", ";
  char16_t heading = 0;
  std::vector<std::u16string> previous;
  for (size_t j = 0; j < items.size();) {
    const TIndexItem& item = items[j];
    if (options.Headings) {
      const char16_t letter = HeadingLetter(item.Text.front());
      if (letter != heading) {
        heading = letter;
        lines.push_back({BuiltInStyleId::IndexHeading, {{std::u16string(1, letter)}}});
      }
    }
    if (!options.RunIn) {
      const std::vector<std::u16string> parts = SplitLevels(item.Text);
      // Levels shared with the item before are not written again, but the last level never counts
      // as shared, so the item gets a line for its pages. After "Trees:Elm", "Trees:Oak:Red"
      // shares 1: "Oak" becomes an Index 2 line without pages and "Red" an Index 3 line with them.
      // Levels beyond the ninth use the ninth style.
      size_t shared = 0;
      while (shared + 1 < parts.size() && shared < previous.size() && parts[shared] == previous[shared]) ++shared;
      for (size_t k = shared; k < parts.size(); ++k) {
        TIndexLine line{BuiltInStyleId::Index1 + int32_t(std::min<size_t>(k, 8)), {{parts[k]}}};
        if (k + 1 == parts.size()) {
          line.Runs.push_back({separator});
          AppendRuns(line.Runs, item.Pages);
        }
        lines.push_back(std::move(line));
      }
      previous = parts;
      ++j;
      continue;
    }
    // Run-in: the entries that share the first level go into one paragraph.
    std::u16string prefix;
    const size_t colon = item.Text.find(u':');
    if (colon != std::u16string::npos) {
      prefix = item.Text.substr(0, colon + 1);
    } else {
      prefix = item.Text + (french ? u" :" : u":");
    }
    // The closing colon makes the comparison end at a level: "Treehouse:" does not begin with the
    // prefix "Tree:".
    size_t end = j + 1;
    while (end < items.size() && (items[end].Text + u":").compare(0, prefix.size(), prefix) == 0) ++end;
    TIndexLine line{BuiltInStyleId::Index1, {{SplitLevels(item.Text).front()}}};
    bool firstLater = true;
    // The first sub-entry right behind the first level takes a colon, later ones semicolons: in
    // English "Trees:Oak" on 5 and "Trees:Pine" on 7 give "Trees: Oak, 5; Pine, 7".
    for (size_t g = j; g < end; ++g) {
      const std::vector<std::u16string> parts = SplitLevels(items[g].Text);
      for (size_t k = 1; k < parts.size(); ++k) {
        line.Runs.push_back({firstLater ? (french ? u" : " : u": ") : u"; "});
        firstLater = false;
        line.Runs.push_back({parts[k]});
      }
      // If the first item has no sub-level, its pages now stand behind the first level and a colon
      // would come too late: in English "Trees" on 3 and "Trees:Oak" on 5 give "Trees, 3; Oak, 5".
      if (g == j) firstLater = false;
      line.Runs.push_back({u", "});
      AppendRuns(line.Runs, items[g].Pages);
    }
    lines.push_back(std::move(line));
    j = end;
  }
  return lines;
}

// Low byte first, as the insertion with InsertFlag::Utf16 takes it: é, 0x00E9, becomes E9 00.
TMemory IndexUtf16(const std::u16string& text) {
  TMemory memory;
  for (char16_t c : text) {
    memory.AppendByte(uint8_t(c & 0xFF));
    memory.AppendByte(uint8_t(c >> 8));
  }
  return memory;
}

// The text width of the index's section: of its first column when it has several.
int32_t IndexTabPosition(TDoc& doc, int32_t par, const TColumnSettings& columns) {
  // A copy, so the width worked out here does not reach the section. The columns are those the
  // index is about to get, which lets the tab be set before its section exists.
  TPageParams page = doc.SectionOfPar(par).PageParams;
  page.TextWidth = page.PageWidth - page.LeftMargin - page.RightMargin;
  if (columns.ColumnCount > 1) return GetColumnBounds(columns, page, 0).Width;
  return page.TextWidth;
}

// The width of the paragraph's cell inside its padding; a side the cell leaves open takes the
// row's.
int32_t CellTabPosition(TDoc& doc, int32_t par) {
  int32_t left = 0;
  int32_t right = 0;
  GetCellEdges(doc, par, left, right);
  const TTableRow* row = GetTableRow(doc, par);
  if (!row || left == NoCellEdge) return 0;
  const int32_t cell = GetCellIndex(doc, par);
  const TCellRecord& record = row->Format.Cells.at(size_t(std::clamp(cell, 0, MaxTableCells - 1)));
  const int32_t padLeft = record.MarginLeft != UndefValue ? record.MarginLeft : row->Format.MarginLeft;
  const int32_t padRight = record.MarginRight != UndefValue ? record.MarginRight : row->Format.MarginRight;
  // Edges 100 and 2100 with a padding of 100 on both sides leave 2100 - 100 - 100 - 100 = 1800.
  // Padding wider than the cell gives 0, not a negative tab position.
  return std::max(right - left - padLeft - padRight, 0);
}

// A paragraph in style Normal that holds only a section break ending a continuous copy of the
// section there.
void InsertBreakParagraph(TDoc& doc, const TDocPos& pos) {
  UpdateTypingFormat(doc, pos, false);
  {
    TPushedState noLanguage(doc.State(), InputLanguageState::NoInputLanguage);
    InsertSectionBreakCharacter(doc, pos);
  }
  ResetParToStyle(doc, pos.Par, std::max(doc.Styles().IndexOfBuiltIn(BuiltInStyleId::Normal), 0));
}

// Index 1 to Index (depth + 1) get one right tab at the position with the leader.
void SetIndexStyleTabs(TDoc& doc, int32_t levels, int32_t position, int32_t leader) {
  TTabTable tabs;
  tabs.AddTab(PackTabStop(position, int32_t(TTabKind::Right), std::clamp(leader, 0, 3)));
  const int32_t table = TabManager().GetTableIndex(tabs);
  auto info = std::make_unique<TFormatStyleListInfo>();
  info->NewStyleList = std::make_unique<TStyleList>(&doc);
  info->NewStyleList->Assign(doc.Styles());
  for (int32_t n = 0; n < levels; ++n) {
    const int32_t at = doc.Styles().IndexOfBuiltIn(BuiltInStyleId::Index1 + n);
    // Styles that are missing or already hold this tab table are passed over; if no style is left
    // to change, no operation is recorded.
    if (at < 0 || doc.Styles().Style(at).ParFormat[ParValue::TabTable] == table) continue;
    info->NewStyleList->Style(at).ParFormat[ParValue::TabTable] = table;
    info->Changed.push_back(at);
  }
  if (info->Changed.empty()) return;
  info->KeepDirectFormatting = true;
  auto change = std::make_unique<TFormatStyleListOperation>(doc, std::move(info));
  change->Execute();
  doc.AddSubOperation(std::move(change));
}

}  // namespace

int32_t BuildIndex(TDoc& doc, const std::u16string& instruction, const std::vector<TIndexEntryPage>& entries) {
  TFieldIndex& index = doc.FieldIndex();
  TDocPos at = HasSelection(doc) ? doc.Selection().GetRange(0).Start : doc.Caret();
  // The last character of a paragraph is its mark, so the offset stops in front of it.
  at.Offset = std::clamp(at.Offset, 0, std::max(doc.Par(at.Par).Length() - 1, 0));
  TDocRange old;
  if (TField* oldIndex = index.FindFieldAt(at, &old, TFieldTypeSet(), FieldTypeCode::Index, FieldClass::Field)) {
    RemoveField(doc, *oldIndex);
    // The old range may end beyond the last paragraph; it is then cut back to the end of that
    // paragraph, since doc.Par is asked for existing ones alone.
    TDocPos finish = old.Finish;
    if (finish.Par >= doc.ParCount()) finish = TDocPos{doc.ParCount() - 1, doc.Par(doc.ParCount() - 1).Length(), 0, 0};
    DeleteRange(doc, old.Start, finish, 0, nullptr);
    at = old.Start;
  }
  doc.Selection().Clear();
  doc.Caret() = at;

  const int32_t language = GetLanguageAt(doc, at.Par, at.Offset);
  const TIndexFieldOptions options = ParseIndexInstruction(instruction, language);
  const int32_t indexLanguage = options.Language != 0 ? options.Language : language;
  int32_t depth = 0;
  const std::vector<TIndexItem> items = CollectItems(doc, entries, indexLanguage, depth, options.RunIn);

  if (!items.empty()) {
    // Depth 2 means three levels and so Index 1 to Index 3. The styles must exist before
    // SetIndexStyleTabs, which skips missing ones, and before the paragraphs look up their style
    // below.
    for (int32_t n = 0; n <= std::min(depth, 8); ++n) EnsureBuiltInStyle(doc, BuiltInStyleId::Index1 + n);
    if (options.Headings) EnsureBuiltInStyle(doc, BuiltInStyleId::IndexHeading);
  }
  // Inside a table the index keeps to its cell: no section of its own.
  const bool inTable = IsTablePar(doc, at.Par);
  const bool columnSection = options.Columns >= 1 && !inTable;
  TColumnSettings columns = doc.SectionOfPar(at.Par).Format;
  columns.SectionBreakKind = 0;
  if (columnSection) {
    columns.ColumnCount = options.Columns;
    columns.EqualWidth = 1;
  }
  if (options.RightAlign && !options.RunIn) {
    const int32_t position = inTable ? CellTabPosition(doc, at.Par) : IndexTabPosition(doc, at.Par, columns);
    SetIndexStyleTabs(doc, std::min(depth, 8) + 1, position, options.Leader);
  }

  std::vector<TIndexLine> lines = IndexLines(items, options, indexLanguage);
  if (items.empty()) lines.push_back({BuiltInStyleId::Normal, {{NoIndexEntriesText, true, false, true}}});

  // A "\r" ends each line, so the insertion adds lines.size() paragraphs, and what stood behind
  // the insertion point moves to paragraph last + 1.
  std::u16string text;
  for (const TIndexLine& line : lines) text += PlainOf(line.Runs) + u"\r";
  {
    TPushedState noLanguage(doc.State(), InputLanguageState::NoInputLanguage);
    InsertText(doc, IndexUtf16(text), at, InsertFlag::Utf16);
  }
  const int32_t first = at.Par;
  const int32_t last = first + int32_t(lines.size()) - 1;
  // Paragraph styles come first, then the reset to them, and the direct looks of the runs last,
  // because a reset after them would take them off again.
  for (int32_t i = 0; i < int32_t(lines.size()); ++i) {
    const int32_t style = std::max(doc.Styles().IndexOfBuiltIn(lines[size_t(i)].StyleId), 0);
    TParFormat change = UndefParFormat();
    change[ParValue::Style] = style;
    SetParFormat(doc, first + i, change);
  }
  TDocRange written;
  MakeDocRange(first, 0, last, doc.Par(last).Length(), written);
  ResetFormatToStyle(doc, {written}, true);
  ResetFormatToStyle(doc, {written}, false);
  TCharFormat languageFormat = UndefCharFormat();
  languageFormat[CharValue::Language] = indexLanguage;
  FormatRangeFont(doc, TDocRange{at, {last, doc.Par(last).Length() - 1, 0, 0}}, languageFormat);
  for (int32_t i = 0; i < int32_t(lines.size()); ++i) {
    // The first line may begin in the middle of a paragraph, behind text already there; the others
    // begin at 0.
    int32_t offset = i == 0 ? at.Offset : 0;
    for (const TIndexRun& run : lines[size_t(i)].Runs) {
      const int32_t end = offset + int32_t(run.Text.size());
      if (run.Bold || run.Italic || run.Red) {
        TCharFormat look = UndefCharFormat();
        if (run.Bold) look[CharValue::Bold] = 1;
        if (run.Italic) look[CharValue::Italic] = 1;
        if (run.Red) look[CharValue::FontColor] = ErrorRed;
        FormatRangeFont(doc, TDocRange{{first + i, offset, 0, 0}, {first + i, end, 0, 0}}, look);
      }
      offset = end;
    }
  }

  // With first 4 and last 6, the rear break goes into paragraph 7; the front one then moves the
  // lines to 5 to 7 and the rear break to 8, which is last + 2. The columns are applied from 5 on,
  // behind the front break.
  int32_t end = last;
  if (columnSection) {
    // The break behind the index first: the one before it then copies the section the index
    // stands in, and both copies keep the settings of the section around them.
    InsertBreakParagraph(doc, TDocPos{last + 1, 0, 0, 0});
    InsertBreakParagraph(doc, at);
    end = last + 2;
    doc.FormatSections(columns, TDocRange{{first + 1, 0, 0, 0}, {end, 0, 0, 0}});
  }

  auto field = std::make_unique<TField>();
  field->Class = FieldClass::Field;
  field->Type = FieldTypeCode::Index;
  field->Instruction = instruction;
  // The marks enclose the breaks as well, so a later BuildIndex that finds this field deletes them
  // along with the lines.
  InsertFieldMarks(doc, std::move(field), TDocRange{at, {end, doc.Par(end).Length(), 0, 0}}, 0, LastMarkRank);
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = TDocPos{std::min(end + 1, doc.ParCount() - 1), 0, 0, 0};
  actions.Selection->Clear();
  // With a section of its own, the count includes the two break paragraphs.
  return end - first + 1;
}

void RegisterAlphaIndexBody() {
  RegisterOperationBody(otBuildIndex, [](TDoc& doc, const TOperationParams& params, TBodyResult& result) {
    static const std::vector<TIndexEntryPage> none;
    // An empty slot 1 counts as a document without entries, and the index then consists of
    // NoIndexEntriesText.
    const auto* entries = params.Get<std::vector<TIndexEntryPage>>(1);
    result.Count = BuildIndex(doc, params.Ref<std::u16string>(0), entries ? *entries : none);
  });
}

}  // namespace tessarin
