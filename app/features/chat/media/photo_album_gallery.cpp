/*
 * Shows the photos of an album as a scrolling column of cards under a fixed header and keeps its
 * own copy of the selection. The select buttons and long presses change that copy through
 * toggleSelection(), the header button through selectAllOrClear(); both tell the chat through a
 * callback and end in refresh(), which brings header and cards in line with the copy. Mouse events
 * on the photos arrive in eventFilter(), which tells a long press from a tap that opens the
 * viewer. Heights set by sizePhotos() fix the card positions that scrollToInitial() needs to bring
 * the opened photo into view.
 */
#include "features/chat/media/photo_album_gallery.h"

#include "core/media/chat_media_loader.h"
#include "core/net/api_client.h"
#include "core/task_util.h"
#include "features/chat/media/chat_message_image.h"
#include "features/chat/media/photo_album_time.h"
#include "shared/app_file_viewer.h"
#include "shared/escape_to_close.h"
#include "shared/file_viewer_parts.h"
#include "shared/long_text.h"
#include "shared/page_stack.h"
#include "theme/app_typography.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

using file_viewer::ViewerButton;
using file_viewer::white;

namespace {

const QColor kBrandGreen(0x0F, 0x5F, 0x4C);
const QColor kGround(0x0B, 0x0F, 0x0E);
const QColor kCard(0x17, 0x1C, 0x1B);

// Two painted lines: a title and a muted caption, white on the dark page.
class TwoLines : public QWidget {
 public:
  TwoLines(bool bold, QWidget *parent) : QWidget(parent), bold_(bold) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  void set(const QString &title, const QString &subtitle) {
    title_ = title;
    subtitle_ = subtitle;
    // The text is painted and not held in a label, so a screen reader learns it only from this
    // name.
    setAccessibleName(title + QLatin1Char('\n') + subtitle);
    update();
  }
  QSize sizeHint() const override { return {200, fontMetrics().height() * 2 + 8}; }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    QFont titleFont = font();
    if (bold_) titleFont.setWeight(QFont::DemiBold);
    const QFont small = scaledFont(font(), 0.85);
    const QFontMetrics tm(titleFont), sm(small);
    // Centres both lines and the 2 px gap as one block: in the 56 px header with lines of 20 and
    // 17 px, top is (56 - 20 - 2 - 17) / 2 = 8.
    const int top = (height() - tm.height() - 2 - sm.height()) / 2;
    p.setFont(titleFont);
    p.setPen(Qt::white);
    p.drawText(QRect(0, top, width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               long_text::elided(tm, title_, width()));
    p.setFont(small);
    p.setPen(white(bold_ ? 0.7 : 0.6));
    p.drawText(QRect(0, top + tm.height() + 2, width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               long_text::elided(sm, subtitle_, width()));
  }

 private:
  bool bold_;
  QString title_, subtitle_;
};

// A card's frame: rounded, brand green when its photo is selected.
class Card : public QWidget {
 public:
  explicit Card(QWidget *parent) : QWidget(parent) {}
  void setSelected(bool selected) {
    selected_ = selected;
    update();
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kCard);
    p.setPen(selected_ ? QPen(kBrandGreen, 2) : QPen(white(0.12), 1));
    // Half the pen's width. A stroke is centred on its path, so without the inset the widget's
    // edge would cut off its outer half.
    const qreal inset = selected_ ? 1 : 0.5;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 15, 15);
  }

 private:
  bool selected_ = false;
};

}  // namespace

