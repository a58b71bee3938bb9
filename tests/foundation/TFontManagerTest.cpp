/*
 * Exercises the table that turns font names and character sets into stable indices, and the cache
 * of measured fonts built on top of it. The manager reads the system's faces when it is made and
 * again in FontsChanged, keeps one family for each usable face, and adds entries to its table as
 * names are asked for. An entry refers to its family by index, or to -1 when nothing installed
 * fits. SelectFont then takes a format holding such an index, finds or creates the shared font,
 * and records any face the system put in its place. A fake font system and a counting measurer
 * stand in for the platform.
 */
#include "foundation/TFontManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "document/model/ModelHooks.h"
#include "foundation/FontData.h"
#include "foundation/FontTestSupport.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"

namespace tessarin {

namespace {

// The manager keeps using System after construction, so System is declared before it and outlives
// it. Tests alter System.Faces first and call Make afterwards, or call FontsChanged to have the
// change noticed.
class TFontManagerTest : public ::testing::Test {
protected:
  TFontManagerTest() { System.Faces = test::StandardFaces(); }

  // Each call replaces the manager, so a reference from an earlier call must not be used any more.
  // The new one is built before the old one is destroyed.
  TFontManager& Make() {
    Manager = std::make_unique<TFontManager>(System);
    return *Manager;
  }
  TCharFormat Format(int32_t font, int32_t size = 20) {
    TCharFormat format = DefCharFormat();
    format[CharValue::Font] = font;
    format[CharValue::Size] = size;
    return format;
  }

