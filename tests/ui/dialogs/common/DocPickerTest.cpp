/*
 * Tests the list from which the user picks an open document. The form gets pairs of pointer and
 * caption, one document to leave out and one to preselect, and hands back the pointer belonging to
 * the selected row. Captions too wide for the screen are shortened in the list only.
 */
#include "ui/dialogs/common/DocPicker.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

class DocPickerTest : public TOptionsFixture {};

// The picker only hands the pointers back; it never looks into the documents.
TDoc* FakeDoc(int32_t n) { return reinterpret_cast<TDoc*>(uintptr_t(0x1000 * (n + 1))); }

TEST_F(DocPickerTest, TheExcludedDocumentIsLeftOutAndTheActiveOneSelected) {
  // The made-up addresses start at 0x1000, so even document 0 differs from the null that means no
  // document. They must never be dereferenced.
  const std::vector<TPickerDoc> docs = {{FakeDoc(0), "a.rtf"}, {FakeDoc(1), "b.rtf"}, {FakeDoc(2), "c.rtf"}};
  struct TCase {
    const TDoc* Excluded;
    const TDoc* Active;
    std::vector<QString> Items;
    TDoc* Selected;
  };
  // Leaving a document out shifts the rows: without document 0, document 2 is in row 1. The
  // selection must therefore be mapped back through the filtered list and not through docs.
  const TCase cases[] = {
      {nullptr, FakeDoc(2), {"a.rtf", "b.rtf", "c.rtf"}, FakeDoc(2)},
      {FakeDoc(0), FakeDoc(2), {"b.rtf", "c.rtf"}, FakeDoc(2)},
      // The active document is the one left out: the first item is selected.
      {FakeDoc(1), FakeDoc(1), {"a.rtf", "c.rtf"}, FakeDoc(0)},
  };
  for (const TCase& c : cases) {
    TDocListForm form(u"View Side by Side With ...", docs, c.Excluded, c.Active, 0);
    EXPECT_EQ(form.windowTitle(), "View Side by Side With ...");
    std::vector<QString> items;
    for (int32_t n = 0; n < form.WndLstBx->count(); ++n) items.push_back(form.WndLstBx->item(n)->text());
    EXPECT_EQ(items, c.Items);
    EXPECT_EQ(form.SelectedDoc(), c.Selected);
    // A double-click chooses like OK.
    form.WndLstBx->setCurrentRow(0);
    // The signal is emitted directly, which needs no shown window or mouse position.
    emit form.WndLstBx->itemDoubleClicked(form.WndLstBx->item(0));
    EXPECT_EQ(form.ModalResult(), 1);
  }
}

TEST_F(DocPickerTest, NothingToChooseAnswersNoDocumentAndLongCaptionsAreCut) {
  // The only document is also the one left out, so the list is empty and there is no row to map to
  // a pointer.
  TDocListForm empty(u"Activate Window", {{FakeDoc(0), "only.rtf"}}, FakeDoc(0), FakeDoc(0), 35000);
  EXPECT_EQ(empty.WndLstBx->count(), 0);
  EXPECT_EQ(empty.SelectedDoc(), nullptr);

  // 622 characters in one path, enough to exceed the width limit.
  const std::string longName = "/home/user/" + std::string(600, 'x') + "/report.rtf";
  TDocListForm wide(u"Activate Window", {{FakeDoc(0), longName}, {FakeDoc(1), "b.rtf"}}, nullptr, nullptr, 35000);
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // The limit follows the screen: 1000 usable pixels would allow 800. The lower bound of 300 holds
  // at the same time.
  EXPECT_LE(wide.ListWidth(), screen->availableGeometry().width() * 4 / 5);
  EXPECT_GE(wide.ListWidth(), 300);
  const QString shown = wide.WndLstBx->item(0)->text();
  EXPECT_LT(shown.size(), qsizetype(longName.size()));
  EXPECT_TRUE(shown.contains("...")) << shown.toStdString();
  // Shortening works per row, so the short caption beside the long one stays whole.
  EXPECT_EQ(wide.WndLstBx->item(1)->text(), "b.rtf");
}

}  // namespace
}  // namespace tessarin::test
