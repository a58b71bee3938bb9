// The font and colour tables, read far enough for the body's \f and colour words; the style
// sheet and the list tables are not read yet and their groups are skipped.
#include <algorithm>

#include "document/io/RtfReader.h"
#include "document/io/TLoadContext.h"

namespace tessarin {

namespace {

using K = TRtfKeyword;

constexpr int32_t MacCharset = 77;
// Far more fonts than any document uses.
constexpr size_t MaxFontEntries = 4096;

bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void TRtfReader::BeginTables() {}

bool TRtfReader::DispatchTableDestination(int32_t index) {
  switch (K(index)) {
    case K::fonttbl: {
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
            if (braced) Advance(1);
            break;
          }
          if (c == '{') {
            SkipGroup();
          } else if (c == '\\' && Unread() >= 2 && IsLetter(p[1])) {
            TRtfToken token;
            ScanRtfControlWord(reinterpret_cast<char*>(p) + 1, reinterpret_cast<const char*>(p) + Unread(), token);
            Advance(1 + int32_t(token.End));
            const int32_t word = LookupRtfKeyword(token);
            if (word == int32_t(K::f)) entry.FileNumber = RtfParamValue(token);
            if (word == int32_t(K::fcharset)) {
              const int32_t charset = RtfParamValue(token);
              entry.Charset = charset == MacCharset ? 0 : charset;
            }
          } else if (c == '\\' && Unread() >= 4 && p[1] == '\'') {
            const size_t left = DecodeRtfHexEscapes(reinterpret_cast<char*>(p), 4);
            if (left == 0) entry.Name += char(p[0]);
            Advance(left == 0 ? 4 : 2);
          } else if (c == '\\') {
            Advance(2);
          } else if (c == ';') {
            Advance(1);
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
        while (!entry.Name.empty() && (uint8_t(entry.Name.back()) <= 13 || entry.Name.back() == ' ' ||
                                       entry.Name.back() == ';'))
          entry.Name.pop_back();
        // Each name becomes an entry of the program's font table for good, so a file names at
        // most so many fonts.
        if (!entry.Name.empty() && FFonts.size() + fonts.size() < MaxFontEntries) fonts.push_back(std::move(entry));
      }
      if (fonts.empty()) return true;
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
      return true;
    }
    case K::colortbl: {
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
        } else if (*p == '\\' && Unread() >= 2 && IsLetter(p[1])) {
          TRtfToken token;
          ScanRtfControlWord(reinterpret_cast<char*>(p) + 1, reinterpret_cast<const char*>(p) + Unread(), token);
          Advance(1 + int32_t(token.End));
          const K word = K(LookupRtfKeyword(token));
          const int32_t which = word == K::red ? 0 : word == K::green ? 1 : word == K::blue ? 2 : -1;
          if (which >= 0) {
            components[which] = RtfParamValue(token) & 0xFF;
            given = true;
          }
        } else if (*p == '{') {
          SkipGroup();
        } else {
          Advance(*p == '\\' ? 2 : 1);
        }
      }
      return true;
    }
    case K::stylesheet:
    case K::listtable:
    case K::list:
    case K::listlevel:
    case K::leveltext:
    case K::listoverride:
    case K::lfolevel:
    case K::listpicture:
    case K::pn:
    case K::pntxta:
    case K::pntxtb: SkipRestOfGroup(); return true;
    default: return false;
  }
}

bool TRtfReader::ApplyListWord(const TRtfToken&, int32_t, TParFormat&) { return false; }

}  // namespace tessarin
