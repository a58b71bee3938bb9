/*
 * Builds the dialog that inserts, edits or removes a hyperlink field in a document. The
 * constructor looks for a link at the selection and opens in edit or insert mode accordingly, and
 * both modes may change the selection, from which the display text is then filled. The buttons
 * only write a target into the address box; nothing in the document's text changes until OK runs
 * the target checks and performs the operations, or the deactivate button removes the link. A
 * cancelled dialog drops a selection that it made itself. File dialogs, document loading and
 * messages come in through hooks, some with a built-in fallback.
 */
#include "ui/dialogs/links/HyperlinkForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/MessageBoxes.h"
#include "document/editing/Bookmarks.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "foundation/CodePages.h"
#include "foundation/InternetAddresses.h"
#include "foundation/TOptions.h"
#include "foundation/UndefValue.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/bookmarks/BookmarkForm.h"

namespace tessarin {

const char16_t* const FixedDisplayText = u"<<< Current document selection >>>";
const char16_t* const NoBookmarksText = u"Sorry but this document contains no bookmarks.";

namespace {

// Narrows to the program's code page, which the target checks and bookmark names use. Characters
// outside that page are not kept, so the link address itself is not built from this.
std::string NarrowText(const QString& text) { return WideToAnsi(text.toStdU16String(), DefaultCodePage()); }
QString QWide(const std::string& text) { return QString::fromStdU16String(AnsiToWide(text, DefaultCodePage())); }

// Without an options object the setting counts as off.
bool RelativePathsOn() { return OptionsExist() && (Options().Internal.Flags & RelativeLinkPathsOption) != 0; }

// A single range with a character below 32 (tabs, breaks, objects, marks) or with mixed
// character formatting cannot be retyped: the link is made over it as it is.
bool SelectionIsFixed(TDoc& doc, const TDocRange& range) {
  // The paragraph bound and the clamp of the finish offset keep the scan inside the stored text
  // even when the range reaches beyond it.
  for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < doc.ParCount(); ++p) {
    const TMemory& plain = doc.Par(p).Plain();
    const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
    const int32_t to = p == range.Finish.Par ? std::min(range.Finish.Offset, plain.Count()) : plain.Count();
    for (int32_t o = from; o < to; ++o)
      if (plain.Data()[o] < 32) return true;
  }
  // A value that differs within the range comes back as UndefValue, so one such entry is enough to
  // call the formatting mixed.
  const TCharFormat format = GetCharFormatOfRange(doc, nullptr, range);
  for (int32_t i = 0; i < CharValue::Count; ++i)
    if (format[i] == UndefValue) return true;
  return false;
}

// SetSelection takes the finish as offset before paragraph, the reverse of the start, so the
// arguments must not be reordered.
void SelectRange(TDoc& doc, const TDocRange& range) {
  SetSelection(doc, range.Start.Par, range.Start.Offset, 0, range.Finish.Offset, range.Finish.Par);
}

}  // namespace

std::filesystem::path RelativeLinkPath(const std::filesystem::path& file, const std::filesystem::path& folder) {
  if (folder.empty() || file.is_relative()) return file;
  const std::filesystem::path relative = file.lexically_relative(folder);
  // An empty result means that no relative form exists, for instance between two drives.
  if (relative.empty() || *relative.begin() == "..") return file;
  return relative;
}

// Hands out a reference to one shared path, so callers both read and assign it. It is empty until
// a bookmark has been taken from another document.
std::filesystem::path& THyperlinkForm::LastBookmarkDocument() {
  static std::filesystem::path file;
  return file;
}

