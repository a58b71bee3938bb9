/*
 * Holds the state behind a group of Zavuz Avev settings and applies each change at once, to the
 * program options or, for collecting words, to the host. The constructor keeps the starting
 * values, and Restore puts them back in the options, the host and the object's own fields.
 */
#include "ui/commands/ZavuzAvevOptions.h"

#include "controls/UiServices.h"
#include "document/io/IMessageBoxes.h"
#include "foundation/TOptions.h"

namespace tessarin {

// Members are initialised in the order the class declares them, so FCollect and FLength have to be
// declared before the saved copies taken from them.
TZavuzAvevOptions::TZavuzAvevOptions(IZavuzAvevHost& host)
    : FHost(host),
      FEnabled((Options().Edit.Flags & EditFlag::ZavuzAvev) != 0),
      FCollect(host.CollectWords()),
      FExcludeEncrypted((Options().Edit.Flags & EditFlag::ZavuzAvevSkipEncrypted) != 0),
      FLength(Options().Edit.ZavuzAvev_SuggAddedLength),
      FSavedEditFlags(Options().Edit.Flags),
      FSavedCollect(FCollect),
      FSavedLength(FLength) {}

// Returns the state that really came about, which is false when the user declines the spellcheck
// question, so the caller can correct its check box.
bool TZavuzAvevOptions::ClickEnable(bool checked) {
  TOptions& options = Options();
  if (checked && (options.Spellcheck.Flags2 & SpellcheckFlag2::AsYouType) == 0) {
    const int32_t answer = RequireMessageBoxes().ShowOptionalMessage(
        MessageTextToWide("The Tessarin Zavuz Avev feature needs Spellcheck-As-You-Type (Tools | Options > "
                          "Spellcheck) to be active.\r\rDo you want to enable Spellcheck-As-You-Type?"),
        MessageKind::Confirmation, ZavuzAvevSpellcheckMessage);
    if (answer == ModalResult::Yes) {
      options.Spellcheck.Flags2 |= SpellcheckFlag2::AsYouType;
      FHost.SpellcheckAsYouTypeSwitchedOn();
    } else {
      // A refusal goes on as if the box had been cleared, so the option bit is cleared too.
      checked = false;
    }
  }
  FEnabled = checked;
  if (checked) {
    options.Edit.Flags |= EditFlag::ZavuzAvev;
  } else {
    options.Edit.Flags &= ~uint32_t(EditFlag::ZavuzAvev);
  }
  return checked;
}

void TZavuzAvevOptions::ClickCollect(bool checked) {
  FCollect = checked;
  FHost.SetCollectWords(checked);
}

void TZavuzAvevOptions::ClickExclude(bool checked) {
  FExcludeEncrypted = checked;
  if (checked) {
    Options().Edit.Flags |= EditFlag::ZavuzAvevSkipEncrypted;
  } else {
    Options().Edit.Flags &= ~uint32_t(EditFlag::ZavuzAvevSkipEncrypted);
  }
}

// An invalid or out-of-range value only clears FLengthValid; the last good length stays in the
// field and in the options.
void TZavuzAvevOptions::LengthChanged(int32_t value, bool valid) {
  FLengthValid = valid && value >= MinSuggAddedLength && value <= MaxSuggAddedLength;
  if (!FLengthValid) return;
  FLength = value;
  Options().Edit.ZavuzAvev_SuggAddedLength = value;
}

void TZavuzAvevOptions::Restore() {
  TOptions& options = Options();
  options.Edit.Flags = FSavedEditFlags;
  options.Edit.ZavuzAvev_SuggAddedLength = FSavedLength;
  // This comparison needs the current FCollect, so it comes before the fields are reset; the host
  // is called only when the setting differs.
  if (FCollect != FSavedCollect) FHost.SetCollectWords(FSavedCollect);
  FEnabled = (FSavedEditFlags & EditFlag::ZavuzAvev) != 0;
  FExcludeEncrypted = (FSavedEditFlags & EditFlag::ZavuzAvevSkipEncrypted) != 0;
  FCollect = FSavedCollect;
  FLength = FSavedLength;
  FLengthValid = true;
}

}  // namespace tessarin
