/*
 * Turns a font command number into a change record or an adjustment step and performs it on the
 * command document. Execute passes foreign numbers on, finds the document and calls Run, which
 * reads the current values, works out the new ones with the toggle helpers and hands the record to
 * Apply. Apply either stores the record in the brush or performs a font-format operation on the
 * selection; size, spacing and offset steps go through Adjust, and the language has its own path.
 * The installed instance is reached through the command router, which is given a bare pointer to
 * it.
 */
#include "ui/commands/FontCommands.h"

#include <memory>
#include <string>

#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/UndefValue.h"
#include "foundation/Errors.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

// Help topics of the dialogs the commands open.
constexpr int32_t FontHelp = 9000;
constexpr int32_t FontBrushHelp = 9100;
constexpr int32_t LanguageHelp = 16000;
// Attribute steps of the adjust operation that move to the previous or next size of the list,
// and that scale by a percentage above this base.
constexpr int32_t PredefinedStep = 2000;
// The apply option that leaves no selection after the operation.
constexpr uint8_t CollapseSelection = 1;

struct TToggle {
  int32_t Id;
  int32_t Index;
  int32_t Sound;
};
// Each number here must also be in OwnCommands, or Execute passes it to the next executor before
// Run can look it up. A sound of 0 means silence.
constexpr TToggle Toggles[] = {{12120, CharValue::Bold, FontSound::Bold},
                               {12140, CharValue::Italic, FontSound::Italic},
                               {12170, CharValue::Strike, 0},
                               {12171, CharValue::DoubleStrike, 0},
                               {12210, CharValue::SmallCaps, 0},
                               {12215, CharValue::AllCaps, 0},
                               {12285, CharValue::Shadow, 0}};

const TToggle* ToggleOf(int32_t id) {
  for (const TToggle& toggle : Toggles)
    if (toggle.Id == id) return &toggle;
  return nullptr;
}

constexpr int32_t OwnCommands[] = {12000, 12020, 12040, 12060, 12080, 12120, 12140, 12150, 12160, 12161, 12162,
                                   12163, 12164, 12165, 12166, 12167, 12168, 12169, 12170, 12171, 12180,
                                   12200, 12210, 12215, 12220, 12240, 12260, 12280, 12285, 12300, 12310,
                                   12320, 12340, 12360, 12380, 12400, 12440, 12445, 12500, 12520, 12600};

// Runs the operation under an operation-kind override that no commit may leave behind.
class TKindOverride {
public:
  TKindOverride(TDoc& doc, uint8_t kind) : FDoc(doc) { doc.SetKindOverride(kind); }
  // Runs on every exit, a throwing operation included. It sets NoKindOverride instead of an
  // earlier kind, so these scopes must not be nested.
  ~TKindOverride() { FDoc.SetKindOverride(NoKindOverride); }
  TKindOverride(const TKindOverride&) = delete;
  TKindOverride& operator=(const TKindOverride&) = delete;

private:
  TDoc& FDoc;
};

}  // namespace

// Repeating a command on the brush cycles through three states: unset gives 1, 1 gives 0, 0 gives
// unset. On document text only 0 and 1 alternate once the value is set.
int32_t ToggledAttribute(int32_t current, bool brushMode) {
  if (current == UndefValue) return 1;
  if (brushMode && current == 0) return UndefValue;
  return current == 1 ? 0 : 1;
}

// A different kind is replaced, not switched off: with kind 3 current, the command for kind 5
// gives 5, and running it again gives 0. On the brush a third run gives unset and a fourth 5
// again.
int32_t ToggledUnderline(int32_t current, int32_t kind, bool brushMode) {
  if (current == UndefValue) return kind;
  if (brushMode && current == 0) return UndefValue;
  return current == kind ? 0 : kind;
}

// Needs no test for unset, because UndefValue matches neither 1 nor 2 and so leads to the
// requested script. Superscript on subscript text (2 to 1) replaces it in one step.
int32_t ToggledScript(int32_t current, int32_t script, bool brushMode) {
  if (brushMode && current == 0) return UndefValue;
  return current == script ? 0 : script;
}

