// Makes the program's English lexicons from the distribution's word lists (the packages
// wamerican-huge and wbritish-huge, else wamerican and wbritish): the words both lists share go to "english.zlx", the words only the
// American list has to "us.zlx", those only the British list has to "uk.zlx" (an American "-ize"
// spelling whose "-ise" form is British counts as shared: British usage has both); beside them the
// settings files of the two spellcheckers. Words the Western code page cannot write are left out.
// Without the word lists it makes nothing and says so: the program then has no own lexicons.
//
//   tessarin_lexicons <american word list> <british word list> <output folder>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "foundation/CodePages.h"
#include "foundation/Utf8.h"
#include "language/EnglishWordLists.h"
#include "language/LexiconFile.h"

namespace {

using namespace tessarin;

bool ReadWords(const std::filesystem::path& file, std::set<std::string>& words) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::u16string wide = Utf8ToWide(line);
    const std::string ansi = WideToAnsi(wide, 1252);
    // A character the code page lacks comes back as "?"; such words are left out.
    if (AnsiToWide(ansi, 1252) != wide) continue;
    if (std::any_of(ansi.begin(), ansi.end(), [](char ch) { return uint8_t(ch) < 32 || ch == 0x7F; })) continue;
    words.insert(ansi);
  }
  return true;
}

bool WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

bool WriteLexicon(const std::filesystem::path& file, const std::vector<std::string>& words, int32_t language) {
  const std::vector<uint8_t> bytes = EncodeFixedLexicon(words, language, false);
  return WriteFile(file, std::string(bytes.begin(), bytes.end()));
}

std::string Settings(int32_t language, const char* regional) {
  return "[General]\r\nLanguage=" + std::to_string(language) +
         "\r\n[Fixed Lexicons]\r\nCount=2\r\nLexicon1=english.zlx\r\nLexicon2=" + regional +
         "\r\n[Editable Lexicons]\r\nCount=0";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: tessarin_lexicons <american word list> <british word list> <output folder>\n";
    return 2;
  }
  std::set<std::string> american, british;
  if (!ReadWords(argv[1], american) || !ReadWords(argv[2], british)) {
    std::cout << "No word lists (install wamerican-huge and wbritish-huge): no English lexicons are made.\n";
    return 0;
  }
  const TEnglishLexiconWords split = SplitEnglishWordLists(american, british);
  const std::vector<std::string>& shared = split.Shared;
  const std::vector<std::string>& usOnly = split.American;
  const std::vector<std::string>& ukOnly = split.British;
  const std::filesystem::path folder = argv[3];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  try {
    const bool written = WriteLexicon(folder / "english.zlx", shared, 1033) && WriteLexicon(folder / "us.zlx", usOnly, 1033) &&
                         WriteLexicon(folder / "uk.zlx", ukOnly, 2057) &&
                         WriteFile(folder / "English (United States).kpl", Settings(1033, "us.zlx")) &&
                         WriteFile(folder / "English (United Kingdom).kpl", Settings(2057, "uk.zlx"));
    if (!written) {
      std::cerr << "cannot write the lexicons into " << folder << "\n";
      return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  std::cout << "English lexicons: " << shared.size() << " shared, " << usOnly.size() << " American, " << ukOnly.size()
            << " British words.\n";
  return 0;
}
