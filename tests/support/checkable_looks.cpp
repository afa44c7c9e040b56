#include "support/checkable_looks.h"

#include "support/theme_switch.h"

#include <algorithm>

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTest>

namespace checkable_looks {

namespace {

// Long enough for a switch's slide or a swatch's fade to end on an idle machine.
constexpr int kSettleMs = 300;
// On a busy one an animation may not have had a single tick by then.
constexpr int kAnimationsEndMs = 5000;
constexpr int kAttempts = 3;

QString describe(const QAbstractButton *button) {
  return QStringLiteral("%1 %2 \"%3\"")
      .arg(QString::fromLatin1(button->metaObject()->className()), button->objectName(),
           (button->text().isEmpty() ? button->accessibleName() : button->text()).left(40));
}

// Sets every control of `buttons` to the state opposite `from`'s, each on its own: an exclusive
// group (or an auto-exclusive row) would refuse to leave none or two checked.
void flip(const QList<QPointer<QAbstractButton>> &buttons, const QList<bool> &from, bool back) {
  QList<QButtonGroup *> groups;
  QList<QAbstractButton *> exclusive;
  for (const QPointer<QAbstractButton> &button : buttons) {
    if (!button) continue;
    if (QButtonGroup *group = button->group(); group && group->exclusive() && !groups.contains(group)) {
      groups.append(group);
      group->setExclusive(false);
    }
    if (button->autoExclusive()) {
      exclusive.append(button);
      button->setAutoExclusive(false);
    }
  }
  for (qsizetype i = 0; i < buttons.size(); ++i)
    if (buttons[i]) buttons[i]->setChecked(back ? from[i] : !from[i]);
  for (QButtonGroup *group : std::as_const(groups)) group->setExclusive(true);
  for (QAbstractButton *button : std::as_const(exclusive)) button->setAutoExclusive(true);
}

// Waits for the window's slides and fades to end: a grab draws where an animation last stood.
void settle(QWidget *window) {
  QTest::qWait(kSettleMs);
  const auto running = [window] {
    const QList<QAbstractAnimation *> animations = window->findChildren<QAbstractAnimation *>();
    return std::any_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation *animation) {
      return animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1;
    });
  };
  QElapsedTimer waited;
  waited.start();
  while (running() && waited.elapsed() < kAnimationsEndMs) QTest::qWait(20);
}

// Whether each control still shows the state `flip` gave it.
QList<bool> heldFlipped(const QList<QPointer<QAbstractButton>> &buttons, const QList<bool> &from) {
  QList<bool> held;
  for (qsizetype i = 0; i < buttons.size(); ++i) held.append(buttons[i] && buttons[i]->isChecked() != from[i]);
  return held;
}

}  // namespace

QStringList sameOnAndOff(QWidget *window) {
  QList<QPointer<QAbstractButton>> buttons;
  QList<bool> states;
  for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
    if (button->isCheckable() && button->isVisibleTo(window) && button->width() > 0 && button->height() > 0) {
      buttons.append(button);
      states.append(button->isChecked());
    }
  if (buttons.isEmpty()) return {};
  // The look of each without the focus: the ring alone must not be what differs.
  QPointer<QWidget> focus = window->focusWidget();
  if (focus) focus->clearFocus();
  const auto grabAll = [&] {
    QList<QImage> looks;
    for (const QPointer<QAbstractButton> &button : std::as_const(buttons))
      looks.append(button ? button->grab().toImage() : QImage());
    return looks;
  };
  QStringList found;
  // In the theme shown, then in the other one.
  const VemtorTheme shown = VemtorTheme::current();
  const QPalette palette = qApp->palette();
  const QFont font = qApp->font();
  const QString sheet = qApp->styleSheet();
  for (const bool other : {false, true}) {
    if (other) {
      applyThemeLive(!shown.dark);
      settle(window);
    }
    const QList<QImage> before = grabAll();
    // A live screen may set a control back to its owner's value meanwhile (a switch shows what
    // the state holds, and the state can change under the check): a control that was not held
    // in the other state while it was drawn is drawn again, a few times, rather than judged.
    QList<bool> judged(buttons.size(), false);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      flip(buttons, states, false);
      settle(window);
      const QList<bool> heldBefore = heldFlipped(buttons, states);
      const QList<QImage> after = grabAll();
      const QList<bool> heldAfter = heldFlipped(buttons, states);
      flip(buttons, states, true);
      settle(window);
      for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (judged[i] || !buttons[i] || !heldBefore[i] || !heldAfter[i]) continue;
        judged[i] = true;
        if (before[i] == after[i])
          found << describe(buttons[i]) +
                       QStringLiteral(" looks the same on and off in the %1 theme")
                           .arg(shown.dark != other ? QStringLiteral("dark") : QStringLiteral("light"));
      }
      if (!judged.contains(false)) break;
    }
  }
  VemtorTheme::setCurrent(shown);
  qApp->setPalette(palette);
  qApp->setFont(font);
  replaceApplicationStyleSheet(sheet);
  // The window lays itself out again in the theme and text size it showed, so that what is
  // measured or looked at next is not the other theme's layout.
  settle(window);
  if (focus) focus->setFocus(Qt::OtherFocusReason);
  return found;
}

}  // namespace checkable_looks
