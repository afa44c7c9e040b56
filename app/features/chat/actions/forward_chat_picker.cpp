#include "features/chat/actions/forward_chat_picker.h"

#include "features/chat/common/chat_display.h"
#include "features/chat/common/chat_widgets.h"
#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/button_variant.h"
#include "shared/elided_text.h"
#include "shared/icons.h"
#include "theme/theme.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <limits>

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 620;

QString standardCloseText() { return QCoreApplication::translate("QPlatformTheme", "Close").remove(QLatin1Char('&')); }

UserProfile otherParticipant(const ChatRoom &chat, std::optional<qint64> userId) {
  // Without a signed-in user every participant differs from them.
  return chat_display::chatOtherParticipant(chat, userId.value_or(std::numeric_limits<qint64>::min()));
}

// The 28 x 28 choice circle: filled with a check when chosen; the change animates.
class ChoiceMark : public QWidget {
 public:
  ChoiceMark() {
    setFixedSize(28, 28);
    animation_.setDuration(150);
    QObject::connect(&animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }
  void setChosen(bool chosen) {
    if (chosen == chosen_) return;
    chosen_ = chosen;
    animation_.stop();
    animation_.setStartValue(progress());
    animation_.setEndValue(chosen ? 1.0 : 0.0);
    animation_.start();
  }
  bool chosen() const { return chosen_; }

 protected:
  void paintEvent(QPaintEvent *) override {
    const ColorScheme &s = VemtorTheme::current().scheme;
    const double t = progress();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(t > 0.5 ? s.primary : s.outline, 2));
    p.setBrush(withOpacity(s.primary, t));
    p.drawEllipse(circle);
    if (t > 0) {
      p.setOpacity(t);
      p.drawPixmap(5, 5, tintedIcon(QStringLiteral("check"), 18, s.onPrimary, devicePixelRatioF()));
    }
  }

 private:
  double progress() const {
    return animation_.state() == QAbstractAnimation::Running ? animation_.currentValue().toDouble()
                                                             : (chosen_ ? 1.0 : 0.0);
  }
  bool chosen_ = false;
  QVariantAnimation animation_;
};

class ForwardChatRow : public QWidget {
 public:
  ForwardChatRow(const ChatRoom &chat, std::optional<qint64> userId, const AppLocalizations &texts,
                 std::function<void()> onClick)
      : onClick_(std::move(onClick)) {
    setObjectName(QStringLiteral("forward-chat-%1").arg(chat.id));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 10, 8);
    row->setSpacing(14);
    auto *avatar = new ChatParticipantAvatar(23);
    const UserProfile other = otherParticipant(chat, userId);
    avatar->setParticipant(other);
    row->addWidget(avatar);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new ElidedText(1);
    applyTextStyle(title_, &AppTypography::chatContext);
    title_->setText(chat_display::chatDisplayTitle(other, texts));
    auto *subtitle = new ElidedText(1);
    applyTextStyle(subtitle, &AppTypography::bodySmall, TextTone::muted);
    subtitle->setText(chat_display::chatContextLabel(chat));
    titles->addWidget(title_);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    mark_ = new ChoiceMark;
    row->addWidget(mark_);
    setAccessibleName(title_->text());
  }
  ChoiceMark *mark() const { return mark_; }

 protected:
  void mouseReleaseEvent(QMouseEvent *event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
  }

 private:
  std::function<void()> onClick_;
  ElidedText *title_;
  ChoiceMark *mark_;
};

// The rows' dividers, indented 72 at the start and 10 at the end.
class IndentedDivider : public QWidget {
 public:
  IndentedDivider() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(QRect(72, 0, width() - 82, 1), VemtorTheme::current().border);
  }
};

class Divider : public QWidget {
 public:
  Divider() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), VemtorTheme::current().border); }
};

}  // namespace

