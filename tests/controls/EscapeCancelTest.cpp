#include "controls/EscapeCancel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>

namespace tessarin::test {
namespace {

// The document windows ask whether such a pass runs to drop their keys; nested passes keep it
// running until the outer one ends, and a key sent meanwhile reaches no widget but asks to stop.
TEST(EscapeCancelTest, APassRunsWhileAnyLivesAndItsKeysReachNoWidget) {
  ASSERT_FALSE(TEscapeCancel::AnyRunning());
  QLineEdit edit;
  {
    auto outer = std::make_unique<TEscapeCancel>();
    EXPECT_TRUE(TEscapeCancel::AnyRunning());
    {
      TEscapeCancel inner;
      EXPECT_TRUE(TEscapeCancel::AnyRunning());
    }
    EXPECT_TRUE(TEscapeCancel::AnyRunning()) << "the outer pass still runs";
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&edit, &typed);
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_FALSE(outer->Pressed());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&edit, &escape);
    EXPECT_TRUE(outer->Pressed());
  }
  EXPECT_FALSE(TEscapeCancel::AnyRunning());
}

}  // namespace
}  // namespace tessarin::test
