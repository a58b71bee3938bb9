// The Envelopes dialog as the program runs it: the full-size preview of the envelope to print.
#include <gtest/gtest.h>

#include <QImage>

#include "app/MainWindowFixture.h"
#include "app/ProgramAreas.h"
#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/envelope/EnvelopeForm.h"

namespace tessarin {
namespace {

class EnvelopesTest : public test::TMainWindowTest {
protected:
  TEnvelopeHooks Hooks() {
    TEnvelopeHooks hooks;
    hooks.MakeScratchDoc = MakeHiddenDoc;
    hooks.Paginate = LayOutHiddenDoc;
    hooks.ShowPreview = [this](const QImage& picture) { Shown.push_back(picture); };
    return hooks;
  }
  // The share of the picture's pixels that are not white.
  static double Inked(const QImage& picture, QRect part) {
    int inked = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
      for (int x = part.left(); x <= part.right(); ++x)
        if ((picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++inked;
    return double(inked) / (part.width() * part.height());
  }
  std::vector<QImage> Shown;
};

TEST_F(EnvelopesTest, TheFullPreviewShowsTheEnvelopeAtItsSizeWithBothAddresses) {
  TEnvelopeForm form(Hooks());
  form.DelivAddrMemo->setPlainText(QStringLiteral("Jo Bloggs\n1 Long Road\nSpringfield"));
  form.RetAddrMemo->setPlainText(QStringLiteral("Me\n2 Lane"));
  form.OmitChkBx->setChecked(false);
  form.show();
  test::PressWithSpace(*form.PreviewBtn);
  ASSERT_EQ(Shown.size(), 1u);
  test::SaveScreenshot(form, QStringLiteral("envelopes-form"));
  Shown[0].save(QCoreApplication::applicationDirPath() + QStringLiteral("/envelope-full-preview.png"));
  const TEnvelopeOptions& envelope = Options().Internal.Envelopes;
  // At 96 pixels an inch: the envelope's own size.
  EXPECT_NEAR(Shown[0].width(), envelope.Width * 96 / 1440, 1);
  EXPECT_NEAR(Shown[0].height(), envelope.Height * 96 / 1440, 1);
  const QImage& picture = Shown[0];
  // The return address in the upper left corner, the delivery address from the middle on.
  EXPECT_GT(Inked(picture, QRect(0, 0, picture.width() / 3, picture.height() / 3)), 0.001);
  EXPECT_GT(Inked(picture, QRect(picture.width() * 2 / 5, picture.height() / 2, picture.width() / 2, picture.height() / 3)),
            0.001);
  EXPECT_EQ(Inked(picture, QRect(picture.width() * 3 / 4, 0, picture.width() / 4 - 1, picture.height() / 3)), 0.0);

  // Without a delivery address the dialog says so instead.
  form.DelivAddrMemo->clear();
  EXPECT_EQ(test::MessageDuring([&form] { form.PreviewBtn->click(); }), u"Please specify delivery address.");
  EXPECT_EQ(Shown.size(), 1u);
}

}  // namespace
}  // namespace tessarin
