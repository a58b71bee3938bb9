/*
 * Walks the RTF bytes group by group and turns them into paragraph text, formatting tags and
 * document properties. ReadRtf builds the reader, Read sets up the tables and enters
 * ReadGroupContent, which hands backslash words to ReadBackslash and destination groups to
 * DispatchIfDestination and DispatchDestination. Destination handlers recurse into
 * ReadGroupContent or collect plain text with ReadDestinationTextInto. They share the buffer
 * cursor, the state stack, FGroupDepth and FDestinationNesting, and a handler has to leave the
 * cursor behind its group's closing brace, or the groups around it are closed at the wrong place.
 */
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <exception>
#include <string_view>

#include "document/io/IMessageBoxes.h"
#include "document/io/ReaderServices.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/TDocLoader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

using K = TRtfKeyword;

// The words that open a destination when they stand first in a group, by index.
constexpr std::array DestinationWords = {
    K::aftncn,     K::aftnsep,   K::aftnsepc,    K::annotation,  K::atnauthor,   K::atnicn,
    K::atnid,      K::atnref,    K::atntime,     K::atrfend,     K::atrfstart,   K::author,
    K::autosavedorigfmt, K::autosavedorigname, K::bkmkend, K::bkmkstart, K::buptim, K::colortbl,
    K::comment,    K::company,   K::creatim,     K::datafield,   K::do_,         K::doccomm,
    K::dptxbxtext, K::falt,      K::field,       K::file,        K::filetbl,     K::fldinst,
    K::fldrslt,    K::fnetwork,  K::fontemb,     K::fontfile,    K::fonttbl,     K::footer,
    K::footerf,    K::footerl,   K::footerr,     K::footnote,    K::ftncn,       K::ftnsep,
    K::ftnsepc,    K::generator, K::header,      K::headerf,     K::headerl,     K::headerr,
    K::info,       K::jpegdata,  K::keywords,    K::levelnumbers, K::leveltext,  K::lfolevel,
    K::list,       K::listlevel, K::listoverride, K::listoverridetable, K::listpicture, K::listtable,
    K::listtext,   K::nextfile,  K::nonshppict,  K::objalias,    K::objclass,    K::objdata,
    K::object,     K::objname,   K::objsect,     K::objtime,     K::operator_,   K::picprop,
    K::pict,       K::pn,        K::pnseclvl,    K::pntext,      K::pntxta,      K::pntxtb,
    K::printim,    K::private1,  K::result,      K::revtbl,      K::revtim,      K::rxe,
    K::shpinst,    K::shppict,   K::sp,          K::stylesheet,  K::subject,     K::tc,
    K::template_,  K::title,     K::txe,         K::ud,          K::upr,         K::xe,
};
static_assert(DestinationWords.size() == 96);
// IsDestinationWord finds words here by binary search, so a word out of enum order could be missed
// and its group read as ordinary text.
static_assert(std::is_sorted(DestinationWords.begin(), DestinationWords.end()));

bool IsGroupLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsGroupHexDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A control word is at most 19 letters, a sign, ten digits and a blank; looking this far ahead
// lets every step read a whole word without meeting the end of the buffer mid-word.
constexpr int32_t LookAhead = 64;

// The format number of a safe copy's former format name, compared exactly.
int32_t FormatOfExtension(std::string_view name) {
  // The position in this list is the number returned, so DOCX gives 2 and reordering the names
  // changes the result. Lower-case names do not match and give UndefValue.
  static constexpr std::string_view Names[] = {"RTF", "DOC", "DOCX", "ODT", "COD", "WRI", "TXT"};
  for (size_t i = 0; i < std::size(Names); ++i)
    if (Names[i] == name) return int32_t(i);
  return UndefValue;
}

// The special character that stands for a character no single-byte code page holds; 0 for none.
uint8_t SpecialCharKind(char16_t ch) {
  // The Windows byte values 150 and 151 count as dashes too, beside the Unicode values 8211 and
  // 8212.
  switch (ch) {
    case 9: return PlainCode::Tab;
    case 150: case 8211: return PlainCode::EnDash;
    case 151: case 8212: return PlainCode::EmDash;
    case 160: return PlainCode::NoBreakSpace;
    case 173: case 8209: return PlainCode::NonBreakingHyphen;
    case 8194: return PlainCode::EnSpace;
    case 8195: return PlainCode::EmSpace;
    case 8197: return PlainCode::QuarterEmSpace;
    default: return 0;
  }
}

// Days since 30 December 1899 with the time of day as fraction; the current time when the
// parts make no valid date or time.
double CombineDate(const std::array<int32_t, 6>& parts) {
  using namespace std::chrono;
  // The parts are year, month, day, hour, minute and second. Noon on 1 January 1900 is two days
  // after the base date plus half a day, so it gives 2.5.
  const int32_t year = parts[0];
  const int32_t month = parts[1];
  const int32_t day = parts[2];
  const bool timeValid = parts[3] >= 0 && parts[3] < 24 && parts[4] >= 0 && parts[4] < 60 && parts[5] >= 0 &&
                         parts[5] < 60;
  // A date group without any date words leaves the parts at 0, and year 0 ends up here. The ranges
  // are checked before month and day are cast to unsigned.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || !timeValid) return NowDateTime();
  const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                            std::chrono::day(unsigned(day))};
  // The checks above let 31 April or 30 February through; only the calendar check catches them.
  if (!date.ok()) return NowDateTime();
  const auto days = (sys_days(date) - sys_days(1899y / December / 30)).count();
  return double(days) + (parts[3] * 3600.0 + parts[4] * 60.0 + parts[5]) / 86400.0;
}

