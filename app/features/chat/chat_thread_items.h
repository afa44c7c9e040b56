// The thread's own small items: the day pill above each local day's oldest group, the ring at
// the top while an older page loads, and the simple bubble of one message (side, colours, text
// and time) with its actions in a menu. The fonts and colours they share come from one style
// that the thread makes again when the theme, the text size or the language changes.
#pragma once

#include "features/chat/chat_display.h"
#include "features/chat/chat_slots.h"
#include "features/chat/chat_thread_item.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QTextLayout>
#include <memory>

class AppLocalizations;

struct ChatThreadStyle {
  bool dark = false;
  QFont text, meta, pill;
  QColor content;  // text on a bubble: the on-surface colour, white in the dark theme
  // The language table of the moment; the thread sets it again before every layout, as a
  // language change replaces the table.
  const AppLocalizations *texts = nullptr;
  chat_display::ChatClock clock;

  static ChatThreadStyle of(const QWidget *widget, const chat_display::ChatClock &clock);
};

namespace chat_thread {

// The bubble colours: selected (any sender), own, another's.
QColor bubbleFill(bool mine, bool selected, bool dark);
inline const QColor kSelectedBorder{0x0F, 0x5F, 0x4C};
inline const QColor kPillFill = QColor::fromRgba(0xE61A1D1C);
inline constexpr int kBubbleMaxWidth = 420;

// "chat-date-yyyy-MM-dd".
QString dayKey(QDate day);

}  // namespace chat_thread

// A centred pill with the day's label, the same under both themes.
class DayPillItem : public ChatThreadItem {
 public:
  DayPillItem(ChatThreadItemHost *host, const ChatThreadStyle &style, QDate day, QString label);
  QString key() const override { return chat_thread::dayKey(day_); }
  int layout(int width) override;
  void paint(QPainter &painter) const override;
  QString accessibleName() const override { return label_; }
  QDate day() const { return day_; }
  const QString &label() const { return label_; }

 private:
  const ChatThreadStyle &style_;
  QDate day_;
  QString label_;
  int width_ = 0;
};

// The small ring at the top end while an older page loads; the view turns it.
class OlderPageRingItem : public ChatThreadItem {
 public:
  explicit OlderPageRingItem(ChatThreadItemHost *host) : ChatThreadItem(host) {}
  static QString itemKey() { return QStringLiteral("chat-older-page"); }
  QString key() const override { return itemKey(); }
  int layout(int width) override;
  void paint(QPainter &painter) const override;

 private:
  int width_ = 0;
};

// One message as a plain bubble on its sender's side.
class SimpleBubbleItem : public ChatThreadItem {
 public:
  struct Marks {
    bool isMine = false, isStarred = false, isSelected = false, selectionMode = false;
    QString note;
  };
  SimpleBubbleItem(ChatThreadItemHost *host, const ChatThreadStyle &style, ChatMessage message, Marks marks,
                   std::shared_ptr<const ChatMessageActions> actions);
  static QString keyOf(const ChatMessage &message) { return QStringLiteral("message-%1").arg(message.id); }
  QString key() const override { return keyOf(message_); }
  int layout(int width) override;
  void paint(QPainter &painter) const override;
  QString hitTest(QPoint point) const override;
  bool click(QPoint point, Qt::MouseButton button) override;
  bool longPress(QPoint point) override;
  QString accessibleName() const override;

  const ChatMessage &message() const { return message_; }
  QRect bubbleRect() const { return bubble_; }

 private:
  void showMenu(QPoint point);

  const ChatThreadStyle &style_;
  ChatMessage message_;
  Marks marks_;
  std::shared_ptr<const ChatMessageActions> actions_;
  QString text_, time_;
  QRect bubble_, textRect_, metaRect_;
};
