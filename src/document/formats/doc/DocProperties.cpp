// Property lists of DOC files: the size of each sprm in both generations, and what the known
// ones mean for paragraphs, table rows, characters and sections. A list is never read past its
// length: a sprm whose operand would run past the list ends it.
#include <algorithm>
#include <cstring>

#include "document/formats/doc/TWordReader.h"
#include "document/io/ReaderServices.h"
#include "document/io/TLoadContext.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TSection.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TTabManager.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// UndefValue in a record means that no property has given this value. The later merging steps test
// for it, so a real 0 or a switched-off property still counts as set and replaces what lies below
// it.
bool IsPropertySetValue(int32_t value) { return value != UndefValue; }

// The test rests on the order of the CharValue numbers. A value placed inside either range is
// treated as a toggle, and then 128 and 129 in it are read by MergeRun as references to other
// formats instead of plain numbers.
bool IsToggleIndex(int32_t index) {
  return (index >= CharValue::Bold && index <= CharValue::DoubleStrike) ||
         (index >= CharValue::SmallCaps && index <= CharValue::Engrave);
}

// Little-endian operand bytes; bytes beyond the operand read as 0.
uint32_t OpU(const uint8_t* op, int32_t size, int32_t at, int32_t count) {
  // The lowest byte comes first: operand bytes 34 12 read with count 2 give 0x1234, and the same
  // read of an operand holding just 34 gives 0x34. A count above 4 would shift beyond the 32 bits
  // of the result.
  uint32_t value = 0;
  for (int32_t i = 0; i < count; ++i)
    if (at + i >= 0 && at + i < size) value |= uint32_t(op[at + i]) << (8 * i);
  return value;
}
// The sign comes from the second byte, so FF FF gives -1. An operand cut to the single byte FF
// gives 255, because the missing byte reads as 0.
int32_t OpS16(const uint8_t* op, int32_t size, int32_t at) { return int16_t(uint16_t(OpU(op, size, at, 2))); }

// Word 6 operand sizes by code; 255 a 1-byte length follows.
constexpr std::array<uint8_t, 256> Word6OperandSizes = [] {
  // Filling with 255 first makes an unlisted code a sprm with a length byte, so a list can be
  // walked past codes that have no meaning here. Codes 23, 188 and 190 are unlisted too, but
  // SprmSize tests for their special lengths before it uses the entry.
  std::array<uint8_t, 256> t{};
  t.fill(255);
  t[0] = 0;
  const std::pair<uint8_t, uint8_t> sizes[] = {
      {2, 2},   {4, 1},   {5, 1},   {6, 1},   {7, 1},   {8, 1},   {9, 1},   {10, 1},  {11, 1},  {13, 1},  {14, 1},
      {16, 2},  {17, 2},  {18, 2},  {19, 2},  {20, 4},  {21, 2},  {22, 2},  {24, 1},  {25, 1},  {26, 2},  {27, 2},
      {28, 2},  {29, 1},  {30, 2},  {31, 2},  {32, 2},  {33, 2},  {34, 2},  {35, 2},  {36, 2},  {37, 1},  {38, 2},
      {39, 2},  {40, 2},  {41, 2},  {42, 2},  {43, 2},  {44, 1},  {45, 2},  {46, 2},  {47, 2},  {48, 2},  {49, 2},
      {50, 1},  {51, 1},  {65, 1},  {66, 1},  {67, 1},  {69, 2},  {70, 4},  {71, 1},  {72, 2},  {73, 3},  {75, 1},
      {80, 2},  {85, 1},  {86, 1},  {87, 1},  {88, 1},  {89, 1},  {90, 1},  {91, 1},  {92, 1},  {93, 2},  {94, 1},
      {95, 3},  {96, 2},  {97, 2},  {98, 1},  {99, 2},  {100, 1}, {101, 2}, {102, 1}, {104, 1}, {107, 2}, {109, 2},
      {110, 2}, {117, 1}, {118, 1}, {119, 1}, {121, 2}, {122, 2}, {123, 2}, {124, 2}, {125, 2}, {126, 2}, {131, 1},
      {132, 1}, {136, 3}, {137, 3}, {138, 1}, {139, 1}, {140, 2}, {141, 2}, {142, 1}, {143, 1}, {144, 2}, {145, 2},
      {146, 1}, {147, 1}, {148, 2}, {149, 2}, {150, 1}, {151, 1}, {152, 1}, {153, 1}, {154, 2}, {155, 2}, {156, 2},
      {157, 2}, {158, 1}, {159, 1}, {160, 2}, {161, 2}, {162, 1}, {163, 1}, {164, 2}, {165, 2}, {166, 2}, {167, 2},
      {168, 2}, {169, 2}, {170, 2}, {171, 2}, {182, 2}, {183, 2}, {184, 2}, {185, 1}, {186, 1}, {187, 12}, {189, 2},
      {192, 4}, {193, 5}, {194, 4}, {195, 2}, {196, 4}, {197, 2}, {198, 2}, {199, 5}, {200, 4}};
  for (const auto& [code, size] : sizes) t[code] = size;
  return t;
}();

// Word's colour numbers as the model stores colours.
int32_t IcoColor(uint32_t ico) {
  // Entry 0 is the automatic colour, and a number above 16 gives the same value, so a damaged
  // number can't index past the table.
  static constexpr uint32_t colors[17] = {0xFF000000, 0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF,
                                          0x0000FF,   0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000,
                                          0x800080,   0x000080, 0x008080, 0x808080, 0xC0C0C0};
  return int32_t(ico <= 16 ? colors[ico] : 0xFF000000u);
}

// A non-zero top byte means the automatic colour; otherwise the lower three bytes are taken in the
// order the file has them. 0x00FF0000 stays 0xFF0000, while 0xFF000000 becomes AutoColor.
int32_t FileColor(uint32_t cv) { return (cv & 0xFF000000u) ? AutoColor : int32_t(cv & 0xFFFFFF); }

// The Word 6 border packs width, kind and colour into 16 bits. 0x004A has width 2, kind 1 and
// colour number 1, which gives 30 twips, kind 1 and black.
TBorderRecord Border2(uint16_t brc) {
  TBorderRecord b;
  // Zero returns the untouched default record, whereas 0xFFFF below states NoBorder outright. The
  // two results must stay distinct for code that lays one border over another.
  if (brc == 0) return b;
  if (brc == 0xFFFF) {
    b.Kind = NoBorder;
    b.Color = AutoColor;
    return b;
  }
  // Widths 0 to 5 count steps of 15 twips. The values 6 and 7 are not widths but name line kinds
  // of their own, so they get a fixed width of 15 and the kind bits are not looked at.
  const int32_t width = brc & 7;
  if (width == 6) {
    b.Width = 15;
    b.Kind = 6;
  } else if (width == 7) {
    b.Width = 15;
    b.Kind = 22;
  } else {
    b.Width = width * 15;
    b.Kind = (brc >> 3) & 3;
  }
  b.Color = IcoColor((brc >> 6) & 0x1F);
  return b;
}

TBorderRecord Border4(uint32_t brc) {
  TBorderRecord b;
  if (brc == 0) return b;
  if (brc == 0xFFFFFFFF) {
    b.Kind = NoBorder;
    b.Color = AutoColor;
    return b;
  }
  // The low byte counts eighths of a point and a point has 20 twips, so 4 gives 10 twips.
  // Multiplying before dividing keeps small widths: 1 gives 2, where 1 / 8 first would give 0.
  b.Width = int32_t(brc & 0xFF) * 20 / 8;
  b.Kind = int32_t(brc >> 8 & 0xFF);
  if (b.Kind > 27) b.Kind = 1;
  b.Color = IcoColor(brc >> 16 & 0xFF);
  return b;
}

