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

// One item of the thread, without parts of its own; it follows its item by key while pages
// arrive above it.
class ThreadItemAccessible : public PaintedItemAccessible<Messages> {
 public:
  using PaintedItemAccessible::PaintedItemAccessible;

  QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }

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
    s.offscreen = !list_->itemRect(r).intersects(list_->viewport()->rect());
    if (ThreadKeyboard::focusable(item())) {
      s.focusable = true;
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
    if (bubble->options().selectionMode) return {toggleAction()};
    if (!bubble_rules::offersActions(bubble->message())) return {};
    return {pressAction(), showMenuAction()};
  }

  void doAction(const QString &name) override {
    if (!actionNames().contains(name)) return;
    // As with the keyboard: the item comes into sight and takes the focus first.
    list_->keyboard().setIndex(row());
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

 protected:
  int itemCount() const override { return list_->itemCount(); }
  QString keyAt(int row) const override { return list_->itemKey(row); }

 private:
  ChatThreadItem *item() const { return list_ ? list_->item(row()) : nullptr; }
};

// The thread as a list of its items, oldest first.
class ThreadAccessible : public QAccessibleWidget {
 public:
  explicit ThreadAccessible(Messages *thread) : QAccessibleWidget(thread, QAccessible::List) {}

  int childCount() const override { return thread()->itemCount(); }

  QAccessibleInterface *child(int index) const override {
    const QString key = thread()->itemKey(index);
    if (key.isEmpty()) return nullptr;
    return children_.child(key, thread()->itemCount(), [&] { return new ThreadItemAccessible(thread(), key, index); });
  }

  int indexOfChild(const QAccessibleInterface *child) const override {
    const auto *item = dynamic_cast<const ThreadItemAccessible *>(child);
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
  if (className == QLatin1String("Messages"))
    if (auto *thread = qobject_cast<Messages *>(object)) return new ThreadAccessible(thread);
  return nullptr;
}

}  // namespace

void installMessageThreadAccessibility() { painted_accessible::installFactory(threadFactory); }