void SwitchOffPartners(TCharFormat& change, int32_t index) {
  if (change[index] != 1) return;
  switch (index) {
    case CharValue::Strike: change[CharValue::DoubleStrike] = 0; break;
    case CharValue::DoubleStrike: change[CharValue::Strike] = 0; break;
    case CharValue::SmallCaps: change[CharValue::AllCaps] = 0; break;
    case CharValue::AllCaps: change[CharValue::SmallCaps] = 0; break;
    case CharValue::Shadow:
      change[CharValue::Emboss] = 0;
      change[CharValue::Engrave] = 0;
      break;
    default: break;
  }
}

int32_t ToolColor(int32_t lastUsed, int32_t current, bool hasSelection) {
  return hasSelection && current == lastUsed ? AutoColor : lastUsed;
}

TFontCommands::TFontCommands(TFontCommandHooks hooks) : FHooks(std::move(hooks)) {}

bool TFontCommands::Handles(int32_t id) {
  for (const int32_t own : OwnCommands)
    if (own == id) return true;
  return false;
}

bool TFontCommands::Runs(int32_t id) {
  if (!Handles(id)) return FHooks.Others != nullptr && FHooks.Others->Runs(id);
  switch (id) {
    case 12000: return static_cast<bool>(FHooks.FontDialog);
    case 12060:
    case 12080: return static_cast<bool>(FHooks.OpenToolbarBox);
    case 12300: return static_cast<bool>(FHooks.ScaleFontDialog);
    case 12440: return static_cast<bool>(FHooks.ChooseLanguage);
    case 12445: return static_cast<bool>(FHooks.DefaultLanguageDialog);
    case 12600: return static_cast<bool>(FHooks.ClearLanguageHistory);
    default: return true;
  }
}

void TFontCommands::Execute(int32_t id) {
  if (!Handles(id)) {
    if (!FHooks.Others) throw TNotAvailable("command " + std::to_string(id));
    FHooks.Others->Execute(id);
    return;
  }
  TDoc* doc = FHooks.CommandDoc ? FHooks.CommandDoc() : nullptr;
  // Handled before the document test because clearing the language history takes no document; it
  // can be emptied with none open.
  if (id == 12600) {
    if (!FHooks.ClearLanguageHistory) throw TNotAvailable("the language history");
    FHooks.ClearLanguageHistory();
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
    return;
  }
  if (!doc) return;
  if (FHooks.AddEditingTime) FHooks.AddEditingTime(*doc);
  Run(*doc, id);
}

// Demands the format as well as the mode, so callers that get true can dereference Brush() without
// testing it again.
bool TFontCommands::BrushMode() const { return FHooks.BrushMode && FHooks.BrushMode() && FHooks.Brush && FHooks.Brush(); }

void TFontCommands::Sound(int32_t event) {
  if (event != 0 && FHooks.PlaySound) FHooks.PlaySound(event);
}

