/*
 * Copies the settings, lexicon and cache files of the spellcheckers into a temporary folder, puts
 * them back on request, and tells the user about languages that have no spellchecker. Make fills a
 * list of source and copy pairs through Add, Restore walks that list and leaves it in place, and
 * Discard clears it so that Make can start anew. Failed copies are collected as texts, so that one
 * bad file does not stop the others, and the free functions at the end show them in a single
 * message.
 */
#include "ui/dialogs/language/SpellcheckerBackup.h"

#include <QString>

#include <exception>
#include <system_error>

#include "controls/MessageBoxes.h"
#include "foundation/Paths.h"
#include "foundation/TLangManager.h"
#include "foundation/TempFiles.h"
#include "language/TSpellcheckManager.h"

namespace tessarin {
namespace {

std::u16string PathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()).toStdU16String(); }

std::u16string Widen(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

void ReportErrors(const std::u16string& intro, const std::vector<std::u16string>& errors) {
  if (errors.empty()) return;
  std::u16string text = intro;
  for (const auto& error : errors) text += u"\r" + error;
  ShowError(text);
}

}  // namespace

// Two spellcheckers may list the same lexicon, so a source that is already paired is skipped. A
// file that does not exist is no error; it gets no pair, and Restore will not touch its path.
void TSpellcheckerBackup::Add(const std::filesystem::path& source, std::vector<std::u16string>& errors) {
  if (source.empty()) return;
  for (const auto& pair : FPairs)
    if (pair.first == source) return;
  std::error_code ec;
  if (!std::filesystem::exists(source, ec)) return;
  // The name is twice the number of pairs so far: "0", "2", "4". A failed copy adds no pair, so
  // the next file takes the same name, which overwrite_existing permits.
  const std::filesystem::path copy = FFolder / std::to_string(FPairs.size() * 2);
  std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    errors.push_back(u"Cannot back up \"" + PathText(source) + u"\": " + Widen(ec.message()));
    return;
  }
  FPairs.emplace_back(source, copy);
}

bool TSpellcheckerBackup::Make(TSpellcheckManager& manager, std::vector<std::u16string>& errors) {
  if (FExists) return true;
  const size_t before = errors.size();
  FPairs.clear();
  FRestoreFailed = false;
  try {
    FFolder = MakeTempFolder();
  } catch (const std::exception& e) {
    errors.push_back(u"Cannot create a folder for the backup: " + Widen(e.what()));
    return false;
  }
  const auto& checkers = manager.Spellcheckers();
  // Every spellchecker is closed and its changed settings are saved before the second loop copies
  // the first file, so that the copies hold the current settings. When a save fails, the settings
  // file is copied as it stands on disk.
  for (size_t i = checkers.size(); i-- > 0;) {
    TSpellchecker& checker = *checkers[i];
    if (!checker.Initialized()) checker.Initialize();
    if (!checker.Initialized()) continue;
    checker.CloseLexicons();
    if (!checker.SettingsChanged()) continue;
    try {
      checker.SaveSettings();
    } catch (const std::exception& e) {
      errors.push_back(u"Cannot save \"" + PathText(checker.SettingsPath()) + u"\": " + Widen(e.what()));
    }
  }
  for (size_t i = checkers.size(); i-- > 0;) {
    TSpellchecker& checker = *checkers[i];
    if (!checker.Initialized()) continue;
    Add(checker.SettingsPath(), errors);
    const auto& fixed = checker.FixedLexicons();
    for (size_t j = fixed.size(); j-- > 0;) {
      if (checker.IsHunspell()) Add(std::filesystem::path(fixed[j].Path).replace_extension(".aff"), errors);
      Add(fixed[j].Path, errors);
    }
    const auto& editable = checker.EditableLexicons();
    for (size_t j = editable.size(); j-- > 0;) Add(editable[j].Path, errors);
    Add(checker.CachePath(), errors);
  }
  // Set even when single files failed: the pairs that were made can still be restored.
  FExists = true;
  return errors.size() == before;
}