// Ends a read that wanted only the document's properties once the information group is
// through; not an error, so that no handler on the way up takes it for one.
struct TPropertiesRead {};

// Counts a nesting level for the length of a scope.
class TNestingGuard {
public:
  // The count goes down again in the destructor, so it is also right when an exception such as
  // TPropertiesRead leaves the scope. The counter is held by reference and must outlive the guard.
  explicit TNestingGuard(int32_t& counter) : FCounter(counter) { ++FCounter; }
  // A copy would lower the counter a second time.
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;
  ~TNestingGuard() { --FCounter; }

private:
  int32_t& FCounter;
};

}  // namespace

// Returns true when the text, or just the wanted properties, were read. An abort gives false
// without a message; a standard exception gives false and, for a document loaded from a file, a
// message box where one can be shown.
bool ReadRtf(TLoadContext& context) {
  try {
    TRtfReader reader(context);
    reader.Read();
    return true;
  } catch (const TPropertiesRead&) {
    // The properties are stored by now, so the read counts as a success although the text was left
    // unread.
    return true;
  } catch (const TAbort&) {
    return false;
  } catch (const std::exception&) {
    if (context.Options.Source == DocSource::File) {
      if (IMessageBoxes* boxes = MessageBoxes()) {
        const std::string name = context.Options.FileName.string();
        boxes->ShowMessageBox(Utf8ToWide("Error opening document \"" + name + "\"."), MessageKind::Error,
                              MessageButtons::Ok);
      }
    }
    return false;
  }
}

void RegisterRtfReader() { SetDocReader(TDocFormat::Rtf, [](TLoadContext& context) { return ReadRtf(context); }); }

// The first stack entry is the state outside the groups. PopReaderState refuses to remove it, so
// surplus closing braces cannot empty the stack.
TRtfReader::TRtfReader(TLoadContext& context) : FContext(context), FCharFormat(DefCharFormat()) {
  FStateStack.reserve(4);
  FStateStack.push_back({FCharFormat, context.DefaultParFormat, FUnicodeSkip, false});
  TRtfFontEntry defaultFont;
  // The largest number keeps this entry at the end of a list ordered by FileNumber, which the
  // binary search in DefaultTextFont relies on.
  defaultFont.FileNumber = INT32_MAX;
  defaultFont.FontIndex = DefCharFormat()[CharValue::Font];
  defaultFont.Name = "Times New Roman";
  defaultFont.Charset = DefaultCharset();
  FFonts.push_back(std::move(defaultFont));
}

void TRtfReader::Read() {
  // An encrypted document reaches the reader deciphered, without its header.
  Par().Format() = FContext.DefaultParFormat;
  BeginTables();
  BeginStructure();
  // The outermost group saves no state, so its final formatting is not rolled back and no closing
  // tags are written for it. Reading stops at its closing brace; bytes behind it are ignored.
  ReadGroup(false);
  // Fields and bookmarks whose end never came are still in OpenFields here, so this has to wait
  // until the text is through.
  CloseOpenFields(FContext);
  ResolvePictureBullets();
  FinishStructure();
}

// --- buffer and content helpers ---

TPar& TRtfReader::Par() const { return *FContext.CurrentPar; }

// The reading loops fetch this pointer again after each EnsureLookahead and do not carry it across
// a refill.
uint8_t* TRtfReader::Cursor() const { return FContext.Buffer.Data() + FContext.Buffer.Cursor(); }

int32_t TRtfReader::Unread() const { return FContext.Buffer.Unread(); }

// Clamped to what is left, so stepping two bytes over a lone backslash at the end of the data
// stops at the end.
void TRtfReader::Advance(int32_t count) { FContext.Buffer.Advance(std::min(count, Unread())); }

// The loops call this first in each round and then take Unread() == 0 for the end of the data.
void TRtfReader::EnsureLookahead() {
  TReadBuffer& buffer = FContext.Buffer;
  if (!buffer.EndOfData() && buffer.Unread() < LookAhead) buffer.Fill();
}

// Inside the style sheet, character words shape the style being defined; elsewhere they change the
// running format. ParTarget makes the same choice, but outside a style it writes straight into the
// current paragraph.
TCharFormat& TRtfReader::CharTarget() {
  return HasFlag(RtfReaderFlag::InStyleSheet) && FCurrentStyle ? FCurrentStyle->CharFormat : FCharFormat;
}

TParFormat& TRtfReader::ParTarget() {
  return HasFlag(RtfReaderFlag::InStyleSheet) && FCurrentStyle ? FCurrentStyle->ParFormat : Par().Format();
}

// Content and Plain grow together: each character has one byte in Plain, which is what paragraph
// positions count. A zero byte in Content starts a tag, so the text passed in must not contain
// one.
void TRtfReader::AppendRawText(const uint8_t* text, int32_t count) {
  TPar& par = Par();
  par.Content().AppendBuffer(text, count);
  par.Plain().AppendBuffer(text, count);
}

