// test-label: frame
// Return and Enter press the focused button outside a dialog as Space does: once per press, and
// once for a held key however the window system tells its repeats. Inside a dialog Qt's own way
// stays: the dialog's default button takes Return from a tool button.
#include "shared/return_presses_buttons.h"
#include "shared/press_burst.h"
#include "support/press_kinds.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum class Button { Push, Tool, CheckableTool, ToolInDialog };
enum class Pressing { Once, Held, HeldToldByX11 };

}  // namespace

Q_DECLARE_METATYPE(Button)
Q_DECLARE_METATYPE(Pressing)

class ReturnPressesButtonsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The program's root installs both rules before any window shows.
  void initTestCase() {
    press_burst::watch();
    installReturnPressesButtons();
  }
  void returnAndEnterPressTheFocusedButton_data();
  void returnAndEnterPressTheFocusedButton();
};

void ReturnPressesButtonsTest::returnAndEnterPressTheFocusedButton_data() {
  QTest::addColumn<Button>("button");
  QTest::addColumn<int>("key");
  QTest::addColumn<Pressing>("pressing");
  QTest::addColumn<int>("pressed");
  QTest::addColumn<int>("defaultPressed");
  QTest::newRow("push button, Return") << Button::Push << int(Qt::Key_Return) << Pressing::Once << 1 << 0;
  QTest::newRow("push button, Enter") << Button::Push << int(Qt::Key_Enter) << Pressing::Once << 1 << 0;
  QTest::newRow("tool button, Return") << Button::Tool << int(Qt::Key_Return) << Pressing::Once << 1 << 0;
  QTest::newRow("checkable tool button, Return")
      << Button::CheckableTool << int(Qt::Key_Return) << Pressing::Once << 1 << 0;
  QTest::newRow("push button, Return held") << Button::Push << int(Qt::Key_Return) << Pressing::Held << 1 << 0;
  QTest::newRow("tool button, Return held, told as X11 tells it")
      << Button::Tool << int(Qt::Key_Return) << Pressing::HeldToldByX11 << 1 << 0;
  QTest::newRow("tool button in a dialog: its default button takes Return")
      << Button::ToolInDialog << int(Qt::Key_Return) << Pressing::Once << 0 << 1;
}

void ReturnPressesButtonsTest::returnAndEnterPressTheFocusedButton() {
  QFETCH(Button, button);
  QFETCH(int, key);
  QFETCH(Pressing, pressing);
  QFETCH(int, pressed);
  QFETCH(int, defaultPressed);
  std::unique_ptr<QWidget> window;
  if (button == Button::ToolInDialog)
    window = std::make_unique<QDialog>();
  else
    window = std::make_unique<QWidget>();
  window->resize(320, 200);
  auto *column = new QVBoxLayout(window.get());
  QAbstractButton *focused = nullptr;
  if (button == Button::Push) {
    focused = new QPushButton(QStringLiteral("Return to admin"));
  } else {
    auto *tool = new QToolButton;
    tool->setText(QStringLiteral("Refresh"));
    tool->setFocusPolicy(Qt::StrongFocus);
    tool->setCheckable(button == Button::CheckableTool);
    focused = tool;
  }
  column->addWidget(focused);
  int clicks = 0;
  QObject::connect(focused, &QAbstractButton::clicked, window.get(), [&clicks] { ++clicks; });
  auto *primary = new QPushButton(QStringLiteral("Save"));
  primary->setDefault(button == Button::ToolInDialog);
  column->addWidget(primary);
  int defaultClicks = 0;
  QObject::connect(primary, &QAbstractButton::clicked, window.get(), [&defaultClicks] { ++defaultClicks; });
  window->show();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  focused->setFocus();
  QTest::qWait(press_kinds::kBurstGapMs);

  const auto code = Qt::Key(key);
  switch (pressing) {
    case Pressing::Once: {
      const Qt::KeyboardModifiers modifiers = code == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
      QTest::keyClick(focused, code, modifiers);
      break;
    }
    case Pressing::Held:
      press_kinds::keys(focused, code, 5, true);
      break;
    case Pressing::HeldToldByX11:
      press_kinds::hold(focused, code, press_kinds::Repeats::Unflagged, [] { return true; });
      break;
  }
  QTest::qWait(50);
  QCOMPARE(clicks, pressed);
  QCOMPARE(defaultClicks, defaultPressed);
  if (button == Button::CheckableTool) QVERIFY(focused->isChecked());
}

QTEST_MAIN(ReturnPressesButtonsTest)
#include "return_presses_buttons_test.moc"
