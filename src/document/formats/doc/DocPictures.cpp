// The pictures of a DOC file: inline pictures (a picture character pointing into the Data
// stream, where a picture header and either a Windows metafile or drawing records follow) and
// drawn objects (an anchor character whose shape lives in the drawing data of the table
// stream). Both become picture objects at their character; a drawn text box gives its text.
#include <algorithm>
#include <cstring>

#include "document/formats/doc/TWordReader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TObjectRegistry.h"
#include "foundation/Errors.h"
#include "foundation/SettingsBlocks.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

constexpr uint16_t ArtDggContainer = 0xF000;
constexpr uint16_t ArtBStoreContainer = 0xF001;
constexpr uint16_t ArtDgContainer = 0xF002;
constexpr uint16_t ArtSpgrContainer = 0xF003;
constexpr uint16_t ArtSpContainer = 0xF004;
constexpr uint16_t ArtBse = 0xF007;
constexpr uint16_t ArtSp = 0xF00A;
constexpr uint16_t ArtOpt = 0xF00B;
constexpr uint16_t ArtSecondaryOpt = 0xF121;
constexpr uint16_t ArtTertiaryOpt = 0xF122;
constexpr size_t ArtFbseSize = 36;
constexpr size_t ArtMetafileHeaderSize = 34;
// An inflated metafile larger than this is damage, not a picture of a document.
constexpr size_t MaxInflatedArtMetafile = size_t(64) << 20;
// Containers nest a few levels in real files (group in group); deeper is damage.
constexpr int32_t MaxArtDepth = 16;

// The record whose header starts at `at`; false when the header does not fit before limit.
bool ArtRecordAt(std::string_view buffer, size_t at, size_t limit, TDocArtRecord& record) {
  limit = std::min(limit, buffer.size());
  if (at > limit || limit - at < 8) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(buffer.data()) + at;
  const uint16_t verInst = CfbWord(p);
  record.Instance = uint16_t(verInst >> 4);
  record.Type = CfbWord(p + 2);
  record.Length = CfbDWord(p + 4);
  record.Start = at;
  record.Data = at + 8;
  record.End = record.Data + std::min<size_t>(record.Length, limit - record.Data);
  return true;
}

uint32_t ArtDWord(std::string_view buffer, size_t at) {
  return at + 4 <= buffer.size() ? CfbDWord(reinterpret_cast<const uint8_t*>(buffer.data()) + at) : 0;
}
uint16_t ArtWord(std::string_view buffer, size_t at) {
  return at + 2 <= buffer.size() ? CfbWord(reinterpret_cast<const uint8_t*>(buffer.data()) + at) : 0;
}

bool IsKeptArtProperty(int32_t id) {
  return id == ShapeProp::LockAspectRatio || id == ShapeProp::FillColor || id == ShapeProp::Filled ||
         id == ShapeProp::Line || (id >= ShapeProp::PctHR && id <= ShapeProp::WidthHR) ||
         (id >= ShapeProp::StandardHR && id <= ShapeProp::HorizRule);
}

// The picture properties a shape's property tables give.
void ReadArtProperties(std::string_view buffer, const TDocArtRecord& table, TDocObjFormatParams& params) {
  const size_t count = table.Instance;
  for (size_t k = 0; k < count; ++k) {
    const size_t at = table.Data + 6 * k;
    if (at + 6 > table.End) break;
    const int32_t id = ArtWord(buffer, at) & 0x3FFF;
    const uint32_t value = ArtDWord(buffer, at + 2);
    if (id == 127 && (value & 0x80) == 0) params.SetProp(ShapeProp::LockAspectRatio, 0);
    else if (IsKeptArtProperty(id)) params.SetProp(id, int32_t(value));
  }
}

