#include "shared/message_bar.h"

#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
constexpr int kMaxWidth = 560;
constexpr int kMargin = 16;
}  // namespace

MessageBar::MessageBar(QWidget *window) : QWidget(window), label_(plainLabel({}, this)), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("messageBar"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 14);
  label_->setWordWrap(true);
  label_->setForegroundRole(QPalette::ToolTipText);
  layout->addWidget(label_);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &QWidget::deleteLater);
  window->installEventFilter(this);
}

MessageBar *MessageBar::current(QWidget *context) {
  return context ? context->window()->findChild<MessageBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

MessageBar *MessageBar::show(QWidget *context, const QString &text, std::chrono::milliseconds duration) {
  QWidget *window = context->window();
  MessageBar *bar = current(context);
  // Reusing the bar keeps one on screen; a bar already being deleted is not reused.
  if (!bar) bar = new MessageBar(window);
  // A notice of a few lines, whatever the server's message holds.
  bar->label_->setText(long_text::beginningOf(text, 1000, 10).text);
  bar->duration_ = duration;
  bar->place();
  bar->raise();
  bar->QWidget::show();
  bar->timer_->start(duration);
  return bar;
}

QString MessageBar::text() const { return label_->text(); }

void MessageBar::place() {
  QWidget *window = parentWidget();
  const int width = qMin(kMaxWidth, window->width() - 2 * kMargin);
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
  // A dialog keeps its buttons at the bottom: there the bar shows at the top, over no control.
  const bool dialog = qobject_cast<QDialog *>(window) != nullptr;
  setGeometry((window->width() - width) / 2, dialog ? 12 : window->height() - height - 24, width, height);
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
