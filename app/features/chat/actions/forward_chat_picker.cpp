/*
 * Lets the user choose one or more conversations to forward to, from a searchable list of painted
 * rows above a send strip that fades in with the first choice. The model turns the candidates into
 * fixed rows at construction; the search hides rows in the view and leaves the model alone. The
 * chosen ids live in the dialog's own set, apart from the view's selection. A click or a key
 * toggles an id there and starts a fade, and the delegate asks the dialog at paint time how full a
 * row's circle is. The coroutine at the end gives awaitDialog a reader for the choice.
 */
#include "features/chat/actions/forward_chat_picker.h"

#include "features/chat/common/chat_avatar_paint.h"
#include "features/chat/common/chat_display.h"
#include "features/chat/common/chat_widgets.h"
#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/button_variant.h"
#include "shared/dialog_layout.h"
#include "shared/elided_text.h"
#include "shared/focus_ring.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "shared/pick_list_keys.h"
#include "shared/plain_text.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <limits>

namespace {

// The width is fixed, while the height is just the one the dialog opens with.
constexpr int kWidth = 420;
constexpr int kHeight = 620;

// Borrows Qt's own translation of its Close button; the ampersand marking the shortcut letter is
// dropped, so "&Close" reads "Close".
QString standardCloseText() { return QCoreApplication::translate("QPlatformTheme", "Close").remove(QLatin1Char('&')); }

UserProfile otherParticipant(const ChatRoom &chat, std::optional<qint64> userId) {
  // Without a signed-in user every participant differs from them.
  return chat_display::chatOtherParticipant(chat, userId.value_or(std::numeric_limits<qint64>::min()));
}

constexpr int kAvatarRadius = 23;
constexpr int kMark = 28;

// The candidates as rows: what each shows, and the text the search looks in.
class ForwardChatModel : public QAbstractListModel {
 public:
  // Counted from above Qt::UserRole, the range Qt leaves to applications, so these never collide
  // with the built-in roles that data() answers too.
  enum Role { IdRole = Qt::UserRole + 1, ContextRole, InitialsRole, PictureRole };

  ForwardChatModel(const QList<ChatRoom> &chats, std::optional<qint64> userId, const AppLocalizations &texts,
                   QObject *parent)
      : QAbstractListModel(parent) {
    for (const ChatRoom &chat : chats) {
      const UserProfile other = otherParticipant(chat, userId);
      Row row;
      row.id = chat.id;
      row.title = chat_display::chatDisplayTitle(other, texts);
      row.context = chat_display::chatContextLabel(chat);
      row.initials = chat_display::initials(chat_display::chatAvatarLabel(other));
      row.picture = other.company.profilePictureUrl.value_or(QString()).trimmed();
      // Built and lowercased once, so a search is a plain substring test per row. The parts are
      // joined by spaces, which lets a query run from the end of the title into the context.
      row.search = QStringList{row.title, row.context, chat_display::messagePreview(chat_display::lastMessage(chat))}
                       .join(QLatin1Char(' '))
                       .toLower();
      rows_.append(row);
    }
  }
  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  QVariant data(const QModelIndex &index, int role) const override {
    // Views may ask with an invalid index; an empty QVariant tells them there is nothing to show.
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Row &row = rows_[index.row()];
    switch (role) {
      case Qt::DisplayRole:
      case Qt::AccessibleTextRole:
        return row.title;
      case IdRole:
        return row.id;
      case ContextRole:
        return row.context;
      case InitialsRole:
        return row.initials;
      case PictureRole:
        return row.picture;
      default:
        return {};
    }
  }
  // The query must come trimmed and lowercased, as refilter() makes it, because the stored text is
  // lowercase. The row is not range-checked here.
  bool matches(int row, const QString &query) const { return query.isEmpty() || rows_[row].search.contains(query); }
  // Gives the first row with the id, or -1 when no candidate has it.
  int rowOf(qint64 id) const {
    for (qsizetype i = 0; i < rows_.size(); ++i)
      if (rows_[i].id == id) return int(i);
    return -1;
  }

