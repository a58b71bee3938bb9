/*
 * Checks the formatting report of the control board, from the characters it looks at, through the
 * text it produces, to the links that change the document. Report tests build the text and search
 * it for pieces; links, colours and other marks in it are control characters with numbers, hence
 * the many escapes. Link tests refresh a panel, call RunLink and then look at styles, formats and
 * the undo list. The comparison of two fragments runs on a small state: the fixture's own in the
 * report tests, the document's in the panel tests. Operation bodies, locale and services are
 * registered globally, so the fixtures take them back.
 */
#include "ui/controlboard/RevealReport.h"

#include <gtest/gtest.h>

#include "document/editing/DirectFormatting.h"
#include "document/editing/Styles.h"
#include "document/model/TFormatSubOperations.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"
#include "controls/THyperBox.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/editing/EditTestHelpers.h"
#include "document/model/TDocSelection.h"
#include "document/model/UndoTestHelpers.h"
#include "foundation/StringUtils.h"
#include "foundation/TStyle.h"
#include "platform/ILocale.h"
#include "foundation/TStyleList.h"
#include "ui/controlboard/RevealPage.h"

namespace tessarin::test {
namespace {

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

class RevealReportTest : public TUndoFixture {
protected:
  RevealReportTest() {
    RegisterDirectFormattingBodies();
    SetStringLocale(&Locale);
  }
  // Clears the locale before the member it points to is destroyed, and sets the listed operation
  // bodies back to null so that they do not stay registered for later tests.
  ~RevealReportTest() override {
    SetStringLocale(nullptr);
    for (uint8_t type : {otChangePageSettings, otFormatParagraph, otFormatFont, otAdjustFontAttribute, otFormatTabs,
                         otAdjustParagraphAttribute, otShrinkPageCount})
      RegisterOperationBody(type, nullptr);
  }

  // Builds with the fixture's State, not with the state kept for the document, so a test can set
  // up a comparison without a panel. By default all eight category bits are set, which leaves
  // every category unfolded.
  std::string Build(TDoc& doc, int32_t subject, bool directOnly, uint8_t categories = 255, bool highContrast = false) {
    TRevealSettings settings;
    settings.HighContrast = highContrast;
    // This relies on the order of the subject numbers: those up to ActiveFooter count as the whole
    // document, those after it as a part.
    settings.WholeDocument = subject <= RevealSubject::ActiveFooter;
    settings.DirectOnly = directOnly;
    settings.Categories = categories;
    settings.BackColor = 0xFFFFFF;
    // Tests build twice with a changed state in between, so nothing remembered from an earlier
    // report may be used again.
    ForgetSimilarFormatting();
    return Report.Build(doc, subject, settings, State);
  }

  // Replaces the selection by the given ranges in their order and puts the caret at the end of the
  // first. At least one range is needed, because range 0 is read afterwards.
  void Select(TDoc& doc, std::initializer_list<TDocRange> ranges) {
    doc.Selection().SetCount(0);
    for (const TDocRange& r : ranges) doc.Selection().Insert(doc.Selection().Count(), r);
    doc.Caret() = doc.Selection().GetRange(0).Finish;
  }

