#include "document/editing/InsertDocument.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/TPageParams.h"
#include "document/model/ContentTags.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/HeaderFooterAreas.h"
#include "document/editing/Paste.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableOfContents.h"
#include "document/model/TAutoList.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDocSelection.h"
#include "document/model/TSection.h"
#include "document/model/SectionSettings.h"
#include "document/model/TSubOperation.h"
#include "document/io/IMessageBoxes.h"
#include "document/model/TDocObject.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "platform/IPictureDecoder.h"
#include "document/model/TDoc.h"
#include "document/model/TStyleSubOperations.h"
#include "document/model/TTextSubOperations.h"
#include "document/model/TTableRow.h"
#include "document/model/PictureBudget.h"
#include "document/pictures/ColorReduction.h"
#include "document/pictures/PictureReaders.h"

namespace tessarin {

const char* const CannotOpenPictureFileText = "Cannot open file \"%s\".";
const char* const PictureErrorText = "Error opening picture \"%s\".";

namespace {

// Screen pixels at 96 per inch.
constexpr int32_t TwipsPerPixel96 = 15;
// A metafile whose header gives no size stands one inch square.
constexpr int32_t DefaultPictureSide = 1440;

void PictureMessage(const char* pattern, const std::filesystem::path& file, int32_t flags) {
  if (flags & PictureFileFlag::Quiet) return;
  if (IMessageBoxes* boxes = MessageBoxes())
    boxes->ShowMessageBox(Say(pattern, {file.string()}), MessageKind::Error, MessageButtons::Ok);
}

// The file's bytes, or false when it cannot be read whole or is larger than any picture.
bool ReadPictureBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
  return ReadFileBytes(file, MaxPictureFileSize, bytes);
}

// Visits the tags of one paragraph's content stream; the visitor may rewrite a tag in place.
template <class Visit>
void ForEachParTag(TMemory& content, Visit visit) {
  uint8_t* d = content.Data();
  const int32_t n = content.Count();
  for (int32_t i = 0; i < n;) {
    if (d[i] != 0) {
      ++i;
      continue;
    }
    if (n - i < TagSize) break;
    visit(d + i);
    i += TagSize;
  }
}

int32_t StyleMatch(const TStyleList& styles, const TStyle& style) {
  int32_t index = styles.IndexOfName(style.Name);
  if (index < 0 && !style.DisplayName.empty()) index = styles.IndexOfDisplayName(style.DisplayName);
  return index;
}

// The paragraphs of the source whose formats come along: with a paragraph mark every one,
// without one the lone fragment keeps the target's style and list.
int32_t FirstWalkedPar(int32_t parCount) { return parCount == 0 ? 1 : 0; }

// Styles used by the walked paragraphs that the target lacks are imported in one recorded
// step; answers the target index of every source style (-1 for none).
std::vector<int32_t> ImportUsedStyles(TDoc& doc, TDoc& source, int32_t firstPar, int32_t lastPar) {
  TStyleList& from = source.Styles();
  std::vector<bool> used(size_t(from.Count()), false);
  for (int32_t p = lastPar; p >= firstPar; --p) {
    const int32_t style = source.Par(p).Format()[ParValue::Style];
    if (style >= 0 && style < from.Count()) used[size_t(style)] = true;
  }
  std::vector<int32_t> match(size_t(from.Count()), -1);
  TImportStylesInfo info(from);
  for (int32_t s = 0; s < from.Count(); ++s) {
    match[size_t(s)] = StyleMatch(doc.Styles(), from.Style(s));
    if (used[size_t(s)] && match[size_t(s)] < 0) info.Selected.push_back(s);
  }
  if (info.Selected.empty()) return match;
  auto sheet = std::make_unique<TStyleList>(&doc);
  sheet->Assign(doc.Styles());
  if (!sheet->ImportStyles(info, nullptr) || (info.Added.empty() && info.Replaced.empty())) return match;
  for (int32_t s = 0; s < from.Count(); ++s) match[size_t(s)] = StyleMatch(*sheet, from.Style(s));
  auto change = std::make_unique<TFormatStyleListInfo>();
  change->NewStyleList = std::move(sheet);
  auto op = std::make_unique<TFormatStyleListOperation>(doc, std::move(change));
  op->Execute();
  doc.AddSubOperation(std::move(op));
  return match;
}

// The target's list for a list reference of the source: a copy made once per source list.
class TListTransfer {
public:
  TListTransfer(TDoc& doc, TDoc& source, std::vector<TAutoList*>& newLists)
      : FDoc(doc), FSource(source), FNewLists(newLists) {}

