/*
 * Composes the whole message while the exception is being constructed, so what() serves finished
 * text and the kind, path and position stay readable as typed values.
 */
#include "foundation/Errors.h"

namespace tessarin {

namespace {
std::string FileMessage(TFileError::Kind kind, const std::filesystem::path& file) {
  const std::string name = file.string();
  switch (kind) {
    case TFileError::Kind::Open: return "Cannot open file \"" + name + "\".";
    case TFileError::Kind::Create: return "Cannot create file \"" + name + "\".";
    case TFileError::Kind::Read: return "Error reading file \"" + name + "\".";
    case TFileError::Kind::Write: return "Error writing file \"" + name + "\".";
  }
  // Reached only for a kind outside the four enumerators; the bare file name is then the message.
  return name;
}
}  // namespace

TFileError::TFileError(Kind kind, const std::filesystem::path& file)
    : std::runtime_error(FileMessage(kind, file)), FKind(kind), FFile(file) {}

TReaderError::TReaderError(const std::string& message, int64_t position)
    : std::runtime_error(message + " (at byte " + std::to_string(position) + ")"), FPosition(position) {}

}  // namespace tessarin