  TFakeLocale Locale{'.'};
  TFallbackFonts Fonts{{{"Times New Roman", u""}, {"Arial", u""}}};
  TRevealReport Report;
  TRevealDocState State;
};

TEST_F(RevealReportTest, CaretReportLooksAtTheCharactersAroundTheCaret) {
  auto doc = Builder.Build("Hello\n");
  // The range reaches one character to each side of the caret. At 0 there is nothing on the left,
  // so it is 0 to 1; at 3 it is 2 to 4; at 5, behind the last letter, it is 4 to 6 and takes in
  // the paragraph's end.
  const struct {
    int32_t caret, start, finish;
  } cases[] = {{0, 0, 1}, {3, 2, 4}, {5, 4, 6}};
  for (const auto& c : cases) {
    doc->Caret() = TDocPos{0, c.caret};
    TFragmentPtr ranges = NewCompoundFragment();
    GetRevealRanges(*doc, RevealSubject::Caret, *ranges);
    ASSERT_EQ(ranges->Count(), 1);
    EXPECT_EQ(ranges->GetRange(0).Start.Offset, c.start) << "caret " << c.caret;
    EXPECT_EQ(ranges->GetRange(0).Finish.Offset, c.finish) << "caret " << c.caret;
  }
}

TEST_F(RevealReportTest, TextThatMatchesItsStylesHasNoDirectFormatting) {
  auto doc = Builder.Build("Plain text\n");
  const std::string text = Build(*doc, RevealSubject::Document, true);
  // The literal is split after \x02 because a hex escape in C++ takes in all hex digits that
  // follow. Written in one piece, the 50 would become part of the escape. The same holds for the
  // other split literals here.
  EXPECT_TRUE(Has(text, "\x01\x02" "50\x03\x09")) << "the option line shows its box checked";
  EXPECT_TRUE(Has(text, "No direct font formatting. The font formatting of the document completely corresponds"));
  EXPECT_TRUE(Has(text, "No direct paragraph formatting. The paragraph formatting of the document completely"));
  EXPECT_TRUE(Has(text, "The document contains no objects or special characters."));
  EXPECT_EQ(text.substr(text.size() - 2), "\r\r") << "the text ends with two line ends";
}

TEST_F(RevealReportTest, FragmentsOfOneFormatFormALineThatExpandsByItsKey) {
  // The two bold words lie apart but have the same format, so the report puts them on one line as
  // 2 fragments.
  auto doc = Builder.Build("Plain {b1}bold{b0} text and {b1}more{b0}\n");
  std::string text = Build(*doc, RevealSubject::Document, false);
  ASSERT_TRUE(Has(text, "\x0C" "2\x0C fragments\x01 formatted with ")) << text;
  const size_t keyStart = text.find("\x04" "font/");
  ASSERT_NE(keyStart, std::string::npos);
  // The key stands between two \x04 marks. With marks at positions 10 and 20 this takes the 9
  // characters from position 11, without the marks.
  const std::string key = text.substr(keyStart + 1, text.find('\x04', keyStart + 1) - keyStart - 1);
  // The link's number shows the state of the line: 7000 while it is folded and 7001 once its key
  // is among the expanded ones.
  EXPECT_TRUE(Has(text, "7000:0\x03\x04" + key)) << "two ranges offer the expand icon";
  EXPECT_FALSE(Has(text, "#\x0C" "1\x0C"));
  // Expanding is nothing more than the key being in the state. The key is read from the report,
  // not written by hand, so the test does not depend on how it is made up.
  State.ExpandedKeys.push_back(key);
  text = Build(*doc, RevealSubject::Document, false);
  EXPECT_TRUE(Has(text, "7001:0\x03\x04" + key));
  EXPECT_TRUE(Has(text, "#\x0C" "1\x0C") && Has(text, "#\x0C" "2\x0C")) << "each range gets its numbered link";
}

TEST_F(RevealReportTest, AttributesFormBandsOfAlternatingColour) {
  auto doc = Builder.Build("a{b1}b{b0}c{i1}d{i0}e{s1}f{s0}\n");
  const std::string text = Build(*doc, RevealSubject::Document, false);
  // Colours are written as decimal numbers between two \x10 marks, so 0xF7F7F7 appears as
  // 16250871. It is the white background with each channel lowered by 8.
  const std::string stripe = "\x10" + std::to_string(0xF7F7F7) + "\x10";
  const std::string back = "\x10" + std::to_string(0xFFFFFF) + "\x10";
  const size_t first = text.find(stripe);
  ASSERT_NE(first, std::string::npos) << "the second attribute starts the first stripe";
  // The search begins at the first stripe, so a background colour before it cannot satisfy the
  // check.
  EXPECT_NE(text.find(back, first), std::string::npos) << "the third goes back to the background";
}

TEST_F(RevealReportTest, HighContrastBandsAreDarkGrey) {
  auto doc = Builder.Build("a{b1}b{b0}c{i1}d{i0}e{s1}f{s0}\n");
  const std::string text = Build(*doc, RevealSubject::Document, false, 255, true);
  EXPECT_TRUE(Has(text, "\x10" + std::to_string(0x606060) + "\x10")) << "the stripe";
  EXPECT_FALSE(Has(text, "\x10" + std::to_string(0xF7F7F7) + "\x10")) << "no shade of the background";
  EXPECT_TRUE(Has(text, "\x10" + std::to_string(0xFFFFFF) + "\x10")) << "the other bands keep the background";
}

TEST_F(RevealReportTest, FontsThatAreNotInstalledGetTheRedNote) {
  // An unknown name still gets a font index. The check that follows makes sure the font really is
  // missing here, since otherwise the notes below would have no reason to appear.
  const int32_t missing = FontManager().GetFontIndex("Nofont Sans", CharsetDefault, false);
  ASSERT_FALSE(FontManager().Font(missing).Available);
  const std::string m = std::to_string(missing), arial = std::to_string(Fonts.Index("Arial"));
  // The letter b has both the missing font and bold. In the report of direct formatting the two
  // stand together, so the note must name the font it means. The full report has the font by
  // itself and the short note is enough.
  auto doc = Builder.Build("a{f" + m + "}{b1}b{b0}{f" + arial + "}c\n");
  if (doc->Styles().Count() == 0) doc->Styles().Add(doc->Styles().NewStyle());
  doc->Styles().Style(0).Name = "Normal";
  std::string text = Build(*doc, RevealSubject::Document, true);
  EXPECT_TRUE(Has(text, "(the \"Nofont Sans\" font is unavailable on this system)")) << "named beside other values";
  EXPECT_FALSE(Has(text, "\"Arial\" font is unavailable")) << "an installed font adds nothing";
  text = Build(*doc, RevealSubject::Document, false);
  EXPECT_TRUE(Has(text, "\x0E" "224\x0E(unavailable on this system)\x0E\x0E")) << "the font alone: the short note";
}

TEST_F(RevealReportTest, FoldedCategoriesKeepOnlyTheirHeading) {
  auto doc = Builder.Build("Plain\n");
  // 0xFE clears the lowest bit, which folds the font category and leaves the others open.
  const std::string text = Build(*doc, RevealSubject::Document, true, 0xFE);
  // The folded heading has no colon after it, unlike the open paragraph heading checked below.
  EXPECT_TRUE(Has(text, "\x01\x02" "0\x03\x07\x01\x0C\x05\x02" "0\x03" "Font formatting\x0C\x05"));
  EXPECT_FALSE(Has(text, "No direct font formatting"));
  EXPECT_TRUE(Has(text, "Paragraph formatting:"));
}

TEST_F(RevealReportTest, UnusedStylesLeaveOutBasesOfUsedStyles) {
  auto doc = Builder.Build("One\nTwo\n");
  TStyleList& styles = doc->Styles();
  while (styles.Count() < 1) styles.Add(styles.NewStyle());
  styles.Style(0).Name = "Normal";
  // Returns the index at which the style list stored the style, so that it can serve as the base
  // of the next one.
  const auto add = [&](const char* name, int32_t base) {
    auto style = styles.NewStyle();
    style->Name = name;
    style->BaseIndex = base;
    return styles.Add(std::move(style));
  };
  const int32_t base = add("Base", 0);
  const int32_t used = add("Used", base);
  add("Lonely", 0);
  // Paragraph 1 uses "Used", which is based on "Base". Deleting "Base" would change a style in
  // use, so a style counts as used when a used one builds on it. Only "Lonely" remains.
  doc->Par(1).Format()[ParValue::Style] = used;
  const auto unused = CollectUnusedStyles(*doc);
  ASSERT_EQ(unused.size(), 1u);
  EXPECT_EQ(unused[0].first, "Lonely");
}

TEST_F(RevealReportTest, TheDefaultStyleAloneIsListedWithoutDeleteLinks) {
  auto doc = Builder.Build("One\n");
  TStyleList& styles = doc->Styles();
  while (styles.Count() < 2) styles.Add(styles.NewStyle());
  styles.Style(0).Name = "Normal";
  styles.Style(1).Name = "Used";
  // The only paragraph uses style 1, so "Normal" is itself unused. It is still listed, but the
  // default style cannot be deleted, so neither the single delete link 65 nor the one for all may
  // appear.
  doc->Par(0).Format()[ParValue::Style] = 1;
  const std::string text = Build(*doc, RevealSubject::Document, true);
  EXPECT_TRUE(Has(text, "61:0\x03Normal"));
  EXPECT_FALSE(Has(text, "65:0"));
  EXPECT_FALSE(Has(text, "Delete all unused styles"));
}

TEST_F(RevealReportTest, ComparisonStartsBySelection) {
  auto doc = Builder.Build("First second third fourth\n");
  const TDocRange a{{0, 0}, {0, 5}}, b{{0, 6}, {0, 12}}, c{{0, 13}, {0, 18}};
  // State 1 waits for the first fragment, 2 has the first and waits for the second, and 3 has
  // both. Three ranges do not make a pair, so the comparison then begins at 1 as it does without a
  // selection.
  const struct {
    std::vector<TDocRange> ranges;
    int32_t state;
  } cases[] = {{{}, 1}, {{a}, 2}, {{a, b}, 3}, {{a, b, c}, 1}};
  for (const auto& k : cases) {
    TRevealDocState& state = RevealStateOf(*doc);
    // Set back before each case, because the command behaves differently while a comparison is
    // already waiting, as the last check shows.
    state.Comparison = 0;
    if (k.ranges.empty()) {
      doc->Selection().Clear();
    } else {
      doc->Selection().SetCount(0);
      for (const TDocRange& r : k.ranges) doc->Selection().Insert(doc->Selection().Count(), r);
    }
    StartFormatComparison(*doc);
    EXPECT_EQ(state.Comparison, k.state) << k.ranges.size() << " ranges";
  }
  EXPECT_EQ(RevealStateOf(*doc).Fragment1->GetRange(0).Finish.Offset, 5);
  StartFormatComparison(*doc);
  EXPECT_EQ(RevealStateOf(*doc).Comparison, 1) << "while waiting, the command starts over";
}

TEST_F(RevealReportTest, IdenticalFragmentsAndDifferences) {
  // The words stand at these offsets: aa 0 to 2, bb 3 to 5, cc 6 to 8, ee 9 to 11, ff 12 to 14.
  // The first two are bold, cc is plain, ee differs from cc in its language alone, and ff is half
  // bold. The fragments below are picked from these.
  auto doc = Builder.Build("{b1}aa{b0} {b1}bb{b0} cc {lang1036}ee{lang1033} {b1}f{b0}f\n");
  State.Comparison = 3;
  State.Fragment1->SetRange(0, 0, 0, 2);
  State.Fragment2->SetRange(0, 3, 0, 5);
  std::string text = Build(*doc, RevealSubject::Caret, true);
  EXPECT_TRUE(Has(text, " are identically formatted."));
  EXPECT_TRUE(Has(text, "20001\x03[  Close  ]"));
  EXPECT_FALSE(Has(text, "Formatting differences"));
  // Only the second fragment moves, from the bold bb to the plain cc, so bold is the difference
  // that ends the match.
  State.Fragment2->SetRange(0, 6, 0, 8);
  text = Build(*doc, RevealSubject::Caret, true);
  EXPECT_FALSE(Has(text, "identically")) << "the bold of the first differs from the second";
  State.Fragment1->SetRange(0, 9, 0, 11);
  text = Build(*doc, RevealSubject::Caret, true);
  EXPECT_TRUE(Has(text, " are identically formatted.")) << "the language takes no part";
  // A fragment that is not uniform has no single format to compare, so the report adds a note
  // about it.
  State.Fragment1->SetRange(0, 12, 0, 14);
  text = Build(*doc, RevealSubject::Caret, true);
  EXPECT_TRUE(Has(text, "Note that the selected ")) << "the first fragment mixes bold";
  EXPECT_TRUE(Has(text, "fragment\xA0\x0C#1\x0C\x01 includes differently formatted subfragments."));
}

TEST_F(RevealReportTest, PromptsAskForEachFragment) {
  auto doc = Builder.Build("Some text\n");
  // State 1 without a selection: OK is drawn, but inside \x0F marks and not as a link. Once there
  // is a selection, the same caption carries link 20000.
  State.Comparison = 1;
  std::string text = Build(*doc, RevealSubject::Caret, true);
  EXPECT_TRUE(Has(text, "Please select the \x0C" "first fragment"));
  EXPECT_TRUE(Has(text, "\x0F[    OK    ]\x0F")) << "without a selection OK is inactive";
  Select(*doc, {TDocRange{{0, 0}, {0, 4}}});
  State.Comparison = 2;
  // The recorded fragment is "text" while "Some" is selected, so the recorded one and the one
  // about to be taken are different places.
  State.Fragment1->SetRange(0, 5, 0, 9);
  text = Build(*doc, RevealSubject::Selection, true);
  EXPECT_TRUE(Has(text, "first selection fragment\x01 has been recorded."));
  EXPECT_TRUE(Has(text, "20000\x03[    OK    ]"));
}

TEST_F(RevealReportTest, ApplyingOneFragmentsFormattingIsOneUndoStep) {
  // The first word is bold and italic, the second plain, so applying one's format to the other
  // needs more than one change. The document records operations so that these can be counted and
  // undone.
  auto doc = BuildRecordingDoc(Builder, {"{b1}{i1}Bold{b0}{i0} plain\n", {}, {}, {}});
  TRevealDocState& state = RevealStateOf(*doc);
  doc->Selection().SetCount(0);
  doc->Selection().Insert(0, TDocRange{{0, 0}, {0, 4}});
  doc->Selection().Insert(1, TDocRange{{0, 5}, {0, 10}});
  StartFormatComparison(*doc);
  ASSERT_EQ(state.Comparison, 3);
  const std::string before = Builder.Describe(doc->Par(0));
  TRevealPanel panel(nullptr, {});
  // The panel acts on the document it was last refreshed with, so this has to come before the link
  // is run.
  panel.Refresh(doc.get());
  const int32_t undoBefore = doc->UndoIndex();
  panel.RunLink(RevealLink::ComparisonApply, 1, {});
  ASSERT_GT(doc->UndoIndex(), undoBefore);
  EXPECT_EQ(doc->UndoList().Operation(doc->UndoIndex()).Kind, 14);
  EXPECT_NE(Builder.Describe(doc->Par(0)), before);
  panel.Refresh(doc.get());
  EXPECT_EQ(state.Comparison, 3) << "the page's own change keeps the comparison";
  // One step for the user can be several operations, with those after the first marked as grouped
  // with the one before. If 5 is unmarked and 6 is grouped, undoing 6 goes on to 5 and stops
  // there. The mark is read before Undo, because Undo moves the index.
  while (doc->UndoIndex() > undoBefore) {
    const bool grouped = doc->UndoList().Operation(doc->UndoIndex()).GroupedWithPrevious;
    doc->Undo(false);
    if (!grouped) break;
  }
  EXPECT_EQ(doc->UndoIndex(), undoBefore) << "one undo takes back both formats";
  EXPECT_EQ(Builder.Describe(doc->Par(0)), before);
  // The panel did not make this change itself, so at the next refresh it treats the recorded
  // fragments as out of date.
  panel.Refresh(doc.get());
  EXPECT_EQ(state.Comparison, 0) << "a change made elsewhere ends the comparison";
}

// The second number of the first link with the id in the page's text; -1 when there is none.
int32_t LinkSecond(const std::string& text, int32_t id) {
  // With the leading mark and the colon the id matches as a whole: 6 does not find 61. std::stoi
  // stops at the first character that is not a digit, so the mark closing the link need not be cut
  // off.
  const std::string mark = "\x02" + std::to_string(id) + ":";
  const size_t at = text.find(mark);
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + mark.size()));
}

