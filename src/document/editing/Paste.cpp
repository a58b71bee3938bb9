#include "document/editing/Paste.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <utility>

#include "document/editing/Bookmarks.h"
#include "document/editing/DirectFormatting.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Fields.h"
#include "document/editing/ListOperations.h"
#include "document/editing/NavigationMarks.h"
#include "document/editing/PasteRun.h"
#include "document/editing/TableQueries.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TPageParams.h"
#include "document/model/TDocObject.h"
#include "platform/IPictureDecoder.h"
#include "platform/IPictureFetcher.h"
#include "platform/PictureFetchPolicy.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldInstructions.h"
#include "document/model/IEditingServices.h"
#include "document/model/ParTextWatch.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/CodePages.h"
#include "foundation/Paths.h"
#include "foundation/Urls.h"
#include "foundation/TFontManager.h"
#include "foundation/Utf8.h"
#include "platform/IClipboard.h"
#include "platform/IFontSystem.h"

namespace tessarin {

const char* const NoteEndPasteText =
    "This operation is not possible when the selection includes the last paragraph mark of a footnote/endnote.";
const char* const HtmlPasteRefusedText = "The clipboard holds HTML only, which cannot be pasted here.";

namespace {

// None of these pointers is owned here. Without a host there is no clipboard and no smart spacing,
// and without a reader a clip of HTML alone is refused with a message.
IPasteHost* InstalledHost = nullptr;
IClipboard* StandIn = nullptr;
IHtmlFragmentReader* InstalledHtmlReader = nullptr;
// Set for the lifetime of a TClipInsertionScope and read while a paste runs, to decide about field
// updates and about adopting the destination's format.
TClipInsertionFlags TheClipInsertion;

// An inch has 1440 twips, and at 96 pixels to the inch a pixel takes 15 of them.
constexpr int32_t TwipsPerPixel96 = 15;
constexpr char16_t PrivateUseFirst = 0xE000;
constexpr char16_t PrivateUseLast = 0xF8FF;

// The whole paste runs with this state pushed.
constexpr uint8_t PasteRunningState = PrimitiveState::OvertypeKeepsNext;

void ShowInformation(const std::string& text) {
  if (IEditingServices* services = EditingServices()) services->ShowInformation(text);
}

// Writes each unit low byte first, so U+20AC becomes the bytes AC 20.
TMemory Utf16Bytes(const std::u16string& text) {
  TMemory bytes;
  for (const char16_t c : text) {
    bytes.AppendByte(uint8_t(c));
    bytes.AppendByte(uint8_t(c >> 8));
  }
  return bytes;
}

// Rewrites the tags of a hidden document's paragraph and rebuilds its plain stream.
template <class Rewrite>
void RewriteTags(TPar& par, Rewrite rewrite) {
  // The data pointer and the count are taken once, so the rewrite callback may change a tag in
  // place but must not grow or shrink the content.
  uint8_t* d = par.Content().Data();
  const int32_t n = par.Content().Count();
  bool changed = false;
  for (int32_t i = 0; i < n;) {
    // A zero byte begins a tag of TagSize bytes and any other byte is text. A zero too near the
    // end to hold a whole tag is stepped over like text.
    if (d[i] != 0 || n - i < TagSize) {
      ++i;
      continue;
    }
    changed = rewrite(d + i) || changed;
    i += TagSize;
  }
  // The plain stream is derived from the tags, so it is rebuilt only after a change. The flags
  // cleared below vouch for data computed from the old stream.
  if (!changed) return;
  par.Plain() = PlainOfContent(par.Content().Data(), par.Content().Count());
  par.ExcludeFlags(ParFlag::Normalized | ParFlag::UnicodeValid | ParFlag::WordsValid);
  NoteParTextChanged(par);
  par.RebuildLines(false, 0);
}

// What a reader would have built under the load options of the target: tables as plain
// paragraphs, and section, page and column breaks where the target cannot hold them.
void FlattenSource(TDoc& temp, bool tables, bool breaks, int32_t& parCount) {
  if (!tables && !breaks) return;
  // Runs backwards, so removing a row end paragraph does not shift those still to be visited.
  for (int32_t p = temp.StoryLastPar(Story::Main); p >= temp.StoryFirstPar(Story::Main); --p) {
    TPar& par = temp.Par(p);
    if (tables && IsTablePar(temp, p)) {
      // A row end has no text of its own and goes away, unless it is the story's only paragraph. A
      // row of two cells thus turns from three paragraphs into two, and parCount falls with it.
      if (IsRowEndPar(temp, p) && temp.StoryCount(Story::Main) > 1) {
        if (p < parCount) --parCount;
        temp.RemovePars(p, 1);
        continue;
      }
      par.Format()[ParValue::Table] = 0;
    }
    RewriteTags(par, [&](uint8_t* tag) {
      const uint8_t kind = TagKind(tag);
      const int32_t value = TagValue(tag);
      // Cell ends and section breaks both close a paragraph, so they turn into plain paragraph
      // ends. Page and column breaks stand inside one and turn into line breaks below.
      if ((tables && kind == TagKinds::CellEnd) || (breaks && kind == TagKinds::SectionBreak)) {
        WriteTag(tag, TagKinds::SpecialChar, PlainCode::ParEnd);
        return true;
      }
      if (breaks && kind == TagKinds::SpecialChar && (value == PlainCode::PageBreak || value == PlainCode::ColumnBreak)) {
        WriteTag(tag, TagKinds::SpecialChar, PlainCode::LineBreak);
        return true;
      }
      return false;
    });
  }
  // The cached tables describe rows that may no longer exist.
  temp.TableCache().Clear();
}

// A pasted bookmark whose name the target already uses, in any case, is not created.
void DropUsedBookmarks(TDoc& doc, TDoc& temp) {
  // Backwards, because TakeField takes the field out of the list being walked.
  for (int32_t f = temp.FieldCount() - 1; f >= 0; --f) {
    TField& field = temp.Field(f);
    if (field.Class != FieldClass::Bookmark ||
        !IsBookmarkNameUsed(doc, WideToAnsi(field.Instruction, CodePageDefault), nullptr))
      continue;
    // Every tag that carries this reference has to leave the content before the field itself does;
    // otherwise the text would point at a field the document no longer has.
    const int32_t ref = field.TagRef();
    for (int32_t p = 0; p < temp.ParCount(); ++p) {
      TMemory& content = temp.Par(p).Content();
      bool removed = false;
      for (int32_t i = 0; i + TagSize <= content.Count();) {
        const uint8_t* d = content.Data() + i;
        if (d[0] != 0) {
          ++i;
          continue;
        }
        if (IsFieldKind(TagKind(d)) && TagValue(d) == ref) {
          // The following bytes move up to i, so i stays where it is. The data pointer is fetched
          // anew on each turn for the same reason.
          content.Delete(i, TagSize);
          removed = true;
          continue;
        }
        i += TagSize;
      }
      if (removed) temp.Par(p).ExcludeFlags(ParFlag::Normalized);
    }
    temp.TakeField(field);
  }
}

// The language every pasted character gets when the target document fixes one.
void SetContentLanguage(TDoc& temp, int32_t language) {
  for (int32_t p = 0; p < temp.ParCount(); ++p) {
    TPar& par = temp.Par(p);
    RewriteTags(par, [&](uint8_t* tag) {
      if (TagKind(tag) != CharValue::Language) return false;
      WriteTag(tag, uint8_t(CharValue::Language), language);
      return true;
    });
    // The tags already there now name the new language, but text ahead of the first of them would
    // have none, so the paragraph also gets one at its very start.
    InsertTag(par.Content(), 0, uint8_t(CharValue::Language), language);
    par.ExcludeFlags(ParFlag::Normalized);
  }
}

// The picture becomes the hidden document's only content, scaled down to fit the area.
void PlacePicture(TDoc& temp, TDocPicture& picture, const TAvailableArea& area) {
  TDocObjFormatParams& params = picture.FormatParams();
  // One scale serves both directions, which keeps the proportions. An area without width or height
  // leaves the scales as they are.
  if (area.Width > 0 && area.Height > 0) params.HorzScale = params.VertScale = FitScale(params.Width, params.Height, area);
  TPar& par = temp.Par(temp.StoryFirstPar(Story::Main));
  // The tag in the content and the code in the plain stream stand for the same character and have
  // to be added together.
  AppendTag(par.Content(), TagKinds::Picture, picture.TagRef());
  par.Plain().AppendByte(PlainCode::Picture);
  par.ExcludeFlags(ParFlag::Normalized);
  par.RebuildLines(false, 0);
}

// Spaces are let through, as an address in HTML may contain them; the caller trims those at both
// ends.
bool IsUrlChar(unsigned char c) {
  if (c == ' ') return true;
  if (c < 33 || c == 127) return false;
  static const std::string excluded = "[]^`{|}\x84\x93\x94\xab\xbb";
  return excluded.find(char(c)) == std::string::npos;
}

// The address of the first picture an HTML fragment names, "" when it names none.
std::string HtmlPictureAddress(const std::string& html) {
  // Takes the first src attribute of any element, written in lower case with double quotes; the 6
  // below is the length of that search text. From src=" a.png " comes "a.png". Other spellings
  // count as no address.
  const size_t at = html.find(" src=\"");
  if (at == std::string::npos) return {};
  std::string address;
  for (size_t i = at + 6; i < html.size() && html[i] != '"' && IsUrlChar(static_cast<unsigned char>(html[i])); ++i)
    address += html[i];
  const size_t first = address.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return address.substr(first, address.find_last_not_of(' ') - first + 1);
}

bool ReadLocalPicture(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
  return ReadFileBytes(file, MaxFetchedPictureBytes, bytes);
}

// The page an HTML fragment on the clipboard was copied from: the "SourceURL:" of the fragment
// block, or else the page address a browser on this desktop puts beside its HTML. Empty when
// neither is there.
std::string HtmlSourceAddress(IClipboard& clip) {
  if (clip.HasFormat(ClipboardMime::HtmlFragment)) {
    const std::vector<uint8_t> block = clip.Data(ClipboardMime::HtmlFragment);
    const std::string address = ReadSourceUrl(std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
    if (!address.empty()) return address;
  }
  if (!clip.HasFormat(ClipboardMime::BrowserSourceUrl)) return {};
  const std::vector<uint8_t> bytes = clip.Data(ClipboardMime::BrowserSourceUrl);
  std::string text;
  // Browsers may hand this over as 16-bit text. An even length with a zero second byte is taken as
  // the sign of it: 68 00 74 00 reads as "ht".
  const bool wide = bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[1] == 0;
  if (wide) {
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) units += char16_t(bytes[i] | (bytes[i + 1] << 8));
    text = WideToUtf8(units);
  } else {
    text.assign(bytes.begin(), bytes.end());
  }
  // The length 3 is given so that the zero character counts as a stop too; as a plain C string the
  // set would end before it.
  text = text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
  // Only an address in the characters an address may hold is taken.
  return ReadSourceUrl("SourceURL:" + text) == text ? text : std::string();
}

// The picture an HTML fragment on the clipboard names, in place of the clipboard's own copy of
// it, a relative address taken from the page the fragment came from: downloaded only when the
// user allows it and the address passes the download policy; a local file only after the user
// confirms it. Empty when there is none to take.
std::vector<uint8_t> HtmlPictureBytes(IPasteHost* host, const std::string& html, const std::string& source) {
  std::vector<uint8_t> bytes;
  TURLComponents parts;
  const std::string named = HtmlPictureAddress(html);
  // With no host there is nobody to ask for permission, so neither a download nor a local file is
  // considered.
  if (named.empty() || !host) return bytes;
  const std::string address = CombineURL(source, named, parts);
  std::string lower = address;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  // A picture of a secure page is never fetched: the clipboard's own copy of it is pasted. One
  // of a plain page is, but plain HTTP is never spoken: the same address is asked for over a
  // checked connection.
  if (lower.rfind("https://", 0) == 0) return bytes;
  if (lower.rfind("http://", 0) == 0) {
    IPictureFetcher* fetcher = host->PictureFetcher();
    const std::string secure = "https://" + address.substr(7);
    // The user's setting, the fetcher and the address check must all agree before a request goes
    // out. The size is measured again after the download, and a larger result is dropped.
    if (!host->AllowPictureDownloads() || !fetcher || !CheckFetchUrl(secure)) return bytes;
    TFetchResult result = fetcher->Fetch(secure);
    if (result.Status == TFetchStatus::Done && int64_t(result.Data.size()) <= MaxFetchedPictureBytes)
      bytes = std::move(result.Data);
    return bytes;
  }
  std::filesystem::path file;
  if (parts.IsFileScheme) {
    // A file address names no other machine here: "file:///a/b" reads "a" as its host, and
    // "file://a/b" is the same path. Browsers write the name percent-encoded.
    std::string path = "/" + (parts.Host.empty() ? std::string() : parts.Host + "/") + parts.Path;
    // Splitting the address parted what follows a semicolon from the path; in a file name it
    // belongs to the name, so it is put back before decoding.
    if (!parts.Params.empty()) path += ";" + parts.Params;
    path = PercentDecoded(path);
    // A %00 decodes to a zero character, at which system calls would end the path. The test
    // therefore has to follow the decoding.
    if (path.find('\0') != std::string::npos) return bytes;
    file = path;
  } else if (parts.Scheme.empty() && !address.empty() && address[0] == '/') {
    file = address;
  } else {
    // Reached by a relative address that could not be completed and by any other scheme: neither
    // names a picture to take.
    return bytes;
  }
  // The user is asked before the file is opened. A failed read clears the bytes, so no partial
  // picture is handed on.
  if (host->ConfirmLocalPicture(file) && !ReadLocalPicture(file, bytes)) bytes.clear();
  return bytes;
}

TDocPos InsertionPoint(TDoc& doc, const TCompoundFragment& selection) {
  // Pasting over a selection starts where its first range starts; otherwise the caret is the
  // place.
  return selection.IsSingleEmpty() ? doc.Caret() : selection.GetRange(0).Start;
}

// The paragraph ends at the row end of its row.
bool EndsAtRowEnd(TDoc& doc, const TDocPos& pos) {
  if (!IsTablePar(doc, pos.Par)) return false;
  TDocRange row;
  GetRowRange(doc, pos.Par, row);
  // True in the row end paragraph itself, or behind the last character of the paragraph before it.
  // With a row of paragraphs 4 to 6, that is any position in 6, or the end of 5.
  return pos.Par == row.Finish.Par || (pos.Par + 1 == row.Finish.Par && pos.Offset >= doc.Par(pos.Par).Length());
}

// The local files of a URI list ("file://" lines; comments and other schemes are skipped).
std::vector<std::filesystem::path> FilesOfUriList(const std::vector<uint8_t>& bytes) {
  std::vector<std::filesystem::path> files;
  std::string line;
  // Handles one collected line and empties it on each way out. The empty lines that CR LF pairs
  // produce fail the first test and do nothing.
  const auto flush = [&] {
    if (line.rfind("file://", 0) == 0) {
      size_t i = 7;
      // "file://host/path": only the local host is this machine.
      if (line.compare(i, 9, "localhost") == 0) i += 9;
      if (i >= line.size() || line[i] != '/') {
        line.clear();
        return;
      }
      const std::string path = PercentDecoded(std::string_view(line).substr(i));
      if (path.find('\0') == std::string::npos) files.emplace_back(path);
    }
    line.clear();
  };
  for (const uint8_t b : bytes) {
    if (b == '\r' || b == '\n') {
      flush();
    } else {
      line += char(b);
    }
  }
  // The last line may come without a line end and still has to count.
  flush();
  return files;
}

// The first web or mail address of a URI list ("" when it names none): a link dragged or copied
// from a browser.
std::string WebAddressOfUriList(const std::vector<uint8_t>& bytes) {
  std::string line;
  // Goes one step past the end and supplies a line feed there, so the last line is tested like the
  // others.
  for (size_t i = 0; i <= bytes.size(); ++i) {
    const char c = i < bytes.size() ? char(bytes[i]) : '\n';
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    // The lower-case copy serves the comparison alone; the address is returned as it was written.
    // A bare scheme with nothing behind it is not accepted.
    std::string lower = line;
    for (char& l : lower) l = char(std::tolower(static_cast<unsigned char>(l)));
    for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"})
      if (lower.rfind(scheme, 0) == 0 && lower.size() > std::char_traits<char>::length(scheme)) return line;
    line.clear();
  }
  return {};
}

// The field types a clip's fields are updated for after it went in: the document facts, dates,
// counts and references that a clip brings from wherever it was made.
TFieldTypeSet ClipFieldUpdateTypes() {
  TFieldTypeSet types;
  for (const int32_t type : {10, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29, 31, 32, 33, 37, 65, 66, 69, 72})
    types.set(size_t(type));
  return types;
}

// An undefined answer stands for no font manager or an index outside its list, and ClipCharRequest
// never takes it as a match.
int32_t FontCharset(int32_t font) {
  if (!FontManagerExists() || font < 0 || font >= FontManager().FontCount()) return UndefValue;
  return FontManager().Font(font).Charset;
}

// A range that ends at the start of a paragraph ends at the end of the one before.
TDocRange CutBackRange(TDoc& doc, TDocRange range) {
  // A range from {3, 2} to {5, 0} becomes {3, 2} to the end of paragraph 4, so paragraph 5, of
  // which nothing is covered, is not formatted.
  if (range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par) {
    --range.Finish.Par;
    range.Finish.Offset = doc.Par(range.Finish.Par).Length();
  }
  return range;
}

// The pasted clip's own paragraph values give way to the destination's: indents and line
// spacing always, every value the clip leaves at its default too; what the clip sets on
// purpose (an alignment, a keep) stays. Styles and tab tables are left as the clip brought them.
TParFormat ClipParRequest(const TParFormat& clip, const TParFormat& target) {
  const TParFormat& def = DefParFormat();
  TParFormat request = clip;
  for (int32_t v = ParValue::Count - 1; v >= 0; --v) {
    if (clip[v] == UndefValue) continue;
    const bool indents = v == ParValue::FirstIndent || v == ParValue::LeftIndent;
    const bool spacing = v == ParValue::LineSpacing || v == ParValue::LineSpacingMultiple;
    // A pair changes as a whole, since one half without the other would mean something else.
    if ((indents || spacing) && clip[v] != def[v]) {
      // Relies on the two values of a pair having neighbouring indices. Whichever half is met,
      // both are taken from the target.
      const int32_t first = indents ? ParValue::FirstIndent : ParValue::LineSpacing;
      request[first] = target[first];
      request[first + 1] = target[first + 1];
    } else if (v == ParValue::Style || v == ParValue::TabTable) {
      request[v] = UndefValue;
    } else if (clip[v] == def[v]) {
      request[v] = target[v];
    }
  }
  // Belonging to a table depends on where the clip now stands, so it is never part of the request.
  request[ParValue::Table] = UndefValue;
  return request;
}

TCharFormat ClipCharRequest(const TCharFormat& clip, const TCharFormat& target, bool keepFont) {
  const TCharFormat& def = DefCharFormat();
  TCharFormat request = clip;
  for (int32_t v = CharValue::Count - 1; v >= 0; --v) {
    if (clip[v] == UndefValue || target[v] == UndefValue) continue;
    if (v == CharValue::Font) {
      // The target's font replaces the clip's only when both have the same, known charset; in
      // another charset the characters could come out wrong. Symbol fonts keep theirs, since their
      // codes mean something in that font alone.
      const int32_t clipCharset = FontCharset(clip[v]);
      if (!keepFont && clipCharset != CharsetSymbol && clipCharset != UndefValue &&
          clipCharset == FontCharset(target[v]))
        request[v] = target[v];
    } else if (v == CharValue::Size || v == CharValue::Language || clip[v] == def[v]) {
      request[v] = target[v];
    }
  }
  return request;
}

// Lets code that knows only IPasteBody start a paste. The qualified name reaches the free
// function; without it the call would find this same method and never end.
class TPasteBody final : public IPasteBody {
public:
  void PasteFragment(TDoc& doc, const TPasteData& data) override { tessarin::PasteFragment(doc, data); }
};

// The host used when the application registers just a clipboard. It declines every option, so such
// a setup never downloads a picture or reads a local one named by HTML.
class TClipboardPasteHost final : public IPasteHost {
public:
  IClipboard* Clipboard() override { return FClipboard; }
  bool SmartCutAndPaste() override { return false; }
  bool SelectPasted() override { return false; }
  bool AllowPictureDownloads() override { return false; }
  IPictureFetcher* PictureFetcher() override { return nullptr; }
  bool ConfirmLocalPicture(const std::filesystem::path&) override { return false; }
  IClipboard* FClipboard = nullptr;
};

}  // namespace

const TClipInsertionFlags& ClipInsertion() { return TheClipInsertion; }
// Keeps the flags it found and puts them back at the end, so scopes may nest as long as they close
// in reverse order.
TClipInsertionScope::TClipInsertionScope(bool keepFont, bool keepFormatting) : FWas(TheClipInsertion) {
  TheClipInsertion = {true, keepFont, keepFormatting};
}
TClipInsertionScope::~TClipInsertionScope() { TheClipInsertion = FWas; }

// Goes by the extension alone, in any case, and does not look into the file.
bool IsPictureFileName(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  static const std::set<std::string> pictures{".bmp", ".dib", ".emf", ".wmf", ".jpg", ".jpeg", ".jpe", ".jfif",
                                              ".gif", ".png", ".tif", ".tiff", ".pcd", ".pcx", ".tga"};
  return pictures.count(ext) != 0;
}

IPasteHost* PasteHost() { return InstalledHost; }
void SetPasteHost(IPasteHost* host) { InstalledHost = host; }
IClipboard* PastingStandIn() { return StandIn; }
void SetPastingStandIn(IClipboard* clip) { StandIn = clip; }
IHtmlFragmentReader* HtmlFragmentReader() { return InstalledHtmlReader; }
void SetHtmlFragmentReader(IHtmlFragmentReader* reader) { InstalledHtmlReader = reader; }

// The previous message boxes are noted before this object takes their place. When on is false
// nothing is installed and nothing is restored.
TSilentMessageBoxes::TSilentMessageBoxes(bool on) : FOn(on), FPrevious(MessageBoxes()) {
  if (FOn) SetMessageBoxes(this);
}
TSilentMessageBoxes::~TSilentMessageBoxes() {
  if (FOn) SetMessageBoxes(FPrevious);
}
int32_t TSilentMessageBoxes::ShowMessageBox(const std::u16string&, int32_t, int32_t buttons) {
  // A message with just an OK button is acknowledged and any real question is cancelled, so
  // silence never agrees to anything.
  return buttons == MessageButtons::Ok ? ModalResult::Ok : ModalResult::Cancel;
}
int32_t TSilentMessageBoxes::ShowOptionalMessage(const std::u16string&, int32_t, int32_t) { return ModalResult::No; }

TPasteDecision ChoosePasteMode(const TPasteSituation& s) {
  TPasteDecision decision;
  decision.Mode = s.Command;
  // An offered column block goes before everything else and returns at once, without asking for
  // the table to be normalized.
  if (s.FromClipboard && !s.EditingHeaderFooter && !s.InternalTransfer && s.ColumnBlockOffered) {
    decision.Mode = PasteMode::ColumnBlock;
    return decision;
  }
  // With a selection, the caret's own place matters only if the paste was told to go to the caret.
  // Without one, SelectionInOneTable answers the question.
  const bool caretInTable = s.HasSelection ? s.AtCaret && s.CaretInTable : s.SelectionInOneTable;
  if (s.Command == PasteMode::Paste && !s.TextOnly && caretInTable) {
    // The kind of table selection the clip was copied from decides. Whole columns become new
    // columns only from the first row, and whole rows become new rows unless the caret stands on a
    // row end; otherwise the clip fills cells.
    switch (s.ContentTableSelection) {
      case TableSelectionKind::Other: decision.Mode = PasteMode::Cells; break;
      case TableSelectionKind::WholeColumns:
        decision.Mode = s.CaretInFirstRow ? PasteMode::AsNewColumns : PasteMode::Cells;
        break;
      case TableSelectionKind::WholeRows:
      case TableSelectionKind::WholeTable:
        decision.Mode = s.CaretOnRowEnd ? PasteMode::Cells : PasteMode::AsNewRows;
        break;
      default: decision.Mode = s.IsWholeTable ? PasteMode::AsNewRows : PasteMode::AsCellContents; break;
    }
  } else if (s.HasSelection && !s.AtCaret) {
    if (s.SelectionInOneTable) {
      if (s.IsWholeTable) {
        // Whole rows pasted over one run of whole rows replace them as an ordinary paste. Any
        // other whole table is distributed over the selected cells.
        const bool rowsOverRows =
            (s.ContentTableSelection == TableSelectionKind::WholeRows ||
             s.ContentTableSelection == TableSelectionKind::WholeTable) &&
            (s.SelectionTableKind == TableSelectionKind::WholeRows ||
             s.SelectionTableKind == TableSelectionKind::WholeTable) &&
            s.SingleRangeEndingAtRowEnd;
        decision.Mode = rowsOverRows ? PasteMode::Paste : PasteMode::TableIntoCells;
        decision.NormalizeTable = rowsOverRows;
      } else {
        decision.Mode =
            s.WholeCells && s.FirstAndLastCellDiffer ? PasteMode::CyclicIntoCells : PasteMode::IntoEachRange;
      }
    } else if (s.RangeCount > 1) {
      decision.Mode = PasteMode::IntoEachRange;
    }
  }
  // These modes can leave rows of uneven shape, so the table is put in order afterwards. This also
  // holds when the caller asked for the mode directly.
  if (decision.Mode == PasteMode::AsNewRows || decision.Mode == PasteMode::AsNewColumns ||
      decision.Mode == PasteMode::Cells)
    decision.NormalizeTable = true;
  return decision;
}

TMemory RangeAsUtf16(TDoc& doc, const TDocRange& range) {
  std::u16string text;
  for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < doc.ParCount(); ++p) {
    TPar& par = doc.Par(p);
    // The Unicode text has to be brought up to date before UnicodeAt is read further down.
    par.UpdateUnicodeText();
    const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
    const int32_t to = p == range.Finish.Par ? std::min(range.Finish.Offset, par.Length()) : par.Length();
    const uint8_t* plain = par.Plain().Data();
    for (int32_t i = from; i < to; ++i) {
      switch (plain[i]) {
        case PlainCode::ParEnd:
        case PlainCode::CellEnd:
        case PlainCode::SectionBreak: text += u"\r\n"; break;
        // The last cell of the row has already written its line end. A row with the cells a and b
        // gives "a", "b" and two line ends, not three.
        case PlainCode::RowEnd: break;
        case PlainCode::Tab: text += u'\t'; break;
        case PlainCode::LineBreak: text += u'\v'; break;
        case PlainCode::PageBreak: text += u'\f'; break;
        // These codes have no character of their own in plain text and are dropped.
        case PlainCode::Picture:
        case PlainCode::Object:
        case PlainCode::NoteMark:
        case PlainCode::OptionalHyphen: break;
        default: text += par.UnicodeAt(i); break;
      }
    }
  }
  return Utf16Bytes(text);
}

