/*
 * Runs the string list editor on a spellchecker's collected words, with extra controls for the
 * completion options. ExecuteZavuzAvevListDialog hands the editor two callbacks: init adds and
 * wires the controls, and accept checks the options on OK. Clicks and edits go to
 * TZavuzAvevOptions at once, which is built on TCheckerHost to reach the checker, while the words
 * are edited in a local copy. That is why Cancel calls Restore for the options but simply drops
 * the words, and OK writes only the words back.
 */
#include "ui/dialogs/language/ZavuzAvevListDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>

#include "controls/TValidationEdit.h"
#include "language/TSpellchecker.h"
#include "language/completion/ZavuzAvevWords.h"
#include "ui/commands/ZavuzAvevOptions.h"
#include "ui/dialogs/language/StrListEdit.h"

namespace tessarin {

namespace {

constexpr int32_t ZavuzAvevHelp = 20010;

// Both members are references, so the checker and the caller's callback must outlive the host. An
// empty callback is allowed and skipped.
class TCheckerHost final : public IZavuzAvevHost {
public:
  TCheckerHost(TSpellchecker& checker, const std::function<void()>& asYouTypeOn)
      : FChecker(checker), FAsYouTypeOn(asYouTypeOn) {}
  bool CollectWords() override { return FChecker.ZavuzAvevCollectsWords(); }
  void SetCollectWords(bool collect) override { FChecker.SetZavuzAvevCollectsWords(collect); }
  void SpellcheckAsYouTypeSwitchedOn() override {
    if (FAsYouTypeOn) FAsYouTypeOn();
  }

private:
  TSpellchecker& FChecker;
  const std::function<void()>& FAsYouTypeOn;
};

QCheckBox* BoldBox(const char* text, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  QFont bold = box->font();
  bold.setBold(true);
  box->setFont(bold);
  return box;
}

// The options decide which controls are usable, so this has to run again after each click that may
// change them.
void UpdateEnabling(const TZavuzAvevOptions& options, const TZavuzAvevControls& c) {
  c.Collect->setEnabled(options.CollectEnabled());
  c.Length->setEnabled(options.LengthEnabled());
  c.Exclude->setEnabled(options.ExcludeEnabled());
}

TZavuzAvevControls AddOptionControls(TStrLstEditForm& form, TZavuzAvevOptions& options) {
  TZavuzAvevControls c;
  form.StrEdt->setMaxLength(MaxZavuzAvevTextLength);
  c.Enable = BoldBox("E&nable Zavuz Avev", &form);
  c.Collect = BoldBox("&Collect words for Zavuz Avev", &form);
  c.Exclude = new QCheckBox(QStringLiteral("Exclude &password-protected documents"), &form);
  auto* before = new QLabel(QStringLiteral("Suggestions must be &longer\nthan the typed word by at least"), &form);
  c.Length = new TUpDownEdit(&form);
  c.Length->SetNrOfDigitsAfterSeparator(0);
  c.Length->SetMin(MinSuggAddedLength);
  c.Length->SetMax(MaxSuggAddedLength);
  c.Length->SetIncrement(1);
  c.Length->SetValue(options.SuggAddedLength());
  // Room for six digits plus 24 pixels: with digits 7 pixels wide, 21 * 2 + 24 = 66.
  c.Length->setFixedWidth(c.Length->fontMetrics().horizontalAdvance(QStringLiteral("000")) * 2 + 24);
  c.Length->AttachUpDown();
  before->setBuddy(c.Length);
  auto* after = new QLabel(QStringLiteral("character(s)"), &form);

  c.Enable->setChecked(options.Enabled());
  c.Collect->setChecked(options.Collect());
  c.Exclude->setChecked(options.ExcludeEncrypted());

  // The cast is unchecked: the editor's main layout must be a QVBoxLayout whose last item is the
  // button row, because the insertion at count() - 1 below relies on it. With 3 items the rows go
  // in at index 2 and the buttons move to 3.
  auto* outer = static_cast<QVBoxLayout*>(form.layout());
  outer->insertWidget(0, c.Enable);
  auto* rows = new QVBoxLayout;
  rows->addWidget(c.Collect);
  auto* indented = new QHBoxLayout;
  indented->addSpacing(c.Collect->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6);
  indented->addWidget(c.Exclude);
  indented->addStretch(1);
  rows->addLayout(indented);
  auto* length = new QHBoxLayout;
  length->addWidget(before);
  length->addWidget(c.Length);
  length->addWidget(after);
  length->addStretch(1);
  rows->addLayout(length);
  // Below the list, above the button row.
  outer->insertLayout(outer->count() - 1, rows);

  // The enable box leads the tab order; the new rows come after the list's buttons, before OK.
  QWidget::setTabOrder(c.Enable, form.StrEdt->isVisible() ? static_cast<QWidget*>(form.StrEdt) : form.PredefCmbBx);
  QWidget* last = form.SaveBtn;
  // Each call places w right after last, so last has to advance to chain Save, Collect, Exclude
  // and Length.
  for (QWidget* w : {static_cast<QWidget*>(c.Collect), static_cast<QWidget*>(c.Exclude), static_cast<QWidget*>(c.Length)}) {
    QWidget::setTabOrder(last, w);
    last = w;
  }
  return c;
}

std::function<void(TStrLstEditForm&, const TZavuzAvevControls&)>& ShownHook() {
  static std::function<void(TStrLstEditForm&, const TZavuzAvevControls&)> hook;
  return hook;
}

}  // namespace

std::function<void(TStrLstEditForm&, const TZavuzAvevControls&)>& ZavuzAvevEditorShown() { return ShownHook(); }

bool ExecuteZavuzAvevListDialog(TSpellchecker& checker, const std::u16string& caption,
                                const std::function<void()>& asYouTypeOn, QWidget* parent) {
  // The options work through host, and the handlers set in init hold references to options and
  // controls, so all three must live until the editor has closed.
  TCheckerHost host(checker, asYouTypeOn);
  TZavuzAvevOptions options(host);
  TZavuzAvevControls controls;
  std::vector<std::string> words = CollectedWordTexts(checker.ZavuzAvev().CollectedWords());
  const auto init = [&](TStrLstEditForm& form) {
    controls = AddOptionControls(form, options);
    UpdateEnabling(options, controls);
    QObject::connect(controls.Enable, &QCheckBox::clicked, &form, [&](bool checked) {
      // The box shows what ClickEnable answers, which need not be the state clicked. setChecked
      // doesn't emit clicked, so this handler isn't entered again.
      controls.Enable->setChecked(options.ClickEnable(checked));
      UpdateEnabling(options, controls);
    });
    QObject::connect(controls.Collect, &QCheckBox::clicked, &form, [&](bool checked) {
      options.ClickCollect(checked);
      UpdateEnabling(options, controls);
    });
    QObject::connect(controls.Exclude, &QCheckBox::clicked, &form, [&](bool checked) {
      options.ClickExclude(checked);
      UpdateEnabling(options, controls);
    });
    controls.Length->OnValueChanged = [&](QObject*) {
      options.LengthChanged(controls.Length->Value(), controls.Length->IsValid());
    };
    QObject::connect(controls.Length, &QLineEdit::textChanged, &form, [&] {
      options.LengthChanged(controls.Length->Value(), controls.Length->IsValid());
    });
    if (ShownHook()) ShownHook()(form, controls);
  };
  // Refuses OK unless the options can be accepted and the length edit is valid; focus moves to
  // that edit before its message appears.
  const auto accept = [&]() -> bool {
    if (options.CanAccept() && controls.Length->IsValid()) return true;
    controls.Length->setFocus();
    controls.Length->ShowInvalidMessage();
    return false;
  };
  const bool ok = ExecuteStrListEditDialog(words, nullptr, caption, init, accept, {}, false, ZavuzAvevHelp,
                                           checker.Language(), u"Typed &words and phrases:", parent);
  if (!ok) {
    options.Restore();
    return false;
  }
  ReplaceCollectedWords(checker.ZavuzAvev().CollectedWords(), words);
  return true;
}

}  // namespace tessarin