// The eight-byte border keeps its colour apart from the rest. Whether a border is given is judged
// by the rest alone, since a colour of 0 is plain black and says nothing about the border being
// there.
TBorderRecord Border8(uint32_t color, uint32_t rest) {
  TBorderRecord b;
  if (rest == 0) return b;
  if (rest == 0xFFFFFFFF) {
    b.Kind = NoBorder;
    b.Color = AutoColor;
    return b;
  }
  b.Width = int32_t(rest & 0xFF) * 20 / 8;
  b.Kind = int32_t(rest >> 8 & 0xFF);
  if (b.Kind > 27) b.Kind = 1;
  b.Color = FileColor(color);
  return b;
}

// Bits 0 to 4 hold the foreground, bits 5 to 9 the background and the top six the pattern. Pattern
// 1 is solid and shows the foreground; other patterns are reduced to their background. So 0x0402
// and 0x0040 both give colour number 2.
int32_t Shading2(uint16_t shd) {
  const int32_t pattern = shd >> 10;
  return IcoColor(pattern == 1 ? (shd & 0x1F) : (shd >> 5 & 0x1F));
}

// The same rule as in Shading2, with full colours: four bytes of foreground, four of background
// and two of pattern, counted from at.
int32_t Shading10(const uint8_t* op, int32_t size, int32_t at) {
  const uint32_t fore = OpU(op, size, at, 4);
  const uint32_t back = OpU(op, size, at + 4, 4);
  const uint32_t pattern = OpU(op, size, at + 8, 2);
  return FileColor(pattern == 1 ? fore : back);
}

// Cell ranges [first, lim) from the file, cut to the cells the row has.
std::pair<int32_t, int32_t> CellRange(uint32_t first, uint32_t lim, int32_t count) {
  // Comparing unsigned keeps large file numbers from turning negative, and count must not be
  // negative. With count 4, a first of 5 and a lim of 2 become {4, 4}: a reversed range comes out
  // empty and the callers' loops do nothing.
  const int32_t a = int32_t(std::min<uint32_t>(first, uint32_t(count)));
  const int32_t b = int32_t(std::min<uint32_t>(lim, uint32_t(count)));
  return {a, std::max(a, b)};
}

// Operand 129 means the opposite of the underlying format, so a second 129 on top of a first
// cancels it and leaves the value unset. Other operands, 128 included, simply replace what was
// stored; MergeRun resolves 128 and 129 later.
void StoreToggle(int32_t& target, uint32_t operand) {
  if (operand == 129 && target == 129) target = UndefValue;
  else target = int32_t(operand & 0xFF);
}

}  // namespace

// --- sizes ---

int32_t Word97SprmSize(const uint8_t* p, int32_t avail) {
  // The result counts the two code bytes as well as the operand. avail + 1 is the signal for a
  // sprm that doesn't fit, because ApplyList stops at a size larger than what is left.
  if (avail < 2) return avail + 1;  // too short for a code: ends the list
  const uint16_t code = CfbWord(p);
  // The top three bits of the code give the operand size. 0x2406 yields 1 and takes 3 bytes,
  // 0x4600 yields 2 and takes 4, 0x6412 yields 3 and takes 6. 0xC60D yields 6, which means a
  // length stored in the operand, handled below.
  switch (code >> 13) {
    case 0:
    case 1: return 3;
    case 2:
    case 4:
    case 5: return 4;
    case 3: return 6;
    case 7: return 5;
    default: break;
  }
  if (avail < 3) return avail + 1;
  // These two have a 2-byte length that is one more than the number of bytes after it. Two code
  // bytes, two length bytes and length - 1 others make length + 3.
  if (code == 0xD606 || code == 0xD608) {
    if (avail < 4) return avail + 1;
    return int32_t(CfbWord(p + 2)) + 3;
  }
  // A length byte of 255 can't be trusted as a size here, because a long tab list exceeds it, so
  // the size is worked out from the counts. Each deletion takes 4 bytes and each addition 3: 60
  // deletions and 10 additions give 240 + 30 + 5 = 275.
  if (code == 0xC615 && p[2] == 255) {
    if (avail < 4) return avail + 1;
    const int32_t d = p[3];
    const int32_t at = 4 + 4 * d;
    if (at >= avail) return avail + 1;
    return 4 * d + 3 * int32_t(p[at]) + 3 + 2;
  }
  return int32_t(p[2]) + 3;
}

int32_t TWordReader::SprmSize(const uint8_t* p, int32_t avail) const {
  if (FWord97) return Word97SprmSize(p, avail);
  // With nothing left, 1 is already more than avail, so the caller stops. The code byte may only
  // be read after this test.
  if (avail < 1) return 1;
  const uint8_t code = p[0];
  // A lone last byte can only be a complete sprm if its code has no operand, as code 0. Any other
  // code gets a size beyond the list.
  if (avail < 2) return Word6OperandSizes[code] == 0 ? 1 : avail + 1;
  // The same count as for 0xC615 in Word97SprmSize, but the code is a single byte, so the fixed
  // part is 4 instead of 5 and the additions' count sits one byte earlier.
  if (code == 23 && p[1] == 255) {
    if (avail < 3) return avail + 1;
    const int32_t d = p[2];
    const int32_t at = 3 + 4 * d;
    if (at >= avail) return avail + 1;
    return 4 * d + 3 * int32_t(p[at]) + 3 + 1;
  }
  // The 2-byte length is again one too large: one code byte, two length bytes and length - 1
  // others make length + 2.
  if (code == 188 || code == 190) {
    if (avail < 3) return avail + 1;
    return int32_t(CfbWord(p + 1)) + 2;
  }
  const uint8_t entry = Word6OperandSizes[code];
  if (entry == 255) return int32_t(p[1]) + 2;
  return entry + 1;
}

// Translating old codes lets both generations share the Apply methods. The operand is passed on
// unchanged, so a code belongs here only if its operand has the layout of its counterpart; those
// with another layout are handled in ApplyList. Zero means that the sprm is skipped.
uint16_t TWordReader::Word97CodeOf(uint8_t c) {
  switch (c) {
    case 2: return 0x4600;
    case 5: return 0x2461;
    case 7: return 0x2405;
    case 8: return 0x2406;
    case 9: return 0x2407;
    case 15: return 0xC60D;
    case 16: return 0x840E;
    case 17: return 0x840F;
    case 19: return 0x8411;
    case 20: return 0x6412;
    case 21: return 0xA413;
    case 22: return 0xA414;
    case 23: return 0xC615;
    case 26: return 0x8418;
    case 28: return 0x841A;
    case 24: return 0x2416;
    case 25: return 0x2417;
    case 44: return 0x242A;
    case 51: return 0x2431;
    case 65: return 0x0800;
    case 71: return 0x0806;
    case 75: return 0x080A;
    case 80: return 0x4A30;
    case 85: return 0x0835;
    case 86: return 0x0836;
    case 87: return 0x0837;
    case 88: return 0x0838;
    case 89: return 0x0839;
    case 90: return 0x083A;
    case 91: return 0x083B;
    case 93: return 0x4A4F;
    case 94: return 0x2A3E;
    case 96: return 0x8840;
    case 97: return 0x486D;
    case 98: return 0x2A42;
    case 99: return 0x4A43;
    case 101: return 0x4845;
    case 104: return 0x2A48;
    case 107: return 0x484B;
    case 117: return 0x0855;
    case 118: return 0x0856;
    case 136: return 0xF203;
    case 137: return 0xF204;
    case 138: return 0x3005;
    case 142: return 0x3009;
    case 143: return 0x300A;
    case 144: return 0x500B;
    case 145: return 0x900C;
    case 147: return 0x300E;
    case 150: return 0x3011;
    case 151: return 0x3012;
    case 156: return 0xB017;
    case 157: return 0xB018;
    case 158: return 0x3019;
    case 161: return 0x501C;
    case 162: return 0x301D;
    case 164: return 0xB01F;
    case 165: return 0xB020;
    case 166: return 0xB021;
    case 167: return 0xB022;
    case 168: return 0x9023;
    case 169: return 0x9024;
    case 182: return 0x5400;
    case 183: return 0x9601;
    case 184: return 0x9602;
    case 185: return 0x3403;
    case 186: return 0x3404;
    case 189: return 0x9407;
    case 191: return 0xD609;
    case 194: return 0x7621;
    case 195: return 0x5622;
    case 196: return 0x7623;
    default: return 0;
  }
}

