// PDF output checked from outside: the file passes qpdf's checker, poppler gives its text, fonts
// and pages back, and a page rendered by poppler shows ink where the screen canvas puts it.
#include "platform/qt/QtPdfCanvas.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "foundation/ScratchFolders.h"
#include "platform/IPrinterDevice.h"
#include "platform/pdf/FileSizeLimit.h"

namespace tessarin {

namespace {

namespace fs = std::filesystem;

// Red is the low byte and blue the third, so this is pure red with no blue at all.
constexpr uint32_t PdfTestRed = 0x0000FF;  // COLORREF

// Status stays -1 when the command could not be started, so a test for zero fails then too.
struct TPdfToolResult {
  int Status = -1;
  std::string Output;
};

// Standard error is merged into Output so that a failing check can print the tool's own complaint.
// The pipe is read to its end before pclose, and Status is what pclose returns, zero only for a
// successful exit.
TPdfToolResult RunPdfTool(const std::string& command) {
  TPdfToolResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.Output.append(buffer, n);
  result.Status = ::pclose(pipe);
  return result;
}

bool HavePdfTools() {
  return std::system("command -v qpdf pdftotext pdffonts pdfinfo pdftoppm > /dev/null 2>&1") == 0;
}

// Keeps the shell from splitting the path at spaces; the path must hold no single quote, which
// would end the quoting.
std::string Quoted(const fs::path& file) { return "'" + file.string() + "'"; }

// The cast is unchecked: it relies on SystemFonts() being the Qt font system in this test program.
TQtFontSystem& PdfTestFonts() { return static_cast<TQtFontSystem&>(SystemFonts()); }

// A negative height gives the em size, which the run test relies on when it asks for -2048.
TFontRequest PdfTestFont(const char* face, int32_t height) {
  TFontRequest font;
  font.FaceName = face;
  font.Height = height;
  return font;
}

// Advances as layout measures them, a surrogate pair's on its first unit.
std::vector<int32_t> MeasuredAdvances(const TFontRequest& font, std::u16string_view text) {
  TQtTextMeasurer measurer(PdfTestFonts());
  std::vector<int32_t> advances;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool pair = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size();
    advances.push_back(measurer.TextExtent(font, text.substr(i, pair ? 2 : 1)));
    // The second unit gets a zero so that there is one advance for each UTF-16 unit. In u"Bold
    // \U0001D400 letter" the pair sits at 5 and 6: entry 5 holds its width, entry 6 is 0, and 14
    // units give 14 advances.
    if (pair) advances.push_back(0), ++i;
  }
  return advances;
}

// The page content streams of a file, inflated.
std::vector<std::string> PdfTestContents(const std::string& pdf) {
  std::vector<std::string> contents;
  for (size_t at = 0; (at = pdf.find(">>\nstream\n", at)) != std::string::npos;) {
    // The marker searched for is 10 characters long, so start is the first byte of the packed
    // data.
    const size_t start = at + 10, end = pdf.find("\nendstream", start);
    if (end == std::string::npos) break;
    // qUncompress wants the expected size in front of the zlib data as four big-endian bytes; 00
    // 10 00 00 is 1048576.
    QByteArray packed(4, '\0');
    packed[1] = char(0x10);  // a megabyte: room for any stream the test makes
    packed.append(pdf.data() + start, qsizetype(end - start));
    const QByteArray plain = qUncompress(packed);
    // Only streams with text or rectangle operators are kept. Fonts and pictures fall out here,
    // and so does a stream that does not inflate, since qUncompress then returns an empty array.
    if (plain.contains("BT\n") || plain.contains(" re\n")) contents.emplace_back(plain.constData(), size_t(plain.size()));
    at = end;
  }
  return contents;
}

// The numbers of each TJ array: glyph strings are skipped, escapes and all.
std::vector<int> TjAdjustmentCounts(const std::string& content) {
  std::vector<int> counts;
  for (size_t at = 0; (at = content.find("Tm\n[", at)) != std::string::npos;) {
    int numbers = 0;
    bool inNumber = false;
    // Skips the four characters of the marker to stand just inside the bracket. With
    // [(W)-3(a)12(v)] the result is 2: a digit or minus sign starts a number, and the next glyph
    // string ends it.
    for (at += 4; at < content.size() && content[at] != ']'; ++at) {
      if (content[at] == '(') {
        for (++at; at < content.size() && content[at] != ')'; ++at)
          if (content[at] == '\\') ++at;
        inNumber = false;
      } else if (!inNumber && (content[at] == '-' || std::isdigit(uint8_t(content[at])))) {
        ++numbers;
        inNumber = true;
      }
    }
    counts.push_back(numbers);
  }
  return counts;
}

// The search resumes one character after each hit, so overlapping occurrences count as well.
size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Binary mode keeps the bytes as they are; a file that cannot be opened reads as an empty string.
std::string ReadPdfTestFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(QtPdfCanvasTest, TextShapesAndPicturesMakeAValidFileThatGivesItsTextBack) {
  if (!HavePdfTools()) GTEST_SKIP() << "qpdf or poppler-utils are not installed";
  test::TScratchDir scratch;
  const fs::path file = scratch.Path() / "mixed.pdf";
  // The family may not be installed. Only when it resolves to itself are the CFF text drawn and
  // its row in the font list expected.
  const bool cffFace = PdfTestFonts().ResolveFamily("Nimbus Sans") == "Nimbus Sans";
  TBitmap32 picture = TBitmap32::Make(16, 16);
  // Alpha rises from 0 in the left column to 240 in the right one, so the picture cannot be stored
  // without a mask.
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) picture.SetPixel(x, y, uint32_t(x * 16) << 24 | 0x3080C0);
  {
    // Paper sizes are in twentieths of a point: 12240 x 15840 is 612 x 792 points, the size
    // pdfinfo must report for page 1.
    TQtPdfCanvas canvas(file, 12240, 15840, 300, PdfTestFonts());
    canvas.SetTitle("Mixed pages");
    canvas.SetFont(PdfTestFont("Times New Roman", -50));
    canvas.TextOut(300, 300, "Caf\xE9 au lait", 1252);
    const TFontRequest sans = PdfTestFont("DejaVu Sans", -40);
    const std::u16string math = u"Bold \U0001D400 letter";
    canvas.SetFont(sans);
    canvas.TextOutW(300, 400, math, MeasuredAdvances(sans, math));
    if (cffFace) {
      canvas.SetFont(PdfTestFont("Nimbus Sans", -40));
      canvas.TextOut(300, 500, "Outlines in CFF", 1252);
    }
    TFontRequest wide = PdfTestFont("Arial", -40);
    wide.Width = 40;
    canvas.SetFont(wide);
    canvas.TextOut(300, 600, "Stretched", 1252);
    canvas.SetFont(PdfTestFont("Arial", -40));
    // Escapement counts tenths of a degree, so 900 turns the run by 90 degrees. It is set back to
    // 0 so that the later runs are level again.
    canvas.SetTextEscapement(900);
    canvas.TextOut(200, 1500, "Upwards", 1252);
    canvas.SetTextEscapement(0);
    {
      // The guard's block closes before the picture is drawn: the triangle ends at y 1000 and the
      // picture starts at 1100, so a clip still in force would hide it.
      TCanvasStateGuard guard(canvas);
      TCanvasPath triangle;
      triangle.MoveTo({300, 700}), triangle.LineTo({900, 700}), triangle.LineTo({600, 1000}), triangle.Close();
      canvas.ClipPath(triangle, TFillRule::Alternate, TClipCombine::Intersect);
      TCanvasPath square;
      square.MoveTo({300, 700}), square.LineTo({900, 700}), square.LineTo({900, 1000}), square.LineTo({300, 1000});
      square.Close();
      TShapePen pen;
      pen.Style = TPenStyle::DashDot;
      pen.Width = 3;
      canvas.DrawPath(square, {TBrushStyle::Hatch, PdfTestRed, 5, nullptr}, pen, TFillRule::Winding);
    }
    canvas.DrawBitmap(picture, {0, 0, 16, 16}, {300, 1100, 460, 1260});
    canvas.NewPage(11906, 16838);  // A4
    canvas.DrawBitmap(picture, {0, 0, 16, 16}, {300, 300, 460, 460});
    canvas.TextOut(300, 600, "Second page", 1252);
    canvas.NewPage(15840, 12240);
    canvas.TextOut(300, 300, "Third page", 1252);
    canvas.Finish();
  }

