// The short message bar: one line of text at the bottom of the window for a few seconds, above
// any field that lies there. In a
// dialog it takes a place of its own above the dialog's buttons, so it covers none of its
// controls and no title: the dialog grows by that place where the screen leaves room (so the
// field a message is about stays in sight), and its body gives way only for what the screen
// lacks; the dialog takes its size back when the bar goes. A dialog's card laid over the window
// grows the same way within the window.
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
  // The bar shown for `context` (over its window, or in its dialog), or null.
  static MessageBar *current(QWidget *context);
  // Makes `box` (the card of a dialog laid over the window, whose column ends with its buttons)
  // a dialog for the bar: the messages of what it holds show inside it, above its buttons.
  static void showInside(QWidget *box);

  QString text() const;
  std::chrono::milliseconds duration() const { return duration_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  MessageBar(QWidget *host, bool inDialog);
  // Where the messages of `context` show: its dialog, or else its window.
  static QWidget *hostOf(QWidget *context);
  void place();
  // The top the bar takes at `place` to lie over no field of `window` in sight there.
  int aboveFields(const QWidget *window, const QRect &place) const;
  // In a dialog: grows it by the bar's place, as far as its screen (or, for a card laid over the
  // window, the window) allows; and back.
  void makeRoom();
  void giveRoomBack();

  QLabel *label_;
  QTimer *timer_;
  std::chrono::milliseconds duration_{kDefaultDuration};
  // In a dialog's column rather than floating over the window.
  bool inDialog_ = false;
  // How much the dialog grew for the bar.
  int grown_ = 0;
};