TPasteRun::TPasteRun(TDoc& doc, const TPasteData& data) : Doc(doc), Data(data) {}
TPasteRun::~TPasteRun() = default;

std::string TPasteRun::ChooseClipboardFormat() {
  // A format asked for by name goes first if it is there. After that comes RTF, then HTML if a
  // reader can take it, then text and pictures.
  if (!Data.ClipboardFormat.empty() && Clip->HasFormat(Data.ClipboardFormat)) return Data.ClipboardFormat;
  if (TextOnly) return ClipboardMime::PlainText;
  if (Clip->HasFormat(ClipboardMime::Rtf)) return ClipboardMime::Rtf;
  if (InstalledHtmlReader && Clip->HasFormat(ClipboardMime::Html)) return ClipboardMime::Html;
  if (Clip->HasFormat(ClipboardMime::PlainText)) return ClipboardMime::PlainText;
  if (Clip->HasFormat(ClipboardMime::Png)) return ClipboardMime::Png;
  if (Clip->HasFormat(ClipboardMime::Jpeg)) return ClipboardMime::Jpeg;
  // Reached when HTML is all there is and no reader is installed. It is still answered, so that
  // LoadClipboard can tell the user why nothing is pasted.
  if (Clip->HasFormat(ClipboardMime::Html)) return ClipboardMime::Html;
  return {};
}

