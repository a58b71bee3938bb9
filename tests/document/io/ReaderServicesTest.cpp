/*
 * Checks the helper functions that document readers share: creating and closing fields, tidying
 * style and list tables, converting small values, and decoding hex data. Most tests build an
 * in-memory load, call one service on its context, and then inspect the document, the paragraph's
 * tag stream or the buffer cursor. The style tests instead fill a style list by hand, because
 * those services work on the list alone. Services that add content write to the context's current
 * paragraph, and fields opened there stay in the context's open list until they are closed.
 */
#include "document/io/ReaderServices.h"

#include <gtest/gtest.h>

#include <string>

#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TTableRow.h"
#include "foundation/Utf8.h"

namespace tessarin::test {
namespace {

// A load of the given bytes from memory, for the services that read the buffer or build the
// current paragraph.
struct TMemoryLoad {
  // Members are initialised in declaration order, so Doc and Options must stay declared above
  // Context, which is constructed from both.
  explicit TMemoryLoad(const std::string& bytes = "") : Doc(true), Context(Doc, Options) {
    Context.Buffer.AttachMemory(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
  }
  TDoc Doc;
  TDocOpeningOptions Options;
  TLoadContext Context;
};

// Kind 255 leaves the choice to the keyword, while an explicit kind overrides it: "Seite" with
// kind 33 comes out as PAGE. Localised switch words are translated whatever their case, but quoted
// text is kept, so "ALPHABETISCH" survives inside its quotes. Surrounding blanks and line ends are
// trimmed.
TEST(ReaderServicesTest, FieldFromInstructionTakesItsKindAndEnglishWords) {
  const struct {
    std::string instruction;
    int32_t kind;
    std::string normalized;
    int32_t expectedKind;
  } cases[] = {
      {" mergefield Name \\* FUSIONFORMAT ", 255, "MERGEFIELD Name \\* MERGEFORMAT", 59},
      {"page \\* r\xD6mischgrossbuchstaben", 255, "PAGE \\* ROMANUPPER", 33},
      {"ex \"ALPHABETISCH\" \\f ordtexto", 255, "XE \"ALPHABETISCH\" \\f ORDTEXT", 4},
      {"E \"Entry\"", 255, "XE \"Entry\"", 4},
      {"= 2 + 3", 255, "= 2 + 3", 34},
      {"hyperlink \"x\"\r\n", 255, "HYPERLINK \"x\"", 88},
      {"Seite \\* ARABE", 33, "PAGE \\* ARABIC", 33},
  };
  for (const auto& c : cases) {
    // A fresh load for each case keeps the counts below exact: one open field, one field in the
    // document and one tag in the paragraph.
    TMemoryLoad load;
    TField* field = AddFieldFromInstruction(load.Context, c.instruction, c.kind, false);
    ASSERT_NE(field, nullptr) << c.instruction;
    EXPECT_EQ(field->Type, c.expectedKind) << c.instruction;
    EXPECT_EQ(field->Class, FieldClass::Field);
    EXPECT_EQ(WideToUtf8(field->Instruction), c.normalized) << c.instruction;
    ASSERT_EQ(load.Context.OpenFields.size(), 1u);
    EXPECT_EQ(load.Doc.FieldCount(), 1);
    const TMemory& content = load.Doc.Par(0).Content();
    ASSERT_EQ(content.Count(), TagSize);
    EXPECT_EQ(TagKind(content.Data()), TagKinds::FieldStart);
    // The start tag carries the field's own reference, which is what ties the paragraph content to
    // the field object.
    EXPECT_EQ(TagValue(content.Data()), field->TagRef());
  }
}

// A rejected instruction must leave no trace: besides the null result, neither the document's
// field count nor the paragraph may change.
TEST(ReaderServicesTest, UnknownOrEmptyInstructionMakesNoField) {
  for (const char* instruction : {"NOSUCHFIELD x", "", "  \r\n ", "? x"}) {
    TMemoryLoad load;
    EXPECT_EQ(AddFieldFromInstruction(load.Context, instruction, 255, false), nullptr) << instruction;
    EXPECT_EQ(load.Doc.FieldCount(), 0);
    EXPECT_EQ(load.Doc.Par(0).Content().Count(), 0);
  }
}

TEST(ReaderServicesTest, IndexAndTocFieldsOfHeadersKeepTheirWords) {
  TMemoryLoad load;
  TField* inHeader = AddFieldFromInstruction(load.Context, "xe \"a\" \\* FUSIONFORMAT", 255, true);
  ASSERT_NE(inHeader, nullptr);
  EXPECT_EQ(WideToUtf8(inHeader->Instruction), "xe \"a\" \\* FUSIONFORMAT");
  // The header state on the document has the same effect as the last argument, so the next call
  // passes false and still keeps its lower-case "toc". PAGE is normalised even with both set,
  // because the exception covers index and contents fields only.
  load.Doc.SetState(LoadState::HeaderFooterContent, true);
  TField* pasted = AddFieldFromInstruction(load.Context, "toc \\o", 255, false);
  EXPECT_EQ(WideToUtf8(pasted->Instruction), "toc \\o");
  TField* page = AddFieldFromInstruction(load.Context, "page", 255, true);
  EXPECT_EQ(WideToUtf8(page->Instruction), "PAGE");
}

TEST(ReaderServicesTest, OpenFieldsCloseLastFirst) {
  TMemoryLoad load;
  TField* outer = AddFieldFromInstruction(load.Context, "IF 1 = 1", 255, false);
  TField* inner = AddFieldFromInstruction(load.Context, "PAGE", 255, false);
  EXPECT_TRUE(LeadingTagsHaveFieldStart(load.Doc.Par(0), *inner));
  CloseOpenFields(load.Context);
  EXPECT_TRUE(load.Context.OpenFields.empty());
  const TMemory& content = load.Doc.Par(0).Content();
  // The four tags are outer start, inner start, inner end and outer end, at offsets 0 to 3 times
  // TagSize. Closing in the order of opening would make the two fields overlap instead of nest.
  ASSERT_EQ(content.Count(), 4 * TagSize);
  EXPECT_EQ(TagValue(content.Data() + 2 * TagSize), inner->TagRef());
  EXPECT_EQ(TagKind(content.Data() + 2 * TagSize), TagKinds::FieldEnd);
  EXPECT_EQ(TagValue(content.Data() + 3 * TagSize), outer->TagRef());
}

TEST(ReaderServicesTest, LeadingTagsMustComeBeforeAnyText) {
  TMemoryLoad load;
  TPar& par = *load.Context.CurrentPar;
  // A formatting tag ahead of the field start is allowed, since it adds no text.
  AppendTag(par.Content(), CharValue::Bold, 1);
  TField* field = AddFieldFromInstruction(load.Context, "PAGE", 255, false);
  // This field was never added to the paragraph, so the search has to match the particular field
  // and not just any start tag.
  TField other;
  EXPECT_TRUE(LeadingTagsHaveFieldStart(par, *field));
  EXPECT_FALSE(LeadingTagsHaveFieldStart(par, other));
  par.Content().AppendString("x");
  EXPECT_FALSE(LeadingTagsHaveFieldStart(par, *field));
  TMemoryLoad special;
  // A tab is stored as a tag too, but it counts as text, so a field start after it is no longer
  // leading.
  AppendTag(special.Context.CurrentPar->Content(), TagKinds::SpecialChar, PlainCode::Tab);
  TField* late = AddFieldFromInstruction(special.Context, "PAGE", 255, false);
  EXPECT_FALSE(LeadingTagsHaveFieldStart(*special.Context.CurrentPar, *late));
}

TEST(ReaderServicesTest, StyleBaseLoopIsBrokenOnce) {
  TDoc doc(true);
  TStyleList styles(&doc);
  for (const char* name : {"Normal", "A", "B"}) {
    auto style = styles.NewStyle();
    style->Name = name;
    styles.Add(std::move(style));
  }
  // Styles 1 and 2 point at each other. Cutting either link ends the loop, so the check below
  // accepts both outcomes: one style keeps its base and the other falls back to style 0.
  styles.Style(1).BaseIndex = 2;
  styles.Style(2).BaseIndex = 1;
  styles.Style(0).BaseIndex = 0;
  FixStyleBaseLoops(styles, DefCharFormat());
  EXPECT_EQ(styles.Style(0).BaseIndex, -1) << "a style based on itself has no base";
  const int32_t a = styles.Style(1).BaseIndex;
  const int32_t b = styles.Style(2).BaseIndex;
  EXPECT_TRUE((a == 2 && b == 0) || (a == 0 && b == 1)) << a << " " << b;
}

TEST(ReaderServicesTest, ToggleValuesResolveAgainstTheBase) {
  TDoc doc(true);
  TStyleList styles(&doc);
  for (int i = 0; i < 4; ++i) {
    auto style = styles.NewStyle();
    // With every value undefined at first, only the values set below take part in the lookup along
    // the base chain.
    style->CharFormat = UndefCharFormat();
    styles.Add(std::move(style));
  }
  styles.Style(1).BaseIndex = 0;
  styles.Style(2).BaseIndex = 1;
  styles.Style(3).BaseIndex = 2;
  styles.Style(1).CharFormat[CharValue::Bold] = 1;
  // 0x81 means the opposite of the base. Style 1 has bold 1, so style 2 becomes 0, and style 3
  // inverts that resolved 0 into 1. Bases must therefore be resolved before the styles built on
  // them.
  styles.Style(2).CharFormat[CharValue::Bold] = 0x81;
  styles.Style(3).CharFormat[CharValue::Bold] = 0x81;
  styles.Style(3).CharFormat[CharValue::Italic] = 0x81;
  styles.Style(3).CharFormat[CharValue::FontColor] = 0x81;
  TCharFormat defaults = DefCharFormat();
  // No style in the chain sets italic, so the lookup ends at these defaults and the toggle turns 1
  // into 0.
  defaults[CharValue::Italic] = 1;
  FixStyleBaseLoops(styles, defaults);
  EXPECT_EQ(styles.Style(2).CharFormat[CharValue::Bold], 0);
  EXPECT_EQ(styles.Style(3).CharFormat[CharValue::Bold], 1) << "resolved after its base";
  EXPECT_EQ(styles.Style(3).CharFormat[CharValue::Italic], 0) << "from the file's defaults";
  EXPECT_EQ(styles.Style(3).CharFormat[CharValue::FontColor], 0x81) << "not a toggle value";
}

TEST(ReaderServicesTest, NextStylesBecomeIndexes) {
  TDoc doc(true);
  TStyleList styles(&doc);
  for (int32_t number : {0, 15, 7}) {
    auto style = styles.NewStyle();
    style->FileStyleNumber = number;
    // NextIndex first holds a style number from the file. Number 7 belongs to the third style, so
    // it resolves to index 2.
    style->NextIndex = 7;
    styles.Add(std::move(style));
  }
  styles.Style(1).NextIndex = 99;
  ResolveNextStyleNumbers(styles);
  EXPECT_EQ(styles.Style(0).NextIndex, 2);
  EXPECT_EQ(styles.Style(1).NextIndex, 0) << "an unknown number gives Normal";
  EXPECT_EQ(styles.Style(2).ParFormat[ParValue::Style], 2);
  EXPECT_EQ(IndexOfFileStyleNumber(styles, 15), 1);
}

TEST(ReaderServicesTest, ListOverridesNameTheFileList) {
  TMemoryLoad load;
  TAutoList first, second;
  // Identifier 10 occurs twice with different lists, which shows that the later entry wins.
  // Identifier 30 is absent, so registering it fails and override 3 has no list.
  load.Context.FileLists = {{10, &first, {}}, {20, &second, {}}, {10, &second, {}}};
  EXPECT_TRUE(RegisterListOverride(load.Context, 10, 1));
  EXPECT_TRUE(RegisterListOverride(load.Context, 20, 2));
  EXPECT_FALSE(RegisterListOverride(load.Context, 30, 3));
  EXPECT_EQ(ListOfOverride(load.Context, 1), &second) << "the last list of that identifier";
  EXPECT_EQ(ListOfOverride(load.Context, 2), &second);
  EXPECT_EQ(ListOfOverride(load.Context, 3), nullptr);
}

TEST(ReaderServicesTest, SmallConversions) {
  // 9 and 255 each gain 1024, giving 1033 and 1279, while 1031 is left as it is.
  EXPECT_EQ(NormalizeLanguageId(9), 1033);
  EXPECT_EQ(NormalizeLanguageId(255), 1279);
  EXPECT_EQ(NormalizeLanguageId(1031), 1031);
  EXPECT_EQ(UnifyPathSeparators("word//media/image1.png"), "word\\media\\image1.png");
  // A run of separators shrinks to a single backslash even at the start of a path.
  EXPECT_EQ(UnifyPathSeparators("\\\\a\\b"), "\\a\\b");
  EXPECT_EQ(CurrentFontCodePage(2), 1252);
  EXPECT_EQ(CurrentFontCodePage(204), 1251);
  EXPECT_EQ(FieldKindName(88), "HYPERLINK");
  EXPECT_EQ(FieldKindName(92), "");
  EXPECT_EQ(FieldKindOfKeyword("docproperty"), 85);
  EXPECT_EQ(FieldKindOfKeyword("?"), -1);
}

TEST(ReaderServicesTest, ResetCellPropsLeavesEdgesAndPaddingsUnset) {
  TCellRecord cell;
  // Non-default values are set first so that the zeros expected below prove a real reset. Edges
  // and margins must end as UndefValue, which is distinct from a width of zero.
  cell.VMerged = 1;
  cell.Borders[2].Width = 15;
  ResetCellProps(cell);
  EXPECT_EQ(cell.RightEdge, UndefValue);
  EXPECT_EQ(cell.MarginLeft, UndefValue);
  EXPECT_EQ(cell.MarginBottom, UndefValue);
  EXPECT_EQ(cell.Shading, AutoColor);
  EXPECT_EQ(cell.Borders[2].Color, AutoColor);
  EXPECT_EQ(cell.Borders[2].Width, 0);
  EXPECT_EQ(cell.VMerged, 0);
}

std::string HexOf(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  // The unsigned type matters: a negative char would give a negative index into the digits.
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

TEST(ReaderServicesTest, HexDataInLinesDecodesAsOneLongLine) {
  std::string bytes;
  // Multiplying by 7 and narrowing to a char runs through all 256 byte values, including zero, so
  // decoding must go by length and not stop at a zero byte.
  for (int i = 0; i < 5000; ++i) bytes += char(i * 7);
  const std::string hex = HexOf(bytes);
  std::string lines;
  // Each line holds 128 digits, or 64 bytes; the 10000 digits make 78 full lines and a last one of
  // 16.
  for (size_t i = 0; i < hex.size(); i += 128) lines += hex.substr(i, 128) + "\r\n";
  for (const std::string& text : {hex + "}rest", lines + "}rest"}) {
    TMemoryLoad load(text);
    TMemory block;
    EXPECT_EQ(ReadRtfHexData(load.Context, block), 5000);
    EXPECT_EQ(std::string(block.View()), bytes);
    EXPECT_EQ(load.Context.Buffer.Data()[load.Context.Buffer.Cursor()], 'r') << "the brace is consumed";
  }
}

TEST(ReaderServicesTest, HexDataEndsAtTheEndOfTheData) {
  const struct {
    std::string text;
    std::string bytes;
  } cases[] = {
      {"4142", "AB"},
      {"41424", "AB"},
      // A line break or blank inside a pair parts its digits without losing either of them,
      // so the bytes after it keep their places.
      {"41 4 2}", "AB"},
      {"414\n24344}", "ABCD"},
      {"4\r\n1\r\n4\r\n2", "AB"},
      // A digit that no partner follows before the brace or the end is dropped.
      {"414}", "A"},
      {"}", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The returned count is that of decoded bytes, not digits: "41424" gives 2, and an empty
    // buffer gives 0 without needing a closing brace.
    TMemoryLoad load(c.text);
    TMemory block;
    EXPECT_EQ(ReadRtfHexData(load.Context, block), int32_t(c.bytes.size())) << c.text;
    EXPECT_EQ(std::string(block.View()), c.bytes) << c.text;
  }
}

TEST(ReaderServicesTest, TypographicCharactersBecomeSpecialCharacters) {
  const struct {
    uint8_t ch;
    uint8_t code;
  } cases[] = {{9, PlainCode::Tab}, {150, PlainCode::EnDash}, {151, PlainCode::EmDash}, {160, PlainCode::NoBreakSpace}};
  for (const auto& c : cases) {
    TMemoryLoad load;
    EXPECT_TRUE(TypographicToSpecial(load.Context, c.ch));
    const TPar& par = *load.Context.CurrentPar;
    // One input byte gives one character, seen both in the plain text and as a special-character
    // tag with the same code.
    ASSERT_EQ(par.Length(), 1);
    EXPECT_EQ(par.Plain().Data()[0], c.code);
    EXPECT_EQ(TagKind(par.Content().Data()), TagKinds::SpecialChar);
    EXPECT_EQ(TagValue(par.Content().Data()), c.code);
  }
  TMemoryLoad load;
  // A false result means nothing was appended, so an ordinary letter is still left for the caller
  // to add.
  EXPECT_FALSE(TypographicToSpecial(load.Context, 'a'));
  EXPECT_EQ(load.Context.CurrentPar->Length(), 0);
}

}  // namespace
}  // namespace tessarin::test
