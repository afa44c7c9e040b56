#include "features/chat/thread/message_thread.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/actions/message_action_overlay.h"
#include "features/chat/actions/message_info.h"
#include "features/chat/actions/message_operations.h"
#include "features/chat/media/chat_media_grouping.h"
#include "features/chat/media/photo_album.h"
#include "features/chat/screen/chat_pane_bounds.h"
#include "features/chat/thread/chat_local_days.h"
#include "features/chat/thread/chat_wallpaper.h"
#include "features/chat/thread/message_bubble.h"
#include "features/chat/thread/message_thread_accessible.h"
#include "l10n/app_localizations_scope.h"
#include "shared/busy_spinner.h"
#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace {

constexpr int kSide = 16;  // space left and right of the items
constexpr int kEdge = 10;  // space above the oldest and below the newest item
constexpr int kGap = 6;    // space between items
constexpr int kRingTurnMs = 50;
// Laid out beyond the top of the viewport, so that a scroll finds its items ready.
constexpr int kLayoutMargin = 1200;
// A group's item further than this from the viewport is let go: its height stays, and it is
// made and laid out again when scrolling brings it back within the layout margin. So the items
// held are a few screens' worth, however long the chat.
constexpr int kKeepDistance = 2 * kLayoutMargin;
// The height of an item not laid out yet, before any item was.
constexpr int kEstimatedHeight = 64;
// The doodle layer grows in steps of this many pixels.
constexpr int kDoodleStep = 256;

const void *dataOf(const std::optional<QString> &text) { return text ? text->constData() : nullptr; }

// What a message shows: a different value makes its item anew. Records are never changed in
// place and every item holds its messages, so text that sits in the same buffer is the same text:
// comparing buffers keeps this cheap for thousands of messages. An upload's progress is not part
// of it: a step changes only the bubble's ring, never the bubble and its picture.
size_t recordShows(const ChatMessage &m) {
  return qHashMulti(0, m.id, dataOf(m.body), m.status.constData(), dataOf(m.createdAt), dataOf(m.editedAt),
                    m.isDeletedForEveryone, dataOf(m.readAt), dataOf(m.deliveredAt), dataOf(m.attachmentUrl),
                    dataOf(m.attachmentName), m.localBytes.has_value(), m.replyTo.get(), m.reactions.constData(),
                    m.reactions.size(), m.messageType.constData());
}

// The language table above the widget; none before the widget is placed under one.
const AppLocalizations *textsAbove(const QObject *place) {
  for (const QObject *o = place; o; o = o->parent())
    if (auto *scope = o->findChild<AppLocalizationsScope *>(QString(), Qt::FindDirectChildrenOnly))
      return &scope->localizations();
  return nullptr;
}

// Whether the message matches the lower-cased query: body, attachment name and sender's name.
bool matches(const ChatMessage &m, const QString &query) {
  const QString text = m.body.value_or(QString()) + QLatin1Char(' ') + m.attachmentName.value_or(QString()) +
                       QLatin1Char(' ') + m.sender.name;
  return text.toLower().contains(query);
}

}  // namespace