 private:
  struct Row {
    qint64 id = 0;
    QString title, context, initials, picture, search;
  };
  // Filled in the constructor and not changed afterwards, so a row number stays good for the
  // model's whole life; fadeMark() keeps one in its connections.
  QList<Row> rows_;
};

// Paints a candidate: the divider above it (indented 72 at the start and 10 at the end; none
// above the first), the avatar, the title and context lines and the 28 x 28 choice circle,
// filled with a check as far as `progress` of its id says (0 not chosen, 1 chosen).
class ForwardChatDelegate : public QStyledItemDelegate {
 public:
  ForwardChatDelegate(std::function<double(qint64)> progress, QWidget *view)
      : QStyledItemDelegate(view),
        progress_(std::move(progress)),
        view_(view),
        pictures_(new ChatAvatarPictures(view)) {
    // paint() draws the initials while a picture is missing; this repaint lets the picture replace
    // them once it has loaded.
    QObject::connect(pictures_, &ChatAvatarPictures::loaded, view, [view] { view->update(); });
  }

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    // The row is as tall as its tallest part plus 8 above and 8 below, and 1 more for the divider
    // except in the first row. With text lines of 20 and 16 the text needs 38, less than the 46 of
    // the avatar, so the first row is 62 high and the later ones 63.
    const int text = QFontMetrics(font(&AppTypography::chatContext)).lineSpacing() + 2 +
                     QFontMetrics(font(&AppTypography::bodySmall)).lineSpacing();
    return {option.rect.width(), (index.row() > 0 ? 1 : 0) + 16 + std::max({2 * kAvatarRadius, text, kMark})};
  }

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const VemtorTheme &theme = VemtorTheme::current();
    const ColorScheme &s = theme.scheme;
    QRect row = option.rect;
    // The view uses one painter for all its rows, so pen, font and opacity are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.row() > 0) {
      painter->fillRect(QRect(row.left() + 72, row.top(), row.width() - 82, 1), theme.border);
      // The divider's pixel is taken off before anything is placed, so the content area is equally
      // high in the first row and the later ones.
      row.setTop(row.top() + 1);
    }
    const QRect inner = row.adjusted(8, 8, -10, -8);
    const QRectF circle(inner.left(), inner.center().y() - kAvatarRadius + 0.5, 2 * kAvatarRadius, 2 * kAvatarRadius);
    const qreal dpr = painter->device()->devicePixelRatioF();
    const QString url = index.data(ForwardChatModel::PictureRole).toString();
    const QPixmap picture = url.isEmpty() ? QPixmap() : pictures_->picture(url, 2 * kAvatarRadius, dpr);
    if (!picture.isNull())
      painter->drawPixmap(circle.topLeft(), picture);
    else
      paintChatInitialsAvatar(*painter, circle, index.data(ForwardChatModel::InitialsRole).toString(), false,
                              view_->font());

    // QRect::right() is the last pixel inside, hence the + 1 to reach the true edge before the
    // circle's width is taken off.
    const QRectF mark(inner.right() + 1 - kMark, inner.center().y() - kMark / 2.0 + 0.5, kMark, kMark);
    // The fill and the check follow the progress smoothly, while the ring changes colour at the
    // halfway point: at 0.4 the fill is 40 % opaque and the ring still has the outline colour.
    const double t = progress_(index.data(ForwardChatModel::IdRole).toLongLong());
    painter->setPen(QPen(t > 0.5 ? s.primary : s.outline, 2));
    painter->setBrush(withOpacity(s.primary, t));
    painter->drawEllipse(mark.adjusted(1, 1, -1, -1));
    if (t > 0) {
      painter->setOpacity(t);
      painter->drawPixmap(mark.topLeft() + QPointF(5, 5), tintedIcon(QStringLiteral("check"), 18, s.onPrimary, dpr));
      // Without this the title and context lines below would be drawn as faint as the check.
      painter->setOpacity(1);
    }

    const QFont title = font(&AppTypography::chatContext);
    const QFont small = font(&AppTypography::bodySmall);
    const QFontMetrics titleMetrics(title), smallMetrics(small);
    // The text takes what lies between avatar and circle, 14 clear of both. In a row 400 wide it
    // starts at 8 + 46 + 14 = 68, the circle at 362, so 280 are left for the text.
    const int left = inner.left() + 2 * kAvatarRadius + 14;
    const int width = int(mark.left()) - 14 - left;
    // The title at the top, the context line under it after half the room the two lines
    // leave free, as a column of the two would place them.
    const int spare = std::max(0, inner.height() - (titleMetrics.lineSpacing() + 2 + smallMetrics.lineSpacing()));
    painter->setFont(title);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(left, inner.top(), width, titleMetrics.lineSpacing()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      long_text::elided(titleMetrics, index.data(Qt::DisplayRole).toString(), width));
    painter->setFont(small);
    painter->setPen(theme.muted);
    // With 46 of height and lines of 20 and 16, 8 are spare, so the context line starts at 20 + 4
    // + 2 = 26 below the top of the content.
    painter->drawText(
        QRect(left, inner.top() + titleMetrics.lineSpacing() + spare / 2 + 2, width, smallMetrics.lineSpacing()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        long_text::elided(smallMetrics, index.data(ForwardChatModel::ContextRole).toString(), width));
    // The row the keys stand on.
    if ((option.state & QStyle::State_HasFocus) && focus_ring::shows(view_))
      focus_ring::paint(*painter, QRectF(row).adjusted(2, 2, -2, -2), 10);
    painter->restore();
  }

 private:
  // Looked up anew at each call, so a changed text scale takes effect; sizeHint() and paint() both
  // go through here and so measure and draw with the same fonts.
  QFont font(TextStyle AppTypography::*style) const {
    return (AppTypography::of(view_).*style).font(MediaData::of(view_).textScaler, view_->font());
  }

  // Bound to the dialog's markProgress(), so the delegate keeps no record of what is chosen.
  std::function<double(qint64)> progress_;
  QWidget *view_;
  ChatAvatarPictures *pictures_;
};

