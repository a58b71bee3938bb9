// Printing a document as the program does it: the print command with a scripted dialog, onto a
// PDF file through the printer device, and onto a recording device for the sheets' contents.
#include <gtest/gtest.h>

#include <QApplication>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <zlib.h>

#include "app/MainWindowFixture.h"
#include "document/layout/Pagination.h"
#include "foundation/Errors.h"
#include "platform/TBitmap32.h"
#include "support/TextRecorder.h"
#include "tools/print/PrintJob.h"
#include "ui/dialogs/print/DocPrinting.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page boxes of a PDF file in order, as "width x height" in points.
std::vector<std::string> PageBoxes(const std::string& pdf) {
  std::vector<std::string> boxes;
  const std::regex page(R"(/Type /Page\b(?!s)[^>]*?/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), page); it != std::sregex_iterator(); ++it)
    boxes.push_back(std::to_string(int(std::stod((*it)[1]))) + "x" + std::to_string(int(std::stod((*it)[2]))));
  return boxes;
}

// Every compressed stream inflated and joined: the pages' drawing operators.
std::string Inflated(const std::string& pdf) {
  std::string all;
  size_t at = 0;
  while ((at = pdf.find("stream\n", at)) != std::string::npos) {
    at += 7;
    const size_t end = pdf.find("endstream", at);
    if (end == std::string::npos) break;
    std::string out(1 << 20, '\0');
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(pdf.data() + at),
                   uLong(end - at)) == Z_OK)
      all.append(out.data(), size);
    at = end;
  }
  return all;
}

int CountTextShows(const std::string& operators) {
  const std::regex show(R"(\bT[jJ]\b)");
  return int(std::distance(std::sregex_iterator(operators.begin(), operators.end(), show), std::sregex_iterator()));
}

// A printer at 100 dots per inch that keeps a log of its calls and paints into a bitmap.
class TRecordingPrinter final : public IPrinterDevice {
public:
  std::string Log;
  std::string Name() const override { return "Recorder"; }
  int32_t DotsPerInchX() const override { return 100; }
  int32_t DotsPerInchY() const override { return 100; }
  void SetPaper(int32_t width, int32_t height, bool landscape) override {
    FPaper = std::to_string(width) + "x" + std::to_string(height) + (landscape ? "L" : "P");
  }
  void SetDuplex(bool on, bool shortEdge) override {
    if (on) Log += shortEdge ? "duplex-short " : "duplex-long ";
  }
  TRect MinimalMargins() const override { return Margins; }
  int32_t PhysicalHeight() const override { return 1100; }
  void StartDoc(const std::string&) override { Log += "["; }
  ICanvas& StartPage() override {
    Log += "(" + FPaper;
    FBitmap = TBitmap32::Make(1100, 1100);
    FCanvas = MakeBitmapCanvas(FBitmap);
    FCanvas->FillRect({0, 0, 1100, 1100}, 0xFFFFFF);
    return *FCanvas;
  }
  void EndPage() override {
    FCanvas.reset();
    // Whether anything landed in the left and the right half of the sheet.
    bool left = false, right = false;
    for (int32_t y = 0; y < FBitmap.Height; ++y)
      for (int32_t x = 0; x < FBitmap.Width; ++x)
        if ((FBitmap.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) (x < 550 ? left : right) = true;
    Log += std::string(left ? " L" : "") + (right ? " R" : "") + ")";
  }
  void EndDoc() override { Log += "] "; }
  void Finish() override {}
  TRect Margins;

private:
  std::string FPaper;
  TBitmap32 FBitmap;
  std::unique_ptr<ICanvas> FCanvas;
};

// A printer at 100 dots per inch whose sheets keep the text painted on them.
class TTextPrinter final : public IPrinterDevice {
public:
  std::vector<test::TTextRecorder> Sheets;
  std::string Name() const override { return "Text"; }
  int32_t DotsPerInchX() const override { return 100; }
  int32_t DotsPerInchY() const override { return 100; }
  void SetPaper(int32_t, int32_t, bool) override {}
  void SetDuplex(bool, bool) override {}
  TRect MinimalMargins() const override { return {}; }
  int32_t PhysicalHeight() const override { return 1100; }
  void StartDoc(const std::string&) override {}
  ICanvas& StartPage() override { return Sheets.emplace_back(850, 1100, 100); }
  void EndPage() override {}
  void EndDoc() override {}
  void Finish() override {}
};

// The sheet's text without the breaks between runs and without spaces.
std::string Squeezed(std::string text) {
  std::erase_if(text, [](char c) { return c == '|' || c == ' '; });
  return text;
}

class TAnswers final : public IPrintJobQuestions {
public:
  TAnswer Scale = TAnswer::Yes;
  std::string Asked;
  TAnswer AskExtraScale(int32_t section) override {
    Asked += "scale " + std::to_string(section) + "; ";
    return Scale;
  }
  bool PromptTwoSided(int32_t step, int32_t sheets, const TTwoSidedPrinterInfo&) override {
    Asked += "side " + std::to_string(step) + " of " + std::to_string(sheets) + "; ";
    return true;
  }
  void BookletRefused() override { Asked += "refused; "; }
};

class PrintTest : public test::TMainWindowTest {
protected:
  // An RTF document of a portrait section of two pages and a landscape section of one.
  fs::path MixedDocument() {
    std::string body = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\margl1440\\margr1440"
                       "\\margt1440\\margb1440\\sectd\\pard\\f0 Portrait text\\par\\page Second page\\par"
                       "\\sect\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\pard Landscape text\\par}";
    const fs::path file = Scratch.Path() / "mixed.rtf";
    test::WriteText(file, body);
    return file;
  }