bool TPasteRun::LoadRtf(const uint8_t* data, int32_t size, int32_t& parCount) {
  if (!data || size <= 0) return false;
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(TDocFormat::Rtf);
  // The options hold a bare pointer, so the caller's bytes must stay alive until LoadDocument
  // returns.
  options.Data = data;
  options.DataSize = size;
  if (!LoadDocument(*Temp, options)) return false;
  parCount = options.ParCount;
  return true;
}

bool TPasteRun::LoadText(const std::u16string& text, int32_t& parCount) {
  if (text.empty()) return false;
  const TMemory bytes = Utf16Bytes(text);
  // The loader has to know before it starts that the bytes are 16-bit text.
  Temp->SetState(LoadState::Utf16Text, true);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(TDocFormat::Text);
  options.Data = bytes.Data();
  options.DataSize = bytes.Count();
  if (!LoadDocument(*Temp, options)) return false;
  parCount = options.ParCount;
  return true;
}

bool TPasteRun::LoadClipboard(int32_t& parCount) {
  // RTF handed over directly needs no clipboard, so it is dealt with before Clip is tested.
  if (Data.Kind == PasteSource::RtfText) {
    Info.SourceFormat = ClipboardMime::Rtf;
    return Data.RtfData && LoadRtf(Data.RtfData->Data(), Data.RtfData->Count(), parCount);
  }
  if (!Clip) return false;
  Info.SourceFormat = ChooseClipboardFormat();
  const std::vector<uint8_t> bytes = Info.SourceFormat.empty() ? std::vector<uint8_t>{} : Clip->Data(Info.SourceFormat);
  if (bytes.empty()) return false;
  if (Info.SourceFormat == ClipboardMime::Rtf) return LoadRtf(bytes.data(), int32_t(bytes.size()), parCount);
  if (Info.SourceFormat == ClipboardMime::PlainText) {
    // Text goes in with the typing format, as text read from a file does.
    TextOnly = true;
    return LoadText(Utf8ToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())), parCount);
  }
  if (Info.SourceFormat == ClipboardMime::Html) {
    if (!InstalledHtmlReader) {
      ShowInformation(HtmlPasteRefusedText);
      return false;
    }
    return InstalledHtmlReader->ReadFragment(*Temp, std::string(bytes.begin(), bytes.end()), parCount);
  }
  if (Info.SourceFormat == ClipboardMime::Png || Info.SourceFormat == ClipboardMime::Jpeg) {
    std::vector<uint8_t> named;
    // The picture named by the HTML is considered only when no format was asked for explicitly.
    if (Data.ClipboardFormat.empty() && Clip->HasFormat(ClipboardMime::Html)) {
      const std::vector<uint8_t> html = Clip->Data(ClipboardMime::Html);
      named = HtmlPictureBytes(InstalledHost, std::string(html.begin(), html.end()), HtmlSourceAddress(*Clip));
      int32_t width = 0;
      int32_t height = 0;
      // Whatever was fetched must have a readable picture header; if not, the clipboard's own copy
      // is used.
      if (!PictureHeaderSize(named.data(), named.size(), width, height)) named.clear();
    }
    const std::vector<uint8_t>& source = named.empty() ? bytes : named;
    auto picture = std::make_unique<TDocPicture>(Temp.get());
    try {
      picture->Image().AssignPicture(source.data(), source.size());
      int32_t width = 0;
      int32_t height = 0;
      // The size comes from the header in pixels: 640 by 480 becomes 9600 by 7200 twips. A picture
      // without a readable size is not pasted.
      if (!PictureHeaderSize(source.data(), source.size(), width, height)) return false;
      picture->FormatParams().Width = width * TwipsPerPixel96;
      picture->FormatParams().Height = height * TwipsPerPixel96;
    } catch (const std::exception&) {
      return false;
    }
    // The registry owns the picture from here on, and the reference it returns replaces the
    // emptied pointer.
    auto& registered = static_cast<TDocPicture&>(Temp->ObjectRegistry().RegisterObject(std::move(picture)));
    PlacePicture(*Temp, registered, GetAvailableArea(Doc));
    Info.TakeTargetFormat = true;
    // The picture sits inside a paragraph and brings no complete one along.
    parCount = 0;
    return true;
  }
  return false;
}

