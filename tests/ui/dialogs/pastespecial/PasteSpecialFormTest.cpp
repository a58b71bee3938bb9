/*
 * Checks which clipboard formats a paste dialog offers and which one it preselects. The offering
 * functions are tried alone against a fake clipboard, then a live form is driven by the real Qt
 * clipboard. Each change to the system clipboard is followed by a pass of the event loop before
 * the form's list is read.
 */
#include "ui/dialogs/pastespecial/PasteSpecialForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include "controls/TDlgButtons.h"
#include "platform/qt/QtClipboard.h"
#include "support/FakeClipboard.h"

namespace tessarin::test {
namespace {

std::vector<std::u16string> Names(const std::vector<TPasteSpecialItem>& items) {
  std::vector<std::u16string> names;
  for (const TPasteSpecialItem& item : items) names.push_back(item.Name);
  return names;
}

TEST(PasteSpecialFormTest, TheTableOrderOfTheFormatsTheClipboardHolds) {
  TFakeClipboard clipboard;
  EXPECT_TRUE(OfferedPasteFormats(clipboard).empty());
  clipboard.Put(ClipboardMime::FileList, "file:///tmp/a.txt\r\n");
  clipboard.Put(ClipboardMime::Jpeg, "x");
  clipboard.Put(ClipboardMime::Rtf, "{\\rtf1 x}");
  clipboard.Put(ClipboardMime::PlainText, "x");
  // The result follows table order, not the order of the puts: the file list went in first and
  // comes out last. One plain text entry yields two items, so four puts give five names.
  EXPECT_EQ(Names(OfferedPasteFormats(clipboard)),
            (std::vector<std::u16string>{u"Plain Text", u"Plain UNICODE Text", u"Rich Text Format", u"Bitmap", u"Files"}));
  EXPECT_EQ(MimeOfPasteFormat(PasteFormat::Bitmap, clipboard), ClipboardMime::Jpeg);
  EXPECT_EQ(MimeOfPasteFormat(PasteFormat::Metafile, clipboard), "");
}

TEST(PasteSpecialFormTest, TheListFollowsTheClipboardAndKeepsTheRememberedFormat) {
  QClipboard* system = QGuiApplication::clipboard();
  system->clear();
  TQtClipboard clipboard;
  TPasteSpecialForm form(clipboard, PasteFormat::Rtf, nullptr);
  TDlgButton* ok = form.DlgButtons().Button(DlgButtonKind::Ok);
  EXPECT_EQ(form.FmtLstBx->count(), 0);
  EXPECT_FALSE(ok->isEnabled()) << "nothing to paste";

  system->setText(QStringLiteral("words"));
  QCoreApplication::processEvents();
  EXPECT_EQ(form.FmtLstBx->count(), 2);
  EXPECT_EQ(form.ChosenFormat(), PasteFormat::Text) << "the remembered format is absent: the first";
  EXPECT_TRUE(ok->isEnabled());

  auto* data = new QMimeData;
  data->setText(QStringLiteral("words"));
  data->setData(QString::fromLatin1(ClipboardMime::Rtf), QByteArray("{\\rtf1 words}"));
  // The clipboard takes ownership of data, so the test does not delete it. Rich text is chosen
  // again although plain text was selected meanwhile: the fallback did not replace the remembered
  // format.
  system->setMimeData(data);
  QCoreApplication::processEvents();
  ASSERT_EQ(form.FmtLstBx->count(), 3);
  EXPECT_EQ(form.ChosenFormat(), PasteFormat::Rtf);
  system->clear();
}

}  // namespace
}  // namespace tessarin::test
