// PictureExport.h — pictures of a document written as picture files of their own: the
// conversion of a picture to each kind the save-picture dialog writes, Save Picture As with its
// naming, and what the picture commands ask of the main window.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessarin {

class TDoc;
class TDocObject;

// The kinds of the save-picture dialog, its filter index less one; kinds up to Tiff are written.
namespace PictureFileKind {
enum : int32_t { Bmp = 0, Emf = 1, Wmf = 2, Jpeg = 3, Gif = 4, Png = 5, Tiff = 6 };
}  // namespace PictureFileKind
constexpr int32_t WrittenPictureKinds = 7;

// The main window's save-picture dialog. It keeps its file name, type and title from one run to
// the next, and the commands rely on that.
struct TPictureDialogState {
  std::filesystem::path FileName;
  std::u16string Title;
  int32_t FilterIndex = 1;  // from 1: the kind + 1
};

class IPictureSaveHost {
public:
  virtual ~IPictureSaveHost() = default;
  virtual TPictureDialogState PictureDialog() = 0;
  virtual void SetPictureDialog(const TPictureDialogState& state) = 0;
  // Runs the dialog as it stands; false for Cancel. What the user chose becomes its state.
  virtual bool RunPictureDialog() = 0;
  // The user's pictures folder; empty when the desktop names none.
  virtual std::filesystem::path PicturesFolder() = 0;
};

// The bytes of the picture as a file of the kind: the stored file where it already is of that
// kind, otherwise the picture decoded (a metafile drawn at its object's size) and written by the
// installed picture coder. The decoded picture is given back afterwards when picture memory is
// over its limit. Throws TPictureError, with a text fit for the user, for a conversion this
// program cannot make (to Windows metafiles, from Windows to enhanced metafiles, a kind the
// coder does not write) and for a picture that cannot be read; TNotAvailable without a coder.
std::vector<uint8_t> PictureFileData(TDocObject& picture, int32_t kind);

// Writes the picture to the file as the kind. The file appears only complete: a refused
// conversion or a failed write says why and leaves no file behind (nor changes one that was
// there). A file in the clip library tells the main window that the library changed.
bool SavePictureToFile(TDocObject& picture, const std::filesystem::path& file, int32_t kind);

// Save Picture As for one picture. With ask the dialog runs on a suggested name (Cancel gives
// false); without, the next name in the dialog's folder that no file has is taken. The name
// chosen sets the naming of the pictures after it. False when cancelled or not written.
bool SavePictureAs(TDoc& doc, TDocObject& picture, bool ask, IPictureSaveHost& host);
// The Save Picture As command: the first selected picture with the dialog, the others under
// the names that follow from its name, with progress when there are several. Stops at the
// first picture not saved.
void SavePictures(TDoc& doc, IPictureSaveHost& host);

}  // namespace tessarin
