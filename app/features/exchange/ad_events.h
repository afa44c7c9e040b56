// The advertisement events the server counts per campaign ("impression", "click",
// "chat-started"), and the impression tracking of the sponsored rows of a board list.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class ApiClient;
class QListView;

enum class AdTrackingEvent { impression, click, chatStarted };

QString adEventName(AdTrackingEvent event);

// POST "/ads/<id>/<event>" with an empty object. Nothing without an advertisement; a failure is
// logged and ends the task quietly, so it may be awaited or left to run.
QCoro::Task<> recordAdEvent(ApiClient *api, std::optional<qint64> advertisementId, AdTrackingEvent event);
// The same, started and left to run.
void sendAdEvent(ApiClient *api, std::optional<qint64> advertisementId, AdTrackingEvent event);

// Records one impression per sponsored row while the row stays in or near the list's visible
// part, as a list that builds its rows lazily would: a row that leaves that band forgets its
// impression and records again when it comes back into view; a row given another
// advertisement records again.
class AdImpressionTracker : public QObject {
  Q_OBJECT
 public:
  // How far beyond the visible part a row counts as near (a lazy list's cache extent).
  static constexpr int kNearMargin = 250;

  struct Row {
    qint64 key = 0;
    std::optional<qint64> advertisementId;
  };
  // `rowAt` describes a row of the list's model; `api` is asked at every recording.
  AdImpressionTracker(QListView *list, std::function<Row(int)> rowAt, std::function<ApiClient *()> api);

  // Forgets every row: the list shows other posts now.
  void reset();
  // Looks at the list again once the current event is handled.
  void schedule();
  // The rows holding a recorded impression.
  int trackedRows() const { return int(recorded_.size()); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void track();

  QPointer<QListView> list_;
  std::function<Row(int)> rowAt_;
  std::function<ApiClient *()> api_;
  QHash<qint64, qint64> recorded_;  // row key -> advertisement whose impression was sent
  QTimer pending_;
};
