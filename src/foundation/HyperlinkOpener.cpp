/*
 * Turns a hyperlink target into a decision and then carries it out. DecideHyperlink opens nothing
 * and asks nothing: it tries the file scheme, then internet addresses, then other schemes, and
 * takes what is left as a file path. Open acts on the result through the launcher, the prompts and
 * the optional documents object. File targets are resolved before they are checked, and the
 * resolved path is the one that is shown and opened.
 */
#include "foundation/HyperlinkOpener.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "foundation/InternetAddresses.h"
#include "foundation/TOptions.h"
#include "foundation/Urls.h"
#include "platform/IUrlLauncher.h"

namespace tessarin {

namespace {

constexpr uint16_t OpenLinkedDocumentsInProgram = 1u << 8;

// Changes ASCII letters only, so the result does not depend on the locale and UTF-8 bytes pass
// unchanged.
std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return result;
}

// The result is a view into the caller's text, which must outlive it.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Targets are 8-bit; valid UTF-8 is read as such, anything else byte by byte.
std::u16string Widen(std::string_view text) {
  std::u16string result;
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t b = uint8_t(text[i]);
    // The number of continuation bytes that the lead byte announces. ASCII gives 0 and so takes
    // the single-byte branch below, as stray continuation bytes do.
    int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    // The mask keeps the lead byte's payload. For C3 A9 it leaves 3, and the loop makes (3 << 6) |
    // 0x29 = 0xE9, "é".
    char32_t code = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : b & 0x1F;
    bool valid = extra > 0;
    for (int k = 1; valid && k <= extra; ++k) {
      if (i + size_t(k) >= text.size() || (uint8_t(text[i + size_t(k)]) & 0xC0) != 0x80) valid = false;
      else code = (code << 6) | (uint8_t(text[i + size_t(k)]) & 0x3F);
    }
    if (!valid) {
      result += char16_t(b);
      // Only one byte is consumed, so a sequence that begins right after a broken one is still
      // recognised.
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      // Code points above the 16-bit range need a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
      // which gives D83D and DE00.
      code -= 0x10000;
      result += char16_t(0xD800 + (code >> 10));
      result += char16_t(0xDC00 + (code & 0x3FF));
    } else {
      result += char16_t(code);
    }
    i += size_t(extra) + 1;
  }
  return result;
}

std::u16string Fill(std::u16string_view pattern, std::u16string_view value) {
  std::u16string result(pattern);
  // Only the first "%s" is replaced and the inserted value is not searched, so percent signs in a
  // URL appear as they are.
  const size_t p = result.find(u"%s");
  if (p != std::u16string::npos) result.replace(p, 2, value);
  return result;
}

// URL escapes ("%20") in a file URL's path.
std::string DecodePercent(std::string_view text) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    // An incomplete or non-hexadecimal escape stays as written. "%20" gives 2 * 16 + 0 = 32, a
    // blank; decoded text is not read again, so "%2520" becomes "%20".
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      result += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::filesystem::path Resolve(const std::filesystem::path& file, const std::filesystem::path& baseFolder) {
  std::error_code error;
  std::filesystem::path full = file;
  if (full.is_relative()) full = (baseFolder.empty() ? std::filesystem::current_path(error) : baseFolder) / full;
  // Symbolic links are followed so that the type checks see what would really be opened.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(full, error);
  // weakly_canonical also accepts a path whose last parts do not exist. If it fails, the path is
  // only tidied as text, without following links.
  return error ? full.lexically_normal() : canonical;
}

THyperlinkDecision FileDecision(const std::filesystem::path& file, const std::filesystem::path& baseFolder) {
  THyperlinkDecision decision;
  // Resolving comes before the check: a link named notes.txt that points to run.sh is judged as
  // run.sh and refused.
  decision.File = Resolve(file, baseFolder);
  decision.Action = IsProgramFile(decision.File) ? THyperlinkAction::RefuseProgram : THyperlinkAction::OpenFile;
  return decision;
}

// A file path from a file:// address. "%00" would put a NUL into the path, which the system
// reads as its end, so that another file than the one shown would open: it stays as written.
std::string DecodeFilePath(const std::string& path) {
  // The text between the "%00" marks is decoded piece by piece, so "a%20b%00c" becomes "a b%00c".
  std::string decoded;
  size_t from = 0;
  for (size_t at = path.find("%00"); at != std::string::npos; at = path.find("%00", from)) {
    decoded += DecodePercent(path.substr(from, at - from)) + "%00";
    from = at + 3;
  }
  return decoded + DecodePercent(path.substr(from));
}

}  // namespace

