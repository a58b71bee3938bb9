/*
 * Turns a document's headings into the rows of the document map and works on that flat list. No
 * tree is stored: level 0 is the top, and an item's descendants are the run of deeper items
 * directly after it. BuildDocMapItems carries folding, selection and scroll position over from the
 * old list. The other functions derive visible rows, focus, selection, the ranges to edit and the
 * clipboard text from it.
 */
#include "ui/controlboard/DocMapItems.h"

#include <algorithm>

#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"

namespace tessarin {

int32_t TDocMapItems::IndexOfParagraph(int32_t paragraph, int32_t shownLevels) const {
  if (Items.empty()) return -1;
  // The first item is taken without looking at its paragraph, so a position before all headings
  // still gets row 0. With shown headings at paragraphs 3, 8 and 20, paragraph 10 gives 1 and
  // paragraph 1 gives 0. The break below relies on ascending paragraphs.
  int32_t result = Items[0].Level <= shownLevels ? 0 : -1;
  for (int32_t i = 1; i < Count(); ++i) {
    if (Items[size_t(i)].Paragraph > paragraph) break;
    if (Items[size_t(i)].Level <= shownLevels) result = i;
  }
  return result;
}

int32_t TDocMapItems::IndexOfStart(const TPar* object) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (Items[size_t(i)].Object == object) return i;
  return -1;
}

int32_t TDocMapItems::SelectedCount() const {
  return int32_t(std::ranges::count_if(Items, [](const TDocMapItem& item) { return item.Selected; }));
}

void TDocMapItems::ClearSelection() {
  for (TDocMapItem& item : Items) item.Selected = false;
}

// Takes ownership of the old list and returns either that list or a new one, so pointers into the
// old items must not be kept across the call. `changed` may be null.
std::unique_ptr<TDocMapItems> BuildDocMapItems(TDoc& doc, std::unique_ptr<TDocMapItems> old, bool* changed) {
  const std::vector<THeadingEntry> headings = CollectHeadings(doc);
  if (old && old->Count() == int32_t(headings.size())) {
    bool same = true;
    for (size_t i = 0; i < headings.size() && same; ++i) {
      const TDocMapItem& item = old->Items[i];
      same = item.Object == headings[i].Object && item.Level == headings[i].Level && item.Text == headings[i].Text;
    }
    if (same) {
      // Paragraph indexes move with edits above the headings without changing what shows.
      for (size_t i = 0; i < headings.size(); ++i) old->Items[i].Paragraph = headings[i].Par;
      if (changed) *changed = false;
      return old;
    }
  }
  auto items = std::make_unique<TDocMapItems>();
  for (const THeadingEntry& heading : headings) {
    TDocMapItem item;
    item.Text = heading.Text;
    item.Paragraph = heading.Par;
    item.Object = heading.Object;
    item.Plain = heading.Plain;
    item.Level = heading.Level;
    if (old) {
      const int32_t previous = old->IndexOfStart(heading.Object);
      // Folding and selection survive only for the same paragraph object with the same Plain text.
      // A change of level alone keeps them; a new or reworded heading starts with the defaults.
      if (previous >= 0 && old->Items[size_t(previous)].Plain == heading.Plain) {
        item.Collapsed = old->Items[size_t(previous)].Collapsed;
        item.Selected = old->Items[size_t(previous)].Selected;
      }
    }
    items->Items.push_back(std::move(item));
  }
  if (old) {
    items->HorzScroll = old->HorzScroll;
    items->TopRow = old->TopRow;
  }
  if (changed) *changed = true;
  return items;
}

std::vector<int32_t> VisibleRows(const TDocMapItems& items, int32_t shownLevels) {
  std::vector<int32_t> rows;
  for (int32_t i = 0; i < items.Count(); ++i) {
    const TDocMapItem& item = items.Items[size_t(i)];
    // Items too deep are skipped before their fold flag is read, so a collapsed item that does not
    // show hides nothing itself. For levels 0, 1, 2, 1, 0 with item 1 collapsed and all levels
    // shown, the rows are 0, 1, 3 and 4.
    if (item.Level > shownLevels) continue;
    rows.push_back(i);
    if (!item.Collapsed) continue;
    while (i + 1 < items.Count() && items.Items[size_t(i + 1)].Level > item.Level) ++i;
  }
  return rows;
}

