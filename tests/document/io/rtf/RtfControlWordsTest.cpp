/*
 * Checks the RTF keyword table and the two steps that use it: ScanRtfControlWord, which measures a
 * control word and folds its letters to lower case in the buffer, and LookupRtfKeyword, which
 * turns the resulting token into an index. That index is at once the position in RtfControlWords
 * and the value of the TRtfKeyword constant, and -1 stands for an unknown word. Scanning has to
 * come first, since the lookup compares with the lower-case table as it is. The last test looks at
 * the order of the separate picture property table.
 */
#include "document/io/rtf/RtfControlWords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace tessarin {

namespace {

// Scans the control word after the backslash at the start of text and looks it up, as the
// reader does. The buffer holds exactly the text, so a scan past its end would show in End
// (and to the sanitizers).
struct TScanned {
  // Holds the text without its backslash and without a closing zero. The token refers to these
  // bytes, so it is usable as long as this vector lives. Returning the struct by value keeps them
  // in place, while a copy's token would still refer to the first struct's buffer.
  std::vector<char> Buffer;
  TRtfToken Token;
  // Starts at -1, the value that LookupRtfKeyword gives for a word it does not know.
  int32_t Index = -1;
  // Read after the scan, this shows the folded letters, and also whether anything behind the word
  // was changed.
  std::string Text() const { return {Buffer.begin(), Buffer.end()}; }
};

// The text must begin with its backslash. The first character is dropped without being looked at,
// and an empty text would have none to drop.
TScanned ScanAndLookup(const std::string& text) {
  TScanned s;
  s.Buffer.assign(text.begin() + 1, text.end());
  // Gets the end of the buffer as a second pointer, because no closing zero marks it. For a word
  // like "\par" with nothing behind it, the scan has to stop at that pointer.
  ScanRtfControlWord(s.Buffer.data(), s.Buffer.data() + s.Buffer.size(), s.Token);
  s.Index = LookupRtfKeyword(s.Token);
  return s;
}

// Searches the table from the front and compares whole words, so the expected index does not come
// from the lookup that is being tested. A word outside the table gives -1, just like a failed
// lookup, so the words asked for here have to be in the table.
int32_t IndexOf(std::string_view word) {
  for (size_t i = 0; i < RtfControlWords.size(); ++i)
    if (RtfControlWords[i] == word) return int32_t(i);
  return -1;
}

}  // namespace

