/*
 * Checks tab stops from the packed integer up to the list used for layout. A stop packs position,
 * kind and leader into one value; a table holds such values, and the manager stores equal tables
 * once and hands out their index. A paragraph format refers to its table by that index, and
 * PrepareEffectiveTabs turns it, together with the right indent and the default width, into work
 * tabs that stay in the manager until they are prepared anew.
 */
#include "foundation/TTabManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessarin {

namespace {

// Stops keep the order given here, which matters to tests on sorting and equality. AddTab's own
// rules apply, so a duplicate would be dropped.
TTabTable MakeTable(std::initializer_list<int32_t> packed) {
  TTabTable table;
  for (const int32_t tab : packed) table.AddTab(tab);
  return table;
}

std::vector<int32_t> Positions(const TTabTable& table) {
  std::vector<int32_t> positions;
  for (const int32_t tab : table.Tabs()) positions.push_back(TabPosition(tab));
  return positions;
}

// The last position is included when a step lands on it exactly.
std::vector<int32_t> DefaultStops(int32_t from, int32_t step, int32_t last) {
  std::vector<int32_t> stops;
  for (int32_t p = from; p <= last; p += step) stops.push_back(p);
  return stops;
}

// A table index of -1 means that the paragraph has no stops of its own.
TParFormat ParWith(int32_t tableIndex, int32_t rightIndent = 0) {
  TParFormat format = DefParFormat();
  format[ParValue::TabTable] = tableIndex;
  format[ParValue::RightIndent] = rightIndent;
  return format;
}

}  // namespace

TEST(TTabManagerTest, PackedStopsKeepPositionKindAndLeader) {
  // The position takes the low 24 bits, the kind the next 4 and the leader those above. For {1440,
  // 2, 1} that is 0x5A0 + 0x02000000 + 0x10000000 = 0x120005A0. Positions below 15 are raised to
  // 15, but large values are cut to their low bits, not clamped: 0x1000010 becomes 0x10, and a
  // kind of 0x1F becomes 15.
  const struct { int32_t position, kind, leader; uint32_t packed; TTabStopInfo unpacked; } cases[] = {
      {0, 0, 0, 15, {15, 0, 0}},
      {15, 0, 0, 15, {15, 0, 0}},
      {16, 0, 0, 16, {16, 0, 0}},
      {-100, 1, 0, 0x0100000F, {15, 1, 0}},
      {1440, 2, 1, 0x120005A0, {1440, 2, 1}},
      {720, 4, 3, 0x340002D0, {720, 4, 3}},
      {INT32_MAX, 0, 0, 0x00FFFFFF, {0xFFFFFF, 0, 0}},
      {0x1000010, 0x1F, 0, 0x0F000010, {16, 15, 0}},
  };
  for (const auto& c : cases) {
    const int32_t packed = PackTabStop(c.position, c.kind, c.leader);
    EXPECT_EQ(uint32_t(packed), c.packed) << c.position << "/" << c.kind << "/" << c.leader;
    EXPECT_EQ(UnpackTabStop(packed), c.unpacked) << c.position;
  }
  // The end marker is the highest position that fits, so no real stop may use it.
  EXPECT_EQ(PackTabStop(INT32_MAX, 0, 0), NoNextTab);
}

TEST(TTabManagerTest, AddTabRaisesSmallPositionsAndSkipsDuplicatesAndOverflow) {
  TTabTable table;
  table.AddTab(int32_t(0x01000003));  // a raw value whose position is 3
  EXPECT_EQ(uint32_t(table.Tab(0)), 0x0100000Fu);
  table.AddTab(PackTabStop(720, 0, 0));
  table.AddTab(PackTabStop(720, 0, 0));
  table.AddTab(PackTabStop(720, 2, 0));
  table.AddTab(PackTabStop(720, 0, 1));
  // Just the exact repeat of 720 is skipped. The raised stop and the three at 720 that differ in
  // kind or leader make 4.
  EXPECT_EQ(table.Count(), 4);

  TTabTable full;
  // One more stop than fits is offered. It would sit at 5100, and it is dropped without an error.
  for (int32_t i = 1; i <= MaxTabStops + 1; ++i) full.AddTab(PackTabStop(i * 100, 0, 0));
  EXPECT_EQ(full.Count(), MaxTabStops);
  EXPECT_FALSE(full.HasTabAt(5100));
}