  int32_t TargetRef(int32_t sourceRef) {
    if (sourceRef == 0 || FDoc.ListOfRef(sourceRef)) return sourceRef;
    const TAutoList* list = FSource.ListOfRef(sourceRef);
    if (!list) return 0;
    auto found = FMoved.find(sourceRef);
    if (found != FMoved.end()) return found->second;
    auto copy = std::make_unique<TAutoList>();
    copy->AssignToDoc(*list, FDoc);
    TAutoList& added = FDoc.AddList(std::move(copy));
    FNewLists.push_back(&added);
    FMoved.emplace(sourceRef, added.TagRef());
    return added.TagRef();
  }

private:
  TDoc& FDoc;
  TDoc& FSource;
  std::vector<TAutoList*>& FNewLists;
  std::map<int32_t, int32_t> FMoved;
};

void AppendParagraph(TMemory& stream, const TPar& par, TParFormat& lastWritten) {
  stream.AppendMemory(par.Content());
  if (SameParFormat(par.Format(), lastWritten)) {
    AppendFragmentSeparator(stream, nullptr);
    return;
  }
  AppendFragmentSeparator(stream, &par.Format());
  lastWritten = par.Format();
}

// The header and footer areas made in the document for sections of the source, by slot.
using TSectionAreas = std::map<const TSection*, std::array<TField*, HeaderFooterSlot::Count>>;

// Takes out of the source the objects that the paragraph's tags name. A paragraph copied a
// second time finds them gone: its pictures are cloned, its field marks and row ends dropped.
// A section that comes along shows the areas made for it, when there are any.
void TakeTagObjects(TDoc& doc, TDoc& source, TPar& par, TDocumentContent& content,
                    const TSectionAreas* areas = nullptr) {
  std::vector<int32_t> dropped;
  int32_t position = 0;
  ForEachParTag(par.Content(), [&](uint8_t* tag) {
    const uint8_t kind = TagKind(tag);
    const int32_t value = TagValue(tag);
    const int32_t at = int32_t(tag - par.Content().Data());
    position = at;
    if (kind == TagKinds::FieldStart || kind == TagKinds::FieldEnd) {
      TField* field = TagObject<TField>(value);
      bool owned = false;
      for (int32_t f = 0; field && f < source.FieldCount() && !owned; ++f) owned = &source.Field(f) == field;
      const bool adopted = std::any_of(content.Adopted.begin(), content.Adopted.end(),
                                       [&](const auto& object) { return object.get() == field; });
      if (!owned && !adopted) {
        dropped.push_back(at);
      } else if (kind == TagKinds::FieldStart && owned) {
        content.Adopted.push_back(source.TakeField(*field));
      }
    } else if (kind == TagKinds::RowEnd) {
      if (TTableRow* row = TagObject<TTableRow>(value))
        if (auto taken = source.TakeTableRow(*row)) content.Adopted.push_back(std::move(taken));
    } else if (kind == TagKinds::SectionBreak) {
      // A section knows its document for good: the target gets a copy in its place.
      if (TSection* section = TagObject<TSection>(value)) {
        auto copy = std::make_unique<TSection>(doc);
        copy->Assign(*section);
        copy->HeaderFooter = {};
        if (areas) {
          const auto made = areas->find(section);
          if (made != areas->end()) copy->HeaderFooter = made->second;
        }
        WriteTag(tag, kind, copy->TagRef());
        content.Adopted.push_back(std::move(copy));
      }
    } else if (kind == TagKinds::Picture || kind == TagKinds::Object) {
      if (auto* object = TagObject<TDocObject>(value)) {
        if (source.ObjectRegistry().IndexOf(*object) >= 0) {
          doc.ObjectRegistry().RegisterObject(source.ObjectRegistry().TakeObject(*object));
        } else if (object->Owner() == &doc) {
          WriteTag(tag, kind, doc.ObjectRegistry().CloneObject(*object).TagRef());
        }
      }
    }
  });
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) par.Content().Delete(*it, TagSize);
  if (!dropped.empty()) par.ExcludeFlags(ParFlag::Normalized);
  (void)position;
}

