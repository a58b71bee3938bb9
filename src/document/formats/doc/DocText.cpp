// The text of a DOC file: the piece table, the property pages found through the bin tables,
// the characters of each piece with their formats, and the paragraphs, table rows and
// sections they make.
#include <algorithm>
#include <cstring>

#include "document/formats/doc/TWordReader.h"
#include "document/io/ReaderServices.h"
#include "document/io/TDocLoader.h"
#include "document/io/TLoadContext.h"
#include "document/io/TReadBuffer.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TSection.h"
#include "foundation/CharTables.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"

namespace tessarin {

namespace {

bool IsTextSetValue(int32_t value) { return value != UndefValue; }

constexpr int32_t PageSize = 512;
constexpr uint8_t FieldBegin = 19;
constexpr uint8_t FieldSeparator = 20;
constexpr uint8_t FieldEnd = 21;

// The single property of a piece descriptor, by its index: the codes of one-byte operands.
constexpr uint16_t PieceSprms[128] = {
    0x0000, 0x0000, 0x0000, 0x0000, 0x2402, 0x2403, 0x2404, 0x2405, 0x2406, 0x2407, 0x2408, 0x2409, 0x260A,
    0x0000, 0x240C, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2416, 0x2417,
    0x0000, 0x0000, 0x0000, 0x261B, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2423, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x242A, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2430, 0x2431,
    0x0000, 0x2433, 0x2434, 0x2435, 0x2436, 0x2437, 0x2438, 0x0000, 0x0000, 0x243B, 0x0000, 0x0000, 0x0000,
    0x0800, 0x0801, 0x0802, 0x0000, 0x0000, 0x0000, 0x0806, 0x0000, 0x0000, 0x0000, 0x080A, 0x0000, 0x2A0C,
    0x0858, 0x2859, 0x0000, 0x0000, 0x0000, 0x2A33, 0x0000, 0x0835, 0x0836, 0x0837, 0x0838, 0x0839, 0x083A,
    0x083B, 0x083C, 0x0000, 0x2A3E, 0x0000, 0x0000, 0x0000, 0x2A42, 0x0000, 0x2A44, 0x0000, 0x2A46, 0x0000,
    0x2A48, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2A53, 0x0854,
    0x0855, 0x0856, 0x2E00, 0x2640, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};

uint8_t LastPlainCode(const TPar& par) { return par.Length() > 0 ? par.Plain().Data()[par.Length() - 1] : 0; }

// The section break's tag that ends the paragraph, bookmark and field ends behind it skipped;
// -1 when the paragraph ends otherwise.
int32_t EndingSectionBreakTag(const TPar& par) {
  const uint8_t* data = par.Content().Data();
  for (int32_t i = par.Content().Count(); TagEndsAt(data, i); i -= TagSize) {
    const uint8_t kind = TagKind(data + i - TagSize);
    if (kind == TagKinds::SectionBreak) return i - TagSize;
    if (!IsFieldKind(kind)) return -1;
  }
  return -1;
}

}  // namespace

// --- bin tables and property pages ---

void TWordReader::LoadBinTable(int32_t word97, int32_t word6, TDocBinTable& table) {
  table = TDocBinTable();
  const std::string_view plc = TableBlock(word97, word6);
  const int32_t entrySize = FWord97 ? 8 : 6;
  if (plc.size() < 4 + size_t(entrySize)) return;
  const size_t n = (plc.size() - 4) / size_t(entrySize);
  const auto* d = reinterpret_cast<const uint8_t*>(plc.data());
  table.Fcs.resize(n + 1);
  table.Pages.resize(n);
  for (size_t i = 0; i <= n; ++i) table.Fcs[i] = CfbDWord(d + 4 * i);
  for (size_t i = 0; i < n; ++i)
    table.Pages[i] = FWord97 ? CfbDWord(d + 4 * (n + 1) + 4 * i) : CfbWord(d + 4 * (n + 1) + 2 * i);
}

bool TWordReader::LookUpRun(TDocBinTable& table, int64_t fc, bool paragraph) {
  if (fc >= table.RunStart && fc < table.RunEnd) return true;
  // pageStart and pageEnd: the text the bin table gives the page, none when it names none.
  const auto searchPage = [&](int64_t pageNumber, int64_t pageStart, int64_t pageEnd) -> bool {
    if (pageNumber != table.CachedPage) {
      table.Page = std::string(FWord.Bytes(pageNumber * PageSize, PageSize));
      table.CachedPage = pageNumber;
    }
    const auto* page = reinterpret_cast<const uint8_t*>(table.Page.data());
    const int32_t crun = page[PageSize - 1];
    const int32_t entry = paragraph ? (FWord97 ? 13 : 7) : 1;
    if ((crun + 1) * 4 + crun * entry > PageSize - 1) {
      // A damaged page costs the formats it gives, not the document: its text keeps its style's.
      NoteDamage("a property page of the WordDocument stream holds more runs than fit in it");
      if (pageEnd <= pageStart) return false;
      table.RunStart = pageStart;
      table.RunEnd = pageEnd;
      table.RunBytes.clear();
      if (paragraph) table.RunBytes.assign(2, '\0');
      return true;
    }
    int32_t j = -1;
    for (int32_t k = 0; k < crun; ++k)
      if (CfbDWord(page + 4 * k) <= fc && fc < CfbDWord(page + 4 * (k + 1))) {
        j = k;
        break;
      }
    if (j < 0) return false;
    const int32_t offset = 2 * page[(crun + 1) * 4 + j * entry];
    table.RunStart = CfbDWord(page + 4 * j);
    table.RunEnd = CfbDWord(page + 4 * (j + 1));
    table.RunBytes.clear();
    if (offset == 0 || offset >= PageSize - 1) {
      if (paragraph) table.RunBytes.assign(2, '\0');
      return true;
    }
    int32_t start = offset + 1;
    int32_t length = page[offset];
    if (paragraph) {
      if (FWord97 && length == 0) {
        length = 2 * page[offset + 1];
        ++start;
      } else {
        length = FWord97 ? 2 * length - 1 : 2 * length;
      }
    }
    length = std::clamp(length, 0, PageSize - 1 - start);
    table.RunBytes.assign(reinterpret_cast<const char*>(page + start), size_t(length));
    return true;
  };
  // The first page whose range ends after fc.
  const auto it = std::upper_bound(table.Fcs.begin() + (table.Fcs.empty() ? 0 : 1), table.Fcs.end(), uint32_t(fc));
  if (it != table.Fcs.end() && !table.Fcs.empty()) {
    const size_t i = size_t(it - table.Fcs.begin()) - 1;
    if (i < table.Pages.size()) return searchPage(table.Pages[i], table.Fcs[i], table.Fcs[i + 1]);
  }
  // Word 6 files saved in one go keep their later pages after the last the bin table names.
  if (FWord97 || FComplex || table.CachedPage < 0) return false;
  const int64_t pages = FWord.Size() / PageSize;
  for (int64_t candidate : {table.CachedPage, table.CachedPage + 1})
    if (candidate < pages && searchPage(candidate, 0, 0)) return true;
  return false;
}

void TWordReader::ParRecordOfEntry(std::string_view entry, TDocParRecord& record) {
  record.Reset();
  const auto* d = reinterpret_cast<const uint8_t*>(entry.data());
  const int32_t styleBytes = 2;
  const int32_t istd = entry.size() >= 2 ? CfbWord(d) : 0;
  const int32_t style = IndexOfFileStyleNumber(FDoc.Styles(), istd);
  TParFormat styleFormat;
  StyleEffective(style, nullptr, &styleFormat);
  for (int32_t v = 0; v < ParValue::Count; ++v) record.Values[size_t(v)] = styleFormat[v];
  record.Values[ParValue::Style] = style;
  record.Values[ParValue::Table] = UndefValue;
  if (int32_t(entry.size()) > styleBytes)
    ApplyList(d + styleBytes, int32_t(entry.size()) - styleBytes, &record, nullptr, nullptr, TDocListOwner::Paragraph);
  if (IsTextSetValue(record.Values[ParValue::FirstIndent]) && !IsTextSetValue(record.Values[ParValue::LeftIndent]))
    record.Values[ParValue::LeftIndent] = 0;
}

// --- current formats ---

void TWordReader::RefreshParagraph(int64_t fc) {
  if (LookUpRun(FParBins, fc, true)) ParRecordOfEntry(FParBins.RunBytes, FPar);
  if (FPiece && FPiece->Prm != 0) {
    TDocRunRecord unused;
    unused.Reset();
    if (FPiece->Prm & 1) {
      const size_t index = FPiece->Prm >> 1;
      if (index < FClxLists.size())
        ApplyList(reinterpret_cast<const uint8_t*>(FClxLists[index].data()), int32_t(FClxLists[index].size()), &FPar,
                  nullptr, nullptr, TDocListOwner::Piece);
    } else {
      uint8_t single[3];
      const uint16_t code = FWord97 ? PieceSprms[(FPiece->Prm >> 1) & 0x7F] : uint16_t((FPiece->Prm >> 1) & 0x7F);
      if (code != 0 && FWord97) {
        single[0] = uint8_t(code & 0xFF);
        single[1] = uint8_t(code >> 8);
        single[2] = uint8_t(FPiece->Prm >> 8);
        ApplyList(single, 3, &FPar, nullptr, nullptr, TDocListOwner::Piece);
      } else if (code != 0) {
        single[0] = uint8_t(code);
        single[1] = uint8_t(FPiece->Prm >> 8);
        ApplyList(single, 2, &FPar, nullptr, nullptr, TDocListOwner::Piece);
      }
    }
  }
  // Content for a place without tables reads its cells as paragraphs.
  if (FDoc.HasState(LoadState::NoTables)) FPar.Values[ParValue::Table] = UndefValue;
  FParFormat = DefParFormat();
  for (int32_t v = 0; v < ParValue::Count; ++v)
    if (IsTextSetValue(FPar.Values[size_t(v)])) FParFormat[v] = FPar.Values[size_t(v)];
  if (FParFormat[ParValue::Style] < 0 || FParFormat[ParValue::Style] >= FDoc.Styles().Count()) FParFormat[ParValue::Style] = 0;
  if (!FDoc.ListOfRef(FParFormat[ParValue::AutoList])) FParFormat[ParValue::AutoList] = 0;
  if (FParFormat[ParValue::AutoList] == 0) FParFormat[ParValue::ListLevel] = 0;
  if (FParFormat[ParValue::Table] != 1) FParFormat[ParValue::Table] = 0;
  // The model has no frames. A frame as wide as its text placed at the right or in the middle
  // (a page number in a footer, as a rule) keeps its place on the line through the alignment.
  // Cells of a positioned table carry the table's place, which says nothing of their text.
  if (FParFormat[ParValue::Table] != 1 && (FPar.FrameWidth == UndefValue || FPar.FrameWidth == 0)) {
    if (FPar.FrameLeft == -8) FParFormat[ParValue::Alignment] = 2;
    else if (FPar.FrameLeft == -4) FParFormat[ParValue::Alignment] = 1;
  }
  ComputeCharFormat();
}

void TWordReader::RefreshRun(int64_t fc) {
  if (!LookUpRun(FRunBins, fc, false)) return;
  FRun.Reset();
  ApplyList(reinterpret_cast<const uint8_t*>(FRunBins.RunBytes.data()), int32_t(FRunBins.RunBytes.size()), nullptr, &FRun,
            nullptr, TDocListOwner::Paragraph);
  ComputeCharFormat();
}

void TWordReader::ComputeCharFormat() {
  FCharFormat = DefCharFormat();
  FCharFormat[CharValue::Size] = 20;
  FCharFormat[CharValue::Language] = FLanguage;
  TCharFormat styleFormat;
  StyleEffective(FParFormat[ParValue::Style], &styleFormat, nullptr);
  for (int32_t v = 0; v < CharValue::Count; ++v)
    if (IsTextSetValue(styleFormat[v]) && v != CharValue::CharStyle) FCharFormat[v] = styleFormat[v];
  MergeRun(FCharFormat, FRun, styleFormat);
  FPictureScaleX = FPictureScaleY = 0;
  if (FPiece && FPiece->Prm != 0) {
    TDocRunRecord pieceRun;
    pieceRun.Reset();
    if (FPiece->Prm & 1) {
      const size_t index = FPiece->Prm >> 1;
      if (index < FClxLists.size())
        ApplyList(reinterpret_cast<const uint8_t*>(FClxLists[index].data()), int32_t(FClxLists[index].size()), nullptr,
                  &pieceRun, nullptr, TDocListOwner::Piece);
    } else if (FWord97) {
      const uint16_t code = PieceSprms[(FPiece->Prm >> 1) & 0x7F];
      const uint8_t single[3] = {uint8_t(code & 0xFF), uint8_t(code >> 8), uint8_t(FPiece->Prm >> 8)};
      if (code != 0) ApplyList(single, 3, nullptr, &pieceRun, nullptr, TDocListOwner::Piece);
    } else {
      const uint8_t single[2] = {uint8_t((FPiece->Prm >> 1) & 0x7F), uint8_t(FPiece->Prm >> 8)};
      if (single[0] != 0) ApplyList(single, 2, nullptr, &pieceRun, nullptr, TDocListOwner::Piece);
    }
    MergeRun(FCharFormat, pieceRun, styleFormat);
    for (int32_t v = CharValue::Count; v < DocRun::Count; ++v)
      if (IsTextSetValue(pieceRun.Values[size_t(v)])) FRun.Values[size_t(v)] = pieceRun.Values[size_t(v)];
  }
  const int32_t farEast = FRun.Values[DocRun::FarEastFont];
  if (FRun.Values[DocRun::FontHint] == 1 && IsTextSetValue(farEast)) {
    if (farEast >= 0) {
      FCharFormat[CharValue::Font] = farEast;
    } else if (farEast == -1) {
      // The far-east font is not installed: the run's text is East Asian all the same, so a
      // font of the file that can show it stands in, unless the run's own font already can.
      const auto eastAsian = [](int32_t charset) { return charset == 128 || charset == 134 || charset == 136; };
      const int32_t font = FCharFormat[CharValue::Font];
      const bool shows = FontManagerExists() && font >= 0 && font < FontManager().FontCount() &&
                         eastAsian(FontManager().Font(font).Charset);
      for (size_t i = 0; i < FFontCharsets.size() && i < FFontMap.size() && !shows; ++i)
        if (eastAsian(FFontCharsets[i]) && FFontMap[i] >= 0) {
          FCharFormat[CharValue::Font] = FFontMap[i];
          break;
        }
    }
  }
  for (int32_t v : {CharValue::Bold, CharValue::Italic, CharValue::Strike, CharValue::DoubleStrike, CharValue::SmallCaps,
                    CharValue::AllCaps, CharValue::Shadow, CharValue::Outline, CharValue::Emboss, CharValue::Engrave})
    FCharFormat[v] = FCharFormat[v] & 1;
}

void TWordReader::EmitChangedChars(bool all, const TCharFormat* alsoFrom) {
  TCharFormat format = FCharFormat;
  // In Word 97 files the font follows the code page of the text: Greek letters in a Western
  // font are shown with the font's Greek entry.
  if (FWord97 && FontManagerExists()) {
    TFontManager& fonts = FontManager();
    const int32_t font = format[CharValue::Font];
    if (font >= 0 && font < fonts.FontCount() && fonts.Font(font).Charset != CharsetSymbol) {
      const int32_t wanted = FCodePage > 0 ? CodePageToCharset(FCodePage) : CharsetDefault;
      const bool fits = FCodePage > 0 && CharsetToCodePage(fonts.Font(font).Charset) == FCodePage;
      if (!fits && fonts.Font(font).Charset != wanted) {
        const int32_t entry = fonts.GetFontIndexForCharset(fonts.Font(font).FaceId, wanted);
        if (entry >= 0) format[CharValue::Font] = entry;
      }
    }
  } else if (!FWord97 && FontManagerExists()) {
    // Word 6 text has no Unicode: a font listed as Western holds its bytes in the code page of
    // the text's language, as a Russian text written in a Western font entry on a Cyrillic
    // system. Only the one-byte Windows code pages: a double-byte text is not taken from a
    // language tag alone.
    TFontManager& fonts = FontManager();
    const int32_t font = format[CharValue::Font];
    const int32_t language = format[CharValue::Language];
    if (font >= 0 && font < fonts.FontCount() && IsTextSetValue(language) && language > 0 &&
        (fonts.Font(font).Charset == CharsetAnsi || fonts.Font(font).Charset == CharsetDefault)) {
      const int32_t page = GetLocaleCodePage(language);
      if ((page == 874 || (page >= 1250 && page <= 1258)) && page != 1252) {
        const int32_t entry = fonts.GetFontIndexForCharset(fonts.Font(font).FaceId, CodePageToCharset(page));
        if (entry >= 0) format[CharValue::Font] = entry;
      }
    }
  }
  TPar& par = *FContext.CurrentPar;
  for (int32_t v = 0; v < CharValue::Count; ++v) {
    if (!all && format[v] == FEmitted[v] && (!alsoFrom || format[v] == (*alsoFrom)[v])) continue;
    AppendTag(par.Content(), uint8_t(v), format[v]);
    FEmitted[v] = format[v];
  }
}

// --- building the paragraphs ---

void TWordReader::AppendSpecial(uint8_t code) {
  TPar& par = *FContext.CurrentPar;
  AppendTag(par.Content(), TagKinds::SpecialChar, code);
  par.Plain().AppendByte(code);
}

void TWordReader::AppendText(const char* text, int32_t count) {
  if (count <= 0) return;
  TPar& par = *FContext.CurrentPar;
  par.Content().AppendBuffer(reinterpret_cast<const uint8_t*>(text), count);
  par.Plain().AppendBuffer(reinterpret_cast<const uint8_t*>(text), count);
}

void TWordReader::NewParagraph(bool withMark) {
  if (withMark) AppendSpecial(PlainCode::ParEnd);
  if (FStory == Story::Main) {
    FContext.StartParagraph();
  } else if (FStory == DocTextBoxStory) {
    FTextBoxPars.push_back(NewPar(&FDoc));
    FContext.CurrentPar = FTextBoxPars.back().get();
  } else {
    // Header and footer paragraphs are kept apart until the main text is complete.
    FContext.AddStoryPar(FStory, NewPar(&FDoc));
    FContext.CurrentPar = FContext.StoryPars[size_t(FStory - 1)].back().get();
  }
  FContext.SetProgressPosition(FCurrentCp);
  FNeedParagraphRefresh = true;
}

// The formats of a new paragraph come from the character after the mark.
void TWordReader::StartParagraphAt(int64_t fc) {
  FNeedParagraphRefresh = false;
  RefreshParagraph(fc);
  RefreshRun(fc);
  TPar& par = *FContext.CurrentPar;
  par.Format() = FParFormat;
  FEmitted = DefCharFormat();
  EmitChangedChars(false);
}

void TWordReader::FinishRow() {
  auto row = std::make_unique<TTableRow>();
  TRowFormat& f = row->Format;
  const auto& v = FPar.Values;
  const int32_t cells = std::clamp(FPar.EdgeCount - 1, 0, std::min(DocMaxCells, MaxTableCells));
  f.CellCount = cells;
  f.KeepTogether = IsTextSetValue(v[DocRow::CantSplit]) && v[DocRow::CantSplit] != 0 ? 1 : 0;
  f.HeaderRow = IsTextSetValue(v[DocRow::HeaderRow]) && v[DocRow::HeaderRow] != 0 ? 1 : 0;
  if (IsTextSetValue(v[DocRow::Alignment])) f.Alignment = std::clamp(v[DocRow::Alignment], 0, 2);
  const int32_t gap = IsTextSetValue(v[DocRow::GapHalf]) ? v[DocRow::GapHalf] : 0;
  f.MarginLeft = IsTextSetValue(FPar.DefaultPadding[0]) ? FPar.DefaultPadding[0] : gap;
  f.MarginRight = IsTextSetValue(FPar.DefaultPadding[2]) ? FPar.DefaultPadding[2] : gap;
  if (IsTextSetValue(FPar.DefaultPadding[1])) f.MarginTop = FPar.DefaultPadding[1];
  if (IsTextSetValue(FPar.DefaultPadding[3])) f.MarginBottom = FPar.DefaultPadding[3];
  f.LeftEdge = FPar.Edges[0];
  if (IsTextSetValue(v[DocRow::Height])) f.Height = v[DocRow::Height];
  // The file orders borders top, left, bottom, right; the model left, top, right, bottom.
  static constexpr int32_t sides[4] = {BorderSide::Top, BorderSide::Left, BorderSide::Bottom, BorderSide::Right};
  for (int32_t k = 0; k < 4; ++k) f.TableBorders[size_t(sides[k])] = FPar.TableBorders[size_t(k)];
  f.TableBorders[4] = FPar.TableBorders[4];
  f.TableBorders[5] = FPar.TableBorders[5];
  f.Shading = IsTextSetValue(v[DocRow::Shading]) ? v[DocRow::Shading] : AutoColor;
  f.PreferredWidth = FPar.PreferredWidth;
  for (int32_t i = 0; i < cells; ++i) {
    TCellRecord cell;
    ResetCellProps(cell);
    const TDocCell& source = FPar.Cells[size_t(i)];
    cell.RightEdge = FPar.Edges[size_t(i + 1)];
    cell.VMerged = uint8_t(source.VMerged);
    cell.VMergeFirst = uint8_t(source.VMergeFirst);
    cell.VAlign = uint8_t(source.VAlign);
    for (int32_t k = 0; k < 4; ++k) cell.Borders[size_t(sides[k])] = source.Borders[size_t(k)];
    cell.MarginLeft = source.Padding[0];
    cell.MarginTop = source.Padding[1];
    cell.MarginRight = source.Padding[2];
    cell.MarginBottom = source.Padding[3];
    cell.Shading = source.Shading;
    f.Cells[size_t(i)] = cell;
  }
  TTableRow& added = FDoc.AddTableRow(std::move(row));
  TPar& par = *FContext.CurrentPar;
  AppendTag(par.Content(), TagKinds::RowEnd, added.TagRef());
  par.Plain().AppendByte(PlainCode::RowEnd);
  FContext.SetTablesRead();
  NewParagraph(false);
}

bool TWordReader::SubStoryContent() const { return FDoc.HasState(LoadState::HeaderFooterContent); }

void TWordReader::HandleCellMark() {
  TPar& par = *FContext.CurrentPar;
  if (FDoc.HasState(LoadState::NoTables)) {
    // A cell's end ends its paragraph; the row's own mark has nothing left to end.
    if (FPar.Values[DocRow::RowMark] != 1) NewParagraph(true);
    return;
  }
  if (FPar.Values[ParValue::Table] == 1) {
    if (FPar.Values[DocRow::RowMark] != 1) {
      AppendTag(par.Content(), TagKinds::CellEnd, 0);
      par.Plain().AppendByte(PlainCode::CellEnd);
      NewParagraph(false);
      return;
    }
    if (FPar.HasTableDefinition && FPar.EdgeCount >= 2) {
      FinishRow();
      return;
    }
  }
  par.Format()[ParValue::Table] = 0;
  NewParagraph(true);
}

bool TWordReader::SectionRecordAt(int32_t cp, TDocSectionRecord& record) {
  record.Reset();
  if (FSectionCps.size() < 2) return false;
  const size_t n = FSectionCps.size() - 1;
  size_t i = n - 1;
  if (cp >= 0) {
    bool found = false;
    for (size_t k = 0; k < n; ++k)
      if (FSectionCps[k] <= cp && cp < FSectionCps[k + 1]) {
        i = k;
        found = true;
        break;
      }
    if (!found) return false;
  }
  const auto* sed = reinterpret_cast<const uint8_t*>(FPlcfSed.data()) + 4 * (n + 1) + 12 * i;
  const uint32_t fcSepx = CfbDWord(sed + 2);
  if (fcSepx == 0xFFFFFFFF) return true;
  const int32_t length = FWord.Word(fcSepx);
  const std::string_view list = FWord.Bytes(int64_t(fcSepx) + 2, length);
  ApplyList(reinterpret_cast<const uint8_t*>(list.data()), int32_t(list.size()), nullptr, nullptr, &record,
            TDocListOwner::Paragraph);
  return true;
}

void TWordReader::CopySectionRecord(const TDocSectionRecord& r, TSection& section) {
  const TNoteOptions footnotes = FDoc.Section(0).Footnotes;
  const TNoteOptions endnotes = FDoc.Section(0).Endnotes;
  const bool first = &section == &FDoc.Section(0);
  section.SetDefaults();
  if (first) ApplyDop(section);
  if (!first) {
    section.Footnotes = footnotes;
    section.Endnotes = endnotes;
  }
  const auto& v = r.Values;
  const auto set = [&](int32_t index, int32_t& target) {
    if (IsTextSetValue(v[size_t(index)])) target = v[size_t(index)];
  };
  TPageParams& page = section.PageParams;
  if (IsTextSetValue(v[DocSep::Orientation])) page.Orientation = v[DocSep::Orientation] == 1 ? 0 : 1;
  set(DocSep::PageWidth, page.PageWidth);
  set(DocSep::PageHeight, page.PageHeight);
  set(DocSep::LeftMargin, page.LeftMargin);
  set(DocSep::RightMargin, page.RightMargin);
  set(DocSep::TopMargin, page.TopMargin);
  set(DocSep::BottomMargin, page.BottomMargin);
  page.TopMargin = std::abs(page.TopMargin);
  page.BottomMargin = std::abs(page.BottomMargin);
  set(DocSep::HeaderDistance, page.HeaderDistance);
  set(DocSep::FooterDistance, page.FooterDistance);
  if (IsTextSetValue(v[DocSep::TitlePage])) page.DifferentFirstPage = v[DocSep::TitlePage] ? 1 : 0;
  if (IsTextSetValue(v[DocSep::Endnotes])) page.SuppressEndnotes = v[DocSep::Endnotes] ? 0 : 1;
  TColumnSettings& columns = section.Format;
  if (IsTextSetValue(v[DocSep::Columns])) columns.ColumnCount = std::clamp(v[DocSep::Columns], 1, MaxColumns);
  if (IsTextSetValue(v[DocSep::EvenlySpaced])) columns.EqualWidth = v[DocSep::EvenlySpaced] ? 1 : 0;
  if (IsTextSetValue(v[DocSep::ColumnSpacing])) columns.Spacing = std::max(v[DocSep::ColumnSpacing], 0);
  if (IsTextSetValue(v[DocSep::LineBetween])) columns.LineBetween = v[DocSep::LineBetween] ? 1 : 0;
  for (int32_t c = 0; c < columns.ColumnCount && c < MaxColumns; ++c) {
    const auto& [width, spacing] = r.Columns[size_t(c)];
    if (!IsTextSetValue(width) && !IsTextSetValue(spacing)) continue;
    TColumnBounds& bounds = columns.Columns[size_t(c)];
    if (IsTextSetValue(width)) bounds.Width = std::max(width, 0);
    if (IsTextSetValue(spacing)) bounds.Spacing = std::max(spacing, 0);
  }
  if (IsTextSetValue(v[DocSep::PageNumberFormat])) {
    const int32_t nfc = v[DocSep::PageNumberFormat];
    section.PageNumberFormat = uint8_t(nfc >= 1 && nfc <= 4 ? 5 - nfc : 0);
    for (int32_t k = 1; k < FDoc.SectionCount(); ++k)
      if (&FDoc.Section(k) == &section && FDoc.Section(k - 1).PageNumberFormat != section.PageNumberFormat)
        section.PageNumberFormatChanges = 1;
  }
  const bool restart = IsTextSetValue(v[DocSep::PageNumberRestart]) && v[DocSep::PageNumberRestart] != 0;
  section.PageNumberStart = restart ? (IsTextSetValue(v[DocSep::PageNumberStart]) ? v[DocSep::PageNumberStart] : 1) : -1;
  if (IsTextSetValue(v[DocSep::FootnotePosition])) section.Footnotes.Position = uint8_t(std::clamp(v[DocSep::FootnotePosition], 0, 3));
  if (IsTextSetValue(v[DocSep::FootnoteFormat])) section.Footnotes.NumberFormat = v[DocSep::FootnoteFormat];
  if (IsTextSetValue(v[DocSep::FootnoteStart])) section.Footnotes.StartNumber = v[DocSep::FootnoteStart];
  if (IsTextSetValue(v[DocSep::FootnoteRestart])) section.Footnotes.Restart = uint8_t(std::clamp(v[DocSep::FootnoteRestart], 0, 2));
  if (IsTextSetValue(v[DocSep::EndnoteFormat])) section.Endnotes.NumberFormat = v[DocSep::EndnoteFormat];
  if (IsTextSetValue(v[DocSep::EndnoteStart])) section.Endnotes.StartNumber = v[DocSep::EndnoteStart];
  if (IsTextSetValue(v[DocSep::EndnoteRestart])) section.Endnotes.Restart = uint8_t(std::clamp(v[DocSep::EndnoteRestart], 0, 1));
}

void TWordReader::HandleSectionBreak(int32_t cp) {
  const bool ends = std::binary_search(FSectionCps.begin(), FSectionCps.end(), cp + 1);
  const bool inTable = FPar.Values[ParValue::Table] == 1;
  // Notes, headers and text boxes have no pages of their own to break, nor sections to end.
  const bool subStory = FStory != Story::Main || SubStoryContent();
  if (!ends) {
    AppendSpecial(inTable || subStory ? PlainCode::LineBreak : PlainCode::PageBreak);
    return;
  }
  if (inTable || subStory) {
    NewParagraph(true);
    return;
  }
  TSection& ending = FDoc.Section(FDoc.SectionCount() - 1);
  TPar& par = *FContext.CurrentPar;
  AppendTag(par.Content(), TagKinds::SectionBreak, ending.TagRef());
  par.Plain().AppendByte(PlainCode::SectionBreak);
  TDocSectionRecord record;
  SectionRecordAt(cp, record);
  CopySectionRecord(record, ending);
  TDocSectionRecord next;
  if (SectionRecordAt(cp + 1, next) && IsTextSetValue(next.Values[DocSep::Start])) {
    switch (next.Values[DocSep::Start]) {
      case 0: ending.Format.SectionBreakKind = 0; break;
      case 2: ending.Format.SectionBreakKind = 1; break;
      case 3: ending.Format.SectionBreakKind = 2; break;
      case 4: ending.Format.SectionBreakKind = 3; break;
      default: break;
    }
  }
  TSection& added = FDoc.InsertSection(FDoc.SectionCount());
  added.SetDefaults();
  added.Footnotes = FDoc.Section(0).Footnotes;
  added.Endnotes = FDoc.Section(0).Endnotes;
  NewParagraph(false);
}

// --- pieces ---

std::pair<int32_t, int32_t> TWordReader::StoryRange(int32_t story) const {
  static constexpr int32_t word97[7] = {0x4C, 0x50, 0x54, 0x5C, 0x60, 0x64, 0x68};
  static constexpr int32_t word6[7] = {0x34, 0x38, 0x3C, 0x44, 0x48, 0x4C, 0x50};
  int64_t start = 0;
  for (int32_t s = 0; s < story; ++s) start += FibDWord(word97[s], word6[s]);
  const int64_t length = FibDWord(word97[story], word6[story]);
  const int64_t limit = int64_t(INT32_MAX) / 2;
  return {int32_t(std::min(start, limit)), int32_t(std::min(start + length, limit))};
}

void TWordReader::ReadPieces(int32_t story, int32_t from, int32_t to) {
  auto [storyStart, storyEnd] = StoryRange(story);
  FStoryBase = storyStart;
  if (FFieldStory != story) {
    // Word 6 files keep no field table for endnotes.
    static constexpr int32_t word97[7] = {0x11A, 0x12A, 0x122, 0x132, 0x21A, 0x262, 0x272};
    static constexpr int32_t word6[7] = {0xD8, 0xE8, 0xE0, 0xF0, -1, -1, -1};
    FFieldStory = story;
    FFieldTypes.clear();
    FFieldMarks.clear();
    const std::string_view table = TableBlock(word97[story], word6[story]);
    if (table.size() >= 10) {
      const auto* d = reinterpret_cast<const uint8_t*>(table.data());
      const size_t n = (table.size() - 4) / 6;
      for (size_t k = 0; k < n; ++k) {
        FFieldMarks.push_back(int32_t(CfbDWord(d + 4 * k)));
        if ((d[4 * (n + 1) + 2 * k] & 0x1F) == FieldBegin)
          FFieldTypes.emplace_back(int32_t(CfbDWord(d + 4 * k)), d[4 * (n + 1) + 2 * k + 1]);
      }
      std::sort(FFieldTypes.begin(), FFieldTypes.end());
      std::sort(FFieldMarks.begin(), FFieldMarks.end());
    }
  }
  if (to < storyEnd - storyStart) storyEnd = storyStart + std::max(to, 0);
  storyStart += std::clamp(from, 0, storyEnd - storyStart);
  if (storyEnd <= storyStart) return;
  // Every note, header and text box reads a stretch of the text: the piece table is read
  // once, and each stretch visits only the pieces it overlaps.
  const std::vector<TDocPiece>& pieces = Pieces();
  const int32_t first = storyStart;
  auto at = std::partition_point(pieces.begin(), pieces.end(), [first](const TDocPiece& p) { return p.EndCp <= first; });
  for (; at != pieces.end() && at->FirstCp < storyEnd; ++at) ReadPiece(*at, storyStart, storyEnd);
  FPiece = nullptr;
}

const std::vector<TDocPiece>& TWordReader::Pieces() {
  if (FPiecesRead) return FPieces;
  FPiecesRead = true;
  std::vector<TDocPiece>& pieces = FPieces;
  if (FWord97 || FComplex) {
    const std::string_view clx = TableBlock(0x1A2, 0x160);
    const auto* d = reinterpret_cast<const uint8_t*>(clx.data());
    size_t at = 0;
    FClxLists.clear();
    while (at < clx.size()) {
      if (d[at] == 1) {
        if (at + 3 > clx.size()) break;
        const size_t length = CfbWord(d + at + 1);
        if (at + 3 + length > clx.size()) break;
        FClxLists.emplace_back(clx.substr(at + 3, length));
        at += 3 + length;
        continue;
      }
      if (d[at] != 2 || at + 5 > clx.size()) break;
      const size_t lcb = CfbDWord(d + at + 1);
      const size_t base = at + 5;
      if (lcb < 4) break;
      const size_t n = (lcb - 4) / 12;
      int32_t lastEnd = 0;
      for (size_t i = 0; i < n; ++i) {
        const size_t cpAt = base + 4 * i;
        const size_t pcd = base + 4 * (n + 1) + 8 * i;
        // A descriptor beyond the CLX ends the walk.
        if (pcd + 8 > clx.size() || cpAt + 8 > clx.size()) break;
        TDocPiece piece;
        piece.FirstCp = int32_t(CfbDWord(d + cpAt));
        piece.EndCp = int32_t(CfbDWord(d + cpAt + 4));
        uint32_t fc = CfbDWord(d + pcd + 2);
        piece.Compressed = !FWord97 || (fc & 0x40000000u) != 0;
        if (FWord97 && (fc & 0x40000000u)) fc = (fc & 0x3FFFFFFFu) / 2;
        piece.Fc = fc;
        piece.Prm = CfbWord(d + pcd + 6);
        // Pieces follow one another; one that starts before the last ended gives its overlap up,
        // so that no character is read twice.
        piece.FirstCp = std::max(piece.FirstCp, lastEnd);
        if (piece.FirstCp < 0 || piece.EndCp <= piece.FirstCp) continue;
        piece.Fc += int64_t(piece.FirstCp - int32_t(CfbDWord(d + cpAt))) * (piece.Compressed ? 1 : 2);
        lastEnd = piece.EndCp;
        pieces.push_back(piece);
      }
      break;
    }
  } else {
    TDocPiece piece;
    piece.FirstCp = 0;
    int64_t total = 0;
    for (int32_t s : {0, 1, 2, 4}) total += StoryRange(s).second - StoryRange(s).first;
    piece.EndCp = int32_t(std::min<int64_t>(total, INT32_MAX / 2));
    piece.Fc = FibDWord(0x18, 0x18);
    piece.Compressed = true;
    pieces.push_back(piece);
  }
  return FPieces;
}

void TWordReader::ReadPiece(const TDocPiece& piece, int32_t storyStart, int32_t storyEnd) {
  const int32_t first = std::max(piece.FirstCp, storyStart);
  const int32_t end = std::min(piece.EndCp, storyEnd);
  if (first >= end) return;
  const int32_t width = piece.Compressed ? 1 : 2;
  const int64_t fc = piece.Fc + int64_t(first - piece.FirstCp) * width;
  const int32_t count = end - first;
  // Every character has its own bytes in the stream; a table naming more text is damaged.
  FCharsRead += count;
  if (FCharsRead > FWord.Size()) throw TReaderError("the piece table names more text than the WordDocument stream holds", fc);
  const std::string_view raw = FWord.Bytes(fc, int64_t(count) * width);

  // One byte per character, with the runs of code pages the characters need.
  std::string text;
  std::vector<int32_t> pages;
  std::vector<int32_t> ends;
  std::u16string wide;
  if (piece.Compressed) {
    text.assign(raw);
    pages.push_back(1252);
    ends.push_back(count);
  } else {
    wide.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) wide[size_t(i)] = char16_t(CfbWord(reinterpret_cast<const uint8_t*>(raw.data()) + 2 * i));
    TCodePageRuns runs = SplitByCodePage(wide);
    text = std::move(runs.Text);
    pages = std::move(runs.CodePages);
    ends = std::move(runs.Ends);
    if (text.size() != size_t(count)) text.resize(size_t(count), '?');
  }

