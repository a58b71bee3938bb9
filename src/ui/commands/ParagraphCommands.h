// ParagraphCommands.h — the commands of the paragraph block (9000-11999): the Paragraph dialog,
// alignment, indents, spacing, line spacing, keep options, copying and pasting paragraph
// formats, resetting to the style, updating a style, the Tabs dialog, bullets, numbering and
// outline lists, list levels, restarting and resuming numbering, number sizes and selecting a
// list. Most fill a change record that one common ending applies to the selection as a single
// undoable operation, or loads into the format the Format Brush carries.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "document/layout/TPageParams.h"
#include "foundation/FormatRecords.h"
#include "document/model/TAutoList.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/CommandServices.h"

namespace tessarin {

class TDoc;

// Sound events of the commands.
namespace ParagraphSound {
enum : int32_t { LeftAlign = 4000, Bullets = 4100 };
}  // namespace ParagraphSound

// Alignment and line spacing in the Format Brush mode: choosing the brush's own value takes it
// off the brush (unset); otherwise the command's value.
int32_t BrushCycledValue(int32_t current, int32_t value, bool brushMode);
// The add/remove spacing commands: 240 twips, or 0 when there are 240 already.
int32_t ToggledSpacing(int32_t current);
// The first-line indent command: half an inch unless the first line is indented already.
int32_t ToggledFirstIndent(int32_t current);

// The built-in list formats the Bullets, Numbering and Outline list commands give to paragraphs
// that have none (ListType::Bulleted, Numbered or Outline).
std::unique_ptr<TAutoList> DefaultGalleryList(int32_t listType);
// Whether the Bullets, Numbering or Outline list command applies its list (true) or takes the
// paragraphs out of their lists (false), for the current list (UndefValue: mixed, 0: none).
bool GalleryListApplies(int32_t listType, const TAutoList* current, int32_t currentRef, int32_t level);

// While a list gallery's drop-down runs its command: the entry chosen there (-1: no list), which
// the command applies as chosen instead of switching a matching list off. Marks the command
// manager's gallery-choice flag for the time.
class TGalleryMenuChoice {
public:
  explicit TGalleryMenuChoice(int32_t entry);
  ~TGalleryMenuChoice();
  TGalleryMenuChoice(const TGalleryMenuChoice&) = delete;
  TGalleryMenuChoice& operator=(const TGalleryMenuChoice&) = delete;
  // The running choice; nullptr when the command did not come from a gallery.
  static const TGalleryMenuChoice* Current();
  int32_t Entry() const { return FEntry; }

private:
  int32_t FEntry;
  const TGalleryMenuChoice* FOuter;
};

// What the List dialog answers: a new definition (List), or that the paragraphs are to leave their
// lists (NoList); WholeList redefines the current list instead of applying a new one.
struct TListDialogAnswer {
  std::unique_ptr<TAutoList> List;
  bool NoList = false;
  bool WholeList = false;
};

// What the commands ask of the rest of the program. Each may be left empty: no sound, no
// refresh; a command whose dialog or window is missing raises TNotAvailable.
struct TParagraphCommandHooks {
  std::function<TDoc*()> CommandDoc;
  std::function<bool()> BrushMode;
  std::function<TBrushFormat*()> Brush;
  // The format clipboard's paragraph format now counts as copied.
  std::function<void()> MarkParFormatCopied;
  std::function<void()> RequestRefresh;
  std::function<void()> DropBrushStyleName;
  std::function<void()> PaletteRepaintNeeded;
  std::function<void(int32_t event)> PlaySound;
  std::function<void(TDoc&)> AddEditingTime;
  // The Paragraph dialog (kind flags and help topic) with the page parameters at the caret;
  // true for OK.
  std::function<bool(TParFormat& format, const TPageParams& page, uint8_t flags, int32_t helpId)> ParFormatDialog;
  // The Style dialog, which applies what it changed as one operation.
  std::function<void(TDoc&)> StyleDialog;
  // The Styles page of the Control Board, when one is shown: whether a page command runs now,
  // and running it.
  std::function<bool(int32_t command)> StylesPageCanRun;
  std::function<void(int32_t command)> StylesPageRun;
  // The same for the Lists page.
  std::function<bool(int32_t command)> ListsPageCanRun;
  std::function<void(int32_t command)> ListsPageRun;
  // Opens a control of the command band (the style box, the spacing drop-down); false when
  // the band is not shown.
  std::function<bool(int32_t command)> OpenToolbarBox;
  // Parameter commands (the Tabs dialog).
  std::function<void(int32_t command, const std::any& param)> ExecuteWithParam;
  // Direct list formatting is allowed on the selection (it explains itself when not).
  std::function<bool(TDoc&)> CanFormatListDirectly;
  // The question about a style-controlled list; Yes opens the style's list format.
  std::function<bool(const std::u16string& question)> Confirm;
  std::function<void(TDoc&, int32_t style)> EditStyleListFormat;
  // The List dialog on the current list (nullptr none, MixedListMarker several) and level; true
  // for OK.
  std::function<bool(TDoc&, const TAutoList* list, int32_t level, TListDialogAnswer& answer)> ListDialog;
  // The bullet symbol or picture chooser on one level of a copy of the current list; true when
  // one was chosen.
  std::function<bool(TDoc&, TListLevel& level, bool picture)> ChooseBullet;
  // The List Gallery's default list of a type, for the document; the built-in formats without it.
  std::function<std::unique_ptr<TAutoList>(TDoc&, int32_t listType)> GalleryDefault;
  // Numbers of the block this handler does not name (the Find/Replace format menus).
  // Runs Copy with the document as the command document (the picture-bullet copy).
  std::function<void(TDoc&)> CopyDocument;
  ICommandBlockExecutor* Others = nullptr;
};

class TParagraphCommands final : public ICommandBlockExecutor {
public:
  explicit TParagraphCommands(TParagraphCommandHooks hooks);
  TParagraphCommands(const TParagraphCommands&) = delete;
  TParagraphCommands& operator=(const TParagraphCommands&) = delete;

