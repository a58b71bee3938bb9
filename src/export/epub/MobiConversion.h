// MobiConversion.h — the MOBI copy of an eBook, made by a converter program the user has put
// beside the program or in the program's documents folder. The program is started with an
// argument list (no shell reads the book's name) and is never fetched from anywhere.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessarin {

// How a started converter ended.
struct TConverterRun {
  bool Started = false;
  bool Cancelled = false;  // the user stopped it: no MOBI copy, and nothing to report
  int32_t ExitCode = 0;
  std::string Error;  // why it did not start or did not end
};

// Starts the program with the arguments and waits for it; tests give a fake.
using TConverterLauncher = std::function<TConverterRun(const std::filesystem::path& program,
                                                       const std::vector<std::string>& arguments)>;

// The converter file: "kindlegen" in the program folder, else in the program's documents folder;
// empty when neither exists.
std::filesystem::path FindMobiConverter(const std::filesystem::path& programFolder,
                                        const std::filesystem::path& documentsFolder);

// The template split into arguments at blanks outside double quotes (the quotes removed), each
// "%1" replaced by the book's file name; the inserted name is not read again.
std::vector<std::string> MobiConverterArguments(const std::string& commandTemplate, const std::string& epubFile);

// Runs the converter on the book. Empty when it ran and succeeded or when there is no
// converter; otherwise the message for the user.
std::string ConvertEbookToMobi(const std::filesystem::path& epubFile, const std::filesystem::path& converter,
                               const std::string& commandTemplate, const TConverterLauncher& launch);

}  // namespace tessarin
