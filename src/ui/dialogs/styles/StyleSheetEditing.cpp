/*
 * Edits a document's style sheet on a working copy and hands that copy, with lists of what was
 * deleted and changed, to a document operation through CommitStyleListEdit. Beside the copy,
 * TStyleListEdit keeps FOpening, which maps a style's current index to its index in the document's
 * sheet, so code that adds or deletes a style must update both. Import goes past the copy and adds
 * lists straight to the document, so BackUpDocLists has to run before the edit and RestoreDocLists
 * on cancel. Questions go through StyleMessageBox and foreign hot keys through
 * StyleHotKeyServices, both replaceable.
 */
#include "ui/dialogs/styles/StyleSheetEditing.h"

#include <algorithm>
#include <map>

#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TagObjects.h"
#include "foundation/TStyleManager.h"
#include "foundation/CodePages.h"
#include "foundation/Utf8.h"
#include "foundation/StyleNames.h"
#include "ui/commands/HotKeyChords.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/commands/TCommandManager.h"
#include "ui/formatpalette/TFormatPalette.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"

namespace tessarin {

namespace {

// Both %s and %d take the next argument as ready text, so numbers must be converted by the caller.
// Inserted text is not scanned again: a style named "50%s" appears as it is. Once the arguments
// run out, further placeholders are copied literally.
std::u16string Format1(const std::string& pattern, std::initializer_list<std::string> args) {
  std::string text;
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') &&
        arg != args.end()) {
      text += *arg++;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return Utf8ToWide(text);
}

bool Contains(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void AddOnce(std::vector<int32_t>& list, int32_t value) {
  if (!Contains(list, value)) list.push_back(value);
}

// The program's holders of chords: commands, the font items and the symbols of the hot-key
// manager. The Format Palette keeps its own chords, which the check asks about once it exists.
TStyleHotKeyServices ProgramHotKeyServices() {
  TStyleHotKeyServices services;
  services.IsReserved = [](int32_t chord) { return IsReservedHotKey(THotKeyChord(chord)); };
  services.ChordText = [](int32_t chord) { return HotKeyToText(THotKeyChord(chord)); };
  services.Command = [](int32_t chord) -> std::optional<THotKeyHolder> {
    if (!HotKeyManagerExists()) return std::nullopt;
    const int32_t command = HotKeyManager().GetCommandOfHotKey(THotKeyChord(chord));
    if (command < 0) return std::nullopt;
    const std::string name = CommandManagerExists() ? CommandManager().GetCommandName(command) : std::to_string(command);
    // Release runs later, after the user has answered, so the command and chord are captured by
    // value.
    return THotKeyHolder{name, [command, chord] {
                           HotKeyManager().RemoveHotKey(command, THotKeyChord(chord));
                           RequestUiRefresh();
                           if (TMainForm* form = ProgramMainForm()) form->BindMenus();
                         }};
  };
  services.Item = [](int32_t chord) -> std::optional<THotKeyHolder> {
    if (!HotKeyManagerExists()) return std::nullopt;
    int32_t kind = 0;
    TVarCommand_Param param;
    const int32_t index = HotKeyManager().FindItemOfHotKey(THotKeyChord(chord), kind, param);
    if (index < 0) return std::nullopt;
    const std::string text = CommandManagerExists() ? CommandManager().GetParamDescription(kind, param) : param.Text;
    // The index found now is used only when Release runs, hence the check against the list's size
    // at that time.
    return THotKeyHolder{text, [kind, index] {
                           std::vector<std::string>& lines = HotKeyManager().ItemHotKeys(kind);
                           if (index < int32_t(lines.size())) lines.erase(lines.begin() + index);
                         }};
  };
  services.Palette = [](int32_t chord) -> std::optional<THotKeyHolder> {
    TFormatPalette& palette = FormatPalette();
    const int32_t item = palette.ItemOfHotKey(chord);
    if (item < 0) return std::nullopt;
    return THotKeyHolder{"Format Palette item (" + palette.Item(item).Name + ")", [item] {
                           // Chord 0 stands for no hot key, here as in the styles.
                           FormatPalette().Item(item).HotKey = 0;
                           FormatPalette().MarkChanged();
                         }};
  };
  services.Symbol = [](int32_t chord) -> std::optional<THotKeyHolder> {
    if (!HotKeyManagerExists()) return std::nullopt;
    int32_t code = 0;
    std::string font;
    const int32_t index = HotKeyManager().FindSymbolOfHotKey(THotKeyChord(chord), code, font);
    if (index < 0) return std::nullopt;
    return THotKeyHolder{"'" + font + "' symbol #" + std::to_string(code), [index] {
                           std::vector<std::string>& lines = HotKeyManager().SymbolList();
                           if (index < int32_t(lines.size())) lines.erase(lines.begin() + index);
                         }};
  };
  return services;
}

}  // namespace

TStyleMessageBox& StyleMessageBox() {
  // Created on the first call and returned by reference: assigning to the result changes the box
  // that AskStyleQuestion shows from then on.
  static TStyleMessageBox box = [](const std::u16string& text, uint8_t kind, TMessageButtons buttons) {
    return ShowMessageBox(text, kind, buttons);
  };
  return box;
}

QString StyleNameText(const std::string& name) { return QString::fromStdU16String(StyleNameToWide(name)); }

QString StyleDescriptionText(const std::string& description) {
  return QString::fromStdU16String(AnsiToWide(description, 1252));
}

TModalResult AskStyleQuestion(const std::u16string& text, uint8_t kind, TMessageButtons buttons) {
  return StyleMessageBox()(text, kind, buttons);
}

std::vector<std::unique_ptr<TAutoList>> BackUpDocLists(const TDoc& doc) {
  std::vector<std::unique_ptr<TAutoList>> backups;
  for (int32_t i = 0; i < doc.ListCount(); ++i) {
    auto copy = std::make_unique<TAutoList>();
    // The cast is there only to reach the list as the source of the copy. A backup's position
    // equals its list's index, which is how RestoreDocLists pairs them again.
    copy->Assign(const_cast<TDoc&>(doc).List(i));
    backups.push_back(std::move(copy));
  }
  return backups;
}

void RestoreDocLists(TDoc& doc, const std::vector<std::unique_ptr<TAutoList>>& backups) {
  // Contents are assigned back into the existing list objects, so a list still in the document
  // stays the same object. The pairing is by index and holds only if no list was removed or
  // reordered since the backup.
  for (size_t i = 0; i < backups.size() && int32_t(i) < doc.ListCount(); ++i)
    if (backups[i]) doc.List(int32_t(i)).Assign(*backups[i]);
  // Lists made while the dialog was open go with it: nothing refers to them once it is cancelled.
  while (doc.ListCount() > int32_t(backups.size())) doc.TakeList(doc.List(doc.ListCount() - 1));
}

std::string NewStyleName(const TStyleList& sheet) {
  // Ends because a sheet has finitely many names. With one style named "Style 1" and another
  // displayed as "Style 2", the answer is "Style 3".
  for (int32_t n = 1;; ++n) {
    const std::string name = "Style " + std::to_string(n);
    if (sheet.IndexOfName(name) < 0 && sheet.IndexOfDisplayName(name) < 0) return name;
  }
}

// Prevents a cycle in the chain of bases. If style 2 is based on 1 and style 3 on 2, the styles
// derived from 1 are 2 and 3, so neither can become the base of 1.
bool CanBeBaseOf(const TStyleList& sheet, int32_t style, int32_t base) {
  if (base < 0) return true;
  if (base == style || base >= sheet.Count()) return false;
  std::vector<int32_t> derived;
  sheet.GetDerivedStyles(style, derived, true);
  return !Contains(derived, base);
}

namespace {
// A style name inside a message, whose texts are UTF-8.
std::string ShownName(const std::string& name) { return WideToUtf8(StyleNameToWide(name)); }
}  // namespace

std::u16string StyleNameError(const TStyleList& sheet, int32_t index, const std::string& name) {
  if (name.empty()) return u"Style name cannot be blank.";
  // The length is counted in UTF-16 units of the converted name, not in bytes of the stored
  // string.
  if (StyleNameToWide(name).size() > size_t(MaxStyleNameLength))
    return Format1("Style name cannot be longer than %d characters.", {std::to_string(MaxStyleNameLength)});
  // The style's own entry is skipped, so keeping its present name is no clash.
  for (int32_t i = 0; i < sheet.Count(); ++i) {
    if (i == index) continue;
    if (SameStyleName(sheet.Style(i).DisplayName, name))
      return Format1("Style \"%s\" is already present in the style list.", {ShownName(name)});
  }
  // The internal name can differ from the one shown, so it is checked too. For a style named
  // "Normal" but displayed as "Body", entering "Normal" is refused with "Normal(Body)", which
  // tells the user which entry is meant.
  for (int32_t i = 0; i < sheet.Count(); ++i) {
    if (i == index) continue;
    if (SameStyleName(sheet.Style(i).Name, name))
      return Format1("Style \"%s\" is already present in the style list.",
                     {ShownName(name) + "(" + ShownName(sheet.Style(i).DisplayName) + ")"});
  }
  return {};
}

TStyleHotKeyServices& StyleHotKeyServices() {
  static TStyleHotKeyServices services = ProgramHotKeyServices();
  return services;
}

// Chord 0 clears the hot key and needs no check. Otherwise the refusals that leave no choice come
// first, the reserved chords and then the other styles of this sheet, and only after them the
// holders that can give the chord up.
bool AcceptStyleHotKey(const TStyleList& sheet, int32_t index, int32_t chord, const std::string& displayName) {
  if (chord == 0) return true;
  const TStyleHotKeyServices& services = StyleHotKeyServices();
  const std::string text = services.ChordText ? services.ChordText(chord) : std::to_string(chord);
  if (services.IsReserved && services.IsReserved(chord)) {
    AskStyleQuestion(Format1("The \"%s\" hot key is reserved. Please choose another hot key.", {text}),
                     MsgKind::Information, MsgSet::Ok);
    return false;
  }
  for (int32_t i = 0; i < sheet.Count(); ++i) {
    if (i == index || sheet.Style(i).HotKey != chord) continue;
    AskStyleQuestion(Format1("The \"%s\" hot key is already assigned to style \"%s\" in the style list.",
                             {text, ShownName(sheet.Style(i).DisplayName)}),
                     MsgKind::Information, MsgSet::Ok);
    return false;
  }
  // The first holder found settles the matter, so this order decides whose name the question
  // shows.
  for (const auto* finder : {&services.Command, &services.Item, &services.Palette, &services.Symbol}) {
    if (!*finder) continue;
    std::optional<THotKeyHolder> holder = (*finder)(chord);
    if (!holder) continue;
    const TModalResult answer = AskStyleQuestion(
        Format1("The \"%s\" hot key is already assigned to the \"%s\" command.\rWould you like to reassign this "
                "hot key to style \"%s\"?",
                {text, holder->Text, ShownName(displayName)}),
        MsgKind::Confirmation, MsgSet::YesNo);
    // Anything but Yes leaves the chord with its holder. On Yes the chord is released at once,
    // before the caller has stored it in the style.
    if (answer != MsgResult::Yes) return false;
    if (holder->Release) holder->Release();
    return true;
  }
  return true;
}

TStyleListEdit::TStyleListEdit(TDoc& doc, int32_t styleToApply)
    : FDoc(doc), FInfo(std::make_unique<TFormatStyleListInfo>()) {
  FInfo->NewStyleList = std::make_unique<TStyleList>(&doc);
  FInfo->NewStyleList->Assign(doc.Styles());
  FInfo->StyleIndex = styleToApply;
  // At the start both indexes agree, so FOpening is 0, 1, 2 and so on.
  for (int32_t i = 0; i < List().Count(); ++i) FOpening.push_back(i);
}

bool TStyleListEdit::Modified() const {
  // An added style has no document index and so enters neither list; the count reveals it.
  // Deleting one document style and adding another leaves the count equal, but then Deleted is not
  // empty.
  return !FInfo->Deleted.empty() || !FInfo->Changed.empty() || List().Count() != FDoc.Styles().Count();
}

int32_t TStyleListEdit::AddNewStyle() {
  TStyleList& sheet = List();
  std::unique_ptr<TStyle> style = sheet.NewStyle();
  // Taken before Add, this is the index the new style will get. It lets NextIndex point to the
  // style itself, and the first style of an empty sheet gets base -1 instead of itself.
  const int32_t index = sheet.Count();
  style->Name = style->DisplayName = NewStyleName(sheet);
  style->BaseIndex = index > 0 ? 0 : -1;
  style->NextIndex = index;
  sheet.Add(std::move(style));
  FOpening.push_back(-1);
  if (StyleManagerExists()) StyleManager().IdentifyBuiltInStyles(sheet);
  return index;
}

void TStyleListEdit::DropNewStyle(int32_t index) {
  // A document style has an opening index of 0 or more and is left alone here; it must go through
  // DeleteStyle, which records it in Deleted.
  if (index < 0 || index >= List().Count() || FOpening[size_t(index)] != -1) return;
  List().DeleteStyle(index);
  FOpening.erase(FOpening.begin() + index);
}

void TStyleListEdit::AddChanged(int32_t opening) {
  // Styles made by the edit carry -1 and are unknown to the document, so they are not recorded.
  if (opening >= 0) AddOnce(FInfo->Changed, opening);
}

void TStyleListEdit::MarkChanged(int32_t index) {
  // Takes a current index but records the document's. After style 2 of five is deleted, FOpening
  // is 0, 1, 3, 4, so changing the style now at 2 records 3. An index outside the sheet makes at()
  // throw.
  AddChanged(FOpening.at(size_t(index)));
  std::vector<int32_t> derived;
  List().GetDerivedStyles(index, derived, true);
  for (const int32_t d : derived) AddChanged(FOpening.at(size_t(d)));
}

void TStyleListEdit::StoreStyle(int32_t index, const TStyle& edited) {
  MarkChanged(index);
  List().Style(index).Assign(edited);
  if (StyleManagerExists()) StyleManager().IdentifyBuiltInStyles(List());
}

bool TStyleListEdit::Rebase(int32_t style, int32_t target) {
  TStyleList& sheet = List();
  // A negative target is refused here although CanBeBaseOf accepts it, so a drag cannot leave a
  // style without a base.
  if (style < 0 || style >= sheet.Count() || target < 0 || sheet.Style(style).BaseIndex == target ||
      !CanBeBaseOf(sheet, style, target))
    return false;
  sheet.Style(style).BaseIndex = target;
  MarkChanged(style);
  return true;
}

bool TStyleListEdit::DeleteStyle(int32_t& current, bool silent) {
  TStyleList& sheet = List();
  if (current < 0 || current >= sheet.Count()) return false;
  const int32_t index = current;
  const TStyle& style = sheet.Style(index);
  // The default style is refused in silent mode too, just without the message.
  if (style.BuiltInId == 0) {
    if (!silent)
      AskStyleQuestion(Format1("Style \"%s\" is the default style and cannot be deleted.", {ShownName(style.DisplayName)}),
                       MsgKind::Information, MsgSet::Ok);
    return false;
  }
  std::vector<int32_t> derived;
  sheet.GetDerivedStyles(index, derived, true);
  // Silent deletion keeps this Yes and so takes the derived styles along.
  TModalResult answer = MsgResult::Yes;
  if (!silent) {
    if (!derived.empty()) {
      std::string names;
      for (const int32_t d : derived) names += (names.empty() ? "" : ", ") + ShownName(sheet.Style(d).DisplayName);
      answer = AskStyleQuestion(
          Format1("The following styles are based on the \"%s\" style:\r\r\r%s\r\r\rClick \"Yes\" to delete \"%s\" "
                  "with all its derivatives.\r\rClick \"No\" to delete \"%s\" alone.",
                  {ShownName(style.DisplayName), names, ShownName(style.DisplayName), ShownName(style.DisplayName)}),
          MsgKind::Confirmation, MsgSet::YesNoCancel);
    } else {
      answer = AskStyleQuestion(Format1("Are you sure that you want to delete style \"%s\"?", {ShownName(style.DisplayName)}),
                                MsgKind::Confirmation, MsgSet::YesNo);
      // Below, No means deleting the style alone. In this two-button question it means not
      // deleting, so it is turned into Cancel.
      if (answer == MsgResult::No) answer = MsgResult::Cancel;
    }
  }
  if (answer != MsgResult::Yes && answer != MsgResult::No) return false;

  std::vector<int32_t> doomed{index};
  if (answer == MsgResult::Yes) doomed.insert(doomed.end(), derived.begin(), derived.end());
  std::sort(doomed.begin(), doomed.end());
  // Read before the deletions, since style refers to an entry of the sheet that is about to go.
  const int32_t base = style.BaseIndex;
  int32_t newCurrent = base >= 0 && !Contains(doomed, base) ? base : 0;
  int32_t& apply = FInfo->StyleIndex;
  const int32_t oldApply = apply;
  const int32_t oldCurrent = newCurrent;
  // Comparisons use the indexes from before the deletion, while the adjusted values count down.
  // With styles 2 and 4 doomed, a style to apply at 5 goes to 4 and then 3; one at 4 ends as -1,
  // nothing to apply.
  for (const int32_t d : doomed) {
    const int32_t opening = FOpening[size_t(d)];
    if (opening >= 0) {
      AddOnce(FInfo->Deleted, opening);
      // A deleted style leaves Changed, so a document index is not in both lists.
      std::erase(FInfo->Changed, opening);
    }
    if (oldApply == d) apply = -1;
    else if (oldApply > d && apply >= 0) --apply;
    if (oldCurrent > d) --newCurrent;
  }
  // The surviving derived styles lose their base and count as changed. Their indexes are still the
  // old ones, so this must come before FOpening shrinks.
  if (answer == MsgResult::No)
    for (const int32_t d : derived) AddChanged(FOpening[size_t(d)]);
  // Going from the highest index down keeps the remaining doomed indexes valid, and sheet and
  // FOpening lose the same position each time.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    sheet.DeleteStyle(*it);
    FOpening.erase(FOpening.begin() + *it);
  }
  current = std::clamp(newCurrent, 0, sheet.Count() - 1);
  return true;
}

bool TStyleListEdit::Import(TImportStylesInfo& import, int32_t& current) {
  TStyleList& sheet = List();
  import.ReplaceExisting = true;
  // A base style that a chosen style pulls in is added when missing but never replaces the
  // document's own: only what the user picked changes.
  import.ReplaceSelectedOnly = true;
  if (!sheet.ImportStyles(import, nullptr)) return false;
  // The sheet may have grown, so FOpening is brought to the same length before it is indexed.
  // Added styles get -1, while replaced ones keep their document index and count as changed.
  FOpening.resize(size_t(sheet.Count()), -1);
  for (const int32_t added : import.Added) FOpening.at(size_t(added)) = -1;
  for (const int32_t replaced : import.Replaced) AddChanged(FOpening.at(size_t(replaced)));
  if (!import.Added.empty()) current = import.Added.front();
  else if (!import.Replaced.empty()) current = import.Replaced.front();

  // A list of the source document becomes one copy in this document, shared by every imported
  // style that used it.
  std::map<int32_t, int32_t> copies;
  std::vector<int32_t> touched = import.Added;
  touched.insert(touched.end(), import.Replaced.begin(), import.Replaced.end());
  for (const int32_t index : touched) {
    // A reference, so the assignments below write into the style itself.
    int32_t& ref = sheet.Style(index).ParFormat[ParValue::AutoList];
    // No list, an undefined value or a list this document already has needs no copy.
    if (ref == 0 || ref == UndefValue || FDoc.ListOfRef(ref)) continue;
    auto found = copies.find(ref);
    if (found == copies.end()) {
      const TAutoList* source = TagObject<TAutoList>(ref);
      if (!source) {
        // The reference leads to no list, so the style is left without one.
        ref = 0;
        continue;
      }
      auto copy = std::make_unique<TAutoList>();
      copy->AssignToDoc(*source, FDoc);
      // The document takes ownership of the copy, and its reference is remembered under the
      // source's. A second style with the same source reference finds it and shares the list.
      found = copies.emplace(ref, FDoc.AddList(std::move(copy)).TagRef()).first;
    }
    ref = found->second;
  }
  return true;
}

int32_t TStyleListEdit::Validate() const {
  const TStyleList& sheet = List();
  for (int32_t i = 0; i < sheet.Count(); ++i) {
    // Starting at i + 1 compares a pair once and a style never with itself. If styles 1 and 4 are
    // the first to clash by name, the answer is 4, the later one.
    for (int32_t j = i + 1; j < sheet.Count(); ++j) {
      const TStyle& a = sheet.Style(i);
      const TStyle& b = sheet.Style(j);
      if (SameStyleName(a.DisplayName, b.DisplayName)) {
        AskStyleQuestion(Format1("The style list contains several styles with the same \"%s\" name. Duplicate names "
                                 "are not allowed. Please rename style(s).",
                                 {ShownName(b.DisplayName)}),
                         MsgKind::Information, MsgSet::Ok);
        return j;
      }
      // Two styles without a hot key both hold 0, which is no clash.
      if (a.HotKey != 0 && a.HotKey == b.HotKey) {
        const TStyleHotKeyServices& services = StyleHotKeyServices();
        const std::string key = services.ChordText ? services.ChordText(a.HotKey) : std::to_string(a.HotKey);
        const TModalResult answer = AskStyleQuestion(
            Format1("Styles \"%s\" and \"%s\" have same hot key (%s).", {ShownName(a.DisplayName), ShownName(b.DisplayName), key}),
            MsgKind::Warning, MsgSet::CancelIgnore);
        return answer == MsgResult::Ignore ? -1 : -2;
      }
    }
  }
  return -1;
}

bool CommitStyleListEdit(TDoc& doc, std::unique_ptr<TFormatStyleListInfo> info, bool sheetChanged) {
  if (!info) return false;
  // Without the copy, the info carries just the style to apply; if there is none either, it is
  // freed here and the document is not touched.
  if (!sheetChanged) info->NewStyleList.reset();
  if (!info->NewStyleList && info->StyleIndex < 0) return false;
  // release() gives up ownership, so info must not be used after this call.
  doc.PerformOperation(otFormatDocumentStyles, {&doc.Selection(), nullptr, info.release()});
  if (StyleManagerExists()) StyleManager().IdentifyBuiltInStyles(doc.Styles());
  return true;
}

}  // namespace tessarin
