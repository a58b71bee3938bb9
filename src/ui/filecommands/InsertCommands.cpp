/*
 * Runs the insert commands for dates, page fields, pictures, files and addresses, and hands other
 * numbers to the next executor. Execute asks Runs first, then serves the commands that need no
 * document, and only then fetches the command document. Date commands turn the command number into
 * a position in the language's format list, which InsertDateTime looks up again to write a field
 * or plain text. The language last used is kept per document serial number, so the date dialog can
 * start on it.
 */
#include "ui/filecommands/InsertCommands.h"

#include <QString>

#include <algorithm>

#include "document/editing/EditPrimitives.h"
#include "document/editing/Fields.h"
#include "document/editing/Paste.h"
#include "document/io/FormatDetection.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/CodePages.h"
#include "foundation/DateFormats.h"
#include "foundation/Errors.h"
#include "foundation/RecentFiles.h"
#include "foundation/TOptions.h"
#include "foundation/TMemory.h"
#include "foundation/Utf8.h"
#include "language/autocorrect/AutoCorrectRun.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "ui/filecommands/FileCommands.h"

namespace tessarin {

namespace {

constexpr int32_t InsertDateSound = 2460;
constexpr char16_t NoBreakSpace = 0xA0;

std::u16string ToU16(const QString& text) { return text.toStdU16String(); }

}  // namespace

// Modes outside 1 to 4 return the text unchanged. Mode 3 raises only the first character and
// leaves the rest, so "monday MAY" becomes "Monday MAY".
std::u16string ApplyDateCaseMode(std::u16string text, int32_t mode) {
  const QString source = QString::fromStdU16String(text);
  switch (mode) {
    case 1: return ToU16(source.toUpper());
    case 2: return ToU16(source.toLower());
    case 3:
      if (!text.empty()) return ToU16(source.left(1).toUpper() + source.mid(1));
      return text;
    case 4: {
      // Everything is lowered first, then the first character of each run of letters and digits is
      // raised. "MONDAY 5TH" becomes "Monday 5th": the digit starts the run, so the t after it
      // stays small.
      QString result = source.toLower();
      bool inRun = false;
      for (QChar& c : result) {
        const bool part = c.isLetterOrNumber();
        if (part && !inRun) c = c.toUpper();
        inRun = part;
      }
      return ToU16(result);
    }
    default: return text;
  }
}

// A plain picture d/M/yyyy with mode 1 gives \@ "d/M/yyyy" \* Upper. The picture is escaped
// because it stands between quotes, and modes outside 1 to 4 add no case switch.
std::string DateFieldCode(const std::string& picture, int32_t caseMode) {
  static constexpr const char* CaseWords[] = {"Upper", "Lower", "FirstCap", "Caps"};
  std::string code = "\\@ \"" + WideToUtf8(EscapeFieldArgument(Utf8ToWide(picture))) + "\"";
  if (caseMode >= 1 && caseMode <= 4) code += std::string(" \\* ") + CaseWords[caseMode - 1];
  return code;
}

std::string JoinInsertedAddresses(const std::vector<std::string>& addresses) {
  // LF CR is one paragraph end to the text insertion, as CR LF is.
  std::string text;
  for (size_t i = 0; i < addresses.size(); ++i) {
    // The extra end before each address but the first makes the empty paragraph: A and B become A,
    // end, end, B, end.
    if (i > 0) text += "\n\r";
    text += addresses[i];
    text += "\n\r";
  }
  return text;
}

bool TInsertCommands::Handles(int32_t id) {
  switch (id) {
    case InsertCmd::DateTimeDialog:
    case InsertCmd::HorzLine:
    case InsertCmd::CurrentDate:
    case InsertCmd::CurrentTime:
    case InsertCmd::PageNumber:
    case InsertCmd::NumberOfPages:
    case InsertCmd::Symbol:
    case InsertCmd::Picture:
    case InsertCmd::ClipartGallery:
    case InsertCmd::File:
    case InsertCmd::InsertAddresses:
    case InsertCmd::AddressBooks: return true;
    default: return id >= InsertCmd::DateTimeFormatFirst && id <= InsertCmd::DateTimeFormatLast;
  }
}

// Returns -1 when the format is not listed, which InsertDateTime takes as nothing to insert. The
// arguments of GetFormats must stay the same as there, or the position would point at another
// format.
int32_t TInsertCommands::ListPositionOf(const TLangDateTimeFormatInfo& info, int32_t formatIndex) const {
  // The list leaves out the locale's own formats for other languages than the user's: a format
  // index is not a position in it.
  const std::vector<TDateFormatItem> list = info.GetFormats(DateFormatKinds | TimeFormatKinds, false, FHooks.DateLocale);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].Index == formatIndex) return int32_t(i);
  return -1;
}

