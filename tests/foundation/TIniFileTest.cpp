#include "foundation/TIniFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/Errors.h"
#include "foundation/ScratchFolders.h"

namespace tessarin {

namespace {

using test::ReadText;
using test::TScratchDir;
using test::WriteText;

const char* const Root = "\\Software\\Tessarin Word Processor\\";

}  // namespace

// One file with the malformed and borderline lines a hand-edited or damaged file may hold.
TEST(TIniFileTest, ReadsLinesAsTheWindowsRulesSay) {
  TScratchDir dir;
  const auto file = dir.Path() / "Tessarin.ini";
  WriteText(file, std::string("lost=before any header\r\n"
                              "[\\R\\Sec]\r\n"
                              "A=\r\n"        // two characters: skipped, reads as missing
                              "AB=\n"         // three: an empty value
                              "=empty name\r" // a value with an empty name
                              "no equals sign\r\n"
                              " spaced = kept \r\n"
                              "x=first\r\n"
                              "[\\R\\Other\r\n" // no closing bracket: the last letter goes
                              "k=v\r\n"
                              "[\\r\\SEC]\r\n" // the same section again, in other letters
                              "x=second\r\n"
                              "Late=1\r\n") +
                      std::string("\0", 1) + "After=zero byte\r\n");
  TIniFile ini(file, TIniFileMode::Read);
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"\\R\\Othe", "\\R\\Sec"}));

  ini.OpenSection("\\R\\Sec");
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"A", "<default>"},     {"AB", ""},          {"", "empty name"},   {"no equals sign", "<default>"},
      {" spaced ", " kept "}, {"x", "second"},     {"X", "second"},      {"lost", "<default>"},
      {"late", "1"},          {"After", "<default>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.name, "<default>"), c.expected) << "name \"" << c.name << "\"";

  EXPECT_TRUE(ini.SectionExists("\\r\\othe"));
  EXPECT_FALSE(ini.SectionExists("\\R\\Other"));
  ini.OpenSection("\\R\\Other");
  EXPECT_EQ(ini.ReadString("k", "none"), "none");
  ini.OpenSection("\\R\\OTHE");
  EXPECT_EQ(ini.ReadString("K", "none"), "v");
}

TEST(TIniFileTest, IntegersAreClampedAndMissingOnesGiveTheDefaultUnchanged) {
  TScratchDir dir;
  const auto file = dir.Path() / "a.ini";
  WriteText(file, "[S]\r\nlow=-7\r\nhigh=42\r\nin=5\r\nword=12abc\r\nhuge=99999999999\r\nplus=+3\r\nfifty=50\r\n"
                  "min=-2147483648\r\nyes=1\r\ntrue=true\r\nzero=0\r\n");
  TIniFile ini(file, TIniFileMode::Read);
  ini.OpenSection("S");
  const struct {
    const char* name;
    int32_t minimum, maximum, defaultValue, expected;
  } cases[] = {
      {"low", 0, 10, 3, 0},       {"high", 0, 10, 3, 10},       {"in", 0, 10, 3, 5},
      {"missing", 0, 10, 99, 99}, {"missing", 0, 10, INT32_MIN, INT32_MIN},
      {"word", 0, 10, 3, 3},      {"huge", 0, 10, 3, 3},        {"plus", 0, 10, 0, 3},
      // A stored value equal to the default comes back as it is, even outside the range.
      {"fifty", 0, 10, 50, 50},   {"min", INT32_MIN, INT32_MAX, 0, INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadInteger(c.name, c.minimum, c.maximum, c.defaultValue), c.expected) << c.name;
  }
  EXPECT_TRUE(ini.ReadBool("yes", false));
  EXPECT_FALSE(ini.ReadBool("true", true));
  EXPECT_FALSE(ini.ReadBool("zero", true));
  EXPECT_TRUE(ini.ReadBool("missing", true));
  EXPECT_FALSE(ini.ReadBool("missing", false));
}

TEST(TIniFileTest, MissingFileAndUnopenedSectionGiveDefaults) {
  TScratchDir dir;
  TIniFile ini(dir.Path() / "none.ini", TIniFileMode::Read);
  EXPECT_FALSE(ini.SectionExists("S"));
  EXPECT_EQ(ini.ReadString("a", "d"), "d");
  ini.OpenSection("S");
  EXPECT_EQ(ini.ReadInteger("a", 0, 9, 4), 4);
  ini.WriteString("a", "kept?");
  EXPECT_EQ(ini.ReadString("a", "d"), "d");
}

