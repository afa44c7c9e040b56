// test-label: frame
// Return and Enter press the focused button as Space does, in a dialog and out: push, tool and
// icon buttons alike, once per press, and once for a held key however the window system tells
// its repeats. In a dialog the focused button acts, never the dialog's default button; the
// default button takes Return only while the keyboard is on no button (a field).
#include "shared/return_presses_buttons.h"
#include "shared/press_burst.h"
#include "shared/round_icon_button.h"
#include "support/press_kinds.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum class Button { Push, PushNotDefault, Tool, CheckableTool, Icon, Field };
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
  QTest::addColumn<bool>("inDialog");
  QTest::addColumn<int>("key");
  QTest::addColumn<Pressing>("pressing");
  QTest::addColumn<int>("pressed");
  QTest::addColumn<int>("defaultPressed");
  QTest::newRow("push button, Return") << Button::Push << false << int(Qt::Key_Return) << Pressing::Once << 1 << 0;
  QTest::newRow("push button, Enter") << Button::Push << false << int(Qt::Key_Enter) << Pressing::Once << 1 << 0;
  QTest::newRow("tool button, Return") << Button::Tool << false << int(Qt::Key_Return) << Pressing::Once << 1 << 0;
  QTest::newRow("checkable tool button, Return")
      << Button::CheckableTool << false << int(Qt::Key_Return) << Pressing::Once << 1 << 0;
  QTest::newRow("push button, Return held") << Button::Push << false << int(Qt::Key_Return) << Pressing::Held << 1 << 0;
  QTest::newRow("tool button, Return held, told as X11 tells it")
      << Button::Tool << false << int(Qt::Key_Return) << Pressing::HeldToldByX11 << 1 << 0;
  // Inside a dialog: the focused button, not the default.
  for (const auto &[button, name] :
       {std::pair{Button::Push, "push button"}, std::pair{Button::PushNotDefault, "push button not made default"},
        std::pair{Button::Tool, "tool button"}, std::pair{Button::CheckableTool, "checkable tool button"},
        std::pair{Button::Icon, "icon button"}}) {
    for (const auto &[key, keyName] :
         {std::pair{int(Qt::Key_Return), "Return"}, std::pair{int(Qt::Key_Enter), "Enter"}})
      QTest::newRow(qPrintable(QStringLiteral("Return on a focused button inside a dialog: %1, %2")
                                   .arg(QLatin1String(name), QLatin1String(keyName))))
          << button << true << key << Pressing::Once << 1 << 0;
    QTest::newRow(
        qPrintable(QStringLiteral("%1 inside a dialog, Return held, told as X11 tells it").arg(QLatin1String(name))))
        << button << true << int(Qt::Key_Return) << Pressing::HeldToldByX11 << 1 << 0;
  }
  // What must stay: the keyboard on no button, Return is the dialog's.
  QTest::newRow("a field inside a dialog: its default button takes Return")
      << Button::Field << true << int(Qt::Key_Return) << Pressing::Once << 0 << 1;
}

void ReturnPressesButtonsTest::returnAndEnterPressTheFocusedButton() {
  QFETCH(Button, button);
  QFETCH(bool, inDialog);
  QFETCH(int, key);
  QFETCH(Pressing, pressing);
  QFETCH(int, pressed);
  QFETCH(int, defaultPressed);
  std::unique_ptr<QWidget> window;
  if (inDialog)
    window = std::make_unique<QDialog>();
  else
    window = std::make_unique<QWidget>();
  window->resize(320, 200);
  auto *column = new QVBoxLayout(window.get());
  QWidget *focused = nullptr;
  int clicks = 0;
  const auto count = [&clicks, &window](QAbstractButton *b) {
    QObject::connect(b, &QAbstractButton::clicked, window.get(), [&clicks] { ++clicks; });
  };
  switch (button) {
    case Button::Push:
    case Button::PushNotDefault: {
      auto *push = new QPushButton(QStringLiteral("Attach file"));
      if (button == Button::PushNotDefault) push->setAutoDefault(false);
      count(push);
      focused = push;
      break;
    }
    case Button::Tool:
    case Button::CheckableTool: {
      auto *tool = new QToolButton;
      tool->setText(QStringLiteral("Remove file"));
      tool->setFocusPolicy(Qt::StrongFocus);
      tool->setCheckable(button == Button::CheckableTool);
      count(tool);
      focused = tool;
      break;
    }
    case Button::Icon: {
      QToolButton *icon = roundIconButton(QStringLiteral("logout"), 22);
      icon->setAccessibleName(QStringLiteral("Log out this device"));
      count(icon);
      focused = icon;
      break;
    }
    case Button::Field:
      focused = new QLineEdit;
      break;
  }
  column->addWidget(focused);
  auto *primary = new QPushButton(QStringLiteral("Save"));
  primary->setDefault(inDialog);
  column->addWidget(primary);
  int defaultClicks = 0;
  QObject::connect(primary, &QAbstractButton::clicked, window.get(), [&defaultClicks] { ++defaultClicks; });
  window->show();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  focused->setFocus();
  QTest::qWait(press_kinds::kBurstGapMs);

  const auto code = Qt::Key(key);
  switch (pressing) {
    case Pressing::Once:
      // Timed as the window system times a key, long after the last case's press.
      press_kinds::keys(focused, code, 1, false);
      break;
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
  if (button == Button::CheckableTool) QVERIFY(static_cast<QAbstractButton *>(focused)->isChecked());
}

QTEST_MAIN(ReturnPressesButtonsTest)
#include "return_presses_buttons_test.moc"
