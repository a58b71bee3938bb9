// DispatcherHelpers.h — the small routines around the dispatcher: names of files handed to the
// mail program, the hand-off through the desktop's mail command, the files of a drop, the tab
// order by name, the dialogs' filter lists in the toolkit's form and the template chooser.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QStringList>

class QMimeData;

namespace tessarin {

class IMailHandOff;
class TDoc;

// The file-name parts of the names, a repeated one made unique as "name (1).ext", "name (2).ext", ...
std::vector<std::string> MailDisplayNames(const std::vector<std::filesystem::path>& names);
// Copies the files under their display names into a new temporary folder (left for the clean-up
// at exit) and hands the copies on; false when any step failed.
bool SendFilesByEmail(const std::vector<std::filesystem::path>& names, const std::vector<std::filesystem::path>& files,
                      IMailHandOff& mail);
// The desktop's mail command with one "--attach" argument per file, started with an argument list.
std::unique_ptr<IMailHandOff> MakeDesktopMailHandOff();
// The argument list it passes.
QStringList DesktopMailArguments(const std::vector<std::filesystem::path>& files);

// The local files of a drop, in drop order; other addresses are left out.
std::vector<std::filesystem::path> GetDroppedFiles(const QMimeData& data);

// The order of the document tabs by name: file-name parts without regard to case, equal names by
// the documents' identity, so the order is total.
int32_t CompareDocsByName(const TDoc& a, const TDoc& b);

// "Description|pattern;pattern|..." as the toolkit's name filters ("Description (pattern pattern)").
QStringList QtNameFilters(const std::string& filter);

// The template chooser: the dialog runs in the templates folder until a file in it (or one of its
// sub-folders) is chosen, and name becomes its path relative to the folder; false on Cancel.
// runDialog gets the preset file (empty for none) and the folder to start in, and sets the choice.
using TTemplateDialog = std::function<bool(std::filesystem::path& file, const std::filesystem::path& startFolder)>;
bool SelectTemplateFile(std::string& name, const std::filesystem::path& templatesFolder, const TTemplateDialog& runDialog);

}  // namespace tessarin
