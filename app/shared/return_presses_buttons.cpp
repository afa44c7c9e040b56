#include "shared/return_presses_buttons.h"

#include "shared/application_filter.h"
#include "shared/press_burst.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace {

// Watches the buttons it is installed on. It sits on each button, so the application's own
// filters (the burst of presses) have seen the key before it acts.
class PressWithReturn : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto *button = static_cast<QAbstractButton *>(watched);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) return false;
    if (!button->isEnabled() || !button->isVisible()) return false;
    // Pressed here, also in a dialog: Qt would leave the key to the dialog's default button (from
    // a tool button, or a push button not made to take it), which then acts for a button the user
    // did not choose; and a push button that takes it itself would press again at each repeat.
    // As Space: the key's repeats press nothing.
    if (!key->isAutoRepeat() && !press_burst::latestRepeats()) button->click();
    return true;
  }
};

// Gives each button the rule once, when it is first polished.
class ReturnPressesButtons : public QObject {
 public:
  explicit ReturnPressesButtons(QObject *parent) : QObject(parent), rule_(new PressWithReturn(this)) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Polish) return false;
    if (auto *button = qobject_cast<QAbstractButton *>(watched)) {
      // Installing again moves the filter to the front of the button's list: removed first, so
      // that a button polished twice keeps one.
      button->removeEventFilter(rule_);
      button->installEventFilter(rule_);
    }
    return false;
  }

 private:
  PressWithReturn *rule_;
};

}  // namespace

void installReturnPressesButtons() { installApplicationFilterOnce<ReturnPressesButtons>(); }
