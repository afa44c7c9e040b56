/*
 * Builds a modal question with two buttons and turns its outcome into an awaited bool. The buttons
 * only accept or reject the dialog; confirmAction opens it through awaitDialog and passes the
 * answer on.
 */
#include "shared/confirm_dialog.h"

#include "shared/await_dialog.h"

#include "shared/dialog_layout.h"
#include "shared/plain_text.h"
#include "theme/app_typography.h"
#include "theme/theme.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(const QString &title, const QString &text, const QString &confirmLabel,
                             const QString &cancelLabel, QWidget *parent)
    : QDialog(parent), confirm_(new QPushButton(confirmLabel)), cancel_(new QPushButton(cancelLabel)) {
  setObjectName(QStringLiteral("confirmDialog"));
  setPlainWindowTitle(this, title);
  setModal(true);
  keepDialogOnScreen(this, DialogKind::Confirmation);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(16);
  auto *heading = plainLabel(title);
  heading->setObjectName(QStringLiteral("confirmTitle"));
  applyTextStyle(heading, &AppTypography::sectionTitle);
  heading->setWordWrap(true);
  auto *body = plainLabel(text);
  body->setWordWrap(true);
  // A wrapped label can settle for a narrow, tall shape; this keeps the lines readable and so also
  // sets a lower limit for the dialog's width.
  body->setMinimumWidth(320);
  layout->addWidget(heading);
  layout->addWidget(body);
  layout->addLayout(dialogButtonRow({.secondary = {cancel_}, .primary = confirm_}));
  connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// The strings are taken by value, so the coroutine has its own copies and the caller's may go
// while the answer is awaited.
QCoro::Task<bool> confirmAction(QWidget *parent, QString title, QString text, QString confirmLabel,
                                QString cancelLabel) {
  auto *dialog = new ConfirmDialog(title, text, confirmLabel, cancelLabel, parent);
  QCoro::Task<bool> answer = awaitDialog(dialog);
  co_return co_await std::move(answer);
}
