#include "support/checkable_looks.h"

#include "support/theme_switch.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTest>

namespace checkable_looks {

namespace {

// Long enough for a switch's slide or a swatch's fade to end.
constexpr int kSettleMs = 300;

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
      QTest::qWait(kSettleMs);
    }
    const QList<QImage> before = grabAll();
    flip(buttons, states, false);
    QTest::qWait(kSettleMs);
    const QList<QImage> after = grabAll();
    flip(buttons, states, true);
    QTest::qWait(kSettleMs);
    for (qsizetype i = 0; i < buttons.size(); ++i)
      if (buttons[i] && before[i] == after[i])
        found << describe(buttons[i]) +
                     QStringLiteral(" looks the same on and off in the %1 theme")
                         .arg(shown.dark != other ? QStringLiteral("dark") : QStringLiteral("light"));
  }
  VemtorTheme::setCurrent(shown);
  qApp->setPalette(palette);
  qApp->setFont(font);
  replaceApplicationStyleSheet(sheet);
  // The window lays itself out again in the theme and text size it showed, so that what is
  // measured or looked at next is not the other theme's layout.
  QTest::qWait(kSettleMs);
  if (focus) focus->setFocus(Qt::OtherFocusReason);
  return found;
}

}  // namespace checkable_looks
