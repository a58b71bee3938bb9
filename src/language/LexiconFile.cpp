/*
 * Reads and writes sorted word lists in a compact form: a header followed by a zlib stream in
 * which each word gives only what differs from the word before. Decoding checks the header's sizes
 * before it inflates, rebuilds the words into one buffer and indexes them by first letter.
 * Encoding sorts the entries in the order the decoder insists on, so the two must be changed
 * together.
 */
#include "language/LexiconFile.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "foundation/Errors.h"
#include "language/SpellText.h"

namespace tessarin {

namespace {

// Little-endian and without a bounds check; the caller has already made sure that the whole header
// is there.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

void PutLexiconU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int32_t i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

[[noreturn]] void Refuse(const std::string& what, int64_t position) { throw TReaderError("fixed lexicon: " + what, position); }

// Inflates in a single call and accepts only a stream that ends at exactly size bytes.
std::vector<uint8_t> InflateExactly(std::span<const uint8_t> compressed, size_t size) {
  std::vector<uint8_t> out(size + 1);  // one byte more shows a stream longer than the header says
  z_stream z{};
  if (inflateInit(&z) != Z_OK) Refuse("cannot start decompression", FixedLexiconHeaderSize);
  z.next_in = const_cast<Bytef*>(compressed.data());
  z.avail_in = uInt(compressed.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int result = inflate(&z, Z_FINISH);
  // The totals are saved and the stream is released before the check, because Refuse throws.
  const uLong total = z.total_out;
  const uLong consumed = z.total_in;
  inflateEnd(&z);
  if (result != Z_STREAM_END || total != size) {
    Refuse("the word stream does not decompress to the size the header gives", FixedLexiconHeaderSize + int64_t(consumed));
  }
  out.resize(size);
  return out;
}

// The part before the first tab. Without a tab find gives npos, and the minimum leaves the whole
// entry.
std::string_view EntryWord(std::string_view entry) { return entry.substr(0, std::min(entry.find('\t'), entry.size())); }

uint8_t ToggleCase(const TSpellCase& letters, uint8_t ch) { return letters.IsLower(ch) ? letters.Upper(ch) : letters.Lower(ch); }

}  // namespace

std::string_view TFixedLexiconData::Word(int32_t i) const {
  const char* start = Text.data() + Starts[size_t(i)];
  return std::string_view(start);  // every word is ended by a NUL inside the buffer
}

// The distance to the next start exceeds the word and its NUL only if annotations follow: "cat",
// NUL, "noun", NUL takes 9 bytes against 4.
bool TFixedLexiconData::IsAnnotatedEntry(int32_t i) const {
  return Starts[size_t(i) + 1] - Starts[size_t(i)] > Word(i).size() + 1;
}

// Steps from NUL to NUL up to the start of the next entry. An entry without annotations gives an
// empty list.
std::vector<std::string_view> TFixedLexiconData::Annotations(int32_t i) const {
  std::vector<std::string_view> result;
  size_t at = Starts[size_t(i)] + Word(i).size() + 1;
  const size_t end = Starts[size_t(i) + 1];
  while (at < end) {
    const std::string_view part(Text.data() + at);
    result.push_back(part);
    at += part.size() + 1;
  }
  return result;
}

TFixedLexiconData DecodeFixedLexicon(std::span<const uint8_t> file) {
  if (file.size() < size_t(FixedLexiconHeaderSize)) Refuse("shorter than its header", int64_t(file.size()));
  if (ReadU32(file, 0) != FixedLexiconMagic) Refuse("not a fixed lexicon", 0);
  if (int64_t(file.size()) > MaxLexiconFileSize) Refuse("larger than any lexicon", 0);
  const uint32_t count = ReadU32(file, 4);
  const uint32_t streamSize = ReadU32(file, 8);
  const uint32_t textSize = ReadU32(file, 12);
  TFixedLexiconData data;
  data.Language = int32_t(ReadU32(file, 16));
  data.Annotated = file[20] != 0;
  if (streamSize > MaxLexiconStreamSize) Refuse("word stream size out of range", 8);
  // Deflate never packs more than 1032 bytes into one, so the claim can be checked before any
  // memory is taken for it.
  if (uint64_t(streamSize) > uint64_t(file.size() - FixedLexiconHeaderSize) * 1032) {
    Refuse("the word stream is larger than its compressed size allows", 8);
  }
  // The shortest word takes two bytes, one character and its end mark 0x7F.
  if (count > streamSize / 2) Refuse("more words than the word stream can hold", 4);
  // A word copies at most 63 bytes of the one before; everything else comes from the stream.
  if (uint64_t(textSize) > uint64_t(streamSize) + uint64_t(count) * 63) Refuse("text size out of range", 12);
  const std::vector<uint8_t> stream = InflateExactly(file.subspan(size_t(FixedLexiconHeaderSize)), streamSize);
  const TSpellCase& letters = TSpellCase::ForLanguage(data.Language);

  data.Text.reserve(size_t(textSize));
  data.Starts.reserve(size_t(count) + 1);
  data.First.fill(NoLexiconIndex);
  data.Last.fill(NoLexiconIndex);
  std::string word, previous;
  size_t pos = 0;
  while (pos < stream.size()) {
    const auto index = int32_t(data.Starts.size());
    const int64_t wordPos = int64_t(pos);
    if (data.Starts.size() >= count) Refuse("more words than the header gives", wordPos);
    word.clear();
    // A byte below 0x40 is the number of bytes to copy from the word before. After "cat", the
    // bytes 03, "s", 7F give "cats". The first word has nothing to copy from and so never has this
    // byte.
    if (!data.Starts.empty() && stream[pos] < 0x40) {
      const size_t copy = stream[pos++];
      if (copy > previous.size()) Refuse("a word copies more than the word before holds", wordPos);
      word.assign(previous, 0, copy);
    }
    if (pos >= stream.size()) Refuse("a word is cut off", int64_t(pos));
    word += char(stream[pos++]);  // belongs to the word even when it is 0x7F
    while (true) {
      if (pos >= stream.size()) Refuse("a word is not ended", int64_t(pos));
      const uint8_t b = stream[pos++];
      if (b == 0x7F) break;
      word += char(b);
    }
    // A zero at the end means that the first letter is stored in the other case. After "Cat", the
    // bytes 03 00 7F copy all three letters and give "cat".
    if (word.back() == '\0') {
      word.pop_back();
      if (word.empty()) Refuse("an empty word", wordPos);
      word[0] = char(ToggleCase(letters, uint8_t(word[0])));
    }
    if (word.empty() || word.find('\0') != std::string::npos) Refuse("a word holds a zero byte", wordPos);
    if (!data.Annotated && word.find('\t') != std::string::npos) Refuse("a tab in a lexicon without annotations", wordPos);
    // Only the words are compared, not their annotations, and equal neighbours are allowed.
    if (!data.Starts.empty() && letters.CompareText(EntryWord(previous), EntryWord(word)) > 0) {
      Refuse("the words are out of order", wordPos);
    }
    // Tested before the word is added, so Text never outgrows the size reserved for it.
    if (data.Text.size() + word.size() + 1 > textSize) Refuse("the words are longer than the header gives", wordPos);
    data.Starts.push_back(uint32_t(data.Text.size()));
    data.Text += word;
    data.Text += '\0';
    const auto first = uint8_t(word[0]);
    if (data.First[first] == NoLexiconIndex) data.First[first] = index;
    data.Last[first] = index;
    previous.swap(word);
  }
  if (data.Starts.size() != count) Refuse("fewer words than the header gives", int64_t(pos));
  if (data.Text.size() != textSize) Refuse("the words are shorter than the header gives", int64_t(pos));
  // One start beyond the last word, so that Starts[i + 1] exists for every word. It has to wait
  // until here because the size of Starts served as the word count above.
  data.Starts.push_back(uint32_t(data.Text.size()));

  // Gives both cases of a letter the same range, covering the words of either: with "A" at 0 to 9
  // and "a" at 5 to 40, both get 0 to 40. If only one case occurs, the other takes over its range.
  for (int32_t c = 32; c < 256; ++c) {
    const uint8_t upper = letters.Upper(uint8_t(c)), lower = letters.Lower(uint8_t(c));
    if (upper == lower) continue;
    int32_t& uf = data.First[upper];
    int32_t& ul = data.Last[upper];
    int32_t& lf = data.First[lower];
    int32_t& ll = data.Last[lower];
    if (uf == NoLexiconIndex) {
      uf = lf;
      ul = ll;
    } else if (lf == NoLexiconIndex) {
      lf = uf;
      ll = ul;
    } else {
      uf = lf = std::min(uf, lf);
      ul = ll = std::max(ul, ll);
    }
  }
  std::array<bool, 256> seen{};
  for (const char ch : data.Text) seen[uint8_t(ch)] = true;
  // Starting at 32 leaves out the NULs and the tabs; the characters of annotations are included.
  for (int32_t c = 32; c < 256; ++c) {
    if (seen[size_t(c)]) data.Characters.push_back(uint8_t(c));
  }
  std::stable_sort(data.Characters.begin(), data.Characters.end(), [&letters](uint8_t a, uint8_t b) {
    return letters.CompareTextThenExact(std::string_view(reinterpret_cast<const char*>(&a), 1),
                                        std::string_view(reinterpret_cast<const char*>(&b), 1)) < 0;
  });
  // With the tabs turned into NULs, Word() ends at the word itself and Annotations() finds the
  // rest as strings of their own.
  if (data.Annotated) std::replace(data.Text.begin(), data.Text.end(), '\t', '\0');
  return data;
}

std::vector<uint8_t> EncodeFixedLexicon(std::vector<std::string> entries, int32_t language, bool annotated) {
  const TSpellCase& letters = TSpellCase::ForLanguage(language);
  for (const std::string& entry : entries) {
    if (entry.empty() || entry[0] == '\t') throw std::invalid_argument("an empty lexicon entry");
    for (const char ch : entry) {
      // 0 and 0x7F are the stream's own marks for a toggled letter and the end of a word, and a
      // tab starts an annotation.
      if (ch == '\0' || ch == 0x7F || ch == '\r' || ch == '\n' || (ch == '\t' && !annotated)) {
        throw std::invalid_argument("a lexicon entry holds a byte the format cannot store: " + entry);
      }
    }
  }
  // Entries with the same word are ordered by their full text, which puts identical ones side by
  // side for unique to remove.
  std::sort(entries.begin(), entries.end(), [&letters](const std::string& a, const std::string& b) {
    const int32_t byWord = letters.CompareTextThenExact(EntryWord(a), EntryWord(b));
    return byWord != 0 ? byWord < 0 : a < b;
  });
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());

