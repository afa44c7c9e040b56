#include "features/chat/actions/chat_report_dialog.h"

#include "core/errors.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/plain_text_height.h"
#include "shared/sent_change.h"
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
  // One report per intent: the report is the reported user's change (shared/sent_change.h), so a
  // second press while it travels sends nothing and Submit shows it busy, in this dialog or in one
  // opened again after this one was closed. Opened while an earlier dialog's report travels: its
  // landing is this dialog's answer too, so the user hears that the report is filed and is not
  // offered to file it a second time.
  filing_ = new SentChange(QStringLiteral("userReport"), QString::number(participantId), this, submit_,
                           {.travelling = QStringLiteral("Your earlier report of this user is still on its way."),
                            .landed = QString(),
                            .failed = QStringLiteral("Your earlier report did not go through. You can send it now.")});
  connect(submit_, &QPushButton::clicked, this, [this] { runDetached(send(), QStringLiteral("submit a report")); });
  connect(filing_, &SentChange::landedElsewhere, this, [this] {
    if (!isVisible()) return;
    Q_EMIT filed();
    accept();
  });
  setFixedWidth(420 + 48);
}

QCoro::Task<> ChatReportDialog::send() {
  QPointer<ChatReportDialog> self(this);
  const QString reason = reason_->currentText();
  const QString details = details_->toPlainText().trimmed();
  const Submit submit = onSubmit_;
  std::function<QCoro::Task<>()> filing = [submit, reason, details] { return submit(reason, details); };
  bool ran = false;
  try {
    QCoro::Task<bool> sending = filing_->send(std::move(filing));
    ran = co_await std::move(sending);
  } catch (const SessionEnded &) {
    co_return;
  } catch (const std::exception &failure) {
    // A refusal is told in the dialog, which stays open with what the user wrote; a dialog closed
    // meanwhile says nothing.
    if (self && isVisible()) MessageBar::show(this, errorText(failure));
    co_return;
  }
  // Cancelled meanwhile: the report is filed, but nobody waits to hear of it.
  if (!ran || !self || !isVisible()) co_return;
  Q_EMIT filed();
  accept();
}

QCoro::Task<bool> ChatReportDialog::show(QWidget *parent, QString participantName, qint64 participantId,
                                         Submit submit) {
  auto *dialog = new ChatReportDialog(participantName, participantId, std::move(submit), parent);
  QCoro::Task<bool> filed = awaitDialog(dialog);
  co_return co_await std::move(filed);
}