// The order at the end matters: the link is looked up first, then the mode is opened, and only
// then is the display text filled, because that step reads the selection and the target box.
THyperlinkForm::THyperlinkForm(TDoc& doc, int32_t mode, THyperlinkDialogHooks hooks, QWidget* parent)
    : TStdDlgForm(420, 250, parent), FDoc(doc), FMode(mode), FHooks(std::move(hooks)) {
  setObjectName(QStringLiteral("HyperlinkForm"));
  SetHelpId(HyperlinkHelpContext);
  TextEdt = new QLineEdit(this);
  TipEdt = new QLineEdit(this);
  URLEdt = new QLineEdit(this);
  URLEdt->setMinimumWidth(400);
  FileBtn = new QPushButton(Ui(u"&File..."), this);
  BookmarkBtn = new QPushButton(Ui(u"&Bookmark from the active document..."), this);
  Bookmark2Btn = new QPushButton(Ui(u"Book&mark from another document..."), this);
  RelPathChkBx = new QCheckBox(Ui(u"S&uggest relative file paths"), this);
  RmvBtn = new QPushButton(Ui(u"&Deactivate"), this);

  auto* content = new QVBoxLayout;
  content->addWidget(BuddyLabel(u"&Text to display:", TextEdt, this));
  content->addWidget(TextEdt);
  content->addWidget(BuddyLabel(u"&ScreenTip:", TipEdt, this));
  content->addWidget(TipEdt);
  auto* urlLabel =
      BuddyLabel(u"Enter the name of the &file, bookmark, or Internet address to create a hyperlink to:", URLEdt, this);
  urlLabel->setWordWrap(true);
  content->addWidget(urlLabel);
  content->addWidget(URLEdt);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FileBtn);
  buttons->addWidget(BookmarkBtn);
  buttons->addWidget(Bookmark2Btn);
  buttons->addStretch(1);
  content->addLayout(buttons);
  content->addWidget(RelPathChkBx);
  LayOutStdDialog(*this, content, {RmvBtn});

  connect(FileBtn, &QPushButton::clicked, this, &THyperlinkForm::ChooseFileBtnClick);
  connect(BookmarkBtn, &QPushButton::clicked, this, &THyperlinkForm::BookmarkBtnClick);
  connect(Bookmark2Btn, &QPushButton::clicked, this, &THyperlinkForm::Bookmark2BtnClick);
  connect(RmvBtn, &QPushButton::clicked, this, &THyperlinkForm::RmvBtnClick);
  connect(RelPathChkBx, &QCheckBox::toggled, this, [](bool on) {
    if (!OptionsExist()) return;
    uint32_t& flags = Options().Internal.Flags;
    flags = on ? flags | RelativeLinkPathsOption : flags & ~RelativeLinkPathsOption;
  });

  // The toggled handler is already connected, so checking the box here writes the same option bit
  // back and changes nothing.
  RelPathChkBx->setChecked(RelativePathsOn());
  // Must be read before OpenEdit or OpenInsert selects something, since CancelCleanup uses it to
  // tell the user's selection from the dialog's own.
  FHadSelection = HasSelection(FDoc);
  // Mode 4541 takes the first hyperlink among the fields at the selection; a link whose range
  // cannot be found is dropped. Other modes look for a link only with one selected range or none.
  // Whenever no link is left, the dialog opens for inserting.
  if (mode == 4541) {
    const TFieldsAtSelection& atSelection = FDoc.FieldIndex().CollectFieldsAtSelection(AnyFieldType);
    if (!atSelection.Hyperlinks.empty()) {
      FLinkField = atSelection.Hyperlinks.front();
      if (!FDoc.FieldIndex().GetFieldRange(*FLinkField, FLinkRange)) FLinkField = nullptr;
    }
  } else if (HasSingleSelection(FDoc) || !HasSelection(FDoc)) {
    FLinkField = GetHyperlinkAtSelection(FDoc, &FLinkRange, FieldTypeCode::Hyperlink);
  }
  if (FLinkField) {
    OpenEdit();
  } else {
    OpenInsert();
  }
  FillDisplayText();
  // The index is refreshed before its bookmark names are read, so that the button reflects the
  // document as it is now.
  FDoc.FieldIndex().Refresh();
  BookmarkBtn->setEnabled(!FDoc.FieldIndex().BookmarkNames().empty());
  URLEdt->setFocus();
}

