#include "ui/filecommands/ClipboardCopy.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <stdexcept>
#include <string>
#include <utility>

#include "document/editing/MoveFragments.h"
#include "document/editing/TableQueries.h"
#include "document/io/DocWriters.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/DocPos.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocObjectImage.h"
#include "document/model/TDocSelection.h"
#include "export/html/WebPageExport.h"
#include "foundation/TempFiles.h"
#include "foundation/Utf8.h"
#include "tools/clipboard/ClipFormats.h"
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

std::vector<uint8_t> Bytes(const TMemory& memory) {
  return std::vector<uint8_t>(memory.Data(), memory.Data() + memory.Count());
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The page as Save As Web Page writes it (pictures as files in the clip folder). A copy goes on
// without it when it cannot be written.
std::string ContentHtml(TDoc& source, TDoc& content) {
  if (!HtmlWriter()) return {};
  const std::filesystem::path folder = GetTempFolder() / "HtmlClip";
  std::string page;
  try {
    content.Props() = source.Props();
    page = WriteClipboardHtml(content, folder);
  } catch (const std::exception&) {
    page.clear();
  }
  // The page lives on in memory only; its pictures stay for the programs that paste it.
  std::error_code error;
  std::filesystem::remove(folder / "clip.htm", error);
  return page;
}

// The picture a lone selected picture offers in the formats other programs paste: its own PNG or
// JPEG data, a metafile as a PNG rendering. Nothing when there is none to give.
TClipboardItem LonePicture(TDoc& doc, const TDocRange& range) {
  auto* object = dynamic_cast<TDocObject*>(GetObjectAt(doc, range.Start));
  if (!object || object->IsHorizontalLine()) return {};
  try {
    TDocObjectImage& image = object->Image();
    if (image.Kind() == ImageKind::Png) return {ClipboardMime::Png, image.ReadFileData()};
    if (image.Kind() == ImageKind::Jpeg) return {ClipboardMime::Jpeg, image.ReadFileData()};
    image.MakePngData();
    return {ClipboardMime::Png, image.PngData()};
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

std::vector<TClipboardItem> CopyFormsOfSelection(TDoc& doc, int32_t tableKind) {
  const TCompoundFragment& selection = doc.Selection();
  std::vector<TClipboardItem> items;
  if (!HasSelection(doc)) return items;
  const bool single = HasSingleSelection(doc);
  const bool columnBlock = selection.ColumnFlag();
  const bool plainText = doc.Format() == TDocFormat::Text;

  // Several ranges become one text in a short-lived bank, each range a paragraph of its own, and
  // whole columns a table of those columns; a single range is written straight from the
  // document. The web page is always written from such a bank.
  const bool gather = !single || columnBlock || tableKind == TableSelectionKind::WholeColumns;
  // The web page goes through a file: an encrypted document's text never does.
  const bool html = !plainText && HtmlWriter() && doc.Format() != TDocFormat::Encrypted;
  std::unique_ptr<TVizariVeva> bank;
  if (gather || html) {
    try {
      bank = std::make_unique<TVizariVeva>(&doc);
      bank->AddSelection(doc);
    } catch (const std::exception&) {
      if (gather) throw;
      bank.reset();
    }
  }
  TDoc* from = &doc;
  TFragmentPtr ranges = NewCompoundFragment();
  ranges->Assign(selection);
  if (gather) {
    TDocRange content;
    if (!bank->ContentRange(content)) return items;
    from = &bank->Doc();
    ranges->SetRange(content.Start.Par, content.Start.Offset, content.Finish.Par, content.Finish.Offset);
  }

  if (!plainText) {
    if (const std::string page = bank ? ContentHtml(doc, bank->Doc()) : std::string(); !page.empty()) {
      items.emplace_back(ClipboardMime::Html, Bytes(page));
      items.emplace_back(ClipboardMime::HtmlFragment, Bytes(MakeHtmlFragmentBlock(page)));
    }
    TMemory rtf;
    if (!WriteFragmentRtf(*from, *ranges, SaveFlag::Copy, tableKind, rtf))
      throw std::runtime_error("the selection could not be written as RTF");
    items.emplace_back(ClipboardMime::Rtf, Bytes(rtf));
  }

  TClipboardItem picture;
  if (single && IsObjectRange(doc, selection.GetRange(0))) picture = LonePicture(doc, selection.GetRange(0));
  if (!picture.first.empty()) {
    items.push_back(std::move(picture));
  } else {
    std::u16string text;
    for (int32_t r = 0; r < ranges->Count(); ++r) {
      TDocRange range = ranges->GetRange(r);
      if (IsEmptyRange(range)) continue;
      if (CompareDocPos(range.Start, range.Finish) > 0) std::swap(range.Start, range.Finish);
      text += RangeText(*from, range);
    }
    items.emplace_back(ClipboardMime::PlainText, Bytes(WideToUtf8(text)));
  }

  if (columnBlock) items.emplace_back(ClipboardMime::ColumnBlock, std::vector<uint8_t>{1});
  if (columnBlock || !single || !IsWholeWordRange(doc, selection.GetRange(0)))
    items.emplace_back(ClipboardMime::NonWholeWords, std::vector<uint8_t>{1});
  if (!plainText && IsCellSelection(doc, selection))
    items.emplace_back(ClipboardMime::TableSelection, std::vector<uint8_t>{uint8_t(GetTableSelectionKind(doc))});
  return items;
}

void CopySelectionToClipboard(TDoc& doc, IClipboard& clipboard, int32_t tableKind) {
  if (!HasSelection(doc)) return;
  const std::vector<TClipboardItem> items = CopyFormsOfSelection(doc, tableKind);
  if (items.empty()) return;
  // Before the clipboard changes: a watch told of the change at once must already know where
  // the content came from (an encrypted document's text stays off the disk).
  if (TClipboardManager* manager = ClipboardManager()) manager->RecordCopy(items, int32_t(doc.Format()));
  clipboard.SetData(items);
}

}  // namespace tessarin
