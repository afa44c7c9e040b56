// What the shell shows while a switch of session runs (logging in as a user, the way back, a
// sign-out): the content under a dimmed layer with a turning ring. The layer takes the mouse;
// the shell disables the content beneath, so that the keyboard reaches nothing of the session
// that is ending either.
#pragma once

#include <QWidget>

class BusySpinner;

class SessionSwitchCover : public QWidget {
  Q_OBJECT
 public:
  explicit SessionSwitchCover(QWidget *parent);

  // Shown over the whole of the parent, or hidden. Shown, it takes the keyboard from the content
  // beneath (about to be disabled, which would hand it to nowhere), and says it is busy.
  void setCovering(bool covering);
  // Whether the keyboard waits on the cover.
  bool holdsKeyboard() const;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  BusySpinner *spinner_;
};
