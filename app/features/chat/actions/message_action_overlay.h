// The floating menu of one chat message: the chat pane blurred behind it, the quick reactions
// above the message drawn at its place and a two-page action panel below it. Every entry but
// "More..." closes the overlay first and then runs. Also the react menu's row of quick
// reactions and the message preview the message info shows.
#pragma once

#include "core/records/chat_records.h"
#include "features/chat/thread/chat_thread_item.h"
#include "shared/window_overlay.h"

#include <QAbstractButton>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QWidgetAction>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVariantAnimation;

// How the preview draws a message: as the thread does, without any interaction.
struct MessagePreviewLook {
  ChatMessage message;
  bool isMine = false;
  bool isStarred = false;
  bool isSelected = false;
  std::optional<QString> note;
};
// Makes the item that draws a message in its preview form (the message bubble with
// previewOnly). Until one is set, a plain bubble with the message's text is drawn.
using MessagePreviewItemFactory =
    std::function<std::unique_ptr<ChatThreadItem>(ChatThreadItemHost *, const MessagePreviewLook &)>;
void setMessagePreviewItemFactory(MessagePreviewItemFactory factory);

// The message as the thread draws it, ignoring input; its object name is
// "message-action-preview-" followed by the message id.
class MessageContextPreview : public QWidget, private ChatThreadItemHost {
  Q_OBJECT
 public:
  explicit MessageContextPreview(MessagePreviewLook look, QWidget *parent = nullptr);
  ~MessageContextPreview() override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  // What draws the message.
  const ChatThreadItem *item() const { return item_.get(); }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void itemChanged(const ChatThreadItem *) override { update(); }
  void itemResized(const ChatThreadItem *) override { updateGeometry(); }
  QWidget *hostWidget() const override { return const_cast<MessageContextPreview *>(this); }
  QRect windowRect(const ChatThreadItem *, const QRect &itemRect) const override;

  MessagePreviewLook look_;
  std::unique_ptr<ChatThreadItem> item_;
};

// What the entries run; an absent one is not offered (info) or greyed out (report).
struct MessageActions {
  std::function<void(QString)> onReact;
  std::function<void()> onReply, onCopy, onForward, onShare, onPin, onToggleStar, onEdit, onAddNote, onInfo, onSelect,
      onReport, onDelete;
};

// Where the stack goes in a canvas (window coordinates): the blurred rectangle, the stack's
// top-left corner and its height limit; the stack is 288 wide.
struct MessageActionPlacement {
  QRect blur;
  QPoint topLeft;
  int maxHeight = 0;
};
MessageActionPlacement placeMessageActionStack(QSize canvas, QMargins safeArea, std::optional<QPoint> anchor,
                                               std::optional<QRect> bubbleRect, std::optional<QRect> paneRect,
                                               bool isMine);

// One entry of the panel: icon, label; a disabled tile is drawn at 35 % and does not react.
// Space or Return runs it from the keyboard.
class MessageActionTile : public QAbstractButton {
  Q_OBJECT
 public:
  MessageActionTile(const QString &icon, const QString &label, bool destructive, QWidget *parent = nullptr);
  bool destructive() const { return destructive_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  QString icon_;
  bool destructive_;
};

// The two pages of entries; "More..." flips between them without closing anything.
class MessageActionPanel : public QWidget {
  Q_OBJECT
 public:
  MessageActionPanel(ChatMessage message, bool isMine, bool isStarred, bool isSelected, MessageActions actions,
                     QWidget *parent = nullptr);
  bool showsMore() const { return showMore_; }
  QList<MessageActionTile *> tiles() const;
  // The tile labelled `label` on the page shown, or null.
  MessageActionTile *tile(const QString &label) const;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void build();

  ChatMessage message_;
  bool isMine_, isStarred_, isSelected_;
  MessageActions actions_;
  bool showMore_ = false;
  QWidget *entries_ = nullptr;
};

class MessageActionOverlay : public WindowOverlay {
  Q_OBJECT
 public:
  struct Options {
    MessagePreviewLook look;
    std::optional<QPoint> anchor;     // window coordinates
    std::optional<QRect> bubbleRect;  // window coordinates
    std::optional<QRect> paneRect;    // window coordinates
  };
  // Opens the overlay over `context`'s window; null (and nothing shown) for a message that is
  // still pending or has failed. Each action closes the overlay, then runs once it is gone.
  static MessageActionOverlay *open(QWidget *context, Options options, MessageActions actions);
  // The layer's fade and scale time; tests set 0.
  static void setAnimationDuration(int milliseconds);

  ~MessageActionOverlay() override;
  QWidget *stack() const { return stack_; }
  MessageActionPanel *panel() const { return panel_; }
  const MessageActionPlacement &placement() const { return placement_; }
  // Closes as a click outside the stack does.
  Q_INVOKABLE void dismiss();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  bool focusNextPrevChild(bool next) override;
  void windowResized() override;

 private:
  MessageActionOverlay(QWidget *context, Options options, MessageActions actions, QPixmap backdrop);
  MessageActions wrapped(MessageActions actions);
  void place();
  void animateTo(double end);

  Options options_;
  QPixmap backdrop_;
  MessageActionPlacement placement_;
  QWidget *stack_ = nullptr;
  MessageActionPanel *panel_ = nullptr;
  QVariantAnimation *animation_;
  double progress_ = 0;
  QPixmap stackImage_;
  bool closing_ = false;
  QPointer<QWidget> context_;
  std::function<void()> after_;
};

// The react menu's one entry: the quick reactions and a plus; a click closes the menu with the
// emoji, or with "__more_reactions__" for the plus.
class ReactionPopupEntry : public QWidgetAction {
  Q_OBJECT
 public:
  static inline const QString kMoreReactions = QStringLiteral("__more_reactions__");
  explicit ReactionPopupEntry(QObject *parent = nullptr);

 Q_SIGNALS:
  void chosen(const QString &value);

 protected:
  QWidget *createWidget(QWidget *parent) override;
};