  FPiece = &piece;
  FCodePage = pages.empty() || pages[0] == CodePageDefault ? 0 : pages[0];
  size_t pageRun = 0;
  // The piece's own properties apply from its first character on.
  FParBins.RunStart = FParBins.RunEnd = -1;
  FRunBins.RunStart = FRunBins.RunEnd = -1;
  if (FNeedParagraphRefresh) {
    StartParagraphAt(fc);
  } else {
    RefreshParagraph(fc);
    RefreshRun(fc);
    FContext.CurrentPar->Format() = FParFormat;
    EmitChangedChars(false);
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (int32_t i = 0; i < count;) {
    const int32_t cp = first + i;
    const int64_t charFc = fc + int64_t(i) * width;
    FCurrentCp = cp;
    // A reference covers its one character; it closes before the next one's format.
    if (FOpenReference && cp > FOpenReferenceCp) {
      AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, FOpenReference->TagRef());
      FOpenReference = nullptr;
    }
    // Bookmarks of the main text and of the notes are read; those of headers and text boxes go.
    if (FStory == Story::Main ? FNextStart < FBookmarkStarts.size() || FNextStop < FBookmarkStops.size()
                              : (FStory == Story::Footnotes || FStory == Story::Endnotes) && !FBookmarkStarts.empty())
      BookmarkEvents(cp);
    if (FNeedParagraphRefresh) StartParagraphAt(charFc);
    bool emit = false;
    while (pageRun < ends.size() && i >= ends[pageRun]) {
      ++pageRun;
      const int32_t page = pageRun < pages.size() && pages[pageRun] != CodePageDefault ? pages[pageRun] : 0;
      if (page != FCodePage) {
        FCodePage = page;
        emit = true;
      }
    }
    if (!(charFc >= FRunBins.RunStart && charFc < FRunBins.RunEnd)) {
      RefreshRun(charFc);
      emit = true;
    }
    if (emit) EmitChangedChars(false);
    const uint8_t b = bytes[i];
    const bool deleted = FRun.Values[DocRun::Deleted] == 1;
    if (FStory == Story::Main && (!FFootnoteRefs.Cps.empty() || !FEndnoteRefs.Cps.empty()))
      NoteReferenceEvents(cp, deleted);
    if (deleted && !std::binary_search(FSectionCps.begin(), FSectionCps.end(), cp + 1)) {
      ++i;
      continue;
    }
    const bool special = FRun.Values[DocRun::Special] == 1;
    // The same codes in ordinary text are control characters, which show nothing.
    const bool fieldMark = (b == FieldBegin || b == FieldSeparator || b == FieldEnd) && IsFieldMark(cp, special);
    if (fieldMark && b == FieldBegin) {
      BeginField(cp);
      ++i;
      continue;
    }
    if (fieldMark && b == FieldSeparator) {
      SeparateField();
      ++i;
      continue;
    }
    if (fieldMark && b == FieldEnd) {
      EndField();
      ++i;
      continue;
    }
    // An instruction's characters are gathered for its field, not shown.
    if (!FFields.empty()) {
      auto level = std::find_if(FFields.rbegin(), FFields.rend(), [](const TDocFieldLevel& l) { return l.InInstruction; });
      if (level != FFields.rend()) {
        // An instruction has no use for the long texts a damaged file could put there.
        if (level->Instruction.size() < 4096) {
          if (piece.Compressed) level->Instruction += AnsiToWide(std::string_view(reinterpret_cast<const char*>(&b), 1), CodePageDefault);
          else level->Instruction += wide[size_t(i)];
        }
        ++i;
        continue;
      }
    }
    // Paragraph, cell and section marks keep their meaning in a run marked special, as some
    // writers give the mark after a field the field end's properties.
    const bool structural = b == 7 || b == 12 || b == 13 || b == 14;
    if (special && !structural) {
      // Pictures, note marks and drawn objects: the objects come with the pictures and notes
      // of the file; a symbol character is shown in its font.
      const int32_t symbol = FRun.Values[DocRun::Symbol];
      if (b == 1 && !IsTextSetValue(symbol)) {
        // An OLE object's picture character stands for the object, which is not read.
        if (FRun.Values[DocRun::Ole] != 1) InsertPicture(nullptr);
        ++i;
        continue;
      }
      if (b == 8 && !IsTextSetValue(symbol)) {
        DrawnObject(cp);
        ++i;
        continue;
      }
      if (b == 2 && !IsTextSetValue(symbol)) {
        AppendSpecial(PlainCode::NoteMark);
        ++i;
        continue;
      }
      if (IsTextSetValue(symbol)) {
        int32_t code = int32_t(uint32_t(symbol) >> 16);
        if (code == 0) code = piece.Compressed ? b : wide[size_t(i)];
        if (code >= 32) SymbolField(code, int32_t(uint32_t(symbol) & 0xFFFF));
      } else if (!piece.Compressed) {
        const uint8_t kind = SpecialCharKind(wide[size_t(i)]);
        if (kind != NoSpecialChar) AppendSpecial(kind);
      }
      ++i;
      continue;
    }
    if (!piece.Compressed && FCodePage == 0 && wide[size_t(i)] >= 32) {
      const char16_t ch = wide[size_t(i)];
      const uint8_t kind = SpecialCharKind(ch);
      if (kind != NoSpecialChar) {
        AppendSpecial(kind);
      } else {
        TPar& par = *FContext.CurrentPar;
        AppendTag(par.Content(), TagKinds::UnicodeChar, int32_t(ch));
        par.Plain().AppendByte(PlainCode::UnicodeChar);
      }
      ++i;
      continue;
    }
    switch (b) {
      case 7: HandleCellMark(); break;
      case 9: AppendSpecial(PlainCode::Tab); break;
      case 11: AppendSpecial(PlainCode::LineBreak); break;
      case 12: HandleSectionBreak(cp); break;
      case 13: NewParagraph(true); break;
      case 14:
        AppendSpecial(FPar.Values[ParValue::Table] == 1 || SubStoryContent() ? PlainCode::LineBreak : PlainCode::ColumnBreak);
        break;
      case 30: AppendSpecial(PlainCode::NonBreakingHyphen); break;
      case 31: AppendSpecial(PlainCode::OptionalHyphen); break;
      case 150: AppendSpecial(PlainCode::EnDash); break;
      case 151: AppendSpecial(PlainCode::EmDash); break;
      case 160: AppendSpecial(PlainCode::NoBreakSpace); break;
      default: {
        if (b < 32) break;
        // A run of ordinary characters up to the end of the code-page run and the property run.
        int32_t limit = count;
        if (pageRun < ends.size()) limit = std::min(limit, ends[pageRun]);
        if (FRunBins.RunEnd > charFc) limit = std::min<int64_t>(limit, i + (FRunBins.RunEnd - charFc + width - 1) / width);
        int32_t n = std::max(CountOrdinaryChars(bytes + i, limit - i), 1);
        if (!piece.Compressed)
          for (int32_t k = 1; k < n; ++k)
            if (wide[size_t(i + k)] < 32) {
              n = k;
              break;
            }
        AppendText(reinterpret_cast<const char*>(bytes + i), n);
        i += n;
        continue;
      }
    }
    ++i;
  }
}

