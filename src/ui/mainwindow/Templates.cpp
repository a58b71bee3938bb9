/*
 * Finds, lists, loads and writes template documents, and keeps them available when files are
 * missing. Built-in text comes from the program's resources, or from the constants below when a
 * resource yields nothing. Loading takes that text straight from memory, while
 * WriteMissingTemplates turns it into files in a folder.
 */
#include "ui/mainwindow/Templates.h"

#include <system_error>

#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "foundation/Paths.h"
#include "foundation/Resources.h"
#include "foundation/TOptions.h"

namespace tessarin {

namespace {

// Used only when the program's resource files are missing: a document must still come out.
constexpr std::string_view FallbackNormal =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}"
    "\\pard\\plain\\f0\\fs24\\par}";
constexpr std::string_view FallbackPlain =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}}"
    "\\pard\\plain\\f0\\fs20\\par}";

// Only the file part counts, so a built-in name matches whatever folder stands before it.
const TBuiltInTemplate* FindBuiltIn(const std::filesystem::path& name) {
  const std::string file = name.filename().string();
  for (const auto& entry : BuiltInTemplates)
    if (IsSameText(entry.FileName, file)) return &entry;
  return nullptr;
}

}  // namespace

// The empty last part adds the trailing separator.
std::filesystem::path TemplatesFolder() { return GetSpecialFolder(DocumentsFolderKind) / "Templates" / ""; }

bool ForceTemplatesFolder() { return ForceDirectories(TemplatesFolder()); }

// Compares the start of the path as text, ignoring letter case, so files in sub-folders count too.
// For "/d/Templates/" (13 characters) and "/d/Templates/a.rtf", the parent's 12 plus a separator
// makes 13, which is enough.
bool IsInTemplatesFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::string path = file.string();
  const std::string base = folder.string();
  if (file.parent_path().string().size() + 1 < base.size()) return false;
  return path.size() >= base.size() && IsSameText(std::string_view(path).substr(0, base.size()), base);
}

// Compares the whole path, unlike FindBuiltIn: a Normal.rtf in another folder is not a match.
bool IsBuiltInTemplate(const std::filesystem::path& file, const std::filesystem::path& folder) {
  for (const auto& entry : BuiltInTemplates)
    if (IsSameText(file.string(), (folder / entry.FileName).string())) return true;
  return false;
}

std::string_view BuiltInTemplateText(std::string_view resource) {
  const std::string_view data = GetResourceData(resource, "DOCTEMPLATE");
  if (!data.empty()) return data;
  // Every name but PLAIN gets the Normal text, so the result is never empty.
  return resource == "PLAIN" ? FallbackPlain : FallbackNormal;
}

bool LoadBuiltInTemplate(const std::filesystem::path& name, TDoc& doc) {
  const TBuiltInTemplate* entry = FindBuiltIn(name);
  if (!entry) return false;
  const std::string_view text = BuiltInTemplateText(entry->Resource);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = 0;
  options.FileName = name;
  options.Data = reinterpret_cast<const uint8_t*>(text.data());
  options.DataSize = int32_t(text.size());
  const bool loaded = LoadDocument(doc, options);
  // Set after loading, and even when the load failed.
  doc.SetFileName(name);
  return loaded;
}

// Format numbers are not positions in the list: 4 reads entry 3 and 6 reads entry 4, while 3, 5
// and unknown numbers fall to entry 0.
std::string GetFormatTemplateName(int32_t format) {
  const auto& files = Options().General.Templates.Files;
  switch (format) {
    case 1: return files[1];
    case 2: return files[2];
    case 4: return files[3];
    case 6: return files[4];
    default: return files[0];
  }
}

std::vector<std::filesystem::path> ListTemplates(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> list;
  std::error_code ec;
  // With the error code, a missing folder doesn't throw; the list then holds just the built-in
  // templates.
  if (std::filesystem::is_directory(folder, ec))
    for (std::string_view ext : TemplateExtensions) FindFiles(folder, "*." + std::string(ext), list, false);
  for (const auto& entry : BuiltInTemplates) {
    const std::filesystem::path path = folder / entry.FileName;
    bool listed = false;
    // Compared without letter case, so a "normal.rtf" found on disk keeps "Normal.rtf" from being
    // listed twice.
    for (const auto& file : list) listed = listed || IsSameText(file.string(), path.string());
    if (!listed) list.push_back(path);
  }
  return list;
}

void WriteMissingTemplates(const std::filesystem::path& folder) {
  if (!ForceDirectories(folder)) return;
  std::error_code ec;
  for (const auto& entry : BuiltInTemplates) {
    const std::filesystem::path file = folder / entry.FileName;
    // An existing file is left alone, so a user's changed template survives. The built-in text is
    // written only when saving the resource fails.
    if (!std::filesystem::exists(file, ec) && !SaveResourceToFile(entry.Resource, "DOCTEMPLATE", file))
      SaveStringToFile(file, BuiltInTemplateText(entry.Resource));
  }
  // Handled apart from the loop because BuiltInTemplates has no entry for it; its content is the
  // NORMAL resource.
  const std::filesystem::path veva = folder / VizariVevaTemplateName;
  if (!std::filesystem::exists(veva, ec) && !SaveResourceToFile("NORMAL", "DOCTEMPLATE", veva))
    SaveStringToFile(veva, FallbackNormal);
}

}  // namespace tessarin
