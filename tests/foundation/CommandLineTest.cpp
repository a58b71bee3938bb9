/*
 * Checks how program parameters become switches, switch values, document names and a startup mode.
 * A test hands in the raw parameters with SetCommandLineParams. The switch queries answer straight
 * from those, while the document list, the switch text and the startup mode are checked after
 * ParseCommandLine has run. That call also takes the screen's width and density and a language id,
 * from which it derives screen-dependent defaults and character tables. All of this sits behind
 * free functions and outlives a single test, so the order of the set, parse and query calls
 * matters.
 */
#include "foundation/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/CharTables.h"
#include "foundation/TSettingsStorage.h"
#include "support/OptionsFixture.h"

namespace tessarin {

namespace {

class CommandLineTest : public ::testing::Test {
protected:
  // The parameters belong to no test object; left in place, they would still be there when the
  // next test starts.
  void TearDown() override { SetCommandLineParams({}); }
};

}  // namespace

// The whole name has to match, in either case, with one mark or none: "-pr" is not taken as a
// shortened "-print". The short and the long name lead to the same index.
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
  // Positions count from 1, so "/LSI", the second parameter, gives 2 and 0 is free to mean "not
  // found".
  EXPECT_EQ(FindSwitchParam("lsi"), 2);
  // This search knows only the spelling it is given; HasSwitch below accepts the short name for
  // the same switch.
  EXPECT_EQ(FindSwitchParam("LoadSettingsFromIni"), 0);
  EXPECT_TRUE(HasSwitch(swLoadSettingsFromIni));
  EXPECT_TRUE(HasSwitch(swDontSaveSettings));
  EXPECT_FALSE(HasSwitch(swMaximized));  // "--m" is no switch
  EXPECT_FALSE(HasSwitch(swPrint));      // "p" has no switch mark
  // A full path is tidied on the way out: "/etc/../tmp/t.ini" becomes "/tmp/t.ini".
  EXPECT_EQ(GetSwitchValue(swSettingsFileName, "Tessarin.ini"), "/tmp/t.ini");
  EXPECT_EQ(GetSwitchValue(swPrintTo, "none"), "none");
}

TEST_F(CommandLineTest, SwitchValues) {
  SetCommandLineParams({"-SettingsFileName", "mine.ini"});
  EXPECT_EQ(GetSwitchValue(swSettingsFileName, "Tessarin.ini"), "mine.ini");
  // With nothing after the switch there is no value to take, so the caller's default comes back.
  SetCommandLineParams({"a.rtf", "-sfn"});
  EXPECT_EQ(GetSwitchValue(swSettingsFileName, "Tessarin.ini"), "Tessarin.ini");
  // With both spellings present the value after the short one is returned, although the long one
  // stands first here.
  SetCommandLineParams({"-SettingsFileName", "long.ini", "-sfn", "short.ini"});
  EXPECT_EQ(GetSwitchValue(swSettingsFileName, ""), "short.ini");
}

TEST_F(CommandLineTest, ParsingSplitsDocumentsFromSwitchesAndTheirValues) {
  const std::string cwd = std::filesystem::current_path().string();
  const struct {
    std::vector<std::string> params;
    std::vector<std::string> files;
    // Expected text: a space before each switch, spelled as typed, and its value in double quotes.
    std::string switches;
    // Print needs a document as well as the switch: "/PRINT" alone stays None.
    TStartupDocMode mode;
  } cases[] = {
      {{}, {}, "", TStartupDocMode::None},
      {{"/home/u/a.rtf", "/home/u/./b.rtf"}, {"/home/u/a.rtf", "/home/u/b.rtf"}, "", TStartupDocMode::Open},
      {{"/P", "/home/u/a.rtf"}, {"/home/u/a.rtf"}, " /P", TStartupDocMode::Print},
      {{"-print", "/home/u/a.rtf"}, {"/home/u/a.rtf"}, " -print", TStartupDocMode::Print},
      {{"/PRINT"}, {}, " /PRINT", TStartupDocMode::None},
      // Two hyphens and a name is no known switch: copied, nothing more.
      {{"--p", "/d/x.rtf"}, {"/d/x.rtf"}, " --p", TStartupDocMode::Open},
      // A value switch takes the next parameter whatever it looks like; an empty one is skipped.
      // The switch queries read the raw line, so the value "-p" still asks for printing.
      {{"-sfn", "-p", "/d/x.rtf"}, {"/d/x.rtf"}, " -sfn \"-p\"", TStartupDocMode::Print},
      {{"-SettingsFileName", "", "/d/x.rtf"}, {"/d/x.rtf"}, " -SettingsFileName", TStartupDocMode::Open},
      {{"-assoc", "rtf cod", "-sd", "1"}, {}, " -assoc \"rtf cod\" -sd \"1\"", TStartupDocMode::None},
      {{"-sd"}, {}, " -sd", TStartupDocMode::None},
      // PrintTo: the second parameter is the one document, unchanged; no switch text.
      {{"/pt", "/d/../x.rtf", "Printer", "/d/y.rtf"}, {"/d/../x.rtf"}, "", TStartupDocMode::Print},
      {{"-PrintTo", "", "Printer"}, {}, "", TStartupDocMode::None},
      // Relative names are taken in the start folder.
      {{"sub/../a.rtf", "-n"}, {cwd + "/a.rtf"}, " -n", TStartupDocMode::Open},
  };
  for (const auto& c : cases) {
    SetCommandLineParams(c.params);
    ParseCommandLine({1024, 96}, 1033);
    const std::string name = c.params.empty() ? "(none)" : c.params.front();
    EXPECT_EQ(CommandLineFiles(), c.files) << name;
    EXPECT_EQ(CommandLineSwitches(), c.switches) << name;
    EXPECT_EQ(StartupDocMode(), c.mode) << name;
  }
}

