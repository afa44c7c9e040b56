#include "features/chat/actions/chat_report_dialog.h"

#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/plain_text_height.h"
#include "shared/record_actions.h"
#include "shared/step_controls.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

const QStringList &ChatReportDialog::reasons() {
  static const QStringList list{QStringLiteral("Fake load or scam"), QStringLiteral("Suspicious company"),
                                QStringLiteral("Abusive messages"), QStringLiteral("Wrong freight details"),
                                QStringLiteral("Other")};
  return list;
}

ChatReportDialog::ChatReportDialog(const QString &participantName, qint64 participantId, Submit submit, QWidget *parent)
    : QDialog(parent),
      onSubmit_(std::move(submit)),
      reason_(new QComboBox),
      details_(plainEditor()),
      cancel_(new QPushButton),
      submit_(new QPushButton) {
  setObjectName(QStringLiteral("chatReportDialog"));
  const AppLocalizations &texts = AppLocalizations::of(parent);
  const QString title = texts.reportUserNamed(participantName);
  setPlainWindowTitle(this, title);
  setModal(true);
  auto *heading = plainLabel(title);
  heading->setObjectName(QStringLiteral("chatReportTitle"));
  QVBoxLayout *column = dialogColumn(this, DialogKind::ReportChat, heading);
  reason_->addItems(reasons());
  reason_->setAccessibleName(texts.reason());
  column->addWidget(labelledField(texts.reason(), reason_));
  details_->setAccessibleName(texts.details());
  details_->setTabChangesFocus(true);
  details_->setFixedHeight(plainTextHeight(details_, 4));
  column->addWidget(labelledField(texts.details(), details_));
  cancel_->setText(texts.cancel());
  submit_->setText(texts.submit());
  column->addLayout(dialogButtonRow({.secondary = {cancel_}, .primary = submit_, .primaryIsDefault = false}));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // One report per intent: the filing of a report on this user goes through the kit's step, so a
  // second press while it travels sends nothing and Submit shows it busy, in this dialog or in
  // one opened again after this one was closed.
  // A refusal is told in the dialog, which stays open with what the user wrote; a dialog closed
  // meanwhile says nothing.
  QPointer<ChatReportDialog> self(this);
  auto *filing = new RecordActions(QStringLiteral("userReportFiling"),
                                   {.tell =
                                        [self](const QString &text) {
                                          if (self && self->isVisible()) MessageBar::show(self, text);
                                        }},
                                   this);
  const QString reported = QString::number(participantId);
  pressThroughStep(
      submit_, filing, reported, [self] { return self ? self->send() : nothingToDo(); },
      QStringLiteral("submit a report"));
  // Opened while an earlier dialog's report travels: its landing is this dialog's answer too, so
  // the user hears that the report is filed and is not offered to file it a second time.
  filing->whenLanded(reported, this, [self] {
    if (!self || !self->isVisible()) return;
    Q_EMIT self->filed();
    self->accept();
  });
  setFixedWidth(420 + 48);
}

QCoro::Task<> ChatReportDialog::send() {
  QPointer<ChatReportDialog> self(this);
  const QString reason = reason_->currentText();
  const QString details = details_->toPlainText().trimmed();
  QCoro::Task<> filing = onSubmit_(reason, details);
  co_await std::move(filing);
  // Cancelled meanwhile: the report is filed, but nobody waits to hear of it.
  if (!self || !isVisible()) co_return;
  Q_EMIT filed();
  accept();
}

QCoro::Task<bool> ChatReportDialog::show(QWidget *parent, QString participantName, qint64 participantId,
                                         Submit submit) {
  auto *dialog = new ChatReportDialog(participantName, participantId, std::move(submit), parent);
  QCoro::Task<bool> filed = awaitDialog(dialog);
  co_return co_await std::move(filed);
}
