#include "document/io/text/PlainTextReader.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "document/io/text/PlainTextEncoding.h"
#include "document/io/text/PlainTextFonts.h"
#include "document/io/TDocLoader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

// The special character an input character up to 255 stands for; 0 for none.
constexpr std::array<uint8_t, 256> MakeInputMap() {
  std::array<uint8_t, 256> map{};
  map[9] = PlainCode::Tab;
  map[11] = PlainCode::LineBreak;
  map[12] = PlainCode::PageBreak;
  map[15] = PlainCode::ColumnBreak;
  map[16] = PlainCode::NonBreakingHyphen;
  map[31] = PlainCode::OptionalHyphen;
  map[150] = PlainCode::EnDash;
  map[151] = PlainCode::EmDash;
  map[160] = PlainCode::NoBreakSpace;
  return map;
}
constexpr std::array<uint8_t, 256> InputMap = MakeInputMap();

constexpr char16_t ByteOrderMark = 0xFEFF;

// What every paragraph of the text starts with.
struct TParStart {
  std::vector<std::pair<uint8_t, int32_t>> Tags;  // format value index and value
  TParFormat Format;
};

// The template's character format at its start, in the program's character set, as tags that
// differ from the default; its first paragraph's format.
TParStart TakeTemplateFormats(TLoadContext& context) {
  TParStart start;
  TDoc* model = context.TemplateDoc;
  if (!model || model->StoryCount(Story::Main) == 0) {
    start.Format = DefParFormat();
    return start;
  }
  TDocPos origin;
  origin.Par = model->StoryFirstPar(Story::Main);
  TCharFormat format = GetCharFormatAt(*model, origin);
  format[CharValue::Font] = FontInDefaultCharset(format[CharValue::Font]);
  const int32_t language = model->DefaultLanguage();
  context.Doc.SetDefaultLanguage(language);
  const TCharFormat& defaults = DefCharFormat();
  for (int32_t value = 0; value < CharValue::Count; ++value) {
    if (value == CharValue::Language) continue;
    if (format[value] != defaults[value]) start.Tags.emplace_back(uint8_t(value), format[value]);
  }
  if (language != 0 && language != defaults[CharValue::Language])
    start.Tags.emplace_back(uint8_t(CharValue::Language), language);
  start.Format = model->Par(origin.Par).Format();
  // Text brings no table rows and no lists: a template that starts in a table or a list item
  // must not make every line a cell without a row, or refer to the template's own list.
  for (const int32_t value : {int32_t(ParValue::Table), int32_t(ParValue::AutoList), int32_t(ParValue::ListLevel)})
    start.Format[value] = DefParFormat()[value];
  return start;
}

void BeginPar(TPar& par, const TParStart& start) {
  par.Format() = start.Format;
  for (const auto& [kind, value] : start.Tags) AppendTag(par.Content(), kind, value);
}

void AppendChar(TPar& par, uint8_t kind, int32_t value) {
  AppendTag(par.Content(), kind, value);
  par.Plain().AppendByte(PlainCodeOfTag(kind, value));
}

// Characters above 255 that typed text also turns into special characters. The optional and
// the non-breaking hyphen stay characters: the text written back could not give them again.
uint8_t SpecialCodeOfWideChar(char32_t ch) {
  switch (ch) {
    case 0x2013: return PlainCode::EnDash;
    case 0x2014: return PlainCode::EmDash;
    case 0x2002: return PlainCode::EnSpace;
    case 0x2003: return PlainCode::EmSpace;
    case 0x2005: return PlainCode::QuarterEmSpace;
    default: return 0;
  }
}

// The code page the writer converts the font's bytes with.
int32_t TextCodePageOfFont(int32_t font) {
  IFontFamilies& fonts = FontFamilies();
  if (fonts.IsSymbolFont(font)) return 1252;
  const int32_t codePage = fonts.CodePage(font);
  return codePage < 1250 ? 1252 : codePage;
}

