#include "foundation/CommandLine.h"

#include <gtest/gtest.h>

namespace tessarin {

namespace {

class CommandLineTest : public ::testing::Test {
protected:
  void TearDown() override { SetCommandLineParams({}); }
};

}  // namespace

TEST_F(CommandLineTest, FindSwitchIndex) {
  const struct {
    const char* word;
    int32_t index;
  } cases[] = {
      {"p", swPrint},           {"-p", swPrint},       {"/PRINT", swPrint},      {"--p", NoSwitch},
      {"-LSI", swLoadSettingsFromIni},                 {"/loadsettingsfromini", swLoadSettingsFromIni},
      {"ui", swUninstall},      {"-Uninstall", swUninstall},                     {"x", NoSwitch},
      {"", NoSwitch},           {"-", NoSwitch},       {"-pr", NoSwitch},
  };
  for (const auto& c : cases) EXPECT_EQ(FindSwitchIndex(c.word), c.index) << c.word;
}

TEST_F(CommandLineTest, SwitchesAnywhereOnTheLine) {
  SetCommandLineParams({"/home/u/a.rtf", "/LSI", "-DontSaveSettings", "--m", "-sfn", "/etc/../tmp/t.ini", "p"});
  EXPECT_EQ(FindSwitchParam("lsi"), 2);
  EXPECT_EQ(FindSwitchParam("LoadSettingsFromIni"), 0);
  EXPECT_TRUE(HasSwitch(swLoadSettingsFromIni));
  EXPECT_TRUE(HasSwitch(swDontSaveSettings));
  EXPECT_FALSE(HasSwitch(swMaximized));  // "--m" is no switch
  EXPECT_FALSE(HasSwitch(swPrint));      // "p" has no switch mark
  EXPECT_EQ(GetSwitchValue(swSettingsFileName, "Tessarin.ini"), "/tmp/t.ini");
  EXPECT_EQ(GetSwitchValue(swPrintTo, "none"), "none");
}

TEST_F(CommandLineTest, SwitchValues) {
  SetCommandLineParams({"-SettingsFileName", "mine.ini"});
  EXPECT_EQ(GetSwitchValue(swSettingsFileName, "Tessarin.ini"), "mine.ini");
  SetCommandLineParams({"a.rtf", "-sfn"});
  EXPECT_EQ(GetSwitchValue(swSettingsFileName, "Tessarin.ini"), "Tessarin.ini");
  SetCommandLineParams({"-SettingsFileName", "long.ini", "-sfn", "short.ini"});
  EXPECT_EQ(GetSwitchValue(swSettingsFileName, ""), "short.ini");
}

}  // namespace tessarin