// A horizontal line's defaults: a filled rule without shade of standard form, 30 twips high
// unless it has a height.
void DocHorzLineDefaults(TDocObjFormatParams& params) {
  for (const int32_t number : {ShapeProp::ShapeType, ShapeProp::Filled, ShapeProp::StandardHR, ShapeProp::NoShadeHR,
                               ShapeProp::HorizRule})
    params.SetProp(number, 1);
  params.SetProp(ShapeProp::Line, 0);
  if (params.GetProp(ShapeProp::HeightHR) <= 0) params.SetProp(ShapeProp::HeightHR, 30);
}

// A device-independent bitmap as a BMP file, so that the picture decoder takes it.
std::string BmpFileOfDib(std::string_view dib) {
  if (dib.size() < 40) throw TPictureError("damaged bitmap");
  const uint32_t headerSize = ArtDWord(dib, 0);
  const uint16_t bits = ArtWord(dib, 14);
  const uint32_t compression = ArtDWord(dib, 16);
  uint32_t colors = ArtDWord(dib, 32);
  if (colors == 0 && bits <= 8) colors = 1u << bits;
  if (headerSize < 12 || headerSize > dib.size() || colors > 256) throw TPictureError("damaged bitmap");
  const uint32_t masks = headerSize == 40 && compression == 3 ? 12 : 0;
  const uint32_t offset = 14 + headerSize + masks + 4 * colors;
  std::string file = "BM";
  const auto put = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) file += char(value >> (8 * i) & 0xFF);
  };
  put(uint32_t(14 + dib.size()));
  put(0);
  put(offset);
  file += dib;
  return file;
}

// Twips as hundredths of a millimetre, the unit of a metafile's extents.
int32_t PictureTwipsToHimetric(int32_t twips) { return int32_t(int64_t(twips) * 127 / 72); }

}  // namespace

// The image of the blip record that starts at `at`; its data never runs beyond limit. False
// when the blip is of a kind the program does not show or its data is no picture.
bool TWordReader::LoadBlip(std::string_view buffer, size_t at, size_t limit, TDocObjectImage& image, int32_t width,
                           int32_t height) {
  TDocArtRecord blip;
  if (!ArtRecordAt(buffer, at, limit, blip)) return false;
  limit = std::min(limit, buffer.size());
  struct TBlipKind {
    uint16_t Type;
    uint16_t SingleUid;
    bool Metafile;
  };
  static constexpr TBlipKind kinds[] = {
      {0xF01A, 0x3D4, true}, {0xF01B, 0x216, true}, {0xF01D, 0x46A, false}, {0xF01E, 0x6E0, false}, {0xF01F, 0x7A8, false}};
  const TBlipKind* kind = nullptr;
  for (const TBlipKind& k : kinds)
    if (k.Type == blip.Type) kind = &k;
  if (!kind) return false;
  const size_t uids = blip.Instance == kind->SingleUid ? 16 : 32;
  const size_t header = blip.Data + uids;
  const size_t start = header + (kind->Metafile ? ArtMetafileHeaderSize : 1);
  if (start >= limit) return false;
  // Some writers count the UIDs and the tag in the length, some do not: the data is taken as
  // the length says, but only as far as the buffer holding the blip reaches.
  const std::string_view data = buffer.substr(start, std::min<size_t>(blip.Length, limit - start));
  try {
    if (kind->Metafile) {
      std::string inflated;
      std::string_view metafile = data;
      if (uint8_t(buffer[header + 32]) == 0) {
        const std::vector<uint8_t> out = ZlibDecompress(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()), MaxInflatedArtMetafile);
        inflated.assign(out.begin(), out.end());
        metafile = inflated;
      }
      if (metafile.empty()) return false;
      image.AssignFile(reinterpret_cast<const uint8_t*>(metafile.data()), metafile.size());
      image.SetKind(ImageKind::Metafile);
      image.SetWindowsMetafile(blip.Type == 0xF01B);
      image.MetafileHeader() = {8, PictureTwipsToHimetric(width), PictureTwipsToHimetric(height), 0};
      return true;
    }
    if (blip.Type == 0xF01F) {
      const std::string bmp = BmpFileOfDib(data);
      image.AssignPicture(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size());
      return true;
    }
    image.AssignFile(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    image.SetKind(blip.Type == 0xF01D ? ImageKind::Jpeg : ImageKind::Png);
    image.SetWindowsMetafile(false);
    return true;
  } catch (const TReaderError&) {
  } catch (const TPictureError&) {
  } catch (const TNotAvailable&) {
  }
  return false;
}

