/*
 * Presents the painted thread to assistive technology as a list, since its items are not widgets
 * with interfaces of their own. The factory answers for a Messages object with the list interface,
 * which makes one child per item on request, and an item makes a "Show all" child when its bubble
 * offers it. Items and parts keep a key rather than a position and look up the row and the item on
 * each query, so an answer reflects the thread as it stands. Actions go through the thread's
 * keyboard object first, which ties them to the same current item that keys act on.
 */
#include "features/chat/thread/message_thread_accessible.h"

#include "features/chat/media/photo_album.h"
#include "features/chat/thread/chat_thread_items.h"
#include "features/chat/thread/message_bubble.h"
#include "features/chat/thread/message_bubble_rules.h"
#include "features/chat/thread/message_thread.h"
#include "features/chat/thread/message_thread_keyboard.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "shared/painted_accessible.h"

#include <QAccessibleWidget>

namespace {

// An item of the thread or a part of one: both follow the item by key while pages arrive above
// it.
class ThreadPartAccessible : public PaintedItemAccessible<Messages> {
 public:
  using PaintedItemAccessible::PaintedItemAccessible;

 protected:
  int itemCount() const override { return list_->itemCount(); }
  QString keyAt(int row) const override { return list_->itemKey(row); }
  ChatThreadItem *item() const { return list_ ? list_->item(row()) : nullptr; }
  // Null both when there is no item and when the item is not a bubble, so callers need only one
  // check.
  MessageBubble *bubble() const { return dynamic_cast<MessageBubble *>(item()); }
  // A message's text shows only its beginning: "Show all" is one of its parts, as it is drawn.
  bool offersShowAll() const {
    const MessageBubble *b = bubble();
    return b && b->showsBeginningOnly() && !b->options().previewOnly;
  }
};

// "Show all" under a message's text, pressed as the mouse and the keyboard press it.
class ShowAllAccessible : public PaintedPartAccessible<ThreadPartAccessible> {
 public:
  using PaintedPartAccessible::PaintedPartAccessible;

  // Validity follows the text: once the bubble no longer shows only its beginning, an interface a
  // client still holds turns invalid.
  bool isValid() const override { return offersShowAll(); }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !offersShowAll()) return {};
    return AppLocalizationsScope::nearestOrEnglish(list_.data()).showAll();
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!offersShowAll()) s.invalid = true;
    return s;
  }
  QRect rect() const override {
    const int r = row();
    const MessageBubble *b = r < 0 ? nullptr : bubble();
    // The part's rectangle is relative to its item, so the item's place in the viewport is added
    // before mapping to the screen: a part at (16, 80) in an item at (0, 120) lies at (16, 200) in
    // the viewport.
    if (!b || b->partRect(QStringLiteral("show-all")).isEmpty()) return {};
    return painted_accessible::screenRect(
        list_->viewport(), b->partRect(QStringLiteral("show-all")).translated(list_->itemRect(r).topLeft()));
  }
  QStringList actionNames() const override { return offersShowAll() ? QStringList{pressAction()} : QStringList(); }
  void doAction(const QString &name) override {
    // Rejects unknown names, and also a press that arrives after "Show all" has gone, because the
    // names are worked out afresh here.
    if (!actionNames().contains(name)) return;
    // As with the keyboard: the message comes into sight and takes the focus first; then as a
    // click on it does.
    list_->keyboard().setIndex(row());
    if (MessageBubble *b = bubble()) b->showAll();
  }
};

// One item of the thread: its name, and "Show all" as its part when its text goes on.
class ThreadItemAccessible : public PaintedPartsOwnerAccessible<ThreadPartAccessible> {
 public:
  using PaintedPartsOwnerAccessible::PaintedPartsOwnerAccessible;

  // Uses the same test as child(), so the count and the child handed out agree.
  int childCount() const override { return offersShowAll() ? 1 : 0; }
  QAccessibleInterface *child(int index) const override {
    if (index != 0 || !offersShowAll()) return nullptr;
    return parts_.child(QStringLiteral("show-all"), 1, [&] { return new ShowAllAccessible(list_, key_, row()); });
  }

  QString text(QAccessible::Text t) const override {
    const ChatThreadItem *item = this->item();
    if (!item || t != QAccessible::Name) return {};
    return item->accessibleName();
  }

  QRect rect() const override {
    const int r = row();
    return r < 0 ? QRect() : painted_accessible::screenRect(list_->viewport(), list_->itemRect(r));
  }

