/*
 * Writes integers as letters, Roman numerals, figures with an ordinal ending, and words in German,
 * English, Spanish and French, and reads Roman numerals back. The word functions split a number
 * into groups below 1000 and those again below 100; German, Spanish and French pass flags down
 * that tell the inner step what follows, since "one", "hundred" and plurals change form there. The
 * inner functions work in lower case and expect non-negative numbers; the public ones choose the
 * language, keep the range and set the capital. Languages without rules of their own get the
 * English ones.
 */
#include "foundation/NumberWords.h"

#include <array>
#include <string>

namespace tessarin {

namespace {

constexpr int32_t LangCatalan = 3;
constexpr int32_t LangCzech = 5;
constexpr int32_t LangDanish = 6;
constexpr int32_t LangGerman = 7;
constexpr int32_t LangSpanish = 10;
constexpr int32_t LangFinnish = 11;
constexpr int32_t LangFrench = 12;
constexpr int32_t LangItalian = 16;
constexpr int32_t LangDutch = 19;
constexpr int32_t LangNorwegian = 20;
constexpr int32_t LangPortuguese = 22;
constexpr int32_t LangSwedish = 29;

// Bits 0 to 9 hold the primary language, so every regional variant shares one set of rules: 1031
// and 3079 both give 7, German.
int32_t PrimaryLanguage(int32_t language) { return language & 0x3FF; }

// Texts are code page 1252; a hex escape is closed by a character that is no hex digit.
constexpr std::array<const char*, 20> GermanUnits = {
    "null", "eins", "zwei", "drei", "vier", "f\xFCnf", "sechs", "sieben", "acht", "neun",
    "zehn", "elf", "zw\xF6lf", "dreizehn", "vierzehn", "f\xFCnfzehn", "sechzehn", "siebzehn", "achtzehn",
    "neunzehn"};
// Indexed by the tens digit. The first two places are empty because numbers below 20 are taken
// whole from GermanUnits; the English table is laid out alike.
constexpr std::array<const char*, 10> GermanTens = {
    "", "", "zwanzig", "drei\xDFig", "vierzig", "f\xFCnfzig", "sechzig", "siebzig", "achtzig", "neunzig"};

constexpr std::array<const char*, 20> EnglishUnits = {
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
    "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<const char*, 10> EnglishTens = {
    "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// Spanish writes 21 to 29 as single words, so the table runs to 29 and the tens table begins at
// thirty.
constexpr std::array<const char*, 30> SpanishUnits = {
    "cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve",
    "diez", "once", "doce", "trece", "catorce", "quince", "diecis\xE9is", "diecisiete", "dieciocho", "diecinueve",
    "veinte", "veintiuno", "veintid\xF3s", "veintitr\xE9s", "veinticuatro", "veinticinco", "veintis\xE9is",
    "veintisiete", "veintiocho", "veintinueve"};
constexpr std::array<const char*, 10> SpanishTens = {
    "", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
// The entry for one hundred is the form used before a remainder. An even hundred is "cien", which
// SpanishBelow1000 sets itself.
constexpr std::array<const char*, 10> SpanishHundreds = {
    "", "ciento", "doscientos", "trescientos", "cuatrocientos", "quinientos", "seiscientos", "setecientos",
    "ochocientos", "novecientos"};

constexpr std::array<const char*, 20> FrenchUnits = {
    "z\xE9ro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf",
    "dix", "onze", "douze", "treize", "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
// The table stops at sixty because 70 to 79 are counted on from sixty and 80 to 99 from
// "quatre-vingt".
constexpr std::array<const char*, 7> FrenchTens = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

bool EndsWith(const std::string& text, std::string_view ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// An empty part leaves the text as it is, and a first part gets no blank before it, so callers can
// join groups without producing stray blanks.
void JoinWithBlank(std::string& text, const std::string& part) {
  if (part.empty()) return;
  if (!text.empty()) text += ' ';
  text += part;
}

// Only ASCII letters are raised, which is enough because each number word here starts with one.
std::string CapitalizeFirst(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
  return text;
}

// German. The count one is "ein" inside compounds (einundzwanzig, eintausend, einhundert) and
// "eins" only where it ends the number. Numbers 100 to 199 begin with a bare "hundert"; elsewhere
// the hundred is counted, so 1100 is eintausendeinhundert.

std::string GermanBelow100(int32_t k, bool endsNumber) {
  if (k == 1) return endsNumber ? "eins" : "ein";
  if (k < 20) return GermanUnits[size_t(k)];
  const int32_t units = k % 10;
  std::string text;
  // The units come before the tens, so a one is "ein" here even at the end of the number: 21 is
  // "ein" + "und" + "zwanzig". The flag endsNumber therefore matters for a lone 1 only.
  if (units != 0) text = std::string(units == 1 ? "ein" : GermanUnits[size_t(units)]) + "und";
  return text + GermanTens[size_t(k / 10)];
}

std::string GermanBelow1000(int32_t k, bool endsNumber, bool bareHundred) {
  std::string text;
  const int32_t hundreds = k / 100;
  if (hundreds == 1) text = bareHundred ? "hundert" : "einhundert";
  else if (hundreds > 1) text = std::string(GermanUnits[size_t(hundreds)]) + "hundert";
  // A remainder of 0 must be skipped, or "null" would be appended to an even hundred. For 101 the
  // result is "hunderteins".
  if (k % 100 != 0) text += GermanBelow100(k % 100, endsNumber);
  return text;
}

std::string GermanCardinal(int32_t n) {
  if (n == 0) return "null";
  const int32_t thousands = n / 1000;
  std::string text;
  // "tausend" always follows this group, so it cannot end the number: 1000 gives "eintausend" and
  // 21000 "einundzwanzigtausend".
  if (thousands != 0) text = GermanBelow1000(thousands, false, false) + "tausend";
  if (n % 1000 != 0) text += GermanBelow1000(n % 1000, true, n < 200);
  return text;
}

std::string GermanOrdinal(int32_t n) {
  std::string text = GermanCardinal(n);
  static constexpr struct { std::string_view ending, replacement; } rules[] = {
      {"null", "nullte"}, {"eins", "erste"},   {"drei", "dritte"},         {"sieben", "siebte"},
      {"acht", "achte"},  {"ig", "igste"},     {"hundert", "hundertste"}, {"tausend", "tausendste"}};
  // Only the ending changes, so compounds follow from their last part: 103 goes from "hundertdrei"
  // to "hundertdritte", and 20 takes "igste". What matches no rule gets "te", as in "neunzehnte".
  for (const auto& rule : rules) {
    if (EndsWith(text, rule.ending)) {
      text.replace(text.size() - rule.ending.size(), rule.ending.size(), rule.replacement);
      return text;
    }
  }
  return text + "te";
}

// English: no "and", hyphens between tens and units.

std::string EnglishBelow1000(int32_t k) {
  std::string text;
  if (k >= 100) text = std::string(EnglishUnits[size_t(k / 100)]) + " hundred";
  const int32_t rest = k % 100;
  // An even hundred stops here, since the table's entry for 0 would add "zero".
  if (rest == 0) return text;
  std::string restText;
  if (rest < 20) {
    restText = EnglishUnits[size_t(rest)];
  } else {
    restText = EnglishTens[size_t(rest / 10)];
    if (rest % 10 != 0) restText += std::string("-") + EnglishUnits[size_t(rest % 10)];
  }
  JoinWithBlank(text, restText);
  return text;
}

std::string EnglishCardinal(int32_t n) {
  if (n == 0) return EnglishUnits[0];
  static constexpr struct { int32_t scale; const char* name; } groups[] = {
      {1000000000, " billion"}, {1000000, " million"}, {1000, " thousand"}, {1, ""}};
  std::string text;
  // The largest 32-bit number has 2 billions, so four groups cover the range. Groups of 0 are left
  // out with their names: 2000001 is "two million one". The names bring their own leading blank,
  // and the last group has none.
  for (const auto& group : groups) {
    const int32_t count = n / group.scale % 1000;
    if (count != 0) JoinWithBlank(text, EnglishBelow1000(count) + group.name);
  }
  return text;
}

std::string EnglishOrdinal(int32_t n) {
  std::string text = EnglishCardinal(n);
  // Only the last word becomes an ordinal, and it may follow a blank or a hyphen: "twenty-one"
  // turns into "twenty-first", while "one hundred" takes a plain "th".
  const size_t cut = text.find_last_of(" -");
  const size_t start = cut == std::string::npos ? 0 : cut + 1;
  static constexpr struct { std::string_view word, ordinal; } irregular[] = {
      {"one", "first"},         {"two", "second"},        {"three", "third"},       {"five", "fifth"},
      {"eight", "eighth"},      {"nine", "ninth"},        {"twelve", "twelfth"},    {"twenty", "twentieth"},
      {"thirty", "thirtieth"},  {"forty", "fortieth"},    {"fifty", "fiftieth"},    {"sixty", "sixtieth"},
      {"seventy", "seventieth"}, {"eighty", "eightieth"}, {"ninety", "ninetieth"}};
  const std::string_view last = std::string_view(text).substr(start);
  for (const auto& entry : irregular) {
    if (last == entry.word) {
      // The view named last points into text, so the function returns right after this change
      // instead of comparing again.
      text.replace(start, std::string::npos, entry.ordinal);
      return text;
    }
  }
  return text + "th";
}

// Spanish: "cien" for a hundred alone, "ciento" before more; "uno" shortens to "un" (veintiún)
// before "mil".

std::string SpanishBelow100(int32_t k, bool beforeNoun) {
  // The flag says that "mil" follows. 1 and 21 have short forms of their own; 31, 41 and so on
  // shorten in the units below, giving "treinta y un mil".
  if (beforeNoun && k == 1) return "un";
  if (beforeNoun && k == 21) return "veinti\xFAn";
  if (k < 30) return SpanishUnits[size_t(k)];
  std::string text = SpanishTens[size_t(k / 10)];
  const int32_t units = k % 10;
  if (units != 0) text += std::string(" y ") + (units == 1 && beforeNoun ? "un" : SpanishUnits[size_t(units)]);
  return text;
}

std::string SpanishBelow1000(int32_t k, bool beforeNoun) {
  const int32_t hundreds = k / 100;
  const int32_t rest = k % 100;
  std::string text;
  // "cien" stays the same before "mil": 100000 is "cien mil", while 101000 is "ciento un mil".
  if (hundreds == 1 && rest == 0) text = "cien";
  else if (hundreds != 0) text = SpanishHundreds[size_t(hundreds)];
  if (rest != 0) JoinWithBlank(text, SpanishBelow100(rest, beforeNoun));
  return text;
}

std::string SpanishCardinal(int32_t n) {
  if (n == 0) return SpanishUnits[0];
  const int32_t thousands = n / 1000;
  std::string text;
  // A single thousand is "mil" without a count, so it must not go through SpanishBelow1000, which
  // would put "un" before it.
  if (thousands == 1) text = "mil";
  else if (thousands > 1) text = SpanishBelow1000(thousands, true) + " mil";
  if (n % 1000 != 0) JoinWithBlank(text, SpanishBelow1000(n % 1000, false));
  return text;
}

// French, in the traditional spelling (hyphens below one hundred only). "vingt" and "cent" take
// the plural s when multiplied and nothing follows, also before the nouns million and milliard,
// but not before "mille", which never varies.

std::string FrenchBelow100(int32_t k, bool plural) {
  if (k < 20) return FrenchUnits[size_t(k)];
  const int32_t tens = k / 10;
  // From 80 on the remainder runs to 19 and is joined by a hyphen throughout: 81 is
  // "quatre-vingt-un" and 91 "quatre-vingt-onze", without the "et" used in lower tens.
  if (tens >= 8) {
    const int32_t rest = k - 80;
    if (rest == 0) return plural ? "quatre-vingts" : "quatre-vingt";
    return std::string("quatre-vingt-") + FrenchUnits[size_t(rest)];
  }
  // Seventy has no word of its own, so 70 to 79 keep the base 60 and a rest of 10 to 19. 71 has
  // the rest 11 and gives "soixante et onze"; 75 gives "soixante-quinze".
  const int32_t base = tens >= 6 ? 60 : tens * 10;
  const int32_t rest = k - base;
  std::string text = FrenchTens[size_t(base / 10)];
  if (rest == 1 || rest == 11) text += std::string(" et ") + FrenchUnits[size_t(rest)];
  else if (rest != 0) text += std::string("-") + FrenchUnits[size_t(rest)];
  return text;
}

std::string FrenchBelow1000(int32_t k, bool plural) {
  const int32_t hundreds = k / 100;
  const int32_t rest = k % 100;
  std::string text;
  // One hundred has no count before it. The plural s needs a count above one, nothing behind it
  // and the caller's flag: 200 is "deux cents", 201 "deux cent un", 200000 "deux cent mille".
  if (hundreds == 1) text = "cent";
  else if (hundreds > 1)
    text = std::string(FrenchUnits[size_t(hundreds)]) + (rest == 0 && plural ? " cents" : " cent");
  if (rest != 0) JoinWithBlank(text, FrenchBelow100(rest, plural));
  return text;
}

std::string FrenchCardinal(int32_t n) {
  if (n == 0) return FrenchUnits[0];
  std::string text;
  for (const auto& [scale, name] : {std::pair{1000000000, " milliard"}, std::pair{1000000, " million"}}) {
    const int32_t count = n / scale % 1000;
    // These two are nouns, so one of them keeps its count, "un million", and more take an s, "deux
    // millions".
    if (count != 0) JoinWithBlank(text, FrenchBelow1000(count, true) + name + (count > 1 ? "s" : ""));
  }
  const int32_t thousands = n / 1000 % 1000;
  // "mille" stands without "un", and for larger counts plural is false, so 80000 is "quatre-vingt
  // mille".
  if (thousands == 1) JoinWithBlank(text, "mille");
  else if (thousands > 1) JoinWithBlank(text, FrenchBelow1000(thousands, false) + " mille");
  if (n % 1000 != 0) JoinWithBlank(text, FrenchBelow1000(n % 1000, true));
  return text;
}

std::string FrenchOrdinal(int32_t n) {
  // Zero gets no ordinal ending and stays the cardinal word.
  if (n == 0) return FrenchUnits[0];
  // "premier" is for 1 alone; compounds take the regular ending, so 21 becomes "vingt et unième".
  if (n == 1) return "premier";
  std::string text = FrenchCardinal(n);
  // The ordinal is built on the singular: quatre-vingtième, deux centième, deux millionième.
  for (const std::string_view plural : {"vingts", "cents", "millions", "milliards"}) {
    // The whole word is compared and not just the s, because "trois" must keep its own for
    // "troisième".
    if (EndsWith(text, plural)) {
      text.pop_back();
      break;
    }
  }
  // Spelling before the ending: "quatre" loses its e for "quatrième", "neuf" gives "neuvième" and
  // "cinq" gives "cinquième".
  if (text.back() == 'e') text.pop_back();
  else if (text.back() == 'f') text.back() = 'v';
  else if (text.back() == 'q') text += 'u';
  return text + "i\xE8me";
}

}  // namespace

std::string IntToLetters(int32_t n) {
  if (n <= 0) return {};
  // The letter is repeated, not counted on as in spreadsheet columns: 26 is "Z", 27 is "AA", 28 is
  // "BB" and 53 is "AAA". Taking 1 off first puts 26 on "Z" instead of starting the next round.
  return std::string(size_t((n - 1) / 26 + 1), char('A' + (n - 1) % 26));
}

std::string IntToRoman(int32_t n) {
  if (n <= 0) return {};
  // There is no sign above M, so thousands are simply repeated and 4000 is "MMMM".
  std::string text(size_t(n / 1000), 'M');
  // Each decimal digit in the scheme of its place: one, five and ten of that place.
  static constexpr struct { char one, five, ten; } places[] = {{'C', 'D', 'M'}, {'X', 'L', 'C'}, {'I', 'V', 'X'}};
  int32_t scale = 100;
  for (const auto& place : places) {
    // 1994 has its M already; the digits 9, 9 and 4 then add "CM", "XC" and "IV", giving
    // "MCMXCIV".
    const int32_t digit = n / scale % 10;
    scale /= 10;
    if (digit == 9) {
      text += place.one;
      text += place.ten;
    } else if (digit >= 5) {
      text += place.five;
      text.append(size_t(digit - 5), place.one);
    } else if (digit == 4) {
      text += place.one;
      text += place.five;
    } else {
      text.append(size_t(digit), place.one);
    }
  }
  return text;
}

// Reads from left to right, taking a smaller sign before a larger one as a subtraction: "XIV" is
// 10 and then 5 - 1, so 14. The form is not checked, so "IIII" gives 4 and "IC" gives 99. Small
// letters and other characters give defaultValue, while an empty text gives 0.
int32_t RomanToInt(std::string_view text, int32_t defaultValue) {
  const auto value = [](char ch) -> int64_t {
    switch (ch) {
      case 'I': return 1;
      case 'V': return 5;
      case 'X': return 10;
      case 'L': return 50;
      case 'C': return 100;
      case 'D': return 500;
      case 'M': return 1000;
      default: return -1;
    }
  };
  int64_t sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int64_t v = value(text[i]);
    if (v < 0) return defaultValue;
    if (i + 1 < text.size()) {
      const int64_t next = value(text[i + 1]);
      // The next sign is checked before it is compared, although it would get its own turn later,
      // because a subtraction uses it up.
      if (next < 0) return defaultValue;
      if (next > v) {
        v = next - v;
        // Skips the larger sign, which is already counted in the difference.
        ++i;
      }
    }
    sum += v;
    // The sum is 64 bits wide and tested after each step, so a very long text ends here before it
    // could overflow.
    if (sum > INT32_MAX) return defaultValue;
  }
  return int32_t(sum);
}

std::string IntToOrdinal(int32_t n, int32_t language) {
  std::string text = std::to_string(n);
  const int32_t mod100 = n % 100;
  const int32_t mod10 = n % 10;
  switch (PrimaryLanguage(language)) {
    case LangCatalan:
      // 1r (primer), 2n (segon), 3r (tercer), 4t (quart), then 5è, 6è...
      switch (n) {
        // The whole number decides, not its last digit, so 21 takes the same ending as 5.
        case 1: case 3: return text + "r";
        case 2: return text + "n";
        case 4: return text + "t";
        default: return text + "\xE8";
      }
    case LangCzech:
    case LangGerman:
    case LangFinnish:
    case LangNorwegian:
      return text + ".";
    case LangDanish:
      // The last two digits decide, so 102 is written like 2 and 130 like 30.
      switch (mod100) {
        case 0: return text + "ende";
        case 1: return text + "ste";
        case 2: return text + "nden";
        case 3: return text + "dje";
        case 4: return text + "rde";
        case 5: case 6: case 11: case 12: case 30: return text + "te";
        default: return text + "nde";
      }
    case LangSpanish:
    case LangItalian:
    case LangPortuguese:
      // 0xBA is the raised o of code page 1252.
      return text + "\xBA";
    case LangFrench:
      // Only 1 itself takes "er"; 21 is "21e".
      return text + (n == 1 ? "er" : "e");
    case LangDutch:
      return text + "e";
    case LangSwedish:
      // Numbers ending in 1 or 2 take ":a", except those ending in 11 or 12: 21 gives "21:a" and
      // 111 gives "111:e".
      return text + ((mod10 == 1 || mod10 == 2) && mod100 != 11 && mod100 != 12 ? ":a" : ":e");
    default:
      // These must be sorted out before the last digit is looked at: 112 is "112th", but 122 is
      // "122nd".
      if (mod100 == 11 || mod100 == 12 || mod100 == 13) return text + "th";
      switch (mod10) {
        case 1: return text + "st";
        case 2: return text + "nd";
        case 3: return text + "rd";
        default: return text + "th";
      }
  }
}

std::string IntToCardinalWords(int32_t n, int32_t language) {
  // The word functions index their tables with the digits, so a negative number must be turned
  // away here. It comes back in figures.
  if (n < 0) return std::to_string(n);
  switch (PrimaryLanguage(language)) {
    // German and Spanish have no level above thousands. One million would make a group of 1000,
    // whose hundreds digit of 10 gives a wrong German word and lies outside SpanishHundreds, so
    // figures are used from there on.
    case LangGerman: return n < 1000000 ? CapitalizeFirst(GermanCardinal(n)) : std::to_string(n);
    case LangSpanish: return n < 1000000 ? CapitalizeFirst(SpanishCardinal(n)) : std::to_string(n);
    // French and English have names up to the billions and cover the whole positive range.
    case LangFrench: return CapitalizeFirst(FrenchCardinal(n));
    default: return CapitalizeFirst(EnglishCardinal(n));
  }
}

std::string IntToOrdinalWords(int32_t n, int32_t language) {
  if (n < 0) return IntToOrdinal(n, language);
  switch (PrimaryLanguage(language)) {
    // Beyond the range of the words the figures keep their ordinal mark, so one million comes out
    // as "1000000.".
    case LangGerman: return n < 1000000 ? CapitalizeFirst(GermanOrdinal(n)) : IntToOrdinal(n, language);
    // Spanish ordinals are written as the cardinal words.
    case LangSpanish: return IntToCardinalWords(n, language);
    case LangFrench: return CapitalizeFirst(FrenchOrdinal(n));
    default: return CapitalizeFirst(EnglishOrdinal(n));
  }
}

}  // namespace tessarin
