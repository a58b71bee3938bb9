#include "document/io/text/PlainTextWriter.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "document/editing/TableQueries.h"
#include "document/io/TReadBuffer.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldResults.h"
#include "document/model/TDoc.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/FontFamilies.h"
#include "foundation/CodePages.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

// What a plain-stream code below 32 becomes in 8-bit text; outside single-line output the
// caller decides what a cell end becomes.
std::string_view EightBitOfCode(uint8_t code, bool singleLine) {
  switch (code) {
    case PlainCode::ParEnd:
    case PlainCode::SectionBreak:
    case PlainCode::ColumnBreak:
    case PlainCode::LineBreak: return singleLine ? " " : "\r\n";
    case PlainCode::CellEnd: return " ";
    case PlainCode::PageBreak: return singleLine ? " " : "\f";
    case PlainCode::Tab: return singleLine ? " " : "\t";
    case PlainCode::Picture:
    case PlainCode::Object:
    case PlainCode::NoBreakSpace:
    case PlainCode::EnSpace:
    case PlainCode::EmSpace:
    case PlainCode::QuarterEmSpace: return " ";
    case PlainCode::NonBreakingHyphen: return "-";
    case PlainCode::EmDash: return singleLine ? "-" : "\x97";
    case PlainCode::EnDash: return singleLine ? "-" : "\x96";
    case PlainCode::OptionalHyphen: return singleLine ? "-" : "";
    case PlainCode::UnicodeChar: return "?";
    default: return "";
  }
}

// The code page a font's bytes are converted from, or 0 when they are written as they stand:
// symbol fonts and the pages of more than one byte per character, which the text of ranges
// reads as 1252 too, keep their bytes.
int32_t ConvertedCodePage(int32_t font) {
  IFontFamilies& fonts = FontFamilies();
  if (fonts.IsSymbolFont(font)) return 0;
  const int32_t codePage = fonts.CodePage(font);
  return codePage < 1250 ? 0 : codePage;
}

// Walks the characters from to to of a paragraph: each text run with the code page of its font
// (ConvertedCodePage) to onText, each character tag as its plain code with its value to onCode.
template <class TextFn, class CodeFn>
void WalkPiece(const TPar& par, int32_t from, int32_t to, TextFn&& onText, CodeFn&& onCode) {
  if (from >= to) return;
  int32_t codePage = ConvertedCodePage(CharFormatAtOffset(par, from)[CharValue::Font]);
  const uint8_t* d = par.Content().Data();
  const int32_t n = par.Content().Count();
  int32_t i = par.StreamPos(from);
  int32_t count = from;
  while (i < n && count < to) {
    if (d[i] != 0) {
      const int32_t end = std::min(TextRunEnd(d, i, n), i + (to - count));
      onText(d + i, end - i, codePage);
      count += end - i;
      i = end;
      continue;
    }
    if (n - i < TagSize) break;
    const uint8_t kind = TagKind(d + i);
    const int32_t value = TagValue(d + i);
    if (kind == CharValue::Font) codePage = ConvertedCodePage(value);
    if (IsCharKind(kind)) {
      onCode(PlainCodeOfTag(kind, value), value);
      ++count;
    }
    i += TagSize;
  }
}

// The bytes of the text in the code page, when every character of it has one there.
bool ToCodePage(std::u16string_view text, int32_t codePage, std::string& bytes) {
  bytes = WideToAnsi(text, codePage);
  return AnsiToWide(bytes, codePage) == text;
}

bool IsEndingCode(uint8_t code) {
  return code == PlainCode::ParEnd || code == PlainCode::SectionBreak || code == PlainCode::CellEnd ||
         code == PlainCode::RowEnd;
}

}  // namespace

TPlainTextWriter::TPlainTextWriter(TDoc& doc, IDocWriteOutput& output, const TDocRange& range, uint8_t flags,
                                   bool toMemory)
    : FDoc(doc), FOutput(output), FRange(range), FFlags(flags), FToMemory(toMemory) {}

