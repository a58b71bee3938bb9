/*
 * Checks how clipboard text is collected into the bank document. Capture puts a text on the
 * clipboard and calls CaptureClipboardIntoBank, which works through the hooks: ExecuteInBank
 * carries out its commands on a real bank document, while the sound hooks only write to a log. The
 * tests then read the bank's paragraphs, the command numbers and that log. One of them also
 * answers the question that comes up when the caret is not at the end.
 */
#include "tools/clipboard/VizariVevaCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VizariVevaTestSupport.h"
#include "document/io/IMessageBoxes.h"
#include "foundation/TOptions.h"
#include "platform/IClipboard.h"

namespace tessarin::test {
namespace {

class TBankCaptureTest : public TVizariVevaTest {
protected:
  TBankCaptureTest() {
    Manager.SetVizariVevaCollects(true);
    Hooks.ExecuteInBank = [this](int32_t command) {
      Commands.push_back(command);
      TDoc& bank = Manager.GetVizariVeva().Doc();
      // Command 3000 types a paragraph mark, byte 13; other numbers are passed on as paste
      // commands.
      if (command == 3000) {
        TMemory mark;
        mark.AppendByte(13);
        bank.PerformOperation(otTypeText, TOperationParams{&mark});
        return;
      }
      TPasteData data;
      data.Command = command;
      bank.PerformOperation(otPasteFragment, TOperationParams{&data});
    };
    Hooks.SuppressSounds = [this](bool on) { Events.push_back(on ? "quiet" : "sounds"); };
    Hooks.PlaySound = [this](int32_t event) { Events.push_back(std::to_string(event)); };
  }
  bool Capture(const std::string& text, TBankCaptureSituation situation = {}) {
    Clipboard.Put(ClipboardMime::PlainText, text);
    return CaptureClipboardIntoBank(Manager, situation, Hooks);
  }
  std::vector<std::string> BankTexts() { return Texts(Manager.GetVizariVeva().Doc()); }

  TBankCaptureHooks Hooks;
  std::vector<int32_t> Commands;
  std::vector<std::string> Events;
};

TEST_F(TBankCaptureTest, EachCaptureIsAParagraphOfItsOwnAndOneUndoStep) {
  ASSERT_TRUE(Capture("first"));
  EXPECT_EQ(BankTexts(), (std::vector<std::string>{"first|"}));
  EXPECT_EQ(Commands, (std::vector<int32_t>{3360})) << "no paragraph end in an empty bank";
  // Sounds are switched back on before event 2380 is played, so the suppression does not cover it.
  EXPECT_EQ(Events, (std::vector<std::string>{"quiet", "sounds", "2380"}));
  ASSERT_TRUE(Capture("second"));
  EXPECT_EQ(BankTexts(), (std::vector<std::string>{"first|", "second|"}));
  TDoc& bank = Manager.GetVizariVeva().Doc();
  bank.Undo(false);
  EXPECT_EQ(BankTexts(), (std::vector<std::string>{"first|"})) << "the mark goes with the text";
}

TEST_F(TBankCaptureTest, NothingIsCollectedWhileOffOrFromTheBanksOwnCopy) {
  Manager.SetVizariVevaCollects(false);
  EXPECT_FALSE(Capture("off"));
  Manager.SetVizariVevaCollects(true);
  TBankCaptureSituation own;
  own.ActiveDocIsBank = true;
  own.OwnClipboard = true;
  // With both flags set the content counts as the bank's own copy, and collecting it would add the
  // bank's text to itself.
  EXPECT_FALSE(Capture("own", own));
  EXPECT_TRUE(Commands.empty());
}

TEST_F(TBankCaptureTest, ACaretAwayFromTheEndAsksWhereTheClipGoes) {
  ASSERT_TRUE(Capture("first"));
  TDoc& bank = Manager.GetVizariVeva().Doc();
  std::vector<int32_t> answers = {ModalResult::Cancel, ModalResult::Yes};
  int32_t asked = 0;
  Hooks.AskAppend = [&](const std::u16string& text) {
    EXPECT_EQ(text, Say(AppendToVizariVevaQuestion, {}));
    // Two answers are scripted; at throws if a third question comes.
    return answers.at(size_t(asked++));
  };
  bank.Caret() = TDocPos{0, 0, 0, 0};
  EXPECT_FALSE(Capture("cancelled"));
  EXPECT_EQ(BankTexts(), (std::vector<std::string>{"first|"}));
  EXPECT_EQ(Events.back(), "sounds") << "sounds come back after a cancelled capture";
  // The cancelled capture left the caret at the start, so the question comes again, and Yes puts
  // the clip after the existing paragraph.
  ASSERT_TRUE(Capture("appended"));
  EXPECT_EQ(BankTexts(), (std::vector<std::string>{"first|", "appended|"}));
  EXPECT_EQ(asked, 2);
}

TEST_F(TBankCaptureTest, PlainTextCollectingPastesAsEnvironment) {
  Options().Edit.Flags |= 0x200u;
  ASSERT_TRUE(Capture("plain"));
  // Bit 0x200 changes the paste command from 3360 to 3380.
  EXPECT_EQ(Commands, (std::vector<int32_t>{3380}));
  EXPECT_EQ(BankTexts(), (std::vector<std::string>{"plain|"}));
}

}  // namespace
}  // namespace tessarin::test