PhotoAlbumGallery::PhotoAlbumGallery(ApiClient *api, QList<ChatMessage> messages, qint64 initialMessageId,
                                     QSet<qint64> initialSelectedIds,
                                     std::function<void(const ChatMessage &)> onToggleSelection, QWidget *parent)
    : QWidget(parent),
      api_(api),
      messages_(std::move(messages)),
      initialMessageId_(initialMessageId),
      selected_(std::move(initialSelectedIds)),
      onToggleSelection_(std::move(onToggleSelection)),
      scroll_(new QVariantAnimation(this)),
      longPress_(new QTimer(this)) {
  setObjectName(QStringLiteral("photoAlbumGallery"));
  longPress_->setSingleShot(true);
  longPress_->setInterval(photo_album::kLongPressMs);
  // Fires while the button is still down. Setting longPressed_ keeps the release that follows from
  // also opening the viewer.
  connect(longPress_, &QTimer::timeout, this, [this] {
    if (!pressed_) return;
    longPressed_ = true;
    toggleSelection(messages_[photoIndex_.value(pressed_)]);
  });

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  header_ = new QWidget(this);
  header_->setFixedHeight(56);
  auto *bar = new QHBoxLayout(header_);
  bar->setContentsMargins(4, 0, 8, 0);
  auto *close = new ViewerButton(QStringLiteral("close"), QStringLiteral("Close"), header_);
  connect(close, &QAbstractButton::clicked, this, [this] { EscapeToClose::closePageOf(this); });
  bar->addWidget(close);
  auto *title = new TwoLines(true, header_);
  title->setObjectName(QStringLiteral("galleryTitle"));
  bar->addWidget(title, 1);
  selectAll_ = new ViewerButton(QStringLiteral("select_all"), QStringLiteral("Select all"), header_);
  connect(selectAll_, &QAbstractButton::clicked, this, &PhotoAlbumGallery::selectAllOrClear);
  bar->addWidget(selectAll_);
  layout->addWidget(header_);

  list_ = new QScrollArea(this);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *column = new file_viewer::DarkGround(kGround);
  auto *cards = new QVBoxLayout(column);
  cards->setContentsMargins(16, 12, 16, 16);
  cards->setSpacing(12);
  // Builds one card per message. The index i is kept in photoIndex_ and in the button's lambda,
  // which holds because messages_ is not changed after construction.
  for (int i = 0; i < messages_.size(); ++i) {
    const ChatMessage &message = messages_[i];
    auto *card = new Card(column);
    card->setObjectName(QStringLiteral("album-card-%1").arg(message.id));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 4);
    cardLayout->setSpacing(0);
    auto *photo = new ChatMessageImage(api_, message, false, card);
    photo->setCursor(Qt::PointingHandCursor);
    photo->installEventFilter(this);
    photoIndex_.insert(photo, i);
    cardLayout->addWidget(photo);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(14, 6, 8, 6);
    auto *lines = new TwoLines(false, card);
    const QString name = message.attachmentName.value_or(QString());
    lines->set(name.isEmpty() ? QStringLiteral("Photo %1").arg(i + 1) : name,
               photo_album::shortTime(message.createdAt));
    row->addWidget(lines, 1);
    auto *select = new ViewerButton(QStringLiteral("radio_button_unchecked"), QStringLiteral("Select photo"), card);
    select->setObjectName(QStringLiteral("album-select-%1").arg(message.id));
    connect(select, &QAbstractButton::clicked, this, [this, i] { toggleSelection(messages_[i]); });
    row->addWidget(select);
    cardLayout->addLayout(row);
    cards->addWidget(card);
    cards_.insert(message.id, card);
  }
  // The scroll area stretches the column to at least its viewport, so with few photos the spare
  // height goes here and not between the cards.
  cards->addStretch(1);
  list_->setWidget(column);
  layout->addWidget(list_, 1);

  scroll_->setDuration(kScrollMs);
  scroll_->setEasingCurve(QEasingCurve::OutCubic);
  connect(scroll_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant &v) { list_->verticalScrollBar()->setValue(v.toInt()); });
  // Gives the buttons and frames their first state from the initial ids. It must come last, as it
  // looks up the header title, the header button and the cards.
  refresh();
}

// Goes through the card, so an id outside the album gives nullptr.
QAbstractButton *PhotoAlbumGallery::selectButton(qint64 messageId) const {
  QWidget *card = cards_.value(messageId);
  return card ? card->findChild<QAbstractButton *>(QStringLiteral("album-select-%1").arg(messageId)) : nullptr;
}

// Counts over the album's messages and does not use selected_.size(), because the ids passed in
// may include messages of the chat that are not in this album.
int PhotoAlbumGallery::selectedInAlbum() const {
  int k = 0;
  for (const ChatMessage &m : messages_)
    if (selected_.contains(m.id)) ++k;
  return k;
}

QString PhotoAlbumGallery::titleText() const { return messages_.isEmpty() ? QString() : messages_.first().sender.name; }

QString PhotoAlbumGallery::subtitleText() const {
  const int k = selectedInAlbum();
  return k == 0 ? QStringLiteral("%1 photos").arg(messages_.size()) : QStringLiteral("%1 selected").arg(k);
}