void TWordReader::ReadText() {
  FPlcfSed = std::string(TableBlock(0xCA, 0x88));
  FSectionCps.clear();
  if (FPlcfSed.size() >= 20) {
    const size_t n = (FPlcfSed.size() - 4) / 16;
    for (size_t i = 0; i <= n; ++i)
      FSectionCps.push_back(int32_t(CfbDWord(reinterpret_cast<const uint8_t*>(FPlcfSed.data()) + 4 * i)));
    if (!std::is_sorted(FSectionCps.begin(), FSectionCps.end()))
      throw TReaderError("the section table is not in order", 0);
  }
  FDoc.Section(0).SetDefaults();
  ApplyDop(FDoc.Section(0));
  FPar.Reset();
  FRun.Reset();
  // Text boxes are read first: their anchors in the main text take their paragraphs.
  ReadTextBoxes(5);
  FEmitted = DefCharFormat();
  FNeedParagraphRefresh = true;
  FPar.Reset();
  FRun.Reset();
  // Content for a header or footer has nowhere to put notes, headers or footers of its own.
  const bool subStory = SubStoryContent();
  if (!subStory) LoadNoteReferences();
  ReadBookmarks();
  ReadPieces(0);
  // Bookmarks that end with the text; what starts there starts the next story.
  BookmarkEvents(StoryRange(0).second, false);
  if (FOpenReference) {
    AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, FOpenReference->TagRef());
    FOpenReference = nullptr;
  }
  // Stories 1 to 6 (notes, headers and footers, text boxes) are placed by their own readers.
  TDocSectionRecord last;
  if (SectionRecordAt(-1, last)) CopySectionRecord(last, FDoc.Section(FDoc.SectionCount() - 1));

  // A text that ends with a section break does not end with an empty section.
  TPar* current = FContext.CurrentPar;
  const int32_t lastIndex = FDoc.StoryLastPar(Story::Main);
  if (current && current->Length() == 0 && FDoc.StoryCount(Story::Main) >= 2 && FDoc.SectionCount() >= 2) {
    TPar& previous = FDoc.Par(lastIndex - 1);
    const int32_t breakTag = EndingSectionBreakTag(previous);
    if (LastPlainCode(previous) == PlainCode::SectionBreak && breakTag >= 0) {
      // Only the break's own tag becomes the paragraph mark: a bookmark ending behind it stays,
      // and no tag is left naming the section that goes.
      WriteTag(previous.Content().Data() + breakTag, TagKinds::SpecialChar, PlainCode::ParEnd);
      previous.Plain().Data()[previous.Length() - 1] = PlainCode::ParEnd;
      FDoc.RemovePars(lastIndex, 1);
      FContext.CurrentPar = &FDoc.Par(lastIndex - 1);
      // The model keeps its last section; it takes the format of the one the break ended.
      TSection& ended = FDoc.Section(FDoc.SectionCount() - 2);
      FDoc.Section(FDoc.SectionCount() - 1).Assign(ended);
      // Where a change of the page-number format stood moves with it.
      FDoc.Section(FDoc.SectionCount() - 1).PageNumberFormatChanges = ended.PageNumberFormatChanges;
      FDoc.TakeSection(ended);
    }
  }
  TPar* mainLast = FContext.CurrentPar;
  if (!subStory) {
    ReadNoteTexts(false);
    ReadNoteTexts(true);
    ReadHeadersFooters();
  }
  FContext.CurrentPar = mainLast;
}

