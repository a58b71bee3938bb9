// MenuText.h — a menu written as text, one item a line:
//
//   "&File" 0
//     "&Open..." 120
//     "-" 0
//
// The caption stands in double quotes exactly as the menu stores it ("&" before the access key,
// "&&" for an ampersand, "-" for a separator, "?" for a caption set at run time), then the command
// number. Two more spaces of indentation than the item above make an item part of that item's
// sub-menu. Blank lines and lines starting with "#" are notes for the reader.
#pragma once
#include <string>

#include "TextSource.h"

namespace tessarin::rescompile {

// The program reads sub-menus this deep and no deeper.
constexpr int32_t MaxMenuLevel = 16;
// A caption's length is stored in the byte whose values 254 and 255 open and close sub-menus.
constexpr size_t MaxCaptionBytes = 253;

// The menu in the program's binary menu form. Throws TSourceError at the first wrong line.
std::string CompileMenu(const TTextSource& source);

}  // namespace tessarin::rescompile