// The blip of the BSE record whose FBSE starts at fbse. A BSE of the drawing data may keep its
// blip in the WordDocument stream (foDelay); any other has it after its name.
bool TWordReader::LoadBseBlip(std::string_view buffer, size_t fbse, size_t end, bool inDrawing, TDocObjectImage& image,
                              int32_t width, int32_t height) {
  end = std::min(end, buffer.size());
  if (fbse > end || end - fbse < ArtFbseSize) return false;
  const uint32_t size = ArtDWord(buffer, fbse + 20);
  const uint32_t delay = ArtDWord(buffer, fbse + 28);
  // The name's length is counted in bytes.
  const size_t name = uint8_t(buffer[fbse + 33]);
  if (inDrawing && delay > 0) {
    // A delayed blip outside the stream is a missing picture, not a damaged text.
    if (delay >= uint64_t(FWord.Size()) || size < 8) return false;
    const std::string_view delayed = FWord.Bytes(delay, std::min<int64_t>(size, FWord.Size() - delay));
    return LoadBlip(delayed, 0, delayed.size(), image, width, height);
  }
  return LoadBlip(buffer, fbse + ArtFbseSize + name, end, image, width, height);
}

void TWordReader::InsertPicture(const TDocDrawnBlip* drawn) {
  auto object = std::make_unique<TDocPicture>(&FDoc);
  TDocObjFormatParams& params = object->FormatParams();
  int32_t width = 0;
  int32_t height = 0;
  int32_t scaleX = 1000;
  int32_t scaleY = 1000;
  int32_t brcl = 0;
  bool loaded = false;
  if (drawn) {
    width = drawn->Width;
    height = drawn->Height;
    loaded = LoadBseBlip(FDrawing, drawn->Fbse, drawn->End, true, object->Image(), width, height);
  } else {
    // Word 6 files keep their pictures in the WordDocument stream.
    const TDocStream* stream = FWord97 ? (FHasData ? &FData : nullptr) : &FWord;
    const int32_t location = FRun.Values[DocRun::PictureLocation];
    if (!stream || location == UndefValue || location < 0) return;
    // The length is checked against the stream before anything is read or kept.
    const uint32_t length = stream->DWord(location);
    if (length < 4) return;
    const std::string_view record = stream->Bytes(location, length);
    char picf[68] = {};
    std::memcpy(picf, record.data(), std::min<size_t>(record.size(), sizeof picf));
    const std::string_view head(picf, sizeof picf);
    const size_t cbHeader = std::min<size_t>(ArtWord(head, 4), record.size());
    const int32_t mm = int16_t(ArtWord(head, 6));
    width = int16_t(ArtWord(head, 28));
    height = int16_t(ArtWord(head, 30));
    scaleX = ArtWord(head, 32);
    scaleY = ArtWord(head, 34);
    brcl = ArtWord(head, 44);
    if (FPictureScaleX != 0) scaleX = FPictureScaleX;
    if (FPictureScaleY != 0) scaleY = FPictureScaleY;
    if (mm >= 1 && mm <= 8) {
      const std::string_view metafile = record.substr(cbHeader);
      if (!metafile.empty()) {
        try {
          TDocObjectImage& image = object->Image();
          image.AssignFile(reinterpret_cast<const uint8_t*>(metafile.data()), metafile.size());
          image.SetKind(ImageKind::Metafile);
          image.SetWindowsMetafile(true);
          image.MetafileHeader() = {mm, int16_t(ArtWord(head, 8)), int16_t(ArtWord(head, 10)), 0};
          loaded = true;
        } catch (const TFileError&) {
        }
      }
    } else if (FWord97 && mm != 98 && mm != 99) {
      // Shape containers give the picture's properties; the first other record is its BSE.
      TDocArtRecord r;
      size_t at = cbHeader;
      while (ArtRecordAt(record, at, record.size(), r)) {
        if (r.Type != ArtSpContainer) {
          if (r.Type == ArtBse) loaded = LoadBseBlip(record, r.Data, r.End, false, object->Image(), width, height);
          break;
        }
        TDocArtRecord child;
        for (size_t c = r.Data; ArtRecordAt(record, c, r.End, child) && child.End > c; c = child.End)
          if (child.Type == ArtOpt || child.Type == ArtSecondaryOpt || child.Type == ArtTertiaryOpt)
            ReadArtProperties(record, child, params);
        if (r.End <= at) break;
        at = r.End;
      }
    }
  }
  if (object->IsHorizontalLine()) {
    DocHorzLineDefaults(params);
    try {
      object->MakeFillColorImage();
      loaded = true;
    } catch (const TFileError&) {
    } catch (const TNotAvailable&) {
    }
  }
  if (!loaded) return;
  // A picture without a size of its own takes the size its data gives.
  if ((width <= 0 || height <= 0) && object->Image().Kind() != ImageKind::Metafile && object->Image().HasFile()) {
    try {
      const std::vector<uint8_t> data = object->Image().ReadFileData();
      int32_t w = 0, h = 0;
      if (PictureHeaderSize(data.data(), data.size(), w, h)) {
        width = FDoc.View().Pixels96ToTwips(w);
        height = FDoc.View().Pixels96ToTwips(h);
      }
    } catch (const std::exception&) {
    }
  }
  params.Width = std::max(width, 1);
  params.Height = std::max(height, 1);
  // A scale of nothing would hide the picture; such a file means its natural size.
  params.HorzScale = scaleX == 0 ? 100 : std::clamp(scaleX / 10, 1, 1000);
  params.VertScale = scaleY == 0 ? 100 : std::clamp(scaleY / 10, 1, 1000);
  params.ZoomToFitPage = (brcl & 15) == 1 ? 1 : 0;
  const TDocObject& registered = FDoc.ObjectRegistry().RegisterObject(std::move(object));
  TPar& par = *FContext.CurrentPar;
  AppendTag(par.Content(), TagKinds::Picture, registered.TagRef());
  par.Plain().AppendByte(PlainCode::Picture);
}

