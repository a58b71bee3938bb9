// TempFiles.h — the program's private temporary folder and the files and folders made in it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessarin {

// A folder of this run alone, made with mode 0700 under the system's temporary folder (in
// portable mode under the program's "Temp" folder), so no other user can see, replace or
// pre-create what the program keeps there. Ends with a separator. Throws TFileError when no
// such folder can be made anywhere. The folder is held for as long as the run uses it; making it
// clears what earlier runs that ended without cleaning up left in theirs ("~Tes" entries other
// than safe copies), and removes such a folder once it is empty.
std::filesystem::path GetTempFolder();

// A new file "~Tes" + counter + extension in the temporary folder, created empty and exclusively
// (mode 0600, never through a link) so that the name is the caller's alone; the counter is
// shared and goes on from the last try. Throws TFileError.
std::filesystem::path MakeTempFileName(std::string_view extension);
// The same with "Tes" + counter: such files are not removed by CleanUpTempFiles.
std::filesystem::path MakeTempFileNameNoTilde(std::string_view extension);
// Kinds: 0 ".tmp", 1 ".tsq" (the document engine's working copies), 2 ".rtf", 3 ".bmp".
std::filesystem::path MakeTempFileNameOfKind(int32_t kind);
// A new folder "~Tes" + n (mode 0700), n the first number from 0 not taken; no trailing separator.
std::filesystem::path MakeTempFolder();

// At exit: removes the "~Tes" files and folders and a downloaded setup program from the
// temporary folder, then the folder itself when nothing else is left in it. Nothing when the
// folder was never made.
void CleanUpTempFiles();

// A new random GUID as text without braces ("3F2504E0-4F89-41D3-9A0C-0305E82C3301").
std::string NewGuidString();

// Forgets the temporary folder and restarts the counter; SetSystemFolders calls it.
void ResetTempFiles();

}  // namespace tessarin
