#include "features/exchange/ad_events.h"

#include "core/net/api_client.h"
#include "core/task_util.h"

#include <QEvent>
#include <QJsonObject>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

QString adEventName(AdTrackingEvent event) {
  switch (event) {
    case AdTrackingEvent::impression:
      return QStringLiteral("impression");
    case AdTrackingEvent::click:
      return QStringLiteral("click");
    case AdTrackingEvent::chatStarted:
      return QStringLiteral("chat-started");
  }
  return {};
}

QCoro::Task<> recordAdEvent(ApiClient *api, std::optional<qint64> advertisementId, AdTrackingEvent event) {
  if (!api || !advertisementId) co_return;
  const QString name = adEventName(event);
  try {
    QCoro::Task<JsonObject> request =
        api->post(QStringLiteral("/ads/%1/%2").arg(*advertisementId).arg(name), QJsonObject());
    co_await std::move(request);
  } catch (...) {
    logFailure(QStringLiteral("record the advertisement's %1").arg(name), std::current_exception());
  }
}

void sendAdEvent(ApiClient *api, std::optional<qint64> advertisementId, AdTrackingEvent event) {
  if (!api || !advertisementId) return;
  runDetached(recordAdEvent(api, advertisementId, event), QStringLiteral("record an advertisement event"));
}

AdImpressionTracker::AdImpressionTracker(QListView *list, std::function<Row(int)> rowAt,
                                         std::function<ApiClient *()> api)
    : QObject(list), list_(list), rowAt_(std::move(rowAt)), api_(std::move(api)) {
  pending_.setSingleShot(true);
  pending_.setInterval(0);
  connect(&pending_, &QTimer::timeout, this, &AdImpressionTracker::track);
  // Whatever moves the list's rows against the window: its own size and visibility, the
  // scroll areas and pages around it.
  for (QWidget *w = list; w; w = w->parentWidget()) {
    w->installEventFilter(this);
    if (auto *scroll = qobject_cast<QScrollArea *>(w))
      connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &AdImpressionTracker::schedule);
  }
}

void AdImpressionTracker::reset() {
  recorded_.clear();
  schedule();
}

void AdImpressionTracker::schedule() { pending_.start(); }

bool AdImpressionTracker::eventFilter(QObject *, QEvent *event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
      schedule();
      break;
    default:
      break;
  }
  return false;
}

void AdImpressionTracker::track() {
  if (!list_ || !list_->model()) return;
  // A hidden or minimised window is not a row leaving the band: the rows keep their impressions.
  if (!list_->window()->isVisible() || list_->window()->isMinimized()) return;
  const QRect inView = list_->isVisible() ? list_->visibleRegion().boundingRect() : QRect();
  if (inView.isEmpty()) {
    recorded_.clear();
    return;
  }
  const QRect near = inView.adjusted(0, -kNearMargin, 0, kNearMargin).intersected(list_->rect());
  QHash<qint64, qint64> kept;
  const int rows = list_->model()->rowCount();
  QModelIndex index = list_->indexAt(QPoint(near.left() + 1, near.top()));
  int row = index.isValid() ? index.row() : 0;
  ApiClient *api = nullptr;
  for (; row < rows; ++row) {
    const QRect rect = list_->visualRect(list_->model()->index(row, 0));
    if (rect.top() > near.bottom()) break;
    if (!rect.intersects(near)) continue;
    const Row r = rowAt_(row);
    if (!r.advertisementId) continue;
    const auto held = recorded_.constFind(r.key);
    if (held != recorded_.constEnd() && *held == *r.advertisementId) {
      kept.insert(r.key, *r.advertisementId);
    } else if (rect.intersects(inView)) {
      kept.insert(r.key, *r.advertisementId);
      if (!api) api = api_ ? api_() : nullptr;
      sendAdEvent(api, r.advertisementId, AdTrackingEvent::impression);
    }
  }
  recorded_ = std::move(kept);
}
