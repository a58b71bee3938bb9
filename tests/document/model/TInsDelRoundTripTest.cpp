// Removals and insertions over many shapes of text: format tags at the edges, field marks
// standing at the cut, whole paragraphs; undoing must give back exactly the text, formats,
// marks and paragraphs that were there, and redoing exactly the changed document.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UndoTestHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TTextSubOperations.h"
#include "support/DocBuilder.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// Short texts whose tags and field marks sit at awkward places: at a paragraph's start or end,
// around nothing, or across a paragraph break. Four of the tests below draw on them. Three try all
// their ranges or places, and the number of ranges grows roughly with the square of the text
// length, so an added text should stay short.
const char* const Documents[] = {
    "ab{b1}cd{b0}ef\ngh{i1}ij\n{i0}kl\n",
    "{b1}One{b0} two{<f} three{>f}\nFo{<g}ur{>g}\nFive{b1}\n",
    "{<f}{b1}A{>f}{<g}B{b0}{>g}C\n{i1}{<h}D{>h}E\n",
    "x\ny\nz\n",
    "{scaps1}Lo{scaps0}ng{b1} te{i1}xt{b0} h{i0}ere\n{<f}{>f}\nTail{<g}\n{>g}end\n",
    "On{b1}e{sect A}T{<f}wo\n{sect B}{>f}Th{b0}ree\n",
};

// Every range of the main text: removed, then put back by Swap, then removed again.
TEST(TInsDelRoundTripTest, EveryRemovalComesBackExactly) {
  for (const char* text : Documents) {
    // The probe supplies the paragraph lengths for the loops. The edits themselves run on a newly
    // built document for each range, so that a wrong undo cannot distort the ranges after it.
    TDocBuilder probe;
    auto shape = probe.Build(text);
    std::vector<int32_t> lengths;
    for (int32_t p = 0; p < shape->ParCount(); ++p) lengths.push_back(shape->Par(p).Length());
    const int32_t pars = int32_t(lengths.size());
    for (int32_t sp = 0; sp < pars; ++sp)
      for (int32_t so = 0; so < lengths[size_t(sp)]; ++so)
        for (int32_t ep = sp; ep <= pars; ++ep) {
          // The end is exclusive and stops in front of the paragraph mark; the mark goes only when
          // the range reaches the next paragraph. For "x\n", with length 2, 0:0-0:1 takes the "x"
          // and 0:0-1:0 takes the mark too. The value pars stands for the end of the list, where 0
          // is the one possible offset.
          const int32_t lastOffset = ep == pars ? 0 : lengths[size_t(ep)] - 1;
          for (int32_t eo = ep == sp ? so + 1 : 0; eo <= lastOffset; ++eo) {
            if (ep == pars && so != 0) continue;  // up to the list end only whole paragraphs go
            TDocBuilder builder;
            auto doc = builder.Build(text);
            const auto before = Snapshot(builder.Pars(), *doc);
            auto op = Removal(*doc, sp, so, ep, eo);
            op->Execute();
            // The state after the first Execute serves as the expected result of the redo, so no
            // changed text has to be written out by hand.
            const auto done = Snapshot(builder.Pars(), *doc);
            op->Swap();
            const std::string where = std::string(text) + " " + std::to_string(sp) + ":" + std::to_string(so) +
                                      "-" + std::to_string(ep) + ":" + std::to_string(eo);
            ASSERT_EQ(Snapshot(builder.Pars(), *doc), before) << where;
            // Swap works in both directions: the first call took the removal back, this one
            // applies it again.
            op->Swap();
            ASSERT_EQ(Snapshot(builder.Pars(), *doc), done) << where;
          }
        }
  }
}

