#include "features/chat/actions/chat_note_dialog.h"

#include "l10n/app_localizations.h"
#include "shared/confirm_dialog.h"
#include "shared/plain_text_height.h"
#include "theme/theme.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ChatNoteDialog::ChatNoteDialog(const QString &note, QWidget *parent)
    : QDialog(parent), field_(new QPlainTextEdit), cancel_(new QPushButton), save_(new QPushButton) {
  setObjectName(QStringLiteral("chatNoteDialog"));
  const AppLocalizations &texts = AppLocalizations::of(parent);
  setWindowTitle(texts.addTextToNote());
  setModal(true);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto *title = new QLabel(texts.addTextToNote());
  applyTextStyle(title, &AppTypography::sectionTitle);
  column->addWidget(title);
  auto *label = new QLabel(texts.note());
  applyTextStyle(label, &AppTypography::fieldLabel, TextTone::muted);
  label->setBuddy(field_);
  column->addWidget(label);
  field_->setAccessibleName(texts.note());
  field_->setPlainText(note);
  field_->setTabChangesFocus(true);
  // Up to four lines are shown; longer notes scroll.
  field_->setFixedHeight(plainTextHeight(field_, 4));
  column->addWidget(field_);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_->setText(texts.cancel());
  cancel_->setProperty("variant", QStringLiteral("text"));
  save_->setText(texts.save());
  save_->setDefault(true);
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  column->addLayout(buttons);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  resize(420, sizeHint().height());
  field_->setFocus();
}

QCoro::Task<std::optional<QString>> ChatNoteDialog::ask(QWidget *parent, QString note) {
  auto *dialog = new ChatNoteDialog(note, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto text = std::make_shared<std::optional<QString>>();
  // Deleted later, not with this frame, because the frame resumes inside its signal.
  auto *answer = new confirm_detail::Answer;
  QObject::connect(dialog, &QDialog::finished, answer, [answer, dialog, text](int result) {
    if (result == QDialog::Accepted) *text = dialog->field()->toPlainText().trimmed();
    answer->send(result == QDialog::Accepted);
  });
  QObject::connect(dialog, &QObject::destroyed, answer, [answer] { answer->send(false); });
  QPointer<ChatNoteDialog> guard(dialog);
  dialog->open();
  dialog->field()->setFocus();
  co_await qCoro(answer, &confirm_detail::Answer::answered);
  if (guard) QObject::disconnect(guard.data(), nullptr, answer, nullptr);
  answer->deleteLater();
  co_return *text;
}
