// The removable drive of the program: its loss is noticed once, nothing is saved there, and the
// program ends only when its close agrees.
#include "ui/mainwindow/ProgramDriveWatch.h"

#include <gtest/gtest.h>

#include "foundation/ProgramFlags.h"

namespace tessarin {
namespace {

TEST(ProgramDriveWatchTest, AGoneDriveEndsTheProgramOnlyWhenItsCloseAgrees) {
  const TProgramFlags kept = ProgramFlags();
  const struct {
    const char* name;
    bool gone, agreed;
    int closes;
    bool removed, leaving;
  } cases[] = {
      {"drive still there", false, true, 0, false, false},
      {"gone, the program closes", true, true, 1, true, true},
      {"gone, a modified document keeps it open", true, false, 1, true, false},
  };
  for (const auto& c : cases) {
    ProgramFlags().ProgramDriveRemoved = ProgramFlags().ProgramDriveLeaving = false;
    int closes = 0;
    TProgramDriveWatch watch([&] { return c.gone; }, [&] {
      ++closes;
      return c.agreed;
    });
    watch.Check();
    watch.Check();
    EXPECT_EQ(closes, c.closes) << c.name << ": asked once";
    EXPECT_EQ(ProgramFlags().ProgramDriveRemoved, c.removed) << c.name;
    EXPECT_EQ(ProgramFlags().ProgramDriveLeaving, c.leaving) << c.name;
  }
  ProgramFlags() = kept;
}

}  // namespace
}  // namespace tessarin