  void Execute(int32_t id) override;
  // The numbers this handler knows; those whose window is not part of this version do not run.
  static bool Handles(int32_t id);
  // Whether the command can run with the hooks installed (the enabling rule reads this).
  bool Runs(int32_t id) override;
  TParagraphCommandHooks& Hooks() { return FHooks; }

private:
  void Run(TDoc& doc, int32_t id);
  bool BrushMode() const;
  void Apply(TDoc& doc, int32_t id, TParFormat& change);
  void Adjust(TDoc& doc, uint8_t attribute, int32_t step);
  void GalleryList(TDoc& doc, int32_t id);
  void RestartOrResume(TDoc& doc, int32_t id, TParFormat& change);
  void DirectListCommand(TDoc& doc, int32_t id);
  void SelectList(TDoc& doc, bool levelOnly);
  void ListDialog(TDoc& doc);
  void CopyPictureBullet(TDoc& doc);
  void ChooseBullet(TDoc& doc, TAutoList& list, bool picture);
  void Sound(int32_t event);

  TParagraphCommandHooks FHooks;
};

// Installs the handler into the program's command router for the paragraph block; the hooks
// not set are filled from the command manager's services.
TParagraphCommands& InstallParagraphCommands(TParagraphCommandHooks hooks);
void UninstallParagraphCommands();
TParagraphCommands* InstalledParagraphCommands();

// The Columns command (15600) of the objects block; the block's other numbers go to the
// executor that was installed before it, or are not available.
class TColumnsCommand final : public ICommandBlockExecutor {
public:
  static constexpr int32_t Id = 15600;
  TColumnsCommand(std::function<TDoc*()> commandDoc, std::function<void(TDoc&)> dialog, ICommandBlockExecutor* others)
      : FCommandDoc(std::move(commandDoc)), FDialog(std::move(dialog)), FOthers(others) {}
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override {
    return id == Id ? static_cast<bool>(FDialog) : FOthers != nullptr && FOthers->Runs(id);
  }
  ICommandBlockExecutor* Others() const { return FOthers; }

private:
  std::function<TDoc*()> FCommandDoc;
  std::function<void(TDoc&)> FDialog;
  ICommandBlockExecutor* FOthers;
};

// Installs the Columns command in front of the objects block's executor.
TColumnsCommand& InstallColumnsCommand(std::function<void(TDoc&)> dialog);
void UninstallColumnsCommand();

}  // namespace tessarin