void TFontCommands::Run(TDoc& doc, int32_t id) {
  const bool brushMode = BrushMode();
  const bool brushCommand = brushMode && IsFormatBrushCommand(id);
  TBrushFormat* brush = brushMode ? FHooks.Brush() : nullptr;
  const TCharFormat current = brushMode ? brush->CharFormat : doc.CurCharFormat();
  // A brush command starts from the whole carried format, because Apply overwrites the brush with
  // this record and the other attributes would be lost. For the document the record starts all
  // unset, so that only what the command sets is changed.
  TCharFormat change = brushCommand ? brush->CharFormat : UndefCharFormat();
  uint8_t applyOptions = 0;

  if (const TToggle* toggle = ToggleOf(id)) {
    change[toggle->Index] = ToggledAttribute(current[toggle->Index], brushMode);
    SwitchOffPartners(change, toggle->Index);
    Sound(toggle->Sound);
    Apply(doc, id, change, applyOptions);
    return;
  }
  if (id >= 12160 && id <= 12169) {
    change[CharValue::Underline] = ToggledUnderline(current[CharValue::Underline], UnderlineKindOfCommand(id), brushMode);
    Sound(FontSound::Underline);
    Apply(doc, id, change, applyOptions);
    return;
  }
  switch (id) {
    case 12000: {
      change = current;
      change[CharValue::Language] = UndefValue;
      if (!FHooks.FontDialog) throw TNotAvailable("Font dialog");
      if (!FHooks.FontDialog(change, brushMode ? 1 : 0, brushMode ? FontBrushHelp : FontHelp)) return;
      Apply(doc, id, change, applyOptions);
      return;
    }
    case 12020: {
      if (!FHooks.Brush || !FHooks.Brush()) throw TNotAvailable("the format clipboard");
      FHooks.Brush()->CharFormat = doc.CurCharFormat();
      if (FHooks.MarkFontFormatCopied) FHooks.MarkFontFormatCopied();
      if (FHooks.RequestRefresh) FHooks.RequestRefresh();
      if (FHooks.DropBrushStyleName) FHooks.DropBrushStyleName();
      if (FHooks.PaletteRepaintNeeded) FHooks.PaletteRepaintNeeded();
      return;
    }
    case 12040: {
      if (!FHooks.Brush || !FHooks.Brush()) throw TNotAvailable("the format clipboard");
      // Replaces the record wholesale; Apply then drops the language, so a paste into the document
      // leaves the text language alone.
      change = FHooks.Brush()->CharFormat;
      Apply(doc, id, change, applyOptions);
      return;
    }
    case 12060:
    case 12080:
      if (FHooks.OpenToolbarBox) FHooks.OpenToolbarBox(id == 12060 ? Cmd::Font : Cmd::FontSize);
      return;
    case 12180:
    case 12200:
      change[CharValue::Script] = ToggledScript(current[CharValue::Script], id == 12180 ? 1 : 2, brushMode);
      Apply(doc, id, change, applyOptions);
      return;
    case 12220: Adjust(doc, CharValue::Size, -2); return;
    case 12240: Adjust(doc, CharValue::Size, 2); return;
    case 12260: Adjust(doc, CharValue::Size, -PredefinedStep); return;
    case 12280: Adjust(doc, CharValue::Size, PredefinedStep); return;
    case 12300: {
      if (!FHooks.ScaleFontDialog) throw TNotAvailable("Proportional font scaling dialog");
      int32_t percent = 100;
      if (!FHooks.ScaleFontDialog(percent) || percent == 100) return;
      // The percentage travels above the base that marks scaling: 150 percent is sent as 2150. 100
      // percent would change nothing and has already returned, so no operation is performed for
      // it.
      Adjust(doc, CharValue::Size, percent + PredefinedStep);
      return;
    }
    case 12310: {
      if (doc.EditedHeaderFooter() && FHooks.ExecuteCommand) FHooks.ExecuteCommand(Cmd::HeaderFooter);
      doc.PerformOperation(otShrinkPageCount, TOperationParams());
      return;
    }
    case 12320: {
      uint8_t character = 1;
      doc.PerformOperation(otResetFormatToStyle, {&doc.Selection(), nullptr, &character});
      return;
    }
    case 12340: Adjust(doc, CharValue::Spacing, -2); return;
    case 12360: Adjust(doc, CharValue::Spacing, 2); return;
    case 12380: Adjust(doc, CharValue::VerticalOffset, 1); return;
    case 12400: Adjust(doc, CharValue::VerticalOffset, -1); return;
    case 12440: ChangeLanguage(doc, current); return;
    case 12445:
      if (!FHooks.DefaultLanguageDialog) throw TNotAvailable("Default Language dialog");
      FHooks.DefaultLanguageDialog();
      return;
    case 12500:
    case 12520: {
      const bool highlight = id == 12500;
      const std::function<int32_t()>& last = highlight ? FHooks.LastHighlightColor : FHooks.LastFontColor;
      const int32_t lastUsed = last ? last() : (highlight ? 0x00FFFF : 0x0000FF);
      const int32_t index = highlight ? CharValue::Highlight : CharValue::FontColor;
      const bool selection = HasSelection(doc);
      change[index] = ToolColor(lastUsed, current[index], selection);
      // The highlighter always asks for the selection to be dropped; the font colour keeps an
      // existing one, so a further command can act on the same text. With text selected,
      // highlighting gives 1 and the font colour gives 0.
      applyOptions = highlight || !selection ? CollapseSelection : 0;
      Apply(doc, id, change, applyOptions);
      return;
    }
    // Its colour comes from the palette of its button, which applies it as a parameter command;
    // run alone it has only the common ending.
    case 12150: Apply(doc, id, change, applyOptions); return;
    default: return;
  }
}

