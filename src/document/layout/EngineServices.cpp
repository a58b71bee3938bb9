/*
 * Answers the questions that line breaking, paragraphs and painting ask through interfaces, mostly
 * by passing them on to the layout's and the document's own functions. InstallEngineServices puts
 * a pointer to one static object into each service slot, and UninstallEngineServices empties the
 * same slots. The paragraph services first find the document that holds the paragraph and fall
 * back to a plain default when there is none. Column selection and spell checking have stand-still
 * answers that report nothing selected and nothing checked.
 */
#include "document/layout/EngineServices.h"

#include <algorithm>

#include "document/layout/Caret.h"
#include "document/layout/CharClasses.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/WindowPaint.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/FieldResults.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "platform/IFontSystem.h"
#include "platform/PrinterMargins.h"

namespace tessarin {

namespace {

// The paragraph's index in its document, or -1 when the document does not hold it.
int32_t IndexOf(const TPar& par) {
  const TDoc* doc = par.Doc();
  if (!doc) return -1;
  // The paragraph's own index is believed only if the document really has this very object there.
  // Otherwise the search compares addresses, which costs a pass over all paragraphs.
  const int32_t index = par.Index();
  if (index >= 0 && index < doc->ParCount() && &doc->Par(index) == &par) return index;
  for (int32_t i = 0; i < doc->ParCount(); ++i)
    if (&doc->Par(i) == &par) return i;
  return -1;
}

}  // namespace

TDocRange TDocWordQueries::GetWordAt(TDoc& doc, const TDocPos& pos, bool apostrophesInWord) {
  TSpellRange word;
  {
    // The guard has to exist before the separators are changed and last until the word is found;
    // the inner block ends it right after the lookup.
    TWordSeparatorsGuard separators;
    if (apostrophesInWord) IncludeApostrophesInWords();
    word = tessarin::GetWordAt(doc, pos);
  }
  TDocRange range;
  // Without a word the range is empty and stands at pos. A word of length 5 at offset 4 gives 4 to
  // 9, the finish lying behind the last character.
  range.Start = word.Length > 0 ? word.Pos : pos;
  range.Finish = range.Start;
  range.Finish.Offset += word.Length;
  return range;
}

bool TDocWordQueries::IsUrlOrFileNameAt(TDoc& doc, const TDocPos& pos) {
  return GetUrlOrFileNameAt(doc, pos).Length > 0;
}

std::string TDocWordQueries::GetParText(TDoc& doc, int32_t par, int32_t offset, int32_t length) {
  // The namespace must stay in this call: the plain name would find this method, which takes the
  // same arguments, and recurse without end.
  return tessarin::GetParText(doc, par, offset, length);
}

TPar* TDocParServices::ParAt(const TPar& anyPar, int32_t index) {
  TDoc* doc = anyPar.Doc();
  // anyPar only leads to the document. An index past either end gives null, so a caller can step
  // to a neighbour without checking bounds first.
  if (!doc || index < 0 || index >= doc->ParCount()) return nullptr;
  return &doc->Par(index);
}

TField* TDocParServices::NoteTextFieldAt(const TPar& par) {
  const int32_t index = IndexOf(par);
  if (index < 0) return nullptr;
  TDoc& doc = *par.Doc();
  const int32_t story = doc.StoryOfPar(index);
  // A paragraph outside the footnote and endnote stories is turned away before the field index is
  // searched from the paragraph's start.
  if (story != Story::Footnotes && story != Story::Endnotes) return nullptr;
  return doc.FieldIndex().FindFieldAt({index, 0, 0, 0}, nullptr, TFieldTypeSet(), AnyFieldType, FieldClass::NoteText);
}

std::string TDocParServices::NoteMarkText(const TPar& par, const TField& reference, int32_t number) {
  // A reference without note data counts as a footnote.
  const bool endnote = reference.NoteText && reference.NoteText->NoteType == 1;
  // These formats hold only for a paragraph that no document contains; otherwise the section's own
  // format replaces them.
  int32_t format = endnote ? 2 : 0;
  const int32_t index = IndexOf(par);
  if (index >= 0) {
    TDoc& doc = *par.Doc();
    // References in headers and footers count with the last section.
    const TSection& section = doc.SectionOfPar(std::min(index, doc.StoryLastPar(Story::Main)));
    format = endnote ? section.Endnotes.NumberFormat : section.Footnotes.NumberFormat;
  }
  return NumberToTextByFormat(number, format);
}

TListLevelInfo TDocParServices::ListLevelOf(const TPar& par) {
  TListLevelInfo info;
  const TDoc* doc = par.Doc();
  TAutoList* list = doc ? doc->ListOfPar(par) : nullptr;
  if (!list) return info;
  // Clamping keeps a stored level outside the list's range from reaching Level; -1 reads as level
  // 0.
  const int32_t level = std::clamp(par.Format()[ParValue::ListLevel], 0, ListLevelCount - 1);
  const TListLevel& record = list->Level(level);
  info.Numbered = !IsBulletKind(record.NumberKind);
  // A follow character other than space or nothing counts as a tab.
  info.Follow = record.FollowChar == ListFollowChar::Space     ? TListFollow::Space
                : record.FollowChar == ListFollowChar::Nothing ? TListFollow::Nothing
                                                               : TListFollow::Tab;
  return info;
}

// Equal ends make an empty span, which stands for no column selection.
void TNoColumnSelection::BlockSelectionX(TDoc&, int32_t& x1, int32_t& x2) { x1 = x2 = 0; }

bool TEnginePaintHost::SpotlightSettingsOpen() { return NoSpotlightEffects(); }

// The view options' "special symbols" bit: paragraph marks, spaces and tabs are drawn.
bool TEnginePaintHost::SpecialSymbolsMode(TDoc&) {
  constexpr uint16_t SpecialSymbolsFlag = 0x40;
  // The options are read only once OptionsExist has agreed; before that no special symbols are
  // shown.
  return OptionsExist() && (Options().View.Flags & SpecialSymbolsFlag) != 0;
}

bool TEnginePaintHost::TouchesPaintRegion(TDoc& doc, const TRect& rect) { return tessarin::TouchesPaintRegion(doc, rect); }

void TEnginePaintHost::AddToSelectionRegion(TDoc& doc, int32_t pass, const TRect& rect) {
  AddToLayerRegion(doc, pass, rect);
}

int32_t TEnginePaintHost::FieldListVersion(TDoc& doc) { return doc.LastFieldChange(); }

IFontSystem& TEnginePaintHost::Fonts() { return SystemFonts(); }

TTableBox* TEnginePaintHost::TableUnderMouse(TDoc&) { return nullptr; }

TInsertMarker TEnginePaintHost::InsertMarker(TDoc&) { return {}; }

TPoint TEnginePaintHost::TextAreaOrigin(TDoc& doc) {
  // A document without a caret window has its text area at 0, 0.
  ICaretWindow* window = CaretWindowOf(doc);
  return window ? window->TextAreaOrigin() : TPoint{};
}

TRect TEnginePaintHost::PrinterMinMargins(TDoc&, const TPageParams& params) {
  return DefaultPrinterMinimalMargins(params.PageWidth, params.PageHeight, params.Orientation == 1);
}

void TEnginePaintHost::AddToFragmentRegion(TDoc& doc, const TRect& rect) { AddToFragmentRepaintRegion(doc, rect); }

bool TNoLineSpelling::InitialState(TDoc&) { return false; }

void TNoLineSpelling::RunSpellcheck(TDoc&, int32_t, const TDocRange&) {}

bool TNoLineSpelling::TakeSpellingChanged(TDoc&) { return false; }

void TNoLineSpelling::RefreshMainWindow() {
  // The refresh is asked of the document management, and without one the call does nothing.
  if (IDocManagement* management = DocServices().Management) management->RequestRefresh();
}

int32_t TDocParServices::SpellGeneration() {
  try {
    // Only TNotAvailable becomes 0; other exceptions go on to the caller.
    return LineSpelling().Generation();
  } catch (const TNotAvailable&) {
    return 0;  // without a spellchecker nothing is ever checked, so no generation moves
  }
}

TDocRange TLayoutDocText::GetSentenceAt(TDoc& doc, const TDocPos& pos) { return tessarin::GetSentenceAt(doc, pos); }

std::string TLayoutDocText::GetRangeText(TDoc& doc, const TDocRange& range) { return tessarin::GetRangeText(doc, range); }

bool TLayoutDocText::IsSentenceEnd(uint8_t ch) { return InClass(SentenceEnds(), ch); }

bool TLayoutDocText::IsFileNameSeparator(uint8_t ch) { return InClass(FileNameSeparators(), ch); }

void InstallEngineServices() {
  // The statics are built on the first call and keep their addresses until the program ends, so
  // installing again sets the same pointers.
  static TDocWordQueries words;
  static TDocParServices pars;
  static TNoColumnSelection window;
  static TEnginePaintHost paint;
  static TNoLineSpelling spelling;
  static TLayoutDocText text;
  DocServices().Text = &text;
  LineBreakingServices().Words = &words;
  LineBreakingServices().Window = &window;
  SetParServices(&pars);
  // One object serves line and box painting, so both see the same answers.
  SetLinePaintHost(&paint);
  SetBoxPaintHost(&paint);
  SetLineSpelling(&spelling);
}

// Clears the slots without destroying the objects. A service added to InstallEngineServices needs
// its counterpart here, or its slot stays filled.
void UninstallEngineServices() {
  DocServices().Text = nullptr;
  LineBreakingServices().Words = nullptr;
  LineBreakingServices().Window = nullptr;
  SetParServices(nullptr);
  SetLinePaintHost(nullptr);
  SetBoxPaintHost(nullptr);
  SetLineSpelling(nullptr);
}

}  // namespace tessarin