// The same in the footnotes story, which ends the paragraph list here: the story's count of
// paragraphs and the marks of the note texts come back with the text.
TEST(TInsDelRoundTripTest, RemovalsAndInsertionsInTheNotesComeBackExactly) {
  // The main text holds the reference mark, and the footnotes story one note of two paragraphs
  // whose own marks enclose both. A field also ends behind the last paragraph mark.
  const TStoryTexts stories{"One {<r}{note}{>r} two\n", "{<t}{note} Fi{b1}rst{par}Sec{<f}ond{par}{>f}{>t}", {}, {}};
  TDocBuilder probe;
  auto shape = probe.Build(stories);
  const int32_t first = shape->StoryFirstPar(Story::Footnotes);
  const int32_t last = shape->StoryLastPar(Story::Footnotes);
  for (int32_t sp = first; sp <= last; ++sp)
    for (int32_t so = 0; so < shape->Par(sp).Length(); ++so)
      for (int32_t ep = sp; ep <= last; ++ep)
        for (int32_t eo = ep == sp ? so : 0; eo < shape->Par(ep).Length(); ++eo) {
          TDocBuilder builder;
          auto doc = builder.Build(stories);
          const auto before = Snapshot(builder.Pars(), *doc);
          const std::string where =
              std::to_string(sp) + ":" + std::to_string(so) + "-" + std::to_string(ep) + ":" + std::to_string(eo);
          std::unique_ptr<TInsDelOperation> op;
          // The end offset starts at the start offset here, unlike in the removals above. The
          // empty range that results is used to test an insertion at that place.
          if (ep == sp && eo == so) {
            op = Insertion(*doc, sp, so, builder.Pars().Content("X{par}"), 0);
            AppendFragmentSeparator(op->Content, nullptr);
            op->Content.AppendMemory(builder.Pars().Content("{i1}Y"));
            // The insertion was created with no breaks and its content extended afterwards, so the
            // count has to be raised by hand to match the one separator appended.
            op->ParBreaks = 1;
          } else {
            op = Removal(*doc, sp, so, ep, eo);
          }
          op->Execute();
          const auto done = Snapshot(builder.Pars(), *doc);
          op->Swap();
          ASSERT_EQ(Snapshot(builder.Pars(), *doc), before) << where;
          op->Swap();
          ASSERT_EQ(Snapshot(builder.Pars(), *doc), done) << where;
        }
}

// Content with and without breaks and format blocks, at every place of the main text.
TEST(TInsDelRoundTripTest, EveryInsertionIsTakenBackExactly) {
  TParFormat centred = DefParFormat();
  centred[ParValue::Alignment] = 1;
  // With Formats set, the separators between the parts carry the centred paragraph format;
  // otherwise they carry none. The last entry inserts a bare paragraph break with nothing behind
  // it.
  const struct {
    std::vector<std::string> Parts;
    bool Formats;
  } contents[] = {
      {{"X"}, false},
      {{"{b1}X{i1}Y"}, false},
      {{"A{b1}{par}", "B"}, false},
      {{"A{par}", "{i1}B{par}", "C{b0}"}, true},
      {{"{par}", ""}, true},
  };
  for (const char* text : Documents) {
    TDocBuilder probe;
    auto shape = probe.Build(text);
    for (int32_t p = 0; p < shape->ParCount(); ++p)
      for (int32_t o = 0; o < shape->Par(p).Length(); ++o)
        for (const auto& c : contents) {
          TDocBuilder builder;
          auto doc = builder.Build(text);
          TMemory content;
          for (size_t i = 0; i < c.Parts.size(); ++i) {
            content.AppendMemory(builder.Pars().Content(c.Parts[i]));
            if (i + 1 < c.Parts.size()) AppendFragmentSeparator(content, c.Formats ? &centred : nullptr);
          }
          const auto before = Snapshot(builder.Pars(), *doc);
          // There is one break fewer than there are parts, as a separator stands between two
          // parts: three parts give two breaks, and a single part gives none.
          auto op = Insertion(*doc, p, o, content, int32_t(c.Parts.size()) - 1);
          op->Execute();
          const auto done = Snapshot(builder.Pars(), *doc);
          op->Swap();
          const std::string where = std::string(text) + " at " + std::to_string(p) + ":" + std::to_string(o) +
                                    " parts " + std::to_string(c.Parts.size());
          ASSERT_EQ(Snapshot(builder.Pars(), *doc), before) << where;
          op->Swap();
          ASSERT_EQ(Snapshot(builder.Pars(), *doc), done) << where;
        }
  }
}


