// FileKinds.h — what a file is by its extension: a document format, a picture, a file the
// desktop opens rather than the program, a document project; and the format lists of the open and
// save dialogs.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessarin {

// FormatOfExtension's answer when no document format has the extension.
inline constexpr uint32_t NoDocFormat = 0x80000000u;
inline constexpr uint8_t NoPictureKind = 255;

// The format whose extension is exactly ext (no dot, letter case counts), else NoDocFormat.
uint32_t FormatOfExtension(std::string_view ext);
bool HasDocumentExt(const std::filesystem::path& file);
// 0 BMP, 1 EMF, 2 WMF, 3 JPEG, 4 GIF, 5 PNG, 6 TIFF, 7 Photo CD, 8 PCX, 9 Targa; else NoPictureKind.
uint8_t PictureKindOfFile(const std::filesystem::path& file);
// Web pages and media, which the desktop's own programs open.
bool HasWebFileExt(const std::filesystem::path& file);
bool IsDocumentProjectFile(const std::filesystem::path& file);

// The 1-based position of a writable format in the save dialog's list, which leaves out the
// formats that are only read; and the inverse.
int32_t SaveFilterIndexOfFormat(int32_t format);
int32_t FormatOfSaveFilterIndex(int32_t index);

// "Description|pattern|..." lists: every readable format, all document types and all files for
// opening; the writable formats for saving.
const std::string& OpenDocumentFilter();
const std::string& SaveDocumentFilter();

}  // namespace tessarin
