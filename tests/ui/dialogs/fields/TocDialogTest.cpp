/*
 * Checks the table of contents dialog: how the TOC styles of a template decide alignment and
 * leader, how its controls enable one another, and how the title and the template list behave.
 * Tests fill a TGenerateTOC_Options, build a TTocForm from it, work its controls and read the
 * result through TocOptions() without closing the dialog. Style sheets are made in memory by the
 * fixture. Tab stops are held as indexes into the global tab manager, which therefore has to exist
 * before a sheet is built.
 */
#include "ui/dialogs/fields/TocDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "document/editing/TableOfContents.h"
#include "document/model/TDoc.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TTabManager.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

// A key pressed and released on the widget, as the keyboard delivers it.
void PressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
  // sendEvent handles an event before it returns and does not take ownership, so the events can
  // live on the stack and the widget can be checked right after the call.
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(&widget, &release);
}

class TocDialogTest : public TOptionsFixture {
protected:
  TocDialogTest() {
    // A tab manager that already exists is left to its owner; the flag makes the destructor free
    // the one made here.
    if (!TabManagerExists()) {
      CreateTabManager();
      FMadeTabs = true;
    }
  }
  ~TocDialogTest() override {
    // The hooks may hold references to a test's locals, so they are dropped as soon as the test is
    // over.
    TocDialogServices() = {};
    if (FMadeTabs) FreeTabManager();
  }
  // A sheet with the TOC styles of the levels given, each with the leader of its last tab stop
  // (-1: no tab stops).
  static std::unique_ptr<TStyleList> Sheet(const std::vector<int32_t>& leaders) {
    auto sheet = std::make_unique<TStyleList>(nullptr);
    auto normal = sheet->NewStyle();
    normal->Name = "Normal";
    normal->BuiltInId = 0;
    sheet->Add(std::move(normal));
    for (size_t level = 0; level < leaders.size(); ++level) {
      auto style = sheet->NewStyle();
      style->Name = "TOC " + std::to_string(level + 1);
      style->BuiltInId = BuiltInStyleId::Toc1 + int32_t(level);
      // A level with -1 keeps its tab table unset. Otherwise the leader sits on the second stop at
      // 9000, behind a plain one at 720, so a reader that took the first stop would get 0.
      if (leaders[level] >= 0) {
        TTabTable tabs;
        tabs.AddTab(PackTabStop(720, 0, 0));
        tabs.AddTab(PackTabStop(9000, 2, leaders[level]));
        style->ParFormat[ParValue::TabTable] = TabManager().GetTableIndex(tabs);
      }
      sheet->Add(std::move(style));
    }
    return sheet;
  }
  bool FMadeTabs = false;
};

TEST_F(TocDialogTest, TemplateStylesDecideAlignmentAndLeader) {
  const struct {
    const char* name;
    std::vector<int32_t> leaders;
    bool rightAlign;
    int8_t leader;
  } cases[] = {
      {"dotted stops everywhere", {1, 1, 1}, true, 1},
      {"one style without stops", {1, -1, 1}, false, 1},
      {"styles disagree", {1, 2}, true, MixedTocLeader},
      {"no stops at all", {-1, -1}, false, 3},
  };
  for (const auto& c : cases) {
    TGenerateTOC_Options options;
    // The preset 3 shows what happens when no style has stops: it stays as it was. With one style
    // lacking them the leader still comes from the others, 1, but alignment is off.
    options.TabLeader = 3;
    ApplyTocTemplateStyles(*Sheet(c.leaders), options);
    EXPECT_EQ(options.RightAlign, c.rightAlign) << c.name;
    EXPECT_EQ(options.TabLeader, c.leader) << c.name;
  }
  EXPECT_TRUE(HasTocStyles(*Sheet({1})));
  EXPECT_FALSE(HasTocStyles(*Sheet({})));
}

