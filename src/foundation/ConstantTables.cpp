/*
 * Defines read-only tables of product, document and format names, insertable fields, Unicode
 * blocks and language-dependent options. Nothing here runs: the tables are constants, and their
 * string views point to literals that live as long as the program. An entry of the plain name
 * lists is known only by its position, while the field, range and language rows start with numbers
 * of their own. The array sizes are written by hand. A row too many doesn't compile, but a row too
 * few, or a lost comma between two names, leaves a default entry at the end without an error.
 */
#include "foundation/ConstantTables.h"

namespace tessarin {

// DocTypeNames spells out the first word of this name again in each of its rows, so a new product
// name has to be entered in both places.
constexpr std::string_view ProductName = "Tessarin Word Processor";

// These are bare file names without a folder, so whoever opens a template has to supply the path.
constexpr std::array<std::string_view, 2> TemplateFileNames = {"Normal.rtf", "Plain.rtf"};

constexpr std::array<std::string_view, 5> DocTypeNames = {
    "Tessarin Document", "Tessarin Encrypted Document", "Tessarin Document Project", "Tessarin Spellchecker",
    "Tessarin Sound Scheme"};

// Shares its index with DocFormatFilters: row 2 is "MS Word DOCX" here and the *.docx filter
// there. A format has to be added to both arrays at the same position.
constexpr std::array<std::string_view, 7> DocFormatNames = {
    "Rich Text Format", "MS Word DOC", "MS Word DOCX", "OpenDocument ODF", "Encrypted Document", "Windows Write",
    "Plain Text"};

// Each entry is a label, a bar and the pattern to match, the form used by file dialogs. Entries
// joined into one list need a further bar between them, as in "...|*.rtf|MS Word DOC
// (*.doc)|*.doc". The pattern in the brackets is only shown; the one after the bar does the
// matching, so both must be changed together.
constexpr std::array<std::string_view, 7> DocFormatFilters = {
    "Rich Text Format (*.rtf)|*.rtf", "MS Word DOC (*.doc)|*.doc",         "MS Word DOCX (*.docx)|*.docx",
    "OpenDocument ODF (*.odt)|*.odt", "Encrypted Documents (*.cod)|*.cod", "Windows Write (*.wri)|*.wri",
    "Text Files (*.txt)|*.txt"};

// Plain and Unicode text are separate entries, 0 and 1, so an index can't be taken as a kind of
// content alone.
constexpr std::array<std::string_view, 6> ClipboardFormatNames = {
    "Plain Text", "Plain UNICODE Text", "Rich Text Format", "Metafile", "Bitmap", "Files"};

// Millimeters come last, not next to centimeters. Sorting the units by kind or by size would
// change what the indexes 1 to 4 mean.
constexpr std::array<std::string_view, 5> UnitNames = {"Centimeters", "Inches", "Points", "Picas", "Millimeters"};

constexpr std::array<std::string_view, 3> PictureFormatNames = {"metafile", "PNG", "JPEG"};

// The quotation marks around the format name are part of the text that is shown.
constexpr std::array<std::string_view, 2> DateFormatSourceNames = {
    "\"Short Date\" format from the Windows Regional Settings",
    "\"Long Date\" format from the Windows Regional Settings"};

// The index runs along each source line before going down, so entry 2 is the first one on the
// second line. Each address already ends in a slash.
constexpr std::array<std::string_view, 6> WebAddresses = {
    "https://www.tessarin.example/",          "https://www.tessarin.example/news/",
    "https://www.tessarin.example/facebook/", "https://www.tessarin.example/twitter/",
    "https://www.tessarin.example/youtube/",  "https://www.tessarin.example/tips/"};

namespace {
// The casts turn the option values into plain numbers that the rows below can join with "|". This
// works only while no two options share a bit; otherwise a row would also switch on an option it
// doesn't name.
constexpr uint8_t OptNoCase = uint8_t(TInsertableFieldOption::NoCaseFormat);
constexpr uint8_t OptNumber = uint8_t(TInsertableFieldOption::NumberFormat);
constexpr uint8_t OptDate = uint8_t(TInsertableFieldOption::DateFormat);
constexpr uint8_t OptTime = uint8_t(TInsertableFieldOption::TimeFormat);
constexpr uint8_t OptStyle = uint8_t(TInsertableFieldOption::StyleList);
constexpr uint8_t OptSearchPage = uint8_t(TInsertableFieldOption::SearchPagePanel);
constexpr uint8_t OptBookmark = uint8_t(TInsertableFieldOption::BookmarkList);
}  // namespace

// A row holds a field number, a switch, the joined options, a caption and a description. The
// number alone doesn't identify a row: 29, 69 and 10 each occur twice, and the switch tells the
// two apart, so a search has to compare both. "\\p" in the source is a backslash and a "p" in the
// text. Options are joined where a field needs several: the row of number 37 combines OptNoCase,
// OptNumber and OptBookmark, while both rows of number 10 carry OptStyle with OptSearchPage.
constexpr std::array<TInsertableFieldInfo, 25> InsertableFields = {{
    {15, "", 0, "", "The document title as found in the \"File | Properties...\" dialog"},
    {16, "", 0, "", "The document subject as found in the \"File | Properties...\" dialog"},
    {19, "", 0, "", "The comments found in the \"File | Properties...\" dialog"},
    {18, "", 0, "", "The keywords found in the \"File | Properties...\" dialog"},
    {17, "", 0, "", "The author's name as found in the \"File | Properties...\" dialog"},
    {20, "", 0, "", "The name of the user who last saved the document"},
    {29, "", 0, "", "The document filename (not including path)"},
    {29, "\\p", 0, "Document Filename (including path)", "The document filename (including path)"},
    {69, "", OptNumber, "Document File Size (in bytes)", "The document size in bytes"},
    {69, "\\k", OptNumber, "Document File Size (in kilobytes)", "The document size in kilobytes"},
    {21, "", OptDate, "",
     "The date and time when the document was first saved (\"Created\" item in the \"Tools | Word Count...\" dialog)"},
    {22, "", OptDate, "",
     "The date and time when the document was last saved (\"Modified\" item in the \"Tools | Word Count...\" dialog)"},
    {23, "", OptDate, "",
     "The date and time when the document was last printed (\"Last printed\" item in the \"Tools | Word Count...\" "
     "dialog)"},
    {31, "", OptDate, "", "The system current date"},
    {32, "", OptTime, "", "The system current time"},
    {26, "", OptNumber, "", "The document total number of pages (as found in the \"Tools | Word Count...\" dialog)"},
    {27, "", OptNumber, "", "The document total number of words (as found in the \"Tools | Word Count...\" dialog)"},
    {28, "", OptNumber, "",
     "The document total number of characters (as found in the \"Tools | Word Count...\" dialog)"},
    {33, "", OptNumber, "", "The number of the corresponding page"},
    {65, "", OptNumber, "", "The number of the corresponding section"},
    {66, "", OptNumber, "", "The total number of pages in the current section"},
    {37, "", OptNoCase | OptNumber | OptBookmark, "", "Number of the page containing the bookmark specified below"},
    {10, "", OptStyle | OptSearchPage, "Style Reference (without numbering)",
     "Contents of the closest paragraph with style as specified below (without its automatic number, if any)"},
    {10, "\\n", OptStyle | OptSearchPage, "Style Reference (numbering only)",
     "Number of the closest paragraph with style as specified below (without its trailing periods, if any)"},
    {72, "", OptNoCase, "", "Number of a footnote or endnote"},
}};

// The bounds are inclusive, and the rows rise without overlapping, so a character has at most one
// row and a search may stop at the first range that begins above it. 0x0416 falls into
// 0x0400..0x04FF, "Cyrillic". There are gaps, so a lookup must allow for no match: 0x07C5 lies
// between "Thaana" and "Devanagari", and control characters below 0x0020 have no row. The bounds
// end at 0xFFEF. A character beyond 16 bits is covered only through its UTF-16 halves: U+1F600 is
// 0xD83D and 0xDE00, which land in "High Surrogates" and "Low Surrogates".
constexpr std::array<TUnicodeRange, 120> UnicodeRanges = {{
    {0x0020, 0x007F, "Basic Latin"},
    {0x0080, 0x00FF, "Latin-1"},
    {0x0100, 0x017F, "Latin Extended-A"},
    {0x0180, 0x024F, "Latin Extended-B"},
    {0x0250, 0x02AF, "IPA Extensions"},
    {0x02B0, 0x02FF, "Spacing Modifier Letters"},
    {0x0300, 0x036F, "Combining Diacritical Marks"},
    {0x0370, 0x03FF, "Greek and Coptic"},
    {0x0400, 0x04FF, "Cyrillic"},
    {0x0500, 0x052F, "Cyrillic Supplementary"},
    {0x0530, 0x058F, "Armenian"},
    {0x0590, 0x05FF, "Hebrew"},
    {0x0600, 0x06FF, "Arabic"},
    {0x0700, 0x074F, "Syriac"},
    {0x0750, 0x077F, "Arabic Supplement"},
    {0x0780, 0x07BF, "Thaana"},
    {0x0900, 0x097F, "Devanagari"},
    {0x0980, 0x09FF, "Bengali"},
    {0x0A00, 0x0A7F, "Gurmukhi"},
    {0x0A80, 0x0AFF, "Gujarati"},
    {0x0B00, 0x0B7F, "Oriya"},
    {0x0B80, 0x0BFF, "Tamil"},
    {0x0C00, 0x0C7F, "Telugu"},
    {0x0C80, 0x0CFF, "Kannada"},
    {0x0D00, 0x0D7F, "Malayalam"},
    {0x0D80, 0x0DFF, "Sinhala"},
    {0x0E00, 0x0E7F, "Thai"},
    {0x0E80, 0x0EFF, "Lao"},
    {0x0F00, 0x0FFF, "Tibetan"},
    {0x1000, 0x109F, "Myanmar"},
    {0x10A0, 0x10FF, "Georgian"},
    {0x1100, 0x11FF, "Hangul Jamo"},
    {0x1200, 0x137F, "Ethiopic"},
    {0x1380, 0x139F, "Ethiopic Supplement"},
    {0x13A0, 0x13FF, "Cherokee"},
    {0x1400, 0x167F, "Unified Canadian Aboriginal Syllabics"},
    {0x1680, 0x169F, "Ogham"},
    {0x16A0, 0x16FF, "Runic"},
    {0x1700, 0x171F, "Tagalog"},
    {0x1720, 0x173F, "Hanunoo"},
    {0x1740, 0x175F, "Buhid"},
    {0x1760, 0x177F, "Tagbanwa"},
    {0x1780, 0x17FF, "Khmer"},
    {0x1800, 0x18AF, "Mongolian"},
    {0x1900, 0x194F, "Limbu"},
    {0x1950, 0x197F, "Tai Le"},
    {0x1980, 0x19DF, "New Tai Lue"},
    {0x19E0, 0x19FF, "Khmer Symbols"},
    {0x1A00, 0x1A1F, "Buginese"},
    {0x1D00, 0x1D7F, "Phonetic Extensions"},
    {0x1D80, 0x1DBF, "Phonetic Extensions Supplement"},
    {0x1DC0, 0x1DFF, "Combining Diacritical Marks Supplement"},
    {0x1E00, 0x1EFF, "Latin Extended Additional"},
    {0x1F00, 0x1FFF, "Greek Extended"},
    {0x2000, 0x206F, "General Punctuation"},
    {0x2070, 0x209F, "Superscripts and Subscripts"},
    {0x20A0, 0x20CF, "Currency Symbols"},
    {0x20D0, 0x20FF, "Combining Diacritical Marks for Symbols"},
    {0x2100, 0x214F, "Letterlike Symbols"},
    {0x2150, 0x218F, "Number Forms"},
    {0x2190, 0x21FF, "Arrows"},
    {0x2200, 0x22FF, "Mathematical Operators"},
    {0x2300, 0x23FF, "Miscellaneous Technical"},
    {0x2400, 0x243F, "Control Pictures"},
    {0x2440, 0x245F, "Optical Character Recognition"},
    {0x2460, 0x24FF, "Enclosed Alphanumerics"},
    {0x2500, 0x257F, "Box Drawing"},
    {0x2580, 0x259F, "Block Elements"},
    {0x25A0, 0x25FF, "Geometric Shapes"},
    {0x2600, 0x26FF, "Miscellaneous Symbols"},
    {0x2700, 0x27BF, "Dingbats"},
    {0x27C0, 0x27EF, "Miscellaneous Mathematical Symbols-A"},
    {0x27F0, 0x27FF, "Supplemental Arrows-A"},
    {0x2800, 0x28FF, "Braille Patterns"},
    {0x2900, 0x297F, "Supplemental Arrows-B"},
    {0x2980, 0x29FF, "Miscellaneous Mathematical Symbols-B"},
    {0x2A00, 0x2AFF, "Supplemental Mathematical Operators"},
    {0x2B00, 0x2BFF, "Miscellaneous Symbols and Arrows"},
    {0x2C00, 0x2C5F, "Glagolitic"},
    {0x2C80, 0x2CFF, "Coptic"},
    {0x2D00, 0x2D2F, "Georgian Supplement"},
    {0x2D30, 0x2D7F, "Tifinagh"},
    {0x2D80, 0x2DDF, "Ethiopic Extended"},
    {0x2E00, 0x2E7F, "Supplemental Punctuation"},
    {0x2E80, 0x2EFF, "CJK Radicals Supplement"},
    {0x2F00, 0x2FDF, "Kangxi Radicals"},
    {0x2FF0, 0x2FFF, "Ideographic Description Characters"},
    {0x3000, 0x303F, "CJK Symbols and Punctuation"},
    {0x3040, 0x309F, "Hiragana"},
    {0x30A0, 0x30FF, "Katakana"},
    {0x3100, 0x312F, "Bopomofo"},
    {0x3130, 0x318F, "Hangul Compatibility Jamo"},
    {0x3190, 0x319F, "Kanbun"},
    {0x31A0, 0x31BF, "Bopomofo Extended"},
    {0x31C0, 0x31EF, "CJK Strokes"},
    {0x31F0, 0x31FF, "Katakana Phonetic Extensions"},
    {0x3200, 0x32FF, "Enclosed CJK Letters and Months"},
    {0x3300, 0x33FF, "CJK Compatibility"},
    {0x3400, 0x4DBF, "CJK Unified Ideographs Extension A"},
    {0x4DC0, 0x4DFF, "Yijing Hexagram Symbols"},
    {0x4E00, 0x9FFF, "CJK Unified Ideographs"},
    {0xA000, 0xA48F, "Yi Syllables"},
    {0xA490, 0xA4CF, "Yi Radicals"},
    {0xA700, 0xA71F, "Modifier Tone Letters"},
    {0xA800, 0xA82F, "Syloti Nagri"},
    {0xAC00, 0xD7AF, "Hangul Syllables"},
    {0xD800, 0xDB7F, "High Surrogates"},
    {0xDB80, 0xDBFF, "High Private Use Surrogates"},
    {0xDC00, 0xDFFF, "Low Surrogates"},
    {0xE000, 0xF8FF, "Private Use Area"},
    {0xF900, 0xFAFF, "CJK Compatibility Ideographs"},
    {0xFB00, 0xFB4F, "Alphabetic Presentation Forms"},
    {0xFB50, 0xFDFF, "Arabic Presentation Forms-A"},
    {0xFE00, 0xFE0F, "Variation Selectors"},
    {0xFE10, 0xFE1F, "Vertical Forms"},
    {0xFE20, 0xFE2F, "Combining Half Marks"},
    {0xFE30, 0xFE4F, "CJK Compatibility Forms"},
    {0xFE50, 0xFE6F, "Small Form Variants"},
    {0xFE70, 0xFEFF, "Arabic Presentation Forms-B"},
    {0xFF00, 0xFFEF, "Halfwidth and Fullwidth Forms"},
}};

// The second number of a row equals the count of option texts given in it, 3 and 1, while the
// array always has three places, so a loop over the texts should stop at that number. The escapes
// are bytes of code page 1252: 0xE6 and 0x9C are the joined "ae" and "oe", 0xAA and 0xBA the
// raised "a" and "o". Shown in another code page they become other characters. A hex escape takes
// in every hex digit that follows it, so a letter from "a" to "f" or a digit placed right after
// one would change the character.
constexpr std::array<TLangSpecificFlags, 2> LangSpecificAutoCorrectFlags = {{
    {12, 3, {"Replace \"ae\" with \"\xE6\", \"oe\" with \"\x9C\"", "Separate thousands with spaces",
             "Accept unaccented UPPERCASE characters (EDITION)"}},
    {10, 1, {"Replace \"a\" and \"o\" in ordinals with \"\xAA\" and \"\xBA\" (\"1o\" >> \"1\xBA\")", "", ""}},
}};

}  // namespace tessarin
