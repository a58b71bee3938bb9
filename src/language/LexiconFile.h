// LexiconFile.h — the fixed lexicon file: a 24-byte header and a zlib stream of front-coded words
// in lexicon order. The reader trusts nothing in the header: a file whose stream disagrees with
// its counts and sizes, or whose words are out of order, is refused.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

constexpr uint32_t FixedLexiconMagic = 0xBFE54C02;
constexpr int32_t FixedLexiconHeaderSize = 24;
// No lexicon the program ships or reads is near these; they bound what a damaged header can ask.
constexpr int64_t MaxLexiconStreamSize = 64 << 20;
constexpr int64_t MaxLexiconFileSize = 64 << 20;
constexpr int32_t NoLexiconIndex = INT32_MIN;

// A decoded fixed lexicon: every word ended by a NUL in one buffer, its annotations (when the
// lexicon has them) following it up to the next word, each ended by a NUL too.
struct TFixedLexiconData {
  int32_t Language = 0;
  bool Annotated = false;
  std::string Text;
  std::vector<uint32_t> Starts;  // one per word plus the end of the text
  std::array<int32_t, 256> First{};
  std::array<int32_t, 256> Last{};
  std::vector<uint8_t> Characters;  // the bytes 32..255 that occur, in lexicon order

  int32_t Count() const { return Starts.empty() ? 0 : int32_t(Starts.size()) - 1; }
  // The word up to its NUL.
  std::string_view Word(int32_t i) const;
  // The annotations after the word, empty when it has none; an entry with an empty annotation
  // gives one empty text.
  bool IsAnnotatedEntry(int32_t i) const;
  std::vector<std::string_view> Annotations(int32_t i) const;
};

// Throws TReaderError naming the position where the file disagreed.
TFixedLexiconData DecodeFixedLexicon(std::span<const uint8_t> file);

// The file of the entries (a word, and with annotated a TAB before each annotation), sorted
// and freed of repeats here. Throws std::invalid_argument for an entry the format cannot hold.
std::vector<uint8_t> EncodeFixedLexicon(std::vector<std::string> entries, int32_t language, bool annotated);

}  // namespace tessarin