TPar& TWordReader::ReadEnclosed(int32_t fileStory, int32_t from, int32_t to, TField& field) {
  std::vector<TParPtr>& pars = FContext.StoryPars[size_t(FStory - 1)];
  const size_t first = pars.size();
  NewParagraph(false);
  AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldStart, field.TagRef());
  FFields.clear();
  const size_t openBefore = FContext.OpenFields.size();
  ReadPieces(fileStory, from, to);
  FFields.clear();
  // Word ends every header and note with a paragraph mark; the paragraph it began stays
  // empty. Headers carry one more mark, whose paragraph holds nothing else.
  if (pars.size() - first >= 2 && pars.back()->Length() == 0) {
    pars.pop_back();
    if (FStory == Story::HeadersFooters && pars.size() - first >= 2 && pars.back()->Length() == 1) pars.pop_back();
  }
  TPar& last = *pars.back();
  if (last.Length() == 0 || last.Plain().Data()[last.Length() - 1] != PlainCode::ParEnd) {
    AppendTag(last.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
    last.Plain().AppendByte(PlainCode::ParEnd);
  }
  // Fields the story left open end with it, inside its enclosing field.
  while (FContext.OpenFields.size() > openBefore) {
    AppendTag(last.Content(), TagKinds::FieldEnd, FContext.OpenFields.back()->TagRef());
    FContext.OpenFields.pop_back();
  }
  AppendTag(last.Content(), TagKinds::FieldEnd, field.TagRef());
  FContext.CurrentPar = &last;
  return last;
}