// Places the characters of UTF-8 and UTF-16 files as typed text goes in: a character of a
// Windows code page as its byte in the entry of the paragraph's font for that page's character
// set, any other as a Unicode character. A character becomes a byte only where that byte in
// that font reads back as the same character, so the text saves back unchanged; without a font
// entry for the page it stays a Unicode character. ASCII stays in whatever font runs.
class TCharPlacer {
public:
  explicit TCharPlacer(const TParStart& start) {
    FStartFont = DefCharFormat()[CharValue::Font];
    for (const auto& [kind, value] : start.Tags)
      if (kind == CharValue::Font) FStartFont = value;
    FFont = FStartFont;
  }
  TCharPlacer(const TCharPlacer&) = delete;
  TCharPlacer& operator=(const TCharPlacer&) = delete;

  // A paragraph starts in the font of the start tags again.
  void BeginPar() { FFont = FStartFont; }

  void Place(TPar& par, char16_t ch) {
    if (ch < 128) {
      AppendByte(par, uint8_t(ch));
      return;
    }
    const TPlace place = PlaceOf(ch);
    if (place.CodePage == 0) {
      AppendChar(par, TagKinds::UnicodeChar, ch);
      return;
    }
    if (TextCodePageOfFont(FFont) != place.CodePage) {
      const int32_t font = FontFor(place.CodePage);
      if (font < 0) {
        AppendChar(par, TagKinds::UnicodeChar, ch);
        return;
      }
      AppendTag(par.Content(), uint8_t(CharValue::Font), font);
      FFont = font;
    }
    AppendByte(par, place.Byte);
  }

private:
  struct TPlace {
    int32_t CodePage = 0;  // 0: a Unicode character
    uint8_t Byte = 0;
  };

  static void AppendByte(TPar& par, uint8_t byte) {
    par.Content().AppendByte(byte);
    par.Plain().AppendByte(byte);
  }

  TPlace PlaceOf(char16_t ch) {
    const auto known = FPlaces.find(ch);
    if (known != FPlaces.end()) return known->second;
    TPlace place;
    const int32_t codePage = GetCodePageOfChar(ch, CodePageDefault);
    if (codePage != CodePageDefault) {
      const std::string bytes = WideToAnsi(std::u16string_view(&ch, 1), codePage);
      if (bytes.size() == 1 && uint8_t(bytes[0]) >= 128 && AnsiToWide(bytes, codePage) == std::u16string(1, ch))
        place = {codePage, uint8_t(bytes[0])};
    }
    FPlaces.emplace(ch, place);
    return place;
  }

  int32_t FontFor(int32_t codePage) {
    const auto known = FFonts.find(codePage);
    if (known != FFonts.end()) return known->second;
    int32_t font = FontForCodePage(FStartFont, codePage);
    if (font >= 0 && TextCodePageOfFont(font) != codePage) font = -1;
    FFonts.emplace(codePage, font);
    return font;
  }

  int32_t FStartFont = 0;
  int32_t FFont = 0;
  std::unordered_map<char16_t, TPlace> FPlaces;
  std::unordered_map<int32_t, int32_t> FFonts;  // code page to font entry, -1 for none
};

// Whether the text from the cursor on is well-formed UTF-8 with at least one character of more
// than one byte. Data beyond the first fill is measured to its end, and the file is then read
// again from its start.
bool IsUtf8Text(TReadBuffer& buffer) {
  bool multiByte = false;
  if (buffer.EndOfData())
    return MeasureUtf8(buffer.Data() + buffer.Cursor(), buffer.Unread(), multiByte) == buffer.Unread() && multiByte;
  if (buffer.Position() != 0) return false;
  // The measuring pass is no progress of the load.
  struct TProgressPause {
    explicit TProgressPause(TReadBuffer& b) : Buffer(b), Saved(std::move(b.OnProgress)) { b.OnProgress = nullptr; }
    ~TProgressPause() { Buffer.OnProgress = std::move(Saved); }
    TReadBuffer& Buffer;
    std::function<void(int64_t)> Saved;
  };
  bool wellFormed = true;
  {
    TProgressPause pause(buffer);
    for (;;) {
      const int32_t measured = MeasureUtf8(buffer.Data() + buffer.Cursor(), buffer.Unread(), multiByte);
      if (measured < 0) {
        wellFormed = false;
        break;
      }
      buffer.Advance(measured);
      if (buffer.EndOfData()) {
        wellFormed = buffer.Unread() == 0;  // else a sequence is cut off by the end
        break;
      }
      buffer.Fill();
    }
    buffer.Reset();
  }
  buffer.Fill();
  return wellFormed && multiByte;
}

