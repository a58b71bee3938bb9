/*
 * Checks the PDF file writer by reading back what it leaves on disk. Objects are reserved by
 * number, written in any order and closed by Commit with the catalog and info numbers; only then
 * does the target take the new contents. The tests follow that through an abandoned file, a
 * finished one and a failed write, then check that the cross-reference table agrees with the
 * objects' places when streams are deflated later. The rest covers the number, string and rounding
 * helpers.
 */
#include "platform/pdf/PdfFile.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "foundation/ScratchFolders.h"
#include "platform/pdf/FileSizeLimit.h"

namespace tessarin {

namespace {

namespace fs = std::filesystem;

std::string PdfFileTestRead(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t PdfFileTestEntries(const fs::path& folder) {
  // Counts whatever lies in the folder, so a temporary file left beside the target shows as a
  // second entry.
  return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

void PdfFileTestWriteMinimal(TPdfFile& pdf, std::string_view content) {
  // The numbers are reserved before anything is written because page and page tree refer to each
  // other. The tree is object 1 but is written third, so number order and file order differ, which
  // gives the check of the offsets some weight.
  const int32_t pages = pdf.Reserve(), page = pdf.Reserve(), contents = pdf.Reserve(), catalog = pdf.Reserve(),
                info = pdf.Reserve();
  pdf.WriteStream(contents, "", content, true);
  pdf.BeginObject(page);
  pdf.Write("<<\n/Type /Page\n/MediaBox [0 0 100 100]\n/Parent " + std::to_string(pages) + " 0 R\n/Contents " +
            std::to_string(contents) + " 0 R\n/Resources << >>\n>>");
  pdf.EndObject();
  pdf.BeginObject(pages);
  pdf.Write("<<\n/Type /Pages\n/Kids [" + std::to_string(page) + " 0 R]\n/Count 1\n>>");
  pdf.EndObject();
  pdf.BeginObject(catalog);
  pdf.Write("<<\n/Type /Catalog\n/Pages " + std::to_string(pages) + " 0 R\n>>");
  pdf.EndObject();
  pdf.BeginObject(info);
  pdf.Write("<<\n/Title " + PdfTextString("Caf\xC3\xA9") + "\n>>");
  pdf.EndObject();
  pdf.Commit(catalog, info);
}

}  // namespace

TEST(PdfFileTest, TheTargetChangesOnlyWhenTheFileIsComplete) {
  test::TScratchDir scratch;
  const fs::path target = scratch.Path() / "out.pdf";
  test::WriteText(target, "old");
  {
    TPdfFile pdf(target);
    // A megabyte, not deflated, is large enough that data should reach the disk before the check,
    // rather than wait in a buffer.
    pdf.WriteStream(pdf.Reserve(), "", std::string(1 << 20, 'x'), false);
    EXPECT_EQ(PdfFileTestRead(target), "old") << "a half-written file never takes the name";
  }
  EXPECT_EQ(PdfFileTestRead(target), "old") << "abandoned without a commit";
  EXPECT_EQ(PdfFileTestEntries(scratch.Path()), 1u) << "the temporary file is gone";

  {
    TPdfFile pdf(target);
    PdfFileTestWriteMinimal(pdf, "0 0 10 10 re f\n");
  }
  const std::string written = PdfFileTestRead(target);
  EXPECT_EQ(written.rfind("%PDF-1.6\n", 0), 0u);
  // The accented letter makes the title UTF-16 in hex: the mark FEFF, then 0043 0061 0066 00E9.
  EXPECT_NE(written.find("/Title <FEFF00430061006600E9>"), std::string::npos);
  EXPECT_EQ(PdfFileTestEntries(scratch.Path()), 1u);
  // The cross-reference table must point at each object's first byte.
  const size_t start = std::stoul(written.substr(written.rfind("startxref\n") + 10));
  ASSERT_EQ(written.compare(start, 5, "xref\n"), 0);
  // start + 5 is just past "xref\n". The first newline found ends the subsection line, the second
  // ends the entry of the free object 0, and the next byte begins the entry of object 1.
  const size_t firstEntry = written.find('\n', written.find('\n', start + 5) + 1) + 1;
  const size_t offset = std::stoul(written.substr(firstEntry, 10));
  EXPECT_EQ(written.compare(offset, 8, "1 0 obj\n"), 0);
  // The check with qpdf runs only where that tool is installed; elsewhere the test passes without
  // it.
  if (std::system("qpdf --version > /dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("qpdf --check '" + target.string() + "' > /dev/null 2>&1").c_str()), 0);
  }
}

TEST(PdfFileTest, AFileThatCannotBeWrittenThrowsAndLeavesTheOldFile) {
  test::TScratchDir scratch;
  EXPECT_THROW(TPdfFile(scratch.Path() / "no such folder" / "x.pdf"), TPdfWriteError);

  const fs::path target = scratch.Path() / "full.pdf";
  test::WriteText(target, "old");
  {
    // The limit is declared before the file so that it is destroyed after it: the writer also
    // cleans up while the limit still holds.
    const test::TFileSizeLimit limit(1 << 16);
    TPdfFile pdf(target);
    EXPECT_THROW(
        {
          for (int i = 0; i < 64; ++i) pdf.WriteStream(pdf.Reserve(), "", std::string(1 << 14, 'x'), false);
          pdf.Commit(1, 1);
        },
        TPdfWriteError);
  }
  EXPECT_EQ(PdfFileTestRead(target), "old");
  EXPECT_EQ(PdfFileTestEntries(scratch.Path()), 1u) << "the temporary file is removed";
}

// Page contents deflated later, some of them on the file's thread in batches, between objects
// written at once: every object stands where the cross-reference table says, in the order it
// was handed over, and every stream inflates to what it was given.
TEST(PdfFileTest, StreamsDeflatedLaterKeepTheirPlaceAndTheirBytes) {
  test::TScratchDir scratch;
  const fs::path target = scratch.Path() / "later.pdf";
  std::vector<int32_t> order;
  std::vector<std::string> contents;
  {
    TPdfFile pdf(target);
    std::string buffer;
    for (int32_t k = 0; k < 60; ++k) {
      // Now and then an object written at once, as a picture met while drawing is.
      if (k % 7 == 3) {
        const int32_t now = pdf.Reserve();
        pdf.WriteStream(now, "", "picture " + std::to_string(k), false);
        order.push_back(now);
      }
      buffer.clear();
      for (int32_t line = 0; line < 400; ++line) buffer += std::to_string(k * 1000 + line) + " 0 m 5 5 l S\n";
      // The copy for the later comparison must be taken before the buffer is moved away.
      contents.push_back(buffer);
      const int32_t number = pdf.Reserve();
      order.push_back(number);
      // The call takes the text over and hands a string back for the next round, which lets its
      // memory be reused. Its contents don't matter, since the loop clears it first.
      buffer = pdf.WriteDeflatedLater(number, std::move(buffer));
    }
    const int32_t catalog = pdf.Reserve();
    pdf.BeginObject(catalog);
    pdf.Write("<<\n/Type /Catalog\n>>");
    pdf.EndObject();
    order.push_back(catalog);
    pdf.Commit(catalog, catalog);
  }
  const std::string written = PdfFileTestRead(target);
  const size_t xref = std::stoul(written.substr(written.rfind("startxref\n") + 10));
  const auto offsetOf = [&](int32_t number) {
    // Each table entry is exactly 20 bytes long, so object n stands 20 * (n - 1) bytes after the
    // entry of object 1.
    const size_t entry = written.find('\n', written.find('\n', xref + 5) + 1) + 1 + 20 * size_t(number - 1);
    return size_t(std::stoul(written.substr(entry, 10)));
  };
  size_t previous = 0;
  size_t stream = 0;
  for (const int32_t number : order) {
    const size_t at = offsetOf(number);
    ASSERT_EQ(written.compare(at, std::to_string(number).size() + 7, std::to_string(number) + " 0 obj\n"), 0) << number;
    EXPECT_GT(at, previous) << "object " << number << " out of order";
    previous = at;
    const size_t data = written.find("stream\n", at) + 7;
    const size_t end = written.find("\nendstream", data);
    // The pictures written at once carry no filter and have no counterpart in contents, so they
    // are passed over without advancing the stream count.
    if (written.substr(at, data - at).find("/FlateDecode") == std::string::npos) continue;
    // The 16 spare bytes let a slightly overlong stream inflate and fail the comparison; without
    // them it would only give a buffer error. size goes in as the room available and comes back as
    // the length used.
    std::string inflated(contents[stream].size() + 16, '\0');
    uLongf size = uLongf(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                         reinterpret_cast<const Bytef*>(written.data() + data), uLong(end - data)),
              Z_OK);
    inflated.resize(size);
    EXPECT_EQ(inflated, contents[stream]) << "stream " << stream;
    ++stream;
  }
  // Without this, streams missing their filter entry would be skipped unnoticed.
  EXPECT_EQ(stream, contents.size());
}

TEST(PdfFileTest, NumbersAndTextStringsAreWrittenInPdfSyntax) {
  // Three decimals at most, with trailing zeros dropped: 2.0006 becomes 2.001 and 1.0004 becomes
  // 1. A value that rounds to zero loses its sign, and infinity is written as 0 because PDF has no
  // notation for it.
  const struct {
    double value;
    const char* text;
  } numbers[] = {{0, "0"}, {12, "12"}, {-3, "-3"}, {0.5, "0.5"}, {-0.25, "-0.25"}, {0.12, "0.12"},
                 {1.0004, "1"}, {2.0006, "2.001"}, {-0.0004, "0"}, {1234567.125, "1234567.125"},
                 {std::numeric_limits<double>::infinity(), "0"}};
  for (const auto& c : numbers) {
    std::string out;
    AppendPdfNumber(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
  // ASCII stays a literal string with brackets and backslashes escaped; anything else becomes
  // UTF-16 in hex. The last case, U+1D400, needs the surrogate pair D835 DC00.
  const struct {
    const char* text;
    const char* pdf;
  } strings[] = {{"Plain (1) \\", "(Plain \\(1\\) \\\\)"},
                 {"Caf\xC3\xA9", "<FEFF00430061006600E9>"},
                 {"Caf\xE9", "<FEFF00430061006600E9>"},  // not UTF-8: read as Latin-1
                 {"\xF0\x9D\x90\x80", "<FEFFD835DC00>"}};
  for (const auto& c : strings) EXPECT_EQ(PdfTextString(c.text), c.pdf) << c.text;
}

TEST(PdfFileTest, GlyphAdjustmentsRoundAsTheLibraryDoes) {
  // Halves, the largest doubles below a half (which adding a half would carry over), values
  // beyond the exact range of the fraction, and the ordinary run of a line's drifts.
  std::vector<double> values{0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                             4503599627370495.5, -4503599627370495.5, 0x1p52, 0x1p53 + 2, -0x1p60, 0.0, -0.0};
  // Sixteenths pass through each half in the range, and the small term pushes them just off it,
  // away from zero: k = 8 gives 0.5000008, which must round to 1.
  for (int32_t k = -20000; k <= 20000; ++k) values.push_back(k / 16.0 + k * 1e-7);
  for (double v : values) EXPECT_EQ(RoundPdfHalfAway(v), std::llround(v)) << v;
}

}  // namespace tessarin
