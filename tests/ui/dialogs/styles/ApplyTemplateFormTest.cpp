/*
 * Tests applying a template's styles and page settings to an open document, with and without live
 * preview, and importing single styles from the same sources. Every document gets its own "Normal"
 * size and left margin, so those two numbers tell which template is in effect. A preview is a real
 * edit on the document's undo stack: changing the choice replaces it and cancelling undoes it. The
 * tests therefore compare the undo index as well as the formatting.
 */
#include "ui/dialogs/styles/ApplyTemplateForm.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/Styles.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleManager.h"
#include "foundation/TOptions.h"
#include "controls/TDlgButtons.h"
#include "ui/dialogs/styles/ImportStylesForm.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"

namespace tessarin::test {
namespace {

// Connects format changes to the real style editing functions for as long as the object lives: the
// constructor registers it and the destructor clears the registration. The section and style list
// notifications are accepted and ignored.
class TTemplateRestyle final : public IFormatChangeServices {
public:
  TTemplateRestyle() { SetFormatChangeServices(this); }
  ~TTemplateRestyle() override { SetFormatChangeServices(nullptr); }
  void SectionInfoChanged(TDoc&) override {}
  void StyleListChanged(TDoc&) override {}
  void ApplyStyle(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& chars,
                  const TParFormat& pars) override {
    ApplyStyleChanges(doc, range, style, chars, pars);
  }
  // The namespace qualifier is needed: the bare name would find this member function and call it
  // without end.
  void UpdateStyleFromSelection(TDoc& doc, int32_t style) override { tessarin::UpdateStyleFromSelection(doc, style); }
};

// Two templates (one in a sub-folder) and an open document, each with its own "Normal" size and
// left margin; the active document is offered everything but itself.
class ApplyTemplateFormTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    // Options and style sources are global, so the old values are kept here and put back in
    // TearDown(), which stops one test from affecting the next.
    SavedFlags = Options().Internal.Flags;
    SavedLastFile = Options().Internal.ImportStyles_LastUsedFile;
    // Has to come before the documents are made, because Make() uses the style manager to identify
    // the built-in styles.
    CreateStyleManager(0);
    RegisterStyleBodies();
    Active = Make("/docs/active.rtf", 20, 1440);
    Sources["/templates/Letter.rtf"] = Make("/templates/Letter.rtf", 24, 1000);
    Sources["/templates/sub/Memo.rtf"] = Make("/templates/sub/Memo.rtf", 28, 1100);
    Sources["/docs/other.rtf"] = Make("/docs/other.rtf", 32, 1200);
    SavedSources = StyleSourceServices();
    StyleSourceServices().TemplatesFolder = [] { return std::filesystem::path("/templates"); };
    StyleSourceServices().ListTemplatesAndOpenDocs = [] {
      return std::vector<std::filesystem::path>{"/templates/Letter.rtf", "/templates/sub/Memo.rtf", "/docs/other.rtf",
                                                "/docs/active.rtf"};
    };
    // Templates are asked for by a path relative to the templates folder and open documents by
    // their full path, so a relative name is completed before the lookup. Asked keeps the name as
    // it was given. The document stays owned by Sources, and an unknown name makes at() throw.
    StyleSourceServices().GetTemplateDoc = [this](const std::string& name) {
      const std::string full = name.starts_with("/") ? name : "/templates/" + name;
      Asked.push_back(name);
      return TTemplateDoc{Sources.at(full).get(), nullptr};
    };
  }
  void TearDown() override {
    // The replaced services capture this fixture, so they are withdrawn first. The documents are
    // then released while the style manager still exists.
    StyleSourceServices() = SavedSources;
    Sources.clear();
    Active.reset();
    for (uint8_t type : {otUpdateStyleFromSelection, otResetFormatToStyle}) RegisterOperationBody(type, nullptr);
    FreeStyleManager();
    Options().Internal.Flags = SavedFlags;
    Options().Internal.ImportStyles_LastUsedFile = SavedLastFile;
    TEditFixture::TearDown();
  }
  std::unique_ptr<TDoc> Make(const std::string& file, int32_t size, int32_t margin) {
    auto doc = Doc("text\n");
    doc->SetFileName(file);
    auto normal = doc->Styles().NewStyle();
    normal->Name = normal->DisplayName = "Normal";
    normal->CharFormat[CharValue::Size] = size;
    normal->ParFormat[ParValue::AutoList] = 0;
    doc->Styles().Add(std::move(normal));
    StyleManager().IdentifyBuiltInStyles(doc->Styles());
    doc->Section(0).PageParams.LeftMargin = margin;
    return doc;
  }
  int32_t NormalSize() const { return Active->Styles().Style(0).CharFormat[CharValue::Size]; }
  void SetPreview(bool on) {
    uint32_t& flags = Options().Internal.Flags;
    flags = on ? flags | ApplyTemplatePreview : flags & ~ApplyTemplatePreview;
  }

