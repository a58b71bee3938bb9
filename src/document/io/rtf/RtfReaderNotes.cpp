// Header, footer and note groups, read as stories of their own into the load's story lists,
// and shape instructions, whose text-box paragraphs join the text where the shape stands.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "document/io/rtf/RtfReader.h"
#include "document/io/TDocLoader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"

namespace tessarin {

namespace {

// The model's flag that is set while a text box is read and cleared while a header, footer or
// note is read.
constexpr uint8_t TextBoxReadState = 60;

void AppendParEnd(TPar& par) {
  AppendTag(par.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
  par.Plain().AppendByte(PlainCode::ParEnd);
}

}  // namespace

// A header, footer, note or shape interrupts the text around it: the document flag is pushed,
// the reader state saved, and the row being defined, the current paragraph and the story are
// set aside for the group. Finish brings them back in the order the text needs; when reading
// fails the destructor still puts the paragraph and row back, so nothing points at paragraphs
// the group made.
class TRtfReader::TStoryScope {
public:
  TStoryScope(TRtfReader& reader, bool textBoxState)
      : FReader(reader),
        FDocState(reader.FContext.Doc.State(), TextBoxReadState, textBoxState),
        FSavedPar(reader.FContext.CurrentPar),
        FSavedStory(reader.FStory),
        FSavedStart(reader.FStoryStart) {
    reader.PushReaderState();
    TRowState fresh = reader.NewRowState();
    FSavedRows = std::move(reader.FRowState);
    reader.FRowState = std::move(fresh);
    reader.ClearBorderTargets();
  }
  TStoryScope(const TStoryScope&) = delete;
  TStoryScope& operator=(const TStoryScope&) = delete;
  ~TStoryScope() {
    if (!FFinished) PutBack();
  }

  // Reads on into a new story whose first paragraph has the default format.
  void BeginStory(int32_t story) {
    TLoadContext& context = FReader.FContext;
    TParPtr par = NewPar(&context.Doc);
    par->Format() = context.DefaultParFormat;
    par->Format()[ParValue::WidowControl] = context.Doc.FileSettings().WidowControl ? 1 : 0;
    TPar* first = par.get();
    FReader.FStoryStart = context.StoryPars[size_t(story - 1)].size();
    context.AddStoryPar(story, std::move(par));
    FReader.FStory = story;
    context.CurrentPar = first;
    FStoryBegun = true;
  }

  void Finish() {
    PutBack();
    FFinished = true;
    FReader.PopReaderState(!FStoryBegun);
  }

private:
  void PutBack() noexcept {
    if (FStoryBegun) {
      FReader.FContext.CurrentPar = FSavedPar;
      FReader.FStory = FSavedStory;
      FReader.FStoryStart = FSavedStart;
    }
    FReader.FRowState = std::move(FSavedRows);
    FReader.ClearBorderTargets();
  }

