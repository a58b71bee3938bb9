/*
 * Keeps the styles of a sheet in an order where position is identity: base and next references,
 * and the number in a style's paragraph format, are all positions. Adding, deleting and importing
 * therefore end by bringing those numbers back in line. An import runs on a work copy, where
 * TStyleImport adds or replaces styles and follows their references recursively; only a completed
 * run is written back. The lookups scan the sheet, and the walks over bases and derived styles are
 * bounded by its size.
 */
#include "foundation/TStyleList.h"

#include <algorithm>
#include <exception>

#include "foundation/Errors.h"
#include "foundation/TStyleManager.h"

namespace tessarin {

namespace {

// Modal results of the replace question.
constexpr int32_t AnswerCancel = 2;
constexpr int32_t AnswerYes = 6;
constexpr int32_t AnswerNoToAll = 9;
constexpr int32_t AnswerYesToAll = 10;

bool Contains(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// One run of TStyleList::ImportStyles, done on a work copy of the destination so that a cancel
// leaves the destination untouched.
class TStyleImport {
public:
  // FPending is a copy of the selection that shrinks as the run goes on; FInfo.Selected stays
  // whole because ImportOne still asks it whether a style was selected.
  TStyleImport(const TStyleList& destination, TImportStylesInfo& info, IReplaceStyleQuestion* ask)
      : FWork(nullptr), FInfo(info), FAsk(ask), FPending(info.Selected) {
    FWork.Assign(destination);
  }

  void Run() {
    while (!FPending.empty()) ImportOne(FPending.front());
  }

  const TStyleList& Work() const { return FWork; }

private:
  // Returns the destination index of source style s.
  int32_t ImportOne(int32_t s) {
    // Taken off the list before any return, so that Run gets to its end and a style listed twice
    // is handled once.
    FPending.erase(std::remove(FPending.begin(), FPending.end(), s), FPending.end());
    const TStyle& source = FInfo.Source->Style(s);
    int32_t d = FWork.IndexOfName(source.Name);
    if (d == -1) {
      d = FWork.Add(std::make_unique<TStyle>(&FWork, source));
      // Must be noted before the references are followed. A style whose next style is itself comes
      // back here through RemapReferences, is found by name among the finished ones, and gets its
      // own index as the answer.
      FDone.push_back(d);
      FInfo.Added.push_back(d);
      RemapReferences(d, source);
      return d;
    }
    if (Contains(FDone, d) || !FInfo.ReplaceExisting || FNoToAll) return d;
    if (FInfo.ReplaceSelectedOnly && !Contains(FInfo.Selected, s)) return d;
    // Noted before the question, so a style that several others refer to is asked about once and a
    // No holds for the whole run.
    FDone.push_back(d);
    if (ShouldReplace(source)) {
      TStyle& target = FWork.Style(d);
      target.Assign(source);
      // Assign brought the source's own number along; the style keeps its place here and so needs
      // this sheet's number.
      target.ParFormat[ParValue::Style] = d;
      FInfo.Replaced.push_back(d);
      RemapReferences(d, source);
    }
    return d;
  }

  bool ShouldReplace(const TStyle& source) {
    if (!FAsk) return true;
    const int32_t answer = FAsk->Ask("Replace style \"" + source.DisplayName +
                                     "\" in destination style list with corresponding style from source style list?");
    switch (answer) {
      // The exception leaves the whole recursion at once, and ImportStyles catches it before
      // anything is copied back.
      case AnswerCancel: throw TAbort();
      case AnswerYes: return true;
      case AnswerYesToAll: FAsk = nullptr; return true;
      case AnswerNoToAll:
        // The flag is needed besides clearing FAsk, since a missing question on its own means that
        // replacing is allowed.
        FNoToAll = true;
        FAsk = nullptr;
        return false;
      default: return false;
    }
  }

  // The copy still holds the source's indexes; each becomes the destination index of the style
  // it names, importing that style too when needed.
  void RemapReferences(int32_t d, const TStyle& source) {
    // An index outside the source sheet makes Style throw, which ends the import as a failure; -1
    // means no reference and stays -1.
    const int32_t base = source.BaseIndex != -1 ? ImportOne(source.BaseIndex) : -1;
    FWork.Style(d).BaseIndex = base;
    const int32_t next = source.NextIndex != -1 ? ImportOne(source.NextIndex) : -1;
    FWork.Style(d).NextIndex = next;
  }

  TStyleList FWork;
  TImportStylesInfo& FInfo;
  IReplaceStyleQuestion* FAsk;
  std::vector<int32_t> FPending;
  std::vector<int32_t> FDone;
  bool FNoToAll = false;
};

}  // namespace

int32_t TStyleList::Add(std::unique_ptr<TStyle> style) {
  const auto index = int32_t(FStyles.size());
  style->FOwner = this;
  style->ParFormat[ParValue::Style] = index;
  FStyles.push_back(std::move(style));
  return index;
}

void TStyleList::Assign(const TStyleList& source) {
  // Clearing first would destroy the very styles to be copied.
  if (&source == this) return;
  FStyles.clear();
  // Styles land on the positions they had in source, so the copied references and numbers stay
  // right without renumbering.
  for (const auto& style : source.FStyles) FStyles.push_back(std::make_unique<TStyle>(this, *style));
}

void TStyleList::DeleteStyle(int32_t index) {
  const TStyle& deleted = Style(index);
  // The derived styles take over the base while the old numbering still holds; the next loop then
  // shifts it. Deleting style 2, whose base is 3, first sets a derived style's base to 3 and then
  // lowers it to 2, where old style 3 ends up.
  for (auto& style : FStyles)
    if (style.get() != &deleted && style->BaseIndex == index) style->BaseIndex = deleted.BaseIndex;
  for (int32_t i = 0; i < Count(); ++i) {
    if (i == index) continue;
    TStyle& style = *FStyles[size_t(i)];
    // Reassigned bases above are adjusted here too, so they keep naming the same style.
    if (style.BaseIndex > index) --style.BaseIndex;
    const int32_t newIndex = i > index ? i - 1 : i;
    // When style 0 itself goes, there is no "Normal" to fall back to, and the style becomes its
    // own next style under its new number.
    if (style.NextIndex == index)
      style.NextIndex = index == 0 ? newIndex : 0;
    else if (style.NextIndex > index)
      --style.NextIndex;
  }
  FStyles.erase(FStyles.begin() + index);
  for (int32_t i = 0; i < Count(); ++i) FStyles[size_t(i)]->ParFormat[ParValue::Style] = i;
}

bool TStyleList::ImportStyles(TImportStylesInfo& info, IReplaceStyleQuestion* ask) {
  info.Added.clear();
  info.Replaced.clear();
  bool imported = false;
  try {
    TStyleImport import(*this, info, ask);
    import.Run();
    const TStyleList& work = import.Work();
    for (int32_t i = 0; i < work.Count(); ++i) {
      // An import only appends, so the first positions of the work copy are this sheet's own
      // styles. They are assigned in place, which keeps pointers to them valid, and the rest are
      // added in the same order, so the indexes in info hold here too.
      if (i < Count())
        Style(i).Assign(work.Style(i));
      else
        Add(std::make_unique<TStyle>(this, work.Style(i)));
    }
    imported = true;
  } catch (const std::exception&) {
    // A cancel, or a source sheet whose references lead nowhere: nothing was changed.
    imported = false;
  }
  StyleManager().IdentifyBuiltInStyles(*this);
  return imported;
}

int32_t TStyleList::IndexOfName(std::string_view name) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (SameStyleName(FStyles[size_t(i)]->Name, name)) return i;
  return -1;
}

int32_t TStyleList::IndexOfDisplayName(std::string_view name) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (SameStyleName(FStyles[size_t(i)]->DisplayName, name)) return i;
  return -1;
}

