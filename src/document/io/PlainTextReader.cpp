#include "document/io/PlainTextReader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "document/io/PlainTextFonts.h"
#include "document/io/TDocLoader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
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
  if (context.Doc.HasState(LoadState::SkipTextContent)) return true;
  try {
    const TParStart start = TakeTemplateFormats(context);
    BeginPar(*context.CurrentPar, start);
    ReadCharacters(context, start);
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
