// TDocSaver.h — the services the save routine (TDoc::Write, defined in TDocSaver.cpp) asks of
// the program around it: the file layer, and the dispatcher, command layer and main window.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace tessarin {

class IFileAccess;

class IDocSaveHost {
public:
  virtual ~IDocSaveHost() = default;

  // The program shows no progress (batch work, shutdown).
  virtual bool RunsSilently() = 0;
  // The command layer's quiet flag: no save progress either.
  virtual bool QuietSaving() = 0;
  virtual std::u16string ShortenFileName(const std::filesystem::path& file) = 0;
  virtual void BeginProgress(int64_t maximum, const std::u16string& text) = 0;
  virtual void SetProgress(int64_t position) = 0;
  virtual void EndProgress(bool completed) = 0;

  // Puts the file at the front of the recent-documents list and marks the list changed.
  virtual void AddRecentDocument(const std::filesystem::path& file) = 0;
  // The main window refreshes its commands and frame at the next idle time.
  virtual void RequestRefresh() = 0;
  virtual void ClipLibraryChanged() = 0;
  // The Vizari Veva's own file ("Vizari Veva.rtf" in the documents folder).
  virtual std::filesystem::path VizariVevaFileName() = 0;
};

// Borrowed. Files nullptr writes the system's files; Host nullptr is a program without main
// window: nothing is shown or told.
struct TDocSaveServices {
  IFileAccess* Files = nullptr;
  IDocSaveHost* Host = nullptr;
};
TDocSaveServices& DocSaveServices();

}  // namespace tessarin
