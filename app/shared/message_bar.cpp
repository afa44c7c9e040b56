#include "shared/message_bar.h"

#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace {
constexpr int kMaxWidth = 560;
constexpr int kMargin = 16;
// What a card laid over the window keeps free above and below it as it grows for a bar.
constexpr int kCardMargin = 24;
constexpr char kInside[] = "messageBarInside";

bool isDialog(const QWidget *host) { return qobject_cast<const QDialog *>(host) || host->property(kInside).toBool(); }
}  // namespace

MessageBar::MessageBar(QWidget *host, bool inDialog)
    : QWidget(host), label_(plainLabel({}, this)), timer_(new QTimer(this)), inDialog_(inDialog) {
  setObjectName(QStringLiteral("messageBar"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 14);
  label_->setWordWrap(true);
  label_->setForegroundRole(QPalette::ToolTipText);
  layout->addWidget(label_);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] {
    // Out of the dialog's column first, so that its size no longer counts.
    hide();
    giveRoomBack();
    deleteLater();
  });
  if (inDialog) {
    // Above the dialog's last row, its buttons; its body gives way while the bar shows (and
    // takes the room back when the bar goes, as a deleted widget leaves its layout).
    auto *column = qobject_cast<QBoxLayout *>(host->layout());
    if (column) {
      column->insertWidget(std::max(0, column->count() - 1), this);
      return;
    }
    // A dialog without a column of its own: the bar floats at its top.
    inDialog_ = false;
  }
  host->installEventFilter(this);
}

QWidget *MessageBar::hostOf(QWidget *context) {
  for (QWidget *w = context; w; w = w->parentWidget()) {
    if (isDialog(w)) return w;
    if (w->isWindow()) return w;
  }
  return context->window();
}

MessageBar *MessageBar::current(QWidget *context) {
  return context ? hostOf(context)->findChild<MessageBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void MessageBar::showInside(QWidget *box) { box->setProperty(kInside, true); }

MessageBar *MessageBar::show(QWidget *context, const QString &text, std::chrono::milliseconds duration) {
  QWidget *host = hostOf(context);
  MessageBar *bar = current(context);
  // Reusing the bar keeps one on screen; a bar already being deleted is not reused.
  if (!bar) bar = new MessageBar(host, isDialog(host));
  // A notice of a few lines, whatever the server's message holds.
  bar->label_->setText(long_text::beginningOf(text, 1000, 10).text);
  bar->duration_ = duration;
  bar->place();
  bar->raise();
  bar->QWidget::show();
  bar->makeRoom();
  bar->timer_->start(duration);
  return bar;
}

void MessageBar::makeRoom() {
  QWidget *dialog = parentWidget();
  auto *column = qobject_cast<QBoxLayout *>(dialog->layout());
  if (!inDialog_ || grown_ > 0 || !column || !dialog->isVisible()) return;
  const QMargins margins = column->contentsMargins();
  const int width = dialog->width() - margins.left() - margins.right();
  const int place = layout()->totalHeightForWidth(width) + qMax(0, column->spacing());
  if (dialog->isWindow()) {
    grown_ = qBound(0, place, dialog->maximumHeight() - dialog->height());
    if (grown_ > 0) dialog->resize(dialog->width(), dialog->height() + grown_);
    return;
  }
  // A card laid over the window grows within the window, as far up as down, keeping its margin.
  const QWidget *window = dialog->parentWidget();
  if (!window) return;
  const QRect card = dialog->geometry();
  grown_ = qBound(0, place, window->height() - 2 * kCardMargin - card.height());
  if (grown_ <= 0) return;
  const int top = qBound(kCardMargin, card.top() - grown_ / 2, window->height() - kCardMargin - card.height() - grown_);
  dialog->setGeometry(card.left(), top, card.width(), card.height() + grown_);
}

void MessageBar::giveRoomBack() {
  QWidget *dialog = parentWidget();
  if (grown_ <= 0 || !dialog) return;
  if (dialog->isWindow()) {
    dialog->resize(dialog->width(), qMax(dialog->minimumHeight(), dialog->height() - grown_));
  } else {
    const QRect card = dialog->geometry();
    dialog->setGeometry(card.left(), card.top() + grown_ / 2, card.width(), qMax(0, card.height() - grown_));
  }
  grown_ = 0;
}

QString MessageBar::text() const { return label_->text(); }

void MessageBar::place() {
  if (inDialog_) return;
  QWidget *window = parentWidget();
  const int width = qMin(kMaxWidth, window->width() - 2 * kMargin);
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
  // A dialog keeps its buttons at the bottom: there the bar shows at the top, over no control.
  const bool dialog = qobject_cast<QDialog *>(window) != nullptr;
  QRect place((window->width() - width) / 2, dialog ? 12 : window->height() - height - 24, width, height);
  // Never over a field (the composer at the foot of a conversation, a form's last fields): it
  // rises above the fields it would cover.
  if (!dialog)
    for (int top = place.top(); (top = aboveFields(window, place)) < place.top() && top >= kMargin;) place.moveTop(top);
  setGeometry(place);
}

int MessageBar::aboveFields(const QWidget *window, const QRect &place) const {
  int top = place.top();
  for (const QWidget *field : window->findChildren<QWidget *>()) {
    const bool isField = qobject_cast<const QLineEdit *>(field) || qobject_cast<const QAbstractSpinBox *>(field) ||
                         qobject_cast<const QComboBox *>(field) || qobject_cast<const QPlainTextEdit *>(field) ||
                         qobject_cast<const QTextEdit *>(field);
    if (!isField || !field->isVisible() || isAncestorOf(field)) continue;
    // The part of it in sight: a field scrolled past a view's edge lies under nothing.
    QRect shown(field->mapTo(window, QPoint()), field->size());
    for (const QWidget *up = field->parentWidget(); up && up != window; up = up->parentWidget())
      shown &= QRect(up->mapTo(window, QPoint()), up->size());
    if (shown.intersects(place)) top = qMin(top, shown.top() - place.height() - kMargin);
  }
  return top;
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void MessageBar::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(path, VemtorTheme::current().scheme.inverseSurface);
}
