/*
 * Loads a lexicon file into one of three kinds and writes word lists back. The content decides
 * first: a file with the fixed lexicon's leading bytes is decoded whatever the caller expected,
 * and only otherwise does hunspellFixedEntry choose between a placeholder without words and an
 * editable list. The changed flag records that memory and file differ; Save leaves it set, so the
 * caller has to clear it.
 */
#include "language/TSpellcheckLexicon.h"

#include "foundation/Errors.h"
#include "foundation/Paths.h"

namespace tessarin {

namespace {
// A user dictionary is a text file a person edits; anything near this size is not one.
constexpr int64_t MaxWordListFileSize = 64 << 20;
}  // namespace

TSpellcheckLexicon::TSpellcheckLexicon(std::filesystem::path path, TLexiconKind kind, int32_t language)
    : FPath(std::move(path)), FKind(kind), FWords(language) {
  FFixed.Language = language;
  FFixed.First.fill(NoLexiconIndex);
  FFixed.Last.fill(NoLexiconIndex);
}

void TSpellcheckLexicon::AddWord(const std::string& word) {
  FWords.Add(word);
  // Set even when the list already held the word.
  FChanged = true;
}

std::vector<std::string> ParseWordListText(std::string_view text, int32_t& dropped) {
  std::vector<std::string> words;
  dropped = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.empty() || line[0] == '#' || line[0] == ';') {
      ++dropped;
    } else {
      words.emplace_back(line);
    }
    start = end;
    // CR LF is taken as one break, so "a\r\n\r\nb" gives "a", one dropped line and "b". A break at
    // the very end adds no empty line, because the loop stops there.
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return words;
}

std::unique_ptr<TSpellcheckLexicon> TSpellcheckLexicon::Load(const std::filesystem::path& path, bool hunspellFixedEntry,
                                                            int32_t language) {
  std::vector<uint8_t> bytes;
  const int64_t size = GetFileSizeByName(path);
  if (size < 0) throw TFileError(TFileError::Kind::Open, path);
  if (size > MaxWordListFileSize) throw TReaderError("lexicon file too large", 0);
  // An empty file is not read at all and ends as an empty word list, or as a placeholder.
  if (size > 0 && !ReadFileBytes(path, MaxWordListFileSize, bytes)) throw TFileError(TFileError::Kind::Read, path);
  if (bytes.size() >= size_t(FixedLexiconHeaderSize) && bytes[0] == 0x02 && bytes[1] == 0x4C && bytes[2] == 0xE5 &&
      bytes[3] == 0xBF) {
    auto lexicon = std::make_unique<TSpellcheckLexicon>(path, TLexiconKind::Fixed, language);
    // Replaces the whole of the fixed data, including the language the constructor put there.
    lexicon->FFixed = DecodeFixedLexicon(bytes);
    return lexicon;
  }
  if (hunspellFixedEntry) return std::make_unique<TSpellcheckLexicon>(path, TLexiconKind::HunspellPlaceholder, language);
  auto lexicon = std::make_unique<TSpellcheckLexicon>(path, TLexiconKind::Editable, language);
  int32_t dropped = 0;
  std::vector<std::string> words = ParseWordListText(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), dropped);
  // Appending everything and sorting once avoids shifting entries for each word. Unlike Add, this
  // keeps duplicate lines.
  for (std::string& word : words) lexicon->FWords.Append(std::move(word));
  lexicon->FWords.Sort();
  lexicon->FChanged = dropped > 0;
  return lexicon;
}

void TSpellcheckLexicon::Save() const {
  std::string text;
  // Entries are written in sorted order, not in the order the file had.
  for (const TSpellWordEntry& entry : FWords.Items()) {
    text += entry.Word;
    text += "\r\n";
  }
  WriteFileAtomically(FPath, text);
}

}  // namespace tessarin
