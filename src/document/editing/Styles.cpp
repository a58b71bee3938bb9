/*
 * Applies paragraph styles to ranges, resets text to its style, and redefines styles from the
 * selection. Requests arrive through the operation bodies registered at the end, which turn a
 * selection or range into sorted target ranges first. A full application merges the style's values
 * with formatting that varies inside each paragraph and spares hyperlinks and note references.
 * Changes to the style sheet are made on a copy, which is then executed and recorded as a
 * sub-operation, so style references and indices have to be read with that replacement in mind.
 */
#include "document/editing/Styles.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "document/editing/DirectFormatting.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/ListOperations.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/IDocLoadHost.h"
#include "document/io/TDocLoader.h"
#include "document/model/ContentTags.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TStyleSubOperations.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTextSubOperations.h"
#include "document/model/IEditingServices.h"
#include "document/model/ModelHooks.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"

namespace tessarin {

namespace {

constexpr uint8_t HyperlinkFieldType = 88;
constexpr uint8_t TocFieldType = 13;
// Outline levels 0 to 8 are headings and 9 is body text; SetHeadingLevel rejects everything
// outside 0 to 9.
constexpr int32_t BodyTextLevel = 9;

bool IsSetValue(int32_t value) { return value != UndefValue; }

bool IsHyperlinkField(const TField& field) {
  return field.Class == FieldClass::Field && field.Type == HyperlinkFieldType;
}
bool IsNoteReferenceField(const TField& field) {
  return field.Class == FieldClass::NoteReference || field.Class == FieldClass::NoteMark;
}

// A stretch of a paragraph with the hyperlink and note-reference depths in force over it.
struct TStyleRun {
  int32_t Start = 0;
  int32_t End = 0;
  // Counts rather than flags, since fields can nest; any value other than 0 means the run lies
  // inside such a field.
  int32_t HyperlinkDepth = 0;
  int32_t NoteDepth = 0;
};

// Walks the content stream: calls text(offset, byte) for every text byte, tag(offset, kind,
// value) for every tag, with the plain offset of the character at or behind it.
template <class Text, class Tag>
void WalkContent(const TPar& par, Text text, Tag tag) {
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  int32_t offset = 0;
  for (int32_t i = 0; i < count;) {
    // A zero byte opens a tag only when a whole tag still fits in the content, so the tag is never
    // read past the end.
    if (data[i] == 0 && i + TagSize <= count) {
      const uint8_t kind = TagKind(data + i);
      tag(offset, kind, TagValue(data + i));
      // Only tags that stand for a character take up a plain offset. The step comes after the
      // callback, so the callback gets the character's own offset.
      if (IsCharKind(kind)) ++offset;
      i += TagSize;
      continue;
    }
    const int32_t end = TextRunEnd(data, i, count);
    for (int32_t j = i; j < end; ++j) text(offset++, data[j]);
    i = end;
  }
}

// The character values that change inside the paragraph's text. Runs of spaces do not count,
// nor do two fonts of one family.
std::array<bool, CharValue::Count> VaryingValues(const TPar& par) {
  // Format tags update the running values, and the first character of a stretch that is no space
  // samples them against the previous sample. A paragraph with "a" at size 10, spaces at 12 and
  // "b" at 10 therefore has no varying size.
  std::array<bool, CharValue::Count> varying{};
  TCharFormat running = DefCharFormat();
  TCharFormat seen{};
  bool haveSeen = false;
  bool stretchStart = true;
  const auto sample = [&]() {
    if (haveSeen) {
      for (int32_t v = 0; v < CharValue::Count; ++v) {
        if (running[v] == seen[v]) continue;
        if (v == CharValue::Font && IsSetValue(running[v]) && IsSetValue(seen[v]) &&
            FontFamilies().SameFamily(running[v], seen[v]))
          continue;
        varying[size_t(v)] = true;
      }
    }
    // Each sample is compared with the one just before it, yet a flag once set stays, so a value
    // that changes and later returns still counts as varying.
    seen = running;
    haveSeen = true;
  };
  WalkContent(
      par,
      [&](int32_t, uint8_t byte) {
        // A leading space leaves the stretch open, so the next character that is no space does the
        // sampling. A stretch of spaces alone is never sampled.
        if (stretchStart && byte == ' ') return;
        if (stretchStart) sample();
        stretchStart = false;
      },
      [&](int32_t, uint8_t kind, int32_t value) {
        if (IsFormatKind(kind)) {
          // The kind of a format tag doubles as the index of its value in the character format.
          running[kind] = value;
          stretchStart = true;
        } else if (kind == TagKinds::UnicodeChar) {
          // This tag is itself visible text, so it is sampled at once instead of waiting for a
          // text byte.
          sample();
          stretchStart = true;
        } else {
          stretchStart = true;
        }
      });
  return varying;
}

// The runs between the marks of hyperlink and note-reference fields.
std::vector<TStyleRun> CutAtFieldMarks(const TPar& par, int32_t hyperlinkDepth, int32_t noteDepth) {
  std::vector<TStyleRun> runs;
  // Starts with the depths carried in from the preceding text, so a field that began earlier
  // covers the first run.
  TStyleRun run{0, 0, hyperlinkDepth, noteDepth};
  WalkContent(
      par, [](int32_t, uint8_t) {},
      [&](int32_t offset, uint8_t kind, int32_t value) {
        if (kind != TagKinds::FieldStart && kind != TagKinds::FieldEnd) return;
        const TField* field = TagObject<TField>(value);
        // Marks without a field object and marks of other field kinds cut nothing, and the run
        // goes on across them.
        if (!field) return;
        const bool hyperlink = IsHyperlinkField(*field);
        if (!hyperlink && !IsNoteReferenceField(*field)) return;
        run.End = offset;
        // Two marks at one offset would give an empty run; it is dropped, but its depth change
        // below still counts.
        if (run.End > run.Start) runs.push_back(run);
        run.Start = offset;
        const int32_t step = kind == TagKinds::FieldStart ? 1 : -1;
        (hyperlink ? run.HyperlinkDepth : run.NoteDepth) += step;
      });
  run.End = par.Length();
  if (run.End > run.Start) runs.push_back(run);
  return runs;
}

// The depths in force at the start of the paragraph: fields that began in an earlier one.
void DepthsAtStart(TDoc& doc, int32_t par, int32_t& hyperlinkDepth, int32_t& noteDepth) {
  hyperlinkDepth = 0;
  noteDepth = 0;
  // No field can have begun before the first paragraph.
  if (par == 0) return;
  const TDocPos pos{par, 0, 0, 0};
  // A hyperlink that lies within a field of TocFieldType gives depth 0, so the style's colour and
  // underline do reach its text.
  TFieldIndex& index = doc.FieldIndex();
  if (index.FindFieldAt(pos, nullptr, {}, HyperlinkFieldType, FieldClass::Field) &&
      !index.FindFieldAt(pos, nullptr, {}, TocFieldType, FieldClass::Field))
    hyperlinkDepth = 1;
  if (index.FindFieldAt(pos, nullptr, {}, AnyFieldType, FieldClass::NoteReference) ||
      index.FindFieldAt(pos, nullptr, {}, AnyFieldType, FieldClass::NoteMark))
    noteDepth = 1;
}

void SetParValues(TDoc& doc, int32_t first, int32_t last, const TParFormat& values) {
  for (int32_t p = first; p <= last; ++p) SetParFormat(doc, p, values);
}

void ApplyFullStyle(TDoc& doc, const TDocRange& range, const TCharFormat& ownChar, const TCharFormat& fullChar,
                    const TParFormat& par) {
  const int32_t first = range.Start.Par;
  const int32_t last = range.Finish.Par;
  int32_t hyperlinkDepth = 0;
  int32_t noteDepth = 0;
  DepthsAtStart(doc, first, hyperlinkDepth, noteDepth);
  for (int32_t p = first; p <= last; ++p) {
    // Both are worked out before the first SetCharFormat on this paragraph, because they read the
    // content that call changes.
    const std::array<bool, CharValue::Count> varying = VaryingValues(doc.Par(p));
    const std::vector<TStyleRun> runs = CutAtFieldMarks(doc.Par(p), hyperlinkDepth, noteDepth);
    for (const TStyleRun& run : runs) {
      TCharFormat format = fullChar;
      // A value that varies in the text is kept unless the style sets it itself. With some words
      // bold and a style that sets only the size, the bold words stay bold and the size is
      // overwritten.
      for (int32_t v = 0; v < CharValue::Count; ++v)
        if (varying[size_t(v)] && ownChar[v] == UndefValue) format[v] = UndefValue;
      if (run.HyperlinkDepth != 0) {
        // UndefValue leaves a value untouched, so the link keeps its own colour and underline.
        format[CharValue::FontColor] = UndefValue;
        format[CharValue::Underline] = UndefValue;
      }
      // The raised or lowered position of a note reference is kept in the same way.
      if (run.NoteDepth != 0) format[CharValue::Script] = UndefValue;
      SetCharFormat(doc, p, run.Start, run.End, format);
    }
    if (!runs.empty()) {
      hyperlinkDepth = runs.back().HyperlinkDepth;
      noteDepth = runs.back().NoteDepth;
    }
  }
  // Comes after the character values, once all paragraphs have been compared with their old text.
  SetParValues(doc, first, last, par);
}

int32_t StyleOfPar(const TDoc& doc, int32_t par) { return doc.Par(par).Format()[ParValue::Style]; }

bool ValidStyle(const TDoc& doc, int32_t style) { return style >= 0 && style < doc.Styles().Count(); }

// Runs from the start of the first paragraph to the full length of the last one; last must be an
// existing paragraph.
TDocRange WholePars(const TDoc& doc, int32_t first, int32_t last) {
  TDocRange range;
  MakeDocRange(first, 0, last, doc.Par(last).Length(), range);
  return range;
}

void ApplyStyleToPars(TDoc& doc, int32_t first, int32_t last, int32_t style) {
  ApplyStyle(doc, {WholePars(doc, first, last)}, nullptr, nullptr, true, style);
}

// Every value but the outline level is unset, so the paragraphs keep their style and all else.
void SetOutlineLevel(TDoc& doc, int32_t first, int32_t last, int32_t level) {
  TParFormat values = UndefParFormat();
  values[ParValue::OutlineLevel] = level;
  SetParValues(doc, first, last, values);
}

// Adds the heading style with the built-in id from the template of the document's format, else
// from the default sheet, as one recorded change of the document's sheet that renumbers nothing.
// A template's heading comes without its list, which belongs to the template.
void ImportHeadingStyle(TDoc& doc, int32_t builtInId) {
  // Leaves the sheet unchanged when there is no source, the source lacks the style or the import
  // fails. Callers have to look the style up again afterwards.
  TTemplateDoc found;
  if (IDocLoadHost* host = DocLoadServices().Host) found = host->GetFormatTemplateDoc(int32_t(doc.Format()));
  const TStyleList* source = nullptr;
  bool fromTemplate = false;
  // A template that is this very document is passed over, as is one without the style; the default
  // sheet is then asked.
  if (found.Doc && found.Doc != &doc && found.Doc->Styles().IndexOfBuiltIn(builtInId) >= 0) {
    source = &found.Doc->Styles();
    fromTemplate = true;
  } else if (StyleManagerExists()) {
    source = &StyleManager().DefaultStyles();
  }
  if (!source) return;
  const int32_t index = source->IndexOfBuiltIn(builtInId);
  if (index < 0) return;
  auto info = std::make_unique<TFormatStyleListInfo>();
  // The import goes into a copy, and the document's own sheet changes only when the operation
  // executes.
  info->NewStyleList = std::make_unique<TStyleList>(&doc);
  info->NewStyleList->Assign(doc.Styles());
  TImportStylesInfo import(*source);
  import.Selected = {index};
  import.ReplaceSelectedOnly = true;
  if (!info->NewStyleList->ImportStyles(import, nullptr)) return;
  if (fromTemplate)
    for (const int32_t added : import.Added)
      if (info->NewStyleList->Style(added).BuiltInId == builtInId)
        info->NewStyleList->Style(added).ParFormat[ParValue::AutoList] = 0;
  info->KeepDirectFormatting = true;
  auto change = std::make_unique<TFormatStyleListOperation>(doc, std::move(info));
  // Executed first and then handed to the document, which owns it from there on.
  change->Execute();
  doc.AddSubOperation(std::move(change));
}

// Some paragraph of the list has another style that brings no list of its own: the list is
// shared with text the style does not own.
bool ListHasForeignParagraph(const TDoc& doc, const TAutoList& list, int32_t style) {
  for (int32_t p : GetListParagraphs(doc, list, ListSpan::All)) {
    const int32_t other = StyleOfPar(doc, p);
    if (other == style) continue;
    // A style index outside the sheet counts as foreign too, so the list is then treated as
    // shared.
    if (!ValidStyle(doc, other) || !doc.Styles().Style(other).HasList()) return true;
  }
  return false;
}

// The style's list level takes the indents the style now has. A list shared with paragraphs of
// other styles is left to them: the style gets a copy of its own.
void FitStyleList(TDoc& doc, int32_t style, TParFormat& pars, const TParFormat& reference) {
  // Without a list behind the reference there is nothing to fit, and pars stays as it is.
  TAutoList* list = doc.ListOfRef(pars[ParValue::AutoList]);
  if (!list) return;
  const int32_t level = std::clamp(pars[ParValue::ListLevel], 0, ListLevelCount - 1);
  // An indent left unset in pars was the same as the base style's, so its real value comes from
  // the reference.
  const int32_t first = IsSetValue(pars[ParValue::FirstIndent]) ? pars[ParValue::FirstIndent] : reference[ParValue::FirstIndent];
  const int32_t left = IsSetValue(pars[ParValue::LeftIndent]) ? pars[ParValue::LeftIndent] : reference[ParValue::LeftIndent];
  const TListLevel& current = list->Level(level);
  const bool fits = current.ParFormat[ParValue::FirstIndent] == first && current.ParFormat[ParValue::LeftIndent] == left;
  const bool foreign = ListHasForeignParagraph(doc, *list, style);
  // Matching indents are not enough: a list shared with foreign paragraphs is still copied, so
  // that later changes to the style's list do not reach them.
  if (fits && !foreign) return;
  auto copy = std::make_unique<TAutoList>();
  copy->Assign(*list);
  copy->Level(level).ParFormat[ParValue::FirstIndent] = first;
  copy->Level(level).ParFormat[ParValue::LeftIndent] = left;
  if (foreign) {
    // The style is pointed at the new list through pars, and the shared list is not modified. The
    // caller must store pars for this to take effect.
    pars[ParValue::AutoList] = doc.AddList(std::move(copy)).TagRef();
    return;
  }
  // All paragraphs of the list belong here, so the list itself is changed, and its other levels
  // keep the values copied above.
  FormatAutoList(doc, *list, *copy);
}

char LastChar(const std::string& text) { return text.empty() ? '\0' : text.back(); }

}  // namespace

// An explicit range wins over a passed selection, and that over the document's own. Among several
// ranges the empty ones are dropped, and the rest are returned in document order.
std::vector<TDocRange> StyleTargetRanges(TDoc& doc, const TCompoundFragment* selection, const TDocRange* range) {
  if (range) return {*range};
  const TCompoundFragment& fragment = selection ? *selection : doc.Selection();
  std::vector<TDocRange> ranges;
  for (int32_t i = 0; i < fragment.Count(); ++i) {
    const TDocRange& r = fragment.GetRange(i);
    if (!IsEmptyRange(r) || fragment.Count() == 1) ranges.push_back(r);
  }
  // Falls back to the caret when nothing is left, and also when the only range is empty, whatever
  // position that range had.
  if (ranges.empty() || (ranges.size() == 1 && IsEmptyRange(ranges[0])))
    ranges = {TDocRange{doc.Caret(), doc.Caret()}};
  std::sort(ranges.begin(), ranges.end(),
            [](const TDocRange& a, const TDocRange& b) { return CompareDocPos(a.Start, b.Start) < 0; });
  return ranges;
}

// An index outside the sheet is ignored. Without full, only the style number is set on the
// paragraphs, and the remaining values are left alone.
void ApplyStyle(TDoc& doc, const std::vector<TDocRange>& ranges, const TParFormat* parOverride,
                const TCharFormat* charOverride, bool full, int32_t style) {
  if (!ValidStyle(doc, style)) return;
  if (!full) {
    TParFormat values = UndefParFormat();
    values[ParValue::Style] = style;
    for (const TDocRange& range : ranges) SetParValues(doc, range.Start.Par, range.Finish.Par, values);
    return;
  }
  const TStyle& sheetStyle = doc.Styles().Style(style);
  TCharFormat ownChar;
  TCharFormat fullChar;
  TParFormat par;
  // Two readings are needed: ownChar holds what the style sets itself and decides which varying
  // values are overwritten, while fullChar holds the values to write.
  sheetStyle.GetEffectiveFormat(&ownChar, nullptr, EffectiveFlag::DifferencesOnly);
  sheetStyle.GetEffectiveFormat(&fullChar, nullptr, 0);
  sheetStyle.GetEffectiveFormat(nullptr, &par, EffectiveFlag::ListIndents);
  // An override replaces the values written, but ownChar still comes from the sheet, so it goes on
  // deciding what is kept where the text varies.
  if (charOverride) fullChar = *charOverride;
  if (parOverride) par = *parOverride;
  doc.SetState(EditState::FormatSetAtCaret, false);
  for (const TDocRange& range : ranges) ApplyFullStyle(doc, range, ownChar, fullChar, par);
}

// The character variant resets text within the exact offsets; the other one resets paragraph
// values of every paragraph touched, whatever the offsets.
void ResetFormatToStyle(TDoc& doc, const std::vector<TDocRange>& ranges, bool characterVariant) {
  for (const TDocRange& range : ranges) {
    // Runs: the first paragraph from the range's start, the middle paragraphs grouped by
    // style, the last paragraph up to the range's end.
    std::vector<TDocRange> runs;
    const int32_t first = range.Start.Par;
    const int32_t last = range.Finish.Par;
    if (first == last) {
      runs.push_back(range);
    } else {
      // A range from paragraph 2, offset 5, to paragraph 4, offset 3, gives three runs: 5 to the
      // end, the whole of paragraph 3, and 0 to 3.
      runs.push_back({range.Start, {first, doc.Par(first).Length(), 0, 0}});
      for (int32_t p = first + 1; p < last;) {
        int32_t end = p;
        while (end + 1 < last && StyleOfPar(doc, end + 1) == StyleOfPar(doc, p)) ++end;
        runs.push_back(WholePars(doc, p, end));
        p = end + 1;
      }
      runs.push_back({{last, 0, 0, 0}, range.Finish});
    }
    for (const TDocRange& run : runs) {
      // The first paragraph speaks for the run: a run of several paragraphs was grouped by equal
      // style, and the others cover one paragraph, except that a passed range within one paragraph
      // is its own run.
      const int32_t style = StyleOfPar(doc, run.Start.Par);
      if (!ValidStyle(doc, style)) continue;
      TCharFormat chars;
      TParFormat pars;
      doc.Styles().Style(style).GetEffectiveFormat(&chars, &pars, EffectiveFlag::ListIndents);
      if (characterVariant) {
        // The language describes the text and not its look, so a reset leaves it.
        chars[CharValue::Language] = UndefValue;
        // A caret resets the word it stands in, or else the format of what is typed next.
        if (IsEmptyRange(run)) {
          FormatFont(doc, nullptr, &run, 0, chars);
          continue;
        }
        for (int32_t p = run.Start.Par; p <= run.Finish.Par; ++p) {
          const int32_t start = p == run.Start.Par ? run.Start.Offset : 0;
          const int32_t end = p == run.Finish.Par ? run.Finish.Offset : doc.Par(p).Length();
          // An empty paragraph is still formatted, while a piece of zero length in a paragraph
          // with text is skipped.
          if (end > start || doc.Par(p).Length() == 0) SetCharFormat(doc, p, start, end, chars);
        }
      } else {
        SetParValues(doc, run.Start.Par, run.Finish.Par, pars);
      }
    }
  }
}

void ApplyStyleChanges(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& charChanges,
                       const TParFormat& parChanges) {
  // Works on a copy so that the given style number wins over one already in parChanges.
  TParFormat pars = parChanges;
  pars[ParValue::Style] = style;
  for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < doc.ParCount(); ++p) {
    SetParFormat(doc, p, pars);
    // Covers the whole paragraph, not just the range's offsets, and is skipped when no character
    // value is set.
    if (!IsCharFormatUnset(charChanges)) SetCharFormat(doc, p, 0, doc.Par(p).Length(), charChanges);
  }
}