// Whether the last file a paste went to read could be read: the operation has no result of its
// own to carry it back.
static bool GFileSourceRead = false;

bool TPasteRun::PrepareSource(int32_t targetPar, bool keepTables) {
  Info = TPasteSourceInfo{};
  // Each call begins with a fresh hidden document. The states set below steer the loader, so they
  // have to be in place before any loading starts.
  Temp = std::make_unique<TDoc>(true);
  targetPar = std::clamp(targetPar, 0, Doc.ParCount() - 1);
  const int32_t story = Doc.StoryOfPar(targetPar);
  if (story == Story::HeadersFooters) Temp->SetState(LoadState::HeaderFooterContent, true);
  if (!keepTables) Temp->SetState(LoadState::NoTables, true);
  if (RepairTrailing) Temp->SetState(LoadState::RepairTrailingStructure, true);
  bool tableTarget = false;
  // Without a usable selection the target paragraph alone decides. Otherwise one range that starts
  // in a table is enough, as the same content goes to every range and must suit all of them.
  if (!SavedSelection || SavedSelection->IsSingleEmpty() || (Data.Flags & PasteFlag::AtCaret)) {
    tableTarget = IsTablePar(Doc, targetPar);
  } else {
    for (int32_t r = SavedSelection->Count() - 1; r >= 0 && !tableTarget; --r)
      tableTarget = IsTablePar(Doc, SavedSelection->GetRange(r).Start.Par);
  }

  int32_t parCount = 0;
  bool loaded = false;
  if (Data.Kind == PasteSource::File && IsPictureFileName(Data.FileName)) {
    Info.SourceFormat = ClipboardMime::Png;
    if (TDocPicture* picture = LoadPictureFile(*Temp, Data.FileName, Quiet ? PictureFileFlag::Quiet : 0)) {
      PlacePicture(*Temp, *picture, GetAvailableArea(Doc));
      Info.TakeTargetFormat = true;
      loaded = true;
    }
  } else if (Data.Kind == PasteSource::File) {
    TDocOpeningOptions options;
    options.Source = DocSource::File;
    options.FileName = Data.FileName;
    options.Format = Data.FileFormat;
    {
      // The silent boxes last just for this load; the block ends them before anything else can
      // show a message.
      TSilentMessageBoxes silent(Quiet);
      loaded = LoadDocument(*Temp, options);
    }
    parCount = options.ParCount;
    // The format is read back after the load. Formats from Text upwards bring no formatting of
    // their own and are pasted as text.
    if (loaded && options.Format >= int32_t(TDocFormat::Text)) {
      Info.SourceFormat = ClipboardMime::PlainText;
      TextOnly = true;
    } else {
      Info.SourceFormat = ClipboardMime::Rtf;
    }
  } else {
    loaded = LoadClipboard(parCount);
  }
  // A picture counts as read once loaded; a document only when it gives something to insert.
  if (Data.Kind == PasteSource::File && IsPictureFileName(Data.FileName)) GFileSourceRead = loaded;
  if (!loaded || Temp->StoryCount(Story::Main) == 0) return false;

  // Section, page and column breaks survive only in the main story outside tables; everywhere else
  // they are flattened.
  FlattenSource(*Temp, !keepTables, story != Story::Main || tableTarget, parCount);
  DropUsedBookmarks(Doc, *Temp);
  const int32_t first = Temp->StoryFirstPar(Story::Main);
  // A single paragraph with nothing in it is no content. Info.Empty stays set and the paste ends
  // here.
  if (Temp->StoryCount(Story::Main) == 1 && Temp->Par(first).Length() == 0) return false;
  Info.Empty = false;
  if (Data.Kind == PasteSource::File) GFileSourceRead = true;
  Info.ParCount = std::clamp(parCount, 0, Temp->StoryCount(Story::Main));
  if (Doc.FileSettings().DefaultInputLanguage != 0) SetContentLanguage(*Temp, Doc.FileSettings().DefaultInputLanguage);
  if (TheClipInsertion.Inserting) {
    static const TFieldTypeSet clipTypes = ClipFieldUpdateTypes();
    // Notes which of the clip's field types need new results. The update itself waits until the
    // end of Run, when the fields stand in the target.
    for (int32_t f = 0; f < Temp->FieldCount(); ++f) {
      const TField& field = Temp->Field(f);
      if (field.Class == FieldClass::Field && FieldTypeIn(clipTypes, field.Type)) UpdateTypes.set(field.Type);
    }
  }
  // A table takes at least two paragraphs, a cell and a row end, so shorter content is not
  // examined.
  if (Info.ParCount >= 2) {
    const int32_t last = Temp->StoryLastPar(Story::Main);
    for (int32_t p = first; p <= last && !Info.HasTableRows; ++p)
      Info.HasTableRows = IsTablePar(*Temp, p) && IsRowEndPar(*Temp, p);
    if (IsTablePar(*Temp, first)) {
      TDocRange table;
      GetTableRange(*Temp, first, table);
      // The table is the whole clip if it reaches the last paragraph or the last counted one. With
      // first 0 and ParCount 3, that is a table ending at paragraph 2.
      Info.IsWholeTable = table.Finish.Par == last || table.Finish.Par == first + Info.ParCount - 1;
    }
  }
  return true;
}

