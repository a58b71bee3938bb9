// SymbolExport.h — a symbol or special character of the Insert Symbol window as a clip of the
// clip library's "Symbols" folder, or on the clipboard: the clip's file name, kept inside that
// folder whatever font name a document brought in, and the writing of the clip.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace tessarin {

class IClipboard;

// "1/4 Em Space" gives "1_4 Em Space.rtf".
std::string SpecialCharacterClipName(const std::string& rowName);
// "Symbol (#00169).rtf": the font name made safe for a file name, the code in five digits.
std::string SymbolClipName(const std::string& fontName, int32_t code);
// The name with every character that a file name cannot hold, or that would lead elsewhere
// (path separators, control characters, a leading dot), as "_".
std::string SafeFileNamePart(const std::string& name);
// The clip's file in the library's "Symbols" folder; empty when the name would not make a file
// of that very folder.
std::filesystem::path SymbolClipFile(const std::filesystem::path& library, const std::string& clipName);

struct TSymbolExport {
  bool ToClipboard = false;
  int32_t Command = 0;  // a special character's command; 0 for a symbol
  int32_t Code = 0;
  std::string Font;
  std::filesystem::path File;  // the clip file when not to the clipboard
};

// Makes the character in a hidden document of its own and writes it as an RTF clip (which then
// becomes the library's current clip) or copies it to the clipboard. False when the clip file
// does not exist afterwards.
bool ExportSymbol(const TSymbolExport& what, IClipboard* clipboard);

}  // namespace tessarin