// A line one pixel high that reads the theme colour when it paints, so a repaint after a theme
// change is enough to recolour it.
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
      title_(plainLabel()),
      search_(plainField()),
      body_(new QStackedWidget),
      list_(new QListView),
      empty_(plainLabel()),
      action_(new QWidget),
      send_(new QPushButton),
      fade_(new QVariantAnimation(this)) {
  // The parts are built from top to bottom without most of their texts. The two calls near the end
  // fill in the texts and select the page to show, so they must come after the model, the clear
  // action and the stacked pages exist.
  setObjectName(QStringLiteral("forwardChatPicker"));
  setModal(true);
  // The list gives way where the screen is shorter than the picker would be.
  setFixedWidth(kWidth);
  resize(kWidth, kHeight);
  keepDialogOnScreen(this, DialogKind::ForwardPicker);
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
  search_->addAction(themedIcon(QStringLiteral("search"), 18, icon_colour::muted), QLineEdit::LeadingPosition);
  clearSearch_ =
      search_->addAction(themedIcon(QStringLiteral("close"), 18, icon_colour::muted), QLineEdit::TrailingPosition);
  clearSearch_->setVisible(false);
  // Clearing emits textChanged, so the filter runs again without a call of its own.
  connect(clearSearch_, &QAction::triggered, search_, &QLineEdit::clear);
  connect(search_, &QLineEdit::textChanged, this, &ForwardChatPicker::refilter);
  searchRow->addWidget(search_);
  column->addLayout(searchRow);
  column->addWidget(new Divider);

  model_ = new ForwardChatModel(chats_, userId_, texts, this);
  list_->setObjectName(QStringLiteral("forward-picker-list"));
  list_->setModel(model_);
  list_->setItemDelegate(new ForwardChatDelegate([this](qint64 id) { return markProgress(id); }, list_));
  list_->setFrameShape(QFrame::NoFrame);
  // The view's selection is switched off because the choice is kept in selected_, where it
  // outlasts a search that hides the row.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setMouseTracking(true);
  list_->viewport()->setCursor(Qt::PointingHandCursor);
  list_->viewport()->setAutoFillBackground(false);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  // Mouse and keyboard share this one function, so both toggle in the same way.
  const auto pick = [this](const QModelIndex &index) { toggle(index.data(ForwardChatModel::IdRole).toLongLong()); };
  connect(list_, &QListView::clicked, this, pick);
  // By the keys alone: Down from the search into the list, the arrows along it, Space picks a
  // chat, Return forwards to the chats picked.
  pickRowsWithKeys(list_, Picks::Several, pick);
  searchLeadsToList(search_, list_);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  applyTextStyle(empty_, &AppTypography::bodyMedium, TextTone::muted);
  auto *listPage = new QWidget;
  auto *listLayout = new QVBoxLayout(listPage);
  listLayout->setContentsMargins(8, 10, 8, 16);
  listLayout->addWidget(list_);
  // The order counts: refilter() addresses the list as page 0 and the empty text as page 1.
  body_->addWidget(listPage);
  body_->addWidget(empty_);
  column->addWidget(body_, 1);

  action_->setObjectName(QStringLiteral("forward-picker-action"));
  auto *actionLayout = new QVBoxLayout(action_);
  actionLayout->setContentsMargins(16, 8, 16, 12);
  send_->setObjectName(QStringLiteral("forward-picker-send"));
  send_->setIcon(themedIcon(QStringLiteral("send"), 18, icon_colour::onPrimary));
  send_->setDefault(true);
  setButtonVariant(send_, ButtonVariant::Filled);
  actionLayout->addWidget(send_);
  connect(send_, &QPushButton::clicked, this, &QDialog::accept);
  // The effect fades the strip with its button as a whole. toggle() also reads the opacity back
  // from it, so it must stay the strip's graphics effect.
  auto *opacity = new QGraphicsOpacityEffect(action_);
  opacity->setOpacity(0);
  action_->setGraphicsEffect(opacity);
  fade_->setDuration(180);
  connect(fade_, &QVariantAnimation::valueChanged, this,
          [this, opacity](const QVariant &value) { opacity->setOpacity(value.toDouble()); });
  // This runs at the end of fading in as well as out; the test for an empty choice keeps a strip
  // that has just appeared from being hidden.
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

// Sets the texts that depend on the language, both at construction and on each language change.
// The empty text also tells having no candidates at all from a search without matches.
void ForwardChatPicker::retranslate() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  setWindowTitle(QStringLiteral("Send to"));
  title_->setText(QStringLiteral("Send to"));
  close_->setLabel(standardCloseText());
  search_->setPlaceholderText(texts.searchChats());
  search_->setAccessibleName(texts.searchChats());
  // A stop of Tab: a screen reader names the list it reaches.
  list_->setAccessibleName(texts.chats());
  clearSearch_->setToolTip(QStringLiteral("Clear search"));
  clearSearch_->setText(QStringLiteral("Clear search"));
  empty_->setText(chats_.isEmpty() ? texts.noChatsYet() : texts.noMatchingChats());
  updateAction();
}

