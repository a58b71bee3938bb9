// Errors.h — the exception types that end a user action; the top level reports all but TAbort.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tessarin {

// Ends an action or the start-up without a message.
class TAbort : public std::exception {
public:
  const char* what() const noexcept override { return "aborted"; }
};

// A file could not be opened, created, read or written. The message names the file in the
// program's wording, so the top level can show it as it stands.
class TFileError : public std::runtime_error {
public:
  enum class Kind { Open, Create, Read, Write };
  TFileError(Kind kind, const std::filesystem::path& file);
  Kind ErrorKind() const { return FKind; }
  const std::filesystem::path& File() const { return FFile; }

private:
  Kind FKind;
  std::filesystem::path FFile;
};

// Damaged or unreadable outside data; names the byte position where reading stopped.
class TReaderError : public std::runtime_error {
public:
  TReaderError(const std::string& message, int64_t position);
  int64_t Position() const { return FPosition; }

private:
  int64_t FPosition;
};

// A service whose subsystem is not built yet was called; never pretends to succeed.
class TNotAvailable : public std::runtime_error {
public:
  explicit TNotAvailable(const std::string& service)
      : std::runtime_error("\"" + service + "\" is not available in this version.") {}
};

}  // namespace tessarin