bool TInsertCommands::DatesRun() const { return FHooks.DateTimes && FHooks.DateLocale && FHooks.CommandDoc; }

// Execute relies on this check and then calls the hooks tested here without testing them again. A
// command that starts to use another required hook needs it added to its case.
bool TInsertCommands::Runs(int32_t id) {
  if (!Handles(id)) return FHooks.Others && FHooks.Others->Runs(id);
  switch (id) {
    case InsertCmd::PageNumber:
    case InsertCmd::NumberOfPages: return bool(FHooks.CommandDoc) && HasOperationBody(otInsertField);
    case InsertCmd::Symbol: return bool(FHooks.ShowInsertSymbol);
    case InsertCmd::Picture:
      return FHooks.ExecuteWithParam && FHooks.CommandRuns && FHooks.CommandRuns(InsertCmd::InsertPictures);
    case InsertCmd::ClipartGallery:
      return FHooks.ClipLibraryFolder && FHooks.ExecuteWithParam && FHooks.CommandRuns &&
             FHooks.CommandRuns(InsertCmd::InsertPictures);
    case InsertCmd::File: return FHooks.Dialogs && FHooks.CommandDoc && HasOperationBody(otPasteFragment);
    case InsertCmd::DateTimeDialog: return DatesRun() && bool(FHooks.DateTimeDialog);
    case InsertCmd::HorzLine: return bool(FHooks.CommandDoc) && bool(FHooks.InsertHorzLine);
    case InsertCmd::InsertAddresses:
      return bool(FHooks.CommandDoc) && bool(FHooks.ChooseAddresses) && HasOperationBody(otTypeText);
    case InsertCmd::AddressBooks: return bool(FHooks.ManageAddressBooks);
    // Covers the current date, the current time and the numbered formats, which need no dialog.
    default: return DatesRun();
  }
}

