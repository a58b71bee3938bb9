// RevealPage.h — the Reveal page of the Control Board: the subject box, the report of how the
// subject is formatted (RevealReport) in a hyperlink box, and the actions of its links, among
// them the comparison of two fragments that "Compare formatting" starts.
#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/controlboard/RevealReport.h"
#include "ui/controlboard/TControlBoard.h"

class QComboBox;
class QLabel;
class QMenu;

namespace tessarin {

class TDoc;
class THyperBox;
struct THyperBoxHLink;
class TStyle;

struct TRevealHooks {
  std::function<void()> RequestRefresh;
  // The program's popup menus by name (the text box's "HYPERBOX").
  std::function<QMenu*(const std::string& name)> PopupMenu;
  std::function<void()> FocusDocument;
  std::function<void(const std::u16string& text)> Inform;
  // Runs a command through the command manager (the style box for the style links).
  std::function<void(int32_t command)> ExecuteCommand;
  // The dialogs the links open; a link whose dialog is missing does nothing.
  std::function<bool(TCharFormat& format)> FontDialog;
  std::function<bool(TDoc& doc, TParFormat& format)> ParagraphDialog;
  std::function<bool(int32_t& language)> LanguageDialog;
  // The New/Edit Style dialog on a working copy of the document's style of that index.
  std::function<bool(TStyle& style, int32_t index)> EditStyleDialog;
};

// The page's part of a document, made on first use and kept while the program runs.
TRevealDocState& RevealStateOf(const TDoc& doc);

// "Compare formatting": records what the selection offers and shows the prompts or the result.
void StartFormatComparison(TDoc& doc);
// A change made other than through the page ends the document's comparison.
void EndFormatComparison(const TDoc& doc);

class TRevealPanel final : public QWidget {
  Q_OBJECT
public:
  TRevealPanel(QWidget* parent, TRevealHooks hooks);

  void Refresh(TDoc* doc);
  void RunLink(int32_t id, int32_t second, const std::string& key);
  // The text box's menu: every category unfolded, or all folded.
  void HyperBoxPopupCommand(int32_t command);
  THyperBox& Box() const { return *FBox; }
  QComboBox& SubjectBox() const { return *FSubject; }
  const TRevealReport& Report() const { return FReport; }
  TDoc* Doc() const { return FDoc; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void Layout();
  void SubjectBoxClick(int32_t index);
  void HoverPreview();
  void LinkClick(const THyperBoxHLink& link);
  QString LinkHint(int32_t id, int32_t second) const;
  void SelectFragments(TDoc& doc, const TCompoundFragment& ranges, bool previewed = false);
  void FontDialogOn(TDoc& doc, int32_t id, const TCompoundFragment* ranges);
  void ParagraphDialogOn(TDoc& doc, int32_t id, const TCompoundFragment* ranges);
  void RemoveDirect(TDoc& doc, bool font, const TCompoundFragment& ranges, bool single);
  void ChooseLanguageFor(TDoc& doc, int32_t id, const TCompoundFragment* ranges);
  void ComparisonLink(TDoc& doc, int32_t id, int32_t second);
  void ChooseStyleFor(TDoc& doc, const TCompoundFragment& ranges);
  // Edits the style in its dialog (60 to 63), or takes the direct formatting of the ranges into
  // the style of their first paragraph (6200, 6220).
  void EditStyle(TDoc& doc, int32_t id, int32_t style, const TCompoundFragment* ranges);
  // The styles of (name, index), from the last to the first; the default style stays.
  void DeleteStyles(TDoc& doc, const std::vector<std::pair<std::string, int32_t>>& styles);

  TRevealHooks FHooks;
  QLabel* FCaption;
  QComboBox* FSubject;
  QLabel* FComparing;
  THyperBox* FBox;
  TRevealReport FReport;
  TDoc* FDoc = nullptr;
  bool FReady = false;
};

TBoardPageClass RevealPageClass(TRevealHooks hooks);
TRevealPanel* BoardRevealPage();

}  // namespace tessarin
