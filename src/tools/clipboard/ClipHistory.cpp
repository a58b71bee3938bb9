/*
 * Keeps past clipboard contents so that they can be pasted again, and tracks whether the clipboard
 * still holds the program's own last copy. An item reads the chosen forms once, stores them end to
 * end in memory or in a temporary file, and remembers where each lies. The manager holds the items
 * newest first, adds one when asked and trims the list to the size the options allow. During a
 * paste the chosen item stands in for the clipboard and is protected from trimming. Content copied
 * from an encrypted document takes the memory path, and its buffers are overwritten before they
 * are released.
 */
#include "tools/clipboard/ClipHistory.h"

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "document/editing/Paste.h"
#include "document/io/IMessageBoxes.h"
#include "document/model/TDoc.h"
#include "foundation/OptionsServices.h"
#include "foundation/TOptions.h"
#include "foundation/TempFiles.h"
#include "foundation/Utf8.h"
#include "tools/clipboard/ClipboardManager.h"

namespace tessarin {

namespace {

constexpr size_t QuotedLength = 75;
constexpr uint32_t ClipboardHistoryOption = 0x800;  // "Edit" flags
constexpr int32_t EncryptedCopyMessage = 12;
constexpr const char16_t* EncryptedCopyText =
    u"The Windows clipboard contains uncoded data copied from an encrypted document. Do you want to leave that "
    u"data available to other applications?";

bool IsPicture(const std::string& mime) { return mime == ClipboardMime::Png || mime == ClipboardMime::Jpeg; }

bool HasPicture(IClipboard& clipboard) {
  return clipboard.HasFormat(ClipboardMime::Png) || clipboard.HasFormat(ClipboardMime::Jpeg);
}

// Text forms end at their first zero, as the clipboard's text always did.
void CutAtZero(std::vector<uint8_t>& bytes) {
  bytes.erase(std::find(bytes.begin(), bytes.end(), uint8_t(0)), bytes.end());
}

// Clearing alone would leave the bytes in the released buffer, so they are overwritten first.
void Wipe(std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
  bytes.clear();
}

// Two clipboards give the same value when the listed formats hold the same bytes; the order of the
// list counts too, so both sides of a comparison must pass the same one.
uint64_t Fingerprint(IClipboard& clipboard, const std::vector<std::string>& formats) {
  if (sodium_init() < 0) throw std::runtime_error("the hash functions cannot be used");
  uint8_t hash[crypto_generichash_BYTES] = {};
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, sizeof hash);
  for (const std::string& mime : formats) {
    std::vector<uint8_t> bytes = clipboard.Data(mime);
    const uint64_t size = bytes.size();
    // The name goes in with its closing zero and the data behind its size, so that bytes cannot
    // shift from one form to the next and still give the same hash.
    crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(mime.c_str()), mime.size() + 1);
    crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(&size), sizeof size);
    crypto_generichash_update(&state, bytes.data(), bytes.size());
    Wipe(bytes);
  }
  crypto_generichash_final(&state, hash, sizeof hash);
  // The first eight bytes of the hash, highest first, make the number.
  uint64_t value = 0;
  for (size_t i = 0; i < sizeof value; ++i) value = (value << 8) | hash[i];
  return value;
}

// A clipboard that holds the forms of one copy, for fingerprinting what the copy puts there.
class TCopyForms final : public IClipboard {
public:
  // Only a reference is kept: the items must outlive this object.
  explicit TCopyForms(const std::vector<TClipboardItem>& items) : FItems(items) {}
  std::vector<std::string> Formats() override {
    std::vector<std::string> formats;
    for (const auto& item : FItems) formats.push_back(item.first);
    return formats;
  }
  bool HasFormat(const std::string& mime) override {
    return std::any_of(FItems.begin(), FItems.end(), [&](const TClipboardItem& item) { return item.first == mime; });
  }
  std::vector<uint8_t> Data(const std::string& mime) override {
    for (const auto& item : FItems)
      if (item.first == mime) return item.second;
    return {};
  }
  void SetData(const std::vector<TClipboardItem>&) override {}

private:
  const std::vector<TClipboardItem>& FItems;
};

