// Paints the rows of the conversation list: avatar, title with pin and mute marks, the context
// line, the preview (typing, draft, last message), the time, the unread badge and the menu
// button, and behind a slid row its swipe actions. Only the rows in sight are painted; what a
// row shows is worked out when it is painted.
#pragma once

#include "features/chat/list/conversation_list_model.h"

#include <QFont>
#include <QStyledItemDelegate>

class AppLocalizations;
class ChatAvatarPictures;
class ConversationSwipe;
namespace chat_display {
struct ChatClock;
}

// What one row shows.
struct ConversationRowLook {
  enum class Preview { typing, draft, message };
  QString title;
  bool unread = false;  // bold title, accented time, a badge
  bool pinned = false;
  bool muted = false;
  QString context;
  Preview previewKind = Preview::message;
  QString preview;  // the typing text, the draft's text (after "Draft: ") or the message preview
  QString time;
  QString badge;  // the count; empty for the dot of a chat only marked unread
  QString initials;
  QString pictureUrl;
  bool open = false;
  // The swipe actions' labels: "Read"/"Unread", "Pin"/"Unpin", "More", "Archive"/"Inbox".
  QString readAction, pinAction, archiveAction;
};

ConversationRowLook conversationRowLook(const ConversationRow &row, const AppLocalizations &texts,
                                        const chat_display::ChatClock &clock);
// What a screen reader hears after the row's title: the context, the preview, the time, the
// unread count and the pinned and muted marks.
QString conversationRowDescription(const ConversationRowLook &look, const AppLocalizations &texts);

class ConversationRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  enum class SwipeAction { none, read, pin, more, archive };
  static constexpr int kMarginH = 8;
  static constexpr int kMarginV = 3;

  ConversationRowDelegate(ConversationListModel *model, ConversationSwipe *swipe, QWidget *view);
  // Reads fonts and colours again (theme, text size).
  void restyle();
  int rowHeight() const { return rowHeight_; }

  // The row's card inside the item's rectangle, and its parts as they rest (not slid).
  static QRect cardRect(const QRect &item);
  QRect menuRect(const QRect &item) const;
  QRect badgeRect(const QRect &item, const ConversationRowLook &look) const;
  // The swipe action under `pos` of a row slid by `offset` (a share of its width).
  static SwipeAction actionAt(const QRect &item, double offset, const QPoint &pos);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

 private:
  void paintPanes(QPainter &painter, const QRect &card, double offset, const ConversationRowLook &look) const;
  void paintContent(QPainter &painter, const QRect &card, const ConversationRowLook &look) const;

  ConversationListModel *model_;
  ConversationSwipe *swipe_;
  QWidget *view_;
  ChatAvatarPictures *pictures_;
  QFont title_, titleBold_, context_, preview_, previewStrong_, time_, timeStrong_, badge_, pane_;
  int rowHeight_ = 84;
};
