// Pull-to-refresh for a Qt scroll area, which has no such gesture of its own: dragging the
// content down past its top, or scrolling further up while it is at the top, runs the
// list's refresh once, with a spinner over the top of the area until it ends.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class BusySpinner;
class QAbstractScrollArea;

class PullToRefresh : public QObject {
  Q_OBJECT
 public:
  // How far (logical pixels) the content has to be pulled beyond its top.
  static constexpr int kTriggerDistance = 96;
  // A pull by the wheel is forgotten after this long without further scrolling.
  static constexpr int kWheelSettleMs = 400;

  // Attaches to `area` (which owns the handler); `what` names the refresh in the log line
  // written should it fail ("Unable to <what>: ...").
  PullToRefresh(QAbstractScrollArea *area, std::function<QCoro::Task<>()> refresh, QString what);

  bool isRefreshing() const { return refreshing_; }
  // Runs the refresh as a completed pull does; nothing while one is running.
  void trigger();

 Q_SIGNALS:
  void refreshingChanged(bool refreshing);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QCoro::Task<> run();
  bool atTop() const;
  void placeSpinner();

  QAbstractScrollArea *area_;
  std::function<QCoro::Task<>()> refresh_;
  QString what_;
  BusySpinner *spinner_;
  bool refreshing_ = false;
  double wheelPull_ = 0;
  QTimer wheelSettle_;
  std::optional<QPointF> dragStart_;
};