bool TSpellcheckerBackup::Restore(TSpellcheckManager& manager, std::vector<std::u16string>& errors) {
  if (!FExists) return true;
  const size_t before = errors.size();
  // The order matters: wait for each spellchecker, free them all, overwrite their files, and only
  // then list them again, so that the new objects come from the restored files.
  for (const auto& checker : manager.Spellcheckers()) checker->WaitForZavuzAvev();
  manager.FreeSpellcheckers(false);
  for (const auto& [source, copy] : FPairs) {
    std::error_code ec;
    std::filesystem::copy_file(copy, source, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) errors.push_back(u"Cannot restore \"" + PathText(source) + u"\": " + Widen(ec.message()));
  }
  manager.LoadSpellcheckers();
  // Discard reads this flag to decide whether the copies may be deleted. A later Restore that
  // succeeds clears it again.
  FRestoreFailed = errors.size() != before;
  return !FRestoreFailed;
}

std::filesystem::path TSpellcheckerBackup::Discard(TSpellcheckManager& manager) {
  if (!FExists) return {};
  std::filesystem::path kept;
  if (FRestoreFailed) kept = FFolder;
  else DeleteFolderTree(FFolder);
  FPairs.clear();
  FFolder.clear();
  FExists = false;
  FRestoreFailed = false;
  manager.InvalidateResults();
  return kept;
}

TSpellcheckerBackup& SpellcheckerBackup() {
  static TSpellcheckerBackup backup;
  return backup;
}

void BackupSpellcheckerSettings() {
  std::vector<std::u16string> errors;
  if (!SpellcheckerBackup().Make(GetSpellcheckManager(), errors))
    ReportErrors(u"Some spellchecker files could not be backed up; cancelling will not restore them:", errors);
}

void RestoreSpellcheckerSettings() {
  std::vector<std::u16string> errors;
  if (!SpellcheckerBackup().Restore(GetSpellcheckManager(), errors))
    ReportErrors(u"Some spellchecker files could not be restored:", errors);
}

void DiscardSpellcheckerBackup() {
  const std::filesystem::path kept = SpellcheckerBackup().Discard(GetSpellcheckManager());
  if (!kept.empty()) ShowWarning(u"The backup of the spellchecker files is kept in this folder:\r\r" + PathText(kept));
}

std::u16string TSpellcheckerOffer::OfferText(uint32_t language) {
  const std::string package = SpellcheckerPackage(DownloadLanguageIndex(language), language);
  if (package.empty()) return {};
  return u"No spellchecker is installed for language " +
         Widen(GetLangManager().GetLanguageName(static_cast<int32_t>(language))) +
         u".\r\rTo add it, install the package \"" + Widen(package) +
         u"\" with the system's package manager and start Tessarin again.";
}

// A message box runs its own event loop, from which this method can be entered again; FRunning
// turns such a call away.
bool TSpellcheckerOffer::Offer(TSpellcheckManager& manager) {
  if (FRunning) return false;
  FRunning = true;
  // The list is read anew on each pass, as it may grow while a box is open. FOffered moves on
  // before the box is shown, so a language without a known package counts as offered too.
  while (FOffered < manager.MissingLanguages().size()) {
    const uint32_t language = manager.MissingLanguages()[FOffered++];
    const std::u16string text = OfferText(language);
    if (!text.empty()) ShowMessageBox(text, MsgKind::Information, MsgSet::Ok);
  }
  FRunning = false;
  return false;
}

namespace {

TSpellcheckerOffer& ProgramOffer() {
  static TSpellcheckerOffer offer;
  return offer;
}

}  // namespace

bool OfferSpellcheckerDownload() { return ProgramOffer().Offer(GetSpellcheckManager()); }

size_t SpellcheckerOffersMade() { return ProgramOffer().OfferedCount(); }

}  // namespace tessarin