// Pins each constant to its spelling and its place. The reader gets an index from the lookup and
// treats it as a keyword, so an enum and a table that drift apart would make it act on the wrong
// word without any error.
TEST(RtfControlWordsTest, EveryKeywordNamesItsWord) {
  using K = TRtfKeyword;
  // The rows stand in the order of the enum: aenddoc is 0, aendnotes is 1, aftncn is 2. A new
  // keyword needs its row at the same place as in the enum and the table. The constants do_,
  // operator_ and template_ end in an underscore because the bare words are reserved in C++, while
  // their texts have none. In private1 the digit belongs to the word.
  const struct {
    TRtfKeyword Keyword;
    std::string_view Text;
  } cases[] = {
      {K::aenddoc, "aenddoc"}, {K::aendnotes, "aendnotes"}, {K::aftncn, "aftncn"}, {K::aftnnalc, "aftnnalc"},
      {K::aftnnar, "aftnnar"}, {K::aftnnauc, "aftnnauc"}, {K::aftnnchi, "aftnnchi"},
      {K::aftnnrlc, "aftnnrlc"}, {K::aftnnruc, "aftnnruc"}, {K::aftnrestart, "aftnrestart"},
      {K::aftnrstcont, "aftnrstcont"}, {K::aftnsep, "aftnsep"}, {K::aftnsepc, "aftnsepc"},
      {K::aftnstart, "aftnstart"}, {K::alntblind, "alntblind"}, {K::alt, "alt"},
      {K::annotation, "annotation"}, {K::atnauthor, "atnauthor"}, {K::atnicn, "atnicn"}, {K::atnid, "atnid"},
      {K::atnref, "atnref"}, {K::atntime, "atntime"}, {K::atrfend, "atrfend"}, {K::atrfstart, "atrfstart"},
      {K::author, "author"}, {K::autosavedorigfmt, "autosavedorigfmt"},
      {K::autosavedorigname, "autosavedorigname"}, {K::b, "b"}, {K::bkmkend, "bkmkend"},
      {K::bkmkstart, "bkmkstart"}, {K::blue, "blue"}, {K::brdrcf, "brdrcf"}, {K::brdrdash, "brdrdash"},
      {K::brdrdashd, "brdrdashd"}, {K::brdrdashdd, "brdrdashdd"}, {K::brdrdashdotstr, "brdrdashdotstr"},
      {K::brdrdashsm, "brdrdashsm"}, {K::brdrdb, "brdrdb"}, {K::brdrdot, "brdrdot"},
      {K::brdremboss, "brdremboss"}, {K::brdrengrave, "brdrengrave"}, {K::brdrhair, "brdrhair"},
      {K::brdrinset, "brdrinset"}, {K::brdrnone, "brdrnone"}, {K::brdroutset, "brdroutset"},
      {K::brdrs, "brdrs"}, {K::brdrth, "brdrth"}, {K::brdrthtnlg, "brdrthtnlg"},
      {K::brdrthtnmg, "brdrthtnmg"}, {K::brdrthtnsg, "brdrthtnsg"}, {K::brdrtnthlg, "brdrtnthlg"},
      {K::brdrtnthmg, "brdrtnthmg"}, {K::brdrtnthsg, "brdrtnthsg"}, {K::brdrtnthtnlg, "brdrtnthtnlg"},
      {K::brdrtnthtnmg, "brdrtnthtnmg"}, {K::brdrtnthtnsg, "brdrtnthtnsg"}, {K::brdrtriple, "brdrtriple"},
      {K::brdrw, "brdrw"}, {K::brdrwavy, "brdrwavy"}, {K::brdrwavydb, "brdrwavydb"}, {K::bullet, "bullet"},
      {K::buptim, "buptim"}, {K::bxe, "bxe"}, {K::caps, "caps"}, {K::cell, "cell"}, {K::cellx, "cellx"},
      {K::cf, "cf"}, {K::charscalex, "charscalex"}, {K::chcbpat, "chcbpat"}, {K::chcfpat, "chcfpat"},
      {K::chftn, "chftn"}, {K::chftnsep, "chftnsep"}, {K::chftnsepc, "chftnsepc"}, {K::chshdng, "chshdng"},
      {K::clbrdrb, "clbrdrb"}, {K::clbrdrl, "clbrdrl"}, {K::clbrdrr, "clbrdrr"}, {K::clbrdrt, "clbrdrt"},
      {K::clcbpat, "clcbpat"}, {K::clcfpat, "clcfpat"}, {K::clpadb, "clpadb"}, {K::clpadfb, "clpadfb"},
      {K::clpadfl, "clpadfl"}, {K::clpadfr, "clpadfr"}, {K::clpadft, "clpadft"}, {K::clpadl, "clpadl"},
      {K::clpadr, "clpadr"}, {K::clpadt, "clpadt"}, {K::clrltvwdth, "clrltvwdth"}, {K::clshdng, "clshdng"},
      {K::clvertalb, "clvertalb"}, {K::clvertalc, "clvertalc"}, {K::clvertalt, "clvertalt"},
      {K::clvmgf, "clvmgf"}, {K::clvmrg, "clvmrg"}, {K::colno, "colno"}, {K::colortbl, "colortbl"},
      {K::cols, "cols"}, {K::colsr, "colsr"}, {K::colsx, "colsx"}, {K::column, "column"}, {K::colw, "colw"},
      {K::comment, "comment"}, {K::company, "company"}, {K::contextualspace, "contextualspace"},
      {K::cpg, "cpg"}, {K::creatim, "creatim"}, {K::cs, "cs"}, {K::ctrl, "ctrl"}, {K::datafield, "datafield"},
      {K::deflang, "deflang"}, {K::deflangcoding, "deflangcoding"}, {K::deftab, "deftab"},
      {K::deleted, "deleted"}, {K::dn, "dn"}, {K::do_, "do"}, {K::doccomm, "doccomm"},
      {K::dptxbxtext, "dptxbxtext"}, {K::ds, "ds"}, {K::dskcharnr, "dskcharnr"}, {K::dskparnr, "dskparnr"},
      {K::dy, "dy"}, {K::embo, "embo"}, {K::emdash, "emdash"}, {K::emfblip, "emfblip"}, {K::endash, "endash"},
      {K::endnhere, "endnhere"}, {K::expnd, "expnd"}, {K::expndtw, "expndtw"}, {K::f, "f"},
      {K::facingp, "facingp"}, {K::falt, "falt"}, {K::fcharset, "fcharset"}, {K::fdecor, "fdecor"},
      {K::fet, "fet"}, {K::fi, "fi"}, {K::field, "field"}, {K::file, "file"}, {K::filetbl, "filetbl"},
      {K::fldinst, "fldinst"}, {K::fldrslt, "fldrslt"}, {K::fmodern, "fmodern"}, {K::fn, "fn"},
      {K::fnetwork, "fnetwork"}, {K::fnil, "fnil"}, {K::fontemb, "fontemb"}, {K::fontfile, "fontfile"},
      {K::fonttbl, "fonttbl"}, {K::footer, "footer"}, {K::footerf, "footerf"}, {K::footerl, "footerl"},
      {K::footerr, "footerr"}, {K::footery, "footery"}, {K::footnote, "footnote"}, {K::fprq, "fprq"},
      {K::froman, "froman"}, {K::fs, "fs"}, {K::fscript, "fscript"}, {K::fswiss, "fswiss"},
      {K::ftnalt, "ftnalt"}, {K::ftnbj, "ftnbj"}, {K::ftncn, "ftncn"}, {K::ftnnalc, "ftnnalc"},
      {K::ftnnar, "ftnnar"}, {K::ftnnauc, "ftnnauc"}, {K::ftnnchi, "ftnnchi"}, {K::ftnnrlc, "ftnnrlc"},
      {K::ftnnruc, "ftnnruc"}, {K::ftnrestart, "ftnrestart"}, {K::ftnrstcont, "ftnrstcont"},
      {K::ftnrstpg, "ftnrstpg"}, {K::ftnsep, "ftnsep"}, {K::ftnsepc, "ftnsepc"}, {K::ftnstart, "ftnstart"},
      {K::ftntj, "ftntj"}, {K::generator, "generator"}, {K::green, "green"}, {K::header, "header"},
      {K::headerf, "headerf"}, {K::headerl, "headerl"}, {K::headerr, "headerr"}, {K::headery, "headery"},
      {K::highlight, "highlight"}, {K::hr, "hr"}, {K::htmautsp, "htmautsp"}, {K::hyphauto, "hyphauto"},
      {K::hyphcaps, "hyphcaps"}, {K::hyphconsec, "hyphconsec"}, {K::hyphhotz, "hyphhotz"},
      {K::hyphpar, "hyphpar"}, {K::i, "i"}, {K::ilvl, "ilvl"}, {K::impr, "impr"}, {K::info, "info"},
      {K::intbl, "intbl"}, {K::ixe, "ixe"}, {K::jclisttab, "jclisttab"}, {K::jpegblip, "jpegblip"},
      {K::jpegdata, "jpegdata"}, {K::keep, "keep"}, {K::keepn, "keepn"}, {K::keepnoff, "keepnoff"},
      {K::keepoff, "keepoff"}, {K::kerning, "kerning"}, {K::keycode, "keycode"}, {K::keywords, "keywords"},
      {K::landscape, "landscape"}, {K::lang, "lang"}, {K::ldblquote, "ldblquote"},
      {K::levelfollow, "levelfollow"}, {K::leveljc, "leveljc"}, {K::levellegal, "levellegal"},
      {K::levelnfc, "levelnfc"}, {K::levelnorestart, "levelnorestart"}, {K::levelnumbers, "levelnumbers"},
      {K::levelpicture, "levelpicture"}, {K::levelstartat, "levelstartat"}, {K::leveltext, "leveltext"},
      {K::lfolevel, "lfolevel"}, {K::li, "li"}, {K::line, "line"}, {K::linebetcol, "linebetcol"},
      {K::list, "list"}, {K::listhybrid, "listhybrid"}, {K::listid, "listid"}, {K::listlevel, "listlevel"},
      {K::listoverride, "listoverride"}, {K::listoverridecount, "listoverridecount"},
      {K::listoverridestartat, "listoverridestartat"}, {K::listoverridetable, "listoverridetable"},
      {K::listpicture, "listpicture"}, {K::listsimple, "listsimple"}, {K::listtable, "listtable"},
      {K::listtext, "listtext"}, {K::lndscpsxn, "lndscpsxn"}, {K::lquote, "lquote"}, {K::ls, "ls"},
      {K::mac, "mac"}, {K::margb, "margb"}, {K::margbsxn, "margbsxn"}, {K::margl, "margl"},
      {K::marglsxn, "marglsxn"}, {K::margmirror, "margmirror"}, {K::margr, "margr"},
      {K::margrsxn, "margrsxn"}, {K::margt, "margt"}, {K::margtsxn, "margtsxn"}, {K::min, "min"},
      {K::mo, "mo"}, {K::nextfile, "nextfile"}, {K::nofpages, "nofpages"}, {K::nonshppict, "nonshppict"},
      {K::nosupersub, "nosupersub"}, {K::nowidctlpar, "nowidctlpar"}, {K::objalias, "objalias"},
      {K::objautlink, "objautlink"}, {K::objclass, "objclass"}, {K::objdata, "objdata"},
      {K::object, "object"}, {K::objemb, "objemb"}, {K::objh, "objh"}, {K::objhtml, "objhtml"},
      {K::objlink, "objlink"}, {K::objname, "objname"}, {K::objocx, "objocx"}, {K::objsect, "objsect"},
      {K::objtime, "objtime"}, {K::objw, "objw"}, {K::operator_, "operator"}, {K::outl, "outl"},
      {K::outlinelevel, "outlinelevel"}, {K::page, "page"}, {K::pagebb, "pagebb"},
      {K::pagebboff, "pagebboff"}, {K::paperh, "paperh"}, {K::paperw, "paperw"}, {K::par, "par"},
      {K::pard, "pard"}, {K::pghsxn, "pghsxn"}, {K::pgncont, "pgncont"}, {K::pgndec, "pgndec"},
      {K::pgnlcltr, "pgnlcltr"}, {K::pgnlcrm, "pgnlcrm"}, {K::pgnrestart, "pgnrestart"},
      {K::pgnstarts, "pgnstarts"}, {K::pgnucltr, "pgnucltr"}, {K::pgnucrm, "pgnucrm"}, {K::pgwsxn, "pgwsxn"},
      {K::pich, "pich"}, {K::pichgoal, "pichgoal"}, {K::picprop, "picprop"}, {K::picscalex, "picscalex"},
      {K::picscaley, "picscaley"}, {K::pict, "pict"}, {K::picw, "picw"}, {K::picwgoal, "picwgoal"},
      {K::plain, "plain"}, {K::pn, "pn"}, {K::pnf, "pnf"}, {K::pngblip, "pngblip"}, {K::pnhang, "pnhang"},
      {K::pnindent, "pnindent"}, {K::pnlvl, "pnlvl"}, {K::pnlvlblt, "pnlvlblt"}, {K::pnprev, "pnprev"},
      {K::pnseclvl, "pnseclvl"}, {K::pnstart, "pnstart"}, {K::pntext, "pntext"}, {K::pntxta, "pntxta"},
      {K::pntxtb, "pntxtb"}, {K::printim, "printim"}, {K::private1, "private1"}, {K::qc, "qc"}, {K::qj, "qj"},
      {K::ql, "ql"}, {K::qr, "qr"}, {K::rdblquote, "rdblquote"}, {K::red, "red"}, {K::result, "result"},
      {K::revtbl, "revtbl"}, {K::revtim, "revtim"}, {K::ri, "ri"}, {K::row, "row"}, {K::rquote, "rquote"},
      {K::rxe, "rxe"}, {K::s, "s"}, {K::sa, "sa"}, {K::saauto, "saauto"}, {K::saftnnalc, "saftnnalc"},
      {K::saftnnar, "saftnnar"}, {K::saftnnauc, "saftnnauc"}, {K::saftnnchi, "saftnnchi"},
      {K::saftnnrlc, "saftnnrlc"}, {K::saftnnruc, "saftnnruc"}, {K::saftnrestart, "saftnrestart"},
      {K::saftnrstcont, "saftnrstcont"}, {K::saftnstart, "saftnstart"}, {K::sb, "sb"},
      {K::sbasedon, "sbasedon"}, {K::sbauto, "sbauto"}, {K::sbkcol, "sbkcol"}, {K::sbkeven, "sbkeven"},
      {K::sbknone, "sbknone"}, {K::sbkodd, "sbkodd"}, {K::sbkpage, "sbkpage"}, {K::scaps, "scaps"},
      {K::sec, "sec"}, {K::sect, "sect"}, {K::sectd, "sectd"}, {K::sectfullsaved, "sectfullsaved"},
      {K::sftnbj, "sftnbj"}, {K::sftnnalc, "sftnnalc"}, {K::sftnnar, "sftnnar"}, {K::sftnnauc, "sftnnauc"},
      {K::sftnnchi, "sftnnchi"}, {K::sftnnrlc, "sftnnrlc"}, {K::sftnnruc, "sftnnruc"},
      {K::sftnrestart, "sftnrestart"}, {K::sftnrstcont, "sftnrstcont"}, {K::sftnrstpg, "sftnrstpg"},
      {K::sftnstart, "sftnstart"}, {K::sftntj, "sftntj"}, {K::shad, "shad"}, {K::shift, "shift"},
      {K::shpinst, "shpinst"}, {K::shppict, "shppict"}, {K::sl, "sl"}, {K::slmult, "slmult"}, {K::sn, "sn"},
      {K::snext, "snext"}, {K::sp, "sp"}, {K::stloverrides, "stloverrides"}, {K::strike, "strike"},
      {K::striked, "striked"}, {K::stylesheet, "stylesheet"}, {K::sub, "sub"}, {K::subject, "subject"},
      {K::super, "super"}, {K::sv, "sv"}, {K::tab, "tab"}, {K::tb, "tb"}, {K::tblseltype, "tblseltype"},
      {K::tc, "tc"}, {K::template_, "template"}, {K::title, "title"}, {K::titlepg, "titlepg"},
      {K::tldot, "tldot"}, {K::tlhyph, "tlhyph"}, {K::tlul, "tlul"}, {K::tqc, "tqc"}, {K::tqdec, "tqdec"},
      {K::tqr, "tqr"}, {K::trbrdrb, "trbrdrb"}, {K::trbrdrh, "trbrdrh"}, {K::trbrdrl, "trbrdrl"},
      {K::trbrdrr, "trbrdrr"}, {K::trbrdrt, "trbrdrt"}, {K::trbrdrv, "trbrdrv"}, {K::trcbpat, "trcbpat"},
      {K::trcfpat, "trcfpat"}, {K::trftswidth, "trftswidth"}, {K::trgaph, "trgaph"}, {K::trhdr, "trhdr"},
      {K::trkeep, "trkeep"}, {K::trleft, "trleft"}, {K::trowd, "trowd"}, {K::trpaddb, "trpaddb"},
      {K::trpaddfb, "trpaddfb"}, {K::trpaddfl, "trpaddfl"}, {K::trpaddfr, "trpaddfr"},
      {K::trpaddft, "trpaddft"}, {K::trpaddl, "trpaddl"}, {K::trpaddr, "trpaddr"}, {K::trpaddt, "trpaddt"},
      {K::trqc, "trqc"}, {K::trql, "trql"}, {K::trqr, "trqr"}, {K::trrh, "trrh"}, {K::trshdng, "trshdng"},
      {K::trwwidth, "trwwidth"}, {K::tx, "tx"}, {K::txe, "txe"}, {K::u, "u"}, {K::uc, "uc"}, {K::ud, "ud"},
      {K::ul, "ul"}, {K::ulc, "ulc"}, {K::uld, "uld"}, {K::uldash, "uldash"}, {K::uldashd, "uldashd"},
      {K::uldashdd, "uldashdd"}, {K::uldb, "uldb"}, {K::ulhwave, "ulhwave"}, {K::ulldash, "ulldash"},
      {K::ulnone, "ulnone"}, {K::ulth, "ulth"}, {K::ulthd, "ulthd"}, {K::ulthdash, "ulthdash"},
      {K::ulthdashd, "ulthdashd"}, {K::ulthdashdd, "ulthdashdd"}, {K::ulthldash, "ulthldash"},
      {K::ululdbwave, "ululdbwave"}, {K::ulw, "ulw"}, {K::ulwave, "ulwave"}, {K::up, "up"}, {K::upr, "upr"},
      {K::useltbaln, "useltbaln"}, {K::version, "version"}, {K::viewscale, "viewscale"},
      {K::viewzk, "viewzk"}, {K::vizariveva, "vizariveva"}, {K::widctlpar, "widctlpar"},
      {K::widowctrl, "widowctrl"}, {K::wmetafile, "wmetafile"}, {K::wrttarg, "wrttarg"},
      {K::wrttargrelto, "wrttargrelto"}, {K::wrttargtype, "wrttargtype"}, {K::xe, "xe"}, {K::yr, "yr"},
      {K::yxe, "yxe"}, {K::zoomtofitpage, "zoomtofitpage"}};
  // Stops the test when the numbers of rows and keywords differ. Otherwise a keyword added at the
  // end without a row would go unnoticed, because the loop runs over the rows.
  ASSERT_EQ(std::size(cases), size_t(RtfControlWordCount));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Compares the constant's value with the row's position. If two neighbours are swapped in the
    // enum, both rows fail. If a word is put in the middle without a row, the count above already
    // fails.
    EXPECT_EQ(size_t(cases[i].Keyword), i) << cases[i].Text;
    // Goes from the constant to its text, the opposite way to the lookup, and so catches a table
    // entry that is misspelled or out of place.
    EXPECT_EQ(RtfKeywordText(cases[i].Keyword), cases[i].Text);
  }
}