// Selects the whole link, so that FillDisplayText reads its text. The target is joined back into
// the single form that the checks later split: a.doc with the bookmark intro is shown as
// a.doc#intro.
void THyperlinkForm::OpenEdit() {
  SelectRange(FDoc, FLinkRange);
  setWindowTitle(QStringLiteral("Edit Hyperlink"));
  const THyperlinkInstruction instruction = ParseHyperlinkInstruction(FLinkField->Instruction);
  TipEdt->setText(QString::fromStdU16String(instruction.Tooltip));
  std::string target = instruction.URL;
  if (!instruction.Bookmark.empty()) target += "#" + instruction.Bookmark;
  URLEdt->setText(QWide(target));
}

void THyperlinkForm::OpenInsert() {
  setWindowTitle(QStringLiteral("Insert Hyperlink"));
  RmvBtn->hide();
  if (HasSingleSelection(FDoc)) {
    TDocRange range = FDoc.Selection().GetRange(0);
    const int32_t end = range.Finish.Par;
    // A selection that reaches the paragraph's end is pulled back by one position: with a length
    // of 10, a finish at 10 becomes 9.
    if (end < FDoc.ParCount() && range.Finish.Offset >= FDoc.Par(end).Length() && range.Finish.Offset > 0) {
      range.Finish.Offset = FDoc.Par(end).Length() - 1;
      // If only that last position was selected, nothing remains, so the selection is cleared and
      // the caret put there. The code below then treats it as a plain caret.
      if (CompareDocPos(range.Start, range.Finish) >= 0) {
        ClearSelection(FDoc, 0);
        FDoc.Caret() = range.Finish;
      } else {
        SelectRange(FDoc, range);
      }
    }
  }
  // Asked afresh because the step above may have cleared the selection. Several selected ranges
  // get no suggested address.
  if (!(HasSingleSelection(FDoc) || !HasSelection(FDoc))) return;
  const bool selection = HasSelection(FDoc);
  const TDocPos start = selection ? FDoc.Selection().GetRange(0).Start : FDoc.Caret();
  const TSpellRange address = GetUrlAt(FDoc, start);
  if (address.Length <= 0) return;
  // The address comes as a position and a length: offset 4 with length 12 gives a range from 4 to
  // 16.
  const TDocRange found{address.Pos, TDocPos{address.Pos.Par, address.Pos.Offset + address.Length, 0, 0}};
  // At a bare caret the whole address is selected and becomes the target. An existing selection is
  // left alone, and its own text is suggested only if it starts exactly where the address does.
  if (!selection) {
    SelectRange(FDoc, found);
    URLEdt->setText(QWide(GetRangeText(FDoc, found)));
  } else if (CompareDocPos(found.Start, start) == 0) {
    URLEdt->setText(QWide(GetRangeText(FDoc, FDoc.Selection().GetRange(0))));
  }
}

// Goes on only for a single selected range; otherwise the text box stays empty and FDisplayFixed
// stays false.
void THyperlinkForm::FillDisplayText() {
  if (HasSelection(FDoc) && !HasSingleSelection(FDoc)) return;
  if (!HasSingleSelection(FDoc) || !HasSelection(FDoc)) return;
  const TDocRange range = FDoc.Selection().GetRange(0);
  FDisplayFixed = SelectionIsFixed(FDoc, range);
  if (FDisplayFixed) {
    TextEdt->setEnabled(false);
    QPalette palette = TextEdt->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    TextEdt->setPalette(palette);
    // This is a notice to the user, not link text. Accept tests FDisplayFixed before it uses the
    // box, so the notice never reaches the document.
    TextEdt->setText(Ui(FixedDisplayText));
    return;
  }
  const QString text = QString::fromStdU16String(GetRangeTextW(FDoc, range, 0));
  // When an edited link shows its own target, the box is left empty. Accept then fills it from the
  // new target, so changing the address changes the visible text along with it.
  TextEdt->setText(EditMode() && text == URLEdt->text() ? QString() : text);
}

void THyperlinkForm::Inform(const std::u16string& text) {
  if (FHooks.Inform) {
    FHooks.Inform(text);
  } else {
    ShowInformation(text);
  }
}

// A document without a file name has no folder to be relative to, so the path stays as chosen.
std::filesystem::path THyperlinkForm::Suggested(const std::filesystem::path& file) const {
  if (!RelativePathsOn() || FDoc.FileName().empty()) return file;
  return RelativeLinkPath(file, FDoc.FileName().parent_path());
}

