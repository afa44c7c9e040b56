// The keyboard in the message thread: Up and Down move through the messages and albums (the
// thread scrolls to show the one reached), Home and End go to the oldest and the newest, Enter
// opens the whole text of a message that shows only its beginning ("Show all"), and otherwise
// Enter or the Menu key do what a long press does on a message (its actions) or a click on an
// album (its gallery); the Menu key and Shift+F10 always open a message's actions. The focused item is kept by its key,
// so it stays put while older pages arrive; its ring shows while the keyboard is in use.
#pragma once

#include <QString>

class ChatThreadItem;
class Messages;
class QKeyEvent;
class QPainter;

class ThreadKeyboard {
 public:
  explicit ThreadKeyboard(Messages *thread) : thread_(thread) {}

  // The focused item's index, or -1.
  int index() const;
  // Focuses the item (a message or an album) and scrolls it into sight.
  void setIndex(int index);
  // Whether the keyboard can stop on the item: messages and albums, not day pills or the ring.
  static bool focusable(const ChatThreadItem *item);

  // True when the key was the thread's to use.
  bool keyPress(QKeyEvent *event);
  // The thread got the focus: an item in sight is focused when none is.
  void focusIn();
  // Draws the ring around the focused item's bubble (viewport coordinates).
  void paint(QPainter &painter) const;

  // The index of the item with `key`, looked for outwards from `near`, or -1.
  static int find(const Messages *thread, const QString &key, int near);

  // What the item's actions offer, as a long press does: a message opens its action overlay.
  static bool openActions(Messages *thread, int index);
  // What a click on the item does: a message opens its whole text when it shows only its
  // beginning, else its actions (a click on its text does nothing), or toggles its selection while
  // selecting; an album opens its gallery.
  static bool press(Messages *thread, int index);
  // "Show all" of a message that shows only the beginning of its text; false for any other item.
  static bool showAll(Messages *thread, int index);

 private:
  void step(int direction);
  QRect focusRect(int index) const;

  Messages *thread_;
  QString key_;
  mutable int cached_ = -1;
};