Messages::Messages(ChatMessageActions actions, QWidget *parent)
    : QAbstractScrollArea(parent),
      actions_(std::move(actions)),
      spinnerWidget_(new BusySpinner(36, viewport())),
      noMatchLabel_(plainLabel({}, viewport())) {
  setObjectName(QStringLiteral("messageThread"));
  installMessageThreadAccessibility();
  useBubblesForMessagePreviews();
  ChatMessageActions own = actions_;
  own.report = nullptr;
  ownActions_ = std::make_shared<const ChatMessageActions>(std::move(own));
  othersActions_ = std::make_shared<const ChatMessageActions>(actions_);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  verticalScrollBar()->setSingleStep(40);
  spinnerWidget_->hide();
  noMatchLabel_->setObjectName(QStringLiteral("threadNoMatch"));
  noMatchLabel_->setAlignment(Qt::AlignCenter);
  noMatchLabel_->setWordWrap(true);
  applyTextStyle(noMatchLabel_, &AppTypography::bodyLarge, TextTone::muted);
  noMatchLabel_->hide();
  ringTurn_.setInterval(kRingTurnMs);
  connect(&ringTurn_, &QTimer::timeout, this, [this] {
    if (!entries_.empty() && loadingOlder_) viewport()->update(itemRect(0));
  });
  midnight_.setSingleShot(true);
  connect(&midnight_, &QTimer::timeout, this, [this] {
    rebuild();
    scheduleMidnight();
  });
  longPress_.setSingleShot(true);
  longPress_.setInterval(photo_album::kLongPressMs);
  connect(&longPress_, &QTimer::timeout, this, [this] {
    const int index = indexOf(pressed_);
    pressed_ = nullptr;
    if (index < 0) return;
    const QRect r = itemRect(index);
    ChatThreadItem *target = item(index);
    // The item's gesture may rebuild the thread: nothing of it is touched afterwards.
    longPressed_ = target->longPress(pressPoint_ - r.topLeft());
  });
  restyle();
  scheduleMidnight();
}

Messages::~Messages() = default;

chat_display::ChatClock Messages::clock() const { return clock_ ? *clock_ : chat_display::ChatClock::system(); }

void Messages::setClock(std::optional<chat_display::ChatClock> clock) {
  clock_ = std::move(clock);
  style_.clock = this->clock();
  rebuild();
  scheduleMidnight();
}

void Messages::setMessages(const ChatRoom &chat, const QString &searchQuery, const QSet<qint64> &starred,
                           const QSet<qint64> &selected, const QMap<qint64, QString> &notes) {
  if (!state_) state_ = AppState::of(this);
  const bool switched = !hasChat_ || chat.id != chat_.id;
  // An announcement that changed nothing shown here (another chat, the board, a typing mark) costs
  // a few comparisons: the lists are shared, never edited, so the same buffer is the same list.
  const bool loadingOlder = state_ && state_->chats().isLoadingOlderChatMessages(chat.id);
  const bool loadingFirst = state_ && state_->chats().isLoadingInitialChatMessages(chat.id);
  if (!switched && chat.messages.constData() == chat_.messages.constData() &&
      chat.messages.size() == chat_.messages.size() && chat.messagesLoaded == chat_.messagesLoaded &&
      chat.hasOlderMessages == chat_.hasOlderMessages && searchQuery == query_ && starred == starred_ &&
      selected == selected_ && notes == notes_ && loadingOlder == loadingOlder_ &&
      (loadingFirst && !chat.messagesLoaded) == spinner_ &&
      (!state_ || (state_->preferences().current().chatWallpaperKey == wallpaperKey_ &&
                   state_->preferences().current().chatWallpaperDoodles == doodles_ &&
                   state_->preferences().current().readReceiptsEnabled == readReceipts_ &&
                   (state_->session().user() ? state_->session().user()->id : 0) == userId_)))
    return;
  const bool countChanged = chat.messages.size() != messageCount_;
  if (switched) {
    // Nothing of the other conversation is kept.
    entries_.clear();
    recordFacts_.clear();
    factsOf_.clear();
    pressed_ = nullptr;
    hovered_ = -1;
  }
  chat_ = chat;
  hasChat_ = true;
  messageCount_ = chat.messages.size();
  query_ = searchQuery;
  starred_ = starred;
  selected_ = selected;
  notes_ = notes;
  rebuild();
  if (switched) {
    setScrollOffset(0);
    scheduleLoadCheck();
  } else if (countChanged) {
    scheduleLoadCheck();
  }
}

