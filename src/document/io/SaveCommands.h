// SaveCommands.h — Save, Save As, Save Copy As and writing a copy to a file: where and in which
// format a document is written, with the backup made first, the password of encrypted
// documents, the lock kept on the document's file, and the safe copy dropped after a save.
// Every command returns 0 saved, 1 not saved (cancelled or refused), 2 not written.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tessarin {

class TDoc;
class TDocPassword;
class TSafeCopy;
struct TDocRange;

// What the commands ask of the main window and the dispatcher.
class ISaveCommandHost {
public:
  virtual ~ISaveCommandHost() = default;
  struct TSaveDialog {
    std::filesystem::path FileName;  // in: suggested; out: chosen
    std::u16string Title;
    int32_t Format = 0;  // in: preselected; out: the format of the chosen filter
  };
  // The save dialog; false for Cancel.
  virtual bool RunSaveDialog(TSaveDialog& dialog) = 0;
  // Another open document than doc has this file.
  virtual bool IsOtherDocOpen(const TDoc& doc, const std::filesystem::path& file) = 0;
  // The format used when the document's own cannot be written.
  virtual int32_t DefaultSaveFormat() = 0;
  virtual void AddRecentDocument(const std::filesystem::path& file) = 0;
  // The templates folder, made when missing; false when it could not be made (folder names it).
  virtual bool ForceTemplatesFolder(std::filesystem::path& folder) = 0;
  // The Document Properties dialog on the document's properties; false for Cancel, which stops
  // the save. A host without that dialog has nothing to offer, and the save goes on.
  virtual bool RunPropertiesDialog(TDoc& doc) {
    (void)doc;
    return true;
  }
};

// With "Offer document properties on saving" on and a format below plain text: the properties
// dialog, when forced or not yet offered for this document, an empty title first suggested from
// the text. False when the user cancelled it; true otherwise, also when nothing was offered.
bool OfferPropertiesBeforeSave(TDoc& doc, ISaveCommandHost& host, bool force);

// The sound of a document saved by Save Selection As or into the clip library.
constexpr int32_t SavingDocumentSound = 2060;

// The document flag set once the question about formatting lost in a format was answered Yes
// for the whole document: it is not asked again.
constexpr uint8_t FormatLossConfirmedState = 227;

// The formatting the format cannot keep over the range (nullptr: all stories), as the lines
// of the loss question ("\r\n* Pictures." ...); empty for the rich formats.
std::string ListFormatLosses(TDoc& doc, const struct TDocRange* range, int32_t format);
// True when the save must not go on in the format: a format that is only read, or a loss the
// user does not accept.
bool CheckFormatLoss(TDoc& doc, const struct TDocRange* range, int32_t format);

// The file extension of a format ("rtf", "doc", "docx", "odt", "cod", "wri", "txt").
std::string SaveFormatExtension(int32_t format);
// Formats that are only read (OpenDocument and Windows Write) cannot be saved.
bool CanSaveFormat(int32_t format);

// Writes a copy of the document to the file, leaving its own file, name, format and modified
// state alone.
uint8_t WriteDocToFile(TDoc& doc, const std::filesystem::path& file);

// Save As. Without a dialog the document's own format is written to file. An encrypted format
// always gets a password unless the document already has a key for it: a key is never missing
// when an encrypted file is written.
uint8_t SaveDocAs(TDoc& doc, const std::filesystem::path& file, bool withDialog, ISaveCommandHost& host,
                  TSafeCopy* safeCopy = nullptr);
// A key from a password the user types twice; nullptr when he cancelled.
std::shared_ptr<const TDocPassword> AskDocKey();
// Save: the document's own file in its own format, through Save As where it has none that can
// be written.
uint8_t SaveDoc(TDoc& doc, ISaveCommandHost& host, TSafeCopy* safeCopy = nullptr);
// Save Copy As: the document's name, format, key and modified state stay as they were.
uint8_t SaveDocCopyAs(TDoc& doc, ISaveCommandHost& host);
// Writes the selection to a new file in the format; true only when the file was written. A
// selection of several ranges (each a paragraph of its own), or one range of a document with
// tables written as DOCX, is first copied into a document of its own, which is written without
// its last paragraph mark.
bool WriteSelection(TDoc& doc, const std::filesystem::path& file, int32_t format);

// The hidden document a selection is copied into before WriteSelection writes it; the clipboard
// tools make it, and without a maker installed such a selection is not written.
class ISelectionContainer {
public:
  virtual ~ISelectionContainer() = default;
  virtual TDoc& Doc() const = 0;
  // The copied text without its last paragraph mark; false when nothing was copied.
  virtual bool ContentRange(TDocRange& range) const = 0;
};
using TSelectionContainerMaker = std::function<std::unique_ptr<ISelectionContainer>(TDoc& source)>;
void SetSelectionContainerMaker(TSelectionContainerMaker maker);
// Save Selection As: the selection in a file of its own, in the format last used for it.
uint8_t SaveSelectionAs(TDoc& doc, ISaveCommandHost& host);

// Save As Template: a copy in the templates folder or one of its sub-folders, in the default
// format; choosing the document's own file is a Save.
uint8_t SaveDocAsTemplate(TDoc& doc, ISaveCommandHost& host, TSafeCopy* safeCopy = nullptr);

}  // namespace tessarin