// Character attributes over every range: undo gives back the format of every character, the
// text behind the range included, and redo the format of the first run.
TEST(TInsDelRoundTripTest, EveryFormatChangeIsTakenBackExactly) {
  // Values that the text partly has already are included, such as turning bold off where it was
  // never on. Undo must then tell the characters that changed from those that did not.
  const std::vector<std::vector<std::pair<int32_t, int32_t>>> changes = {
      {{CharValue::Bold, 1}},
      {{CharValue::Bold, 0}, {CharValue::Italic, 1}},
      {{CharValue::SmallCaps, 0}},
  };
  for (const char* text : Documents) {
    TDocBuilder probe;
    auto shape = probe.Build(text);
    const int32_t pars = shape->ParCount();
    for (int32_t sp = 0; sp < pars; ++sp)
      for (int32_t so = 0; so < shape->Par(sp).Length(); ++so)
        for (int32_t ep = sp; ep < pars; ++ep)
          for (int32_t eo = ep == sp ? so + 1 : 0; eo <= shape->Par(ep).Length(); ++eo)
            for (const auto& change : changes) {
              TDocBuilder builder;
              auto doc = builder.Build(text);
              const auto before = Snapshot(builder.Pars(), *doc);
              auto op = std::make_unique<TFormatFontOperation>(*doc);
              op->FirstPar = sp;
              op->StartOffset = so;
              // This end may equal the paragraph's length, so the paragraph mark can be formatted
              // too. A removal within one paragraph stops in front of it.
              op->LastPar = ep;
              op->EndOffset = eo;
              for (const auto& [kind, value] : change) op->NewValues[kind] = value;
              op->Execute();
              const auto done = Snapshot(builder.Pars(), *doc);
              const std::string where = std::string(text) + " " + std::to_string(sp) + ":" + std::to_string(so) +
                                        "-" + std::to_string(ep) + ":" + std::to_string(eo) + " kind " +
                                        std::to_string(change.front().first);
              op->Swap();
              ASSERT_EQ(Snapshot(builder.Pars(), *doc), before) << where;
              // Redo goes through Execute here, not through Swap. It runs on an operation that
              // already holds undo data from its first run, and the Swap after it checks that this
              // data is still right.
              op->Execute();
              ASSERT_EQ(Snapshot(builder.Pars(), *doc), done) << where;
              op->Swap();
              ASSERT_EQ(Snapshot(builder.Pars(), *doc), before) << where << " second undo";
            }
  }
}

// Attribute changes over every range of a table and the text around it: the row-end paragraphs
// are left alone and undo gives back every cell's text as it was.
TEST(TInsDelRoundTripTest, FormatChangesOverATableAreTakenBackExactly) {
  // The row names are declared before the text is built because the text refers to them in its row
  // tags. Bold starts inside the first cell and ends before the last one, so it crosses both cell
  // and row borders.
  const auto build = [](TTableBuilder& tables) {
    for (const char* name : {"r0", "r1"}) tables.Row(name, {1440, 2880});
    return tables.Build("T{i1}op\n[[A{b1}1{cell}B1{cell}{row r0}A2{cell}{b0}B2{cell}{row r1}]]End\n");
  };
  TTableBuilder probe;
  auto shape = build(probe);
  for (int32_t sp = 0; sp < shape->ParCount(); ++sp)
    for (int32_t so = 0; so < shape->Par(sp).Length(); ++so)
      for (int32_t ep = sp; ep < shape->ParCount(); ++ep)
        for (int32_t eo = ep == sp ? so + 1 : 0; eo <= shape->Par(ep).Length(); ++eo) {
          TTableBuilder tables;
          auto doc = build(tables);
          const auto before = Snapshot(tables.Docs().Pars(), *doc);
          auto op = std::make_unique<TFormatFontOperation>(*doc);
          op->FirstPar = sp;
          op->StartOffset = so;
          op->LastPar = ep;
          op->EndOffset = eo;
          op->NewValues[CharValue::Bold] = 1;
          // Italic begins in the line above the table and bold within it, so both new values meet
          // characters that have them already and characters that do not.
          op->NewValues[CharValue::Italic] = 0;
          op->Execute();
          const auto done = Snapshot(tables.Docs().Pars(), *doc);
          const std::string where =
              std::to_string(sp) + ":" + std::to_string(so) + "-" + std::to_string(ep) + ":" + std::to_string(eo);
          op->Swap();
          ASSERT_EQ(Snapshot(tables.Docs().Pars(), *doc), before) << where;
          op->Execute();
          ASSERT_EQ(Snapshot(tables.Docs().Pars(), *doc), done) << where;
        }
}