// Gives the walked paragraphs the target's styles and lists.
void TransferFormats(TDoc& doc, TDoc& source, int32_t firstPar, int32_t lastPar, bool withStyles,
                     std::vector<TAutoList*>& newLists) {
  std::vector<int32_t> styles;
  if (withStyles) styles = ImportUsedStyles(doc, source, firstPar, lastPar);
  TListTransfer lists(doc, source, newLists);
  for (int32_t p = firstPar; p <= lastPar; ++p) {
    TParFormat& format = source.Par(p).Format();
    const int32_t style = format[ParValue::Style];
    if (style >= 0 && size_t(style) < styles.size() && styles[size_t(style)] >= 0) {
      format[ParValue::Style] = styles[size_t(style)];
      const TStyle& target = doc.Styles().Style(styles[size_t(style)]);
      if (target.HasList()) {
        format[ParValue::AutoList] = target.ParFormat[ParValue::AutoList];
        continue;
      }
    }
    format[ParValue::AutoList] = lists.TargetRef(format[ParValue::AutoList]);
  }
}

// The content stream without the paragraph's ending character.
TMemory ContentWithoutEnd(const TPar& par) {
  TMemory content;
  content.AppendMemory(par.Content());
  const uint8_t* d = content.Data();
  for (int32_t i = content.Count() - TagSize; i >= 0; --i) {
    if (d[i] != 0 || d[i + TagSize - 1] != 1) continue;
    const uint8_t kind = TagKind(d + i);
    if (!IsCharKind(kind)) continue;
    const uint8_t code = PlainCodeOfTag(kind, TagValue(d + i));
    if (code == PlainCode::ParEnd || code == PlainCode::CellEnd || code == PlainCode::RowEnd ||
        code == PlainCode::SectionBreak)
      content.Delete(i, TagSize);
    break;
  }
  return content;
}

// Inserts the collected paragraphs at the start of the story. An empty story in front of other
// stories cannot be split into: the paragraphs go in at the end of the list and move there.
void InsertStoryContent(TDoc& doc, int32_t story, TDocumentContent& content) {
  if (content.ParBreaks == 0) return;
  const TDocPos caret = doc.Caret();
  const TCharFormat current = doc.CurCharFormat();
  TPushedState noSort(doc.State(), PrimitiveState::NoNoteSort);
  if (doc.StoryCount(story) > 0 || doc.StoryFirstPar(story) == doc.ParCount()) {
    const TDocPos at{doc.StoryFirstPar(story), 0, 0, 0};
    if (doc.StoryCount(story) > 0) UpdateTypingFormat(doc, at, true);
    InsertFragment(doc, content.Stream, at, doc.StoryCount(story) > 0 ? 0 : InsertFlag::EndsWithAttributes, story,
                   content.ParBreaks, std::move(content.Adopted));
  } else {
    const int32_t end = doc.ParCount();
    const int32_t lastStory = doc.StoryOfPar(end - 1);
    InsertFragment(doc, content.Stream, TDocPos{end, 0, 0, 0}, InsertFlag::EndsWithAttributes, lastStory,
                   content.ParBreaks, std::move(content.Adopted));
    auto move = std::make_unique<TMoveParsOperation>(doc);
    move->First = end;
    move->Count = content.ParBreaks;
    move->Dest = doc.StoryFirstPar(story);
    move->CrossStory = true;
    move->FromStory = uint8_t(lastStory);
    move->ToStory = uint8_t(story);
    move->Execute();
    doc.AddSubOperation(std::move(move));
  }
  doc.Caret() = caret;
  doc.CurCharFormat() = current;
}

