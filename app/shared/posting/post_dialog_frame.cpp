#include "shared/posting/post_dialog_frame.h"
#include "shared/step_controls.h"

#include "core/state/app_state.h"
#include "shared/busy_spinner.h"
#include "shared/content_scroll_area.h"
#include "shared/dialog_layout.h"
#include "shared/icons.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "theme/app_typography.h"
#include "theme/theme.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Whether Tab stops at `w`, shown within `within`.
bool isTabStop(const QWidget *w, const QWidget *within) {
  return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(within);
}

constexpr int kMargin = 24;
constexpr int kRadius = 28;

// The card paints its own rounded surface.
class Card : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(path, VemtorTheme::current().scheme.surfaceContainerHigh);
  }
};
}  // namespace

PostDialogFrame::PostDialogFrame(QWidget *context, DialogKind kind)
    : WindowOverlay(context),
      context_(context),
      card_(new Card(this)),
      title_(plainLabel()),
      scroll_(new QScrollArea),
      cancel_(new QPushButton),
      publish_(new QPushButton),
      publishSpinner_(new ButtonSpinner(publish_, 18)) {
  // Holds the focus only when given it (a click on the dimmed page, a form without fields),
  // never as a stop of Tab; a screen reader reads it by its title.
  setFocusPolicy(Qt::ClickFocus);
  setDialogKind(this, kind);
  // The frame hangs from the window, above the view that provides the state: it passes it on.
  AppState::provide(this, AppState::of(context));
  connect(context, &QObject::destroyed, this, &PostDialogFrame::close);
  auto *layout = new QVBoxLayout(card_);
  layout->setContentsMargins(kMargin, kMargin, kMargin, 20);
  layout->setSpacing(16);
  applyTextStyle(title_, &AppTypography::screenTitle);
  title_->setWordWrap(true);
  layout->addWidget(title_);
  scroll_->setWidgetResizable(true);
  scrollOnlyToControls(scroll_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  layout->addWidget(scroll_, 1);
  cancel_->setObjectName(QStringLiteral("postCancel"));
  publish_->setObjectName(QStringLiteral("postPublish"));
  layout->addLayout(dialogButtonRow({.secondary = {cancel_}, .primary = publish_, .primaryIsDefault = false}));
  MessageBar::showInside(card_);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (!busy_) close();
  });
  show();
  raiseToTop();
}

void PostDialogFrame::setForm(QWidget *form) {
  scroll_->setWidget(form);
  // The card's own surface shows through (setWidget turns the filling on).
  form->setAutoFillBackground(false);
  // Tab reads the card as it is laid out: the fields, then Cancel and Publish. The form joins the
  // window after the buttons were made, so its fields come last in the chain until moved.
  QWidget *lastOfForm = form;
  QWidget *firstField = nullptr;
  for (QWidget *w = form->nextInFocusChain(); w != form && form->isAncestorOf(w); w = w->nextInFocusChain()) {
    lastOfForm = w;
    if (!firstField && isTabStop(w, form)) firstField = w;
  }
  QWidget::setTabOrder(lastOfForm, cancel_);
  QWidget::setTabOrder(cancel_, publish_);
  place();
  // The focus leaves the page under the dimmed layer for the form's first field, so that the
  // first keystrokes land there; Escape still closes the dialog.
  if (firstField)
    firstField->setFocus(Qt::OtherFocusReason);
  else
    setFocus(Qt::OtherFocusReason);
}

void PostDialogFrame::setTitle(const QString &title) {
  title_->setText(title);
  setAccessibleName(title);
}

void PostDialogFrame::setBusy(bool busy) {
  busy_ = busy;
  showBusy(publish_, busy);
  cancel_->setEnabled(!busy);
  publishSpinner_->setSpinning(busy);
  if (!busy) publish_->setIcon(QIcon());
}

void PostDialogFrame::close() {
  if (closing_) return;
  closing_ = true;
  Q_EMIT closing();
  // The keyboard goes back to where it was when the dialog opened (the window overlay's rule).
  hide();
  deleteLater();
}