// Hides the rows that do not match instead of rebuilding the model, so row numbers, running fades
// and the choice survive a search. The query " Berlin " is looked up as "berlin". The clear button
// goes by the untrimmed text: two spaces leave every row shown, yet can be cleared.
void ForwardChatPicker::refilter() {
  const QString query = search_->text().trimmed().toLower();
  clearSearch_->setVisible(!search_->text().isEmpty());
  bool any = false;
  for (int i = 0; i < model_->rowCount(); ++i) {
    const bool match = static_cast<ForwardChatModel *>(model_)->matches(i, query);
    list_->setRowHidden(i, !match);
    any = any || match;
  }
  // Without candidates the loop never runs, so the empty text is shown from the start.
  body_->setCurrentIndex(any ? 0 : 1);
}

QList<qint64> ForwardChatPicker::shownChatIds() const {
  QList<qint64> ids;
  for (int i = 0; i < model_->rowCount(); ++i)
    if (!list_->isRowHidden(i)) ids.append(model_->index(i).data(ForwardChatModel::IdRole).toLongLong());
  return ids;
}

// Flips one id and animates the change. The progress has to be read before the set changes, since
// markProgress() answers from the set when no fade is running. A second click 60 ms into the 150
// ms fade finds 0.4 and fades from there back to 0, without a jump.
void ForwardChatPicker::toggle(qint64 chatId) {
  const bool wasEmpty = selected_.isEmpty();
  const double from = markProgress(chatId);
  if (!selected_.remove(chatId)) selected_.insert(chatId);
  fadeMark(chatId, from, selected_.contains(chatId) ? 1.0 : 0.0);
  // The strip moves only between no choice and some choice; picking a second chat leaves it alone.
  // It starts from its present opacity, so turning round halfway is smooth, and it is shown before
  // fading in but hidden only after fading out.
  if (wasEmpty != selected_.isEmpty()) {
    fade_->stop();
    fade_->setStartValue(static_cast<QGraphicsOpacityEffect *>(action_->graphicsEffect())->opacity());
    fade_->setEndValue(selected_.isEmpty() ? 0.0 : 1.0);
    if (!selected_.isEmpty()) action_->show();
    fade_->start();
  }
  updateAction();
}

