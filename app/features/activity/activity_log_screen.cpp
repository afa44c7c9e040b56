/*
 * Shows the activity log kept in the application state as a painted, read-only list. The first
 * show starts the loader, which calls load(); the screen takes no rows from that call but reads
 * them in rebuild(), run once by the constructor and again whenever the state announces an Account
 * change. rebuild() fills the model and picks the list or the empty text. The model turns records
 * into strings through activity_texts, and the delegate measures and paints those strings.
 */
#include "features/activity/activity_log_screen.h"

#include "core/state/app_state.h"
#include "l10n/app_localizations.h"
#include "shared/icons.h"
#include "shared/load_state_pages.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/screen_loader.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The log fills the settings' detail pane, which puts no header over it: the same small
// inset on every side.
constexpr int kInset = 16;
constexpr int kIcon = 24;
constexpr int kRowPadding = 12;

// Draws a row without child widgets. sizeHint() and paint() have to agree on fonts and gaps, or
// text is cut off or rows drift apart.
class ActivityDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static QFont titleFont(const QWidget *view) {
    return AppTypography::of(view).bodyLarge.font(MediaData::of(view).textScaler, view->font());
  }
  static QFont smallFont(const QWidget *view) {
    return AppTypography::of(view).bodySmall.font(MediaData::of(view).textScaler, view->font());
  }

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
    const QWidget *view = option.widget;
    // Without a view there is no font to measure, so a fixed size answers.
    if (!view) return {400, 64};
    const int text = QFontMetrics(titleFont(view)).height() + 2 + QFontMetrics(smallFont(view)).height();
    const int time = 2 * QFontMetrics(smallFont(view)).height();
    // The taller of the two text lines, the two time lines and the icon sets the height; the last
    // 1 is the divider's pixel. With a title 20 high and small text 16 high: text 38, time 32,
    // icon 24, so 38 + 24 + 1 = 63.
    return {view->width(), std::max({text, time, kIcon}) + 2 * kRowPadding + 1};
  }

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const QWidget *view = option.widget;
    const VemtorTheme &theme = VemtorTheme::current();
    // Leaves the bottom pixel to the divider, so the contents centre in what remains above it.
    const QRect row = option.rect.adjusted(0, 0, 0, -1);
    painter->save();
    // The divider under every row but the last.
    if (index.row() + 1 < index.model()->rowCount())
      painter->fillRect(QRect(row.left(), row.bottom() + 1, row.width(), 1), theme.border);
    const qreal dpr = painter->device()->devicePixelRatioF();
    // The + 1 makes up for QRect::center() rounding down: in a row 62 high starting at 0 the
    // centre is 30, and 30 - 12 + 1 = 19 leaves 19 pixels above and below the icon.
    painter->drawPixmap(row.left() + kRowPadding, row.center().y() - kIcon / 2 + 1,
                        tintedIcon(QStringLiteral("history"), kIcon, theme.muted, dpr));
    const QFont title = view ? titleFont(view) : painter->font();
    const QFont small = view ? smallFont(view) : painter->font();
    const QFontMetrics titleMetrics(title), smallMetrics(small);
    const QString time = index.data(ActivityListModel::TimeRole).toString();
    // The time holds two lines, date over clock, and the wider one sets the column. An unreadable
    // time gives 0, and the texts then get that room as well.
    const int timeWidth = time.isEmpty() ? 0
                                         : std::max(smallMetrics.horizontalAdvance(time.section('\n', 0, 0)),
                                                    smallMetrics.horizontalAdvance(time.section('\n', 1, 1)));
    const int left = row.left() + kRowPadding + kIcon + 16;
    // In a row 400 wide with a time 70 wide, left is 12 + 24 + 16 = 52 and right is 399 - 12 - 86
    // = 301, so title and subtitle are shortened to 249.
    const int right = row.right() - kRowPadding - (timeWidth ? timeWidth + 16 : 0);
    const int block = titleMetrics.height() + 2 + smallMetrics.height();
    const int top = row.center().y() - block / 2 + 1;
    painter->setFont(title);
    painter->setPen(theme.ink);
    painter->drawText(QRect(left, top, right - left, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      long_text::elided(titleMetrics, index.data(Qt::DisplayRole).toString(), right - left));
    painter->setFont(small);
    painter->setPen(theme.muted);
    painter->drawText(
        QRect(left, top + titleMetrics.height() + 2, right - left, smallMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        long_text::elided(smallMetrics, index.data(ActivityListModel::SubtitleRole).toString(), right - left));
    // Still uses the small font and muted pen set for the subtitle; drawText() breaks the line at
    // the newline that activity_texts::time() puts in.
    if (!time.isEmpty())
      painter->drawText(QRect(row.right() - kRowPadding - timeWidth, row.top(), timeWidth, row.height()),
                        Qt::AlignRight | Qt::AlignVCenter, time);
    painter->restore();
  }
};

}  // namespace

QString activity_texts::title(const ActivityItem &item) {
  return QString(item.action).replace(QLatin1Char('.'), QLatin1Char(' '));
}

QString activity_texts::subtitle(const ActivityItem &item) {
  // A blank device reads as an unknown one, so that the row never starts with a separator.
  QStringList parts{item.device.trimmed().isEmpty() ? QStringLiteral("Unknown device") : item.device};
  // The first test keeps an unset value from being dereferenced, the second keeps an empty one
  // from adding a bare separator. A device "Phone" with only the place "Oslo" gives "Phone |
  // Oslo".
  if (item.ipAddress && !item.ipAddress->isEmpty()) parts.append(*item.ipAddress);
  if (item.location && !item.location->isEmpty()) parts.append(*item.location);
  return parts.join(QStringLiteral(" | "));
}