void PostDialogFrame::place() {
  QWidget *form = scroll_->widget();
  const int formWidth = form ? form->sizeHint().width() : 400;
  // Room for the scroll bar, which shows whenever the form grows taller than the card (the city
  // suggestions open below their field): it must not cover the right-hand fields.
  const int bar = scroll_->verticalScrollBar()->sizeHint().width();
  const int width = std::min(formWidth + 2 * kMargin + 4 + bar, this->width() - 48);
  // The card's title and actions, and the whole form instead of the scroll area's guess.
  const QMargins m = card_->layout()->contentsMargins();
  const int spacing = card_->layout()->spacing();
  const int wanted = m.top() + title_->sizeHint().height() + spacing + (form ? form->sizeHint().height() : 0) +
                     spacing + publish_->sizeHint().height() + m.bottom();
  const int height = std::min(wanted, this->height() - 48);
  card_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void PostDialogFrame::windowResized() { place(); }

void PostDialogFrame::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), withOpacity(VemtorTheme::current().scheme.scrim, 0.32));
}

void PostDialogFrame::mousePressEvent(QMouseEvent *event) {
  if (!busy_ && !card_->geometry().contains(event->position().toPoint())) close();
}

void PostDialogFrame::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    if (!busy_) close();
    return;
  }
  WindowOverlay::keyPressEvent(event);
}

bool PostDialogFrame::focusNextPrevChild(bool next) {
  // Tab cycles through the card only: the page under the dimmed layer is out of reach.
  return moveFocusWithin(card_, next);
}

// ---- Date field.

PostDateField::PostDateField(bool required, bool clearable, QWidget *parent)
    : QWidget(parent), required_(required), label_(plainLabel()), edit_(plainField()) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  applyTextStyle(label_, &AppTypography::fieldLabel, TextTone::muted);
  label_->setBuddy(edit_);
  column->addWidget(label_);
  column->addWidget(edit_);
  column->addStretch(1);
  edit_->setReadOnly(true);
  edit_->setCursor(Qt::PointingHandCursor);
  if (clearable) {
    clear_ = edit_->addAction(themedIcon(QStringLiteral("close"), 20, icon_colour::muted), QLineEdit::TrailingPosition);
    clear_->setVisible(false);
    connect(clear_, &QAction::triggered, this, &PostDateField::clearRequested);
  }
  pick_ = edit_->addAction(themedIcon(QStringLiteral("calendar_today"), 20, icon_colour::muted),
                           QLineEdit::TrailingPosition);
  connect(pick_, &QAction::triggered, this, &PostDateField::pickRequested);
  edit_->installEventFilter(this);
}

void PostDateField::setLabel(const QString &label) {
  const QString shown = required_ ? label + QStringLiteral(" *") : label;
  label_->setText(shown);
  edit_->setAccessibleName(shown);
}

void PostDateField::setTooltips(const QString &pick, const QString &clear) {
  pick_->setToolTip(pick);
  pick_->setText(pick);
  if (clear_) {
    clear_->setToolTip(clear);
    clear_->setText(clear);
  }
}

void PostDateField::setText(const QString &text) {
  edit_->setText(text);
  if (clear_) clear_->setVisible(!text.isEmpty());
}

bool PostDateField::eventFilter(QObject *watched, QEvent *event) {
  if (watched == edit_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
    Q_EMIT pickRequested();
    return true;
  }
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
      Q_EMIT pickRequested();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Labelled field.

PostLabelledField::PostLabelledField(QWidget *control, QWidget *parent)
    : QWidget(parent), label_(plainLabel()), control_(control) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  applyTextStyle(label_, &AppTypography::fieldLabel, TextTone::muted);
  label_->setBuddy(control);
  column->addWidget(label_);
  column->addWidget(control);
  column->addStretch(1);
}

void PostLabelledField::setLabel(const QString &label) {
  label_->setText(label);
  control_->setAccessibleName(label);
}