// --- lists ---

void TWordReader::ApplyList(const uint8_t* list, int32_t length, TDocParRecord* par, TDocRunRecord* run,
                           TDocSectionRecord* section, TDocListOwner owner) {
  // A Word 97 code needs two bytes, so a single byte left at the end is padding and not a sprm.
  // With length 4 and a 3-byte sprm, pos reaches 3, which is end, and the loop stops.
  const int32_t end = FWord97 ? length - 1 : length;
  for (int32_t pos = 0; pos < end;) {
    const uint8_t* p = list + pos;
    const int32_t avail = length - pos;
    const int32_t size = SprmSize(p, avail);
    // An operand that would run past the list ends it.
    if (size <= 0 || size > avail) break;
    // The position moves on before the sprm is applied, because many branches below leave with
    // continue. Moving it at the end of the loop would make those branches repeat the same sprm
    // for ever.
    pos += size;
    uint16_t code = 0;
    const uint8_t* op = nullptr;
    int32_t opSize = 0;
    if (FWord97) {
      code = CfbWord(p);
      op = p + 2;
      opSize = size - 2;
    } else {
      op = p + 1;
      opSize = size - 1;
      // Old codes handled here have no counterpart, or an operand laid out differently from it, so
      // they are applied at once and bypass the shared dispatch at the bottom.
      switch (p[0]) {
        case 12:
          if (par) ApplyWord6Numbering(op, opSize, *par);
          continue;
        case 13:
          if (par) {
            // Levels 1 to 9 become 0 to 8 and other numbers become 0. Level 12 also tells
            // ApplyWord6Numbering to ignore the next numbering record, so this sprm has to be
            // applied before that one; any other level clears the flag.
            const uint32_t level = OpU(op, opSize, 0, 1);
            par->Values[ParValue::ListLevel] = level >= 1 && level <= 9 ? int32_t(level) - 1 : 0;
            FSkipNextAnld = level == 12;
          }
          continue;
        case 68:  // picture location after a length byte
          if (run) {
            // The offset is read from byte 1 because byte 0 is the length. InsertPicture later
            // takes the picture from this location.
            run->Values[DocRun::PictureLocation] = int32_t(OpU(op, opSize, 1, 4));
            run->Values[DocRun::Special] = 1;
          }
          continue;
        case 74:  // symbol: length byte, font number (2), character (1)
          if (run) {
            const uint32_t font = OpU(op, opSize, 1, 2);
            const uint32_t ch = OpU(op, opSize, 3, 1);
            // Font number and character share one value, the font in the low 16 bits: font 3 with
            // character 0xB7 is kept as 0xB70003. A font number outside the font map leaves the
            // run's font as it was.
            run->Values[DocRun::Symbol] = int32_t(font | ch << 16);
            if (font < FFontMap.size()) run->Values[CharValue::Font] = FFontMap[font];
            run->Values[DocRun::Special] = 1;
          }
          continue;
        case 153:
          if (section) section->Values[DocSep::HeaderFooterFlags] = int32_t(OpU(op, opSize, 0, 1));
          continue;
        case 187:
          // Six 2-byte borders fill the 12-byte operand from byte 0. There is no length byte here,
          // unlike in the later table border sprms.
          if (par)
            for (int32_t i = 0; i < 6; ++i) par->TableBorders[size_t(i)] = Border2(uint16_t(OpU(op, opSize, 2 * i, 2)));
          continue;
        case 190:
          if (par) ApplyWord6RowDefinition(op, opSize, *par);
          continue;
        case 120:  // picture scale after a length byte
          // The scales are reader state rather than run values, so a scale in a style or another
          // kind of list must not reach them. InsertPicture uses a non-zero one in place of the
          // scale in the picture header.
          if (owner == TDocListOwner::Piece) {
            FPictureScaleX = int32_t(OpU(op, opSize, 1, 2));
            FPictureScaleY = int32_t(OpU(op, opSize, 3, 2));
          }
          continue;
        default: code = Word97CodeOf(p[0]); break;
      }
      if (code == 0) continue;
    }
    // Bits 10 to 12 of the code name what the sprm applies to: 0x2406 gives 1 for a paragraph,
    // 0x4A43 gives 2 for a run and 0xD608 gives 5 for a table row. A null record means that the
    // caller has no use for that kind; such sprms are passed over while the walk goes on.
    switch ((code >> 10) & 7) {
      case 1:
        if (par) ApplyParSprm(code, op, opSize, *par, owner);
        break;
      case 2:
        if (run) ApplyRunSprm(code, op, opSize, *run, owner);
        break;
      case 4:
        if (section) ApplySectionSprm(code, op, opSize, *section);
        break;
      case 5:
        if (par) ApplyTableSprm(code, op, opSize, *par);
        break;
      case 3:
        // Only a piece's own list scales its pictures.
        if (code == 0xCE01 && owner == TDocListOwner::Piece) {
          FPictureScaleX = int32_t(OpU(op, opSize, 1, 2));
          FPictureScaleY = int32_t(OpU(op, opSize, 3, 2));
        }
        break;
      default: break;
    }
  }
}

// --- paragraphs ---

