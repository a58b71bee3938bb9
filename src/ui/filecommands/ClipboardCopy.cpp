#include "ui/filecommands/ClipboardCopy.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "document/io/DocWriters.h"
#include "document/model/DocPos.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/Errors.h"
#include "foundation/Utf8.h"
#include "platform/IClipboard.h"

namespace tessarin {

namespace {

std::vector<uint8_t> WriteRange(TDoc& doc, const TDocRange& range, int32_t format, uint8_t flags) {
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Range = range;
  options.Format = format;
  options.Flags = uint8_t(SaveFlag::Copy | flags);
  if (doc.Write(options) != 0) throw std::runtime_error("the selection could not be written for the clipboard");
  const uint8_t* data = options.Output.Data();
  return std::vector<uint8_t>(data, data + options.Output.Count());
}

// The plain-text writer gives UTF-16 in the byte order of the file format (low byte first).
std::vector<uint8_t> Utf16ToUtf8(const std::vector<uint8_t>& bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
  const std::string utf8 = WideToUtf8(text);
  return std::vector<uint8_t>(utf8.begin(), utf8.end());
}

}  // namespace

void CopySelectionToClipboard(TDoc& doc, IClipboard& clipboard) {
  const TCompoundFragment& selection = doc.Selection();
  if (selection.Count() > 1) throw TNotAvailable("Copying a selection of several ranges");
  if (selection.Count() == 0 || IsEmptyRange(selection.GetRange(0))) return;
  const TDocRange range = selection.GetRange(0);
  std::vector<TClipboardItem> items;
  items.emplace_back(ClipboardMime::Rtf, WriteRange(doc, range, int32_t(TDocFormat::Rtf), 0));
  items.emplace_back(ClipboardMime::PlainText,
                     Utf16ToUtf8(WriteRange(doc, range, int32_t(TDocFormat::Text), SaveFlag::Utf16)));
  if (!IsWholeWordRange(doc, range)) items.emplace_back(ClipboardMime::NonWholeWords, std::vector<uint8_t>{1});
  clipboard.SetData(items);
}

}  // namespace tessarin