const char* const MixedStylesText =
    "The \"update style\" operation can only be applied to a selection of paragraphs of the same style.";

// Works in a fixed order: edited lists, then the style sheet, then the style on the ranges. The
// returned kind tells whether the sheet was replaced, and a null info does nothing.
int32_t FormatDocumentStyles(TDoc& doc, const std::vector<TDocRange>& ranges,
                             std::unique_ptr<TFormatStyleListInfo> info) {
  if (!info) return okApplyStyle;
  // The styles dialog edits the lists in place and keeps each as it was: a changed list gets
  // its old definition back and the new one as an undoable change.
  for (size_t i = 0; i < info->EditedLists.size() && int32_t(i) < doc.ListCount(); ++i) {
    const TAutoList* saved = info->EditedLists[i].get();
    TAutoList& list = doc.List(int32_t(i));
    // A list without a saved copy, or equal to it, was not edited and is left alone.
    if (!saved || SameAutoList(list, *saved, 0)) continue;
    TAutoList edited;
    edited.Assign(list);
    list.Assign(*saved);
    FormatAutoList(doc, list, edited);
  }
  // Read now because info is moved into the operation below. A redefinition applies no style to
  // the ranges.
  const int32_t apply = info->Redefine ? -1 : info->StyleIndex;
  int32_t kind = okApplyStyle;
  if (info->NewStyleList) {
    auto change = std::make_unique<TFormatStyleListOperation>(doc, std::move(info));
    change->Execute();
    doc.AddSubOperation(std::move(change));
    kind = okFormatDocumentStyles;
  }
  // Comes after the sheet change, so the index is looked up in the new sheet.
  if (apply >= 0) ApplyStyle(doc, ranges, nullptr, nullptr, true, apply);
  return kind;
}

