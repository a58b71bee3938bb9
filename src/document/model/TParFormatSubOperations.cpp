#include "document/model/TParFormatSubOperations.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperation.h"
#include "document/model/TPar.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"

namespace tessarin {
namespace {

// Indents, the tab table and the list reference and level change list numbering and labels.
bool ChangesLists(int32_t index) {
  return index == ParValue::FirstIndent || index == ParValue::LeftIndent || index == ParValue::TabTable ||
         index == ParValue::AutoList || index == ParValue::ListLevel;
}

int32_t CharsetOfFont(int32_t font) {
  if (!FontManagerExists() || font < 0 || font >= FontManager().FontCount()) return CharsetAnsi;
  return FontManager().Font(font).Charset;
}

// The entry of the new font for the character set of the text it covers; symbol text takes the
// new font's own set, as it is no longer in a symbol face.
int32_t FontForCharset(int32_t newFont, int32_t charset) {
  if (charset == CharsetSymbol || !FontManagerExists() || newFont < 0 || newFont >= FontManager().FontCount())
    return newFont;
  const int32_t index = FontManager().GetFontIndexForCharset(FontManager().Font(newFont).FaceId, charset);
  return index < 0 ? newFont : index;
}

// The byte index right behind character `offset` (0 for -1), in front of the tags before the
// next character.
int32_t PositionAfterChar(const TPar& par, int32_t offset) {
  if (offset < 0) return 0;
  const TMemory& content = par.Content();
  const uint8_t* d = content.Data();
  const int32_t n = content.Count();
  int32_t count = 0;
  for (int32_t i = 0; i < n;) {
    const bool isChar = d[i] != 0 || (i + TagSize <= n && IsCharKind(d[i + 1]));
    const int32_t size = d[i] != 0 ? 1 : TagSize;
    if (isChar && count++ == offset) return std::min(i + size, n);
    i += size;
  }
  return n;
}

bool IsRowEndPar(const TPar& par) {
  return par.Length() > 0 && par.Plain().Data()[par.Length() - 1] == PlainCode::RowEnd;
}

}  // namespace

bool TFormatParsOperation::AddPar(int32_t par, const TParFormat& values) {
  const TParFormat& current = Doc().Par(par).Format();
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t i = 0; i < ParValue::Count; ++i)
    if (values[i] != UndefValue && values[i] != current[i]) pairs.emplace_back(i, values[i]);
  if (pairs.empty()) return false;
  Stored.AppendInt(par);
  Stored.AppendInt(int32_t(pairs.size()));
  for (const auto& [index, value] : pairs) {
    Stored.AppendInt(index);
    Stored.AppendInt(value);
  }
  return true;
}

void TFormatParsOperation::Swap() {
  TDoc& doc = Doc();
  uint8_t* d = Stored.Data();
  const int32_t n = Stored.Count() / 4;
  bool lists = false;
  for (int32_t r = 0; r + 2 <= n;) {
    const int32_t par = ReadInt32(d + 4 * r);
    const int32_t count = std::min(ReadInt32(d + 4 * (r + 1)), (n - r - 2) / 2);
    TParFormat& format = doc.Par(par).Format();
    for (int32_t k = 0; k < count; ++k) {
      uint8_t* pair = d + 4 * (r + 2 + 2 * k);
      const int32_t index = ReadInt32(pair);
      if (index < 0 || index >= ParValue::Count) continue;
      const int32_t value = ReadInt32(pair + 4);
      WriteInt32(pair + 4, format[index]);
      format[index] = value;
      lists = lists || ChangesLists(index);
    }
    doc.MarkLayoutDirty(par);
    doc.Par(par).RebuildLines(false, 0);
    r += 2 + 2 * count;
  }
  if (lists) doc.SetState(EditState::ListsDirty, true);
  doc.SetState(EditState::HeadingsChanged, true);
  ForgetTableRanges(doc);
}

bool TFormatFontOperation::PartOf(int32_t par, int32_t& start, int32_t& end) const {
  const TPar& p = Doc().Par(par);
  const int32_t length = p.Length();
  start = par == FirstPar ? StartOffset : 0;
  end = par == LastPar ? EndOffset : length;
  end = std::min(end, length);
  return !IsRowEndPar(p) && start < length && start < end;
}

int32_t TFormatFontOperation::NewFontFor(int32_t charset) const {
  const int32_t newFont = NewValues[CharValue::Font];
  return FontOwnCharset || Doc().HasState(FormatState::FontOwnCharset) ? newFont : FontForCharset(newFont, charset);
}

void TFormatFontOperation::InsertNewTags(TPar& par, int32_t position, int32_t charset) {
  for (int32_t kind = 0; kind < CharValue::Count; ++kind) {
    if (NewValues[kind] == UndefValue) continue;
    const int32_t value = kind == CharValue::Font ? NewFontFor(charset) : NewValues[kind];
    InsertTag(par.Content(), position, uint8_t(kind), value);
    position += TagSize;
  }
}

