/*
 * Drives the preview panel with real files in a scratch folder and judges it by its state and by
 * the pixels it draws. A test usually gets its panel from Panel(), picks a mode, shows a file,
 * then reads the captions, scroll range, loaded document or rendered image. The mode is kept in
 * the shared Options, so one panel's choice carries over to the next. The larger preview windows
 * are built directly, from fake pages or plain images.
 */
#include "ui/filedialogs/TFilePreviewPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QScreen>
#include <QElapsedTimer>
#include <QImage>

#include <fstream>

#include "FileDialogTestFixture.h"
#include "controls/MessageBoxes.h"
#include "document/model/TDocObject.h"
#include "document/model/TObjectRegistry.h"
#include "foundation/TOptions.h"
#include "ui/filedialogs/PreviewForms.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Counts the pixels whose colour differs from the background. The mask leaves out the alpha byte,
// so two pixels that differ only in opacity count as equal.
int32_t InkedPixels(const QImage& image, QRgb background) {
  int32_t inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) ++inked;
  return inked;
}

class TFilePreviewPanelTest : public TFileDialogTest {
protected:
  // The panel's documents go before the program that laid them out.
  void TearDown() override {
    FPanel.reset();
    TFileDialogTest::TearDown();
  }

  // Each call destroys the panel of the call before, so a reference from an earlier call must not
  // be used again. Events are processed after show so that pending layout and paint work is done
  // before a test reads the panel.
  TFilePreviewPanel& Panel(bool picture = false) {
    FPanel = std::make_unique<TFilePreviewPanel>();
    FPanel->resize(300, 400);
    FPanel->Setup(picture);
    FPanel->show();
    QApplication::processEvents();
    return *FPanel;
  }

  // Held by the fixture and not by the test body, so that TearDown can destroy it before the
  // environment goes.
  std::unique_ptr<TFilePreviewPanel> FPanel;
};

TEST_F(TFilePreviewPanelTest, DocumentsShowInEveryModeAndTheModeIsTheUsersSetting) {
  TSuppressMessages quiet;
  const fs::path file = CopyOf("kitchen-sink.rtf");
  TFilePreviewPanel& panel = Panel();
  const struct {
    TPreviewMode mode;
    bool button;
  } cases[] = {{TPreviewMode::Readable, true}, {TPreviewMode::PageLayout, true}, {TPreviewMode::Properties, false}};
  for (const auto& c : cases) {
    panel.SetMode(c.mode);
    panel.ShowFile(file);
    ASSERT_TRUE(panel.Loaded()) << int(c.mode);
    // The mode is stored as its number, which is how a later panel finds it.
    EXPECT_EQ(Options().Internal.OpenDlgPreview, uint8_t(c.mode));
    EXPECT_TRUE(panel.FrameCaption().isEmpty());
    EXPECT_EQ(panel.PreviewButtonShown(), c.button) << int(c.mode);
    EXPECT_TRUE(panel.ScrollBarShown());
    const QImage shown = panel.Render();
    // The corner pixel serves as the background, so the check does not depend on the colour a mode
    // paints there. More than 100 other pixels show that content was drawn.
    EXPECT_GT(InkedPixels(shown, shown.pixel(0, 0)), 100) << int(c.mode);
  }
  // The properties are the loaded document's: a title is set in the test file.
  ASSERT_FALSE(panel.PropertyLinesShown().empty());
  EXPECT_EQ(panel.PropertyLinesShown()[0].Label, u"Title:");
  EXPECT_FALSE(panel.PropertyLinesShown()[0].Empty);

  // A later panel starts in the mode the user chose last.
  TFilePreviewPanel next;
  // Setup takes over the stored mode. The loop above ended with Properties, so that is what the
  // new panel must report.
  next.Setup(false);
  EXPECT_EQ(next.Mode(), TPreviewMode::Properties);
}

TEST_F(TFilePreviewPanelTest, WhatCannotBeShownShowsNone) {
  TSuppressMessages quiet;
  const fs::path file = CopyOf("kitchen-sink.rtf");
  TFilePreviewPanel& panel = Panel();
  panel.SetMode(TPreviewMode::Readable);
  // A missing file, a name with a wildcard, a folder and an empty path. The loop loads the good
  // file before each of them, so a preview that is left standing is noticed.
  const fs::path cases[] = {Folder / "missing.rtf", Folder / "*.rtf", Folder, fs::path()};
  for (const fs::path& shown : cases) {
    panel.ShowFile(file);
    ASSERT_TRUE(panel.Loaded());
    panel.ShowFile(shown);
    EXPECT_FALSE(panel.Loaded()) << shown;
    EXPECT_EQ(panel.FrameCaption(), QStringLiteral("(None)")) << shown;
    EXPECT_FALSE(panel.PreviewButtonShown()) << shown;
    EXPECT_FALSE(panel.ScrollBarShown()) << shown;
  }

  // "No preview" builds nothing, and leaving it shows the file it kept.
  panel.SetMode(TPreviewMode::None);
  panel.ShowFile(file);
  EXPECT_EQ(panel.FrameCaption(), QStringLiteral("(None)"));
  // No ShowFile is needed here: the panel kept the path while it showed nothing, and the change of
  // mode alone loads it.
  panel.SetMode(TPreviewMode::PageLayout);
  EXPECT_TRUE(panel.Loaded());
  EXPECT_EQ(panel.CurrentFile(), file);
}