TEST_F(TocDialogTest, PageNumbersEnableAlignmentAndAlignmentTheLeader) {
  TGenerateTOC_Options options;
  TTocForm form(options);
  EXPECT_TRUE(form.RightAlignChkBx->isEnabled());
  EXPECT_TRUE(form.LeaderCmbBx->isEnabled());
  form.RightAlignChkBx->setChecked(false);
  EXPECT_TRUE(form.RightAlignChkBx->isEnabled());
  EXPECT_FALSE(form.LeaderCmbBx->isEnabled());
  form.PageNumChkBx->setChecked(false);
  EXPECT_FALSE(form.RightAlignChkBx->isEnabled());
  EXPECT_FALSE(form.LeaderCmbBx->isEnabled());
  form.ShowTitleChkBx->setChecked(false);
  EXPECT_FALSE(form.TitleEdt->isEnabled());
  form.LevelUpDnEdt->setValue(2);
  EXPECT_EQ(form.TocOptions().Levels, 2);
  EXPECT_FALSE(form.TocOptions().PageNum);
}

TEST_F(TocDialogTest, TypingInTheTitleKeepsTheCaretAndTheEditsUndo) {
  TGenerateTOC_Options options;
  options.ShowTitle = true;
  options.TitleW = u"Contents";
  TTocForm form(options);
  QLineEdit& title = *form.TitleEdt;
  title.setFocus();
  title.setCursorPosition(0);
  // Setting a line edit's text moves the caret to the end and clears its undo history. If the form
  // did so on each change, typing "My " at the front would give "MContentsy ".
  for (const QChar c : QStringLiteral("My "))
    PressKey(title, c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
  EXPECT_EQ(title.text(), "My Contents");
  EXPECT_EQ(title.cursorPosition(), 3);
  EXPECT_EQ(form.TocOptions().TitleW, u"My Contents");
  // One undo takes back all three typed characters together.
  PressKey(title, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(title.text(), "Contents");
  EXPECT_EQ(form.TocOptions().TitleW, u"Contents") << "undoing in the edit is a change like typing";
}

TEST_F(TocDialogTest, OnlyTemplatesWithTocStylesAreOfferedAndChoosingOneReadsThem) {
  auto dotted = Sheet({1, 1, 1});
  auto plain = Sheet({});
  std::vector<std::string> asked;
  TocDialogServices().ListTemplates = [] { return std::vector<std::string>{"b/Report.rtf", "Plain.rtf", "a.rtf"}; };
  // The form reads only the style sheets; the documents are stood in for by sheets.
  auto docs = std::make_shared<std::vector<std::unique_ptr<TDoc>>>();
  TocDialogServices().GetTemplateDoc = [&, docs](const std::string& name) {
    asked.push_back(name);
    auto doc = std::make_unique<TDoc>(true);
    const TStyleList& source = name == "Plain.rtf" ? *plain : *dotted;
    doc->Styles().Assign(source);
    TTemplateDoc result;
    // The plain pointer has to be taken before the next line moves the document into Owned, which
    // empties doc.
    result.Doc = doc.get();
    result.Owned = std::move(doc);
    return result;
  };
  TGenerateTOC_Options options;
  // These values differ from what the dotted sheet gives, so the alignment and leader checked at
  // the end can come only from the chosen template.
  options.RightAlign = false;
  options.TabLeader = 0;
  options.Template = "Gone.rtf";
  TTocForm form(options);
  EXPECT_EQ(form.TemplateNames(), (std::vector<std::string>{"a.rtf", "b/Report.rtf"}));
  EXPECT_EQ(form.TocOptions().Template, "");
  // One entry stands in front of the two templates, so index 2 is the second name, "b/Report.rtf".
  // The box shows it without its folder, while the options keep the full name. "Gone.rtf" is not
  // offered, and the template falls back to empty.
  ASSERT_EQ(form.FormatCmbBx->count(), 3);
  EXPECT_EQ(form.FormatCmbBx->itemText(2), QStringLiteral("Report.rtf"));
  form.FormatCmbBx->setCurrentIndex(2);
  EXPECT_EQ(form.TocOptions().Template, "b/Report.rtf");
  EXPECT_TRUE(form.RightAlignChkBx->isChecked());
  EXPECT_EQ(form.LeaderCmbBx->currentIndex(), 1);
}

}  // namespace
}  // namespace tessarin::test
