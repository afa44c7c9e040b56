// The thread's own small items: the day pill above each local day's oldest group and the ring at
// the top while an older page loads. What they share comes from one style that the thread makes
// again when the theme, the text size or the language changes.
#pragma once

#include "features/chat/common/chat_display.h"
#include "features/chat/thread/chat_thread_item.h"

#include <QColor>
#include <QDate>
#include <QFont>

class AppLocalizations;

struct ChatThreadStyle {
  bool dark = false;
  QFont pill;
  // The language table of the moment; the thread sets it again before every layout, as a
  // language change replaces the table.
  const AppLocalizations *texts = nullptr;
  chat_display::ChatClock clock;

  static ChatThreadStyle of(const QWidget *widget, const chat_display::ChatClock &clock);
};

namespace chat_thread {

inline const QColor kPillFill = QColor::fromRgba(0xE61A1D1C);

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
