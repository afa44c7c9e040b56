/*
 * Edits one text in a modal dialog and returns it to a coroutine. The constructor lays out the
 * field and ties the buttons to accept and reject; ask() creates the dialog, hands it to
 * awaitDialog with a function that reads the field, and waits for the result.
 */
#include "features/chat/actions/chat_note_dialog.h"

#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/plain_text.h"
#include "shared/plain_text_height.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ChatNoteDialog::ChatNoteDialog(const QString &note, QWidget *parent)
    : QDialog(parent), field_(plainEditor(note)), cancel_(new QPushButton), save_(new QPushButton) {
  setObjectName(QStringLiteral("chatNoteDialog"));
  const AppLocalizations &texts = AppLocalizations::of(parent);
  setWindowTitle(texts.addTextToNote());
  setModal(true);
  auto *title = plainLabel(texts.addTextToNote());
  QVBoxLayout *column = dialogColumn(this, DialogKind::ChatNote, title);
  auto *label = plainLabel(texts.note());
  applyTextStyle(label, &AppTypography::fieldLabel, TextTone::muted);
  label->setBuddy(field_);
  column->addWidget(label);
  field_->setAccessibleName(texts.note());
  // Tab moves on to the buttons instead of entering a tab character, so the dialog can be used
  // from the keyboard.
  field_->setTabChangesFocus(true);
  // Up to four lines are shown; longer notes scroll.
  field_->setFixedHeight(plainTextHeight(field_, 4));
  column->addWidget(field_);
  cancel_->setText(texts.cancel());
  save_->setText(texts.save());
  column->addLayout(dialogButtonRow({.secondary = {cancel_}, .primary = save_}));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  resize(420, sizeHint().height());
  field_->setFocus();
}

QCoro::Task<std::optional<QString>> ChatNoteDialog::ask(QWidget *parent, QString note) {
  auto *dialog = new ChatNoteDialog(note, parent);
  // Saving a cleared field gives an empty string, not nullopt, so the caller can tell it from
  // cancelling.
  auto read = [](ChatNoteDialog *d) { return std::optional<QString>(d->field()->toPlainText().trimmed()); };
  QCoro::Task<std::optional<QString>> text = awaitDialog(dialog, read);
  // QCoro tasks start at once, so awaitDialog has already run to its first suspension here; a
  // co_await in the line above would delay this focus until the dialog had ended.
  dialog->field()->setFocus();
  co_return co_await std::move(text);
}
