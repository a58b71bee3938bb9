/*
 * Keeps the tables in which the word, sentence, address and file-name queries look up 8-bit codes,
 * all in one shared object built on first use. The two separator tables can be changed through the
 * references handed out and by the apostrophe switches, while SetUpCharClasses rebuilds the whole
 * set. A look-up that changes the separators holds a TWordSeparatorsGuard, whose copies go back
 * when it ends. The UTF-16 character types are kept apart from this, as a borrowed pointer that
 * must be set before it is asked for.
 */
#include "document/layout/CharClasses.h"

#include <initializer_list>

#include "foundation/Errors.h"

namespace tessarin {

namespace {

struct TCodeSpan {
  uint8_t First, Last;
};

// Both ends of a span belong to it. The counter is wider than a byte because a uint8_t could never
// pass 255, the end of the last Address span.
TCharClass MakeClass(std::initializer_list<TCodeSpan> spans) {
  TCharClass table{};
  for (const TCodeSpan& span : spans)
    for (int32_t code = span.First; code <= span.Last; ++code) table[size_t(code)] = 1;
  return table;
}

constexpr int32_t SpanishLanguage = 10;
// None of these is in the constant separator set, so they count as parts of words until
// SetApostrophes marks them.
constexpr uint8_t Apostrophes[] = {39, 96, 145, 146};

struct TCharClasses {
  TCharClass Separators;
  TCharClass SeparatorsNoBlank;
  TCharClass Breaks = MakeClass({{2, 8}});
  TCharClass Ends = MakeClass({{33, 33}, {46, 46}, {63, 63}});
  TCharClass Blanks = MakeClass({{2, 9}, {12, 12}, {19, 21}, {32, 32}});
  // Holds the four apostrophe codes too, whatever SetApostrophes has done to the separators.
  TCharClass Quotes = MakeClass({{34, 34}, {39, 39}, {96, 96}, {132, 132}, {145, 148}, {171, 171}, {187, 187}});
  TCharClass Openers = MakeClass({{161, 161}, {191, 191}});
  TCharClass Address = MakeClass({{33, 90},
                                  {92, 92},
                                  {95, 95},
                                  {97, 122},
                                  {126, 126},
                                  {128, 131},
                                  {133, 146},
                                  {149, 170},
                                  {172, 186},
                                  {188, 255}});
  // Every code here is also in Address, so it may stand inside an address and still be trimmed
  // from its ends.
  TCharClass AddressTrim =
      MakeClass({{33, 34}, {37, 38}, {40, 41}, {43, 46}, {58, 60}, {62, 64}, {130, 130}});
  TCharClass FileSeparators = MakeClass({{34, 34},
                                         {42, 42},
                                         {47, 47},
                                         {58, 58},
                                         {60, 60},
                                         {62, 63},
                                         {91, 93},
                                         {123, 125},
                                         {132, 132},
                                         {147, 148},
                                         {171, 171},
                                         {187, 187}});
  // Of the file-name separators just the backslash, 92, is absent here.
  TCharClass FileTrim = MakeClass({{33, 46},
                                   {58, 64},
                                   {91, 91},
                                   {93, 94},
                                   {96, 96},
                                   {123, 125},
                                   {132, 132},
                                   {145, 148},
                                   {171, 171},
                                   {187, 187}});
  TCharClass ListFollowers = MakeClass({{41, 41}, {46, 46}});

  explicit TCharClasses(bool spanish) { BuildSeparators(spanish); }

  void BuildSeparators(bool spanish) {
    Separators = MakeClass({{2, 15},
                            {17, 17},
                            {19, 21},
                            {32, 37},
                            {40, 47},
                            {58, 64},
                            {91, 95},
                            {123, 126},
                            {128, 128},
                            {130, 130},
                            {132, 133},
                            {147, 148},
                            {153, 153},
                            {169, 169},
                            {171, 171},
                            {174, 174},
                            {187, 187}});
    if (spanish) Separators[161] = Separators[191] = 1;
    // Copied after the Spanish codes are added, so the two tables differ only in 32.
    SeparatorsNoBlank = Separators;
    SeparatorsNoBlank[32] = 0;
  }
};

TCharClasses& Classes() {
  static TCharClasses classes(false);
  return classes;
}

void SetApostrophes(uint8_t separator) {
  TCharClasses& c = Classes();
  for (const uint8_t code : Apostrophes) c.Separators[code] = c.SeparatorsNoBlank[code] = separator;
}

const IWideCharTypes* InstalledCharTypes = nullptr;

}  // namespace

void SetUpCharClasses(int32_t userLanguage) {
  // The low ten bits hold the primary language: 0x040A and 0x0C0A both give 10. Assigning into the
  // shared object keeps references from the accessors valid, but a guard still alive would write
  // its older separator tables back afterwards.
  Classes() = TCharClasses((userLanguage & 0x3FF) == SpanishLanguage);
}

TCharClass& WordSeparators() { return Classes().Separators; }
TCharClass& WordSeparatorsNoBlank() { return Classes().SeparatorsNoBlank; }
const TCharClass& BreakChars() { return Classes().Breaks; }
const TCharClass& SentenceEnds() { return Classes().Ends; }
const TCharClass& BlankChars() { return Classes().Blanks; }
const TCharClass& QuoteChars() { return Classes().Quotes; }
const TCharClass& SpanishOpeners() { return Classes().Openers; }
const TCharClass& AddressChars() { return Classes().Address; }
const TCharClass& AddressTrimChars() { return Classes().AddressTrim; }
const TCharClass& FileNameSeparators() { return Classes().FileSeparators; }
const TCharClass& FileNameTrimChars() { return Classes().FileTrim; }
const TCharClass& ListNumberFollowers() { return Classes().ListFollowers; }

// Clears the four codes outright rather than bringing back an earlier state; for that, use a
// guard.
void IncludeApostrophesInWords() { SetApostrophes(0); }
void ExcludeApostrophesFromWords() { SetApostrophes(1); }

// Copies both tables by value, so nested guards undo their changes in reverse order.
TWordSeparatorsGuard::TWordSeparatorsGuard()
    : FSaved(Classes().Separators), FSavedNoBlank(Classes().SeparatorsNoBlank) {}

TWordSeparatorsGuard::~TWordSeparatorsGuard() {
  Classes().Separators = FSaved;
  Classes().SeparatorsNoBlank = FSavedNoBlank;
}

void SetWideCharTypes(const IWideCharTypes* types) { InstalledCharTypes = types; }

const IWideCharTypes& WideCharTypes() {
  if (!InstalledCharTypes) throw TNotAvailable("UTF-16 character types");
  return *InstalledCharTypes;
}

}  // namespace tessarin
