// NameValidation.h — the checks of the names typed into the bookmark and clip name prompts. Each
// failure is shown to the user as an information box and keeps the prompt open.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace tessarin {

class TDoc;

// What the checks ask of parts built elsewhere.
class INameValidationServices {
public:
  virtual ~INameValidationServices() = default;
  // A name that the program keeps for itself; true after showing its own message.
  virtual bool IsReservedBookmarkName(const std::string& name) = 0;
  // A character that separates words (8-bit code).
  virtual bool IsWordDelimiter(uint8_t c) = 0;
  // Highlights the bookmark in the Control Board's bookmarks panel and refreshes the main window.
  virtual void ShowExistingBookmark(const std::string& name) = 0;
  // The folder the clip library shows, and its current clip file (empty when none).
  virtual std::filesystem::path CurrentClipFolder() = 0;
  virtual std::filesystem::path CurrentClipFile() = 0;
};

constexpr size_t MaxClipNameLength = 128;

// Blanks count as "_". The document's bookmark names are compared with the name so read.
bool ValidateBookmarkName(const std::string& name, TDoc& doc, INameValidationServices& services);
bool ValidateClipName(const std::string& name, INameValidationServices& services);

}  // namespace tessarin