// The values in effect at character `end` before the change, in front of it.
void TFormatFontOperation::InsertEndTags(TPar& par, int32_t end) {
  int32_t position = PositionAfterChar(par, end - 1);
  for (int32_t kind = 0; kind < CharValue::Count; ++kind) {
    if (NewValues[kind] == UndefValue) continue;
    InsertTag(par.Content(), position, uint8_t(kind), EndValues[kind]);
    position += TagSize;
  }
}

void TFormatFontOperation::RemoveWrittenTags(TPar& par, int32_t position) {
  TMemory& content = par.Content();
  for (int32_t i = position; i + TagSize <= content.Count();) {
    const uint8_t kind = content.Data()[i + 1];
    if (content.Data()[i] != 0 || IsCharKind(kind)) break;
    if (IsFormatKind(kind) && NewValues[kind] != UndefValue)
      content.Delete(i, TagSize);
    else
      i += TagSize;
  }
}

void TFormatFontOperation::FormatPart(int32_t parIndex, int32_t start, int32_t end) {
  TPar& par = Doc().Par(parIndex);
  TMemory& content = par.Content();
  const int32_t newFont = NewValues[CharValue::Font];
  const bool fontChanges = newFont != UndefValue;
  EndValues = DefCharFormat();
  int32_t charset = fontChanges ? CharsetOfFont(DefCharFormat()[CharValue::Font]) : CharsetAnsi;
  int32_t charsetAtStart = charset;
  std::vector<std::tuple<int32_t, uint8_t, int32_t>> removed;
  int32_t offset = 0;
  for (int32_t i = 0; i < content.Count();) {
    uint8_t* d = content.Data();
    if (d[i] != 0 || (i + TagSize <= content.Count() && IsCharKind(d[i + 1]))) {
      if (offset == start) charsetAtStart = charset;
      ++offset;
      i += d[i] != 0 ? 1 : TagSize;
      continue;
    }
    if (i + TagSize > content.Count()) break;
    const uint8_t kind = d[i + 1];
    if (!IsFormatKind(kind)) {
      i += TagSize;
      continue;
    }
    const int32_t value = TagValue(d + i);
    if (offset <= end) EndValues[kind] = value;
    if (kind == CharValue::Font && fontChanges) charset = CharsetOfFont(value);
    // The tags in front of the first character behind the part go too: the end tag takes over
    // their value, so that run holds only what this operation wrote and undo can take that out
    // whole, even after normalising has dropped an end tag together with an old tag there.
    const bool inPart = offset >= start && offset < end;
    const bool behindPart = offset == end && end < par.Length();
    if (NewValues[kind] == UndefValue || !(inPart || behindPart)) {
      i += TagSize;
      continue;
    }
    removed.emplace_back(offset, kind, value);
    if (kind == CharValue::Font && inPart) {
      WriteInt32(d + i + 3, NewFontFor(charset));
      i += TagSize;
    } else {
      content.Delete(i, TagSize);
    }
  }

  InsertNewTags(par, PositionAfterChar(par, start - 1), charsetAtStart);
  if (end < par.Length()) InsertEndTags(par, end);
  par.ExcludeFlags(ParFlag::Normalized | ParFlag::WordsValid | ParFlag::UnicodeValid);
  par.ForgetSpelling();  // the language may have changed

  if (removed.empty()) return;
  TMemory record;
  for (size_t r = 0; r < removed.size();) {
    const int32_t at = std::get<0>(removed[r]);
    size_t last = r;
    while (last < removed.size() && std::get<0>(removed[last]) == at) ++last;
    record.AppendInt(at);
    record.AppendByte(uint8_t(last - r));
    for (; r < last; ++r) {
      record.AppendByte(std::get<1>(removed[r]));
      record.AppendInt(std::get<2>(removed[r]));
    }
  }
  Stored.AppendInt(parIndex);
  Stored.AppendInt(record.Count());
  Stored.AppendMemory(record);
}

void TFormatFontOperation::Execute() {
  // Redo walks the streams again and records afresh: what an earlier run recorded is what undo
  // has just put back, and keeping it would make the next undo insert every tag twice.
  Stored.Clear();
  TDoc& doc = Doc();
  DropParagraphLines(doc, FirstPar, LastPar);
  for (int32_t p = FirstPar; p <= LastPar; ++p) {
    TPar& par = doc.Par(p);
    NormalizeParContent(par);
    par.ExcludeFlags(ParFlag::Normalized | ParFlag::WordsValid | ParFlag::UnicodeValid);
  }
  for (int32_t p = FirstPar; p <= LastPar; ++p) {
    int32_t start = 0;
    int32_t end = 0;
    if (PartOf(p, start, end)) FormatPart(p, start, end);
  }
  doc.SetState(EditState::ListsDirty, true);
  doc.SetState(EditState::HeadingsChanged, true);
}

