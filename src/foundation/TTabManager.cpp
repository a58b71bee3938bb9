/*
 * Stores tab stops as single packed integers, shares equal tab tables between paragraphs, and
 * works out the stops that apply to a paragraph. GetTableIndex turns a table into the index that a
 * paragraph format stores. PrepareEffectiveTabs follows that index back and fills the work table
 * with the paragraph's own stops, then with default stops up to the right limit. GetNextTab takes
 * the first stop that fits, so a table has to be in order of position before it is searched.
 */
#include "foundation/TTabManager.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tessarin {

namespace {

// Documents are made with this width; it also stands in for a width of 0 or less, with which
// the default stops would never advance.
constexpr int32_t FallbackDefaultTab = 720;
// 22 inches: the widest page.
constexpr int32_t MaxLineWidth = 31680;

std::unique_ptr<TTabManager> TheTabManager;

}  // namespace

int32_t PackTabStop(int32_t position, int32_t kind, int32_t leader) {
  // The position takes the low 24 bits, the kind the next four and the leader the top four:
  // position 720, kind 2 and leader 1 give 0x120002D0. Positions below 16, negative ones included,
  // become the smallest allowed.
  const uint32_t where = position < 16 ? uint32_t(MinTabPosition) : uint32_t(position) & 0xFFFFFFu;
  return int32_t((uint32_t(kind) << 24 & 0x0F000000u) | where | uint32_t(leader) << 28);
}

TTabStopInfo UnpackTabStop(int32_t packed) {
  // Shifted as unsigned, since a leader of 8 or more sets the sign bit and a signed shift would
  // give a negative leader.
  return {TabPosition(packed), TabKind(packed), int32_t(uint32_t(packed) >> 28)};
}

int32_t TTabTable::IndexOfPosition(int32_t position) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (TabPosition(FTabs[size_t(i)]) == position) return i;
  return -1;
}

void TTabTable::AddTabUpTo(int32_t packed, size_t limit) {
  if (FTabs.size() >= limit) return;
  // Only the position is raised; kind and leader in the upper eight bits are kept.
  if (TabPosition(packed) < MinTabPosition) packed = (packed & ~0xFFFFFF) | MinTabPosition;
  // Only an identical stop counts as a duplicate; one at the same position with another kind or
  // leader is added too. New stops go to the end, so Sort has to follow when they come out of
  // order.
  if (std::find(FTabs.begin(), FTabs.end(), packed) == FTabs.end()) FTabs.push_back(packed);
}

void TTabTable::DeleteTab(int32_t position) {
  const int32_t index = IndexOfPosition(position);
  if (index >= 0) FTabs.erase(FTabs.begin() + index);
}

void TTabTable::Sort() { std::stable_sort(FTabs.begin(), FTabs.end(), CompareTabs); }

int32_t TTabTable::GetNextTab(int32_t position, bool inclusive) const {
  for (const int32_t tab : FTabs) {
    // Bar tabs do not stop the text, so the search passes over them.
    if (TabKind(tab) == int32_t(TTabKind::Bar)) continue;
    const int32_t at = TabPosition(tab);
    if (at > position || (inclusive && at == position)) return tab;
  }
  return NoNextTab;
}

namespace {
size_t HashOfStops(const TTabTable& table) {
  size_t hash = 1469598103934665603ull;
  for (const int32_t tab : table.Tabs()) hash = (hash ^ uint32_t(tab)) * 1099511628211ull;
  return hash;
}
}  // namespace

int32_t TTabManager::GetTableIndex(const TTabTable& table) {
  // An empty table is not stored; -1 stands for having no stops of one's own.
  if (table.Count() == 0) return -1;
  const size_t hash = HashOfStops(table);
  const auto [first, last] = FTableIndex.equal_range(hash);
  // Different tables can share a hash, so the stops themselves decide.
  for (auto it = first; it != last; ++it)
    if (*FTables[size_t(it->second)] == table) return it->second;
  FTables.push_back(std::make_unique<TTabTable>(table));
  const auto index = int32_t(FTables.size() - 1);
  FTableIndex.emplace(hash, index);
  return index;
}

void TTabManager::PrepareEffectiveTabs(const TParFormat& format, int32_t defaultTabWidth) {
  const int32_t tableIndex = format[ParValue::TabTable];
  if (FWorkTableIndex != UndefValue && FWorkTableIndex == tableIndex && FWorkDefaultTab == defaultTabWidth) return;
  FWorkTabs.Clear();
  FWorkTableIndex = tableIndex;
  FWorkDefaultTab = defaultTabWidth;
  const int32_t step = defaultTabWidth > 0 ? defaultTabWidth : FallbackDefaultTab;
  // A stop cannot lie beyond the 24 bits of a packed position, so neither can the limit; a
  // damaged right indent would otherwise ask for millions of stops that wrap around.
  const int32_t limit = int32_t(std::clamp<int64_t>(int64_t(MaxLineWidth) - format[ParValue::RightIndent], 0, NoNextTab - 1));
  constexpr size_t unlimited = std::numeric_limits<size_t>::max();
  int32_t position = 0;
  if (tableIndex >= 0 && tableIndex < TableCount()) {
    for (const int32_t tab : Table(tableIndex).Tabs()) {
      if (TabKind(tab) == int32_t(TTabKind::Bar)) continue;
      position = TabPosition(tab);
      // The first stop is taken even beyond the limit, so the work table does not end up empty.
      // Breaking off relies on the stops being in order.
      if (position >= limit && FWorkTabs.Count() > 0) break;
      FWorkTabs.AddTabUpTo(tab, unlimited);
    }
  }
  for (;;) {
    // The next multiple of step strictly after position: with step 720, position 1000 gives 1440,
    // and 1440 gives 2160. Default stops thus go on after the last own stop, and position grows
    // until it passes the limit.
    const int64_t next = int64_t(step) * ((int64_t(position) + step) / step);
    if (FWorkTabs.Count() > 0 && next > limit) break;
    position = int32_t(std::min<int64_t>(next, NoNextTab - 1));
    FWorkTabs.AddTabUpTo(PackTabStop(position, 0, 0), unlimited);
  }
}

TTabManager& TabManager() {
  if (!TheTabManager) throw std::logic_error("The tab manager does not exist.");
  return *TheTabManager;
}

bool TabManagerExists() { return TheTabManager != nullptr; }

TTabManager& CreateTabManager() {
  // Table indexes belong to the manager that gave them out, so they do not carry over to a new
  // one.
  TheTabManager = std::make_unique<TTabManager>();
  return *TheTabManager;
}

void FreeTabManager() { TheTabManager.reset(); }

}  // namespace tessarin
