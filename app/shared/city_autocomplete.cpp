/*
 * Turns typing in a line edit into delayed city searches and shows the answers in a list below it.
 * A change of text or cursor restarts one timer; when it runs out, a coroutine sends the search,
 * and its answer replaces the suggestions only if the field still holds the searched text.
 * Suggestions and list rows are rebuilt together, so one row number indexes both. Focus, a recent
 * pick and whether there are suggestions decide together if the list shows. Keys reach the list
 * through an event filter on the field, because the focus stays there.
 */
#include "shared/city_autocomplete.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "theme/app_typography.h"
#include "theme/theme.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 48;
constexpr int kPinSize = 18;
constexpr int kSpinnerSize = 16;

enum Roles { NameRole = Qt::UserRole + 1, CountryRole };

// One dense row: the pin, the city's name and under it its country.
class SuggestionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {0, kRowHeight}; }

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const VemtorTheme &theme = VemtorTheme::current();
    painter->save();
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
      painter->fillRect(option.rect, withOpacity(theme.scheme.onSurface, 0.08));
    const QRect r = option.rect.adjusted(12, 0, -12, 0);
    const QPixmap pin =
        tintedIcon(QStringLiteral("place"), kPinSize, theme.muted, painter->device()->devicePixelRatioF());
    painter->drawPixmap(r.left(), r.center().y() - kPinSize / 2, pin);
    // With a row of 48 the insets leave 36 pixels of height: the name sits at the bottom of the
    // upper 18 and the country at the top of the lower 18, so the two lines meet in the middle.
    const QRect text = r.adjusted(kPinSize + 16, 6, 0, -6);
    QFont title = option.font;
    painter->setFont(title);
    painter->setPen(option.palette.color(QPalette::Text));
    const QFontMetrics titleMetrics(title);
    painter->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                      long_text::elided(titleMetrics, index.data(NameRole).toString(), text.width()));
    const QFont subtitle = scaledFont(option.font, 0.86);
    painter->setFont(subtitle);
    painter->setPen(theme.muted);
    painter->drawText(text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      long_text::elided(QFontMetrics(subtitle), index.data(CountryRole).toString(), text.width()));
    painter->restore();
  }
};

// The list under the field: the surface with a thin divider border and round bottom corners.
class SuggestionList : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  // The inner block ends the painter before the base class opens its own on the same viewport; two
  // active painters on one widget are not allowed. The background must come first, or it would
  // cover the rows.
  void paintEvent(QPaintEvent *event) override {
    {
      const VemtorTheme &theme = VemtorTheme::current();
      QPainter painter(viewport());
      painter.setRenderHint(QPainter::Antialiasing);
      QPainterPath path;
      // The top edge lies 8 pixels above the viewport, as much as the corner radius, so the upper
      // border and its round corners are cut off and only the lower ones show. The half pixels put
      // the one-pixel line on whole pixels.
      const QRectF r = QRectF(viewport()->rect()).adjusted(0.5, -8, -0.5, -0.5);
      path.addRoundedRect(r, 8, 8);
      painter.fillPath(path, theme.scheme.surface);
      painter.setPen(QPen(theme.scheme.outlineVariant, 1));
      painter.drawPath(path);
    }
    QListWidget::paintEvent(event);
  }
};

}  // namespace

// One object shared by every instance. The values are read each time a timer starts, so a change
// applies from the next start and not to a wait already running.
CityAutocomplete::Timings &CityAutocomplete::timings() {
  static Timings t;
  return t;
}

