// RtfControlWords.h — every RTF control word the program reads or writes, identified by its index
// in one alphabetically sorted table, with the index that finds a scanned word's identifier, and
// the named picture properties of "\picprop" groups.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "document/io/rtf/RtfTokens.h"

namespace tessarin {

constexpr int32_t RtfControlWordCount = 461;
// The longest word's length: a longer token is answered at once.
constexpr size_t RtfControlWordMaxLength = 19;

// The index of each word in RtfControlWords, under its own name; the C++ keywords among them
// carry a trailing underscore. The reader dispatches on it, the writer emits by it.
enum class TRtfKeyword : int32_t {
  aenddoc, aendnotes, aftncn, aftnnalc, aftnnar, aftnnauc, aftnnchi, aftnnrlc, aftnnruc, aftnrestart,
  aftnrstcont, aftnsep, aftnsepc, aftnstart, alntblind, alt, annotation, atnauthor, atnicn, atnid, atnref,
  atntime, atrfend, atrfstart, author, autosavedorigfmt, autosavedorigname, b, bkmkend, bkmkstart, blue,
  brdrcf, brdrdash, brdrdashd, brdrdashdd, brdrdashdotstr, brdrdashsm, brdrdb, brdrdot, brdremboss,
  brdrengrave, brdrhair, brdrinset, brdrnone, brdroutset, brdrs, brdrth, brdrthtnlg, brdrthtnmg, brdrthtnsg,
  brdrtnthlg, brdrtnthmg, brdrtnthsg, brdrtnthtnlg, brdrtnthtnmg, brdrtnthtnsg, brdrtriple, brdrw, brdrwavy,
  brdrwavydb, bullet, buptim, bxe, caps, cell, cellx, cf, charscalex, chcbpat, chcfpat, chftn, chftnsep,
  chftnsepc, chshdng, clbrdrb, clbrdrl, clbrdrr, clbrdrt, clcbpat, clcfpat, clpadb, clpadfb, clpadfl, clpadfr,
  clpadft, clpadl, clpadr, clpadt, clrltvwdth, clshdng, clvertalb, clvertalc, clvertalt, clvmgf, clvmrg,
  colno, colortbl, cols, colsr, colsx, column, colw, comment, company, contextualspace, cpg, creatim, cs,
  ctrl, datafield, deflang, deflangcoding, deftab, deleted, dn, do_, doccomm, dptxbxtext, ds, dskcharnr,
  dskparnr, dy, embo, emdash, emfblip, endash, endnhere, expnd, expndtw, f, facingp, falt, fcharset, fdecor,
  fet, fi, field, file, filetbl, fldinst, fldrslt, fmodern, fn, fnetwork, fnil, fontemb, fontfile, fonttbl,
  footer, footerf, footerl, footerr, footery, footnote, fprq, froman, fs, fscript, fswiss, ftnalt, ftnbj,
  ftncn, ftnnalc, ftnnar, ftnnauc, ftnnchi, ftnnrlc, ftnnruc, ftnrestart, ftnrstcont, ftnrstpg, ftnsep,
  ftnsepc, ftnstart, ftntj, generator, green, header, headerf, headerl, headerr, headery, highlight, hr,
  htmautsp, hyphauto, hyphcaps, hyphconsec, hyphhotz, hyphpar, i, ilvl, impr, info, intbl, ixe, jclisttab,
  jpegblip, jpegdata, keep, keepn, keepnoff, keepoff, kerning, keycode, keywords, landscape, lang, ldblquote,
  levelfollow, leveljc, levellegal, levelnfc, levelnorestart, levelnumbers, levelpicture, levelstartat,
  leveltext, lfolevel, li, line, linebetcol, list, listhybrid, listid, listlevel, listoverride,
  listoverridecount, listoverridestartat, listoverridetable, listpicture, listsimple, listtable, listtext,
  lndscpsxn, lquote, ls, mac, margb, margbsxn, margl, marglsxn, margmirror, margr, margrsxn, margt, margtsxn,
  min, mo, nextfile, nofpages, nonshppict, nosupersub, nowidctlpar, objalias, objautlink, objclass, objdata,
  object, objemb, objh, objhtml, objlink, objname, objocx, objsect, objtime, objw, operator_, outl,
  outlinelevel, page, pagebb, pagebboff, paperh, paperw, par, pard, pghsxn, pgncont, pgndec, pgnlcltr,
  pgnlcrm, pgnrestart, pgnstarts, pgnucltr, pgnucrm, pgwsxn, pich, pichgoal, picprop, picscalex, picscaley,
  pict, picw, picwgoal, plain, pn, pnf, pngblip, pnhang, pnindent, pnlvl, pnlvlblt, pnprev, pnseclvl, pnstart,
  pntext, pntxta, pntxtb, printim, private1, qc, qj, ql, qr, rdblquote, red, result, revtbl, revtim, ri, row,
  rquote, rxe, s, sa, saauto, saftnnalc, saftnnar, saftnnauc, saftnnchi, saftnnrlc, saftnnruc, saftnrestart,
  saftnrstcont, saftnstart, sb, sbasedon, sbauto, sbkcol, sbkeven, sbknone, sbkodd, sbkpage, scaps, sec, sect,
  sectd, sectfullsaved, sftnbj, sftnnalc, sftnnar, sftnnauc, sftnnchi, sftnnrlc, sftnnruc, sftnrestart,
  sftnrstcont, sftnrstpg, sftnstart, sftntj, shad, shift, shpinst, shppict, sl, slmult, sn, snext, sp,
  stloverrides, strike, striked, stylesheet, sub, subject, super, sv, tab, tb, tblseltype, tc, template_,
  title, titlepg, tldot, tlhyph, tlul, tqc, tqdec, tqr, trbrdrb, trbrdrh, trbrdrl, trbrdrr, trbrdrt, trbrdrv,
  trcbpat, trcfpat, trftswidth, trgaph, trhdr, trkeep, trleft, trowd, trpaddb, trpaddfb, trpaddfl, trpaddfr,
  trpaddft, trpaddl, trpaddr, trpaddt, trqc, trql, trqr, trrh, trshdng, trwwidth, tx, txe, u, uc, ud, ul, ulc,
  uld, uldash, uldashd, uldashdd, uldb, ulhwave, ulldash, ulnone, ulth, ulthd, ulthdash, ulthdashd,
  ulthdashdd, ulthldash, ululdbwave, ulw, ulwave, up, upr, useltbaln, version, viewscale, viewzk, vizariveva,
  widctlpar, widowctrl, wmetafile, wrttarg, wrttargrelto, wrttargtype, xe, yr, yxe, zoomtofitpage
};

// Lower-case words in strict byte order; the only one that is not all letters, "private1",
// ends in the digits that the scanner hands over as its parameter.
extern const std::array<std::string_view, RtfControlWordCount> RtfControlWords;

inline std::string_view RtfKeywordText(TRtfKeyword keyword) { return RtfControlWords[size_t(keyword)]; }

// The lookup index over RtfControlWords: one- and two-letter words are found in one step, and
// longer ones by a scan of the few words that share their first two letters, lengths compared
// first. It is a constant, built by the compiler, so no start-up order can reach it unbuilt.
class TTagStrs {
public:
  TTagStrs(const TTagStrs&) = delete;
  TTagStrs& operator=(const TTagStrs&) = delete;