void TWordReader::ApplyParSprm(uint16_t code, const uint8_t* op, int32_t opSize, TDocParRecord& r, TDocListOwner owner) {
  auto& v = r.Values;
  const uint32_t b = OpU(op, opSize, 0, 1);
  switch (code) {
    case 0x2403:
    // The older and the newer alignment code store the same value, and a number above 3 becomes 0.
    case 0x2461: v[ParValue::Alignment] = b > 3 ? 0 : int32_t(b); break;
    case 0x2405: v[ParValue::KeepTogether] = int32_t(b); break;
    case 0x2406: v[ParValue::KeepWithNext] = int32_t(b); break;
    case 0x2407: v[ParValue::PageBreakBefore] = int32_t(b); break;
    case 0x2416:
      // The context is told only when the property is switched on, so a list that merely turns it
      // off doesn't mark the document as having tables.
      v[ParValue::Table] = b ? 1 : 0;
      if (b) FContext.SetTablesRead();
      break;
    case 0x2417: v[DocRow::RowMark] = int32_t(b); break;
    case 0x242A: v[ParValue::NoHyphenation] = int32_t(b); break;
    case 0x2431: v[ParValue::WidowControl] = int32_t(b); break;
    case 0x245B:
    case 0x245C: {
      // -20 stands for automatic spacing. Switching it off only clears that mark, so an explicit
      // distance survives: 240 followed by operand 0 stays 240, while -20 followed by 0 becomes 0.
      int32_t& target = v[code == 0x245B ? ParValue::SpaceBefore : ParValue::SpaceAfter];
      if (b == 1) target = -20;
      else if (target == -20) target = 0;
      break;
    }
    case 0x246D: v[ParValue::NoSpaceSameStyle] = int32_t(b); break;
    case 0x2640: v[ParValue::OutlineLevel] = b > 9 ? 9 : int32_t(b); break;
    case 0x260A: v[ParValue::ListLevel] = b > 8 ? 0 : int32_t(b); break;
    case 0x4600: {
      // A style's own list keeps the number as the file has it, while other lists turn it into an
      // index of the document's style list. Mixing the two would point paragraphs at the wrong
      // styles.
      const int32_t istd = int32_t(OpU(op, opSize, 0, 2));
      v[ParValue::Style] = owner == TDocListOwner::Style ? istd : IndexOfFileStyleNumber(FDoc.Styles(), istd);
      break;
    }
    // The level's indents and tabs are copied into the record at this moment. Sprms later in the
    // same list therefore override the level, and earlier ones are overridden by it.
    case 0x460B: ApplyListOverride(OpS16(op, opSize, 0), r); break;
    case 0x6412:
      // Two signed 16-bit halves: the distance itself, then whether it is a multiple. The distance
      // must keep its sign, so it isn't read through OpU alone.
      v[ParValue::LineSpacing] = OpS16(op, opSize, 0);
      v[ParValue::LineSpacingMultiple] = OpS16(op, opSize, 2);
      break;
    case 0x6645:
    case 0x6646: {
      // The list lives in the data stream; one there is not followed further.
      if (!FHasData || FInHugeList) break;
      // The operand is an offset into the data stream, where a 2-byte length comes before the
      // list. FInHugeList is set around the inner call because a list pointing to itself would
      // otherwise recurse without end. Run and section are null, so only paragraph and table sprms
      // take effect.
      const int64_t at = OpU(op, opSize, 0, 4);
      const int32_t length = FData.Word(at);
      const std::string_view list = FData.Bytes(at + 2, length);
      FInHugeList = true;
      ApplyList(reinterpret_cast<const uint8_t*>(list.data()), int32_t(list.size()), &r, nullptr, nullptr, owner);
      FInHugeList = false;
      break;
    }
    case 0x840E:
    case 0x845D: v[ParValue::RightIndent] = OpS16(op, opSize, 0); break;
    case 0x840F:
    case 0x845E: v[ParValue::LeftIndent] = OpS16(op, opSize, 0); break;
    case 0x8411:
    case 0x8460: v[ParValue::FirstIndent] = OpS16(op, opSize, 0); break;
    case 0x8418: r.FrameLeft = OpS16(op, opSize, 0); break;
    case 0x841A: r.FrameWidth = OpS16(op, opSize, 0); break;
    // Spacing is read unsigned, unlike the indents above, so a file value can't turn into the
    // negative mark that means automatic spacing.
    case 0xA413: v[ParValue::SpaceBefore] = int32_t(OpU(op, opSize, 0, 2)); break;
    case 0xA414: v[ParValue::SpaceAfter] = int32_t(OpU(op, opSize, 0, 2)); break;
    case 0xC60D: ApplyTabs(op, opSize, false, r, owner); break;
    case 0xC615: ApplyTabs(op, opSize, true, r, owner); break;
    default: break;
  }
}

void TWordReader::ApplyTabs(const uint8_t* op, int32_t size, bool withTolerances, TDocParRecord& r, TDocListOwner) {
  if (!TabManagerExists()) return;
  TTabTable table;
  // The changes are made on a local table that starts from the record's current stops, since the
  // tabs of a list are differences. An unset or out-of-range index starts with an empty table.
  const int32_t current = r.Values[ParValue::TabTable];
  if (IsPropertySetValue(current) && current >= 0 && current < TabManager().TableCount()) table.Assign(TabManager().Table(current));
  int32_t at = 1;  // past the length byte
  const int32_t deletions = int32_t(OpU(op, size, at++, 1));
  const int32_t delPositions = at;
  // Positions of the deletions come first, two bytes each, and their tolerances follow as a block
  // of the same size. With one deletion and no tolerances, its position is at byte 2, the count of
  // additions at 4, the new positions from 5 and the descriptors behind them.
  at += 2 * deletions;
  const int32_t delTolerances = at;
  if (withTolerances) at += 2 * deletions;
  for (int32_t i = 0; i < deletions && delPositions + 2 * i + 2 <= size; ++i) {
    const int32_t position = OpS16(op, size, delPositions + 2 * i);
    if (!withTolerances) {
      table.DeleteTab(position);
      continue;
    }
    // A deletion with a tolerance removes the stops within a span: position 1440 with tolerance 25
    // takes those from 1415 to 1465.
    const int32_t tolerance = std::abs(OpS16(op, size, delTolerances + 2 * i));
    // The walk goes backwards because deleting a stop moves the later ones down; going forwards
    // would skip the neighbour of a deleted stop.
    for (int32_t k = table.Count() - 1; k >= 0; --k) {
      const int32_t stop = TabPosition(table.Tab(k));
      if (stop >= position - tolerance && stop <= position + tolerance) table.DeleteTab(stop);
    }
  }
  // The deletion count comes from the file and may push the offset past the operand, in which case
  // there are no additions.
  const int32_t additions = at < size ? int32_t(op[at]) : 0;
  ++at;
  const int32_t addPositions = at;
  const int32_t descriptors = at + 2 * additions;
  for (int32_t i = 0; i < additions && descriptors + i < size; ++i) {
    const int32_t position = OpS16(op, size, addPositions + 2 * i);
    const uint8_t descriptor = op[descriptors + i];
    // The low three bits are the kind and the next three the leader: descriptor 0x0A is kind 2
    // with leader 1. Kind 6 adds no stop, kinds 5 and 7 become 0, and leaders from 4 up become 3.
    int32_t kind = descriptor & 7;
    if (kind == 6) continue;
    if (kind > 4) kind = 0;
    int32_t leader = descriptor >> 3 & 7;
    if (leader & 4) leader = 3;
    if (position < 0) continue;
    // A stop already at this position is removed first, so that the new kind and leader replace
    // the old ones instead of standing beside them.
    table.DeleteTab(position);
    table.AddTab(PackTabStop(position, kind, leader));
  }
  // Sorting comes before the lookup so that the table handed to the manager doesn't depend on the
  // order in which stops were added. The record keeps just the table's index.
  table.Sort();
  r.Values[ParValue::TabTable] = TabManager().GetTableIndex(table);
}

void TWordReader::ApplyListOverride(int32_t ilfo, TDocParRecord& r) {
  // File numbers start at 1, so 1 asks for override 0. Zero or less takes the paragraph out of its
  // list and leaves its indents and tabs alone.
  if (ilfo <= 0) {
    r.Values[ParValue::AutoList] = 0;
    return;
  }
  TAutoList* list = ListOfOverride(FContext, ilfo - 1);
  if (!list) return;
  // The level has to be in the record already. If the list number is applied before the level, the
  // formats of level 0 or of an earlier level are copied.
  const int32_t level = IsPropertySetValue(r.Values[ParValue::ListLevel]) ? std::clamp(r.Values[ParValue::ListLevel], 0, 8) : 0;
  const TParFormat& levelFormat = list->Level(level).ParFormat;
  for (int32_t i = 0; i < ParValue::Count; ++i) {
    if (i == ParValue::ListLevel || i == ParValue::Table || !IsPropertySetValue(levelFormat[i])) continue;
    // Tab stops are merged instead of replaced: the level's stops join those the paragraph already
    // has. Copying the index, as for other values, would lose the paragraph's own stops.
    if (i == ParValue::TabTable) {
      if (!TabManagerExists() || levelFormat[i] < 0 || levelFormat[i] >= TabManager().TableCount()) continue;
      TTabTable table;
      const int32_t current = r.Values[ParValue::TabTable];
      if (IsPropertySetValue(current) && current >= 0 && current < TabManager().TableCount()) table.Assign(TabManager().Table(current));
      const TTabTable& extra = TabManager().Table(levelFormat[i]);
      for (int32_t k = 0; k < extra.Count(); ++k) table.AddTab(extra.Tab(k));
      table.Sort();
      r.Values[i] = TabManager().GetTableIndex(table);
      continue;
    }
    r.Values[size_t(i)] = levelFormat[i];
  }
  // Set after the loop, so that a list reference carried in the level's own format can't replace
  // the one asked for.
  r.Values[ParValue::AutoList] = list->TagRef();
}

