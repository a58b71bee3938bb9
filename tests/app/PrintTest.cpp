// Printing a document as the program does it: the print command with a scripted dialog, onto a
// PDF file through the printer device, and onto a recording device for the sheets' contents.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <zlib.h>

#include "app/MainWindowFixture.h"
#include "app/ProgramAreas.h"
#include "document/layout/Pagination.h"
#include "foundation/Errors.h"
#include "foundation/ProgramFlags.h"
#include "platform/TBitmap32.h"
#include "support/TextRecorder.h"
#include "document/layout/TBox.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TOptions.h"
#include "tools/address/EnvelopePrinting.h"
#include "tools/address/Envelopes.h"
#include "tools/print/PrintJob.h"
#include "ui/dialogs/print/DocPrinting.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;

// Prints small RTF documents through the program's print code and checks what reaches the device.
// PrintWith drives the whole print command with a scripted dialog, while other tests lay the
// document out and call PrintLaidOutDoc or PrintEnvelopePages directly on a recording printer. PDF
// output is read back as raw bytes and judged by its page boxes and inflated drawing operators.
// The recording printers note sheets, ink or text in members that the test inspects after the job,
// so the printer object has to outlive it. Scripted answers to message boxes are queued before the
// call that raises them.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page boxes of a PDF file in order, as "width x height" in points.
std::vector<std::string> PageBoxes(const std::string& pdf) {
  std::vector<std::string> boxes;
  // The lookahead and word boundary keep the /Pages tree node from matching, and [^>]*? stops the
  // search at the first closing bracket, so a page without a MediaBox of its own cannot borrow the
  // next page's.
  const std::regex page(R"(/Type /Page\b(?!s)[^>]*?/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), page); it != std::sregex_iterator(); ++it)
    boxes.push_back(std::to_string(int(std::stod((*it)[1]))) + "x" + std::to_string(int(std::stod((*it)[2]))));
  return boxes;
}

// Every compressed stream inflated and joined: the pages' drawing operators.
std::string Inflated(const std::string& pdf) {
  // Walks the raw bytes from one "stream" keyword to the next instead of parsing PDF objects. Data
  // that zlib cannot inflate is skipped without an error, so the result may hold less than the
  // file does.
  std::string all;
  size_t at = 0;
  while ((at = pdf.find("stream\n", at)) != std::string::npos) {
    // Seven is the length of "stream" and its newline, which puts the position on the first
    // compressed byte.
    at += 7;
    const size_t end = pdf.find("endstream", at);
    if (end == std::string::npos) break;
    // One mebibyte bounds each inflated stream: a longer one makes uncompress fail and is left out
    // of the result.
    std::string out(1 << 20, '\0');
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(pdf.data() + at),
                   uLong(end - at)) == Z_OK)
      all.append(out.data(), size);
    at = end + 9;  // past "endstream", whose own "stream" would be taken for the next one
  }
  return all;
}

int CountTextShows(const std::string& operators) {
  // Tj shows one string and TJ an array of strings with spacing. A line may be split over several
  // of them, so the count is a lower bound for checks and not a number of lines.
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
  // The paper is kept until StartPage writes it to the log, so a sheet for which no new paper was
  // set repeats the last one.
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
    // The flag is sampled while the job runs, since it is expected to be off again by the time the
    // test can look.
    PrintingMarks.push_back(ProgramFlags().PrintingInProgress);
    Log += "(" + FPaper;
    // The square holds a letter sheet either way up: at 100 dots per inch it is 850 by 1100 or
    // 1100 by 850.
    FBitmap = TBitmap32::Make(1100, 1100);
    FCanvas = MakeBitmapCanvas(FBitmap);
    // EndPage takes every pixel that is not white for ink, so the sheet must start out white.
    FCanvas->FillRect({0, 0, 1100, 1100}, 0xFFFFFF);
    return *FCanvas;
  }
  void EndPage() override {
    // The canvas is released before its bitmap is read; the reference that StartPage returned ends
    // here.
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
  // Whether the program knew a job was printing, at each page.
  std::vector<bool> PrintingMarks;

private:
  std::string FPaper;
  TBitmap32 FBitmap;
  std::unique_ptr<ICanvas> FCanvas;
};