  TRtfReader& FReader;
  TPushedState FDocState;
  TPar* FSavedPar;
  int32_t FSavedStory;
  size_t FSavedStart;
  TRowState FSavedRows;
  bool FStoryBegun = false;  // a shape's paragraphs stay in the story around it
  bool FFinished = false;
};

int32_t TRtfReader::LastCharStreamPos(const TPar& par) {
  const uint8_t* d = par.Content().Data();
  const int32_t n = par.Content().Count();
  // What stands behind the note before, in the same paragraph with no character added, is
  // zero-width; so a row of notes in one paragraph costs only the tags each one adds.
  const TNoteMarkCache& known = FNoteMark;
  const bool sameMark = known.Par == &par && known.MainPars == FContext.Doc.StoryCount(Story::Main) &&
                        known.Length == par.Length() && known.ContentCount <= n &&
                        known.MarkPos >= 0 && known.MarkPos < known.ContentCount;
  const int32_t floor = sameMark ? known.ContentCount : 0;
  int32_t i = n;
  // Tags close with the byte 1 and open with 0, which text never holds, so the walk back
  // finds their bounds without reading the stream from its start.
  while (i > floor && TagEndsAt(d, i) && IsZeroWidthKind(d[i - TagSize + 1])) i -= TagSize;
  if (i == floor && sameMark) {
    const int32_t p = known.MarkPos;
    if (d[p] != 0 || (p + TagSize <= n && IsCharKind(d[p + 1]))) return p;
  } else if (i > 0 && TagEndsAt(d, i)) {
    return i - TagSize;
  } else if (i > 0 && d[i - 1] >= 32) {
    return i - 1;
  }
  return par.StreamPos(par.Length() - 1);
}

bool TRtfReader::ReadsContentForHeaderFooter() const {
  return FContext.Doc.HasState(LoadState::HeaderFooterContent);
}

void TRtfReader::ReadHeaderFooter(int32_t slot) {
  // A story inside a story would mix its paragraphs into the other's; content for a header or
  // footer has no sections to hang one on.
  if (FStory != Story::Main || ReadsContentForHeaderFooter()) {
    SkipRestOfGroup();
    return;
  }
  TDoc& doc = FContext.Doc;
  TStoryScope scope(*this, false);
  SetFlag(RtfReaderFlag::InHeaderFooter, true);
  auto area = std::make_unique<TField>();
  area->Class = FieldClass::HeaderFooter;
  scope.BeginStory(Story::HeadersFooters);
  AppendTag(Par().Content(), TagKinds::FieldStart, area->TagRef());
  ReadGroupContent(false);

  std::vector<TParPtr>& pars = FContext.StoryPars[size_t(Story::HeadersFooters - 1)];
  const size_t start = FStoryStart;
  // The paragraph begun after the last paragraph end; a table's row end needs the one behind it.
  if (pars.size() - start > 1 && pars.back()->Length() == 0 && pars[pars.size() - 2]->Format()[ParValue::Table] == 0)
    pars.pop_back();
  if (pars.size() - start == 1 && pars.back()->Length() == 0) {
    pars.erase(pars.begin() + std::ptrdiff_t(start), pars.end());
  } else {
    TField& added = doc.AddField(std::move(area));
    TPar& last = *pars.back();
    last.Format()[ParValue::Table] = 0;
    if (last.Length() == 0 || last.Plain().Data()[last.Length() - 1] != PlainCode::ParEnd) AppendParEnd(last);
    AppendTag(last.Content(), TagKinds::FieldEnd, added.TagRef());
    FSection->HeaderFooter[size_t(slot)] = &added;
  }
  scope.Finish();
  SetFlag(RtfReaderFlag::InHeaderFooter, false);
}

void TRtfReader::ReadFootnote() {
  // Notes belong to the main text, which content for a header or footer does not go into.
  if (FStory != Story::Main || SkippingText() || ReadsContentForHeaderFooter()) {
    SkipRestOfGroup();
    return;
  }
  TDoc& doc = FContext.Doc;
  TStoryScope scope(*this, false);

  // The reference encloses the note's mark: the character before the group, or the automatic
  // number when the paragraph has none yet.
  TPar& par = Par();
  if (par.Length() == 0) AppendSpecial(PlainCode::NoteMark);
  auto newReference = std::make_unique<TField>();
  newReference->Class = FieldClass::NoteReference;
  if (par.Plain().Data()[par.Length() - 1] == PlainCode::NoteMark) newReference->Flags |= FieldFlags::AutoNumbered;
  TField& reference = doc.AddField(std::move(newReference));
  const int32_t markPos = LastCharStreamPos(par);
  InsertTag(par.Content(), markPos, TagKinds::FieldStart, reference.TagRef());
  AppendTag(par.Content(), TagKinds::FieldEnd, reference.TagRef());
  FNoteMark = {&par, doc.StoryCount(Story::Main), par.Length(), markPos + TagSize, par.Content().Count()};

  auto newText = std::make_unique<TField>();
  newText->Class = FieldClass::NoteText;
  newText->NoteRef = &reference;
  TField& text = doc.AddField(std::move(newText));
  reference.NoteText = &text;
  scope.BeginStory(Story::Footnotes);
  AppendTag(Par().Content(), TagKinds::FieldStart, text.TagRef());
  SetFlag(RtfReaderFlag::Endnote, false);
  ReadGroupContent(false);

  std::vector<TParPtr>& footnotes = FContext.StoryPars[size_t(Story::Footnotes - 1)];
  const size_t start = FStoryStart;
  TPar& last = *footnotes.back();
  last.Format()[ParValue::Table] = 0;
  AppendParEnd(last);
  AppendTag(last.Content(), TagKinds::FieldEnd, text.TagRef());
  if (HasFlag(RtfReaderFlag::Endnote)) {
    text.NoteType = 1;
    std::vector<TParPtr>& endnotes = FContext.StoryPars[size_t(Story::Endnotes - 1)];
    for (size_t i = start; i < footnotes.size(); ++i) endnotes.push_back(std::move(footnotes[i]));
    footnotes.erase(footnotes.begin() + std::ptrdiff_t(start), footnotes.end());
  }
  SetFlag(RtfReaderFlag::Endnote, false);
  scope.Finish();
}

void TRtfReader::ReadShapeInstruction() {
  TStoryScope scope(*this, true);
  // A text box's paragraphs join the text where the shape stands, with its paragraph's table
  // value. The current paragraph is always the last of its story.
  TDoc& doc = FContext.Doc;
  const auto count = [&]() -> size_t {
    return FStory == Story::Main ? size_t(doc.StoryCount(Story::Main)) : FContext.StoryPars[size_t(FStory - 1)].size();
  };
  const auto parAt = [&](size_t i) -> TPar& {
    return FStory == Story::Main ? doc.Par(doc.StoryFirstPar(Story::Main) + int32_t(i))
                                 : *FContext.StoryPars[size_t(FStory - 1)][i];
  };
  const size_t first = count() - 1;
  const int32_t inTable = Par().Format()[ParValue::Table];
  ReadGroupContent(false);
  for (size_t i = first; i < count(); ++i) parAt(i).Format()[ParValue::Table] = inTable;
  scope.Finish();
}

}  // namespace tessarin