void Messages::updateRecordFacts() {
  // The previous list is still held here, so a record at the same address is the same record;
  // its facts are taken over without reading it again. A page above, new messages below and a
  // replaced message each leave the rest of the list where it was, only moved.
  const QList<ChatMessageList::Record> &now = chat_.messages.records();
  const QList<ChatMessageList::Record> &before = factsOf_.records();
  std::vector<RecordFacts> facts(size_t(now.size()));
  qsizetype shift = -1;
  if (!before.isEmpty())
    for (qsizetype k = 0; k < now.size() && shift < 0; ++k)
      if (now[k].get() == before.first().get()) shift = k;
  for (qsizetype k = 0; k < now.size(); ++k) {
    const qsizetype old = shift < 0 ? -1 : k - shift;
    if (old >= 0 && old < before.size() && before[old].get() == now[k].get()) {
      facts[size_t(k)] = recordFacts_[size_t(old)];
      continue;
    }
    const ChatMessage &m = *now[k];
    facts[size_t(k)] = RecordFacts{m.id, m.sender.id, recordShows(m), isImageOnlyChatMessage(m)};
  }
  recordFacts_ = std::move(facts);
  factsOf_ = chat_.messages;
}

void Messages::rebuild() {
  style_.texts = textsAbove(this);
  if (style_.texts) noMatchLabel_->setText(style_.texts->noMessagesMatch());
  const std::optional<UserProfile> user = state_ ? state_->session().user() : std::nullopt;
  spinner_ = hasChat_ && !chat_.messagesLoaded && state_ && state_->chats().isLoadingInitialChatMessages(chat_.id);
  const bool loadingOlder = hasChat_ && state_ && state_->chats().isLoadingOlderChatMessages(chat_.id);
  const QString key = state_ ? state_->preferences().current().chatWallpaperKey : QStringLiteral("default");
  wallpaperKey_ = key;
  readReceipts_ = !state_ || state_->preferences().current().readReceiptsEnabled;
  userId_ = user ? user->id : 0;
  doodles_ = state_ ? state_->preferences().current().chatWallpaperDoodles : true;
  wallpaper_ = chat_wallpaper::wallpaperColor(key, style_.dark);
  updateWallpaper();

  const QString query = query_.trimmed().toLower();
  // Pointers into the chat's list, newest first, and their places in it: a thread of thousands
  // is never copied.
  QList<const ChatMessage *> visible;
  QList<qsizetype> places;
  // While the first page loads, only the spinner shows.
  if (hasChat_ && !spinner_) {
    visible.reserve(chat_.messages.size());
    places.reserve(chat_.messages.size());
    for (qsizetype k = chat_.messages.size() - 1; k >= 0; --k) {
      const ChatMessage &m = chat_.messages[k];
      if (!query.isEmpty() && !matches(m, query)) continue;
      visible.append(&m);
      places.append(k);
    }
  }
  updateRecordFacts();
  const chat_display::ChatClock now = clock();
  // No albums while searching.
  const auto factsAt = [&](qsizetype k) -> const RecordFacts & { return recordFacts_[size_t(places[k])]; };
  const QList<int> sizes = query.isEmpty()
                               ? imageOnlyGroupSizes(
                                     visible.size(), [&](qsizetype k) { return factsAt(k).imageOnly; },
                                     [&](qsizetype k) { return factsAt(k).senderId; },
                                     [&](qsizetype k) -> const ChatMessage & { return *visible[k]; }, now.zone)
                               : QList<int>(visible.size(), 1);
  noMatch_ = !spinner_ && visible.isEmpty() && !query.isEmpty();
  shownMessages_ = int(visible.size());
  groups_ = int(sizes.size());

  // The items that still show the same thing are kept with their layout. Both lists run from
  // the oldest, so the old one is walked alongside; a page arriving at either end, a search or a
  // removal only skips a stretch of it. An item not found close ahead is made anew.
  constexpr qsizetype kLookAhead = 64;
  std::vector<Entry> old = std::move(entries_);
  entries_.clear();
  entries_.reserve(sizes.size() * 1.05 + 2);
  qsizetype cursor = 0;
  // A day's pill is looked for after its group, hence the short look back. A kept entry is
  // taken out of the old list, and its place there marked as taken.
  const ItemId taken{-1, 0};
  const auto reuse = [&](ItemId id, size_t shows) -> std::optional<Entry> {
    const qsizetype end = std::min<qsizetype>(qsizetype(old.size()), cursor + kLookAhead);
    for (qsizetype k = std::max<qsizetype>(0, cursor - 2); k < end; ++k) {
      Entry &candidate = old[k];
      if (candidate.id != id) continue;
      cursor = std::max(cursor, k + 1);
      if (candidate.shows != shows) return std::nullopt;
      std::optional<Entry> kept(std::move(candidate));
      candidate.id = taken;
      return kept;
    }
    return std::nullopt;
  };
  const auto add = [&](ItemId id, size_t shows, std::unique_ptr<ChatThreadItem> item) {
    Entry entry;
    entry.item = std::move(item);
    entry.id = id;
    entry.shows = shows;
    entries_.push_back(std::move(entry));
    return &entries_.back();
  };

  if (loadingOlder) {
    const ItemId ring{Ring, 0};
    if (std::optional<Entry> kept = reuse(ring, 0))
      entries_.push_back(std::move(*kept));
    else
      add(ring, 0, std::make_unique<OlderPageRingItem>(host()));
  }
  loadingOlder_ = loadingOlder;

  const qint64 me = user ? user->id : 0;
  ChatLocalDays localDays(now.zone);
  // The pills' labels stay while the language and the day of today do.
  const QDate today = now.now.toTimeZone(now.zone).date();
  if (style_.texts != labelTexts_ || (style_.texts && style_.texts->languageCode() != labelLanguage_) ||
      today != labelToday_) {
    dayLabels_.clear();
    labelTexts_ = style_.texts;
    labelLanguage_ = style_.texts ? style_.texts->languageCode() : QString();
    labelToday_ = today;
  }
  std::optional<QDate> olderDay;
  qsizetype start = visible.size();
  for (qsizetype g = sizes.size() - 1; g >= 0; --g) {
    start -= sizes[g];
    const ChatMessage *const *members = visible.constData() + start;  // newest first
    const qsizetype count = sizes[g];
    const ChatMessage &newest = *members[0];
    const RecordFacts &newestFacts = factsAt(start);
    // Never one's own while signed out.
    const bool mine = user && newestFacts.senderId == me;
    // What the group shows, from what its messages show.
    size_t shows = qHashMulti(0, mine, !selected_.isEmpty(), count);
    const bool marks = !starred_.isEmpty() || !selected_.isEmpty() || !notes_.isEmpty();
    for (qsizetype i = 0; i < count; ++i) {
      const RecordFacts &member = factsAt(start + i);
      shows = qHashMulti(shows, member.shows);
      if (marks)
        shows = qHashMulti(shows, starred_.contains(member.id), selected_.contains(member.id), notes_.value(member.id));
    }
    const bool album = count > 1;
    const ItemId id = album ? ItemId{Album, factsAt(start + count - 1).id} : ItemId{Message, newestFacts.id};
    std::optional<Entry> kept = reuse(id, shows);
    const std::optional<QDate> day = kept ? kept->day : localDays.groupDay(members, count);
    const bool firstOfDay = g == sizes.size() - 1 || !olderDay || *olderDay != day;
    if (day && firstOfDay && style_.texts) {
      auto label = dayLabels_.constFind(*day);
      if (label == dayLabels_.cend())
        label = dayLabels_.insert(*day, chat_display::chatDateLabel(*style_.texts, *day, now));
      const size_t pillShows = qHash(*label);
      const ItemId pill{Pill, day->toJulianDay()};
      if (std::optional<Entry> kept = reuse(pill, pillShows))
        entries_.push_back(std::move(*kept));
      else
        add(pill, pillShows, std::make_unique<DayPillItem>(host(), style_, *day, *label));
    }
    olderDay = day;
    Entry *entry = nullptr;
    if (kept) {
      // Only this client's unsent messages (negative ids) have an upload in progress; the others
      // are not looked at, as a long chat keeps thousands of entries.
      if (newestFacts.id < 0)
        if (auto *bubble = dynamic_cast<MessageBubble *>(kept->item.get()))
          if (const std::optional<double> progress = uploadProgressOf(newest);
              bubble->message().uploadProgress != progress)
            bubble->setUploadProgress(progress);
      entries_.push_back(std::move(*kept));
      entry = &entries_.back();
    } else {
      entry = add(id, shows, nullptr);
      entry->day = day;
    }
    // Without a search a group's messages follow one another in the chat's list; while
    // searching every group is one message.
    entry->first = places[start + count - 1];
    entry->count = int(count);
    entry->mine = mine;
  }
  if (pressed_ && indexOf(pressed_) < 0) pressed_ = nullptr;
  hovered_ = -1;
  place();
  showOverlay();
  if (loadingOlder_ && isVisible())
    ringTurn_.start();
  else
    ringTurn_.stop();
  viewport()->update();
}

