// The filter chips above the conversation list: "All", "Unread", "Favorites", "Messages via
// ad" and "Archived", each with the number of held chats it would show. One horizontally
// scrolling row without a scroll bar; while the pointer is over it, round chevrons at its ends
// scroll it by 140.
#pragma once

#include "core/records/chat_records.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QScrollArea;
class QVariantAnimation;

// One chip: its label, or the label, a blank and the count when the count is above 0.
class ChatFilterChip : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ChatFilterChip(QWidget *parent = nullptr);
  void setChip(const QString &label, int count, bool selected);
  bool isSelected() const { return selected_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  bool selected_ = false;
};

class ChatFilterChips : public QWidget {
  Q_OBJECT
 public:
  static const QStringList &keys();

  explicit ChatFilterChips(std::function<void(const QString &)> onSelected, QWidget *parent = nullptr);
  // `chats` is the whole list the state holds (the inbox, or the archived chats).
  void setChats(const QList<ChatRoom> &chats, const QString &selectedFilter);
  ChatFilterChip *chip(const QString &key) const;
  QScrollArea *row() const { return scroll_; }
  QAbstractButton *backButton() const { return back_; }
  QAbstractButton *forwardButton() const { return forward_; }
  void retranslate();

  // The chip counts of "unread", "favorite", "ads" and "archived" over `chats`.
  struct Counts {
    int unread = 0, favorite = 0, ads = 0, archived = 0;
  };
  static Counts countsOf(const QList<ChatRoom> &chats);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void refreshChips();
  void updateScrollButtons();
  void scrollBy(int delta);

  std::function<void(const QString &)> onSelected_;
  QScrollArea *scroll_;
  QHBoxLayout *chipRow_;
  QList<ChatFilterChip *> chips_;
  QAbstractButton *back_;
  QAbstractButton *forward_;
  QVariantAnimation *scrolling_ = nullptr;
  Counts counts_;
  QString selected_ = QStringLiteral("all");
  bool hovered_ = false, canBack_ = false, canForward_ = false;
};