bool TPasteRun::SmartSpacingAllowed() const {
  // Every condition can only take the permission away: the host's setting, the kind of content,
  // the mode, and the sign that the clip was not cut at whole words.
  if (!InstalledHost || !InstalledHost->SmartCutAndPaste()) return false;
  if (Data.Kind == PasteSource::Character || Info.TakeTargetFormat || Data.InternalTransfer) return false;
  if (Mode != PasteMode::Paste && Mode != PasteMode::AsEnvironment) return false;
  if (Data.Kind == PasteSource::Clipboard) return !Clip || !Clip->HasFormat(ClipboardMime::NonWholeWords);
  if (Data.Kind == PasteSource::RtfText) return !(Data.Flags & PasteFlag::NotWholeWords);
  return true;
}

void TPasteRun::PastePlain() {
  int32_t flags = 0;
  if (SmartSpacingAllowed()) flags |= InsertFlag::SmartSpacing;
  const bool selectPasted = (InstalledHost && InstalledHost->SelectPasted()) || (Data.Flags & PasteFlag::SelectPasted);
  if (selectPasted && (Mode == PasteMode::Paste || Mode == PasteMode::AsEnvironment))
    flags |= InsertFlag::SelectInserted;
  if (TextOnly) {
    const int32_t last = Temp->StoryLastPar(Story::Main);
    const TDocRange all{TDocPos{Temp->StoryFirstPar(Story::Main), 0, 0, 0}, TDocPos{last, Temp->Par(last).Length(), 0, 0}};
    // The hidden document is read back as bare text, which drops its formats and lets TypeText use
    // the typing format.
    const TMemory text = RangeAsUtf16(*Temp, all);
    UpdateTypingFormat(Doc, Doc.Caret(), false);
    if (text.Count() == 0) return;
    // The state is pushed for a live clipboard alone and lasts until this function returns, so it
    // covers the typing below.
    std::optional<TPushedState> pasting;
    if (Data.Kind == PasteSource::Clipboard) pasting.emplace(Doc.State(), InputLanguageState::Pasting);
    TypeText(Doc, text, flags | InsertFlag::Utf16);
    Inserted = true;
    return;
  }
  TDocumentContent content;
  const TDocPos at = InsertionPoint(Doc, Doc.Selection());
  // A table cannot begin in the middle of a paragraph, so a paragraph end is put in front of it.
  // It is counted in ParBreaks like those of the content.
  if (IsTablePar(*Temp, Temp->StoryFirstPar(Story::Main)) && at.Offset > 0) {
    AppendTag(content.Stream, TagKinds::SpecialChar, PlainCode::ParEnd);
    AppendFragmentSeparator(content.Stream, nullptr);
    ++content.ParBreaks;
  }
  const int32_t leading = content.ParBreaks;
  InsertDocumentContent(Doc, *Temp, Info.ParCount, content, NewLists);
  UpdateTypingFormat(Doc, Doc.Caret(), false);
  // A lone picture takes the character format of the place it goes to.
  if (Info.TakeTargetFormat && content.Stream.Count() >= CharValue::Count * TagSize) {
    const TCharFormat& target = Doc.TypingFormats().Typing;
    for (int32_t k = 0; k < CharValue::Count; ++k) WriteTag(content.Stream.Data() + k * TagSize, uint8_t(k), target[k]);
  }
  // Nothing came in beyond the leading paragraph end, which takes one tag and one separator byte,
  // so there is nothing to type.
  if (content.ParBreaks == leading && content.Stream.Count() <= leading * (TagSize + 1)) return;
  UpdateTypingFormat(Doc, Doc.Caret(), false);
  const bool adoptTargetFormat = AdoptsTargetFormat();
  // The start must be noted before typing, which moves the caret and uses up the selection. With a
  // selection the clip begins where the first range does.
  TDocPos start = Doc.Caret();
  if (adoptTargetFormat && !Doc.Selection().IsSingleEmpty()) {
    start = Doc.Selection().GetRange(0).Start;
    UpdateCurrentFormat(Doc);
  }
  // Copies of the destination's formats. After the insertion the current formats may be those of
  // the clip.
  const TParFormat savedParFormat = Doc.CurParFormat();
  const TCharFormat savedCharFormat = Doc.CurCharFormat();
  // The stream refers to objects by tag, so the document takes them over before the stream is
  // typed.
  AdoptContentObjects(Doc, content);
  TypeFragment(Doc, content.Stream, content.ParBreaks, flags);
  Inserted = true;
  if (adoptTargetFormat) AdjustPastedFormat(start, savedParFormat, savedCharFormat);
}