void TWordReader::ApplyWord6Numbering(const uint8_t* op, int32_t size, TDocParRecord& r) {
  // The flag covers exactly one record, so it is cleared on use; otherwise later paragraphs would
  // lose their numbering.
  if (FSkipNextAnld) {
    FSkipNextAnld = false;
    return;
  }
  // Each numbering record that gets through adds a list of its own to the document. Without the
  // limit a damaged file could add them without bound.
  if (int32_t(FDoc.ListCount()) >= MaxLists) return;
  // After the length byte: nfc, text before and after counts, flags, font, size, start.
  const uint8_t* a = op + 1;
  const int32_t n = size - 1;
  // The fixed part takes 20 bytes and is read directly below, without the bounds check of OpU, so
  // a shorter record must be left here.
  if (n < 20) return;
  auto list = std::make_unique<TAutoList>();
  const int32_t levelIndex = IsPropertySetValue(r.Values[ParValue::ListLevel]) ? std::clamp(r.Values[ParValue::ListLevel], 0, 8) : 0;
  list->Kind = levelIndex == 0 ? ListKind::Simple : ListKind::Outline;
  TListLevel& level = list->Levels[size_t(levelIndex)];
  level.NumberKind = a[0];
  const int32_t before = a[1];
  const int32_t after = a[2];
  level.NumberAlignment = std::min<int32_t>(a[3] & 3, 2);
  // One set of bits tells which properties are given and another holds their values. With 0x10
  // set, value bit 3 is stored as bold even when it is 0, which switches bold off; with 0x10
  // clear, bold stays unset.
  const uint8_t set = a[3];
  const uint8_t values = a[4];
  if (set & 0x10) level.NumberFormat[CharValue::Bold] = values >> 3 & 1;
  if (set & 0x20) level.NumberFormat[CharValue::Italic] = values >> 4 & 1;
  if (set & 0x40) level.NumberFormat[CharValue::SmallCaps] = values >> 5 & 1;
  if (set & 0x80) level.NumberFormat[CharValue::AllCaps] = values >> 6 & 1;
  if (values & 1) level.NumberFormat[CharValue::Strike] = values >> 7 & 1;
  if (values & 2) level.NumberFormat[CharValue::Underline] = a[5] & 7;
  // Five bits can hold up to 31 but there are only colours 0 to 16; larger numbers leave the
  // colour unset.
  if ((a[5] >> 3) < 17) level.NumberFormat[CharValue::FontColor] = IcoColor(a[5] >> 3);
  const uint32_t font = CfbWord(a + 6);
  if (font < FFontMap.size()) level.NumberFormat[CharValue::Font] = FFontMap[font];
  const uint32_t hps = CfbWord(a + 8);
  if (hps != 0) level.NumberFormat[CharValue::Size] = int32_t(hps);
  level.StartNumber = CfbWord(a + 10);
  std::u16string text;
  // The text follows the fixed part as single bytes, first the text before the number and then the
  // text after it. The counts may promise more than the operand holds, so the reading stops at its
  // end.
  const auto chars = [&](int32_t from, int32_t count) {
    std::u16string part;
    for (int32_t i = 0; i < count && 20 + from + i < n; ++i) part += char16_t(a[20 + from + i]);
    return part;
  };
  // A character with the code of a level stands for that level's number. At level index 2 with
  // this flag the text begins with codes 0 and 1, each followed by a full stop, then the text
  // before, code 2 and the text after.
  const bool previous = (set & 4) != 0;
  if (previous)
    for (int32_t k = 0; k < levelIndex; ++k) text += std::u16string(1, char16_t(k)) + u".";
  text += chars(0, before);
  // Kinds 23 and 255 show no number, so no character standing for one is put into the text.
  if (level.NumberKind != 23 && level.NumberKind != 255) text += char16_t(levelIndex);
  std::u16string tail = chars(before, after);
  text += tail.empty() && level.NumberKind != 23 ? u"." : tail;
  level.LevelText = text.substr(0, 255);
  // Indents already in the paragraph record are copied to the new level, so they must have been
  // applied before the numbering; ones applied later change the paragraph alone.
  if (IsPropertySetValue(r.Values[ParValue::FirstIndent])) level.ParFormat[ParValue::FirstIndent] = r.Values[ParValue::FirstIndent];
  if (IsPropertySetValue(r.Values[ParValue::LeftIndent])) level.ParFormat[ParValue::LeftIndent] = r.Values[ParValue::LeftIndent];
  TAutoList& added = FDoc.AddList(std::move(list));
  r.Values[ParValue::AutoList] = added.TagRef();
}

// --- table rows ---

void TWordReader::ApplyWord6RowDefinition(const uint8_t* op, int32_t size, TDocParRecord& r) {
  // After the 2-byte length: the cell count, the edges, then 10-byte cell entries.
  const int32_t count = std::min<int32_t>(int32_t(OpU(op, size, 2, 1)), DocMaxCells);
  int32_t at = 3;
  // The number of edges is limited by the bytes present as well as by the count. Three cells need
  // four edges in 8 bytes; if only 6 bytes are there, three edges and two cells remain.
  const int32_t edges = std::min<int32_t>(count + 1, (size - at) / 2);
  if (edges < 1) return;
  r.HasTableDefinition = true;
  r.EdgeCount = edges;
  for (int32_t i = 0; i < edges; ++i) r.Edges[size_t(i)] = OpS16(op, size, at + 2 * i);
  r.Values[DocRow::CellCount] = edges - 1;
  at += 2 * (count + 1);
  // The loop ends with the last complete entry, so cells without one keep the borders they had.
  // The first two bytes of an entry are passed over to reach its four borders.
  for (int32_t i = 0; i < edges - 1 && at + 10 <= size; ++i, at += 10) {
    TDocCell& cell = r.Cells[size_t(i)];
    for (int32_t k = 0; k < 4; ++k) cell.Borders[size_t(k)] = Border2(uint16_t(OpU(op, size, at + 2 + 2 * k, 2)));
  }
}