  TTemplateRestyle Restyle;
  std::unique_ptr<TDoc> Active;
  std::map<std::string, std::unique_ptr<TDoc>> Sources;
  std::vector<std::string> Asked;
  TStyleSourceServices SavedSources;
  uint32_t SavedFlags = 0;
  std::string SavedLastFile;
};

TEST_F(ApplyTemplateFormTest, ListsTemplatesByRelativePathAndNeverTheDocumentItself) {
  SetPreview(false);
  TApplyTemplateForm form(*Active);
  std::vector<std::string> labels;
  for (int i = 0; i < form.DocLstBx->count(); ++i) labels.push_back(form.DocLstBx->item(i)->text().toStdString());
  // Open documents are listed before templates, whatever order the service returned. Later tests
  // rely on these rows: 0 is other.rtf, 1 is Letter.rtf and 2 is sub/Memo.rtf.
  EXPECT_EQ(labels, (std::vector<std::string>{"Document \"other.rtf\"", "Template \"Letter.rtf\"",
                                              "Template \"sub/Memo.rtf\""}));
  EXPECT_FALSE(form.Pending());
  EXPECT_EQ(NormalSize(), 20);
}

// Escape and the Cancel button alike take the previewed template back.
TEST_F(ApplyTemplateFormTest, PreviewKeepsOneUndoEntryAndCancelLeavesNothingToRedo) {
  SetPreview(true);
  for (const bool button : {false, true}) {
    const int32_t undo = Active->UndoIndex();
    {
      TApplyTemplateForm form(*Active);
      EXPECT_TRUE(form.Pending());
      // With preview on, opening the form already applies row 0, whose size is 32 and margin 1200.
      EXPECT_EQ(NormalSize(), 32);
      EXPECT_EQ(Active->Section(0).PageParams.LeftMargin, 1200);
      form.DocLstBx->setCurrentRow(2);
      EXPECT_EQ(NormalSize(), 28);
      // Two templates have been previewed but only one entry was added, so the second preview took
      // the place of the first instead of stacking on it.
      EXPECT_EQ(Active->UndoIndex(), undo + 1);
      if (button) {
        form.show();
        form.findChild<TDlgButtons*>()->Button(DlgButtonKind::Cancel)->click();
        // Gives work queued by the click a few turns of the event loop before the form is checked.
        for (int32_t n = 0; n < 3; ++n) QCoreApplication::processEvents();
        EXPECT_FALSE(form.isVisible());
      } else {
        form.reject();
      }
    }
    const char* const way = button ? "Cancel button" : "Escape";
    EXPECT_EQ(NormalSize(), 20) << way;
    EXPECT_EQ(Active->Section(0).PageParams.LeftMargin, 1440) << way;
    EXPECT_EQ(Active->UndoIndex(), undo) << way;
    EXPECT_FALSE(Active->CanRedo()) << way;
  }
}

// The rulers show the margins of the template being previewed; once the preview is taken back
// they must read the document again, after the undo has put its own page settings back.
TEST_F(ApplyTemplateFormTest, RevertedPreviewRefreshesTheRulersAfterTheUndo) {
  SetPreview(true);
  for (const bool button : {false, true}) {
    const char* const way = button ? "Cancel button" : "Escape";
    TApplyTemplateForm form(*Active);
    ASSERT_TRUE(form.Pending()) << way;
    // Drops the calls logged while the preview was applied, so that only those made by taking it
    // back are examined.
    Layout.Calls.clear();
    if (button) {
      form.show();
      form.findChild<TDlgButtons*>()->Button(DlgButtonKind::Cancel)->click();
      for (int32_t n = 0; n < 3; ++n) QCoreApplication::processEvents();
    } else {
      form.reject();
    }
    ASSERT_EQ(Active->Section(0).PageParams.LeftMargin, 1440) << way;
    // Finds the position of the latest logged call that begins with the given name, or -1 if there
    // is none. Because -1 is below every position, the final comparison also holds when no caret
    // move was logged.
    const auto last = [this](const std::string& call) {
      for (size_t i = Layout.Calls.size(); i-- > 0;)
        if (Layout.Calls[i].starts_with(call)) return int32_t(i);
      return int32_t(-1);
    };
    EXPECT_GE(last("RefreshRulers"), 0) << way;
    EXPECT_GT(last("RefreshRulers"), last("SetCaretPos")) << way;
  }
}

