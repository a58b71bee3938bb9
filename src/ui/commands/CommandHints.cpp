// The rich tooltips of commands: name, hot key, extended hint, the notes on the command's state
// and the help topic, and the descriptions of parameter values.
#include <cstdio>

#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "foundation/UndefValue.h"
#include "foundation/CommandTexts.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

// Markup put before each later section of the hint. Every section brings its own leading break, so
// one that is left out leaves no gap behind.
constexpr std::string_view Break = "^p^p";
constexpr std::string_view BrushChanges =
    "Since the Format Brush mode is on, this command changes the formatting borne by the Format Brush.";
constexpr std::string_view BrushExcluded =
    "This formatting attribute is currently excluded from the Format Brush. The Format Brush will not modify the "
    "corresponding formatting of document text.";
// Bit of Options().Edit.Flags that FontNote tests to tell whether a font command without a
// selection acts on the current word.
constexpr uint32_t EditFormatWithoutSelection = 0x80;

// Fills only the first "%s". The inserted value is not scanned again, so a font name that itself
// contains "%s" comes through intact, and a pattern without the mark is returned unchanged.
std::string Replace(std::string_view pattern, const std::string& value) {
  std::string text(pattern);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Value is an index into a format array: the paragraph format when it comes from WatchedParValue,
// the character format when it comes from WatchedCharValue. The two must not be interchanged.
// MixedText is a view that is not owned, so it has to point at storage that lives as long as the
// program, as the string literals below do.
struct TWatchedValue {
  int32_t Value;
  std::string_view MixedText;
};

// The paragraph value a command shows the state of, and the note when the selection mixes it.
std::optional<TWatchedValue> WatchedParValue(int32_t id) {
  if (id >= 9080 && id <= 9083)
    return TWatchedValue{ParValue::Alignment, "The selected text contains paragraphs with different align."};
  // Several commands can set one attribute. These three all watch the same line spacing value and
  // so share one note, as the alignment range above does.
  if (id == 9180 || id == 9200 || id == 9220)
    return TWatchedValue{ParValue::LineSpacing, "The selected text contains paragraphs with different line spacing."};
  switch (id) {
    case 9270:
      return TWatchedValue{ParValue::KeepWithNext,
                           "The selected text contains both \"keep with next\" and not \"keep with next\" paragraphs."};
    case 9271:
      return TWatchedValue{ParValue::KeepTogether, "The selected text contains both \"keep lines together\" and not "
                                                   "\"keep lines together\" paragraphs."};
    case 9272:
      return TWatchedValue{ParValue::PageBreakBefore, "The selected text contains both \"page break before\" and not "
                                                      "\"page break before\" paragraphs."};
    case 9273:
      return TWatchedValue{ParValue::WidowControl,
                           "The selected text contains a mix of paragraphs with and without \"widow/orphan control\"."};
    case 9274:
      return TWatchedValue{ParValue::NoSpaceSameStyle,
                           "The selected text contains a mix of paragraphs with and without \"don't add space between "
                           "paragraphs of the same style\"."};
    case 9320:
    case 9321:
    case 9322:
      return TWatchedValue{ParValue::AutoList,
                           "The selected text contains paragraphs with different bullet and/or numbering formatting."};
    case Cmd::Style:
      return TWatchedValue{ParValue::Style, "The selected text contains paragraphs associated with different styles."};
    default: return std::nullopt;
  }
}

// Character counterpart of WatchedParValue. An id added here must also be accepted by
// IsFontNoteCommand, since StateNote calls FontNote, the reader of this table, only for ids that
// pass that test.
std::optional<TWatchedValue> WatchedCharValue(int32_t id) {
  // The range stops at 12169 because 12170 and 12171 watch the strike values and have their own
  // cases below, although IsFontNoteCommand takes 12160 to 12171 as one range.
  if (id >= 12160 && id <= 12169)
    return TWatchedValue{CharValue::Underline,
                         "The selected text contains fragments with different underline formatting."};
  switch (id) {
    case 12120: return TWatchedValue{CharValue::Bold, "The selected text contains both bold and non-bold fragments."};
    case 12140:
      return TWatchedValue{CharValue::Italic, "The current selection contains both italic and non-italic fragments."};
    case 12170:
      return TWatchedValue{CharValue::Strike, "The selected text contains both stroke and non-stroke fragments."};
    case 12171:
      return TWatchedValue{CharValue::DoubleStrike,
                           "The selected text contains both double-stroke and non-double-stroke fragments."};
    case 12180:
    case 12200:
      return TWatchedValue{CharValue::Script, "The selected text contains both sub-/superscripted and "
                                              "non-sub-/superscripted fragments."};
    case 12210:
      return TWatchedValue{CharValue::SmallCaps,
                           "The selected text contains both \"small caps\" and non-\"small caps\" fragments."};
    case 12215:
      return TWatchedValue{CharValue::AllCaps,
                           "The selected text contains both \"all caps\" and non-\"all caps\" fragments."};
    case 12285:
      return TWatchedValue{CharValue::Shadow, "The selected text contains both shadow and non-shadow fragments."};
    case Cmd::Font:
      return TWatchedValue{CharValue::Font, "The selected text contains fragments formatted with different fonts."};
    case Cmd::FontSize:
      return TWatchedValue{CharValue::Size,
                           "The selected text contains fragments formatted with different font sizes."};
    default: return std::nullopt;
  }
}

// Decides which commands get a paragraph note at all. The set is wider than WatchedParValue: 9000,
// for example, gets the sentence on what it would be applied to but has no value to report as
// mixed. Every id watched there must also be accepted here, or its mixed note is never reached.
bool IsParagraphNoteCommand(int32_t id) {
  switch (id) {
    case 9000: case 9020: case 9040: case 9100: case 9120: case 9170: case 9180: case 9200: case 9220:
    case 9235: case 9260: case 9300: case 9310: case Cmd::Style:
      return true;
    default:
      return (id >= 9080 && id <= 9083) || (id >= 9270 && id <= 9274) || (id >= 9320 && id <= 9322);
  }
}

bool IsFontNoteCommand(int32_t id) {
  switch (id) {
    case 12000: case 12040: case 12120: case 12140: case 12150: case 12180: case 12200: case 12210: case 12215:
    case 12220: case 12240: case 12285: case 12320: case 12340: case 12360: case 12380: case 12400: case Cmd::Font:
    case Cmd::FontSize:
      return true;
    default:
      return id >= 12160 && id <= 12171;
  }
}

}  // namespace