// The main story's characters, paragraph ends included.
std::string MainStoryText(TDoc& doc) {
  // Takes Length() bytes of plain text from each paragraph. StoryLastPar is the last paragraph
  // itself, not one past it, hence the <= in the loop.
  std::string text;
  for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i)
    text.append(reinterpret_cast<const char*>(doc.Par(i).Plain().Data()), size_t(doc.Par(i).Length()));
  return text;
}

TEST_F(TFilePreviewPanelTest, ThePropertiesViewReadsOnlyTheProperties) {
  TSuppressMessages quiet;
  const fs::path file = Folder / "minutes.rtf";
  {
    // The stream lives in its own block so that it is closed, and the file complete, before the
    // panel reads it.
    std::ofstream out(file, std::ios::binary);
    out << "{\\rtf1{\\info{\\title Minutes}{\\author Ann}}the body text\\par}";
  }
  TFilePreviewPanel& panel = Panel();
  panel.SetMode(TPreviewMode::Properties);
  panel.ShowFile(file);
  ASSERT_TRUE(panel.Loaded());
  ASSERT_NE(panel.PreviewedDocument(), nullptr);
  EXPECT_EQ(MainStoryText(*panel.PreviewedDocument()).find("body"), std::string::npos);
  // Title, subject and author come first, so three lines are needed before index 2 may be read.
  ASSERT_GE(panel.PropertyLinesShown().size(), 3u);
  EXPECT_EQ(panel.PropertyLinesShown()[0].Value, u"Minutes");
  EXPECT_EQ(panel.PropertyLinesShown()[2].Value, u"Ann");

  // The text views read the whole document again.
  panel.SetMode(TPreviewMode::Readable);
  // The document held so far has no body, so the switch alone must replace it. The pointer is
  // fetched anew below, as the earlier one may no longer be valid.
  ASSERT_TRUE(panel.Loaded());
  EXPECT_NE(MainStoryText(*panel.PreviewedDocument()).find("the body text"), std::string::npos);
}

// A document of many pages: numbered paragraphs of plain text.
fs::path LongDocument(const fs::path& folder) {
  const fs::path file = folder / "long.rtf";
  std::ofstream out(file, std::ios::binary);
  // \fs counts half points, so the text is 12 points high, and 400 such paragraphs run over
  // several pages. The stream closes when the function returns, before a caller opens the file.
  out << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
  for (int i = 1; i <= 400; ++i)
    out << "Paragraph " << i << " of a document long enough to fill many screens of the preview.\\par ";
  out << "}";
  return file;
}

TEST_F(TFilePreviewPanelTest, EveryPageOfALongDocumentCanBeScrolledTo) {
  TSuppressMessages quiet;
  const fs::path file = LongDocument(Folder);
  TFilePreviewPanel& panel = Panel();
  const int32_t screen = QApplication::primaryScreen()->size().height();
  for (const TPreviewMode mode : {TPreviewMode::Readable, TPreviewMode::PageLayout}) {
    panel.SetMode(mode);
    panel.ShowFile(file);
    ASSERT_TRUE(panel.Loaded()) << int(mode);
    ASSERT_GE(panel.PreviewedDocument()->PageCount(), 2) << int(mode);
    // The range is the document's, far beyond one screen or one frame.
    EXPECT_GT(panel.ScrollMaximum(), 2 * screen) << int(mode);
    const QImage top = panel.Render();
    panel.ScrollTo(panel.ScrollMaximum());
    const QImage end = panel.Render();
    EXPECT_NE(top, end) << int(mode);
    // The end of the document is drawn: the last page is there, not an empty frame.
    if (mode == TPreviewMode::Readable) {
      // The last lines stand at the bottom at their own size: the lowest fifth of the frame is
      // inked about as densely as the frame as a whole.
      const QImage bottom = end.copy(0, end.height() * 4 / 5, end.width(), end.height() / 5);
      // The strip is a fifth of the frame, so its ink is multiplied by 5 to compare densities, and
      // a third of the frame's density is enough. With 9000 inked pixels in the frame, the strip
      // needs more than 600.
      EXPECT_GT(InkedPixels(bottom, qRgb(255, 255, 255)) * 5, InkedPixels(end, qRgb(255, 255, 255)) / 3) << int(mode);
    } else {
      // In page layout the corner shows the space around the page. Some of that colour must be
      // present, and more than a tenth of the frame must differ from it, or no page was drawn.
      const QRgb space = end.pixel(0, 0);
      EXPECT_GT(end.width() * end.height() - InkedPixels(end, space), 0) << int(mode);
      EXPECT_GT(InkedPixels(end, space), end.width() * end.height() / 10) << int(mode);
    }
    panel.ScrollTo(0);
  }
  // The full preview lays out every page too, not only the first.
  TDoc* full = panel.FullPreviewDocument();
  // The loop left the panel in PageLayout, so both documents are laid out in pages and their
  // counts can be compared.
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->PageCount(), panel.PreviewedDocument()->PageCount());
}

