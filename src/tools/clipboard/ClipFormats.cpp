/*
 * Decides from the formats a clipboard offers what a paste would find and which form it should
 * read, and wraps an HTML page for programs that take fragments. The kind is worked out first and
 * the paste format follows from it. The HTML header holds byte offsets counted from its own start,
 * so its length must be known before its numbers are; digits of fixed width make that possible.
 */
#include "tools/clipboard/ClipFormats.h"

#include <algorithm>
#include <cstdio>

namespace tessarin {

namespace {

bool IsTextMime(const std::string& mime) {
  return mime == ClipboardMime::PlainText || mime == "text/plain" || mime == ClipboardMime::Html;
}

}  // namespace

bool IsPictureMime(const std::string& mime) { return mime == ClipboardMime::Png || mime == ClipboardMime::Jpeg; }

int32_t GetContentKind(IClipboard& clipboard) {
  if (clipboard.HasFormat(ClipboardMime::Rtf)) return ClipContent::Rtf;
  // Text is only noted, since a picture or file list later in the list still overrides it.
  bool text = false;
  for (const std::string& mime : clipboard.Formats()) {
    if (IsPictureMime(mime)) return ClipContent::Picture;
    if (mime == ClipboardMime::FileList) return ClipContent::FileList;
    if (IsTextMime(mime)) text = true;
  }
  return text ? ClipContent::Text : ClipContent::Nothing;
}

std::string GetPasteFormat(IClipboard& clipboard, bool readsHtml) {
  switch (GetContentKind(clipboard)) {
    case ClipContent::Rtf: return ClipboardMime::Rtf;
    case ClipContent::FileList: return ClipboardMime::FileList;
    case ClipContent::Picture:
      return clipboard.HasFormat(ClipboardMime::Png) ? ClipboardMime::Png : ClipboardMime::Jpeg;
    case ClipContent::Text:
      // HTML is also chosen when the program cannot read it but no plain text is offered.
      if (clipboard.HasFormat(ClipboardMime::Html) && (readsHtml || !clipboard.HasFormat(ClipboardMime::PlainText)))
        return ClipboardMime::Html;
      return ClipboardMime::PlainText;
    default: return {};
  }
}

std::string FormatClipOffset(int64_t offset) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(offset));
  return digits;
}

std::string MakeHtmlFragmentBlock(std::string_view page) {
  if (page.empty()) return {};
  static constexpr std::string_view StartMark = "<!--StartFragment-->\r\n";
  static constexpr std::string_view EndMark = "<!--EndFragment-->\r\n";
  const auto header = [](int64_t startHtml, int64_t endHtml, int64_t startFragment, int64_t endFragment) {
    return "Version:0.9\r\nStartHTML:" + FormatClipOffset(startHtml) + "\r\nEndHTML:" + FormatClipOffset(endHtml) +
           "\r\nStartFragment:" + FormatClipOffset(startFragment) + "\r\nEndFragment:" + FormatClipOffset(endFragment) +
           "\r\n";
  };
  // The length is measured with zeros: 105 bytes, the same for real offsets as long as they have
  // ten digits at most.
  const int64_t h = int64_t(header(0, 0, 0, 0).size());
  const int64_t size = int64_t(page.size());
  int64_t startFragment = h;
  int64_t endFragment = h + size;
  const size_t start = page.find(StartMark);
  // The search begins at the start mark, so an end mark in front of it is ignored.
  const size_t end = start == std::string_view::npos ? std::string_view::npos : page.find(EndMark, start);
  if (start != std::string_view::npos && end != std::string_view::npos) {
    // With "Hi" on a line between the marks, the fragment runs from 105 + 22 = 127 to 105 + 26 - 2
    // = 129. When the end mark follows the start mark directly, max keeps the fragment empty
    // instead of negative.
    startFragment = h + int64_t(start + StartMark.size());
    // In front of the line break that precedes the end mark, which belongs to the page's layout.
    endFragment = std::max(startFragment, h + int64_t(end) - 2);
  }
  std::string block = header(h, h + size, startFragment, endFragment);
  block.append(page);
  return block;
}

}  // namespace tessarin
