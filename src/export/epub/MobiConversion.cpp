/*
 * Finds a converter program, builds its argument list from a template and turns the way its run
 * ended into a message. An empty message means nothing to report: success, a run the user
 * cancelled, or no converter.
 */
#include "export/epub/MobiConversion.h"

#include <system_error>

namespace tessarin {

namespace fs = std::filesystem;

// The error code keeps an unreadable folder from throwing; it just counts as not holding the file.
fs::path FindMobiConverter(const fs::path& programFolder, const fs::path& documentsFolder) {
  for (const fs::path& folder : {programFolder, documentsFolder}) {
    if (folder.empty()) continue;
    std::error_code error;
    const fs::path file = folder / "kindlegen";
    if (fs::is_regular_file(file, error)) return file;
  }
  return {};
}

std::vector<std::string> MobiConverterArguments(const std::string& commandTemplate, const std::string& epubFile) {
  const std::string text = commandTemplate.empty() ? std::string("\"%1\"") : commandTemplate;
  std::vector<std::string> arguments;
  std::string current;
  bool quoted = false;
  // Set once an argument has begun, so "" gives an empty argument while a row of blanks gives
  // none.
  bool any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) arguments.push_back(current);
      current.clear();
      any = false;
    } else if (c == '%' && i + 1 < text.size() && text[i + 1] == '1') {
      // The name goes in whole and the scan moves on in the template, so blanks or quotes in "My
      // Book.epub" split nothing.
      current += epubFile;
      any = true;
      ++i;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) arguments.push_back(current);
  return arguments;
}

std::string ConvertEbookToMobi(const fs::path& epubFile, const fs::path& converter, const std::string& commandTemplate,
                               const TConverterLauncher& launch) {
  if (converter.empty() || !launch) return {};
  const TConverterRun run = launch(converter, MobiConverterArguments(commandTemplate, epubFile.string()));
  if (!run.Started)
    return "The MOBI converter \"" + converter.string() + "\" could not be started" +
           (run.Error.empty() ? std::string(".") : ": " + run.Error + ".");
  // Tested before Error and ExitCode, so a cancelled run stays silent whatever they hold.
  if (run.Cancelled) return {};
  if (!run.Error.empty()) return "The MOBI converter did not finish: " + run.Error + ".";
  if (run.ExitCode != 0)
    return "The MOBI converter could not convert \"" + epubFile.string() + "\" (exit code " +
           std::to_string(run.ExitCode) + ").";
  return {};
}

}  // namespace tessarin
