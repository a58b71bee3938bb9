// FindReplaceFlow.h — what the Find/Replace window does, without its widgets: the option bits,
// the histories, the choice of the range searched, and the flows of Find Next, Find & Select
// All, Replace and Replace All with their messages and questions.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/model/DocPos.h"
#include "tools/search/DocumentSearch.h"

namespace tessarin {

class TDoc;

struct TFindReplaceHooks {
  // An information box.
  std::function<void(const std::u16string&)> Tell;
  // A Yes/No question; true for Yes.
  std::function<bool(const std::u16string&)> Ask;
  std::function<std::u16string()> ClipboardText;
  // The window shows its options ("More"); the empty-text message depends on it.
  std::function<bool()> OptionsShown;
  // After a selection changed by a search: scroll it into view and repaint.
  std::function<void(TDoc&)> ShowSelection;
};

namespace FindCommand {
enum : int32_t { Find = 0, Replace = 1, ReplaceAll = 3, None = 4 };
}  // namespace FindCommand

class TFindReplaceFlow {
public:
  static constexpr int32_t MaxSelectedRanges = 32767;

  explicit TFindReplaceFlow(TFindReplaceHooks hooks) : FHooks(std::move(hooks)) {}

  // The boxes' texts and the options byte (FindOption bits).
  std::u16string FindText;
  std::u16string ReplaceText;
  uint8_t Options = 0;
  std::vector<std::u16string> FindHistory;     // newest first
  std::vector<std::u16string> ReplaceHistory;
  int32_t LastCommand = FindCommand::None;
  bool SearchDone = false;
  bool ReplaceDone = false;
  // History length ("DocsToKeep"); at least one entry stays.
  int32_t HistoryLength = 10;

  // Nothing for an empty text; a text already present moves to the top.
  static void AddToHistory(std::vector<std::u16string>& history, const std::u16string& text, bool exact,
                           int32_t length);

  void FindNext(TDoc& doc);
  void FindAll(TDoc& doc);
  void ReplaceNext(TDoc& doc);
  void ReplaceAll(TDoc& doc);
  // The line at the window's top right: "Searching selection" or empty.
  std::u16string ScopeText(const TDoc& doc) const;

private:
  bool CompileFind(TDocumentSearch& search);
  bool CompileReplace(TDocumentSearch& search);
  // The selection is the range searched when it looks like a region, not like the word searched
  // for: several ranges, more than one paragraph, or 128 characters or more.
  bool SelectionIsScope(const TDoc& doc) const;
  bool IsFoundSelection(const TDoc& doc) const;
  void Select(TDoc& doc, const TDocRange& range);
  void Tell(const std::u16string& text) {
    if (FHooks.Tell) FHooks.Tell(text);
  }

  TFindReplaceHooks FHooks;
  // The last match the search selected, so that the next search goes on behind it.
  const TDoc* FFoundDoc = nullptr;
  TDocRange FFound{};
};

}  // namespace tessarin
