#include "shared/accessible_parts.h"

#include "shared/pressable_card.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QLineEdit>
#include <QToolButton>
#include <functional>

namespace {

// A button to assistive technology whose press action runs `press`.
class PressableAccessible : public QAccessibleWidget {
 public:
  PressableAccessible(QWidget *widget, std::function<void()> press)
      : QAccessibleWidget(widget, QAccessible::Button), press_(std::move(press)) {}

  QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString &name) override {
    if (name == pressAction())
      press_();
    else
      QAccessibleWidget::doAction(name);
  }

 private:
  std::function<void()> press_;
};

// The button Qt makes for an action of a text field.
class FieldIconAccessible : public PressableAccessible {
 public:
  explicit FieldIconAccessible(QToolButton *button) : PressableAccessible(button, [button] { button->click(); }) {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return PressableAccessible::text(t);
    const auto *button = static_cast<const QToolButton *>(widget());
    if (!button->accessibleName().isEmpty()) return button->accessibleName();
    if (const QAction *action = button->defaultAction()) {
      if (!action->text().isEmpty()) return QString(action->text()).remove(QLatin1Char('&'));
      if (!action->toolTip().isEmpty()) return action->toolTip();
    }
    // A plain marker of what the field is for (a search glass, a phone): the field's name.
    const auto *field = qobject_cast<const QLineEdit *>(button->parentWidget());
    if (!field) return {};
    return field->accessibleName().isEmpty() ? field->placeholderText() : field->accessibleName();
  }
};

QAccessibleInterface *accessiblePart(const QString &className, QObject *object) {
  // A card is named and described by itself; its press action is its click.
  if (auto *card = qobject_cast<PressableCard *>(object))
    return new PressableAccessible(card, [card] { card->press(); });
  if (className == QLatin1String("QLineEditIconButton"))
    if (auto *button = qobject_cast<QToolButton *>(object); button && qobject_cast<QLineEdit *>(button->parentWidget()))
      return new FieldIconAccessible(button);
  return nullptr;
}

}  // namespace

void installAccessibleParts() {
  static const bool installed = [] {
    QAccessible::installFactory(accessiblePart);
    return true;
  }();
  Q_UNUSED(installed);
}
