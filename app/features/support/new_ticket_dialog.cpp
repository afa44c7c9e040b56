/*
 * Collects a support ticket's texts, choices and optional file in a form and hands them back as
 * one value. ask() opens the form and waits; Create goes through submit(), which accepts only with
 * a subject and a message, and result() reads the fields. Entries from an earlier attempt can be
 * passed in, so a caller can offer the form again as it was filled. attachment_ is the one record
 * of the chosen file, and showAttachment() has to follow each change to it.
 */
#include "features/support/new_ticket_dialog.h"

#include "core/task_util.h"
#include "features/support/support_format.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/plain_text.h"
#include "shared/record_focus.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shows the readable words but keeps the raw value as the item's data, which is what result()
// returns: "technical" is shown as "Technical".
QComboBox *valueBox(const QStringList &values, const QString &selected, const QString &label) {
  auto *box = new QComboBox;
  for (const QString &value : values) box->addItem(support::humanize(value), value);
  // indexOf() gives -1 for a value not in the list, and qMax turns that into 0, the first entry.
  // "normal" among the priorities gives 1.
  box->setCurrentIndex(qMax(0, values.indexOf(selected)));
  box->setAccessibleName(label);
  return box;
}

}  // namespace

NewTicketDialog::NewTicketDialog(const std::optional<NewTicketResult> &entries, QWidget *parent)
    : QDialog(parent),
      subject_(plainField()),
      message_(plainEditor()),
      attach_(new QPushButton),
      clearAttachment_(new QToolButton),
      create_(new QPushButton(QStringLiteral("Create ticket"))) {
  setObjectName(QStringLiteral("newTicketDialog"));
  setWindowTitle(QStringLiteral("New support ticket"));
  // The fallback follows the member order of the struct: subject, category, priority, message,
  // attachment.
  const NewTicketResult start =
      entries.value_or(NewTicketResult{{}, QStringLiteral("technical"), QStringLiteral("normal"), {}, std::nullopt});
  category_ = valueBox(support::kCategories, start.category, QStringLiteral("Category"));
  priority_ = valueBox(support::kPriorities, start.priority, QStringLiteral("Priority"));
  // A file from earlier entries is kept, so it need not be picked again.
  attachment_ = start.attachment;

  auto *content = new QWidget;
  QVBoxLayout *column = dialogFormColumn(content, 520, windowTitle());
  subject_->setAccessibleName(QStringLiteral("Subject"));
  subject_->setText(start.subject);
  column->addWidget(labelledField(QStringLiteral("Subject"), subject_));
  auto *choices = new QHBoxLayout;
  choices->setSpacing(10);
  choices->addWidget(labelledField(QStringLiteral("Category"), category_), 1);
  choices->addWidget(labelledField(QStringLiteral("Priority"), priority_), 1);
  column->addLayout(choices);
  message_->setAccessibleName(QStringLiteral("Describe the problem"));
  // Tab would otherwise type a tab character and hold the keyboard in this field.
  message_->setTabChangesFocus(true);
  message_->setPlainText(start.message);
  // The height follows the font: with a line spacing of 16 the field is between 5 * 16 + 24 = 104
  // and 8 * 16 + 24 = 152 high.
  const int line = message_->fontMetrics().lineSpacing();
  message_->setMinimumHeight(line * 5 + 24);
  message_->setMaximumHeight(line * 8 + 24);
  column->addWidget(labelledField(QStringLiteral("Describe the problem"), message_));
  auto *fileRow = new QHBoxLayout;
  attach_->setObjectName(QStringLiteral("ticketAttach"));
  setButtonVariant(attach_, ButtonVariant::Text);
  setThemedIcon(attach_, QStringLiteral("attach_file"), icon_colour::primary, 20);
  connect(attach_, &QPushButton::clicked, this, [this] { runDetached(pickFile(), QStringLiteral("pick a file")); });
  clearAttachment_->setAutoRaise(true);
  setThemedIcon(clearAttachment_, QStringLiteral("close"), icon_colour::muted);
  clearAttachment_->setToolTip(QStringLiteral("Remove file"));
  clearAttachment_->setAccessibleName(QStringLiteral("Remove file"));
  connect(clearAttachment_, &QToolButton::clicked, this, [this] {
    attachment_.reset();
    showAttachment();
  });
  fileRow->addWidget(attach_, 1, Qt::AlignLeft);
  fileRow->addWidget(clearAttachment_);
  column->addLayout(fileRow);

  // The area takes the form's own height up to 480; a taller form scrolls.
  QScrollArea *scroll = dialogScrollBody(content, 520 + 4, qMin(content->sizeHint().height(), 480));
  // Its fields are the stops of Tab; the area follows the focus.
  scroll->setFocusPolicy(Qt::NoFocus);

  // Goes through submit() and not straight to accept(), so an incomplete form stays open.
  connect(create_, &QPushButton::clicked, this, &NewTicketDialog::submit);
  formDialogLayout(this, DialogKind::NewTicket, scroll, create_);
  // Has to wait until the remove button has a parent: shown without one, it would open as a window
  // of its own.
  showAttachment();
  // The dialog opens with the keyboard in its first field, so the first keystrokes are not lost.
  subject_->setFocus(Qt::OtherFocusReason);
}

void NewTicketDialog::showAttachment() {
  const QString name = attachment_ ? attachment_->filename : QStringLiteral("Attach a file");
  // The form is 520 wide.
  showFileName(attach_, name, 400);
  // Without a file there is no name to tell, so the tooltip is emptied.
  if (!attachment_) setPlainToolTip(attach_, QString());
  // "Remove file" goes with the file: the keyboard it held goes to the attach button beside it.
  if (!attachment_) RecordFocus::handOver(clearAttachment_, attach_);
  // Comes after the handover, as Qt moves the focus on by itself when the widget holding it is
  // hidden.
  clearAttachment_->setVisible(attachment_.has_value());
}

QCoro::Task<> NewTicketDialog::pickFile() {
  // The dialog can be deleted while the file is being picked, so the guarded pointer is tested
  // before any member is touched. Choosing nothing leaves an earlier file in place.
  QPointer<NewTicketDialog> self(this);
  std::optional<ApiUpload> picked = co_await support::pickAttachment(this);
  if (!self || !picked) co_return;
  attachment_ = std::move(picked);
  showAttachment();
}

// Reads the fields afresh at each call; trimming here means submit() tests the very texts the
// caller receives.
NewTicketResult NewTicketDialog::result() const {
  return NewTicketResult{subject_->text().trimmed(), category_->currentData().toString(),
                         priority_->currentData().toString(), message_->toPlainText().trimmed(), attachment_};
}

void NewTicketDialog::submit() {
  // An incomplete ticket is simply not sent; the fields say what is missing.
  const NewTicketResult entered = result();
  // Texts are trimmed by now, so a message of spaces alone counts as empty.
  if (entered.subject.isEmpty() || entered.message.isEmpty()) return;
  accept();
}

// The entries come by value, so the coroutine has its own copy however long the dialog stays open.
QCoro::Task<std::optional<NewTicketResult>> NewTicketDialog::ask(QWidget *parent,
                                                                 std::optional<NewTicketResult> entries) {
  auto *dialog = new NewTicketDialog(entries, parent);
  auto read = [](const NewTicketDialog *d) { return std::optional<NewTicketResult>(d->result()); };
  QCoro::Task<std::optional<NewTicketResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