// --- drawn objects ---

void TWordReader::LoadDrawing() {
  if (FDrawingLoaded) return;
  FDrawingLoaded = true;
  FDrawing = std::string(TableBlock(0x22A, -1));
  const std::string_view d = FDrawing;
  std::vector<std::pair<size_t, int32_t>> stack;  // record end, depth
  TDocArtRecord r;
  size_t at = 0;
  // The drawing data is the drawing group, then one drawing per story kind, each after a
  // one-byte story mark.
  while (at < d.size()) {
    if (!ArtRecordAt(d, at, d.size(), r)) break;
    if (r.Type < 0xF000) {
      ++at;
      continue;
    }
    if (r.Type == ArtDggContainer) {
      TDocArtRecord child;
      for (size_t c = r.Data; ArtRecordAt(d, c, r.End, child) && child.End > c; c = child.End) {
        if (child.Type != ArtBStoreContainer) continue;
        TDocArtRecord bse;
        for (size_t b = child.Data; ArtRecordAt(d, b, child.End, bse) && bse.End > b; b = bse.End)
          FBlipStore.push_back(bse.Type == ArtBse ? std::pair{bse.Data, bse.End} : std::pair{size_t(0), size_t(0)});
      }
    } else if (r.Type == ArtDgContainer) {
      CollectShapes(r, 0);
    }
    if (r.End <= at) break;
    at = r.End;
  }
}