void UpdateStyleFromSelection(TDoc& doc, int32_t style) {
  const int32_t index = style == -1 ? doc.CurParFormat()[ParValue::Style] : style;
  // An undefined style number means that the selected paragraphs do not share one style.
  if (index == UndefValue) {
    if (IEditingServices* services = EditingServices()) services->ShowInformation(MixedStylesText);
    return;
  }
  if (!ValidStyle(doc, index)) return;
  const TStyle& sheetStyle = doc.Styles().Style(index);
  TParFormat pars = doc.CurParFormat();
  TCharFormat chars = doc.CurCharFormat();
  // Kept aside because clearing the values shared with the base style below may unset the list and
  // its level.
  const int32_t list = pars[ParValue::AutoList];
  const int32_t level = pars[ParValue::ListLevel];
  // These defaults serve as the reference when the style has no valid base.
  TCharFormat charReference = DefCharFormat();
  TParFormat parReference = DefParFormat();
  if (ValidStyle(doc, sheetStyle.BaseIndex))
    doc.Styles().Style(sheetStyle.BaseIndex).GetEffectiveFormat(&charReference, &parReference, 0);
  // Drops what the base style already gives, so the style stores differences only: with a base
  // size of 12, a selected 12 is left out and a 14 is stored.
  ClearSameCharValues(chars, charReference);
  ClearSameParValues(pars, parReference);
  // Ties the level to the built-in id, as SetHeadingLevel does: id 1 is level 0. A level taken
  // from the selection cannot change it.
  if (sheetStyle.IsHeading()) pars[ParValue::OutlineLevel] = sheetStyle.BuiltInId - 1;
  pars[ParValue::Style] = index;
  // An undefined list is stored as 0, which means no list, so the style states its list
  // explicitly.
  pars[ParValue::AutoList] = list == UndefValue ? 0 : list;
  if (pars[ParValue::AutoList] != 0) {
    pars[ParValue::ListLevel] = level == UndefValue ? 0 : level;
    // Has to come before the comparison with the sheet, since it may point pars at another list.
    FitStyleList(doc, index, pars, parReference);
  }
  // The table and the language belong to the selected place and not to the style, so they are
  // never written into it.
  pars[ParValue::Table] = UndefValue;
  chars[CharValue::Language] = UndefValue;
  // The sheet already has these values, so no new sheet is built or recorded.
  if (pars == sheetStyle.ParFormat && chars == sheetStyle.CharFormat) return;

  auto info = std::make_unique<TFormatStyleListInfo>();
  info->NewStyleList = std::make_unique<TStyleList>(&doc);
  info->NewStyleList->Assign(doc.Styles());
  info->NewStyleList->Style(index).ParFormat = pars;
  info->NewStyleList->Style(index).CharFormat = chars;
  info->Changed = {index};
  // Styles based on this one inherit from it, so they are listed as changed as well.
  doc.Styles().GetDerivedStyles(index, info->Changed, true);
  FormatDocumentStyles(doc, StyleTargetRanges(doc, nullptr, nullptr), std::move(info));
}