// Without a command document this is false, so the notes then use their wording for no selection.
bool TCommandManager::HasSelectionInCommandDoc() {
  TDoc* doc = GetCommandDoc();
  return doc && HasSelection(*doc);
}

// Builds the tooltip from top to bottom: name and hot key, extended hint, autosave note, state
// note or reason for being unavailable, and the F1 line. The id is first replaced by the one
// NameCommandOf gives, and every later lookup, the enabling test included, uses that id.
// helpContext is an output and is 0 when no help topic was found.
std::string TCommandManager::GetCommandExtHint(int32_t id, int32_t& helpContext) {
  id = NameCommandOf(id);
  std::string text = "^b" + GetCommandName(id) + "^d";
  const std::string hotKey = GetCommandHotKeyText(id);
  if (!hotKey.empty()) text += "     ^b^C" + hotKey + "^d";

  // Cleared before the lookup, so a command without an extended hint reports no topic and gets no
  // F1 line at the end.
  helpContext = 0;
  std::string hint(FExtHints.Find(uint32_t(id)));
  if (!hint.empty()) {
    // The help context is taken out of the local copy of the hint before that copy is appended, so
    // the marker does not show up in the tooltip.
    helpContext = StripHelpContext(hint);
    if (id == Cmd::FontSize) {
      const char separator = FServices.DecimalSeparator ? FServices.DecimalSeparator() : '.';
      // In the font size hint '%' stands for the decimal separator, and each one is replaced. That
      // hint therefore cannot show a literal percent sign.
      for (char& c : hint) {
        if (c == '%') c = separator;
      }
    }
    text += Break;
    text += hint;
  }

  if ((id == Cmd::SaveDocument || id == Cmd::SaveAllDocuments) && FServices.Windows) {
    TDoc* active = FServices.Windows->ActiveDoc();
    if (active && FServices.Windows->IsVizariVeva(*active)) {
      // Missing options count as 0 minutes, which selects the text that promises saving on close
      // only.
      const int32_t minutes = OptionsExist() ? Options().LoadSave.AutoSave : 0;
      text += Break;
      if (minutes != 0) {
        text += "The Vizari Veva is automatically saved to file every " + std::to_string(minutes) +
                " minute(s) and on Tessarin close. To change the Vizari Veva autosave interval, adjust the "
                "\"Safeguard every NN minutes\" option on the \"Load / Save\" tab of the \"Tools | Options...\" "
                "dialog.";
      } else {
        text += "The Vizari Veva is automatically saved to file on Tessarin close. If you enable the \"Safeguard "
                "every NN minutes\" option on the \"Load / Save\" tab of the \"Tools | Options...\" dialog, "
                "Tessarin would also automatically save the Vizari Veva to file at specified time interval.";
      }
    }
  }

  // The reason text belongs to the last failed outermost enabling query, so it is read right after
  // this test fails. Another failing query placed in between would replace it. While toolbars are
  // being customized, a disabled command gets neither a state note nor a reason.
  if (IsEnabled(id)) {
    text += StateNote(id);
  } else if (!(FServices.Windows && FServices.Windows->ToolbarCustomizationOpen())) {
    text += Replace("^p^pThis command is currently unavailable because %s.", GetDisabledReason());
  }

  if (helpContext != 0) {
    text += Break;
    text += "Press ^bF1^d for more details.";
  }
  return text;
}

