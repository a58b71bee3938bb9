/*
 * Binds small menus and the compiled main menu to the command manager and checks what binding does
 * to their captions, clicks and images. An item is known by its tag, the number stored as the
 * action's data, and a click ends as an id in the fake handlers. The last test follows a language
 * item down to the body of the format operation, which it replaces with one that records its
 * input.
 */
#include "ui/commands/MenuBinding.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "controls/MenuResources.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TLangManager.h"
#include "support/DocBuilder.h"
#include "ui/commands/MenuTestSupport.h"

namespace tessarin {

namespace {

using test::AddItem;

class MenuBindingTest : public test::TMenuFixture {};

TEST_F(MenuBindingTest, CaptionsShowTheFirstHotKeyInPlaceOfTheirTabText) {
  // A key is set for 90105 too, which shows that the caption of that item is left alone on
  // purpose. Item 230 has no key, so its tab text goes without a replacement.
  HotKeys.Keys = {{120, "Ctrl+O"}, {90105, "Ctrl+1"}, {6130, "Ctrl+F6"}};
  QMenu menu;
  QAction* open = AddItem(menu, "&Open...\tF12", 120);
  QAction* plain = AddItem(menu, "&Print...\tsomething", 230);
  QAction* window = AddItem(menu, "&1 Letter.rtf", 90105);
  QAction* parent = AddItem(menu, "Sub\tx", 0);
  BindMenu(Manager(), menu);
  EXPECT_EQ(open->text(), "&Open...\tCtrl+O");
  EXPECT_EQ(plain->text(), "&Print...");
  // The open-documents items keep their own captions; items that only open a sub-menu are left.
  EXPECT_EQ(window->text(), "&1 Letter.rtf");
  EXPECT_EQ(parent->text(), "Sub\tx");
}

TEST_F(MenuBindingTest, AClickRunsTheCommandOnceEvenWhenBoundAgain) {
  QMenuBar bar;
  LoadMenuResource(bar, "MAIN");
  BindMenu(Manager(), bar);
  // A second connection on the same action would run the command twice for one click.
  BindMenu(Manager(), bar);
  QAction* open = nullptr;
  for (QAction* top : bar.actions()) {
    if (top->menu() && !open) open = FindMenuItemByTag(*top->menu(), 120);
  }
  ASSERT_NE(open, nullptr);
  open->trigger();
  ASSERT_EQ(Handlers.Ran.size(), 1u);
  EXPECT_EQ(Handlers.Ran[0].Id, 120);
  EXPECT_FALSE(Handlers.Ran[0].FromPopup);
}

TEST_F(MenuBindingTest, CellAlignmentItemsShowTheirToolbarImage) {
  struct TImages final : IMenuItemImages {
    QIcon CommandImage(int32_t id) override {
      if (id != 16121) return {};
      QPixmap pixmap(16, 16);
      pixmap.fill(Qt::red);
      return QIcon(pixmap);
    }
  } images;
  SetMenuItemImages(&images);
  QMenu menu;
  QAction* withImage = AddItem(menu, "Top Center", 16121);
  QAction* without = AddItem(menu, "Top Left", 16120);
  BindMenu(Manager(), menu);
  // Icons are set during binding, so the source can go before the checks. It is a local object and
  // must not stay installed after the test.
  SetMenuItemImages(nullptr);
  EXPECT_FALSE(withImage->icon().isNull());
  EXPECT_TRUE(without->icon().isNull());
}

TEST_F(MenuBindingTest, ALanguageItemSetsOnlyTheLanguageInAChangeLanguageOperation) {
  test::TDocBuilder builder;
  auto doc = builder.Build("Bonjour\n");
  Windows.Active = doc.get();
  TCharFormat given;
  int32_t kind = -1;
  // The body runs inside the operation, the one moment when the kind override can be seen;
  // afterwards the document is back to no override.
  RegisterOperationBody(otFormatFont, [&](TDoc& d, const TOperationParams& params, TBodyResult&) {
    given = params.Ref<TCharFormat>(2);
    kind = d.KindOverride();
  });
  // Runs on an early return from a failed assertion too. Being declared last, it is destroyed
  // first and removes the body before the locals that body refers to are gone.
  struct TCleanUp {
    ~TCleanUp() {
      RegisterOperationBody(otFormatFont, nullptr);
      FreeLangManager();
    }
  } cleanUp;
  constexpr int32_t French = 0x040C;
  // The item passes the language negated: 0x040C is 1036, so the click gets -1036.
  LanguageItemClick(Manager(), -French);

  // Starting from a format with nothing defined, equality shows that no other character value was
  // touched.
  TCharFormat expected = UndefCharFormat();
  expected[CharValue::Language] = French;
  EXPECT_EQ(given, expected);
  EXPECT_EQ(kind, okChangeLanguage);
  EXPECT_EQ(doc->KindOverride(), NoKindOverride);
  ASSERT_FALSE(GetLangManager().LangHistory().empty());
  EXPECT_EQ(GetLangManager().LangHistory().front(), French);
}

}  // namespace

}  // namespace tessarin