std::optional<double> Messages::uploadProgressOf(const ChatMessage &message) const {
  if (message.id < 0 && state_)
    if (const std::optional<double> progress = state_->chats().uploadProgress(message.id)) return progress;
  return message.uploadProgress;
}

void Messages::updateUploadProgress() {
  if (!hasChat_) return;
  // This client's unsent messages come last in the chat's list, so the walk from the newest
  // ends at the first message the server has.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->id.first == Pill || it->id.first == Ring) continue;
    if (it->id.first != Message || it->id.second > 0) break;
    auto *bubble = dynamic_cast<MessageBubble *>(it->item.get());
    if (!bubble) continue;
    const std::optional<double> progress = uploadProgressOf(chat_.messages.at(it->first));
    if (bubble->message().uploadProgress != progress) bubble->setUploadProgress(progress);
  }
}

void Messages::place() {
  style_.texts = textsAbove(this);
  const int width = qMax(0, viewport()->width() - 2 * kSide);
  if (width != layoutWidth_) {
    layoutWidth_ = width;
    // The old heights stay as estimates until each item is laid out again.
    for (Entry &e : entries_) e.measured = e.laidOut = false;
  }
  // Measured: every item from the newest up to a margin above the viewport, so that the distance
  // from the newest (the reader's place) is exact. Older items keep their last height or the
  // average one until scrolling brings them near. Distances here run from the content's bottom.
  const int viewHeight = viewport()->height();
  const qint64 reach = qint64(fromNewest_) + viewHeight + kLayoutMargin;
  qint64 fromBottom = kEdge;
  qint64 measured = 0;
  int count = 0;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    Entry &e = *it;
    if (!e.measured && fromBottom <= reach) {
      e.height = itemOf(e)->layout(width);
      e.measured = e.laidOut = true;
      ++layouts_;
    }
    if (e.measured) {
      measured += e.height;
      ++count;
    } else if (e.height < 0) {
      e.height = count ? int(measured / count) : kEstimatedHeight;
    }
    fromBottom += e.height + kGap;
  }
  // The place the viewport will have (an offset beyond the oldest end is brought back first).
  // Held with their layout: the items within the margin around it, and those still within the
  // keeping distance; a group's item further away is let go, and a day pill or the ring, being
  // small, stays.
  const qint64 content = entries_.empty() ? 0 : fromBottom - kGap + kEdge;
  const qint64 viewBottom = std::clamp<qint64>(fromNewest_, 0, qMax<qint64>(0, content - viewHeight));
  const qint64 viewTop = viewBottom + viewHeight;
  fromBottom = kEdge;
  int index = int(entries_.size());
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    Entry &e = *it;
    --index;
    if (!e.laidOut && fromBottom <= viewTop + kLayoutMargin && fromBottom + e.height >= viewBottom - kLayoutMargin) {
      e.height = itemOf(e)->layout(width);
      e.measured = e.laidOut = true;
      ++layouts_;
    }
    const bool far = fromBottom > viewTop + kKeepDistance || fromBottom + e.height < viewBottom - kKeepDistance;
    if (far && e.item && (e.id.first == Message || e.id.first == Album) && e.item.get() != pressed_) {
      if (index == hovered_) hovered_ = -1;
      e.item.reset();
      e.laidOut = false;
    }
    fromBottom += e.height + kGap;
  }
  int y = kEdge;
  for (Entry &e : entries_) {
    e.top = y;
    y += e.height + kGap;
  }
  contentHeight_ = entries_.empty() ? 0 : y - kGap + kEdge;
  syncScrollBar();
}

