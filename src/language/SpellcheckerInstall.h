// SpellcheckerInstall.h — what the installers of spellcheckers do elsewhere: the spellcheckers the
// program ships (settings files and fixed lexicons) and the Hunspell dictionaries the
// distribution has installed are made known in the user's spellcheck folder, where the manager
// finds them.
#pragma once
#include <filesystem>

namespace tessarin {

// Where the distribution keeps Hunspell dictionaries.
std::filesystem::path SystemHunspellFolder();

// Copies each shipped file the spellcheck folder lacks (a shipped fixed lexicon also when it
// differs, since only the program writes those; a settings file never once it exists, since it
// holds the user's dictionaries). Then writes a settings file "<name>.kpl" on the Hunspell
// engine for every dictionary "<name>.dic" with its ".aff" in hunspellFolder whose name is a
// language tag ("de_DE") and whose language no settings file of the folder serves yet.
void InstallSpellcheckers(const std::filesystem::path& shippedFolder, const std::filesystem::path& hunspellFolder,
                          const std::filesystem::path& spellcheckFolder);

}  // namespace tessarin
