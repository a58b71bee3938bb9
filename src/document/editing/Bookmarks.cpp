/*
 * Creates, finds and moves between bookmarks, which are fields whose instruction holds the name.
 * Lookups go through the name lists of the document's field index, so GoToBookmark refreshes it
 * before searching and InsertBookmark between its insertions. The previous and next commands pick
 * a neighbour in that list by position and leave the jump to GoToBookmark. Names are compared
 * through Fold, so spellings that differ in case count as one name.
 */
#include "document/editing/Bookmarks.h"

#include <algorithm>
#include <memory>

#include "document/editing/Fields.h"
#include "document/editing/LinkHistory.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/CharClasses.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"

namespace tessarin {

namespace {

constexpr size_t SuggestedNameLength = 40;

// Takes in the Western letters from 0xE0 besides the ASCII ones. 0xF7 and 0xFF are left alone
// because 32 less would give the multiplication sign and ß, not their capitals.
uint8_t Fold(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
  if (c >= 0xE0 && c != 0xF7 && c != 0xFF) return uint8_t(c - 32);
  return c;
}

std::u16string Widen(std::string_view text) {
  std::u16string wide;
  // Goes through unsigned char so that a byte above 0x7F does not turn negative and widen to
  // 0xFFxx.
  for (char c : text) wide += char16_t(static_cast<unsigned char>(c));
  return wide;
}

bool NameInList(const std::vector<TBookmarkName>& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [&](const TBookmarkName& entry) { return SameBookmarkName(entry.Name, name); });
}

void PlaceCaret(TDoc& doc, const TDocPos& pos) {
  if (ILayoutUpdate* layout = LayoutUpdate()) {
    layout->SetCaretAt(doc, pos);
  } else {
    doc.Caret().Par = pos.Par;
    doc.Caret().Offset = pos.Offset;
  }
}

// The bookmark's name as it stands in the name list, so that a jump remembers its spelling.
const TBookmarkName* FindBookmarkName(TDoc& doc, std::string_view name) {
  for (const TBookmarkName& entry : doc.FieldIndex().BookmarkNames())
    if (entry.Field && SameBookmarkName(entry.Name, name)) return &entry;
  return nullptr;
}

}  // namespace

bool SameBookmarkName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(uint8_t(a[i])) != Fold(uint8_t(b[i]))) return false;
  return true;
}

bool IsBookmarkNameUsed(TDoc& doc, std::string_view name, const std::vector<std::string>* extra) {
  if (NameInList(doc.FieldIndex().SortedBookmarkNames(), name)) return true;
  return extra && std::any_of(extra->begin(), extra->end(),
                              [&](const std::string& other) { return SameBookmarkName(other, name); });
}

std::string SuggestBookmarkName(TDoc& doc, const TDocRange& given) {
  TDocRange range = given;
  if (IsEmptyRange(range)) {
    // An empty range becomes the stretch from the caret to the end of its sentence; a caret
    // outside the sentence is first moved to the nearer end.
    const TDocRange sentence = GetSentenceAt(doc, doc.Caret());
    range.Start = doc.Caret();
    if (CompareDocPos(range.Start, sentence.Start) < 0) range.Start = sentence.Start;
    if (CompareDocPos(range.Start, sentence.Finish) > 0) range.Start = sentence.Finish;
    range.Finish = sentence.Finish;
  }
  std::u16string text = GetRangeTextW(doc, range, 0);
  if (text.size() > SuggestedNameLength) text.resize(SuggestedNameLength);
  if (text.empty() && range.Start.Par >= 0 && range.Start.Par < doc.ParCount())
    text = doc.Par(range.Start.Par).GetListLabelText();

  std::string name;
  for (char16_t c : text)
    if (c <= 255) name += char(uint8_t(c));
  if (name.size() > SuggestedNameLength) name.resize(SuggestedNameLength);
  for (char& c : name)
    if (InClass(WordSeparators(), uint8_t(c)) || InClass(QuoteChars(), uint8_t(c))) c = '_';
  // A leading digit gets an underscore in front: "2nd" becomes "_2nd" and, if that is taken,
  // "_2nd_1". Trailing underscores go, so a text of separators alone ends up empty and gets
  // "Bookmark_1" or the next free number.
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') name.insert(name.begin(), '_');
  while (!name.empty() && name.back() == '_') name.pop_back();

  if (name.empty()) {
    for (int32_t n = 1;; ++n) {
      std::string candidate = "Bookmark_" + std::to_string(n);
      if (!IsBookmarkNameUsed(doc, candidate, nullptr)) return candidate;
    }
  }
  if (!IsBookmarkNameUsed(doc, name, nullptr)) return name;
  for (int32_t n = 1;; ++n) {
    std::string candidate = name + "_" + std::to_string(n);
    if (!IsBookmarkNameUsed(doc, candidate, nullptr)) return candidate;
  }
}

