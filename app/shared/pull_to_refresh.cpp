/*
 * Watches a scroll area and its viewport through one event filter and turns a pull past the top
 * into a refresh. Wheel movement adds up in wheelPull_ until it reaches the trigger distance or
 * the settle timer clears it, while a left drag is measured once, at its release. Both end in
 * trigger(), which starts the run() coroutine. The filter returns false throughout, so the area
 * still handles its own events.
 */
#include "shared/pull_to_refresh.h"

#include "core/task_util.h"
#include "shared/busy_spinner.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
constexpr int kSpinnerSize = 28;
constexpr int kSpinnerTop = 12;
// A wheel notch (120 eighths of a degree) counts as this many pixels of pull.
constexpr double kPixelsPerNotch = 48;
}  // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea *area, std::function<QCoro::Task<>()> refresh, QString what)
    : QObject(area),
      area_(area),
      refresh_(std::move(refresh)),
      what_(std::move(what)),
      spinner_(new BusySpinner(kSpinnerSize, area)) {
  spinner_->setObjectName(QStringLiteral("pullToRefreshSpinner"));
  spinner_->hide();
  wheelSettle_.setSingleShot(true);
  wheelSettle_.setInterval(kWheelSettleMs);
  connect(&wheelSettle_, &QTimer::timeout, this, [this] { wheelPull_ = 0; });
  area_->viewport()->installEventFilter(this);
  area_->installEventFilter(this);
}

bool PullToRefresh::atTop() const {
  const QScrollBar *bar = area_->verticalScrollBar();
  return !bar || bar->value() <= bar->minimum();
}

void PullToRefresh::placeSpinner() {
  spinner_->move((area_->width() - kSpinnerSize) / 2, kSpinnerTop);
  spinner_->raise();
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event) {
  if (watched == area_) {
    if (event->type() == QEvent::Resize) placeSpinner();
    return false;
  }
  switch (event->type()) {
    case QEvent::Wheel: {
      const auto *wheel = static_cast<QWheelEvent *>(event);
      // Only a vertical scroll towards the top, while already there, pulls.
      const QPoint pixels = wheel->pixelDelta();
      // Pixel deltas are used where the device reports them. Otherwise one notch of 120 gives 48,
      // so two notches within the settle time reach the trigger distance of 96.
      const double up = !pixels.isNull() ? pixels.y() : wheel->angleDelta().y() / 120.0 * kPixelsPerNotch;
      if (up <= 0 || !atTop() || wheel->angleDelta().y() < std::abs(wheel->angleDelta().x())) {
        wheelPull_ = 0;
        break;
      }
      wheelPull_ += up;
      // Each further step restarts the timer, so only a pause of the full interval forgets the
      // pull.
      wheelSettle_.start();
      if (wheelPull_ >= kTriggerDistance) {
        wheelPull_ = 0;
        trigger();
      }
      break;
    }
    case QEvent::MouseButtonPress: {
      const auto *mouse = static_cast<QMouseEvent *>(event);
      if (mouse->button() == Qt::LeftButton && atTop()) dragStart_ = mouse->position();
      break;
    }
    case QEvent::MouseButtonRelease: {
      const auto *mouse = static_cast<QMouseEvent *>(event);
      if (dragStart_ && mouse->button() == Qt::LeftButton &&
          mouse->position().y() - dragStart_->y() >= kTriggerDistance && atTop())
        trigger();
      dragStart_.reset();
      break;
    }
    default:
      break;
  }
  return false;
}

void PullToRefresh::trigger() {
  if (refreshing_ || !refresh_) return;
  runDetached(run(), what_);
}

QCoro::Task<> PullToRefresh::run() {
  // The area owns this object and may be destroyed during the wait, so members are touched after
  // co_await only if the guard still holds.
  QPointer<PullToRefresh> self(this);
  refreshing_ = true;
  placeSpinner();
  spinner_->show();
  Q_EMIT refreshingChanged(true);
  std::exception_ptr failure;
  try {
    co_await refresh_();
  } catch (...) {
    // Held back so that the flag and the spinner are reset before the failure travels on to
    // runDetached().
    failure = std::current_exception();
  }
  if (self) {
    refreshing_ = false;
    spinner_->hide();
    Q_EMIT refreshingChanged(false);
  }
  if (failure) std::rethrow_exception(failure);
}