// A full path also begins with a slash, so the rest must be a known switch name: "/p" is a switch,
// "/p.rtf" a file. A hyphen needs no known name.
TEST_F(CommandLineTest, ASlashBeginsASwitchOnlyBeforeASwitchName) {
  const struct {
    const char* param;
    bool isSwitch;
  } cases[] = {{"/p", true}, {"/Maximized", true}, {"-anything", true}, {"/p.rtf", false},
               {"/home/p", false}, {"", false}, {"p", false}};
  for (const auto& c : cases) EXPECT_EQ(IsSwitchParam(c.param), c.isSwitch) << c.param;
}

TEST_F(CommandLineTest, SwitchValuesSurviveForARestartAsAnArgumentList) {
  SetCommandLineParams({"-lsi", "-sfn", "my settings.ini", "/home/u/a.rtf"});
  ParseCommandLine({1024, 96}, 1033);
  // The list keeps the value as an element of its own, without quotes, so its space cannot split
  // it; the document is left out.
  EXPECT_EQ(CommandLineSwitchArgs(), (std::vector<std::string>{"-lsi", "-sfn", "my settings.ini"}));
  // A value that spells a switch is still found as one by the switch queries.
  SetCommandLineParams({"-sfn", "-p"});
  ParseCommandLine({1024, 96}, 1033);
  EXPECT_TRUE(HasSwitch(swPrint));
  EXPECT_EQ(GetSwitchValue(swSettingsFileName, "x"), "-p");
  SetCommandLineParams({"-sfn", ""});
  // An empty value that is present counts as a value, unlike a missing one, so the default "x" is
  // not used.
  EXPECT_EQ(GetSwitchValue(swSettingsFileName, "x"), "");
}

// The path width is half the screen width, rounded down and held between 300 and 800: 400 gives
// 300, 1199 gives 599, 2000 gives 800. Panels depend on the logical width, with more of them at
// 1200 and again at 1400.
TEST_F(CommandLineTest, ScreenDependentDefaults) {
  const struct {
    int32_t width, ppi;
    int32_t pathWidth, panels;
  } cases[] = {
      {400, 96, 300, 0x7C075},
      {1199, 96, 599, 0x7C075},
      {1200, 96, 600, 0x7C075 | 0x20A},
      {1400, 96, 700, 0x7C075 | 0x20A | 0x1800},
      {2000, 96, 800, 0x7C075 | 0x20A | 0x1800},
      // 2400 pixels at 192 dpi are 1200 logical pixels; the path width counts real pixels.
      {2400, 192, 800, 0x7C075 | 0x20A},
  };
  for (const auto& c : cases) {
    ParseCommandLine({c.width, c.ppi}, 1033);
    EXPECT_EQ(PathDisplayWidth(), c.pathWidth) << c.width << " at " << c.ppi;
    EXPECT_EQ(StatusBarPanelsDefault(), c.panels) << c.width << " at " << c.ppi;
  }
}

TEST_F(CommandLineTest, ParsingBuildsTheCharacterTablesForTheUsersLanguage) {
  ParseCommandLine({1024, 96}, 0x0C0A);  // Spanish
  // The arguments are the same in both checks, so the difference can come only from the language
  // passed to ParseCommandLine. The second parse must clear the entry again, not add to the old
  // table.
  EXPECT_EQ(DefaultAutoCorrectSeparators(1033, 1033).Left[191], 1);
  ParseCommandLine({1024, 96}, 1033);
  EXPECT_EQ(DefaultAutoCorrectSeparators(1033, 1033).Left[191], 0);
}

namespace {
class CommandLineSettingsTest : public test::TOptionsFixture {};
}  // namespace

TEST_F(CommandLineSettingsTest, AWideScreenDefaultsToMoreStatusBarPanels) {
  SetCommandLineParams({});
  // Must run before the load, because the panel default comes from the screen given here; 1920 at
  // 96 dpi is past 1400.
  ParseCommandLine({1920, 96}, 1033);
  // Nothing is stored in it, so the loaded panels can only be the default.
  TSettingsStorage bare;
  TOptions record;
  Holder().LoadSettings(record, bare);
  EXPECT_EQ(record.View.SBarPanels3, 0x7C075 | 0x20A | 0x1800);
  SetCommandLineParams({});
}

}  // namespace tessarin
