#include "features/admin/page_kit/admin_card_accessible.h"

#include "features/admin/page_kit/admin_card_list.h"
#include "shared/long_text.h"
#include "shared/painted_accessible.h"

#include <QAccessibleWidget>

namespace {

using CardHit = AdminCardDelegate::Hit;

// The parts of a card a click reaches, in reading order: the check box, the member chips that
// answer, the buttons, the menu, the details toggle and "Show all" of a long body.
QList<CardHit> adminCardPressableParts(const AdminCard &card) {
  QList<CardHit> parts;
  if (card.leading == AdminCard::Leading::Check) parts.append({AdminCardPart::Check});
  for (qsizetype i = 0; i < card.groupChips.size(); ++i)
    if (!card.groupChips[i].key.isEmpty()) parts.append({AdminCardPart::GroupChip, int(i)});
  for (qsizetype i = 0; i < card.buttons.size(); ++i) parts.append({AdminCardPart::Button, int(i)});
  if (!card.menu.isEmpty()) parts.append({AdminCardPart::Menu});
  if (!card.body.isEmpty()) parts.append({AdminCardPart::Toggle});
  if (long_text::beginningOf(card.body).cut) parts.append({AdminCardPart::ShowAll});
  return parts;
}

QString adminCardPartKey(const CardHit &hit) { return QStringLiteral("%1:%2").arg(int(hit.part)).arg(hit.button); }

// A card or one of its parts: both find their row by the card's key.
class AdminPartAccessible : public PaintedItemAccessible<AdminCardList> {
 public:
  using PaintedItemAccessible::PaintedItemAccessible;

 protected:
  const AdminCard &cardAt(int r) const { return list_->cardModel()->cards().at(r); }
  QModelIndex indexAt(int r) const { return list_->model()->index(r, 0); }
  // A rectangle of the card's layout on screen.
  QRect onScreen(int r, const QRect &part) const {
    const QRect row = list_->visualRect(indexAt(r));
    if (part.isNull()) return painted_accessible::screenRect(list_->viewport(), row);
    return painted_accessible::screenRect(list_->viewport(), part.translated(row.topLeft()));
  }
  const AdminCardLayout &layoutAt(int r) const {
    const AdminCard &card = cardAt(r);
    return list_->cardDelegate()->layoutFor(card, list_->cardModel()->isOpen(card.key),
                                            list_->visualRect(indexAt(r)).width());
  }
  int itemCount() const override { return int(list_->cardModel()->cards().size()); }
  QString keyAt(int r) const override { return cardAt(r).key; }
};

// One pressable part of a card.
class AdminCardPartAccessible : public PaintedPartAccessible<AdminPartAccessible> {
 public:
  AdminCardPartAccessible(AdminCardList *list, QString key, int row, CardHit hit)
      : PaintedPartAccessible(list, std::move(key), row), hit_(hit) {}

  bool isValid() const override { return present(row()); }
  QAccessible::Role role() const override {
    return hit_.part == AdminCardPart::Check  ? QAccessible::CheckBox
           : hit_.part == AdminCardPart::Menu ? QAccessible::ButtonMenu
                                              : QAccessible::Button;
  }

  QString text(QAccessible::Text t) const override {
    const int r = row();
    if (!present(r) || t != QAccessible::Name) return {};
    // The check box keeps one name; its state says whether the card is selected.
    if (hit_.part == AdminCardPart::Check) return QStringLiteral("Select");
    const AdminCard &card = cardAt(r);
    return list_->cardDelegate()->toolTip(card, list_->cardModel()->isOpen(card.key), hit_);
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    const int r = row();
    if (!present(r)) {
      s.invalid = true;
      return s;
    }
    s.disabled = !enabledAt(r);
    if (hit_.part == AdminCardPart::Check) {
      s.checkable = true;
      s.checked = cardAt(r).checked;
    }
    if (hit_.part == AdminCardPart::Menu) s.hasPopup = true;
    if (hit_.part == AdminCardPart::Toggle) {
      s.expandable = true;
      s.expanded = list_->cardModel()->isOpen(key_);
    }
    return s;
  }

  QRect rect() const override {
    const int r = row();
    if (!present(r)) return {};
    const AdminCardLayout &layout = layoutAt(r);
    switch (hit_.part) {
      case AdminCardPart::Check:
        return onScreen(r, layout.leading);
      case AdminCardPart::Button:
        return onScreen(r, layout.buttons.value(hit_.button));
      case AdminCardPart::GroupChip:
        return onScreen(r, layout.groupChips.value(hit_.button));
      case AdminCardPart::Menu:
        return onScreen(r, layout.menu);
      case AdminCardPart::Toggle:
        return onScreen(r, layout.toggle);
      case AdminCardPart::ShowAll:
        return layout.showAll.isNull() ? QRect() : onScreen(r, layout.showAll);
      default:
        return {};
    }
  }

  QStringList actionNames() const override {
    const int r = row();
    if (!present(r) || !enabledAt(r)) return {};
    if (hit_.part == AdminCardPart::Check) return {toggleAction(), pressAction()};
    return {pressAction()};
  }