int Messages::maxScrollOffset() const { return qMax(0, contentHeight_ - viewport()->height()); }

void Messages::syncScrollBar() {
  const int max = maxScrollOffset();
  fromNewest_ = std::clamp(fromNewest_, 0, max);
  adjustingScrollBar_ = true;
  QScrollBar *bar = verticalScrollBar();
  bar->setRange(0, max);
  bar->setPageStep(viewport()->height());
  bar->setValue(max - fromNewest_);
  adjustingScrollBar_ = false;
}

void Messages::setScrollOffset(int offset) {
  fromNewest_ = offset;
  place();
  viewport()->update();
  loadOlderIfNeeded();
}

void Messages::scrollContentsBy(int, int) {
  if (adjustingScrollBar_) return;
  fromNewest_ = maxScrollOffset() - verticalScrollBar()->value();
  // Items coming near are laid out; the offset from the newest stays what the bar says.
  place();
  viewport()->update();
  loadOlderIfNeeded();
}

int Messages::viewTop() const { return contentHeight_ - viewport()->height() - fromNewest_; }

ChatThreadItem *Messages::item(int index) const {
  return index >= 0 && index < itemCount() ? itemOf(entries_[index]) : nullptr;
}

QString Messages::itemKey(int index) const {
  if (index < 0 || index >= itemCount()) return {};
  // Read from the entry while its item is not held: looking for a key (the keyboard's place, a
  // screen reader's child) makes no item.
  const Entry &e = entries_[index];
  if (e.item) return e.item->key();
  if (e.id.first == Message) return MessageBubble::keyOf(e.id.second);
  if (e.id.first == Album) return PhotoAlbumItem::keyOf(e.id.second);
  return itemOf(e)->key();
}