TEST(TIniFileTest, WritesHeadersAndLinesWithCrLfBetweenThem) {
  TScratchDir dir;
  TIniFile ini(dir.Path() / "out.ini", TIniFileMode::Write);
  ini.SetRootPath(Root);
  ini.OpenSection("General");
  ini.WriteBool("B", true);
  ini.WriteBool("C", false);
  ini.WriteInteger("I", -5);
  ini.WriteString("S", " a b ");
  ini.OpenSection("General");
  ini.WriteString("T", "x");
  EXPECT_EQ(ini.Text(),
            "[\\Software\\Tessarin Word Processor\\General]\r\nB=1\r\nC=0\r\nI=-5\r\nS= a b \r\n\r\n"
            "[\\Software\\Tessarin Word Processor\\General]\r\nT=x");
  EXPECT_FALSE(ini.SectionExists("General"));
  EXPECT_EQ(ini.ReadString("S", "d"), "d");

  ini.UpdateFile();
  TIniFile back(dir.Path() / "out.ini", TIniFileMode::Read);
  back.SetRootPath(Root);
  back.OpenSection("general");
  EXPECT_EQ(back.ReadString("s", ""), " a b ");
  EXPECT_EQ(back.ReadString("T", ""), "x");
  EXPECT_EQ(back.ReadInteger("I", -100, 100, 0), -5);
  EXPECT_TRUE(back.ReadBool("B", false));
}

// Saving used to happen in the destructor, replacing the file in place: an exception half-way
// through a save left a truncated settings file, and a failed write raised from a destructor.
TEST(TIniFileTest, OnlyUpdateFileReplacesTheFileAndNeverHalfWay) {
  TScratchDir dir;
  const auto file = dir.Path() / "Tessarin.ini";
  WriteText(file, "[S]\r\nold=1");
  {
    TIniFile ini(file, TIniFileMode::Write);
    ini.OpenSection("S");
    ini.WriteString("new", "1");
  }
  EXPECT_EQ(ReadText(file), "[S]\r\nold=1");

  TIniFile ini(file, TIniFileMode::Write);
  ini.OpenSection("S");
  ini.WriteString("new", "1");
  ini.UpdateFile();
  EXPECT_EQ(ReadText(file), "[S]\r\nnew=1");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a temporary file was left";

  TIniFile nowhere(dir.Path() / "missing folder" / "x.ini", TIniFileMode::Write);
  nowhere.OpenSection("S");
  EXPECT_THROW(nowhere.UpdateFile(), TFileError);
}

// A value name beginning with "[" is read back as a section header, and one holding "=" is cut
// at it; such a write would be lost without a trace, so it is refused loudly.
TEST(TIniFileTest, RefusesNamesItCouldNotReadBack) {
  TScratchDir dir;
  TIniFile ini(dir.Path() / "out.ini", TIniFileMode::Write);
  ini.OpenSection("S");
  for (const char* name : {"[", "[A", "a=b", "a\r\nb"}) {
    EXPECT_THROW(ini.WriteString(name, "x"), std::invalid_argument) << name;
  }
  for (const char* name : {"\\", "]", "^", "A[", ""}) {
    EXPECT_NO_THROW(ini.WriteString(name, "xy")) << name;
  }
  EXPECT_THROW(ini.OpenSection(""), std::invalid_argument);
}

// Recent paths come from file names, which may hold line breaks, and the pieces of long strings
// (hot keys, AutoCorrect, List Gallery) hold them often. Written raw such a value would add lines
// of its own, a section header or another setting among them; dropped, it was lost.
TEST(TIniFileTest, AValueWithALineBreakRoundTripsAndCannotInjectLines) {
  TScratchDir dir;
  const auto file = dir.Path() / "out.ini";
  const std::string injected = "/tmp/x\r\n[General]\r\nFlags=255";
  TIniFile ini(file, TIniFileMode::Write);
  ini.OpenSection("Recent");
  ini.WriteString("A", injected);
  ini.WriteString("B", "/tmp/y");
  ini.UpdateFile();
  EXPECT_EQ(ReadText(file), "[Recent]\r\nA=~~/tmp/x\\r\\n[General]\\r\\nFlags=255\r\nB=/tmp/y");
  TIniFile back(file, TIniFileMode::Read);
  EXPECT_FALSE(back.SectionExists("General"));
  back.OpenSection("Recent");
  EXPECT_EQ(back.ReadString("A", "missing"), injected);
  EXPECT_EQ(back.ReadString("B", ""), "/tmp/y");
}

// Only values that need it are escaped, so the file stays readable as plain INI; anything that
// looks escaped is escaped again, so that no plain value is ever decoded by mistake.
TEST(TIniFileTest, ValuesAreEscapedOnlyWhenTheyMustBe) {
  const struct {
    std::string value;
    std::string written;
  } cases[] = {
      {"plain \\ path\\", "plain \\ path\\"},
      {"", ""},
      {"~", "~"},
      {"a~~b", "a~~b"},
      {"~~", "~~~~"},
      {"~~x\\n", "~~~~x\\\\n"},
      {"a\rb", "~~a\\rb"},
      {"\n", "~~\\n"},
      {std::string("z\0z", 3), "~~z\\0z"},
      {"C:\\dir\r\n", "~~C:\\\\dir\\r\\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TIniFile::EncodeValue(c.value), c.written) << c.written;
    EXPECT_EQ(TIniFile::DecodeValue(c.written), c.value) << c.written;
  }
  // A damaged escape keeps what it cannot read.
  EXPECT_EQ(TIniFile::DecodeValue("~~a\\qb\\"), "a\\qb\\");
}

}  // namespace tessarin
