/*
 * Maps pasteable format numbers to the MIME types that can supply them, asks the clipboard which
 * it holds, and lists the matches for the user to pick from. OfferedPasteFormats tests its rows
 * with MimeOfPasteFormat, so a row is offered exactly when there is a type to paste it from. The
 * form fills its list when built and again on each clipboard change, and ExecutePasteSpecialDialog
 * overwrites the caller's format only when the dialog is accepted with a row selected.
 */
#include "ui/dialogs/pastespecial/PasteSpecialForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

#include "controls/TDlgButtons.h"
#include "platform/IClipboard.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

struct TFormatRow {
  int32_t Format;
  const char16_t* Name;
};

constexpr TFormatRow FormatTable[] = {
    {PasteFormat::Text, u"Plain Text"},     {PasteFormat::UnicodeText, u"Plain UNICODE Text"},
    {PasteFormat::Rtf, u"Rich Text Format"}, {PasteFormat::Metafile, u"Metafile"},
    {PasteFormat::Bitmap, u"Bitmap"},        {PasteFormat::Files, u"Files"},
};

// Both text rows read the clipboard's Unicode text: this desktop keeps no 8-bit copy beside
// it. No pasteable metafile form exists on this desktop's clipboard.
std::vector<const char*> MimesOf(int32_t format) {
  switch (format) {
    case PasteFormat::Text:
    case PasteFormat::UnicodeText: return {ClipboardMime::PlainText};
    case PasteFormat::Rtf: return {ClipboardMime::Rtf};
    // The order is the preference: MimeOfPasteFormat takes the first type held, so a clipboard
    // with both gives PNG.
    case PasteFormat::Bitmap: return {ClipboardMime::Png, ClipboardMime::Jpeg};
    case PasteFormat::Files: return {ClipboardMime::FileList};
    default: return {};
  }
}

}  // namespace

std::string MimeOfPasteFormat(int32_t format, IClipboard& clipboard) {
  for (const char* mime : MimesOf(format))
    if (clipboard.HasFormat(mime)) return mime;
  return {};
}

std::vector<TPasteSpecialItem> OfferedPasteFormats(IClipboard& clipboard) {
  std::vector<TPasteSpecialItem> items;
  for (const TFormatRow& row : FormatTable)
    if (!MimeOfPasteFormat(row.Format, clipboard).empty()) items.push_back({row.Format, row.Name});
  return items;
}

TPasteSpecialForm::TPasteSpecialForm(IClipboard& clipboard, int32_t remembered, QWidget* parent)
    : TStdDlgForm(300, 200, parent), FClipboard(clipboard), FRemembered(remembered) {
  setObjectName(QStringLiteral("PasteSpecialForm"));
  setWindowTitle(QStringLiteral("Paste Special"));
  FmtLstBx = new QListWidget(this);
  FmtLstBx->setMinimumSize(260, 140);
  auto* content = new QVBoxLayout;
  content->addWidget(BuddyLabel(u"Paste contents of clipboard &as:", FmtLstBx, this));
  content->addWidget(FmtLstBx);
  LayOutStdDialog(*this, content);
  connect(FmtLstBx, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(FmtLstBx); });
  if (QClipboard* system = QGuiApplication::clipboard())
    connect(system, &QClipboard::dataChanged, this, &TPasteSpecialForm::RefreshList);
  RefreshList();
  FmtLstBx->setFocus();
}

void TPasteSpecialForm::RefreshList() {
  // Clearing also drops the row the user was on, so after a clipboard change the selection returns
  // to the remembered format, or to row 0 when that one is not offered.
  FmtLstBx->clear();
  int32_t selected = 0;
  for (const TPasteSpecialItem& item : OfferedPasteFormats(FClipboard)) {
    // Building the item with the list as its parent appends it, which is why count() - 1 below is
    // its row.
    auto* entry = new QListWidgetItem(QString::fromStdU16String(item.Name), FmtLstBx);
    entry->setData(Qt::UserRole, item.Format);
    if (item.Format == FRemembered) selected = FmtLstBx->count() - 1;
  }
  if (FmtLstBx->count() > 0) FmtLstBx->setCurrentRow(selected);
  if (TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok)) ok->setEnabled(FmtLstBx->count() > 0);
}

int32_t TPasteSpecialForm::ChosenFormat() const {
  const QListWidgetItem* item = FmtLstBx->currentItem();
  // No format has the number 0, so it can stand for no selection.
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

bool ExecutePasteSpecialDialog(int32_t& format, IClipboard& clipboard, QWidget* parent) {
  TPasteSpecialForm form(clipboard, format, parent);
  if (form.exec() != 1 || form.ChosenFormat() == 0) return false;
  format = form.ChosenFormat();
  return true;
}

}  // namespace tessarin