  // qpdf exits with a non-zero status for warnings as well as errors, so the file must give
  // neither.
  const TPdfToolResult check = RunPdfTool("qpdf --check " + Quoted(file));
  EXPECT_EQ(check.Status, 0) << check.Output;

  // The final dash sends the text to standard output. The byte E9 of code page 1252 has to come
  // back as the UTF-8 pair C3 A9, which shows that the character map works.
  const TPdfToolResult text = RunPdfTool("pdftotext -enc UTF-8 " + Quoted(file) + " -");
  for (const char* expected : {"Caf\xC3\xA9 au lait", "Bold \xF0\x9D\x90\x80 letter", "Stretched", "Second page",
                               "Third page", "Upwards"})
    EXPECT_NE(text.Output.find(expected), std::string::npos) << expected << " in\n" << text.Output;
  if (cffFace) {
    EXPECT_NE(text.Output.find("Outlines in CFF"), std::string::npos) << text.Output;
  }

  // Each face once, embedded as a subset with its character map.
  const TPdfToolResult fonts = RunPdfTool("pdffonts " + Quoted(file));
  // The six capitals and the plus sign mark a subset; the three yes columns are embedded, subset
  // and Unicode map. A font that lacks one of them does not match, and the count below comes out
  // short.
  const std::regex row(R"(([A-Z]{6})\+(\S+)\s+(CID TrueType|CID Type 0C(?: \(OT\))?)\s+Identity-H\s+yes\s+yes\s+yes)");
  std::vector<std::string> faces;
  bool cffRow = false;
  for (auto it = std::sregex_iterator(fonts.Output.begin(), fonts.Output.end(), row); it != std::sregex_iterator(); ++it) {
    faces.push_back((*it)[2]);
    cffRow = cffRow || (*it)[3].str().find("Type 0C") != std::string::npos;
  }
  // Three families are always asked for: Times New Roman, DejaVu Sans and Arial, whose plain,
  // stretched and turned runs must share one font. Nimbus Sans makes the fourth.
  EXPECT_EQ(faces.size(), cffFace ? 4u : 3u) << fonts.Output;
  EXPECT_EQ(cffRow, cffFace) << fonts.Output;

