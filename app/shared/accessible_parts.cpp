#include "shared/accessible_parts.h"

#include "shared/menu_entry_closes_menu.h"
#include "shared/plain_text.h"
#include "shared/pressable_card.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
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
      if (!action->text().isEmpty()) return withoutMnemonic(action->text());
      if (!action->toolTip().isEmpty()) return action->toolTip();
    }
    // A plain marker of what the field is for (a search glass, a phone): the field's name.
    const auto *field = qobject_cast<const QLineEdit *>(button->parentWidget());
    if (!field) return {};
    return field->accessibleName().isEmpty() ? field->placeholderText() : field->accessibleName();
  }
};

// A button named by its own name or else its text, reporting it is pressed and, while its
// change runs, busy: it keeps the keyboard and refuses presses then (step_controls.h).
class NamedButtonAccessible : public QAccessibleWidget {
 public:
  NamedButtonAccessible(QAbstractButton *button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

  QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (button()->isDown()) s.pressed = true;
    if (button()->property("busy").toBool()) s.busy = true;
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
      if (!button()->text().isEmpty()) return withoutMnemonic(button()->text());
    }
    return QAccessibleWidget::text(t);
  }
};

// One of our own buttons (a switch, a segment, a chip, a checkable button). Qt's own interface
// toggles a checkable button by setting its state, past the click: the owner hears nothing and
// the button shows a state nobody applied (a switch's thumb stays where its owner put it). Here
// every action is the click, so a screen reader's press changes exactly what a click changes.
class ClickPathButtonAccessible : public NamedButtonAccessible {
 public:
  explicit ClickPathButtonAccessible(QAbstractButton *button) : NamedButtonAccessible(button, QAccessible::Button) {
    addControllingSignal(QStringLiteral("clicked(bool)"));
  }

  QAccessible::Role role() const override {
    const QAbstractButton *b = button();
    if (!b->isCheckable()) return QAccessible::Button;
    const bool exclusive = b->autoExclusive() || (b->group() && b->group()->exclusive());
    return exclusive ? QAccessible::RadioButton : QAccessible::CheckBox;
  }

  QAccessible::State state() const override {
    QAccessible::State s = NamedButtonAccessible::state();
    const QAbstractButton *b = button();
    if (b->isCheckable()) {
      s.checkable = true;
      s.checked = b->isChecked();
    }
    if (const auto *push = qobject_cast<const QPushButton *>(b); push && push->isDefault()) s.defaultButton = true;
    return s;
  }

  QStringList actionNames() const override {
    if (!widget()->isEnabled()) return QAccessibleWidget::actionNames();
    const QString own = button()->isCheckable() ? toggleAction() : pressAction();
    return QStringList{own} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString &name) override {
    if (name == pressAction() || name == toggleAction()) {
      // What a click does, at once: the owner's answer (a request, a new page) starts now.
      if (widget()->isEnabled()) button()->click();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

  QStringList keyBindingsForAction(const QString &name) const override {
    if (name == pressAction() || name == toggleAction()) return {QKeySequence(Qt::Key_Space).toString()};
    return QAccessibleWidget::keyBindingsForAction(name);
  }
};

// A drop-down. On Linux Qt names a drop-down by its current entry and leaves its label to a
// "labelled by" relation, which not every reader follows: a screen reader announced the Language
// box as "English". Here the name is the drop-down's own name (its label) and the current entry
// is its value and the list's selected item; the rest is what Qt's own drop-down offers: the
// list (and the field of an editable box) as children, and opening the list as its action.
class ComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit ComboBoxAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QComboBox *box() const { return static_cast<QComboBox *>(widget()); }

  QString text(QAccessible::Text t) const override {
    const QString shown = box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
    if (t == QAccessible::Name) return box()->accessibleName().isEmpty() ? shown : box()->accessibleName();
    if (t == QAccessible::Value) return shown;
    return QAccessibleWidget::text(t);
  }

  int childCount() const override { return box()->lineEdit() ? 2 : 1; }
  QAccessibleInterface *child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->lineEdit()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    if (!child) return -1;
    if (child->object() == box()->view()) return 0;
    if (box()->lineEdit() && child->object() == box()->lineEdit()) return 1;
    return -1;
  }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  // An editable box hands its focus to its field, which a reader should hear.
  QAccessibleInterface *focusChild() const override {
    return box()->isEditable() && box()->lineEdit() ? QAccessible::queryAccessibleInterface(box()->lineEdit())
                                                    : nullptr;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString &name) override {
    if (name != showMenuAction() && name != pressAction()) return QAccessibleWidget::doAction(name);
    if (box()->view()->isVisible())
      box()->hidePopup();
    else
      box()->showPopup();
  }
  QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// A tool button whose menu opens at the press (the board's "Saved" chip). Qt offers a reader
// only "show menu" for it and then does nothing with it, so a reader could not open the menu a
// click opens. Here both the press and "show menu" open it, as a click does; the menu runs its
// own loop, so it is opened from the event loop and the reader's call returns at once.
class InstantMenuButtonAccessible : public NamedButtonAccessible {
 public:
  explicit InstantMenuButtonAccessible(QToolButton *button) : NamedButtonAccessible(button, QAccessible::ButtonMenu) {}

