#include "features/exchange/board_card_accessible.h"

#include "features/exchange/post_card_view.h"
#include "shared/painted_accessible.h"

#include <QAccessibleWidget>

namespace {

QString keyOf(const BoardPost &post) {
  if (const auto *load = std::get_if<FreightLoad>(&post)) return QStringLiteral("load-%1").arg(load->id);
  return QStringLiteral("vehicle-%1").arg(std::get<VehiclePost>(post).id);
}

// A card or one of its buttons: both find their row by the post's key.
class BoardPartAccessible : public PaintedItemAccessible<BoardCardList> {
 public:
  using PaintedItemAccessible::PaintedItemAccessible;

  // Focusable, and focused while the keyboard is on this part; invalid once the post is gone.
  QAccessible::State state() const override {
    QAccessible::State s;
    const int r = row();
    s.invalid = r < 0;
    if (r < 0) return s;
    s.focusable = true;
    s.disabled = !enabledAt(r);
    s.focused = focusedAt(r);
    return s;
  }

 protected:
  BoardCardDelegate *delegate() const {
    return list_ && list_->model() ? qobject_cast<BoardCardDelegate *>(list_->itemDelegate()) : nullptr;
  }
  QRect onScreen(const QRect &local) const { return painted_accessible::screenRect(list_->viewport(), local); }
  virtual bool enabledAt(int) const { return true; }
  virtual bool focusedAt(int row) const = 0;
  int itemCount() const override { return delegate() ? list_->model()->rowCount() : 0; }
  QString keyAt(int r) const override { return keyOf(delegate()->postAt(r)); }
};

// The share or contact button of a card.
class BoardButtonAccessible : public PaintedPartAccessible<BoardPartAccessible> {
 public:
  BoardButtonAccessible(BoardCardList *list, QString key, int row, PostCardPart part)
      : PaintedPartAccessible(list, std::move(key), row), part_(part) {}

  QAccessible::Role role() const override { return QAccessible::Button; }

  QString text(QAccessible::Text t) const override {
    const int r = row();
    if (r < 0 || t != QAccessible::Name) return {};
    const BoardPost post = delegate()->postAt(r);
    const PostCardTexts texts = PostCardTexts::of(list_);
    if (part_ == PostCardPart::share) return postShareTooltip(texts, post);
    return postContactText(texts, post, !delegate()->enabled(r, PostCardPart::contact));
  }

  QRect rect() const override {
    const int r = row();
    if (r < 0) return {};
    const PostCardButtons buttons = delegate()->buttons(r);
    return onScreen(part_ == PostCardPart::share ? buttons.share : buttons.contact);
  }

  bool enabledAt(int r) const override { return delegate()->enabled(r, part_); }
  bool focusedAt(int r) const override { return list_->focusedRow() == r && list_->focusedPart() == part_; }

  QStringList actionNames() const override {
    const int r = row();
    return r >= 0 && delegate()->enabled(r, part_) ? QStringList{pressAction()} : QStringList();
  }

  void doAction(const QString &name) override {
    const int r = row();
    if (name == pressAction() && r >= 0) delegate()->trigger(r, part_);
  }

 private:
  PostCardPart part_;
};

// One card: its texts, and its buttons as children and as actions named after them.
class BoardCardAccessible : public PaintedPartsOwnerAccessible<BoardPartAccessible> {
 public:
  using PaintedPartsOwnerAccessible::PaintedPartsOwnerAccessible;

  int childCount() const override { return isValid() ? 2 : 0; }
  QAccessibleInterface *child(int index) const override {
    if (index < 0 || index > 1 || !isValid()) return nullptr;
    const PostCardPart part = index == 0 ? PostCardPart::share : PostCardPart::contact;
    return buttons_.child(QString::number(index), 2,
                          [&] { return new BoardButtonAccessible(list_, key_, row(), part); });
  }

  QString text(QAccessible::Text t) const override {
    const int r = row();
    if (r < 0) return {};
    if (t == QAccessible::Name) return postCardAccessibleName(delegate()->postAt(r));
    if (t == QAccessible::Description) return postCardAccessibleDescription(delegate()->postAt(r));
    return {};
  }

  QRect rect() const override {
    const int r = row();
    return r < 0 ? QRect() : onScreen(delegate()->cardRect(r));
  }

  bool focusedAt(int r) const override { return list_->focusedRow() == r; }

  // The buttons' own names, so a client's action list reads "Share load", "Contact privately".
  QStringList actionNames() const override {
    QStringList names;
    for (int i = 0; i < childCount(); ++i)
      if (child(i)->state().disabled == false) names.append(child(i)->text(QAccessible::Name));
    return names;
  }
  void doAction(const QString &name) override {
    for (int i = 0; i < childCount(); ++i)
      if (child(i)->text(QAccessible::Name) == name) child(i)->actionInterface()->doAction(pressAction());
  }

 private:
  mutable PaintedAccessibleChildren buttons_;
};

// The list of cards; the rows are the proxy's shown posts.
class BoardListAccessible : public PaintedListAccessible<BoardCardList, BoardCardAccessible> {
 public:
  using PaintedListAccessible::PaintedListAccessible;

  int childCount() const override { return delegate() ? offered(list()->model()->rowCount()) : 0; }
  QAccessibleInterface *focusChild() const override {
    const int r = list()->focusedRow();
    if (r < 0) return nullptr;
    QAccessibleInterface *card = child(r);
    return card ? card->child(list()->focusedPart() == PostCardPart::contact ? 1 : 0) : nullptr;
  }

 protected:
  QString keyAt(int row) const override { return keyOf(delegate()->postAt(row)); }

 private:
  BoardCardDelegate *delegate() const {
    return list()->model() ? qobject_cast<BoardCardDelegate *>(list()->itemDelegate()) : nullptr;
  }
};

QAccessibleInterface *boardFactory(const QString &className, QObject *object) {
  if (className == QLatin1String("BoardCardList"))
    if (auto *list = qobject_cast<BoardCardList *>(object)) return new BoardListAccessible(list);
  return nullptr;
}

}  // namespace

void installBoardCardAccessibility() { painted_accessible::installFactory(boardFactory); }

void boardCardFocusMoved(QListView *list, int row) { painted_accessible::announceFocus(list, row); }
