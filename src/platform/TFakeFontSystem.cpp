/*
 * Serves font tables from memory: SetTable and FontTable build the same key from the lower-cased
 * face name and the tag, so the case of a name does not matter. Font files are only noted in a
 * list, not opened.
 */
#include <algorithm>
#include <cctype>

#include "platform/IFontSystem.h"

namespace tessarin {

namespace {
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}
}  // namespace

void TFakeFontSystem::SetTable(const std::string& face, uint32_t tag, std::string data) {
  FTables[{Lower(face), tag}] = std::move(data);
}

std::string TFakeFontSystem::FontTable(const TFontRequest& font, uint32_t tag) {
  auto it = FTables.find({Lower(font.FaceName), tag});
  return it != FTables.end() ? it->second : std::string();
}

bool TFakeFontSystem::AddFontFile(const std::filesystem::path& file) {
  AddedFiles.push_back(file);
  return true;
}

void TFakeFontSystem::RemoveFontFile(const std::filesystem::path& file) {
  // Erases every equal entry, so one removal undoes repeated additions of a file.
  AddedFiles.erase(std::remove(AddedFiles.begin(), AddedFiles.end(), file), AddedFiles.end());
}

}  // namespace tessarin