// The manager is looked up at each call, so changing the options while none exists does nothing.
class TOptionsLink final : public IClipboardHistory {
public:
  void SetMaxCount(int32_t count) override {
    if (TClipboardManager* manager = ClipboardManager()) manager->TrimHistory(count);
  }
  void Clear() override {
    if (TClipboardManager* manager = ClipboardManager()) manager->ClearHistory();
  }
};

}  // namespace

// Unlike GetPasteFormat, this takes plain text before HTML, and of several pictures or file lists
// the first one offered.
std::string HistoryPasteFormat(IClipboard& clipboard) {
  if (clipboard.HasFormat(ClipboardMime::Rtf)) return ClipboardMime::Rtf;
  bool text = false;
  for (const std::string& mime : clipboard.Formats()) {
    if (mime == ClipboardMime::PlainText) text = true;
    if (IsPicture(mime) || mime == ClipboardMime::FileList) return mime;
  }
  if (text) return ClipboardMime::PlainText;
  if (clipboard.HasFormat(ClipboardMime::Html)) return ClipboardMime::Html;
  return {};
}

// The quotation is the first line of at most 75 UTF-16 units, trimmed, in quotes. Blanks at the
// front count towards the 75, so a text that begins with 75 of them gives an empty caption and the
// item is numbered instead.
std::u16string ClipTextQuotation(std::u16string_view text) {
  text = text.substr(0, text.find(u'\0'));
  std::u16string_view quoted = text.substr(0, QuotedLength);
  // A character is never split in two.
  if (quoted.size() == QuotedLength && quoted.back() >= 0xD800 && quoted.back() <= 0xDBFF) quoted.remove_suffix(1);
  const auto blank = [](char16_t c) { return c <= 32; };
  while (!quoted.empty() && blank(quoted.front())) quoted.remove_prefix(1);
  // A carriage return ends the line if there is one, a line feed otherwise; with neither, the
  // whole piece is kept.
  size_t end = quoted.find(u'\r');
  if (end == std::u16string_view::npos) end = quoted.find(u'\n');
  quoted = quoted.substr(0, end);
  while (!quoted.empty() && blank(quoted.front())) quoted.remove_prefix(1);
  while (!quoted.empty() && blank(quoted.back())) quoted.remove_suffix(1);
  if (quoted.empty()) return {};
  std::u16string caption = u"\"";
  caption += quoted;
  // The dots depend on the length of the whole text, not on the cut at the line end: 80 letters
  // give 75 and dots, while two short lines give the first without dots.
  if (text.size() > QuotedLength) caption += u"...";
  caption += u'"';
  return caption;
}

