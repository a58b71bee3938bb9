/*
 * Supports the document dispatcher with routines that keep no state between calls. For mail, files
 * are copied under unique display names into a temporary folder and the copies go to an
 * IMailHandOff, whose desktop form starts xdg-email as a separate process. The others turn a drop
 * into local paths, order documents by name, convert filter strings for Qt and repeat the template
 * dialog until the choice is acceptable or cancelled.
 */
#include "ui/mainwindow/DispatcherHelpers.h"

#include <QMimeData>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <system_error>

#include "document/io/IMessageBoxes.h"
#include "document/model/TDoc.h"
#include "foundation/Paths.h"
#include "foundation/TempFiles.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/Templates.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

class TDesktopMailHandOff final : public IMailHandOff {
public:
  bool SendFiles(const std::vector<fs::path>& files) override {
    return QProcess::startDetached(QStringLiteral("xdg-email"), DesktopMailArguments(files));
  }
};

bool IsPlaced(const std::vector<std::string>& placed, const std::string& name) {
  return std::any_of(placed.begin(), placed.end(), [&](const std::string& p) { return IsSameText(p, name); });
}

}  // namespace

// The result has one entry for each input, in the same order, which SendFilesByEmail relies on
// when it pairs names and files by index. Three files named "a.txt" become "a.txt", "a (1).txt"
// and "a (2).txt".
std::vector<std::string> MailDisplayNames(const std::vector<fs::path>& names) {
  std::vector<std::string> placed;
  for (const auto& name : names) {
    std::string shown = name.filename().string();
    if (IsPlaced(placed, shown)) {
      const std::string stem = name.filename().stem().string();
      const std::string ext = name.filename().extension().string();
      for (int32_t n = 1;; ++n) {
        shown = stem + " (" + std::to_string(n) + ")" + ext;
        // The numbered name is tested as well, since a file really called "a (1).txt" may already
        // have been placed.
        if (!IsPlaced(placed, shown)) break;
      }
    }
    placed.push_back(shown);
  }
  return placed;
}

bool SendFilesByEmail(const std::vector<fs::path>& names, const std::vector<fs::path>& files, IMailHandOff& mail) {
  // The two lists run in parallel: names[i] is what the recipient sees for the content of
  // files[i].
  if (names.size() != files.size()) return false;
  std::error_code ec;
  const fs::path folder = MakeTempFolder();
  const std::vector<std::string> shown = MailDisplayNames(names);
  std::vector<fs::path> copies;
  for (size_t i = 0; i < files.size(); ++i) {
    const fs::path copy = folder / shown[i];
    // The first copy that fails ends the whole hand-off, so the mail program is never started with
    // part of the files.
    if (!fs::copy_file(files[i], copy, fs::copy_options::overwrite_existing, ec)) return false;
    copies.push_back(copy);
  }
  return mail.SendFiles(copies);
}

std::unique_ptr<IMailHandOff> MakeDesktopMailHandOff() { return std::make_unique<TDesktopMailHandOff>(); }

QStringList DesktopMailArguments(const std::vector<fs::path>& files) {
  QStringList args;
  for (const auto& file : files) args << QStringLiteral("--attach") << QString::fromStdString(file.string());
  return args;
}

std::vector<fs::path> GetDroppedFiles(const QMimeData& data) {
  std::vector<fs::path> files;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    const QString local = url.toLocalFile();
    if (!local.isEmpty()) files.emplace_back(local.toStdString());
  }
  return files;
}

int32_t CompareDocsByName(const TDoc& a, const TDoc& b) {
  const int32_t byName = CompareTextIgnoringCase(a.FileName().filename().string(), b.FileName().filename().string());
  if (byName != 0) return byName;
  // Serial numbers decide between equal names, so two different documents do not compare as equal
  // and sorting keeps them in a fixed order.
  return a.SerialNumber() < b.SerialNumber() ? -1 : a.SerialNumber() > b.SerialNumber() ? 1 : 0;
}

QStringList QtNameFilters(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Parts come in pairs, and a last description without a pattern is ignored. "Text
  // (*.txt)|*.txt;*.text" gives "Text (*.txt *.text)": the bracket in the description is cut off
  // and rebuilt from the patterns.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString description = parts[i];
    const qsizetype bracket = description.indexOf(QLatin1String(" ("));
    if (bracket >= 0) description.truncate(bracket);
    filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters;
}

bool SelectTemplateFile(std::string& name, const fs::path& templatesFolder, const TTemplateDialog& runDialog) {
  if (!ForceDirectories(templatesFolder)) {
    RequireMessageBoxes().ShowMessageBox(Say("Cannot create folder \"%s\".", {templatesFolder.string()}),
                                         MessageKind::Error, MessageButtons::Ok);
    return false;
  }
  for (;;) {
    fs::path preset;
    std::error_code ec;
    // A name whose file no longer exists is not preset; the dialog then starts in the templates
    // folder itself.
    if (!name.empty() && fs::exists(templatesFolder / name, ec)) preset = templatesFolder / name;
    fs::path chosen = preset;
    if (!runDialog(chosen, preset.empty() ? templatesFolder : preset.parent_path())) return false;
    if (IsInTemplatesFolder(chosen, templatesFolder)) {
      name = chosen.string().substr(templatesFolder.string().size());
      return true;
    }
    RequireMessageBoxes().ShowMessageBox(
        Say("Document templates should be stored under this folder (or any of its subfolders):\r\r%s",
            {templatesFolder.string()}),
        MessageKind::Information, MessageButtons::Ok);
  }
}

}  // namespace tessarin
