#include "ui/dialogs/find/GoToTargets.h"

#include <algorithm>
#include <vector>

#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TField.h"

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

bool Contains(const TDocRange& range, const TDocPos& pos) {
  return CompareDocPos(range.Start, pos) <= 0 && CompareDocPos(pos, range.Finish) <= 0;
}

}  // namespace

TGoToState GoToStateOf(TDoc& doc, TGoToKind kind) {
  TGoToState state;
  const TDocPos caret = doc.Caret();
  switch (kind) {
    case TGoToKind::Section:
      doc.UpdateSections();
      state.Maximum = doc.SectionCount();
      state.Current = doc.SectionOfPar(std::min(caret.Par, doc.StoryLastPar(Story::Main))).Index();
      break;
    case TGoToKind::Paragraph: {
      const std::vector<int32_t> pars = ParagraphsWithText(doc);
      state.Maximum = int32_t(pars.size());
      state.Current = int32_t(std::lower_bound(pars.begin(), pars.end(), caret.Par) - pars.begin());
      if (state.Current >= state.Maximum || pars[size_t(state.Current)] != caret.Par) --state.Current;
      state.Current = std::max(state.Current, -1);
      break;
    }
    case TGoToKind::Table: {
      const std::vector<int32_t> starts = TableStarts(doc);
      state.Maximum = int32_t(starts.size());
      state.Current = 0;
      for (int32_t i = 0; i < state.Maximum; ++i)
        if (starts[size_t(i)] <= caret.Par) state.Current = i;
      break;
    }
    case TGoToKind::Footnote:
    case TGoToKind::Endnote: {
      const std::vector<TField*> notes = Notes(doc, kind);
      state.Maximum = int32_t(notes.size());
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

bool GoToTargetIndex(const std::u16string& text, const TGoToState& state, int32_t& index) {
  if (text.empty()) {
    index = state.Current + 1;
    return index < state.Maximum;
  }
  const char16_t sign = text[0] == u'+' || text[0] == u'-' ? text[0] : 0;
  const std::u16string digits = sign ? text.substr(1) : text;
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
  return index >= 0 && index < state.Maximum;
}

bool GoToPlace(TDoc& doc, TGoToKind kind, int32_t index, TDocPos& place) {
  if (index < 0) return false;
  switch (kind) {
    case TGoToKind::Section:
      doc.UpdateSections();
      if (index >= doc.SectionCount()) return false;
      place = TDocPos{doc.Section(index).FirstPar(), 0, 0, 0};
      return true;
    case TGoToKind::Paragraph: {
      const std::vector<int32_t> pars = ParagraphsWithText(doc);
      if (pars.empty()) return false;
      place = TDocPos{index < int32_t(pars.size()) ? pars[size_t(index)] : pars.back(), 0, 0, 0};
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
