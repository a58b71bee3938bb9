// The Envelopes dialog: the size list, the checks before printing or adding, and envelopes added
// to a document as sections that one undo takes away.
#include "ui/dialogs/envelope/EnvelopeForm.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <stdexcept>

#include "controls/TValidationEdit.h"
#include "document/editing/EditTestHelpers.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "foundation/Units.h"
#include "platform/IPrinterDevice.h"
#include "support/FakeLayoutUpdate.h"
#include "support/OptionsFixture.h"
#include "tools/address/Envelopes.h"
#include "tools/address/EnvelopeTestSupport.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace tessarin::test {
namespace {

class EnvelopeFormTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // The lambda reads Current at each call, so a test can set it after SetUp and the form still
    // gets that document; null means none is open.
    Hooks.ActiveDoc = [this] { return Current; };
    Hooks.PrintDialog = [](TEnvelopePrintSettings&) { return false; };
  }
  TEnvelopeHooks Hooks;
  TDoc* Current = nullptr;
};

TEST_F(EnvelopeFormTest, TheSizeListShowsTheMatchingEnvelopeOrCustom) {
  // The size must be in the options before the form is built, because the list is expected to show
  // it at once. At 1440 twips to the inch it is 6.5 by 3.625 inches.
  Options().Internal.Envelopes.Width = 9360;
  Options().Internal.Envelopes.Height = 5220;
  TEnvelopeForm form(Hooks);
  EXPECT_EQ(form.windowTitle(), "Envelopes");
  EXPECT_FALSE(form.AddresseeRadBtn3->isEnabled()) << "no document, no envelope in it";
  EXPECT_EQ(form.SizeCmbBx->currentData().toInt(), FindEnvelopeSize(9360, 5220));
  EXPECT_EQ(form.SizeCmbBx->findText("custom"), -1);
  // Counted while no custom entry is present, so the later checks hold however many predefined
  // sizes there are.
  const int sizes = form.SizeCmbBx->count();
  form.WidthUpDnEdt->SetValue(TwipsToUnits(9000));
  form.HeightUpDnEdt->SetValue(TwipsToUnits(5000));
  form.ControlChange(form.WidthUpDnEdt);
  form.ControlChange(form.HeightUpDnEdt);
  EXPECT_EQ(form.SizeCmbBx->currentText(), "custom");
  EXPECT_EQ(form.SizeCmbBx->count(), sizes + 1);
  form.SizeCmbBx->setCurrentIndex(0);
  form.ControlChange(form.SizeCmbBx);
  EXPECT_EQ(form.SizeCmbBx->count(), sizes) << "a predefined size takes the custom entry away";
  EXPECT_GT(Options().Internal.Envelopes.Width, Options().Internal.Envelopes.Height) << "the longer side is the width";
}

TEST_F(EnvelopeFormTest, ValidationNamesWhatIsMissingAndAnOmittedReturnAddressMayBeEmpty) {
  Options().Internal.Envelopes.RetAddr.clear();
  Options().Internal.Envelopes.OmitRetAddr = false;
  TEnvelopeForm form(Hooks);
  // Both addresses are missing here, yet the message is about delivery, so that address is checked
  // first.
  EXPECT_EQ(MessageDuring([&] { EXPECT_FALSE(form.Validate()); }), u"Please specify delivery address.");
  form.DelivAddrMemo->setPlainText("Jo\n1 Road");
  EXPECT_EQ(MessageDuring([&] { EXPECT_FALSE(form.Validate()); }),
            u"Please specify return address, or check the \"Omit\" box.");
  form.OmitChkBx->setChecked(true);
  EXPECT_EQ(MessageDuring([&] { EXPECT_TRUE(form.Validate()); }), u"");
  // The typed address no longer counts with this choice: now the list of chosen addresses must not
  // be empty.
  form.AddresseeRadBtn2->setChecked(true);
  EXPECT_EQ(MessageDuring([&] { EXPECT_FALSE(form.Validate()); }),
            u"No addresses are currently selected. Please select addresses and try again.");
  // The form is never shown, so isVisible would be false for both fields; isVisibleTo tells
  // whether each would appear with the form.
  EXPECT_FALSE(form.DelivAddrMemo->isVisibleTo(&form));
  EXPECT_TRUE(form.MailListEdt->isVisibleTo(&form));
}

