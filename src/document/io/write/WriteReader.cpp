#include "document/io/write/WriteReader.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "document/io/ReaderServices.h"
#include "document/io/TDocLoader.h"
#include "document/io/TLoadContext.h"
#include "document/io/write/WriFile.h"
#include "document/io/write/WriFonts.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "foundation/Errors.h"
#include "foundation/TTabManager.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

// Paragraph property bytes.
constexpr int32_t KindByte = 16;
constexpr uint8_t HeaderFooterKinds = 0x06;
constexpr uint8_t PictureKind = 0x10;
constexpr int32_t TabsStart = 22;
constexpr int32_t MaxTabs = 14;
// Every table goes into the program-wide tab manager for good, so a file registers at most so
// many different ones; paragraphs beyond them keep the default stops.
constexpr size_t MaxTabTables = 4096;
// Mapping modes of pictures that hold no metafile: a bitmap and an OLE object.
constexpr int32_t BitmapMapping = 0xE3;
constexpr int32_t OleMapping = 0xE4;
// The mapping modes of metafiles run from 1 (text) to 8 (anisotropic).
constexpr int32_t LastMetafileMapping = 8;
// Writers of this format that have no pictures break lines inside a paragraph with it.
constexpr uint8_t LineBreakByte = 0x0B;

bool IsPictureMapping(int32_t mode) {
  return (mode >= 1 && mode <= LastMetafileMapping) || mode == BitmapMapping || mode == OleMapping;
}

