// WordBoundaries.h — words, Internet addresses, file names and sentences in the plain streams
// of a document's paragraphs: the targets of Ctrl+Left and Ctrl+Right, the word under a
// double-click, the sentence of a mouse selection, and the sentence starts that statistics and
// AutoCorrect capitalisation rely on.
//
// Separators are those of the shared word-separator tables (CharClasses.h); a position that
// holds a Unicode character or lies in the result of a SYMBOL field separates words as well.
// With the edit option "Treat Internet addresses as words" an address is one word.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;

namespace WordState {
enum : uint8_t {
  TextAndNotesWalk = 40,  // words are walked over the text and the notes, not the current story
};
}  // namespace WordState

// A word found: where it starts and how many characters it has; length 0 means nothing was
// found, and Pos is then the position asked about.
struct TSpellRange {
  TDocPos Pos;
  int32_t Length = 0;
};

// The test of URLs and launching for a text that is an Internet address.
class IInternetAddresses {
public:
  virtual ~IInternetAddresses() = default;
  virtual bool IsInternetAddress(std::string_view text) const = 0;
};

// The capitalisation exceptions of a language's AutoCorrect options: abbreviations after whose
// dot no sentence starts ("Mr.").
class ICapitalExceptions {
public:
  virtual ~ICapitalExceptions() = default;
  virtual bool IsCapitalException(int32_t langId, std::string_view text) const = 0;
};

// Borrowed; nullptr uninstalls. Asking one that is not installed raises TNotAvailable.
void SetInternetAddresses(const IInternetAddresses* addresses);
void SetCapitalExceptions(const ICapitalExceptions* exceptions);
const IInternetAddresses* InstalledInternetAddresses();
const ICapitalExceptions* InstalledWordCapitalExceptions();

// The range words are walked in: the text and the notes while WordState::TextAndNotesWalk is
// set, else the current story (the header or footer being edited, or the story of the caret).
TDocRange GetWordWalkRange(TDoc& doc);

TDocPos GetPrevWordStart(TDoc& doc, const TDocPos& pos);
TDocPos GetNextWordStart(TDoc& doc, const TDocPos& pos);
// The word containing or touching the position.
TSpellRange GetWordAt(TDoc& doc, const TDocPos& pos);
TSpellRange GetUrlAt(TDoc& doc, const TDocPos& pos);
TSpellRange GetFileNameAt(TDoc& doc, const TDocPos& pos);
TSpellRange GetUrlOrFileNameAt(TDoc& doc, const TDocPos& pos);
TSpellRange GetWordOrUrlAt(TDoc& doc, const TDocPos& pos);

// A drive ("c:"), a network share ("\\server") or an extension in the sorted list of known
// file extensions (compared without regard to case).
bool IsFileNameText(std::string_view text, const std::vector<std::string>& extensions);

// A hand-typed list number: a single letter or digit, an integer or a Roman numeral at the
// paragraph start or after a break, followed by ")" or ".".
bool IsLetterOrNumberWord(TDoc& doc, const TSpellRange& word, std::string_view text);

bool IsSentenceStart(TDoc& doc, const TDocPos& pos);
// The sentence containing the position, without the blanks behind it; within one paragraph.
TDocRange GetSentenceAt(TDoc& doc, const TDocPos& pos);

}  // namespace tessarin