  static const TTagStrs& Instance() { return FInstance; }

  // The index of the token's word, -1 when it is not in the table. Expects folded letters, as
  // ScanRtfControlWord leaves them; anything else is simply not found.
  int32_t Lookup(const TRtfToken& token) const;

private:
  constexpr TTagStrs();

  static const TTagStrs FInstance;

  struct TRest {
    const char* Rest = nullptr;  // the word's third character
    int32_t SuffixLength = 0;    // digits after the letters, compared with the parameter
  };

  std::array<int32_t, 26> FOneLetter{};
  // Per first and second letter: [0] the two-letter word; [1] and [2] the first and last of
  // the longer words that begin with these letters, a contiguous run as the table is sorted.
  std::array<std::array<int32_t, 3>, 26 * 26> FTwoLetter{};
  std::array<TRest, RtfControlWordCount> FRest{};
  // Letter count of each word of three or more letters, 0 for shorter words.
  std::array<int32_t, RtfControlWordCount> FLengths{};
};

inline int32_t LookupRtfKeyword(const TRtfToken& token) { return TTagStrs::Instance().Lookup(token); }

// A named property of a picture (a shape property) and the number it is stored under.
struct TRtfPictureProperty {
  std::string_view Name;
  int32_t Number;
};

// Sorted by name without regard to case; "\sn" names are looked up the same way.
extern const std::array<TRtfPictureProperty, 12> RtfPictureProperties;

}  // namespace tessarin
