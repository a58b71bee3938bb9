/*
 * Checks how a link target is classified and what is then done with it. Two tests call
 * DecideHyperlink directly and compare the action, address and file it returns. The others go
 * through the fixture's Open, which sets a THyperlinkOpener on three recording doubles and
 * resolves relative targets against a scratch folder. The doubles answer from public fields that a
 * test sets before Open, and they note what they were asked, so the outcome is read from them
 * afterwards.
 */
#include "foundation/HyperlinkOpener.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/ScratchFolders.h"
#include "foundation/TOptions.h"
#include "platform/IUrlLauncher.h"

namespace tessarin {

namespace {

// Result answers for addresses and files alike. The call is noted before Result is returned, so a
// launch that fails shows up in the lists too.
class TRecordingLauncher final : public IUrlLauncher {
public:
  TLaunchResult OpenUrl(const std::string& url) override {
    Urls.push_back(url);
    return Result;
  }
  TLaunchResult OpenFile(const std::filesystem::path& file) override {
    Files.push_back(file);
    return Result;
  }
  TLaunchResult Result = TLaunchResult::Started;
  std::vector<std::string> Urls;
  std::vector<std::filesystem::path> Files;
};

// One Answer serves all questions until a test changes it. Questions and errors pile up in call
// order, while Clipboard keeps only the last text copied.
class TRecordingPrompts final : public IHyperlinkPrompts {
public:
  bool Confirm(const std::u16string& text) override {
    Questions.push_back(text);
    return Answer;
  }
  void ShowError(const std::u16string& text) override { Errors.push_back(text); }
  void CopyToClipboard(const std::string& text) override { Clipboard = text; }
  bool Answer = true;
  std::vector<std::u16string> Questions;
  std::vector<std::u16string> Errors;
  std::string Clipboard;
};

// OpenDocument is the one file that counts as already open; while it is empty, no real path equals
// it. OpenInProgram goes by the extension .rtf alone and does not look at the disk.
class TRecordingDocuments final : public IHyperlinkDocuments {
public:
  // Paths are compared as text, so OpenDocument must be set in the same resolved form that the
  // opener passes in.
  bool BringToFront(const std::filesystem::path& file) override { return file == OpenDocument; }
  bool OpenInProgram(const std::filesystem::path& file) override {
    Opened.push_back(file);
    return file.extension() == ".rtf";
  }
  std::filesystem::path OpenDocument;
  std::vector<std::filesystem::path> Opened;
};

// Widens byte by byte, which is right for ASCII only: a byte of a longer UTF-8 sequence would
// become a code unit of its own.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class HyperlinkOpenerTest : public ::testing::Test {
protected:
  // The stream is a temporary that closes at the end of its statement, so the file exists before
  // its permissions are changed. The execute bit is added to the others, which keeps the file
  // readable.
  std::filesystem::path MakeFile(const std::string& name, bool executable = false) {
    const std::filesystem::path file = Scratch.Path() / name;
    std::ofstream(file) << "x";
    if (executable)
      std::filesystem::permissions(file, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    return file;
  }
  // Each call builds a new opener, so only the doubles carry anything over from one Open to the
  // next.
  void Open(const std::string& target) { THyperlinkOpener(Launcher, Prompts, &Documents).Open(target, Scratch.Path()); }

  test::TScratchDir Scratch;
  TRecordingLauncher Launcher;
  TRecordingPrompts Prompts;
  TRecordingDocuments Documents;
};

}  // namespace

TEST_F(HyperlinkOpenerTest, WebAndMailOpenAtOnceOtherSchemesAreAskedEachTime) {
  const std::vector<std::string> domains = DefaultTopLevelDomains();
  const struct {
    const char* target;
    THyperlinkAction action;
    const char* url;
  } cases[] = {
      {" https://example.org/a ", THyperlinkAction::OpenUrl, "https://example.org/a"},
      {"example.com", THyperlinkAction::OpenUrl, "http://example.com"},
      {"example.com/page", THyperlinkAction::OpenFile, ""},  // the extension "com/page" is no domain
      {"www.example.xyz", THyperlinkAction::OpenUrl, "http://www.example.xyz"},
      {"jo@example.org", THyperlinkAction::OpenUrl, "MAILTO:jo@example.org"},
      {"mailto:jo@example.org", THyperlinkAction::OpenUrl, "mailto:jo@example.org"},
      {"ftp://files.example.org/x", THyperlinkAction::ConfirmUrl, "ftp://files.example.org/x"},
      {"telnet://host.example.org", THyperlinkAction::ConfirmUrl, "telnet://host.example.org"},
      {"news:comp.lang", THyperlinkAction::ConfirmUrl, "news:comp.lang"},
      {"   ", THyperlinkAction::None, ""},
  };
  for (const auto& c : cases) {
    const THyperlinkDecision decision = DecideHyperlink(c.target, domains);
    EXPECT_EQ(decision.Action, c.action) << c.target;
    EXPECT_EQ(decision.Url, c.url) << c.target;
  }
}

// Only note.txt, marked.txt and link.txt exist here. The scripts and page.html do not, so they are
// judged by extension, and App.Desktop shows that capitals do not get round that.
TEST_F(HyperlinkOpenerTest, LocalFilesAreResolvedAndProgramsRefused) {
  const std::vector<std::string> domains = DefaultTopLevelDomains();
  const std::filesystem::path note = MakeFile("note.txt");
  const std::filesystem::path marked = MakeFile("marked.txt", true);
  std::filesystem::create_symlink(marked, Scratch.Path() / "link.txt");
  const struct {
    std::string target;
    THyperlinkAction action;
    std::filesystem::path file;
  } cases[] = {
      {"note.txt", THyperlinkAction::OpenFile, note},
      {"sub/../note.txt", THyperlinkAction::OpenFile, note},
      {"file://" + note.string(), THyperlinkAction::OpenFile, note},
      {"file://localhost" + note.string(), THyperlinkAction::OpenFile, note},
      {"marked.txt", THyperlinkAction::RefuseProgram, marked},
      {"link.txt", THyperlinkAction::RefuseProgram, marked},  // the link's target carries the bit
      {"run.sh", THyperlinkAction::RefuseProgram, Scratch.Path() / "run.sh"},
      {"App.Desktop", THyperlinkAction::RefuseProgram, Scratch.Path() / "App.Desktop"},
      {"tool.py", THyperlinkAction::RefuseProgram, Scratch.Path() / "tool.py"},
      {"page.html", THyperlinkAction::OpenFile, Scratch.Path() / "page.html"},
      // A NUL would end the path early and open note.txt while "note.txt%00.sh" is shown.
      {"file://" + note.string() + "%00.sh", THyperlinkAction::RefuseProgram, note.string() + "%00.sh"},
      {"file://" + Scratch.Path().string() + "/a%2500b%20c.txt", THyperlinkAction::OpenFile,
       Scratch.Path() / "a%00b c.txt"},
  };
  for (const auto& c : cases) {
    const THyperlinkDecision decision = DecideHyperlink(c.target, domains, Scratch.Path());
    // Escapes are decoded once: "%2500" becomes the text "%00" and must not be decoded again into
    // a NUL, while "%20" becomes a blank.
    EXPECT_EQ(decision.File.string().find('\0'), std::string::npos) << c.target;
    EXPECT_EQ(decision.Action, c.action) << c.target;
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so missing
    // files can be compared as well, even if the scratch folder is itself reached through a link.
    EXPECT_EQ(decision.File, std::filesystem::weakly_canonical(c.file)) << c.target;
  }
}

TEST_F(HyperlinkOpenerTest, DirectLinksStartWithoutAQuestion) {
  Open("jo@example.org");
  Open("https://example.org");
  EXPECT_EQ(Launcher.Urls, (std::vector<std::string>{"MAILTO:jo@example.org", "https://example.org"}));
  EXPECT_TRUE(Prompts.Questions.empty());
}

TEST_F(HyperlinkOpenerTest, OtherSchemesStartOnlyAfterYesAndShowTheTarget) {
  Prompts.Answer = false;
  Open("ftp://files.example.org/x");
  EXPECT_TRUE(Launcher.Urls.empty());
  Prompts.Answer = true;
  Open("ftp://files.example.org/x");
  EXPECT_EQ(Launcher.Urls, std::vector<std::string>{"ftp://files.example.org/x"});
  ASSERT_EQ(Prompts.Questions.size(), 2u);  // asked both times: there is no way to switch it off
  EXPECT_NE(Prompts.Questions[1].find(u"ftp://files.example.org/x"), std::u16string::npos);
}

TEST_F(HyperlinkOpenerTest, EveryLocalFileIsAskedForWithItsFullPath) {
  const std::filesystem::path page = MakeFile("page.html");
  Prompts.Answer = false;
  // The documents double turns down anything but .rtf, so an .html file is one that has to go to
  // the launcher.
  Open("page.html");
  EXPECT_TRUE(Launcher.Files.empty());
  Prompts.Answer = true;
  Open("page.html");
  EXPECT_EQ(Launcher.Files, std::vector<std::filesystem::path>{std::filesystem::weakly_canonical(page)});
  ASSERT_EQ(Prompts.Questions.size(), 2u);
  EXPECT_EQ(Prompts.Questions[1].find(u"Opening " + Wide(std::filesystem::weakly_canonical(page).string())), 0u);
}

// The first is refused for its execute bit, the second for its extension. Each gives an error
// instead of a question, so Answer, which is true here, never comes into play.
TEST_F(HyperlinkOpenerTest, ProgramsAreNeverStartedNotEvenAfterYes) {
  MakeFile("tool", true);
  Open("tool");
  Open("setup.desktop");
  EXPECT_TRUE(Launcher.Files.empty());
  EXPECT_TRUE(Prompts.Questions.empty());
  EXPECT_EQ(Prompts.Errors.size(), 2u);
}

TEST_F(HyperlinkOpenerTest, OpenDocumentsComeToTheFrontWithoutAQuestion) {
  Documents.OpenDocument = std::filesystem::weakly_canonical(MakeFile("letter.rtf"));
  // The target is relative, so it matches OpenDocument only once it has been resolved against the
  // scratch folder.
  Open("letter.rtf");
  EXPECT_TRUE(Prompts.Questions.empty());
  EXPECT_TRUE(Launcher.Files.empty());
}

TEST_F(HyperlinkOpenerTest, FailuresAreReported) {
  Launcher.Result = TLaunchResult::Failed;
  Open("http://example.org/a");
  // Looked at before the next Open, since a later copy would overwrite it.
  EXPECT_EQ(Prompts.Clipboard, "http://example.org/a");
  Open("jo@example.org");
  // The file does exist; opening it fails because Result is still Failed.
  MakeFile("gone.txt");
  Open("gone.txt");
  ASSERT_EQ(Prompts.Errors.size(), 3u);
  EXPECT_EQ(Prompts.Errors[0].rfind(u"Error launching Web browser.", 0), 0u);
  EXPECT_NE(Prompts.Errors[0].find(u"http://example.org/a"), std::u16string::npos);
  EXPECT_EQ(Prompts.Errors[1], u"Error launching mail client.");
  EXPECT_EQ(Prompts.Errors[2].rfind(u"Unable to open \"", 0), 0u);
  // A browser that is simply missing is no error of ours to report.
  Launcher.Result = TLaunchResult::NotFound;
  Open("http://example.org/b");
  EXPECT_EQ(Prompts.Errors.size(), 3u);
}

}  // namespace tessarin