bool TPasteRun::AdoptsTargetFormat() const {
  return TheClipInsertion.Inserting && !TheClipInsertion.KeepFormatting && !Info.TakeTargetFormat && !KeepsClipFormat;
}

// Reads the formats of the inserted clip, works out which values give way to the saved ones, and
// applies the result over the same range.
void TPasteRun::AdjustPastedFormat(const TDocPos& start, const TParFormat& savedParFormat,
                                   const TCharFormat& savedCharFormat) {
  const TDocRange range = CutBackRange(Doc, TDocRange{start, Doc.Caret()});
  if (range.Start.Par == range.Finish.Par && range.Start.Offset >= range.Finish.Offset) return;
  // The formatting steps must not change where the insertion left the caret and the selection.
  TPostActions& post = Doc.CurrentPostActions();
  const TDocPos caret = post.Caret;
  TFragmentPtr selection = NewCompoundFragment();
  selection->Assign(*post.Selection);
  // The clip's formats are read where it now stands, so that its styles and lists are the ones
  // the insertion gave it in this document.
  if (range.Finish.Par > range.Start.Par) {
    // Done only if the clip spans paragraphs. A clip within one paragraph leaves that paragraph's
    // format as it was.
    const TParFormat clip = GetParFormatOfRange(Doc, nullptr, range);
    FormatParagraph(Doc, nullptr, &range, ClipParRequest(clip, savedParFormat));
  }
  const TCharFormat clip = GetCharFormatOfRange(Doc, nullptr, range);
  FormatFont(Doc, nullptr, &range, 0, ClipCharRequest(clip, savedCharFormat, TheClipInsertion.KeepFont));
  post.Caret = caret;
  post.Selection->Assign(*selection);
}