void THyperlinkForm::ChooseFileBtnClick() {
  if (!FHooks.ChooseFile) return;
  const std::filesystem::path file = FHooks.ChooseFile();
  if (file.empty()) return;
  URLEdt->setText(QString::fromStdU16String(Suggested(file).u16string()));
}

// The leading # with no address before it marks a bookmark of this document. Accept also comes
// here when the user answers that another bookmark should be picked.
void THyperlinkForm::BookmarkBtnClick() {
  std::string name;
  const bool chosen = FHooks.ChooseBookmark ? FHooks.ChooseBookmark(FDoc, name) : ChooseBookmark(FDoc, name, this);
  if (chosen) URLEdt->setText(QWide("#" + name));
}

void THyperlinkForm::Bookmark2BtnClick() {
  if (!FHooks.ChooseDocument || !FHooks.DocumentOf) return;
  const std::filesystem::path file = FHooks.ChooseDocument(LastBookmarkDocument());
  if (!file.empty()) {
    // Holds a document loaded just for this choice and frees it when the block ends. It must
    // outlive every use of other, which may point into it; the chosen name is a copy.
    std::unique_ptr<TDoc> owned;
    if (TDoc* other = FHooks.DocumentOf(file, owned)) {
      other->FieldIndex().Refresh();
      if (other->FieldIndex().BookmarkNames().empty()) {
        Inform(NoBookmarksText);
      } else {
        std::string name;
        const bool chosen =
            FHooks.ChooseBookmark ? FHooks.ChooseBookmark(*other, name) : ChooseBookmark(*other, name, this);
        if (chosen) {
          // Remembered only once a bookmark is chosen, so a cancelled attempt does not move the
          // starting point of the next one.
          LastBookmarkDocument() = file;
          URLEdt->setText(QString::fromStdU16String(Suggested(file).u16string()) + QWide("#" + name));
        }
      }
    }
  }
  // Runs on a cancelled or failed choice too, not only after a successful one.
  if (FHooks.UpdateDocCaptions) FHooks.UpdateDocCaptions();
}

// The result 1 is the same as for OK, so ExecuteHyperlinkDialog does not run the cancel cleanup
// after the link is removed.
void THyperlinkForm::RmvBtnClick() {
  FDoc.PerformOperation(otRemoveHyperlink, {});
  SetModalResult(1);
}

