// IHyphenator.h — what line breaking asks of the language tools when a word does not fit: the
// hyphenation points of a word, and the state of a running manual hyphenation.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;

// Manual hyphenation examines one line at a time: it has that line broken again and then reads
// whether the word at the line's end was offered to it and how much of the word stood on the line.
struct TManualHyphenation {
  bool Running = false;
  int32_t Par = 0;   // paragraph examined
  int32_t Line = 0;  // line index in that paragraph
  TDocRange Word{};  // the word found at the line's end
  bool Offered = false;
  int32_t Result = 0;  // the word's characters on the line, optional hyphens not counted
};

class IHyphenator {
public:
  virtual ~IHyphenator() = default;
  // The language has patterns or at least one custom word.
  virtual bool HasData(int32_t language) = 0;
  // Counts of word characters after which a hyphen may stand, ascending. Asked only for words
  // of at most MaxHyphenatedWord characters.
  virtual std::vector<int32_t> HyphenationPoints(int32_t language, std::string_view word) = 0;
  // The document's manual hyphenation state; nullptr when the document has none.
  virtual TManualHyphenation* ManualHyphenation(TDoc& doc) = 0;
};

constexpr int32_t MaxHyphenatedWord = 48;

// The installed hyphenator, borrowed. Without one, asking for hyphenation raises TNotAvailable.
IHyphenator& Hyphenator();
// nullptr without one: then no manual hyphenation can be running either.
IHyphenator* InstalledHyphenator();
void SetHyphenator(IHyphenator* hyphenator);  // nullptr uninstalls

}  // namespace tessarin