QRect Messages::itemRect(int index) const {
  if (index < 0 || index >= itemCount()) return {};
  const Entry &e = entries_[index];
  return QRect(kSide, e.top - viewTop(), layoutWidth_, e.height);
}

int Messages::itemIndexAt(QPoint point) const {
  if (spinner_ || noMatch_) return -1;
  const int y = point.y() + viewTop();
  // The first item that ends below the point.
  const auto it = std::upper_bound(entries_.cbegin(), entries_.cend(), y,
                                   [](int value, const Entry &e) { return value < e.top + e.height; });
  if (it == entries_.cend() || y < it->top) return -1;
  return int(it - entries_.cbegin());
}

int Messages::indexOf(const ChatThreadItem *item) const {
  for (int i = 0; i < itemCount(); ++i)
    if (entries_[i].item.get() == item) return i;
  return -1;
}

bool Messages::showsSpinner() const { return spinner_; }

QString Messages::noMatchText() const { return noMatch_ ? noMatchLabel_->text() : QString(); }

int Messages::heldItemCount() const {
  return int(std::count_if(entries_.cbegin(), entries_.cend(), [](const Entry &e) { return bool(e.item); }));
}

qint64 Messages::layoutCacheBytes() const {
  qint64 bytes = qint64(entries_.capacity() * sizeof(Entry) + recordFacts_.capacity() * sizeof(RecordFacts));
  for (const Entry &e : entries_) {
    if (!e.item) continue;
    if (auto *bubble = dynamic_cast<const MessageBubble *>(e.item.get()))
      bytes += sizeof(MessageBubble) + bubble->accessibleName().size() * 2;
    else if (dynamic_cast<const PhotoAlbumItem *>(e.item.get()))
      bytes += sizeof(PhotoAlbumItem);
    else
      bytes += sizeof(DayPillItem);
  }
  return bytes;
}

// ---- The host side of the items.

void Messages::itemChanged(const ChatThreadItem *) { viewport()->update(); }

void Messages::itemResized(const ChatThreadItem *item) {
  const int index = indexOf(item);
  if (index < 0) return;
  entries_[index].measured = entries_[index].laidOut = false;
  place();
  viewport()->update();
}