// The callbacks capture this form, so the result must not outlive it. Without options no text
// counts as an Internet address and no extension is known.
THyperlinkTargetChecks THyperlinkForm::Checks() {
  THyperlinkTargetChecks checks;
  checks.BookmarkExists = [this](std::string_view name) { return IsBookmarkNameUsed(FDoc, name, nullptr); };
  checks.IsInternetAddress = [](std::string_view text) {
    return OptionsExist() && IsInternetAddressText(text, Options().TopLevelDomains);
  };
  if (OptionsExist()) checks.KnownExtensions = Options().Autocorrect.FileExts;
  checks.Inform = [this](const std::u16string& text) { Inform(text); };
  // The answer is passed on as a number because the check tells Yes, No and Cancel apart.
  checks.AskMissingBookmark = [this](const std::u16string& text) {
    if (FHooks.AskOptional) return FHooks.AskOptional(text, MissingBookmarkMessage);
    return int32_t(ShowOptionalMessage(text, MsgKind::Confirmation, uint8_t(MissingBookmarkMessage)));
  };
  checks.Confirm = [this](const std::u16string& text) {
    if (FHooks.Confirm) return FHooks.Confirm(text);
    return ShowMessageBox(text, MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes;
  };
  return checks;
}

// Checks the target, then either changes the existing field or inserts a new one. A false return
// leaves the document untouched and the dialog open.
bool THyperlinkForm::Accept() {
  const std::string text = NarrowText(URLEdt->text());
  THyperlinkTarget target;
  switch (CheckHyperlinkTarget(text, Checks(), target)) {
    // A bookmark picked here only fills the target box; the user still has to press OK again,
    // which repeats the checks.
    case THyperlinkCheck::ChooseBookmark: BookmarkBtnClick(); [[fallthrough]];
    case THyperlinkCheck::Stay: URLEdt->setFocus(); return false;
    case THyperlinkCheck::Accept: break;
  }
  // The checks read the target in the program's code page; the link and its default text take
  // the target as typed, so a file name beyond that code page still leads to its file.
  const std::u16string typedTarget = URLEdt->text().toStdU16String();
  if (!FDisplayFixed && TextEdt->text().isEmpty())
    TextEdt->setText(QString::fromStdU16String(typedTarget.starts_with(u'#') ? typedTarget.substr(1) : typedTarget));
  // Without a # the search gives npos and the whole text is the address; #intro gives an empty
  // address.
  const std::u16string address = typedTarget.substr(0, typedTarget.find(u'#'));
  std::u16string code = BuildHyperlinkInstructionW(address, target.Bookmark, TipEdt->text().toStdU16String());
  if (EditMode()) {
    // Comparing the serial before and after shows whether the field operation was recorded at all.
    const int32_t serialBefore = FDoc.GetLastOperationSerial();
    FDoc.PerformOperation(otSetFieldCode, {FLinkField, &code});
    const bool codeRecorded = FDoc.GetLastOperationSerial() != serialBefore;
    if (!FDisplayFixed) {
      TDocRange range;
      // The range is fetched again because changing the instruction can shift the field, which
      // makes the range found at opening stale.
      if (FDoc.FieldIndex().GetFieldRange(*FLinkField, range)) SelectRange(FDoc, range);
      TMemory units;
      // Each UTF-16 unit is stored low byte first, as U+20AC becomes AC 20.
      for (char16_t c : TextEdt->text().toStdU16String()) {
        units.AppendByte(uint8_t(c & 0xFF));
        units.AppendByte(uint8_t(c >> 8));
      }
      int32_t flags = InsertFlag::Utf16;
      // Both states are pushed before the typing and stay in force until the block ends.
      TPushedState retype(FDoc.State(), FieldState::HyperlinkTextRetype);
      TPushedState endsAtCaret(FDoc.State(), FieldState::FieldEndsAtCaret);
      // A second serial for the typing alone. Grouping needs both operations recorded; otherwise
      // the flag would tie the text to some earlier, unrelated edit.
      const int32_t codeSerial = FDoc.GetLastOperationSerial();
      FDoc.PerformOperation(otTypeText, {&units, &flags});
      // One edit of the link is one undo step: the new text goes with the new instruction.
      if (codeRecorded && FDoc.GetLastOperationSerial() != codeSerial && FDoc.UndoIndex() >= 1)
        FDoc.UndoList().Operation(FDoc.UndoIndex()).GroupedWithPrevious = true;
    }
    return true;
  }
  std::u16string display = TextEdt->text().toStdU16String();
  // For fixed content or several ranges no text is passed, so the notice in the box is not taken
  // as display text.
  const bool typed = !FDisplayFixed && (HasSingleSelection(FDoc) || !HasSelection(FDoc));
  FDoc.PerformOperation(otInsertHyperlink, {&code, typed ? &display : nullptr});
  return true;
}

// Puts the caret at the end of the selection the dialog made. A second call finds no selection and
// does nothing, so both callers may run it for the same cancel.
void THyperlinkForm::CancelCleanup() {
  if (FHadSelection || !HasSelection(FDoc)) return;
  TDocRange outer;
  FDoc.Selection().GetOuterRange(outer);
  ClearSelection(FDoc, 0);
  FDoc.Caret() = outer.Finish;
}

void THyperlinkForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] { return Accept(); });
  // 0 means the dialog is still open after failed checks and 1 means accepted; any other result is
  // a cancel.
  if (ModalResult() != 1 && ModalResult() != 0) CancelCleanup();
}

void ExecuteHyperlinkDialog(TDoc& doc, int32_t mode, const THyperlinkDialogHooks& hooks, QWidget* parent) {
  THyperlinkForm form(doc, mode, hooks, parent);
  if (form.exec() != 1) form.CancelCleanup();
}

}  // namespace tessarin