TField* InsertBookmark(TDoc& doc, const std::string& name) {
  std::vector<TDocRange> ranges;
  if (HasSelection(doc)) {
    for (int32_t r = 0; r < doc.Selection().Count(); ++r) ranges.push_back(doc.Selection().GetRange(r));
  } else {
    ranges.push_back(TDocRange{doc.Caret(), doc.Caret()});
  }
  TField* last = nullptr;
  int32_t next = 2;
  for (size_t r = 0; r < ranges.size(); ++r) {
    std::string own = name;
    // The first name is taken unchecked. The refresh lets the list show the bookmark of the round
    // before: with "Fig" over three ranges and "Fig_2" taken, the names are "Fig", "Fig_3" and
    // "Fig_4".
    if (r > 0) {
      doc.FieldIndex().Refresh();
      do {
        own = name + "_" + std::to_string(next++);
      } while (NameInList(doc.FieldIndex().BookmarkNames(), own));
    }
    auto field = std::make_unique<TField>();
    field->Class = FieldClass::Bookmark;
    field->Instruction = Widen(own);
    last = &InsertFieldMarks(doc, std::move(field), ranges[r], 0, LastMarkRank);
  }
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = doc.Caret();
  actions.ScrollX = UndefValue;
  actions.Selection->Assign(doc.Selection());
  return last;
}

void GoToBookmark(TDoc& doc, std::string_view name, bool select, TField* link) {
  doc.FieldIndex().Refresh();
  const TBookmarkName* entry = FindBookmarkName(doc, name);
  TDocRange range;
  if (!entry || !doc.FieldIndex().GetFieldRange(*entry->Field, range)) return;
  // entry points into the index's name list, so the spelling is copied before the steps below can
  // change that list.
  const std::string found = entry->Name;
  if (doc.EditedHeaderFooter()) doc.ToggleHeaderFooterMode(nullptr, 0, nullptr);
  {
    // The caret goes to the end with scrolling held off, the layout then scrolls to it, and at
    // last the caret moves to the start, where it stays.
    TPushedState noScroll(doc.State(), DocState::NoCaretScroll);
    doc.Selection().Clear();
    PlaceCaret(doc, range.Finish);
    if (select) doc.Selection().GetRange(0) = range;
  }
  if (ILayoutUpdate* layout = LayoutUpdate()) {
    layout->ScrollToCaret(doc, 1);
    layout->InvalidateSpotlight(doc);
  }
  PlaceCaret(doc, range.Start);
  if (link) AddToLinkHistory(doc, *link);
  doc.CurrentBookmark() = found;
}

void GoToPreviousBookmark(TDoc& doc) {
  // A copy, because GoToBookmark refreshes the index while it still uses the name it was handed as
  // a view.
  const std::vector<TBookmarkName> names = doc.FieldIndex().BookmarkNames();
  if (names.empty()) return;
  const TDocPos reference = HasSelection(doc) ? doc.Selection().GetRange(0).Start : doc.Caret();
  size_t target = names.size() - 1;
  // Relies on the list running in document order. The target is the one before the first bookmark
  // that ends at or behind the reference: with ends at 10, 20 and 30 and the caret at 25, it is
  // the one ending at 20.
  for (size_t i = 0; i < names.size(); ++i) {
    TDocRange range;
    if (!names[i].Field || !doc.FieldIndex().GetFieldRange(*names[i].Field, range)) continue;
    if (CompareDocPos(range.Finish, reference) >= 0) {
      target = i == 0 ? names.size() - 1 : i - 1;
      break;
    }
  }
  GoToBookmark(doc, names[target].Name, false, nullptr);
}

void GoToNextBookmark(TDoc& doc) {
  const std::vector<TBookmarkName> names = doc.FieldIndex().BookmarkNames();
  if (names.empty()) return;
  const TDocPos reference = HasSelection(doc) ? doc.Selection().GetRange(0).Finish : doc.Caret();
  size_t target = 0;
  // Walks back while bookmarks start behind the reference: starts 10, 20, 30 and caret 15 lead to
  // 20. One that starts exactly there counts as passed, so repeated calls move on from the start
  // where a jump leaves the caret.
  for (size_t i = names.size(); i-- > 0;) {
    TDocRange range;
    if (!names[i].Field || !doc.FieldIndex().GetFieldRange(*names[i].Field, range)) continue;
    if (CompareDocPos(range.Start, reference) <= 0) break;
    target = i;
  }
  GoToBookmark(doc, names[target].Name, false, nullptr);
}

void RegisterBookmarkBodies() {
  RegisterOperationBody(otInsertBookmark, [](TDoc& doc, const TOperationParams& params, TBodyResult& result) {
    result.Field = InsertBookmark(doc, params.Ref<std::string>(0));
  });
  RegisterOperationBody(otRemoveBookmark, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    if (const TBookmarkName* entry = FindBookmarkName(doc, params.Ref<std::string>(0))) RemoveField(doc, *entry->Field);
  });
}

}  // namespace tessarin