TEST_F(TFilePreviewPanelTest, ReadableViewNarrowsWidePicturesToTheFlow) {
  TSuppressMessages quiet;
  QImage picture(100, 50, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
  }
  // Ten inches wide, five high: far wider than the panel.
  const fs::path file = Folder / "wide-picture.rtf";
  // The goal sizes are in twips, 1440 to the inch, and the picture's bytes follow as hex digits.
  // The unnamed stream is destroyed at the end of the statement, which closes the file before it
  // is shown.
  std::ofstream(file, std::ios::binary)
      << "{\\rtf1\\ansi Before\\par {\\pict\\pngblip\\picw100\\pich50\\picwgoal14400\\pichgoal7200 "
      << png.toHex().toStdString() << "}\\par After\\par}";
  TFilePreviewPanel& panel = Panel();
  panel.SetMode(TPreviewMode::Readable);
  panel.ShowFile(file);
  ASSERT_TRUE(panel.Loaded());
  TDoc& doc = *panel.PreviewedDocument();
  ASSERT_EQ(doc.ObjectRegistry().Count(), 1);
  TDocObject& object = doc.ObjectRegistry().Object(0);
  // Turns twips into pixels: at 96 pixels to the inch, one pixel is 15 twips.
  const int32_t flow = doc.Section(0).PageParams.PageWidth / 15;
  const int32_t shownWidth = object.GetPixelSize().Width * object.GetScale().Horz / 100;
  EXPECT_LE(shownWidth, flow);
  // The lower bound catches a picture shrunk too far. The scale is a whole percentage, so an exact
  // fit cannot be expected: with a flow of 300 pixels, widths from 271 to 300 pass.
  EXPECT_GT(shownWidth, flow * 9 / 10);
  // The picture keeps its proportions.
  EXPECT_NEAR(object.GetScale().Vert, object.GetScale().Horz, 1);
}

// Pages of one colour each, counting how often they are drawn.
class TFakePages final : public IPreviewPages {
public:
  std::vector<QSize> Sizes;
  int32_t Rendered = 0;
  int32_t PageCount() override { return int32_t(Sizes.size()); }
  // at throws for an index outside the list, so a form that asks for a page that does not exist
  // fails the test.
  QSize PageSize(int32_t index) override { return Sizes.at(size_t(index)); }
  QImage RenderPage(int32_t index) override {
    ++Rendered;
    QImage page(Sizes.at(size_t(index)), QImage::Format_RGB32);
    // Only page 0 is red, so a red pixel in the window proves that the first page was drawn there.
    page.fill(index == 0 ? Qt::red : Qt::blue);
    return page;
  }
};

TEST_F(TFilePreviewPanelTest, FullPreviewLaysOutEveryPageAndDrawsOnlyThoseInView) {
  TSuppressMessages quiet;
  TFilePreviewPanel& panel = Panel();
  panel.SetMode(TPreviewMode::PageLayout);
  panel.ShowFile(CopyOf("kitchen-sink.rtf"));
  TDoc* doc = panel.FullPreviewDocument();
  ASSERT_NE(doc, nullptr);
  ASSERT_GE(doc->PageCount(), 1);
  const std::unique_ptr<IPreviewPages> pages = DocPreviewPages(*doc);
  const QSize size = pages->PageSize(0);
  const QImage first = pages->RenderPage(0);
  EXPECT_EQ(first.size(), size);
  EXPECT_GT(InkedPixels(first, qRgb(255, 255, 255)), 100);

  TFakePages fake;
  fake.Sizes = {{400, 600}, {600, 400}, {400, 600}};
  TDocPreviewForm form(fake, nullptr);
  // Pages stand below each other, 10 pixels apart and from the edge, centred on the widest one.
  // The first is at (600 - 400) / 2 + 10 = 110 from the left, the second at 10 + 600 + 10 = 620
  // from the top, and the third at 620 + 400 + 10 = 1030.
  EXPECT_EQ(form.PageRect(0), QRect(110, 10, 400, 600));
  EXPECT_EQ(form.PageRect(1), QRect(10, 620, 600, 400));
  EXPECT_EQ(form.PageRect(2), QRect(110, 1030, 400, 600));
  // A height of 500 ends above 620, where the second page starts, so painting has no reason to ask
  // for it.
  form.resize(700, 500);
  const QImage shown = form.grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(300, 300)), QColor(Qt::red));
  // Only the first page is in view.
  EXPECT_EQ(fake.Rendered, 1);
}

