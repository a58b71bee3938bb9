// TTabManager.h — tab stops packed into 32 bits, tables of them shared by all documents, and
// the effective stops of the paragraph being laid out.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/FormatRecords.h"

namespace tessarin {

enum class TTabKind : int32_t { Left = 0, Centered = 1, Right = 2, Decimal = 3, Bar = 4 };
enum class TTabLeader : int32_t { None = 0, Dots = 1, Hyphens = 2, Underline = 3 };

struct TTabStopInfo {
  int32_t Position = 0;  // twips from the paragraph's left text edge
  int32_t Kind = 0;
  int32_t Leader = 0;
  friend bool operator==(const TTabStopInfo&, const TTabStopInfo&) = default;
};

// Bits 0..23 position (at least 15), 24..27 kind, 28..31 leader.
int32_t PackTabStop(int32_t position, int32_t kind, int32_t leader);
TTabStopInfo UnpackTabStop(int32_t packed);
inline int32_t TabPosition(int32_t packed) { return packed & 0xFFFFFF; }
inline int32_t TabKind(int32_t packed) { return (packed >> 24) & 0xF; }

constexpr int32_t MinTabPosition = 15;
// What GetNextTab answers when no stop follows: the largest position, left, no leader.
constexpr int32_t NoNextTab = 0xFFFFFF;
// The tabs dialog and the ruler refuse a further stop with "The Number of Tab Positions in a Tab
// Table cannot exceed %d.".
constexpr int32_t MaxTabStops = 50;

// A list of packed stops. Builders add stops and sort the table before registering it; the
// lookups rely on that order.
class TTabTable {
public:
  int32_t Count() const { return int32_t(FTabs.size()); }
  int32_t Tab(int32_t index) const { return FTabs.at(size_t(index)); }
  const std::vector<int32_t>& Tabs() const { return FTabs; }
  void Clear() { FTabs.clear(); }

  int32_t IndexOfPosition(int32_t position) const;  // kind and leader ignored; -1 when none
  bool HasTabAt(int32_t position) const { return IndexOfPosition(position) >= 0; }
  void Assign(const TTabTable& source) { FTabs = source.FTabs; }
  // Ignored when the table is full or holds exactly this value; two stops at one position with
  // different kinds or leaders may coexist.
  void AddTab(int32_t packed) { AddTabUpTo(packed, MaxTabStops); }
  void DeleteTab(int32_t position);
  void Sort();
  // The first stop after position (or at it, when inclusive) that is not a bar tab, which never
  // stops the text; NoNextTab when there is none.
  int32_t GetNextTab(int32_t position, bool inclusive) const;

  static bool CompareTabs(int32_t a, int32_t b) { return TabPosition(a) < TabPosition(b); }
  friend bool operator==(const TTabTable&, const TTabTable&) = default;

private:
  friend class TTabManager;
  void AddTabUpTo(int32_t packed, size_t limit);

  std::vector<int32_t> FTabs;
};

// Paragraph formats hold an index into Tables instead of their stops, so that equal stops in
// any documents compare as equal integers. Tables are only appended, so an index stays valid
// for the life of the process (but not across runs: files store the stops themselves).
class TTabManager {
public:
  TTabManager() = default;
  TTabManager(const TTabManager&) = delete;
  TTabManager& operator=(const TTabManager&) = delete;

  int32_t TableCount() const { return int32_t(FTables.size()); }
  const TTabTable& Table(int32_t index) const { return *FTables.at(size_t(index)); }
  // -1 for an empty table; otherwise the index of the shared table with the same stops in the
  // same order, made from a copy when there is none yet.
  int32_t GetTableIndex(const TTabTable& table);

  // Fills WorkTabs with the stops line breaking walks for a paragraph of that format in a
  // document with that default tab width: its own stops without bar tabs, then default left
  // stops at multiples of the width up to the right limit. Consecutive lines of a paragraph,
  // and paragraphs sharing a table, reuse the previous result.
  void PrepareEffectiveTabs(const TParFormat& format, int32_t defaultTabWidth);
  const TTabTable& WorkTabs() const { return FWorkTabs; }
  // For a change of the default tab width or of tab tables made behind the cache's back.
  void ForgetWorkTabs() { FWorkTableIndex = UndefValue; }

private:
  std::vector<std::unique_ptr<TTabTable>> FTables;
  // Tables by a hash of their stops: files register a table per paragraph, and the manager
  // lives as long as the process.
  std::unordered_multimap<size_t, int32_t> FTableIndex;
  TTabTable FWorkTabs;
  int32_t FWorkTableIndex = UndefValue;
  int32_t FWorkDefaultTab = UndefValue;
};

// The one tab manager, made and freed with the other shared managers. Asking for it outside
// that time throws std::logic_error.
TTabManager& TabManager();
bool TabManagerExists();
TTabManager& CreateTabManager();
void FreeTabManager();

}  // namespace tessarin
