// Paths.h — the program's folders and portable mode, folder tests and folder operations, file
// sizes and dates, removable drives, and small path and caption helpers.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class ISystemFolders;

// The system folders every routine here starts from, borrowed, not owned. The application
// installs the real ones at start-up and tests a fake over a temporary directory; installing
// (or uninstalling with nullptr) forgets every cached folder and drive answer. A routine that
// needs them while none are installed throws TNotAvailable.
void SetSystemFolders(ISystemFolders* folders);
ISystemFolders& SystemFolders();

// Where the program runs from, decided once from the installed system folders. ProgramFolder ends
// with a separator. ProgramDrive is the mount point of the volume that holds the program, without
// a trailing separator ("" for the root volume): it is what a drive letter is elsewhere.
const std::filesystem::path& ProgramFile();
const std::filesystem::path& ProgramFolder();
const std::string& ProgramDrive();
// On when the program file lies on a removable drive: settings, data folders and stored paths
// then stay with the program.
bool PortableMode();

// The program's data folders, kinds 0..5, each ending with a separator and created with its
// parents on first use (see the .cpp for the table). Throws std::invalid_argument for other kinds.
std::filesystem::path GetSpecialFolder(int32_t kind);
inline constexpr int32_t DocumentsFolderKind = 4;

std::filesystem::path GetCurrentFolder();
// LoadSave flag "Suggest saving documents to": file dialogs start in the options' DocFolder.
inline constexpr uint16_t SuggestDocFolderFlag = 0x80;
// The option is on and names a folder.
bool SuggestsDocFolder();
// The folder file dialogs start in, with a trailing separator: the options' DocFolder (made when
// missing) while "Suggest saving documents to" is on, else the current folder.
std::filesystem::path GetInitialFolder();
void PushCurrentDir();
void PopCurrentDir();
bool DirectoryExists(const std::filesystem::path& path);
// Creates the folder and its missing parents; false when it does not exist afterwards.
bool ForceDirectories(const std::filesystem::path& path);
// Appends the path separator to a non-empty path that does not end with one.
void AddTrailingBackslash(std::string& path);
std::filesystem::path WithTrailingSeparator(const std::filesystem::path& path);

// Equal ignoring letter case, character by character: a text is read as UTF-8 when it is
// well-formed UTF-8, else as 8-bit text of code page 1252; the letters of the Latin, Greek,
// Cyrillic and Armenian scripts fold. The settings stores compare and sort their names with the
// same rule.
bool IsSameText(std::string_view a, std::string_view b);
int32_t CompareTextIgnoringCase(std::string_view a, std::string_view b);
// The text with every letter folded as the two above fold it: equal keys for names IsSameText finds equal.
std::string FoldedText(std::string_view text);

std::string RemoveFileExt(const std::string& name);
// The components of a folder path, root first ("/", then each folder name).
std::vector<std::string> SplitPath(const std::filesystem::path& folder);
// A full path with "." and ".." resolved; a relative path is returned unchanged. Links are not
// followed, so the user sees the path he chose.
std::filesystem::path NormalizeShellPath(const std::filesystem::path& path);
// Deletes the nine characters " * / : < > ? \ | that file names may not hold on every system.
std::string RemoveInvalidFileNameChars(std::string_view text);
// The documents folder + "Default Table.rtf": the user's default table formats.
std::filesystem::path GetDefaultTablePath();
// A name without a folder part is taken in the documents folder; otherwise it is unchanged.
std::filesystem::path ExpandSettingsFileName(const std::filesystem::path& name);