void TWordReader::ApplyTableSprm(uint16_t code, const uint8_t* op, int32_t opSize, TDocParRecord& r) {
  auto& v = r.Values;
  // Before a row definition has been read EdgeCount is 0, which would give -1 cells. Clamped to 0,
  // the range sprms below find nothing to change.
  const int32_t cells = std::clamp(r.EdgeCount - 1, 0, DocMaxCells);
  const auto gap = [&] { return IsPropertySetValue(v[DocRow::GapHalf]) ? v[DocRow::GapHalf] : 0; };
  switch (code) {
    case 0x3403: v[DocRow::CantSplit] = int32_t(OpU(op, opSize, 0, 1)); break;
    case 0x3404: v[DocRow::HeaderRow] = int32_t(OpU(op, opSize, 0, 1)); break;
    case 0x5400: v[DocRow::Alignment] = std::min<int32_t>(int32_t(OpU(op, opSize, 0, 2)), 2); break;
    case 0x5622: {
      const auto [first, lim] = CellRange(OpU(op, opSize, 0, 1), OpU(op, opSize, 1, 1), cells);
      const int32_t removed = lim - first;
      if (removed <= 0) break;
      // The edges after the removed cells move left by their total width. From edges 0, 1000,
      // 2000, 3000, removing cell 1 leaves 0, 1000, 2000, and the data of cell 2 moves into place
      // 1.
      const int32_t width = r.Edges[size_t(lim)] - r.Edges[size_t(first)];
      for (int32_t i = first + 1; i + removed < r.EdgeCount; ++i) r.Edges[size_t(i)] = r.Edges[size_t(i + removed)] - width;
      for (int32_t i = first; i + removed < cells; ++i) r.Cells[size_t(i)] = r.Cells[size_t(i + removed)];
      r.EdgeCount -= removed;
      v[DocRow::CellCount] = r.EdgeCount - 1;
      break;
    }
    case 0x7621: {
      const int32_t insert = int32_t(std::min<uint32_t>(OpU(op, opSize, 0, 1), uint32_t(cells)));
      // The count is cut so that the row stays within DocMaxCells; without that the shifts below
      // would write past the arrays.
      const int32_t count = std::min<int32_t>(int32_t(OpU(op, opSize, 1, 1)), DocMaxCells - cells);
      const int32_t width = OpS16(op, opSize, 2);
      if (count <= 0 || r.EdgeCount == 0) break;
      // Edges are moved from the last one down so that none is overwritten before it is read. With
      // edges 0, 1000, 2000, one cell of width 500 inserted at 1 gives 0, 1000, 1500, 2500.
      for (int32_t i = r.EdgeCount - 1; i > insert; --i) r.Edges[size_t(i + count)] = r.Edges[size_t(i)] + count * width;
      for (int32_t k = 1; k <= count; ++k) r.Edges[size_t(insert + k)] = r.Edges[size_t(insert)] + k * width;
      for (int32_t i = cells - 1; i >= insert; --i) r.Cells[size_t(i + count)] = r.Cells[size_t(i)];
      for (int32_t k = 0; k < count; ++k) {
        // The place still holds the data of the cell that moved right, so it is reset. UndefValue
        // marks that the new cell has no padding of its own.
        r.Cells[size_t(insert + k)] = TDocCell();
        r.Cells[size_t(insert + k)].Padding.fill(UndefValue);
      }
      r.EdgeCount += count;
      v[DocRow::CellCount] = r.EdgeCount - 1;
      break;
    }
    case 0x7623: {
      const auto [first, lim] = CellRange(OpU(op, opSize, 0, 1), OpU(op, opSize, 1, 1), cells);
      const int32_t width = OpS16(op, opSize, 2);
      for (int32_t i = first; i < lim; ++i) {
        // Later edges move along, so the following cells keep their widths. With edges 0, 1000,
        // 2000, giving cell 0 a width of 1500 shifts by 500 and yields 0, 1500, 2500.
        const int32_t shift = r.Edges[size_t(i)] + width - r.Edges[size_t(i + 1)];
        for (int32_t k = i + 1; k < r.EdgeCount; ++k) r.Edges[size_t(k)] += shift;
      }
      break;
    }
    case 0x9407: v[DocRow::Height] = OpS16(op, opSize, 0); break;
    case 0x9601: {
      // The operand places the text of the first cell, and the edge lies half a gap left of it.
      // Operand 0 with a half gap of 108 moves an edge at 0 to -108, and the others by the same
      // distance.
      const int32_t shift = OpS16(op, opSize, 0) - gap() - r.Edges[0];
      for (int32_t i = 0; i < r.EdgeCount; ++i) r.Edges[size_t(i)] += shift;
      break;
    }
    case 0x9602: {
      const int32_t newGap = OpS16(op, opSize, 0);
      // Only the first edge moves, so the text keeps its place while the first cell grows: a half
      // gap going from 0 to 108 moves it 108 to the left. The old gap has to be read before the
      // new one is stored.
      r.Edges[0] += gap() - newGap;
      v[DocRow::GapHalf] = newGap;
      break;
    }
    case 0xD605:
      for (int32_t i = 0; i < 6; ++i) r.TableBorders[size_t(i)] = Border4(OpU(op, opSize, 1 + 4 * i, 4));
      break;
    case 0xD608: {
      // After the 2-byte length: itcMac, itcMac + 1 edges, then 20-byte cell entries as far as
      // the operand holds them; a count beyond the record is cut to it.
      const int32_t given = int32_t(OpU(op, opSize, 2, 1));
      const int32_t count = std::min(given, DocMaxCells);
      int32_t at = 3;
      const int32_t edges = std::min<int32_t>(count + 1, (opSize - at) / 2);
      if (edges < 1) break;
      r.HasTableDefinition = true;
      r.EdgeCount = edges;
      for (int32_t i = 0; i < edges; ++i) r.Edges[size_t(i)] = OpS16(op, opSize, at + 2 * i);
      v[DocRow::CellCount] = edges - 1;
      // The step uses the count in the file, not the one cut to DocMaxCells, because the entries
      // start after all the edges the file has written.
      at += 2 * (given + 1);
      for (int32_t i = 0; i < edges - 1 && at + 20 <= opSize; ++i, at += 20) {
        TDocCell& cell = r.Cells[size_t(i)];
        // One word packs the cell's flags. 0x0060 makes the cell both merged and first of its
        // merge, 0x0080 gives vertical alignment 1, and alignment 3 is lowered to 2.
        const uint32_t flags = OpU(op, opSize, at, 2);
        cell.VMerged = flags >> 5 & 1;
        cell.VMergeFirst = flags >> 6 & 1;
        cell.VAlign = std::min<int32_t>(int32_t(flags >> 7 & 3), 2);
        cell.HideMark = (flags & 0x4000) && !(flags & 0x8000) ? 1 : 0;
        for (int32_t k = 0; k < 4; ++k) cell.Borders[size_t(k)] = Border4(OpU(op, opSize, at + 4 + 4 * k, 4));
      }
      break;
    }
    // The length byte divided by the entry size gives the number of cells. It is bounded by
    // DocMaxCells and not by the row's own cells, so shadings may arrive before the row
    // definition.
    case 0xD609: {
      const int32_t count = std::min<int32_t>(int32_t(OpU(op, opSize, 0, 1)) / 2, DocMaxCells);
      for (int32_t i = 0; i < count; ++i) r.Cells[size_t(i)].Shading = Shading2(uint16_t(OpU(op, opSize, 1 + 2 * i, 2)));
      break;
    }
    case 0xD612: {
      const int32_t count = std::min<int32_t>(int32_t(OpU(op, opSize, 0, 1)) / 10, DocMaxCells);
      for (int32_t i = 0; i < count; ++i) r.Cells[size_t(i)].Shading = Shading10(op, opSize, 1 + 10 * i);
      break;
    }
    case 0xD613:
      for (int32_t i = 0; i < 6; ++i)
        r.TableBorders[size_t(i)] = Border8(OpU(op, opSize, 1 + 8 * i, 4), OpU(op, opSize, 5 + 8 * i, 4));
      break;
    case 0xD61A:
    case 0xD61B:
    case 0xD61C:
    case 0xD61D: {
      // The four codes are consecutive, so their distance from the first is the side's index in
      // Borders. Only the colour changes; kind and width stay as another sprm gave them.
      const size_t side = size_t(code - 0xD61A);
      const int32_t count = std::min<int32_t>(int32_t(OpU(op, opSize, 0, 1)) / 4, DocMaxCells);
      for (int32_t i = 0; i < count; ++i) r.Cells[size_t(i)].Borders[side].Color = FileColor(OpU(op, opSize, 1 + 4 * i, 4));
      break;
    }
    case 0xD62B: {
      const uint32_t itc = OpU(op, opSize, 1, 1);
      const uint32_t merge = OpU(op, opSize, 2, 1);
      if (itc >= uint32_t(DocMaxCells)) break;
      TDocCell& cell = r.Cells[itc];
      // 0 takes the cell out of a vertical merge, 1 continues one and 3 starts one. Another value
      // leaves the cell unchanged.
      if (merge == 0) cell.VMerged = cell.VMergeFirst = 0;
      else if (merge == 1) {
        cell.VMerged = 1;
        cell.VMergeFirst = 0;
      } else if (merge == 3) cell.VMerged = cell.VMergeFirst = 1;
      break;
    }
    case 0xD62C: {
      const auto [first, lim] = CellRange(OpU(op, opSize, 1, 1), OpU(op, opSize, 2, 1), DocMaxCells);
      const int32_t align = std::min<int32_t>(int32_t(OpU(op, opSize, 3, 1)), 2);
      for (int32_t i = first; i < lim; ++i) r.Cells[size_t(i)].VAlign = align;
      break;
    }
    case 0xD632:
    case 0xD634: {
      // One width can serve several sides: sides 5 with width 100 sets top and bottom to 100 and
      // leaves left and right as they were.
      const uint32_t sides = OpU(op, opSize, 3, 1);
      const int32_t width = int32_t(OpU(op, opSize, 5, 2));
      // Bits 1 top, 2 left, 4 bottom, 8 right; the records keep left, top, right, bottom.
      const auto set = [&](std::array<int32_t, 4>& padding) {
        if (sides & 1) padding[1] = width;
        if (sides & 2) padding[0] = width;
        if (sides & 4) padding[3] = width;
        if (sides & 8) padding[2] = width;
      };
      if (code == 0xD634) {
        set(r.DefaultPadding);
      } else {
        const auto [first, lim] = CellRange(OpU(op, opSize, 1, 1), OpU(op, opSize, 2, 1), DocMaxCells);
        for (int32_t i = first; i < lim; ++i) set(r.Cells[size_t(i)].Padding);
      }
      break;
    }
    case 0xD660: v[DocRow::Shading] = Shading10(op, opSize, 1); break;
    // Four kind bytes per cell, one for each side, replace only the kind of the border. Like the
    // border readers, this turns a number above 27 into 1.
    case 0xD662: {
      const int32_t count = std::min<int32_t>(int32_t(OpU(op, opSize, 0, 1)) / 4, DocMaxCells);
      for (int32_t i = 0; i < count; ++i)
        for (int32_t k = 0; k < 4; ++k) {
          int32_t kind = int32_t(OpU(op, opSize, 1 + 4 * i + k, 1));
          if (kind > 27) kind = 1;
          r.Cells[size_t(i)].Borders[size_t(k)].Kind = kind;
        }
      break;
    }
    // The width is kept only when the unit byte is 2; with any other unit it becomes 0 and so also
    // clears an earlier preferred width.
    case 0xF614: r.PreferredWidth = OpU(op, opSize, 0, 1) == 2 ? int32_t(OpU(op, opSize, 1, 2)) : 0; break;
    default: break;
  }
}