void PhotoAlbumGallery::refresh() {
  // TwoLines has no Q_OBJECT, so findChild() cannot look for it by type; it is found as a QWidget
  // by its object name and then cast. The name must stay the one set in the constructor.
  static_cast<TwoLines *>(header_->findChild<QWidget *>(QStringLiteral("galleryTitle")))
      ->set(titleText(), subtitleText());
  // Also true for an empty album (0 == 0), a case openPhotoAlbumGallery() turns away.
  const bool all = selectedInAlbum() == messages_.size();
  auto *action = static_cast<ViewerButton *>(selectAll_);
  const QString label = all ? QStringLiteral("Clear selection") : QStringLiteral("Select all");
  action->setToolTip(label);
  action->setAccessibleName(label);
  action->setText(label);
  for (const ChatMessage &m : messages_) {
    const bool on = selected_.contains(m.id);
    static_cast<Card *>(cards_.value(m.id))->setSelected(on);
    if (auto *button = static_cast<ViewerButton *>(selectButton(m.id))) {
      const QString text = on ? QStringLiteral("Deselect photo") : QStringLiteral("Select photo");
      button->setToolTip(text);
      button->setAccessibleName(text);
      button->setText(text);
      button->setIconName(on ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"));
      button->setIconColor(on ? QColor(0x25, 0xD3, 0xA2) : white(0.7));
    }
  }
  action->setIconName(all ? QStringLiteral("deselect") : QStringLiteral("select_all"));
}

void PhotoAlbumGallery::toggleSelection(const ChatMessage &message) {
  // The callback only announces the toggle. The gallery does not read the chat's selection back,
  // so it must make the same change to its own copy below or the two would drift apart.
  if (onToggleSelection_) onToggleSelection_(message);
  if (selected_.contains(message.id))
    selected_.remove(message.id);
  else
    selected_.insert(message.id);
  refresh();
}

void PhotoAlbumGallery::selectAllOrClear() {
  // A partial selection is completed, not cleared: with 2 of 5 photos selected, target is true and
  // 3 photos are toggled; the next click finds 5 of 5 and toggles all 5 off.
  const bool target = selectedInAlbum() != messages_.size();
  for (const ChatMessage &m : messages_) {
    // The callback toggles and does not set, so a photo already in the wanted state must be
    // skipped or the chat would flip it the other way.
    if (selected_.contains(m.id) == target) continue;
    if (onToggleSelection_) onToggleSelection_(m);
    if (target)
      selected_.insert(m.id);
    else
      selected_.remove(m.id);
  }
  refresh();
}

void PhotoAlbumGallery::openViewer(int index) {
  QList<AppFileViewerItem> items;
  // The loaders may run after the gallery is gone, so they hold a guarded pointer and their own
  // copy of the message and do not capture this.
  QPointer<ApiClient> api(api_);
  // Each message gives exactly one item, in order, so index means the same photo in messages_ and
  // in the viewer.
  for (const ChatMessage &m : messages_) {
    AppFileViewerItem item;
    const QString name = m.attachmentName.value_or(QString());
    item.name = name.isEmpty() ? QStringLiteral("photo-%1.jpg").arg(m.id) : name;
    const QString type = m.attachmentMime.value_or(QString());
    item.mimeType = type.isEmpty() ? QStringLiteral("image/jpeg") : type;
    item.size = m.attachmentSize;
    item.subtitle = photo_album::shortTime(m.createdAt);
    item.shareText = QStringLiteral("Vemtor photo from ") + m.sender.name;
    item.messageType = m.messageType;
    // Through the chat's attachment cache, so nothing downloads twice.
    item.loadBytes = [api, m]() -> QCoro::Task<QByteArray> {
      // Checked when the load starts, not when the item is made. The captures live in the lambda
      // object and not in the coroutine, so that object has to outlive the running task.
      if (!api) throw AppError(QStringLiteral("Unable to download this file."));
      co_return co_await loadChatAttachmentBytes(*api, m);
    };
    items.append(std::move(item));
  }
  runDetached(showAppFileViewer(this, std::move(items), titleText(), {}, index), QStringLiteral("show an album photo"));
}

void PhotoAlbumGallery::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  sizePhotos();
}

