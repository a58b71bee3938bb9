// FindReplaceFlow.h — what the Find/Replace window does, without its widgets: the option bits,
// the histories, and the flows of Find Next, Find & Select All, Replace and Replace All with
// their messages and questions, and each open document's find state.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/model/DocPos.h"
#include "tools/search/DocumentSearch.h"

namespace tessarin {

class TDoc;

struct TFindReplaceHooks {
  // An information box.
  std::function<void(const std::u16string&)> Tell;
  // A Yes/No question that the user may ask not to be asked again (the optional message of the
  // index given); true for Yes.
  std::function<bool(const std::u16string&, int32_t)> Ask;
  // The window shows its options ("More"); the empty-text message depends on it.
  std::function<bool()> OptionsShown;
  // After a selection changed by a search: scroll it into view and repaint.
  std::function<void(TDoc&)> ShowSelection;
  // The progress of a long Find & Select All or Replace All, and Esc to cancel it.
  TLongPassHooks LongPass;
};

// What a search covers: the whole text, the selection, or the rest of the document after the
// selection was searched.
namespace FindScope {
enum : uint8_t { Whole = 0, Selection = 1, Remainder = 2 };
}  // namespace FindScope

// What one document keeps of the searches made in it, so that each open document goes on with
// its own series of searches: the scope and the ranges searched, the last match, and where the
// series began.
struct TFindState {
  uint8_t Scope = FindScope::Whole;
  // The ranges searched while the scope is not the whole text.
  std::vector<TDocRange> Range;
  // The selection that became the scope; its complement is the remainder.
  std::vector<TDocRange> ScopeSelection;
  // The selected part of the last match as it was selected, and the whole match with its
  // context parts; meaningful while FoundSelection is set.
  bool FoundSelection = false;
  TDocRange Found{};
  TDocRange LastMatch{};
  // Where the current series of searches began.
  bool StartSet = false;
  TDocPos Start{};
  // The selection (or the caret) the last search left, to tell a selection the user made since.
  std::vector<TDocRange> Left;
};

namespace FindCommand {
enum : int32_t { Find = 0, Replace = 1, ReplaceAll = 3, None = 4 };
}  // namespace FindCommand

// The optional messages the searches ask.
namespace FindQuestion {
enum : int32_t { OtherEnd = 19, Remainder = 37 };
}  // namespace FindQuestion

class TFindReplaceFlow {
public:
  static constexpr int32_t MaxSelectedRanges = 32767;
  // Restarts at the other end within one command before the search gives up.
  static constexpr int32_t MaxRestarts = 15;

  explicit TFindReplaceFlow(TFindReplaceHooks hooks) : FHooks(std::move(hooks)) {}

  // The boxes' texts and the options byte (FindOption bits).
  std::u16string FindText;
  std::u16string ReplaceText;
  uint8_t Options = 0;
  // The formats searched for and applied; empty when the window's Format boxes are off.
  TFindFormat FindFormat;
  TFindFormat ReplaceFormat;
  // The Find box's Format box is checked: the empty-text message points at its buttons.
  bool FindFormatChecked = false;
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
  // The browse command's Find: a Find Next in the direction given, with the options as they
  // were afterwards; the browse ends the series of searches. False, with nothing said, without
  // a text to find or with one that does not compile.
  bool BrowseFind(TDoc& doc, bool forwards);
  void FindAll(TDoc& doc);
  void ReplaceNext(TDoc& doc);
  void ReplaceAll(TDoc& doc);
  // The line at the window's top right: "Searching selection", "Searching document remainder"
  // or empty.
  std::u16string ScopeText(const TDoc& doc) const;
  // The scope the next search would take (FindScope).
  uint8_t Scope(const TDoc& doc) const;
  // The window offers "selection" and "whole document" for a selection that is no match found
  // and cuts no word; the user's choice there (a FindScope, -1 none) decides the next search.
  bool OffersScopeChoice(const TDoc& doc) const;
  int8_t ScopeChoice = -1;
  // The find state of a document (a fresh one for a document not searched yet).
  const TFindState& FindState(const TDoc& doc) const { return StateOf(doc); }
  // A series of searches begins at the caret, unless one is under way in the document.
  void InitFindPosition(TDoc& doc);
  // The document forgets where its series of searches began (after a browse command); the
  // window's closing makes every document forget it.
  void ClearFindPosition(const TDoc& doc) { StateOf(doc).StartSet = false; }
  void ClearFindPositions();

private:
  // Each document's state under its serial number, which no other document of the session
  // takes; an entry is made at the first look.
  TFindState& StateOf(const TDoc& doc) const;

  bool CompileFind(TDocumentSearch& search);
  bool CompileReplace(TDocumentSearch& search);
  // Takes up the find state of the document; a selection the user changed since the last
  // search there starts a new scope.
  void Begin(TDoc& doc);
  bool IsFoundSelection(const TDoc& doc) const;
  // A selection is the scope when it looks like a region, not like the word searched for.
  uint8_t DetermineScope(const TDoc& doc) const;
  // Sets the scope and the range searched; true when the selection has just become the scope.
  bool PrepareSearchRange(TDoc& doc, TDocumentSearch& search);
  // The search reached the end of its range: asks whether to go on at the other end (or in
  // the rest of the document) and sets the range for it.
  bool AskToContinue(TDoc& doc, TDocumentSearch& search);
  // Back to where the searches began, inside the range searched.
  void ClampCaretToRange(TDoc& doc, const TDocRange& range);
  void Select(TDoc& doc, const TSearchOutcome& found);
  void PlaceCaret(TDoc& doc, const TDocPos& pos);
  void Leave(TDoc& doc);
  void Tell(const std::u16string& text) {
    if (FHooks.Tell) FHooks.Tell(text);
  }

  TFindReplaceHooks FHooks;
  mutable std::unordered_map<int32_t, TFindState> FStates;
  int32_t FRestarts = 0;
};

}  // namespace tessarin