void TRtfReader::AppendText(uint8_t* text, int32_t count) {
  // The test has to come first, as DecodesText also builds the lead-byte table in FCodePages that
  // AppendCodePageText then looks up.
  if (DecodesText()) AppendCodePageText(text, count);
  else AppendRawText(text, count);
}

// Content gets a whole tag, Plain just the code, so the character still counts as one position.
void TRtfReader::AppendSpecial(uint8_t code) {
  TPar& par = Par();
  AppendTag(par.Content(), TagKinds::SpecialChar, code);
  par.Plain().AppendByte(code);
}

// Plain holds only a placeholder byte; the character itself is found in the tag's value.
void TRtfReader::AppendUnicodeTag(char16_t ch) {
  TPar& par = Par();
  AppendTag(par.Content(), TagKinds::UnicodeChar, int32_t(ch));
  par.Plain().AppendByte(PlainCode::UnicodeChar);
}

// Pass convert as false for bytes that are already in their final page. AppendCodePageText calls
// back with plain ASCII runs that way; with true, a font that needs decoding would send the two
// functions round in an endless recursion.
void TRtfReader::AppendDecodedBytes(uint8_t* bytes, int32_t count, bool convert) {
  // In a double-byte page the typographic bytes may be halves of characters.
  if (convert && DecodesText()) {
    AppendCodePageText(bytes, count);
    return;
  }
  int32_t i = 0;
  while (i < count) {
    const int32_t run = CountOrdinaryChars(bytes + i, count - i);
    if (run > 0) {
      if (convert) AppendText(bytes + i, run);
      else AppendRawText(bytes + i, run);
      i += run;
      continue;
    }
    const uint8_t b = bytes[i++];
    // Only bytes that end an ordinary run get here. Typographic ones become special characters,
    // other control bytes are dropped, and the rest are stored as they are.
    if (TypographicToSpecial(FContext, b)) continue;
    if (b >= 32) AppendRawText(&b, 1);
  }
}

int32_t TRtfReader::CurrentCodePage() const {
  const int32_t charset = CurrentCharset();
  // Mac Roman has no character set of the program's own: the reader keeps such fonts in their
  // Western set, and a font whose set the program does not know is read the same way.
  if (HasFlag(RtfReaderFlag::MacText) && (charset == 0 || !IsKnownCharset(charset))) return CodePageMacRoman;
  return CurrentFontCodePage(charset);
}

int32_t TRtfReader::DefaultTextFont() const {
  if (FDefaultFontNumber) {
    // Needs FFonts ordered by FileNumber. When \deff is missing or names a number the table lacks,
    // the default format's font is used.
    const auto at = std::lower_bound(FFonts.begin(), FFonts.end(), *FDefaultFontNumber,
                                     [](const TRtfFontEntry& e, int32_t n) { return e.FileNumber < n; });
    if (at != FFonts.end() && at->FileNumber == *FDefaultFontNumber) return at->FontIndex;
  }
  return DefCharFormat()[CharValue::Font];
}

int32_t TRtfReader::DocumentCharset() const {
  // Mac Roman text is converted as it is read (\mac), into fonts of the Western set.
  if (FAnsiCodePage == CodePageMacRoman) return 0;
  // UndefValue means the code page has no character set known to the program; RegisterFonts passes
  // the result on for fonts that name no set themselves.
  return IsKnownCharsetCodePage(FAnsiCodePage) ? CodePageToCharset(FAnsiCodePage) : UndefValue;
}

// --- the state stack ---

void TRtfReader::PushReaderState() {
  RegisterTempTabs(Par().Format());
  // Saves the state as it stands before the group; the live values stay in FCharFormat, Par() and
  // the flags. Each push needs one matching PopReaderState.
  FStateStack.push_back({FCharFormat, Par().Format(), FUnicodeSkip, SkippingText()});
}

void TRtfReader::PopReaderState(bool appendTags) {
  // The start entry stays: it is the state outside every group.
  if (FStateStack.size() <= 1) return;
  // Copied rather than referenced, because the entry is destroyed by the next line.
  const TRtfGroupState saved = FStateStack.back();
  FStateStack.pop_back();
  TMemory& content = Par().Content();
  // The value's index doubles as its tag kind. After "{\b x} y" only bold differs from the saved
  // format, so with appendTags a single tag turns it off before " y" is stored.
  for (int32_t value = CharValue::Count - 1; value >= 0; --value) {
    if (FCharFormat[value] == saved.Char[value]) continue;
    FCharFormat[value] = saved.Char[value];
    if (appendTags) AppendTag(content, uint8_t(value), saved.Char[value]);
  }
  // This goes to the paragraph that is current now, which after a paragraph break inside the group
  // is not the one current at the push.
  Par().Format() = saved.Par;
  FUnicodeSkip = saved.UnicodeSkip;
  SetFlag(RtfReaderFlag::SkipText, saved.SkipText);
}

// --- groups ---

void TRtfReader::ReadGroup(bool push) {
  EnsureLookahead();
  if (Unread() == 0) return;
  // Data that does not start with a brace is read as if it stood inside a group.
  if (*Cursor() == '{') {
    if (DispatchIfDestination()) return;
    Advance(1);
  }
  ReadGroupContent(push);
}