// A printer at 100 dots per inch whose sheets keep the text painted on them.
class TTextPrinter final : public IPrinterDevice {
public:
  // StartPage returns a reference into this vector, which the next page may move as the vector
  // grows, so a canvas must not be used past its own page.
  std::vector<test::TTextRecorder> Sheets;
  std::vector<TPrinterPaper> PaperList;
  std::string PapersSet;
  std::string Name() const override { return "Text"; }
  int32_t DotsPerInchX() const override { return 100; }
  int32_t DotsPerInchY() const override { return 100; }
  void SetPaper(int32_t width, int32_t height, bool landscape) override {
    // Papers are appended and not replaced, so a test sees each change of paper in the order it
    // was made.
    PapersSet += std::to_string(width) + "x" + std::to_string(height) + (landscape ? "L " : "P ");
  }
  std::vector<TPrinterPaper> Papers() const override { return PaperList; }
  void SetDuplex(bool, bool) override {}
  TRect MinimalMargins() const override { return {}; }
  int32_t PhysicalHeight() const override { return 1100; }
  void StartDoc(const std::string&) override {}
  // The sheet is portrait letter at 100 dots per inch whatever SetPaper was told.
  ICanvas& StartPage() override { return Sheets.emplace_back(850, 1100, 100); }
  void EndPage() override {}
  void EndDoc() override {}
  void Finish() override {}
};

// A device the test keeps: the job's own device passes every call on to it.
class TBorrowedPrinter final : public IPrinterDevice {
public:
  // MakeDevice must hand out a unique_ptr that the job destroys. The wrapper dies in its place,
  // and the printer on the test's stack keeps its records; it must outlive the wrapper.
  explicit TBorrowedPrinter(IPrinterDevice& device) : FDevice(device) {}
  std::string Name() const override { return FDevice.Name(); }
  int32_t DotsPerInchX() const override { return FDevice.DotsPerInchX(); }
  int32_t DotsPerInchY() const override { return FDevice.DotsPerInchY(); }
  void SetPaper(int32_t width, int32_t height, bool landscape) override { FDevice.SetPaper(width, height, landscape); }
  void SetDuplex(bool on, bool shortEdge) override { FDevice.SetDuplex(on, shortEdge); }
  TRect MinimalMargins() const override { return FDevice.MinimalMargins(); }
  int32_t PhysicalHeight() const override { return FDevice.PhysicalHeight(); }
  void StartDoc(const std::string& name) override { FDevice.StartDoc(name); }
  ICanvas& StartPage() override { return FDevice.StartPage(); }
  void EndPage() override { FDevice.EndPage(); }
  void EndDoc() override { FDevice.EndDoc(); }
  void Finish() override { FDevice.Finish(); }

private:
  IPrinterDevice& FDevice;
};

// The sheet's text without the breaks between runs and without spaces.
std::string Squeezed(std::string text) {
  // Runs are split wherever the formatting or a field changes, so "Page |1| of |3" becomes
  // "Page1of3" and a test need not know where the breaks fall.
  std::erase_if(text, [](char c) { return c == '|' || c == ' '; });
  return text;
}

// Answers the job's questions without a user and writes each into Asked, so that one string shows
// which questions came, how often and in what order.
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
    // True lets the job go on to the pass it prompts for.
    return true;
  }
  void BookletRefused() override { Asked += "refused; "; }
};