TEST(TTabManagerTest, LookupsByPositionIgnoreKindAndSearchFromTheEnd) {
  TTabTable table = MakeTable({PackTabStop(2000, 0, 0), PackTabStop(500, 1, 0), PackTabStop(2000, 2, 0)});
  // Two stops share position 2000, at indices 0 and 2; the search from the end finds 2. DeleteTab
  // below removes that same one, which leaves the stop of kind 0.
  EXPECT_EQ(table.IndexOfPosition(2000), 2);
  EXPECT_EQ(table.IndexOfPosition(501), -1);
  EXPECT_TRUE(table.HasTabAt(500));
  table.DeleteTab(2000);
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(TabKind(table.Tab(table.IndexOfPosition(2000))), 0);
  table.DeleteTab(9999);
  EXPECT_EQ(table.Count(), 2);
  table.Sort();
  EXPECT_EQ(Positions(table), (std::vector<int32_t>{500, 2000}));

  TTabTable ties = MakeTable({PackTabStop(900, 3, 0), PackTabStop(300, 0, 0), PackTabStop(900, 1, 0)});
  // Sorting looks at positions alone and keeps the order of ties: kind 3 was added before kind 1
  // and stays ahead, although its packed value is larger.
  ties.Sort();
  EXPECT_EQ(TabKind(ties.Tab(1)), 3);
  EXPECT_EQ(TabKind(ties.Tab(2)), 1);
}

TEST(TTabManagerTest, GetNextTabPassesOverBarTabs) {
  const TTabTable table =
      MakeTable({PackTabStop(500, 0, 0), PackTabStop(1000, 4, 0), PackTabStop(1500, 2, 1), PackTabStop(2000, 0, 0)});
  // Kind 4 is the bar tab at 1000. A search from 500 that excludes 500 therefore passes over it
  // and lands on 1500.
  const struct { int32_t position; bool inclusive; int32_t nextPosition; } cases[] = {
      {0, false, 500},     {500, false, 1500}, {500, true, 500}, {999, true, 1500},
      {1500, true, 1500},  {1999, false, 2000}, {2000, false, NoNextTab}, {50000, true, NoNextTab},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TabPosition(table.GetNextTab(c.position, c.inclusive)), c.nextPosition) << c.position << " " << c.inclusive;
  EXPECT_EQ(TTabTable().GetNextTab(0, true), NoNextTab);
}

TEST(TTabManagerTest, EqualTablesShareOneIndexAndAreCopied) {
  TTabManager manager;
  EXPECT_EQ(manager.GetTableIndex(TTabTable()), -1);
  TTabTable first = MakeTable({PackTabStop(720, 0, 0), PackTabStop(1440, 2, 0)});
  const TTabTable same = MakeTable({PackTabStop(720, 0, 0), PackTabStop(1440, 2, 0)});
  // Order is part of a table's identity, so the same stops in another order get an index of their
  // own.
  const TTabTable reordered = MakeTable({PackTabStop(1440, 2, 0), PackTabStop(720, 0, 0)});
  const TTabTable otherKind = MakeTable({PackTabStop(720, 0, 0), PackTabStop(1440, 1, 0)});
  EXPECT_EQ(manager.GetTableIndex(first), 0);
  EXPECT_EQ(manager.GetTableIndex(same), 0);
  EXPECT_EQ(manager.GetTableIndex(reordered), 1);
  EXPECT_EQ(manager.GetTableIndex(otherKind), 2);
  // Changing the caller's table afterwards must not reach the stored one, because formats already
  // refer to it by index.
  first.AddTab(PackTabStop(3000, 0, 0));
  EXPECT_EQ(manager.Table(0).Count(), 2);
  EXPECT_EQ(manager.TableCount(), 3);
}