CityAutocomplete::CityAutocomplete(const QString &label, std::function<void(const LocationOption &)> onSelected,
                                   QWidget *parent)
    : QWidget(parent),
      onSelected_(std::move(onSelected)),
      label_(plainLabel(label)),
      edit_(plainField()),
      list_(new SuggestionList),
      debounce_(new QTimer(this)),
      grace_(new QTimer(this)),
      spinner_(new QTimer(this)) {
  setObjectName(QStringLiteral("cityAutocomplete"));
  setFixedWidth(kDefaultWidth);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  applyTextStyle(label_, &AppTypography::fieldLabel, TextTone::muted);
  label_->setBuddy(edit_);
  column->addWidget(label_);
  edit_->setAccessibleName(label);
  trailing_ = edit_->addAction(QIcon(), QLineEdit::TrailingPosition);
  column->addWidget(edit_);
  list_->setObjectName(QStringLiteral("citySuggestions"));
  list_->setAccessibleName(label);
  // The list never takes the focus, so a click on a row leaves it with the field.
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setItemDelegate(new SuggestionDelegate(list_));
  list_->setMouseTracking(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->viewport()->setAutoFillBackground(false);
  list_->hide();
  column->addWidget(list_);
  column->addStretch(1);

  debounce_->setSingleShot(true);
  grace_->setSingleShot(true);
  spinner_->setInterval(60);
  connect(debounce_, &QTimer::timeout, this,
          [this] { runDetached(fetch(pendingQuery_), QStringLiteral("search cities")); });
  connect(grace_, &QTimer::timeout, this, [this] {
    // Clears the suggestions rather than just hiding the list, so coming back to the field later
    // shows nothing until a search answers.
    if (!edit_->hasFocus()) setSuggestions({});
  });
  connect(spinner_, &QTimer::timeout, this, [this] {
    spinnerAngle_ = (spinnerAngle_ + 30) % 360;
    updateTrailingIcon();
  });
  // Every change of the value, text or cursor, searches again, as typing does.
  connect(edit_, &QLineEdit::textChanged, this, &CityAutocomplete::search);
  // textEdited is emitted for the user's edits but not for setText, so the text that pick writes
  // does not reopen the list.
  connect(edit_, &QLineEdit::textEdited, this, [this] { closedByPick_ = false; });
  connect(edit_, &QLineEdit::cursorPositionChanged, this, &CityAutocomplete::search);
  connect(edit_, &QLineEdit::selectionChanged, this, &CityAutocomplete::search);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pick(list_->row(item)); });
  edit_->installEventFilter(this);
  updateTrailingIcon();
}

void CityAutocomplete::setLabel(const QString &label) {
  label_->setText(label);
  edit_->setAccessibleName(label);
  list_->setAccessibleName(label);
}

// Stopping the timer first means a search still waiting for older text never runs. The length
// counts after trimming, so "P " is one character and clears the suggestions, while "Pa" waits for
// the debounce and leaves the old ones up meanwhile.
void CityAutocomplete::search() {
  debounce_->stop();
  const QString query = edit_->text().trimmed();
  if (query.size() >= 2) {
    pendingQuery_ = query;
    debounce_->start(timings().debounce);
  } else if (!suggestions_.isEmpty()) {
    setSuggestions({});
  }
}

// The query is taken by value because the coroutine outlives the call that started it, and
// pendingQuery_ may change while the answer is awaited.
QCoro::Task<> CityAutocomplete::fetch(QString query) {
  AppState *state = AppState::of(this);
  if (!state) co_return;
  // The widget can be destroyed while the request is in flight, so after the await no member may
  // be touched before this pointer is checked.
  QPointer<CityAutocomplete> self(this);
  setLoading(true);
  try {
    QCoro::Task<QList<LocationOption>> request = state->exchange().searchCities(query);
    QList<LocationOption> found = co_await std::move(request);
    // An answer for an older text is dropped.
    if (self && edit_->text().trimmed() == query) setSuggestions(std::move(found));
  } catch (...) {
    // A failed search keeps the previous suggestions and tells the person nothing.
    logFailure(QStringLiteral("search cities"), std::current_exception());
  }
  if (self) setLoading(false);
}

void CityAutocomplete::pick(int row, bool fromKeyboard) {
  if (row < 0 || row >= suggestions_.size()) return;
  // A copy, because the callback may set the field's text or otherwise cause suggestions_ to be
  // replaced, which would leave a reference dangling.
  const LocationOption option = suggestions_.at(row);
  QPointer<CityAutocomplete> self(this);
  // Changing the text goes through search and starts the debounce again, so a pick is followed by
  // one more fetch for the picked name.
  edit_->setText(option.name);
  // The search for the picked name answers while the keyboard may still be in the field: the
  // list stays closed until the next keystroke or the next time the field takes the focus.
  closedByPick_ = true;
  if (onSelected_) onSelected_(option);
  // The owner's callback may have deleted this widget, for example by closing its dialog.
  if (!self) return;
  // Losing the focus starts the grace timer through the event filter; the list does not wait for
  // it, as the next call empties it at once.
  if (!fromKeyboard) edit_->clearFocus();
  setSuggestions({});
}

