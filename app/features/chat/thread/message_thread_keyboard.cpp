#include "features/chat/thread/message_thread_keyboard.h"

#include "features/chat/media/photo_album.h"
#include "features/chat/thread/message_bubble.h"
#include "features/chat/thread/message_thread.h"
#include "shared/focus_ring.h"
#include "shared/painted_accessible.h"
#include "shared/press_burst.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Space kept between a focused item and the viewport's edge.
constexpr int kFocusMargin = 12;

}  // namespace

bool ThreadKeyboard::focusable(const ChatThreadItem *item) {
  return dynamic_cast<const MessageBubble *>(item) || dynamic_cast<const PhotoAlbumItem *>(item);
}

int ThreadKeyboard::find(const Messages *thread, const QString &key, int near) {
  return painted_accessible::findNear(thread->itemCount(), near, [&](int i) { return thread->itemKey(i) == key; });
}

int ThreadKeyboard::index() const {
  if (key_.isEmpty()) return -1;
  const int found = find(thread_, key_, cached_);
  if (found >= 0) cached_ = found;
  return found;
}

void ThreadKeyboard::setIndex(int index) {
  ChatThreadItem *item = thread_->item(index);
  if (!focusable(item)) return;
  key_ = item->key();
  cached_ = index;
  // Scrolled until the item shows whole (or its top, when taller than the viewport); an item
  // not laid out yet takes its height on the first step.
  const int height = thread_->viewport()->height();
  for (int pass = 0; pass < 3; ++pass) {
    const QRect r = thread_->itemRect(index);
    int offset = thread_->scrollOffset();
    if (r.top() < kFocusMargin || r.height() > height - 2 * kFocusMargin)
      offset += kFocusMargin - r.top();
    else if (r.bottom() > height - kFocusMargin)
      offset -= r.bottom() - (height - kFocusMargin);
    else
      break;
    thread_->setScrollOffset(std::clamp(offset, 0, thread_->maxScrollOffset()));
    index = this->index();
    if (index < 0) return;
  }
  thread_->viewport()->update();
  painted_accessible::announceFocus(thread_, index);
}

void ThreadKeyboard::step(int direction) {
  const int n = thread_->itemCount();
  int i = index();
  if (i < 0) {
    focusIn();
    return;
  }
  for (i += direction; i >= 0 && i < n; i += direction)
    if (focusable(thread_->item(i))) {
      setIndex(i);
      return;
    }
  // At an end the thread still scrolls, so the older-page ring or the last bubble's foot shows.
  thread_->setScrollOffset(direction < 0 ? thread_->maxScrollOffset() : 0);
}

bool ThreadKeyboard::keyPress(QKeyEvent *event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const int n = thread_->itemCount();
  switch (event->key()) {
    case Qt::Key_Up:
      step(-1);
      break;
    case Qt::Key_Down:
      step(1);
      break;
    case Qt::Key_Home:
      for (int i = 0; i < n; ++i)
        if (focusable(thread_->item(i))) {
          setIndex(i);
          break;
        }
      break;
    case Qt::Key_End:
      for (int i = n - 1; i >= 0; --i)
        if (focusable(thread_->item(i))) {
          setIndex(i);
          break;
        }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A held key acts once on the message (press_burst.h).
      if (!press_burst::keyActs(event)) break;
      if (dynamic_cast<PhotoAlbumItem *>(thread_->item(index())))
        press(thread_, index());
      else if (!showAll(thread_, index()))
        openActions(thread_, index());
      break;
    case Qt::Key_Menu:
      openActions(thread_, index());
      break;
    case Qt::Key_F10:
      if (!(event->modifiers() & Qt::ShiftModifier)) return false;
      openActions(thread_, index());
      break;
    default:
      return false;
  }
  focus_ring::keyboardUsed(thread_);
  return true;
}

void ThreadKeyboard::focusIn() {
  thread_->viewport()->update();
  if (index() >= 0) return;
  // The newest item that shows whole, else the newest that shows in part; the thread stays
  // where the reader left it.
  const QRect viewport = thread_->viewport()->rect();
  int chosen = -1;
  for (int i = thread_->itemCount() - 1; i >= 0; --i) {
    const QRect r = thread_->itemRect(i);
    if (r.bottom() < 0) break;
    if (!r.intersects(viewport) || !focusable(thread_->item(i))) continue;
    if (chosen < 0) chosen = i;
    if (viewport.contains(r)) {
      chosen = i;
      break;
    }
  }
  if (chosen < 0) return;
  key_ = thread_->itemKey(chosen);
  cached_ = chosen;
  painted_accessible::announceFocus(thread_, chosen);
}

QRect ThreadKeyboard::focusRect(int index) const {
  const ChatThreadItem *item = thread_->item(index);
  QRect part;
  if (const auto *bubble = dynamic_cast<const MessageBubble *>(item))
    part = bubble->bubbleRect();
  else if (const auto *album = dynamic_cast<const PhotoAlbumItem *>(item))
    part = album->bubbleRect();
  const QRect box = thread_->itemRect(index);
  return part.isEmpty() ? box : part.translated(box.topLeft());
}

void ThreadKeyboard::paint(QPainter &painter) const {
  if (!focus_ring::shows(thread_)) return;
  const int i = index();
  if (i < 0) return;
  focus_ring::paint(painter, focusRect(i), 12);
}

bool ThreadKeyboard::openActions(Messages *thread, int index) {
  auto *bubble = dynamic_cast<MessageBubble *>(thread->item(index));
  if (!bubble) return false;
  return bubble->longPress(bubble->bubbleRect().center());
}

bool ThreadKeyboard::showAll(Messages *thread, int index) {
  auto *bubble = dynamic_cast<MessageBubble *>(thread->item(index));
  return bubble && !bubble->options().selectionMode && bubble->showAll();
}

bool ThreadKeyboard::press(Messages *thread, int index) {
  ChatThreadItem *item = thread->item(index);
  if (auto *album = dynamic_cast<PhotoAlbumItem *>(item)) {
    if (album->selectionMode()) {
      album->toggleCheckbox();
      return true;
    }
    return album->click(album->tileRect(0).center(), Qt::LeftButton);
  }
  auto *bubble = dynamic_cast<MessageBubble *>(item);
  if (!bubble) return false;
  if (bubble->options().selectionMode) {
    if (bubble->options().onSelect) bubble->options().onSelect();
    return true;
  }
  return showAll(thread, index) || openActions(thread, index);
}