void TWordReader::CollectShapes(const TDocArtRecord& container, int32_t depth) {
  if (depth > MaxArtDepth) return;
  const std::string_view d = FDrawing;
  TDocArtRecord child;
  TDocShape shape;
  bool hasShape = false;
  for (size_t c = container.Data; ArtRecordAt(d, c, container.End, child) && child.End > c; c = child.End) {
    if (child.Type == ArtSpgrContainer || child.Type == ArtSpContainer || child.Type == ArtDgContainer) {
      CollectShapes(child, depth + 1);
    } else if (child.Type == ArtSp && child.End - child.Data >= 4) {
      shape.Id = ArtDWord(d, child.Data);
      hasShape = true;
    } else if (child.Type == ArtOpt) {
      for (size_t k = 0; k < child.Instance; ++k) {
        const size_t entry = child.Data + 6 * k;
        if (entry + 6 > child.End) break;
        const uint16_t id = ArtWord(d, entry);
        const uint32_t value = ArtDWord(d, entry + 2);
        if ((id & 0x4000) && (id & 0x8000) == 0 && shape.Blip == 0) shape.Blip = int32_t(std::min<uint32_t>(value, INT32_MAX));
        if ((id & 0x3FFF) == 128) shape.TextBox = int32_t(value >> 16) - 1;
      }
    }
  }
  if (hasShape) FShapes.push_back(shape);
}

// --- text boxes ---