  // Given a page range, pdfinfo prints a size for each page. A4 shows as 595.3 x 841.9, from 11906
  // / 20 and 16838 / 20.
  const TPdfToolResult info = RunPdfTool("pdfinfo -f 1 -l 3 " + Quoted(file));
  for (const char* line : {R"(Title:\s+Mixed pages\n)", R"(Creator:\s+Tessarin\n)", R"(Page\s+1 size:\s+612 x 792 pts)",
                           R"(Page\s+2 size:\s+595.3 x 841.9 pts)", R"(Page\s+3 size:\s+792 x 612 pts)"})
    EXPECT_TRUE(std::regex_search(info.Output, std::regex(line))) << line << " in\n" << info.Output;

  // The picture drawn on two pages is stored once, its alpha as a soft mask.
  const std::string pdf = ReadPdfTestFile(file);
  // The colours are one image and the mask is another. A second copy for page 2 would make four
  // images and two mask references.
  EXPECT_EQ(CountOf(pdf, "/Subtype /Image\n"), 2u);
  EXPECT_EQ(CountOf(pdf, "/SMask "), 1u);
}

TEST(QtPdfCanvasTest, APageRendersWhereTheScreenCanvasDraws) {
  if (!HavePdfTools()) GTEST_SKIP() << "poppler-utils are not installed";
  // One set of drawing calls goes through ICanvas to both the bitmap and the PDF, so differences
  // in the result come from the canvases.
  const auto draw = [](ICanvas& canvas) {
    canvas.FillRect({10, 10, 50, 30}, PdfTestRed);
    const TPoint line[] = {{10, 40}, {50, 40}, {50, 60}};
    canvas.Polyline(line, PdfTestRed, 1);
    canvas.SetFont(PdfTestFont("Arial", -24));
    canvas.SetTextColor(0);
    canvas.TextOut(70, 20, "Hxlg", 1252);
    canvas.SetFont(PdfTestFont("Times New Roman", 30));
    canvas.SetTextAlign(TTextAlign::Baseline);
    canvas.TextOut(130, 80, "Tq", 1252);
  };
  TBitmap32 screen = TBitmap32::Make(200, 100);
  {
    auto canvas = MakeBitmapCanvas(screen);
    canvas->FillRect({0, 0, 200, 100}, 0xFFFFFF);
    draw(*canvas);
  }
  test::TScratchDir scratch;
  const fs::path file = scratch.Path() / "small.pdf";
  {
    // At 72 pixels per inch a pixel of the surface is a point of the page.
    TQtPdfCanvas canvas(file, 200 * 20, 100 * 20, 72, PdfTestFonts());
    draw(canvas);
    canvas.Finish();
  }
  // At 72 dots per inch the 200 x 100 point page becomes 200 x 100 pixels, so coordinates compare
  // directly. With -singlefile the tool adds only .png to the given name, without a page number.
  const TPdfToolResult render = RunPdfTool("pdftoppm -r 72 -png -singlefile " + Quoted(file) + " " +
                                           Quoted(scratch.Path() / "small"));
  ASSERT_EQ(render.Status, 0) << render.Output;
  const QImage paper(QString::fromStdString((scratch.Path() / "small.png").string()));
  ASSERT_EQ(paper.width(), 200);
  ASSERT_EQ(paper.height(), 100);

  const auto isRed = [](QRgb p) { return qRed(p) > 230 && qGreen(p) < 25 && qBlue(p) < 25; };
  const auto isWhite = [](QRgb p) { return qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230; };
  // The scan takes in one pixel around the rectangle, which shows that right and bottom are
  // exclusive: column 49 is red, column 50 is white.
  for (int y = 9; y <= 30; ++y)
    for (int x = 9; x <= 50; ++x) {
      const bool inside = x >= 10 && x < 50 && y >= 10 && y < 30;
      EXPECT_TRUE(inside ? isRed(paper.pixel(x, y)) : isWhite(paper.pixel(x, y))) << x << "," << y;
    }
  // The line covers its first pixels, not its last, and nothing beside it.
  const struct {
    int x, y;
    bool red;
  } line[] = {{10, 40, true}, {49, 40, true}, {50, 40, true}, {50, 59, true}, {50, 60, false}, {10, 41, false},
              {10, 39, false}, {51, 50, false}, {49, 50, false}};
  // The corner 50,40 is the uncovered end of the first segment but the first pixel of the second,
  // hence red; 50,60 ends the whole line and stays white.
  for (const auto& c : line)
    EXPECT_EQ(isRed(paper.pixel(c.x, c.y)), c.red) << c.x << "," << c.y;

  // Each run's ink within a pixel or two of where the screen puts it.
  const auto inkBox = [](auto dark, TRect area) {
    // The box starts inside out, so the first dark pixel sets all four sides; right and bottom are
    // exclusive. Without ink, Left stays at or beyond Right, which the ASSERT_LT below catches for
    // the screen.
    TRect box{area.Right, area.Bottom, area.Left, area.Top};
    for (int32_t y = area.Top; y < area.Bottom; ++y)
      for (int32_t x = area.Left; x < area.Right; ++x)
        if (dark(x, y)) {
          box.Left = std::min(box.Left, x), box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x + 1), box.Bottom = std::max(box.Bottom, y + 1);
        }
    return box;
  };
  // Both areas begin right of the red shapes, which have no blue and would otherwise count as ink.
  // The first holds the run at x 70, the second the one at 130.
  for (const TRect area : {TRect{60, 0, 128, 60}, TRect{128, 40, 200, 100}}) {
    const TRect onScreen = inkBox([&](int32_t x, int32_t y) { return (screen.Pixel(x, y) & 0xFF) < 128; }, area);
    const TRect onPaper = inkBox([&](int32_t x, int32_t y) { return qBlue(paper.pixel(x, y)) < 128; }, area);
    ASSERT_LT(onScreen.Left, onScreen.Right) << "the screen shows the run";
    EXPECT_NEAR(onPaper.Left, onScreen.Left, 2);
    EXPECT_NEAR(onPaper.Right, onScreen.Right, 2);
    EXPECT_NEAR(onPaper.Top, onScreen.Top, 2);
    EXPECT_NEAR(onPaper.Bottom, onScreen.Bottom, 2);
  }
}

