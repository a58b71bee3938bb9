// Envelopes: the trailing lines of the two addresses, where the feed method puts an envelope on
// the printer page, and the envelope section made in a document.
#include "tools/address/Envelopes.h"

#include <gtest/gtest.h>

#include "document/editing/EditTestHelpers.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "tools/address/EnvelopeTestSupport.h"

namespace tessarin::test {
namespace {

TEST(EnvelopesTest, TrailingLineBreaksAreDroppedFromTheDeliveryAndKeptOnceOnTheReturnAddress) {
  // A delivery address loses all its closing line breaks; a return address ends with exactly one,
  // added if it is missing. A text of nothing but line breaks stays as it is in both cases.
  const struct {
    std::string text;
    bool isReturn;
    std::string result;
  } cases[] = {
      {"Jo\r\n1 Road\r\n\r\n\r\n", false, "Jo\r\n1 Road"},
      {"Jo\r\n1 Road", false, "Jo\r\n1 Road"},
      {"\r\n", false, "\r\n"},
      {"A\r\n", false, "A"},
      {"Me\r\n2 Lane\r\n\r\n\r\n", true, "Me\r\n2 Lane\r\n"},
      {"Me\r\n2 Lane", true, "Me\r\n2 Lane\r\n"},
      {"A\r\n\r\n", true, "A\r\n"},
      {"A", true, "A\r\n"},
      {"\r\n\r\n", true, "\r\n\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TrimEnvelopeAddress(c.text, c.isReturn), c.result) << (c.isReturn ? "return " : "delivery ") << c.text.size();
}

TEST(EnvelopesTest, TheFeedMethodPlacesTheEnvelopeOnThePrinterPage) {
  // A letter-size sheet of 2550 x 3300 pixels and an envelope of 1950 x 1088.
  const struct {
    // Methods 0 to 2 put the envelope at the left, middle and right of the width: 2550 - 1950 =
    // 600, and half of that is 300. Methods 3 to 5 do the same along the height: 3300 - 1088 =
    // 2212, with 1106 as the middle. The side facing up matters only for 3 and 5, which swap their
    // places.
    int32_t method;
    bool faceUp;
    TFeedOffset offset;
  } cases[] = {
      {0, true, {0, 0}},          {0, false, {0, 0}},         {1, true, {300, 0}},        {1, false, {300, 0}},
      {2, true, {600, 0}},        {2, false, {600, 0}},       {3, true, {0, 2212}},       {3, false, {0, 0}},
      {4, true, {0, 1106}},       {4, false, {0, 1106}},      {5, true, {0, 0}},          {5, false, {0, 2212}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EnvelopeFeedOffset(c.method, c.faceUp, 2550, 3300, 1950, 1088), c.offset)
        << "method " << c.method << (c.faceUp ? " face up" : " face down");
  for (int32_t method = 0; method < 6; ++method) EXPECT_EQ(EnvelopeFeedIsLandscape(method), method >= 3) << method;
}

class EnvelopeSectionTest : public TEditFixture {
protected:
  // The members below exist before this body runs and are destroyed only after the destructor's
  // body, so the fonts and boxes outlive the loading that uses them.
  EnvelopeSectionTest() { BeginRtfLoading(Fonts, &Boxes, true); }
  ~EnvelopeSectionTest() override { EndRtfLoading(); }

  // The paragraph holds an index into the document's own style sheet, which can differ between
  // documents; the built-in id can be compared with the envelope constants. An index outside the
  // sheet gives -1.
  int32_t StyleId(const TDoc& doc, int32_t par) {
    const int32_t style = doc.Par(par).Format()[ParValue::Style];
    return style >= 0 && style < doc.Styles().Count() ? doc.Styles().Style(style).BuiltInId : -1;
  }

  TFixtureFontSystem Fonts;
  TQuietBoxes Boxes;
  // Installs itself as the format change services when constructed and takes itself out when
  // destroyed, so it is in place for each test of the fixture.
  TEnvelopeRestyle Restyle;
};

TEST_F(EnvelopeSectionTest, AnEnvelopeBecomesASectionOfItsOwnWithBothAddressesInTheirStyles) {
  std::unique_ptr<TDoc> doc = Doc("Letter\n");
  // The caret stands after the last letter of "Letter", so the envelope is made in a document that
  // already has text.
  MakeDocPos(0, 6, doc->Caret());
  TEnvelopeSetup setup;
  EditAndCheckUndo(*doc, [&] { CreateEnvelope(*doc, "Jo Bloggs\r\n1 Road\r\n\r\n", "Me\r\n2 Lane", false, setup); },
                   "envelope");
  ASSERT_EQ(doc->SectionCount(), 2);
  const TSection& envelope = doc->Section(1);
  EXPECT_EQ(envelope.PageParams.PageWidth, 9360);
  EXPECT_EQ(envelope.PageParams.PageHeight, 5220);
  EXPECT_EQ(envelope.PageParams.Orientation, 1);
  // With no margins, the indents and the space before the paragraphs alone place the addresses:
  // 936 is a tenth of 9360, 522 a tenth of 5220 and 3744 four tenths of 9360.
  EXPECT_EQ(envelope.PageParams.LeftMargin, 0);
  EXPECT_EQ(envelope.PageParams.TopMargin, 0);
  EXPECT_EQ(envelope.Format.SectionBreakKind, 1);
  for (TField* area : envelope.HeaderFooter) EXPECT_NE(area, nullptr) << "the letter's headers do not show on the envelope";
  const int32_t first = envelope.FirstPar();
  // LastPar is inclusive, so a difference of 3 means four paragraphs, two for each address. The
  // empty lines that end the delivery address made none.
  ASSERT_EQ(envelope.LastPar() - first, 3);
  EXPECT_EQ(PlainText(*doc, first), "Me|");
  EXPECT_EQ(PlainText(*doc, first + 2), "Jo Bloggs|");
  EXPECT_EQ(PlainText(*doc, first + 3), "1 Road|");
  EXPECT_EQ(StyleId(*doc, first), EnvelopeReturnStyleId);
  EXPECT_EQ(StyleId(*doc, first + 1), EnvelopeReturnStyleId);
  EXPECT_EQ(StyleId(*doc, first + 2), EnvelopeAddressStyleId);
  EXPECT_EQ(StyleId(*doc, first + 3), EnvelopeAddressStyleId);
  EXPECT_EQ(doc->Par(first).Format()[ParValue::LeftIndent], 936) << "10 % of the width";
  EXPECT_EQ(doc->Par(first).Format()[ParValue::SpaceBefore], 522) << "10 % of the height";
  EXPECT_EQ(doc->Par(first + 2).Format()[ParValue::LeftIndent], 3744) << "40 % of the width";
  // Only a positive distance is asked for here; the next test gives the exact value for an
  // envelope without a return address.
  EXPECT_GT(doc->Par(first + 2).Format()[ParValue::SpaceBefore], 0);
}

TEST_F(EnvelopeSectionTest, AFreshDocumentTakesTheEnvelopeInItsOwnSectionWithoutABreak) {
  std::unique_ptr<TDoc> doc = Doc("\n");
  // The document is a single empty paragraph, so its own section takes the envelope's size and the
  // address goes into paragraph 0.
  CreateEnvelope(*doc, "Jo", "", true, TEnvelopeSetup{});
  EXPECT_EQ(doc->SectionCount(), 1);
  EXPECT_EQ(doc->Section(0).PageParams.PageWidth, 9360);
  EXPECT_EQ(PlainText(*doc, 0), "Jo|");
  EXPECT_EQ(StyleId(*doc, 0), EnvelopeAddressStyleId);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::SpaceBefore], 2610) << "no return address: half the height";
}

// The template's character format of an envelope style sets what it leaves open to the defaults,
// so the letter's own Normal style does not show through.
TEST_F(EnvelopeSectionTest, TheAddressesTakeTheTemplatesLookWithDefaultsForWhatItLeavesOpen) {
  // The letter is italic and bold twice over, in its characters and through Normal, so a leak from
  // either would show in the address.
  std::unique_ptr<TDoc> doc = Doc("{i1}{b1}Letter\n");
  TStyleList& sheet = doc->Styles();
  // The sheet may lack a Normal style; then one is made and handed over to the sheet. Its index is
  // looked up again afterwards, since it was not valid before.
  if (sheet.IndexOfName("Normal") < 0) {
    auto normal = sheet.NewStyle();
    normal->Name = "Normal";
    sheet.Add(std::move(normal));
  }
  TStyle& normal = sheet.Style(sheet.IndexOfName("Normal"));
  normal.CharFormat[CharValue::Italic] = 1;
  normal.CharFormat[CharValue::Bold] = 1;
  MakeDocPos(0, 6, doc->Caret());
  CreateEnvelope(*doc, "Jo Bloggs", "", false, TEnvelopeSetup{});
  // Without a return address the one-line delivery address is the section's last paragraph.
  const int32_t delivery = doc->Section(1).LastPar();
  ASSERT_EQ(PlainText(*doc, delivery), "Jo Bloggs|");
  const TCharFormat look = CharFormatAtOffset(doc->Par(delivery), 0);
  EXPECT_EQ(look[CharValue::Size], 24) << "the template's own value";
  EXPECT_EQ(look[CharValue::Italic], DefCharFormat()[CharValue::Italic]);
  EXPECT_EQ(look[CharValue::Bold], DefCharFormat()[CharValue::Bold]);
}

TEST_F(EnvelopeSectionTest, EnvelopesOfSeveralAddressesUndoTogether) {
  // PerformOperation reaches the envelope code through the body registered for otCreateEnvelope.
  // The registration is not tied to the document, so the test's end takes it out again.
  RegisterEnvelopeBody();
  std::unique_ptr<TDoc> doc = Doc("Letter\n");
  MakeDocPos(0, 6, doc->Caret());
  std::string ret;
  uint8_t flag = 0;
  for (std::string delivery : {"Jo\r\n1 Road", "Al\r\n2 Lane"}) {
    const int32_t serial = doc->GetLastOperationSerial();
    // The arguments go as pointers, in the order delivery, return address, flag.
    doc->PerformOperation(otCreateEnvelope, {&delivery, &ret, &flag});
    // A new serial shows that an operation was recorded. Without one, the line below would mark an
    // older operation as grouped.
    ASSERT_NE(doc->GetLastOperationSerial(), serial);
    // Only the second envelope is marked, which ties it to the first; the first stays separate
    // from whatever came before.
    if (delivery[0] == 'A') doc->UndoList().Operation(doc->UndoIndex()).GroupedWithPrevious = true;
  }
  EXPECT_EQ(doc->SectionCount(), 3);
  // One undo takes back both envelopes, from three sections to the letter's one.
  doc->Undo(false);
  EXPECT_EQ(doc->SectionCount(), 1);
  EXPECT_EQ(PlainText(*doc, 0), "Letter|");
  RegisterOperationBody(otCreateEnvelope, nullptr);
}

}  // namespace
}  // namespace tessarin::test
