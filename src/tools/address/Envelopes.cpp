/*
 * Builds an envelope inside a document and recognises envelopes already there. Building makes or
 * reuses a section at the caret, gives it the envelope's page size, brings in the two address
 * styles from an RTF template, then inserts the return address and the delivery address below it.
 * Position comes from paragraph formatting alone: a left indent, and space before the first
 * paragraph, with the return block's height taken off the delivery's space. Recognition goes by
 * the built-in ids of the paragraph styles, which is why the import sets those ids with care. The
 * feed offsets at the end are plain arithmetic on the sheet and envelope sizes.
 */
#include "tools/address/Envelopes.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "document/editing/DirectFormatting.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Sections.h"
#include "document/editing/Styles.h"
#include "document/io/TDocLoader.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TPageParams.h"
#include "document/model/ContentTags.h"
#include "document/model/PageOpSteps.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "document/model/TStyleSubOperations.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TMemory.h"
#include "foundation/TOptions.h"
#include "foundation/TStyleList.h"

namespace tessarin {

namespace {

constexpr uint8_t NoInputLanguageState = 48;
constexpr uint8_t TypedSectionBreakState = 88;
constexpr int32_t EnvelopeColumnSpacing = 720;
// The empty header and footer areas' paragraph marks are 1 point high, so that they take no room.
constexpr int32_t EmptyAreaFontSize = 2;

// The styles "Envelope Address" (delivery) and "Envelope Return", Arial 12 and 10 points.
const std::string EnvAddrFnt =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
    "{\\stylesheet{\\f0\\fs20 Normal;}"
    "{\\s36\\sbasedon0\\snext36\\f0\\fs24 Envelope Address;}"
    "{\\s37\\sbasedon0\\snext37\\f0\\fs20 Envelope Return;}}"
    "\\pard\\plain\\f0\\fs20\\par}";

// Answers false for an empty text, a failed load, an exception or a missing style. A failed load
// may leave the document half filled, so a caller that tries another text needs a new document.
bool LoadTemplate(TDoc& doc, const std::string& rtf) {
  if (rtf.empty()) return false;
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = 0;
  options.FileName = "ENVADDRFNT.rtf";
  options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  options.DataSize = int32_t(rtf.size());
  doc.SetState(LoadState::QuietOpen, true);
  try {
    if (!LoadDocument(doc, options)) return false;
  } catch (const std::exception&) {
    return false;
  }
  return FindEnvelopeStyle(doc.Styles(), EnvelopeAddressStyleId) >= 0 &&
         FindEnvelopeStyle(doc.Styles(), EnvelopeReturnStyleId) >= 0;
}


// One empty header/footer area at the start of the header/footer story.
TField* CreateEmptyArea(TDoc& doc) {
  auto area = std::make_unique<TField>();
  area->Class = FieldClass::HeaderFooter;
  // The raw pointer is taken before the insertion receives ownership of the area; it serves the
  // caller for SetSectionHeaders and must not be deleted.
  TField* created = area.get();
  const TParFormat format = DefParFormat();
  TMemory content;
  // The start and end tags both carry the area's reference and enclose a single paragraph end, so
  // the area is one empty paragraph.
  AppendTag(content, TagKinds::FieldStart, area->TagRef());
  AppendTag(content, uint8_t(CharValue::Size), EmptyAreaFontSize);
  AppendTag(content, TagKinds::SpecialChar, PlainCode::ParEnd);
  AppendTag(content, TagKinds::FieldEnd, area->TagRef());
  AppendFragmentSeparator(content, &format);
  TDocPos start;
  MakeDocPos(doc.StoryFirstPar(Story::HeadersFooters), 0, start);
  TPushedState creating(doc.State(), DocState::CreatingHeaderFooter);
  InsertContentWithObject(doc, content, start, 1, std::move(area));
  return created;
}

bool StartsEmptySectionPar(TDoc& doc) {
  const TDocPos caret = doc.Caret();
  const TSection& section = doc.SectionOfPar(caret.Par);
  // A length of 1 is the paragraph's end mark alone, so up to 1 counts as empty.
  return caret.Par == section.FirstPar() && caret.Offset == 0 && doc.Par(caret.Par).Length() <= 1;
}

// Inserts one address block at the caret in the style; answers its height in twips.
int32_t InsertAddressBlock(TDoc& doc, const TDoc& templ, std::string text, int32_t styleId, int32_t leftIndent,
                           int32_t spaceBefore) {
  const bool isReturn = styleId == EnvelopeReturnStyleId;
  text = TrimEnvelopeAddress(std::move(text), isReturn);
  const int32_t firstPar = doc.Caret().Par;
  TMemory bytes;
  bytes.AppendString(text);
  {
    TPushedState noLanguage(doc.State(), NoInputLanguageState);
    InsertText(doc, bytes, doc.Caret(), 0);
  }
  // A return address ends with its own paragraph end: the caret's paragraph is the delivery's.
  const int32_t lastPar = isReturn ? std::max(firstPar, doc.Caret().Par - 1) : doc.Caret().Par;
  TDocRange block;
  // The range stops in front of the last paragraph's end mark; max keeps the offset at 0 for a
  // paragraph of no length.
  MakeDocRange(firstPar, 0, lastPar, std::max(doc.Par(lastPar).Length() - 1, 0), block);
  const int32_t style = FindEnvelopeStyle(doc.Styles(), styleId);
  if (style >= 0) {
    // The style is applied first and the template's character look is then set on the text
    // directly. Without the style in the document both steps are left out and the text stays as
    // inserted.
    ApplyStyle(doc, {block}, nullptr, nullptr, true, style);
    const int32_t templStyle = FindEnvelopeStyle(templ.Styles(), styleId);
    if (templStyle >= 0) {
      // What the template's style leaves open takes the defaults, not the look of the text around.
      TCharFormat look = DefCharFormat();
      ApplyCharFormatValues(look, templ.Styles().Style(templStyle).CharFormat);
      FormatFont(doc, nullptr, &block, 0, look);
    }
  }
  const TPageParams& page = doc.SectionOfPar(firstPar).PageParams;
  int32_t lines = 0, lineHeight = 0;
  for (int32_t par = firstPar; par <= lastPar; ++par) {
    TPar& p = doc.Par(par);
    try {
      // Lines are broken at the page width less the indent, which the paragraphs do not have yet,
      // so that wrapped address lines are counted. The width is never taken below 1440 twips, one
      // inch.
      p.RebuildLines(true, std::max(page.PageWidth - leftIndent, 1440));
    } catch (const std::exception&) {
      // Without a line breaker (a document nobody lays out) every paragraph counts one line.
    }
    lines += std::max(p.LineCount(), 1);
    // The first line's height stands for the height of all lines in the block; times 15 it becomes
    // twips.
    if (par == firstPar && p.LineCount() > 0) lineHeight = p.Lines().front()->Height * 15;
  }
  if (lineHeight == 0) {
    // A line of the style's font size (half-points) with the usual leading.
    const int32_t size = style >= 0 ? doc.Styles().Style(style).CharFormat[CharValue::Size] : 24;
    // Half-points times 10 are twips, and 12 in place of 10 adds a fifth for leading: size 24 (12
    // points) gives 288 twips. An undefined or non-positive size counts as 24.
    lineHeight = (size > 0 && size != UndefValue ? size : 24) * 12;
  }
  int32_t height = lines * lineHeight;
  for (int32_t par = firstPar; par <= lastPar; ++par) {
    // Only the values set here change. The indent goes on every paragraph of the block, but the
    // space before on the first alone, or the address lines would be pushed apart.
    TParFormat change = UndefParFormat();
    if (leftIndent != 0) change[ParValue::LeftIndent] = leftIndent;
    if (par == firstPar && spaceBefore != 0) change[ParValue::SpaceBefore] = spaceBefore;
    SetParFormat(doc, par, change);
  }
  // The space above belongs to the height, because the caller needs the distance from the top of
  // the page to the end of the block.
  if (spaceBefore != 0) height += spaceBefore;
  return height;
}

// Setup positions are ten-thousandths: 4000 of a width of 9360 gives 3744 twips. The product is
// formed in 64 bits and the division drops the fraction.
int32_t PartOf(int32_t whole, int32_t tenThousandths) { return int32_t(int64_t(whole) * tenThousandths / 10000); }

}  // namespace

// The built-in id wins over the name. An id other than EnvelopeAddressStyleId is looked up under
// the return style's name.
int32_t FindEnvelopeStyle(const TStyleList& styles, int32_t id) {
  const int32_t builtIn = styles.IndexOfBuiltIn(id);
  if (builtIn >= 0) return builtIn;
  return styles.IndexOfName(id == EnvelopeAddressStyleId ? "Envelope Address" : "Envelope Return");
}

std::unique_ptr<TDoc> LoadEnvelopeFonts(const std::string& addrFont, bool rememberBuiltIn) {
  auto templ = std::make_unique<TDoc>(true);
  if (LoadTemplate(*templ, addrFont)) return templ;
  // The second attempt starts from a new document, free of what the failed load left. The result
  // is null only when the built-in text does not load either.
  templ = std::make_unique<TDoc>(true);
  // This replaces the stored option whenever the given text was unusable, an empty one included.
  if (rememberBuiltIn && OptionsExist()) Options().Internal.Envelopes.AddrFont = EnvAddrFnt;
  if (!LoadTemplate(*templ, EnvAddrFnt)) return nullptr;
  return templ;
}

TEnvelopeSetup EnvelopeSetupFromOptions() {
  TEnvelopeSetup setup;
  if (!OptionsExist()) return setup;
  const TEnvelopeOptions& o = Options().Internal.Envelopes;
  setup.Width = o.Width;
  setup.Height = o.Height;
  setup.DA_Left = o.DA_Left;
  setup.DA_Top = o.DA_Top;
  setup.RA_Left = o.RA_Left;
  setup.RA_Top = o.RA_Top;
  setup.AddrFont = o.AddrFont;
  return setup;
}

const std::string& BuiltInEnvelopeFonts() { return EnvAddrFnt; }

std::string TrimEnvelopeAddress(std::string text, bool returnAddress) {
  // The lambda reads text by reference, so it sees the text as the loops below shorten it.
  const auto endsWithBreak = [&] { return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0; };
  // For a return address "A" with two breaks (5 characters) loses one and stops; "A" alone gains
  // one. For a delivery address "A" with one break (3 characters) becomes "A".
  if (returnAddress) {
    while (text.size() >= 5 && endsWithBreak() && text.compare(text.size() - 4, 2, "\r\n") == 0) text.resize(text.size() - 2);
    if (text.size() < 2 || !endsWithBreak()) text += "\r\n";
  } else {
    while (text.size() >= 3 && endsWithBreak()) text.resize(text.size() - 2);
  }
  return text;
}

void CreateEnvelope(TDoc& doc, const std::string& delivery, const std::string& returnAddress, bool fresh,
                    const TEnvelopeSetup& setup) {
  const TDocPos caret = doc.Caret();
  // The section is reused only when the caret stands in its empty first paragraph and the document
  // is fresh or already has several sections.
  if (!StartsEmptySectionPar(doc) || (!fresh && doc.SectionCount() <= 1)) {
    TMemory sectionBreak;
    sectionBreak.AppendByte(12).AppendByte(0).AppendByte(1);
    {
      TPushedState noLanguage(doc.State(), NoInputLanguageState);
      TPushedState typedBreak(doc.State(), TypedSectionBreakState);
      TypeText(doc, sectionBreak, 0);
    }
    // The position is noted before the areas are inserted and put back afterwards, since the
    // addresses must go into the new section's text. Its paragraph number is used again to find
    // the section.
    const TDocPos inNewSection = doc.Caret();
    // Each header and footer slot gets an area of its own, so the new section does not show the
    // headers of the one before it.
    std::array<TField*, HeaderFooterSlot::Count> areas{};
    for (TField*& area : areas) area = CreateEmptyArea(doc);
    doc.Caret() = inNewSection;
    SetSectionHeaders(doc, doc.SectionOfPar(inNewSection.Par), areas);
    doc.SetState(PrimitiveState::KeepCurrentFormat, false);
  }
  (void)caret;
  // Looked up only now, because typing a break changes the section the caret is in. The span
  // covers the whole section, so page size and columns apply to all of it.
  TSection& section = doc.SectionOfPar(doc.Caret().Par);
  TDocRange span;
  MakeDocRange(section.FirstPar(), 0, section.LastPar(), std::max(doc.Par(section.LastPar()).Length() - 1, 0), span);
  TPageParams page;
  SetDefaultPageParams(page);
  page.PageWidth = setup.Width;
  page.PageHeight = setup.Height;
  page.Orientation = 1;
  page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 0;
  page.HeaderDistance = page.FooterDistance = 0;
  doc.ChangePageSettings(page, span);
  TColumnSettings columns;
  columns.SectionBreakKind = 1;
  columns.ColumnCount = 1;
  columns.EqualWidth = 1;
  columns.Spacing = EnvelopeColumnSpacing;
  FormatSectionsBody(doc, columns, span);

  std::unique_ptr<TDoc> templ = LoadEnvelopeFonts(setup.AddrFont, true);
  if (templ) {
    // The import works on a copy of the document's style list. The document itself changes only
    // when FormatDocumentStyles receives that copy, and not at all when the import fails.
    auto info = std::make_unique<TFormatStyleListInfo>();
    info->NewStyleList = std::make_unique<TStyleList>(&doc);
    info->NewStyleList->Assign(doc.Styles());
    // Just the two address styles are selected. Both indexes are valid here, since LoadTemplate
    // rejects a template that lacks one of them.
    TImportStylesInfo import(templ->Styles());
    import.ReplaceExisting = true;
    import.ReplaceSelectedOnly = true;
    import.Selected = {FindEnvelopeStyle(templ->Styles(), EnvelopeAddressStyleId),
                       FindEnvelopeStyle(templ->Styles(), EnvelopeReturnStyleId)};
    if (info->NewStyleList->ImportStyles(import, nullptr)) {
      // The added styles first lose their built-in ids, then the two address styles get theirs by
      // name. Another style that came along thus cannot claim an id, and the searches for envelope
      // paragraphs find the right ones.
      for (int32_t index : import.Added) info->NewStyleList->Style(index).BuiltInId = -1;
      for (int32_t index : import.Added) {
        TStyle& style = info->NewStyleList->Style(index);
        if (style.Name == "Envelope Address") style.BuiltInId = EnvelopeAddressStyleId;
        if (style.Name == "Envelope Return") style.BuiltInId = EnvelopeReturnStyleId;
      }
      info->Changed = import.Replaced;
      FormatDocumentStyles(doc, {}, std::move(info));
    }
  }
  // Without a template the document's own style list supplies the look.
  const TDoc& fonts = templ ? *templ : doc;
  // The return address goes in first, and its height shortens the space above the delivery
  // address. With the default setup the delivery starts at 2610 twips and the return at 522; three
  // return lines of 240 make 522 + 720 = 1242, so 1368 remain. A return block reaching lower than
  // that start leaves 0, and the delivery follows directly below it.
  int32_t returnHeight = 0;
  if (!returnAddress.empty())
    returnHeight = InsertAddressBlock(doc, fonts, returnAddress, EnvelopeReturnStyleId, PartOf(setup.Width, setup.RA_Left),
                                      PartOf(setup.Height, setup.RA_Top));
  InsertAddressBlock(doc, fonts, delivery, EnvelopeAddressStyleId, PartOf(setup.Width, setup.DA_Left),
                     std::max(0, PartOf(setup.Height, setup.DA_Top) - returnHeight));
  doc.SetState(PrimitiveState::KeepCurrentFormat, false);
  doc.CurrentPostActions().Caret = doc.Caret();
}

void RegisterEnvelopeBody() {
  RegisterOperationBody(otCreateEnvelope, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    // A missing flag reads as false, which makes a document with one section get a new section.
    const uint8_t* flag = params.Get<uint8_t>(2);
    const TEnvelopeSetup* setup = params.Get<TEnvelopeSetup>(3);
    CreateEnvelope(doc, params.Ref<std::string>(0), params.Ref<std::string>(1), flag && *flag != 0,
                   setup ? *setup : EnvelopeSetupFromOptions());
  });
}