  // The click's own path, so that a press and a click cannot differ.
  void doAction(const QString &name) override {
    const int r = row();
    if (!present(r) || !enabledAt(r) || !actionNames().contains(name)) return;
    const QModelIndex index = indexAt(r);
    // The menu opens under its button, which must be on screen for that.
    if (hit_.part == AdminCardPart::Menu) list_->scrollTo(index);
    list_->cardDelegate()->activate(index, hit_);
  }

 private:
  // Whether the card of `r` still has this part.
  bool present(int r) const { return r >= 0 && adminCardPressableParts(cardAt(r)).contains(hit_); }
  bool enabledAt(int r) const {
    return hit_.part != AdminCardPart::Button || cardAt(r).buttons.value(hit_.button).enabled;
  }

  CardHit hit_;
};

// One card: its texts, and its parts as children and as actions named after them.
class AdminCardAccessible : public PaintedPartsOwnerAccessible<AdminPartAccessible> {
 public:
  using PaintedPartsOwnerAccessible::PaintedPartsOwnerAccessible;

  int childCount() const override {
    const int r = row();
    return r < 0 ? 0 : int(adminCardPressableParts(cardAt(r)).size());
  }
  QAccessibleInterface *child(int index) const override {
    const int r = row();
    if (r < 0) return nullptr;
    const QList<CardHit> parts = adminCardPressableParts(cardAt(r));
    if (index < 0 || index >= parts.size()) return nullptr;
    const CardHit hit = parts[index];
    return parts_.child(adminCardPartKey(hit), int(parts.size()),
                        [&] { return new AdminCardPartAccessible(list_, key_, r, hit); });
  }

  QString text(QAccessible::Text t) const override {
    const int r = row();
    if (r < 0) return {};
    const AdminCard &card = cardAt(r);
    // The name is what the model reads out for the row, so a card reads the same everywhere.
    if (t == QAccessible::Name) return list_->model()->data(indexAt(r), Qt::AccessibleTextRole).toString();
    if (t != QAccessible::Description) return {};
    // Each part a line's beginning: a screen reader reads the description whole.
    QStringList parts;
    for (const AdminCard::Chip &chip : card.chips) parts.append(long_text::lineOf(chip.text));
    if (card.trailingChip) parts.append(long_text::lineOf(card.trailingChip->text));
    if (!card.groupTitle.isEmpty()) parts.append(long_text::lineOf(card.groupTitle));
    for (const AdminCard::Button &chip : card.groupChips)
      if (chip.key.isEmpty()) parts.append(long_text::lineOf(chip.tooltip));
    if (list_->cardModel()->isOpen(card.key)) parts.append(long_text::beginningOf(card.body).text);
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
  }

  QAccessible::State state() const override {
    const int r = row();
    return painted_accessible::cardState(list_, r, r < 0 ? QRect() : list_->visualRect(indexAt(r)));
  }

  QRect rect() const override {
    const int r = row();
    return r < 0 ? QRect() : onScreen(r, {});
  }

  // A click on the card (opening it, or what its tab makes of it), then its parts' own names,
  // so that a client's action list reads "Refund", "More actions" and the like.
  QStringList actionNames() const override {
    const int r = row();
    if (r < 0) return {};
    QStringList names;
    if (!cardAt(r).clickKey.isEmpty() || !cardAt(r).body.isEmpty()) names.append(pressAction());
    for (int i = 0; i < childCount(); ++i)
      if (!child(i)->state().disabled) names.append(child(i)->text(QAccessible::Name));
    return names;
  }
  void doAction(const QString &name) override {
    const int r = row();
    if (r < 0) return;
    if (name == pressAction() && (!cardAt(r).clickKey.isEmpty() || !cardAt(r).body.isEmpty())) {
      list_->cardDelegate()->activate(indexAt(r), {AdminCardPart::Card});
      return;
    }
    for (int i = 0; i < childCount(); ++i)
      if (child(i)->text(QAccessible::Name) == name) {
        QAccessibleActionInterface *action = child(i)->actionInterface();
        if (action && !action->actionNames().isEmpty()) action->doAction(action->actionNames().constFirst());
        return;
      }
  }

 private:
  mutable PaintedAccessibleChildren parts_;
};

// The list of cards; its rows are the model's cards.
class AdminCardListAccessible : public PaintedListAccessible<AdminCardList, AdminCardAccessible> {
 public:
  using PaintedListAccessible::PaintedListAccessible;

  // A list named by its tab keeps that name; the others read the name of the page they show.
  QString text(QAccessible::Text t) const override {
    QString own = QAccessibleWidget::text(t);
    if (t != QAccessible::Name || !own.isEmpty()) return own;
    for (const QWidget *w = list()->parentWidget(); w; w = w->parentWidget())
      if (!w->accessibleName().isEmpty()) return w->accessibleName();
    return {};
  }

  int childCount() const override { return offered(int(list()->cardModel()->cards().size())); }
  QAccessibleInterface *focusChild() const override {
    const QModelIndex current = list()->currentIndex();
    return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
  }

 protected:
  QString keyAt(int row) const override { return list()->cardModel()->cards().at(row).key; }
};

QAccessibleInterface *adminCardFactory(const QString &className, QObject *object) {
  if (className == QLatin1String("AdminCardList"))
    if (auto *list = qobject_cast<AdminCardList *>(object)) return new AdminCardListAccessible(list);
  return nullptr;
}

}  // namespace

void installAdminCardAccessibility() { painted_accessible::installFactory(adminCardFactory); }
