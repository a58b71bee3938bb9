/*
 * Checks a typed bookmark or clip name, stops at the first rule it breaks, and returns true only
 * when all pass. Both checks begin with the text itself and end with a search for an existing name
 * that differs at most in case. Neither changes the document or the clip folder.
 */
#include "ui/commands/NameValidation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

#include "controls/UiServices.h"
#include "document/io/IMessageBoxes.h"
#include "document/editing/Bookmarks.h"
#include "document/model/TDoc.h"

namespace tessarin {

namespace {

void Inform(const std::string& text) {
  RequireMessageBoxes().ShowMessageBox(MessageTextToWide(text), MessageKind::Information, MessageButtons::Ok);
}

// Fills only the first "%s". The value is not scanned again, so a name that contains "%s" is shown
// as typed.
std::string Format(std::string_view pattern, std::string_view value) {
  std::string text(pattern);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

bool IsQuoteChar(uint8_t c) {
  constexpr std::array<uint8_t, 10> quotes = {34, 39, 96, 132, 145, 146, 147, 148, 171, 187};
  return std::ranges::find(quotes, c) != quotes.end();
}

bool IsForbiddenInClipName(uint8_t c) {
  constexpr std::string_view ascii = "\"*/:<>?[\\]{|}";
  if (ascii.find(char(c)) != std::string_view::npos) return true;
  return c == 132 || c == 147 || c == 148 || c == 171 || c == 187;
}

// Clip names are told apart without regard to case, so that no two clips differ in case
// alone.
bool SameFileName(const std::string& a, const std::string& b) {
  // The casts to unsigned char are needed because tolower is undefined for negative values, which
  // 8-bit letters can be where char is signed.
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool ValidateBookmarkName(const std::string& typed, TDoc& doc, INameValidationServices& services) {
  if (typed.empty()) {
    Inform("Please specify a name for the bookmark.");
    return false;
  }
  if (services.IsReservedBookmarkName(typed)) return false;
  // The checks below see the name with blanks replaced: "my mark" is tested as "my_mark". The
  // reserved-name check above gets the typed text.
  std::string name = typed;
  std::ranges::replace(name, ' ', '_');
  for (const char ch : name) {
    const auto c = static_cast<uint8_t>(ch);
    // Skipped before the delimiter test, so an underscore passes even if the service calls it a
    // delimiter.
    if (c == '_') continue;
    if (services.IsWordDelimiter(c) || IsQuoteChar(c)) {
      Inform(Format("Sorry but bookmark names cannot contain the following character:\r\r%s", std::string(1, ch)));
      return false;
    }
  }
  if (name.front() >= '0' && name.front() <= '9') {
    Inform("Sorry but bookmark names must begin with a letter.");
    return false;
  }
  const auto& names = doc.FieldIndex().BookmarkNames();
  // The document finds bookmarks without regard to case: "intro" beside "Intro" could never be
  // reached on its own.
  const auto same = std::ranges::find_if(names, [&name](const TBookmarkName& b) { return SameBookmarkName(b.Name, name); });
  if (same != names.end()) {
    // Takes the spelling the document has: typing "INTRO" beside "Intro" highlights and reports
    // "Intro".
    name = same->Name;
    services.ShowExistingBookmark(name);
    Inform(Format("Bookmark \"%s\" already exists. Please choose another name.", name));
    return false;
  }
  return true;
}

bool ValidateClipName(const std::string& name, INameValidationServices& services) {
  if (name.empty()) {
    Inform("Please specify a non-blank clip name.");
    return false;
  }
  // The length is counted in bytes: 128 pass and 129 are refused.
  if (name.size() > MaxClipNameLength) {
    Inform("The clip name is too long.");
    return false;
  }
  for (const char ch : name) {
    if (IsForbiddenInClipName(static_cast<uint8_t>(ch))) {
      Inform(Format("The clip name contains invalid character: \"%s\"", std::string(1, ch)));
      return false;
    }
  }
  const std::filesystem::path current = services.CurrentClipFile();
  // The current clip's extension is added so that whole file names are compared. Without a current
  // clip the bare name is used.
  const std::string fileName = name + current.extension().string();
  // Lets a clip keep its name or change only its case: renaming "note.x" to "Note" matches its own
  // file, which the loop skips.
  const std::string currentName = current.filename().string();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(services.CurrentClipFolder(), error)) {
    const std::string existing = entry.path().filename().string();
    if (!SameFileName(existing, fileName)) continue;
    // The clip itself, renamed to its own name.
    if (!currentName.empty() && SameFileName(existing, currentName)) continue;
    Inform(Format("A clip with same name (\"%s\") is already present in the current clip folder. Please choose a "
                  "different name.",
                  name));
    return false;
  }
  return true;
}

}  // namespace tessarin