  // The print command's engine with a dialog that answers from the test.
  void PrintWith(TDoc& doc, const std::function<void(TPrintDialogResult&)>& choose) {
    TDocPrintingHooks hooks;
    hooks.Dialog = [&choose](const TPrintDialogInput& input, TPrintDialogResult& result) {
      Input = input;
      choose(result);
      return true;
    };
    TDocPrinting printing(hooks);
    printing.PrintDocument(doc);
  }

  static inline TPrintDialogInput Input;
};

TEST_F(PrintTest, PrintingToPdfGivesAPageForEachPageInItsOwnOrientationWithItsText) {
  TDoc& doc = Open(MixedDocument());
  const fs::path pdf = Scratch.Path() / "out.pdf";
  PrintWith(doc, [&pdf](TPrintDialogResult& result) { result.PdfFile = pdf; });
  EXPECT_EQ(Input.PageCount, 3);
  const std::string text = ReadAll(pdf);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.rfind("%PDF", 0), 0u);
  EXPECT_EQ(PageBoxes(text), (std::vector<std::string>{"612x792", "612x792", "792x612"}));
  EXPECT_GE(CountTextShows(Inflated(text)), 3);
}

TEST_F(PrintTest, ADraftViewPrintsThePagesOfPrintLayoutAndStaysADraftView) {
  TDoc& doc = Open(MixedDocument());
  ASSERT_NO_THROW(doc.View().SetViewMode(doc.ViewHost(), ViewModes::Draft));
  QApplication::processEvents();
  const fs::path pdf = Scratch.Path() / "draft.pdf";
  PrintWith(doc, [&pdf](TPrintDialogResult& result) { result.PdfFile = pdf; });
  EXPECT_EQ(PageBoxes(ReadAll(pdf)), (std::vector<std::string>{"612x792", "612x792", "792x612"}));
  EXPECT_EQ(doc.View().ViewMode(), ViewModes::Draft);
}

TEST_F(PrintTest, SeveralPagesPerSheetPutTheDocumentOnFewerSheets) {
  TDoc& doc = Open(MixedDocument());
  const fs::path pdf = Scratch.Path() / "four.pdf";
  PrintWith(doc, [&pdf](TPrintDialogResult& result) {
    result.PdfFile = pdf;
    result.Choices.PagesPerSheetChoice = 2;  // four pages per sheet
    result.Choices.Copies = 2;
  });
  // Two copies of three pages, each copy on a sheet of its own.
  EXPECT_EQ(PageBoxes(ReadAll(pdf)), (std::vector<std::string>{"612x792", "612x792"}));
}

TEST_F(PrintTest, PageRangesAndOddPagesChooseThePages) {
  TDoc& doc = Open(MixedDocument());
  const fs::path pdf = Scratch.Path() / "odd.pdf";
  PrintWith(doc, [&pdf](TPrintDialogResult& result) {
    result.PdfFile = pdf;
    result.Choices.Subset = TPageSubset::Odd;
  });
  EXPECT_EQ(PageBoxes(ReadAll(pdf)), (std::vector<std::string>{"612x792", "792x612"}));
}