TClipHistoryItem::TClipHistoryItem(IClipboard& clipboard, int32_t& clipCounter, bool inMemoryOnly)
    : FInMemory(inMemoryOnly) {
  const std::string format = HistoryPasteFormat(clipboard);
  // Returning here leaves FFormat empty, the mark of an item that holds nothing.
  if (format.empty() || format == ClipboardMime::FileList) return;
  // A paste reads RTF before anything else; beside it only the text is kept, which a paste as
  // plain text reads.
  std::vector<std::string> wanted{ClipboardMime::Rtf, ClipboardMime::PlainText};
  if (format != ClipboardMime::Rtf)
    wanted = {ClipboardMime::PlainText, ClipboardMime::Html,         ClipboardMime::HtmlFragment,
              ClipboardMime::BrowserSourceUrl, ClipboardMime::Png, ClipboardMime::Jpeg};
  std::vector<TClipboardItem> forms;
  for (const std::string& mime : wanted) {
    if (!clipboard.HasFormat(mime)) continue;
    std::vector<uint8_t> bytes = clipboard.Data(mime);
    // The page address of the HTML, which its pictures' relative addresses need, may be UTF-16.
    if (!IsPicture(mime) && mime != ClipboardMime::BrowserSourceUrl) CutAtZero(bytes);
    // Empty forms are not stored, so an empty answer from LoadData means that the form is missing
    // or could not be read.
    if (!bytes.empty()) forms.emplace_back(mime, std::move(bytes));
  }
  // The form a paste would read must be among those kept. If it turned out empty there is no item,
  // even when other forms have data.
  const bool kept = std::any_of(forms.begin(), forms.end(), [&](const TClipboardItem& form) { return form.first == format; });
  if (kept) {
    try {
      Keep(forms);
      // Set only after Keep has returned, so an exception leaves the item marked as empty.
      FFormat = format;
    } catch (const std::exception&) {
      // A full disk or a temporary folder that cannot be made: no item, and no message from
      // the idle watch.
      FParts.clear();
    }
  }
  if (!FFormat.empty()) {
    const auto text = std::find_if(forms.begin(), forms.end(), [](const TClipboardItem& form) {
      return form.first == ClipboardMime::PlainText;
    });
    // Enough of a long text to quote it and to tell that it goes on (four bytes at most per
    // character).
    if (text != forms.end())
      FCaption = ClipTextQuotation(Utf8ToWide(std::string_view(reinterpret_cast<const char*>(text->second.data()),
                                                               std::min(text->second.size(), 4 * (QuotedLength + 1)))));
  }
  // The loaded copies are overwritten once they are stored and the caption has been read from
  // them.
  for (auto& form : forms) Wipe(form.second);
  if (FFormat.empty()) return;
  if (FCaption.empty()) {
    // The counter is the caller's and moves only for a kept item without a quotation, so the
    // numbers have no gaps from failed items. The first picture becomes "Clip 1 (picture)".
    ++clipCounter;
    FCaption = Utf8ToWide("Clip " + std::to_string(clipCounter));
    if (IsPicture(FFormat) || HasPicture(clipboard)) FCaption += u" (picture)";
  }
}

// The forms lie one behind the other: 100 bytes of RTF and 20 of text become parts at 0 and 100.
// LoadData depends on the data being written in the order in which the parts are listed.
void TClipHistoryItem::Keep(const std::vector<TClipboardItem>& forms) {
  uint64_t offset = 0;
  for (const auto& [mime, bytes] : forms) {
    FParts.push_back({mime, offset, bytes.size()});
    offset += bytes.size();
  }
  if (FInMemory) {
    // With the full size reserved the inserts do not reallocate, which would leave parts of the
    // content in released memory that Wipe does not reach.
    FBytes.reserve(offset);
    for (const auto& form : forms) FBytes.insert(FBytes.end(), form.second.begin(), form.second.end());
    return;
  }
  FFileName = MakeTempFileNameOfKind(0);
  {
    std::ofstream file(FFileName, std::ios::binary | std::ios::trunc);
    for (const auto& form : forms) file.write(reinterpret_cast<const char*>(form.second.data()), std::streamsize(form.second.size()));
    // Closing writes out what is still buffered, so the test must come after it to notice a full
    // disk.
    file.close();
    if (file) return;
  }
  // The incomplete file is removed and its name cleared, so the destructor has nothing left to
  // delete. The constructor catches the exception and gives up the item.
  std::error_code ignored;
  std::filesystem::remove(FFileName, ignored);
  FFileName.clear();
  throw std::runtime_error("the clipboard history could not keep the data");
}

// The item owns its temporary file, which goes with it; an error while removing it is ignored.
TClipHistoryItem::~TClipHistoryItem() {
  Wipe(FBytes);
  if (!FFileName.empty()) {
    std::error_code ignored;
    std::filesystem::remove(FFileName, ignored);
  }
}

std::vector<std::string> TClipHistoryItem::Formats() const {
  std::vector<std::string> formats;
  for (const TPart& part : FParts) formats.push_back(part.Mime);
  return formats;
}

