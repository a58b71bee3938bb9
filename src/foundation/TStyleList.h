// TStyleList.h — a document's ordered style sheet, and importing styles from another sheet.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/TStyle.h"

namespace tessarin {

class TDoc;

// The confirmation box the import shows before it replaces a style: the text with the buttons
// Yes, No, Cancel, No to All and Yes to All, Cancel the default. The message boxes answer it.
class IReplaceStyleQuestion {
public:
  virtual ~IReplaceStyleQuestion() = default;
  // The modal result of the button pressed: 6 Yes, 7 No, 2 Cancel, 9 No to All, 10 Yes to All.
  virtual int32_t Ask(const std::string& text) = 0;
};

// What to import from which sheet, and what the import did.
class TImportStylesInfo {
public:
  explicit TImportStylesInfo(const TStyleList& source) : Source(&source) {}

  bool ReplaceExisting = false;  // a style whose name the destination has is replaced
  const TStyleList* Source;
  std::vector<int32_t> Selected;  // source indexes to import
  std::vector<int32_t> Added;     // destination indexes of added styles
  std::vector<int32_t> Replaced;  // destination indexes of replaced styles
  // Only selected styles may replace; styles pulled in because a selected one refers to them are
  // added when missing but never replace.
  bool ReplaceSelectedOnly = false;
};

// The index of a style is its number, which paragraph formats (value 14) and character formats
// (value 8) store. Following BaseIndex from any style ends at a style without base.
class TStyleList {
public:
  explicit TStyleList(TDoc* doc) : FDoc(doc) {}
  TStyleList(const TStyleList&) = delete;
  TStyleList& operator=(const TStyleList&) = delete;

  TDoc* Doc() const { return FDoc; }  // nullptr for sheets outside documents
  int32_t Count() const { return int32_t(FStyles.size()); }
  TStyle& Style(int32_t index) { return *FStyles.at(size_t(index)); }
  const TStyle& Style(int32_t index) const { return *FStyles.at(size_t(index)); }
  // The style for this sheet, to be filled and added.
  std::unique_ptr<TStyle> NewStyle() { return std::make_unique<TStyle>(this); }

  // Appends the style, which must have been made for this sheet, and returns its index.
  int32_t Add(std::unique_ptr<TStyle> style);
  // Copies of source's styles replace this sheet's.
  void Assign(const TStyleList& source);
  // Styles based on the deleted one take its base; references behind it move down by one, and
  // next-style references to it fall back to "Normal".
  void DeleteStyle(int32_t index);
  // Imports the selected styles with the styles they refer to; with a question, asks before
  // each replacement. False when the user cancelled; this sheet is then as it was.
  bool ImportStyles(TImportStylesInfo& info, IReplaceStyleQuestion* ask);

  // Lookups search from the end and give -1 when nothing matches.
  int32_t IndexOfName(std::string_view name) const;
  int32_t IndexOfDisplayName(std::string_view name) const;
  int32_t IndexOfBuiltIn(int32_t id) const;
  int32_t IndexOfHotKey(int32_t key) const;
  bool IsHotKeyUsed(int32_t key) const { return key != 0 && IndexOfHotKey(key) >= 0; }
  // The first style that sets this list and level.
  int32_t IndexOfListLevel(int32_t list, int32_t level) const;
  // Appends the base, the base's base and so on.
  void GetBaseChain(int32_t index, std::vector<int32_t>& list) const;
  // Appends, in sheet order, every style based on index, each followed by its own derived styles
  // when recursive.
  void GetDerivedStyles(int32_t index, std::vector<int32_t>& list, bool recursive) const;
  // Each display name with its index.
  std::vector<std::pair<std::string, int32_t>> GetDisplayNames() const;

private:
  TDoc* FDoc;
  std::vector<std::unique_ptr<TStyle>> FStyles;
};

}  // namespace tessarin
