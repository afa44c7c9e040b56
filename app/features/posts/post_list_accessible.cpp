/*
 * Presents the painted cards to assistive technology as objects, though they are not widgets. The
 * list hands out card interfaces, a card has its menu button as its one child, and both look their
 * row up by post id whenever asked, so they follow a post that moves. Positions come from the view
 * and the delegate's geometry, and actions end in PostListView::openMenu. The footer is a real
 * widget, so its own interface is used.
 */
#include "features/posts/post_list_accessible.h"

#include "features/posts/post_list.h"
#include "l10n/app_localizations.h"
#include "shared/painted_accessible.h"

#include <QAccessibleWidget>

namespace {

// A card or its menu button: both find their row by the post's id.
class PostPartAccessible : public PaintedItemAccessible<PostListView> {
 public:
  using PaintedItemAccessible::PaintedItemAccessible;

 protected:
  QModelIndex indexAt(int r) const { return list_->model()->index(r, 0); }
  // The gap below the card belongs to the row but not to the card, so it is cut from the reported
  // area.
  QRect cardRect(int r) const { return list_->visualRect(indexAt(r)).adjusted(0, 0, 0, -PostCardDelegate::kGap); }
  QRect onScreen(const QRect &local) const { return painted_accessible::screenRect(list_->viewport(), local); }
  // Counts posts without the footer, which has no id to be found by.
  int itemCount() const override { return list_->postModel()->postCount(); }
  QString keyAt(int r) const override { return indexAt(r).data(PostListModel::IdRole).toString(); }
};

// The card's menu button.
class PostMenuAccessible : public PaintedPartAccessible<PostPartAccessible> {
 public:
  using PaintedPartAccessible::PaintedPartAccessible;

  QAccessible::Role role() const override { return QAccessible::ButtonMenu; }
  QString text(QAccessible::Text t) const override {
    if (row() < 0 || t != QAccessible::Name) return {};
    return AppLocalizations::of(list_).postActions();
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    // A client may hold this interface after its post has gone; it then reports itself invalid and
    // gives an empty name, rectangle and action list.
    s.invalid = row() < 0;
    s.hasPopup = true;
    return s;
  }
  QRect rect() const override {
    const int r = row();
    // Passes the whole row, as menuButtonRect removes the gap itself. Given cardRect, it would
    // remove the gap twice and report the button about 5 px too high.
    return r < 0 ? QRect() : onScreen(PostCardDelegate::menuButtonRect(list_->visualRect(indexAt(r))));
  }
  QStringList actionNames() const override { return row() < 0 ? QStringList() : QStringList{pressAction()}; }
  // The click's own path, so that a press and a click cannot differ.
  void doAction(const QString &name) override {
    const int r = row();
    if (r >= 0 && name == pressAction()) list_->openMenu(r);
  }
};

// One card: its texts, and its menu button as its child and as its action.
class PostCardAccessible : public PaintedPartsOwnerAccessible<PostPartAccessible> {
 public:
  using PaintedPartsOwnerAccessible::PaintedPartsOwnerAccessible;

  int childCount() const override { return isValid() ? 1 : 0; }
  QAccessibleInterface *child(int index) const override {
    if (index != 0 || !isValid()) return nullptr;
    // The menu interface gets the card's own key, so the two refer to the same post.
    return menu_.child(QStringLiteral("menu"), 1, [&] { return new PostMenuAccessible(list_, key_, row()); });
  }

  QString text(QAccessible::Text t) const override {
    const int r = row();
    if (r < 0 || t != QAccessible::Name) return {};
    return indexAt(r).data(Qt::AccessibleTextRole).toString();
  }

  QAccessible::State state() const override {
    const int r = row();
    return painted_accessible::cardState(list_, r, r < 0 ? QRect() : cardRect(r));
  }

  QRect rect() const override {
    const int r = row();
    return r < 0 ? QRect() : onScreen(cardRect(r));
  }

  // The button's own name, so that a client's action list reads "Post actions".
  QStringList actionNames() const override {
    QAccessibleInterface *menu = child(0);
    return menu ? QStringList{menu->text(QAccessible::Name)} : QStringList();
  }
  void doAction(const QString &name) override {
    QAccessibleInterface *menu = child(0);
    // The card's action carries the button's translated name, while the button expects
    // pressAction(), so the name is checked here and exchanged.
    if (menu && name == menu->text(QAccessible::Name)) menu->actionInterface()->doAction(pressAction());
  }

 private:
  // Mutable because child() is const but creates the menu interface on demand.
  mutable PaintedAccessibleChildren menu_;
};

// The list of cards; after them, the "Load more" row while there is one.
class PostListAccessible : public PaintedListAccessible<PostListView, PostCardAccessible> {
 public:
  using PaintedListAccessible::PaintedListAccessible;

  int childCount() const override { return offered(cardCount() + (footer() ? 1 : 0)); }
  QAccessibleInterface *child(int index) const override {
    // The footer's index equals the number of cards, so it is handled before the base class, which
    // knows the cards alone.
    if (index == cardCount())
      return footer() && index < childCount() ? QAccessible::queryAccessibleInterface(footer()) : nullptr;
    return PaintedListAccessible::child(index);
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    // The footer's interface is recognised by the widget behind it, as it is not one of the
    // painted items.
    if (child && child->object() && child->object() == footer()) return cardCount();
    return PaintedListAccessible::indexOfChild(child);
  }
  QAccessibleInterface *focusChild() const override {
    const QModelIndex current = list()->currentIndex();
    // A current index on the footer row gives no focus child here, since it lies past the cards.
    return list()->hasFocus() && current.isValid() && current.row() < cardCount() ? child(current.row()) : nullptr;
  }

 protected:
  QString keyAt(int row) const override {
    return list()->model()->index(row, 0).data(PostListModel::IdRole).toString();
  }

 private:
  int cardCount() const { return list()->postModel()->postCount(); }
  QWidget *footer() const {
    PostListModel *model = list()->postModel();
    // Null also between the model adding the row and updateFooter setting its widget; childCount
    // then leaves the footer out.
    return model->hasFooter() ? list()->indexWidget(model->index(model->postCount(), 0)) : nullptr;
  }
};

QAccessibleInterface *postListFactory(const QString &className, QObject *object) {
  // Returning null for other classes leaves them to the other accessibility factories.
  if (className == QLatin1String("PostListView"))
    if (auto *list = qobject_cast<PostListView *>(object)) return new PostListAccessible(list);
  return nullptr;
}

}  // namespace

// Called from the PostListView constructor, so it runs again for each list created.
void installPostListAccessibility() { painted_accessible::installFactory(postListFactory); }