// The texts of the source's notes of one kind go to the start of that story of the document.
void MoveNotes(TDoc& doc, TDoc& source, int32_t story, std::vector<TAutoList*>& newLists) {
  if (source.StoryCount(story) == 0) return;
  const int32_t first = source.StoryFirstPar(story);
  const int32_t last = source.StoryLastPar(story);
  TransferFormats(doc, source, first, last, true, newLists);
  TDocumentContent notes;
  TParFormat lastWritten = UndefParFormat();
  for (int32_t p = first; p <= last; ++p) {
    TakeTagObjects(doc, source, source.Par(p), notes);
    AppendParagraph(notes.Stream, source.Par(p), lastWritten);
    ++notes.ParBreaks;
  }
  InsertStoryContent(doc, story, notes);
}

// The section shows the new areas. The ones they replace leave the header/footer story with their
// text, as in every other replacement of an area: left behind, no section would show them, and
// the story would keep areas that nothing keeps in order.
void ReplaceSectionAreas(TDoc& doc, TSection& section, const std::array<TField*, HeaderFooterSlot::Count>& areas) {
  if (areas == section.HeaderFooter) return;
  std::vector<TField*> replaced;
  for (TField* old : section.HeaderFooter)
    if (old && std::find(areas.begin(), areas.end(), old) == areas.end()) replaced.push_back(old);
  SetSectionHeaders(doc, section, areas);
  for (TField* old : replaced) {
    TDocRange range;
    if (doc.FieldIndex().GetFieldRange(*old, range))
      DeleteFragments(doc, nullptr, range.Start, DeleteFlag::MayRemoveLastMark, range.Finish);
  }
}

// A copy of a whole document pasted into an empty one brings what makes it that document: its
// last section's columns, page, headers and footers and note settings, as undoable steps.
bool AdoptsWholeDocument(const TDoc& doc, const TDoc& source) {
  if (doc.EditedHeaderFooter() || ClipInsertion().Inserting || source.SectionCount() == 0) return false;
  if (doc.StoryCount(Story::Main) != 1 || doc.Par(doc.StoryFirstPar(Story::Main)).Length() != 1) return false;
  return source.HasState(LastSectionReadWholeState);
}

// The header and footer texts of the sections whose breaks come along with the paragraphs
// first..last of the source: copies in this document's header/footer story, made before the
// paragraphs give up their objects, for the sections' copies to show.
TSectionAreas CopySectionAreas(TDoc& doc, TDoc& source, int32_t first, int32_t last) {
  std::vector<const TSection*> sections;
  for (int32_t p = first; p <= last; ++p) {
    ForEachParTag(source.Par(p).Content(), [&](uint8_t* tag) {
      if (TagKind(tag) != TagKinds::SectionBreak) return;
      const TSection* section = TagObject<TSection>(TagValue(tag));
      if (section && std::find(sections.begin(), sections.end(), section) == sections.end())
        sections.push_back(section);
    });
  }
  TSectionAreas made;
  const bool anyArea = std::any_of(sections.begin(), sections.end(), [](const TSection* section) {
    return std::any_of(section->HeaderFooter.begin(), section->HeaderFooter.end(),
                       [](const TField* area) { return area != nullptr; });
  });
  if (!anyArea) return made;
  const TDocPos caret = doc.Caret();
  TFragmentPtr selection = NewCompoundFragment();
  selection->Assign(doc.Selection());
  const TCharFormat current = doc.CurCharFormat();
  EnsureHeaderFooterStyles(doc);
  for (const TSection* section : sections) {
    std::array<TField*, HeaderFooterSlot::Count> areas{};
    for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot) {
      const TField* area = section->HeaderFooter[size_t(slot)];
      if (!area) continue;
      TDoc hidden(true);
      areas[size_t(slot)] = CopyHeaderFooterArea(doc, source, *area, slot, hidden);
    }
    made[section] = areas;
  }
  doc.Caret() = caret;
  doc.Selection().Assign(*selection);
  doc.CurCharFormat() = current;
  return made;
}