void TFormatFontOperation::Swap() {
  TDoc& doc = Doc();
  DropParagraphLines(doc, FirstPar, LastPar);
  for (int32_t p = FirstPar; p <= LastPar; ++p) {
    int32_t start = 0;
    int32_t end = 0;
    if (!PartOf(p, start, end)) continue;
    TPar& par = doc.Par(p);
    // The runs of tags where the new values and the end values were put: in front of the first
    // character of the part and of the first one behind it.
    if (end < par.Length()) RemoveWrittenTags(par, PositionAfterChar(par, end - 1));
    RemoveWrittenTags(par, PositionAfterChar(par, start - 1));
    par.ExcludeFlags(ParFlag::Normalized | ParFlag::WordsValid | ParFlag::UnicodeValid);
    par.ForgetSpelling();
  }
  const uint8_t* d = Stored.Data();
  const int32_t n = Stored.Count();
  for (int32_t r = 0; r + 8 <= n;) {
    TPar& par = doc.Par(ReadInt32(d + r));
    const int32_t end = std::min(n, r + 8 + std::max(0, ReadInt32(d + r + 4)));
    for (int32_t g = r + 8; g + 5 <= end;) {
      const int32_t offset = ReadInt32(d + g);
      const int32_t count = d[g + 4];
      g += 5;
      // Behind the tags standing in front of the character, so that the old value wins over a
      // switched font tag left there.
      int32_t position = par.StreamPos(offset);
      for (int32_t t = 0; t < count && g + 5 <= end; ++t, g += 5) {
        InsertTag(par.Content(), position, d[g], ReadInt32(d + g + 1));
        position += TagSize;
      }
    }
    r = end;
  }
  doc.SetState(EditState::ListsDirty, true);
  doc.SetState(EditState::HeadingsChanged, true);
}

TFormatTabsOperation::TFormatTabsOperation(TDoc& doc, int32_t defaultTab, int32_t tabValue, std::vector<TDocRange> ranges)
    : TSubOperation(doc), FDefaultTab(defaultTab), FTabValue(tabValue), FRanges(std::move(ranges)) {}

TFormatTabsOperation::~TFormatTabsOperation() = default;

void TFormatTabsOperation::Swap() {
  TDoc& doc = Doc();
  if (TabManagerExists()) TabManager().ForgetWorkTabs();
  if (FDefaultTab != UndefValue && doc.DefaultTabWidth() != FDefaultTab) {
    doc.MarkLayoutDirty(0);
    const int32_t old = doc.DefaultTabWidth();
    doc.SetDefaultTabWidth(FDefaultTab);
    FDefaultTab = old;
    DropAllParagraphLines(doc);
    doc.SetState(EditState::ListsDirty, true);
  }
  if (FExecuted) {
    // Paragraph-value steps are their own inverses: running them forward alternately takes
    // the tab tables back and gives them again.
    for (const auto& sub : FNested->SubOperations()) sub->Execute();
    return;
  }
  if (FTabValue == UndefValue) return;
  FNested = std::make_unique<TOperation>(doc, 0);
  doc.BeginOperation(FNested.get());
  TParFormat values = UndefParFormat();
  values[ParValue::TabTable] = FTabValue;
  for (const TDocRange& range : FRanges) {
    for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < doc.ParCount(); ++p) {
      auto step = std::make_unique<TFormatParsOperation>(doc);
      if (!step->AddPar(p, values)) continue;
      step->Execute();
      doc.AddSubOperation(std::move(step));
    }
  }
  doc.EndOperation();
  FExecuted = true;
}

void TFormatListLevelOperation::Swap() {
  TListLevel& level = List->Level(Level);
  std::swap(level.NumberFormat, Stored.NumberFormat);
  std::swap(level.ParFormat, Stored.ParFormat);
  std::swap(level.NumberAlignment, Stored.NumberAlignment);
  std::swap(level.LevelText, Stored.LevelText);
  std::swap(level.FollowChar, Stored.FollowChar);
  std::swap(level.NoRestart, Stored.NoRestart);
  std::swap(level.LegalNumbering, Stored.LegalNumbering);
  std::swap(level.NumberingTexts, Stored.NumberingTexts);
  Doc().SetState(EditState::ListsDirty, true);
}

void TFormatAutoListOperation::Swap() {
  TAutoList saved;
  saved.Assign(*List);
  List->Assign(*Definition);
  Definition->Assign(saved);
  Doc().SetState(EditState::ListsDirty, true);
  Doc().SetState(EditState::HeadingsChanged, true);
}

}  // namespace tessarin
