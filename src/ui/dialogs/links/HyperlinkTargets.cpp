/*
 * Checks a typed hyperlink target and splits it into an address and a bookmark, with no widgets
 * involved. CheckHyperlinkTarget drives the other functions: it handles an empty text and a
 * missing bookmark first, then a doubtful #, then a hexadecimal escape, and stops at the first one
 * the user does not confirm. Questions go out through callbacks, and a missing question callback
 * counts as a refusal.
 */
#include "ui/dialogs/links/HyperlinkTargets.h"

#include <algorithm>
#include <cctype>

#include "foundation/CodePages.h"

namespace tessarin {

const char16_t* const EmptyHyperlinkTargetText =
    u"Please specify the file or Web page name you want to associate your hyperlink with.";
const char16_t* const MissingBookmarkText =
    u"The \"%s\" bookmark could not be found in this document.\r\rClick \"Yes\" if you still want to create a "
    u"hyperlink to this non-existent bookmark.\r\rClick \"No\" to choose a target from the existing bookmarks.";
const char16_t* const HashInFileNameText =
    u"This hyperlink targets what looks like a filename. The target name contains the character \"#\" which is "
    u"reserved by hyperlinks to flag bookmarks. Accordingly, any string of text following this \"#\" will be "
    u"treated by Tessarin as a bookmark within a document.\r\rIs it your intention to create a hyperlink to a "
    u"bookmark named \"%s\" within a document called \"%s\"?";
const char16_t* const HexEscapeText =
    u"This hyperlink targets what looks like a filename containing characters encoded in a hexadecimal format "
    u"(\"%s\"). Hyperlinks to such files might not work correctly.\r\rAre you sure that you want to create this "
    u"hyperlink?";

namespace {

std::u16string Wide(std::string_view text) { return AnsiToWide(text, DefaultCodePage()); }

// Each "%s" in turn takes the next value.
std::u16string Fill(std::u16string pattern, std::initializer_list<std::u16string> values) {
  // The search resumes behind the inserted value, so a bookmark that is itself named %s is not
  // filled a second time.
  size_t from = 0;
  for (const std::u16string& value : values) {
    const size_t at = pattern.find(u"%s", from);
    if (at == std::u16string::npos) break;
    pattern.replace(at, 2, value);
    from = at + value.size();
  }
  return pattern;
}

// The cast is needed because isxdigit is undefined for negative values, which a char above 127 can
// have.
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The sizes are compared first because std::equal reads as many characters from b as a has.
bool SameExtension(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// The empty test guards front(). Only a leading # is removed, so a.doc#intro stays whole.
std::string DefaultDisplayText(const std::string& target) {
  return !target.empty() && target.front() == '#' ? target.substr(1) : target;
}

// Scans backwards from the last place where three characters fit: a%20b%41 gives %41. The length
// test also keeps the unsigned subtraction from wrapping.
std::string LastHexEscape(std::string_view address) {
  if (address.size() < 3) return {};
  for (size_t i = address.size() - 3 + 1; i-- > 0;)
    if (address[i] == '%' && IsHexDigit(address[i + 1]) && IsHexDigit(address[i + 2]))
      return std::string(address.substr(i, 3));
  return {};
}

// Takes the whole text, # included. In a#b.doc the extension is doc, so it looks like a file name;
// in a.doc#intro it is doc#intro, too long for the short rule. A dot before the last separator
// belongs to a folder and does not count.
bool LooksLikeFileName(std::string_view target, const std::vector<std::string>& knownExtensions) {
  const size_t separator = target.find_last_of("\\/");
  const size_t dot = target.rfind('.');
  if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) return false;
  const std::string_view extension = target.substr(dot + 1);
  if (!extension.empty() && extension.size() <= 3) return true;
  return std::any_of(knownExtensions.begin(), knownExtensions.end(),
                     [extension](const std::string& known) { return SameExtension(known, extension); });
}

// The target is written before the last questions are asked, so callers may use it only when the
// result is Accept.
THyperlinkCheck CheckHyperlinkTarget(const std::string& text, const THyperlinkTargetChecks& checks,
                                     THyperlinkTarget& target) {
  if (text.empty()) {
    if (checks.Inform) checks.Inform(EmptyHyperlinkTargetText);
    return THyperlinkCheck::Stay;
  }
  if (text.front() == '#') {
    const std::string name = text.substr(1);
    if (!checks.BookmarkExists || !checks.BookmarkExists(name)) {
      // With no one to ask, the answer is 2, which is neither Yes nor No and keeps the dialog
      // open.
      const int32_t answer = checks.AskMissingBookmark ? checks.AskMissingBookmark(Fill(MissingBookmarkText, {Wide(name)})) : 2;
      if (answer == 7) return THyperlinkCheck::ChooseBookmark;
      if (answer != 6) return THyperlinkCheck::Stay;
    }
  }
  // Tested on the full text, so a web address with a # in it is not questioned as a file name.
  const bool internet = checks.IsInternetAddress && checks.IsInternetAddress(text);
  const size_t hash = text.find('#');
  // The default for a text without #: all of it is the address and the bookmark is empty.
  target = {text, {}};
  if (hash != std::string::npos) {
    if (hash > 0 && !internet && LooksLikeFileName(text, checks.KnownExtensions)) {
      const std::u16string question = Fill(HashInFileNameText, {Wide(text.substr(hash + 1)), Wide(text.substr(0, hash))});
      if (!checks.Confirm || !checks.Confirm(question)) return THyperlinkCheck::Stay;
    }
    // The split is at the first #, so a#b#c gives the address a and the bookmark b#c.
    target.Address = text.substr(0, hash);
    target.Bookmark = text.substr(hash + 1);
  }
  // Tested again without the bookmark, since percent escapes are normal in web addresses and only
  // doubtful in file names. An empty address means a bookmark of this document and skips the
  // question.
  if (!target.Address.empty() && !(checks.IsInternetAddress && checks.IsInternetAddress(target.Address))) {
    const std::string escape = LastHexEscape(target.Address);
    if (!escape.empty() && (!checks.Confirm || !checks.Confirm(Fill(HexEscapeText, {Wide(escape)}))))
      return THyperlinkCheck::Stay;
  }
  return THyperlinkCheck::Accept;
}

}  // namespace tessarin
