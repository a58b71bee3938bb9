// SpellcheckerBackup.h — the copy of every spellchecker file taken before the spellchecker
// settings are edited, so that cancelling the options puts the files back, and the offer made
// when a document uses a language that has no spellchecker installed.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tessarin {

class TSpellcheckManager;

class TSpellcheckerBackup {
public:
  TSpellcheckerBackup() = default;
  TSpellcheckerBackup(const TSpellcheckerBackup&) = delete;
  TSpellcheckerBackup& operator=(const TSpellcheckerBackup&) = delete;
  TSpellcheckerBackup(TSpellcheckerBackup&&) = default;
  TSpellcheckerBackup& operator=(TSpellcheckerBackup&&) = default;

  bool Exists() const { return FExists; }
  // Writes back every changed spellchecker, then copies its settings file, lexicons and cache
  // file into a temporary folder. Nothing when a backup exists. False with the files that could
  // not be saved or copied in errors; the backup is taken all the same.
  bool Make(TSpellcheckManager& manager, std::vector<std::u16string>& errors);
  // Frees the spellcheckers, copies every file back and lists the spellcheckers again. The backup
  // stays. False with the files that could not be put back in errors.
  bool Restore(TSpellcheckManager& manager, std::vector<std::u16string>& errors);
  // Deletes the copies. After a failed restore the copies are kept for the user to recover, and
  // their folder is answered.
  std::filesystem::path Discard(TSpellcheckManager& manager);
  const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& Pairs() const { return FPairs; }

private:
  void Add(const std::filesystem::path& source, std::vector<std::u16string>& errors);

  bool FExists = false;
  bool FRestoreFailed = false;
  std::filesystem::path FFolder;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> FPairs;  // source, copy
};

// The program's one backup over the program's manager; failures are shown as one error message.
void BackupSpellcheckerSettings();
void RestoreSpellcheckerSettings();
void DiscardSpellcheckerBackup();
TSpellcheckerBackup& SpellcheckerBackup();

// The download offer: each language met without a spellchecker, once per run, is named with the
// distribution package that brings its dictionary. Nothing is downloaded or run, so the program
// never has to close for it: the answer is always false.
class TSpellcheckerOffer {
public:
  // The text of the offer for the language; empty when no package is known for it.
  static std::u16string OfferText(uint32_t language);
  // Shows the offer of every language not offered yet (at most one at a time).
  bool Offer(TSpellcheckManager& manager);
  size_t OfferedCount() const { return FOffered; }

private:
  size_t FOffered = 0;
  bool FRunning = false;
};
bool OfferSpellcheckerDownload();
// How many of the languages met without a spellchecker the program has offered so far.
size_t SpellcheckerOffersMade();

}  // namespace tessarin