// Restyles paragraphs as the program's format services do.
class TRestyle final : public IFormatChangeServices {
public:
  // Registers itself for as long as it lives. As a member of the fixture below it is in place
  // before the test body runs.
  TRestyle() { SetFormatChangeServices(this); }
  ~TRestyle() override { SetFormatChangeServices(nullptr); }
  void SectionInfoChanged(TDoc&) override {}
  void StyleListChanged(TDoc&) override {}
  void ApplyStyle(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& chars,
                  const TParFormat& pars) override {
    ApplyStyleChanges(doc, range, style, chars, pars);
  }
  // The qualified name is needed. Without it the call would find this member function and call
  // itself without end.
  void UpdateStyleFromSelection(TDoc& doc, int32_t style) override { tessarin::UpdateStyleFromSelection(doc, style); }
};

class RevealStyleLinksTest : public RevealReportTest {
protected:
  RevealStyleLinksTest() {
    RegisterStyleBodies();
    FSavedBox = StyleMessageBox();
    // Answers Yes to every question, so that no message box waits for a user. The former box is
    // kept and put back by the destructor.
    StyleMessageBox() = [](const std::u16string&, uint8_t, TMessageButtons) { return TModalResult(MsgResult::Yes); };
  }
  ~RevealStyleLinksTest() override {
    StyleMessageBox() = FSavedBox;
    for (uint8_t type : {otApplyStyle, otFormatDocumentStyles, otUpdateStyleFromSelection})
      RegisterOperationBody(type, nullptr);
  }
  TRestyle FRestyle;
  TStyleMessageBox FSavedBox;
  // Styles "Normal" and "Used" (the second paragraph's) and the unused ones named.
  std::unique_ptr<TDoc> StyledDoc(const std::string& text, std::initializer_list<const char*> unused) {
    auto doc = BuildRecordingDoc(Builder, {text, {}, {}, {}});
    TStyleList& styles = doc->Styles();
    while (styles.Count() < 1) styles.Add(styles.NewStyle());
    styles.Style(0).Name = styles.Style(0).DisplayName = "Normal";
    for (const char* name : {"Used"}) {
      auto style = styles.NewStyle();
      style->Name = style->DisplayName = name;
      styles.Add(std::move(style));
    }
    for (const char* name : unused) {
      auto style = styles.NewStyle();
      style->Name = style->DisplayName = name;
      styles.Add(std::move(style));
    }
    // "Normal" is style 0 and "Used" is 1, with the unused ones from 2 on, which holds when the
    // new document brings at most one style. The styles and this format are written directly, so
    // they add no undo steps to those the tests count.
    doc->Par(doc->ParCount() - 1).Format()[ParValue::Style] = 1;
    return doc;
  }
  std::vector<std::string> StyleNames(TDoc& doc) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < doc.Styles().Count(); ++i) names.push_back(doc.Styles().Style(i).Name);
    return names;
  }
  // Makes a new panel in place of the one before, so a reference from an earlier call must not be
  // used afterwards. The refresh fills the report, without which its text could not be searched
  // for links.
  TRevealPanel& Panel(TDoc& doc, TRevealHooks hooks = {}) {
    ForgetSimilarFormatting();
    FPanel = std::make_unique<TRevealPanel>(nullptr, std::move(hooks));
    FPanel->resize(400, 600);
    FPanel->Refresh(&doc);
    return *FPanel;
  }
  std::unique_ptr<TRevealPanel> FPanel;
};

