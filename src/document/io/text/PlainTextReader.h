// PlainTextReader.h — the reader of plain text inside the load routine: 8-bit text in the
// system's code page from files and memory, UTF-8 and UTF-16 text files, or UTF-16
// little-endian text from memory when the document's UTF-16 flag is set, one paragraph per line.
#pragma once

namespace tessarin {

class TLoadContext;

// The character that stands for a byte 0 of a file: the text goes on behind it, so a document
// saved again never silently loses what followed.
constexpr char16_t NulReplacementChar = 0xFFFD;

// Line ends: CR LF is one break; a CR or LF on its own is one break each, so blank lines of
// files with either convention stay. In a memory block a 0 ends the text (the terminator of
// clipboard text); in a file it becomes NulReplacementChar. A byte-order mark at the start of
// UTF-16 text is not part of the text.
// A file is UTF-8 when it starts with that byte-order mark, or when all of it is well-formed
// UTF-8 with a character beyond ASCII; FF FE and FE FF start UTF-16 little- and big-endian
// text. Other files are 8-bit text. The encoding and the mark are kept in the document's file
// settings for the save. Characters of such files go in as typed text does: as bytes in a font
// of the character set of their code page, else as Unicode characters.
// False after the error message for a file that could not be read.
bool ReadPlainText(TLoadContext& context);

// Makes ReadPlainText the load routine's reader of the text format.
void RegisterTextReader();

}  // namespace tessarin
