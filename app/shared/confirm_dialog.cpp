#include "shared/confirm_dialog.h"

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
  setWindowTitle(title);
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(16);
  auto *heading = new QLabel(title);
  heading->setObjectName(QStringLiteral("confirmTitle"));
  applyTextStyle(heading, &AppTypography::sectionTitle);
  heading->setWordWrap(true);
  auto *body = new QLabel(text);
  body->setWordWrap(true);
  body->setMinimumWidth(320);
  layout->addWidget(heading);
  layout->addWidget(body);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_->setProperty("variant", QStringLiteral("text"));
  confirm_->setProperty("variant", QStringLiteral("filled"));
  buttons->addWidget(cancel_);
  buttons->addWidget(confirm_);
  layout->addLayout(buttons);
  connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  confirm_->setDefault(true);
}

QCoro::Task<bool> confirmAction(QWidget *parent, QString title, QString text, QString confirmLabel,
                                QString cancelLabel) {
  auto *dialog = new ConfirmDialog(title, text, confirmLabel, cancelLabel, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Deleted later, not with this frame, because the frame resumes inside its signal.
  auto *answer = new confirm_detail::Answer;
  QObject::connect(dialog, &QDialog::finished, answer,
                   [answer](int result) { answer->send(result == QDialog::Accepted); });
  QObject::connect(dialog, &QObject::destroyed, answer, [answer] { answer->send(false); });
  QPointer<ConfirmDialog> guard(dialog);
  dialog->open();
  const bool yes = co_await qCoro(answer, &confirm_detail::Answer::answered);
  if (guard) QObject::disconnect(guard.data(), nullptr, answer, nullptr);
  answer->deleteLater();
  co_return yes;
}