// A language chosen on the page is undone as a language change, and the page's actions format
// exactly their fragments: the whole-word option is off while they run and back on afterwards.
TEST_F(RevealStyleLinksTest, ALanguageChangeIsNamedSoAndIgnoresTheWholeWordOption) {
  auto doc = StyledDoc("One two\nThree\n", {});
  Options().Edit.Flags |= 0x80;
  // Starts as true, so that the check below also fails if the dialog hook is never called.
  bool wholeWordDuring = true;
  TRevealHooks hooks;
  hooks.LanguageDialog = [&](int32_t& language) {
    wholeWordDuring = (Options().Edit.Flags & 0x80) != 0;
    // Picks whichever of the two languages is not the current one, so that the action really
    // changes something and leaves an operation to undo.
    language = language == 1031 ? 1036 : 1031;
    return true;
  };
  Select(*doc, {TDocRange{{0, 0}, {0, 3}}});
  TRevealPanel& panel = Panel(*doc, hooks);
  const int32_t undo = doc->UndoIndex();
  panel.RunLink(RevealLink::LanguageSummary, 0, {});
  ASSERT_EQ(doc->UndoIndex(), undo + 1);
  EXPECT_EQ(doc->UndoList().Operation(doc->UndoIndex()).Kind, okChangeLanguage);
  EXPECT_FALSE(wholeWordDuring);
  EXPECT_NE(Options().Edit.Flags & 0x80, 0u);
  // The action sets the kind for its own operation alone. If it stayed set, later operations would
  // be named as language changes too.
  EXPECT_EQ(doc->KindOverride(), NoKindOverride);
}