TEST(QtPdfCanvasTest, RunsAdjustOnlyWhereTheyDriftAndRepeatNoSettings) {
  test::TScratchDir scratch;
  const fs::path file = scratch.Path() / "runs.pdf";
  // At an em of the face's own units the face's advances are whole pixels.
  const TFontRequest font = PdfTestFont("Times New Roman", -2048);
  TQtFace& face = PdfTestFonts().Face(font);
  // With 2048 units to the em and an em of 2048 pixels, one font unit is one pixel, so the exact
  // advances need no rounding.
  ASSERT_EQ(face.Metrics().UnitsPerEm, 2048);
  const std::string text = "Wavy text";
  std::vector<int32_t> exact, wider;
  for (char c : text) {
    exact.push_back(face.Advance(face.Glyph(char32_t(uint8_t(c)))));
    // Three pixels more for each glyph make the run drift from the font's own widths at every
    // step.
    wider.push_back(exact.back() + 3);
  }
  {
    TQtPdfCanvas canvas(file, 12240, 15840, 600, PdfTestFonts());
    canvas.SetFont(font);
    canvas.TextOut(0, 0, text, 1252, exact);
    canvas.TextOut(0, 3000, text, 1252, wider);
    canvas.SetTextColor(PdfTestRed);
    canvas.TextOut(0, 6000, text, 1252, exact);
    canvas.Finish();
  }
  const std::vector<std::string> contents = PdfTestContents(ReadPdfTestFile(file));
  ASSERT_EQ(contents.size(), 1u);
  const std::string& page = contents[0];
  const int glyphs = int(text.size());
  // The nine glyphs of the wider run need an adjustment in each of the eight gaps, none after the
  // last; the two exact runs need none.
  EXPECT_EQ(TjAdjustmentCounts(page), (std::vector<int>{0, glyphs - 1, 0})) << page;
  // Three runs share one font setting, and the colour is written twice: at first and for the
  // change to red. Repeating the settings with each run would give three of both.
  EXPECT_EQ(CountOf(page, " Tf\n"), 1u) << page;
  EXPECT_EQ(CountOf(page, "rg\n"), 2u) << page;
}

