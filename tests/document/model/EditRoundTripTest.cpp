// Random deleting, replacing, inserting and typing through the editing primitives, each as one
// recorded operation: undoing them one by one must pass through every earlier document exactly,
// and redoing them through every later one, whatever the primitives did around the edit
// (smart spacing, field repair, note texts, joined paragraph formats).
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../editing/EditTestHelpers.h"

namespace tessarin::test {
namespace {

using EditRoundTripTest = TEditFixture;

// Each seed picks a document and applies eight random edits. states[0] is the untouched document
// and states[k] the one after the k-th recorded change, which lets the undo and redo loops find
// the expected snapshot by index.
TEST_F(EditRoundTripTest, RandomEditsUndoAndRedoThroughEveryState) {
  const char* const documents[] = {
      "One {b1}two{b0} three.\nFour {<f}five{>f} six\n{i1}Seven{i0} eight\n",
      "Alpha{<g} beta\ngamma{>g} delta\nEps{sz30}ilon{sect A}Zeta eta\nTheta\n",
      "a\n\nb c\n",
  };
  const char* const texts[] = {"x", "ab cd", "q\r", "\rz", " ", "(w)", "Hi."};
  const int32_t deleteFlags[] = {0, 0x20, 0x40, 0x80, 0x100, 0x08};
  for (uint32_t seed = 0; seed < 150; ++seed) {
    // The seed alone fixes the whole run, because pick takes a remainder of the generator's output
    // instead of using a library distribution, whose results may differ between platforms. The
    // seed in a failure message is enough to repeat it.
    std::mt19937 random(seed);
    // Gives 0 to n - 1, and 0 for an empty range, where the remainder would divide by zero.
    const auto pick = [&](int32_t n) { return n <= 0 ? 0 : int32_t(random() % uint32_t(n)); };
    const char* text = documents[seed % std::size(documents)];
    auto doc = Doc(text);
    std::vector<std::vector<std::string>> states{Snapshot(Builder.Pars(), *doc)};
    std::string trail;
    const auto position = [&] {
      const int32_t par = pick(doc->StoryLastPar(Story::Main) + 1);
      return TDocPos{par, pick(doc->Par(par).Length()), 0, 0};
    };
    for (int32_t step = 0; step < 8; ++step) {
      TDocPos a = position();
      TDocPos b = position();
      // The edits take a start and an end, so the two random positions are put in document order.
      if (b.Par < a.Par || (b.Par == a.Par && b.Offset < a.Offset)) std::swap(a, b);
      const std::string piece = texts[pick(int32_t(std::size(texts)))];
      const int32_t action = pick(4);
      const std::string where = std::to_string(a.Par) + ":" + std::to_string(a.Offset) + "-" +
                                std::to_string(b.Par) + ":" + std::to_string(b.Offset);
      // TypeText is given no position, so the caret has to be at the chosen place before the edit.
      doc->Caret() = a;
      ClearSelection(*doc, 0);
      const int32_t before = doc->UndoList().Count();
      if (action == 0) {
        const int32_t flags = deleteFlags[pick(int32_t(std::size(deleteFlags)))];
        trail += " delete " + where + " flags " + std::to_string(flags);
        Record(*doc, [&] { DeleteFragments(*doc, nullptr, a, flags, b); });
      } else if (action == 1) {
        trail += " replace " + where + " '" + piece + "'";
        Record(*doc, [&] { ReplaceRangeText(*doc, a, b, 0, Bytes(piece)); });
      } else if (action == 2) {
        trail += " insert " + where + " '" + piece + "'";
        Record(*doc, [&] { InsertText(*doc, Bytes(piece), a, pick(2) ? 0x20 : 0); });
      } else {
        trail += " type " + where + " '" + piece + "'";
        Record(*doc, [&] {
          UpdateTypingFormat(*doc, a, false);
          TypeText(*doc, Bytes(piece), 0);
        });
      }
      // An edit that records no operation adds no state. The comparison below then proves that it
      // left the document unchanged, since undo could not reach such a change.
      if (doc->UndoList().Count() > before) states.push_back(Snapshot(Builder.Pars(), *doc));
      ASSERT_EQ(Snapshot(Builder.Pars(), *doc), states.back()) << text << " seed " << seed << trail;
    }
    // The post-change update leaves the caret on a character of the document.
    const auto caretInside = [&](const std::string& when) {
      const TDocPos& caret = doc->Caret();
      ASSERT_TRUE(caret.Par >= 0 && caret.Par < doc->ParCount()) << when;
      ASSERT_TRUE(caret.Offset >= 0 && caret.Offset < doc->Par(caret.Par).Length()) << when;
    };
    // One undo leads from states[k] to states[k - 1]. The first snapshot is there from the
    // beginning, so size() - 1 cannot wrap around.
    for (size_t k = states.size() - 1; k > 0; --k) {
      doc->Undo(true);
      caretInside(trail + " undo " + std::to_string(k));
      ASSERT_EQ(Snapshot(Builder.Pars(), *doc), states[k - 1]) << text << " seed " << seed << trail << " undo " << k;
    }
    // This starts from states[0], which the undo loop has just reached.
    for (size_t k = 1; k < states.size(); ++k) {
      doc->Redo();
      caretInside(trail + " redo " + std::to_string(k));
      ASSERT_EQ(Snapshot(Builder.Pars(), *doc), states[k]) << text << " seed " << seed << trail << " redo " << k;
    }
  }
}

}  // namespace
}  // namespace tessarin::test