TEST_F(RevealStyleLinksTest, UnusedStylesAreDeletedOneOrAllAsOneUndoStepEach) {
  auto doc = StyledDoc("One\nTwo\n", {"Lonely", "Alone"});
  TRevealPanel& panel = Panel(*doc);
  const std::string text = panel.Box().Layout().Data;
  ASSERT_TRUE(Has(text, "Delete all unused styles")) << text;
  // The link takes the style's index, so it is looked up by name before the deletion shifts the
  // styles behind it.
  const int32_t lonely = doc->Styles().IndexOfName("Lonely");

  panel.RunLink(RevealLink::DeleteStyle, lonely, {});
  EXPECT_EQ(StyleNames(*doc), (std::vector<std::string>{"Normal", "Used", "Alone"}));
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Style], 1) << "the used style keeps its paragraphs";
  doc->Undo(false);
  // The undo puts the style back at its old place before "Alone", not at the end. Paragraphs refer
  // to styles by index, so the order matters.
  EXPECT_EQ(StyleNames(*doc), (std::vector<std::string>{"Normal", "Used", "Lonely", "Alone"}));

  // A new panel is made because the styles changed with the undo, and its report has to list both
  // unused styles again.
  Panel(*doc).RunLink(RevealLink::DeleteUnusedStyles, 0, {});
  EXPECT_EQ(StyleNames(*doc), (std::vector<std::string>{"Normal", "Used"})) << "the default style is never deleted";
  doc->Undo(false);
  EXPECT_EQ(StyleNames(*doc), (std::vector<std::string>{"Normal", "Used", "Lonely", "Alone"}));
}