// --- characters ---

bool TWordReader::InTocResult() const {
  // The open fields are searched at any depth, so a link nested in a table of contents counts. A
  // field still in its instruction part has no result yet and is passed over.
  return std::any_of(FFields.begin(), FFields.end(),
                     [](const TDocFieldLevel& field) { return field.Type == DocTocFieldType && !field.InInstruction; });
}

int32_t TWordReader::FontOfFileNumber(int32_t number) const {
  if (number >= 0 && size_t(number) < FFontMap.size()) return FFontMap[size_t(number)];
  return DefCharFormat()[CharValue::Font];
}

void TWordReader::ApplyRunSprm(uint16_t code, const uint8_t* op, int32_t opSize, TDocRunRecord& r, TDocListOwner owner) {
  auto& v = r.Values;
  const uint32_t b = OpU(op, opSize, 0, 1);
  switch (code) {
    case 0x0800: v[DocRun::Deleted] = int32_t(b); break;
    case 0x0806: v[DocRun::Data] = int32_t(b); break;
    case 0x080A: v[DocRun::Ole] = int32_t(b); break;
    // The raw operand is stored, since 128 and 129 depend on formats that aren't known here.
    // MergeRun turns them into 0 or 1 once those are at hand.
    case 0x0835: StoreToggle(v[CharValue::Bold], b); break;
    case 0x0836: StoreToggle(v[CharValue::Italic], b); break;
    case 0x0837: StoreToggle(v[CharValue::Strike], b); break;
    case 0x0838: StoreToggle(v[CharValue::Outline], b); break;
    case 0x0839: StoreToggle(v[CharValue::Shadow], b); break;
    case 0x083A: StoreToggle(v[CharValue::SmallCaps], b); break;
    case 0x083B: StoreToggle(v[CharValue::AllCaps], b); break;
    case 0x0854: StoreToggle(v[CharValue::Engrave], b); break;
    case 0x0855: v[DocRun::Special] = int32_t(b); break;
    case 0x0856: v[DocRun::Object] = int32_t(b); break;
    case 0x0858: StoreToggle(v[CharValue::Emboss], b); break;
    case 0x286F: v[DocRun::FontHint] = int32_t(b); break;
    case 0x2A0C: v[CharValue::Highlight] = (b & 0x1F) == 0 ? AutoColor : IcoColor(b & 0x1F); break;
    case 0x2A3E: v[CharValue::Underline] = UnderlineKindIndex(int32_t(b)) >= 0 ? int32_t(b) : 1; break;
    case 0x2A42: v[CharValue::FontColor] = IcoColor(b); break;
    case 0x2A48: v[CharValue::Script] = b > 2 ? 0 : int32_t(b); break;
    case 0x2A53: StoreToggle(v[CharValue::DoubleStrike], b); break;
    // The file counts half-points; halving rounds towards zero, so 3 gives 1 and -3 gives -1.
    case 0x4845: v[CharValue::VerticalOffset] = OpS16(op, opSize, 0) / 2; break;
    case 0x484B: v[CharValue::Kerning] = int32_t(OpU(op, opSize, 0, 2)); break;
    case 0x4852: {
      // A scale outside 1 to 600 is ignored instead of cut, so an earlier valid one stays in
      // force.
      const uint32_t scale = OpU(op, opSize, 0, 2);
      if (scale >= 1 && scale <= 600) v[CharValue::Scale] = int32_t(scale);
      break;
    }
    case 0x486D: v[CharValue::Language] = NormalizeLanguageId(int32_t(OpU(op, opSize, 0, 2))); break;
    case 0x4888:
      // The picture itself lies in the text, in the hidden bookmark of the bullet pictures.
      if (FLevelBeingRead) FLevelPictureFlag = int32_t(OpU(op, opSize, 0, 2) & 1);
      break;
    case 0x4A30: {
      if (!FCharStyles || FCharStyles->Count() == 0) break;
      const int32_t istd = int32_t(OpU(op, opSize, 0, 2));
      // The search runs from the end, so if two styles carry the same file number the later one is
      // used.
      for (int32_t i = FCharStyles->Count() - 1; i >= 0; --i) {
        const TStyle& style = FCharStyles->Style(i);
        if (style.FileStyleNumber != istd) continue;
        // A table of contents shows its entries as links without their link look.
        if (style.BuiltInId == DocHyperlinkStyleId && InTocResult()) break;
        TCharFormat values = style.CharFormat;
        // FParFormat must already hold the current paragraph's style when a piece's list is
        // applied, since the effective values are worked out from it before the character style's
        // own are laid over them.
        if (owner == TDocListOwner::Piece) {
          // A piece's own style stands over the paragraph style's look, not over the run's.
          StyleEffective(FParFormat[ParValue::Style], &values, nullptr);
          for (int32_t k = 0; k < CharValue::Count; ++k)
            if (IsPropertySetValue(style.CharFormat[k])) values[k] = style.CharFormat[k];
        }
        // The style's values are copied into the run as if each had been given directly. Toggles
        // go through StoreToggle, so an inversion in the style cancels one already stored; the
        // reference to a character style is not copied.
        for (int32_t k = 0; k < CharValue::Count; ++k) {
          if (k == CharValue::CharStyle || !IsPropertySetValue(values[k])) continue;
          if (IsToggleIndex(k)) StoreToggle(v[size_t(k)], uint32_t(values[k]));
          else v[size_t(k)] = values[k];
        }
        break;
      }
      break;
    }
    case 0x4A43: {
      // Sizes are in half-points, so 24 means 12 points. Zero, 1 and numbers above 3276 leave the
      // earlier size in place.
      const uint32_t size = OpU(op, opSize, 0, 2);
      if (size >= 2 && size <= 3276) v[CharValue::Size] = int32_t(size);
      break;
    }
    case 0x4A4F: v[CharValue::Font] = FontOfFileNumber(int32_t(OpU(op, opSize, 0, 2))); break;
    case 0x4A50: {
      // -1: the file names a far-east font the program does not have.
      const int32_t number = int32_t(OpU(op, opSize, 0, 2));
      const bool missing = number < 0 || size_t(number) >= FFontMap.size() ||
                           std::find(FMissingFonts.begin(), FMissingFonts.end(), number) != FMissingFonts.end();
      v[DocRun::FarEastFont] = missing ? -1 : FontOfFileNumber(number);
      break;
    }
    case 0x680E: v[DocRun::ObjectLocation] = int32_t(OpU(op, opSize, 0, 4)); break;
    case 0x6870: v[CharValue::FontColor] = FileColor(OpU(op, opSize, 0, 4)); break;
    case 0x6877: v[CharValue::UnderlineColor] = FileColor(OpU(op, opSize, 0, 4)); break;
    case 0x6887:
      if (FLevelBeingRead) FLevelPictureNumber = int32_t(std::min<uint32_t>(OpU(op, opSize, 0, 4), INT32_MAX));
      break;
    case 0x6A03:
      v[DocRun::PictureLocation] = int32_t(OpU(op, opSize, 0, 4));
      v[DocRun::Special] = 1;
      break;
    case 0x6A09: {
      // The operand has no length byte and a 2-byte character, so the offsets differ from those of
      // the old symbol sprm, but the packed value has the same form.
      const uint32_t font = OpU(op, opSize, 0, 2);
      const uint32_t ch = OpU(op, opSize, 2, 2);
      v[DocRun::Symbol] = int32_t(font | ch << 16);
      if (font < FFontMap.size()) v[CharValue::Font] = FFontMap[font];
      v[DocRun::Special] = 1;
      break;
    }
    case 0x8840: v[CharValue::Spacing] = OpS16(op, opSize, 0); break;
    case 0xCA71: {
      const uint32_t fore = OpU(op, opSize, 1, 4);
      const uint32_t back = OpU(op, opSize, 5, 4);
      const uint32_t pattern = OpU(op, opSize, 9, 2);
      // A shading becomes a highlight only if it is a plain background: automatic foreground and
      // pattern 0. Patterned shadings leave the highlight as it was.
      if (fore == 0xFF000000u && pattern == 0) v[CharValue::Highlight] = FileColor(back);
      break;
    }
    default: break;
  }
}

