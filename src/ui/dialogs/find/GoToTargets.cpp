/*
 * Counts the numbered targets of a document, turns the number box's text into a target index and
 * finds the position where that target starts. GoToStateOf and GoToPlace build their lists with
 * the same helpers, so an index means the same target to both as long as the document does not
 * change in between. GoToTargetIndex stands between the two and works on the state alone. No list
 * is kept: a call walks the document again, and the page and line cases lay all of it out first.
 * Bookmarks have no case here and end in the defaults.
 */
#include "ui/dialogs/find/GoToTargets.h"

#include <algorithm>
#include <vector>

#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"

namespace tessarin {

namespace {

// Paragraphs count only when they hold more than their mark.
std::vector<int32_t> ParagraphsWithText(TDoc& doc) {
  const TDocRange range = GetTextAndNotesRange(doc);
  std::vector<int32_t> pars;
  for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < doc.ParCount(); ++p)
    if (doc.Par(p).Length() > 1) pars.push_back(p);
  return pars;
}

// The first paragraph of each table, in document order.
std::vector<int32_t> TableStarts(TDoc& doc) {
  const TDocRange range = GetTextAndNotesRange(doc);
  std::vector<int32_t> starts;
  // An unbroken run of table paragraphs counts as one table: Table values 0, 1, 1, 0, 2 in
  // paragraphs 0 to 4 give the starts 1 and 4. The first paragraph of the range does not look
  // back, so a table there is counted too.
  for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < doc.ParCount(); ++p) {
    const bool inTable = doc.Par(p).Format()[ParValue::Table] > 0;
    const bool before = p > range.Start.Par && doc.Par(p - 1).Format()[ParValue::Table] > 0;
    if (inTable && !before) starts.push_back(p);
  }
  return starts;
}

std::vector<TField*> Notes(TDoc& doc, TGoToKind kind) {
  std::vector<TField*> notes;
  ListStoryNotes(doc, notes, kind == TGoToKind::Footnote ? Story::Footnotes : Story::Endnotes);
  return notes;
}

// Pages and lines exist once the whole document is laid out; without the layout there are none.
ILayoutUpdate* LaidOut(TDoc& doc) {
  ILayoutUpdate* layout = LayoutUpdate();
  if (layout) layout->PaginateAll(doc);
  return layout;
}

// The caret with the page and the line in its paragraph that hold it.
TDocPos LocatedCaret(TDoc& doc, ILayoutUpdate& layout) {
  TDocPos caret = doc.Caret();
  // Only the copy is reset; the document's own caret keeps its page and line. A page of -1 is read
  // as "not found" in GoToStateOf.
  caret.Page = caret.Line = -1;
  layout.LocatePosition(doc, caret);
  return caret;
}

// The main-text and note lines of every page, in page order.
std::vector<const TLine*> TextLines(TDoc& doc) {
  std::vector<const TLine*> lines;
  // Lines without a paragraph are left out because the callers read line->Par unchecked. The list
  // borrows the pages' lines and owns none of them.
  for (int32_t page = 0; page < doc.PageCount(); ++page)
    for (const TLine* line : doc.Page(page).GetLines(StorySet::TextAndNotes))
      if (line->Par) lines.push_back(line);
  return lines;
}

// Both ends belong to the range, so a caret right behind a note still counts as in it.
bool Contains(const TDocRange& range, const TDocPos& pos) {
  return CompareDocPos(range.Start, pos) <= 0 && CompareDocPos(pos, range.Finish) <= 0;
}

}  // namespace

// What a case does not set keeps its default of Current -1 and Maximum 0. With no targets
// GoToTargetIndex then refuses whatever text it is given, so a missing layout needs no error of
// its own.
TGoToState GoToStateOf(TDoc& doc, TGoToKind kind) {
  TGoToState state;
  const TDocPos caret = doc.Caret();
  switch (kind) {
    case TGoToKind::Page: {
      ILayoutUpdate* layout = LaidOut(doc);
      if (!layout) break;
      state.Maximum = doc.PageCount();
      const TDocPos located = LocatedCaret(doc, *layout);
      state.Current = located.Page >= 0 && located.Page < state.Maximum ? located.Page : -1;
      break;
    }
    case TGoToKind::Line: {
      ILayoutUpdate* layout = LaidOut(doc);
      if (!layout) break;
      const std::vector<const TLine*> lines = TextLines(doc);
      state.Maximum = int32_t(lines.size());
      const TDocPos located = LocatedCaret(doc, *layout);
      for (int32_t i = 0; i < state.Maximum; ++i) {
        const TLine& line = *lines[size_t(i)];
        // A line is known by its paragraph and its number within it. When none matches the caret,
        // Current stays -1 and the next target is the first line.
        if (line.Par->Index() == located.Par && line.IndexInPar == located.Line) {
          state.Current = i;
          break;
        }
      }
      break;
    }
    case TGoToKind::Section:
      doc.UpdateSections();
      state.Maximum = doc.SectionCount();
      // The paragraph is capped at the last one of the main text, so a caret in the notes behind
      // it counts as being in that paragraph's section.
      state.Current = doc.SectionOfPar(std::min(caret.Par, doc.StoryLastPar(Story::Main))).Index();
      break;
    case TGoToKind::Paragraph: {
      // The caret's paragraph is numbered by the paragraphs with text before it, so that from an
      // empty one Previous goes to the nearest paragraph with text. The range's last paragraph
      // is always reachable, even when it is empty.
      const std::vector<int32_t> pars = ParagraphsWithText(doc);
      const int32_t last = std::min(GetTextAndNotesRange(doc).Finish.Par, doc.ParCount() - 1);
      // Counts the paragraphs with text ahead of par. With text in 2, 5 and 9 and an empty last
      // paragraph 10, Maximum is 3 + 1 = 4. A caret in the empty paragraph 7 gives Current 2, and
      // "-1" from there leads to index 1, paragraph 5.
      const auto before = [&pars](int32_t par) {
        return int32_t(std::lower_bound(pars.begin(), pars.end(), par) - pars.begin());
      };
      state.Maximum = before(last) + 1;
      state.Current = before(caret.Par);
      break;
    }
    case TGoToKind::Table: {
      const std::vector<int32_t> starts = TableStarts(doc);
      state.Maximum = int32_t(starts.size());
      state.Current = 0;
      // The starts ascend, so the last one at or before the caret wins, even when the caret is
      // already past the end of that table.
      for (int32_t i = 0; i < state.Maximum; ++i)
        if (starts[size_t(i)] <= caret.Par) state.Current = i;
      break;
    }
    case TGoToKind::Footnote:
    case TGoToKind::Endnote: {
      const std::vector<TField*> notes = Notes(doc, kind);
      state.Maximum = int32_t(notes.size());
      // Searched from the end: where two notes touch, both contain the shared position and the
      // later one is taken.
      for (int32_t i = state.Maximum - 1; i >= 0; --i) {
        if (Contains(notes[size_t(i)]->Range, caret)) {
          state.Current = i;
          break;
        }
      }
      break;
    }
    default: break;
  }
  return state;
}

