// InsertCommands.h — the commands of the edit block that put in content the program makes or
// takes from files: the current date and time (as text or as a field that updates), the page
// fields, pictures, whole documents and the Insert Symbol window. The block's other numbers go
// on to the next executor, and the addresses chosen from the address books. Commands whose
// dialogs or libraries are not installed do not run.
#pragma once
#include <any>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

class IDateLocale;
class IFileDialogs;
class TDateTimeFormatInfo;
class TLangDateTimeFormatInfo;
class TDoc;
class TFileList;

namespace InsertCmd {
enum : int32_t {
  DateTimeDialog = 3520,
  HorzLine = 3590,
  CurrentDate = 3540,
  CurrentTime = 3560,
  PageNumber = 3570,
  NumberOfPages = 3571,
  Symbol = 3580,
  Picture = 3600,
  ClipartGallery = 3605,
  File = 3620,
  InsertAddresses = 5100,
  AddressBooks = 5105,
  DateTimeFormatFirst = 4260,
  DateTimeFormatLast = 4300,
  InsertPictures = 204500,  // the parameter command that asks for pictures in a folder
};
}  // namespace InsertCmd

// The field kinds the commands insert.
namespace InsertFieldKind {
enum : uint8_t { NumPages = 26, Date = 31, Time = 32, Page = 33 };
}

struct TInsertCommandHooks {
  std::function<TDoc*()> CommandDoc;
  // The parameter commands of the command manager (the picture insertion among them).
  std::function<void(int32_t command, const std::any& param)> ExecuteWithParam;
  std::function<bool(int32_t command)> CommandRuns;
  // The clip library's folder; the clip-art gallery is its "Images" folder. Empty: none.
  std::function<std::filesystem::path()> ClipLibraryFolder;
  // The Open Document dialog of Insert File; nullptr: none.
  IFileDialogs* Dialogs = nullptr;
  // The history of inserted documents; nullptr: none is kept.
  TFileList* InsertedDocs = nullptr;
  // A picture inserted as a file joins the pictures' list instead.
  TFileList* InsertedPictures = nullptr;
  std::function<void()> ForgetPreviewedFile;
  std::function<void()> UpdateDocCaptions;
  std::function<void()> ShowInsertSymbol;
  // The user's date and time formats and the locale that writes them out; both needed for the
  // date and time commands.
  TDateTimeFormatInfo* DateTimes = nullptr;
  const IDateLocale* DateLocale = nullptr;
  // The Date & Time dialog on the language (in and out); false on Cancel. Empty: 3520 does not run.
  std::function<bool(int32_t& language)> DateTimeDialog;
  // Insert Horizontal Line with its dialog. Empty: 3590 does not run.
  std::function<void(TDoc& doc)> InsertHorzLine;
  // Chooses addresses from the address books (each text with CR LF line ends); false when none
  // were chosen. Empty: 5100 does not run.
  std::function<bool(std::vector<std::string>& addresses)> ChooseAddresses;
  // The Address Books manager. Empty: 5105 does not run.
  std::function<void()> ManageAddressBooks;
  // Default: the system clock.
  std::function<std::chrono::system_clock::time_point()> Now;
  std::function<void(int32_t event)> PlaySound;
  ICommandBlockExecutor* Others = nullptr;
};

// The case modes of inserted dates: 0 as is, 1 upper case, 2 lower case, 3 the first letter in
// capitals, 4 every word capitalised.
std::u16string ApplyDateCaseMode(std::u16string text, int32_t mode);
// The text Insert Addresses types: each address followed by a paragraph end, an empty
// paragraph between two addresses.
std::string JoinInsertedAddresses(const std::vector<std::string>& addresses);
// The code of a DATE or TIME field that shows the picture, with the case switch of the mode.
std::string DateFieldCode(const std::string& picture, int32_t caseMode);

class TInsertCommands final : public ICommandBlockExecutor {
public:
  explicit TInsertCommands(TInsertCommandHooks hooks) : FHooks(std::move(hooks)) {}
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  static bool Handles(int32_t id);
  TInsertCommandHooks& Hooks() { return FHooks; }

  // The current date or time in the format of the index of the language's list (dates first,
  // then times), as text or as a field as the options say.
  void InsertDateTime(TDoc& doc, int32_t formatIndex, int32_t language);
  void InsertFieldOfKind(TDoc& doc, uint8_t kind, const std::string& code);
  void InsertFiles(TDoc& doc);
  void InsertAddresses(TDoc& doc);

private:
  bool DatesRun() const;
  int32_t ListPositionOf(const TLangDateTimeFormatInfo& info, int32_t formatIndex) const;
  TInsertCommandHooks FHooks;
  // The language each document (by its serial number) last wrote a date or time in.
  std::map<int32_t, int32_t> FDateLanguages;
};

}  // namespace tessarin
