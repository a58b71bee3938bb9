/*
 * Makes the program the default handler for chosen file extensions on an XDG desktop, undoes that
 * again, and turns an install log into a list of paths to remove. An extension is normalized and
 * mapped to MIME types, which go into a tab-separated record together with the default each type
 * had before. The desktop entry and the MIME definitions are generated from that record, while
 * mimeapps.list is edited in place. Nothing is held in memory between calls: each operation reads
 * the files again, so the record is what makes undoing possible.
 */
#include "platform/FileAssociations.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace tessarin {

namespace {

constexpr const char* DefaultSection = "[Default Applications]";

// An extension may stand for several types, and associating takes them all: "rtf" claims both
// application/rtf and text/rtf.
struct TKnownType {
  const char* Extension;
  std::vector<std::string> Types;
};

const std::vector<TKnownType>& KnownTypes() {
  static const std::vector<TKnownType> types = {
      {"rtf", {"application/rtf", "text/rtf"}},
      {"cod", {"application/x-tessarin-encrypted"}},
      {"tdpr", {"application/x-tessarin-project"}},
      {"doc", {"application/msword"}},
      {"dot", {"application/msword-template"}},
      {"docx", {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}},
      {"odt", {"application/vnd.oasis.opendocument.text"}},
      {"txt", {"text/plain"}},
      {"wri", {"application/x-mswrite"}},
      {"ini", {"text/x-ini"}},
  };
  return types;
}

// The program's own types, which the desktop does not know: they are defined in its MIME file.
struct TOwnType {
  std::string Type;
  std::string Extension;
  std::string Comment;
};

std::string Lower(std::string text) {
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
  // for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](char ch) { return char(std::tolower(uint8_t(ch))); });
  return text;
}

// A missing file gives empty text, so a first run without a record or mimeapps.list needs no
// special case.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaced whole: a reader never sees half a file. A file kept elsewhere behind a link (a user's
// dotfiles) is replaced there, and the link stays.
bool WriteFile(const fs::path& path, const std::string& text) {
  std::error_code ec;
  fs::path file = path;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    // If the link's target cannot be resolved, the path itself stays the destination, and the
    // error is cleared so that it does not count against the later steps.
    const fs::path target = fs::canonical(path, ec);
    if (!ec) file = target;
    ec.clear();
  }
  fs::create_directories(file.parent_path(), ec);
  // The temporary file lies in the destination's own folder, because a rename cannot cross file
  // systems.
  const fs::path temporary = file.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    // Buffered text may reach the disk only on closing, so the stream is checked again afterwards;
    // a failed write then returns before the rename and leaves the old file as it was.
    out.close();
    if (!out) return false;
  }
  fs::rename(temporary, file, ec);
  return !ec;
}

// A final line without a line break is kept, and a closing line break adds no empty line. The
// carriage return is dropped, so files with Windows line ends compare equal too.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The record of what the program took over: extension, type and the default before it.
struct TTakenType {
  std::string Extension;
  std::string Type;
  // Holds the whole value from mimeapps.list, which may be a list with semicolons. Empty means
  // there was no default to give back.
  std::string Previous;
};

fs::path StateFile(const TAssociationFolders& folders) { return folders.DataHome / "tessarin" / "file-associations"; }