// Sends each table word through the scanner and the lookup and expects its own index back. A word
// that the lookup's search cannot reach, because of its place or its first letters, would show
// here.
TEST(RtfControlWordsTest, EveryWordIsFoundInAnyLetterCase) {
  for (size_t i = 0; i < RtfControlWords.size(); ++i) {
    const std::string word(RtfControlWords[i]);
    std::string upper = word;
    // The cast to uint8_t comes first because toupper is defined for unsigned char values and EOF.
    // A negative char would be outside its range.
    for (char& c : upper) c = char(std::toupper(uint8_t(c)));
    // Three ways for a word to end: at a space, at a brace with the word in capitals, and at the
    // end of the buffer. For private1 the digit is scanned as a parameter and still has to lead to
    // the same entry in all three.
    for (const std::string& text : {"\\" + word + " ", "\\" + upper + "{", "\\" + word}) {
      const TScanned s = ScanAndLookup(text);
      EXPECT_EQ(s.Index, int32_t(i)) << text;
    }
  }
}

// The scanner writes into the buffer it is given. These cases fix how far that goes: the letters
// of the word change, and the parameter, the spaces and the line ends behind it stay as they were.
TEST(RtfControlWordsTest, FoldsLetterCaseInTheBuffer) {
  // For "\trwWidth3000 x" the buffer becomes "trwwidth3000 x" and the index is that of trwwidth,
  // so 3000 is no part of the name. "\PAR" followed by a line end finds par and leaves both line
  // end characters alone.
  const struct {
    const char* Text;
    const char* Word;
    const char* BufferAfter;
  } cases[] = {
      {"\\B", "b", "b"},
      {"\\b", "b", "b"},
      {"\\PAR\r\n", "par", "par\r\n"},
      {"\\trwWidth3000 x", "trwwidth", "trwwidth3000 x"},
      {"\\trftsWidth2", "trftswidth", "trftswidth2"},
      {"\\ListOverrideStartAt", "listoverridestartat", "listoverridestartat"},
  };
  for (const auto& c : cases) {
    const TScanned s = ScanAndLookup(c.Text);
    EXPECT_EQ(s.Index, IndexOf(c.Word)) << c.Text;
    // The whole buffer is compared, not just the word, so a change behind the word would fail as
    // well.
    EXPECT_EQ(s.Text(), c.BufferAfter) << c.Text;
  }
}

