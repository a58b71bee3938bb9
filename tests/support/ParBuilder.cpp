/*
 * Translates between the text notation and content streams, in which a non-zero byte is text and a
 * zero byte opens a tag of TagSize bytes. Content() parses the notation from left to right and
 * Describe() walks the bytes back, both using the same name tables. Fill() stores a parsed stream
 * in a paragraph together with the plain stream that PlainOf() derives from it. The two maps are
 * shared state: an object's name must be registered before a notation using it is parsed, while a
 * field comes into being on first mention.
 */
#include "support/ParBuilder.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "document/model/ContentTags.h"
#include "foundation/FormatRecords.h"

namespace tessarin::test {

namespace {

// The position in this array is the tag kind, for parsing and for writing, so the order must match
// the CharValue constants. With "b" in third place, {b1} becomes a tag of kind 2 with value 1.
const char* const FormatNames[CharValue::Count] = {
    "f",      "sz",   "b",      "i",       "s",      "ds",  "ul", "ulcol", "cstyle", "scaps", "caps", "shadow",
    "outline", "emboss", "engrave", "col", "hl", "script", "scale", "spacing", "up", "kern", "lang"};

struct TSpecialName {
  const char* Name;
  uint8_t Code;
};

const TSpecialName SpecialNames[] = {
    {"par", PlainCode::ParEnd},       {"colbreak", PlainCode::ColumnBreak},
    {"line", PlainCode::LineBreak},   {"page", PlainCode::PageBreak},
    {"tab", PlainCode::Tab},          {"nbsp", PlainCode::NoBreakSpace},
    {"nbhy", PlainCode::NonBreakingHyphen}, {"emdash", PlainCode::EmDash},
    {"endash", PlainCode::EnDash},    {"opthy", PlainCode::OptionalHyphen},
    {"note", PlainCode::NoteMark},    {"ensp", PlainCode::EnSpace},
    {"emsp", PlainCode::EmSpace},     {"qsp", PlainCode::QuarterEmSpace}};

struct TObjectKindName {
  const char* Name;
  uint8_t Kind;
};

const TObjectKindName ObjectKindNames[] = {{"sect", TagKinds::SectionBreak},
                                           {"row", TagKinds::RowEnd},
                                           {"pic", TagKinds::Picture},
                                           {"obj", TagKinds::Object}};

[[noreturn]] void Fail(std::string_view notation, std::string_view why) {
  throw std::invalid_argument("notation \"" + std::string(notation) + "\": " + std::string(why));
}

// Leaves value untouched when it returns false. Magnitudes up to 0xFFFFFFFF are accepted and wrap
// into 32 bits, so 0xFF000000 gives -16777216 with the same bit pattern.
bool ParseNumber(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" stays decimal and is refused at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  int64_t v = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
      digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    } else {
      return false;
    }
    v = v * base + digit;
    // Tested after each digit, so v cannot overflow 64 bits however long the text is.
    if (v > 0xFFFFFFFFll) return false;
  }
  value = int32_t(uint32_t(negative ? -v : v));
  return true;
}

std::string Hex(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

// Colours read better in hex; everything else in decimal.
std::string FormatValueText(uint8_t kind, int32_t value) {
  const bool colour = kind == CharValue::UnderlineColor || kind == CharValue::FontColor || kind == CharValue::Highlight;
  // The test is signed, so a negative colour prints in decimal. 255 gives 0xFF and 7 gives 7;
  // ParseNumber() reads all these forms back.
  return colour && value > 9 ? Hex(uint32_t(value)) : std::to_string(value);
}

}  // namespace

// The reference stays good for the builder's lifetime, since entries are not removed.
TField& TParBuilder::Field(const std::string& name) {
  auto& slot = FFields[name];
  if (!slot) slot = std::make_unique<TField>();
  return *slot;
}

// Keeps the tag reference, not the object; using a name again replaces the earlier entry. A name
// that reads as a number, such as "12", is never looked up, because ObjectValue() tries numbers
// first.
void TParBuilder::Name(const std::string& name, const TTagObject& object) { FNames[name] = object.TagRef(); }