// Expects the cursor on the opening brace. True means the whole group was consumed, either handled
// or skipped; false means the cursor has not moved and the caller must open the group itself. "{\b
// x}" gives false, while "{\*\foo x}" with a word not in the list is skipped and gives true.
bool TRtfReader::DispatchIfDestination() {
  EnsureLookahead();
  const char* text = reinterpret_cast<const char*>(Cursor());
  const char* end = text + Unread();
  // Line breaks mean nothing in RTF, and some writers put them, or blanks, between the brace
  // and "\*" or a destination word ("{ \fonttbl"). Blanks in front of anything else stay text:
  // nothing is consumed unless a destination follows.
  const auto skipBreaks = [&](int32_t offset) {
    while (offset < Unread() && (text[offset] == '\r' || text[offset] == '\n' || text[offset] == ' ')) ++offset;
    return offset;
  };
  int32_t offset = skipBreaks(1);
  const bool ignorable = offset + 1 < Unread() && text[offset] == '\\' && text[offset + 1] == '*';
  if (ignorable) {
    offset += 2;
    while (offset < Unread() && (text[offset] == ' ' || text[offset] == '\r' || text[offset] == '\n')) ++offset;
  }
  int32_t index = -1;
  TRtfToken token;
  if (IsRtfControlWord(text + offset, end)) {
    ScanRtfControlWord(const_cast<char*>(text) + offset + 1, end, token);
    index = LookupRtfKeyword(token);
  }
  const bool destination = IsDestinationWord(index);
  // token.Start is set only when a control word was scanned, so a group that starts with text does
  // not come in here.
  if (index < 0 && token.Start && IsNoNestedTablesGroup(token)) {
    SkipGroup();
    return true;
  }
  // Too deep, an ignorable group without a destination of ours, or a destination nested too
  // deep: skipped whole, without recursion.
  if (FGroupDepth >= MaxGroupDepth || (ignorable && !destination) ||
      (destination && FDestinationNesting >= MaxDestinationNesting)) {
    SkipGroup();
    return true;
  }
  if (!destination) return false;
  // The offset is that of the word's backslash and token.End counts from behind it. In
  // "{\*\fldinst" the offset is 3, so the cursor moves 4 + token.End bytes and stands behind the
  // word.
  Advance(offset + 1 + int32_t(token.End));
  DispatchDestination(index);
  return true;
}

void TRtfReader::ReadGroupContent(bool push) {
  // FGroupDepth counts this call and the ordinary groups opened in its loop. Those groups do not
  // recurse, so only destinations use up call stack.
  TNestingGuard outer(FGroupDepth);
  if (push) PushReaderState();
  int32_t nested = 0;  // ordinary groups opened inside this one and not closed yet
  for (;;) {
    EnsureLookahead();
    if (Unread() == 0) break;
    uint8_t* p = Cursor();
    const uint8_t c = *p;
    // A lead byte waiting for its second half must be settled before a brace or a word changes the
    // font; otherwise the halves would be joined in different code pages.
    EndLeadUnlessText();
    if (c == '}') {
      Advance(1);
      // With no inner group open, this brace closes the group the call was made for.
      if (nested == 0) break;
      --nested;
      --FGroupDepth;
      PopReaderState();
    } else if (c == '{') {
      // Groups at MaxGroupDepth are skipped inside this call, which is what bounds the stack push
      // and the count below.
      if (DispatchIfDestination()) continue;
      PushReaderState();
      Advance(1);
      ++nested;
      ++FGroupDepth;
    } else if (c == '\\') {
      ReadBackslash();
    } else if (c == '\t' || c == 150 || c == 151 || c == 160) {
      Advance(1);
      if (SkippingText()) continue;
      // In a double-byte page 150, 151 or 160 may be half of a character, so they are decoded
      // there and become a dash or a fixed space elsewhere. A tab is never such a half.
      if (c != '\t' && DecodesText()) AppendCodePageText(&c, 1);
      else TypographicToSpecial(FContext, c);
    } else if (c < 32) {
      Advance(1);
    } else {
      const int32_t run = CountOrdinaryChars(p, Unread());
      if (!SkippingText()) AppendText(p, run);
      Advance(run);
    }
  }
  // A closing brace has already settled the waiting lead byte above; this is for data that ends
  // right behind one.
  FlushPendingLead();
  // Data that ended inside groups closes them all.
  for (; nested > 0; --nested) {
    --FGroupDepth;
    PopReaderState();
  }
  if (push) PopReaderState();
  FContext.UpdateLoadingProgress();
}

