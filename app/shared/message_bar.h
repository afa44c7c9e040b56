// The short message bar: one line of text at the bottom of the window for a few seconds (at the
// top of a dialog, whose buttons are at the bottom).
// A new message replaces the one shown.
#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>

class QLabel;
class QTimer;

class MessageBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDefaultDuration{4000};

  // Shows `text` over `context`'s window for `duration`; returns the bar shown.
  static MessageBar *show(QWidget *context, const QString &text, std::chrono::milliseconds duration = kDefaultDuration);
  // The bar shown over `context`'s window, or null.
  static MessageBar *current(QWidget *context);

  QString text() const;
  std::chrono::milliseconds duration() const { return duration_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  explicit MessageBar(QWidget *window);
  void place();

  QLabel *label_;
  QTimer *timer_;
  std::chrono::milliseconds duration_{kDefaultDuration};
};