int32_t TWordReader::FieldTypeAt(int32_t cp) {
  const auto at = std::lower_bound(FFieldTypes.begin(), FFieldTypes.end(), std::pair<int32_t, int32_t>(cp - FStoryBase, -1));
  return at != FFieldTypes.end() && at->first == cp - FStoryBase ? at->second : 255;
}

bool TWordReader::IsFieldMark(int32_t cp, bool special) const {
  return special || std::binary_search(FFieldMarks.begin(), FFieldMarks.end(), cp - FStoryBase);
}

static_assert(DocTextBoxStory == Story::Count);

bool TWordReader::InHeaderStory() const {
  return FStory == Story::HeadersFooters || (FStory == DocTextBoxStory && FTextBoxInHeader);
}

TPar* TWordReader::PreviousParagraph() {
  if (FStory == Story::Main) {
    const int32_t last = FDoc.StoryLastPar(Story::Main);
    return last > FDoc.StoryFirstPar(Story::Main) ? &FDoc.Par(last - 1) : nullptr;
  }
  std::vector<TParPtr>& pars = FStory == DocTextBoxStory ? FTextBoxPars : FContext.StoryPars[size_t(FStory - 1)];
  return pars.size() >= 2 ? pars[pars.size() - 2].get() : nullptr;
}

