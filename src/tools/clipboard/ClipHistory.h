// ClipHistory.h — one earlier clipboard content kept for pasting again. The item keeps the forms
// a paste reads (RTF, UTF-8 text, HTML, PNG, JPEG) in a private temporary file, or only in
// memory when the content came from an encrypted document, and while it is being pasted it
// stands in for the clipboard.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IClipboard.h"

namespace tessarin {

class IClipboardHistory;

class TClipHistoryItem {
public:
  // Takes the clipboard's present content. Failed() when it offers nothing a paste reads, or
  // when the data could not be written to the temporary folder. clipCounter numbers the items
  // that have no text to quote. inMemoryOnly: the data never reaches the disk.
  TClipHistoryItem(IClipboard& clipboard, int32_t& clipCounter, bool inMemoryOnly);
  TClipHistoryItem(const TClipHistoryItem&) = delete;
  TClipHistoryItem& operator=(const TClipHistoryItem&) = delete;
  // Deletes the file; data held in memory is wiped.
  ~TClipHistoryItem();

  bool Failed() const { return FFormat.empty(); }
  // The form a plain paste of the content reads (empty: failed).
  const std::string& Format() const { return FFormat; }
  // "Clip 3", "Clip 3 (picture)" or a short quotation of the text.
  const std::u16string& Caption() const { return FCaption; }
  // Empty for an item kept in memory.
  const std::filesystem::path& FileName() const { return FFileName; }
  bool InMemory() const { return FInMemory; }
  std::vector<std::string> Formats() const;
  // The kept bytes of one form; empty when the item has no such form or its file cannot be
  // read back in full.
  std::vector<uint8_t> LoadData(const std::string& mime) const;
  // The item as a clipboard that only reads (writing to it changes nothing).
  IClipboard& Content() { return FContent; }

private:
  struct TPart {
    std::string Mime;
    uint64_t Offset = 0;
    uint64_t Size = 0;
  };
  class TContent final : public IClipboard {
  public:
    explicit TContent(const TClipHistoryItem& item) : FItem(item) {}
    std::vector<std::string> Formats() override { return FItem.Formats(); }
    bool HasFormat(const std::string& mime) override;
    std::vector<uint8_t> Data(const std::string& mime) override { return FItem.LoadData(mime); }
    void SetData(const std::vector<TClipboardItem>&) override {}

  private:
    const TClipHistoryItem& FItem;
  };

  void Keep(const std::vector<TClipboardItem>& forms);

  std::filesystem::path FFileName;
  std::string FFormat;
  std::u16string FCaption;
  bool FInMemory = false;
  std::vector<TPart> FParts;
  std::vector<uint8_t> FBytes;  // the parts one after another, for an item kept in memory
  TContent FContent{*this};
};

// The form a plain paste reads from the clipboard's content: RTF before anything else, then a
// picture or a file list, whichever is offered first, then text, then HTML (empty: none).
std::string HistoryPasteFormat(IClipboard& clipboard);

// The caption a text gets in the history menu: at most 75 characters up to the first line end,
// without the blanks around it, in double quotes, with "..." when the text was longer (empty
// when nothing is left).
std::u16string ClipTextQuotation(std::u16string_view text);

// The program's manager seen by the options: a lowered history size trims the history, a history
// switched off empties it.
IClipboardHistory& ClipHistoryOptionsLink();

// The paste command is reading an item of the clipboard history rather than the clipboard (the
// command-enabling state's answer).
bool PastingClipHistoryItem();

}  // namespace tessarin