// Words close to table words but not in it, among them words that share the third letter
// onwards with a word of another cell: only the run of the word's first two letters may match.
TEST(RtfControlWordsTest, WordsNotInTheTableAreNotFound) {
  // For example, clzariveva agrees with vizariveva from the third letter on, and vipadb with
  // clpadb, so a lookup that compared just the rest of a word would accept them. Others are a
  // letter short or long, such as pa and pars beside par. The forms of private have no digit,
  // another number, or a minus sign, and only 1 makes the table's word.
  const char* cases[] = {
      "\\q",          "\\j",          "\\zz",          "\\ab",          "\\pars",
      "\\pa",         "\\bkmkstar",   "\\clzariveva",  "\\vipadb",      "\\vlpadb",
      "\\xyzzy",      "\\ansi",       "\\rtf1",        "\\private",     "\\private2",
      "\\private12",  "\\private-1",  "\\listoverridestartatx",
      "\\abcdefghijklmnopqrstuvwxyz", "\\zzzzzzzzzzzzzzzzzzz",
  };
  // All of them must give exactly -1. The nearest entry, or the place where the word would be
  // inserted, would be taken for a valid keyword.
  for (const char* text : cases) EXPECT_EQ(ScanAndLookup(text).Index, -1) << text;
}

// The scanner splits "\private1" into the letters private and the parameter 1, yet the table holds
// it as one word. The lookup must therefore look at the digits too for this entry, and the
// parameter must still be readable afterwards.
TEST(RtfControlWordsTest, WordWithDigitsMatchesOnlyItsOwnParameter) {
  const TScanned s = ScanAndLookup("\\private1 {");
  EXPECT_EQ(s.Index, int32_t(TRtfKeyword::private1));
  EXPECT_EQ(RtfParamValue(s.Token), 1);
  // Here the digit is the last byte of the buffer, so comparing it must not depend on a character
  // that follows.
  EXPECT_EQ(ScanAndLookup("\\private1").Index, int32_t(TRtfKeyword::private1));
}