TEST_F(TFilePreviewPanelTest, PicturesAreShrunkToTheFrameAndCaptionedWithTheirSize) {
  QImage picture(2000, 1000, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const fs::path file = Folder / "wide.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
  QImage small(40, 30, QImage::Format_RGB32);
  small.fill(Qt::blue);
  const fs::path smallFile = Folder / "small.png";
  ASSERT_TRUE(small.save(QString::fromStdString(smallFile.string())));

  TFilePreviewPanel& panel = Panel(true);
  // The picture panel always previews, whatever the documents' mode.
  Options().Internal.OpenDlgPreview = 0;
  panel.ShowFile(file);
  ASSERT_TRUE(panel.Loaded());
  EXPECT_TRUE(panel.CaptionText().startsWith(QStringLiteral(" (2000x1000), "))) << panel.CaptionText().toStdString();
  EXPECT_TRUE(panel.PreviewButtonShown());
  EXPECT_FALSE(panel.ScrollBarShown());
  const QImage shown = panel.Render();
  const QSize drawn = panel.PictureDrawnSize();
  // Four pixels of the width stay free. The picture is twice as wide as high, so the drawn height
  // is half the width, give or take one for rounding.
  EXPECT_EQ(drawn.width(), shown.width() - 4);
  EXPECT_NEAR(drawn.height(), drawn.width() / 2, 1);
  // Centred: red in the middle, the background at the top edge.
  EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
  EXPECT_NE(QColor(shown.pixel(shown.width() / 2, 1)), QColor(Qt::red));

  // A larger panel shows the picture larger once the resizing rests.
  panel.resize(500, 400);
  QElapsedTimer waited;
  waited.start();
  // The picture is fitted again only after a delay, so events are processed until the drawn width
  // changes. The limit of 3 seconds lets a panel that never reacts fail the checks below and not
  // hang the test.
  while (panel.PictureDrawnSize().width() == drawn.width() && waited.elapsed() < 3000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(panel.PictureDrawnSize().width(), panel.Render().width() - 4);
  EXPECT_GT(panel.PictureDrawnSize().width(), drawn.width());

  panel.ShowFile(smallFile);
  // A picture that fits the frame is not enlarged.
  EXPECT_EQ(panel.PictureDrawnSize(), QSize(40, 30));

  // The file exists but cannot be decoded. The caption must then be empty, with nothing left of
  // the small picture shown before it.
  std::ofstream(Folder / "broken.png") << "not a picture";
  panel.ShowFile(Folder / "broken.png");
  EXPECT_FALSE(panel.Loaded());
  EXPECT_TRUE(panel.CaptionText().isEmpty());
}

TEST_F(TFilePreviewPanelTest, PictureWindowFitsThePictureOrIsMaximised) {
  QImage small(300, 200, QImage::Format_RGB32);
  small.fill(Qt::green);
  // The picture is handed over as an image; no small.png is written in this test.
  TImagePreviewForm fits(small, Folder / "small.png", true, nullptr);
  EXPECT_FALSE(fits.PlannedMaximised());
  EXPECT_EQ(fits.PictureRect(fits.PlannedClientSize()).size(), QSize(300, 200));
  EXPECT_EQ(fits.windowTitle(), QStringLiteral("Preview (zoom: 100%)"));

  QImage huge(4000, 1000, QImage::Format_RGB32);
  huge.fill(Qt::green);
  TImagePreviewForm shrunk(huge, Folder / "huge.png", true, nullptr);
  EXPECT_TRUE(shrunk.PlannedMaximised());
  // Four pixels on each side leave 1000x500 of the 1008x508. The ratios are 4000 / 1000 = 4 and
  // 1000 / 500 = 2; the larger one wins and gives 1000x250, whose top is then at 4 + 125 = 129.
  const QRect rect = shrunk.PictureRect(QSize(1008, 508));
  EXPECT_EQ(rect.size(), QSize(1000, 250));
  EXPECT_EQ(rect.top(), 4 + (500 - 250) / 2);

  // A narrow picture still gets a window of at least 120 pixels.
  QImage narrow(10, 100, QImage::Format_RGB32);
  // The image is left unfilled, since only its size matters here.
  TImagePreviewForm thin(narrow, Folder / "thin.png", true, nullptr);
  EXPECT_GE(thin.PlannedClientSize().width(), 120);
}

}  // namespace
}  // namespace tessarin::test
