// The style sheet: each entry becomes a style of the document's new style list (character
// styles go to the load's temporary list), then names, next styles and base styles are resolved.
#include <algorithm>
#include <string>

#include "document/io/ReaderServices.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/TLoadContext.h"
#include "document/model/TDoc.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"

namespace tessarin {

namespace {

using K = TRtfKeyword;

constexpr int32_t NoBaseNumber = 222;
constexpr size_t MaxStyleNameLength = 255;
constexpr int32_t FirstFunctionKey = 111;  // virtual key of function key N is N + 111
// Far more styles than any document has; each entry costs searches over the whole sheet, and
// resolving bases grows faster still, so a file of endless entries must stop somewhere.
constexpr int32_t MaxStyles = 4096;

bool IsStyleLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The keyword of a "{\*" group at text, and the bytes up to and with it; -1 when the group is not
// one or its word is cut off by the end of the readable bytes.
int32_t IgnorableGroupWord(char* text, int32_t unread, int32_t& length) {
  int32_t offset = 1;
  while (offset < unread && (text[offset] == '\r' || text[offset] == '\n')) ++offset;
  if (offset + 1 >= unread || text[offset] != '\\' || text[offset + 1] != '*') return -1;
  offset += 2;
  while (offset < unread && (text[offset] == ' ' || text[offset] == '\r' || text[offset] == '\n')) ++offset;
  if (!IsRtfControlWord(text + offset, text + unread)) return -1;
  TRtfToken token;
  ScanRtfControlWord(text + offset + 1, text + unread, token);
  length = offset + 1 + int32_t(token.End);
  return LookupRtfKeyword(token);
}

// Line breaks come in pairs in the style sheet; a lone one is stepped over alone, so that it
// never swallows the byte after it.
int32_t LineBreakLength(const uint8_t* p, int32_t unread) {
  return p[0] == '\r' && unread >= 2 && p[1] == '\n' ? 2 : 1;
}

// Follows every base chain once, marking the styles on the walk; a base met again on the same
// walk closes a loop, which is cut there: a style based on itself gets no base, any other is
// re-based on "Normal". Normal's own chain is walked first, so re-basing on it never closes a
// new loop.
void BreakBaseLoops(TStyleList& styles) {
  const int32_t count = styles.Count();
  enum : uint8_t { Unseen, OnWalk, Done };
  std::vector<uint8_t> state(size_t(count), Unseen);
  std::vector<int32_t> walk;
  for (int32_t start = 0; start < count; ++start) {
    walk.clear();
    int32_t at = start;
    while (at >= 0 && at < count && state[size_t(at)] == Unseen) {
      state[size_t(at)] = OnWalk;
      walk.push_back(at);
      const int32_t base = styles.Style(at).BaseIndex;
      if (base >= 0 && base < count && state[size_t(base)] == OnWalk) {
        styles.Style(at).BaseIndex = base == at || start == 0 ? -1 : 0;
        break;
      }
      at = base;
    }
    for (int32_t index : walk) state[size_t(index)] = Done;
  }
}

// A toggle value (bold to double strike, small capitals to engrave) that means "the opposite of
// the base style's".
bool HasOppositeToggle(const TStyleList& styles) {
  constexpr int32_t Opposite = 0x81;
  const auto isToggle = [](int32_t v) {
    return (v >= CharValue::Bold && v <= CharValue::DoubleStrike) || (v >= CharValue::SmallCaps && v <= CharValue::Engrave);
  };
  for (int32_t i = 0; i < styles.Count(); ++i)
    for (int32_t v = 0; v < CharValue::Count; ++v)
      if (isToggle(v) && styles.Style(i).CharFormat[v] == Opposite) return true;
  return false;
}

}  // namespace

void TRtfReader::ReadStyleSheet() {
  TDoc& doc = FContext.Doc;
  TPar& par = Par();
  const int32_t contentLength = par.Content().Count();
  const int32_t plainLength = par.Plain().Count();
  SetFlag(RtfReaderFlag::InStyleSheet, true);
  FContext.StylesHoldDifferences = false;

  // A new sheet whose "Normal" is the program's own until the file defines it.
  TStyleList fresh(&doc);
  std::unique_ptr<TStyle> normal = fresh.NewStyle();
  if (StyleManagerExists() && StyleManager().DefaultStyles().Count() > 0) {
    normal->Assign(StyleManager().DefaultStyles().Style(0));
  } else if (doc.Styles().Count() > 0) {
    normal->Assign(doc.Styles().Style(0));
  } else {
    normal->Name = normal->DisplayName = "Normal";
    normal->BuiltInId = 0;
  }
  fresh.Add(std::move(normal));
  doc.Styles().Assign(fresh);
  doc.Styles().Style(0).FileStyleNumber = 0;

  while (!GroupEnded()) {
    const uint8_t* p = Cursor();
    if (*p != '{') {
      Advance(1);
      continue;
    }
    // Character styles come as {\*\cs N ...} and are read like the others.
    Advance(Unread() >= 3 && p[1] == '\\' && p[2] == '*' ? 3 : 1);
    ReadStyleEntry();
  }
  FinishStyleSheet();

  // The style words appended tags to the paragraph; none of them belongs to the text.
  if (&Par() == &par) {
    par.Content().SetCount(std::min(contentLength, par.Content().Count()));
    par.Plain().SetCount(std::min(plainLength, par.Plain().Count()));
  }
  SetFlag(RtfReaderFlag::InStyleSheet, false);
}

void TRtfReader::ReadStyleEntry() {
  TStyleList& styles = FContext.Doc.Styles();
  std::unique_ptr<TStyle> style = styles.NewStyle();
  FCurrentStyle = style.get();
  FContext.TempTabs.Clear();
  FPendingTabKind = 0;
  FPendingTabLeader = 0;
  bool charStyle = false;
  bool sectionStyle = false;
  std::string name;
  for (;;) {
    EnsureLookahead();
    if (Unread() == 0) break;
    uint8_t* p = Cursor();
    const uint8_t c = *p;
    if (c == '\r' || c == '\n') {
      Advance(LineBreakLength(p, Unread()));
      continue;
    }
    if (c == ' ' || c == '\t') {
      Advance(1);
      continue;
    }
    if (c == '}') {
      Advance(1);
      break;
    }
    if (c == '\\' && Unread() >= 2 && IsStyleLetter(p[1])) {
      TRtfToken token;
      const int32_t word = TakeControlWord(token);
      const int32_t n = RtfParamValue(token);
      switch (K(word)) {
        case K::cs:
          style->FileCharStyleNumber = n;
          charStyle = true;
          break;
        case K::ds: sectionStyle = true; break;
        case K::sbasedon: style->BaseIndex = n; break;
        case K::snext: style->NextIndex = n; break;
        default:
          if (word >= 0) ApplyControlWord(token, word, style->CharFormat, style->ParFormat);
          break;
      }
      continue;
    }
    if (c == '{') {
      int32_t length = 0;
      const int32_t word = IgnorableGroupWord(reinterpret_cast<char*>(p), Unread(), length);
      if (word == int32_t(K::keycode)) {
        Advance(length);
        style->HotKey = ReadHotKey();
        continue;
      }
      if (word == int32_t(K::pn)) {
        Advance(length);
        ReadOldNumbering();
        continue;
      }
      if (word == int32_t(K::stloverrides)) {
        Advance(length);
        ReadStyleOverrides(*style);
        continue;
      }
      if (IsRtfIgnorableDestination(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(p) + Unread())) {
        SkipGroup();
        continue;
      }
    }
    // Anything else starts the name, which runs to the entry's closing brace.
    name = ReadDestinationText();
    StepOverClosingBrace();
    break;
  }
  FCurrentStyle = nullptr;

  if (!name.empty() && name.back() == ';') name.pop_back();
  if (name.size() > MaxStyleNameLength) name.resize(MaxStyleNameLength);
  style->Name = name;
  style->DisplayName = name;
  const int32_t fileNumber = style->ParFormat[ParValue::Style];
  bool dropped = sectionStyle || styles.Count() >= MaxStyles;
  if (!dropped && !charStyle && name == "Normal") {
    TStyle& target = styles.Style(0);
    // The entry was made as a user style; style 0 stays the built-in "Normal" it already is.
    const int32_t builtInId = target.BuiltInId;
    target.Assign(*style);
    target.BuiltInId = builtInId;
    target.FileStyleNumber = fileNumber == UndefValue ? 0 : fileNumber;
    target.ParFormat[ParValue::Style] = 0;
    target.BaseIndex = -1;
    RegisterTempTabs(target.ParFormat);
    dropped = true;
  } else if (fileNumber == UndefValue || (!name.empty() && styles.IndexOfName(name) >= 0)) {
    dropped = true;
  }

  if (charStyle) {
    if (!FContext.TempStyles) FContext.TempStyles = std::make_unique<TStyleList>(&FContext.Doc);
    TStyleList& temp = *FContext.TempStyles;
    if (temp.Count() < MaxStyles) {
      std::unique_ptr<TStyle> copy = temp.NewStyle();
      copy->Assign(*style);
      copy->FileCharStyleNumber = style->FileCharStyleNumber;
      temp.Add(std::move(copy));
    }
  } else if (!dropped) {
    style->FileStyleNumber = fileNumber;
    RegisterTempTabs(style->ParFormat);
    styles.Add(std::move(style));
  }
  FContext.TempTabs.Clear();
}

int32_t TRtfReader::ReadHotKey() {
  int32_t key = 0;
  int32_t modifiers = 0;
  while (!GroupEnded()) {
    uint8_t* p = Cursor();
    const uint8_t c = *p;
    if (c == '\r' || c == '\n') {
      Advance(LineBreakLength(p, Unread()));
    } else if (c == '{') {
      SkipGroup();
    } else if (c == '\\' && Unread() >= 2 && IsStyleLetter(p[1])) {
      TRtfToken token;
      switch (K(TakeControlWord(token))) {
        case K::shift: modifiers |= 1; break;
        case K::alt: modifiers |= 2; break;
        case K::ctrl: modifiers |= 4; break;
        case K::fn: key = (RtfParamValue(token) + FirstFunctionKey) & 0xFF; break;
        default: break;
      }
    } else if (c == '\\' && Unread() >= 4 && p[1] == '\'' && DecodeRtfHexEscapes(reinterpret_cast<char*>(p), 4) == 0) {
      // An escaped key byte counts as the byte itself.
      key = p[0];
      Advance(4);
    } else if (c == '\\' && Unread() >= 2) {
      key = p[1];
      Advance(2);
    } else {
      key = c;
      Advance(1);
    }
  }
  // The layout the style sheet's writer uses: the virtual key in the low byte, the modifiers
  // (1 Shift, 2 Alt, 4 Ctrl) in the byte above.
  return key == 0 ? 0 : key | modifiers << 8;
}

void TRtfReader::ReadStyleOverrides(TStyle& style) {
  FContext.StylesHoldDifferences = true;
  // The entry's words gave the effective formatting; the style's own values start afresh.
  const int32_t fileNumber = style.ParFormat[ParValue::Style];
  style.ParFormat = UndefParFormat();
  style.ParFormat[ParValue::Style] = fileNumber;
  style.ParFormat[ParValue::AutoList] = 0;
  style.CharFormat = UndefCharFormat();
  FContext.TempTabs.Clear();
  ReadGroupContent(false);
}

void TRtfReader::FinishStyleSheet() {
  TStyleList& styles = FContext.Doc.Styles();
  int32_t number = 1;
  for (int32_t i = 0; i < styles.Count(); ++i) {
    TStyle& style = styles.Style(i);
    if (!style.Name.empty()) continue;
    std::string name;
    for (;; ++number) {
      name = "Style " + std::to_string(number);
      if (styles.IndexOfName(name) < 0) break;
    }
    ++number;
    style.Name = name;
    style.DisplayName = name;
  }

  ResolveNextStyleNumbers(styles);
  for (int32_t i = 0; i < styles.Count(); ++i) {
    TStyle& style = styles.Style(i);
    const int32_t base = style.BaseIndex;
    style.BaseIndex = base == -1 || base == NoBaseNumber ? -1 : IndexOfFileStyleNumber(styles, base);
  }
  BreakBaseLoops(styles);
  // With the loops cut, the shared repair has only "opposite of the base" values left to
  // resolve, which RTF words never give; its search grows with the cube of a chain's length,
  // so a long chain of styles would stall the read for nothing.
  if (HasOppositeToggle(styles)) FixStyleBaseLoops(styles, FContext.DefaultCharFormat);
  // Styles named like the program's own become those built-in styles, so "heading 1" of a file
  // is the document's Heading 1 (with its outline level) rather than a user style.
  if (StyleManagerExists()) StyleManager().IdentifyBuiltInStyles(styles);
}

}  // namespace tessarin