std::vector<uint8_t> TClipHistoryItem::LoadData(const std::string& mime) const {
  const auto part = std::find_if(FParts.begin(), FParts.end(), [&](const TPart& p) { return p.Mime == mime; });
  if (part == FParts.end()) return {};
  if (FInMemory) {
    // A part that reaches beyond the stored bytes answers nothing instead of reading past the end.
    if (part->Offset + part->Size > FBytes.size()) return {};
    return std::vector<uint8_t>(FBytes.begin() + std::ptrdiff_t(part->Offset),
                                FBytes.begin() + std::ptrdiff_t(part->Offset + part->Size));
  }
  // The file lies in the program's private folder, but a file that was cut short or replaced
  // by something smaller reads as nothing.
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(FFileName, error);
  if (error || size < part->Offset + part->Size) return {};
  std::ifstream file(FFileName, std::ios::binary);
  std::vector<uint8_t> bytes(part->Size);
  file.seekg(std::streamoff(part->Offset));
  file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  // A short read gives nothing rather than a buffer filled up with zeros.
  if (!file || uint64_t(file.gcount()) != part->Size) return {};
  return bytes;
}

bool TClipHistoryItem::TContent::HasFormat(const std::string& mime) {
  const std::vector<std::string> formats = FItem.Formats();
  return std::find(formats.begin(), formats.end(), mime) != formats.end();
}

IClipboardHistory& ClipHistoryOptionsLink() {
  // The link holds no data of its own, so one object serves all callers until the program ends.
  static TOptionsLink link;
  return link;
}

bool PastingClipHistoryItem() {
  const TClipboardManager* manager = ClipboardManager();
  return manager && manager->PastingItem();
}

// ---- The history's part of the clipboard manager ----

void TClipboardManager::RecordCopy(const std::vector<TClipboardItem>& items, int32_t docFormat) {
  // Called with the forms of a copy, this fingerprints them without reading the clipboard back.
  // The document format stays until the next recorded copy, and AddHistoryItem and the question at
  // exit both rely on it.
  FCopiedDocFormat = docFormat;
  TCopyForms forms(items);
  FCopyFormats = forms.Formats();
  FCopyFingerprint = Fingerprint(forms, FCopyFormats);
}

bool TClipboardManager::ClipboardHoldsOwnCopy() const {
  if (!FClipboard || FCopyFormats.empty()) return false;
  // The names are compared first, which spares reading and hashing the data when a form is
  // missing. Additional formats on the clipboard do not matter.
  for (const std::string& mime : FCopyFormats)
    if (!FClipboard->HasFormat(mime)) return false;
  return Fingerprint(*FClipboard, FCopyFormats) == FCopyFingerprint;
}

// Each call replaces the snapshot, so a change is reported once and a second call on the same
// content answers false. A file list is the exception and always counts as changed. Without a
// clipboard the format and snapshot are empty.
bool TClipboardManager::ContentChanged() {
  std::string format = FClipboard ? HistoryPasteFormat(*FClipboard) : std::string();
  std::vector<uint8_t> snapshot = format.empty() ? std::vector<uint8_t>{} : FClipboard->Data(format);
  // Pictures are compared whole, since zeros are ordinary bytes in them.
  if (!IsPicture(format)) CutAtZero(snapshot);
  const bool changed = format != FSnapshotFormat || format == ClipboardMime::FileList || snapshot != FSnapshot;
  Wipe(FSnapshot);
  FSnapshot = std::move(snapshot);
  FSnapshotFormat = std::move(format);
  return changed;
}

// The size function, when set, overrides the options; otherwise the history flag must be on and
// DocsToKeep gives the size. Negative sizes become 0, which switches recording off.
int32_t TClipboardManager::HistorySize() const {
  if (FHistorySize) return std::max(FHistorySize(), 0);
  if (!OptionsExist()) return 0;
  const TOptions& options = Options();
  return (options.Edit.Flags & ClipboardHistoryOption) ? std::max(options.General.DocsToKeep, 0) : 0;
}

