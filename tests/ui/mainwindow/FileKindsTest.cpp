/*
 * Pins how file names and extensions map to format numbers and picture kinds, and how format
 * numbers map to positions in the save dialog's filter list. The filter strings are compared
 * whole, so a change of wording or order shows up here.
 */
#include "ui/mainwindow/FileKinds.h"

#include <gtest/gtest.h>

namespace tessarin::test {
namespace {

TEST(FileKindsTest, ExtensionsOfDocumentFormatsMatchExactlyAndOfFilesWithoutCase) {
  const struct {
    const char* ext;
    uint32_t format;
  } formats[] = {{"rtf", 0}, {"doc", 1}, {"docx", 2}, {"odt", 3}, {"cod", 4},
                 {"wri", 5}, {"txt", 6}, {"RTF", NoDocFormat}, {"", NoDocFormat}, {"dot", NoDocFormat}};
  for (const auto& c : formats) EXPECT_EQ(FormatOfExtension(c.ext), c.format) << c.ext;

  // Case is ignored here, unlike in the table above: "a/Letter.RTF" is a document though "RTF"
  // alone has no format. Only the last extension counts, and a bare "docx" has none.
  const struct {
    const char* file;
    bool document;
    uint8_t picture;
    bool web;
    bool project;
  } files[] = {{"a/Letter.RTF", true, NoPictureKind, false, false}, {"scan.JPEG", false, 3, false, false},
               {"scan.jpg", false, 3, false, false},                {"fax.Tiff", false, 6, false, false},
               {"logo.tga", false, 9, false, false},                {"noext", false, NoPictureKind, false, false},
               {"page.HTML", false, NoPictureKind, true, false},    {"song.mp3", false, NoPictureKind, true, false},
               {"book.TDPR", false, NoPictureKind, false, true},    {"docx", false, NoPictureKind, false, false},
               {"archive.docx.zip", false, NoPictureKind, false, false}};
  for (const auto& c : files) {
    EXPECT_EQ(HasDocumentExt(c.file), c.document) << c.file;
    EXPECT_EQ(PictureKindOfFile(c.file), c.picture) << c.file;
    EXPECT_EQ(HasWebFileExt(c.file), c.web) << c.file;
    EXPECT_EQ(IsDocumentProjectFile(c.file), c.project) << c.file;
  }
}

TEST(FileKindsTest, SaveFilterIndexesSkipTheFormatsThatAreOnlyRead) {
  // Indexes start at 1 and close up over formats 3 (odt) and 5 (wri), so format 6 (txt) lands on
  // index 5. Both directions must agree.
  const struct {
    int32_t format, index;
  } cases[] = {{0, 1}, {1, 2}, {2, 3}, {4, 4}, {6, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(SaveFilterIndexOfFormat(c.format), c.index) << c.format;
    EXPECT_EQ(FormatOfSaveFilterIndex(c.index), c.format) << c.index;
  }
}

TEST(FileKindsTest, DialogFiltersListTheFormatsInFormatOrder) {
  EXPECT_EQ(OpenDocumentFilter(),
            "Rich Text Format (*.rtf)|*.rtf|MS Word DOC (*.doc)|*.doc|MS Word DOCX (*.docx)|*.docx|OpenDocument ODF "
            "(*.odt)|*.odt|Encrypted Documents (*.cod)|*.cod|Windows Write (*.wri)|*.wri|Text Files (*.txt)|*.txt|All "
            "Document Types|*.rtf;*.doc;*.docx;*.dot;*.odt;*.cod;*.wri;*.txt|All Files (*.*)|*.*");
  // The order here has to match the indexes tested above: the fifth entry is Text Files, index 5.
  EXPECT_EQ(SaveDocumentFilter(),
            "Rich Text Format (*.rtf)|*.rtf|MS Word DOC (*.doc)|*.doc|MS Word DOCX (*.docx)|*.docx|Encrypted "
            "Documents (*.cod)|*.cod|Text Files (*.txt)|*.txt");
}

}  // namespace
}  // namespace tessarin::test