TEST_F(ApplyTemplateFormTest, OkWithoutPreviewAppliesOnce) {
  SetPreview(false);
  const int32_t undo = Active->UndoIndex();
  TApplyTemplateForm form(*Active);
  form.DocLstBx->setCurrentRow(1);
  EXPECT_EQ(NormalSize(), 20);
  // Selecting a row without preview changes nothing in the document; confirming applies the
  // template. The source was requested just once, and one undo returns the size to 20.
  form.DlgButtonClick(nullptr);
  EXPECT_EQ(form.ModalResult(), 1);
  EXPECT_EQ(NormalSize(), 24);
  EXPECT_EQ(Active->UndoIndex(), undo + 1);
  EXPECT_EQ(Asked, std::vector<std::string>{"Letter.rtf"});
  Active->Undo(false);
  EXPECT_EQ(NormalSize(), 20);
}

// A template that cannot be read applies nothing: the one previewed before is taken back, so OK
// confirms no template the user no longer chose.
TEST_F(ApplyTemplateFormTest, AnUnreadableChoiceTakesThePreviousPreviewBack) {
  SetPreview(true);
  const int32_t undo = Active->UndoIndex();
  TApplyTemplateForm form(*Active);
  ASSERT_EQ(NormalSize(), 32);
  // The map entry stays with a null pointer, so the service returns an empty document rather than
  // throwing. That is how a template that cannot be read looks to the form.
  Sources["/templates/sub/Memo.rtf"].reset();  // the file is gone
  form.DocLstBx->setCurrentRow(2);
  EXPECT_FALSE(form.Pending());
  EXPECT_EQ(NormalSize(), 20);
  // With nothing pending, OK must not add an undo entry or bring the earlier preview back.
  form.DlgButtonClick(nullptr);
  EXPECT_EQ(NormalSize(), 20);
  EXPECT_EQ(Active->UndoIndex(), undo);
}

TEST_F(ApplyTemplateFormTest, ImportListsTheSameSourcesAndNeedsAChoice) {
  std::vector<std::string> texts;
  const TStyleMessageBox saved = StyleMessageBox();
  // Collects the message instead of opening a box. Copying the UTF-16 units into a narrow string
  // works because the expected text is plain ASCII.
  StyleMessageBox() = [&texts](const std::u16string& text, uint8_t, TMessageButtons) {
    texts.emplace_back(text.begin(), text.end());
    return TModalResult(MsgResult::Ok);
  };
  TImportStylesForm form(Active->Styles());
  EXPECT_EQ(form.SrcStyleLstLstBx->count(), 3);
  EXPECT_EQ(form.StylesToImportLstBx->count(), 1);
  // Nothing is selected yet, so the form reports it and its result stays 0. After a style is
  // selected the same call succeeds, and the source file is remembered in the options.
  form.DlgButtonClick(nullptr);
  EXPECT_EQ(form.ModalResult(), 0);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Please select the styles to be imported.");
  form.StylesToImportLstBx->item(0)->setSelected(true);
  form.DlgButtonClick(nullptr);
  EXPECT_EQ(form.ModalResult(), 1);
  // Ownership of the import passes to the caller as a unique pointer.
  std::unique_ptr<TImportStylesInfo> import = form.TakeImport();
  ASSERT_TRUE(import);
  EXPECT_EQ(import->Selected, std::vector<int32_t>{0});
  EXPECT_EQ(Options().Internal.ImportStyles_LastUsedFile, "/docs/other.rtf");
  StyleMessageBox() = saved;
}

}  // namespace
}  // namespace tessarin::test