ForwardChatPicker::ForwardChatPicker(QList<ChatRoom> chats, std::optional<qint64> currentUserId, QWidget *parent)
    : QDialog(parent),
      chats_(std::move(chats)),
      userId_(currentUserId),
      close_(new ChatIconButton(QStringLiteral("close"))),
      title_(new QLabel),
      search_(new QLineEdit),
      body_(new QStackedWidget),
      list_(new QListWidget),
      empty_(new QLabel),
      action_(new QWidget),
      send_(new QPushButton),
      fade_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("forwardChatPicker"));
  setModal(true);
  setFixedSize(kWidth, kHeight);
  const AppLocalizations &texts = AppLocalizations::of(parent);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(0);

  auto *header = new QHBoxLayout;
  header->setContentsMargins(4, 0, 4, 8);
  close_->setObjectName(QStringLiteral("forward-picker-close"));
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close_);
  title_->setAlignment(Qt::AlignCenter);
  applyTextStyle(title_, &AppTypography::cardTitle);
  header->addWidget(title_, 1);
  header->addSpacing(48);
  column->addLayout(header);

  auto *searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 0, 16, 12);
  search_->setObjectName(QStringLiteral("forward-picker-search"));
  search_->setProperty("pill", true);
  search_->addAction(tintedIconSet(QStringLiteral("search"), 18, VemtorTheme::current().muted),
                     QLineEdit::LeadingPosition);
  clearSearch_ = search_->addAction(tintedIconSet(QStringLiteral("close"), 18, VemtorTheme::current().muted),
                                    QLineEdit::TrailingPosition);
  clearSearch_->setVisible(false);
  connect(clearSearch_, &QAction::triggered, search_, &QLineEdit::clear);
  connect(search_, &QLineEdit::textChanged, this, &ForwardChatPicker::refilter);
  searchRow->addWidget(search_);
  column->addLayout(searchRow);
  column->addWidget(new Divider);

  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
  for (qsizetype i = 0; i < chats_.size(); ++i) {
    const ChatRoom &chat = chats_[i];
    const UserProfile other = otherParticipant(chat, userId_);
    searchTexts_.append(QStringList{chat_display::chatDisplayTitle(other, texts), chat_display::chatContextLabel(chat),
                                    chat_display::messagePreview(chat_display::lastMessage(chat))}
                            .join(QLatin1Char(' '))
                            .toLower());
    auto *cell = new QWidget;
    auto *cellLayout = new QVBoxLayout(cell);
    cellLayout->setContentsMargins(0, 0, 0, 0);
    cellLayout->setSpacing(0);
    if (i > 0) cellLayout->addWidget(new IndentedDivider);
    const qint64 id = chat.id;
    auto *row = new ForwardChatRow(chat, userId_, texts, [this, id] { toggle(id); });
    marks_.insert(id, row->mark());
    cellLayout->addWidget(row);
    auto *item = new QListWidgetItem(list_);
    item->setData(Qt::UserRole, id);
    item->setSizeHint(cell->sizeHint());
    list_->setItemWidget(item, cell);
  }
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  applyTextStyle(empty_, &AppTypography::bodyMedium, TextTone::muted);
  auto *listPage = new QWidget;
  auto *listLayout = new QVBoxLayout(listPage);
  listLayout->setContentsMargins(8, 10, 8, 16);
  listLayout->addWidget(list_);
  body_->addWidget(listPage);
  body_->addWidget(empty_);
  column->addWidget(body_, 1);

  action_->setObjectName(QStringLiteral("forward-picker-action"));
  auto *actionLayout = new QVBoxLayout(action_);
  actionLayout->setContentsMargins(16, 8, 16, 12);
  send_->setObjectName(QStringLiteral("forward-picker-send"));
  send_->setIcon(tintedIconSet(QStringLiteral("send"), 18, VemtorTheme::current().scheme.onPrimary));
  send_->setDefault(true);
  setButtonVariant(send_, ButtonVariant::Filled);
  actionLayout->addWidget(send_);
  connect(send_, &QPushButton::clicked, this, &QDialog::accept);
  auto *opacity = new QGraphicsOpacityEffect(action_);
  opacity->setOpacity(0);
  action_->setGraphicsEffect(opacity);
  fade_->setDuration(180);
  connect(fade_, &QVariantAnimation::valueChanged, this,
          [this, opacity](const QVariant &value) { opacity->setOpacity(value.toDouble()); });
  connect(fade_, &QVariantAnimation::finished, this, [this] {
    if (selected_.isEmpty()) action_->hide();
  });
  action_->hide();
  column->addWidget(action_);

  retranslate();
  refilter();
  search_->setFocus();
}

void ForwardChatPicker::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(event);
}

void ForwardChatPicker::retranslate() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  setWindowTitle(QStringLiteral("Send to"));
  title_->setText(QStringLiteral("Send to"));
  close_->setLabel(standardCloseText());
  search_->setPlaceholderText(texts.searchChats());
  search_->setAccessibleName(texts.searchChats());
  clearSearch_->setToolTip(QStringLiteral("Clear search"));
  clearSearch_->setText(QStringLiteral("Clear search"));
  empty_->setText(chats_.isEmpty() ? texts.noChatsYet() : texts.noMatchingChats());
  updateAction();
}

void ForwardChatPicker::refilter() {
  const QString query = search_->text().trimmed().toLower();
  clearSearch_->setVisible(!search_->text().isEmpty());
  bool any = false;
  for (int i = 0; i < list_->count(); ++i) {
    const bool match = query.isEmpty() || searchTexts_.value(i).contains(query);
    list_->item(i)->setHidden(!match);
    any = any || match;
  }
  body_->setCurrentIndex(any ? 0 : 1);
}

QList<qint64> ForwardChatPicker::shownChatIds() const {
  QList<qint64> ids;
  for (int i = 0; i < list_->count(); ++i)
    if (!list_->item(i)->isHidden()) ids.append(list_->item(i)->data(Qt::UserRole).toLongLong());
  return ids;
}

void ForwardChatPicker::toggle(qint64 chatId) {
  const bool wasEmpty = selected_.isEmpty();
  if (!selected_.remove(chatId)) selected_.insert(chatId);
  if (QWidget *mark = marks_.value(chatId)) static_cast<ChoiceMark *>(mark)->setChosen(selected_.contains(chatId));
  if (wasEmpty != selected_.isEmpty()) {
    fade_->stop();
    fade_->setStartValue(static_cast<QGraphicsOpacityEffect *>(action_->graphicsEffect())->opacity());
    fade_->setEndValue(selected_.isEmpty() ? 0.0 : 1.0);
    if (!selected_.isEmpty()) action_->show();
    fade_->start();
  }
  updateAction();
}

void ForwardChatPicker::updateAction() {
  send_->setText(selected_.size() > 1 ? QStringLiteral("Forward to %1 chats").arg(selected_.size())
                                      : AppLocalizations::of(this).forward());
}

QList<ChatRoom> ForwardChatPicker::chosen() const {
  QList<ChatRoom> out;
  for (const ChatRoom &chat : chats_)
    if (selected_.contains(chat.id)) out.append(chat);
  return out;
}

QCoro::Task<std::optional<QList<ChatRoom>>> showForwardChatPicker(QWidget *context, QList<ChatRoom> chats,
                                                                  std::optional<qint64> currentUserId) {
  auto *picker = new ForwardChatPicker(std::move(chats), currentUserId, context);
  auto read = [](ForwardChatPicker *p) { return std::optional<QList<ChatRoom>>(p->chosen()); };
  QCoro::Task<std::optional<QList<ChatRoom>>> chosen = awaitDialog(picker, read);
  co_return co_await std::move(chosen);
}
