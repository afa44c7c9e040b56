#include "shared/dialog_layout.h"

#include "shared/content_scroll_area.h"
#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Room left free above and below a dialog: a window manager's title bar is unknown before the
// first show.
constexpr int kScreenMargin = 16;
// A body never gives way below this, so that a few lines of it stay readable.
constexpr int kLeastBodyHeight = 120;
const QString kCapName = QStringLiteral("dialogScreenCap");

// Caps its dialog at each show, before the dialog places itself on the screen.
class ScreenCap : public QObject {
 public:
  explicit ScreenCap(QDialog *dialog) : QObject(dialog), dialog_(dialog) {
    setObjectName(kCapName);
    dialog->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == dialog_ && event->type() == QEvent::Show && !event->spontaneous()) cap();
    return QObject::eventFilter(watched, event);
  }

 private:
  void cap() {
    const QScreen *screen = dialog_->screen();
    if (!screen) return;
    const QRect frame = dialog_->frameGeometry();
    const QRect inner = dialog_->geometry();
    const int frameHeight = frame.height() - inner.height();
    int most = screen->availableGeometry().height() - frameHeight - 2 * kScreenMargin;
    // A dialog that cannot give way is left whole rather than squeezed over itself.
    most = qMax(most, dialog_->minimumSizeHint().height());
    dialog_->setMaximumHeight(most);
    if (!shown_) {
      shown_ = true;
      // Qt starts a window at two thirds of the screen at most; a form takes what it needs.
      const int wanted = qMin(dialog_->sizeHint().height(), most);
      if (dialog_->height() < wanted) dialog_->resize(dialog_->width(), wanted);
    }
    if (dialog_->height() > most) dialog_->resize(dialog_->width(), most);
  }

  QDialog *dialog_;
  bool shown_ = false;
};

// Keeps the keyboard in its dialog while it is the dialog on top. A dialog opened by the first
// click of a double-click is shown while the second click is on its way: the window manager
// hands the activation to the window that click reaches (the one below, before the dialog is
// mapped), or maps the dialog without it, since the window below had the latest press. The
// dialog then has no keyboard: typing and Escape reach nothing. Once the burst of presses is
// over, and whenever the window it blocks takes the activation later, the dialog takes it back.
class KeyboardClaim : public QObject {
 public:
  explicit KeyboardClaim(QDialog *dialog) : QObject(dialog), dialog_(dialog) {
    dialog->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &KeyboardClaim::claim);
    afterBurst_.setSingleShot(true);
    connect(&afterBurst_, &QTimer::timeout, this, &KeyboardClaim::claim);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == dialog_ && event->type() == QEvent::Show && !event->spontaneous()) {
      afterBurst_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void claim() {
    if (!dialog_->isVisible() || dialog_->isActiveWindow() || QApplication::activeModalWidget() != dialog_) return;
    // Another program's window has the keyboard, or a window of this one that the dialog does
    // not block: that is the user's choice.
    const QWindow *focus = QGuiApplication::focusWindow();
    if (!focus || !blocks(focus)) return;
    dialog_->raise();
    dialog_->activateWindow();
  }

  // Whether `window` is one the dialog keeps from input: the window it was opened over, or one
  // that one was opened over.
  bool blocks(const QWindow *window) const {
    for (const QWidget *below = dialog_->parentWidget(); below; below = below->window()->parentWidget())
      if (below->window()->windowHandle() == window) return true;
    return false;
  }

  QDialog *dialog_;
  QTimer afterBurst_;
};

void capOnScreen(QDialog *dialog) {
  if (!dialog || dialog->findChild<QObject *>(kCapName, Qt::FindDirectChildrenOnly)) return;
  new ScreenCap(dialog);
  new KeyboardClaim(dialog);
}

// The scrolling body: as tall as its content up to `most`, giving way where the screen is shorter.
// The application's style sheet is resolved for a widget where it stands, and again for its whole
// subtree each time a polished widget moves: the content is built apart and the body joins its
// dialog after it is made, so the content waits in the viewport unpolished (unlike setWidget,
// which shows and so polishes it at once) and becomes the scrolled widget when the body is
// polished in its dialog, before anything is shown. Its styles are resolved once, in place.
class DialogScrollBody : public QScrollArea {
 public:
  DialogScrollBody(QWidget *content, int most) : most_(most), waiting_(content) {
    scrollOnlyToControls(this);
    content->setParent(viewport());
  }

  QSize sizeHint() const override {
    QSize hint = QScrollArea::sizeHint();
    int content = 0;
    if (const QWidget *inner = waiting_ ? waiting_.data() : widget()) {
      const int width = inner->minimumWidth() > 0 ? inner->minimumWidth() : viewport()->width();
      content = inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
    }
    hint.setHeight(qMin(most_, content + 2 * frameWidth()));
    hint.setWidth(qMax(hint.width(), minimumWidth()));
    return hint;
  }

 protected:
  bool event(QEvent *event) override {
    if (event->type() == QEvent::Polish && waiting_) setWidget(waiting_.data());
    const bool done = QScrollArea::event(event);
    if (event->type() == QEvent::Polish) waiting_ = nullptr;
    return done;
  }
  void showEvent(QShowEvent *event) override {
    // Shown before the dialog itself is, so the cap is in place when the dialog places itself.
    if (auto *dialog = qobject_cast<QDialog *>(window())) capOnScreen(dialog);
    QScrollArea::showEvent(event);
  }

 private:
  int most_;
  QPointer<QWidget> waiting_;
};

}  // namespace

void keepDialogOnScreen(QDialog *dialog, DialogKind kind) {
  setDialogKind(dialog, kind);
  capOnScreen(dialog);
}

QHBoxLayout *dialogButtonRow(const DialogButtons &buttons) {
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  for (QPushButton *button : buttons.secondary) {
    setButtonVariant(button, ButtonVariant::Text);
    row->addWidget(button);
  }
  if (buttons.primary) {
    setButtonVariant(buttons.primary, buttons.primaryVariant);
    if (buttons.primaryIsDefault) buttons.primary->setDefault(true);
    row->addWidget(buttons.primary);
  }
  return row;
}

QScrollArea *dialogScrollBody(QWidget *content, int minimumWidth, int startHeight) {
  auto *scroll = new DialogScrollBody(content, startHeight);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The bar shows over the viewport's right edge once the body scrolls (the dialog's height is
  // capped at the screen's): content of a set width keeps the bar's room beside it.
  const int bar = scroll->verticalScrollBar()->sizeHint().width();
  scroll->setMinimumWidth(qMax(minimumWidth, content->minimumWidth() + bar));
  scroll->setMinimumHeight(qMin(startHeight, kLeastBodyHeight));
  return scroll;
}

QVBoxLayout *dialogColumn(QDialog *dialog, DialogKind kind, QLabel *title) {
  keepDialogOnScreen(dialog, kind);
  auto *column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  applyTextStyle(title, &AppTypography::sectionTitle);
  column->addWidget(title);
  return column;
}

QVBoxLayout *dialogFormColumn(QWidget *content, int width, const QString &title) {
  content->setFixedWidth(width);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto *heading = plainLabel(title);
  heading->setWordWrap(true);
  applyTextStyle(heading, &AppTypography::screenTitle);
  column->addWidget(heading);
  return column;
}

QPushButton *formDialogLayout(QDialog *dialog, DialogKind kind, QScrollArea *body, QPushButton *primary) {
  keepDialogOnScreen(dialog, kind);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"));
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto *layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(16);
  layout->addWidget(body, 1);
  layout->addLayout(dialogButtonRow({.secondary = {cancel}, .primary = primary}));
  return cancel;
}
