/*
 * Tracks which keys have a change under way and reloads the registered views afterwards. A change
 * calls mark() first, may then call setSending(), and ends with unmark(), which drops both.
 */
#include "core/state/record_marks.h"

#include "core/task_util.h"

#include <vector>

RecordMarks::RecordMarks(QObject *parent) : QObject(parent) {}

// The whole-list key conflicts with each other key, in both directions: while "7" is marked, "*"
// is busy but "8" is not.
bool RecordMarks::isBusy(const QString &key) const {
  if (key == kWholeList) return !busy_.isEmpty();
  return busy_.contains(key) || busy_.contains(kWholeList);
}

bool RecordMarks::mark(const QString &key) {
  if (key.isEmpty() || isBusy(key)) return false;
  busy_.insert(key);
  Q_EMIT busyChanged();
  return true;
}

void RecordMarks::unmark(const QString &key) {
  sending_.remove(key);
  if (busy_.remove(key)) Q_EMIT busyChanged();
}

void RecordMarks::setSending(const QString &key, QVariant what) {
  if (busy_.contains(key)) sending_.insert(key, std::move(what));
}

void RecordMarks::addView(QObject *view, std::function<QCoro::Task<>()> reload) {
  views_.removeIf([](const View &held) { return !held.object; });
  views_.append({view, std::move(reload)});
}

QCoro::Task<> RecordMarks::reloadViews(const QObject *except) {
  views_.removeIf([](const View &held) { return !held.object; });
  // All at once; the change ends when the last one has answered.
  std::vector<QCoro::Task<>> loads;
  for (const View &view : std::as_const(views_))
    if (view.object != except && view.reload) loads.push_back(view.reload());
  // QCoro tasks start when called, so the loads already overlap; this loop only collects their
  // ends.
  for (QCoro::Task<> &load : loads) {
    try {
      co_await std::move(load);
    } catch (...) {
      logFailure(QStringLiteral("load a record's view again after a change"), std::current_exception());
    }
  }
}
