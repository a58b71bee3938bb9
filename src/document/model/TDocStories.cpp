/*
 * Keeps the paragraphs of all stories back to back in one array, with a count for each story;
 * where a story begins is summed from these counts when asked. Inserting and removing paragraphs
 * therefore must change the array and the counts together, and both mark the sections dirty when
 * the main text is touched. Lists, fields and objects are handed over as unique pointers and
 * belong to the document from then on.
 */
#include "document/model/TDoc.h"

#include <array>
#include <stdexcept>
#include <string>

namespace tessarin {

// With counts of 5 and 2 for the first two stories, paragraph 6 is in the second. A number past
// the last paragraph is not rejected but reported as headers and footers.
int32_t TDoc::StoryOfPar(int32_t par) const {
  int32_t end = 0;
  for (int32_t story = Story::Main; story < Story::HeadersFooters; ++story) {
    end += FStoryCounts[size_t(story)];
    if (par < end) return story;
  }
  return Story::HeadersFooters;
}

int32_t TDoc::StoryFirstPar(int32_t story) const {
  if (story < 0 || story >= Story::Count) throw std::out_of_range("story " + std::to_string(story));
  int32_t first = 0;
  for (int32_t s = 0; s < story; ++s) first += FStoryCounts[size_t(s)];
  return first;
}

void TDoc::InsertPars(int32_t story, int32_t index, std::vector<TParPtr> pars) {
  const int32_t first = StoryFirstPar(story);
  // The index just behind the story's last paragraph is allowed, for appending. At a border the
  // same index fits two stories, so the story argument decides whose count grows.
  if (index < first || index > first + StoryCount(story))
    throw std::out_of_range("paragraph " + std::to_string(index) + " is not in story " + std::to_string(story));
  for (TParPtr& par : pars) par->SetDoc(this);
  const auto count = int32_t(pars.size());
  FPars.insert(FPars.begin() + index, std::make_move_iterator(pars.begin()), std::make_move_iterator(pars.end()));
  FStoryCounts[size_t(story)] += count;
  if (story == Story::Main) SetState(DocState::SectionsDirty, true);
}

void TDoc::AppendPar(int32_t story, TParPtr par) {
  std::vector<TParPtr> pars;
  pars.push_back(std::move(par));
  InsertPars(story, StoryFirstPar(story) + StoryCount(story), std::move(pars));
}

std::vector<TParPtr> TDoc::RemovePars(int32_t index, int32_t count) {
  // Written as a subtraction because index + count could overflow.
  if (index < 0 || count < 0 || count > ParCount() - index)
    throw std::out_of_range("paragraphs " + std::to_string(index) + " + " + std::to_string(count));
  std::array<int32_t, Story::Count> taken{};
  // The stories are looked up before any count changes, as StoryOfPar reads those same counts.
  for (int32_t p = index; p < index + count; ++p) ++taken[size_t(StoryOfPar(p))];
  for (size_t story = 0; story < taken.size(); ++story) FStoryCounts[story] -= taken[story];
  if (taken[Story::Main] > 0) SetState(DocState::SectionsDirty, true);
  std::vector<TParPtr> removed(std::make_move_iterator(FPars.begin() + index),
                               std::make_move_iterator(FPars.begin() + index + count));
  FPars.erase(FPars.begin() + index, FPars.begin() + index + count);
  return removed;
}

bool TDoc::IsParInactive(int32_t par) const {
  if (FView.PrintPreview() || HasState(DocState::Printing)) return false;
  // While a header or footer is edited the other stories are inactive; otherwise the headers and
  // footers are.
  return (StoryOfPar(par) == Story::HeadersFooters) != (FEditedArea != nullptr);
}

void TDoc::SetEditedHeaderFooter(TField* area, int32_t page) {
  FEditedArea = area;
  FEditedAreaPage = page;
}

void TDoc::SetFieldResultPage(TSection* section, int32_t pageNumber) {
  FFieldResultSection = section;
  FFieldResultPage = pageNumber;
}

TAutoList& TDoc::AddList(std::unique_ptr<TAutoList> list) {
  FLists.push_back(std::move(list));
  return *FLists.back();
}

std::unique_ptr<TAutoList> TDoc::TakeList(TAutoList& list) {
  for (auto it = FLists.begin(); it != FLists.end(); ++it)
    if (it->get() == &list) {
      std::unique_ptr<TAutoList> taken = std::move(*it);
      FLists.erase(it);
      return taken;
    }
  return nullptr;
}

TAutoList* TDoc::ListOfRef(int32_t listRef) const {
  if (listRef == 0 || listRef == UndefValue) return nullptr;
  TAutoList* list = TagObject<TAutoList>(listRef);
  if (!list) return nullptr;
  // The pointer from the reference is only compared until it is found among the document's own
  // lists, so a reference to a foreign list gives null.
  for (const auto& own : FLists)
    if (own.get() == list) return list;
  return nullptr;
}

TField& TDoc::InsertField(int32_t index, std::unique_ptr<TField> field) {
  if (index < 0 || index > FieldCount()) throw std::out_of_range("field " + std::to_string(index));
  return **FFields.insert(FFields.begin() + index, std::move(field));
}

IObjectCharacter& TDoc::AddObject(std::unique_ptr<IObjectCharacter> object) {
  FObjects.push_back(std::move(object));
  return *FObjects.back();
}

}  // namespace tessarin