void TWordReader::MergeRun(TCharFormat& target, const TDocRunRecord& run, const TCharFormat& styleFormat) {
  for (int32_t v = 0; v < CharValue::Count; ++v) {
    const int32_t value = run.Values[size_t(v)];
    if (!IsPropertySetValue(value)) continue;
    // 128 takes the style's value, and leaves the target alone if the style has none. Comparing
    // with 0 reduces what the style holds to 0 or 1.
    if (IsToggleIndex(v) && value == 128) {
      if (IsPropertySetValue(styleFormat[v])) target[v] = styleFormat[v] != 0 ? 1 : 0;
    } else if (IsToggleIndex(v) && value == 129) {
      // 129 reverses what the target already holds, so the target must be filled with the
      // underlying format before this call: 1 becomes 0 and 0 becomes 1. The mask drops bit 7 of a
      // reference value left in it.
      target[v] = (target[v] & 0x7F) ^ 1;
    } else {
      target[v] = value;
    }
  }
}

// --- sections ---

void TWordReader::ApplySectionSprm(uint16_t code, const uint8_t* op, int32_t opSize, TDocSectionRecord& r) {
  auto& v = r.Values;
  // The operand is read in three ways in advance and each case takes the one that fits. This is
  // possible because OpU gives 0 for bytes a short operand doesn't have.
  const int32_t b = int32_t(OpU(op, opSize, 0, 1));
  const int32_t w = int32_t(OpU(op, opSize, 0, 2));
  const int32_t s = OpS16(op, opSize, 0);
  switch (code) {
    case 0x3005: v[DocSep::EvenlySpaced] = b; break;
    case 0x3009: v[DocSep::Start] = b; break;
    case 0x300A: v[DocSep::TitlePage] = b; break;
    case 0x300E: v[DocSep::PageNumberFormat] = b; break;
    case 0x3011: v[DocSep::PageNumberRestart] = b; break;
    case 0x3012: v[DocSep::Endnotes] = b; break;
    case 0x3019: v[DocSep::LineBetween] = b; break;
    case 0x301D: v[DocSep::Orientation] = b; break;
    case 0x303B: v[DocSep::FootnotePosition] = b; break;
    case 0x303C: v[DocSep::FootnoteRestart] = b; break;
    case 0x303E: v[DocSep::EndnoteRestart] = b; break;
    // The file stores the number of columns less one: 0 means one column and 1 means two.
    case 0x500B: v[DocSep::Columns] = w + 1; break;
    case 0x501C: v[DocSep::PageNumberStart] = w; break;
    case 0x503F: v[DocSep::FootnoteStart] = w; break;
    case 0x5040: v[DocSep::FootnoteFormat] = w; break;
    case 0x5041: v[DocSep::EndnoteStart] = w; break;
    case 0x5042: v[DocSep::EndnoteFormat] = w; break;
    case 0x900C: v[DocSep::ColumnSpacing] = s; break;
    // Margins keep their sign, whereas page sizes and the header and footer distances are read
    // unsigned, so a size above 32767 doesn't turn negative.
    case 0x9023: v[DocSep::TopMargin] = s; break;
    case 0x9024: v[DocSep::BottomMargin] = s; break;
    case 0xB017: v[DocSep::HeaderDistance] = w; break;
    case 0xB018: v[DocSep::FooterDistance] = w; break;
    case 0xB01F: v[DocSep::PageWidth] = w; break;
    case 0xB020: v[DocSep::PageHeight] = w; break;
    case 0xB021: v[DocSep::LeftMargin] = s; break;
    case 0xB022: v[DocSep::RightMargin] = s; break;
    case 0xF203:
    case 0xF204: {
      // The first byte picks the column and the next two give its value: the width goes into
      // first, the space after it into second. A column beyond the array is dropped, since the
      // byte can name up to 255.
      const uint32_t column = OpU(op, opSize, 0, 1);
      if (column >= r.Columns.size()) break;
      int32_t& target = code == 0xF203 ? r.Columns[column].first : r.Columns[column].second;
      target = int32_t(OpU(op, opSize, 1, 2));
      break;
    }
    default: break;
  }
}

}  // namespace tessarin