QWidget *Messages::hostWidget() const { return const_cast<Messages *>(this); }

QRect Messages::windowRect(const ChatThreadItem *item, const QRect &rect) const {
  const QRect box = itemRect(indexOf(item));
  return rect.translated(viewport()->mapTo(window(), box.topLeft()));
}

// ---- Paging.

void Messages::scheduleLoadCheck() { QTimer::singleShot(0, this, &Messages::loadOlderIfNeeded); }

void Messages::loadOlderIfNeeded() {
  if (!isVisible() || !hasChat_ || !state_ || spinner_) return;
  if (!query_.trimmed().isEmpty()) return;
  if (!chat_.messagesLoaded || !chat_.hasOlderMessages) return;
  // The state ignores the call while a page of the chat is on its way.
  if (fromNewest_ >= maxScrollOffset() - kPagingDistance)
    runDetached(state_->chats().loadOlderChatMessages(chat_.id), QStringLiteral("load older chat messages"));
}

void Messages::scheduleMidnight() {
  const chat_display::ChatClock now = clock();
  const QDateTime local = QDateTime::currentDateTime().toTimeZone(now.zone);
  const QDateTime next(local.date().addDays(1), QTime(0, 0), now.zone);
  // A second late, so that the new day has begun in every reading of the clock.
  midnight_.start(int(std::clamp<qint64>(local.msecsTo(next) + 1000, 1000, 25 * 3600 * 1000)));
}

// ---- Look.

void Messages::restyle() {
  style_ = ChatThreadStyle::of(this, clock());
  style_.texts = textsAbove(this);
  layoutWidth_ = -1;
  if (style_.texts) noMatchLabel_->setText(style_.texts->noMessagesMatch());
  updateWallpaper();
}

void Messages::updateWallpaper() {
  const bool dark = VemtorTheme::current().dark;
  const QSize size = viewport()->size();
  const ChatWallpaperPainter painter(dark);
  if (!doodles_ || size.isEmpty()) return;
  const qreal dpr = devicePixelRatioF();
  // From the key and the brightness in effect: a change of theme restyles before the rebuild
  // that sets the wallpaper colour again.
  const QColor ground = chat_wallpaper::wallpaperColor(wallpaperKey_, dark);
  // The pattern starts at the top left whatever the size, so a layer larger than the viewport
  // shows the same doodles: it is drawn in steps of size, and a window that is resized draws it
  // again only when it outgrows the layer.
  const QSize layer = doodleLayer_.size() / (doodleLayer_.isNull() ? 1.0 : doodleLayer_.devicePixelRatio());
  if (doodleDark_ && !painter.shouldRepaint(ChatWallpaperPainter(*doodleDark_)) && doodleGround_ == ground &&
      doodleLayer_.devicePixelRatio() == dpr && layer.width() >= size.width() && layer.height() >= size.height())
    return;
  const auto stepUp = [](int length) { return (length + kDoodleStep - 1) / kDoodleStep * kDoodleStep; };
  const QSize drawn(stepUp(size.width()), stepUp(size.height()));
  doodleLayer_ = QPixmap(drawn * dpr);
  doodleLayer_.setDevicePixelRatio(dpr);
  doodleLayer_.fill(ground);
  QPainter p(&doodleLayer_);
  painter.paint(p, QSizeF(drawn));
  doodleDark_ = dark;
  doodleGround_ = ground;
  ++wallpaperPaints_;
}

void Messages::showOverlay() {
  spinnerWidget_->setVisible(spinner_);
  noMatchLabel_->setVisible(noMatch_);
  const QRect area = viewport()->rect();
  spinnerWidget_->move(area.center() - spinnerWidget_->rect().center());
  noMatchLabel_->setGeometry(area.adjusted(24, 0, -24, 0));
}

void Messages::paintEvent(QPaintEvent *event) {
  QPainter painter(viewport());
  paintViewport(painter, event->rect());
  if (!firstPainted_) {
    firstPainted_ = true;
    scheduleLoadCheck();
  }
}