void TRtfReader::ReadBackslash() {
  if (Unread() < 2) {
    Advance(1);
    return;
  }
  uint8_t* p = Cursor();
  const uint8_t next = p[1];
  if (IsGroupLetter(next)) {
    TRtfToken token;
    ScanRtfControlWord(reinterpret_cast<char*>(p) + 1, reinterpret_cast<const char*>(p) + Unread(), token);
    // The cursor moves on before the word is applied, so that a handler reading further, as
    // ReadUnicodeWord does, starts behind the word.
    Advance(1 + int32_t(token.End));
    const int32_t index = LookupRtfKeyword(token);
    if (index >= 0) ApplyControlWord(token, index, CharTarget(), ParTarget());
    else ApplyUnlistedWord(token);
    return;
  }
  switch (next) {
    // A backslash before a line break means the same as \par.
    case '\n':
    case '\r':
      Advance(2);
      ApplyControlWord(RtfParToken, int32_t(K::par), CharTarget(), ParTarget());
      return;
    case '\'':
      ReadHexEscapes();
      return;
    default:
      break;
  }
  Advance(2);
  // Only symbols are dropped in skipped text. Control words were applied above regardless, since
  // they may change the state that skipping depends on.
  if (SkippingText()) return;
  switch (next) {
    case '-': AppendSpecial(PlainCode::OptionalHyphen); break;
    case '_': AppendSpecial(PlainCode::NonBreakingHyphen); break;
    case '~': AppendSpecial(PlainCode::NoBreakSpace); break;
    case '\\':
    case '{':
    case '}': {
      uint8_t byte = next;  // may be the trail byte of a double-byte character
      AppendText(&byte, 1);
      break;
    }
    default: break;
  }
}

void TRtfReader::ApplyUnlistedWord(const TRtfToken& token) {
  const std::string_view letters(token.Start, token.LetterCount);
  // Kept as a number because \deff stands in front of the font table; RegisterFonts and
  // DefaultTextFont turn it into a font later.
  if (letters == "deff") FDefaultFontNumber = RtfParamValue(token);
  else if (letters == "ansicpg") FAnsiCodePage = RtfParamValue(token);
  else ApplyNestedTableWord(token);
}

void TRtfReader::ReadHexEscapes() {
  uint8_t* p = Cursor();
  // An escape such as \'e9 takes four bytes, so the length is rounded down to a multiple of four.
  // The bytes are decoded in place from p on: with two escapes and four other bytes, available is
  // 12, left is 4 and count is 2, and the cursor then moves 8.
  const int32_t available = Unread() & ~3;
  const int32_t left = int32_t(DecodeRtfHexEscapes(reinterpret_cast<char*>(p), size_t(available)));
  const int32_t count = (available - left) / 4;
  if (count == 0) {
    // "\'" without two digits: dropped, what follows is read as it stands.
    Advance(2);
    return;
  }
  // Neighbouring escapes are passed on together, so both halves of a double-byte character arrive
  // in one piece.
  if (!SkippingText()) AppendDecodedBytes(p, count, true);
  Advance(count * 4);
}

// For a cursor on the opening brace, which itself raises the level to 1.
void TRtfReader::SkipGroup() { SkipGroupLevels(0); }

// For a cursor already inside the group, whose opening brace has been read.
void TRtfReader::SkipRestOfGroup() { SkipGroupLevels(1); }

// Hands the group's own control words to the callback and drops its loose text. Destination groups
// inside it are still dispatched, other inner groups are skipped, and the cursor ends behind the
// closing brace.
void TRtfReader::ReadGroupWords(const std::function<void(const TRtfToken& token, int32_t index)>& onWord) {
  while (!GroupEnded()) {
    uint8_t* p = Cursor();
    const uint8_t c = *p;
    if (c == '{') {
      if (!DispatchIfDestination()) SkipGroup();
    } else if (c == '\\' && Unread() >= 2 && IsGroupLetter(p[1])) {
      TRtfToken token;
      ScanRtfControlWord(reinterpret_cast<char*>(p) + 1, reinterpret_cast<const char*>(p) + Unread(), token);
      Advance(1 + int32_t(token.End));
      onWord(token, LookupRtfKeyword(token));
    } else {
      // A backslash takes the next byte along, so an escaped brace does not end the group.
      Advance(c == '\\' ? 2 : 1);
    }
  }
}

// Consumes the closing brace when it returns true, so it must not be asked twice for the same
// group. The end of the data counts as the end of the group, or loops on this test would never
// stop.
bool TRtfReader::GroupEnded() {
  EnsureLookahead();
  if (Unread() == 0) return true;
  if (*Cursor() != '}') return false;
  Advance(1);
  return true;
}

// Takes the result of LookupRtfKeyword as it is; the -1 of an unknown word gives false.
bool TRtfReader::IsDestinationWord(int32_t index) {
  return index >= 0 && std::binary_search(DestinationWords.begin(), DestinationWords.end(), TRtfKeyword(index));
}

void TRtfReader::SkipGroupLevels(int64_t level) {
  // A backslash takes the byte after it along, so escaped braces do not count.
  for (;;) {
    EnsureLookahead();
    if (Unread() == 0) return;
    const uint8_t* p = Cursor();
    const uint8_t c = *p;
    if (c == '\\') {
      Advance(2);
    } else if (c == '{') {
      Advance(1);
      ++level;
    } else if (c == '}') {
      Advance(1);
      if (--level <= 0) return;
    } else {
      int32_t run = 1;
      const int32_t unread = Unread();
      while (run < unread && p[run] != '\\' && p[run] != '{' && p[run] != '}') ++run;
      Advance(run);
    }
  }
}

