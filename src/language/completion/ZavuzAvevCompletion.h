// ZavuzAvevCompletion.h — completions for the word or phrase being typed, ranked by how the user
// writes (the words the spellchecker met while the user typed, the phrases collected from the
// user's text, the words of the paragraphs around the caret), and the learning side that counts
// each correctly typed word with the one and two words before it. One state serves the whole
// program: the candidates of the last keystroke, the spellchecker they came from and the typed
// prefix that a chosen candidate replaces.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/layout/WordBoundaries.h"
#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
class TSpellcheckManager;
class TSpellchecker;
class TSpellWordList;
class TSpellCase;
class TOverusedWords_LangData;

// A candidate; Found is its index in the found words of the spellchecker it came from, -1 when
// it has none (it came from the other English spellchecker).
struct TZavuzAvevCandidate {
  std::string Word;
  int32_t Found = -1;
  bool operator==(const TZavuzAvevCandidate&) const = default;
};

// The edit flags read here.
namespace ZavuzAvevFlag {
enum : uint32_t { On = 0x1000, SuspendedWithSpelling = 0x2000, SkipEncrypted = 0x4000 };
}  // namespace ZavuzAvevFlag

constexpr int32_t ZavuzAvevPrefixWindow = 63;
constexpr int32_t ZavuzAvevNearbyBudgetMs = 50;
// The sound events of the popup.
constexpr int32_t ZavuzAvevSuggestionSound = 2190;
constexpr int32_t ZavuzAvevAcceptSound = 2200;

struct TZavuzAvevState {
  std::vector<TZavuzAvevCandidate> Completions;
  TSpellchecker* Spellchecker = nullptr;
  // The typed text a completion replaces: paragraph, offset and length.
  TSpellRange Prefix;
  void Clear() {
    Completions.clear();
    Spellchecker = nullptr;
    Prefix = {};
  }
};

// The program's one state.
TZavuzAvevState& ZavuzAvev();

// The words of the caret's document counted by paragraph and kept up to date through the model's
// notice of changed paragraphs (ParTextWatch.h), so that scoring by the nearby text looks the
// candidates up instead of reading the whole text at every key. The program installs it; without
// it the text is read, within the time budget.
void InstallZavuzAvevWordIndex();
void UninstallZavuzAvevWordIndex();

// Fills ZavuzAvev() for the caret of the document (empty when nothing is to be offered).
// overwrite: the main window types in overwrite mode.
void ZavuzAvevComplete(TSpellcheckManager& manager, TDoc& doc, bool overwrite);

// Learns the correctly typed word of the range with the one and the two words before it.
void CollectZavuzAvevWord(TDoc& doc, const TDocRange& range, TSpellchecker& checker);

// Takes the candidate at the index of ZavuzAvev(): its counts change, it replaces the typed prefix
// (one undo step) and is learned as a typed word. False when there is nothing to accept.
bool AcceptZavuzAvevWord(TDoc& doc, int32_t index);

// The steps that need no document, for the engine above and its tests.
namespace ZavuzAvevSteps {
// The found words starting with the prefix (ignoring case, at least as long), each in the letter
// case of the prefix. Nothing for a prefix shorter than three characters.
std::vector<TZavuzAvevCandidate> Gather(const TSpellWordList& found, std::string_view prefix, const TSpellCase& letters);
// The entry in the letter case of what was typed.
std::string InTypedCase(const std::string& entry, std::string_view prefix, const TSpellCase& letters);
// Sorts candidates with their scores: higher score first, then more often found, then shorter.
void SortByScore(std::vector<TZavuzAvevCandidate>& list, std::vector<int32_t>& scores, const TSpellWordList& found);
// Drops what adds fewer than addedLength characters to the prefix, and after each such candidate
// those that follow it with less than half of its score.
void DropShort(std::vector<TZavuzAvevCandidate>& list, std::vector<int32_t>& scores, size_t prefixLength,
               int32_t addedLength);
// Drops a phrase whose first word is a candidate ranked above it.
void DropPhraseDuplicates(std::vector<TZavuzAvevCandidate>& list, std::vector<int32_t>& scores, std::string_view prefix,
                          bool sentenceStart, const TSpellCase& letters);
// Puts the forms of one word side by side: going down the list, a candidate related to the
// leader of an earlier group (a shared inflected form, homophone or derived form, and the same
// letter-case class of its dictionary form) moves behind that group, with its score when scores
// are given. caseClass answers the class of a candidate's dictionary form.
void GroupForms(std::vector<TZavuzAvevCandidate>& list, std::vector<int32_t>* scores, const TOverusedWords_LangData& data,
                const std::function<int32_t(const std::string&)>& caseClass);
}  // namespace ZavuzAvevSteps

}  // namespace tessarin