TEST(RtfControlWordsTest, LongAndOddTokensAreBounded) {
  // Built from 100000 capitals and a number of 20 digits, to exceed what small counters and a
  // 32-bit value can hold.
  const TScanned longWord = ScanAndLookup("\\" + std::string(100000, 'P') + "12345678901234567890");
  // The full length has to be kept. In a 16-bit counter 100000 would turn into 34464, and a length
  // that wrapped round far enough could pass for that of a short table word.
  EXPECT_EQ(longWord.Token.LetterCount, 100000u);
  EXPECT_EQ(longWord.Index, -1);
  // A number too large for 32 bits is held at the limit, 2147483647, and does not wrap into a
  // small or negative value.
  EXPECT_EQ(RtfParamValue(longWord.Token), INT32_MAX);

  // The byte 0xE9 is a letter in some code pages but not in a control word, so the scan ends after
  // two letters. The word is then pa, which the table does not have, and not par. In the literal
  // the escape ends before r because r is no hexadecimal digit.
  const TScanned highByte = ScanAndLookup("\\pa\xE9r");
  EXPECT_EQ(highByte.Token.LetterCount, 2u);
  EXPECT_EQ(highByte.Index, -1);

  // A token that no scan has filled is a valid question, and its answer is that there is no such
  // word.
  TRtfToken empty;
  EXPECT_EQ(LookupRtfKeyword(empty), -1);
  // The lookup does not fold letters itself. This token skips the scan, so its capital P matches
  // nothing although par is in the table. Code that builds tokens by hand has to supply lower
  // case.
  const char notFolded[] = "Par";
  EXPECT_EQ(LookupRtfKeyword(TRtfToken{notFolded, 3, 3}), -1);
}

