/*
 * Fills the user's spellcheck folder in two passes: shipped files are copied in, then settings
 * files are generated for the Hunspell dictionaries found on the system. Between the passes the
 * languages of all settings files now in the folder are collected, so a shipped or user-made
 * spellchecker keeps its language and no Hunspell one is generated beside it. If the folder cannot
 * be made, nothing is done.
 */
#include "language/SpellcheckerInstall.h"

#include <algorithm>
#include <set>

#include "foundation/LangTags.h"
#include "foundation/Paths.h"
#include "foundation/TIniFile.h"

namespace tessarin {

std::filesystem::path SystemHunspellFolder() { return "/usr/share/hunspell"; }

void InstallSpellcheckers(const std::filesystem::path& shippedFolder, const std::filesystem::path& hunspellFolder,
                          const std::filesystem::path& spellcheckFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!ForceDirectories(spellcheckFolder)) return;
  if (fs::is_directory(shippedFolder, ec)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(shippedFolder, ec)) {
      if (!entry.is_regular_file(ec)) continue;
      const fs::path target = spellcheckFolder / entry.path().filename();
      const bool exists = fs::exists(target, ec);
      const bool fixedLexicon = entry.path().extension() == ".zlx";
      if (exists && !(fixedLexicon && !SameFileContents(entry.path(), target))) continue;
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
    }
  }
  std::set<int32_t> served;
  std::vector<fs::path> settings;
  FindFiles(spellcheckFolder, "*.kpl", settings, false);
  for (const fs::path& file : settings) {
    TIniFile ini(file, TIniFileMode::Read);
    ini.OpenSection("General");
    served.insert(ini.ReadInteger("Language", INT32_MIN, INT32_MAX, 0));
  }
  if (!fs::is_directory(hunspellFolder, ec)) return;
  std::vector<fs::path> dictionaries;
  for (const fs::directory_entry& entry : fs::directory_iterator(hunspellFolder, ec)) {
    if (entry.path().extension() == ".dic") dictionaries.push_back(entry.path());
  }
  // Directory iteration has no defined order. Sorting makes the outcome repeatable when two
  // dictionaries map to one language number: the first by path gets the settings file, and the
  // insert at the end of the loop shuts out the second.
  std::sort(dictionaries.begin(), dictionaries.end());
  for (const fs::path& dic : dictionaries) {
    fs::path aff = dic;
    aff.replace_extension(".aff");
    std::string tag = dic.stem().string();
    std::replace(tag.begin(), tag.end(), '_', '-');
    const int32_t language = LangTagToLangId(tag);
    // A name needs a region part: "de_DE" becomes the tag "de-DE" and may pass, while plain "de"
    // is skipped even if it maps to a language.
    if (language == 0 || tag.find('-') == std::string::npos || served.contains(language) || !fs::exists(aff, ec)) continue;
    const fs::path kpl = spellcheckFolder / (dic.stem().string() + ".kpl");
    // A settings file of the same name stays untouched even when it names another language.
    if (fs::exists(kpl, ec)) continue;
    TIniFile ini(kpl, TIniFileMode::Write);
    ini.OpenSection("General");
    ini.WriteInteger("Language", language);
    ini.WriteString("Engine", "hunspell");
    ini.OpenSection("Fixed Lexicons");
    ini.WriteInteger("Count", 1);
    ini.WriteString("Lexicon1", dic.filename().string());
    ini.OpenSection("Editable Lexicons");
    ini.WriteInteger("Count", 0);
    ini.UpdateFile();
    served.insert(language);
  }
}

}  // namespace tessarin