void TInsertCommands::Execute(int32_t id) {
  if (!Handles(id)) {
    if (!FHooks.Others) throw TNotAvailable("command " + std::to_string(id));
    FHooks.Others->Execute(id);
    return;
  }
  if (!Runs(id)) throw TNotAvailable("command " + std::to_string(id));
  // This command and the next three are served before the document is fetched, so they work with
  // no document open.
  if (id == InsertCmd::Symbol) {
    FHooks.ShowInsertSymbol();
    return;
  }
  if (id == InsertCmd::Picture) {
    // An empty folder: the dialog starts where pictures came from last.
    FHooks.ExecuteWithParam(InsertCmd::InsertPictures, std::any(std::string()));
    return;
  }
  if (id == InsertCmd::AddressBooks) {
    FHooks.ManageAddressBooks();
    return;
  }
  if (id == InsertCmd::ClipartGallery) {
    const std::filesystem::path library = FHooks.ClipLibraryFolder();
    if (library.empty()) throw TNotAvailable("clip library");
    const std::filesystem::path images = library / "Images";
    std::error_code error;
    // A folder that already exists is no error here; a real failure ends the command before the
    // dialog is asked for.
    std::filesystem::create_directories(images, error);
    if (error) throw TFileError(TFileError::Kind::Create, images);
    FHooks.ExecuteWithParam(InsertCmd::InsertPictures, std::any(images.string()));
    return;
  }
  TDoc* doc = FHooks.CommandDoc();
  // Having no document is not an error: the command quietly does nothing, whereas a missing hook
  // throws above.
  if (!doc) return;
  switch (id) {
    case InsertCmd::PageNumber: InsertFieldOfKind(*doc, InsertFieldKind::Page, {}); return;
    case InsertCmd::NumberOfPages: InsertFieldOfKind(*doc, InsertFieldKind::NumPages, {}); return;
    case InsertCmd::File: InsertFiles(*doc); return;
    case InsertCmd::HorzLine: FHooks.InsertHorzLine(*doc); return;
    case InsertCmd::InsertAddresses: InsertAddresses(*doc); return;
    default: break;
  }
  // The dialog starts on the language the document last wrote a date in; the other commands
  // write in the caret's language, which becomes the document's date language.
  const auto kept = FDateLanguages.find(doc->SerialNumber());
  int32_t language = id == InsertCmd::DateTimeDialog && kept != FDateLanguages.end() ? kept->second
                                                                                     : GetCurrentLanguage(*doc);
  // Cancel leaves before the next line, so the remembered language stays as it was. On acceptance
  // the dialog may have changed the language, and the new one is stored.
  if (id == InsertCmd::DateTimeDialog && !FHooks.DateTimeDialog(language)) return;
  FDateLanguages[doc->SerialNumber()] = language;
  const TLangDateTimeFormatInfo& info = FHooks.DateTimes->GetLangInfo(language);
  // Command 4262 gives position 2. For the three commands outside the numbered range the
  // difference means nothing, and one of the lines below replaces it.
  int32_t index = id - InsertCmd::DateTimeFormatFirst;
  if (id == InsertCmd::CurrentDate) index = ListPositionOf(info, info.DefDateFmt());
  if (id == InsertCmd::CurrentTime) index = ListPositionOf(info, info.DefTimeFmt());
  if (id == InsertCmd::DateTimeDialog) index = ListPositionOf(info, info.LastDateFmt());
  InsertDateTime(*doc, index, language);
}

// The operation receives addresses, so the kind and the local copy of the code have to live until
// it returns.
void TInsertCommands::InsertFieldOfKind(TDoc& doc, uint8_t kind, const std::string& code) {
  std::string arguments = code;
  doc.PerformOperation(otInsertField, {&kind, &arguments});
}

void TInsertCommands::InsertAddresses(TDoc& doc) {
  std::vector<std::string> addresses;
  // Nothing is typed when the choice is cancelled or comes back empty.
  if (!FHooks.ChooseAddresses(addresses) || addresses.empty()) return;
  // The books are in the system's code page; as UTF-16 the characters keep their fonts.
  TMemory text;
  text.AppendWideString(AnsiToWide(JoinInsertedAddresses(addresses), DefaultCodePage()));
  int32_t flags = InsertFlag::Utf16;
  // The object needs its name: an unnamed temporary would be destroyed on this line, before the
  // text is typed.
  TPushedState noLanguage(doc.State(), DocState::NoInputLanguage);
  doc.PerformOperation(otTypeText, {&text, &flags});
}

