#include "tools/clipboard/ClipFormats.h"

#include <algorithm>
#include <cstdio>

namespace tessarin {

namespace {

bool IsTextMime(const std::string& mime) {
  return mime == ClipboardMime::PlainText || mime == "text/plain" || mime == ClipboardMime::Html;
}

// Bytes that may stand in an address: printable ASCII less the brackets, braces, bar, caret and
// grave accent, and the upper half less the typographic quotes and the low quote.
bool IsUrlByte(uint8_t c) {
  if (c >= 33 && c <= 126) return c != '[' && c != ']' && c != '^' && c != '`' && c != '{' && c != '|' && c != '}';
  if (c >= 128) return c != 132 && c != 147 && c != 148 && c != 171 && c != 187;
  return false;
}

}  // namespace

bool IsPictureMime(const std::string& mime) { return mime == ClipboardMime::Png || mime == ClipboardMime::Jpeg; }

int32_t GetContentKind(IClipboard& clipboard) {
  if (clipboard.HasFormat(ClipboardMime::Rtf)) return ClipContent::Rtf;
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
  const int64_t h = int64_t(header(0, 0, 0, 0).size());
  const int64_t size = int64_t(page.size());
  int64_t startFragment = h;
  int64_t endFragment = h + size;
  const size_t start = page.find(StartMark);
  const size_t end = start == std::string_view::npos ? std::string_view::npos : page.find(EndMark, start);
  if (start != std::string_view::npos && end != std::string_view::npos) {
    startFragment = h + int64_t(start + StartMark.size());
    // In front of the line break that precedes the end mark, which belongs to the page's layout.
    endFragment = std::max(startFragment, h + int64_t(end) - 2);
  }
  std::string block = header(h, h + size, startFragment, endFragment);
  block.append(page);
  return block;
}

std::string ReadSourceUrl(std::string_view block) {
  static constexpr std::string_view Key = "SourceURL:";
  const size_t at = block.find(Key);
  if (at == std::string_view::npos) return {};
  size_t end = at + Key.size();
  while (end < block.size() && (block[end] == ' ' || IsUrlByte(uint8_t(block[end])))) ++end;
  std::string_view value = block.substr(at + Key.size(), end - at - Key.size());
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  return std::string(value);
}

}  // namespace tessarin
