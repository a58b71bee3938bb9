/*
 * Tells from a file's extension what kind of file it is, and builds the filter lists of the open
 * and save dialogs. A document format's number is its index in two parallel tables, extensions and
 * filter entries, and CanSaveFormat takes the same number. The tests that take a path lower-case
 * the extension first, while FormatOfExtension compares it as given. The save list leaves out
 * formats that cannot be saved, so the two index conversions have to skip exactly the same ones.
 */
#include "ui/mainwindow/FileKinds.h"

#include <array>

#include "document/io/SaveCommands.h"

namespace tessarin {

namespace {

// The order sets the format numbers; FormatFilters must keep the same order.
constexpr std::array<std::string_view, 7> DocExtensions = {"rtf", "doc", "docx", "odt", "cod", "wri", "txt"};

constexpr std::array<std::string_view, 7> FormatFilters = {
    "Rich Text Format (*.rtf)|*.rtf", "MS Word DOC (*.doc)|*.doc",  "MS Word DOCX (*.docx)|*.docx",
    "OpenDocument ODF (*.odt)|*.odt", "Encrypted Documents (*.cod)|*.cod", "Windows Write (*.wri)|*.wri",
    "Text Files (*.txt)|*.txt"};

struct TPictureExt {
  std::string_view Ext;
  uint8_t Kind;
};
constexpr TPictureExt PictureExtensions[] = {{"bmp", 0}, {"emf", 1}, {"wmf", 2}, {"jpg", 3},  {"jpeg", 3}, {"gif", 4},
                                             {"png", 5}, {"tif", 6}, {"tiff", 6}, {"pcd", 7}, {"pcx", 8},  {"tga", 9}};

constexpr std::string_view WebExtensions[] = {"htm", "html", "shtml", "xml", "cgi",  "pl",  "php", "asp",
                                              "wav", "midi", "wmv",  "avi", "mp3", "mpg", "mpeg"};

// The extension without its dot, lower-cased (ASCII only: every extension looked for is ASCII).
std::string LowerExt(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // extension() keeps the dot: "a.RTF" gives ".RTF", and "rtf" in the end. A name ending in a bare
  // dot gives an empty string, which no table holds.
  if (!ext.empty()) ext.erase(0, 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ext;
}

}  // namespace

uint32_t FormatOfExtension(std::string_view ext) {
  for (size_t i = DocExtensions.size(); i-- > 0;)
    if (DocExtensions[i] == ext) return uint32_t(i);
  return NoDocFormat;
}

bool HasDocumentExt(const std::filesystem::path& file) {
  if (!file.has_extension()) return false;
  return FormatOfExtension(LowerExt(file)) != NoDocFormat;
}

uint8_t PictureKindOfFile(const std::filesystem::path& file) {
  if (!file.has_extension()) return NoPictureKind;
  const std::string ext = LowerExt(file);
  for (const auto& entry : PictureExtensions)
    if (entry.Ext == ext) return entry.Kind;
  return NoPictureKind;
}

bool HasWebFileExt(const std::filesystem::path& file) {
  if (!file.has_extension()) return false;
  const std::string ext = LowerExt(file);
  for (std::string_view web : WebExtensions)
    if (web == ext) return true;
  return false;
}

bool IsDocumentProjectFile(const std::filesystem::path& file) { return file.has_extension() && LowerExt(file) == "tdpr"; }

int32_t SaveFilterIndexOfFormat(int32_t format) {
  // Starts at the position in a full list and moves up one place for each unsavable format before
  // it. If format 1 were the only one, format 3 would start at 4 and end at 3.
  int32_t index = format + 1;
  for (int32_t below = 0; below < format; ++below)
    if (!CanSaveFormat(below)) --index;
  return index;
}

int32_t FormatOfSaveFilterIndex(int32_t index) {
  // The CanSaveFormat test is needed because an unsavable format gets the same index as the next
  // savable one. With no match the answer is format 0.
  for (int32_t format = 0; format < int32_t(DocExtensions.size()); ++format)
    if (CanSaveFormat(format) && SaveFilterIndexOfFormat(format) == index) return format;
  return 0;
}

const std::string& OpenDocumentFilter() {
  static const std::string filter = [] {
    std::string text;
    for (std::string_view f : FormatFilters) text.append(f).append("|");
    // Every pattern with its dot, so that "*.docx" does not also take names that merely end in "docx".
    text += "All Document Types|*.rtf;*.doc;*.docx;*.dot;*.odt;*.cod;*.wri;*.txt|All Files (*.*)|*.*";
    return text;
  }();
  return filter;
}

const std::string& SaveDocumentFilter() {
  static const std::string filter = [] {
    std::string text;
    for (size_t format = 0; format < FormatFilters.size(); ++format) {
      if (!CanSaveFormat(int32_t(format))) continue;
      // The bar goes between entries only, so the list has no empty last entry.
      if (!text.empty()) text += "|";
      text.append(FormatFilters[format]);
    }
    return text;
  }();
  return filter;
}

}  // namespace tessarin
