// PictureNames.h — the names the picture commands suggest and give: a prefix, a counter padded
// with zeros to a width, and the extension of the chosen picture kind. Names are put together
// piece by piece, so whatever the user typed (a "%" included) stays text.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tessarin {

// The extensions of the save-picture dialog's kinds, by filter index from 1; kinds 1 to 7
// (bmp to tif) are written.
constexpr const char* PictureKindExtensions[] = {"bmp", "emf", "wmf", "jpg", "gif", "png", "tif", "pcd", "pcx", "tga"};

class TPictureNaming {
public:
  std::string Prefix = "Picture";
  uint32_t Counter = 1;
  int32_t Width = 0;  // digits the counter is padded to with "0"

  // Prefix, the padded counter, "." and the extension.
  std::string NameFor(const std::string& extension) const;
  // Learns from the name the user chose: a name ending in digits continues their count with
  // their width; otherwise, when asked with exactly one object selected, the default prefix;
  // else the chosen name is the prefix (the default for an empty name) and, when asked, the
  // count restarts. Then the counter advances for the next picture.
  void TakeChosenName(const std::filesystem::path& chosen, bool asked, bool oneObjectSelected);
  // The next name in the folder that no file has, for the pictures saved without a question;
  // the counter moves past it.
  std::filesystem::path NextFreeName(const std::filesystem::path& folder, const std::string& extension,
                                     const std::function<bool(const std::filesystem::path&)>& exists);

private:
  void Advance();
};

}  // namespace tessarin