// The encoding of a file's text: a byte-order mark says it, else text that is well-formed UTF-8
// with characters beyond ASCII is UTF-8, else it is 8-bit text. Skips the mark.
TTextEncoding DetectFileEncoding(TLoadContext& context) {
  TReadBuffer& buffer = context.Buffer;
  TDocFileSettings& settings = context.Doc.FileSettings();
  const TByteOrderMark mark = FindByteOrderMark(buffer.Data() + buffer.Cursor(), buffer.Unread());
  settings.TextByteOrderMark = mark.Size > 0;
  settings.TextEncoding = mark.Size > 0 ? mark.Encoding : IsUtf8Text(buffer) ? TTextEncoding::Utf8 : TTextEncoding::EightBit;
  buffer.Advance(mark.Size);
  return settings.TextEncoding;
}

// The character at the cursor of UTF-8 or UTF-16 text and the bytes it takes; 0 bytes when
// fewer than a UTF-16 unit are left. A byte that starts no well-formed UTF-8 sequence is taken
// as the code page 1252 character it would be in 8-bit text.
int32_t DecodeAt(const TReadBuffer& buffer, int32_t cursor, TTextEncoding encoding, char32_t& ch) {
  const uint8_t* p = buffer.Data() + cursor;
  const int32_t unread = buffer.FillLevel() - cursor;
  if (encoding == TTextEncoding::Utf8) {
    if (unread < 1) return 0;
    if (const int32_t size = DecodeUtf8Char(p, unread, ch)) return size;
    const std::u16string wide = AnsiToWide(std::string_view(reinterpret_cast<const char*>(p), 1), 1252);
    ch = wide.size() == 1 ? wide[0] : p[0];
    return 1;
  }
  if (unread < 2) return 0;
  ch = encoding == TTextEncoding::Utf16LE ? char32_t(p[0] | p[1] << 8) : char32_t(p[0] << 8 | p[1]);
  return 2;
}

// UTF-8 and UTF-16 text of a file, with the line-end, NUL and special-character rules of 8-bit
// text. A character cut by a refill is whole again behind it: the buffer is refilled before
// fewer than ReadRefillThreshold bytes are left.
void ReadDecodedCharacters(TLoadContext& context, const TParStart& start, TTextEncoding encoding) {
  TReadBuffer& buffer = context.Buffer;
  TCharPlacer placer(start);
  for (;;) {
    if (context.NeedsFill()) context.FillReadBuffer();
    const int32_t cursor = buffer.Cursor();
    TPar& par = *context.CurrentPar;
    if (encoding == TTextEncoding::Utf8) {
      const uint8_t* run = buffer.Data() + cursor;
      int32_t count = 0;
      while (count < buffer.Unread() && run[count] >= 32 && run[count] < 128) ++count;
      if (count > 0) {
        par.Content().AppendBuffer(run, count);
        par.Plain().AppendBuffer(run, count);
        buffer.Advance(count);
        continue;
      }
    }
    char32_t ch = 0;
    int32_t size = DecodeAt(buffer, cursor, encoding, ch);
    if (size == 0) return;
    if (ch == 13 || ch == 10) {
      AppendChar(par, TagKinds::SpecialChar, PlainCode::ParEnd);
      BeginPar(context.StartParagraph(), start);
      placer.BeginPar();
      char32_t next = 0;
      const int32_t nextSize = ch == 13 ? DecodeAt(buffer, cursor + size, encoding, next) : 0;
      if (nextSize > 0 && next == 10) size += nextSize;
      buffer.Advance(size);
      context.UpdateLoadingProgress();
      continue;
    }
    if (ch == 0) {
      AppendChar(par, TagKinds::UnicodeChar, NulReplacementChar);
    } else if (ch <= 255 && InputMap[ch] != 0) {
      AppendChar(par, TagKinds::SpecialChar, InputMap[ch]);
    } else if (const uint8_t code = SpecialCodeOfWideChar(ch)) {
      AppendChar(par, TagKinds::SpecialChar, code);
    } else if (ch > 0xFFFF) {
      placer.Place(par, char16_t(0xD800 + ((ch - 0x10000) >> 10)));
      placer.Place(par, char16_t(0xDC00 + ((ch - 0x10000) & 0x3FF)));
    } else if (ch >= 32) {
      placer.Place(par, char16_t(ch));
    }
    buffer.Advance(size);
  }
}