TEST(TTabManagerTest, EffectiveStopsAreOwnStopsThenDefaultStopsUpToTheLimit) {
  TTabManager manager;
  const int32_t barOnly = manager.GetTableIndex(MakeTable({PackTabStop(1440, 4, 0)}));
  const int32_t two = manager.GetTableIndex(MakeTable({PackTabStop(1000, 2, 0), PackTabStop(5000, 0, 1)}));
  const int32_t far = manager.GetTableIndex(MakeTable({PackTabStop(2000, 0, 0)}));
  const int32_t nearAndFar = manager.GetTableIndex(MakeTable({PackTabStop(1000, 0, 0), PackTabStop(2000, 0, 0)}));

  std::vector<int32_t> afterFive = {1000, 5000};
  // Default stops sit at multiples of the width counted from 0, not from the last own stop: after
  // 5000 the next multiple of 720 is 5040.
  for (const int32_t p : DefaultStops(5040, 720, 31680)) afterFive.push_back(p);
  // The limit is 31680 less the right indent and is itself allowed: 31680 - 28800 = 2880 keeps the
  // stop at 2880. With a right indent of 30000 the limit is 1680, yet a first stop at 2000 stays,
  // so the list is not left empty. An own stop past the limit also ends the list, which is why no
  // default at 1440 follows the stop at 1000.
  const struct { const char* name; int32_t table, rightIndent, defaultTab; std::vector<int32_t> stops; } cases[] = {
      {"no table", -1, 0, 720, DefaultStops(720, 720, 31680)},
      {"bar tabs are left out", barOnly, 0, 720, DefaultStops(720, 720, 31680)},
      {"defaults follow the last own stop", two, 0, 720, afterFive},
      {"right indent lowers the limit", -1, 28800, 720, {720, 1440, 2160, 2880}},
      {"a first stop beyond the limit stays alone", far, 30000, 720, {2000}},
      {"stops beyond the limit after the first are dropped", nearAndFar, 30000, 720, {1000}},
      {"the work table is not cut at 50", -1, 0, 360, DefaultStops(360, 360, 31680)},
      {"a zero default width counts as 720", -1, 0, 0, DefaultStops(720, 720, 31680)},
      {"a negative default width counts as 720", -1, 0, -5, DefaultStops(720, 720, 31680)},
      {"a page-wide default width still gives one stop", -1, 31000, 5000, {5000}},
      {"a damaged right indent cannot push stops past 24 bits", -1, -100000000, 720 * 1000,
       DefaultStops(720000, 720000, NoNextTab - 1)},
  };
  for (const auto& c : cases) {
    // Several cases share table and default width and differ only in the right indent, so the work
    // tabs are dropped to have each case computed afresh.
    manager.ForgetWorkTabs();
    manager.PrepareEffectiveTabs(ParWith(c.table, c.rightIndent), c.defaultTab);
    EXPECT_EQ(Positions(manager.WorkTabs()), c.stops) << c.name;
  }
  manager.PrepareEffectiveTabs(ParWith(two), 720);
  EXPECT_EQ(manager.WorkTabs().Tab(1), PackTabStop(5000, 0, 1));
}

TEST(TTabManagerTest, WorkTabsAreRebuiltWhenTableOrDefaultWidthChanges) {
  TTabManager manager;
  const int32_t table = manager.GetTableIndex(MakeTable({PackTabStop(3000, 0, 0)}));
  manager.PrepareEffectiveTabs(ParWith(-1), 720);
  EXPECT_EQ(TabPosition(manager.WorkTabs().Tab(0)), 720);
  manager.PrepareEffectiveTabs(ParWith(table), 720);
  EXPECT_EQ(TabPosition(manager.WorkTabs().Tab(0)), 3000);
  manager.PrepareEffectiveTabs(ParWith(table), 1000);
  // Tab 0 is the own stop at 3000; the next multiple of 1000 after it is 4000.
  EXPECT_EQ(TabPosition(manager.WorkTabs().Tab(1)), 4000);
  manager.PrepareEffectiveTabs(ParWith(-1), 1000);
  EXPECT_EQ(TabPosition(manager.WorkTabs().Tab(0)), 1000);
}

}  // namespace tessarin
