/*
 * Builds the status bar's strings from plain data: panel texts, hints, and the message about
 * instances of the selected text. StatusPanelText and StatusPanelHint each switch on the panel
 * number and lean on small formatters, and they share the test that decides whether a writing
 * speed exists, so text and hint agree. An empty string means there is nothing to show. Nothing
 * here keeps state between calls; a caller that wants a steady page count hands the previous one
 * back in. Line breaks are written as \r, which the bar turns into newlines before display.
 */
#include "ui/statusbar/StatusPanelTexts.h"

#include <algorithm>
#include <cstdio>

#include "document/model/TDocView.h"
#include "foundation/StringUtils.h"
#include "ui/statusbar/StatusBarLayout.h"

namespace tessarin {

namespace {

// snprintf returns the length the full text would have had, not what it stored, so the result is
// capped at 255, the most this buffer can hold before its terminator. Longer text is cut; a
// negative return, an encoding error, gives an empty string.
template <class... Args>
std::string Format(const char* pattern, Args... args) {
  char buffer[256];
  const int n = std::snprintf(buffer, sizeof buffer, pattern, args...);
  return n < 0 ? std::string() : std::string(buffer, size_t(std::min<int>(n, int(sizeof buffer) - 1)));
}

std::string Grouped(int64_t value) { return FormatNumberGrouped(double(value)); }

bool DraftView(uint8_t mode) { return mode == ViewModes::Draft || mode == ViewModes::DraftWrapped; }

// WritingTargetReached is a marker, not an amount, so it is shown as the target itself. Negative
// progress, after more was removed than added, reads as 0: progress -20 towards 500 words gives "0
// of 500 words".
std::string WritingTargetText(const TStatusSnapshot& s) {
  if (s.Target == 0) return {};
  const int32_t done = s.TargetProgress == WritingTargetReached ? s.Target : std::max(0, s.TargetProgress);
  return Format(s.TargetUnit == 2 ? "   %d of %d words   " : "   %d of %d chars   ", done, s.Target);
}

// Indexed directly by SpellState, so the entries must stay in the order of that enum, and a new
// state needs a text here as well as a wider range check in StatusPanelHint.
const char* const SpellStateTexts[] = {
    "Automatic spellchecking disabled",
    "Click to start automatic spellchecking",
    "Automatic spellchecking complete. No misspelling to report",
    "Automatic spellchecking complete. Some words have no identifiable language (<none> marking)\r"
    "or belong to a language with no installed spellchecker.\r\rClick to move on to the next item",
    "Automatic spellchecking complete. Potential misspellings detected.\r\rClick to move on to the next item",
    "Automatic spellchecking in progress",
};

std::string ZoomHint(const THintPlace& place) {
  switch (place.ZoomPart) {
    case ZoomPart::Minus: return "Zoom out";
    case ZoomPart::Track: return Format("Zoom %d%%", place.ZoomAtMouse);
    case ZoomPart::Thumb: return "Zoom";
    case ZoomPart::Plus: return "Zoom in";
    default: return {};
  }
}

}  // namespace

// Negative times count as zero. 3725000 ms gives 1 hour, then 125000 / 60000 = 2 minutes, then
// 3725000 - 62 * 60000 = 5000 ms or 5 seconds: "01:02:05". Two digits are a minimum, so 100 hours
// print as "100:00:00".
std::string EditingTimeText(int64_t t) {
  t = std::max<int64_t>(0, t);
  const int64_t hours = t / 3600000;
  const int64_t minutes = (t - hours * 3600000) / 60000;
  const int64_t seconds = (t - t / 60000 * 60000) / 1000;
  return Format("%.2lld:%.2lld:%.2lld", (long long)hours, (long long)minutes, (long long)seconds);
}

// The 15-second floor also keeps WritingSpeedText, which asks here first, from dividing by zero.
bool WritingSpeedShown(int64_t typedChars, int64_t ms) { return typedChars > 0 && ms >= 15000; }

std::string WritingSpeedText(int64_t typedChars, int64_t ms) {
  if (!WritingSpeedShown(typedChars, ms)) return {};
  // Multiplying before dividing keeps the precision of the integer division: 300 characters in
  // 90000 ms give 18000000 / 90000 = 200.
  return Format("%lld chars/min", (long long)(typedChars * 60000 / ms));
}

// With 40 pages shown before and 12 laid out so far, a running pagination still reports 40; once
// it completes with 38 pages, the count drops to 38.
TPageCount ShownPageCount(const TPageCountInput& in) {
  TPageCount result;
  result.Count = in.PaginationComplete ? in.LaidOutPages : std::max(in.LaidOutPages, in.ShownBefore);
  // Exactly 1000 pages still read "1000" while pagination runs, and 1001 read "1000+ ". The cap
  // touches the text alone: Count keeps the real number, which the caller passes back as
  // ShownBefore.
  if (in.StoppedAtLimit || (!in.PaginationComplete && result.Count > PaginationAheadLimit))
    result.Text = std::to_string(PaginationAheadLimit) + "+ ";
  else
    result.Text = std::to_string(result.Count);
  return result;
}

// Panels that are drawn rather than written, such as the icons, the view buttons and the slider,
// fall through to the empty default.
std::string StatusPanelText(int32_t panel, const TStatusSnapshot& s) {
  if (!s.HasDocument) return {};
  const bool draft = DraftView(s.ViewMode);
  switch (panel) {
    case StatusPanel::PageSection:
      if (draft) return Format("Sec %d/%d", s.CaretSection, s.SectionCount);
      return Format("Page %d/%s   Sec %d/%d", s.CaretPage, s.PageCountText.c_str(), s.CaretSection, s.SectionCount);
    case StatusPanel::LineColumn:
      if (draft) return Format("Line %d   Col %d", s.LineNumber, s.Column);
      return Format("At %s  Line %d  Col %d", s.LineTop.c_str(), s.LineNumber, s.Column);
    case StatusPanel::Modified: return s.Modified ? "Modified" : "";
    case StatusPanel::InsertMode: return s.Overwrite ? "Ovr" : "Ins";
    case StatusPanel::Language: return s.Language;
    case StatusPanel::CharsWithoutSpaces: return "Chars: " + Grouped(s.CharsWithoutSpaces);
    case StatusPanel::CharsWithSpaces: return "Chars: " + Grouped(s.CharsWithSpaces);
    case StatusPanel::Words: return "Words: " + Grouped(s.Words);
    case StatusPanel::FileSize:
      return s.FileOpen && !s.BeingWritten ? Grouped(s.FileSize) + " bytes" : std::string();
    case StatusPanel::WritingTime: return EditingTimeText(s.EditingTimeMs);
    case StatusPanel::WritingSpeed: return WritingSpeedText(s.TypedChars, s.EditingTimeMs);
    case StatusPanel::WritingTarget: return WritingTargetText(s);
    case StatusPanel::Zoom: return std::to_string(s.Zoom) + "%";
    default: return {};
  }
}

const char* StatusIconName(int32_t icon) {
  switch (icon) {
    case StatusIcon::SafeCopyCreated: return "Safe Copy created";
    case StatusIcon::RestoredFromSafeCopy: return "Restored from Safe Copy";
    case StatusIcon::Encrypted: return "Encrypted";
    default: return "";
  }
}

// Unlike StatusPanelText this does not test HasDocument; the bar finds no panel under the mouse
// without a document and so does not ask.
std::string StatusPanelHint(int32_t panel, const TStatusSnapshot& s, const THintPlace& place) {
  const char* const statistics = ".\r\rClick to open the Document Statistics dialog.";
  const char* const options = ".\r\rRight-click for options.";
  const std::string where = s.HasSelection ? " in selection" : " in document";
  switch (panel) {
    case StatusPanel::PageSection:
    case StatusPanel::LineColumn: {
      std::string hint = "Caret position in document.\r\rClick to go to another document location.";
      if (s.HasBookmarks && !s.HeaderFooterEditing) hint += "\r\rRight-click to go to a bookmarked location.";
      return hint;
    }
    case StatusPanel::Modified:
      return std::string("Modified/Unmodified") + (s.Modified ? ".\r\rClick to save changes." : "");
    case StatusPanel::InsertMode: return "Insert/Overwrite mode.\r\rClick to toggle.";
    case StatusPanel::StatusIcons: {
      // Keeps the index inside the three slots of Icons even when the mouse position yields
      // something outside them.
      const int32_t slot = std::clamp(place.IconSlot, 0, 2);
      return s.Icons[size_t(slot)] ? StatusIconName(slot) : "";
    }
    case StatusPanel::Language: return "Current language.\r\rClick to change.\r\rRight-click for options.";
    case StatusPanel::Spellcheck: {
      if (s.PrintPreview) return {};
      // With automatic checking switched off the stored state is ignored. A state outside the enum
      // also becomes Disabled, which keeps the table lookup below in bounds.
      int32_t state = (s.SpellcheckFlags & AutoSpellcheckFlag) ? s.SpellcheckState : SpellState::Disabled;
      if (state < SpellState::Disabled || state > SpellState::InProgress) state = SpellState::Disabled;
      return std::string(SpellStateTexts[state]) + options;
    }
    case StatusPanel::CharsWithoutSpaces: return "Number of characters (without spaces)" + where + statistics;
    case StatusPanel::CharsWithSpaces: return "Number of characters (with spaces)" + where + statistics;
    case StatusPanel::Words: return "Number of words" + where + statistics;
    case StatusPanel::FileSize: return std::string("Document file size") + statistics;
    case StatusPanel::WritingTime: return std::string("Writing time (Hours:Minutes:Seconds)") + options;
    case StatusPanel::WritingSpeed: {
      std::string hint = "Writing speed";
      if (!WritingSpeedShown(s.TypedChars, s.EditingTimeMs)) hint += ".\r\rType more text to make this information available";
      return hint + options;
    }
    case StatusPanel::WritingTarget: {
      std::string hint =
          "Writing target.\r\rClick to specify the amount of words or characters that you want to add to this "
          "document.";
      // Reaching the target is stored as INT32_MAX, so a negative value can only mean a net loss
      // of text.
      if (s.Target != 0 && s.TargetProgress < 0)
        hint += "\r\rNote: after setting the writing target, you removed more text than added.";
      return hint;
    }
    case StatusPanel::DraftView:
    case StatusPanel::DraftWrappedView:
    case StatusPanel::PrintLayoutView: return place.ViewCommandName;
    case StatusPanel::ZoomSlider: return ZoomHint(place);
    case StatusPanel::Zoom: return "Zoom level.\r\rClick to open the Zoom dialog.";
    default: return {};
  }
}

// A finished search speaks up from two instances on. A running one waits until its step passes 2,
// so a search that ends sooner shows no progress message. Other negative states give an empty
// message.
std::string SelectedInstancesMessage(int32_t searchState, int32_t instances, int32_t step, bool headerFooter) {
  constexpr int32_t Finished = -2;
  const bool finished = searchState == Finished;
  const bool running = searchState >= 0;
  if (!((finished && instances > 1) || (running && step > 2))) return {};
  // The frames are all six characters long, and the fourth repeats the second so that the dots
  // swing back and forth. Step 5 picks frame 1.
  static const char* const Dots[] = {"...   ", " ...  ", "  ... ", " ...  "};
  const std::string ellipsis =
      running ? std::string("\016255\016") + Dots[((step % 4) + 4) % 4] + "\016" + "\016" : std::string();
  const std::string subject = headerFooter ? "The active header/footer contains " : "The document contains ";
  std::string message;
  if (instances != 1) {
    // The "1" is the number of InstanceLink::SelectAll and must stay equal to it, since the click
    // handler tells links apart by number. The link exists only after the search has finished;
    // while it runs the count is plain text.
    const std::string linkStart = finished ? std::string("\001\002") + "1" + "\003" : std::string();
    const std::string linkEnd = finished ? "\001" : "";
    message = subject + linkStart + "\f" + Grouped(instances) + ellipsis + "\f instances" + linkEnd +
              " of the selected text.";
  } else {
    // Reached only by a running search, as a finished one with a single instance has already
    // returned.
    message = subject + "\f1" + ellipsis + "\f instance of the selected text.";
  }
  auto link = [](int32_t number, const char* caption) {
    return std::string("\001\002") + std::to_string(number) + "\003[\f" + caption + "\f]\001";
  };
  return message + "        " + link(InstanceLink::Options, "...") + "   " + link(InstanceLink::Help, "?") + "   " +
         link(InstanceLink::Close, "X");
}

std::string InstanceLinkHint(int32_t link, bool enterSelectsInstances, const std::string& helpCommandName) {
  switch (link) {
    case InstanceLink::SelectAll:
      return std::string("Click to select all the highlighted instances.") +
             (enterSelectsInstances ? "\r\rAlternatively, press the Enter key." : "");
    case InstanceLink::Options: return "Options";
    case InstanceLink::Help: return helpCommandName;
    case InstanceLink::Close: return "Close";
    default: return {};
  }
}

}  // namespace tessarin