TEST_F(RevealStyleLinksTest, EditingAStyleStoresTheDialogsChangesAndACancelChangesNothing) {
  auto doc = StyledDoc("One\nTwo\n", {});
  bool accept = false;
  TRevealHooks hooks;
  // The hook sets bold even when it then reports a cancel. The checks below show that the dialog
  // must work on a copy that is stored only on acceptance.
  hooks.EditStyleDialog = [&](TStyle& style, int32_t index) {
    EXPECT_EQ(index, 1);
    style.CharFormat[CharValue::Bold] = 1;
    return accept;
  };
  Panel(*doc, hooks).RunLink(RevealLink::FontGroupStyle, 1, {});
  EXPECT_NE(doc->Styles().Style(1).CharFormat[CharValue::Bold], 1) << "cancelled";
  const int32_t undo = doc->UndoIndex();
  // The hook refers to this variable rather than copying it, so the second panel's dialog accepts
  // with the same hooks.
  accept = true;
  Panel(*doc, hooks).RunLink(RevealLink::FontGroupStyle, 1, {});
  EXPECT_EQ(doc->Styles().Style(1).CharFormat[CharValue::Bold], 1);
  EXPECT_EQ(doc->UndoIndex(), undo + 1);
  doc->Undo(false);
  EXPECT_NE(doc->Styles().Style(1).CharFormat[CharValue::Bold], 1);
}

