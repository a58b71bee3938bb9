#include "ui/filecommands/ClipboardCopy.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document/editing/MoveFragments.h"
#include "document/io/DocWriters.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/DocPos.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "export/html/WebPageExport.h"
#include "foundation/TempFiles.h"
#include "foundation/Utf8.h"
#include "platform/IClipboard.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/clipboard/VizariVeva.h"

namespace tessarin {

namespace {

std::u16string RangeText(TDoc& doc, const TDocRange& range) {
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Range = range;
  options.Format = int32_t(TDocFormat::Text);
  options.Flags = SaveFlag::Copy | SaveFlag::Utf16;
  if (doc.Write(options) != 0) throw std::runtime_error("the selection could not be written as text");
  // The plain-text writer gives UTF-16 in the byte order of the file format (low byte first).
  const uint8_t* bytes = options.Output.Data();
  std::u16string text;
  for (int32_t i = 0; i + 1 < options.Output.Count(); i += 2) text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
  return text;
}

// The selection as a web page for programs that paste HTML, written as Save As Web Page writes it
// (pictures as files in the clip folder). A copy goes on without it when it cannot be written.
std::string SelectionHtml(TDoc& doc) {
  if (!HtmlWriter()) return {};
  try {
    TVizariVeva container(&doc);
    container.AddSelection(doc);
    TDoc& copy = container.Doc();
    copy.Props() = doc.Props();
    return WriteClipboardHtml(copy, GetTempFolder() / "HtmlClip");
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<uint8_t> Bytes(const TMemory& memory) {
  return std::vector<uint8_t>(memory.Data(), memory.Data() + memory.Count());
}

}  // namespace

void CopySelectionToClipboard(TDoc& doc, IClipboard& clipboard, int32_t tableKind) {
  const TCompoundFragment& selection = doc.Selection();
  if (!HasSelection(doc)) return;
  TMemory rtf;
  if (!WriteFragmentRtf(doc, selection, SaveFlag::Copy, tableKind, rtf))
    throw std::runtime_error("the selection could not be written as RTF");
  std::u16string text;
  for (int32_t r = 0; r < selection.Count(); ++r) {
    TDocRange range = selection.GetRange(r);
    if (IsEmptyRange(range)) continue;
    if (CompareDocPos(range.Start, range.Finish) > 0) std::swap(range.Start, range.Finish);
    // Ranges go on separate lines unless one already ends its line.
    if (!text.empty() && text.back() != u'\n') text += u"\r\n";
    text += RangeText(doc, range);
  }
  const std::string utf8 = WideToUtf8(text);
  std::vector<TClipboardItem> items;
  items.emplace_back(ClipboardMime::Rtf, Bytes(rtf));
  items.emplace_back(ClipboardMime::PlainText, std::vector<uint8_t>(utf8.begin(), utf8.end()));
  if (const std::string html = SelectionHtml(doc); !html.empty())
    items.emplace_back(ClipboardMime::Html, std::vector<uint8_t>(html.begin(), html.end()));
  const bool wholeWords = selection.Count() == 1 && IsWholeWordRange(doc, selection.GetRange(0));
  if (!wholeWords) items.emplace_back(ClipboardMime::NonWholeWords, std::vector<uint8_t>{1});
  // Before the clipboard changes: a watch told of the change at once must already know where
  // the content came from (an encrypted document's text stays off the disk).
  if (TClipboardManager* manager = ClipboardManager()) manager->RecordCopy(items, int32_t(doc.Format()));
  clipboard.SetData(items);
}

}  // namespace tessarin