void ReadCharacters(TLoadContext& context, const TParStart& start) {
  TReadBuffer& buffer = context.Buffer;
  const bool utf16 = context.Doc.HasState(LoadState::Utf16Text);
  const bool fromFile = context.Options.Source == DocSource::File;
  const int32_t width = utf16 ? 2 : 1;
  const auto unitAt = [&](int32_t cursor) -> uint32_t {
    const uint8_t* p = buffer.Data() + cursor;
    return utf16 ? uint32_t(p[0] | p[1] << 8) : p[0];
  };
  bool first = true;
  for (;;) {
    if (context.NeedsFill()) context.FillReadBuffer();
    // An odd byte at the end of UTF-16 text is half a unit: there is nothing to read in it.
    if (buffer.Unread() < width) return;
    const int32_t cursor = buffer.Cursor();
    const uint32_t ch = unitAt(cursor);
    TPar& par = *context.CurrentPar;
    if (first && utf16 && ch == ByteOrderMark) {
      first = false;
      buffer.Advance(width);
      continue;
    }
    first = false;
    if (ch == 13 || ch == 10) {
      AppendChar(par, TagKinds::SpecialChar, PlainCode::ParEnd);
      BeginPar(context.StartParagraph(), start);
      int32_t step = width;
      if (ch == 13 && buffer.Unread() >= 2 * width && unitAt(cursor + width) == 10) step += width;
      buffer.Advance(step);
      context.UpdateLoadingProgress();
    } else if (ch == 0) {
      if (!fromFile) return;
      AppendChar(par, TagKinds::UnicodeChar, NulReplacementChar);
      buffer.Advance(width);
    } else if (ch <= 255 && InputMap[ch] != 0) {
      AppendChar(par, TagKinds::SpecialChar, InputMap[ch]);
      buffer.Advance(width);
    } else if (ch < 32) {
      buffer.Advance(width);
    } else if (utf16) {
      AppendChar(par, TagKinds::UnicodeChar, int32_t(ch));
      buffer.Advance(width);
    } else {
      const uint8_t* run = buffer.Data() + cursor;
      const int32_t count = std::max(1, CountOrdinaryChars(run, buffer.Unread()));
      par.Content().AppendBuffer(run, count);
      par.Plain().AppendBuffer(run, count);
      buffer.Advance(count);
    }
  }
}

}  // namespace

bool ReadPlainText(TLoadContext& context) {
  // Plain text carries no properties: a look at them reads none of it.
  if (context.Doc.HasState(LoadState::SkipTextContent) || context.Doc.HasState(LoadState::PropertiesOnly)) return true;
  try {
    const TParStart start = TakeTemplateFormats(context);
    BeginPar(*context.CurrentPar, start);
    const bool decoded = context.Options.Source == DocSource::File && !context.Doc.HasState(LoadState::Utf16Text);
    const TTextEncoding encoding = decoded ? DetectFileEncoding(context) : TTextEncoding::EightBit;
    if (encoding == TTextEncoding::EightBit) ReadCharacters(context, start);
    else ReadDecodedCharacters(context, start, encoding);
    return true;
  } catch (const TAbort&) {
    throw;
  } catch (const std::exception&) {
    if (context.Options.Source == DocSource::File) {
      RequireMessageBoxes().ShowMessageBox(
          Utf8ToWide("Error opening document \"" + context.Options.FileName.string() + "\"."), MessageKind::Error,
          MessageButtons::Ok);
    }
    return false;
  }
}

void RegisterTextReader() { SetDocReader(TDocFormat::Text, ReadPlainText); }

}  // namespace tessarin
