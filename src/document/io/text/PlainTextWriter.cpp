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

void TPlainTextWriter::WriteListLabel(int32_t par) {
  const TPar& p = FDoc.Par(par);
  const TAutoList* list = FDoc.ListOfPar(p);
  if (!list || !p.Label()) return;
  const int32_t level = std::clamp(p.Format()[ParValue::ListLevel], 0, ListLevelCount - 1);
  std::u16string label = IsBulletNumberKind(list->Level(level).NumberKind) ? u"*" : p.GetListLabelText();
  // The label text may already end with the space that stands for its tab.
  if (label.empty() || label.back() != u' ') label += u' ';
  if (FUtf16 || FEncoding != TTextEncoding::EightBit) {
    WriteWide(label.data(), label.size());
  } else {
    const std::string bytes = WideToAnsi(label, CodePageSystemAnsi);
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
  const uint8_t* plain = FDoc.Par(par).Plain().Data();
  const bool singleLine = (FFlags & PlainTextFlag::SingleLine) != 0;
  int32_t i = from;
  while (i < to) {
    const uint8_t code = plain[i];
    if (code >= 32) {
      const int32_t count = std::max(1, CountOrdinaryChars(plain + i, to - i));
      FOutput.WriteBytes(plain + i, count);
      i += count;
      continue;
    }
    std::string_view out;
    if (code == PlainCode::CellEnd && !singleLine) {
      const bool rowFollows = par + 1 < FDoc.ParCount() && IsRowEndPar(FDoc, par + 1);
      out = rowFollows ? "\r\n" : "\t";
    } else if (code == PlainCode::NoBreakSpace && !singleLine && !FToMemory) {
      // The byte the reader took it from: a file opened and saved keeps its bytes, and the
      // byte 160 inside UTF-8 characters ("\xC3\xA0" for "a" with grave) is not broken.
      out = "\xA0";
    } else {
      out = EightBitOfCode(code, singleLine);
    }
    if (!out.empty()) FOutput.WriteBytes(reinterpret_cast<const uint8_t*>(out.data()), int32_t(out.size()));
    ++i;
  }
}

}  // namespace tessarin