void AdoptSectionSettings(TDoc& doc, TDoc& source) {
  const TSection& from = source.Section(source.SectionCount() - 1);
  const TDocPos caret = doc.Caret();
  TFragmentPtr selection = NewCompoundFragment();
  selection->Assign(doc.Selection());
  const TCharFormat current = doc.CurCharFormat();
  const int32_t par = doc.StoryFirstPar(Story::Main);
  const TDocRange main{TDocPos{par, 0, 0, 0}, TDocPos{par, doc.Par(par).Length(), 0, 0}};
  doc.FormatSections(from.Format, main);
  doc.ChangePageSettings(from.PageParams, main);
  std::array<TField*, HeaderFooterSlot::Count> areas{};
  bool anyArea = false;
  for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot) {
    const TField* area = from.HeaderFooter[size_t(slot)];
    if (!area) continue;
    if (!anyArea) EnsureHeaderFooterStyles(doc);
    anyArea = true;
    TDoc hidden(true);
    areas[size_t(slot)] = CopyHeaderFooterArea(doc, source, *area, slot, hidden);
  }
  ReplaceSectionAreas(doc, doc.Section(0), areas);
  TSectionSettings notes;
  notes.Footnotes = from.Footnotes;
  notes.Endnotes = from.Endnotes;
  notes.FootnoteRef = source.FootnoteRefFormat();
  notes.EndnoteRef = source.EndnoteRefFormat();
  doc.FormatNotes(notes, main);
  doc.Caret() = caret;
  doc.Selection().Assign(*selection);
  doc.CurCharFormat() = current;
}

}  // namespace

void InsertDocumentContent(TDoc& doc, TDoc& source, int32_t parCount, TDocumentContent& content,
                           std::vector<TAutoList*>& newLists) {
  const int32_t mainCount = source.StoryCount(Story::Main);
  parCount = std::clamp(parCount, 0, mainCount);
  if (mainCount == 0 || (parCount == 0 && source.Par(0).Length() == 0)) return;
  TSensitiveOperation sensitive(doc);
  if ((parCount > 0 || mainCount > 1) && AdoptsWholeDocument(doc, source)) AdoptSectionSettings(doc, source);

  const int32_t firstPar = FirstWalkedPar(parCount);
  const int32_t lastMain = source.StoryLastPar(Story::Main);
  TransferFormats(doc, source, firstPar, lastMain, parCount > 0 || mainCount > 1, newLists);

  const int32_t first = source.StoryFirstPar(Story::Main);
  const TSectionAreas areas = CopySectionAreas(doc, source, first, first + std::min(parCount, mainCount - 1));
  for (int32_t k = 0; k < CharValue::Count; ++k) AppendTag(content.Stream, uint8_t(k), DefCharFormat()[k]);
  TParFormat lastWritten = UndefParFormat();
  for (int32_t p = first; p < first + parCount; ++p) {
    TakeTagObjects(doc, source, source.Par(p), content, &areas);
    AppendParagraph(content.Stream, source.Par(p), lastWritten);
    ++content.ParBreaks;
  }
  if (parCount < mainCount) {
    TakeTagObjects(doc, source, source.Par(first + parCount), content, &areas);
    content.Stream.AppendMemory(source.Par(first + parCount).Content());
  }
  // The other header and footer texts stay behind: no section of the document refers to them.
  MoveNotes(doc, source, Story::Footnotes, newLists);
  MoveNotes(doc, source, Story::Endnotes, newLists);
}

void CopySourcePars(TDoc& doc, TDoc& source, int32_t first, int32_t last, bool withLastEnd,
                    TDocumentContent& content, std::vector<TAutoList*>& newLists) {
  first = std::max(first, 0);
  last = std::min(last, source.ParCount() - 1);
  if (first > last) return;
  TransferFormats(doc, source, first, last, true, newLists);
  for (int32_t k = 0; k < CharValue::Count; ++k) AppendTag(content.Stream, uint8_t(k), DefCharFormat()[k]);
  TParFormat lastWritten = UndefParFormat();
  for (int32_t p = first; p <= last; ++p) {
    TPar& par = source.Par(p);
    TakeTagObjects(doc, source, par, content);
    if (p == last && !withLastEnd) {
      content.Stream.AppendMemory(ContentWithoutEnd(par));
      return;
    }
    AppendParagraph(content.Stream, par, lastWritten);
    ++content.ParBreaks;
  }
}