void TPasteRun::PasteCharacter() {
  if (Data.Text.empty()) return;
  UpdateTypingFormat(Doc, Doc.Caret(), false);
  const TDocPos start = InsertionPoint(Doc, Doc.Selection());
  TypeText(Doc, Utf16Bytes(Data.Text), InsertFlag::Utf16);
  const TDocPos end = Doc.Caret();
  // Nothing was typed, or the text runs into another paragraph. The font and the field below need
  // a range inside one paragraph.
  if (end.Par != start.Par || end.Offset <= start.Offset) return;
  if (!Data.FontName.empty() && FontManagerExists()) {
    // The charset is chosen from the first character, so the font index obtained is one that can
    // show it.
    const int32_t codePage = GetCodePageOfChar(Data.Text[0], CodePageDefault);
    const int32_t charset = codePage == CodePageDefault ? CharsetDefault : CodePageToCharset(codePage);
    TCharFormat format = UndefCharFormat();
    format[CharValue::Font] = FontManager().GetFontIndex(Data.FontName, charset, false);
    SetCharFormat(Doc, start.Par, start.Offset, end.Offset, format);
  }
  // A character of a symbol font's private range keeps its font only through a SYMBOL field.
  const char16_t c = Data.Text[0];
  if (c >= PrivateUseFirst && c <= PrivateUseLast) {
    auto field = std::make_unique<TField>();
    field->Class = FieldClass::Field;
    field->Type = FieldType::Symbol;
    field->Instruction = BuildSymbolInstruction(int32_t(c), Data.FontName);
    InsertFieldAround(Doc, std::move(field), start, end);
  }
}

// The answer true means the paste has been dealt with and Run stops; false lets it go on with the
// other formats. An internal transfer counts as dealt with and inserts nothing.
bool TPasteRun::PasteFileList() {
  const bool askedFor = Data.ClipboardFormat.empty() || Data.ClipboardFormat == ClipboardMime::FileList;
  if (!askedFor || !Clip->HasFormat(ClipboardMime::FileList)) return false;
  if (Data.InternalTransfer) return true;
  const bool alsoPicture = Data.ClipboardFormat.empty() &&
                           (Clip->HasFormat(ClipboardMime::Png) || Clip->HasFormat(ClipboardMime::Jpeg));
  // The picture that came with the list is pasted instead of it.
  const auto pastePicture = [&] {
    // Naming the format makes ChooseClipboardFormat take this picture. It also keeps LoadClipboard
    // from looking for the one named in the HTML.
    Data.ClipboardFormat = Clip->HasFormat(ClipboardMime::Png) ? ClipboardMime::Png : ClipboardMime::Jpeg;
    return false;
  };
  const std::vector<uint8_t> list = Clip->Data(ClipboardMime::FileList);
  const std::vector<std::filesystem::path> files = FilesOfUriList(list);
  if (files.empty()) {
    // A picture dragged from a web page names its address too: the picture is what was meant.
    if (alsoPicture) return pastePicture();
    // A list of neither files nor addresses is none: the paste takes the other formats.
    const std::string address = WebAddressOfUriList(list);
    if (address.empty()) return false;
    const std::u16string shown = Utf8ToWide(address);
    if (Data.Flags & PasteFlag::AtCaret) Doc.Selection().Clear();
    InsertHyperlink(Doc, BuildHyperlinkInstructionW(shown, std::u16string_view(), std::u16string_view()), shown);
    Inserted = true;
    return true;
  }
  bool inserted = false;
  // Each file gets a run of its own at the caret, so it goes in where the one before left off. The
  // runs stay quiet if a picture is there to fall back on.
  for (const std::filesystem::path& file : files) {
    TPasteData data;
    data.Kind = PasteSource::File;
    data.Command = PasteMode::Paste;
    data.Flags = PasteFlag::AtCaret;
    data.FileName = file;
    data.FileFormat = int32_t(DetectDocFormat);
    TPasteRun run(Doc, data);
    run.Quiet = alsoPicture;
    run.Run();
    inserted = inserted || run.Inserted;
  }
  // None of the files could be read: the picture is pasted.
  return inserted || !alsoPicture ? true : pastePicture();
}