TEST(QtPdfCanvasTest, AFullDiskIsReportedAndLeavesTheOldFile) {
  test::TScratchDir scratch;
  const fs::path file = scratch.Path() / "full.pdf";
  test::WriteText(file, "old");
  TBitmap32 noise = TBitmap32::Make(256, 256);
  uint32_t seed = 2463534242u;
  for (uint8_t& byte : noise.Pixels) {
    // A fixed seed gives the same noise on each run. These xor shifts never reach zero from a
    // non-zero seed, so the sequence does not die out.
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    byte = uint8_t(seed >> 24);
  }
  noise.Opaque = true;
  {
    // The limit is 65536 bytes, while the colours of one 256 x 256 picture alone take 196608. The
    // device is declared after the limit and so is destroyed first, with the limit still in force.
    const test::TFileSizeLimit limit(1 << 16);
    auto device = MakePdfPrinter(file, 300);
    // The job hears of it at the next sheet or at the end, whichever comes first.
    bool reported = false;
    try {
      device->StartDoc("Full");
      for (int32_t sheet = 0; sheet < 3; ++sheet) {
        ICanvas& canvas = device->StartPage();
        // Pictures that do not compress, a different one on each sheet.
        noise.Pixels[0] = uint8_t(sheet);
        // An unchanged picture could be stored once and reused, as on the mixed pages, and later
        // sheets would then add hardly any data.
        canvas.DrawBitmap(noise, {0, 0, 256, 256}, {0, 0, 512, 512});
        device->EndPage();
      }
      device->EndDoc();
      device->Finish();
    } catch (const TPrinterError& e) {
      reported = true;
      EXPECT_NE(std::string(e.what()).find("PDF file " + file.string()), std::string::npos) << e.what();
    }
    EXPECT_TRUE(reported);
  }
  EXPECT_EQ(ReadPdfTestFile(file), "old");
  // The old file is the only entry left in the folder, so no partly written file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Path()), fs::directory_iterator()), 1);
}