void PhotoAlbumGallery::sizePhotos() {
  // Each photo's box: a 4:3 shape at the card's width, at least 220 high and at most two
  // thirds of the window. It does not wait for the picture, so cards keep their places while
  // photos arrive and the scroll to the opened photo stays true.
  const int maxHeight = qMax(220, int(window()->height() * 0.66));
  // 34 is what surrounds a photo: the column's margins of 16 on both sides and the card's of 1 on
  // both sides.
  const int width = qMax(1, list_->viewport()->width() - 34);
  // With a viewport 834 wide the width is 800 and 4:3 gives 600; a window 810 high caps that at
  // 534. A viewport 274 wide gives 180, raised to 220. As maxHeight is itself never under 220, the
  // bounds cannot cross.
  for (auto it = photoIndex_.cbegin(); it != photoIndex_.cend(); ++it)
    static_cast<QWidget *>(it.key())->setFixedHeight(qBound(220, width * 3 / 4, maxHeight));
}

void PhotoAlbumGallery::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), kGround);
  p.fillRect(header_->geometry(), QColor(0x11, 0x16, 0x15));
}

void PhotoAlbumGallery::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // After the first layout, when the cards have their places.
  if (!scrolled_) QTimer::singleShot(0, this, [this] { scrollToInitial(); });
}

void PhotoAlbumGallery::scrollToInitial() {
  // Several shows can queue this call before the first one runs. The flag is set before the card
  // is looked up, so an unknown id also uses up the single attempt and later shows leave the
  // user's scroll position alone.
  if (scrolled_) return;
  scrolled_ = true;
  QWidget *card = cards_.value(initialMessageId_);
  if (!card) return;
  // Heights first, then the layout, then the column's size: card->y() and the scroll bar's maximum
  // read below are right only after all three.
  sizePhotos();
  list_->widget()->layout()->activate();
  list_->widget()->adjustSize();
  const int visible = list_->viewport()->height();
  // Leaves 8% of the viewport free above the card. For a card at y 1000 in a viewport 640 high the
  // target is 1000 - 51 = 949; the first card, at y 12, would give -39 and is held at 0.
  const int target = qBound(0, card->y() - int(visible * 0.08), list_->verticalScrollBar()->maximum());
  if (target == list_->verticalScrollBar()->value()) return;
  scroll_->setStartValue(list_->verticalScrollBar()->value());
  scroll_->setEndValue(target);
  scroll_->start();
}

// Returning true keeps the event from the photo widget, so left presses and releases are handled
// here alone; everything else passes through.
bool PhotoAlbumGallery::eventFilter(QObject *watched, QEvent *event) {
  if (!photoIndex_.contains(watched)) return false;
  auto *photo = static_cast<QWidget *>(watched);
  if (event->type() == QEvent::Resize) return false;
  if (event->type() == QEvent::MouseButtonPress) {
    if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton) return false;
    pressed_ = watched;
    longPressed_ = false;
    longPress_->start();
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    longPress_->stop();
    // A tap needs the press and release on the same photo, no long press in between, and the
    // pointer still inside, so dragging off the photo before letting go cancels it.
    const bool tap = pressed_ == watched && !longPressed_ &&
                     photo->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint());
    // Cleared before the viewer opens, so no press is left pending behind it.
    pressed_ = nullptr;
    if (tap) openViewer(photoIndex_.value(watched));
    return true;
  }
  return false;
}

PhotoAlbumGallery *openPhotoAlbumGallery(QWidget *context, ApiClient *api, QList<ChatMessage> messages,
                                         qint64 initialMessageId, QSet<qint64> initialSelectedIds,
                                         std::function<void(const ChatMessage &)> onToggleSelection) {
  // Callers must expect nullptr: without photos there is nothing to show, and without a context
  // there is no page stack to find.
  if (messages.isEmpty() || !context) return nullptr;
  auto *gallery = new PhotoAlbumGallery(api, std::move(messages), initialMessageId, std::move(initialSelectedIds),
                                        std::move(onToggleSelection));
  // The wrapper, not the gallery, is the page pushed; the header's close button goes through the
  // same class to find and close it.
  auto *page = new EscapeToClose(gallery);
  page->setObjectName(QStringLiteral("photoAlbumGalleryPage"));
  PageStack::of(context)->push(page);
  return gallery;
}