// Completes ReadDestinationText and ReadDestinationTextWide, which stop in front of the closing
// brace. Blanks and line breaks before the brace are passed over; anything else is left for the
// next reader.
void TRtfReader::StepOverClosingBrace() {
  for (;;) {
    EnsureLookahead();
    if (Unread() == 0) return;
    const uint8_t c = *Cursor();
    if (c == '}') {
      Advance(1);
      return;
    }
    if (c != ' ' && c != '\r' && c != '\n') return;
    Advance(1);
  }
}

// --- destinations ---

void TRtfReader::DispatchDestination(int32_t index) {
  // Handlers can come back here through ReadGroupContent, and DispatchIfDestination skips groups
  // once this count reaches its limit.
  TNestingGuard nesting(FDestinationNesting);
  TDoc& doc = FContext.Doc;
  TDocProps& props = doc.Props();
  std::u16string* property = nullptr;
  switch (TRtfKeyword(index)) {
    case K::info:
      ReadGroupContent(false);
      // The information group comes before the text: a look at the properties ends here.
      if (doc.HasState(LoadState::PropertiesOnly)) throw TPropertiesRead{};
      return;
    // No state is saved here, so formatting words standing directly in these groups stay in force
    // afterwards. \fldrslt does save it, and its text goes into the current paragraph like any
    // other.
    case K::listoverridetable:
    case K::shppict: ReadGroupContent(false); return;
    case K::fldrslt: ReadGroupContent(true); return;
    case K::author: property = &props.Author; break;
    case K::doccomm: property = &props.Comments; break;
    case K::keywords: property = &props.Keywords; break;
    case K::operator_: property = &props.LastAuthor; break;
    case K::subject: property = &props.Subject; break;
    case K::title: property = &props.Title; break;
    case K::creatim: ReadDateGroup(props.Created); return;
    case K::revtim: ReadDateGroup(props.Modified); return;
    case K::printim: ReadDateGroup(props.Printed); return;
    case K::autosavedorigfmt:
      FContext.SafeCopyFormat = FormatOfExtension(ReadDestinationText());
      StepOverClosingBrace();
      return;
    case K::autosavedorigname: {
      const std::string name = ReadDestinationText();
      StepOverClosingBrace();
      doc.SetFileName(std::filesystem::path(WideToUtf8(AnsiToWide(name, CurrentCodePage()))));
      return;
    }
    // Bit 1 stands for the footnote separator, bit 2 for the endnote separator.
    case K::ftnsep: ScanNoteSeparator(1); return;
    case K::aftnsep: ScanNoteSeparator(2); return;
    case K::upr: ReadUnicodeAlternative(); return;
    case K::ud: ReadUnicodeDestination(); return;
    default: break;
  }
  if (property) {
    *property = ReadDestinationTextWide();
    StepOverClosingBrace();
    return;
  }
  // The first handler that returns true has consumed the group. Listed words that none of them
  // takes fall through and lose their content.
  if (DispatchTableDestination(index) || DispatchStructureDestination(index) || DispatchFieldDestination(index))
    return;
  SkipRestOfGroup();
}

void TRtfReader::ReadDateGroup(double& target) {
  // Without this, a date that leaves out its minutes would inherit those of the date read before
  // it.
  FDateParts.fill(0);
  ReadGroupContent(true);
  target = CombineDate(FDateParts);
}

// Looks only for the separator marks and applies none of the words, so nothing gets into the text.
// The level starts at 1 because the opening brace has already been read.
void TRtfReader::ScanNoteSeparator(uint8_t separatorBit) {
  bool hasMark = false;
  int64_t level = 1;
  while (level > 0) {
    EnsureLookahead();
    if (Unread() == 0) break;
    uint8_t* p = Cursor();
    const uint8_t c = *p;
    if (c == '{') {
      ++level;
      Advance(1);
    } else if (c == '}') {
      --level;
      Advance(1);
    } else if (c == '\\' && Unread() >= 2 && IsGroupLetter(p[1])) {
      TRtfToken token;
      ScanRtfControlWord(reinterpret_cast<char*>(p) + 1, reinterpret_cast<const char*>(p) + Unread(), token);
      const int32_t index = LookupRtfKeyword(token);
      if (index == int32_t(K::chftnsep) || index == int32_t(K::chftnsepc)) hasMark = true;
      Advance(1 + int32_t(token.End));
    } else if (c == '\\') {
      Advance(2);
    } else {
      Advance(1);
    }
  }
  // With both bits set, an endnote separator group without a mark leaves 3 & ~2 = 1, so only the
  // footnote separator remains.
  if (!hasMark) FContext.Doc.SetNoteSeparators(uint8_t(FContext.Doc.NoteSeparators() & ~separatorBit));
}

void TRtfReader::ReadUnicodeAlternative() {
  const auto skipBlanks = [this] {
    for (;;) {
      EnsureLookahead();
      if (Unread() == 0 || *Cursor() > 32) return;
      Advance(1);
    }
  };
  skipBlanks();
  if (Unread() > 0 && *Cursor() == '{') SkipGroup();
  skipBlanks();
  if (Unread() > 0 && *Cursor() == '{' && !DispatchIfDestination()) SkipGroup();
  SkipRestOfGroup();
}

void TRtfReader::ReadUnicodeDestination() {
  TNestingGuard depth(FGroupDepth);
  PushReaderState();
  ReadGroupWords([this](const TRtfToken& token, int32_t index) {
    if (index >= 0) ApplyControlWord(token, index, CharTarget(), ParTarget());
  });
  PopReaderState();
}