void TWordReader::BeginField(int32_t cp) {
  // Nesting beyond any real document's is damage; its marks are dropped.
  if (FFields.size() >= 64) return;
  TDocFieldLevel level;
  level.Type = FieldTypeAt(cp);
  FFields.push_back(std::move(level));
}

void TWordReader::SeparateField() {
  if (FFields.empty()) throw TReaderError("a field separator has no field begin", 0);
  TDocFieldLevel& level = FFields.back();
  if (!level.InInstruction) return;
  level.InInstruction = false;
  for (size_t k = 0; k + 1 < FFields.size(); ++k)
    if (FFields[k].InInstruction) return;
  level.Field = AddFieldFromInstruction(FContext, level.Instruction, level.Type, InHeaderStory());
  level.StartPar = FContext.CurrentPar;
  level.StartContent = FContext.CurrentPar->Content().Count();
  level.StartFormat = FEmitted;
}

void TWordReader::AppendSymbolCharacter(int32_t code) {
  TPar& par = *FContext.CurrentPar;
  if (code > 255) {
    AppendTag(par.Content(), TagKinds::UnicodeChar, code & 0xFFFF);
    par.Plain().AppendByte(PlainCode::UnicodeChar);
  } else {
    const char byte = char(code);
    AppendText(&byte, 1);
  }
}

void TWordReader::SymbolField(int32_t code, int32_t fileFont) {
  const int32_t font = fileFont >= 0 && size_t(fileFont) < FFontMap.size() ? FFontMap[size_t(fileFont)]
                                                                          : FCharFormat[CharValue::Font];
  std::string name;
  if (FontManagerExists() && font >= 0 && font < FontManager().FontCount()) name = FontManager().Font(font).Name;
  auto symbol = std::make_unique<TField>();
  symbol->Class = FieldClass::Field;
  symbol->Type = FieldType::Symbol;
  symbol->Instruction = BuildSymbolInstruction(code, name);
  TField& added = FDoc.AddField(std::move(symbol));
  AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldStart, added.TagRef());
  AppendSymbolCharacter(code);
  AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, added.TagRef());
}

