/*
 * Puts paragraphs into lists, takes them out and changes the lists' definitions, as sub-operations
 * of the document. ApplyListFormat and RemoveListFormatting work on the selected paragraphs, so
 * functions that mean a certain list swap the selection for that list's paragraphs, call one of
 * the two and put the selection back, also on an exception. Paragraph changes are gathered in one
 * formatting operation, executed and then handed to the document. Paragraphs whose style carries a
 * list are left to the style. RegisterListBodies ties these functions to their operation types.
 */
#include "document/editing/ListOperations.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "document/model/ContentTags.h"
#include "document/model/FieldResults.h"
#include "document/model/ModelHooks.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/ListNumbering.h"
#include "document/editing/TableQueries.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TPostActions.h"
#include "document/model/TStyleSubOperations.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"

namespace tessarin {

namespace {

int32_t ListRef(const TPar& par) {
  const int32_t ref = par.Format()[ParValue::AutoList];
  return ref == UndefValue ? 0 : ref;
}

int32_t StyleOf(const TPar& par) { return par.Format()[ParValue::Style]; }

// A list that comes from the style is not set or removed on single paragraphs; applying and
// removing skip paragraphs for which this holds. A style index out of range counts as carrying
// none.
bool StyleCarriesList(const TDoc& doc, int32_t style) {
  if (style < 0 || style == UndefValue || style >= doc.Styles().Count()) return false;
  const int32_t ref = doc.Styles().Style(style).ParFormat[ParValue::AutoList];
  return ref != 0 && ref != UndefValue;
}

// Must follow the same rule as EffectiveLevel in the numbering code, or formatting and labels
// would disagree about a paragraph's level.
int32_t LevelOf(const TAutoList& list, const TPar& par) {
  if (list.LevelsInUse() == 1) return 0;
  return std::clamp(par.Format()[ParValue::ListLevel], 0, ListLevelCount - 1);
}

int32_t SizeAtEnd(const TPar& par) {
  if (par.Length() == 0) return DefCharFormat()[CharValue::Size];
  return CharFormatAtOffset(par, par.Length() - 1)[CharValue::Size];
}

// An empty operation is dropped, so that it leaves no entry behind; any other is executed before
// the document takes ownership of it.
void AddFormatting(TDoc& doc, std::unique_ptr<TFormatParsOperation> format) {
  if (format->IsEmpty()) return;
  format->Execute();
  doc.AddSubOperation(std::move(format));
}

// The indents a run of paragraphs takes when it leaves its list: those of the nearest earlier
// paragraph of the style outside lists when it touches the run or nothing such follows it;
// else those of the paragraph after the run; else of the first later one; else the style's.
void IndentsForRun(const TDoc& doc, int32_t first, int32_t last, int32_t style, TParFormat& format) {
  const int32_t story = doc.StoryOfPar(first);
  const int32_t storyFirst = doc.StoryFirstPar(story);
  const int32_t storyLast = doc.StoryLastPar(story);
  const auto plain = [&](int32_t p) { return ListRef(doc.Par(p)) == 0 && StyleOf(doc.Par(p)) == style; };
  int32_t source = -1;
  int32_t before = -1;
  for (int32_t p = first - 1; p >= storyFirst && before < 0; --p)
    if (plain(p)) before = p;
  const bool nextIsPlain = last + 1 <= storyLast && plain(last + 1);
  // For a run of paragraphs 5 to 6 with fitting paragraphs at 3 and 7, the one at 3 does not touch
  // the run and 7 follows it, so 7 is the source; were 7 in a list, 3 would be.
  if (before >= 0 && (before == first - 1 || !nextIsPlain)) {
    source = before;
  } else if (nextIsPlain) {
    source = last + 1;
  } else {
    for (int32_t p = last + 1; p <= storyLast && source < 0; ++p)
      if (plain(p)) source = p;
  }
  if (source >= 0) {
    format[ParValue::FirstIndent] = doc.Par(source).Format()[ParValue::FirstIndent];
    format[ParValue::LeftIndent] = doc.Par(source).Format()[ParValue::LeftIndent];
    return;
  }
  TParFormat own = DefParFormat();
  if (style >= 0 && style != UndefValue && style < doc.Styles().Count())
    doc.Styles().Style(style).GetEffectiveFormat(nullptr, &own, 0);
  format[ParValue::FirstIndent] = own[ParValue::FirstIndent] == UndefValue ? 0 : own[ParValue::FirstIndent];
  format[ParValue::LeftIndent] = own[ParValue::LeftIndent] == UndefValue ? 0 : own[ParValue::LeftIndent];
}

bool IsLetterOrDigit(uint8_t c) {
  // Bytes from 0xC0 up are letters in code page 1252, except the multiplication and division signs
  // at 0xD7 and 0xF7.
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// How many characters at the start of the paragraph are a typed number or bullet with what
// follows it; 0 for none.
int32_t TypedNumberLength(const TPar& par) {
  // Reads the plain stream, one byte for each character. A bullet is tried first; a character that
  // looks like one but lacks the right follower still goes through number recognition.
  const uint8_t* plain = par.Plain().Data();
  const int32_t length = par.Length() - 1;  // without the ending character
  if (length < 2) return 0;
  const uint8_t first = plain[0];
  bool bulletLike = first == PlainCode::EmDash || first == PlainCode::EnDash || first == '*' || first == '-' ||
                    first == '>';
  if (first == PlainCode::UnicodeChar) {
    const TMemory& content = par.Content();
    const int32_t at = par.StreamPos(0);
    if (at + TagSize <= content.Count()) {
      const int32_t unit = TagValue(content.Data() + at);
      // Characters of symbol fonts are commonly stored in the private use area, U+E000 to U+F8FF,
      // and such a character counts as a bullet in any font.
      bulletLike = unit >= 0xE000 && unit <= 0xF8FF;
    }
  }
  if (!bulletLike) bulletLike = FontFamilies().IsSymbolFont(CharFormatAtOffset(par, 0)[CharValue::Font]);
  if (bulletLike) {
    const uint8_t second = plain[1];
    // After a bullet a tab is enough, but a space needs a letter or digit behind it: "- a" gives
    // 2, while "- -" does not count here.
    if (second == PlainCode::Tab || (second == ' ' && length > 2 && IsLetterOrDigit(plain[2]))) return 2;
  }
  int32_t end = 0;
  while (end < length && plain[end] != PlainCode::Tab && plain[end] != ' ') ++end;
  if (end == length || end == 0 || end > 12) return 0;
  std::string text(reinterpret_cast<const char*>(plain), size_t(end));
  std::u16string pattern;
  std::vector<int32_t> kinds, values;
  if (!RecognizeTypedNumber(text, pattern, kinds, values)) return 0;
  // The separator goes with the number: "1." and a tab give 3.
  return end + 1;
}

// The first-line and left indents every paragraph of the story in the list (at the level, for
// an outline list) shares; false when they differ or there is none.
bool SharedListIndents(const TDoc& doc, int32_t story, const TAutoList& list, int32_t level, int32_t& first,
                       int32_t& left) {
  // The outputs are written as soon as one paragraph matches, so after false they may hold the
  // first paragraph's indents and the caller has to set its own.
  bool found = false;
  for (int32_t p = doc.StoryFirstPar(story); p <= doc.StoryLastPar(story); ++p) {
    const TPar& par = doc.Par(p);
    if (doc.ListOfPar(par) != &list) continue;
    if (list.LevelsInUse() > 1 && LevelOf(list, par) != level) continue;
    const int32_t f = par.Format()[ParValue::FirstIndent];
    const int32_t l = par.Format()[ParValue::LeftIndent];
    if (found && (f != first || l != left)) return false;
    first = f;
    left = l;
    found = true;
  }
  return found;
}

// The paragraphs an edit at the paragraph works in: its story, or in headers and footers the
// area being edited, whose lists are not those of the other areas.
void EditedAreaOf(TDoc& doc, int32_t par, int32_t& first, int32_t& last) {
  const int32_t story = doc.StoryOfPar(par);
  first = doc.StoryFirstPar(story);
  last = doc.StoryLastPar(story);
  TDocRange area;
  if (story == Story::HeadersFooters && doc.EditedHeaderFooter() &&
      doc.FieldIndex().GetFieldRange(*doc.EditedHeaderFooter(), area) && area.Start.Par <= par &&
      par <= area.Finish.Par) {
    first = area.Start.Par;
    last = area.Finish.Par;
  }
}

}  // namespace

bool ParsInSameList(const TDoc& doc, int32_t a, int32_t b) {
  if (a < 0 || b < 0 || a >= doc.ParCount() || b >= doc.ParCount()) return false;
  const TAutoList* list = doc.ListOfPar(doc.Par(a));
  return list && list == doc.ListOfPar(doc.Par(b));
}

// The result ascends by paragraph index, and callers take its front and back as the first and last
// item. The header and footer story is expected behind all others, so one border splits the
// document in two.
std::vector<int32_t> GetListParagraphs(const TDoc& doc, const TAutoList& list, int32_t span) {
  int32_t first = 0;
  int32_t last = doc.ParCount() - 1;
  if (span == ListSpan::HeadersFooters) {
    first = doc.StoryFirstPar(3);
  } else if (span == ListSpan::BeforeHeadersFooters) {
    last = doc.StoryFirstPar(3) - 1;
  }
  std::vector<int32_t> pars;
  for (int32_t p = first; p <= last; ++p)
    if (doc.ListOfPar(doc.Par(p)) == &list) pars.push_back(p);
  return pars;
}

// A paragraph counts as selected when a range touches it at all, whatever part of its text is
// covered. A list without paragraphs at the level gives false.
bool IsWholeListSelected(const TDoc& doc, const TAutoList& list, int32_t level) {
  const bool anyLevel = level == UndefValue || list.LevelsInUse() == 1;
  bool found = false;
  const TCompoundFragment& selection = doc.Selection();
  for (int32_t p : GetListParagraphs(doc, list, ListSpan::All)) {
    if (!anyLevel && LevelOf(list, doc.Par(p)) != level) continue;
    found = true;
    bool inside = false;
    for (int32_t r = 0; r < selection.Count() && !inside; ++r) {
      const TDocRange& range = selection.GetRange(r);
      inside = p >= range.Start.Par && p <= range.Finish.Par;
    }
    if (!inside) return false;
  }
  return found;
}

bool IsStyleList(const TDoc& doc, const TAutoList& list) {
  for (int32_t s = 0; s < doc.Styles().Count(); ++s)
    if (doc.ListOfRef(doc.Styles().Style(s).ParFormat[ParValue::AutoList]) == &list) return true;
  return false;
}

// Gathering into a set sorts the indices and drops those that several ranges share; the run
// building in ApplyListFormat and RemoveListFormatting needs that ascending order. Without a real
// selection the caret's paragraph is used, and indices outside the document are dropped, so the
// result can be empty.
std::vector<int32_t> SelectedParagraphs(const TDoc& doc) {
  std::set<int32_t> pars;
  const TCompoundFragment& selection = doc.Selection();
  if (selection.Count() == 0 || selection.IsSingleEmpty()) {
    pars.insert(doc.Caret().Par);
  } else {
    for (int32_t r = 0; r < selection.Count(); ++r) {
      const TDocRange& range = selection.GetRange(r);
      for (int32_t p = std::max(0, range.Start.Par); p <= range.Finish.Par && p < doc.ParCount(); ++p) pars.insert(p);
    }
  }
  std::vector<int32_t> valid;
  for (int32_t p : pars)
    if (p >= 0 && p < doc.ParCount()) valid.push_back(p);
  return valid;
}

// The step is 15 percent of the size but at least 4: bigger turns 20 into 24 and 40 into 46, as
// long as the limits allow it.
int32_t SteppedListNumberSize(int32_t size, bool bigger) {
  const int32_t step = std::max(4, int32_t(int64_t(size) * 15 / 100));
  return bigger ? std::min(MaxListNumberSize, size + step) : std::max(MinListNumberSize, size - step);
}

// Works in three stages: a level for each selected paragraph, then runs with the values they will
// take, then typed numbers removed and the formatting gathered for one operation at the end.
// Indents come from the list's paragraphs in the story when those agree, else from the list's
// level.
void ApplyListFormat(TDoc& doc, TAutoList& list) {
  const std::vector<int32_t> pars = SelectedParagraphs(doc);
  // A length of 1 is the paragraph mark alone. Empty paragraphs are passed over when the selection
  // has text elsewhere, but if all are empty they all count.
  bool allEmpty = true;
  for (int32_t p : pars) allEmpty = allEmpty && doc.Par(p).Length() <= 1;
  const bool outline = list.LevelsInUse() > 1;
  std::map<int32_t, int32_t> levels;
  for (int32_t p : pars) {
    const TPar& par = doc.Par(p);
    // Only paragraphs already in some list keep their level, and only in an outline list; the
    // others begin at 0.
    levels[p] = outline && ListRef(par) != 0 ? LevelOf(list, par) : 0;
  }
  if (outline) {
    // Paragraphs new to lists take their levels from the order of their indents.
    std::map<int32_t, int32_t> positions;
    std::set<int32_t> distinct;
    for (int32_t p : pars) {
      const TPar& par = doc.Par(p);
      if (ListRef(par) != 0 || StyleCarriesList(doc, StyleOf(par))) continue;
      const int64_t at = int64_t(par.Format()[ParValue::FirstIndent]) + par.Format()[ParValue::LeftIndent];
      positions[p] = int32_t(std::clamp<int64_t>(at, INT32_MIN, INT32_MAX));
      distinct.insert(positions[p]);
    }
    // With indents 0, 720 and 1440 selected, the paragraphs get levels 0, 1 and 2. A single indent
    // tells nothing about order, and with more than 8 the levels stay 0.
    if (distinct.size() >= 2 && distinct.size() <= 8) {
      const std::vector<int32_t> order(distinct.begin(), distinct.end());
      for (const auto& [p, at] : positions)
        levels[p] = int32_t(std::lower_bound(order.begin(), order.end(), at) - order.begin());
    }
  }
  const auto counts = [&](int32_t p) {
    const TPar& par = doc.Par(p);
    return !StyleCarriesList(doc, StyleOf(par)) && (par.Length() > 1 || ListRef(par) != 0 || allEmpty);
  };
  // Runs of consecutive counted paragraphs of one style and level.
  std::vector<std::vector<int32_t>> runs;
  for (size_t i = 0; i < pars.size(); ++i) {
    const int32_t p = pars[i];
    if (!counts(p)) continue;
    const bool joins = !runs.empty() && runs.back().back() == p - 1 &&
                       StyleOf(doc.Par(p)) == StyleOf(doc.Par(p - 1)) && doc.StoryOfPar(p) == doc.StoryOfPar(p - 1) &&
                       (!outline || levels[p] == levels[p - 1]);
    if (joins)
      runs.back().push_back(p);
    else
      runs.push_back({p});
  }
  // Values first: removing typed numbers changes no paragraph index, but the shared indents must
  // be those before this action formats anything.
  std::vector<TParFormat> formats;
  for (const auto& run : runs) {
    const int32_t level = outline ? levels[run.front()] : 0;
    TParFormat values = UndefParFormat();
    values[ParValue::AutoList] = list.TagRef();
    values[ParValue::ListLevel] = level;
    int32_t first = 0, left = 0;
    if (!SharedListIndents(doc, doc.StoryOfPar(run.front()), list, level, first, left)) {
      first = list.Level(level).ParFormat[ParValue::FirstIndent];
      left = list.Level(level).ParFormat[ParValue::LeftIndent];
    }
    values[ParValue::FirstIndent] = first;
    values[ParValue::LeftIndent] = left;
    formats.push_back(values);
  }
  auto format = std::make_unique<TFormatParsOperation>(doc);
  for (size_t r = 0; r < runs.size(); ++r) {
    for (int32_t p : runs[r]) {
      // A list item's number is its label; what its text starts with is the user's text, which
      // applying a list again (a new definition, pasted items joining a list) must not cut.
      const int32_t typed = ListRef(doc.Par(p)) == 0 ? TypedNumberLength(doc.Par(p)) : 0;
      if (typed > 0) {
        // Through the deletion primitive, so that a bookmark or link around the number keeps
        // its marks: a raw removal would take them out with the number's characters. The caret
        // and the selection stay where they were in the text, moved back by the deleted
        // characters, whatever the deletion asked for.
        const TDocPos caret = doc.Caret();
        TFragmentPtr selection = NewCompoundFragment();
        selection->Assign(doc.Selection());
        DeleteRange(doc, TDocPos{p, 0, 0, 0}, TDocPos{p, typed, 0, 0},
                    DeleteFlag::NoFormatCarry | DeleteFlag::NoHeaderTransfer, nullptr);
        const auto moveBack = [&](TDocPos& pos) {
          // With typed 3, offset 5 becomes 2; a position inside the number moves to 0.
          if (pos.Par == p) pos.Offset = std::max(0, pos.Offset - typed);
        };
        doc.Caret() = caret;
        moveBack(doc.Caret());
        doc.Selection().Assign(*selection);
        for (int32_t k = 0; k < doc.Selection().Count(); ++k) {
          moveBack(doc.Selection().GetRange(k).Start);
          moveBack(doc.Selection().GetRange(k).Finish);
        }
        TPostActions& post = doc.CurrentPostActions();
        post.Caret = doc.Caret();
        post.Selection->Assign(doc.Selection());
      }
      format->AddPar(p, formats[r]);
    }
  }
  AddFormatting(doc, std::move(format));
}

// Collects, per level, what the paragraphs of a list have in common, so that ApplyNewList can
// carry it over to another list. Values on which two paragraphs differ end up unset, as do levels
// without paragraphs.
void GetListLevelFormats(const TDoc& doc, const TAutoList& list, std::array<TParFormat, ListLevelCount>& parFormats,
                         std::array<TCharFormat, ListLevelCount>& charFormats) {
  parFormats.fill(UndefParFormat());
  charFormats.fill(UndefCharFormat());
  std::array<bool, ListLevelCount> seen{};
  // Once a value is unset it stays so, because a later set value differs from it again.
  const auto merge = [](auto& into, const auto& from) {
    for (size_t v = 0; v < into.Values.size(); ++v)
      if (into.Values[v] != from.Values[v]) into.Values[v] = UndefValue;
  };
  for (int32_t p : GetListParagraphs(doc, list, ListSpan::All)) {
    const TPar& par = doc.Par(p);
    // The format of the text without the paragraph mark: values that vary are unset.
    TCharFormat text = UndefCharFormat();
    bool anyText = false;
    // Content states a format by tags relative to the default one, so the scan starts there and
    // updates this format at each format tag.
    TCharFormat current = DefCharFormat();
    const uint8_t* d = par.Content().Data();
    const int32_t n = par.Content().Count();
    const int32_t textLength = par.Length() - 1;
    int32_t position = 0;
    for (int32_t i = 0; i < n && position < textLength;) {
      int32_t step = 1;
      bool isChar = d[i] != 0;
      if (!isChar) {
        if (i + TagSize > n) break;
        step = TagSize;
        const uint8_t kind = d[i + 1];
        if (IsFormatKind(kind)) current[kind] = TagValue(d + i);
        isChar = IsCharKind(kind);
      }
      if (isChar) {
        if (!anyText) text = current;
        else merge(text, current);
        anyText = true;
        ++position;
      }
      i += step;
    }
    const TCharFormat end = par.Length() > 0 ? CharFormatAtOffset(par, par.Length() - 1) : DefCharFormat();
    // What the paragraph mark alone was given is what the number shows.
    TCharFormat counted = UndefCharFormat();
    // If the whole text is not bold and the mark is, bold is counted; if the text itself mixes
    // bold and plain, bold is left out.
    for (int32_t v = 0; v < CharValue::Count; ++v)
      if (anyText && text[v] != UndefValue && end[v] != text[v]) counted[v] = end[v];
    TParFormat format = par.Format();
    // List, level and style are taken out, or applying these formats later would pull the
    // paragraphs back to the old list.
    format[ParValue::Style] = UndefValue;
    format[ParValue::AutoList] = UndefValue;
    format[ParValue::ListLevel] = UndefValue;
    const size_t level = size_t(LevelOf(list, par));
    // The first paragraph is copied rather than merged: merging into the unset start value would
    // leave everything unset.
    if (!seen[level]) {
      parFormats[level] = format;
      charFormats[level] = counted;
      seen[level] = true;
    } else {
      merge(parFormats[level], format);
      merge(charFormats[level], counted);
    }
  }
}

// With current given, the formats its paragraphs share are read before the new list is applied,
// because afterwards the selected paragraphs belong to the new list. They are then written over
// the indents ApplyListFormat chose, and the formats of the paragraph marks follow one by one. The
// document owns the list from AddList on, and the returned reference is to that list, not to the
// definition.
TAutoList& ApplyNewList(TDoc& doc, const TAutoList& definition, const TAutoList* current) {
  std::array<TParFormat, ListLevelCount> parFormats;
  std::array<TCharFormat, ListLevelCount> charFormats;
  if (current) GetListLevelFormats(doc, *current, parFormats, charFormats);
  auto made = std::make_unique<TAutoList>();
  made->Assign(definition);
  TAutoList& list = doc.AddList(std::move(made));
  ApplyListFormat(doc, list);
  if (!current) return list;
  auto format = std::make_unique<TFormatParsOperation>(doc);
  std::vector<std::pair<int32_t, TCharFormat>> marks;
  for (int32_t p : GetListParagraphs(doc, list, ListSpan::All)) {
    const size_t level = size_t(LevelOf(list, doc.Par(p)));
    format->AddPar(p, parFormats[level]);
    if (!IsCharFormatUnset(charFormats[level])) marks.emplace_back(p, charFormats[level]);
  }
  AddFormatting(doc, std::move(format));
  for (const auto& [p, values] : marks) {
    auto font = std::make_unique<TFormatFontOperation>(doc);
    font->FirstPar = font->LastPar = p;
    font->StartOffset = doc.Par(p).Length() - 1;
    font->EndOffset = doc.Par(p).Length();
    font->NewValues = values;
    font->Execute();
    doc.AddSubOperation(std::move(font));
  }
  return list;
}

namespace {

// A numbered list is near the ranges when one of its paragraphs in the main text and notes
// touches a range, when its single paragraph lies within 10 paragraphs of one, or when one of its
// paragraphs lies within twice the list's mean gap of a range's first or last paragraph.
bool ListIsNear(const TDoc& doc, const TAutoList& list, const std::vector<TDocRange>& ranges) {
  std::vector<int32_t> pars = GetListParagraphs(doc, list, ListSpan::BeforeHeadersFooters);
  if (pars.empty()) return false;
  const auto distance = [](int32_t a, int32_t b) { return int64_t(a) - b < 0 ? int64_t(b) - a : int64_t(a) - b; };
  for (const TDocRange& range : ranges)
    for (int32_t p : pars)
      if (int64_t(p) >= int64_t(range.Start.Par) - 1 && int64_t(p) <= int64_t(range.Finish.Par) + 1) return true;
  int64_t reach = 0;
  if (pars.size() == 1) {
    reach = 10;
  } else {
    const double meanGap = double(pars.back() - pars.front()) / double(pars.size() - 1);
    // Consecutive paragraphs have a mean gap of 1; such a list is near only by touching, which was
    // tested above.
    if (meanGap <= 1.0) return false;
    // Paragraphs 10, 14 and 18 have a mean gap of 4 and a reach of 8, so a range starting at 25 is
    // near, 7 away from 18.
    reach = int64_t(2 * meanGap);
  }
  for (const TDocRange& range : ranges)
    for (int32_t p : pars)
      if (distance(p, range.Start.Par) <= reach || distance(p, range.Finish.Par) <= reach) return true;
  return false;
}

}  // namespace

TAutoList* FindAdjacentMatchingList(TDoc& doc, const TAutoList& definition, std::vector<TDocRange> ranges,
                                    const std::vector<TAutoList*>& excluded) {
  if (ranges.size() == 1 && IsEmptyRange(ranges.front())) ranges.clear();
  if (ranges.empty())
    for (int32_t r = 0; r < doc.Selection().Count(); ++r) ranges.push_back(doc.Selection().GetRange(r));
  if (ranges.empty()) ranges.push_back(TDocRange{doc.Caret(), doc.Caret()});
  int32_t first = INT32_MAX;
  int32_t last = INT32_MIN;
  for (const TDocRange& range : ranges) {
    first = std::min(first, range.Start.Par);
    last = std::max(last, range.Finish.Par);
  }
  if (first < 0 || last >= doc.ParCount() || first > last) return nullptr;
  const int32_t story = doc.StoryOfPar(first);
  const bool inHeaders = story == 3;
  int32_t areaFirst = 0;
  int32_t areaLast = 0;
  EditedAreaOf(doc, first, areaFirst, areaLast);
  const auto inRanges = [&](int32_t p) {
    for (const TDocRange& range : ranges)
      if (p >= range.Start.Par && p <= range.Finish.Par) return true;
    return false;
  };
  const auto matches = [&](int32_t p) -> TAutoList* {
    TAutoList* list = doc.ListOfPar(doc.Par(p));
    if (!list || !SameAutoList(*list, definition, 0) || IsStyleList(doc, *list)) return nullptr;
    if (std::find(excluded.begin(), excluded.end(), list) != excluded.end()) return nullptr;
    // A list without numbered levels may continue at any distance in the area, a numbered one only
    // nearby. In story 3 nearness is not asked, since ListIsNear looks only at paragraphs before
    // that story.
    if (list->HasNoNumberedLevel() || inHeaders || ListIsNear(doc, *list, ranges)) return list;
    return nullptr;
  };
  // Runs backwards to meet the nearest list first; lists before the ranges win over lists after
  // them.
  for (int32_t p = first - 1; p >= areaFirst; --p)
    if (!inRanges(p))
      if (TAutoList* list = matches(p)) return list;
  for (int32_t p = last + 1; p <= areaLast; ++p)
    if (!inRanges(p))
      if (TAutoList* list = matches(p)) return list;
  return nullptr;
}

// The paragraphs a new list has in the caret's header or footer area, or else in the main text,
// become the ranges of the search; if a matching list is found, they are selected and formatted
// into it. The vector is emptied at the end, and lists that found no match stay as they are.
void JoinInsertedLists(TDoc& doc, std::vector<TAutoList*>& newLists) {
  const int32_t caretPar = std::clamp(doc.Caret().Par, 0, std::max(0, doc.ParCount() - 1));
  int32_t areaFirst = doc.StoryFirstPar(Story::Main);
  int32_t areaLast = doc.StoryLastPar(Story::Main);
  if (doc.StoryOfPar(caretPar) == Story::HeadersFooters) EditedAreaOf(doc, caretPar, areaFirst, areaLast);
  for (TAutoList* added : newLists) {
    std::vector<TDocRange> ranges;
    for (int32_t p = areaFirst; p <= areaLast; ++p)
      if (doc.ListOfPar(doc.Par(p)) == added) {
        TDocRange range;
        MakeDocRange(p, 0, p, doc.Par(p).Length() - 1, range);
        ranges.push_back(range);
      }
    if (ranges.empty()) continue;
    // Passing all new lists as excluded keeps a list from matching itself or another list of the
    // same insertion.
    TAutoList* found = FindAdjacentMatchingList(doc, *added, ranges, newLists);
    if (!found) continue;
    TCompoundFragment saved;
    saved.Assign(doc.Selection());
    const TDocPos caret = doc.Caret();
    // ApplyListFormat reads the selection, so the list's paragraphs are selected for the call.
    // Caret and selection go back afterwards, and on an exception as well.
    doc.Selection().SetCount(int32_t(ranges.size()));
    for (size_t i = 0; i < ranges.size(); ++i) doc.Selection().GetRange(int32_t(i)) = ranges[i];
    try {
      ApplyListFormat(doc, *found);
    } catch (...) {
      doc.Selection().Assign(saved);
      doc.Caret() = caret;
      throw;
    }
    doc.Selection().Assign(saved);
    doc.Caret() = caret;
  }
  newLists.clear();
}

// Selected paragraphs are taken in runs of consecutive ones with the same list, style and story,
// so that a run gets one set of indents. The indents are read before this action has formatted
// anything, because the gathered changes are executed together at the end.
void RemoveListFormatting(TDoc& doc, bool keepIndents) {
  const std::vector<int32_t> pars = SelectedParagraphs(doc);
  auto format = std::make_unique<TFormatParsOperation>(doc);
  for (size_t i = 0; i < pars.size();) {
    const TPar& head = doc.Par(pars[i]);
    const int32_t list = ListRef(head);
    const int32_t style = StyleOf(head);
    size_t j = i + 1;
    while (j < pars.size() && pars[j] == pars[j - 1] + 1 && ListRef(doc.Par(pars[j])) == list &&
           StyleOf(doc.Par(pars[j])) == style && doc.StoryOfPar(pars[j]) == doc.StoryOfPar(pars[i]))
      ++j;
    if (list != 0 && !StyleCarriesList(doc, style)) {
      TParFormat values = UndefParFormat();
      values[ParValue::AutoList] = 0;
      values[ParValue::ListLevel] = 0;
      if (!keepIndents) IndentsForRun(doc, pars[i], pars[j - 1], style, values);
      for (size_t k = i; k < j; ++k) format->AddPar(pars[k], values);
    }
    i = j;
  }
  AddFormatting(doc, std::move(format));
}

// Styles that carry the list are changed first: while a style still refers to a list,
// RemoveListFormatting skips the paragraphs of that style. Then the list's paragraphs are selected
// for the removal, and at the end the caret goes to the start of the first one.
void RemoveWholeList(TDoc& doc, TAutoList& list, bool keepIndents) {
  std::vector<int32_t> styles;
  for (int32_t s = 0; s < doc.Styles().Count(); ++s)
    if (doc.ListOfRef(doc.Styles().Style(s).ParFormat[ParValue::AutoList]) == &list) styles.push_back(s);
  if (!styles.empty()) {
    auto info = std::make_unique<TFormatStyleListInfo>();
    info->NewStyleList = std::make_unique<TStyleList>(&doc);
    info->NewStyleList->Assign(doc.Styles());
    for (int32_t s : styles) {
      info->NewStyleList->Style(s).ParFormat[ParValue::AutoList] = 0;
      info->NewStyleList->Style(s).ParFormat[ParValue::ListLevel] = UndefValue;
    }
    info->Changed = styles;
    // The paragraphs leave the list below, each keeping the rest of its format.
    info->KeepDirectFormatting = true;
    auto change = std::make_unique<TFormatStyleListOperation>(doc, std::move(info));
    change->Execute();
    doc.AddSubOperation(std::move(change));
  }
  const std::vector<int32_t> pars = GetListParagraphs(doc, list, ListSpan::All);
  if (pars.empty()) return;
  TCompoundFragment saved;
  saved.Assign(doc.Selection());
  TCompoundFragment& selection = doc.Selection();
  selection.SetCount(int32_t(pars.size()));
  for (size_t i = 0; i < pars.size(); ++i)
    MakeDocRange(pars[i], 0, pars[i], doc.Par(pars[i]).Length() - 1, selection.GetRange(int32_t(i)));
  try {
    RemoveListFormatting(doc, keepIndents);
  } catch (...) {
    doc.Selection().Assign(saved);
    throw;
  }
  doc.Selection().Assign(saved);
  // Headers and footers lie behind the other stories: the caret goes to the first item of those.
  int32_t first = pars.front();
  const int32_t headers = doc.StoryFirstPar(3);
  if (first >= headers) {
    first = pars.front();
  } else {
    for (int32_t p : pars)
      if (p < headers) {
        first = p;
        break;
      }
  }
  doc.Caret() = TDocPos{first, 0, 0, 0};
  doc.PostActions().Caret = doc.Caret();
}

// Writes each label's content in front of its paragraph and then removes the list, keeping the
// indents. Labels are renumbered first so that the text shows current numbers, and the removal
// must come last, because the paragraphs are found through their membership.
void ConvertListNumbersToText(TDoc& doc, TAutoList& list) {
  RenumberLists(doc);
  const TDocPos caret = doc.Caret();
  TDocPos movedCaret = caret;
  for (int32_t p : GetListParagraphs(doc, list, ListSpan::All)) {
    TPar& par = doc.Par(p);
    const TPar* label = par.Label();
    if (!label || label->Length() == 0) continue;
    if (par.Format()[ParValue::Table] == 1 && IsVMergedCell(doc, p)) continue;
    // The label's tags are relative to the default format; behind it the paragraph's own text
    // must start from the default format again.
    TMemory content;
    content.AppendMemory(label->Content());
    TCharFormat atEnd = DefCharFormat();
    uint8_t* d = content.Data();
    for (int32_t i = 0; i < content.Count();) {
      if (d[i] != 0) {
        ++i;
        continue;
      }
      if (i + TagSize > content.Count()) break;
      if (IsFormatKind(d[i + 1])) atEnd[d[i + 1]] = TagValue(d + i);
      // A picture bullet is the list's own picture: the text gets a copy at the label's scale,
      // which goes with the text and never takes the list's picture with it.
      if (TagKind(d + i) == TagKinds::Picture) {
        if (auto* bullet = TagObject<TDocObject>(TagValue(d + i))) {
          TDocObject& copy = doc.ObjectRegistry().CloneObject(*bullet);
          const TLabelValues values = GetLabelValues(*label);
          copy.FormatParams().HorzScale = values.HorzScale;
          copy.FormatParams().VertScale = values.VertScale;
          WriteTag(d + i, TagKinds::Picture, copy.TagRef());
        }
      }
      i += TagSize;
    }
    // If the label ends in bold, a tag setting bold back to the default is added, so the
    // paragraph's text does not inherit it.
    for (int32_t v = 0; v < CharValue::Count; ++v)
      if (atEnd[v] != DefCharFormat()[v]) AppendTag(content, uint8_t(v), DefCharFormat()[v]);
    const int32_t length = label->Length();
    TDocPos at{p, 0, 0, 0};
    InsertContent(doc, at, content, 0);
    // The insertion is at offset 0, so a caret in this paragraph moves by the label's length:
    // offset 4 behind a label of 3 characters becomes 7.
    if (movedCaret.Par == p) movedCaret.Offset += length;
  }
  RemoveWholeList(doc, list, true);
  // RemoveWholeList has put the caret on the first item; this returns it to the user's place, with
  // an empty selection.
  doc.Caret() = movedCaret;
  doc.Selection().SetRange(movedCaret.Par, movedCaret.Offset, movedCaret.Par, movedCaret.Offset);
  doc.PostActions().Caret = movedCaret;
}

// Steps the number size of each list level that occurs in the selection. With apply false nothing
// is changed and the result only tells whether a step is possible; a size already at its limit
// counts as no change.
bool ChangeListNumberSize(TDoc& doc, bool bigger, bool apply) {
  // The levels used by the selected list paragraphs, each with the paragraphs' end sizes.
  std::map<std::pair<TAutoList*, int32_t>, int32_t> levels;
  for (int32_t p : SelectedParagraphs(doc)) {
    TAutoList* list = doc.ListOfPar(doc.Par(p));
    if (list) levels.emplace(std::make_pair(list, LevelOf(*list, doc.Par(p))), UndefValue);
  }
  for (int32_t p = 0; p < doc.ParCount(); ++p) {
    TAutoList* list = doc.ListOfPar(doc.Par(p));
    if (!list) continue;
    auto it = levels.find({list, LevelOf(*list, doc.Par(p))});
    if (it == levels.end()) continue;
    const int32_t size = SizeAtEnd(doc.Par(p));
    // Every paragraph of the level counts, selected or not. Growing starts from the largest end
    // size and shrinking from the smallest: sizes 20 and 24 grow from 24 to 28.
    if (it->second == UndefValue || (bigger ? size > it->second : size < it->second)) it->second = size;
  }
  bool changed = false;
  for (const auto& [key, endSize] : levels) {
    auto [list, index] = key;
    const TListLevel& level = list->Level(index);
    const int32_t size = level.NumberFormat[CharValue::Size] != UndefValue ? level.NumberFormat[CharValue::Size] : endSize;
    if (size == UndefValue) continue;
    const int32_t stepped = SteppedListNumberSize(size, bigger);
    if (stepped == size) continue;
    changed = true;
    if (!apply) continue;
    TListLevel stored = level;
    stored.NumberFormat[CharValue::Size] = stepped;
    auto operation = std::make_unique<TFormatListLevelOperation>(doc, *list, index, stored);
    operation->Execute();
    doc.AddSubOperation(std::move(operation));
  }
  if (apply) {
    doc.PostActions().Caret = doc.Caret();
    doc.PostActions().Selection->Assign(doc.Selection());
  }
  return changed;
}

// Exchanges a list's definition in place, so its paragraphs keep their reference to it, and then
// brings their formats in line. The old definition is copied first because the comparison at the
// end needs it after the exchange.
void FormatAutoList(TDoc& doc, TAutoList& list, const TAutoList& definition) {
  auto old = std::make_unique<TAutoList>();
  old->Assign(list);
  auto replacement = std::make_unique<TAutoList>();
  replacement->Assign(definition);
  auto exchange = std::make_unique<TFormatAutoListOperation>(doc, list, std::move(replacement));
  exchange->Execute();
  doc.AddSubOperation(std::move(exchange));

  // Applied again to its own paragraphs, so that they take the indents the new levels give.
  const std::vector<int32_t> members = GetListParagraphs(doc, list, ListSpan::All);
  if (!members.empty()) {
    TCompoundFragment saved;
    saved.Assign(doc.Selection());
    const TDocPos caret = doc.Caret();
    doc.Selection().SetCount(int32_t(members.size()));
    for (size_t i = 0; i < members.size(); ++i)
      MakeDocRange(members[i], 0, members[i], doc.Par(members[i]).Length() - 1, doc.Selection().GetRange(int32_t(i)));
    try {
      ApplyListFormat(doc, list);
    } catch (...) {
      doc.Selection().Assign(saved);
      doc.Caret() = caret;
      throw;
    }
    doc.Selection().Assign(saved);
    doc.Caret() = caret;
  }

  // ApplyListFormat keeps indents the paragraphs already share, so this pass writes the new
  // level's paragraph format wherever the level's number kind or indents changed.
  auto format = std::make_unique<TFormatParsOperation>(doc);
  const bool simple = list.LevelsInUse() == 1;
  for (int32_t p : GetListParagraphs(doc, list, ListSpan::All)) {
    const int32_t index = simple ? 0 : LevelOf(list, doc.Par(p));
    // The old definition may have used fewer levels: with one level before, an item now at level 2
    // is compared with old level 0.
    const TListLevel& before = old->Level(std::min(index, old->LevelsInUse() - 1));
    const TListLevel& after = list.Level(index);
    const bool differs = before.NumberKind != after.NumberKind ||
                         before.ParFormat[ParValue::FirstIndent] != after.ParFormat[ParValue::FirstIndent] ||
                         before.ParFormat[ParValue::LeftIndent] != after.ParFormat[ParValue::LeftIndent];
    if (!differs) continue;
    TParFormat values = after.ParFormat;
    // Unset, so that membership, level and style stay as the paragraph has them.
    values[ParValue::AutoList] = UndefValue;
    values[ParValue::ListLevel] = UndefValue;
    values[ParValue::Style] = UndefValue;
    format->AddPar(p, values);
  }
  AddFormatting(doc, std::move(format));
}

// Parameters are read by position, so whoever starts one of these operations must pass them in the
// same order.
void RegisterListBodies() {
  RegisterOperationBody(otApplyListFormat, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    ApplyListFormat(doc, params.Ref<TAutoList>(0));
  });
  RegisterOperationBody(otRemoveListFormatting,
                        [](TDoc& doc, const TOperationParams&, TBodyResult&) { RemoveListFormatting(doc); });
  RegisterOperationBody(otApplyNewList, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    ApplyNewList(doc, params.Ref<TAutoList>(0), params.Get<TAutoList>(1));
  });
  RegisterOperationBody(otRemoveWholeList, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    RemoveWholeList(doc, params.Ref<TAutoList>(0));
  });
  RegisterOperationBody(otConvertListNumbersToText, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    ConvertListNumbersToText(doc, params.Ref<TAutoList>(0));
  });
  RegisterOperationBody(otChangeListIndent, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    // Parameter 0 is the direction, 1 an optional place for the answer, and 2 an optional flag;
    // when the flag is missing the change is applied.
    const uint8_t* apply = params.Get<uint8_t>(2);
    const bool changed = ChangeListNumberSize(doc, params.Ref<uint8_t>(0) != 0, !apply || *apply != 0);
    if (bool* told = params.Get<bool>(1)) *told = changed;
  });
  RegisterOperationBody(otFormatAutoList, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    FormatAutoList(doc, params.Ref<TAutoList>(0), params.Ref<TAutoList>(1));
  });
}

}  // namespace tessarin