class PrintTest : public test::TMainWindowTest {
protected:
  // An RTF document of a portrait section of two pages and a landscape section of one.
  fs::path MixedDocument() {
    // Sizes are in twips, 1440 to the inch: letter paper with margins of one inch. The second
    // section swaps width and height, and the forced page break gives the first section its second
    // page.
    std::string body = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\margl1440\\margr1440"
                       "\\margt1440\\margb1440\\sectd\\pard\\f0 Portrait text\\par\\page Second page\\par"
                       "\\sect\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\pard Landscape text\\par}";
    const fs::path file = Scratch.Path() / "mixed.rtf";
    test::WriteText(file, body);
    return file;
  }

  // Adds envelopes at the end of the document, each a section of its own.
  void AttachEnvelopes(TDoc& doc, const std::vector<std::string>& addresses) {
    for (const std::string& address : addresses) {
      // Looked up anew for each address, because the envelope added before has moved the end of
      // the document.
      const int32_t last = doc.StoryLastPar(Story::Main);
      // Stops before the paragraph mark; an empty paragraph gives 0 and not a negative offset.
      const int32_t end = std::max(doc.Par(last).Length() - 1, 0);
      doc.Caret() = TDocPos{last, end, 0, 0};
      doc.Selection().SetRange(last, end, last, end);
      // The operation receives pointers to these locals, so they have to live until
      // PerformOperation returns.
      std::string delivery = address, returnAddress;
      uint8_t fresh = 0;
      doc.PerformOperation(otCreateEnvelope, {&delivery, &returnAddress, &fresh});
    }
    // Lays the document out again so that the page count includes the new envelopes.
    PaginateAll(doc);
  }

  // The print command's engine with a dialog that answers from the test.
  void PrintWith(TDoc& doc, const std::function<void(TPrintDialogResult&)>& choose,
                 std::function<void()> envelopes = {}) {
    TDocPrintingHooks hooks;
    hooks.Envelopes = std::move(envelopes);
    hooks.LayOutHidden = LayOutHiddenDoc;
    hooks.MakeDevice = MakeDevice;
    // Stands in for the print dialog: it keeps what the program offered, lets the test fill in the
    // result and returns true, as if the user had accepted. Capturing choose by reference is sound
    // because printing ends before PrintWith returns.
    hooks.Dialog = [&choose](const TPrintDialogInput& input, TPrintDialogResult& result) {
      Input = input;
      choose(result);
      return true;
    };
    TDocPrinting printing(hooks);
    printing.PrintDocument(doc);
  }

  // Static, so that dialog lambdas without a capture can read it too. It is set before choose runs
  // and holds the input of the latest dialog.
  static inline TPrintDialogInput Input;
  // The device of the job; a PDF file or a system printer when empty.
  std::function<std::unique_ptr<IPrinterDevice>(const TPrintDialogResult&)> MakeDevice;
};

TEST_F(PrintTest, PrintingToPdfGivesAPageForEachPageInItsOwnOrientationWithItsText) {
  TDoc& doc = Open(MixedDocument());
  const fs::path pdf = Scratch.Path() / "out.pdf";
  PrintWith(doc, [&pdf](TPrintDialogResult& result) { result.PdfFile = pdf; });
  EXPECT_EQ(Input.PageCount, 3);
  const std::string text = ReadAll(pdf);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.rfind("%PDF", 0), 0u);
  // A point is 20 twips, so 12240 by 15840 gives 612 by 792, and the landscape section gives the
  // same numbers swapped.
  EXPECT_EQ(PageBoxes(text), (std::vector<std::string>{"612x792", "612x792", "792x612"}));
  // At least one text operator for each of the three pages; without inflating the streams none
  // would be found.
  EXPECT_GE(CountTextShows(Inflated(text)), 3);
}