void TPasteRun::Run() {
  // Replacing a selection must not remove the mark that ends a note. A paste at the caret removes
  // nothing and is not tested.
  if (!(Data.Flags & PasteFlag::AtCaret) && SelectionHasNoteEnd(Doc)) {
    ShowInformation(NoteEndPasteText);
    return;
  }
  if (Data.Kind == PasteSource::Clipboard || Data.Kind == PasteSource::HistoryItem) {
    Clip = InstalledHost ? InstalledHost->Clipboard() : nullptr;
    // While the clipboard history pastes one of its items, the item's kept data is read in place
    // of the clipboard.
    if (Data.Kind == PasteSource::HistoryItem || (StandIn && !Data.InternalTransfer)) {
      Data.Kind = PasteSource::HistoryItem;
      Clip = StandIn;
    }
    if (!Clip) return;
    if (PasteFileList()) return;
    const bool hasText = Clip->HasFormat(ClipboardMime::PlainText);
    TextOnly = (Data.Command == PasteMode::AsEnvironment && hasText) || Data.ClipboardFormat == ClipboardMime::PlainText ||
               (Data.ClipboardFormat.empty() && hasText && !Clip->HasFormat(ClipboardMime::Rtf) &&
                !Clip->HasFormat(ClipboardMime::Html) && !Clip->HasFormat(ClipboardMime::Png) &&
                !Clip->HasFormat(ClipboardMime::Jpeg));
    // None of the formats this paste can read is offered, so it ends before the selection is
    // touched.
    if (!hasText && !Clip->HasFormat(ClipboardMime::Rtf) && !Clip->HasFormat(ClipboardMime::Html) &&
        !Clip->HasFormat(ClipboardMime::Png) && !Clip->HasFormat(ClipboardMime::Jpeg))
      return;
  }
  if (Data.Kind == PasteSource::Character) {
    Mode = PasteMode::Paste;
    PasteCharacter();
    return;
  }
  // A copy, taken before the live selection may be cleared below; PrepareSource also consults it.
  SavedSelection = NewCompoundFragment();
  SavedSelection->Assign(Doc.Selection());
  if (!PrepareSource(Doc.Caret().Par, true)) return;

  TPasteSituation s;
  s.Command = Data.Command;
  s.TextOnly = TextOnly;
  s.FromClipboard = Data.Kind == PasteSource::Clipboard;
  s.ColumnBlockOffered = Clip && Clip->HasFormat(ClipboardMime::ColumnBlock);
  s.EditingHeaderFooter = Doc.EditedHeaderFooter() != nullptr;
  s.InternalTransfer = Data.InternalTransfer;
  s.AtCaret = (Data.Flags & PasteFlag::AtCaret) != 0;
  s.HasSelection = !Doc.Selection().IsSingleEmpty();
  s.RangeCount = Doc.Selection().Count();
  const int32_t caretPar = std::clamp(Doc.Caret().Par, 0, Doc.ParCount() - 1);
  s.CaretInTable = IsTablePar(Doc, caretPar);
  s.SelectionInOneTable = IsSelectionInOneTable(Doc);
  if (s.CaretInTable) {
    TDocRange table;
    GetTableRange(Doc, caretPar, table);
    TDocRange row;
    GetRowRange(Doc, caretPar, row);
    s.CaretInFirstRow = row.Start.Par == table.Start.Par;
    s.CaretOnRowEnd = IsRowEndPar(Doc, caretPar);
  }
  s.ContentTableSelection = Temp->FileSettings().TableSelectionType;
  s.IsWholeTable = Info.IsWholeTable;
  // These facts make sense only for a selection inside one table. Elsewhere they keep their
  // defaults, which ChoosePasteMode does not look at in that case.
  if (s.HasSelection && s.SelectionInOneTable) {
    s.SelectionTableKind = GetTableSelectionKind(Doc);
    s.SingleRangeEndingAtRowEnd = Doc.Selection().Count() == 1 && EndsAtRowEnd(Doc, Doc.Selection().GetRange(0).Finish);
    s.WholeCells = IsCellSelection(Doc, Doc.Selection());
    TDocRange outer;
    Doc.Selection().GetOuterRange(outer);
    TDocRange firstCell;
    TDocRange lastCell;
    GetCellRange(Doc, outer.Start.Par, firstCell);
    // The range may finish behind the last paragraph, so the number is held within the document.
    GetCellRange(Doc, std::min(outer.Finish.Par, Doc.ParCount() - 1), lastCell);
    s.FirstAndLastCellDiffer = firstCell.Start.Par != lastCell.Start.Par;
  }
  const TPasteDecision decision = ChoosePasteMode(s);
  Mode = decision.Mode;
  Data.Command = Mode;
  const bool normalize = decision.NormalizeTable && !Data.InternalTransfer;
  int32_t tablePar = -1;
  if (normalize && IsTablePar(Doc, caretPar)) {
    TDocRange table;
    GetTableRange(Doc, caretPar, table);
    // The table is remembered by its first paragraph, as rows and cells added behind it renumber
    // the rest.
    tablePar = table.Start.Par;
  }
  // Paste, AsEnvironment and ColumnBlock replace the selection themselves and need it intact. For
  // the other modes, and for a paste at the caret, it is dropped first so that typing does not
  // delete it.
  if (!Data.InternalTransfer && ((Data.Flags & PasteFlag::AtCaret) ||
                                 (Mode != PasteMode::Paste && Mode != PasteMode::AsEnvironment &&
                                  Mode != PasteMode::ColumnBlock))) {
    Doc.Selection().Clear();
    UpdateCurrentFormat(Doc);
  }
  {
    // The braces end this state before the lists, the table and the fields are worked on.
    TPushedState running(Doc.State(), PasteRunningState);
    switch (Mode) {
      case PasteMode::AsNewRows: PasteAsNewRows(); break;
      case PasteMode::AsNewColumns: PasteAsNewColumns(); break;
      case PasteMode::Cells: PasteCells(); break;
      case PasteMode::AsCellContents: PasteAsCellContents(); break;
      case PasteMode::TableIntoCells: PasteTableIntoCells(); break;
      case PasteMode::CyclicIntoCells: PasteCyclicIntoCells(); break;
      case PasteMode::IntoEachRange: PasteIntoEachRange(); break;
      case PasteMode::ColumnBlock: PasteColumnBlock(); break;
      default: PastePlain(); break;
    }
  }
  JoinInsertedLists(Doc, NewLists);
  // Asked again, since the paste may have changed what stands at this number.
  if (tablePar >= 0 && tablePar < Doc.ParCount() && IsTablePar(Doc, tablePar)) NormalizeTable(Doc, tablePar);
  // Without the field-update service the clip keeps the results it was stored with.
  if (!Data.InternalTransfer && Inserted && UpdateTypes.any())
    if (IFieldUpdates* updates = FieldUpdates()) updates->UpdateFields(Doc, GetCurrentStoryRange(Doc), UpdateTypes);
}

void PasteFragment(TDoc& doc, const TPasteData& data) {
  TPasteRun run(doc, data);
  run.Run();
}

bool PasteString(TDoc& doc, const std::filesystem::path& fileName, int32_t fileFormat) {
  TPasteData data;
  data.Kind = PasteSource::File;
  data.Command = PasteMode::Paste;
  data.FileName = fileName;
  data.FileFormat = fileFormat;
  // Reset first, so that an earlier paste cannot answer for this one. The result tells whether the
  // file gave readable content, not how it was inserted.
  GFileSourceRead = false;
  doc.PerformOperation(otPasteFragment, TOperationParams{&data});
  return GFileSourceRead;
}

void RegisterMoveBodies();

void RegisterPasteBodies(IClipboard* clipboard) {
  // Static, because only their addresses are installed and they are used long after this function
  // has returned.
  static TPasteBody body;
  static TClipboardPasteHost host;
  host.FClipboard = clipboard;
  SetPasteBody(&body);
  // Without a clipboard, a host installed earlier stays in place.
  if (clipboard) SetPasteHost(&host);
  // Slot 0 the request (TPasteData).
  RegisterOperationBody(otPasteFragment, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    PasteFragment(doc, params.Ref<TPasteData>(0));
  });
  RegisterMoveBodies();
  RegisterMarkBodies();
}

}  // namespace tessarin