  std::string stream;
  uint64_t textSize = 0;
  const std::string* previous = nullptr;
  auto common = [](std::string_view a, std::string_view b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
  };
  for (const std::string& word : entries) {
    textSize += word.size() + 1;
    if (!previous) {
      stream += word;
      stream += char(0x7F);
      previous = &word;
      continue;
    }
    // The word as written, and whether its first letter is toggled back when read.
    std::string written = word;
    bool toggle = false;
    // At most 63, so that the count stays below 0x40, and never the whole word, because the reader
    // always takes at least one byte after the count.
    size_t copy = std::min<size_t>({common(word, *previous), 63, word.size() - 1});
    std::string toggled = word;
    toggled[0] = char(ToggleCase(letters, uint8_t(word[0])));
    // The other case is tried only if toggling twice gives the same letter back; otherwise the
    // reader could not restore it.
    if (toggled[0] != word[0] && ToggleCase(letters, uint8_t(toggled[0])) == uint8_t(word[0])) {
      const size_t copyToggled = std::min<size_t>(common(toggled, *previous), 63);
      if (copyToggled > copy) {
        written = toggled;
        toggle = true;
        copy = copyToggled;
      }
    }
    const std::string_view rest = std::string_view(written).substr(copy);
    // A count of 0 is written when the text itself starts below 0x40, since the reader would take
    // that byte for a count: "3rd" after "2nd" becomes 00, "3rd", 7F.
    if (copy > 0 || (!rest.empty() && uint8_t(rest[0]) < 0x40) || rest.empty()) stream += char(copy);
    stream += rest;
    if (toggle) stream += '\0';
    stream += char(0x7F);
    // Points to the true entry, not to the toggled spelling, because the reader also copies from
    // the restored word.
    previous = &word;
  }
  if (stream.size() > size_t(MaxLexiconStreamSize) || textSize > UINT32_MAX) throw std::invalid_argument("lexicon too large");

  uLongf compressedSize = compressBound(uLong(stream.size()));
  std::vector<uint8_t> compressed(compressedSize);
  if (compress2(compressed.data(), &compressedSize, reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size()), 9) != Z_OK) {
    throw std::runtime_error("cannot compress the lexicon");
  }
  std::vector<uint8_t> file;
  PutLexiconU32(file, FixedLexiconMagic);
  PutLexiconU32(file, uint32_t(entries.size()));
  PutLexiconU32(file, uint32_t(stream.size()));
  PutLexiconU32(file, uint32_t(textSize));
  PutLexiconU32(file, uint32_t(language));
  file.push_back(annotated ? 1 : 0);
  // Fills the header up to 24 bytes: five numbers of four bytes, the flag and these three zeros.
  file.insert(file.end(), 3, 0);
  file.insert(file.end(), compressed.begin(), compressed.begin() + ptrdiff_t(compressedSize));
  return file;
}

}  // namespace tessarin