// Sizes are 64-bit; -1 when the file cannot be examined.
int64_t GetFileSizeByName(const std::filesystem::path& path);
// The whole file; false when it cannot be read whole, is empty or is larger than maxSize bytes.
bool ReadFileBytes(const std::filesystem::path& file, int64_t maxSize, std::vector<uint8_t>& bytes);
// The allocation unit of the folder's file system; 1 when it cannot be learnt.
int64_t GetClusterSize(const std::filesystem::path& folder);
int64_t GetFileSizeOnDisk(const std::filesystem::path& path);
int64_t GetFolderSizeOnDisk(const std::filesystem::path& folder);
// "1 023 bytes", "64 KB", "2 MB", "16.00 MB": a blank between digit groups, the user's decimal
// separator in fractions.
std::string FormatFileSize(int64_t size, char decimalSeparator);
std::string FormatFileSizeOf(const std::filesystem::path& path, char decimalSeparator);
std::string FormatFolderSize(const std::filesystem::path& folder, char decimalSeparator);

// Date-times are kept as the program keeps them everywhere: days since 30 December 1899 in local
// time, the fraction being the time of day. File times have the two-second steps of the dates
// other programs store; a missing file gives the current time.
double GetFileDateTime(const std::filesystem::path& path, bool lastWrite);
inline double GetFileCreationTime(const std::filesystem::path& path) { return GetFileDateTime(path, false); }
inline double GetFileModifiedTime(const std::filesystem::path& path) { return GetFileDateTime(path, true); }
double NowDateTime();
// Whole seconds since 1 January of the year 1.
int64_t DateTimeToSeconds(double dateTime);

bool SameFileContents(const std::filesystem::path& a, const std::filesystem::path& b);
// Writes the text's bytes as the whole file; false when that failed.
bool SaveStringToFile(const std::filesystem::path& path, std::string_view text);
// Replaces the file's contents all at once: the text goes to a new file beside it, which is
// then renamed over the old one, so a failure never leaves a half-written file. Throws TFileError.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view text);
bool SeekFileStart(int fileDescriptor);

// Folder operations never follow a link to a folder: a link is handled as the file it is.
bool IsFolderEmpty(const std::filesystem::path& folder);
void RemoveEmptySubfolders(const std::filesystem::path& folder);
// Deletes what it can; files without write permission (read-only files) and the folders that
// hold them stay.
void DeleteFolderTree(const std::filesystem::path& folder);
bool DeleteToRecycleBin(const std::filesystem::path& path);
// Adds the files of the tree that match the mask ("*.*", "*.rtf", wildcards * and ?, ignoring
// case); with addEmptyFolders also the sub-folders in which nothing was found.
void FindFiles(const std::filesystem::path& folder, std::string_view mask, std::vector<std::filesystem::path>& list,
               bool addEmptyFolders);
// Every sub-folder (before its content) and every file of the tree, depth first, names sorted.
void ListFolderTree(const std::filesystem::path& folder, std::vector<std::filesystem::path>& list);

// Copies or moves a folder tree as it stood when the call began (a destination inside the
// source is not copied into itself). A file that exists at the destination is replaced only
// with overwrite. When moving, a source file is deleted only when its copy succeeded or the
// destination already holds a file of the same content. Returns the source files whose content
// did not reach the destination (kept in place when moving).
std::vector<std::filesystem::path> CopyFolderTree(const std::filesystem::path& source,
                                                  const std::filesystem::path& destination, bool overwrite,
                                                  bool move);

// Windows' drive kinds, for the callers that still tell them apart.
enum class TDriveType : int32_t { Unknown = 0, NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4 };
TDriveType GetDriveTypeOf(const std::filesystem::path& path);
// True when the volume that holds the path is removable (a removable medium, or a disk on a USB
// or FireWire bus); the answer is kept per volume.
bool IsRemovableDrive(const std::filesystem::path& path);

// The text that shows a path within a width: only the file name unless showFullPath or the path
// names a folder (ends with a separator), then folders in the middle replaced by ".../", then
// characters in the middle of the file name replaced by "...".
std::string ShortenPathToWidth(const std::string& path, const std::function<int32_t(std::string_view)>& textWidth,
                               int32_t width, bool showFullPath);
// A lone "-" would be taken for a separator, and a single "&" for an accelerator mark.
std::string EscapeMenuCaption(std::string_view text);

}  // namespace tessarin
