// FieldInstructions.h — reading and writing the instructions of the fields the program
// generates and evaluates. Instructions come from documents, so every reader takes any text:
// unknown switches are ignored, a switch without its argument sets nothing, and numbers that do
// not parse count as 0 or as the default.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TOptions.h"

namespace tessarin {

class TStyleList;

// The arguments of an instruction without its keyword. Blanks outside double quotes separate
// arguments, and so does a closing quote directly followed by more text; one pair of enclosing
// quotes is removed, "\\" stands for a backslash and "\"" for a quote, and empty arguments (an
// empty quoted one included) are dropped. A quote behind an odd number of backslashes is an
// escaped one, so that an argument ending in an escaped backslash keeps its closing quote.
std::vector<std::u16string> SplitFieldInstruction(std::u16string_view instruction);
// A backslash before every double quote and every backslash.
std::u16string EscapeFieldArgument(std::u16string_view text);

// 8-bit texts here are in the program's default code page.

struct THyperlinkInstruction {
  std::string URL;
  std::string Bookmark;
  std::u16string Tooltip;
  // Address and bookmark with every character they hold, for what leaves the program (exported
  // pages, the desktop that opens a link).
  std::u16string URLW;
  std::u16string BookmarkW;
};
THyperlinkInstruction ParseHyperlinkInstruction(std::u16string_view instruction);
// An address with an at sign and neither "//" nor "mailto:" becomes a "mailto:" address.
std::u16string BuildHyperlinkInstruction(std::string_view url, std::string_view bookmark, std::u16string_view tooltip);
// The address as the user typed it, characters beyond the code page included.
std::u16string BuildHyperlinkInstructionW(std::u16string_view url, std::string_view bookmark,
                                         std::u16string_view tooltip);
// Address and bookmark both as they stand in a file, characters beyond the code page included.
std::u16string BuildHyperlinkInstructionW(std::u16string_view url, std::u16string_view bookmark,
                                         std::u16string_view tooltip);

// Fills PageNum, RightAlign, TabLeader, Levels, ShowTitle and TitleW from their defaults (page
// numbers shown, not right-aligned, leader 0, 3 levels, no title) and the instruction; the
// other members keep their defaults.
TGenerateTOC_Options ParseTocInstruction(std::u16string_view instruction);
// \h and \o always; \e and \rN carry the program's own meanings of title and leader.
std::u16string BuildTocInstruction(const TGenerateTOC_Options& options);

struct TXEOptions {
  std::u16string Text;
  std::u16string CrossRef;  // the "see" text
  std::string Bookmark;     // its range gives a page range
  bool Bold = false;
  bool Italic = false;
};
TXEOptions ParseXEInstruction(std::u16string_view instruction);

struct TIndexFieldOptions {
  int32_t Columns = 0;  // 0..4
  bool RunIn = false;
  bool RightAlign = false;  // page numbers right-aligned after a tab
  int8_t Leader = 1;        // tab-stop leader code
  int32_t Language = 0;     // whose alphabet sorts the index
  bool Headings = false;    // letter headings between groups
};
// A language of 0 becomes userLanguage.
TIndexFieldOptions ParseIndexInstruction(std::u16string_view instruction, int32_t userLanguage);

struct TSymbolInstruction {
  int32_t Code = 0;
  std::string Font;
};
// The code is the decimal number after the keyword, 63 ("?") when there is no blank after it;
// the font the quoted (or blank-ended) name after "\f ". Leading blanks are skipped, as files
// often have one before the keyword.
TSymbolInstruction ParseSymbolInstruction(std::u16string_view instruction);
std::u16string BuildSymbolInstruction(int32_t code, std::string_view font);

struct TStyleRefInstruction {
  bool FromBottom = false;  // \l: search from the bottom of the page
  bool NumberOnly = false;  // \n
  int32_t StyleIndex = -1;
  std::string StyleName;  // the style's display name when it was found
};
// The name is cut at its first comma and looked up by name, display name, then as a French
// built-in name.
TStyleRefInstruction ParseStyleRefInstruction(const TStyleList& styles, std::u16string_view instruction);

// REF and PAGEREF.
struct TRefInstruction {
  std::u16string Bookmark;
  bool Hyperlink = false;         // \h
  bool RelativePosition = false;  // \p
};
TRefInstruction ParseRefInstruction(std::u16string_view instruction);

struct TNoteRefInstruction {
  std::u16string Bookmark;
  bool NoteMarkFormat = false;  // \f
  bool Hyperlink = false;       // \h
};
TNoteRefInstruction ParseNoteRefInstruction(std::u16string_view instruction);

// The argument of the last date-picture switch ("\@") that has one; empty when none.
std::string GetDatePicture(std::u16string_view instruction);

}  // namespace tessarin