  // Some tests change the default character set and do not put it back themselves; they leave that
  // to this guard.
  test::TDefaultCharsetGuard Charset;
  TFakeFontSystem System;
  test::TCountingMeasurer Measurer;
  std::unique_ptr<TFontManager> Manager;
};

struct TFakeMessages final : IFontNameMessages {
  bool Answer = true;
  std::vector<std::string> Shown;
  void ShowInformation(const std::string& text) override { Shown.push_back(text); }
  bool ConfirmOptional(int32_t index, const std::string& text) override {
    // The index goes in front of the text, so one string comparison checks both which optional
    // question was asked and how it was worded.
    Shown.push_back(std::to_string(index) + ": " + text);
    return Answer;
  }
};

struct TFakeClients final : IFontChangeClients {
  int32_t Reformats = 0, SymbolLists = 0;
  void ReformatAllDocs() override { ++Reformats; }
  void UpdateSymbolFontList() override { ++SymbolLists; }
};

}  // namespace

TEST_F(TFontManagerTest, OnlyScalableFacesBecomeFamiliesAndEachGetsAnEntry) {
  TFontManager& fonts = Make();
  std::vector<std::string> names;
  for (int32_t f = 0; f < fonts.FamilyCount(); ++f) names.push_back(fonts.Family(f).Name);
  // The families come in alphabetical order, and the position in this list is the FamilyIndex that
  // table entries carry.
  EXPECT_EQ(names, (std::vector<std::string>{"Arial", "Courier New", "MS Mincho", "Symbol", "Times New Roman"}));
  EXPECT_EQ(fonts.Family(fonts.IndexOfFamily("arial")).Charset, CharsetAnsi) << "the first set listed";
  for (int32_t f = 0; f < fonts.FamilyCount(); ++f) {
    const TRegFont& entry = fonts.Font(fonts.IndexOfFontName(fonts.Family(f).Name));
    EXPECT_TRUE(entry.Available);
    EXPECT_EQ(entry.FamilyIndex, f);
    EXPECT_EQ(entry.Charset, fonts.Family(f).Charset);
  }
  EXPECT_EQ(fonts.Font(fonts.ArialIndex()).Name, "Arial");
  EXPECT_EQ(fonts.Font(fonts.TimesIndex()).Name, "Times New Roman");
  EXPECT_EQ(fonts.Font(fonts.SymbolIndex()).Charset, CharsetSymbol);
  EXPECT_TRUE(fonts.Font(fonts.SymbolIndex()).Available);
  EXPECT_EQ(fonts.IndexOfFamily("Terminal"), -1);
  EXPECT_EQ(fonts.IndexOfFamily("@MS Mincho"), -1);
  EXPECT_EQ(fonts.IndexOfFamily("Fixedsys"), -1);
}

TEST_F(TFontManagerTest, RetryLinksAnInstalledFamilyFollowedByOneMoreWord) {
  TFontManager& fonts = Make();
  const int32_t arial = fonts.IndexOfFamily("Arial");
  // With the retry on, the last word is dropped and "Arial" is found. That family already has an
  // entry in the ANSI set, so it is returned and no entry named "Arial Black" is made.
  const int32_t linked = fonts.GetFontIndex("Arial Black", CharsetAnsi, true);
  EXPECT_EQ(linked, fonts.ArialIndex()) << "the family's entry of that set";
  // Arial has no East European entry yet, so a new one is added. It keeps the name that was asked
  // for but points at the Arial family.
  const int32_t linkedEastEurope = fonts.GetFontIndex("Arial Black", CharsetEastEurope, true);
  EXPECT_EQ(fonts.Font(linkedEastEurope).FamilyIndex, arial);
  EXPECT_EQ(fonts.Font(linkedEastEurope).Name, "Arial Black");
  const int32_t unlinked = fonts.GetFontIndex("Arial Black", CharsetAnsi, false);
  EXPECT_FALSE(fonts.Font(unlinked).Available);
  EXPECT_EQ(fonts.Font(unlinked).FamilyIndex, -1);
  // Dropping one word leaves "Arial Black", which is not an installed family, and the search does
  // not go on to "Arial".
  EXPECT_FALSE(fonts.Font(fonts.GetFontIndex("Arial Black Extra", CharsetAnsi, true)).Available) << "one word only";
  // A linked entry is drawn with its family's face, an unlinked one asks for its own name.
  EXPECT_EQ(fonts.Font(linkedEastEurope).GetFaceName(fonts), "Arial");
  EXPECT_EQ(fonts.Font(unlinked).GetFaceName(fonts), "Arial Black");
  EXPECT_EQ(fonts.GetFontIndex("arial black", CharsetAnsi, false), unlinked) << "names compare without case";
}

TEST_F(TFontManagerTest, AnyCharsetTakesAnExistingEntryOrElseTheDefaultSet) {
  TFontManager& fonts = Make();
  const int32_t arial238 = fonts.GetFontIndex("Arial", CharsetEastEurope, false);
  EXPECT_NE(arial238, fonts.ArialIndex());
  // UndefValue means any set. Arial has two entries by now, and the one made with the table is
  // found, not the East European one added above.
  EXPECT_EQ(fonts.GetFontIndex("ARIAL", UndefValue, false), fonts.ArialIndex());
  EXPECT_EQ(fonts.GetFontIndex("Arial Wide", UndefValue, true), fonts.ArialIndex()) << "no entry of that name";
  // The only entry of this name is East European, and it is preferred to making a new one in the
  // default set.
  const int32_t nowhere238 = fonts.GetFontIndex("Nowhere", CharsetEastEurope, false);
  EXPECT_EQ(fonts.GetFontIndex("Nowhere", UndefValue, false), nowhere238);
  // With no entry to reuse, the default set is looked up at the time of the call and stored in the
  // new entry.
  SetDefaultCharset(CharsetRussian);
  const int32_t elsewhere = fonts.GetFontIndex("Elsewhere", UndefValue, false);
  EXPECT_EQ(fonts.Font(elsewhere).Charset, CharsetRussian) << "an entry never stands for UndefValue";
  EXPECT_EQ(fonts.Font(elsewhere).LogCharset, CharsetRussian);
}

TEST_F(TFontManagerTest, SymbolFamiliesHaveOnlySymbolEntriesAndTextFamiliesNone) {
  TFontManager& fonts = Make();
  // The family decides here, not the caller: a symbol family ignores the set asked for, and a text
  // family asked for in the symbol set gets the default set instead. Hence Arial gives its usual
  // entry, and Courier New an East European one once the default has changed.
  EXPECT_EQ(fonts.GetFontIndex("Symbol", CharsetAnsi, false), fonts.SymbolIndex());
  EXPECT_EQ(fonts.GetFontIndex("Symbol", CharsetRussian, false), fonts.SymbolIndex());
  EXPECT_EQ(fonts.GetFontIndex("Arial", CharsetSymbol, false), fonts.ArialIndex());
  SetDefaultCharset(CharsetEastEurope);
  const int32_t courier = fonts.GetFontIndex("Courier New", CharsetSymbol, false);
  EXPECT_EQ(fonts.Font(courier).Charset, CharsetEastEurope);
  EXPECT_TRUE(fonts.Font(courier).Available);
  EXPECT_EQ(fonts.Font(fonts.GetFontIndex("Nowhere", CharsetSymbol, false)).Charset, CharsetSymbol)
      << "a name that is not installed keeps the set it is asked with";
}

TEST_F(TFontManagerTest, EntriesOfOneFaceShareAnIdAndANewFaceTakesTheNext) {
  TFontManager& fonts = Make();
  // A face id belongs to the name and not to the set, and names that differ only in case share it.
  // Starting from the highest id in use, "Nowhere" takes the next one in both its sets and
  // "Somewhere" the one after.
  int32_t highest = 0;
  for (int32_t i = 0; i < fonts.FontCount(); ++i) highest = std::max(highest, fonts.Font(i).FaceId);
  const int32_t arial238 = fonts.GetFontIndex("Arial", CharsetEastEurope, false);
  EXPECT_EQ(fonts.Font(arial238).FaceId, fonts.Font(fonts.ArialIndex()).FaceId);
  const int32_t nowhere = fonts.GetFontIndex("Nowhere", CharsetAnsi, false);
  EXPECT_EQ(fonts.Font(nowhere).FaceId, highest + 1);
  EXPECT_EQ(fonts.Font(fonts.GetFontIndex("NOWHERE", CharsetGreek, false)).FaceId, highest + 1);
  EXPECT_EQ(fonts.Font(fonts.GetFontIndex("Somewhere", CharsetAnsi, false)).FaceId, highest + 2);
}

TEST_F(TFontManagerTest, SubstitutesFollowChainsToAnInstalledFamilyAndStopAtCycles) {
  // With noFallback the answer is empty when no installed substitute turns up; without it the name
  // asked for comes back. An installed name such as Arial has no substitute, and "Chicago" without
  // Arial shows that the search ends even when nothing along its way is installed.
  const struct {
    bool withArial;
    const char* name;
    bool noFallback;
    const char* expected;
  } cases[] = {
      {true, "Helvetica", true, "Arial"},       {true, "helv", true, "Arial"},
      {true, "Geneva", true, "Arial"},          {true, "Univers_Scale", true, "Arial"},
      {true, "Courier", true, "Courier New"},   {true, "Letter Gothic", true, "Courier New"},
      {true, "Arial", true, ""},                {true, "Unknown Face", true, ""},
      {true, "Unknown Face", false, "Unknown Face"},
      {false, "Helvetica", true, ""},           {false, "Helvetica", false, "Helvetica"},
      {false, "Chicago", true, ""},             {true, "Chicago", true, "Arial"},
      {true, "Tms Rmn", true, "Times New Roman"}, {true, "ZapfDingbats", true, ""},
  };
  for (const auto& c : cases) {
    // The faces are restored for each case, as the previous one may have removed Arial, and this
    // must come before Make reads them.
    System.Faces = test::StandardFaces();
    if (!c.withArial) std::erase_if(System.Faces, [](const TFontFaceInfo& f) { return f.Name == "Arial"; });
    TFontManager& fonts = Make();
    EXPECT_EQ(fonts.GetSubstitute(c.name, c.noFallback), c.expected) << c.name << (c.withArial ? "" : " without Arial");
  }
}

TEST_F(TFontManagerTest, TheFaceTheSystemGaveIsTheLastResortSubstitute) {
  TFontManager& fonts = Make();
  // The second pair repeats the first name in other letters and the third maps a name to itself,
  // so neither is stored.
  fonts.AddOwnSubstitute("Nowhere", "DejaVu Sans");
  fonts.AddOwnSubstitute("NOWHERE", "Other");
  fonts.AddOwnSubstitute("Same", "same");
  EXPECT_EQ(fonts.OwnSubstitutes().size(), 1u) << "only the first pair of a name is ever used";
  EXPECT_EQ(fonts.GetSubstitute("nowhere", false), "DejaVu Sans");
  // Recorded pairs count as a fallback, so noFallback leaves them out.
  EXPECT_EQ(fonts.GetSubstitute("Nowhere", true), "");
}

TEST_F(TFontManagerTest, CheckingATypedFontName) {
  const struct {
    const char* label;
    bool mixed;
    const char* name;
    bool answer;
    bool ok;
    const char* message;
  } cases[] = {
      {"blank", false, "", true, false, "Font name cannot be blank."},
      {"blank, mixed", true, "", true, true, nullptr},
      {"known", false, "Courier New", true, true, nullptr},
      {"unknown, no", false, "Nowhere", false, false,
       "10: The \"Nowhere\" font is unavailable on this system. Use this font anyway?"},
      {"unknown, yes", false, "Nowhere", true, true,
       "10: The \"Nowhere\" font is unavailable on this system. Use this font anyway?"},
      {"unknown, mixed", true, "Nowhere", true, true,
       "10: The \"Nowhere\" font is unavailable on this system. Use this font anyway?"},
  };
  for (const auto& c : cases) {
    TFontManager& fonts = Make();
    // The index goes in and may come out changed. It starts on an East European entry, so that the
    // set carried over to the new name can be told from the default ANSI set, which a mixed
    // selection (UndefValue) gets.
    const int32_t old = fonts.GetFontIndex("Arial", CharsetEastEurope, false);
    int32_t index = c.mixed ? UndefValue : old;
    TFakeMessages messages;
    messages.Answer = c.answer;
    EXPECT_EQ(fonts.CheckFontName(index, c.name, messages), c.ok) << c.label;
    EXPECT_EQ(messages.Shown, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.label;
    // After a refusal, or a blank name accepted for a mixed selection, the caller's index must be
    // as it was.
    if (!c.ok || std::string(c.name).empty()) {
      EXPECT_EQ(index, c.mixed ? UndefValue : old) << c.label;
      continue;
    }
    EXPECT_TRUE(IsSameText(fonts.Font(index).Name, c.name)) << c.label;
    EXPECT_EQ(fonts.Font(index).Charset, c.mixed ? CharsetAnsi : CharsetEastEurope) << c.label;
  }
}

TEST_F(TFontManagerTest, AnotherSetOfTheSameFace) {
  TFontManager& fonts = Make();
  // The reference is read again after the Greek entry has been added, so entries have to keep
  // their address while the table grows.
  const TRegFont& arial = fonts.Font(fonts.ArialIndex());
  const int32_t greek = fonts.GetFontIndexForCharset(arial.FaceId, CharsetGreek);
  EXPECT_EQ(fonts.Font(greek).Charset, CharsetGreek);
  EXPECT_EQ(fonts.Font(greek).LogCharset, CharsetGreek);
  EXPECT_EQ(fonts.Font(greek).FaceId, arial.FaceId);
  EXPECT_EQ(fonts.Font(greek).FamilyIndex, arial.FamilyIndex);
  EXPECT_EQ(fonts.GetFontIndexForCharset(arial.FaceId, CharsetGreek), greek);
  EXPECT_EQ(fonts.GetFontIndexForCharset(arial.FaceId, CharsetSymbol), fonts.ArialIndex()) << "the family's own set";
  const int32_t symbolFace = fonts.Font(fonts.SymbolIndex()).FaceId;
  // A symbol family stays in its own set whatever is asked for, and a face id that no entry has
  // gives -1.
  EXPECT_EQ(fonts.GetFontIndexForCharset(symbolFace, CharsetAnsi), fonts.SymbolIndex());
  EXPECT_EQ(fonts.GetFontIndexForCharset(12345, CharsetAnsi), -1);
}

TEST_F(TFontManagerTest, AFontChangeKeepsEveryIndexAndRelinksTheTable) {
  TFontManager& fonts = Make();
  const int32_t courier = fonts.GetFontIndex("Courier New", CharsetAnsi, false);
  // Both names are asked for without the retry and so start unlinked; the font change is what
  // links them to Arial.
  const int32_t narrow = fonts.GetFontIndex("Arial Narrow", CharsetAnsi, false);
  const int32_t black = fonts.GetFontIndex("Arial Black", CharsetAnsi, false);
  // Puts a font in the cache and makes it current, so that the checks below can see both being
  // dropped.
  fonts.SelectFont(Format(courier), 20, false, true, Measurer);
  fonts.AddOwnSubstitute("Nowhere", "Somewhere");
  const int32_t count = fonts.FontCount();
  std::erase_if(System.Faces, [](const TFontFaceInfo& f) { return f.Name == "Courier New"; });
  System.Faces.push_back({"Georgia", CharsetAnsi, test::Scalable});
  TFakeClients clients;
  fonts.FontsChanged(clients);
  EXPECT_EQ(System.RefreshCount, 1);
  EXPECT_EQ(clients.Reformats, 1);
  EXPECT_EQ(clients.SymbolLists, 1);
  // Courier New is gone from the system but its entry stays, marked unavailable, because indices
  // handed out earlier must keep their meaning. Georgia alone adds an entry.
  EXPECT_EQ(fonts.FontCount(), count + 1) << "one entry for the new family";
  EXPECT_EQ(fonts.Font(courier).Name, "Courier New");
  EXPECT_FALSE(fonts.Font(courier).Available);
  EXPECT_EQ(fonts.Font(courier).FamilyIndex, -1);
  EXPECT_TRUE(fonts.Font(fonts.IndexOfFontName("Georgia")).Available);
  EXPECT_EQ(fonts.Font(fonts.IndexOfFontName("Georgia")).FamilyIndex, fonts.IndexOfFamily("Georgia"));
  // Removing Courier New and adding Georgia changes the family list, so the family index inside an
  // untouched entry has to be looked up anew as well.
  EXPECT_EQ(fonts.Font(fonts.TimesIndex()).FamilyIndex, fonts.IndexOfFamily("Times New Roman"));
  for (int32_t entry : {narrow, black}) {
    EXPECT_TRUE(fonts.Font(entry).Available) << "every entry is retried with its last word dropped";
    EXPECT_EQ(fonts.Font(entry).FamilyIndex, fonts.IndexOfFamily("Arial"));
  }
  EXPECT_EQ(fonts.FontCacheCount(), 0);
  EXPECT_EQ(fonts.CurrentFont(), nullptr);
  // Recorded substitutes were true of the old set of fonts and are forgotten with it.
  EXPECT_TRUE(fonts.OwnSubstitutes().empty());
}

TEST_F(TFontManagerTest, ASecondRequestUsesTheCachedFont) {
  TFontManager& fonts = Make();
  const TCharFormat arial = Format(fonts.ArialIndex());
  TSharedFont& first = fonts.SelectFont(arial, 20, false, true, Measurer);
  const int32_t calls = Measurer.MetricsCalls + Measurer.WidthCalls;
  TCharFormat coloured = arial;
  // Colour and nominal size play no part in finding a cached font; the device height passed beside
  // the format does, as do bold and scale.
  coloured[CharValue::FontColor] = 0x0000FF;
  coloured[CharValue::Size] = 99;  // the device height counts, not the size
  EXPECT_EQ(&fonts.SelectFont(coloured, 20, false, true, Measurer), &first);
  EXPECT_EQ(Measurer.MetricsCalls + Measurer.WidthCalls, calls) << "no new font";
  EXPECT_EQ(first.UseCount(), 2);
  EXPECT_EQ(fonts.CurrentFontDC(), &Measurer);

  TCharFormat bold = arial;
  bold[CharValue::Bold] = 1;
  TSharedFont& boldFont = fonts.SelectFont(bold, 20, false, true, Measurer);
  TSharedFont& taller = fonts.SelectFont(arial, 24, false, true, Measurer);
  TCharFormat scaled = arial;
  scaled[CharValue::Scale] = 90;
  fonts.SelectFont(scaled, 20, false, true, Measurer);
  // The four are plain at 20, bold at 20, plain at 24 and plain at 20 scaled to 90.
  EXPECT_EQ(fonts.FontCacheCount(), 4);
  EXPECT_EQ(&fonts.CachedFont(0), fonts.CurrentFont()) << "newest first";

  const int32_t before = Measurer.MetricsCalls;
  test::TCountingMeasurer otherDc;
  // The fourth argument says whether to select the font as well. Without it the current device
  // context is cleared, even though the font is found.
  EXPECT_EQ(&fonts.SelectFont(bold, 20, false, false, otherDc), &boldFont);
  EXPECT_EQ(fonts.CurrentFontDC(), nullptr) << "found in the cache but not selected";
  EXPECT_EQ(&fonts.SelectFont(arial, 20, false, true, otherDc), &first);
  EXPECT_EQ(fonts.CurrentFontDC(), &otherDc);
  // A font measured on one device context is used on another without being measured again.
  EXPECT_EQ(Measurer.MetricsCalls + otherDc.MetricsCalls, before);

  // Brings the taller font to four uses against three for the first one, so sorting by use puts it
  // in front although others were asked for before it.
  for (int i = 0; i < 3; ++i) fonts.SelectFont(arial, 24, false, true, Measurer);
  fonts.SortFontCache();
  EXPECT_EQ(&fonts.CachedFont(0), &taller);
  EXPECT_EQ(&fonts.CachedFont(1), &first);
}

TEST_F(TFontManagerTest, SharedFontSharesOutTheLeadingAndReadsWidthsInItsCodePage) {
  TFontManager& fonts = Make();
  Measurer.ExternalLeading = 3;
  const TSharedFont& font = fonts.SelectFont(Format(fonts.GetFontIndex("Arial", CharsetEastEurope, false)), 20, false, true, Measurer);
  EXPECT_EQ(font.Metrics().Ascent, 16);
  // The external leading of 3 is split between the two sides, the smaller half above: 16 + 1 is
  // 17, and 4 + 2 is 6. Metrics() keeps the unsplit values.
  EXPECT_EQ(font.Ascent(), 17);
  EXPECT_EQ(font.Descent(), 4 + 2);
  EXPECT_EQ(font.Format()[CharValue::Size], 20);
  EXPECT_EQ(font.Handle().CharSet, CharsetEastEurope);
  // The widths are read in the code page of the entry's set, 1250 for East European, so that each
  // byte gets the width of the character it stands for there.
  EXPECT_EQ(Measurer.LastCodePage, 1250);
  EXPECT_EQ(font.TextWidth("abc"), 3 * 10);
  fonts.SelectFont(Format(fonts.SymbolIndex()), 20, false, true, Measurer);
  EXPECT_EQ(Measurer.LastCodePage, SymbolCodePage);
  const TSharedFont& mincho = fonts.SelectFont(Format(fonts.IndexOfFontName("MS Mincho")), 20, false, true, Measurer);
  EXPECT_EQ(mincho.Handle().CharSet, CharsetDefault) << "East Asian faces are asked for in any set";
}

TEST_F(TFontManagerTest, CharacterScaleSetsTheWidthOfTheFont) {
  TFontManager& fonts = Make();
  // At height 20 a character is 10 wide, so 200 percent asks for 20 and 50 percent for 5. Width 0
  // leaves the choice to the system and is used for 100 percent; a scale of 1 at height 2 would
  // round down to that, so it is raised to 1.
  const struct { int32_t scale, height, width; } cases[] = {{100, 20, 0}, {200, 20, 20}, {50, 20, 5}, {1, 2, 1}};
  for (const auto& c : cases) {
    TCharFormat format = Format(fonts.ArialIndex());
    format[CharValue::Scale] = c.scale;
    const TSharedFont& font = fonts.SelectFont(format, c.height, false, true, Measurer);
    EXPECT_EQ(font.Handle().Width, c.width) << "scale " << c.scale;
    if (c.width) {
      EXPECT_EQ(font.Widths()['x'], c.width) << "scale " << c.scale;
    }
  }
}

TEST_F(TFontManagerTest, AFaceTheSystemReplacesIsRecordedUnlessPreviewing) {
  TFontManager& fonts = Make();
  // Maps a face that is asked for to the one the system gives instead.
  Measurer.Faces = {{"Nowhere", "DejaVu Sans"}, {"Elsewhere", "DejaVu Sans"}};
  // The third argument marks a preview, which uses the replacement but leaves no record of it.
  fonts.SelectFont(Format(fonts.GetFontIndex("Elsewhere", CharsetAnsi, false)), 20, true, true, Measurer);
  EXPECT_TRUE(fonts.OwnSubstitutes().empty());
  const int32_t nowhere = fonts.GetFontIndex("Nowhere", CharsetAnsi, false);
  fonts.SelectFont(Format(nowhere), 20, false, true, Measurer);
  ASSERT_EQ(fonts.OwnSubstitutes().size(), 1u);
  EXPECT_EQ(fonts.OwnSubstitutes()[0], (std::pair<std::string, std::string>{"Nowhere", "DejaVu Sans"}));
  // Another height misses the cache, and the new font is asked for directly by the recorded face,
  // so no second pair appears.
  EXPECT_EQ(fonts.SelectFont(Format(nowhere), 30, false, true, Measurer).Handle().FaceName, "DejaVu Sans");
  EXPECT_EQ(fonts.OwnSubstitutes().size(), 1u);

  // An unknown face of another set is asked for again in any set, and what comes is recorded.
  Measurer.Faces["Greekless"] = "DejaVu Sans";
  const TSharedFont& greek = fonts.SelectFont(Format(fonts.GetFontIndex("Greekless", CharsetGreek, false)), 20, false, true, Measurer);
  EXPECT_EQ(greek.Handle().CharSet, CharsetDefault);
  EXPECT_EQ(fonts.GetSubstitute("Greekless", false), "DejaVu Sans");
  // A face that exists but is no family the manager knows gives way to a face for every script.
  const TSharedFont& bitmap = fonts.SelectFont(Format(fonts.GetFontIndex("Bitmapped", CharsetAnsi, false)), 20, false, true, Measurer);
  EXPECT_EQ(bitmap.Handle().FaceName, "Arial Unicode MS");
}

TEST_F(TFontManagerTest, FontBoxesListTheFavouritesFirst) {
  TFontManager& fonts = Make();
  fonts.SetFontHistory({"Times New Roman", "Gone", "arial"});
  // The history is sorted without regard to case and keeps "Gone", which is not installed; the
  // names offered below leave it out and use the family's own spelling.
  EXPECT_EQ(fonts.FontHistory(), (std::vector<std::string>{"arial", "Gone", "Times New Roman"}));
  const auto names = [&] {
    std::vector<std::string> result;
    for (const auto& item : fonts.GetFontNames()) {
      EXPECT_EQ(fonts.Family(item.FamilyIndex).Name, item.Name);
      result.push_back(item.Name);
    }
    return result;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Arial", "Times New Roman", "Courier New", "MS Mincho", "Symbol"}));
  CreateOptionsHolder();
  // This flag cuts the list down to the favourites. The options holder is shared by the whole
  // program, so it has to be created before the flag is set and freed again at the end.
  Options().General.Flags |= 0x10;
  EXPECT_EQ(names(), (std::vector<std::string>{"Arial", "Times New Roman"}));
  FreeOptionsHolder();
}

TEST_F(TFontManagerTest, PortableFontsAreUsableWhileTheManagerLives) {
  test::TScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "fonts" / "more");
  for (const char* name : {"a.ttf", "more/b.OTF", "c.ttc", "readme.txt", "d.ttf.bak"})
    std::ofstream(dir.Path() / "fonts" / name) << "x";
  {
    // The folder is searched with its subfolders and the extension compared without case. Only the
    // last extension counts, so "d.ttf.bak" is passed over. The block ends the manager's life, and
    // with it the files are taken back from the system.
    TFontManager fonts(System, dir.Path() / "fonts");
    const std::vector<std::filesystem::path> expected{dir.Path() / "fonts" / "a.ttf", dir.Path() / "fonts" / "c.ttc",
                                                      dir.Path() / "fonts" / "more/b.OTF"};
    EXPECT_EQ(fonts.PrivateFontFiles(), expected);
    EXPECT_EQ(System.AddedFiles, expected);
  }
  EXPECT_TRUE(System.AddedFiles.empty());
}

TEST_F(TFontManagerTest, TheProgramsManagerSetsTheDefaultFontsAndAnswersTheModel) {
  // Creating the program's manager overwrites the fonts in the shared format records, so the old
  // values are saved here and restored in the last line for the tests that follow.
  const int32_t savedTimes = DefCharFormat()[CharValue::Font];
  const int32_t savedArial = MarkCharFormat()[CharValue::Font];
  TFontManager& fonts = CreateFontManager(System);
  EXPECT_TRUE(FontManagerExists());
  EXPECT_EQ(DefCharFormat()[CharValue::Font], fonts.TimesIndex());
  EXPECT_EQ(MarkCharFormat()[CharValue::Font], fonts.ArialIndex());
  EXPECT_EQ(LabelCharFormat()[CharValue::Font], fonts.ArialIndex());
  const int32_t arial238 = fonts.GetFontIndex("Arial", CharsetEastEurope, false);
  EXPECT_TRUE(FontFamilies().SameFamily(fonts.ArialIndex(), arial238));
  EXPECT_FALSE(FontFamilies().SameFamily(fonts.ArialIndex(), fonts.TimesIndex()));
  EXPECT_TRUE(FontFamilies().IsSymbolFont(fonts.SymbolIndex()));
  EXPECT_EQ(FontFamilies().CodePage(arial238), 1250);
  // Byte 0xA5 is U+0104 in code page 1250, so the result shows that the bytes were really
  // converted and not just widened.
  const uint8_t bytes[] = {'A', 0xA5};
  char16_t wide[2] = {};
  FontFamilies().ToUnicode(1250, bytes, 2, wide);
  EXPECT_EQ(std::u16string(wide, 2), u"A\u0104");
  FreeFontManager();
  EXPECT_FALSE(FontManagerExists());
  // Without a manager the model can still ask, and gets a plain "no".
  EXPECT_FALSE(FontFamilies().SameFamily(0, 1));
  SetFormatRecordFonts(savedTimes, savedArial);
}

}  // namespace tessarin