  QToolButton *toolButton() const { return static_cast<QToolButton *>(widget()); }

  QAccessible::State state() const override {
    QAccessible::State s = NamedButtonAccessible::state();
    s.hasPopup = true;
    return s;
  }

  QStringList actionNames() const override {
    if (!widget()->isEnabled()) return QAccessibleWidget::actionNames();
    return {showMenuAction(), pressAction()};
  }

  void doAction(const QString &name) override {
    if (name != showMenuAction() && name != pressAction()) return QAccessibleWidget::doAction(name);
    QToolButton *b = toolButton();
    if (!b->isEnabled() || !b->menu() || b->menu()->isVisible()) return;
    QMetaObject::invokeMethod(b, &QToolButton::showMenu, Qt::QueuedConnection);
  }

  QStringList keyBindingsForAction(const QString &name) const override {
    if (name == pressAction() || name == showMenuAction()) return {QKeySequence(Qt::Key_Space).toString()};
    return QAccessibleWidget::keyBindingsForAction(name);
  }
};

// Our own controls are plain QAbstractButtons; a QPushButton is ours to speak for once it can be
// checked. Qt's check boxes, radio buttons and tool buttons keep Qt's own interfaces.
bool speaksThroughItsClick(QAbstractButton *button) {
  if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button) || qobject_cast<QToolButton *>(button))
    return false;
  if (auto *push = qobject_cast<QPushButton *>(button)) return push->isCheckable() && !push->menu();
  return true;
}

// The application as assistive technology sees it. Qt leaves popup windows out of the
// application's children, so an open menu could not be found by walking the tree from the
// top; here the open menus follow the windows.
class ApplicationAccessible : public QAccessibleApplication {
 public:
  int childCount() const override { return QAccessibleApplication::childCount() + int(openMenus().size()); }

  QAccessibleInterface *child(int index) const override {
    const int windows = QAccessibleApplication::childCount();
    if (index < windows) return QAccessibleApplication::child(index);
    const QList<QMenu *> menus = openMenus();
    index -= windows;
    return index < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index)) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface *child) const override {
    const int window = QAccessibleApplication::indexOfChild(child);
    if (window >= 0 || !child) return window;
    const qsizetype menu = openMenus().indexOf(qobject_cast<QMenu *>(child->object()));
    return menu < 0 ? -1 : QAccessibleApplication::childCount() + int(menu);
  }

 private:
  static QList<QMenu *> openMenus() {
    QList<QMenu *> menus;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isVisible()) menus.append(menu);
    return menus;
  }
};

QAccessibleInterface *accessiblePart(const QString &className, QObject *object) {
  if (object && object == qApp) return new ApplicationAccessible;
  // A card is named and described by itself; its press action is its click.
  if (auto *card = qobject_cast<PressableCard *>(object))
    return new PressableAccessible(card, [card] { card->press(); });
  if (auto *button = qobject_cast<QAbstractButton *>(object); button && speaksThroughItsClick(button))
    return new ClickPathButtonAccessible(button);
  if (auto *tool = qobject_cast<QToolButton *>(object);
      tool && tool->menu() && tool->popupMode() == QToolButton::InstantPopup)
    return new InstantMenuButtonAccessible(tool);
  if (auto *box = qobject_cast<QComboBox *>(object)) return new ComboBoxAccessible(box);
  if (className == QLatin1String("QLineEditIconButton"))
    if (auto *button = qobject_cast<QToolButton *>(object); button && qobject_cast<QLineEdit *>(button->parentWidget()))
      return new FieldIconAccessible(button);
  return nullptr;
}

}  // namespace

void installAccessibleParts() {
  static const bool installed = [] {
    QAccessible::installFactory(accessiblePart);
    // A reader's press on a menu entry triggers the entry alone: its menu closes as for a click.
    installMenuEntriesCloseTheirMenu();
    // A screen reader may have asked for the application before: its answer is made again here.
    if (qApp)
      if (QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
          app && !dynamic_cast<ApplicationAccessible *>(app))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
    return true;
  }();
  Q_UNUSED(installed);
}