void CityAutocomplete::setSuggestions(QList<LocationOption> suggestions) {
  suggestions_ = std::move(suggestions);
  // This also drops the highlighted row, so after a new answer Enter picks nothing until Down or
  // Up highlights a row again.
  list_->clear();
  for (const LocationOption &option : suggestions_) {
    auto *item = new QListWidgetItem(option.name);
    item->setData(NameRole, option.name);
    item->setData(CountryRole, option.countryName);
    // The delegate paints name and country itself, so a screen reader gets its text from this
    // role: the display name, or the plain name when that is empty.
    item->setData(Qt::AccessibleTextRole,
                  long_text::lineOf(option.displayName.isEmpty() ? option.name : option.displayName));
    list_->addItem(item);
  }
  updateList();
}

void CityAutocomplete::setLoading(bool loading) {
  loading_ = loading;
  if (loading)
    spinner_->start();
  else
    spinner_->stop();
  updateTrailingIcon();
}

// Must run after any change to the suggestions, the focus or closedByPick_ that should take effect
// at once. Three suggestions give 3 * 48 + 2 = 146 pixels; four would need 194, so the height
// stops at 190 and the list scrolls.
void CityAutocomplete::updateList() {
  const bool show = edit_->hasFocus() && !suggestions_.isEmpty() && !closedByPick_;
  if (show) list_->setFixedHeight(std::min<int>(kMaxListHeight, int(suggestions_.size()) * kRowHeight + 2));
  list_->setVisible(show);
}

void CityAutocomplete::updateTrailingIcon() {
  if (!loading_) {
    trailing_->setIcon(themedIcon(QStringLiteral("location_city"), 20, icon_colour::muted));
    return;
  }
  // Drawn again every step, so the spinner takes the theme of the moment.
  const VemtorTheme &theme = VemtorTheme::current();
  const qreal dpr = devicePixelRatioF();
  // Sized in device pixels and then marked with the ratio, so drawing uses logical units and stays
  // sharp: at a ratio of 1.5 the 16-unit icon has 24 pixels a side.
  QPixmap pixmap(QSize(kSpinnerSize, kSpinnerSize) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(theme.scheme.primary, 2, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start turns
  // the three-quarter arc clockwise. The inset of 1 keeps the pen of width 2 inside the pixmap.
  painter.drawArc(QRectF(1, 1, kSpinnerSize - 2, kSpinnerSize - 2), -spinnerAngle_ * 16, 270 * 16);
  painter.end();
  trailing_->setIcon(QIcon(pixmap));
}

bool CityAutocomplete::stepThroughSuggestions(const QKeyEvent *key) {
  if (!list_->isVisible() || suggestions_.isEmpty()) return false;
  const int count = int(suggestions_.size());
  const int current = list_->currentRow();
  switch (key->key()) {
    case Qt::Key_Down:
      // Wraps at the end: with three rows, Down on row 2 gives (2 + 1) % 3 = 0. With no highlight
      // it starts at the first row.
      list_->setCurrentRow(current < 0 ? 0 : (current + 1) % count);
      return true;
    case Qt::Key_Up:
      // From the first row, or from none, Up goes to the last.
      list_->setCurrentRow(current <= 0 ? count - 1 : current - 1);
      return true;
    case Qt::Key_Enter:
    case Qt::Key_Return:
      // Without a highlighted suggestion, Enter stays the dialog's.
      if (current < 0) return false;
      pick(current, true);
      return true;
    case Qt::Key_Escape:
      // The first Escape closes the list; the next one is the dialog's.
      setSuggestions({});
      return true;
    default:
      return false;
  }
}

bool CityAutocomplete::eventFilter(QObject *watched, QEvent *event) {
  if (watched == edit_) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
      const auto *key = static_cast<QKeyEvent *>(event);
      // The numeric keypad's Enter carries the keypad modifier, so it has to count as unmodified.
      // Combinations with Shift, Ctrl or Alt pass on to the line edit.
      const bool ours = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
      // A shortcut override only claims the key, so that the dialog's Escape and default
      // button leave it to the field; the key press that follows does the work.
      if (ours && event->type() == QEvent::ShortcutOverride) {
        if (list_->isVisible() &&
            (key->key() == Qt::Key_Escape ||
             ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && list_->currentRow() >= 0))) {
          event->accept();
          return true;
        }
      } else if (ours && stepThroughSuggestions(key)) {
        return true;
      }
    } else if (event->type() == QEvent::FocusIn) {
      // A return within the grace period keeps the suggestions, and updateList shows them again
      // without a new search.
      grace_->stop();
      closedByPick_ = false;
      updateList();
    } else if (event->type() == QEvent::FocusOut) {
      // The list is left visible here, because hiding it at once would take the row away from
      // under a click that is still on its way.
      grace_->start(timings().focusGrace);
    }
  }
  return QWidget::eventFilter(watched, event);
}
