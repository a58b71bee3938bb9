/*
 * Holds the sorted table of control words and the constant index that turns a scanned word into
 * its position there. The compiler checks the table's form, then builds the index from it: direct
 * slots for words of one and two letters, and for longer words the range of table entries sharing
 * the first two letters. A lookup picks the slot or walks that range, and its result, unless -1,
 * is the number the keyword enumeration gives the same word. Table, enumeration and count must
 * therefore change together.
 */
#include "document/io/rtf/RtfControlWords.h"

#include <cstring>

namespace tessarin {

// Position is identity: a new word goes in its sorted place here and in the same place in
// TRtfKeyword, with RtfControlWordCount raised, and RtfControlWordMaxLength too if it exceeds the
// 19 letters of "listoverridestartat".
constexpr std::array<std::string_view, RtfControlWordCount> RtfControlWords = {
    "aenddoc", "aendnotes", "aftncn", "aftnnalc", "aftnnar", "aftnnauc", "aftnnchi", "aftnnrlc", "aftnnruc",
    "aftnrestart", "aftnrstcont", "aftnsep", "aftnsepc", "aftnstart", "alntblind", "alt", "annotation",
    "atnauthor", "atnicn", "atnid", "atnref", "atntime", "atrfend", "atrfstart", "author", "autosavedorigfmt",
    "autosavedorigname", "b", "bkmkend", "bkmkstart", "blue", "brdrcf", "brdrdash", "brdrdashd", "brdrdashdd",
    "brdrdashdotstr", "brdrdashsm", "brdrdb", "brdrdot", "brdremboss", "brdrengrave", "brdrhair", "brdrinset",
    "brdrnone", "brdroutset", "brdrs", "brdrth", "brdrthtnlg", "brdrthtnmg", "brdrthtnsg", "brdrtnthlg",
    "brdrtnthmg", "brdrtnthsg", "brdrtnthtnlg", "brdrtnthtnmg", "brdrtnthtnsg", "brdrtriple", "brdrw",
    "brdrwavy", "brdrwavydb", "bullet", "buptim", "bxe", "caps", "cell", "cellx", "cf", "charscalex",
    "chcbpat", "chcfpat", "chftn", "chftnsep", "chftnsepc", "chshdng", "clbrdrb", "clbrdrl", "clbrdrr",
    "clbrdrt", "clcbpat", "clcfpat", "clpadb", "clpadfb", "clpadfl", "clpadfr", "clpadft", "clpadl", "clpadr",
    "clpadt", "clrltvwdth", "clshdng", "clvertalb", "clvertalc", "clvertalt", "clvmgf", "clvmrg", "colno",
    "colortbl", "cols", "colsr", "colsx", "column", "colw", "comment", "company", "contextualspace", "cpg",
    "creatim", "cs", "ctrl", "datafield", "deflang", "deflangcoding", "deftab", "deleted", "dn", "do",
    "doccomm", "dptxbxtext", "ds", "dskcharnr", "dskparnr", "dy", "embo", "emdash", "emfblip", "endash",
    "endnhere", "expnd", "expndtw", "f", "facingp", "falt", "fcharset", "fdecor", "fet", "fi", "field",
    "file", "filetbl", "fldinst", "fldrslt", "fmodern", "fn", "fnetwork", "fnil", "fontemb", "fontfile",
    "fonttbl", "footer", "footerf", "footerl", "footerr", "footery", "footnote", "fprq", "froman", "fs",
    "fscript", "fswiss", "ftnalt", "ftnbj", "ftncn", "ftnnalc", "ftnnar", "ftnnauc", "ftnnchi", "ftnnrlc",
    "ftnnruc", "ftnrestart", "ftnrstcont", "ftnrstpg", "ftnsep", "ftnsepc", "ftnstart", "ftntj", "generator",
    "green", "header", "headerf", "headerl", "headerr", "headery", "highlight", "hr", "htmautsp", "hyphauto",
    "hyphcaps", "hyphconsec", "hyphhotz", "hyphpar", "i", "ilvl", "impr", "info", "intbl", "ixe", "jclisttab",
    "jpegblip", "jpegdata", "keep", "keepn", "keepnoff", "keepoff", "kerning", "keycode", "keywords",
    "landscape", "lang", "ldblquote", "levelfollow", "leveljc", "levellegal", "levelnfc", "levelnorestart",
    "levelnumbers", "levelpicture", "levelstartat", "leveltext", "lfolevel", "li", "line", "linebetcol",
    "list", "listhybrid", "listid", "listlevel", "listoverride", "listoverridecount", "listoverridestartat",
    "listoverridetable", "listpicture", "listsimple", "listtable", "listtext", "lndscpsxn", "lquote", "ls",
    "mac", "margb", "margbsxn", "margl", "marglsxn", "margmirror", "margr", "margrsxn", "margt", "margtsxn",
    "min", "mo", "nextfile", "nofpages", "nonshppict", "nosupersub", "nowidctlpar", "objalias", "objautlink",
    "objclass", "objdata", "object", "objemb", "objh", "objhtml", "objlink", "objname", "objocx", "objsect",
    "objtime", "objw", "operator", "outl", "outlinelevel", "page", "pagebb", "pagebboff", "paperh", "paperw",
    "par", "pard", "pghsxn", "pgncont", "pgndec", "pgnlcltr", "pgnlcrm", "pgnrestart", "pgnstarts",
    "pgnucltr", "pgnucrm", "pgwsxn", "pich", "pichgoal", "picprop", "picscalex", "picscaley", "pict", "picw",
    "picwgoal", "plain", "pn", "pnf", "pngblip", "pnhang", "pnindent", "pnlvl", "pnlvlblt", "pnprev",
    "pnseclvl", "pnstart", "pntext", "pntxta", "pntxtb", "printim", "private1", "qc", "qj", "ql", "qr",
    "rdblquote", "red", "result", "revtbl", "revtim", "ri", "row", "rquote", "rxe", "s", "sa", "saauto",
    "saftnnalc", "saftnnar", "saftnnauc", "saftnnchi", "saftnnrlc", "saftnnruc", "saftnrestart",
    "saftnrstcont", "saftnstart", "sb", "sbasedon", "sbauto", "sbkcol", "sbkeven", "sbknone", "sbkodd",
    "sbkpage", "scaps", "sec", "sect", "sectd", "sectfullsaved", "sftnbj", "sftnnalc", "sftnnar", "sftnnauc",
    "sftnnchi", "sftnnrlc", "sftnnruc", "sftnrestart", "sftnrstcont", "sftnrstpg", "sftnstart", "sftntj",
    "shad", "shift", "shpinst", "shppict", "sl", "slmult", "sn", "snext", "sp", "stloverrides", "strike",
    "striked", "stylesheet", "sub", "subject", "super", "sv", "tab", "tb", "tblseltype", "tc", "template",
    "title", "titlepg", "tldot", "tlhyph", "tlul", "tqc", "tqdec", "tqr", "trbrdrb", "trbrdrh", "trbrdrl",
    "trbrdrr", "trbrdrt", "trbrdrv", "trcbpat", "trcfpat", "trftswidth", "trgaph", "trhdr", "trkeep",
    "trleft", "trowd", "trpaddb", "trpaddfb", "trpaddfl", "trpaddfr", "trpaddft", "trpaddl", "trpaddr",
    "trpaddt", "trqc", "trql", "trqr", "trrh", "trshdng", "trwwidth", "tx", "txe", "u", "uc", "ud", "ul",
    "ulc", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulnone", "ulth", "ulthd",
    "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave", "up", "upr",
    "useltbaln", "version", "viewscale", "viewzk", "vizariveva", "widctlpar", "widowctrl", "wmetafile",
    "wrttarg", "wrttargrelto", "wrttargtype", "xe", "yr", "yxe", "zoomtofitpage"};

namespace {

constexpr bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr size_t LetterCount(std::string_view word) {
  size_t n = 0;
  while (n < word.size() && IsLetter(word[n])) ++n;
  return n;
}

// The index relies on every one of these: sorted runs per first two letters, words a scanner
// can produce, and digits only after at least three letters (they live in the rest table).
constexpr bool IsWellFormedTable() {
  for (size_t i = 0; i < RtfControlWords.size(); ++i) {
    const std::string_view word = RtfControlWords[i];
    // Lookup turns away longer tokens before searching, so a longer word here could never be
    // found.
    if (word.empty() || word.size() > RtfControlWordMaxLength) return false;
    const size_t letters = LetterCount(word);
    // The constructor uses the second character as a letter index whenever there is one, so a
    // digit in that place, as in "b1", would lead to a wrong cell or outside the table.
    if (letters == 0 || (letters < word.size() && letters < 3)) return false;
    for (size_t k = letters; k < word.size(); ++k)
      if (!IsDigit(word[k])) return false;
    // Strictly smaller also rules out duplicates, which would leave two numbers for one word.
    if (i > 0 && !(RtfControlWords[i - 1] < word)) return false;
  }
  return true;
}
static_assert(IsWellFormedTable());
// The order check sees only the table, so these compare it with the enumeration. One enumerator
// too many or too few shifts those after it, and the last check, on "zoomtofitpage", then fails.
static_assert(RtfControlWords[size_t(TRtfKeyword::b)] == "b");
static_assert(RtfControlWords[size_t(TRtfKeyword::do_)] == "do");
static_assert(RtfControlWords[size_t(TRtfKeyword::operator_)] == "operator");
static_assert(RtfControlWords[size_t(TRtfKeyword::par)] == "par");
static_assert(RtfControlWords[size_t(TRtfKeyword::private1)] == "private1");
static_assert(RtfControlWords[size_t(TRtfKeyword::template_)] == "template");
static_assert(RtfControlWords[size_t(TRtfKeyword::vizariveva)] == "vizariveva");
static_assert(RtfControlWords[size_t(TRtfKeyword::zoomtofitpage)] == "zoomtofitpage");

}  // namespace

constexpr TTagStrs::TTagStrs() {
  // Empty slots must be -1, as 0 is the valid index of "aenddoc".
  FOneLetter.fill(-1);
  for (auto& cell : FTwoLetter) cell = {-1, -1, -1};
  for (int32_t i = 0; i < RtfControlWordCount; ++i) {
    const std::string_view word = RtfControlWords[size_t(i)];
    const size_t first = size_t(word[0] - 'a');
    if (word.size() == 1) {
      FOneLetter[first] = i;
      continue;
    }
    // Row by first letter, column by second: "pard" falls in cell 15 * 26 + 0 = 390.
    auto& cell = FTwoLetter[first * 26 + size_t(word[1] - 'a')];
    if (word.size() == 2) {
      cell[0] = i;
      continue;
    }
    // Words arrive in table order, so the last one written is the end of the run, and the start is
    // set only once.
    cell[2] = i;
    if (cell[1] == -1) cell[1] = i;
    const size_t letters = LetterCount(word);
    // The pointer goes into the string literal, which lives as long as the program. For "private1"
    // it points at "ivate1", with 8 - 7 = 1 digit and a length of 7.
    FRest[size_t(i)] = {word.data() + 2, int32_t(word.size() - letters)};
    FLengths[size_t(i)] = int32_t(letters);
  }
}

// The constructor has to be defined above this line, since constinit demands that the compiler can
// run it.
constinit const TTagStrs TTagStrs::FInstance{};

// Narrows by length, then by the first two letters, then compares what remains; the parameter
// matters only for words whose table entry ends in digits.
int32_t TTagStrs::Lookup(const TRtfToken& token) const {
  const size_t n = token.LetterCount;
  if (n == 0 || n > RtfControlWordMaxLength) return -1;
  const char* word = token.Start;
  // Unsigned subtraction wraps, so one comparison rejects characters on both sides of the
  // alphabet: 'B' is 66 - 97, which becomes a huge number.
  const unsigned first = unsigned(uint8_t(word[0])) - 'a';
  if (first >= 26) return -1;
  if (n == 1) return FOneLetter[first];
  const unsigned second = unsigned(uint8_t(word[1])) - 'a';
  if (second >= 26) return -1;
  const auto& cell = FTwoLetter[first * 26 + second];
  if (n == 2) return cell[0];
  if (cell[1] < 0) return -1;
  for (int32_t i = cell[1]; i <= cell[2]; ++i) {
    // Equal letter counts also keep the comparison below inside both words.
    if (size_t(FLengths[size_t(i)]) != n) continue;
    const TRest& rest = FRest[size_t(i)];
    if (std::memcmp(rest.Rest, word + 2, n - 2) != 0) continue;
    if (rest.SuffixLength > 0) {
      const size_t digits = size_t(rest.SuffixLength);
      // The digits follow the letters directly in the token's text. "private1" has 7 letters and
      // the parameter 1 and matches; "private2" and a bare "private" do not, and the search goes
      // on.
      if (RtfParamLength(token) != digits || std::memcmp(rest.Rest + (n - 2), word + n, digits) != 0) continue;
    }
    return i;
  }
  return -1;
}

// Order ignores case, so "fillColor" stands between "fHorizRule" and "fLine"; plain byte order
// would put it after "fStandardHR". A new entry needs its case-folded place and a larger size in
// the header's declaration too.
constexpr std::array<TRtfPictureProperty, 12> RtfPictureProperties = {{
    {"alignHR", 916},
    {"dxHeightHR", 917},
    {"dxWidthHR", 918},
    {"fFilled", 443},
    {"fHorizRule", 948},
    {"fillColor", 385},
    {"fLine", 508},
    {"fLockAspectRatio", 120},
    {"fNoshadeHR", 947},
    {"fStandardHR", 946},
    {"pctHR", 915},
    {"shapeType", 1},
}};

}  // namespace tessarin