int32_t TParBuilder::ObjectValue(std::string_view token) {
  int32_t value = 0;
  if (ParseNumber(token, value)) return value;
  const auto it = FNames.find(token);
  if (it == FNames.end()) Fail(token, "no object has this name");
  return it->second;
}

// If several names share a reference, the first in sort order is returned. Without a name the
// number stands, which ObjectValue() accepts as well.
std::string TParBuilder::ObjectName(int32_t value) const {
  for (const auto& [name, ref] : FNames)
    if (ref == value) return name;
  return std::to_string(value);
}

TMemory TParBuilder::Content(std::string_view notation) {
  TMemory content;
  size_t i = 0;
  while (i < notation.size()) {
    const char c = notation[i];
    if (c != '{') {
      // A zero byte would be read back as the start of a tag. The cast keeps bytes from 128 up
      // from counting as negative where char is signed.
      if (static_cast<unsigned char>(c) < 32) Fail(notation, "text bytes below 32 cannot stand in a stream");
      content.AppendByte(uint8_t(c));
      ++i;
      continue;
    }
    // Only the opening brace needs doubling; a } outside an item is ordinary text.
    if (i + 1 < notation.size() && notation[i + 1] == '{') {
      content.AppendByte('{');
      i += 2;
      continue;
    }
    const size_t close = notation.find('}', i);
    if (close == std::string_view::npos) Fail(notation, "unclosed {");
    const std::string_view item = notation.substr(i + 1, close - i - 1);
    // Moves past the whole item now, so that each branch below can simply continue.
    i = close + 1;
    if (item.empty()) Fail(notation, "empty {}");
    if (item[0] == '<' || item[0] == '>') {
      const uint8_t kind = item[0] == '<' ? TagKinds::FieldStart : TagKinds::FieldEnd;
      const std::string_view name = item.substr(1);
      int32_t value = 0;
      if (!name.empty() && name[0] == '#') {
        if (!ParseNumber(name.substr(1), value)) Fail(notation, "bad field value");
      } else {
        if (name.empty()) Fail(notation, "field without a name");
        value = Field(std::string(name)).TagRef();
      }
      AppendTag(content, kind, value);
      continue;
    }
    // Has to come before the letter scan, which would stop at the plus sign and find the unknown
    // name "u". {u+41} is parsed as 0x41 and stores 65; eight F digits wrap to -1, hence the lower
    // bound.
    if (item.size() > 2 && (item[0] == 'u' || item[0] == 'U') && item[1] == '+') {
      int32_t unit = 0;
      if (!ParseNumber("0x" + std::string(item.substr(2)), unit) || unit < 0 || unit > 0xFFFF)
        Fail(notation, "bad Unicode character");
      AppendTag(content, TagKinds::UnicodeChar, unit);
      continue;
    }
    // Splits the item into leading letters and a value: {sz24} is "sz" and "24", {row R1} is "row"
    // and "R1". The space is needed before a name that starts with a letter, since {rowR1} would
    // split into "rowR" and "1".
    size_t letters = 0;
    while (letters < item.size() && std::isalpha(static_cast<unsigned char>(item[letters]))) ++letters;
    const std::string_view name = item.substr(0, letters);
    std::string_view rest = item.substr(letters);
    while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    // Items without a value are {cell} or special characters; a format name alone, such as {b}, is
    // refused as unknown.
    if (rest.empty()) {
      if (name == "cell") {
        AppendTag(content, TagKinds::CellEnd, 0);
        continue;
      }
      bool found = false;
      for (const auto& special : SpecialNames) {
        if (name == special.Name) {
          AppendTag(content, TagKinds::SpecialChar, special.Code);
          found = true;
          break;
        }
      }
      if (!found) Fail(notation, "unknown item {" + std::string(item) + "}");
      continue;
    }
    bool found = false;
    for (const auto& object : ObjectKindNames) {
      if (name == object.Name) {
        AppendTag(content, object.Kind, ObjectValue(rest));
        found = true;
        break;
      }
    }
    for (uint8_t kind = 0; !found && kind < CharValue::Count; ++kind) {
      if (name == FormatNames[kind]) {
        int32_t value = 0;
        if (!ParseNumber(rest, value)) Fail(notation, "bad value in {" + std::string(item) + "}");
        AppendTag(content, kind, value);
        found = true;
      }
    }
    if (!found) Fail(notation, "unknown item {" + std::string(item) + "}");
  }
  return content;
}