bool IsProgramFile(const std::filesystem::path& file) {
  static constexpr std::array<std::string_view, 27> programTypes = {
      ".desktop", ".sh",  ".bash", ".csh", ".zsh", ".ksh", ".fish", ".py",  ".pl",  ".rb",
      ".php",     ".cgi", ".js",   ".jar", ".run", ".bin", ".appimage", ".exe", ".com", ".bat",
      ".cmd",     ".msi", ".vbs",  ".ps1", ".scr", ".pif", ".lnk"};
  // The name is judged first and without the disk, so a missing "SETUP.EXE" already counts as a
  // program.
  const std::string extension = Lower(file.extension().string());
  if (std::find(programTypes.begin(), programTypes.end(), extension) != programTypes.end()) return true;
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return false;
  // Folders carry the execute bit for searching; opening one shows it in the file manager.
  if (S_ISDIR(info.st_mode)) return false;
  // Any one of the three execute bits is enough, whoever owns the file: mode 0755 counts, 0644
  // does not.
  return (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

THyperlinkDecision DecideHyperlink(std::string_view rawTarget, const std::vector<std::string>& topLevelDomains,
                                   const std::filesystem::path& baseFolder) {
  THyperlinkDecision decision;
  const std::string_view target = TrimBlanks(rawTarget);
  if (target.empty()) return decision;

  TURLComponents parts;
  ParseURL(target, parts);
  if (parts.IsFileScheme) {
    // file://host/path: a local host name or none; the path is absolute.
    std::string path = "/" + parts.Path;
    // Another host name becomes the first folder: host "server" with path "docs/a.txt" gives
    // "/server/docs/a.txt".
    if (!parts.Host.empty() && parts.Host != "localhost") path = "/" + parts.Host + path;
    return FileDecision(DecodeFilePath(path), baseFolder);
  }

  if (IsInternetAddressText(target, topLevelDomains)) {
    const bool hasAt = target.find('@') != std::string_view::npos;
    const bool hasSlashes = target.find("//") != std::string_view::npos;
    if (!hasAt || hasSlashes) {
      decision.Url = AddHttpPrefix(target);
      // "www..." keeps no scheme after AddHttpPrefix; the launcher needs one.
      ParseURL(decision.Url, parts);
      if (parts.Scheme.size() <= 1) {
        decision.Url = "http://" + decision.Url;
        parts.Scheme = "http";
      }
    } else {
      decision.Url = Lower(target.substr(0, 7)) == "mailto:" ? std::string(target) : "MAILTO:" + std::string(target);
      decision.Mail = true;
      // Set by hand because a bare mail address has no scheme of its own, and the test below would
      // otherwise ask for confirmation.
      parts.Scheme = "mailto";
    }
    const bool direct = parts.Scheme == "http" || parts.Scheme == "https" || parts.Scheme == "mailto";
    decision.Action = direct ? THyperlinkAction::OpenUrl : THyperlinkAction::ConfirmUrl;
    return decision;
  }

  // A known scheme on something that does not look like an address (telnet:host, news:group).
  if (parts.Scheme.size() > 1) {
    decision.Url = std::string(target);
    decision.Mail = parts.Scheme == "mailto";
    decision.Action = decision.Mail ? THyperlinkAction::OpenUrl : THyperlinkAction::ConfirmUrl;
    return decision;
  }
  return FileDecision(std::filesystem::path(std::string(target)), baseFolder);
}

void THyperlinkOpener::Open(std::string_view target, const std::filesystem::path& baseFolder) {
  const bool haveOptions = OptionsExist();
  // Options() is called only once OptionsExist has confirmed them; otherwise the default domains
  // apply and linked documents are not opened in the program.
  const std::vector<std::string> domains = haveOptions ? Options().TopLevelDomains : DefaultTopLevelDomains();
  const bool openInProgram = haveOptions && (Options().LoadSave.Flags & OpenLinkedDocumentsInProgram) != 0;
  const THyperlinkDecision decision = DecideHyperlink(target, domains, baseFolder);
  switch (decision.Action) {
    case THyperlinkAction::None:
      return;
    case THyperlinkAction::OpenUrl:
      OpenUrl(decision);
      return;
    case THyperlinkAction::ConfirmUrl:
      if (FPrompts.Confirm(Fill(u"Opening %s\r\rThis link does not lead to a web page or a mail address.\r"
                                u"It is important to be certain that it is from a trustworthy source.\r\r"
                                u"Would you like to open it?",
                                Widen(decision.Url))))
        OpenUrl(decision);
      return;
    case THyperlinkAction::RefuseProgram:
      FPrompts.ShowError(Fill(u"Tessarin does not start programs or scripts from a document:\r\r%s",
                              Widen(decision.File.string())));
      return;
    case THyperlinkAction::OpenFile:
      OpenFile(decision.File, openInProgram);
      return;
  }
}

void THyperlinkOpener::OpenUrl(const THyperlinkDecision& decision) {
  const TLaunchResult result = FLauncher.OpenUrl(decision.Url);
  // NotFound ends without a message here, while OpenFile reports it.
  if (result == TLaunchResult::Started || result == TLaunchResult::NotFound) return;
  if (decision.Mail) {
    FPrompts.ShowError(u"Error launching mail client.");
    return;
  }
  // The URL is copied first because the message then says that it is on the clipboard.
  FPrompts.CopyToClipboard(decision.Url);
  FPrompts.ShowError(Fill(u"Error launching Web browser.\rYou might wish to visit this URL manually:\r\r%s\r\r"
                          u"Tessarin has placed this URL onto the clipboard.",
                          Widen(decision.Url)));
}

void THyperlinkOpener::OpenFile(const std::filesystem::path& file, bool openInProgram) {
  if (FDocuments) {
    // A document that is already open comes to the front without a question, whatever the option
    // says. OpenInProgram returns false for types it does not handle, and those go on to the
    // question.
    if (FDocuments->BringToFront(file)) return;
    if (openInProgram && FDocuments->OpenInProgram(file)) return;
  }
  const std::u16string name = Widen(file.string());
  if (!FPrompts.Confirm(Fill(u"Opening %s\r\rSome files can contain viruses or otherwise be harmful to your "
                             u"computer.\rIt is important to be certain that this file is from a trustworthy "
                             u"source.\r\rWould you like to open this file?",
                             name)))
    return;
  if (FLauncher.OpenFile(file) != TLaunchResult::Started)
    FPrompts.ShowError(Fill(u"Unable to open \"%s\".\rHyperlink might be associated with an obsolete file.", name));
}

}  // namespace tessarin
