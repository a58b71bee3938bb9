// ReaderServices.h — what the format readers share beyond the buffered input: style-sheet
// repair after a style table, fields made from their instructions, list overrides, language
// identifiers, member paths, cell records, and the RTF reader's hex data and typography.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FormatRecords.h"

namespace tessarin {

class TAutoList;
class TDoc;
class TField;
class TLoadContext;
class TMemory;
class TPar;
class TStyleList;
struct TCellRecord;

// The kind stored in a new field for the names of the field-kind table; "?" marks kinds
// without a name. Empty outside 0 to 91.
std::string_view FieldKindName(int32_t kind);
// The kind whose name or alias ("EX", "E") the word is, compared in upper case; -1 for none.
int32_t FieldKindOfKeyword(std::string_view word);
// The instruction with its own keyword in the table's spelling and every switch word of
// another language in its English form; text in double quotes is left alone. 8-bit text in
// code page 1252.
std::string NormalizeFieldInstruction(std::string_view instruction, int32_t kind);

// Searching from the last style; 0 ("Normal") when no style has that file number.
int32_t IndexOfFileStyleNumber(const TStyleList& styles, int32_t number);
// After a style table: next-style values read as file numbers become indexes, and each
// style's paragraph format names the style itself.
void ResolveNextStyleNumbers(TStyleList& styles);
// Breaks loops of base styles, then resolves the toggle values 129 ("the opposite of the
// base") of the character values 2 to 5 and 9 to 14 against the bases, or against the file's
// default character format where no base sets the value.
void FixStyleBaseLoops(TStyleList& styles, const TCharFormat& defaultCharFormat);

// The paragraph holds, before any text, only format and field tags, among them the start of
// the field.
bool LeadingTagsHaveFieldStart(const TPar& par, const TField& field);
// Takes the bookmark out of the loaded text and the document: any text inside it stays.
void RemoveLoadedBookmark(TDoc& doc, TField& bookmark);
// A list level whose bullet is picture number Picture (0-based) of the hidden bookmark
// "_PictureBullets", which a file keeps at the start of its text.
struct TPictureBulletRef {
  TAutoList* List = nullptr;
  int32_t Level = 0;
  int32_t Picture = 0;
};
// Gives the levels their pictures from that bookmark, then takes the bookmark and its pictures
// out of the text; pictures no level names are freed. Nothing happens without the bookmark.
void PlacePictureBullets(TDoc& doc, const std::vector<TPictureBulletRef>& bullets);
// Ends every field still open in the current paragraph, the last opened first.
void CloseOpenFields(TLoadContext& context);
// Opens a field of class 0 at the end of the current paragraph. kind 255 takes the kind from
// the instruction's first word. The instruction is 8-bit text in the program's code page;
// nullptr when it is empty or names no known kind.
TField* AddFieldFromInstruction(TLoadContext& context, std::string_view instruction, int32_t kind,
                                bool inHeaderOrFooter);
// The same for an instruction in UTF-16: characters the code page cannot hold (a bookmark name
// in Cyrillic, a link to a Greek address) are kept as they are.
TField* AddFieldFromInstruction(TLoadContext& context, std::u16string_view instruction, int32_t kind,
                                bool inHeaderOrFooter);

// Adds the override number to the file's list of that identifier, searching from the last
// list; false when the file defined no such list.
bool RegisterListOverride(TLoadContext& context, int32_t listId, int32_t overrideNumber);
// The list an override number names; nullptr when none does.
TAutoList* ListOfOverride(TLoadContext& context, int32_t overrideNumber);

// 0 gives the user's default language, a primary language without sublanguage (1 to 255) its
// default sublanguage; other identifiers stay.
int32_t NormalizeLanguageId(int32_t id);
// Archive member names and relationship targets: "/" becomes "\", then "\\" becomes "\".
std::string UnifyPathSeparators(std::string_view path);
// A cell record as readers start it: edges and paddings not set, borders and background
// automatic, everything else zero.
void ResetCellProps(TCellRecord& cell);

// Decodes hexadecimal text from the read buffer into block (which it sizes) up to a closing
// brace, which it consumes, or the end of the data; anything else between digits (blanks and
// line breaks, also inside a pair) is skipped, and a digit left alone at the end is dropped.
// Returns the bytes decoded.
int32_t ReadRtfHexData(TLoadContext& context, TMemory& block);
// The code page of a font's character set; 1252 for the symbol set 2.
int32_t CurrentFontCodePage(int32_t charset);
// Tab, en dash, em dash and no-break space (9, 150, 151, 160) become special characters of
// the current paragraph; false for any other character.
bool TypographicToSpecial(TLoadContext& context, uint8_t ch);

// The font that shows text of a code page in place of the font in force, remembered for the last
// pair asked: consecutive runs nearly always ask the same. The font list only grows while a
// document is read, so an answer once given stays right for that document.
class TCodePageFontCache {
public:
  // The font list's entry, or -1 when the font shows the text itself (a symbol face, whose bytes
  // show as they are) or when there is no font list or no such font.
  int32_t FontFor(int32_t font, int32_t codePage);

private:
  int32_t FFont = -1;
  int32_t FCodePage = 0;
  int32_t FEntry = -1;
};

}  // namespace tessarin