// --- destination text ---

std::string TRtfReader::ReadDestinationText(int32_t terminator) {
  // Gives the bytes unconverted, in whatever code page they were written. The wide variant
  // converts them by the font in force, and both leave the closing brace unread.
  std::string text;
  ReadDestinationTextInto(&text, nullptr, terminator);
  return text;
}

std::u16string TRtfReader::ReadDestinationTextWide(int32_t terminator) {
  std::u16string text;
  ReadDestinationTextInto(nullptr, &text, terminator);
  return text;
}

void TRtfReader::ReadDestinationTextInto(std::string* bytes, std::u16string* chars, int32_t terminator) {
  // One of the two outputs has to be given, as the lambdas below write to chars whenever bytes is
  // null. A negative terminator means that only the closing brace or the end of the data stops the
  // reading.
  if (bytes) bytes->clear();
  if (chars) chars->clear();
  // UTF-16 text collects bytes of one code page and converts them together, so that a
  // double-byte character written as two escapes stays whole.
  std::string pending;
  int32_t pendingCodePage = 0;
  const auto flush = [&] {
    if (chars && !pending.empty()) *chars += AnsiToWide(pending, pendingCodePage);
    pending.clear();
  };
  bool done = false;
  // Adds bytes up to and with the terminator; true when it was met.
  const auto add = [&](const uint8_t* data, int32_t count) {
    int32_t take = count;
    bool met = false;
    if (terminator >= 0) {
      const void* found = std::memchr(data, terminator, size_t(count));
      if (found) {
        // The terminator is part of the text returned: for "Arial;" and a semicolon, six bytes are
        // taken.
        take = int32_t(static_cast<const uint8_t*>(found) - data) + 1;
        met = true;
      }
    }
    if (bytes) {
      bytes->append(reinterpret_cast<const char*>(data), size_t(take));
    } else {
      const int32_t codePage = CurrentCodePage();
      // A font change inside the group can change the code page, and the bytes gathered so far
      // still belong to the former one.
      if (codePage != pendingCodePage) flush();
      pendingCodePage = codePage;
      pending.append(reinterpret_cast<const char*>(data), size_t(take));
    }
    return met;
  };
  const auto addChar = [&](char16_t ch, uint8_t fallback) {
    if (bytes) {
      bytes->push_back(char(fallback));
    } else {
      // The waiting bytes come before this character in the file, so they are converted first to
      // keep the order.
      flush();
      chars->push_back(ch);
    }
    return terminator >= 0 && ch == char16_t(terminator);
  };

  int32_t nested = 0;
  while (!done) {
    EnsureLookahead();
    if (Unread() == 0) break;
    uint8_t* p = Cursor();
    const uint8_t c = *p;
    if (c == '}') {
      if (nested == 0) break;
      Advance(1);
      --nested;
      --FGroupDepth;
      PopReaderState();
    } else if (c == '{') {
      const bool ignorable = IsRtfIgnorableDestination(reinterpret_cast<const char*>(p),
                                                       reinterpret_cast<const char*>(p) + Unread());
      bool destination = false;
      int32_t index = -1;
      if (!ignorable && Unread() >= 2 && p[1] == '\\' && Unread() >= 3 && IsGroupLetter(p[2])) {
        TRtfToken token;
        ScanRtfControlWord(reinterpret_cast<char*>(p) + 2, reinterpret_cast<const char*>(p) + Unread(), token);
        index = LookupRtfKeyword(token);
        destination = IsDestinationWord(index);
      }
      const bool inInstruction = HasFlag(RtfReaderFlag::InFieldInstruction);
      if (ignorable || FGroupDepth >= MaxGroupDepth) {
        SkipGroup();
      } else if (inInstruction && destination) {
        // Destination groups add nothing to a field instruction. A nested \field goes through
        // ReadField, which sees InFieldInstruction and drops it.
        if (index != int32_t(K::field) || !DispatchIfDestination()) SkipGroup();
      } else {
        // Outside an instruction, even a group that begins with a destination word is opened as an
        // ordinary one, and its text is collected.
        PushReaderState();
        Advance(1);
        ++nested;
        ++FGroupDepth;
      }
    } else if (c == '\\') {
      if (Unread() < 2) {
        Advance(1);
        continue;
      }
      const uint8_t next = p[1];
      if (IsGroupLetter(next)) {
        TRtfToken token;
        ScanRtfControlWord(reinterpret_cast<char*>(p) + 1, reinterpret_cast<const char*>(p) + Unread(), token);
        const int32_t index = LookupRtfKeyword(token);
        const int32_t parameter = RtfParamValue(token);
        Advance(1 + int32_t(token.End));
        if (index == int32_t(K::u)) {
          // Comes before the test for skipped text, because the fallback must not be read as text
          // in either case.
          SkipUnicodeFallback();
          if (SkippingText()) continue;
          const char16_t ch = char16_t(uint16_t(parameter));
          const int32_t codePage = GetCodePageOfChar(ch, CodePageDefault);
          const uint8_t fallback =
              codePage == CodePageDefault ? uint8_t('?') : uint8_t(WideToAnsi(std::u16string(1, ch), codePage)[0]);
          done = addChar(ch, fallback);
        } else if (index == int32_t(K::tab) && HasFlag(RtfReaderFlag::InFieldInstruction)) {
          if (!SkippingText()) done = addChar(u'\t', '\t');
        } else if (index >= 0) {
          // Writes to the running format and not to CharTarget, so a style being defined stays
          // untouched while font words still steer CurrentCodePage. Changes made outside the
          // nested groups are not undone here; a caller that minds them pushes the state first.
          ApplyControlWord(token, index, FCharFormat, Par().Format());
        }
      } else if (next == '\'') {
        const int32_t available = Unread() & ~3;
        const int32_t left = int32_t(DecodeRtfHexEscapes(reinterpret_cast<char*>(p), size_t(available)));
        const int32_t count = (available - left) / 4;
        if (count == 0) {
          Advance(2);
          continue;
        }
        int32_t used = count;
        if (terminator >= 0) {
          const void* found = std::memchr(p, terminator, size_t(count));
          if (found) used = int32_t(static_cast<const uint8_t*>(found) - p) + 1;
        }
        done = add(p, used);
        Advance(used * 4);
      } else {
        Advance(2);
        // Other control symbols, such as an optional hyphen, add nothing to the text.
        if (next == '\\' || next == '{' || next == '}') done = add(&next, 1);
      }
    } else if (c < 32) {
      Advance(1);
    } else {
      int32_t run = 1;
      const int32_t unread = Unread();
      while (run < unread && p[run] >= 32 && p[run] != '\\' && p[run] != '{' && p[run] != '}') ++run;
      if (terminator >= 0) {
        const void* found = std::memchr(p, terminator, size_t(run));
        if (found) run = int32_t(static_cast<const uint8_t*>(found) - p) + 1;
      }
      done = add(p, run);
      Advance(run);
    }
  }
  flush();
  // The end of the data or a terminator inside nested groups leaves them open; undoing them here
  // keeps the state stack and FGroupDepth balanced.
  for (; nested > 0; --nested) {
    --FGroupDepth;
    PopReaderState();
  }
}

