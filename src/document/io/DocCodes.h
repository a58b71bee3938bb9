// DocCodes.h — small conversions that the DOC reader and writer share: the packed date-time of the
// binary format, the section-start codes, and the section values a section takes where its file
// leaves them unset.
#pragma once
#include <array>
#include <cstdint>

namespace tessarin {

// Packed date-time: bits 0-5 minute, 6-10 hour, 11-15 day, 16-19 month, 20-28 year - 1900;
// the day of the week in bits 29-31 is written as 0 and ignored when read. Date-times are the
// program's: days since 30 December 1899 in local time. 0 means "no date" on both sides.
// A packed value that is no real date or time (31 February, hour 24) gives the current time.
double DttmToDateTime(uint32_t packed);
// Seconds are dropped. A date that the packed form cannot hold (before 1900, after 2411) gives 0,
// as a wrapped year would read back as some other date.
uint32_t DateTimeToDttm(double dateTime);

// The section break kinds 1 to 4 and the file's section-start codes (bkc) mirror each other:
// code = 5 - kind. Every other value becomes 0.
int32_t SectionBreakToBkc(int32_t kind);
int32_t BkcToSectionBreak(int32_t code);

// The positions in a section value record, named after the section property each holds.
namespace DocSectionValue {
enum : int32_t {
  DmOrientPage = 0,  // 1 portrait, 2 landscape
  XaPage,            // page width, twips
  YaPage,            // page height
  DxaLeft,
  DxaRight,
  DyaTop,
  DyaBottom,
  DyaHdrTop,         // header distance
  DyaHdrBottom,      // footer distance
  FTitlePage,        // different first page
  GrpfIhdt,          // header/footer presence bits; only older files set them
  ColumnCount,       // the file's count minus one, plus one
  Bkc,               // section start
  FEvenlySpaced,
  DxaColumns,        // space between columns
  FLBetween,         // line between columns
  NfcPgn,            // page number format
  PgnStart,
  FPgnRestart,
  Fpc,               // footnote position
  NfcFtnRef,
  NFtn,              // footnote start number
  RncFtn,            // footnote numbering restart
  NfcEdnRef,
  NEdn,
  RncEdn,
  FEndnote,
  Count
};
}  // namespace DocSectionValue

using TDocSectionValues = std::array<int32_t, DocSectionValue::Count>;

// The reader starts each section with every value UndefValue, applies the file's modifiers and
// fills what is still unset from here; the writer writes only what differs from it. The note
// options are UndefValue here too: a file that does not set them leaves them to the section.
extern const TDocSectionValues DefaultDocSection;

}  // namespace tessarin
