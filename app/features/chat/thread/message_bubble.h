// One chat message of the thread as a painted item: the bubble on the sender's side with its
// forwarded label, reply quote, text or deleted placeholder, link and location cards,
// attachment, time, edited and delivery marks, star and note chips, the reaction chips under
// it, the react and actions buttons beside it and, while selecting, the checkbox before it.
// A text of any length shows its beginning (shared/long_text.h) with "Show all" under it, which
// opens the whole text; so laying out, painting and reading the bubble cost what it shows.
#pragma once

#include "core/records/chat_records.h"
#include "features/chat/thread/chat_bubble_style.h"
#include "features/chat/thread/chat_thread_item.h"
#include "features/chat/thread/message_bubble_rules.h"

#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class AttachmentPreview;
class LinkPreviewCard;
class LocationPreviewCard;

class QObject;
class UrlLauncher;

struct MessageBubbleOptions {
  ApiClient *api = nullptr;
  ChatMessage message;
  bool isMine = false;
  bool isStarred = false;
  bool isSelected = false;
  bool selectionMode = false;  // at least one message of the chat is selected
  std::optional<QString> note;
  bool readReceiptsEnabled = true;  // the user's "read_receipts_enabled"

  // The thread's handlers, bound to the message.
  std::function<void(const QString &emoji)> onReact;
  std::function<void()> onReply, onCopy, onForward, onPin, onToggleStar, onEdit, onAddNote, onSelect, onDelete, onRetry;
  std::function<void()> onReport;  // only for another's message when the chat offers reports
  // Opens the message's action overlay at `anchor` for the bubble column `bubbleRect`, both in
  // window coordinates.
  std::function<void(QPoint anchor, QRect bubbleRect)> onOpenActions;

  bool previewOnly = false;         // drawn without any interaction (the action overlay's copy)
  UrlLauncher *launcher = nullptr;  // null: the desktop's
};

class MessageBubble : public ChatThreadItem {
 public:
  static constexpr int kButtonSize = 28;
  static constexpr int kButtonGap = 1;
  static constexpr int kButtonDrop = 5;
  static constexpr int kCheckboxArea = 40;
  static constexpr int kRowPadding = 3;

  MessageBubble(ChatThreadItemHost *host, MessageBubbleOptions options);
  ~MessageBubble() override;

  // New marks or a new version of the same message; picture loads stay for the same files.
  void setOptions(MessageBubbleOptions options);
  // A step of the message's upload: only the progress ring changes, the layout stays.
  void setUploadProgress(std::optional<double> progress);
  const MessageBubbleOptions &options() const { return options_; }
  const ChatMessage &message() const { return options_.message; }
  QRect bubbleRect() const { return partRect(QStringLiteral("bubble")); }

  QString key() const override;
  // The key of the bubble of the message `id`.
  static QString keyOf(qint64 id);
  int layout(int width) override;
  void paint(QPainter &painter) const override;
  QString hitTest(QPoint point) const override;
  QString toolTipAt(QPoint point) const override;
  bool click(QPoint point, Qt::MouseButton button) override;
  bool longPress(QPoint point) override;
  void hover(std::optional<QPoint> point) override;
  QString accessibleName() const override;

  // What the bubble shows, for the thread and its tests.
  bubble_rules::MetaPlacement metaPlacement() const { return placement_; }
  bubble_rules::DeliveryMark deliveryMark() const;
  QString timeText() const { return time_; }
  QStringList reactionChips() const { return chips_; }
  // Rectangles in item coordinates: "bubble", "column", "checkbox", "react", "actions", "retry",
  // "meta", "forwarded", "quote", "text", "show-all", "deleted", "link", "location", "attachment",
  // "raw-type", "starred", "note", "reactions"; empty when the part is absent.
  QRect partRect(const QString &part) const;
  QStringList parts() const;
  AttachmentPreview *attachment() const { return attachment_; }
  LinkPreviewCard *linkCard() const { return link_.get(); }
  LocationPreviewCard *locationCard() const { return location_.get(); }
  // The react button's menu while it is open.
  QMenu *reactMenu() const { return reactMenu_; }
  // Opens the action overlay as the actions button does; nothing for pending or failed messages.
  bool openActionOverlay(std::optional<QPoint> fallback);
  // Whether the bubble shows only the beginning of the message's text, and "Show all".
  bool showsBeginningOnly() const { return cut_; }
  // Opens the whole text over the window, as "Show all" does; false when it is all shown.
  bool showAll();

 private:
  void build();
  void openReactMenu();
  void changed();

  MessageBubbleOptions options_;
  std::unique_ptr<QObject> context_;  // parent of the picture loads, receiver of their signals
  AttachmentPreview *attachment_ = nullptr;
  std::unique_ptr<LinkPreviewCard> link_;
  std::unique_ptr<LocationPreviewCard> location_;
  QPointer<QMenu> reactMenu_;

  // The last layout.
  int width_ = -1;
  int height_ = 0;
  BubbleStyle style_;
  bubble_rules::MetaPlacement placement_ = bubble_rules::MetaPlacement::None;
  QString time_;
  QString forwarded_, reactLabel_, actionsLabel_, deletedLabel_, retryLabel_, showAllLabel_;
  QString language_;
  // What the bubble shows of the text (its beginning), and whether the text goes on.
  QString shown_;
  bool cut_ = false;
  QString rawType_;
  QString note_;
  // The quote's lines as drawn, cut to the quote's width.
  QString quoteName_, quoteText_;
  QStringList chips_;
  QHash<QString, QRect> rects_;
  QList<QRect> chipRects_;
  std::unique_ptr<QTextLayout> text_;
  QPointF textOrigin_;
  // Within the text piece: the "Show all" row, and the baseline of the last row (the text's last
  // line, or "Show all") that an inline meta sits on.
  QRectF showAllRow_;
  qreal lastBaseline_ = 0;
  QSize metaSize_;
  QPoint metaOrigin_;
  QString hovered_;
};

// Makes the message action overlay and the message info draw their message as this bubble in
// its preview form; installing it again changes nothing.
void useBubblesForMessagePreviews();
