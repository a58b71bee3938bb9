// TDocxWriter.h — the working state of one DOCX write, shared by the package level
// (DocxWriter.cpp), the formats, numbering and styles (DocxWriterFormats.cpp), the body
// (DocxWriterBody.cpp) and tables and sections (DocxWriterTables.cpp). Every part is built as
// an XML tree in memory; the archive is made from the trees only at the end.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/formats/docx/DocxWriter.h"
#include "document/formats/xml/TXML.h"
#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"

namespace tessarin {

class IZipSink;
class TDoc;
class TDocObject;
class TField;
class TSection;
class TTableRow;

// One part of the package: an XML tree, or bytes for a picture.
struct TDocxOutPart {
  std::string Path;  // member name, "/" between folders
  std::unique_ptr<TXML> Root;
  std::string Bytes;  // the member's data when it has no tree
  bool Preserve = false;  // text with edge blanks gets xml:space
  TXML* Relationships = nullptr;  // the root of the part's relationships part, made on first use
};

namespace DocxRel {
inline constexpr std::string_view Office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
}  // namespace DocxRel

// "auto" for the automatic colour, else RRGGBB.
std::string DocxColorText(int32_t color);

class TDocxWriter {
public:
  TDocxWriter(TDoc& doc, const TDocxWriteSettings& settings);
  TDocxWriter(const TDocxWriter&) = delete;
  TDocxWriter& operator=(const TDocxWriter&) = delete;
  ~TDocxWriter();

  // Builds every part, then writes the archive.
  void Write(IZipSink& sink);

  // --- Package (DocxWriter.cpp) ---
  TDocxOutPart& NewPart(std::string path, std::string rootName, bool preserve);
  void AddContentTypeDefault(size_t index);
  void AddContentTypeOverride(std::string_view partName, std::string_view contentType);
  // The id of the part's relationship to the target: an internal one with the same target is
  // reused, an external one is always new.
  std::string AddRelationship(TDocxOutPart& part, std::string_view type, std::string_view target, bool external);
  static void AddWordNamespaces(TXML& root);
  static void AddDocxVal(TXML& element, int64_t number);
  static void AddDocxToggleVal(TXML& element, int32_t value);
  static void AddDocxValNamed(TXML& element, std::string_view localName, int64_t number);
  TDocxOutPart& EnsureNotesPart(int32_t kind);  // 1 footnotes, 2 endnotes
  // The relationship id of the picture's media file from the current part; empty when the
  // picture has no data that can be stored.
  std::string WriteMedia(TDocObject& picture, TDocxOutPart& part);
  void WriteSettings();
  void WriteProperties();

  // --- Formats, numbering and styles (DocxWriterFormats.cpp) ---
  void WriteRunProps(const TCharFormat& format, TXML& parent);
  void WriteRunPropsWithStyle(const TCharFormat& format, TXML& parent, std::string_view charStyleId);
  // The own values of the footnote or endnote reference style.
  TCharFormat NoteReferenceFormat(bool endnote) const;
  // tabReference: the tab table the paragraph's own stops are written against (its style's
  // effective table), or -1 in a style definition, whose base chain gives the clear stops.
  TXML* WriteParProps(const TParFormat& format, TXML& parent, int32_t tabReference, int32_t styleIndex);
  void WriteTabs(TXML& tabs, int32_t table, int32_t reference, int32_t styleIndex);
  void PrepareStyles();
  void WriteNumbering();
  void WriteStyles();
  void WriteVmlPictureBullet(TDocObject& picture, TXML& numPicBullet, TDocxOutPart& part);
  int32_t ListNumberOfRef(int32_t listRef) const;
  // The style's formats over its bases, its list level and the writer's defaults.
  const TCharFormat& StyleChar(int32_t style) const;
  const TParFormat& StylePar(int32_t style) const;
  void ComputeStyleFormats();

  // --- Body (DocxWriterBody.cpp) ---
  void WriteStory(const TDocRange& range, TDocxOutPart& part, TXML& parent);
  void WriteRange(const TDocRange& range, TXML& parent);
  void WriteParagraph(int32_t par, int32_t from, int32_t to, TXML& parent, bool lastOfRange);
  TXML& CurrentRun();
  TXML& CurrentText();
  void EndRun() { FFrame->Run = nullptr; }
  void WriteFieldTag(bool start, TField& field);
  void WriteFieldEnd(TField& field);
  void WriteNoteReference(TField& reference);
  // The field's index in the document's field list: the id of a bookmark.
  int32_t FieldNumber(const TField& field);
  void WritePicture(TDocObject& object, TXML& run);
  void WriteHeaderFooter(int32_t kind, TSection& section, TXML& sectPr);
  void AppendText(std::u16string_view text);

  // --- Tables and sections (DocxWriterTables.cpp) ---
  // Writes the table that starts at the paragraph; the paragraph after it.
  int32_t WriteTable(int32_t firstPar, const TDocRange& range, TXML& parent);
  void WriteSectPr(TSection& section, TXML& parent);
  void WriteNoteProps(const struct TNoteOptions& options, TXML& element);
  static void WriteBorder(int32_t kind, int32_t width, int32_t color, TXML& element);
  static void AddDxaWidth(TXML& element, int32_t twips);

  TDoc& FDoc;
  const TDocxWriteSettings& FSettings;

  std::vector<std::unique_ptr<TDocxOutPart>> FParts;  // in creation order
  TXML* FContentTypes = nullptr;
  std::array<bool, 6> FDefaultsWritten{};
  TDocxOutPart* FDocumentPart = nullptr;
  TDocxOutPart* FPackageRels = nullptr;
  int32_t FRelationshipCounter = 0;
  int32_t FHeaderCounter = 1;
  int32_t FFooterCounter = 1;
  int32_t FPictureCounter = 0;
  int32_t FDrawingCounter = 0;
  std::array<int32_t, 2> FNoteIds{2, 2};
  std::array<TDocxOutPart*, 2> FNotesParts{};
  bool FWritingStyles = false;
  TCharFormat FDefaultChar;
  TParFormat FDefaultPar;
  // Note reference styles the pre-pass added to the style list; removed again after writing.
  int32_t FFootnoteRefStyle = -1;
  int32_t FEndnoteRefStyle = -1;
  int32_t FFirstCharStyle = -1;  // styles from this index on are character styles
  std::vector<std::string> FStyleIds;
  std::vector<TCharFormat> FStyleChars;
  std::vector<TParFormat> FStylePars;
  bool FInInstruction = false;
  bool FInFootnoteRef = false;
  bool FInEndnoteRef = false;
  bool FMainTextWritten = false;
  int32_t FTableDepth = 0;
  int32_t FStoryDepth = 0;
  std::map<const TField*, int32_t> FFieldNumbers;

  // Per story being written.
  struct TStoryFrame {
    TDocxOutPart* Part = nullptr;
    TXML* Paragraph = nullptr;
    TXML* Run = nullptr;
    TCharFormat Format{};
    int32_t CodePage = 1252;
    int32_t ParStyle = 0;
    int32_t LastPar = -1;  // the story range's last paragraph: fields still open end there
    std::vector<TField*> Open;
    std::vector<TField*> HeldEnds;
  };
  TStoryFrame* FFrame = nullptr;
};

}  // namespace tessarin