void TClipboardManager::AddHistoryItem() {
  const int32_t size = HistorySize();
  if (size <= 0 || !FClipboard || (FCollecting && FCollecting())) return;
  // Whatever follows a copy from an encrypted document may still be its text, as long as no
  // copy from another document replaced it: such content never goes to the disk.
  const bool inMemoryOnly = FCopiedDocFormat == int32_t(TDocFormat::Encrypted);
  auto item = std::make_unique<TClipHistoryItem>(*FClipboard, FClipCounter, inMemoryOnly);
  if (item->Failed()) return;
  // The newest item goes to the front, so trimming from the back drops the oldest.
  FHistory.insert(FHistory.begin(), std::move(item));
  TrimHistory(size);
}

void TClipboardManager::PasteHistoryItem(int32_t index, const std::function<void()>& runPaste) {
  if (index < 0 || size_t(index) >= FHistory.size() || FPastingItem) return;
  TClipHistoryItem* item = FHistory[size_t(index)].get();
  // The cleanup sits in a destructor so that it also runs when runPaste throws; otherwise later
  // pastes would still read the item and be refused here.
  struct TPasting {
    TClipboardManager& Manager;
    TClipHistoryItem* Item;
    ~TPasting() {
      Manager.FPastingItem = nullptr;
      SetPastingStandIn(nullptr);
      auto& history = Manager.FHistory;
      // The item is searched by its address, because its index may have changed during the paste.
      // Pasting C from A B C leaves C A B.
      const auto found = std::find_if(history.begin(), history.end(), [&](const auto& i) { return i.get() == Item; });
      if (found != history.end()) std::rotate(history.begin(), found, found + 1);
    }
  } pasting{*this, item};
  FPastingItem = item;
  SetPastingStandIn(&item->Content());
  runPaste();
}

std::vector<std::u16string> TClipboardManager::HistoryCaptions() const {
  std::vector<std::u16string> captions;
  for (const auto& item : FHistory) captions.push_back(item->Caption());
  return captions;
}

void TClipboardManager::ClearHistory() { TrimHistory(0); }

// Going from the back keeps the remaining indexes valid while items are erased. With five items
// and a count of 3, indexes 4 and 3 go; if one of them is being pasted, the list stays one too
// long until a later trim.
void TClipboardManager::TrimHistory(int32_t count) {
  const size_t keep = size_t(std::max(count, 0));
  // The item being pasted stays until its paste is over.
  for (size_t i = FHistory.size(); i > keep; --i)
    if (FHistory[i - 1].get() != FPastingItem) FHistory.erase(FHistory.begin() + std::ptrdiff_t(i - 1));
}

bool TClipboardManager::ConfirmEncryptedCopyAtExit() {
  // The question appears only while the clipboard still holds the encrypted document's copy; once
  // other content has replaced it there is nothing to ask.
  if (FCopiedDocFormat == int32_t(TDocFormat::Encrypted) && ClipboardHoldsOwnCopy()) {
    const int32_t answer = RequireMessageBoxes().ShowOptionalMessage(EncryptedCopyText, MessageKind::Warning,
                                                                     EncryptedCopyMessage);
    // Cancel stops the exit before the folder is touched, No empties the clipboard, and another
    // answer leaves the data there.
    if (answer == ModalResult::Cancel) return false;
    if (answer == ModalResult::No) FClipboard->SetData({});
  }
  // The folder of the copies' web pages goes once nothing in it is left for a paste.
  std::error_code error;
  const std::filesystem::path htmlClips = GetTempFolder() / "HtmlClip";
  // Only an empty folder is removed; errors are ignored and do not hold up the exit.
  if (std::filesystem::is_directory(htmlClips, error) && std::filesystem::is_empty(htmlClips, error))
    std::filesystem::remove(htmlClips, error);
  return true;
}

}  // namespace tessarin