// Picks at most one note for an enabled command. The result is either empty or starts with its own
// break, so the caller appends it without checking.
std::string TCommandManager::StateNote(int32_t id) {
  const bool brushMode = FServices.Windows && FServices.Windows->MouseTool() == MouseTool::FormatBrush;
  if (id == Cmd::FormatBrush) {
    // Nothing is added while the brush mode is already on. Otherwise the hint is chosen by
    // selection: index 1 with one, index 0 without.
    if (brushMode) return {};
    return std::string(Break) + std::string(FormatBrushHints[HasSelectionInCommandDoc() ? 1 : 0]);
  }
  if (id == Cmd::Highlight || id == Cmd::FontColor) return ColorBrushNote(id);
  if (IsParagraphNoteCommand(id)) return ParagraphNote(id, brushMode);
  if (IsFontNoteCommand(id)) return FontNote(id, brushMode);
  if (id == Cmd::RepeatHeaderRow && GetCheckState(id) == CheckState::Mixed) {
    return std::string(Break) + "The table selection contains a mix of header rows and non-header rows.";
  }
  return {};
}

// Highlight and font color share this note and differ only in wording. The mouse tool is tested
// before the selection, so an active mode decides the text even when something is selected.
std::string TCommandManager::ColorBrushNote(int32_t id) {
  const bool highlight = id == Cmd::Highlight;
  const int32_t tool = FServices.Windows ? FServices.Windows->MouseTool() : MouseTool::Normal;
  std::string text(Break);
  if (tool == MouseTool::FormatBrush) {
    // Windows needs no null check here, because without it the tool would have been Normal and
    // this branch not taken.
    const TBrushFormat& brush = FServices.Windows->BrushFormat();
    const int32_t value = brush.CharFormat[highlight ? CharValue::Highlight : CharValue::FontColor];
    text += BrushChanges;
    text += Break;
    // In the brush, UndefValue means the attribute is not carried. The text then explains how to
    // include it, and otherwise how to exclude or change it.
    if (value == UndefValue) {
      text += BrushExcluded;
      text += highlight ? "^pTo include highlight in the Format Brush, choose the desired color from the drop-down "
                          "menu of this command."
                        : "^pTo include font color in the Format Brush, choose the desired color from the drop-down "
                          "menu of this command.";
    } else {
      text += highlight ? "To exclude highlight from the Format Brush, click this command.^p^pTo change the "
                          "highlight color borne by the Format Brush, use the drop-down menu of this command."
                        : "To exclude font color from the Format Brush, click this command.^p^pTo change the font "
                          "color borne by the Format Brush, use the drop-down menu of this command.";
    }
  } else if (tool == (highlight ? MouseTool::Highlight : MouseTool::FontColor)) {
    text += highlight
                ? "The Highlight mode is on. Now you can apply the chosen highlight color to text fragments by "
                  "selecting them with the mouse. The chosen highlight color would also be applied to any text that "
                  "you type under the Highlight mode.^p^pClick this command to cancel the Highlight mode, or choose "
                  "another color for the Highlight mode from the drop-down list of this command."
                : "The Font Color mode is on. Now you can apply the chosen font color to text fragments by selecting "
                  "them with the mouse. The chosen font color would also be applied to any text that you type under "
                  "the Font Color mode.^p^pClick this command to cancel the Font Color mode, or choose another color "
                  "for the Font Color mode from the drop-down list of this command.";
  } else if (HasSelectionInCommandDoc()) {
    text += highlight ? "Click this command to apply the current highlight color to the selected text. To apply a "
                        "different color, choose it from the drop-down list of this command."
                      : "Click this command to apply the current font color to the selected text. To apply a "
                        "different color, choose it from the drop-down list of this command.";
  } else {
    text += highlight
                ? "Click this command to start the Highlight mode with the current highlight color, or choose another "
                  "color from the drop-down list of this command.^p^pWhen the Highlight mode is on, you can apply the "
                  "chosen highlight color to text fragments by selecting them with the mouse. The chosen highlight "
                  "color would also be applied to any text that you type under the Highlight mode."
                : "Click this command to start the Font Color mode with the current color, or choose another color "
                  "from the drop-down list of this command.^p^pWhen the Font Color mode is on, you can apply the "
                  "chosen font color to text fragments by selecting them with the mouse. The chosen font color would "
                  "also be applied to any text that you type under the Font Color mode.";
  }
  return text;
}