void Messages::paintViewport(QPainter &painter, const QRect &clip) {
  if (spinner_) {
    // No wallpaper and no list while the first page loads.
    painter.fillRect(clip, palette().window());
    return;
  }
  if (doodles_ && doodleLayer_.isNull()) updateWallpaper();
  if (doodles_ && !doodleLayer_.isNull()) {
    // Fixed behind the items: it does not move with the scrolling. The colour is in the layer.
    painter.drawPixmap(clip, doodleLayer_,
                       QRectF(QPointF(clip.topLeft()) * doodleLayer_.devicePixelRatio(),
                              QSizeF(clip.size()) * doodleLayer_.devicePixelRatio()));
  } else {
    painter.fillRect(clip, wallpaper_);
  }
  if (noMatch_ || entries_.empty()) return;
  const int top = viewTop();
  const int from = clip.top() + top;
  const int to = clip.bottom() + top;
  auto it = std::upper_bound(entries_.begin(), entries_.end(), from,
                             [](int value, const Entry &e) { return value < e.top + e.height; });
  for (; it != entries_.end() && it->top <= to; ++it) {
    if (!it->laidOut) continue;
    painter.save();
    painter.translate(kSide, it->top - top);
    it->item->paint(painter);
    painter.restore();
  }
  keyboard_.paint(painter);
}

void Messages::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  place();
  updateWallpaper();
  showOverlay();
  loadOlderIfNeeded();
}

void Messages::showEvent(QShowEvent *event) {
  QAbstractScrollArea::showEvent(event);
  if (loadingOlder_) ringTurn_.start();
  scheduleLoadCheck();
}

void Messages::changeEvent(QEvent *event) {
  QAbstractScrollArea::changeEvent(event);
  switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::ParentChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
      restyle();
      rebuild();
      break;
    default:
      break;
  }
}

// ---- The pointer.

bool Messages::viewportEvent(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    const auto *help = static_cast<QHelpEvent *>(event);
    const int index = itemIndexAt(help->pos());
    const QString tip = index >= 0 ? item(index)->toolTipAt(help->pos() - itemRect(index).topLeft()) : QString();
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, viewport());
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void Messages::mousePressEvent(QMouseEvent *event) {
  pressPoint_ = event->position().toPoint();
  pressed_ = item(itemIndexAt(pressPoint_));
  longPressed_ = false;
  if (pressed_ && event->button() == Qt::LeftButton) longPress_.start();
}

void Messages::mouseMoveEvent(QMouseEvent *event) {
  const QPoint at = event->position().toPoint();
  if (pressed_ && (at - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) longPress_.stop();
  const int index = itemIndexAt(at);
  if (index != hovered_) {
    if (ChatThreadItem *left = item(hovered_)) left->hover(std::nullopt);
    hovered_ = index;
  }
  ChatThreadItem *over = item(index);
  if (over) over->hover(at - itemRect(index).topLeft());
  const bool active = over && !over->hitTest(at - itemRect(index).topLeft()).isEmpty();
  viewport()->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Messages::mouseReleaseEvent(QMouseEvent *event) {
  longPress_.stop();
  const QPoint at = event->position().toPoint();
  ChatThreadItem *target = pressed_;
  pressed_ = nullptr;
  const int index = itemIndexAt(at);
  if (longPressed_ || !target || item(index) != target) return;
  if ((at - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) return;
  item(index)->click(at - itemRect(index).topLeft(), event->button());
}

void Messages::keyPressEvent(QKeyEvent *event) {
  if (!keyboard_.keyPress(event)) QAbstractScrollArea::keyPressEvent(event);
}

void Messages::focusInEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusInEvent(event);
  keyboard_.focusIn();
}

void Messages::focusOutEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void Messages::leaveEvent(QEvent *event) {
  QAbstractScrollArea::leaveEvent(event);
  if (ChatThreadItem *left = item(hovered_)) left->hover(std::nullopt);
  hovered_ = -1;
}