void TWordReader::EndField() {
  if (FFields.empty()) return;
  const bool hadResult = FFields.back().Field != nullptr;
  const TCharFormat atStart = FFields.back().StartFormat;
  const bool endsHere = CloseField();
  // Updating a field replaces its result, format tags and all: the text after the field takes
  // its format from tags behind the end, never from those inside the result.
  if (FPiece) {
    const int32_t next = FCurrentCp + 1;
    if (next >= FPiece->FirstCp && next < FPiece->EndCp) {
      const int64_t fc = FPiece->Fc + int64_t(next - FPiece->FirstCp) * (FPiece->Compressed ? 1 : 2);
      RefreshParagraph(fc);
      RefreshRun(fc);
    }
  }
  FContext.CurrentPar->Format() = FParFormat;
  // Without the result the tags stand as they did at the field's start: what differs from that,
  // as well as from the tags in the result, is set again behind the end.
  EmitChangedChars(false, endsHere && hadResult ? &atStart : nullptr);
  // A reference whose position is the field's end covers the character after it.
  if (FOpenReference) ++FOpenReferenceCp;
}

bool TWordReader::CloseField() {
  // A SYMBOL field saved without result shows its character in its font.
  if (FFields.size() == 1 && FFields.back().InInstruction && FFields.back().Type == FieldType::Symbol) {
    TDocFieldLevel& level = FFields.back();
    level.Field = AddFieldFromInstruction(FContext, level.Instruction, FieldType::Symbol, InHeaderStory());
    if (level.Field) {
      level.StartPar = FContext.CurrentPar;
      level.StartContent = FContext.CurrentPar->Content().Count();
      level.InInstruction = false;
      const TSymbolInstruction symbol = ParseSymbolInstruction(level.Field->Instruction);
      const bool switchFont = !symbol.Font.empty() && FontManagerExists();
      TPar& par = *FContext.CurrentPar;
      if (switchFont)
        AppendTag(par.Content(), CharValue::Font, FontManager().GetFontIndex(symbol.Font, CharsetDefault, false));
      AppendSymbolCharacter(std::clamp(symbol.Code, 32, 0xFFFF));
      if (switchFont) AppendTag(par.Content(), CharValue::Font, FEmitted[CharValue::Font]);
    }
  }
  TDocFieldLevel level = std::move(FFields.back());
  FFields.pop_back();
  for (const TDocFieldLevel& outer : FFields)
    if (outer.InInstruction) return false;
  if (level.InInstruction && !level.Field) {
    // A field without result: it is made now and shows one space.
    level.Field = AddFieldFromInstruction(FContext, level.Instruction, 255, InHeaderStory());
    level.StartPar = FContext.CurrentPar;
    level.StartContent = FContext.CurrentPar->Content().Count();
  }
  if (!level.Field) return false;
  TPar& par = *FContext.CurrentPar;
  const bool indexEntry = level.Field->Type == 4;
  if (!indexEntry && level.StartPar == &par && par.Content().Count() == level.StartContent) AppendText(" ", 1);
  // An end right after a paragraph mark closes the field in the paragraph that mark ended,
  // unless the field began in this paragraph: its end never goes before its start.
  TPar* previous = PreviousParagraph();
  TPar& target = par.Length() > 0 || !previous || indexEntry || level.StartPar == &par ? par : *previous;
  AppendTag(target.Content(), TagKinds::FieldEnd, level.Field->TagRef());
  auto& open = FContext.OpenFields;
  const auto at = std::find(open.rbegin(), open.rend(), level.Field);
  if (at != open.rend()) open.erase(std::next(at).base());
  return &target == &par;
}

void TWordReader::ReadBookmarks() {
  FBookmarks.clear();
  FBookmarkEnds.clear();
  FBookmarkStarts.clear();
  FStartEnds.clear();
  FBookmarkStops.clear();
  FNextStart = FNextStop = 0;
  const std::string_view ends = TableBlock(0x152, 0x110);
  if (ends.size() < 8) return;
  const size_t n = ends.size() / 4 - 1;
  // The names: UTF-16 in Word 97 files when marked so, else 8-bit with a one-byte length.
  std::vector<std::u16string> names;
  const std::string_view sttb = TableBlock(0x142, 0x100);
  const auto* d = reinterpret_cast<const uint8_t*>(sttb.data());
  const size_t size = sttb.size();
  size_t at = 0;
  if (FWord97 && size >= 6) {
    const bool wide = CfbWord(d) == 0xFFFF;
    if (wide) at = 2;
    const size_t count = CfbWord(d + at);
    const size_t extra = CfbWord(d + at + 2);
    at += 4;
    for (size_t k = 0; k < count && k < n; ++k) {
      std::u16string name;
      if (wide) {
        if (at + 2 > size) break;
        const size_t length = CfbWord(d + at);
        at += 2;
        if (at + 2 * length > size) break;
        for (size_t c = 0; c < length; ++c) name += char16_t(CfbWord(d + at + 2 * c));
        at += 2 * length;
      } else {
        if (at + 1 > size) break;
        const size_t length = d[at++];
        if (at + length > size) break;
        name = AnsiToWide(std::string_view(reinterpret_cast<const char*>(d + at), length), CodePageDefault);
        at += length;
      }
      at += extra;
      names.push_back(std::move(name));
    }
  } else if (!FWord97 && size >= 2) {
    at = 2;
    while (at < size && names.size() < n) {
      const size_t length = d[at++];
      if (at + length > size) break;
      names.push_back(AnsiToWide(std::string_view(reinterpret_cast<const char*>(d + at), length), CodePageDefault));
      at += length;
    }
  }
  for (size_t k = 0; k < n; ++k) {
    auto bookmark = std::make_unique<TField>();
    bookmark->Class = FieldClass::Bookmark;
    if (k < names.size()) bookmark->Instruction = names[k];
    FBookmarks.push_back(&FDoc.AddField(std::move(bookmark)));
    FBookmarkEnds.push_back(-1);
  }
  const std::string_view starts = TableBlock(0x14A, 0x108);
  const auto* sd = reinterpret_cast<const uint8_t*>(starts.data());
  const size_t startCount = starts.size() >= 4 ? (starts.size() - 4) / 8 : 0;
  for (size_t k = 0; k < n && k < startCount; ++k) {
    FBookmarkStarts.emplace_back(int32_t(CfbDWord(sd + 4 * k)), int32_t(k));
    FStartEnds.push_back(int16_t(CfbWord(sd + 4 * (startCount + 1) + 4 * k)));
  }
  const auto* ed = reinterpret_cast<const uint8_t*>(ends.data());
  for (size_t k = 0; k < n; ++k) FBookmarkStops.emplace_back(int32_t(CfbDWord(ed + 4 * k)), int32_t(k));
  std::stable_sort(FBookmarkStarts.begin(), FBookmarkStarts.end());
  std::stable_sort(FBookmarkStops.begin(), FBookmarkStops.end());
}

void TWordReader::BookmarkEvents(int32_t cp, bool starts) {
  TPar& par = *FContext.CurrentPar;
  const auto start = [&](int32_t k) {
    if (FBookmarkEnds[size_t(k)] != -1) return;
    AppendTag(par.Content(), TagKinds::FieldStart, FBookmarks[size_t(k)]->TagRef());
    FBookmarkEnds[size_t(k)] = FStartEnds[size_t(k)];
  };
  const auto stop = [&](int32_t j) {
    size_t k = FBookmarks.size();
    while (k > 0 && FBookmarkEnds[k - 1] != j) --k;
    if (k == 0) return;
    TField& bookmark = *FBookmarks[k - 1];
    FBookmarkEnds[k - 1] = -2;  // ended
    // A bookmark that ends at a paragraph's start ends with the previous paragraph.
    TPar* previous = PreviousParagraph();
    TPar& target = par.Length() > 0 || LeadingTagsHaveFieldStart(par, bookmark) || !previous ? par : *previous;
    AppendTag(target.Content(), TagKinds::FieldEnd, bookmark.TagRef());
  };
  if (FStory != Story::Main) {
    // The notes are not read in the order of their positions: each position looks its events up.
    const auto byPosition = [](const std::pair<int32_t, int32_t>& e, int32_t at) { return e.first < at; };
    if (starts)
      for (auto it = std::lower_bound(FBookmarkStarts.begin(), FBookmarkStarts.end(), cp, byPosition);
           it != FBookmarkStarts.end() && it->first == cp; ++it)
        start(it->second);
    for (auto it = std::lower_bound(FBookmarkStops.begin(), FBookmarkStops.end(), cp, byPosition);
         it != FBookmarkStops.end() && it->first == cp; ++it)
      stop(it->second);
    return;
  }
  // Positions the text has passed without meeting them (inside skipped text) are given up.
  while (starts && FNextStart < FBookmarkStarts.size() && FBookmarkStarts[FNextStart].first <= cp) {
    const auto [at, k] = FBookmarkStarts[FNextStart++];
    if (at == cp) start(k);
  }
  while (FNextStop < FBookmarkStops.size() && FBookmarkStops[FNextStop].first <= cp) {
    const auto [at, j] = FBookmarkStops[FNextStop++];
    if (at == cp) stop(j);
  }
}