std::vector<TTakenType> ReadState(const TAssociationFolders& folders) {
  std::vector<TTakenType> taken;
  for (const std::string& line : Lines(ReadFile(StateFile(folders)))) {
    const size_t a = line.find('\t');
    const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    // A row needs two tabs, and others are skipped. The last field may be empty: "rtf", tab,
    // "text/rtf", tab reads as a row without an earlier default.
    if (b == std::string::npos) continue;
    taken.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  return taken;
}

bool WriteState(const TAssociationFolders& folders, const std::vector<TTakenType>& taken) {
  std::error_code ec;
  // An empty record is kept as no file at all, which ReadState reads back as an empty list.
  if (taken.empty()) {
    fs::remove(StateFile(folders), ec);
    return true;
  }
  std::string text;
  for (const TTakenType& t : taken) text += t.Extension + "\t" + t.Type + "\t" + t.Previous + "\n";
  return WriteFile(StateFile(folders), text);
}

fs::path MimeAppsFile(const TAssociationFolders& folders) { return folders.ConfigHome / "mimeapps.list"; }

// The default of each type in mimeapps.list's default section.
std::map<std::string, std::string> ReadDefaults(const TAssociationFolders& folders) {
  std::map<std::string, std::string> defaults;
  bool inSection = false;
  for (const std::string& line : Lines(ReadFile(MimeAppsFile(folders)))) {
    if (!line.empty() && line.front() == '[') {
      inSection = line == DefaultSection;
      continue;
    }
    const size_t equals = line.find('=');
    // Entries outside the section are ignored, since other sections use the same "type=value"
    // form. If a type occurs twice, the later line wins.
    if (inSection && equals != std::string::npos) defaults[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return defaults;
}

// Sets (or with an empty value removes) the types' defaults, keeping every other line.
bool WriteDefaults(const TAssociationFolders& folders, const std::map<std::string, std::string>& changes) {
  std::vector<std::string> lines = Lines(ReadFile(MimeAppsFile(folders)));
  std::set<std::string> done;
  bool inSection = false;
  // An index into the output, not the input, because removed lines shift the positions. It points
  // just past the section's last line; npos means the section was not found.
  size_t sectionEnd = std::string::npos;
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (!line.empty() && line.front() == '[') {
      if (inSection) sectionEnd = out.size();
      inSection = line == DefaultSection;
      out.push_back(line);
      continue;
    }
    const size_t equals = line.find('=');
    if (inSection && equals != std::string::npos) {
      const auto change = changes.find(line.substr(0, equals));
      if (change != changes.end()) {
        // Marked as done even when the line is dropped, so that the loop below adds only types
        // that had no line yet.
        done.insert(change->first);
        if (!change->second.empty()) out.push_back(change->first + "=" + change->second);
        continue;
      }
    }
    out.push_back(line);
  }
  if (inSection) sectionEnd = out.size();
  std::vector<std::string> added;
  for (const auto& [type, value] : changes)
    if (!done.count(type) && !value.empty()) added.push_back(type + "=" + value);
  if (!added.empty()) {
    // Without the section, its header is appended after a blank line and the new entries follow
    // it. With it, they go in before the next header: for a section header, one entry and another
    // header, sectionEnd is 2.
    if (sectionEnd == std::string::npos) {
      if (!out.empty() && !out.back().empty()) out.emplace_back();
      out.emplace_back(DefaultSection);
      sectionEnd = out.size();
    }
    out.insert(out.begin() + std::ptrdiff_t(sectionEnd), added.begin(), added.end());
  }
  std::string text;
  for (const std::string& line : out) text += line + "\n";
  return WriteFile(MimeAppsFile(folders), text);
}

// Only the first entry of the list counts, as that is the preferred program. A list that merely
// names this program further back belongs to another one. Without a semicolon the whole value is
// compared.
bool IsOurs(const std::string& value) {
  const size_t semicolon = value.find(';');
  return value.substr(0, semicolon) == DesktopEntryName;
}

// Quoted for a desktop entry's Exec key.
std::string ExecArgument(const std::string& text) {
  std::string quoted = "\"";
  for (const char ch : text) {
    if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') quoted += '\\';
    // A percent sign starts a field code such as %F in an Exec key, so a literal one is doubled: a
    // folder named 50% is written as 50%%.
    if (ch == '%') quoted += '%';
    quoted += ch;
  }
  return quoted + "\"";
}

// Picks out the types with the program's own prefix, each once. Types that came from the known
// list under standard names or from the desktop's database need no definition here.
std::vector<TOwnType> OwnTypes(const std::vector<TTakenType>& taken) {
  std::vector<TOwnType> own;
  std::set<std::string> seen;
  for (const TTakenType& t : taken) {
    if (t.Type.rfind("application/x-tessarin-", 0) != 0 || !seen.insert(t.Type).second) continue;
    std::string comment = "Document (*." + t.Extension + ")";
    if (t.Extension == "cod") comment = "Tessarin Encrypted Document";
    if (t.Extension == "tdpr") comment = "Tessarin Document Project";
    own.push_back({t.Type, t.Extension, comment});
  }
  return own;
}

std::string XmlText(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    if (ch == '<') out += "&lt;";
    else if (ch == '>') out += "&gt;";
    else if (ch == '&') out += "&amp;";
    else if (ch == '"') out += "&quot;";
    else out += ch;
  }
  return out;
}

// The desktop entry and the MIME definitions follow the record; none is left without it.
bool WriteDesktopFiles(const TAssociationFolders& folders, const std::vector<TTakenType>& taken) {
  std::error_code ec;
  const fs::path entry = folders.DataHome / "applications" / DesktopEntryName;
  const fs::path mime = folders.DataHome / "mime" / "packages" / "tessarin.xml";
  if (taken.empty()) {
    fs::remove(entry, ec);
    fs::remove(mime, ec);
    return true;
  }
  std::string types;
  std::set<std::string> seen;
  for (const TTakenType& t : taken)
    if (seen.insert(t.Type).second) types += t.Type + ";";
  const std::string desktop = "[Desktop Entry]\nType=Application\nName=Tessarin\nGenericName=Word Processor\n"
                              "Comment=Write and edit documents\nExec=" +
                              ExecArgument(folders.Program.string()) +
                              " %F\nIcon=accessories-text-editor\nTerminal=false\nCategories=Office;WordProcessor;\nMimeType=" +
                              types + "\n";
  if (!WriteFile(entry, desktop)) return false;
  const std::vector<TOwnType> own = OwnTypes(taken);
  // When the last own type is gone, its definition file has to go too, or the desktop would go on
  // knowing the type.
  if (own.empty()) {
    fs::remove(mime, ec);
    return true;
  }
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const TOwnType& t : own) {
    xml += "  <mime-type type=\"" + XmlText(t.Type) + "\">\n    <comment>" + XmlText(t.Comment) + "</comment>\n";
    // Makes the desktop treat the type as a kind of plain text, so programs for text/plain can
    // open it as well. The two formats of the program itself are left out of this.
    if (t.Extension != "cod" && t.Extension != "tdpr") xml += "    <sub-class-of type=\"text/plain\"/>\n";
    xml += "    <glob pattern=\"*." + XmlText(t.Extension) + "\"/>\n  </mime-type>\n";
  }
  xml += "</mime-info>\n";
  return WriteFile(mime, xml);
}