double ForwardChatPicker::markProgress(qint64 chatId) const {
  // value() gives null for a chat that was never toggled and, unlike operator[], adds no entry.
  const QVariantAnimation *fade = markFades_.value(chatId);
  if (fade && fade->state() == QAbstractAnimation::Running) return fade->currentValue().toDouble();
  return selected_.contains(chatId) ? 1.0 : 0.0;
}

void ForwardChatPicker::fadeMark(qint64 chatId, double from, double to) {
  // Each chat gets one animation at its first toggle, owned by the dialog and used again later.
  // The reference lets the new pointer go straight into the hash.
  QVariantAnimation *&fade = markFades_[chatId];
  if (!fade) {
    fade = new QVariantAnimation(this);
    fade->setDuration(150);
    const int row = static_cast<ForwardChatModel *>(model_)->rowOf(chatId);
    connect(fade, &QVariantAnimation::valueChanged, this, [this, row] { list_->update(model_->index(row, 0)); });
    // Once the fade has stopped, markProgress() answers from the set, and this last repaint shows
    // that final state.
    connect(fade, &QVariantAnimation::finished, this, [this, row] { list_->update(model_->index(row, 0)); });
  }
  // start() does nothing on a running animation, so a fade under way has to be stopped first.
  fade->stop();
  fade->setStartValue(from);
  fade->setEndValue(to);
  fade->start();
}

// The number appears from two chats on: "Forward to 2 chats", but the plain label for one or none.
void ForwardChatPicker::updateAction() {
  send_->setText(selected_.size() > 1 ? QStringLiteral("Forward to %1 chats").arg(selected_.size())
                                      : AppLocalizations::of(this).forward());
}

QList<ChatRoom> ForwardChatPicker::chosen() const {
  QList<ChatRoom> out;
  // Walks the candidates and not the set, because a QSet has no dependable order.
  for (const ChatRoom &chat : chats_)
    if (selected_.contains(chat.id)) out.append(chat);
  return out;
}

QCoro::Task<std::optional<QList<ChatRoom>>> showForwardChatPicker(QWidget *context, QList<ChatRoom> chats,
                                                                  std::optional<qint64> currentUserId) {
  // The arguments were taken by value, so they live in the coroutine's frame however long the
  // dialog stays open.
  auto *picker = new ForwardChatPicker(std::move(chats), currentUserId, context);
  auto read = [](ForwardChatPicker *p) { return std::optional<QList<ChatRoom>>(p->chosen()); };
  QCoro::Task<std::optional<QList<ChatRoom>>> chosen = awaitDialog(picker, read);
  co_return co_await std::move(chosen);
}