// RtfParToken is a ready-made token that can be looked up without scanning any text. It must lead
// to the same index as a scanned "\par" and carry no parameter, or a paragraph end made from it
// would be handled differently from one in a file.
TEST(RtfControlWordsTest, ParTokenIsThePar) {
  EXPECT_EQ(LookupRtfKeyword(RtfParToken), int32_t(TRtfKeyword::par));
  EXPECT_EQ(RtfParamLength(RtfParToken), 0u);
}

// Comparing each name with the one before it proves the order of the whole table. The comparison
// is strict, so two names that differ only in letter case fail as well.
TEST(RtfControlWordsTest, PictureNamesAreSortedIgnoringCase) {
  // Folding matters for names with capitals inside: by plain byte values H (72) sorts before f
  // (102), while in lower case h comes after f. A new name has to be placed by its lower-case
  // form.
  auto folded = [](std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::tolower(uint8_t(c)));
    return r;
  };
  // Begins at 1 because the first name has none before it.
  for (size_t i = 1; i < RtfPictureProperties.size(); ++i)
    EXPECT_LT(folded(RtfPictureProperties[i - 1].Name), folded(RtfPictureProperties[i].Name));
  // Sample entries tie positions to names and numbers. Entry 4 has the number 948 and entry 11 the
  // number 1, so the numbers follow neither the position nor the order of the names. A property
  // inserted before them moves them and means changing the indices here.
  EXPECT_EQ(RtfPictureProperties[4].Name, "fHorizRule");
  EXPECT_EQ(RtfPictureProperties[4].Number, 948);
  EXPECT_EQ(RtfPictureProperties[11].Number, 1);
}

}  // namespace tessarin
