/*
 * Checks that TZavuzAvevOptions writes a change to the global options or the host as soon as a
 * control is used, and that Restore brings back the values found when it was constructed. A fake
 * host holds the collect setting and counts relayouts, and fake message boxes answer the question
 * asked on enabling. The starting options must therefore be set before the object is created.
 */
#include "ui/commands/ZavuzAvevOptions.h"

#include <gtest/gtest.h>

#include "document/io/IMessageBoxes.h"
#include "foundation/TOptions.h"
#include "support/OptionsFixture.h"

namespace tessarin {

namespace {

class TFakeHost final : public IZavuzAvevHost {
public:
  bool CollectWords() override { return Collect; }
  void SetCollectWords(bool collect) override { Collect = collect; }
  void SpellcheckAsYouTypeSwitchedOn() override { ++Relayouts; }
  bool Collect = true;
  int Relayouts = 0;
};

class TAnsweringBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { return ModalResult::Ok; }
  // Only optional messages are recorded, so an empty Asked says nothing about plain message boxes.
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t message) override {
    Asked.push_back(message);
    return Answer;
  }
  int32_t Answer = ModalResult::Yes;
  std::vector<int32_t> Asked;
};

class ZavuzAvevOptionsTest : public test::TOptionsFixture {
protected:
  // The base goes first, so its own setup cannot overwrite the flags set here. Both start on,
  // which lets a test enable nothing and still be asked nothing.
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetMessageBoxes(&Boxes);
    Options().Edit.Flags |= EditFlag::ZavuzAvev;
    Options().Spellcheck.Flags2 |= SpellcheckFlag2::AsYouType;
  }
  void TearDown() override {
    // Boxes is a member of the fixture, so the global pointer to it has to be cleared before the
    // fixture is destroyed.
    SetMessageBoxes(nullptr);
    TOptionsFixture::TearDown();
  }
  TFakeHost Host;
  TAnsweringBoxes Boxes;
};

}  // namespace

TEST_F(ZavuzAvevOptionsTest, TheOtherControlsFollowEnableAndCollect) {
  TZavuzAvevOptions options(Host);
  EXPECT_TRUE(options.CollectEnabled());
  EXPECT_TRUE(options.LengthEnabled());
  EXPECT_TRUE(options.ExcludeEnabled());
  options.ClickCollect(false);
  EXPECT_FALSE(Host.Collect);
  // The length depends on the main switch alone, while excluding also needs collecting to be on.
  EXPECT_TRUE(options.LengthEnabled());
  EXPECT_FALSE(options.ExcludeEnabled());
  // Collecting is switched on again so that the disabled controls below can be put down to the
  // main switch.
  options.ClickCollect(true);
  EXPECT_FALSE(options.ClickEnable(false));
  EXPECT_FALSE(options.CollectEnabled());
  EXPECT_FALSE(options.LengthEnabled());
  EXPECT_FALSE(options.ExcludeEnabled());
  EXPECT_EQ(Options().Edit.Flags & EditFlag::ZavuzAvev, 0u);
  EXPECT_TRUE(Boxes.Asked.empty());
}

TEST_F(ZavuzAvevOptionsTest, EnablingAsksForSpellingAsYouType) {
  Options().Edit.Flags &= ~uint32_t(EditFlag::ZavuzAvev);
  Options().Spellcheck.Flags2 &= ~uint16_t(SpellcheckFlag2::AsYouType);
  TZavuzAvevOptions options(Host);

  Boxes.Answer = ModalResult::No;
  // ClickEnable returns the state the option ends in. After No it stays off, and spelling as you
  // type is not switched on.
  EXPECT_FALSE(options.ClickEnable(true));
  EXPECT_EQ(Options().Edit.Flags & EditFlag::ZavuzAvev, 0u);
  EXPECT_EQ(Host.Relayouts, 0);

  Boxes.Answer = ModalResult::Yes;
  EXPECT_TRUE(options.ClickEnable(true));
  EXPECT_NE(Options().Edit.Flags & EditFlag::ZavuzAvev, 0u);
  EXPECT_NE(Options().Spellcheck.Flags2 & SpellcheckFlag2::AsYouType, 0);
  EXPECT_EQ(Host.Relayouts, 1);
  // Two entries: an earlier No does not keep the question from being asked again.
  EXPECT_EQ(Boxes.Asked, (std::vector<int32_t>{ZavuzAvevSpellcheckMessage, ZavuzAvevSpellcheckMessage}));
}

TEST_F(ZavuzAvevOptionsTest, ChangesAreStoredAtOnceAndTakenBackOnCancel) {
  Options().Edit.ZavuzAvev_SuggAddedLength = 2;
  const uint32_t flags = Options().Edit.Flags;
  TZavuzAvevOptions options(Host);
  options.ClickExclude(!options.ExcludeEncrypted());
  options.ClickCollect(false);
  options.LengthChanged(5, true);
  EXPECT_EQ(Options().Edit.ZavuzAvev_SuggAddedLength, 5);
  EXPECT_NE(Options().Edit.Flags, flags);
  // The range ends at 20: 21 blocks accepting and leaves the stored 5 alone, and 20 is accepted
  // again below.
  options.LengthChanged(21, true);
  EXPECT_FALSE(options.CanAccept());
  EXPECT_EQ(Options().Edit.ZavuzAvev_SuggAddedLength, 5);
  options.LengthChanged(0, false);
  EXPECT_FALSE(options.CanAccept());
  options.LengthChanged(20, true);
  EXPECT_TRUE(options.CanAccept());

  // Restore covers the flags, the length and the host's collect setting, although the last is not
  // part of the options.
  options.Restore();
  EXPECT_EQ(Options().Edit.Flags, flags);
  EXPECT_EQ(Options().Edit.ZavuzAvev_SuggAddedLength, 2);
  EXPECT_TRUE(Host.Collect);
}

}  // namespace tessarin
