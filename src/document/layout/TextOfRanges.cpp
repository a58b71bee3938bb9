/*
 * Builds 8-bit and UTF-16 text from paragraphs held in two parallel forms: plain bytes, one per
 * character, and a content stream that mixes text runs with tags. GetParText maps the plain bytes,
 * while the UTF-16 functions walk the stream and pass runs and tags to handlers that append to one
 * output string. The handlers also carry the current font or code page from tag to run, so it must
 * be right where the walk starts. Range functions turn their ends into offset and length calls on
 * single paragraphs.
 */
#include "document/layout/TextOfRanges.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "document/editing/TableQueries.h"
#include "document/layout/CharClasses.h"
#include "document/model/ContentTags.h"
#include "foundation/FormatRecords.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/CodePages.h"

namespace tessarin {

namespace {

constexpr std::u16string_view CrLf = u"\r\n";

// Walks the content stream from a stream position, where the character count stands at
// count, until the character count reaches `to`: text runs (cut at `to`) go to onText, every
// tag to onTag.
template <class TextFn, class TagFn>
void WalkContent(const TPar& par, int32_t streamPos, int32_t count, int32_t to, TextFn&& onText, TagFn&& onTag) {
  const uint8_t* d = par.Content().Data();
  const int32_t n = par.Content().Count();
  int32_t i = streamPos;
  // Stopping on the character count means tags behind the last wanted character are not reported.
  while (i < n && count < to) {
    if (d[i] != 0) {
      // Text holds one byte per character, so the characters still wanted also limit the bytes.
      // With count 5, to 8 and a ten-byte run at 20, end is min(30, 23) = 23 and three bytes go
      // out.
      const int32_t end = std::min(TextRunEnd(d, i, n), i + (to - count));
      onText(d + i, end - i);
      count += end - i;
      i = end;
      continue;
    }
    // A zero byte opens a tag of fixed size; a cut-off one at the end stops the walk before
    // anything is read past the stream.
    if (n - i < TagSize) break;
    const uint8_t kind = TagKind(d + i);
    onTag(kind, TagValue(d + i));
    // Only tags that stand for a character advance the count; format tags take up stream bytes but
    // no offset.
    if (IsCharKind(kind)) ++count;
    i += TagSize;
  }
}

// The pages below 1250 are the double-byte and other pages whose text cannot stand one byte
// per character; such text is read as 1252, as symbol fonts are.
int32_t TextCodePage(int32_t font) {
  IFontFamilies& fonts = FontFamilies();
  if (fonts.IsSymbolFont(font)) return 1252;
  const int32_t codePage = fonts.CodePage(font);
  // For example, 932 gives 1252, while 1251 stays as it is.
  return codePage < 1250 ? 1252 : codePage;
}

void AppendConverted(std::u16string& out, const uint8_t* text, int32_t count, int32_t codePage) {
  out += AnsiToWide(std::string_view(reinterpret_cast<const char*>(text), size_t(count)), codePage);
}

void AppendFindCode(std::u16string& out, char16_t letter) {
  out += u'^';
  out += letter;
}

// What a special character (a kind-23 tag) gives in the UTF-16 text of a piece.
void AppendSpecialChar(std::u16string& out, uint8_t code, uint32_t flags) {
  const bool plain = (flags & TextFlags::Plain) != 0;
  const bool findCodes = (flags & TextFlags::FindCodes) != 0;
  const bool names = (flags & TextFlags::MarkNames) != 0;
  switch (code) {
    case PlainCode::ParEnd:
      if (findCodes) {
        AppendFindCode(out, u'p');
      } else if (plain && names) {
        // With Plain and MarkNames together the mark is named only when nothing precedes it in the
        // piece; behind other text it adds nothing.
        if (out.empty()) out += u"<paragraph end mark>";
      } else {
        out += plain ? u" " : CrLf;
      }
      return;
    case PlainCode::ColumnBreak:
      if (findCodes) {
        AppendFindCode(out, u'n');
      } else {
        out += names ? u"<column break>" : plain ? u" " : CrLf;
      }
      return;
    case PlainCode::LineBreak:
      if (findCodes) {
        AppendFindCode(out, u'l');
      } else {
        out += names ? u"<line break>" : plain ? u" " : CrLf;
      }
      return;
    case PlainCode::PageBreak:
      if (names) {
        out += u"<page break>";
      } else if (findCodes) {
        AppendFindCode(out, u'm');
      } else {
        out += plain ? u' ' : u'\f';
      }
      return;
    case PlainCode::Tab:
      if (names) {
        out += u"<tab character>";
      } else if (findCodes) {
        AppendFindCode(out, u't');
      } else {
        out += plain ? u' ' : u'\t';
      }
      return;
    case PlainCode::NoBreakSpace: out += (flags & TextFlags::NoBreakSpace) ? u'\u00A0' : u' '; return;
    case PlainCode::NonBreakingHyphen: out += u'-'; return;
    case PlainCode::EmDash:
      if (findCodes) {
        AppendFindCode(out, u'+');
      } else {
        out += u'\u2014';
      }
      return;
    case PlainCode::EnDash:
      if (findCodes) {
        AppendFindCode(out, u'=');
      } else {
        out += u'\u2013';
      }
      return;
    case PlainCode::EnSpace: out += plain ? u' ' : u'\u2002'; return;
    case PlainCode::EmSpace: out += plain ? u' ' : u'\u2003'; return;
    case PlainCode::QuarterEmSpace: out += plain ? u' ' : u'\u2005'; return;
    default: return;  // optional hyphens, note marks and codes that stand for other tags
  }
}

// Small or all capitals set to 1 in the merged format of the whole paragraph: the value in
// front of the first character, unless a tag up to the last character sets another value.
// Row ends have the default format, as they do in the merged format of a selection.
bool WholeParInCaps(const TPar& par, int32_t value) {
  const int32_t length = par.Length();
  // The length test must come first, since an empty paragraph has no last byte to look at.
  if (length == 0 || par.Plain().Data()[length - 1] == PlainCode::RowEnd) return DefCharFormat()[value] == 1;
  const uint8_t* d = par.Content().Data();
  const int32_t first = par.StreamPos(0);
  const int32_t last = par.StreamPos(length - 1);
  int32_t merged = DefCharFormat()[value];
  // A tag in front of the last character needs TagSize bytes before last, so a shorter rest can be
  // dropped without missing one.
  for (int32_t i = 0; i + TagSize <= last;) {
    if (d[i] != 0) {
      i = TextRunEnd(d, i, last);
      continue;
    }
    if (TagKind(d + i) == value) {
      const int32_t tagValue = TagValue(d + i);
      // Tags ahead of the first character replace each other, and the last one counts. Later ones
      // can only confirm the value or make it undefined.
      if (i < first) {
        merged = tagValue;
      } else if (merged != UndefValue && tagValue != merged) {
        // This state is final: caps going 1, 0, 1 stay undefined, so the result is false.
        merged = UndefValue;
      }
    }
    i += TagSize;
  }
  return merged == 1;
}

std::u16string TrimBlanks(const std::u16string& text) {
  const size_t start = text.find_first_not_of(u' ');
  if (start == std::u16string::npos) return {};
  // For "  ab " start is 2 and the last non-blank is at 3, which gives length 3 - 2 + 1 = 2.
  return text.substr(start, text.find_last_not_of(u' ') - start + 1);
}

}  // namespace

char16_t GetWideCharAt(TDoc& doc, int32_t par, int32_t offset) {
  TPar& p = doc.Par(par);
  if (offset < 0 || offset >= p.Length()) return 0;
  // The Unicode text has to be brought up to date before UnicodeAt reads it.
  p.UpdateUnicodeText();
  return p.UnicodeAt(offset);
}

std::string GetParText(TDoc& doc, int32_t par, int32_t offset, int32_t length) {
  const TPar& p = doc.Par(par);
  const int32_t start = std::clamp(offset, 0, p.Length());
  // The end is counted from the unclamped offset, so offset -2 with length 5 gives characters 0 to
  // 2. Using start as the lower bound keeps the clamp limits in order.
  const int32_t end = std::clamp(offset + std::max(length, 0), start, p.Length());
  const uint8_t* plain = p.Plain().Data();
  std::string text;
  text.reserve(size_t(end - start));
  for (int32_t i = start; i < end; ++i) {
    // Unsigned, so that bytes above 127 pass the test for 32 and are copied.
    const uint8_t c = plain[i];
    if (c >= 32) {
      text += char(c);
    } else if ((c >= PlainCode::ColumnBreak && c <= PlainCode::Tab) || c == PlainCode::NoBreakSpace ||
               (c >= PlainCode::EnSpace && c <= PlainCode::QuarterEmSpace)) {
      text += ' ';
    } else if (c == PlainCode::NonBreakingHyphen) {
      text += '-';
    } else if (c == PlainCode::EmDash) {
      // In code page 1252, 151 is the em dash and 150 the en dash.
      text += char(151);
    } else if (c == PlainCode::EnDash) {
      text += char(150);
    }
  }
  return text;
}

std::u16string GetParTextW(TDoc& doc, int32_t par, int32_t offset, int32_t length, uint32_t flags) {
  const TPar& p = doc.Par(par);
  const int32_t start = std::clamp(offset, 0, p.Length());
  const int32_t end = std::clamp(offset + std::max(length, 0), start, p.Length());
  std::u16string out;
  // Past this test start is the offset of an existing character, whose format can be looked up.
  if (end <= start) return out;
  // The walk begins at start and does not see earlier font tags, so the code page comes from the
  // format there; font tags met later replace it.
  int32_t codePage = TextCodePage(CharFormatAtOffset(p, start)[CharValue::Font]);
  const bool tabbed = doc.HasState(TextState::TabbedTables);
  const bool plain = (flags & TextFlags::Plain) != 0;
  const bool findCodes = (flags & TextFlags::FindCodes) != 0;
  const bool names = (flags & TextFlags::MarkNames) != 0;
  WalkContent(
      p, p.StreamPos(start), start, end,
      [&](const uint8_t* text, int32_t count) { AppendConverted(out, text, count, codePage); },
      [&](uint8_t kind, int32_t value) {
        switch (kind) {
          case CharValue::Font: codePage = TextCodePage(value); break;
          case TagKinds::UnicodeChar: out += char16_t(value); break;
          case TagKinds::SpecialChar: AppendSpecialChar(out, uint8_t(value), flags); break;
          case TagKinds::SectionBreak:
            if (findCodes) {
              AppendFindCode(out, u'b');
            } else {
              out += plain ? u" " : names ? u"<section break>" : CrLf;
            }
            break;
          case TagKinds::CellEnd:
            if (plain) {
              out += u' ';
            } else if (tabbed && !(par + 1 < doc.ParCount() && IsRowEndPar(doc, par + 1))) {
              out += u'\t';
            } else {
              out += CrLf;
            }
            break;
          case TagKinds::RowEnd:
            if (plain) {
              out += u' ';
            } else if (!tabbed) {
              out += CrLf;
            }
            break;
          case TagKinds::Picture:
          case TagKinds::Object:
            if (findCodes) {
              AppendFindCode(out, u'g');
            } else {
              out += names ? u"<picture>" : u" ";
            }
            break;
          default: break;
        }
      });
  return out;
}

std::string GetRangeText(TDoc& doc, const TDocRange& range) {
  const int32_t par = range.Start.Par;
  // Length() - 1 leaves out the mark: from offset 4 in a paragraph of length 10, characters 4 to 8
  // are taken.
  const int32_t end = range.Finish.Par == par ? range.Finish.Offset : doc.Par(par).Length() - 1;
  return GetParText(doc, par, range.Start.Offset, end - range.Start.Offset);
}

std::u16string GetRangeTextW(TDoc& doc, const TDocRange& range, uint32_t flags) {
  const int32_t par = range.Start.Par;
  const int32_t end = range.Finish.Par == par ? range.Finish.Offset : doc.Par(par).Length() - 1;
  return GetParTextW(doc, par, range.Start.Offset, end - range.Start.Offset, flags);
}

std::u16string GetFullRangeTextW(TDoc& doc, const TDocRange& range, uint32_t flags) {
  const int32_t first = range.Start.Par;
  const int32_t last = std::min(range.Finish.Par, doc.ParCount() - 1);
  // With one paragraph the code below would take its text twice, as first and as last.
  if (last <= first) return GetRangeTextW(doc, range, flags);
  // With flags 0, "ab" and "cd" as paragraphs and a range from offset 1 to offset 1, this gives
  // "b\r\n" and the last call adds "c".
  std::u16string text =
      GetParTextW(doc, first, range.Start.Offset, doc.Par(first).Length() - range.Start.Offset, flags);
  for (int32_t par = first + 1; par < last; ++par) text += GetParTextW(doc, par, 0, doc.Par(par).Length(), flags);
  // A range that ends behind the last mark is clipped to the last paragraph there.
  const int32_t lastLength = range.Finish.Par == last ? range.Finish.Offset : doc.Par(last).Length();
  return text + GetParTextW(doc, last, 0, lastLength, flags);
}

std::u16string GetParagraphTextW(TDoc& doc, int32_t par) {
  const TPar& p = doc.Par(par);
  IFontFamilies& fonts = FontFamilies();
  // The walk starts at stream position 0, so font tags ahead of the first character still replace
  // this default.
  int32_t font = DefCharFormat()[CharValue::Font];
  std::u16string text;
  WalkContent(
      p, 0, 0, p.Length(),
      [&](const uint8_t* run, int32_t count) {
        if (fonts.IsSymbolFont(font)) {
          // One blank per byte, as a symbol font's bytes do not stand for readable letters.
          text.append(size_t(count), u' ');
        } else {
          AppendConverted(text, run, count, fonts.CodePage(font));
        }
      },
      [&](uint8_t kind, int32_t value) {
        if (kind == CharValue::Font) {
          font = value;
        } else if (kind == TagKinds::UnicodeChar) {
          text += char16_t(value);
        } else if (kind == TagKinds::SpecialChar &&
                   (value == PlainCode::NonBreakingHyphen || value == PlainCode::EmDash || value == PlainCode::EnDash)) {
          text += u'-';
        } else if (IsCharKind(kind)) {
          // The closing paragraph mark also becomes a blank here and is trimmed at the end.
          text += u' ';
        }
      });
  // Each kind of capitals must cover the whole paragraph by itself; half small and half all
  // capitals leaves the text unchanged.
  if (WholeParInCaps(p, CharValue::SmallCaps) || WholeParInCaps(p, CharValue::AllCaps))
    text = WideCharTypes().UpperCase(text);
  // The label joins after the upper-casing and keeps its own case. Trimming the joined string
  // leaves blanks between label and text alone.
  return TrimBlanks(p.GetListLabelText() + text);
}

}  // namespace tessarin