  QAccessible::Role role() const override {
    if (key_ == OlderPageRingItem::itemKey()) return QAccessible::ProgressBar;
    return ThreadKeyboard::focusable(item()) ? QAccessible::ListItem : QAccessible::StaticText;
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    const int r = row();
    if (r < 0) {
      s.invalid = true;
      return s;
    }
    // An item partly in sight is not offscreen: with a top of -50 and a height of 60, its last 10
    // pixels still intersect the viewport.
    s.offscreen = !list_->itemRect(r).intersects(list_->viewport()->rect());
    if (ThreadKeyboard::focusable(item())) {
      s.focusable = true;
      // Both conditions are needed: the keyboard may keep its index while the focus is in another
      // widget.
      s.focused = list_->hasFocus() && list_->keyboard().index() == r;
    }
    return s;
  }

  QStringList actionNames() const override {
    const ChatThreadItem *item = this->item();
    if (const auto *album = dynamic_cast<const PhotoAlbumItem *>(item))
      return {album->selectionMode() ? toggleAction() : pressAction()};
    const auto *bubble = dynamic_cast<const MessageBubble *>(item);
    if (!bubble) return {};
    // Selection mode comes before the other cases: the bubble can then only be toggled, with
    // neither menu nor "Show all" press.
    if (bubble->options().selectionMode) return {toggleAction()};
    // A message without actions of its own can still be pressed if its text goes on.
    if (!bubble_rules::offersActions(bubble->message()))
      return offersShowAll() ? QStringList{pressAction()} : QStringList();
    return {pressAction(), showMenuAction()};
  }

  void doAction(const QString &name) override {
    if (!actionNames().contains(name)) return;
    // As with the keyboard: the item comes into sight and takes the focus first.
    list_->keyboard().setIndex(row());
    // Looked up after the focus has moved, so that a row shifted by the move is not used.
    const int r = row();
    if (name == showMenuAction())
      ThreadKeyboard::openActions(list_, r);
    else
      ThreadKeyboard::press(list_, r);
  }

  QStringList keyBindingsForAction(const QString &name) const override {
    if (name == showMenuAction()) return {QStringLiteral("Menu")};
    return {QStringLiteral("Return")};
  }

 private:
  // Mutable because child() is const yet fills this store on demand.
  mutable PaintedAccessibleChildren parts_;
};

// The thread as a list of its items, oldest first.
class ThreadAccessible : public QAccessibleWidget {
 public:
  explicit ThreadAccessible(Messages *thread) : QAccessibleWidget(thread, QAccessible::List) {}

  // None while the thread is not on screen, as its items' own interfaces say.
  int childCount() const override { return thread()->isVisible() ? thread()->itemCount() : 0; }

  QAccessibleInterface *child(int index) const override {
    const QString key = thread()->itemKey(index);
    if (key.isEmpty()) return nullptr;
    // Stored by key, not index: when 50 older items arrive above, the item at index 3 moves to 53
    // and keeps its interface.
    return children_.child(key, thread()->itemCount(), [&] { return new ThreadItemAccessible(thread(), key, index); });
  }

  int indexOfChild(const QAccessibleInterface *child) const override {
    const auto *item = dynamic_cast<const ThreadItemAccessible *>(child);
    // Anything but an item of this very thread is left to the widget's own lookup.
    if (!item || item->parent() != this) return QAccessibleWidget::indexOfChild(child);
    return item->row();
  }

  QAccessibleInterface *childAt(int x, int y) const override {
    const int i = thread()->itemIndexAt(thread()->viewport()->mapFromGlobal(QPoint(x, y)));
    return i < 0 ? nullptr : child(i);
  }

  QAccessibleInterface *focusChild() const override {
    const int i = thread()->keyboard().index();
    return thread()->hasFocus() && i >= 0 ? child(i) : nullptr;
  }

  QString text(QAccessible::Text t) const override {
    // A name set on the widget wins; without one, and with no localizations in scope, the base
    // class answers.
    if (t == QAccessible::Name && thread()->accessibleName().isEmpty())
      if (const AppLocalizations *texts = AppLocalizationsScope::nearest(thread())) return texts->messageList();
    if (t == QAccessible::Description && thread()->accessibleDescription().isEmpty()) return thread()->noMatchText();
    return QAccessibleWidget::text(t);
  }

 private:
  Messages *thread() const { return static_cast<Messages *>(widget()); }

  mutable PaintedAccessibleChildren children_;
};

QAccessibleInterface *threadFactory(const QString &className, QObject *object) {
  // Qt asks again with each base class name in turn, so a subclass of Messages gets this interface
  // too, unless a factory answers for its own name first.
  if (className == QLatin1String("Messages"))
    if (auto *thread = qobject_cast<Messages *>(object)) return new ThreadAccessible(thread);
  return nullptr;
}

}  // namespace

void installMessageThreadAccessibility() { painted_accessible::installFactory(threadFactory); }