// --- Unicode characters ---

void TRtfReader::ReadUnicodeWord(int32_t parameter) {
  SkipUnicodeFallback();
  if (!SkippingText()) StoreUnicodeChar(char16_t(uint16_t(parameter)));
}

void TRtfReader::SkipUnicodeFallback() {
  // Counted by the rules of RTF, which writers rely on when they put a tab or a digit right
  // behind a fallback: a control word or symbol is one character and is not applied, an escaped
  // byte is one, and a brace ends the fallback and stays for the group reader. Line breaks mean
  // nothing in RTF and are not counted; a tab byte is text and is.
  int32_t left = FUnicodeSkip;
  while (left > 0) {
    EnsureLookahead();
    if (Unread() == 0) return;
    uint8_t* p = Cursor();
    const uint8_t c = *p;
    if (c == '{' || c == '}') return;
    if (c != '\\') {
      Advance(1);
      if (c >= 32 || c == '\t') --left;
      continue;
    }
    if (Unread() < 2) {
      Advance(1);
      return;
    }
    const uint8_t next = p[1];
    if (IsGroupLetter(next)) {
      TRtfToken token;
      ScanRtfControlWord(reinterpret_cast<char*>(p) + 1, reinterpret_cast<const char*>(p) + Unread(), token);
      Advance(1 + int32_t(token.End));
    } else if (next == '\'' && Unread() >= 4 && IsGroupHexDigit(p[2]) && IsGroupHexDigit(p[3])) {
      // The escape is stepped over whole; two bytes alone would leave its digits behind as text.
      Advance(4);
    } else {
      Advance(2);
    }
    --left;
  }
}

void TRtfReader::StoreUnicodeChar(char16_t ch) {
  const int32_t codePage = GetCodePageOfChar(ch, CodePageDefault);
  // No single-byte page holds the character, so it becomes a special character where there is one
  // and a Unicode tag otherwise.
  if (codePage == CodePageDefault) {
    if (const uint8_t special = SpecialCharKind(ch)) AppendSpecial(special);
    else AppendUnicodeTag(ch);
    return;
  }
  uint8_t byte = uint8_t(WideToAnsi(std::u16string(1, ch), codePage)[0]);
  const int32_t font = FCharFormat[CharValue::Font];
  int32_t switchedTo = -1;
  // The byte means the right character only in a font of its own page. A character of page 1251 in
  // a Western font is stored as a tag for the same face in the Cyrillic set, the byte, and a tag
  // back. FCharFormat keeps the original font throughout. No such tags are written inside the
  // style sheet.
  if (!HasFlag(RtfReaderFlag::InStyleSheet) && CharsetToCodePage(CurrentCharset()) != codePage) {
    const int32_t other = FontForCharset(font, CodePageToCharset(codePage));
    if (other >= 0 && other != font) {
      switchedTo = other;
      AppendTag(Par().Content(), CharValue::Font, other);
    }
  }
  // The byte is already in the target page; converting it again by the current font's page would
  // give another character.
  AppendDecodedBytes(&byte, 1, false);
  if (switchedTo >= 0) AppendTag(Par().Content(), CharValue::Font, font);
}

}  // namespace tessarin
