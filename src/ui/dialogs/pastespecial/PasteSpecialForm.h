// PasteSpecialForm.h — the "Paste Special" dialog: the clipboard's contents in each format the
// program can paste, of which the user picks one. The list follows the clipboard while the
// dialog is open, and the format chosen is remembered for the next time.
#pragma once
#include <QListWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

class IClipboard;

// The formats by their Windows clipboard numbers, which the setting keeps.
namespace PasteFormat {
enum : int32_t { Text = 1, Bitmap = 2, Metafile = 14, UnicodeText = 13, Files = 15, Rtf = 0xC0A0 };
}  // namespace PasteFormat

struct TPasteSpecialItem {
  int32_t Format = 0;
  std::u16string Name;
  bool operator==(const TPasteSpecialItem&) const = default;
};

// The formats of the table ("Plain Text", "Plain UNICODE Text", "Rich Text Format",
// "Metafile", "Bitmap", "Files") that the clipboard holds, in that order.
std::vector<TPasteSpecialItem> OfferedPasteFormats(IClipboard& clipboard);
// The MIME type a format is pasted from; empty when the clipboard does not hold it.
std::string MimeOfPasteFormat(int32_t format, IClipboard& clipboard);

class TPasteSpecialForm : public TStdDlgForm {
  Q_OBJECT
public:
  TPasteSpecialForm(IClipboard& clipboard, int32_t remembered, QWidget* parent = nullptr);
  QListWidget* FmtLstBx;
  // Fills the list again from the clipboard; every change of the clipboard calls it.
  void RefreshList();
  // The format of the selected item; 0 when the list is empty.
  int32_t ChosenFormat() const;

private:
  IClipboard& FClipboard;
  int32_t FRemembered;
};

// True on OK with the format chosen, which also becomes the remembered one (format in and out).
bool ExecutePasteSpecialDialog(int32_t& format, IClipboard& clipboard, QWidget* parent = nullptr);

}  // namespace tessarin