// Index 8 is black and every other index white, so that DarkPixels can tell painted marks from the
// background.
class TPlainColors final : public ISystemColors {
public:
  int32_t SysColor(int32_t index) const override { return index == 8 ? 0 : 0xFFFFFF; }
};

// Dark pixels of the image inside the rectangle given in hundredths of its width and height.
int DarkPixels(const QImage& image, int left, int top, int right, int bottom) {
  // Whole-number division turns the percentages into pixels, and the right and bottom edges are
  // left out. In a 300 by 180 image, 75, 0, 100, 35 covers columns 225 to 299 and rows 0 to 62.
  int dark = 0;
  for (int y = image.height() * top / 100; y < image.height() * bottom / 100; ++y)
    for (int x = image.width() * left / 100; x < image.width() * right / 100; ++x)
      if (qGray(image.pixel(x, y)) < 80) ++dark;
  return dark;
}

// The preview paints with the print palette.
class EnvelopePreviewTest : public EnvelopeFormTest {
protected:
  void SetUp() override {
    EnvelopeFormTest::SetUp();
    // The colours are in place before the colour manager is created and go after it is freed. The
    // pointer is to a member, so it must be cleared before the fixture dies.
    SetSystemColors(&Colors);
    CreateColorManager();
  }
  void TearDown() override {
    FreeColorManager();
    SetSystemColors(nullptr);
    EnvelopeFormTest::TearDown();
  }
  TPlainColors Colors;
};

TEST_F(EnvelopePreviewTest, ThePreviewShowsTheStampAndTheAddressPlacesOfTheOptions) {
  Options().Internal.Envelopes.Width = 9360;
  Options().Internal.Envelopes.Height = 5220;
  Options().Internal.Envelopes.OmitRetAddr = false;
  TEnvelopeForm form(Hooks);
  form.PreviewPaintBx->setFixedSize(300, 180);
  // The stamp's side is (9360 + 5220) / 16, about 911 twips. With 9360 twips across at most 300
  // pixels that is up to 29 pixels, or some 850 dots, so a threshold of 300 leaves room for a
  // margin around the envelope.
  const QImage shown = form.PreviewPaintBx->grab().toImage();
  // The stamp: a filled square of side (width + height) / 16 in the top-right corner.
  EXPECT_GT(DarkPixels(shown, 75, 0, 100, 35), 300);
  EXPECT_GT(DarkPixels(shown, 5, 5, 40, 25), 0) << "return address";
  EXPECT_GT(DarkPixels(shown, 40, 45, 95, 85), 0) << "delivery address";
  form.OmitChkBx->click();
  const QImage omitted = form.PreviewPaintBx->grab().toImage();
  EXPECT_EQ(DarkPixels(omitted, 5, 5, 40, 25), 0) << "an omitted return address is not drawn";
  EXPECT_GT(DarkPixels(omitted, 40, 45, 95, 85), 0);
}

class EnvelopeAddTest : public EnvelopeFormTest {
protected:
  void SetUp() override {
    EnvelopeFormTest::SetUp();
    BeginRtfLoading(Fonts, &Boxes, true);
    RegisterEnvelopeBody();
  }
  void TearDown() override {
    // A null body takes the place of the envelope operation, so that the registration made in
    // SetUp does not reach later tests.
    RegisterOperationBody(otCreateEnvelope, nullptr);
    EndRtfLoading();
    EnvelopeFormTest::TearDown();
  }
  TFixtureFontSystem Fonts;
  TQuietBoxes Boxes;
  TFakeLayoutUpdate Layout;
  TFakeEditingServices Services;
  TFakeEditEnvironment Environment;
  TDocBuilder Builder;
  TEnvelopeRestyle Restyle;
};