// Writes either a field or finished text, as UpdDtTm says. Both ways use the same picture and case
// mode: the field carries them in its code, while the text has them applied here.
void TInsertCommands::InsertDateTime(TDoc& doc, int32_t formatIndex, int32_t language) {
  TDateTimeFormatInfo& formats = *FHooks.DateTimes;
  const TLangDateTimeFormatInfo& info = formats.GetLangInfo(language);
  const std::vector<TDateFormatItem> list =
      info.GetFormats(DateFormatKinds | TimeFormatKinds, false, FHooks.DateLocale);
  // A toolbar item of a list that changed since the menu was made names no format: nothing goes in.
  if (formatIndex < 0 || size_t(formatIndex) >= list.size()) return;
  const TDateFormatItem& format = list[size_t(formatIndex)];
  const int32_t caseMode = formats.LastUsedDateTimeCaseFormat;
  if (formats.UpdDtTm) {
    // The format's own index decides, not its list position, because the list may leave formats
    // out. With 12 date formats, index 11 gives a date field and index 12 a time field.
    const uint8_t kind =
        format.Index < DateFormatCount(info.FormatSet()) ? uint8_t(InsertFieldKind::Date) : uint8_t(InsertFieldKind::Time);
    InsertFieldOfKind(doc, kind, DateFieldCode(format.Picture, caseMode));
  } else {
    const auto now = FHooks.Now ? FHooks.Now() : std::chrono::system_clock::now();
    std::u16string text = FHooks.DateLocale->FormatDateTime(format.Picture, language, now);
    if (IAutoCorrectServices* autoCorrect = AutoCorrectServices()) {
      const TAutocorrectLangOptions* options = autoCorrect->LangOptions(language);
      // Done before the case mode, which still finds the words: a no-break space is neither a
      // letter nor a digit.
      if (options && options->NonbrSpcs) std::replace(text.begin(), text.end(), u' ', NoBreakSpace);
    }
    text = ApplyDateCaseMode(std::move(text), caseMode);
    // An empty result ends the command here, without the ordinals step and without the sound.
    if (text.empty()) return;
    TMemory memory;
    memory.AppendWideString(text);
    int32_t flags = InsertFlag::Utf16;
    if (OptionsExist() && (Options().Edit.Flags & SmartCutPasteOption)) flags |= InsertFlag::SmartSpacing;
    {
      // The date is written in its own language, not in the caret's.
      TCharFormat& current = doc.CurCharFormat();
      current[CharValue::Language] = language;
      TPushedState noInputLanguage(doc.State(), InputLanguageState::NoInputLanguage);
      doc.PerformOperation(otTypeText, {&memory, &flags});
    }
    // Runs after the block above has ended its pushed state. The length counts UTF-16 units of the
    // final text, after the case mode.
    RaiseInsertedOrdinals(doc, int32_t(text.size()), language);
  }
  if (FHooks.PlaySound) FHooks.PlaySound(InsertDateSound);
}

void TInsertCommands::InsertFiles(TDoc& doc) {
  // The destructor runs the two hooks on every way out: after cancel, after the early return for
  // several ranges, after the last file, and when an exception unwinds the call.
  struct TForget {
    const TInsertCommandHooks& Hooks;
    ~TForget() {
      if (Hooks.ForgetPreviewedFile) Hooks.ForgetPreviewedFile();
      if (Hooks.UpdateDocCaptions) Hooks.UpdateDocCaptions();
    }
  } forget{FHooks};
  TOpenDialogChoice choice;
  // No type chosen yet: a dialog that does not say which one was used leaves the format to detection.
  choice.FilterIndex = 0;
  if (!FHooks.Dialogs->RunOpenDialog(u"Insert Document", false, choice)) return;
  // Documents go in one after another at one place; with several ranges selected that place
  // is not one.
  if (doc.Selection().Count() > 1) return;
  // The filter index counts from 1 and the formats from 0, so filter 1 is format 0. Zero, or an
  // index past the last format, leaves the choice to detection.
  const int32_t format =
      choice.FilterIndex >= 1 && choice.FilterIndex - 1 < DocFormatCount ? choice.FilterIndex - 1 : DetectDocFormat;
  for (const std::filesystem::path& file : choice.Files) {
    // Only files that went in are remembered, and a failed one does not stop those after it.
    // Either list may be null, and then nothing is recorded.
    if (PasteString(doc, file, format)) {
      if (TFileList* list = IsPictureFileName(file) ? FHooks.InsertedPictures : FHooks.InsertedDocs) list->Add(file);
    }
  }
}

}  // namespace tessarin