QString activity_texts::time(const QString &createdAt) {
  const QDateTime time = QDateTime::fromString(createdAt.trimmed(), Qt::ISODateWithMs);
  if (!time.isValid()) return {};
  // The C locale keeps month names English whatever the app's language. Converting to local time
  // can move the day: 23:30 UTC shows as 01:30 of the next day two hours east.
  return QLocale::c().toString(time.toLocalTime(), QStringLiteral("d MMM yyyy\nHH:mm"));
}

void ActivityListModel::setItems(const QList<ActivityItem> &items) {
  // Account covers more than this log, so equal items are common here; returning early spares the
  // view a reset, which would drop its current index and lay out every row again.
  if (items == items_) return;
  beginResetModel();
  items_ = items;
  endResetModel();
}

// A flat list: rows have no children, so a valid parent answers 0.
int ActivityListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QVariant ActivityListModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= items_.size()) return {};
  const ActivityItem &item = items_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return activity_texts::title(item);
    case SubtitleRole:
      return activity_texts::subtitle(item);
    case TimeRole:
      return activity_texts::time(item.createdAt);
    case Qt::AccessibleTextRole:
      // A screen reader reads it whole at every move: a line's beginning of each.
      return QString(long_text::lineOf(activity_texts::title(item)) + QStringLiteral(", ") +
                     long_text::lineOf(activity_texts::subtitle(item)));
    default:
      return {};
  }
}

ActivityLogScreen::ActivityLogScreen(QWidget *parent)
    : QWidget(parent),
      stack_(new QStackedWidget),
      list_(new QListView),
      model_(new ActivityListModel(this)),
      emptyBox_(new QWidget),
      empty_(plainLabel()) {
  setObjectName(QStringLiteral("activityLogScreen"));
  state_ = AppState::of(this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Wraps stack_ and has to exist before the loader, which is given it as the place to show its
  // state.
  body_ = new LoadStatePages(stack_, QStringLiteral("activityError"));
  layout->addWidget(body_, 1);
  // The log lives in the state; what it holds stays in view while it loads again (on a first
  // visit, the empty text).
  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, QStringLiteral("load the activity log"),
      ScreenLoader::WhileLoading::KeepContent);
  list_->setObjectName(QStringLiteral("activityList"));
  list_->setModel(model_);
  list_->setItemDelegate(new ActivityDelegate(list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->viewport()->setAutoFillBackground(false);
  // Page 0 of the stack; rebuild() and showsEmptyText() rely on the list being added before the
  // empty text.
  stack_->addWidget(list_);
  auto *emptyColumn = new QVBoxLayout(emptyBox_);
  empty_->setObjectName(QStringLiteral("noActivity"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  applyTextStyle(empty_, &AppTypography::bodyMedium, TextTone::muted);
  emptyColumn->addWidget(empty_);
  auto *emptyHolder = new QWidget;
  auto *holderColumn = new QVBoxLayout(emptyHolder);
  holderColumn->addWidget(emptyBox_);
  // The stretch takes the spare height, so the box keeps its fixed height at the top and the text
  // centres within that upper part rather than in the whole pane.
  holderColumn->addStretch(1);
  stack_->addWidget(emptyHolder);
  // Another account signed in: the switch has emptied the log, and the loader loads its own.
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Account)) rebuild();
    });
  // The signal reports only later changes, so texts, insets and whatever the state already holds
  // are put in once by hand.
  retranslate();
  updateInsets();
  rebuild();
}

bool ActivityLogScreen::showsEmptyText() const {
  // Both tests are needed: the stack can stand at the empty text while body_ shows another page,
  // such as a failed load.
  return body_->page() == LoadStatePages::Page::Content && stack_->currentIndex() == 1;
}

void ActivityLogScreen::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Loaded once, after the first frame of the first show.
  if (loadStarted_) return;
  loadStarted_ = true;
  // With loader_ as the context object, the call is dropped if the loader is destroyed before the
  // event loop gets to it.
  QTimer::singleShot(0, loader_, &ScreenLoader::start);
}

QCoro::Task<> ActivityLogScreen::load() {
  // Without a state there is nothing to ask, and the task ends at once without an error.
  if (!state_) co_return;
  QCoro::Task<> request = state_->account().refreshActivity();
  QCoro::Task<> loading = loader_->run(std::move(request));
  co_await std::move(loading);
}

void ActivityLogScreen::rebuild() {
  // state_ is a QPointer and turns null when the state is destroyed; the log then counts as empty.
  const QList<ActivityItem> items = state_ ? state_->account().activity() : QList<ActivityItem>{};
  model_->setItems(items);
  stack_->setCurrentIndex(items.isEmpty() ? 1 : 0);
}

void ActivityLogScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  empty_->setText(l10n.noActivity());
  // The list is a stop of Tab, where the keyboard scrolls the log.
  list_->setAccessibleName(l10n.activityLog());
}

void ActivityLogScreen::updateInsets() {
  body_->setContentsMargins(kInset, kInset, kInset, kInset);
  const QWidget *window = this->window();
  // The empty text centres in the top 35% of the window's height: 280 pixels for a window 800
  // high.
  emptyBox_->setFixedHeight(qRound((window ? window->height() : height()) * 0.35));
}

void ActivityLogScreen::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  updateInsets();
}

void ActivityLogScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    updateInsets();
    // Row heights come from the fonts, so the sizes the view has laid out no longer fit after a
    // font or style change.
    list_->doItemsLayout();
  }
  QWidget::changeEvent(event);
}