int16_t SignedWord(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }
uint16_t UnsignedWord(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The read buffer's data from its cursor to the end of the source, at most what page numbers
// can reach.
std::vector<uint8_t> ReadWholeSource(TReadBuffer& buffer) {
  constexpr size_t limit = size_t(WriMaxPages) * WriPageSize;
  std::vector<uint8_t> data;
  for (;;) {
    const size_t take = std::min(size_t(buffer.Unread()), limit - data.size());
    data.insert(data.end(), buffer.Data() + buffer.Cursor(), buffer.Data() + buffer.Cursor() + take);
    buffer.Advance(buffer.Unread());
    if (buffer.EndOfData() || data.size() >= limit) break;
    buffer.Fill();
    if (buffer.Unread() == 0) break;
  }
  return data;
}

class TWriteReader {
public:
  TWriteReader(TLoadContext& context, const TWriFile& file);
  TWriteReader(const TWriteReader&) = delete;
  TWriteReader& operator=(const TWriteReader&) = delete;

  void Read();

private:
  TPar& Par() { return *FContext.CurrentPar; }
  TCharFormat CharFormatOf(const uint8_t* props) const;
  TParFormat ParFormatOf(const uint8_t* props);
  // Tags of the current character run: every value, or only those that differ from the default.
  void AppendCharFormat(bool onlyDiffering);
  void CatchUpCharRuns();
  void SkipSpecialPars();
  void ConvertPicture(const TWriPicture& header);
  void EndParagraph();
  void AppendSpecial(uint8_t code);
  void AppendText();

  TLoadContext& FContext;
  const TWriFile& FFile;
  TWriPropertyRuns FChars;
  TWriPropertyRuns FPars;
  int32_t FEnd;
  std::vector<int32_t> FFonts;  // font manager indexes by the file's font numbers, -1 for none
  std::map<std::vector<int32_t>, int32_t> FTabTables;  // the tables this read registered
  int32_t FPos = WriPageSize;
};

// Character pages run up to the paragraph pages; a paragraph page inside the text is damage,
// and then there are no paragraph pages and the character pages run to the end.
bool ParPageFollowsText(const TWriFile& file) { return file.Header().ParPage >= file.CharPage(); }

int32_t CharPagesEnd(const TWriFile& file) {
  return ParPageFollowsText(file) ? file.Header().ParPage : file.PageCount();
}

int32_t ParPagesStart(const TWriFile& file) {
  return ParPageFollowsText(file) ? file.Header().ParPage : file.PageCount();
}

TWriteReader::TWriteReader(TLoadContext& context, const TWriFile& file)
    : FContext(context),
      FFile(file),
      FChars(file, file.CharPage(), CharPagesEnd(file), WriDefaultCharProps().data(), WriCharPropSize),
      FPars(file, ParPagesStart(file), file.PageCount(), WriDefaultParProps().data(), WriParPropSize),
      FEnd(file.TextEnd()),
      FFonts(WriFontList(file.FontNames())) {}

TCharFormat TWriteReader::CharFormatOf(const uint8_t* props) const {
  TCharFormat format = FContext.DefaultCharFormat;
  const size_t font = size_t(((props[4] << 6) & 0x1FF) | (props[1] >> 2));
  if (font < FFonts.size() && FFonts[font] >= 0) format[CharValue::Font] = FFonts[font];
  // A size of nothing is damage; the text keeps a size it can be shown in.
  if (props[2] != 0) format[CharValue::Size] = props[2];
  format[CharValue::Bold] = props[1] & 1;
  format[CharValue::Italic] = (props[1] >> 1) & 1;
  format[CharValue::Underline] = props[3] & 1;
  const int8_t position = int8_t(props[5]);
  format[CharValue::Script] = position > 0 ? 1 : position < 0 ? 2 : 0;
  return format;
}

TParFormat TWriteReader::ParFormatOf(const uint8_t* props) {
  TParFormat format = FContext.DefaultParFormat;
  format[ParValue::Alignment] = props[1] & 3;
  format[ParValue::RightIndent] = SignedWord(props + 4);
  format[ParValue::LeftIndent] = SignedWord(props + 6);
  format[ParValue::FirstIndent] = SignedWord(props + 8);
  // Kept as 240ths of a line, which is what the usual 240, 360 and 480 stand for; none or less
  // would stack the lines on each other.
  const int16_t spacing = SignedWord(props + 10);
  if (spacing > 0) format[ParValue::LineSpacing] = spacing;
  if (UnsignedWord(props + TabsStart) != 0) {
    TTabTable& tabs = FContext.TempTabs;
    tabs.Clear();
    for (int32_t i = 0; i < MaxTabs; ++i) {
      const uint8_t* stop = props + TabsStart + 4 * i;
      const uint16_t position = UnsignedWord(stop);
      if (position == 0) break;
      const TTabKind kind = (stop[2] & 7) != 0 ? TTabKind::Decimal : TTabKind::Left;
      tabs.AddTab(PackTabStop(position, int32_t(kind), 0));
    }
    tabs.Sort();
    const auto found = FTabTables.find(tabs.Tabs());
    if (found != FTabTables.end()) {
      format[ParValue::TabTable] = found->second;
    } else if (FTabTables.size() < MaxTabTables) {
      const int32_t index = TabManager().GetTableIndex(tabs);
      FTabTables.emplace(tabs.Tabs(), index);
      format[ParValue::TabTable] = index;
    }
  }
  return format;
}

void TWriteReader::AppendCharFormat(bool onlyDiffering) {
  const TCharFormat format = CharFormatOf(FChars.Props());
  TMemory& content = Par().Content();
  for (int32_t i = 0; i < CharValue::Count; ++i)
    if (!onlyDiffering || format[i] != FContext.DefaultCharFormat[i]) AppendTag(content, uint8_t(i), format[i]);
}

void TWriteReader::CatchUpCharRuns() {
  if (FPos < FChars.End() || FPos >= FEnd) return;
  FChars.CatchUp(FPos);
  AppendCharFormat(false);
}

// Header and footer paragraphs are left out; picture paragraphs leave their picture behind.
// Files of other writers of this format use the picture mark for framed text, such as figures
// drawn with box characters: a paragraph so marked whose bytes hold no picture header is text.
void TWriteReader::SkipSpecialPars() {
  // The runs always end beyond the position while text is left, so each pass moves forward.
  FPars.CatchUp(FPos);
  while (FPos < FEnd) {
    const uint8_t kind = FPars.Props()[KindByte];
    if ((kind & (HeaderFooterKinds | PictureKind)) == 0) break;
    if ((kind & HeaderFooterKinds) == 0) {
      TWriPicture header;
      if (FFile.ReadPicture(FPos, FPars.End(), header)) ConvertPicture(header);
      else if (!IsPictureMapping(FFile.Word(FPos))) break;
    }
    FPos = FPars.End();
    FPars.CatchUp(FPos);
    CatchUpCharRuns();
  }
}

void TWriteReader::ConvertPicture(const TWriPicture& header) {
  if (header.MappingMode == BitmapMapping || header.MappingMode == OleMapping || header.DataSize <= 0) return;
  auto picture = std::make_unique<TDocPicture>(&FContext.Doc);
  TDocObjFormatParams& params = picture->FormatParams();
  params.Width = header.Width;
  params.Height = header.Height;
  // A scale of nothing would hide the picture; such a file means its natural size.
  params.HorzScale = header.ScaleX > 0 ? header.ScaleX / 10 : 100;
  params.VertScale = header.ScaleY > 0 ? header.ScaleY / 10 : 100;
  TDocObjectImage& image = picture->Image();
  image.SetKind(ImageKind::Metafile);
  image.SetWindowsMetafile(true);
  image.MetafileHeader() = {header.MappingMode & 0xF, header.ExtentX, header.ExtentY, 0};
  image.AssignFile(FFile.Data() + header.DataStart, size_t(header.DataSize));
  const TDocObject& object = FContext.Doc.ObjectRegistry().RegisterObject(std::move(picture));
  AppendTag(Par().Content(), TagKinds::Picture, object.TagRef());
  Par().Plain().AppendByte(PlainCode::Picture);
}

void TWriteReader::AppendSpecial(uint8_t code) {
  AppendTag(Par().Content(), TagKinds::SpecialChar, code);
  Par().Plain().AppendByte(code);
}

void TWriteReader::EndParagraph() {
  FPars.CatchUp(FPos);
  Par().Format() = ParFormatOf(FPars.Props());
  AppendSpecial(PlainCode::ParEnd);
  FContext.StartParagraph();
  // Lines end in CR LF; a CR alone ends its paragraph just the same.
  ++FPos;
  if (FPos < FEnd && FFile.Data()[FPos] == '\n') ++FPos;
  SkipSpecialPars();
  AppendCharFormat(true);
  if (FContext.Buffer.OnProgress) FContext.Buffer.OnProgress(FPos);
}

// Text bytes up to the end of the character run. Backslash and braces mean nothing here and
// are text; dashes and the no-break space become the special characters the model keeps.
void TWriteReader::AppendText() {
  const uint8_t* data = FFile.Data();
  if (TypographicToSpecial(FContext, data[FPos])) {
    ++FPos;
    return;
  }
  const int32_t limit = std::max(std::min(FChars.End(), FEnd), FPos + 1);
  int32_t count = CountOrdinaryChars(data + FPos, limit - FPos);
  if (count == 0) count = 1;
  Par().Content().AppendBuffer(data + FPos, count);
  Par().Plain().AppendBuffer(data + FPos, count);
  FPos += count;
}

void TWriteReader::Read() {
  TDoc& doc = FContext.Doc;
  FContext.CurrentPar = &doc.Par(doc.StoryLastPar(Story::Main));
  FChars.CatchUp(FPos);
  SkipSpecialPars();
  AppendCharFormat(true);
  while (FPos < FEnd) {
    const uint8_t c = FFile.Data()[FPos];
    if (c == '\t') {
      AppendSpecial(PlainCode::Tab);
      ++FPos;
    } else if (c == '\f') {
      AppendSpecial(PlainCode::PageBreak);
      ++FPos;
    } else if (c == LineBreakByte) {
      AppendSpecial(PlainCode::LineBreak);
      ++FPos;
    } else if (c == '\r') {
      EndParagraph();
    } else if (c < 32) {
      ++FPos;
    } else {
      AppendText();
    }
    CatchUpCharRuns();
  }
  Par().Format() = ParFormatOf(FPars.Props());
}

}  // namespace

bool ReadWriteDocument(TLoadContext& context) {
  // The file carries no properties: a look at them reads none of it.
  if (context.Doc.HasState(LoadState::SkipTextContent) || context.Doc.HasState(LoadState::PropertiesOnly)) return true;
  try {
    const TWriFile file(ReadWholeSource(context.Buffer));
    TWriteReader(context, file).Read();
    return true;
  } catch (const TAbort&) {
    return false;  // the read error was asked about already
  } catch (const std::exception&) {
    if (context.Options.Source == DocSource::File) {
      if (IMessageBoxes* boxes = MessageBoxes())
        boxes->ShowMessageBox(Utf8ToWide("Error opening document \"" + context.Options.FileName.string() + "\"."),
                              MessageKind::Error, MessageButtons::Ok);
    }
    return false;
  }
}

void RegisterWriteReader() { SetDocReader(TDocFormat::Write, ReadWriteDocument); }

}  // namespace tessarin
