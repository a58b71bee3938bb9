// The font and colour tables, and the dispatch of every table destination to its reader.
#include <algorithm>

#include "document/io/rtf/RtfReader.h"
#include "document/io/TLoadContext.h"

namespace tessarin {

namespace {

using K = TRtfKeyword;

constexpr int32_t MacCharset = 77;
// Far more fonts than any document uses.
constexpr size_t MaxFontEntries = 4096;

// ASCII letters alone, so the byte after a backslash tells a control word from a "\'hh" escape or
// a control symbol.
bool IsTableLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void TRtfReader::BeginTables() {
  FListDefinitions.clear();
  FListOverride = {};
  FListPictures.clear();
  FListPicturesRead = false;
  FNumberTextBefore.clear();
  FNumberTextAfter.clear();
}

// Expects the cursor on the backslash: scanning starts one byte later, and the advance adds that
// byte to token.End. For "\fcharset204 " End is 12 (8 letters, 3 digits, the blank), so the cursor
// moves 13 bytes. The token points into the reader's buffer, and the callers here take its
// parameter before they look ahead again.
int32_t TRtfReader::TakeControlWord(TRtfToken& token) {
  uint8_t* p = Cursor();
  ScanRtfControlWord(reinterpret_cast<char*>(p) + 1, reinterpret_cast<const char*>(p) + Unread(), token);
  Advance(1 + int32_t(token.End));
  return LookupRtfKeyword(token);
}

// True means that the destination was handled here; false leaves the index to the caller.
bool TRtfReader::DispatchTableDestination(int32_t index) {
  switch (K(index)) {
    case K::fonttbl: ReadFontTable(); return true;
    case K::colortbl: ReadColorTable(); return true;
    case K::stylesheet: ReadStyleSheet(); return true;
    case K::listtable: ReadListTable(); return true;
    case K::listpicture: {
      // Saved and put back instead of cleared, so that a \listpicture nested in another leaves the
      // outer one's flag set.
      const bool outer = HasFlag(RtfReaderFlag::InListPicture);
      SetFlag(RtfReaderFlag::InListPicture, true);
      FListPicturesRead = true;
      ReadGroupContent(true);
      SetFlag(RtfReaderFlag::InListPicture, outer);
      return true;
    }
    case K::list: ReadListDefinition(); return true;
    case K::listlevel: ReadListLevel(); return true;
    case K::leveltext: ReadLevelText(); return true;
    case K::listoverride: ReadListOverride(); return true;
    case K::lfolevel:
      // The content is read first and the level moves on afterwards, so the next \lfolevel group
      // applies to the following level. The cap at ListLevelCount - 1 keeps the level in range
      // when a file has too many groups.
      ReadGroupContent(true);
      if (HasFlag(RtfReaderFlag::InListOverride))
        FListOverride.Level = std::min(FListOverride.Level + 1, ListLevelCount - 1);
      return true;
    case K::pn: ReadOldNumbering(); return true;
    case K::pntxtb:
    case K::pntxta:
      (K(index) == K::pntxtb ? FNumberTextBefore : FNumberTextAfter) = ReadDestinationText();
      StepOverClosingBrace();
      return true;
    default: return false;
  }
}

// Gathers the entries in a local list and merges them into FFonts at the end. The outer loop finds
// where an entry starts, the inner one reads it up to its brace or semicolon. When the input runs
// out, both loops end and what was read so far is kept.
void TRtfReader::ReadFontTable() {
  std::vector<TRtfFontEntry> fonts;
  for (;;) {
    EnsureLookahead();
    if (Unread() == 0) break;
    uint8_t* p = Cursor();
    if (*p == '}') {
      Advance(1);
      break;
    }
    if (*p <= ' ') {
      Advance(1);
      continue;
    }
    // Tested before the plain brace, since "{\*" would otherwise open a font entry.
    if (IsRtfIgnorableDestination(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(p) + Unread())) {
      SkipGroup();
      continue;
    }
    // An entry is a braced group or, in old files, a run that ends at ";".
    const bool braced = *p == '{';
    if (braced) Advance(1);
    TRtfFontEntry entry;
    for (;;) {
      EnsureLookahead();
      if (Unread() == 0) break;
      p = Cursor();
      const uint8_t c = *p;
      if (c == '}') {
        // The brace after an unbraced entry belongs to the table, so it stays unread and the outer
        // loop ends on it.
        if (braced) Advance(1);
        break;
      }
      if (c == '{') {
        // Alternates ({\*\falt}), panose numbers and embedded data are not the name.
        SkipGroup();
      } else if (c == '\\' && Unread() >= 2 && IsTableLetter(p[1])) {
        TRtfToken token;
        const int32_t word = TakeControlWord(token);
        if (word == int32_t(K::f)) entry.FileNumber = RtfParamValue(token);
        if (word == int32_t(K::fcharset)) {
          const int32_t charset = RtfParamValue(token);
          entry.Charset = charset == MacCharset ? 0 : charset;
        }
      } else if (c == '\\' && Unread() >= 4 && p[1] == '\'') {
        // Passing 4 limits the decoder to a single escape, whose byte replaces p[0]: "\'e9" leaves
        // 0xE9 there and returns 0. A result of 4 means bad digits; then the backslash and
        // apostrophe are passed over and the bytes after them are read as ordinary input.
        const size_t left = DecodeRtfHexEscapes(reinterpret_cast<char*>(p), 4);
        if (left == 0) entry.Name += char(p[0]);
        Advance(left == 0 ? 4 : 2);
      } else if (c == '\\') {
        Advance(2);
      } else if (c == ';') {
        Advance(1);
        // Inside braces a semicolon does not end the entry and goes into the name; trailing ones
        // are trimmed after the loop, so "Arial;" ends as "Arial".
        if (!braced) break;
        entry.Name += ';';
      } else if (c < 32) {
        Advance(1);
      } else {
        int32_t run = 1;
        while (run < Unread() && p[run] >= 32 && p[run] != '\\' && p[run] != '{' && p[run] != '}' && p[run] != ';')
          ++run;
        entry.Name.append(reinterpret_cast<const char*>(p), size_t(run));
        Advance(run);
      }
    }
    while (!entry.Name.empty() &&
           (uint8_t(entry.Name.back()) <= 13 || entry.Name.back() == ' ' || entry.Name.back() == ';'))
      entry.Name.pop_back();
    // Each name becomes an entry of the program's font table for good, so a file names at
    // most so many fonts.
    if (!entry.Name.empty() && FFonts.size() + fonts.size() < MaxFontEntries) fonts.push_back(std::move(entry));
  }
  if (fonts.empty()) return;
  // Has to come before the loop below, which moves the entries out of fonts.
  const int32_t current = RegisterFonts(fonts);
  SetCharValue(FCharFormat, CharValue::Font, current, false);
  // Kept sorted by file number as entries come; a number defined again takes the later
  // definition, so that a file of many tables stays linear.
  for (TRtfFontEntry& font : fonts) {
    const auto at = std::lower_bound(FFonts.begin(), FFonts.end(), font.FileNumber,
                                     [](const TRtfFontEntry& e, int32_t n) { return e.FileNumber < n; });
    if (at != FFonts.end() && at->FileNumber == font.FileNumber) *at = std::move(font);
    else FFonts.insert(at, std::move(font));
  }
}

// A semicolon closes an entry, and the entry's position is its colour number. Without a component
// word before it the entry is AutoColor. Red is the low byte: \red255\green128\blue0; gives 255 +
// 128 * 256 = 33023. Components with no semicolon after them are dropped at the closing brace.
void TRtfReader::ReadColorTable() {
  int32_t components[3] = {0, 0, 0};
  bool given = false;
  for (;;) {
    EnsureLookahead();
    if (Unread() == 0) break;
    uint8_t* p = Cursor();
    if (*p == '}') {
      Advance(1);
      break;
    }
    if (*p == ';') {
      FColors.push_back(given ? components[0] | components[1] << 8 | components[2] << 16 : AutoColor);
      components[0] = components[1] = components[2] = 0;
      given = false;
      Advance(1);
    } else if (*p == '\\' && Unread() >= 2 && IsTableLetter(p[1])) {
      TRtfToken token;
      const K word = K(TakeControlWord(token));
      const int32_t which = word == K::red ? 0 : word == K::green ? 1 : word == K::blue ? 2 : -1;
      if (which >= 0) {
        // Keeps the low eight bits, so that a larger value cannot spill into the neighbouring
        // component: 256 becomes 0.
        components[which] = RtfParamValue(token) & 0xFF;
        given = true;
      }
    } else if (*p == '{') {
      SkipGroup();
    } else {
      // The byte after a backslash goes with it, so "\;" does not close an entry.
      Advance(*p == '\\' ? 2 : 1);
    }
  }
}

}  // namespace tessarin
