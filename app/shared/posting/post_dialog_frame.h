// The frame both posting dialogs share: a card in the middle of the window over a dimmed page,
// with a title, a scrolling form and the Cancel and publish actions. A press on the dimmed page
// or Escape closes it like Cancel, except while the post is being sent: then the frame waits for
// the answer, so a refusal is never lost. Keyboard focus stays inside the card while it is open.
// Also the read-only date field with its calendar and clear buttons.
#pragma once

#include "shared/dialog_kind.h"
#include "shared/window_overlay.h"

#include <QLineEdit>
#include <QPointer>

class ButtonSpinner;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class PostDialogFrame : public WindowOverlay {
  Q_OBJECT
 public:
  // Over `context`'s window; the frame reads the state and the texts of `context` and closes
  // when `context` goes away. `kind` is the form's among the program's dialogs.
  PostDialogFrame(QWidget *context, DialogKind kind);
  QWidget *context() const { return context_; }

  // The form inside the card; it becomes the scroll area's content.
  void setForm(QWidget *form);
  void setTitle(const QString &title);
  QPushButton *cancelButton() const { return cancel_; }
  QPushButton *publishButton() const { return publish_; }
  QWidget *card() const { return card_; }
  bool isClosing() const { return closing_; }
  // While busy, publish is disabled with a spinner and the frame cannot be closed by the user.
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }

 public Q_SLOTS:
  // Hides and deletes the frame; the form goes with it.
  void close();

 Q_SIGNALS:
  // Once, when the frame closes for any reason.
  void closing();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool focusNextPrevChild(bool next) override;
  void windowResized() override;

 private:
  void place();

  QPointer<QWidget> context_;
  QWidget *card_;
  QLabel *title_;
  QScrollArea *scroll_;
  QPushButton *cancel_;
  QPushButton *publish_;
  ButtonSpinner *publishSpinner_;
  bool closing_ = false;
  bool busy_ = false;
};

// A read-only field that shows a chosen date or date-time. A click on it or its calendar
// button asks to pick; the clear button, when wanted, asks to clear.
class PostDateField : public QWidget {
  Q_OBJECT
 public:
  PostDateField(bool required, bool clearable, QWidget *parent = nullptr);

  void setLabel(const QString &label);
  void setTooltips(const QString &pick, const QString &clear);
  QLineEdit *lineEdit() const { return edit_; }
  void setText(const QString &text);
  QString text() const { return edit_->text(); }

 Q_SIGNALS:
  void pickRequested();
  void clearRequested();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  bool required_;
  QLabel *label_;
  QLineEdit *edit_;
  QAction *clear_ = nullptr;
  QAction *pick_;
};

// A control of the posting forms with its label above (also the control's accessible name).
class PostLabelledField : public QWidget {
  Q_OBJECT
 public:
  explicit PostLabelledField(QWidget *control, QWidget *parent = nullptr);
  void setLabel(const QString &label);
  QWidget *control() const { return control_; }

 private:
  QLabel *label_;
  QWidget *control_;
};