void TWordReader::ReadTextBoxes(int32_t fileStory) {
  const size_t which = fileStory == 5 ? 0 : 1;
  FTextBoxes[which].clear();
  if (!FWord97) return;
  const std::string_view table = fileStory == 5 ? TableBlock(0x25A, -1) : TableBlock(0x26A, -1);
  const auto [storyStart, storyEnd] = StoryRange(fileStory);
  const int32_t storyLength = storyEnd - storyStart;
  if (table.size() < 4 + 26 || storyLength <= 0) return;
  const size_t n = (table.size() - 4) / 26;
  TPar* const current = FContext.CurrentPar;
  const int32_t story = FStory;
  FStory = DocTextBoxStory;
  FTextBoxInHeader = fileStory == 6;
  for (size_t j = 0; j < n; ++j) {
    const int32_t from = int32_t(ArtDWord(table, 4 * j));
    const int32_t to = int32_t(ArtDWord(table, 4 * (j + 1)));
    std::vector<TParPtr> pars;
    if (from >= 0 && to > from && to <= storyLength) {
      FTextBoxPars.clear();
      FFields.clear();
      const size_t openBefore = FContext.OpenFields.size();
      NewParagraph(false);
      ReadPieces(fileStory, from, to);
      FFields.clear();
      // The box's last paragraph mark began a paragraph that stays empty. Like headers, every
      // box carries one more mark than its text has, whose paragraph holds nothing else.
      if (FTextBoxPars.size() >= 2 && FTextBoxPars.back()->Length() == 0) FTextBoxPars.pop_back();
      if (FTextBoxPars.size() >= 2 && FTextBoxPars.back()->Length() == 1) FTextBoxPars.pop_back();
      TPar& last = *FTextBoxPars.back();
      while (FContext.OpenFields.size() > openBefore) {
        AppendTag(last.Content(), TagKinds::FieldEnd, FContext.OpenFields.back()->TagRef());
        FContext.OpenFields.pop_back();
      }
      if (last.Length() == 0 || last.Plain().Data()[last.Length() - 1] != PlainCode::ParEnd) {
        AppendTag(last.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
        last.Plain().AppendByte(PlainCode::ParEnd);
      }
      pars = std::move(FTextBoxPars);
      FTextBoxPars.clear();
    }
    FTextBoxes[which].push_back(std::move(pars));
  }
  FStory = story;
  FTextBoxInHeader = false;
  FContext.CurrentPar = current;
  FNeedParagraphRefresh = true;
}

bool TWordReader::InsertTextBox(int32_t index) {
  if (FStory != Story::Main && FStory != Story::HeadersFooters) return false;
  std::vector<std::vector<TParPtr>>& boxes = FTextBoxes[FStory == Story::Main ? 0 : 1];
  if (index < 0 || size_t(index) >= boxes.size() || boxes[size_t(index)].empty()) return false;
  std::vector<TParPtr> pars = std::move(boxes[size_t(index)]);
  boxes[size_t(index)].clear();
  TPar& holding = *FContext.CurrentPar;
  const int32_t table = holding.Format()[ParValue::Table];
  for (TParPtr& par : pars) par->Format()[ParValue::Table] = table;
  // The box's text starts from the default character format, whatever the anchor's run had.
  const TCharFormat defaults = DefCharFormat();
  for (int32_t v = 0; v < CharValue::Count; ++v) AppendTag(holding.Content(), uint8_t(v), defaults[v]);
  TPar& first = *pars.front();
  holding.Content().AppendBuffer(first.Content().Data(), first.Content().Count());
  holding.Plain().AppendBuffer(first.Plain().Data(), first.Plain().Count());
  holding.Format() = first.Format();
  for (size_t k = 1; k < pars.size(); ++k) {
    if (FStory == Story::Main) {
      FDoc.AppendPar(Story::Main, std::move(pars[k]));
    } else {
      FContext.AddStoryPar(FStory, std::move(pars[k]));
    }
  }
  // The text after the anchor goes on in a paragraph of its own.
  NewParagraph(false);
  return true;
}

bool TWordReader::FindShape(uint32_t id, TDocShape& shape) const {
  for (const TDocShape& s : FShapes)
    if (s.Id == id) {
      shape = s;
      return true;
    }
  return false;
}

void TWordReader::DrawnObject(int32_t cp) {
  // The anchor tables place the main text's objects and the headers'; an anchor character in
  // any other story would find another story's object at its position.
  if (!FWord97 || (FStory != Story::Main && FStory != Story::HeadersFooters)) return;
  const std::string_view table = FStory == Story::HeadersFooters ? TableBlock(0x1E2, -1) : TableBlock(0x1DA, -1);
  if (table.size() < 4 + 30) return;
  const size_t n = (table.size() - 4) / 30;
  const int32_t local = cp - FStoryBase;
  size_t j = n;
  for (size_t k = 0; k < n; ++k)
    if (int32_t(ArtDWord(table, 4 * k)) == local) {
      j = k;
      break;
    }
  if (j == n) return;
  const size_t fspa = 4 * (n + 1) + 26 * j;
  uint32_t id = ArtDWord(table, fspa);
  // Twips; a rectangle beyond any page is damage, kept within what the model can measure.
  const auto side = [&](size_t from, size_t to) {
    return int32_t(std::clamp<int64_t>(int64_t(int32_t(ArtDWord(table, to))) - int32_t(ArtDWord(table, from)), 0, 1 << 22));
  };
  const int32_t width = side(fspa + 4, fspa + 12);
  const int32_t height = side(fspa + 8, fspa + 16);
  LoadDrawing();
  for (int32_t attempt = 0; attempt < 2; ++attempt) {
    TDocShape shape;
    if (FindShape(id, shape)) {
      if (shape.Blip >= 1 && size_t(shape.Blip) <= FBlipStore.size() && FBlipStore[size_t(shape.Blip - 1)].second > 0) {
        const auto [fbse, end] = FBlipStore[size_t(shape.Blip - 1)];
        const TDocDrawnBlip drawn{fbse, end, width, height};
        const int32_t before = FContext.CurrentPar->Content().Count();
        InsertPicture(&drawn);
        if (FContext.CurrentPar->Content().Count() != before) return;
      }
      if (shape.TextBox >= 0 && InsertTextBox(shape.TextBox)) return;
    }
    if (id < 1025) return;
    id -= 1024;
  }
}

}  // namespace tessarin