// The callback is optional; without one the files are still written.
void Refresh(const TAssociationFolders& folders) {
  if (folders.RefreshCaches) folders.RefreshCaches(folders);
}

}  // namespace

// A variable that is set but empty counts as unset, as the XDG rules ask. The system folders keep
// their order, which is the search order for types. Program, which becomes the Exec line, and
// RefreshCaches are not set here.
TAssociationFolders UserAssociationFolders() {
  TAssociationFolders folders;
  const char* home = std::getenv("HOME");
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  folders.DataHome = data && *data ? fs::path(data) : fs::path(home ? home : "") / ".local" / "share";
  folders.ConfigHome = config && *config ? fs::path(config) : fs::path(home ? home : "") / ".config";
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::istringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
  for (std::string dir; std::getline(list, dir, ':');)
    if (!dir.empty()) folders.SystemDataDirs.emplace_back(dir);
  return folders;
}

// Returns an empty string for a refused extension, which callers must check. "..RTF" becomes
// "rtf", while "tar.gz" is refused for its inner dot. The limit also keeps tabs and line breaks
// out of the record, where they separate fields and rows.
std::string NormalizeExtension(const std::string& extension) {
  std::string ext = Lower(extension);
  while (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  if (ext.empty() || ext.size() < 1 || extension.size() <= 1) return {};
  // Only letters and digits: the extension becomes part of a file-name pattern and a type name.
  if (!std::all_of(ext.begin(), ext.end(), [](char ch) { return std::isalnum(uint8_t(ch)) != 0; })) return {};
  return ext;
}

namespace {

// The types the desktop's MIME database gives the extension: "weight:type:*.ext" lines of the
// globs2 files, the user's own folder before the system's.
std::vector<std::string> DatabaseTypesOfExtension(const TAssociationFolders& folders, const std::string& ext) {
  std::vector<fs::path> dirs{folders.DataHome};
  dirs.insert(dirs.end(), folders.SystemDataDirs.begin(), folders.SystemDataDirs.end());
  const std::string pattern = "*." + ext;
  for (const fs::path& dir : dirs) {
    if (dir.empty()) continue;
    std::vector<std::string> types;
    for (const std::string& line : Lines(ReadFile(dir / "mime" / "globs2"))) {
      if (line.empty() || line.front() == '#') continue;
      const size_t a = line.find(':');
      const size_t b = a == std::string::npos ? a : line.find(':', a + 1);
      if (b == std::string::npos) continue;
      // A further field may follow the pattern. In "50:text/plain:*.txt" the colons are at 2 and
      // 13 and there is no third, so the pattern runs to the end of the line.
      const size_t c = line.find(':', b + 1);
      const std::string type = line.substr(a + 1, b - a - 1);
      const std::string glob = line.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
      if (Lower(glob) == pattern && !type.empty() && std::find(types.begin(), types.end(), type) == types.end())
        types.push_back(type);
    }
    // The first folder with a match decides alone; types from later folders are not mixed in.
    if (!types.empty()) return types;
  }
  return {};
}

// The known types, else those the desktop already gives the extension, else one of our own.
std::vector<std::string> TypesToTake(const TAssociationFolders& folders, const std::string& ext) {
  for (const TKnownType& known : KnownTypes())
    if (ext == known.Extension) return known.Types;
  std::vector<std::string> types = DatabaseTypesOfExtension(folders, ext);
  if (!types.empty()) return types;
  return MimeTypesOfExtension(ext);
}

}  // namespace

// Unlike TypesToTake, this never looks at the desktop's database, so the answer depends on the
// extension alone.
std::vector<std::string> MimeTypesOfExtension(const std::string& extension) {
  const std::string ext = NormalizeExtension(extension);
  if (ext.empty()) return {};
  for (const TKnownType& known : KnownTypes())
    if (ext == known.Extension) return known.Types;
  return {"application/x-tessarin-" + ext};
}

std::vector<std::string> AssociatedExtensions(const TAssociationFolders& folders) {
  std::vector<std::string> extensions;
  for (const TTakenType& t : ReadState(folders)) {
    // An extension has one row for each type it took, so "rtf" would otherwise be listed twice.
    if (std::find(extensions.begin(), extensions.end(), t.Extension) == extensions.end()) extensions.push_back(t.Extension);
  }
  std::sort(extensions.begin(), extensions.end());
  return extensions;
}

bool AssociateExtension(const TAssociationFolders& folders, const std::string& extension) {
  const std::string ext = NormalizeExtension(extension);
  if (ext.empty()) return false;
  std::vector<TTakenType> taken = ReadState(folders);
  const std::map<std::string, std::string> defaults = ReadDefaults(folders);
  std::map<std::string, std::string> changes;
  for (const std::string& type : TypesToTake(folders, ext)) {
    // The search is by type alone, so a type has one row, under the extension that took it first.
    const bool known = std::any_of(taken.begin(), taken.end(), [&](const TTakenType& t) { return t.Type == type; });
    if (!known) {
      const auto found = defaults.find(type);
      // The earlier default is kept once: associating again keeps the first one.
      taken.push_back({ext, type, found == defaults.end() || IsOurs(found->second) ? std::string() : found->second});
    }
    changes[type] = std::string(DesktopEntryName) + ";";
  }
  // The order matters: the record with the earlier defaults is saved before any default changes,
  // and the desktop entry exists before mimeapps.list names it. A failed step stops those after
  // it, but the refresh still runs because earlier files may have changed.
  const bool ok = WriteState(folders, taken) && WriteDesktopFiles(folders, taken) && WriteDefaults(folders, changes);
  Refresh(folders);
  return ok;
}

bool UnassociateExtension(const TAssociationFolders& folders, const std::string& extension) {
  const std::string ext = NormalizeExtension(extension);
  if (ext.empty()) return false;
  std::vector<TTakenType> taken = ReadState(folders);
  const std::map<std::string, std::string> defaults = ReadDefaults(folders);
  std::map<std::string, std::string> changes;
  for (const TTakenType& t : taken) {
    if (t.Extension != ext) continue;
    const auto found = defaults.find(t.Type);
    // Another program that took the type over since keeps it.
    if (found != defaults.end() && IsOurs(found->second)) changes[t.Type] = t.Previous;
  }
  std::erase_if(taken, [&](const TTakenType& t) { return t.Extension == ext; });
  // The reverse order of associating: the record is given up only after the defaults are restored,
  // so a failure there leaves the earlier values on file for another try.
  const bool ok = WriteDefaults(folders, changes) && WriteState(folders, taken) && WriteDesktopFiles(folders, taken);
  Refresh(folders);
  return ok;
}

void UnassociateAll(const TAssociationFolders& folders) {
  // Collected beforehand, because each call below rewrites the record. They are undone with the
  // last recorded extension first.
  std::vector<std::string> extensions;
  for (const TTakenType& t : ReadState(folders))
    if (std::find(extensions.begin(), extensions.end(), t.Extension) == extensions.end()) extensions.push_back(t.Extension);
  for (auto it = extensions.rbegin(); it != extensions.rend(); ++it) UnassociateExtension(folders, *it);
}

void AssociateFromSwitch(const TAssociationFolders& folders, const std::string& value) {
  std::vector<std::string> parts;
  std::string part;
  // The added underscore ends the last part, so "rtf_docx" gives "rtf" and "docx". Empty parts are
  // dropped, and a value without any part selects the three defaults below.
  for (const char ch : value + "_") {
    if (ch != '_') {
      part += ch;
      continue;
    }
    if (!part.empty()) parts.push_back(part);
    part.clear();
  }
  if (parts.empty()) parts = {"rtf", "cod", "tdpr"};
  for (const std::string& ext : parts) AssociateExtension(folders, ext);
}

// Only reads the disk and returns the steps; RunUninstallPlan does the removing. Log lines with
// other prefixes are ignored.
std::vector<TUninstallStep> PlanUninstall(const std::string& log, const fs::path& installFolder) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(installFolder, ec);
  std::vector<TUninstallStep> plan;
  // With the file system's root as the install folder every path would count as inside, so the
  // plan stays empty.
  if (ec || root.empty() || root == root.root_path()) return plan;
  const auto inside = [&](const fs::path& path) {
    // For the root /opt/app, /opt/app/bin/x gives "bin/x" and is accepted, /opt/other gives
    // "../other" and is refused. The root itself gives "." and is refused too.
    const fs::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
  };
  for (const std::string& line : Lines(log)) {
    TUninstallStep step;
    if (line.rfind("File Copy: ", 0) == 0) {
      step.Path = line.substr(11);
    } else if (line.rfind("Made Dir: ", 0) == 0) {
      step.Folder = true;
      step.Path = line.substr(10);
    } else {
      continue;
    }
    std::error_code stat;
    // A link could point anywhere: it is never followed or removed.
    if (step.Path.empty() || !step.Path.is_absolute() || fs::is_symlink(step.Path, stat)) continue;
    const fs::path real = fs::weakly_canonical(step.Path, stat);
    // If resolving links changes the path, one of its parent folders is a link, and the real place
    // may lie elsewhere; such a line is skipped.
    if (stat || real != step.Path.lexically_normal() || !inside(real)) continue;
    step.Path = real;
    plan.push_back(std::move(step));
  }
  // The log names a folder before the files put into it, so going backwards empties each folder
  // before its own turn comes.
  std::reverse(plan.begin(), plan.end());
  return plan;
}

// The steps must run in the plan's order. The kind of each path is checked again, as the disk may
// have changed since planning. A folder goes only when empty, so files added later stay along with
// it. Returns the number of paths removed; failures are passed over.
int RunUninstallPlan(const std::vector<TUninstallStep>& plan) {
  int removed = 0;
  for (const TUninstallStep& step : plan) {
    std::error_code ec;
    if (step.Folder) {
      if (fs::is_directory(step.Path, ec) && fs::is_empty(step.Path, ec) && fs::remove(step.Path, ec)) ++removed;
    } else if (fs::is_regular_file(fs::symlink_status(step.Path, ec)) && fs::remove(step.Path, ec)) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace tessarin