uint8_t TPlainTextWriter::WritePlainText(bool utf16) {
  FUtf16 = utf16;
  FEncoding = TTextEncoding::EightBit;
  if (!utf16 && !FToMemory && (FFlags & PlainTextFlag::SingleLine) == 0) FEncoding = FDoc.FileSettings().TextEncoding;
  FCodePage = SystemAnsiCodePage();
  try {
    if (FEncoding != TTextEncoding::EightBit && FDoc.FileSettings().TextByteOrderMark) {
      constexpr char16_t mark = 0xFEFF;
      WriteWide(&mark, 1);
    }
    TDocRange range = FRange;
    FShortened = false;
    const TPar& lastPar = FDoc.Par(range.Finish.Par);
    const int32_t lastLength = lastPar.Length();
    // Only an ending character is left out: a paragraph that lacks one keeps all its text.
    if (!FToMemory && lastLength > 0 && range.Finish.Offset >= lastLength &&
        IsEndingCode(lastPar.Plain().Data()[lastLength - 1]) && CompareDocPos(range.Start, range.Finish) < 0) {
      range.Finish.Offset = lastLength - 1;
      FShortened = true;
    }
    FEnd = range.Finish;
    // A file whose text the system's code page cannot hold is written as UTF-8, which keeps
    // every character; in 8-bit text it would come back as other letters or question marks.
    if (!FToMemory && FEncoding == TTextEncoding::EightBit && (FFlags & PlainTextFlag::SingleLine) == 0 &&
        !FitsCodePage(range))
      FEncoding = TTextEncoding::Utf8;
    FOutput.UpdateSaveProgress(0);
    const int32_t first = range.Start.Par;
    const int32_t last = range.Finish.Par;
    if (first == last) {
      WritePlainTextPiece(first, range.Start.Offset, range.Finish.Offset);
    } else if (first < last) {
      WritePlainTextPiece(first, range.Start.Offset, FDoc.Par(first).Length());
      for (int32_t par = first + 1; par < last; ++par) {
        FOutput.UpdateSaveProgress(par - first);
        WritePlainTextPiece(par, 0, FDoc.Par(par).Length());
      }
      FOutput.UpdateSaveProgress(last - first);
      WritePlainTextPiece(last, 0, range.Finish.Offset);
    }
    if (!FToMemory) FOutput.FlushWriteBuffer();
    return 0;
  } catch (...) {
    // The save routine reports a failed write by its code; a cancelled one as well.
    return 2;
  }
}

void TPlainTextWriter::WritePlainTextPiece(int32_t par, int32_t from, int32_t to) {
  const int32_t length = FDoc.Par(par).Length();
  from = std::clamp(from, 0, length);
  to = std::clamp(to, from, length);
  const bool shortenedLast = FShortened && par == FEnd.Par && to == FEnd.Offset;
  if (!FToMemory && from == 0 && (to == length || shortenedLast)) WriteListLabel(par);
  if (FUtf16 || FEncoding != TTextEncoding::EightBit) {
    TPushedState tabbed(FDoc.State(), TextState::TabbedTables);
    // A file gets back the no-break spaces it was read with.
    const uint32_t flags = FUtf16 ? 0u : uint32_t(TextFlags::NoBreakSpace);
    const std::u16string text = GetParTextW(FDoc, par, from, to - from, flags);
    WriteWide(text.data(), text.size());
  } else {
    WriteEightBit(par, from, to);
  }
}

std::u16string TPlainTextWriter::ListLabel(int32_t par) {
  const TPar& p = FDoc.Par(par);
  const TAutoList* list = FDoc.ListOfPar(p);
  if (!list || !p.Label()) return {};
  const int32_t level = std::clamp(p.Format()[ParValue::ListLevel], 0, ListLevelCount - 1);
  std::u16string label = IsBulletNumberKind(list->Level(level).NumberKind) ? u"*" : p.GetListLabelText();
  // The label text may already end with the space that stands for its tab.
  if (label.empty() || label.back() != u' ') label += u' ';
  return label;
}