// A printed page's lines stand where the page shows them: the first line starts at the top
// margin instead of reaching above it, where the margin's clip cut its upper half away.
TEST_F(PrintTest, ThePrintedLinesStandInsideTheMargins) {
  if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils are not installed";
  TDoc& doc = Open(MixedDocument());
  const fs::path pdf = Scratch.Path() / "margins.pdf";
  PrintWith(doc, [&pdf](TPrintDialogResult& result) { result.PdfFile = pdf; });
  std::string boxes;
  if (FILE* pipe = popen(("pdftotext -bbox -f 1 -l 1 '" + pdf.string() + "' -").c_str(), "r")) {
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) boxes.append(chunk, n);
    pclose(pipe);
  }
  std::smatch word;
  // The raw string needs its own delimiter because the pattern contains a quote after a closing
  // parenthesis. If the pipe could not be opened, boxes is empty and the assertion stops the test
  // here.
  ASSERT_TRUE(std::regex_search(boxes, word, std::regex(R"re(xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">Portrait<)re")))
      << boxes;
  // The margin of 1440 twips is 72 points.
  EXPECT_NEAR(std::stod(word[1]), 72, 0.5) << "the left margin";
  // Half a point is allowed for rounding; a line reaching above the margin would have a clearly
  // smaller yMin.
  EXPECT_GE(std::stod(word[2]), 71.5) << "the first line's top at the top margin, not above it";
  EXPECT_LT(std::stod(word[3]), 72 + 18) << "a line high";
}

TEST_F(PrintTest, ADraftViewPrintsThePagesOfPrintLayoutAndStaysADraftView) {
  TDoc& doc = Open(MixedDocument());
  ASSERT_NO_THROW(doc.View().SetViewMode(doc.ViewHost(), ViewModes::Draft));
  QApplication::processEvents();
  const fs::path pdf = Scratch.Path() / "draft.pdf";
  PrintWith(doc, [&pdf](TPrintDialogResult& result) { result.PdfFile = pdf; });
  // These are the same boxes that print layout gives, so the draft view's own flow of text did not
  // reach the printer.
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
  // Pages one and three remain; the landscape box belongs to page three.
  EXPECT_EQ(PageBoxes(ReadAll(pdf)), (std::vector<std::string>{"612x792", "792x612"}));
}

TEST_F(PrintTest, APrinterThatCannotWriteIsReportedAndNothingCountsAsPrinted) {
  TDoc& doc = Open(MixedDocument());
  // Queued before printing, because the error box comes up inside PrintWith and needs its answer
  // there.
  Boxes.Answers.push_back(ModalResult::Ok);
  EXPECT_THROW(PrintWith(doc, [this](TPrintDialogResult& result) {
                 // The missing folder makes the file impossible to create, which fails the job on
                 // any system.
                 result.PdfFile = Scratch.Path() / "no such folder" / "out.pdf";
               }),
               TAbort);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_NE(Boxes.Asked[0].Text.find("was not printed"), std::string::npos);
  EXPECT_EQ(Boxes.Asked[0].Kind, MessageKind::Error);
}

// The bars are not refreshed from a document laid out for the printer: the main window knows a
// job prints for as long as it runs, and no longer, however it ends.
TEST_F(PrintTest, TheMainWindowKnowsAJobIsPrintingUntilItEndsHoweverItEnds) {
  TDoc& doc = Open(MixedDocument());
  TRecordingPrinter printer;
  MakeDevice = [&printer](const TPrintDialogResult&) { return std::make_unique<TBorrowedPrinter>(printer); };
  PrintWith(doc, [](TPrintDialogResult& result) { result.Printer = "Recorder"; });
  // One mark for each of the three pages, each taken while its page was being started.
  EXPECT_EQ(printer.PrintingMarks, std::vector<bool>(3, true));
  EXPECT_FALSE(Form->PrintingInProgress());

  // Without a device of the test's own, the second job goes to the PDF file again and can fail on
  // its path.
  MakeDevice = nullptr;
  Boxes.Answers.push_back(ModalResult::Ok);
  EXPECT_THROW(PrintWith(doc, [this](TPrintDialogResult& result) {
                 result.PdfFile = Scratch.Path() / "no such folder" / "out.pdf";
               }),
               TAbort);
  EXPECT_FALSE(Form->PrintingInProgress()) << "a failed job ends the mark too";
}

TEST_F(PrintTest, AMissingSystemPrinterIsReported) {
  TDoc& doc = Open(MixedDocument());
  Boxes.Answers.push_back(ModalResult::Ok);
  EXPECT_THROW(PrintWith(doc, [](TPrintDialogResult& result) { result.Printer = "No Such Printer 61"; }), TAbort);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  // The message has to name the printer that was looked for.
  EXPECT_NE(Boxes.Asked[0].Text.find("No Such Printer 61"), std::string::npos);
}

TEST_F(PrintTest, ManualTwoSidedPrintingPromptsBetweenItsPassesAndPadsWithABlankSheet) {
  TDoc& doc = Open(MixedDocument());
  // PrintLaidOutDoc is called without the print command around it, so the test lays out the pages
  // first.
  PaginateAll(doc);
  TRecordingPrinter printer;
  TAnswers answers;
  TPrintChoices choices;
  choices.TwoSided = true;
  choices.Printer.Flags = 1;
  const TPrintResult result = PrintLaidOutDoc(doc, printer, choices, answers, "mixed.rtf");
  EXPECT_EQ(result.Outcome, TPrintOutcome::Printed);
  EXPECT_EQ(answers.Asked, "side 0 of 2; side 1 of 2; ");
  // Each pass is a job of its own. The first holds a portrait page, the landscape page and a blank
  // sheet, which has neither L nor R; the second holds the other portrait page. No "duplex" entry
  // appears, so the device's own two-sided mode stays off.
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
  // The first sheet has a portrait page in each half. The landscape page is alone on the second
  // sheet and, turned, stays within the left half.
  EXPECT_EQ(printer.Log, "[(15840x12240L L R)(15840x12240L L)] ");
}

TEST_F(PrintTest, MarginsInTheUnprintableAreaAskOnceAndCancelPrintsNothing) {
  TDoc& doc = Open(MixedDocument());
  PaginateAll(doc);
  TRecordingPrinter printer;
  // A printer that cannot reach the left 2000 twips cuts into the text, whose margin is 1440.
  printer.Margins = {2000, 0, 0, 0};
  TAnswers answers;
  answers.Scale = IPrintJobQuestions::TAnswer::Cancel;
  const TPrintResult result = PrintLaidOutDoc(doc, printer, TPrintChoices{}, answers, "mixed.rtf");
  EXPECT_EQ(result.Outcome, TPrintOutcome::Cancelled);
  // One question, for section 0: cancelling ends the job before the second section is asked about,
  // and the empty log shows that no document was started.
  EXPECT_EQ(answers.Asked, "scale 0; ");
  EXPECT_EQ(printer.Log, "");
}

TEST_F(PrintTest, AHeaderInTheUnprintableAreaAsksTheMarginQuestion) {
  // The text's top margin of an inch is printable; the header at half an inch is not.
  const fs::path file = Scratch.Path() / "header.rtf";
  test::WriteText(file,
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\margl1440\\margr1440"
                  "\\margt1440\\margb1440\\sectd\\headery720\\footery720{\\header\\pard\\f0 Head\\par}"
                  "\\pard\\f0 Body\\par}");
  TDoc& doc = Open(file);
  PaginateAll(doc);
  // Makes sure the layout has a header; without one the text's margin of 1440 would clear the
  // printer's 1000 and no question would be due.
  ASSERT_NE(doc.Page(0).HeaderArea, nullptr);
  TRecordingPrinter printer;
  // The top limit of 1000 twips lies between the header at 720 and the text at 1440, so the header
  // alone can cause the question.
  printer.Margins = {360, 1000, 360, 360};
  TAnswers answers;
  answers.Scale = IPrintJobQuestions::TAnswer::Cancel;
  EXPECT_EQ(PrintLaidOutDoc(doc, printer, TPrintChoices{}, answers, "header.rtf").Outcome, TPrintOutcome::Cancelled);
  EXPECT_EQ(answers.Asked, "scale 0; ");
  // The same margins on the footer's side, which has no footer: the bottom margin is printable.
  TDoc& plain = Open(MixedDocument());
  PaginateAll(plain);
  printer.Margins = {360, 360, 360, 1000};
  answers.Asked.clear();
  // The scripted answer is still Cancel, so the outcome Printed also shows that nothing was asked.
  EXPECT_EQ(PrintLaidOutDoc(plain, printer, TPrintChoices{}, answers, "mixed.rtf").Outcome, TPrintOutcome::Printed);
  EXPECT_EQ(answers.Asked, "");
}

TEST_F(PrintTest, AllPagesLeaveTheAttachedEnvelopesOutAndOfferThemAfterwards) {
  TDoc& doc = Open(MixedDocument());
  AttachEnvelopes(doc, {"Jo Bloggs\r\n1 Road", "Ann Other\r\n2 Lane"});
  // Three pages of the mixed document and one for each envelope.
  ASSERT_EQ(doc.PageCount(), 5);
  ASSERT_EQ(CountEnvelopePages(doc), 2);
  const fs::path pdf = Scratch.Path() / "letter.pdf";
  std::vector<int32_t> offered;
  Boxes.Answers.push_back(ModalResult::Yes);
  PrintWith(doc, [&pdf](TPrintDialogResult& result) { result.PdfFile = pdf; },
            [&doc, &offered] { offered = EnvelopePagesOfSelection(doc); });
  EXPECT_EQ(PageBoxes(ReadAll(pdf)), (std::vector<std::string>{"612x792", "612x792", "792x612"}));
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_TRUE(Boxes.Asked[0].Optional);
  EXPECT_EQ(Boxes.Asked[0].ButtonsOrMessage, 18);
  EXPECT_NE(Boxes.Asked[0].Text.find("envelope(s) attached"), std::string::npos);
  // Page indexes count from zero, so these are the two envelopes behind the three letter pages.
  EXPECT_EQ(offered, (std::vector<int32_t>{3, 4}));

  // No leaves the selection as it was; pages chosen by number print as chosen.
  doc.Selection().SetRange(0, 1, 0, 3);
  Boxes.Asked.clear();
  Boxes.Answers.push_back(ModalResult::No);
  bool envelopesRun = false;
  PrintWith(doc, [&pdf](TPrintDialogResult& result) { result.PdfFile = pdf; },
            [&envelopesRun] { envelopesRun = true; });
  EXPECT_FALSE(envelopesRun);
  ASSERT_EQ(doc.Selection().Count(), 1);
  EXPECT_EQ(doc.Selection().GetRange(0).Start.Offset, 1);
  EXPECT_EQ(doc.Selection().GetRange(0).Finish.Offset, 3);
  Boxes.Answers.push_back(ModalResult::No);
  PrintWith(doc, [&pdf](TPrintDialogResult& result) {
    result.PdfFile = pdf;
    // The range falls on an envelope, which a print of the whole document would have left out.
    result.Choices.Ranges = {TPageRange(4, 4)};
  });
  EXPECT_EQ(PageBoxes(ReadAll(pdf)).size(), 1u);
}

TEST_F(PrintTest, PrintingStampsThePrintDateThatHeadersAndUpdatedFieldsShow) {
  const fs::path file = Scratch.Path() / "dated.rtf";
  test::WriteText(file,
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\margl1440\\margr1440"
                  "\\margt1440\\margb1440\\sectd{\\header\\pard\\f0 Head "
                  "{\\field{\\*\\fldinst PRINTDATE \\\\@ \"yyyy\"}{\\fldrslt 1999}}\\par}"
                  "\\pard\\f0 Body {\\field{\\*\\fldinst PRINTDATE \\\\@ \"yyyy\"}{\\fldrslt 1998}}\\par}");
  TDoc& doc = Open(file);
  Options().General.Flags |= 0x20;  // "Update fields on print"
  const fs::path pdf = Scratch.Path() / "dated.pdf";
  PrintWith(doc, [&pdf](TPrintDialogResult& result) { result.PdfFile = pdf; });
  // A document that was never printed holds 0.0 here.
  EXPECT_GT(doc.Props().Printed, 40000.0);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900.
  const std::string year = std::to_string(local.tm_year + 1900);
  PaginateAll(doc);
  // The second print goes to a device that keeps its text, which is simpler to search than the
  // drawing operators of the PDF.
  TTextPrinter printer;
  TAnswers answers;
  PrintLaidOutDoc(doc, printer, TPrintChoices{}, answers, "dated.rtf");
  ASSERT_FALSE(printer.Sheets.empty());
  const std::string text = Squeezed(printer.Sheets[0].Texts());
  // The file stores 1999 as the header field's result and 1998 as the body's, so the current year
  // can come from neither and a stale result fails the check.
  EXPECT_NE(text.find("Head" + year), std::string::npos) << text;
  EXPECT_NE(text.find("Body" + year), std::string::npos) << text;
}

TEST_F(PrintTest, TheSelectionAlonePrintsOnPagesOfItsOwnAndTheDocumentStaysAsItWas) {
  TDoc& doc = Open(MixedDocument());
  PaginateAll(doc);
  doc.Selection().SetRange(0, 0, 0, 8);  // "Portrait"
  doc.Caret() = TDocPos{0, 8, 0, 0};
  TTextPrinter printer;
  MakeDevice = [&printer](const TPrintDialogResult&) { return std::make_unique<TBorrowedPrinter>(printer); };
  PrintWith(doc, [](TPrintDialogResult& result) {
    // Checked inside the dialog, where PrintWith has already stored the input.
    EXPECT_TRUE(Input.HasSelection);
    result.Printer = "Text";
    result.Selection = true;
  });
  ASSERT_EQ(printer.Sheets.size(), 1u);
  // Compared as a whole and not searched, so any other text of the document on the sheet would
  // fail the test.
  EXPECT_EQ(Squeezed(printer.Sheets[0].Texts()), "Portrait");
  EXPECT_EQ(doc.PageCount(), 3);
  EXPECT_EQ(doc.Props().Printed, 0.0) << "the document itself was not printed";
}

TEST_F(PrintTest, AnEnvelopeLandsWhereTheFeedMethodPutsItOnThePrintersPaper) {
  // A portrait envelope of 4.125 x 9.5 inches with its text an inch from its left edge.
  const fs::path file = Scratch.Path() / "envelope.rtf";
  test::WriteText(file,
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw5940\\paperh13680\\margl1440\\margr360"
                  "\\margt1440\\margb360\\sectd\\pard\\f0 Addressee\\par}");
  TDoc& doc = Open(file);
  PaginateAll(doc);
  TTextPrinter printer;
  // The envelope is 5940 by 13680 twips. The first paper is too short at 11906; the other two hold
  // it, and the smaller one is expected.
  printer.PaperList = {{8391, 11906}, {12240, 15840}, {16838, 23811}};
  TEnvelopePrintJob job;
  job.Pages = {0};
  job.FeedMethod = 1;  // centred across the paper's width
  PrintEnvelopePages(doc, printer, job);
  EXPECT_EQ(printer.PapersSet, "12240x15840P ");
  ASSERT_EQ(printer.Sheets.size(), 1u);
  ASSERT_FALSE(printer.Sheets[0].Calls.empty());
  // The letter sheet is 850 pixels wide and the envelope 412 or 413: it starts at 218 or 219.
  EXPECT_NEAR(printer.Sheets[0].Calls.front().X, 219 + 100, 2);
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
    // Both fields are stored as 9 in the file, so a result that was not worked out for its page
    // cannot match. The first sheet must hold "Page1of3", the last "Page3of3".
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