// Pages are walked from the last one back and the count ends at the first page without an envelope
// address. Of pages 0 to 4 with addresses on 1, 3 and 4 the answer is 2.
int32_t CountEnvelopePages(TDoc& doc) {
  const auto shows = [&](const TBox& box, const auto& self) -> bool {
    for (const TLine* line : box.Lines) {
      if (!line || !line->Par) continue;
      const int32_t style = line->Par->Format()[ParValue::Style];
      // The paragraph's style value may be no index into the style list; such a line is passed
      // over.
      if (style < 0 || style >= doc.Styles().Count()) continue;
      const TStyle& s = doc.Styles().Style(style);
      if (s.BuiltInId == EnvelopeAddressStyleId || s.BuiltInId == EnvelopeReturnStyleId) return true;
    }
    for (const TBox* child : box.Children)
      if (child && self(*child, self)) return true;
    return false;
  };
  int32_t count = 0;
  for (int32_t page = doc.PageCount() - 1; page >= 1; --page) {
    if (!shows(doc.Page(page), shows)) break;
    ++count;
  }
  return count;
}

namespace {

bool IsEnvelopePar(const TDoc& doc, const TPar& par) {
  const int32_t style = par.Format()[ParValue::Style];
  if (style < 0 || style >= doc.Styles().Count()) return false;
  const int32_t id = doc.Styles().Style(style).BuiltInId;
  return id == EnvelopeAddressStyleId || id == EnvelopeReturnStyleId;
}

// A single selected range decides alone: without an envelope paragraph in it the answer is false,
// whatever the page shows. Otherwise the caret's page is searched, then the caret's own paragraph,
// which also covers a caret whose page is not laid out.
bool EnvelopeNearCaret(TDoc& doc) {
  if (HasSelection(doc) && doc.Selection().Count() == 1) {
    const TDocRange range = doc.Selection().GetRange(0);
    for (int32_t par = range.Start.Par; par <= range.Finish.Par && par < doc.ParCount(); ++par)
      if (IsEnvelopePar(doc, doc.Par(par))) return true;
    return false;
  }
  const int32_t page = doc.Caret().Page;
  if (page >= 0 && page < doc.PageCount()) {
    const auto shows = [&](const TBox& box, const auto& self) -> bool {
      for (const TLine* line : box.Lines)
        if (line && line->Par && IsEnvelopePar(doc, *line->Par)) return true;
      for (const TBox* child : box.Children)
        if (child && self(*child, self)) return true;
      return false;
    };
    if (shows(doc.Page(page), shows)) return true;
  }
  return doc.Caret().Par < doc.ParCount() && IsEnvelopePar(doc, doc.Par(doc.Caret().Par));
}

}  // namespace