void AdoptContentObjects(TDoc& doc, TDocumentContent& content) {
  for (auto& object : content.Adopted) {
    if (!object) continue;
    TTagObject* raw = object.release();
    if (auto* field = dynamic_cast<TField*>(raw)) {
      doc.AddField(std::unique_ptr<TField>(field));
    } else if (auto* row = dynamic_cast<TTableRow*>(raw)) {
      doc.AddTableRow(std::unique_ptr<TTableRow>(row));
    } else if (auto* section = dynamic_cast<TSection*>(raw)) {
      doc.RestoreSection(std::unique_ptr<TSection>(section));
    } else {
      delete raw;
    }
  }
  content.Adopted.clear();
}

TDocPicture* LoadPictureFile(TDoc& doc, const std::filesystem::path& file, int32_t flags) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    PictureMessage(CannotOpenPictureFileText, file, flags);
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  auto picture = std::make_unique<TDocPicture>(&doc);
  try {
    if (!ReadPictureBytes(file, bytes)) throw TPictureError("unreadable");
    if (SniffPictureFormat(bytes.data(), bytes.size()) == TPictureFormat::Unknown) {
      // TIFF, PCX, Targa and Photo CD pictures are kept as PNG, with a palette when they have few colours.
      const TOtherPictureKind kind = OtherPictureKind(file, bytes.data(), bytes.size());
      if (kind != TOtherPictureKind::None) {
        IPictureDecoder* coder = InstalledPictureDecoder();
        if (coder == nullptr) throw TNotAvailable("Encoding pictures");
        bytes = ReducedPng(ReadOtherPicture(kind, bytes.data(), bytes.size()), *coder);
      }
    }
    picture->Image().AssignPicture(bytes.data(), bytes.size());
    const std::vector<uint8_t> kept = picture->Image().ReadFileData();
    int32_t width = 0;
    int32_t height = 0;
    TDocObjFormatParams& params = picture->FormatParams();
    if (PictureHeaderSize(kept.data(), kept.size(), width, height)) {
      params.Width = width * TwipsPerPixel96;
      params.Height = height * TwipsPerPixel96;
    } else if (picture->Image().Kind() == ImageKind::Metafile) {
      const TMetafileHeader& header = picture->Image().MetafileHeader();
      params.Width = header.ExtentX > 0 ? header.ExtentX : DefaultPictureSide;
      params.Height = header.ExtentY > 0 ? header.ExtentY : DefaultPictureSide;
    } else {
      throw TPictureError("no size");
    }
    params.HorzScale = params.VertScale = 100;
  } catch (const std::exception&) {
    PictureMessage(PictureErrorText, file, flags);
    return nullptr;
  }
  return static_cast<TDocPicture*>(&doc.ObjectRegistry().RegisterObject(std::move(picture)));
}

TAvailableArea GetAvailableArea(TDoc& doc) {
  const TPageParams page = doc.GetCaretPageParams();
  TAvailableArea area{page.PageWidth - page.LeftMargin - page.RightMargin,
                      page.PageHeight - page.TopMargin - page.BottomMargin};
  const int32_t caretPar = std::clamp(doc.Caret().Par, 0, doc.ParCount() - 1);
  const TPar& par = doc.Par(caretPar);
  if (par.IsPlaced() && par.Lines().front()->Box) area.Width = par.Lines().front()->Box->InnerWidth();
  return area;
}

int32_t FitScale(int32_t pictureWidth, int32_t pictureHeight, const TAvailableArea& area) {
  int32_t scale = 100;
  const auto fit = [&](int32_t available, int32_t size) {
    if (size <= 0) return;
    scale = std::min<int32_t>(scale, int32_t((int64_t(available) * 100 + size / 2) / size));
  };
  fit(area.Width, pictureWidth);
  fit(area.Height, pictureHeight);
  return std::max(scale, 1);
}

}  // namespace tessarin
