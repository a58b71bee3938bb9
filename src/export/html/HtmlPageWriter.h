// HtmlPageWriter.h — the state of one HTML export and the walk over the document that writes
// it: page, head, stories, paragraphs with their runs, fields, tables, pictures and glyphs.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/html/HtmlStyles.h"
#include "export/html/HtmlWriter.h"
#include "foundation/FormatRecords.h"

namespace tessarin {

// Forward declarations are enough because this header names these classes only through pointers
// and references; a member held by value would need the full header.
class IDocWriteOutput;
class TDoc;
class TDocObject;
class TField;
class TPar;
class TTableRow;
class TFrequencyMemList;

class THtmlPageWriter {
public:
  // The document, the output and the settings are kept as references, so the caller must keep all
  // three alive as long as the writer. The page path is held by value and may be a temporary.
  THtmlPageWriter(TDoc& doc, IDocWriteOutput& output, const std::filesystem::path& pageFile,
                  const THtmlPageSettings& settings);
  // A copy would write to the same output while carrying its own counters, pending text and
  // open-link state, so copying is ruled out.
  THtmlPageWriter(const THtmlPageWriter&) = delete;
  THtmlPageWriter& operator=(const THtmlPageWriter&) = delete;

  void WritePage();

private:
  struct TSymbolGlyph {
    TCharFormat Key;
    char16_t Code = 0;
    std::string FileName;
  };

  void Write(std::string_view text);
  void ComputeDefaults();
  void CountCharFormats(const TPar& par, int32_t parIndex, TFrequencyMemList& list);
  TParFormat ResolvedParFormat(int32_t par) const;
  bool StoryIsEmpty(int32_t story) const;
  void WriteHead();
  void WriteBodyStart();
  void WriteBody();
  void WriteParagraph();
  void WalkContent(const TPar& par, bool isLabel);
  void WriteRun();
  void ResetCharState();
  void SetFormatValue(int32_t index, int32_t value, bool autoColour);
  void ApplyAttributesAfter(const uint8_t* data, int32_t count, int32_t pos);
  void WriteTab(const TPar& par, int32_t plainPos, bool isLabel, uint8_t extra);
  void WriteField(TField& field, bool isStart);
  void WriteBareNoteMark();
  bool IsLinkField(const TField& field) const;
  // Hands back two results: the target as the return value and the tooltip through the reference
  // argument, which is UTF-16 while the target is a narrow string.
  std::string LinkTargetOf(TField& field, std::u16string& tooltip);
  const TField* FindNoteReference(const TField& noteRef);
  std::string ResolveLinkTarget(const std::string& address) const;
  std::string NoteNumberText(const TField& reference) const;
  int32_t FieldIndexOf(const TField* field) const;
  void WritePicture(TDocObject& object, const TPar* label = nullptr);
  void WriteHorizontalLine(TDocObject& object);
  void WriteSymbolGlyph(char16_t code);
  std::string PictureUrl(const std::string& name) const;
  void WriteTable();
  std::string CssColumnWidth(int32_t width) const;

  TDoc& FDoc;
  IDocWriteOutput& FOutput;
  std::filesystem::path FPageFile;
  std::filesystem::path FPageFolder;
  // Binding a const reference member to a temporary doesn't extend its life, so settings built
  // inside the constructor call would dangle once that statement ends.
  const THtmlPageSettings& FSettings;
  THtmlColorContext FColors;

  TParFormat FDefPar{};
  TCharFormat FDefChar{};
  std::string FDefStyle;
  // Keyed by address, not by content: two equal fields are different keys, and an entry is of use
  // only while its field stays at the same place in memory.
  std::unordered_map<const TField*, int32_t> FFieldIndex;
  std::unordered_map<const TField*, int32_t> FNoteNumbers;
  std::vector<TSymbolGlyph> FGlyphs;
  uint32_t FGlyphCounter = 0;
  // The braces start both counters at zero; the only valid indexes are 0 and 1.
  std::array<int32_t, 2> FNoteCounters{};

  // The body walk.
  int32_t FStory = 0;
  int32_t FCurPar = 0;
  bool FToc = false;
  int32_t FCodePage = 0;
  TCharFormat FState{};
  std::string FPending;
  // These raw pointers start as null. The class declares no destructor, so destroying the writer
  // doesn't free the fields they point to.
  TField* FOpenLink = nullptr;
  TField* FSymbolField = nullptr;
  TField* FNoteText = nullptr;  // the note whose text is being written
  bool FInNoteMark = false;
  bool FHadLabel = false;
  // Percentage widths of the table being written: its total width, or 0 for points.
  int32_t FPercentTotal = 0;
};

}  // namespace tessarin
