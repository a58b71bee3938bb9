// The build's compiler of menu and hot-key texts, run as the build runs it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ScratchFolders.h"
#include "support/TestPaths.h"

namespace tessarin {

namespace {

namespace fs = std::filesystem;

// ExitCode starts at -1, which none of the tests expect, so a result that was never filled cannot
// pass for success.
struct TRun {
  int ExitCode = -1;
  std::string Errors;
};

// Runs the compiler as a child process and blocks until it ends or 30 seconds pass. The arguments
// go over as a list, not as one command line, so a path with blanks stays one argument. A crash is
// reported as -1, apart from the codes 0, 1 and 2 the tests look for.
TRun Compile(const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.start(QString::fromStdString(test::ResourceCompiler().string()), list);
  process.waitForFinished(30000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError().toStdString()};
}

// Builds the bytes expected for one item: a length byte, the caption without a terminator, then
// the command as four bytes, lowest first. MenuItem("Cu&t", 3420) gives 04, the four letters, then
// 5C 0D 00 00, as 3420 is 0x0D5C.
std::string MenuItem(const std::string& caption, int32_t command) {
  std::string data(1, char(caption.size()));
  data += caption;
  // The cast to unsigned comes before the shift, so a negative command yields its two's complement
  // bytes: -7 becomes F9 FF FF FF.
  for (int i = 0; i < 4; ++i) data += char(uint32_t(command) >> (8 * i) & 0xFF);
  return data;
}
// The marks stand where the next item's length byte would, so a caption may have at most 253
// bytes; a length of 254 would read as an opening sub-menu.
const std::string MenuOpen(1, char(254));
const std::string MenuClose(1, char(255));

// Consecutive 32-bit words, lowest byte first, with no count in front: 0x594B04 becomes 04 4B 59
// 00.
std::string Values(const std::vector<uint32_t>& values) {
  std::string data;
  for (uint32_t v : values) {
    for (int i = 0; i < 4; ++i) data += char(v >> (8 * i) & 0xFF);
  }
  return data;
}

class ResourceCompilerTest : public ::testing::Test {
protected:
  // Sources go beside Out(), not into it, so that a missing output folder proves the compiler
  // wrote nothing.
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path file = Dir.Path() / "in" / name;
    fs::create_directories(file.parent_path());
    test::WriteText(file, text);
    return file;
  }
  fs::path Out() const { return Dir.Path() / "out"; }

  test::TScratchDir Dir;
};

}  // namespace

TEST_F(ResourceCompilerTest, MenuTextBecomesMenuData) {
  // The text mixes CRLF, LF and a last line with no line end, and both blanks and a tab before the
  // command. The note inside the sub-menu is indented deeper than its neighbours and must not open
  // a level.
  const fs::path file = Write("EDIT.txt",
                              "# Notes and blank lines are for the reader.\r\n"
                              "\r\n"
                              "\"&Edit\" 0\r\n"
                              "  \"Cu&t\" 3420\r\n"
                              "  \"Change Case\" 0\r\n"
                              "    \"&Upper && Lower\" 3980\r\n"
                              "      # a note inside a sub-menu\r\n"
                              "    \"-\" -7\r\n"
                              "\"Caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC\" 2147483647\r\n"
                              "\"\" 5\n"
                              "\"Last\"\t9");
  const TRun run = Compile({"menus", Out().string(), file.string()});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  // The two closes in a row come from the step from four spaces back to none. The UTF-8 signs
  // shrink to one byte each, and the length byte counts those: 8 for the caption with the accent,
  // not its 13 source bytes.
  const std::string expected = MenuItem("&Edit", 0) + MenuOpen + MenuItem("Cu&t", 3420) +
                               MenuItem("Change Case", 0) + MenuOpen + MenuItem("&Upper && Lower", 3980) +
                               MenuItem("-", -7) + MenuClose + MenuClose + MenuItem("Caf\xE9 \x97 \x80", 2147483647) +
                               MenuItem("", 5) + MenuItem("Last", 9);
  EXPECT_EQ(test::ReadText(Out() / "EDIT.bin"), expected);

  // A sub-menu open at the end closes there; the top level needs no close.
  const fs::path open = Write("OPEN.txt", "\"A\" 0\n  \"B\" 0\n    \"C\" 3\n");
  ASSERT_EQ(Compile({"menus", Out().string(), open.string()}).ExitCode, 0);
  EXPECT_EQ(test::ReadText(Out() / "OPEN.bin"),
            MenuItem("A", 0) + MenuOpen + MenuItem("B", 0) + MenuOpen + MenuItem("C", 3) + MenuClose + MenuClose);
}

