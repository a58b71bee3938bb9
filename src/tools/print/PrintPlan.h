// PrintPlan.h — which pages go on which sheet in which order: the page ranges typed in the print
// dialog, their expansion into the page list, booklet imposition, and the passes of ordinary,
// duplex, manual two-sided and booklet printing. No printer is touched here.
#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarin {

// A printer's two-sided behaviour, kept per printer as three digits ("011").
struct TTwoSidedPrinterInfo {
  uint8_t Duplex = 0;   // 1: the printer prints both sides by itself
  uint8_t Binding = 0;  // 0 book, 1 tablet
  uint8_t Flags = 0;    // bit 0 prints on the front side from the tray; bit 1 output face up
  friend bool operator==(const TTwoSidedPrinterInfo&, const TTwoSidedPrinterInfo&) = default;
};
std::string EncodeTwoSidedInfo(const TTwoSidedPrinterInfo& info);
// A text shorter than three characters reads as "000".
TTwoSidedPrinterInfo DecodeTwoSidedInfo(std::string_view text);

// The list of printers with their records: name, record, name, record..., the latest first.
class TTwoSidedPrinterList {
public:
  // From the stored option, whose line breaks are kept as "||".
  static TTwoSidedPrinterList FromStored(std::string_view stored);
  std::string ToStored() const;
  // Found without regard to case.
  std::optional<TTwoSidedPrinterInfo> Find(std::string_view printer) const;
  // Puts the printer at the top with its record.
  void Set(std::string_view printer, const TTwoSidedPrinterInfo& info);
  const std::vector<std::string>& Lines() const { return FLines; }

private:
  std::vector<std::string> FLines;
};

// "Max" booklets, and a stored booklet size put right: below 65 a multiple of 4 (at least 4),
// above that 64, Max kept.
inline constexpr int32_t MaxBookletSize = std::numeric_limits<int32_t>::max();
int32_t NormalizeBookletSize(int64_t stored);

using TPageRange = std::pair<int32_t, int32_t>;  // 0-based first and last page
// The "Pages:" field: numbers and ranges separated by "," or ";", spaces ignored; nullopt when an
// item is invalid (outside 1..pageCount, or reversed). An empty text gives no range.
std::optional<std::vector<TPageRange>> ParsePageRanges(std::string_view text, int32_t pageCount);

enum class TPageSubset : int32_t { All = 0, Odd = 1, Even = 2 };
std::vector<int32_t> ExpandPageList(const std::vector<TPageRange>& ranges, TPageSubset subset, bool reverse);

// The booklet order of n entries: pairs (flattened) in folded-sheet order; values at or beyond n
// are blank pages; padded with BlankSlot to a multiple of 2P.
inline constexpr int32_t BlankSlot = std::numeric_limits<int32_t>::max();
std::vector<int32_t> ImposeBooklets(int32_t n, int32_t bookletSize, int32_t pagesPerSide);
// The imposed pairs distributed over the sheet sides: P slots per side.
std::vector<int32_t> BookletSlots(const std::vector<int32_t>& pairs, int32_t n, int32_t pagesPerSide,
                                  int32_t columns);

// One step of a pass: a slot (an entry of the page list, or an empty cell when at or beyond the
// list's end) or a blank sheet. CutLines marks the side the slot finishes for cut lines.
struct TPrintStep {
  enum class TKind : uint8_t { Slot, BlankSheet };
  TKind Kind = TKind::Slot;
  int32_t Entry = 0;
  bool CutLines = false;
  friend bool operator==(const TPrintStep&, const TPrintStep&) = default;
};

// One printer document. A pass of manual two-sided printing is preceded by a prompt to load
// PromptSheets blank sheets (step 0) or to turn the printed stack (step 1).
struct TPrintPass {
  int32_t PromptStep = -1;
  int32_t PromptSheets = 0;
  std::vector<TPrintStep> Steps;
};

struct TPrintPlanInput {
  int32_t Entries = 0;          // n: entries of the page list
  int32_t Copies = 1;           // from the dialog record, for the loops
  int32_t TypedCopies = 1;      // typed in the dialog, for the prompts
  bool Collate = true;
  bool TwoSided = false;
  bool Booklets = false;
  int32_t BookletSize = MaxBookletSize;
  int32_t PagesPerSide = 1;
  int32_t Columns = 1;
  TTwoSidedPrinterInfo Printer;
};

struct TPrintPlan {
  std::vector<TPrintPass> Passes;
  // Set when booklets cannot be printed with this layout; nothing is printed then.
  bool BookletRefused = false;
};

TPrintPlan MakePrintPlan(const TPrintPlanInput& in);

}  // namespace tessarin