TEST_F(EnvelopeAddTest, TwoChosenAddressesMakeTwoEnvelopeSectionsThatOneUndoRemoves) {
  std::unique_ptr<TDoc> doc = BuildRecordingDoc(Builder, TStoryTexts{"Letter\n", {}, {}, {}});
  Current = doc.get();
  std::vector<std::string> offered;
  Hooks.OfferAddDeliveryAddress = [&](const std::string& address) { offered.push_back(address); };
  TEnvelopeForm form(Hooks);
  form.AddresseeRadBtn2->setChecked(true);
  form.OmitChkBx->setChecked(true);
  // Each entry pairs a name with the full address. The list is written directly, so UpdateControls
  // must follow to bring the text of MailListEdt up to date.
  form.Chosen() = {{"Jo", "Jo\r\n1 Road"}, {"Al", "Al\r\n2 Lane"}};
  form.UpdateControls();
  EXPECT_EQ(form.MailListEdt->text(), "2 address(es) selected");
  form.AddToDocBtn->click();
  ASSERT_EQ(doc->SectionCount(), 3);
  // The letter keeps one section and each address adds one, which makes three; the last holds the
  // second address. Its first line is a paragraph of its own, and PlainText writes the paragraph
  // end as a bar.
  EXPECT_EQ(PlainText(*doc, doc->Section(2).FirstPar()), "Al|");
  EXPECT_TRUE(offered.empty()) << "only a single addressee is offered to the books";
  doc->Undo(false);
  EXPECT_EQ(doc->SectionCount(), 1);
  EXPECT_EQ(PlainText(*doc, 0), "Letter|");
}

// A printer whose output fails at the end, with the printer's own error or another one.
class TFailingPrinter final : public IPrinterDevice {
public:
  explicit TFailingPrinter(bool printerError) : FPrinterError(printerError) {}
  std::string Name() const override { return "Failing"; }
  int32_t DotsPerInchX() const override { return 100; }
  int32_t DotsPerInchY() const override { return 100; }
  void SetPaper(int32_t, int32_t, bool) override {}
  void SetDuplex(bool, bool) override {}
  TRect MinimalMargins() const override { return {}; }
  int32_t PhysicalHeight() const override { return 1100; }
  // Each output call throws, so printing fails whichever of them comes first, while the questions
  // about the device still get an answer.
  void StartDoc(const std::string&) override { Fail(); }
  ICanvas& StartPage() override { Fail(); }
  void EndPage() override { Fail(); }
  void EndDoc() override { Fail(); }
  void Finish() override { Fail(); }

private:
  // The noreturn mark lets StartPage, which has to return a canvas, end without a return
  // statement.
  [[noreturn]] void Fail() const {
    if (FPrinterError) throw TPrinterError("out of paper");
    throw std::runtime_error("out of memory");
  }
  bool FPrinterError;
};

TEST_F(EnvelopeAddTest, TheMainWindowIsUsableAgainWhateverErrorEndsPrinting) {
  std::unique_ptr<TDoc> doc = BuildRecordingDoc(Builder, TStoryTexts{"Letter\n", {}, {}, {}});
  Current = doc.get();
  Hooks.PrintDialog = [](TEnvelopePrintSettings&) { return true; };
  for (const bool printerError : {true, false}) {
    Hooks.MakeDevice = [printerError](const TEnvelopePrintSettings&) -> std::unique_ptr<IPrinterDevice> {
      return std::make_unique<TFailingPrinter>(printerError);
    };
    // Declared before the form, so the form is destroyed first and leaves its parent; in the other
    // order the parent would delete a form that lives on the stack.
    QWidget main;
    TEnvelopeForm form(Hooks, &main);
    form.AddresseeRadBtn3->setChecked(true);
    if (printerError) {
      EXPECT_EQ(MessageDuring([&] { form.PrintEnvelopes(); }), u"The envelopes were not printed: out of paper");
    } else {
      // Only the printer's own error becomes a message. Another exception passes through to the
      // caller, and the main window must be enabled again on that way out too.
      EXPECT_THROW(form.PrintEnvelopes(), std::runtime_error);
    }
    EXPECT_TRUE(main.isEnabled()) << printerError;
  }
}

}  // namespace
}  // namespace tessarin::test
