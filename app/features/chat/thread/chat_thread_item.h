// One entry of the painted message thread: a plain object, never a widget. The thread view keeps
// its items with their heights and tops, lays an item out again only when what it shows or the
// width changed, paints only the items inside the viewport and hands the pointer to the item
// under it. A message bubble, a photo album, a day pill and the older-page ring are items.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

class QPainter;
class QWidget;
class ChatThreadItem;

// What the thread view offers its items.
class ChatThreadItemHost {
 public:
  virtual ~ChatThreadItemHost() = default;
  // The item looks different (an image arrived, a hover, a progress step): paint it again.
  virtual void itemChanged(const ChatThreadItem *item) = 0;
  // The item's height may have changed: lay it out again, keeping the reader's place.
  virtual void itemResized(const ChatThreadItem *item) = 0;
  // The widget the items are painted in: menus, tooltips, message bars and overlays anchor here.
  virtual QWidget *hostWidget() const = 0;
  // A rectangle in the item's coordinates, in the coordinates of the host widget's window.
  virtual QRect windowRect(const ChatThreadItem *item, const QRect &itemRect) const = 0;
};

class ChatThreadItem {
 public:
  explicit ChatThreadItem(ChatThreadItemHost *host) : host_(host) {}
  virtual ~ChatThreadItem() = default;
  ChatThreadItem(const ChatThreadItem &) = delete;
  ChatThreadItem &operator=(const ChatThreadItem &) = delete;

  // Stable identity while the item shows the same thing ("chat-date-2026-12-14" for a day pill).
  virtual QString key() const = 0;
  // Lays the item out for `width` and returns its height.
  virtual int layout(int width) = 0;
  // Paints the item in its own coordinates: (0, 0) to the width and height of the last layout.
  virtual void paint(QPainter &painter) const = 0;

  // The name of the interactive part under a point in item coordinates, empty for none; the view
  // shows a pointing hand over a part, and tests find parts by name.
  virtual QString hitTest(QPoint) const { return {}; }
  virtual QString toolTipAt(QPoint) const { return {}; }
  // A press and release on the same spot; true when the item used it.
  virtual bool click(QPoint, Qt::MouseButton) { return false; }
  // A press held still for the view's long-press time; true when used (the release is then no
  // click).
  virtual bool longPress(QPoint) { return false; }
  // The pointer moved over the item (a point) or left it (none).
  virtual void hover(std::optional<QPoint>) {}
  // What an accessibility client reads for the item.
  virtual QString accessibleName() const { return {}; }

 protected:
  ChatThreadItemHost *host() const { return host_; }

 private:
  ChatThreadItemHost *host_;
};
