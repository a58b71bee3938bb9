// HyperlinkTargets.h — what the hyperlink dialog checks before it makes a link, without its
// widgets: the target typed as one text ("address", "address#bookmark" or "#bookmark"), a
// bookmark of this document that is missing, a "#" that looks like part of a file name, and a
// "%" escape in a file name. Each question goes to the caller, who shows it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// The optional message asked when a "#bookmark" target names no bookmark of the document.
constexpr int32_t MissingBookmarkMessage = 32;

extern const char16_t* const EmptyHyperlinkTargetText;
extern const char16_t* const MissingBookmarkText;
extern const char16_t* const HashInFileNameText;
extern const char16_t* const HexEscapeText;

struct THyperlinkTargetChecks {
  // The document has the bookmark (without regard to case).
  std::function<bool(std::string_view name)> BookmarkExists;
  std::function<bool(std::string_view text)> IsInternetAddress;
  // The known file extensions, without their dots.
  std::vector<std::string> KnownExtensions;
  std::function<void(const std::u16string& text)> Inform;
  // The missing-bookmark question: 6 Yes, 7 No, anything else Cancel.
  std::function<int32_t(const std::u16string& text)> AskMissingBookmark;
  // A Yes/No confirmation; true for Yes.
  std::function<bool(const std::u16string& text)> Confirm;
};

struct THyperlinkTarget {
  std::string Address;
  std::string Bookmark;
};

enum class THyperlinkCheck : uint8_t {
  Accept,          // Target holds what the link is made of
  Stay,            // the dialog stays open with the focus in the target box
  ChooseBookmark,  // the dialog stays open and offers the bookmarks of the document
};

// Runs the checks in their order and stops at the first that keeps the dialog open. The text
// is 8-bit, in the program's code page.
THyperlinkCheck CheckHyperlinkTarget(const std::string& text, const THyperlinkTargetChecks& checks,
                                     THyperlinkTarget& target);

// The display text a link gets when the user typed none: a "#bookmark" target without its "#".
std::string DefaultDisplayText(const std::string& target);

// "%" and two hexadecimal digits, the one nearest the end; empty when there is none.
std::string LastHexEscape(std::string_view address);

// A target whose "#" could belong to a file name: its extension (behind the last dot after the
// last folder separator) has one to three characters or is a known one.
bool LooksLikeFileName(std::string_view target, const std::vector<std::string>& knownExtensions);

}  // namespace tessarin
