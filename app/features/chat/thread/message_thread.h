// The open conversation's messages: one widget that paints only what lies in the viewport over
// the wallpaper. Each display group (a message or a photo album), each day pill and the ring of
// a loading older page is a plain item with a cached height and top; a binary search over the
// tops finds the visible ones, and an item is laid out again only when what it shows, the width,
// the theme, the text size or the language changed. The scroll offset is kept as the distance
// from the newest end, so older pages arriving above leave the reader's place exactly where it
// was; only a switch of chat moves the view (to the newest message). Near the oldest end it asks
// the state for the next older page.
#pragma once

#include "core/records/chat_records.h"
#include "features/chat/common/chat_display.h"
#include "features/chat/screen/chat_slots.h"
#include "features/chat/thread/chat_thread_item.h"
#include "features/chat/thread/chat_thread_items.h"
#include "features/chat/thread/message_thread_keyboard.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

struct MessageBubbleOptions;
class AppLocalizations;
class AppState;
class BusySpinner;
class QLabel;

class Messages : public QAbstractScrollArea, private ChatThreadItemHost {
  Q_OBJECT
 public:
  // Paging starts when the oldest end is this close.
  static constexpr int kPagingDistance = 240;

  explicit Messages(ChatMessageActions actions, QWidget *parent = nullptr);
  ~Messages() override;

  // What the chat screen shows; loading flags, preferences and the user come from the state.
  void setMessages(const ChatRoom &chat, const QString &searchQuery, const QSet<qint64> &starred,
                   const QSet<qint64> &selected, const QMap<qint64, QString> &notes);
  // The conversation was closed: the next one shown, the same one too, opens at the newest.
  void forgetChat() { hasChat_ = false; }
  // The state's upload progress changed: only the rings of the pending messages follow.
  void updateUploadProgress();
  // The present and the time zone the day pills are made against (tests); none: the system's.
  void setClock(std::optional<chat_display::ChatClock> clock);

  // The items from the top (oldest, or the ring) to the bottom (newest).
  int itemCount() const { return int(entries_.size()); }
  ChatThreadItem *item(int index) const;
  QString itemKey(int index) const;
  // The item's rectangle in viewport coordinates.
  QRect itemRect(int index) const;
  // The index of the item under a viewport point, or -1.
  int itemIndexAt(QPoint point) const;
  // The messages of the shown groups.
  int shownMessageCount() const { return shownMessages_; }
  int groupCount() const { return groups_; }

  // The distance from the newest end, and its largest value.
  int scrollOffset() const { return fromNewest_; }
  int maxScrollOffset() const;
  void setScrollOffset(int offset);