TEST_F(RevealStyleLinksTest, IncludingDirectFormattingMovesItIntoTheParagraphsStyle) {
  auto doc = StyledDoc("One\n{b1}Two{b0}\n", {});
  doc->Selection().SetRange(1, 0, 1, 3);
  // The link that moves formatting into a style belongs to the report of direct formatting alone,
  // so that report is switched on before the panel is filled.
  Options().Internal.Flags |= RevealDirectOnlyFlag;
  TRevealPanel& panel = Panel(*doc);
  // The link's second number is chosen by the report, so it is read from the text and passed back
  // as a click would do.
  const int32_t second = LinkSecond(panel.Box().Layout().Data, RevealLink::IncludeFont);
  ASSERT_GE(second, 0) << panel.Box().Layout().Data;
  panel.RunLink(RevealLink::IncludeFont, second, {});
  EXPECT_EQ(doc->Styles().Style(1).CharFormat[CharValue::Bold], 1);
  // "Two" has style 1. The bold must go there and not into the default style, and a single undo
  // takes it out again.
  EXPECT_NE(doc->Styles().Style(0).CharFormat[CharValue::Bold], 1) << "only the paragraph's own style";
  doc->Undo(false);
  EXPECT_NE(doc->Styles().Style(1).CharFormat[CharValue::Bold], 1);
}

}  // namespace
}  // namespace tessarin::test