void TFontCommands::Apply(TDoc& doc, int32_t id, TCharFormat& change, uint8_t applyOptions) {
  // This is the same condition Run used to seed the record, so what is stored here is the carried
  // format plus the command's change, and the document is not touched.
  if (BrushMode() && IsFormatBrushCommand(id)) {
    FHooks.Brush()->CharFormat = change;
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
    if (FHooks.RepaintToolbars) FHooks.RepaintToolbars();
    if (FHooks.DropBrushStyleName) FHooks.DropBrushStyleName();
    return;
  }
  ClearSameCharValues(change, doc.CurCharFormat());
  // Removes the language that a pasted format may carry; only ChangeLanguage sets it, with a
  // record of its own.
  change[CharValue::Language] = UndefValue;
  doc.PerformOperation(otFormatFont, {&doc.Selection(), nullptr, &change, &applyOptions});
}

void TFontCommands::Adjust(TDoc& doc, int32_t attribute, int32_t step) {
  // The operation takes the step first, then the value's index.
  doc.PerformOperation(otAdjustFontAttribute, {&step, &attribute});
}

// Does not go through Apply, which would unset the language again and could write to the brush;
// the choice goes to the document. Cancelling, or choosing the language passed in as current,
// performs no operation.
void TFontCommands::ChangeLanguage(TDoc& doc, const TCharFormat& current) {
  if (!FHooks.ChooseLanguage) throw TNotAvailable("the language chooser");
  int32_t language = current[CharValue::Language];
  if (!FHooks.ChooseLanguage(language, LanguageHelp) || language == current[CharValue::Language]) return;
  TCharFormat change = UndefCharFormat();
  change[CharValue::Language] = language;
  ClearSameCharValues(change, doc.CurCharFormat());
  uint8_t applyOptions = 0;
  TKindOverride kind(doc, okChangeLanguage);
  doc.PerformOperation(otFormatFont, {&doc.Selection(), nullptr, &change, &applyOptions});
}

namespace {

std::unique_ptr<TFontCommands>& FontCommandsInstance() {
  static std::unique_ptr<TFontCommands> installed;
  return installed;
}

}  // namespace

TFontCommands& InstallFontCommands(TFontCommandHooks hooks) {
  // Takes the previous handler out of the router before it is replaced; references returned by an
  // earlier call are invalid from here on.
  UninstallFontCommands();
  if (!hooks.CommandDoc) {
    hooks.CommandDoc = []() -> TDoc* { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  }
  // The defaults look the manager up at each call, so the handler may be installed before the
  // manager exists and may outlive it; without one they yield null or false, or do nothing.
  const auto windows = []() -> ICommandWindows* {
    return CommandManagerExists() ? CommandManager().Services().Windows : nullptr;
  };
  if (!hooks.BrushMode) {
    hooks.BrushMode = [windows] { return windows() && windows()->MouseTool() == MouseTool::FormatBrush; };
  }
  if (!hooks.Brush) {
    hooks.Brush = [windows]() -> TBrushFormat* { return windows() ? &windows()->BrushFormat() : nullptr; };
  }
  if (!hooks.RepaintToolbars) {
    hooks.RepaintToolbars = [] {
      if (CommandManagerExists()) CommandManager().RepaintToolbars();
    };
  }
  if (!hooks.DropBrushStyleName) {
    hooks.DropBrushStyleName = [] {
      if (CommandManagerExists()) CommandManager().DropBrushStyleName();
    };
  }
  if (!hooks.ExecuteCommand) {
    hooks.ExecuteCommand = [](int32_t command) {
      if (CommandManagerExists()) CommandManager().Execute(command);
    };
  }
  FontCommandsInstance() = std::make_unique<TFontCommands>(std::move(hooks));
  // Registered only once the instance is in its final place, because the router is given a bare
  // pointer.
  CommandBlockRouter().SetExecutor(TCommandBlock::Font, FontCommandsInstance().get());
  return *FontCommandsInstance();
}

void UninstallFontCommands() {
  // Clears the router only if it still points to this handler; an executor set by someone else
  // since then stays. This has to happen before the reset, or the router would keep a pointer to a
  // destroyed object.
  if (FontCommandsInstance() && CommandBlockRouter().Executor(TCommandBlock::Font) == FontCommandsInstance().get())
    CommandBlockRouter().SetExecutor(TCommandBlock::Font, nullptr);
  FontCommandsInstance().reset();
}

TFontCommands* InstalledFontCommands() { return FontCommandsInstance().get(); }

}  // namespace tessarin