// Joins up to two parts: what the command would act on, then a remark on its watched value. With a
// selection that mixes "keep with next" settings, 9270 gives "Would be applied to the selected
// paragraphs.", a break and the mixed text.
std::string TCommandManager::ParagraphNote(int32_t id, bool brushMode) {
  std::string text(Break);
  if (brushMode && IsFormatBrushCommand(id)) {
    text += BrushChanges;
  } else if (HasSelectionInCommandDoc()) {
    text += "Would be applied to the selected paragraphs.";
  } else {
    text += "Would be applied to the current paragraph.";
  }
  const std::optional<TWatchedValue> watched = WatchedParValue(id);
  if (!watched) return text;
  if (brushMode) {
    // brushMode is only true when StateNote found a Windows service, so the pointer is used
    // unchecked. A caller passing true must keep to that.
    if (FServices.Windows->BrushFormat().ParFormat[watched->Value] == UndefValue) {
      text += Break;
      text += BrushExcluded;
    }
  } else if (TDoc* doc = GetCommandDoc(); doc && doc->CurParFormat()[watched->Value] == UndefValue) {
    // In the current format, unlike in the brush, UndefValue means the paragraphs disagree on the
    // value.
    text += Break;
    text += watched->MixedText;
  }
  return text;
}

// Works like ParagraphNote, but the case without a selection splits in two: the current word when
// the option bit is set, otherwise only text typed later. Missing options are treated like an
// unset bit.
std::string TCommandManager::FontNote(int32_t id, bool brushMode) {
  std::string text(Break);
  if (brushMode && IsFormatBrushCommand(id)) {
    text += BrushChanges;
  } else if (HasSelectionInCommandDoc()) {
    text += "Would be applied to the current selection.";
  } else if (OptionsExist() && (Options().Edit.Flags & EditFormatWithoutSelection) != 0) {
    text += "Would be applied to the current word because the \"Format without selection\" option is checked on "
            "the \"Edit\" tab of the \"Tools | Options...\" dialog.";
  } else {
    text += "Since there is no selection in the active document, and the \"Format without selection\" option is "
            "unchecked on the \"Edit\" tab of the \"Tools | Options...\" dialog, this command has no immediate "
            "effect. New formatting would be automatically applied to any new text you type at the current location "
            "in the document.";
  }
  const std::optional<TWatchedValue> watched = WatchedCharValue(id);
  if (!watched) return text;
  if (brushMode) {
    if (FServices.Windows->BrushFormat().CharFormat[watched->Value] == UndefValue) {
      text += Break;
      text += BrushExcluded;
    }
  } else if (TDoc* doc = GetCommandDoc(); doc && doc->CurCharFormat()[watched->Value] == UndefValue) {
    text += Break;
    text += watched->MixedText;
  }
  return text;
}

// Describes one parameter value by filling the matching ValueCommandNames pattern. An unknown kind
// gives an empty string.
std::string TCommandManager::GetParamDescription(int32_t kind, const TVarCommand_Param& param) {
  // The color name service takes precedence, and TColorManager is the fallback when none is
  // installed.
  const auto colorName = [this](int32_t color) {
    return FServices.ColorName ? FServices.ColorName(color) : TColorManager::GetColorName(color);
  };
  switch (kind) {
    case ParamKind::Font: return Replace(ValueCommandNames[0], param.Text);
    case ParamKind::FontSize: {
      const char separator = FServices.DecimalSeparator ? FServices.DecimalSeparator() : '.';
      // The value counts half units: 24 gives "12", while 21 gives "10" and then ".5" or ",5",
      // depending on the separator.
      std::string size = std::to_string(param.Value / 2);
      if (param.Value % 2 != 0) size += std::string(1, separator) + "5";
      // Integer division drops the sign of -1, because -1 / 2 is 0, so it is put back to give
      // "-0.5". For -3 the quotient is -1 and already carries the sign, giving "-1.5".
      if (param.Value < 0 && param.Value / 2 == 0) size = "-" + size;
      return Replace(ValueCommandNames[1], size);
    }
    case ParamKind::FontColor:
      // AutoColor is no real color to look up, so it is worded here: "Auto" for font color and
      // "(None)" for highlight.
      return Replace(ValueCommandNames[2], param.Value == AutoColor ? std::string("Auto") : colorName(param.Value));
    case ParamKind::Highlight:
      return Replace(ValueCommandNames[3], param.Value == AutoColor ? std::string("(None)") : colorName(param.Value));
    default: return {};
  }
}

}  // namespace tessarin
