// Templates.h — where template documents live and what stands in for them when their files are
// missing: the templates folder, the two templates built into the program, the template name of
// each format, and the listing and writing of template files.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class TDoc;

struct TBuiltInTemplate {
  std::string_view FileName;  // in the templates folder
  std::string_view Resource;  // of type "DOCTEMPLATE"
};
inline constexpr TBuiltInTemplate BuiltInTemplates[] = {{"Normal.rtf", "NORMAL"}, {"Plain.rtf", "PLAIN"}};
inline constexpr std::string_view NormalTemplateName = "Normal.rtf";
inline constexpr std::string_view VizariVevaTemplateName = "Vizari Veva.rtf";
inline constexpr std::string_view TemplateExtensions[] = {"rtf", "doc", "docx", "cod", "wri", "txt"};

// The "Templates" folder of the program's documents folder, ending with a separator.
std::filesystem::path TemplatesFolder();
// Makes the folder when it is missing; false when it does not exist afterwards.
bool ForceTemplatesFolder();
bool IsInTemplatesFolder(const std::filesystem::path& file, const std::filesystem::path& folder);
// The path is the templates folder plus the file name of a built-in template (letter case ignored).
bool IsBuiltInTemplate(const std::filesystem::path& file, const std::filesystem::path& folder);

// The RTF text of a built-in template: the shipped resource, or, when the program's files lack
// it, a plain default so that a new document can always be made.
std::string_view BuiltInTemplateText(std::string_view resource);
// Loads the built-in template whose file name is the name's file part into the empty document,
// which then carries the name. False when the name is none of them or the text does not load.
bool LoadBuiltInTemplate(const std::filesystem::path& name, TDoc& doc);

// The template file name kept for the format: DOC, DOCX, encrypted and plain text have their own,
// every other format the general one.
std::string GetFormatTemplateName(int32_t format);

// Every template file of the folder and its sub-folders, by extension, then the built-in
// templates whose files are missing.
std::vector<std::filesystem::path> ListTemplates(const std::filesystem::path& folder);
// Writes the built-in templates' files, and the Vizari Veva's from the Normal template, where
// they are missing. Nothing when the folder cannot be made.
void WriteMissingTemplates(const std::filesystem::path& folder);

}  // namespace tessarin