bool FindEnvelopeAtCaret(TDoc& doc) {
  if (doc.StoryOfPar(doc.Caret().Par) != Story::Main) return false;
  if (EnvelopeNearCaret(doc)) return true;
  // With a selection the caret is left where it is.
  if (HasSelection(doc) || CountEnvelopePages(doc) == 0) return false;
  const int32_t last = std::max(doc.StoryFirstPar(Story::Main) + doc.StoryCount(Story::Main) - 1, 0);
  MakeDocPos(last, std::max(doc.Par(last).Length() - 1, 0), doc.Caret());
  // EnvelopeNearCaret searches the page stored in the caret, so the page is set along with the
  // position. The caret stays there even when the answer is false.
  doc.Caret().Page = doc.PageCount() - 1;
  return EnvelopeNearCaret(doc);
}

bool EnvelopeFeedIsLandscape(int32_t method) { return method >= 3 && method <= 5; }

// Methods 1 and 2 shift along the width, to the middle and the right edge; 3 to 5 shift along the
// height. On a page 5100 pixels high an envelope of 2175 lies at 1462 with method 4 and at 2925
// with method 5 face down. Methods 3 and 5 mirror each other: turning the envelope over swaps top
// and bottom. Other numbers give the top left corner.
TFeedOffset EnvelopeFeedOffset(int32_t method, bool faceUp, int32_t physicalWidth, int32_t physicalHeight,
                               int32_t envelopeWidth, int32_t envelopeHeight) {
  switch (method) {
    case 1: return {(physicalWidth - envelopeWidth) / 2, 0};
    case 2: return {physicalWidth - envelopeWidth, 0};
    case 3:
      if (faceUp) return {0, physicalHeight - envelopeHeight};
      return {};
    case 4: return {0, (physicalHeight - envelopeHeight) / 2};
    case 5:
      if (!faceUp) return {0, physicalHeight - envelopeHeight};
      return {};
    default: return {};
  }
}

}  // namespace tessarin
