// TSpellcheckLexicon.h — one lexicon a spellchecker searches: a fixed lexicon read from a ".zlx"
// file, a user dictionary (one entry per line), a spellchecker's in-memory list, or the
// placeholder that names a Hunspell dictionary. Loaded lexicons are shared between spellcheckers
// through the manager's cache, counted by their use count.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "language/LexiconFile.h"
#include "language/TSpellWordList.h"

namespace tessarin {

enum class TLexiconKind : uint8_t { Fixed, Editable, HunspellPlaceholder };

class TSpellcheckLexicon {
public:
  TSpellcheckLexicon(std::filesystem::path path, TLexiconKind kind, int32_t language);
  virtual ~TSpellcheckLexicon() = default;
  TSpellcheckLexicon(const TSpellcheckLexicon&) = delete;
  TSpellcheckLexicon& operator=(const TSpellcheckLexicon&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  TLexiconKind Kind() const { return FKind; }
  bool Editable() const { return FKind == TLexiconKind::Editable; }
  bool IsFixed() const { return FKind == TLexiconKind::Fixed; }

  // Fixed lexicons.
  TFixedLexiconData& Fixed() { return FFixed; }
  const TFixedLexiconData& Fixed() const { return FFixed; }
  // Editable lexicons: the entries, and for the Change-All list the replacements the entries'
  // objects index.
  TSpellWordList& Words() { return FWords; }
  const TSpellWordList& Words() const { return FWords; }
  std::vector<std::string>& Replacements() { return FReplacements; }

  void AddWord(const std::string& word);
  bool Changed() const { return FChanged; }
  void SetChanged(bool changed) { FChanged = changed; }
  int32_t UseCount() const { return FUseCount; }
  int32_t& UseCountRef() { return FUseCount; }

  // Reads a lexicon file: a fixed lexicon when it carries the magic, else a text word list
  // (editable, or a placeholder for the fixed entry of a Hunspell spellchecker). Comment and
  // empty lines of a word list are dropped and the lexicon marked changed so that the file is
  // rewritten without them. Throws on a damaged fixed lexicon or an unreadable file.
  static std::unique_ptr<TSpellcheckLexicon> Load(const std::filesystem::path& path, bool hunspellFixedEntry,
                                                  int32_t language);
  // Writes the entries of an editable lexicon, one per line. Throws TFileError.
  void Save() const;

private:
  std::filesystem::path FPath;
  TLexiconKind FKind;
  TFixedLexiconData FFixed;
  TSpellWordList FWords;
  std::vector<std::string> FReplacements;
  bool FChanged = false;
  int32_t FUseCount = 0;
};

// The words of a user dictionary file: lines split at CR LF (or a lone CR or LF), the comment
// lines (empty, or beginning with "#" or ";") counted in dropped.
std::vector<std::string> ParseWordListText(std::string_view text, int32_t& dropped);

}  // namespace tessarin