void SetHeadingLevel(TDoc& doc, int32_t firstPar, int32_t lastPar, int32_t level) {
  if (firstPar < 0 || lastPar < firstPar || lastPar >= doc.ParCount() || level < 0 || level > BodyTextLevel) return;
  const int32_t styleIndex = StyleOfPar(doc, firstPar);
  if (!ValidStyle(doc, styleIndex)) return;
  const TStyle& style = doc.Styles().Style(styleIndex);
  // The first paragraph's style and level decide for the whole span, and the result is applied to
  // all of it.
  const int32_t currentLevel = doc.Par(firstPar).Format()[ParValue::OutlineLevel];

  if (level == BodyTextLevel) {
    const int32_t own = style.ParFormat[ParValue::OutlineLevel];
    // A style that carries a heading level of its own is replaced by style 0. If the level is
    // still not body text after that, it is set directly on the paragraphs.
    if (own != UndefValue && own != BodyTextLevel) ApplyStyleToPars(doc, firstPar, lastPar, 0);
    if (doc.Par(firstPar).Format()[ParValue::OutlineLevel] != BodyTextLevel)
      SetOutlineLevel(doc, firstPar, lastPar, BodyTextLevel);
    return;
  }

  const int32_t builtInId = level + 1;
  if (style.IsHeading()) {
    // The import may replace the sheet, so style is not used after this and the index is looked up
    // afresh.
    if (doc.Styles().IndexOfBuiltIn(builtInId) < 0) ImportHeadingStyle(doc, builtInId);
    const int32_t heading = doc.Styles().IndexOfBuiltIn(builtInId);
    // With the style still absent after the import, only the outline level is set and the
    // paragraphs keep their style.
    if (heading >= 0) ApplyStyleToPars(doc, firstPar, lastPar, heading);
    else SetOutlineLevel(doc, firstPar, lastPar, level);
    return;
  }
  // Styles that are no built-in headings may form a numbered family whose names end in the level
  // plus one. The limits on the level keep that to a single digit, 1 to 9.
  const std::string name = style.Name;
  if (currentLevel == BodyTextLevel || currentLevel < 0 || currentLevel > 8 ||
      LastChar(name) != char('1' + currentLevel)) {
    SetOutlineLevel(doc, firstPar, lastPar, level);
    return;
  }
  // "Clause 2" at level 1 passes the test above, since '1' + 1 is '2'; asked for level 2, the name
  // becomes "Clause 3".
  const std::string sibling = name.substr(0, name.size() - 1) + char('1' + level);
  const int32_t found = doc.Styles().IndexOfName(sibling);
  // The sibling must state the wanted level itself; a name that merely fits is not enough, and the
  // level is then set directly.
  if (found >= 0 && doc.Styles().Style(found).ParFormat[ParValue::OutlineLevel] == level)
    ApplyStyleToPars(doc, firstPar, lastPar, found);
  else SetOutlineLevel(doc, firstPar, lastPar, level);
}