TEST_F(PrintTest, APrinterThatCannotWriteIsReportedAndNothingCountsAsPrinted) {
  TDoc& doc = Open(MixedDocument());
  Boxes.Answers.push_back(ModalResult::Ok);
  EXPECT_THROW(PrintWith(doc, [this](TPrintDialogResult& result) {
                 result.PdfFile = Scratch.Path() / "no such folder" / "out.pdf";
               }),
               TAbort);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_NE(Boxes.Asked[0].Text.find("was not printed"), std::string::npos);
  EXPECT_EQ(Boxes.Asked[0].Kind, MessageKind::Error);
}

TEST_F(PrintTest, AMissingSystemPrinterIsReported) {
  TDoc& doc = Open(MixedDocument());
  Boxes.Answers.push_back(ModalResult::Ok);
  EXPECT_THROW(PrintWith(doc, [](TPrintDialogResult& result) { result.Printer = "No Such Printer 61"; }), TAbort);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_NE(Boxes.Asked[0].Text.find("No Such Printer 61"), std::string::npos);
}

TEST_F(PrintTest, ManualTwoSidedPrintingPromptsBetweenItsPassesAndPadsWithABlankSheet) {
  TDoc& doc = Open(MixedDocument());
  PaginateAll(doc);
  TRecordingPrinter printer;
  TAnswers answers;
  TPrintChoices choices;
  choices.TwoSided = true;
  choices.Printer.Flags = 1;
  const TPrintResult result = PrintLaidOutDoc(doc, printer, choices, answers, "mixed.rtf");
  EXPECT_EQ(result.Outcome, TPrintOutcome::Printed);
  EXPECT_EQ(answers.Asked, "side 0 of 2; side 1 of 2; ");
  EXPECT_EQ(printer.Log, "[(12240x15840P L)(15840x12240L L)(15840x12240L)] [(12240x15840P L)] ");
}

TEST_F(PrintTest, TwoPagesPerSheetShareALandscapeSheetAndTurnTheLandscapePage) {
  TDoc& doc = Open(MixedDocument());
  PaginateAll(doc);
  TRecordingPrinter printer;
  TAnswers answers;
  TPrintChoices choices;
  choices.PagesPerSheetChoice = 1;
  PrintLaidOutDoc(doc, printer, choices, answers, "mixed.rtf");
  EXPECT_EQ(printer.Log, "[(15840x12240L L R)(15840x12240L L)] ");
}

TEST_F(PrintTest, MarginsInTheUnprintableAreaAskOnceAndCancelPrintsNothing) {
  TDoc& doc = Open(MixedDocument());
  PaginateAll(doc);
  TRecordingPrinter printer;
  printer.Margins = {2000, 0, 0, 0};
  TAnswers answers;
  answers.Scale = IPrintJobQuestions::TAnswer::Cancel;
  const TPrintResult result = PrintLaidOutDoc(doc, printer, TPrintChoices{}, answers, "mixed.rtf");
  EXPECT_EQ(result.Outcome, TPrintOutcome::Cancelled);
  EXPECT_EQ(answers.Asked, "scale 0; ");
  EXPECT_EQ(printer.Log, "");
}

TEST_F(PrintTest, EachPrintedPageShowsItsOwnNumbersInItsFooter) {
  const fs::path file = Scratch.Path() / "numbered.rtf";
  test::WriteText(file,
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\margl1440\\margr1440"
                  "\\margt1440\\margb1440\\sectd{\\footer\\pard\\f0 Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 9}} of "
                  "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}\\par}"
                  "\\pard\\f0 One\\par\\page Two\\par\\page Three\\par}");
  TDoc& doc = Open(file);
  PaginateAll(doc);
  ASSERT_EQ(doc.PageCount(), 3);
  TTextPrinter printer;
  TAnswers answers;
  EXPECT_EQ(PrintLaidOutDoc(doc, printer, TPrintChoices{}, answers, "numbered.rtf").Outcome, TPrintOutcome::Printed);
  ASSERT_EQ(printer.Sheets.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const std::string want = "Page" + std::to_string(i + 1) + "of3";
    const std::string text = printer.Sheets[i].Texts();
    EXPECT_NE(Squeezed(text).find(want), std::string::npos) << i << ": " << text;
  }
  // The same through the PDF printer: every page of the file is painted with its own numbers.
  const fs::path pdf = Scratch.Path() / "numbered.pdf";
  PrintWith(doc, [&pdf](TPrintDialogResult& result) { result.PdfFile = pdf; });
  EXPECT_EQ(PageBoxes(ReadAll(pdf)).size(), 3u);
}

}  // namespace
}  // namespace tessarin
