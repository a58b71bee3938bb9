/*
 * Turns the faces and styles a book uses into font files held in memory and the style rules that
 * point to them. Each face is matched to an installed file, which is read once and given a unique
 * name in the package, even when several faces share it. Faces on the exception list, and those
 * without a usable file, get no rule. At the end the files are put in order of their source paths,
 * while the rules keep the order of use.
 */
#include "export/epub/EbookFonts.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "foundation/FontData.h"
#include "foundation/Paths.h"
#include "foundation/StringUtils.h"
#include "platform/IFontSystem.h"

namespace tessarin {

namespace {

namespace fs = std::filesystem;

// A file is embedded only when it is a single font a reader can take.
bool IsSingleFontFile(const fs::path& file) {
  const std::string extension = FoldedText(file.extension().string());
  return extension == ".ttf" || extension == ".otf";
}

// The family's entry of that exact style; GetInstalledFontFiles fills missing styles with the
// family's lowest file, which is then taken as the nearest there is.
const TFontFamilyName* FindStyle(const std::vector<TFontFamilyName>& names, const std::vector<TFontFileEntry>& files,
                                 const std::string& family, int32_t style) {
  const auto first = std::find_if(names.begin(), names.end(),
                                  [&family](const TFontFamilyName& name) { return IsSameText(name.Name, family); });
  // The entries of a family must stand next to each other, since the search ends at the first
  // other name. The style compared is that of the file itself, so an entry that points to a file
  // of another style is passed over.
  for (auto it = first; it != names.end() && IsSameText(it->Name, family); ++it)
    if (files[size_t(it->FileIndex)].Style == style) return &*it;
  return nullptr;
}

// The names go into url() without quotes, where a blank would make the rule invalid.
std::string WithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

}  // namespace

// Splits the unescaped text at line feeds, dropping a carriage return before them and skipping
// empty lines, so "Serif||||Mono" gives just the two names.
std::vector<std::string> EbookEmbedExceptions(const std::string& stored) {
  std::vector<std::string> exceptions;
  const std::string lines = UnescapeLineBreaks(stored);
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    std::string line = lines.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) exceptions.push_back(line);
    start = end + 1;
  }
  return exceptions;
}

TEbookEmbeddedFonts CollectEmbeddedFonts(IFontSystem& fonts, const std::vector<TEbookUsedFont>& used,
                                         const std::vector<std::string>& exceptions,
                                         std::vector<std::string>& problems) {
  TEbookEmbeddedFonts result;
  if (used.empty()) return result;
  std::vector<TFontFamilyName> names;
  std::vector<TFontFileEntry> files;
  GetInstalledFontFiles(fonts, names, files);
  const auto isException = [&exceptions](const std::string& name) {
    // Installed is empty when no substitute is used, and an empty name never counts as an
    // exception.
    return !name.empty() && std::any_of(exceptions.begin(), exceptions.end(),
                                        [&name](const std::string& e) { return IsSameText(e, name); });
  };
  std::map<fs::path, std::string> copied;  // source file -> its name in the package
  std::set<std::string> packageNames;
  std::set<std::pair<std::string, int32_t>> done;
  for (const TEbookUsedFont& font : used) {
    if (isException(font.Face) || isException(font.Installed)) continue;
    // One rule for each face and style. The pair is noted before the search, so one without a file
    // is not looked up again.
    if (!done.insert({FoldedText(font.Face), font.Style}).second) continue;
    const TFontFamilyName* entry = FindStyle(names, files, font.Face, font.Style);
    // The substitute's file serves when the face itself has none; the rule still carries the
    // face's name, which is the one the style sheet asks for.
    if (!entry && !font.Installed.empty()) entry = FindStyle(names, files, font.Installed, font.Style);
    if (!entry) continue;
    const TFontFileEntry& file = files[size_t(entry->FileIndex)];
    if (!IsSingleFontFile(file.File)) continue;
    auto found = copied.find(file.File);
    if (found == copied.end()) {
      std::ifstream in(file.File, std::ios::binary);
      std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.good() && !in.eof()) data.clear();
      // An empty file counts as unreadable too. It gets no entry in copied, so no rule can point
      // to a file the package lacks.
      if (data.empty()) {
        problems.push_back("the font file " + file.File.string() + " could not be read and was left out.");
        continue;
      }
      // Files of the same name from two folders must not overwrite each other.
      std::string base = WithoutBlanks(file.File.filename().string());
      // The second "Sans.ttf" becomes "Sans-2.ttf" and the third "Sans-3.ttf". Folded names are
      // compared, so names that differ only in case also count as equal.
      std::string name = base;
      for (int32_t n = 2; packageNames.count(FoldedText(name)); ++n)
        name = WithoutBlanks(file.File.stem().string()) + "-" + std::to_string(n) + file.File.extension().string();
      packageNames.insert(FoldedText(name));
      found = copied.emplace(file.File, "fonts/" + name).first;
      result.Files.push_back({found->second, std::move(data)});
    }
    // Quotes and backslashes cannot come from a face name into the rule.
    std::string family;
    for (const char c : font.Face) {
      const uint8_t b = uint8_t(c);
      if (c == '"' || c == '\\' || b < 0x20) continue;
      // Face names are Latin-1; the style sheet is UTF-8.
      if (b < 0x80) {
        family += c;
      } else {
        // Two bytes are enough for any Latin-1 character: 0xE9 becomes 0xC3 0xA9.
        family += char(0xC0 | (b >> 6));
        family += char(0x80 | (b & 0x3F));
      }
    }
    // A style of 3 sets both bits and gives an italic, bold rule.
    result.FaceRules.push_back("@font-face{font-family:\"" + family + "\";font-style:" +
                               ((font.Style & 2) ? "italic" : "normal") + ";font-weight:" +
                               ((font.Style & 1) ? "bold" : "normal") + ";src:url(" + found->second + ")}");
  }
  // The manifest lists the files in the order of their sources.
  std::vector<std::pair<fs::path, TEbookFontFile>> sorted;
  for (TEbookFontFile& f : result.Files) {
    // Package names are unique and each file was entered in copied, so this finds exactly one
    // source. It must run before the move below empties the name.
    const auto source = std::find_if(copied.begin(), copied.end(), [&f](const auto& c) { return c.second == f.Name; });
    sorted.emplace_back(source->first, std::move(f));
  }
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  result.Files.clear();
  for (auto& [source, f] : sorted) result.Files.push_back(std::move(f));
  return result;
}

}  // namespace tessarin