// Replaces content and plain stream together, then clears the flags that were set for the old
// content. The paragraph format is left alone, which is why Par() sets the default itself.
void TParBuilder::Fill(TPar& par, std::string_view notation) {
  par.Content() = Content(notation);
  par.Plain() = PlainOf(par.Content());
  par.ExcludeFlags(ParFlag::Normalized | ParFlag::LinesValid | ParFlag::UnicodeValid);
}

TParPtr TParBuilder::Par(std::string_view notation) {
  TParPtr par = NewPar(nullptr);
  par->Format() = DefParFormat();
  Fill(*par, notation);
  return par;
}

// Marks damage in the text instead of throwing: a tail shorter than a tag prints {?cut} and ends
// the walk, an unknown kind prints {?kind n}. Content() refuses these marks, so such output cannot
// be parsed back.
std::string TParBuilder::Describe(const TMemory& content) const {
  std::string out;
  const uint8_t* d = content.Data();
  const int32_t n = content.Count();
  int32_t i = 0;
  while (i < n) {
    if (d[i] != 0) {
      if (d[i] == '{') out += '{';
      out += char(d[i]);
      ++i;
      continue;
    }
    if (n - i < TagSize) {
      out += "{?cut}";
      break;
    }
    const uint8_t kind = TagKind(d + i);
    const int32_t value = TagValue(d + i);
    i += TagSize;
    if (IsFormatKind(kind)) {
      out += "{" + std::string(FormatNames[kind]) + FormatValueText(kind, value) + "}";
    } else if (kind == TagKinds::SpecialChar) {
      std::string name = "special " + std::to_string(value);
      for (const auto& special : SpecialNames)
        if (special.Code == value) name = special.Name;
      out += "{" + name + "}";
    } else if (kind == TagKinds::UnicodeChar) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "{u+%04X}", unsigned(value & 0xFFFF));
      out += buffer;
    } else if (kind == TagKinds::CellEnd) {
      out += "{cell}";
    } else if (IsCharKind(kind)) {
      for (const auto& object : ObjectKindNames)
        if (object.Kind == kind) out += "{" + std::string(object.Name) + " " + ObjectName(value) + "}";
    } else if (IsFieldKind(kind)) {
      // A field this builder does not hold keeps the raw form, such as {<#7}, which Content()
      // reads back to the same value.
      std::string name = "#" + std::to_string(value);
      for (const auto& [fieldName, field] : FFields)
        if (field->TagRef() == value) name = fieldName;
      out += (kind == TagKinds::FieldStart ? "{<" : "{>") + name + "}";
    } else {
      out += "{?kind " + std::to_string(kind) + "}";
    }
  }
  return out;
}

// A text byte or character tag gives one plain byte and other tags give none, so {b1}Hi{par}
// yields three bytes. An incomplete tag at the end is dropped.
TMemory PlainOf(const TMemory& content) {
  TMemory plain;
  const uint8_t* d = content.Data();
  const int32_t n = content.Count();
  int32_t i = 0;
  while (i < n) {
    if (d[i] != 0) {
      plain.AppendByte(d[i++]);
      continue;
    }
    if (n - i < TagSize) break;
    if (IsCharKind(TagKind(d + i))) plain.AppendByte(PlainCodeOfTag(TagKind(d + i), TagValue(d + i)));
    i += TagSize;
  }
  return plain;
}

std::string HexBytes(const TMemory& buffer) {
  std::string out;
  char pair[4];
  for (int32_t i = 0; i < buffer.Count(); ++i) {
    // The longest piece, a space and two digits, fills pair exactly with its terminator.
    std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", buffer.Data()[i]);
    out += pair;
  }
  return out;
}

}  // namespace tessarin::test