// Each body unpacks its slots and calls the function above that does the work, so other callers of
// those functions get the same behaviour.
void RegisterStyleBodies() {
  // Slots: selection, range, paragraph override, character override, full (byte), style.
  RegisterOperationBody(otApplyStyle, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    // An absent byte means a full application; only an explicit 0 limits it to the style number.
    const uint8_t* full = params.Get<uint8_t>(4);
    ApplyStyle(doc, StyleTargetRanges(doc, params.Get<TCompoundFragment>(0), params.Get<TDocRange>(1)),
               params.Get<TParFormat>(2), params.Get<TCharFormat>(3), !full || *full != 0, params.Ref<int32_t>(5));
  });
  // Slots: selection, range, the info (owned by the body from here on).
  RegisterOperationBody(otFormatDocumentStyles, [](TDoc& doc, const TOperationParams& params, TBodyResult& result) {
    // Takes ownership at once, so the info is freed on every path. The caller must not delete it.
    std::unique_ptr<TFormatStyleListInfo> info(params.Get<TFormatStyleListInfo>(2));
    result.Kind = FormatDocumentStyles(
        doc, StyleTargetRanges(doc, params.Get<TCompoundFragment>(0), params.Get<TDocRange>(1)), std::move(info));
  });
  // Slot: the style number, -1 for the current paragraph's.
  RegisterOperationBody(otUpdateStyleFromSelection, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    const int32_t* style = params.Get<int32_t>(0);
    UpdateStyleFromSelection(doc, style ? *style : -1);
  });
  // Slots: selection, range, character variant (byte).
  RegisterOperationBody(otResetFormatToStyle, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    // An absent byte selects the paragraph variant, the opposite default to the full byte of
    // otApplyStyle.
    const uint8_t* characterVariant = params.Get<uint8_t>(2);
    ResetFormatToStyle(doc, StyleTargetRanges(doc, params.Get<TCompoundFragment>(0), params.Get<TDocRange>(1)),
                       characterVariant && *characterVariant != 0);
  });
}

}  // namespace tessarin
