// IClipboard.h — the system clipboard as the program sees it: named formats (MIME types) each
// holding a block of bytes. Reading never blocks on another program for longer than the
// implementation's own limit, and a format that cannot be read answers as absent.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessarin {

// The formats the program reads and writes. The private ones only this program understands.
namespace ClipboardMime {
inline constexpr const char* Rtf = "text/rtf";
inline constexpr const char* PlainText = "text/plain;charset=utf-8";
inline constexpr const char* Html = "text/html";
inline constexpr const char* FileList = "text/uri-list";
inline constexpr const char* Png = "image/png";
inline constexpr const char* Jpeg = "image/jpeg";
// Copied text forms a column block: it pastes line by line under the caret.
inline constexpr const char* ColumnBlock = "application/x-tessarin-column-block";
// The copied ranges do not consist of whole words: no smart spacing when they are pasted.
inline constexpr const char* NonWholeWords = "application/x-tessarin-non-whole-words";
// An HTML page behind its header of byte offsets ("Version:0.9", "StartHTML:" ...), so that a
// reader can take the fragment without parsing the page; a "SourceURL:" line in the header
// names the page the fragment was copied from.
inline constexpr const char* HtmlFragment = "application/x-tessarin-html-fragment";
// The address of the page a browser copied its HTML from, one line in UTF-16 or UTF-8.
inline constexpr const char* BrowserSourceUrl = "text/x-moz-url-priv";
}  // namespace ClipboardMime

using TClipboardItem = std::pair<std::string, std::vector<uint8_t>>;

class IClipboard {
public:
  virtual ~IClipboard() = default;
  // The formats offered, in the order the owner gave them.
  virtual std::vector<std::string> Formats() = 0;
  virtual bool HasFormat(const std::string& mime) = 0;
  // Empty when the format is not offered.
  virtual std::vector<uint8_t> Data(const std::string& mime) = 0;
  // Replaces the whole content.
  virtual void SetData(const std::vector<TClipboardItem>& items) = 0;
};

}  // namespace tessarin