// Mixed steps one after another, as an operation holds them: undoing them newest first must
// pass through every earlier state exactly, and redoing them oldest first through every later
// one.
TEST(TInsDelRoundTripTest, SequencesOfStepsUndoAndRedoThroughEveryState) {
  // The marks of field n come in separate pieces that are picked independently, so a step can
  // insert an opening mark without its closing one or the reverse.
  const char* const pieces[] = {"X", "{b1}Y", "{i0}Z{<n}", "{>n}W", "{b1}"};
  for (uint32_t seed = 0; seed < 400; ++seed) {
    // The standard fixes the numbers mt19937 yields for a seed, and the remainder in pick adds
    // nothing that depends on the library. A seed from a failure message therefore brings back the
    // same steps.
    std::mt19937 random(seed);
    const auto pick = [&](int32_t n) { return n <= 0 ? 0 : int32_t(random() % uint32_t(n)); };
    const char* text = Documents[seed % std::size(Documents)];
    TDocBuilder builder;
    auto doc = builder.Build(text);
    std::vector<std::unique_ptr<TSubOperation>> steps;
    // The first entry is the untouched text, so states[k] is the document before step k and
    // states[k + 1] after it. A removal that is skipped adds neither a step nor a state, which
    // keeps the two lists in line.
    std::vector<std::vector<std::string>> states{Snapshot(builder.Pars(), *doc)};
    std::string trail;
    for (int32_t s = 0; s < 6; ++s) {
      // Earlier steps may have joined or split paragraphs, so the count is taken again for each
      // step.
      const int32_t pars = doc->ParCount();
      const int32_t sp = pick(pars);
      const int32_t so = pick(doc->Par(sp).Length());
      const int32_t kind = pick(3);
      if (kind == 0) {
        const int32_t ep = sp + pick(std::min(2, pars - sp));
        // A paragraph's own mark goes only by joining it with the next.
        if (ep == sp && so >= doc->Par(sp).Length() - 1) continue;
        // Within one paragraph the end runs from so + 1 to the place in front of the mark. With
        // length 5 and so = 2, pick(2) gives 0 or 1, so the end is 3 or 4.
        const int32_t eo = ep == sp ? so + 1 + pick(doc->Par(ep).Length() - 1 - so) : pick(doc->Par(ep).Length());
        auto op = Removal(*doc, sp, so, ep, eo);
        trail += " del " + std::to_string(sp) + ":" + std::to_string(so) + "-" + std::to_string(ep) + ":" +
                 std::to_string(eo);
        op->Execute();
        steps.push_back(std::move(op));
      } else if (kind == 1) {
        const int32_t breaks = pick(3);
        TMemory content;
        std::string shown;
        for (int32_t b = 0; b <= breaks; ++b) {
          const char* piece = pieces[pick(int32_t(std::size(pieces)))];
          shown += piece;
          content.AppendMemory(builder.Pars().Content(piece));
          if (b < breaks) {
            content.AppendMemory(builder.Pars().Content("{par}"));
            AppendFragmentSeparator(content, nullptr);
          }
        }
        auto op = Insertion(*doc, sp, so, content, breaks);
        trail += " ins " + std::to_string(sp) + ":" + std::to_string(so) + " " + shown + "/" + std::to_string(breaks);
        op->Execute();
        steps.push_back(std::move(op));
      } else {
        const int32_t ep = sp + pick(std::min(2, pars - sp));
        // One more value than for a removal, so that the mark can be formatted: with length 5 and
        // so = 2 the end is 3, 4 or 5.
        const int32_t eo = ep == sp ? so + 1 + pick(doc->Par(ep).Length() - so) : pick(doc->Par(ep).Length() + 1);
        auto op = std::make_unique<TFormatFontOperation>(*doc);
        op->FirstPar = sp;
        op->StartOffset = so;
        op->LastPar = ep;
        op->EndOffset = eo;
        op->NewValues[pick(2) == 0 ? CharValue::Bold : CharValue::Italic] = pick(2);
        trail += " fmt " + std::to_string(sp) + ":" + std::to_string(so) + "-" + std::to_string(ep) + ":" +
                 std::to_string(eo);
        op->Execute();
        steps.push_back(std::move(op));
      }
      states.push_back(Snapshot(builder.Pars(), *doc));
    }
    // The index is unsigned, so it is compared before it is lowered. The loop visits the last step
    // first and stops after 0, and does nothing when no step was made.
    for (size_t k = steps.size(); k-- > 0;) {
      steps[k]->Swap();
      ASSERT_EQ(Snapshot(builder.Pars(), *doc), states[k]) << text << " seed " << seed << trail << " undo " << k;
    }
    for (size_t k = 0; k < steps.size(); ++k) {
      // All kinds of step are redone with Execute here, whereas the tests of single removals and
      // insertions redo with Swap. Both ways have to lead to the same document.
      steps[k]->Execute();
      ASSERT_EQ(Snapshot(builder.Pars(), *doc), states[k + 1]) << text << " seed " << seed << trail << " redo " << k;
    }
  }
}

}  // namespace
}  // namespace tessarin::test