void TWordReader::LoadNoteReferences() {
  const auto load = [&](int32_t word97, int32_t word6, TDocNoteReferences& refs) {
    refs = TDocNoteReferences();
    const std::string_view table = TableBlock(word97, word6);
    if (table.size() < 10) return;
    const auto* d = reinterpret_cast<const uint8_t*>(table.data());
    const size_t n = (table.size() - 4) / 6;
    for (size_t k = 0; k < n; ++k) {
      refs.Cps.push_back(int32_t(CfbDWord(d + 4 * k)));
      refs.Automatic.push_back(CfbWord(d + 4 * (n + 1) + 2 * k) != 0);
    }
    // References out of order cannot be matched with their texts.
    if (!std::is_sorted(refs.Cps.begin(), refs.Cps.end())) throw TReaderError("the note reference table is not in order", 0);
    refs.Fields.assign(n, nullptr);
  };
  load(0xAA, 0x68, FFootnoteRefs);
  // Only the Word 97 file information block places the endnote tables.
  load(0x20A, -1, FEndnoteRefs);
  FOpenReference = nullptr;
  FOpenReferenceCp = -1;
}

void TWordReader::NoteReferenceEvents(int32_t cp, bool deleted) {
  TPar& par = *FContext.CurrentPar;
  for (TDocNoteReferences* refs : {&FFootnoteRefs, &FEndnoteRefs}) {
    const auto at = std::lower_bound(refs->Cps.begin(), refs->Cps.end(), cp);
    if (at == refs->Cps.end() || *at != cp) continue;
    const size_t k = size_t(at - refs->Cps.begin());
    // A deleted reference keeps its place, so the later texts still find theirs.
    if (deleted || refs->Fields[k]) return;
    auto reference = std::make_unique<TField>();
    reference->Class = FieldClass::NoteReference;
    if (refs->Automatic[k]) reference->Flags |= FieldFlags::AutoNumbered;
    TField& added = FDoc.AddField(std::move(reference));
    refs->Fields[k] = &added;
    AppendTag(par.Content(), TagKinds::FieldStart, added.TagRef());
    FOpenReference = &added;
    FOpenReferenceCp = cp;
    return;
  }
}

void TWordReader::ReadNoteTexts(bool endnotes) {
  TDocNoteReferences& refs = endnotes ? FEndnoteRefs : FFootnoteRefs;
  const std::string_view table = endnotes ? TableBlock(0x212, -1) : TableBlock(0xB2, 0x70);
  const int32_t fileStory = endnotes ? 4 : 1;
  const auto [storyStart, storyEnd] = StoryRange(fileStory);
  const int32_t storyLength = storyEnd - storyStart;
  if (table.size() < 8 || storyLength <= 0) return;
  std::vector<int32_t> cps;
  for (size_t at = 0; at + 4 <= table.size(); at += 4)
    cps.push_back(int32_t(CfbDWord(reinterpret_cast<const uint8_t*>(table.data()) + at)));
  FStory = endnotes ? Story::Endnotes : Story::Footnotes;
  std::vector<TParPtr>& pars = FContext.StoryPars[size_t(FStory - 1)];
  pars.clear();
  // The table ends with the end of the story and one more position after the last note.
  for (size_t j = 0; j + 2 < cps.size(); ++j) {
    if (j >= refs.Cps.size())
      throw TReaderError(std::string(endnotes ? "an endnote" : "a footnote") + " has no reference in the text", 0);
    const int32_t from = cps[j];
    const int32_t to = cps[j + 1];
    TField* reference = refs.Fields[j];
    // The text of a deleted reference goes with it.
    if (!reference || from < 0 || to <= from || to > storyLength) continue;
    auto text = std::make_unique<TField>();
    text->Class = FieldClass::NoteText;
    text->NoteType = endnotes ? 1 : 0;
    text->NoteRef = reference;
    TField& added = FDoc.AddField(std::move(text));
    reference->NoteText = &added;
    ReadEnclosed(fileStory, from, to, added);
  }
  const int32_t story = FStory;
  FStory = Story::Main;
  for (TParPtr& par : pars) FDoc.AppendPar(story, std::move(par));
  pars.clear();
}

std::vector<std::pair<int32_t, int32_t>> TWordReader::HeaderEntries(const std::vector<int32_t>& cps) {
  std::vector<std::pair<int32_t, int32_t>> entries;
  if (FWord97) {
    for (size_t j = 0; j + 1 < cps.size(); ++j) entries.emplace_back(cps[j], cps[j + 1]);
    return entries;
  }
  // Word 6 files list only the stories that exist: the flags of the document (note separators)
  // and of each section say which, and an absent story is an empty entry at its place.
  size_t k = 0;
  const auto complete = [&](uint32_t flags) {
    for (int32_t slot = 0; slot < 6; ++slot) {
      const int32_t at = k < cps.size() ? cps[k] : (cps.empty() ? 0 : cps.back());
      if ((flags >> slot & 1) && k + 1 < cps.size()) {
        entries.emplace_back(cps[k], cps[k + 1]);
        ++k;
      } else {
        entries.emplace_back(at, at);
      }
    }
  };
  complete(FDop.SeparatorFlags);
  for (int32_t section = 0; section < FDoc.SectionCount(); ++section) {
    TDocSectionRecord record;
    const int32_t cp = size_t(section) < FSectionCps.size() ? FSectionCps[size_t(section)] : -1;
    uint32_t flags = 0;
    if (cp >= 0 && SectionRecordAt(cp, record) && IsTextSetValue(record.Values[DocSep::HeaderFooterFlags]))
      flags = uint32_t(record.Values[DocSep::HeaderFooterFlags]);
    complete(flags);
  }
  return entries;
}

void TWordReader::ReadHeadersFooters() {
  // The file counts its stories main text, footnotes, headers, ...
  constexpr int32_t HeaderFileStory = 2;
  const std::string_view table = TableBlock(0xF2, 0xB0);
  const auto [storyStart, storyEnd] = StoryRange(HeaderFileStory);
  const int32_t storyLength = storyEnd - storyStart;
  if (table.size() < 4 || storyLength <= 0) return;
  std::vector<int32_t> cps;
  for (size_t at = 0; at + 4 <= table.size(); at += 4)
    cps.push_back(int32_t(CfbDWord(reinterpret_cast<const uint8_t*>(table.data()) + at)));
  const std::vector<std::pair<int32_t, int32_t>> entries = HeaderEntries(cps);
  // The first six entries are the note separators, not headers of a section.
  constexpr size_t Separators = 6;
  // Word's order of the six stories of a section.
  static constexpr int32_t slots[6] = {HeaderFooterSlot::EvenHeader, HeaderFooterSlot::OddHeader,
                                       HeaderFooterSlot::EvenFooter, HeaderFooterSlot::OddFooter,
                                       HeaderFooterSlot::FirstHeader, HeaderFooterSlot::FirstFooter};
  // An empty separator story holds only its two paragraph marks: the note kind shows no
  // separator line.
  // The positions come from the file as they stand: a damaged table may hold any value.
  const auto holdsTwoMarks = [](const std::pair<int32_t, int32_t>& entry) {
    return int64_t(entry.second) - entry.first == 2;
  };
  if (entries.size() >= Separators) {
    if (holdsTwoMarks(entries[0])) FDoc.SetNoteSeparators(uint8_t(FDoc.NoteSeparators() & ~1));
    if (holdsTwoMarks(entries[3])) FDoc.SetNoteSeparators(uint8_t(FDoc.NoteSeparators() & ~2));
  }
  ReadTextBoxes(6);
  FStory = Story::HeadersFooters;
  std::vector<TParPtr>& pars = FContext.StoryPars[size_t(Story::HeadersFooters - 1)];
  pars.clear();
  for (size_t j = Separators; j < entries.size(); ++j) {
    const size_t entry = j - Separators;
    const int32_t section = int32_t(entry / 6);
    if (section >= FDoc.SectionCount()) break;
    const auto [from, to] = entries[j];
    // An empty entry is a story the section does not have; one outside the story is damaged.
    if (from < 0 || to <= from || to > storyLength) continue;
    auto area = std::make_unique<TField>();
    area->Class = FieldClass::HeaderFooter;
    TField& field = FDoc.AddField(std::move(area));
    TPar& last = ReadEnclosed(HeaderFileStory, from, to, field);
    FDoc.Section(section).HeaderFooter[size_t(slots[entry % 6])] = &field;
    FContext.CurrentPar = &last;
  }
  FStory = Story::Main;
  // The loader leaves the stories of this format to the reader.
  for (TParPtr& par : pars) FDoc.AppendPar(Story::HeadersFooters, std::move(par));
  pars.clear();
}

}  // namespace tessarin