// With Current 4 and Maximum 10, an empty text gives 5, "+3" gives 7, "+9" stops at 9, "-2" gives
// 2, "-9" stops at 0 and "7" gives 6. The index may have been written even when the answer is
// false, so it counts only after true.
bool GoToTargetIndex(const std::u16string& text, const TGoToState& state, int32_t& index) {
  if (text.empty()) {
    index = state.Current + 1;
    return index < state.Maximum;
  }
  const char16_t sign = text[0] == u'+' || text[0] == u'-' ? text[0] : 0;
  const std::u16string digits = sign ? text.substr(1) : text;
  // A sign alone leaves no digits and is refused. Nine digits at most keep n, and its sum with
  // Current, within int32_t.
  if (digits.empty() || digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    return false;
  int32_t n = 0;
  for (char16_t c : digits) n = n * 10 + (c - u'0');
  if (sign == u'-') {
    index = std::max(1, state.Current - n + 1) - 1;
  } else if (sign == u'+') {
    index = std::min(state.Maximum, state.Current + n + 1) - 1;
  } else {
    if (n < 1 || n > state.Maximum) return false;
    index = n - 1;
  }
  // Clamping alone does not make the index valid: with no targets "+1" ends at -1 and "-1" at 0,
  // and both are refused here.
  return index >= 0 && index < state.Maximum;
}

// The place is written only when the answer is true. The lists are built anew, so the index is
// checked against the present document and not against an earlier state.
bool GoToPlace(TDoc& doc, TGoToKind kind, int32_t index, TDocPos& place, bool backwards) {
  if (index < 0) return false;
  switch (kind) {
    case TGoToKind::Page: {
      // The first page from the target on (back from it for Previous) that shows text: a page
      // of a table row carried over or of a picture alone has no line to put the caret on.
      ILayoutUpdate* layout = LaidOut(doc);
      if (!layout) return false;
      for (int32_t page = index; page >= 0 && page < doc.PageCount(); page += backwards ? -1 : 1) {
        if (!doc.Page(page).FindFirstLine(StorySet::TextAndNotes)) continue;
        place = layout->FirstTextLineStart(doc, page);
        place.Page = page;
        return true;
      }
      return false;
    }
    case TGoToKind::Line: {
      if (!LaidOut(doc)) return false;
      const std::vector<const TLine*> lines = TextLines(doc);
      if (index >= int32_t(lines.size())) return false;
      const TLine& line = *lines[size_t(index)];
      place = TDocPos{line.Par->Index(), line.PlainOffset, 0, line.IndexInPar};
      return true;
    }
    case TGoToKind::Section:
      doc.UpdateSections();
      if (index >= doc.SectionCount()) return false;
      place = TDocPos{doc.Section(index).FirstPar(), 0, 0, 0};
      return true;
    case TGoToKind::Paragraph: {
      const std::vector<int32_t> pars = ParagraphsWithText(doc);
      const int32_t last = std::min(GetTextAndNotesRange(doc).Finish.Par, doc.ParCount() - 1);
      if (last < 0) return false;
      // An index past the list means the extra target that GoToStateOf counts for an empty last
      // paragraph: with text in 2, 5 and 9, index 3 leads to the range's last paragraph, 10.
      place = TDocPos{index < int32_t(pars.size()) ? pars[size_t(index)] : last, 0, 0, 0};
      return true;
    }
    case TGoToKind::Table: {
      const std::vector<int32_t> starts = TableStarts(doc);
      if (index >= int32_t(starts.size())) return false;
      place = TDocPos{starts[size_t(index)], 0, 0, 0};
      return true;
    }
    case TGoToKind::Footnote:
    case TGoToKind::Endnote: {
      const std::vector<TField*> notes = Notes(doc, kind);
      if (index >= int32_t(notes.size())) return false;
      place = notes[size_t(index)]->Range.Start;
      return true;
    }
    default: return false;
  }
}

}  // namespace tessarin