TEST(QtPdfPrinterDeviceTest, SheetsTakeTheirPaperAndEveryDocumentGoesIntoTheOneFile) {
  test::TScratchDir scratch;
  const fs::path file = scratch.Path() / "job.pdf";
  auto device = MakePdfPrinter(file, 300);
  EXPECT_EQ(device->Name(), "job.pdf");
  EXPECT_EQ(device->MinimalMargins(), TRect{});
  EXPECT_TRUE(device->Papers().empty());
  // The flag decides the orientation, not the order of the sides: 12240 x 15840 with landscape set
  // gives 3300 x 2550 pixels, while 16838 x 11906 without it stands upright at 2480 x 3508. Pixels
  // are twentieths of a point times 300 / 1440, rounded: 16838 gives 3507.9, hence 3508.
  const struct {
    const char* startsDoc;  // null: the sheet belongs to the document before
    int32_t width, height;
    bool landscape, endsDoc;
    int32_t pixelsWide, pixelsHigh;
  } sheets[] = {{"First", 12240, 15840, false, false, 2550, 3300},
                {nullptr, 12240, 15840, true, true, 3300, 2550},
                {"Second", 16838, 11906, false, true, 2480, 3508}};
  for (const auto& s : sheets) {
    if (s.startsDoc) device->StartDoc(s.startsDoc);
    device->SetPaper(s.width, s.height, s.landscape);
    // The new paper size must already show here, before the page is started.
    EXPECT_EQ(device->PhysicalHeight(), s.pixelsHigh);
    ICanvas& canvas = device->StartPage();
    EXPECT_EQ(canvas.Width(), s.pixelsWide);
    EXPECT_EQ(canvas.Height(), s.pixelsHigh);
    canvas.FillRect({100, 100, 200, 200}, PdfTestRed);
    device->EndPage();
    if (s.endsDoc) device->EndDoc();
  }
  EXPECT_FALSE(fs::exists(file)) << "the file is written when the job finishes";
  device->Finish();
  const std::string pdf = ReadPdfTestFile(file);
  const std::regex page(R"(/Type /Page\n/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
  std::vector<std::string> boxes;
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), page); it != std::sregex_iterator(); ++it)
    boxes.push_back((*it)[1].str() + "x" + (*it)[2].str());
  // The boxes come from the paper size, not from the rounded pixels: 2480 pixels at 300 per inch
  // would give 595.2 points, not 595.3.
  EXPECT_EQ(boxes, (std::vector<std::string>{"612x792", "792x612", "595.3x841.9"}));
  // The file takes its title from the first document, although a second one follows in it.
  EXPECT_NE(pdf.find("/Title (First)"), std::string::npos);

  auto nowhere = MakePdfPrinter(scratch.Path() / "no such folder" / "x.pdf", 300);
  nowhere->StartDoc("Lost");
  // Creating the device and starting the document stand outside the try, so both must succeed even
  // though the folder is missing; the error is due at the first page.
  try {
    nowhere->StartPage();
    ADD_FAILURE() << "a file in a missing folder was started";
  } catch (const TPrinterError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be created"), std::string::npos) << e.what();
  }
}

}  // namespace tessarin