int32_t VisibleFocus(const TDocMapItems& items, int32_t focus) {
  int32_t f = std::min(focus, items.Count() - 1);
  if (f < 0) return -1;
  // Climbs through the ancestors only, by accepting just items of a lower level than the last one
  // accepted. Each collapsed ancestor takes the focus, so the outermost wins: with levels 0, 1, 2
  // and items 0 and 1 collapsed, focus 2 moves to 0.
  int32_t ancestorLevel = items.Items[size_t(f)].Level;
  for (int32_t i = f - 1; i >= 0 && ancestorLevel > 0; --i) {
    const TDocMapItem& item = items.Items[size_t(i)];
    if (item.Level >= ancestorLevel) continue;
    ancestorLevel = item.Level;
    if (item.Collapsed) f = i;
  }
  return f;
}

std::vector<int32_t> SelectedItems(const TDocMapItems& items) {
  std::vector<int32_t> result;
  for (int32_t i = 0; i < items.Count(); ++i) {
    const TDocMapItem& item = items.Items[size_t(i)];
    if (!item.Selected) continue;
    result.push_back(i);
    if (!item.Collapsed) continue;
    // A collapsed heading brings its hidden descendants along, whether or not they are marked.
    // Advancing the outer index keeps them from being listed twice.
    while (i + 1 < items.Count() && items.Items[size_t(i + 1)].Level > item.Level) {
      ++i;
      result.push_back(i);
    }
  }
  return result;
}

bool CanShiftLevels(TDocMapItems& items, int32_t delta, int32_t shownLevels) {
  const std::vector<int32_t> selected = SelectedItems(items);
  if (selected.empty()) return false;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    TDocMapItem& item = items.Items[size_t(*it)];
    // NewLevel is written while testing, so the values count only after a true result. With
    // selected levels 0 and 2 and delta -1, the second item gets 1 before the first gets -1 and
    // the answer is false.
    item.NewLevel = item.Level + delta;
    if (item.NewLevel < 0 || item.NewLevel > shownLevels) return false;
  }
  return true;
}

void SelectedFragment(TDoc& doc, const TDocMapItems& items, bool withBody, int32_t shownLevels,
                      TCompoundFragment& fragment) {
  fragment.Clear();
  fragment.SetCount(0);
  // A whole paragraph runs to the start of the next one, so that deleting it leaves no empty
  // paragraph behind; the main text's last paragraph keeps its end.
  const int32_t mainLast = doc.StoryLastPar(Story::Main);
  const auto add = [&](int32_t par) {
    if (par < 0 || par > mainLast) return;
    // With 9 as the last paragraph, paragraph 4 runs from its start to the start of 5. Paragraph 9
    // stops one short of its length, and never below 0.
    const TDocPos end = par < mainLast ? TDocPos{par + 1, 0, 0, 0} : TDocPos{par, std::max(0, doc.Par(par).Length() - 1), 0, 0};
    fragment.Insert(fragment.Count(), TDocRange{{par, 0, 0, 0}, end});
  };
  for (const int32_t index : SelectedItems(items)) {
    const int32_t par = items.Items[size_t(index)].Paragraph;
    add(par);
    if (!withBody) continue;
    const int32_t end = HeadingBodyEnd(doc, par, shownLevels, false);
    for (int32_t body = par + 1; body < end; ++body) add(body);
  }
  fragment.Normalize();
}

std::u16string MapClipboardText(const TDocMapItems& items, int32_t shownLevels) {
  std::u16string text;
  for (const int32_t row : VisibleRows(items, shownLevels)) {
    const TDocMapItem& item = items.Items[size_t(row)];
    // Each row begins with a line break and one tab per level; the break before the first row is
    // erased after the loop.
    text += u"\r\n";
    text.append(size_t(std::max(0, item.Level)), u'\t');
    text += item.Text;
  }
  if (text.size() >= 2) text.erase(0, 2);
  // Text of nothing but spaces and control characters counts as no heading, as does an empty list.
  const bool any = std::ranges::any_of(text, [](char16_t c) { return c > u' '; });
  return any ? text : std::u16string(NoHeadingText);
}

}  // namespace tessarin