  bool showsSpinner() const;
  // The "no match" text while it is shown, else empty.
  QString noMatchText() const;
  // How often the wallpaper layer was drawn, and how many item layouts ran (tests, benchmark).
  int wallpaperPaints() const { return wallpaperPaints_; }
  qint64 layoutCount() const { return layouts_; }
  // The bytes held by the layout caches (benchmark), and how many items are held with their
  // layout: those near the viewport only, whatever the chat's length.
  qint64 layoutCacheBytes() const;
  int heldItemCount() const;
  // Paints the viewport into `painter` as a paint event does (benchmark).
  void paintViewport(QPainter &painter, const QRect &clip);
  // The keyboard's place in the thread (the accessibility interface moves it too).
  ThreadKeyboard &keyboard() { return keyboard_; }
  const ThreadKeyboard &keyboard() const { return keyboard_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool viewportEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

 private:
  enum ItemKind { Ring, Pill, Message, Album };
  // The kind and the number (the message, the album's oldest message, the day's Julian number).
  using ItemId = std::pair<int, qint64>;
  struct Entry {
    // A group's item is made when it is first laid out or asked for, so that opening a long
    // chat costs the items of a screen or two, not one per message.
    mutable std::unique_ptr<ChatThreadItem> item;
    ItemId id;
    size_t shows = 0;       // what the item shows; another value makes a new item
    int height = -1;        // the last layout's height, or an estimate; -1: none yet
    bool measured = false;  // the height is the layout's for the current width and look
    bool laidOut = false;   // the item is held, laid out for the current width and look
    int top = 0;
    // Groups only: the day, the oldest message's place in the chat's list and the group's size
    // (its messages follow one another there), and whether they are the user's own.
    std::optional<QDate> day;
    qsizetype first = 0;
    int count = 0;
    bool mine = false;
  };

  // What the thread reads of each message of the chat's list, kept per record so that a list
  // that changed in a few records is read in those only.
  struct RecordFacts {
    qint64 id = 0;
    qint64 senderId = 0;
    size_t shows = 0;  // what the message shows
    bool imageOnly = false;
  };

  ChatThreadItemHost *host() { return this; }
  void updateRecordFacts();
  // ChatThreadItemHost
  void itemChanged(const ChatThreadItem *item) override;
  void itemResized(const ChatThreadItem *item) override;
  QWidget *hostWidget() const override;
  QRect windowRect(const ChatThreadItem *item, const QRect &itemRect) const override;

  void rebuild();
  // The entry's item, made now if it is a group's that was not needed before.
  ChatThreadItem *itemOf(const Entry &entry) const;
  std::unique_ptr<ChatThreadItem> makeGroupItem(const Entry &entry);
  // A pending message's upload progress as the state has it now, else as the message has it.
  std::optional<double> uploadProgressOf(const ChatMessage &message) const;
  void restyle();
  // Lays out what needs it, places every item and sets the scroll bar from the offset.
  void place();
  void syncScrollBar();
  int contentHeight() const { return contentHeight_; }
  // The top of the viewport in content coordinates.
  int viewTop() const;
  int indexOf(const ChatThreadItem *item) const;
  void loadOlderIfNeeded();
  void scheduleLoadCheck();
  void scheduleMidnight();
  chat_display::ChatClock clock() const;
  void updateWallpaper();
  void showOverlay();
  void press(QPoint at, Qt::MouseButton button);
  MessageBubbleOptions bubbleOptions(ChatMessage message, bool mine, bool selectionMode,
                                     std::shared_ptr<const ChatMessageActions> actions);

  ChatMessageActions actions_;
  // Shared by the bubbles; only another's message can be reported.
  std::shared_ptr<const ChatMessageActions> ownActions_, othersActions_;
  QPointer<AppState> state_;
  std::optional<chat_display::ChatClock> clock_;
  ChatThreadStyle style_;

  // The last inputs, to build again on a change of the clock, the language or the theme.
  ChatRoom chat_;
  bool hasChat_ = false;
  QString wallpaperKey_;  // what the last rebuild showed, to skip an announcement that changed none of it
  qint64 userId_ = 0;
  bool readReceipts_ = true;
  QString query_;
  QSet<qint64> starred_, selected_;
  QMap<qint64, QString> notes_;

  std::vector<Entry> entries_;
  // The facts of each message of `factsOf_` (the list the last rebuild read, held so that its
  // records stay alive), in its order.
  std::vector<RecordFacts> recordFacts_;
  ChatMessageList factsOf_;
  // The day pills' labels, for the language and the day of today they were made in.
  QHash<QDate, QString> dayLabels_;
  const AppLocalizations *labelTexts_ = nullptr;
  QString labelLanguage_;
  QDate labelToday_;
  int contentHeight_ = 0;
  int layoutWidth_ = -1;
  int fromNewest_ = 0;
  int shownMessages_ = 0;
  int groups_ = 0;
  qsizetype messageCount_ = -1;
  bool loadingOlder_ = false;
  bool firstPainted_ = false;
  bool spinner_ = false;
  bool noMatch_ = false;
  bool adjustingScrollBar_ = false;
  qint64 layouts_ = 0;

  // The wallpaper colour, and the doodle layer drawn on it once per size, colour and brightness:
  // a paint copies the opaque layer instead of filling the colour and blending the doodles.
  QColor wallpaper_;
  bool doodles_ = true;
  QPixmap doodleLayer_;
  std::optional<bool> doodleDark_;
  QColor doodleGround_;
  int wallpaperPaints_ = 0;

  BusySpinner *spinnerWidget_;
  QLabel *noMatchLabel_;
  QTimer ringTurn_;
  QTimer midnight_;
  QTimer longPress_;
  ThreadKeyboard keyboard_{this};

  // The pointer: the pressed item and point, and whether a long press used the press.
  ChatThreadItem *pressed_ = nullptr;
  QPoint pressPoint_;
  bool longPressed_ = false;
  int hovered_ = -1;
};