int32_t TStyleList::IndexOfBuiltIn(int32_t id) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (FStyles[size_t(i)]->BuiltInId == id) return i;
  return -1;
}

// Key 0 finds the last style without a hot key, which is why IsHotKeyUsed rules out 0 beforehand.
int32_t TStyleList::IndexOfHotKey(int32_t key) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (FStyles[size_t(i)]->HotKey == key) return i;
  return -1;
}

int32_t TStyleList::IndexOfListLevel(int32_t list, int32_t level) const {
  for (int32_t i = 0; i < Count(); ++i) {
    // Looks at the style's own values only; a list level that comes from a base is not found.
    const TParFormat& format = FStyles[size_t(i)]->ParFormat;
    if (format[ParValue::AutoList] == list && format[ParValue::ListLevel] == level) return i;
  }
  return -1;
}

void TStyleList::GetBaseChain(int32_t index, std::vector<int32_t>& list) const {
  // A damaged sheet may hold a cycle of bases; no chain is longer than the sheet.
  int32_t steps = 0;
  for (int32_t base = Style(index).BaseIndex; base >= 0 && base < Count() && steps < Count();
       base = Style(base).BaseIndex, ++steps)
    list.push_back(base);
}

void TStyleList::GetDerivedStyles(int32_t index, std::vector<int32_t>& list, bool recursive) const {
  // The lambda receives itself as an argument so that it can recurse. With 1 and 3 based on 0, and
  // 2 based on 1, index 0 gives 1, 2, 3 when recursive and 1, 3 otherwise. The depth limit ends a
  // cycle of bases.
  const auto collect = [&](const auto& self, int32_t of, int32_t depth) -> void {
    if (depth > Count()) return;
    for (int32_t i = 0; i < Count(); ++i) {
      if (i == of || FStyles[size_t(i)]->BaseIndex != of) continue;
      list.push_back(i);
      if (recursive) self(self, i, depth + 1);
    }
  };
  collect(collect, index, 0);
}

std::vector<std::pair<std::string, int32_t>> TStyleList::GetDisplayNames() const {
  std::vector<std::pair<std::string, int32_t>> names;
  for (int32_t i = 0; i < Count(); ++i) names.emplace_back(FStyles[size_t(i)]->DisplayName, i);
  return names;
}

}  // namespace tessarin
