#include "ui/dialogs/find/FindReplaceFlow.h"

#include <algorithm>

#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"

namespace tessarin {

namespace {

const std::u16string NoInstance = u"No (other) instance of the search item could be found.";
const std::u16string TooComplex =
    u"The search was stopped: the pattern takes too long to match in this text. Please simplify the pattern.";

std::u16string WithNumber(std::u16string text, int32_t number) {
  const size_t at = text.find(u"%d");
  if (at != std::u16string::npos) {
    const std::string digits = std::to_string(number);
    text.replace(at, 2, std::u16string(digits.begin(), digits.end()));
  }
  return text;
}

bool SameText(const std::u16string& a, const std::u16string& b, bool exact) {
  if (exact) return a == b;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (SearchFold(a[i]) != SearchFold(b[i])) return false;
  return true;
}

}  // namespace

void TFindReplaceFlow::AddToHistory(std::vector<std::u16string>& history, const std::u16string& text, bool exact,
                                    int32_t length) {
  if (text.empty()) return;
  const auto present = std::find_if(history.begin(), history.end(),
                                    [&](const std::u16string& entry) { return SameText(entry, text, exact); });
  if (present != history.end()) history.erase(present);
  const size_t keep = size_t(std::max(1, length));
  while (history.size() >= keep) history.pop_back();
  history.insert(history.begin(), text);
}

bool TFindReplaceFlow::CompileFind(TDocumentSearch& search) {
  if (FindText.empty()) {
    Tell(FHooks.OptionsShown && FHooks.OptionsShown()
             ? u"Please either specify text to find, or check \"Format\" below the \"Find\" box and specify a format "
               u"pattern to search for."
             : u"Please specify text to find.");
    return false;
  }
  if (search.SetFind(FindText, Options, {})) return true;
  std::u16string text = u"The \"Find what\" pattern is invalid.";
  if (!search.Error().empty()) text += u"\r\r" + search.Error();
  Tell(text);
  return false;
}

bool TFindReplaceFlow::CompileReplace(TDocumentSearch& search) {
  if (search.SetReplace(ReplaceText)) return true;
  std::u16string text = u"The \"Replace with\" pattern is invalid.";
  if (!search.Error().empty()) text += u"\r\r" + search.Error();
  Tell(text);
  return false;
}

bool TFindReplaceFlow::IsFoundSelection(const TDoc& doc) const {
  if (FFoundDoc != &doc || !HasSelection(doc) || doc.Selection().Count() != 1) return false;
  const TDocRange& range = doc.Selection().GetRange(0);
  return SamePos(range.Start, FFound.Start) && SamePos(range.Finish, FFound.Finish);
}

bool TFindReplaceFlow::SelectionIsScope(const TDoc& doc) const {
  if (!HasSelection(doc) || IsFoundSelection(doc)) return false;
  const TCompoundFragment& selection = doc.Selection();
  if (selection.Count() > 1) return true;
  const TDocRange& range = selection.GetRange(0);
  if (range.Start.Par != range.Finish.Par) return true;
  return range.Finish.Offset - range.Start.Offset >= 128;
}

std::u16string TFindReplaceFlow::ScopeText(const TDoc& doc) const {
  return SelectionIsScope(doc) ? u"Searching selection" : u"";
}

void TFindReplaceFlow::Select(TDoc& doc, const TDocRange& range) {
  SetSelection(doc, range.Start.Par, range.Start.Offset, 0, range.Finish.Offset, range.Finish.Par);
  FFoundDoc = &doc;
  FFound = doc.Selection().Count() == 1 ? doc.Selection().GetRange(0) : range;
  if (FHooks.ShowSelection) FHooks.ShowSelection(doc);
}

void TFindReplaceFlow::FindNext(TDoc& doc) {
  TDocumentSearch search(doc);
  if (!CompileFind(search)) return;
  AddToHistory(FindHistory, FindText, Options & FindOption::ExactMatch, HistoryLength);
  SearchDone = true;
  LastCommand = FindCommand::Find;
  const bool scoped = SelectionIsScope(doc);
  if (scoped) {
    TDocRange outer;
    doc.Selection().GetOuterRange(outer);
    search.SetRange(outer);
  }
  const bool backward = (Options & FindOption::Backward) != 0;
  TDocPos start = doc.Caret();
  if (HasSelection(doc)) {
    TDocRange outer;
    doc.Selection().GetOuterRange(outer);
    start = scoped ? (backward ? outer.Finish : outer.Start) : (backward ? outer.Start : outer.Finish);
  }
  TSearchOutcome found = search.SearchFrom(start);
  const TDocPos rangeStart = backward ? search.Range().Finish : search.Range().Start;
  if (found.Status == TMatchStatus::NoMatch && !SamePos(start, rangeStart)) {
    const std::u16string question =
        scoped ? u"Tessarin has finished searching the selection.\rWould you like to search the remainder of this "
                 u"document?"
               : u"Tessarin has reached one end of the document.\rWould you like to relaunch searching from the "
                 u"other end of this document?";
    if (FHooks.Ask && FHooks.Ask(question)) {
      if (scoped) search.SetRange(GetTextAndNotesRange(doc));
      found = search.SearchFrom(backward ? search.Range().Finish : search.Range().Start);
    } else {
      return;
    }
  }
  if (found.Status == TMatchStatus::TooComplex) {
    Tell(TooComplex);
  } else if (found.Status == TMatchStatus::Match) {
    Select(doc, found.Selected);
  } else {
    Tell(NoInstance);
  }
}

void TFindReplaceFlow::FindAll(TDoc& doc) {
  TDocumentSearch search(doc);
  if (!CompileFind(search)) return;
  AddToHistory(FindHistory, FindText, Options & FindOption::ExactMatch, HistoryLength);
  if (SelectionIsScope(doc)) {
    TDocRange outer;
    doc.Selection().GetOuterRange(outer);
    search.SetRange(outer);
  }
  bool tooComplex = false;
  const std::vector<TDocRange> found = search.FindAll(MaxSelectedRanges, tooComplex);
  if (found.empty()) {
    Tell(tooComplex ? TooComplex : NoInstance);
    return;
  }
  SetSelection(doc, found[0].Start.Par, found[0].Start.Offset, 0, found[0].Finish.Offset, found[0].Finish.Par);
  for (size_t i = 1; i < found.size(); ++i) {
    KeepSelectionForMultiSelect(doc);
    SetSelection(doc, found[i].Start.Par, found[i].Start.Offset, SelectFlag::AddToMulti | SelectFlag::NoRefresh,
                 found[i].Finish.Offset, found[i].Finish.Par);
  }
  FFoundDoc = nullptr;
  if (FHooks.ShowSelection) FHooks.ShowSelection(doc);
  if (int32_t(found.size()) >= MaxSelectedRanges) {
    Tell(WithNumber(u"Tessarin found too many items. They cannot all be selected together.\rOnly the first %d items "
                    u"were actually selected.",
                    MaxSelectedRanges));
  } else {
    Tell(WithNumber(u"Search complete. Tessarin found and selected %d occurrence(s).", int32_t(found.size())));
  }
}

void TFindReplaceFlow::ReplaceNext(TDoc& doc) {
  TDocumentSearch search(doc);
  search.ClipboardText = FHooks.ClipboardText;
  if (!CompileFind(search) || !CompileReplace(search)) return;
  AddToHistory(FindHistory, FindText, Options & FindOption::ExactMatch, HistoryLength);
  AddToHistory(ReplaceHistory, ReplaceText, Options & FindOption::ExactMatch, HistoryLength);
  ReplaceDone = true;
  if (HasSelection(doc) && doc.Selection().Count() == 1) {
    TDocRange result{};
    if (search.ReplaceSelection(doc.Selection().GetRange(0), result)) {
      SetSelection(doc, result.Finish.Par, result.Finish.Offset, 0, result.Finish.Offset, result.Finish.Par);
      doc.Caret() = result.Finish;
    }
  }
  FindNext(doc);
  LastCommand = FindCommand::Replace;
}

void TFindReplaceFlow::ReplaceAll(TDoc& doc) {
  TDocumentSearch search(doc);
  search.ClipboardText = FHooks.ClipboardText;
  if (!CompileFind(search) || !CompileReplace(search)) return;
  AddToHistory(FindHistory, FindText, Options & FindOption::ExactMatch, HistoryLength);
  AddToHistory(ReplaceHistory, ReplaceText, Options & FindOption::ExactMatch, HistoryLength);
  ReplaceDone = true;
  LastCommand = FindCommand::ReplaceAll;
  if (SelectionIsScope(doc)) {
    TDocRange outer;
    doc.Selection().GetOuterRange(outer);
    search.SetRange(outer);
  }
  const TReplaceAllOutcome outcome = search.ReplaceAll();
  FFoundDoc = nullptr;
  if (outcome.Count == 0) {
    Tell(outcome.TooComplex ? TooComplex : NoInstance);
    return;
  }
  if (FHooks.ShowSelection) FHooks.ShowSelection(doc);
  Tell(outcome.TooComplex ? TooComplex : WithNumber(u"Search complete. Replaced %d occurrence(s).", outcome.Count));
}

}  // namespace tessarin