TEST_F(ResourceCompilerTest, HotKeyTextBecomesTheTable) {
  const fs::path file = Write("HOTKEYTABLE.txt",
                              "# prefixes\n"
                              "0 Ctrl+K\n"
                              "180   Ctrl+S\n"
                              "180\tF2\n"
                              "3280 Ctrl+K, Y\n"
                              "3648 Shift+Alt+F5\n"
                              "4120 Alt+0x3D\n"
                              "6196 Ctrl+Num +\n"
                              "12260 Alt+Shift+Ctrl+OemComma, Num 0\n");
  const fs::path out = Out() / "HOTKEYTABLE" / "HOTKEYTABLE.bin";
  const TRun run = Compile({"hotkeys", out.string(), file.string()});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  // All chords come first, then the item numbers in the same order, so here entry i pairs with
  // entry 8 + i. Ctrl+K, Y is 4 for Ctrl, 0x4B << 8 and 0x59 << 16, together 0x594B04.
  EXPECT_EQ(test::ReadText(out), Values({0x4B04, 0x5304, 0x7100, 0x594B04, 0x7403, 0x3D02, 0x6B04, 0x60BC07, 0, 180, 180,
                                         3280, 3648, 4120, 6196, 12260}));
}

// A wrong line stops the build: the message names the file and the line, and nothing is written,
// not even the output of a good source given before the wrong one.
TEST_F(ResourceCompilerTest, AWrongLineIsReportedWithItsFileAndLine) {
  const std::string good = "\"Top\" 1\n# a note\n";
  const struct {
    const char* mode;
    std::string line;
    const char* message;
  } cases[] = {
      {"menus", "    \"Deep\" 2", "deeper than one level"},
      {"menus", " \"Odd\" 2", "multiple of two spaces"},
      {"menus", "\t\"Tab\" 2", "not tabs"},
      {"menus", "Open 2", "double quotes"},
      {"menus", "\"Open 2", "closing quote"},
      {"menus", "\"Open\"", "command number"},
      {"menus", "\"Open\"2", "command number"},
      {"menus", "\"Open\" 12x", "32-bit range"},
      {"menus", "\"Open\" 2147483648", "32-bit range"},
      {"menus", "\"\xE6\x97\xA5\" 2", "code page 1252"},
      {"menus", "\"\xC3\" 2", "code page 1252"},
      {"menus", "\"" + std::string(254, 'x') + "\" 2", "longer than 253"},
      {"hotkeys", "100", "item number and a chord"},
      {"hotkeys", "-1 Ctrl+A", "from 0 up"},
      {"hotkeys", "0 Ctrl+B", "must ascend"},
      {"hotkeys", "100 Ctrl+Q", "on line 1 already"},
      {"hotkeys", "100 Ctrl+Foo", "not a chord"},
      {"hotkeys", "100 Ctrl+", "not a chord"},
      {"hotkeys", "100 Ctrl+K, ", "not a chord"},
      {"hotkeys", "100 Ctrl+K, Ctrl+Y", "not a chord"},
      {"hotkeys", "100 Ctrl+0x00", "not a chord"},
  };
  for (const auto& c : cases) {
    const bool menus = std::string(c.mode) == "menus";
    const fs::path first = Write("FIRST.txt", good);
    const fs::path wrong = Write("WRONG.txt", menus ? good + c.line + "\n" : "100 Ctrl+Q\n# note\n" + c.line + "\n");
    const TRun run = menus ? Compile({"menus", Out().string(), first.string(), wrong.string()})
                           : Compile({"hotkeys", (Out() / "HOTKEYTABLE.bin").string(), wrong.string()});
    EXPECT_EQ(run.ExitCode, 1) << c.line;
    EXPECT_NE(run.Errors.find(wrong.string() + ":3: error: "), std::string::npos) << c.line << "\n" << run.Errors;
    EXPECT_NE(run.Errors.find(c.message), std::string::npos) << c.line << "\n" << run.Errors;
    // All cases share one scratch folder, so this also needs every earlier case to have written
    // nothing.
    EXPECT_FALSE(fs::exists(Out())) << c.line;
  }

  // Deeper sub-menus than the program reads are refused rather than dropped unseen.
  std::string deep;
  for (int level = 0; level <= 17; ++level) deep += std::string(size_t(2 * level), ' ') + "\"L\" 0\n";
  const TRun run = Compile({"menus", Out().string(), Write("DEEP.txt", deep).string()});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Errors.find("DEEP.txt:18: error: sub-menus nest deeper than 16"), std::string::npos) << run.Errors;

  const TRun missing = Compile({"menus", Out().string(), (Dir.Path() / "none.txt").string()});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Errors.find("none.txt: error: cannot be read"), std::string::npos) << missing.Errors;
  // An unknown mode is a wrong call rather than a wrong source, and has its own exit code.
  EXPECT_EQ(Compile({"resources", Out().string(), "x"}).ExitCode, 2);
}

}  // namespace tessarin