bool TPlainTextWriter::FitsCodePage(const TDocRange& range) {
  std::string bytes;
  bool fits = true;
  const auto onText = [&](const uint8_t* text, int32_t count, int32_t codePage) {
    if (fits && codePage != 0 && codePage != FCodePage)
      fits = ToCodePage(AnsiToWide(std::string_view(reinterpret_cast<const char*>(text), size_t(count)), codePage),
                        FCodePage, bytes);
  };
  const auto onCode = [&](uint8_t code, int32_t value) {
    if (fits && code == PlainCode::UnicodeChar) fits = ToCodePage(std::u16string(1, char16_t(value)), FCodePage, bytes);
  };
  for (int32_t par = range.Start.Par; fits && par <= range.Finish.Par; ++par) {
    const int32_t length = FDoc.Par(par).Length();
    const int32_t from = par == range.Start.Par ? std::clamp(range.Start.Offset, 0, length) : 0;
    const int32_t to = par == range.Finish.Par ? std::clamp(range.Finish.Offset, from, length) : length;
    if (from == 0) fits = ToCodePage(ListLabel(par), FCodePage, bytes);
    WalkPiece(FDoc.Par(par), from, to, onText, onCode);
  }
  return fits;
}

void TPlainTextWriter::WriteListLabel(int32_t par) {
  const std::u16string label = ListLabel(par);
  if (label.empty()) return;
  if (FUtf16 || FEncoding != TTextEncoding::EightBit) {
    WriteWide(label.data(), label.size());
  } else {
    const std::string bytes = WideToAnsi(label, FCodePage);
    FOutput.WriteBytes(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
  }
}

void TPlainTextWriter::WriteWide(const char16_t* text, size_t count) {
  if (FEncoding == TTextEncoding::Utf8) {
    const std::string bytes = WideToUtf8(std::u16string_view(text, count));
    FOutput.WriteBytes(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
    return;
  }
  const bool bigEndian = FEncoding == TTextEncoding::Utf16BE;
  std::vector<uint8_t> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) {
    bytes[2 * i + (bigEndian ? 1 : 0)] = uint8_t(text[i]);
    bytes[2 * i + (bigEndian ? 0 : 1)] = uint8_t(text[i] >> 8);
  }
  FOutput.WriteBytes(bytes.data(), int32_t(bytes.size()));
}

void TPlainTextWriter::WriteEightBit(int32_t par, int32_t from, int32_t to) {
  const bool singleLine = (FFlags & PlainTextFlag::SingleLine) != 0;
  std::string bytes;
  const auto put = [this](std::string_view out) {
    if (!out.empty()) FOutput.WriteBytes(reinterpret_cast<const uint8_t*>(out.data()), int32_t(out.size()));
  };
  // Bytes of a font in another code page become the same characters in the system's page: as
  // they stand they would read back as other letters.
  const auto onText = [&](const uint8_t* text, int32_t count, int32_t codePage) {
    if (codePage == 0 || codePage == FCodePage) {
      FOutput.WriteBytes(text, count);
      return;
    }
    put(WideToAnsi(AnsiToWide(std::string_view(reinterpret_cast<const char*>(text), size_t(count)), codePage),
                   FCodePage));
  };
  const auto onCode = [&](uint8_t code, int32_t value) {
    if (code == PlainCode::CellEnd && !singleLine) {
      const bool rowFollows = par + 1 < FDoc.ParCount() && IsRowEndPar(FDoc, par + 1);
      put(rowFollows ? "\r\n" : "\t");
    } else if (code == PlainCode::NoBreakSpace && !singleLine && !FToMemory) {
      // The byte the reader took it from: a file opened and saved keeps its bytes, and the
      // byte 160 inside UTF-8 characters ("\xC3\xA0" for "a" with grave) is not broken.
      put("\xA0");
    } else if (code == PlainCode::UnicodeChar && ToCodePage(std::u16string(1, char16_t(value)), FCodePage, bytes)) {
      put(bytes);
    } else {
      put(EightBitOfCode(code, singleLine));
    }
  };
  WalkPiece(FDoc.Par(par), from, to, onText, onCode);
}

}  // namespace tessarin
