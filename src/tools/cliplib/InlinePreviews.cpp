/*
 * Draws the square clip previews and keeps them in a plain list that is searched by file path.
 * GetPreview answers from that list when it can; otherwise it takes the change stamp, draws the
 * clip as a picture or as a document depending on its file name, and stores the result only when
 * the drawing succeeded. GetHint reads what GetPreview stored and never loads a file itself.
 * DropChanged compares the stored stamps with those in the clip library tree, so the tree has to
 * be rescanned first for a change to be noticed.
 */
#include "tools/cliplib/InlinePreviews.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/editing/InsertDocument.h"
#include "document/editing/Paste.h"
#include "document/io/TDocLoader.h"
#include "document/layout/LineBreakingServices.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/Utf8.h"
#include "platform/ICanvas.h"
#include "platform/IFontSystem.h"
#include "platform/MetafilePlayer.h"
#include "tools/cliplib/ClipLibrary.h"

namespace tessarin {

namespace {

std::unique_ptr<TInlinePreviewCache> TheCache;

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Black = 0x000000;
// An inch has 1440 twips, and 1440 / 96 = 15.
constexpr int32_t TwipsPerPixel96 = 15;

void MakeWhite(TBitmap32& bitmap) {
  bitmap = TBitmap32::Make(InlinePreviewSize, InlinePreviewSize);
  bitmap.Opaque = true;
  std::fill(bitmap.Pixels.begin(), bitmap.Pixels.end(), uint8_t(0xFF));
}

// The fallback serves both when there is no colour manager and when the scheme gives a negative
// value, which must be caught before the cast to unsigned.
uint32_t SchemeColor(TColorItem item, uint32_t fallback) {
  if (!ColorManagerExists()) return fallback;
  const int32_t color = ColorManager().SchemePalette().Color(item);
  return color < 0 ? fallback : uint32_t(color);
}

// The first character of the first paragraph that a reader sees: objects and marks are passed
// over, control characters show as a blank. False when the paragraph holds no character.
bool FirstCharacter(TDoc& doc, int32_t par, char16_t& character) {
  TPar& p = doc.Par(par);
  p.UpdateUnicodeText();
  const uint8_t* plain = p.Plain().Data();
  for (int32_t i = 0; i < p.Length(); ++i) {
    // The plain codes decide what is passed over, and the character itself is then read from the
    // Unicode text at the same index. A tab therefore ends the search and gives a blank, not the
    // letter after it.
    switch (plain[i]) {
      case PlainCode::ParEnd:
      case PlainCode::CellEnd:
      case PlainCode::RowEnd:
      case PlainCode::SectionBreak: return false;
      case PlainCode::Picture:
      case PlainCode::Object:
      case PlainCode::NoteMark:
      case PlainCode::OptionalHyphen: continue;
      default: break;
    }
    character = p.UnicodeAt(i);
    if (character < 32) character = u' ';
    return true;
  }
  return false;
}

// A document clip: its first character, centred, in the font it starts with.
bool DrawDocumentPreview(const std::filesystem::path& file, TBitmap32& bitmap) {
  auto doc = std::make_unique<TDoc>(true);
  TDocOpeningOptions options;
  options.Source = DocSource::File;
  options.FileName = file;
  {
    // The guard lives only for this block, so the silence covers the loading and ends before the
    // drawing.
    TSilentMessageBoxes silent(true);
    if (!LoadDocument(*doc, options)) return false;
  }
  if (doc->StoryCount(Story::Main) == 0) return false;
  const int32_t par = doc->StoryFirstPar(Story::Main);
  char16_t character = 0;
  if (!FirstCharacter(*doc, par, character)) return false;

  const TCharFormat format = GetCharFormatInPar(*doc, par, 0);
  TFontRequest font;
  // 18 points give 18 * 96 / 72 = 24 pixels. The request holds them as -24, and the sign is turned
  // back below where the cell is estimated.
  font.Height = -(PreviewCharPoints * 96 / 72);
  font.Bold = format[CharValue::Bold] > 0;
  font.Italic = format[CharValue::Italic] > 0;
  font.CharSet = CharsetDefault;
  // The font index is checked against the manager's count before it is used; otherwise the request
  // keeps the face name it was made with. Only characters below 256 take over the font's own
  // character set.
  if (FontManagerExists() && format[CharValue::Font] >= 0 && format[CharValue::Font] < FontManager().FontCount()) {
    const TRegFont& entry = FontManager().Font(format[CharValue::Font]);
    font.FaceName = entry.GetFaceName(FontManager());
    if (character < 256) font.CharSet = entry.Charset;
  }
  const int32_t color = format[CharValue::FontColor];
  const uint32_t textColor = color == AutoColor || color == UndefValue ? SchemeColor(TColorItem::AutoText, Black)
                                                                       : uint32_t(color);

  MakeWhite(bitmap);
  auto canvas = MakeBitmapCanvas(bitmap);
  // The background comes from the colour scheme, as the automatic text colour does, which is why
  // cached previews are outdated once the colours change.
  canvas->FillRect({0, 0, InlinePreviewSize, InlinePreviewSize}, SchemeColor(TColorItem::PageBackground, White));
  // Without a measurer the cell is taken as an average one of the height asked for.
  const int32_t pixels = -font.Height;
  // With 24 pixels the cell is taken as 24 * 3 / 5 = 14 wide and 24 * 23 / 20 = 27 high, so x = 13
  // and y = 6.
  int32_t x = (InlinePreviewSize - pixels * 3 / 5) / 2;
  int32_t y = (InlinePreviewSize - pixels * 23 / 20) / 2;
  int32_t advance = 0;
  // A is the space before the ink and B the width of the ink. With A = 2 and B = 20 a wide
  // character gets x = 10 - 2 = 8, so that its ink covers 10 to 30 of the 40 pixels.
  if (ITextMeasurer* measurer = LineBreakingServices().Measurer) {
    const TABCWidth abc = measurer->CharWidthABC(font, character);
    advance = abc.Total();
    // Characters beyond the 8-bit range are centred by their ink, the others by their advance.
    x = character >= 256 ? (InlinePreviewSize - abc.B) / 2 - abc.A : (InlinePreviewSize - advance) / 2;
    y = (InlinePreviewSize - measurer->Metrics(font).Height()) / 2;
  }
  canvas->SetFont(font);
  canvas->SetTextColor(textColor);
  canvas->SetTextAlign(TTextAlign::Top);
  const int32_t advances[1] = {advance};
  canvas->TextOutW(x, y, std::u16string_view(&character, 1), advances);
  // The line is as long as the advance and lies two pixels below the baseline. Without a measurer
  // neither is known, so no underline is drawn.
  if (format[CharValue::Underline] > 0 && advance > 0 && LineBreakingServices().Measurer) {
    const int32_t baseline = y + LineBreakingServices().Measurer->Metrics(font).Ascent + 2;
    const TPoint line[2] = {{x, baseline}, {x + advance, baseline}};
    canvas->Polyline(line, textColor, 1);
  }
  return true;
}

// A picture clip, shrunk to fit the limit when it is larger and centred on white; its natural
// size in pixels comes back packed.
bool DrawPicturePreview(const std::filesystem::path& file, int32_t limit, TBitmap32& bitmap, uint32_t& packedSize) {
  TDoc doc(true);
  TDocPicture* picture = LoadPictureFile(doc, file, PictureFileFlag::Quiet);
  if (!picture) return false;
  // Adding 7 before dividing by 15 rounds to the nearest pixel: 1000 twips give 1007 / 15 = 67.
  // The lower bound of 1 also keeps the packed size from being 0, which GetHint takes as the mark
  // of a document.
  const int32_t width = std::max(1, (picture->FormatParams().Width + TwipsPerPixel96 / 2) / TwipsPerPixel96);
  const int32_t height = std::max(1, (picture->FormatParams().Height + TwipsPerPixel96 / 2) / TwipsPerPixel96);
  // Each side must fit into 16 bits of the packed size.
  if (width > 0xFFFF || height > 0xFFFF) return false;
  int32_t drawnWidth = width;
  int32_t drawnHeight = height;
  if (width > limit || height > limit) {
    // The side that exceeds the limit most sets the factor for both, which keeps the proportions:
    // 400 x 100 with a limit of 40 gives factor 10 and 40 x 10. A very flat picture of 400 x 4
    // would round to a height of 0 and is held at 2.
    const double factor = std::max(double(width) / limit, double(height) / limit);
    drawnWidth = std::max(2, int32_t(std::lround(width / factor)));
    drawnHeight = std::max(2, int32_t(std::lround(height / factor)));
  }
  TDocObjectImage& image = picture->Image();
  // The flag is read back right after it is cleared, because an image that still reports itself
  // unloaded has nothing to draw.
  image.SetUnloaded(false);
  if (image.Unloaded()) return false;
  const bool isMetafile = image.Kind() == ImageKind::Metafile;
  if (isMetafile ? image.MetafileData().empty() : image.Bitmap().Empty()) return false;

  MakeWhite(bitmap);
  auto canvas = MakeBitmapCanvas(bitmap);
  // Centring uses the size of the whole square, not the limit: a symbol shrunk to 30 x 30 gets a
  // margin of 5 on each side.
  const int32_t left = (InlinePreviewSize - drawnWidth) / 2;
  const int32_t top = (InlinePreviewSize - drawnHeight) / 2;
  const TRect target{left, top, left + drawnWidth, top + drawnHeight};
  if (isMetafile) {
    const std::vector<uint8_t>& metafile = image.MetafileData();
    PlayMetafile(*canvas, metafile.data(), metafile.size(), target, LineBreakingServices().Measurer);
  } else {
    const TBitmap32& source = image.Bitmap();
    canvas->DrawBitmap(source, {0, 0, source.Width, source.Height}, target);
  }
  // The natural size is packed, not the drawn one, so the hint for a 400 x 100 picture says
  // 400x100 although it is shown as 40 x 10.
  packedSize = uint32_t(width) | uint32_t(height) << 16;
  return true;
}

}  // namespace

// Paths must be equal as written. The pointer leads into the vector and is good only until an
// entry is added or removed.
const TInlinePreviewCache::TEntry* TInlinePreviewCache::Find(const std::filesystem::path& file) const {
  for (const TEntry& entry : FEntries)
    if (entry.File == file) return &entry;
  return nullptr;
}

void TInlinePreviewCache::GetPreview(const std::filesystem::path& file, const TClipLibFolder* folder,
                                     TBitmap32& bitmap) {
  if (const TEntry* entry = Find(file)) {
    // A hit is returned without looking at the disk; a changed file shows its old preview until
    // DropChanged removes the entry.
    bitmap = entry->Image;
    return;
  }
  TEntry entry;
  entry.File = file;
  // Taken before the file is read: if the clip is rewritten during the drawing, the entry carries
  // the older stamp and a later DropChanged can tell the difference.
  entry.Stamp = ClipChangeStamp(file);
  bool drawn = false;
  try {
    if (IsPictureFileName(file)) {
      const bool symbols = folder ? folder->IsInSymbolsFolder() : IsClipInFolder(file, SymbolsFolderName);
      drawn = DrawPicturePreview(file, symbols ? SymbolPreviewLimit : InlinePreviewSize, bitmap, entry.PackedSize);
    } else {
      drawn = DrawDocumentPreview(file, bitmap);
    }
  } catch (const std::exception&) {
    drawn = false;
  }
  // A failed attempt may have left the bitmap partly drawn, so it is made anew in white.
  if (!drawn) {
    MakeWhite(bitmap);
    return;
  }
  entry.Image = bitmap;
  FEntries.push_back(std::move(entry));
}

// The name and the size are separated by a carriage return, as in "sun.png", then "Size: 400x100
// pixels".
std::u16string TInlinePreviewCache::GetHint(const std::filesystem::path& file) const {
  const TEntry* entry = Find(file);
  if (!entry || entry->PackedSize == 0) return {};
  // Width before height, as sizes are written everywhere else (the packed size keeps the width
  // in its low half).
  const std::string text = entry->File.filename().string() + "\rSize: " + std::to_string(entry->PackedSize & 0xFFFF) +
                           "x" + std::to_string(entry->PackedSize >> 16) + " pixels";
  return Utf8ToWide(text);
}

void TInlinePreviewCache::DropChanged() {
  // Existence is asked first because ClipLibrary() would otherwise make the library just to find
  // it has no tree.
  if (!ClipLibraryExists() || !ClipLibrary().Root()) return;
  IClipPanel* panel = ClipPanel();
  DropChangedIn(*ClipLibrary().Root(), panel ? panel->PreviewPath() : std::filesystem::path());
}

// The panel's preview path is fetched once by DropChanged and handed down through the recursion.
// The stamps compared are those the tree holds, so the files are not examined again here.
void TInlinePreviewCache::DropChangedIn(const TClipLibFolder& folder, const std::filesystem::path& panelPreview) {
  for (int32_t c = folder.ChildCount() - 1; c >= 0; --c) DropChangedIn(folder.Child(c), panelPreview);
  for (int32_t f = int32_t(folder.Files().size()) - 1; f >= 0; --f) {
    const std::filesystem::path file = folder.FilePath(f);
    if (!panelPreview.empty() && file == panelPreview)
      if (IClipPanel* panel = ClipPanel()) panel->ForgetPreview();
    // One search is enough, since GetPreview adds an entry only after Find came back empty and a
    // path thus occurs at most once.
    const auto it = std::find_if(FEntries.begin(), FEntries.end(), [&](const TEntry& e) { return e.File == file; });
    if (it != FEntries.end() && it->Stamp != folder.Files()[size_t(f)].Stamp) FEntries.erase(it);
  }
}

TInlinePreviewCache* InlinePreviewCache() { return TheCache.get(); }
// A second call replaces the cache with an empty one.
void CreateInlinePreviewCache() { TheCache = std::make_unique<TInlinePreviewCache>(); }
void FreeInlinePreviewCache() { TheCache.reset(); }

}  // namespace tessarin
